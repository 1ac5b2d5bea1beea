#include "Run/Run_Services.h"

// Stands in until primitives are drawn: no circle table is needed.
void GR_InitUnitCircle(int32_t) {}
