// Stands in until backgrounds exist: there are none to delete or upload.
#include "Background/Background_Main.h"

void Background_DeleteAll() {}
void Tileset_InitTextures() {}

// Stands in until backgrounds exist: there is no tile set.
TPE* Background_GetTexture(int32_t) { return nullptr; }
