// Stands in until sprites exist: there are none to reset or upload.
#include "Sprite/Sprite_Main.h"

void Sprite_ResetAll() {}
void Sprite_InitTextures() {}
