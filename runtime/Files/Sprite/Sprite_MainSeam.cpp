// Stands in until sprites exist: there are no textures to upload.
#include "Sprite/Sprite_Main.h"

void Sprite_InitTextures() {}

#include "Run/Run_Services.h"

// Stands in until embedded images exist: there is no table to size.
void EmbeddedImage_Init() {}
