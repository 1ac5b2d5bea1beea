// Stands in until the drawing built-ins exist: the colour component entries.
#include "Function/Function_Graphics.h"

int32_t make_colour_rgb_Direct(int32_t red, int32_t green, int32_t blue) {
    return static_cast<int32_t>(static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u +
                                static_cast<uint32_t>(blue) * 65536u);
}

int32_t colour_get_red_Direct(int32_t colour) { return colour & 0xFF; }
int32_t colour_get_green_Direct(int32_t colour) { return (colour >> 8) & 0xFF; }
int32_t colour_get_blue_Direct(int32_t colour) { return (colour >> 16) & 0xFF; }
