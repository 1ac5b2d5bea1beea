// Stands in until fonts exist: there are none to reset or bind.
#include "Font/Font_Main.h"

void Font_ResetAll() {}
void Font_BindSDFShaders() {}
