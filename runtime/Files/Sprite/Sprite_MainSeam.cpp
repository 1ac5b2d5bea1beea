// Stands in until sprites exist: there are no textures to upload.
#include "Sprite/Sprite_Main.h"

void Sprite_InitTextures() {}
