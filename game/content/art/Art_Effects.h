// The paint functions of the pickups, the effect objects' sprites, the hype
// counter, the confetti and the gachapon capsules: each draws frame `frame`
// into a clear image of its sprite's size.
#pragma once
#include <cstdint>

namespace Pack {
struct Image;
}

namespace art {

// Pickups, 10 x 10 (Art_EffectsPickups.cpp): frame 1 is the ink backing
// drawn under every pickup, frame 0 the pickup itself.
void PaintTimeCollectible(Pack::Image& image, int32_t frame);
void PaintBarrageCollectible(Pack::Image& image, int32_t frame);
// The glints a time pickup's trail leaves on its way to the timer; frame 2
// is the tail point.
void PaintTimeCollectibleTrail(Pack::Image& image, int32_t frame);
// The hype counter: frame k shows the amount k + 1 in white; its backing
// rings the same figures in white and ink.
void PaintHypeCounter(Pack::Image& image, int32_t frame);
void PaintHypeCounterBacking(Pack::Image& image, int32_t frame);
// A confetti piece (white, shaded grey).
void PaintConfetti(Pack::Image& image, int32_t frame);
// Gachapon capsules: the big one in three colours, the small one in five.
void PaintCapsuleBig(Pack::Image& image, int32_t frame);
void PaintCapsuleSmall(Pack::Image& image, int32_t frame);

// One-shot and particle effects (Art_Effects.cpp).
void PaintFxBurst(Pack::Image& image, int32_t frame);          // white, tinted
void PaintFxLand(Pack::Image& image, int32_t frame);           // white, tinted; floor dust
void PaintFxLandShadow(Pack::Image& image, int32_t frame);     // the dust grown a texel, white
void PaintFxSmoke(Pack::Image& image, int32_t frame);          // grey puffs, one per frame
void PaintFxRun(Pack::Image& image, int32_t frame);
void PaintFxJump(Pack::Image& image, int32_t frame);
void PaintFxDoubleJump(Pack::Image& image, int32_t frame);
void PaintFxJumpedOver(Pack::Image& image, int32_t frame);
void PaintFxSaw(Pack::Image& image, int32_t frame);
void PaintFxCollectible1(Pack::Image& image, int32_t frame);
void PaintFxCollectible2(Pack::Image& image, int32_t frame);
void PaintFxCollectible3(Pack::Image& image, int32_t frame);
void PaintFxSpawnCollectible(Pack::Image& image, int32_t frame);
void PaintFxDisappear(Pack::Image& image, int32_t frame);
void PaintFxHypeActivate(Pack::Image& image, int32_t frame);
void PaintFxHypeOrb(Pack::Image& image, int32_t frame);
void PaintFxGoldenGoose(Pack::Image& image, int32_t frame);

}  // namespace art
