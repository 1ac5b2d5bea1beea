// Skeleton sprites for the game data file: the payload of a sprite record
// (docs/skeleton-formats.md) and the fixture skeleton the tests draw.
#pragma once
#include "Pack_Game.h"
#include "Pack_Image.h"

#include <string>
#include <utility>
#include <vector>

namespace Pack {

// The payload with both texts scrambled. Versions 2 and 3: a page table of
// the given sizes. Versions 0 and 1: the first size inline, with inlineData.
std::vector<uint8_t> SkeletonPayload(uint32_t version, const std::string& json, const std::string& atlas,
                                     const std::vector<std::pair<int32_t, int32_t>>& pageSizes,
                                     const std::vector<uint8_t>& inlineData = {});

// A skeleton: its two texts and its one page image (named in the atlas).
struct SkeletonSource {
    std::string json, atlas;
    std::string pageFile;
    Image page;
};

// The fixture: a figure of regions (body, arm, a flag in white), a weighted
// mesh (cape), bounding boxes on body and arm, a clipping slot that cuts an
// L out of a glow square, skins "default" and "gold", animations "swing"
// (1 s), "idle" (0.5 s) and "wave" (1.5 s), each with event keys.
SkeletonSource MakeSkeletonFixture();

// Appends the page (PNG), one page entry covering it and a skeleton sprite
// record (collision kind 3) with the payload of the given version; the
// sprite's index.
int32_t AddSkeletonSprite(Game* game, const std::string& name, const SkeletonSource& source,
                          uint32_t version = 3);

}  // namespace Pack
