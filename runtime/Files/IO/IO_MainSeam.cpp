// Stand-ins for the input layer's neighbours that are not built yet.
#include "IO/IO_Services.h"

#include "Run/Run_RoomServices.h"

// The window counts as visible: it is never hidden while the game runs.
bool Window_GetVisible() { return true; }
