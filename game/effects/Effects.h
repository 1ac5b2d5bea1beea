// What the effect units offer the rest of the game: the struct types the
// screens and entities make, the drawing helpers, and the colours and helper
// the effect files share.
#pragma once
#include "Code/ZK_Kit.h"

// The effect manager and the trails, overlays and background pieces.
ZK_DECLARE_SCRIPT(FXManager);
ZK_DECLARE_SCRIPT(SpriteTrailRenderer);
ZK_DECLARE_SCRIPT(HypeModeFx);
ZK_DECLARE_SCRIPT(GlitchPlayerImageSpawner);
ZK_DECLARE_SCRIPT(CloudParticle);
ZK_DECLARE_SCRIPT(CloudRenderer);
ZK_DECLARE_SCRIPT(SunnyRays);
ZK_DECLARE_SCRIPT(SunRayState);
ZK_DECLARE_SCRIPT(GameOverConfettiRenderer);
// Drawing helpers.
ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

namespace effects {

// Colours the effects share (0xBBGGRR).
inline constexpr double kScoredRed = 0x3046C8;  // a scored saw's burst, the even hype after-images
inline constexpr double kDark = 0x1A1A1A;       // dark bursts, the landing dust, the border's normal tint
inline constexpr double kFlashGrey = 0xE3E3E3;  // most camera flashes, the sun-ray ground
// The play area's floor line, in world units.
inline constexpr double kFloorY = 190;

// An instance of the object taken from the round's pools (its Start run), or
// undefined when `pools` is not a live map or holds no pool for the object
// (a screen that built none, a mode without that pool): the spawn is skipped.
zk::Value SpawnFromPool(zk::Call& fn, zk::ObjectId object);

}  // namespace effects
