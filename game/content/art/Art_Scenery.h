// Paint functions of the background scenery, the backdrops and their
// effects (entries in Art_Scenery.def). Each draws frame `frame` of its
// sprite into a transparent image of the sprite's size.
#pragma once
#include "Pack_Image.h"

#include <cstdint>

namespace art {

// Play background scenery: frame 0 near layer, frame 1 far layer.
void SceneryBeach(Pack::Image& image, int32_t frame);
// Beach, Cityscape, Desert, Mono, Classic and Rocky are drawn in Art_Scenery.cpp, each from one
// shape function and one set of colours, listed there with ZK_SCENERY_PAIR.
void SceneryBeachSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryBleakwood(Pack::Image& image, int32_t frame);
void SceneryBleakwoodSuddenDeath(Pack::Image& image, int32_t frame);
// Buildings are laid out from left to right until the width is filled, with lower ones in the
// middle of both layers.
void SceneryCityscape(Pack::Image& image, int32_t frame);
void SceneryCityscapeSuddenDeath(Pack::Image& image, int32_t frame);
// The far layer holds the sun, pyramids and dunes; cacti and stones belong to the near one.
void SceneryDesert(Pack::Image& image, int32_t frame);
void SceneryDesertSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryDinoplace(Pack::Image& image, int32_t frame);
void SceneryDinoplaceSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryForest(Pack::Image& image, int32_t frame);
void SceneryForestSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryHolidays(Pack::Image& image, int32_t frame);
void SceneryHolidaysSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryLioncity(Pack::Image& image, int32_t frame);
void SceneryLioncitySuddenDeath(Pack::Image& image, int32_t frame);
// The near layer keeps its pines to the left and right and leaves the middle to the hills.
void SceneryMono(Pack::Image& image, int32_t frame);
void SceneryMonoSuddenDeath(Pack::Image& image, int32_t frame);
// In the six sceneries of Art_Scenery.cpp any frame other than the far one draws the near layer,
// so an out-of-range frame still gives a picture.
void SceneryClassic(Pack::Image& image, int32_t frame);
void SceneryClassicSuddenDeath(Pack::Image& image, int32_t frame);
// Cracks and strata are painted onto finished rock, so they come last in their layers.
void SceneryRocky(Pack::Image& image, int32_t frame);
void SceneryRockySuddenDeath(Pack::Image& image, int32_t frame);
void SceneryRooftop(Pack::Image& image, int32_t frame);
void SceneryRooftopSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryTrainingGround(Pack::Image& image, int32_t frame);
void SceneryTrainingGroundSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryCandyworld(Pack::Image& image, int32_t frame);
void SceneryCandyworldSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryCastle(Pack::Image& image, int32_t frame);
void SceneryCastleSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryDoggopark(Pack::Image& image, int32_t frame);
void SceneryDoggoparkSuddenDeath(Pack::Image& image, int32_t frame);
void SceneryGingerbread(Pack::Image& image, int32_t frame);
void SceneryGingerbreadSuddenDeath(Pack::Image& image, int32_t frame);
// The one play scenery here without a sudden-death partner.
void SceneryBlank(Pack::Image& image, int32_t frame);

// The backgrounds' effect sprites.
void DinoplaceUpperCreature(Pack::Image& image, int32_t frame);
void DinoplaceLowerCreature(Pack::Image& image, int32_t frame);
void DoggoparkDog(Pack::Image& image, int32_t frame);
void HolidaysSnow(Pack::Image& image, int32_t frame);
void MusicBar(Pack::Image& image, int32_t frame);
void RockyTile(Pack::Image& image, int32_t frame);
void RooftopSkyline(Pack::Image& image, int32_t frame);
void Starfield(Pack::Image& image, int32_t frame);
// Among the effect sprites only the starfield, the underwater waves and bubbles and the gauge edge
// have a sudden-death version; code that looks for a partner by name must allow for the others
// having none.
void StarfieldSuddenDeath(Pack::Image& image, int32_t frame);
void UnderwaterWaves(Pack::Image& image, int32_t frame);
void UnderwaterWavesSuddenDeath(Pack::Image& image, int32_t frame);
void UnderwaterBubbles(Pack::Image& image, int32_t frame);
void UnderwaterBubblesSuddenDeath(Pack::Image& image, int32_t frame);
void TerraDisc(Pack::Image& image, int32_t frame);
void CastleKeep(Pack::Image& image, int32_t frame);
void GaugeEdge(Pack::Image& image, int32_t frame);
void GaugeEdgeSuddenDeath(Pack::Image& image, int32_t frame);
void TerraPlanet(Pack::Image& image, int32_t frame);
void TrainingGroundTile(Pack::Image& image, int32_t frame);
void TerraSurface(Pack::Image& image, int32_t frame);

// Room backdrops and screen effects.
void BackgroundTileGreen(Pack::Image& image, int32_t frame);
// The signature is the same for each function in this header, so a single function pointer type
// can hold any of them. A new painter should keep to it.
void BackgroundTilePurple(Pack::Image& image, int32_t frame);
void BackgroundTileLime(Pack::Image& image, int32_t frame);
void BackgroundTileBrown(Pack::Image& image, int32_t frame);
void BackgroundTileBlue(Pack::Image& image, int32_t frame);
// Declared on its own, not as the sudden-death half of one of the coloured tiles above.
void SuddenDeathTile(Pack::Image& image, int32_t frame);
void BorderDiamond(Pack::Image& image, int32_t frame);
void ScreenNoise(Pack::Image& image, int32_t frame);
void CloudEdge(Pack::Image& image, int32_t frame);

// Slices of 3-D models, frame i the slice at height i.
void DiceSlice(Pack::Image& image, int32_t frame);
// `frame` is a height in the model here, not a layer or a moment in time, so the slices make up
// the shape only when stacked in frame order.
void GachaponSlice(Pack::Image& image, int32_t frame);
void GachaponGlobeSlice(Pack::Image& image, int32_t frame);

}  // namespace art
