// Stands in until extension objects are initialised: both steps succeed.
#include "Run/Run_Services.h"

bool Extension_Initialize() { return true; }
bool Extension_Finalise() { return true; }
