// The colours one play background's scenery is painted in, by role, so that
// a scene paints its normal and its sudden-death look with the same shapes.
// A far layer paints with the far roles and glow only; a near layer with the
// near, a, b and glow roles.
#pragma once
#include "Pack_Image.h"
#include "art/Art_Palette.h"

#include <cstdint>

namespace art::scenery {

// The scenery sprites' frame size: 140 play units wide, origin bottom left.
inline constexpr int32_t kSceneW = 140;
inline constexpr int32_t kSceneH = 120;
// Frame 0 is the near layer, frame 1 the far one.
inline constexpr int32_t kNear = 0;
inline constexpr int32_t kFar = 1;

struct Look {
    uint32_t far, farLight, farShade;     // the far layer's silhouettes
    uint32_t near, nearLight, nearShade;  // the near layer's main material
    uint32_t a, aLight, aShade;           // a second near material
    uint32_t b, bLight, bShade;           // a third near material
    uint32_t glow, glowLight;             // lit windows, lamps, the sun
};

// Sudden death: far shapes in dark reds against the row's dark red fill,
// near shapes in ink with a dark red rim light, every light glowing red.
inline Look DeathLook() {
    return {kDeathDark, kDeathBar,  kDeathDark, kInk,       kDeathDark, kInk, kInk,
            kDeathDark, kInk,       kInk,       kDeathDark, kInk,       kRed, kRedLight};
}

// The same colour with alpha `alpha` (0..255).
constexpr uint32_t Alpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace art::scenery

// Defines the two sprite painters of a scene, Scenery<Name> and
// Scenery<Name>SuddenDeath (namespace art), from its shapes
// scenery::<Name>(image, frame, look) and its normal look scenery::<Name>Look().
#define ZK_SCENERY_PAIR(Name)                                                                                    \
    void Scenery##Name(Pack::Image& image, int32_t frame) { scenery::Name(image, frame, scenery::Name##Look()); } \
    void Scenery##Name##SuddenDeath(Pack::Image& image, int32_t frame) {                                         \
        scenery::Name(image, frame, scenery::DeathLook());                                                       \
    }
