// What the object, room and shader entries (Objects.def, Rooms.def,
// Shaders.def) build with: the wall cell's paint, the rooms' placements and
// the shader texts.
#pragma once
#include "Pack_Content.h"
#include "Pack_Image.h"

#include <cstdint>
#include <vector>

namespace art {
// A 10 x 10 stone block: two courses of bricks, lit on the top and left edges
// and shaded on the bottom and right.
void PaintWall(Pack::Image& image, int32_t frame);
}  // namespace art

namespace world {

// The play arena of rooms 1 and 4: the player standing mid-floor and the
// 10 x 10 wall cells whose inner faces are x 0 and x 140 from y -60 down,
// and the floor's top at y 190.
std::vector<Pack::Placed> ArenaInstances();
// The title room's two walls, their inner faces at x 0 and x 180.
std::vector<Pack::Placed> TitleWalls();

// The vertex program every shader shares, and each shader's fragment program.
extern const char* const kSpriteVertex;
extern const char* const kFlashFragment;
extern const char* const kChromaticAberrationFragment;
extern const char* const kCurvedScreenFragment;
extern const char* const kSilhouetteFragment;
extern const char* const kColourMixFragment;
extern const char* const kHueShiftFragment;
extern const char* const kInvertFragment;
extern const char* const kMonochromeFragment;
extern const char* const kGlitchFragment;
extern const char* const kBorderStripFragment;
extern const char* const kScreenNoiseFragment;
extern const char* const kPassThroughFragment;
extern const char* const kDisplacementFadeFragment;
extern const char* const kCreditsFragment;
extern const char* const kWaveFragment;

}  // namespace world
