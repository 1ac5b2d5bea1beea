// The platform settings and messages of IO_Platform.h that need nothing on
// Linux: the shell delivers window messages itself, there is no home
// indicator, and the allowed orientations are only kept.
#include "IO/IO_Platform.h"

int32_t OrientationMask = -1;

void Platform_SetHomeIndicatorDefer(bool) {}
void Platform_GameSetup() {}

void ProcessMessages() {}
