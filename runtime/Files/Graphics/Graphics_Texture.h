// The texture table and texture groups as the game data loader uses them.
#pragma once
#include <cstdint>

struct GPUTexture;

// A runtime texture from encoded image data (or none: loaded later from
// outside the data file); returns its id.
int32_t Texture_Create(const uint8_t* data, uint32_t length, int32_t ignored, bool flag);
// Tells every texture of a group the group's index.
void TextureGroup_AssignTextures();
// The global texture scale (2 under the options file's half-resolution rule).
extern int32_t g_TextureScale;
// Frees every record of the texture table (graphics start-up).
void Texture_ClearTable();
// A new texture id made from raw pixels of a surface format.
int32_t Texture_CreateFromPixels(int32_t width, int32_t height, const uint8_t* pixels, int32_t length,
                                 int32_t format, uint32_t flags);
// Frees a texture id's GPU texture and releases its slot.
void Texture_Free(int32_t id);
// Releases the GL objects of every GPU texture.
void Texture_FlushAll(int32_t flag);
// The texture table's slot count (ids below it may name textures).
int32_t Texture_Count();
// True when the texture can be used now; otherwise its load is queued.
bool Texture_EnsureLoaded(int32_t id);
// The GPU texture of a texture id, null when it has none.
GPUTexture* Texture_GetGPUTexture(int32_t id);
// The texel size (1 / GPU width and height) of a usable texture; false when
// the id names none.
bool Texture_GetTexelSize(int32_t id, float* width, float* height);
