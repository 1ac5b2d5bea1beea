// Stands in until fonts exist: there are none to reset or bind.
#include "Font/Font_Main.h"

void Font_ResetAll() {}
void Font_BindSDFShaders() {}

#include "Run/Run_RoomServices.h"

// Stands in until text drawing exists: there is no text state to reset.
void Text_ResetState() {}
