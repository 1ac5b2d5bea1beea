// Entries of the drawing built-ins that compiled code and other areas call
// directly.
#pragma once
#include <cstdint>

// red + green * 256 + blue * 65536, no masking.
int32_t make_colour_rgb_Direct(int32_t red, int32_t green, int32_t blue);
// Bits 0-7, 8-15 and 16-23 of a colour.
int32_t colour_get_red_Direct(int32_t colour);
int32_t colour_get_green_Direct(int32_t colour);
int32_t colour_get_blue_Direct(int32_t colour);
