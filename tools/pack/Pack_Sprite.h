// Sprites from frame images: each frame's transparent border is cropped
// away, the rest packed onto texture pages (PNG or QOI-style), with one page
// entry per frame that puts the cropped image back at its place in the frame;
// the box covers every frame's visible pixels and precise sprites get masks.
#pragma once
#include "Pack_Game.h"
#include "Pack_Image.h"

#include <string>
#include <vector>

namespace Pack {

enum class PageEncoding { PNG, QOIF, QOIFPacked };

struct SpriteSource {
    std::string name;
    std::vector<Image> frames;  // all of one size
    int32_t xOrigin = 0, yOrigin = 0;
    bool precise = false;       // one mask per frame, collision kind 1
    bool separateMasks = true;
    // A collision box given by hand (bbox mode 2) when right >= left, in
    // frame pixels, inclusive; otherwise the box of every frame's visible
    // pixels.
    int32_t boxLeft = 0, boxTop = 0, boxRight = -1, boxBottom = -1;
    // Each frame alone and uncropped on a page of its own, for a texture
    // sampled with offsets that must wrap within the frame.
    bool ownPage = false;
    // Texels per pixel of the sprite: frames of texelScale times the
    // sprite's size, drawn at its size (the page entries' target rectangles
    // are their texel rectangles divided by the scale).
    int32_t texelScale = 1;
};

// Packs the frames of the sprites onto new pages of at most pageSize x
// pageSize (frames larger than that get a page of their own), appends the
// pages, entries and sprite records to the game and answers the index of the
// first sprite added.
int32_t AddSprites(Game* game, const std::vector<SpriteSource>& sprites, int32_t pageSize = 256,
                   PageEncoding encoding = PageEncoding::PNG);

}  // namespace Pack
