// Stand-ins for the registrars of built-in function groups whose areas are
// not built yet; each area's own registrar replaces its line here.
#include "Run/Run_Registrars.h"
#include "Run/Run_Services.h"


void Event_InitFunctions() {}               // stands in: event built-ins
