// Stands in until the options chunk is read: the defaults never change.
#include "Option/Option_Main.h"

void Option_SetDefaults() {}
