// Stands in until textures and render targets exist: stage bindings are only
// recorded, no GL texture is made, there is no white texture, no target
// stack (the default target is the only one) and no stored image to decode.
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <GLES3/gl3.h>

namespace {
int32_t s_activeStage = 0;
uint32_t s_framebuffer = 0;
int32_t s_format = SURFACE_RGBA8UNORM;
}  // namespace

namespace Graphics {

void SetTexture(int32_t stage, GPUTexture* texture) { g_RenderStates.SetStageTexture(stage, texture); }

void SetActiveStage(int32_t stage) {
    if (stage == s_activeStage || !g_Graphics.ready) return;
    s_activeStage = stage;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
}

void ApplySamplerState() {}
void RebindCurrentStage() {}
void MarkStageDirty() {}
void CreateWhiteTexture() {}
void FreeWhiteTexture() {}
GPUTexture* WhiteTexture() { return nullptr; }

uint8_t* DecodeTexturePixels(GPUTexture* texture, DecodedBy* decoder, int32_t* width, int32_t* height) {
    *decoder = DECODED_NONE;
    if (texture == nullptr || texture->pixels == nullptr) return nullptr;
    *width = texture->width;
    *height = texture->height;
    return texture->pixels;
}

void FreeDecodedPixels(uint8_t*, DecodedBy) {}

void SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, int32_t format) {
    BindFramebuffer(framebuffer, "TexturesM", __LINE__);
    s_framebuffer = framebuffer;
    s_format = format;
    g_Graphics.fullTargetWidth = width;
    g_Graphics.fullTargetHeight = height;
}

int32_t GetEnclosingTargetFormat() { return SURFACE_RGBA8UNORM; }
uint32_t CurrentFramebuffer() { return s_framebuffer; }
int32_t CurrentTargetFormat() { return s_format; }

}  // namespace Graphics
