// The texture table and texture groups as the game data loader uses them.
#pragma once
#include <cstdint>

// A runtime texture from encoded image data (or none: loaded later from
// outside the data file); returns its id.
int32_t Texture_Create(const uint8_t* data, uint32_t length, int32_t ignored, bool flag);
// The first embedded image whose name contains "fallbacktexture" becomes the
// fallback texture.
void Texture_PickFallback();
// Rewrites each texture group's record indices into runtime texture ids.
void TextureGroup_RemapTextures();
// Tells every texture of a group the group's index.
void TextureGroup_AssignTextures();
// The global texture scale (2 under the options file's half-resolution rule).
extern int32_t g_TextureScale;
