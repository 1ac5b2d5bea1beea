// The window layer's size queries.
#include "Graphics/Graphics_Window.h"

#include "Runner/Runner_Form.h"

void* g_pGameWindow = nullptr;

int32_t Window_GetWidth() { return g_WindowWidth; }
int32_t Window_GetHeight() { return g_WindowHeight; }

#include <cstring>

float Half_ToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t fraction = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (fraction == 0) {
            bits = sign;
        } else {
            // A subnormal half is a normal float: shift the fraction up until
            // its leading one reaches the hidden bit.
            exponent = 127 - 15 + 1;
            while ((fraction & 0x400u) == 0) {
                fraction <<= 1;
                --exponent;
            }
            bits = sign | exponent << 23 | (fraction & 0x3FFu) << 13;
        }
    } else if (exponent == 0x1F) {
        bits = sign | 0x7F800000u | fraction << 13;
    } else {
        bits = sign | (exponent + 112) << 23 | fraction << 13;
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
