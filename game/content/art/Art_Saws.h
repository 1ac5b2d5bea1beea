// The paint functions of the saw blades and the sprites that go with them:
// each draws frame `frame` into a clear image of its sprite's size. The
// blades are 20 x 20, centred; frame 0 is the normal look, frame 1 the green
// look of the same shape. The effects' paint functions come with
// Art_Effects.h.
#pragma once
#include "art/Art_Effects.h"

#include <cstdint>

namespace Pack {
struct Image;
}

namespace art {

// The 45 catalogue blades (Art_SawsMetal.cpp, Art_SawsBalls.cpp,
// Art_SawsFood.cpp).
void PaintSawSawblade(Pack::Image& image, int32_t frame);
void PaintSawFlower(Pack::Image& image, int32_t frame);
void PaintSawDonut(Pack::Image& image, int32_t frame);
void PaintSawTennisBall(Pack::Image& image, int32_t frame);
void PaintSawBasketball(Pack::Image& image, int32_t frame);
void PaintSawOrange(Pack::Image& image, int32_t frame);
void PaintSawFancyDonut(Pack::Image& image, int32_t frame);
void PaintSawNinjaStar(Pack::Image& image, int32_t frame);
void PaintSawOgRing(Pack::Image& image, int32_t frame);
void PaintSaw8Ball(Pack::Image& image, int32_t frame);
void PaintSawCd(Pack::Image& image, int32_t frame);
void PaintSawDaisy(Pack::Image& image, int32_t frame);
void PaintSawSmiley(Pack::Image& image, int32_t frame);
void PaintSawCheckerboardCookie(Pack::Image& image, int32_t frame);
void PaintSawCherryCookie(Pack::Image& image, int32_t frame);
void PaintSawFootball(Pack::Image& image, int32_t frame);
void PaintSawPizza(Pack::Image& image, int32_t frame);
void PaintSawToast(Pack::Image& image, int32_t frame);
void PaintSawGiantEyeball(Pack::Image& image, int32_t frame);
void PaintSawWheel(Pack::Image& image, int32_t frame);
void PaintSawRiceBall(Pack::Image& image, int32_t frame);
void PaintSawCoin(Pack::Image& image, int32_t frame);
void PaintSawBowlingBall(Pack::Image& image, int32_t frame);
void PaintSawBeachBall(Pack::Image& image, int32_t frame);
void PaintSawSwirlyCandy(Pack::Image& image, int32_t frame);
void PaintSawMintyDelight(Pack::Image& image, int32_t frame);  // frames 0, 2, 3, 4: four colours
void PaintSawJawbreaker(Pack::Image& image, int32_t frame);
void PaintSawToadstool(Pack::Image& image, int32_t frame);
void PaintSawVolleyball(Pack::Image& image, int32_t frame);
void PaintSawTomato(Pack::Image& image, int32_t frame);
void PaintSawTargetBoard(Pack::Image& image, int32_t frame);
void PaintSawFancyBracelet(Pack::Image& image, int32_t frame);
void PaintSawMochiDonut(Pack::Image& image, int32_t frame);  // frames 0, 2, 3: three glazes
void PaintSawStopSign(Pack::Image& image, int32_t frame);
void PaintSawNut(Pack::Image& image, int32_t frame);
void PaintSawSunnySideUp(Pack::Image& image, int32_t frame);
void PaintSawGlobe(Pack::Image& image, int32_t frame);
void PaintSawCurryPuff(Pack::Image& image, int32_t frame);
void PaintSawKetupat(Pack::Image& image, int32_t frame);
void PaintSawYiBua(Pack::Image& image, int32_t frame);
void PaintSawKueLapis(Pack::Image& image, int32_t frame);
void PaintSawMeteorite(Pack::Image& image, int32_t frame);
void PaintSawShield(Pack::Image& image, int32_t frame);
void PaintSawCloverLeaf(Pack::Image& image, int32_t frame);
void PaintSawJudasTreeLeaf(Pack::Image& image, int32_t frame);

// The other blades (Art_SawsMetal.cpp): the sudden-death blade (red,
// spiked), the corner saw, the title screen's saw and the phantom panel's.
void PaintSawSuddenDeath(Pack::Image& image, int32_t frame);
void PaintCornerSaw(Pack::Image& image, int32_t frame);
void PaintTitleSaw(Pack::Image& image, int32_t frame);
void PaintSawPhantomPanel(Pack::Image& image, int32_t frame);
// The saws' danger box: only its collision box counts; the art marks it.
void PaintSawDangerBox(Pack::Image& image, int32_t frame);
// The flash over a barrage saw turning dangerous: fades to a clear last
// frame, which stays drawn over the saw.
void PaintSawBarrageFlash(Pack::Image& image, int32_t frame);
// The fading images a green saw (green) and a barrage saw (red) leave.
void PaintSawTrail(Pack::Image& image, int32_t frame);
void PaintSawRedTrail(Pack::Image& image, int32_t frame);

}  // namespace art
