// The wall cell.
#include "World_Content.h"

#include "art/Art_Palette.h"

namespace art {

void PaintWall(Pack::Image& image, int32_t) {
    image.FillRect(0, 0, 10, 10, kGrey);
    // Mortar between the two courses and between the bricks of each.
    image.FillRect(1, 5, 8, 1, kCharcoal);
    image.FillRect(5, 1, 1, 4, kCharcoal);
    image.FillRect(2, 6, 1, 3, kCharcoal);
    image.FillRect(7, 6, 1, 3, kCharcoal);
    // Light from the top left.
    image.FillRect(0, 0, 10, 1, kSilver);
    image.FillRect(0, 0, 1, 10, kSilver);
    image.FillRect(0, 9, 10, 1, kCharcoal);
    image.FillRect(9, 0, 1, 10, kCharcoal);
}

}  // namespace art
