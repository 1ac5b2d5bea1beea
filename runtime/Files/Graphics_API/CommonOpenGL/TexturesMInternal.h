// What the files of the texture layer share among themselves.
#pragma once
#include "Graphics_API/CommonOpenGL/TexturesM.h"

namespace TexturesInternal {

// Binds the white texture to the active stage before the layer creates or
// uploads a GL texture (creating the white texture's own GL texture first).
void BindWhiteFirst();
// Generates a GL texture name, binds it on the active stage and marks the
// stage rebound.
uint32_t GenerateAndBind();
// A GL texture name is going away: stages that hold it are emptied and marked.
void ForgetStagesHolding(const GPUTexture* texture);
// The stage mip mode (sampler setting 9 as last sent).
int32_t StageMipMode(int32_t stage);
// True when the texture's GL texture is missing or its mip chain does not
// match the mip mode.
bool NeedsRebuild(const GPUTexture* texture, int32_t mipMode);
// Creates the framebuffer and depth/stencil buffers of a render target.
void CreateTargetBuffers(GPUTexture* texture, int32_t width, int32_t height);
// The white texture record is being freed.
void ForgetWhite();
// Is the texture a render target of the current render-target entry?
bool IsCurrentTarget(const GPUTexture* texture);

}  // namespace TexturesInternal
