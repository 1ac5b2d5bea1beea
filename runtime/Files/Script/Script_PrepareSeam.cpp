// Stands in until scripts are readied from the script chunk: there is nothing
// to ready and no global-initialisation code is run.
#include "Script/Script_Main.h"

bool Script_Prepare() { return true; }
