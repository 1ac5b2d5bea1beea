// Stands in until room drawing exists: there is no window to fit.
#include "Run/Run_RoomServices.h"

void Room_FitWindowToViews() {}
