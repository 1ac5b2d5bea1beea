// The art round the characters: the preview's overlay, the mode panels'
// running figures and the menu mascots.
#include "art/Art_CharacterModel.h"
#include "art/Art_Draw.h"
#include "art/Art_Palette.h"

namespace art {

// A spotlight frame: four corner brackets round the figure and a twinkle
// at its top right, all white (the preview draws it untinted over the
// character at the character's scale). The image is 24 x 22 with the
// figure's feet at (12, 19).
void PaintPreviewOverlay(Pack::Image& image, int32_t frame) {
    (void)frame;
    const int32_t w = image.width, h = image.height;
    for (int32_t cx : {0, w - 3})
        for (int32_t cy : {0, h - 3}) {
            const int32_t across = cx == 0 ? 0 : 2, down = cy == 0 ? 0 : 2;
            Rect(image, cx, cy + down, 3, 1, kWhite);
            Rect(image, cx + across, cy, 1, 3, kWhite);
        }
    // The twinkle: a four-pointed star.
    const int32_t sx = w - 6, sy = 4;
    Rect(image, sx - 2, sy, 5, 1, kWhite);
    Rect(image, sx, sy - 2, 1, 5, kWhite);
    Plot(image, 4, 6, kWhite);  // and a speck
}

namespace {

// The default character's run, for the classic panel.
void PaintRunner(Pack::Image& image, int32_t frame) {
    PaintCharacter(image, Character::GeneralGinger, CharacterAnim::Run, frame);
}

}  // namespace

void PaintClassicRunner(Pack::Image& image, int32_t frame) { PaintRunner(image, frame); }

// The phantom: the same runner as a pale violet ghost, its outline lilac,
// its fills fading to white, a wisp trailing from its back.
void PaintPhantomRunner(Pack::Image& image, int32_t frame) {
    PaintRunner(image, frame);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t c = Get(image, x, y);
            if (c == kClear) continue;
            const uint8_t l = Lightness(c);
            image.Set(x, y, l < 40 ? kViolet : l < 130 ? kVioletLight : kWhite);
        }
    const int32_t wave = frame % 2;
    Plot(image, 1, 11 + wave, kVioletLight);
    Plot(image, 0, 12 - wave, kVioletLight);
}

namespace {

// A mascot: the character cheering, each of its texels a 12 x 12 block
// (four times the play art's texel, split in three), so its edges stay
// crisp when the menu draws it at 0.3 with linear filtering. Centred on a
// square image.
void PaintMascot(Pack::Image& image, Character character) {
    Pose cheer;
    cheer.back = {-2, 0}, cheer.front = {2, 0};
    cheer.backArm = ArmPose::Up, cheer.frontArm = ArmPose::Up;
    cheer.mouth = true;
    Pack::Image figure(16, 16);
    DrawCharacterPose(figure, character, cheer);
    const Pack::Image big = ScaledUp(Smoothed2x(figure), 6);
    Blit(image, big, (image.width - big.width) / 2, (image.height - big.height) / 2);
}

}  // namespace

void PaintMascotVaraduv(Pack::Image& image, int32_t frame) {
    (void)frame;
    PaintMascot(image, Character::Varaduv);
}

void PaintMascotKing(Pack::Image& image, int32_t frame) {
    (void)frame;
    PaintMascot(image, Character::King);
}

}  // namespace art
