// Stands in until the texture table exists: ids are handed out in order and
// nothing is decoded, kept or freed.
#include "Graphics/Graphics_Texture.h"

int32_t g_TextureScale = 1;

namespace {
int32_t s_nextTextureId = 0;
}  // namespace

int32_t Texture_Create(const uint8_t*, uint32_t, int32_t, bool) { return s_nextTextureId++; }
void TextureGroup_AssignTextures() {}
void Texture_ClearTable() {}
int32_t Texture_CreateFromPixels(int32_t, int32_t, const uint8_t*, int32_t, int32_t, uint32_t) {
    return s_nextTextureId++;
}
void Texture_Free(int32_t) {}
void Texture_FlushAll(int32_t) {}
int32_t Texture_Count() { return s_nextTextureId; }
bool Texture_EnsureLoaded(int32_t id) { return id >= 0 && id < s_nextTextureId; }
// Stands in until the texture table keeps GPU textures: none has one, so no
// size is known.
GPUTexture* Texture_GetGPUTexture(int32_t) { return nullptr; }
bool Texture_GetTexelSize(int32_t, float*, float*) { return false; }

#include "Run/Run_Services.h"

// Stand in until textures are built: no stages to reset, no loader thread.
void Texture_ResetStages() {}
void TextureLoader_Create() {}
