// Backgrounds and tile sets as the game data loader uses them.
#pragma once
#include <cstdint>

// Deletes every background and frees the background and name arrays.
void Background_DeleteAll();
// Creates the GPU textures of the tile sets.
void Tileset_InitTextures();

struct TPE;
// The page entry of a tile set's image; null when no such tile set exists.
TPE* Background_GetTexture(int32_t index);
