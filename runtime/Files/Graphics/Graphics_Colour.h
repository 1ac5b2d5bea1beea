// Colour helpers: packing, clamping, hue/saturation/value conversions,
// blending and multiplying of the engine's colours. An engine colour holds
// red in bits 0-7, green in 8-15 and blue in 16-23 (0xBBGGRR); a swapped
// colour holds the same bytes as 0xRRGGBB.
#pragma once
#include <cstdint>

// The colour component entries (compiled code calls these directly):
// red + green * 256 + blue * 65536, no masking; bits 0-7, 8-15 and 16-23.
int32_t make_colour_rgb_Direct(int32_t red, int32_t green, int32_t blue);
int32_t colour_get_red_Direct(int32_t colour);
int32_t colour_get_green_Direct(int32_t colour);
int32_t colour_get_blue_Direct(int32_t colour);

// Hue, saturation and value, each on a scale of 0 to 255 (a hue of 255 is a
// full turn).
struct ColourHSV {
    float hue;
    float saturation;
    float value;
};

// a << 16 | (b & 255) << 8 | (c & 255); a is not masked.
uint32_t Colour_Pack(uint32_t a, uint32_t b, uint32_t c);
// bytes[0] << 16 | bytes[1] << 8 | bytes[2].
uint32_t Colour_FromBytes(const uint8_t* bytes);
// Raises each component to 0 and lowers it to 255.
void Colour_ClampComponents(float* a, float* b, float* c);
// The hue, saturation and value of an engine colour.
ColourHSV Colour_ToHSV(uint32_t colour);
// The same of a swapped colour.
ColourHSV Colour_RGBToHSV(uint32_t swapped);
// The engine colour of a hue, saturation and value.
uint32_t Colour_FromHSV(ColourHSV hsv);
// Per channel colour1 * (1 - amount) + colour2 * amount, rounded to the
// nearest (ties to even), low 8 bits kept; the amount is not clamped.
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount);
// Per channel colour1 * colour2 / 255, truncated.
uint32_t Colour_Multiply(uint32_t colour1, uint32_t colour2);
