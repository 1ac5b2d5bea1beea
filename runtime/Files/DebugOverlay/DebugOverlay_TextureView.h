// The Texture window's geometry, shared with its tests.
#pragma once
#include <cstdint>

// The image's width for a content width: the next power of two at or above
// it, halved (480 and 512 give 256, 513 gives 512).
int32_t TextureView_ImageWidth(float contentWidth);
// The magnifier at zoom level 1 to 5 for a mouse at (mouseX, mouseY) over an
// image shown s x h: the region's side (128 / 2^zoom), its corner clamped
// inside the image, and the tooltip's side (64 x 2^zoom, at most 256).
void TextureView_Magnifier(int32_t zoom, float mouseX, float mouseY, float s, float h, float* region, float* cornerX,
                           float* cornerY, int32_t* tooltip);
