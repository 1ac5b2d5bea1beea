// Colour helpers, in single precision.
#include "Graphics/Graphics_Colour.h"


#include <cmath>
#include <cstdint>

namespace {

// Exchanges the low and the third byte; green stays.
inline uint32_t Swap(uint32_t colour) {
    // Its own inverse, so it converts in both directions: 0x112233 becomes 0x332211 and back. Bits
    // 24-31 are dropped.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

inline float Clamp255(float x) {
    // NaN fails both comparisons and is returned unchanged.
    if (x < 0.0f) x = 0.0f;
    if (x > 255.0f) x = 255.0f;
    return x;
}

// Float to integer toward zero; out of range saturates and NaN gives 0, so
// no input is undefined.
int64_t TruncToInt64(float x) {
    if (std::isnan(x)) return 0;
    // The limit is 2 to the 63rd, which a float holds exactly while INT64_MAX does not, hence >=
    // here. The lower limit is itself a valid int64_t, so that test is a strict <.
    if (x >= 9223372036854775808.0f) return INT64_MAX;
    if (x < -9223372036854775808.0f) return INT64_MIN;
    return static_cast<int64_t>(x);
}

int32_t TruncToInt32(float x) {
    int64_t whole = TruncToInt64(x);
    if (whole > INT32_MAX) return INT32_MAX;
    if (whole < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(whole);
}

// A channel of 0 to 1 as a byte: channel * 255 + 0.5 truncated, within 0 to 255.
uint32_t ChannelByte(float channel) {
    // Adding 0.5 before truncating rounds to the nearest: 0.5 gives 128. The range tests come
    // after the conversion, which has already made NaN 0 and huge values finite.
    int64_t whole = TruncToInt64(channel * 255.0f + 0.5f);
    if (whole < 0) return 0;
    if (whole > 255) return 255;
    return static_cast<uint32_t>(whole);
}

// One channel of a blend: rounded ties to even, low 8 bits kept.
uint32_t MergeChannel(uint32_t a, uint32_t b, float amount) {
    // With an amount outside 0 to 1 the result can leave the byte range and wraps: 200 and 255 at
    // amount 2 give 310, kept as 54.
    float blend = static_cast<float>(a) * (1.0f - amount) + static_cast<float>(b) * amount;
    // Ties go to even under the default rounding mode: 0.5 becomes 0 and 1.5 becomes 2.
    return static_cast<uint32_t>(TruncToInt64(std::nearbyint(blend))) & 0xFF;
}

}  // namespace

int32_t make_colour_rgb_Direct(int32_t red, int32_t green, int32_t blue) {
    // Unsigned arithmetic makes overflow wrap instead of being undefined. A component above 255
    // carries into the next one: red 256 reads back as red 0, green 1.
    return static_cast<int32_t>(static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u +
                                static_cast<uint32_t>(blue) * 65536u);
}

int32_t colour_get_red_Direct(int32_t colour) { return colour & 0xFF; }
int32_t colour_get_green_Direct(int32_t colour) { return (colour >> 8) & 0xFF; }
int32_t colour_get_blue_Direct(int32_t colour) { return (colour >> 16) & 0xFF; }

uint32_t Colour_Pack(uint32_t a, uint32_t b, uint32_t c) { return (a << 16) | ((b & 255) << 8) | (c & 255); }

uint32_t Colour_FromBytes(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
}

void Colour_ClampComponents(float* a, float* b, float* c) {
    *a = Clamp255(*a);
    *b = Clamp255(*b);
    *c = Clamp255(*c);
}

// The conversion expects red in bits 16-23, so the engine colour is swapped first.
ColourHSV Colour_ToHSV(uint32_t colour) { return Colour_RGBToHSV(Swap(colour)); }

ColourHSV Colour_RGBToHSV(uint32_t swapped) {
    float r = static_cast<float>((swapped >> 16) & 0xFF) / 255.0f;
    float g = static_cast<float>((swapped >> 8) & 0xFF) / 255.0f;
    float b = static_cast<float>(swapped & 0xFF) / 255.0f;
    float mx = r > g ? r : g;
    if (b > mx) mx = b;
    float mn = r < g ? r : g;
    if (b < mn) mn = b;
    float delta = mx - mn;
    // Black has a maximum of 0 and would divide by zero.
    float s = mx == 0.0f ? 0.0f : delta / mx;
    float h = 0.0f;
    // A saturation of 0 means delta is 0 too, so greys skip the divisions below and keep hue 0.
    if (s != 0.0f) {
        if (r == mx)
            h = (g - b) * 60.0f / delta;
        else if (g == mx)
            h = (b - r) * 60.0f / delta + 120.0f;
        else
            h = (r - g) * 60.0f / delta + 240.0f;
        // Only the red case can go negative, when blue exceeds green: 1, 0, 0.5 gives -30, which
        // becomes 330 degrees and is returned as 233.75.
        if (h < 0.0f) h += 360.0f;
    }
    return ColourHSV{Clamp255(h * 255.0f / 360.0f), Clamp255(s * 255.0f), Clamp255(mx * 255.0f)};
}

uint32_t Colour_FromHSV(ColourHSV hsv) {
    float s = hsv.saturation / 255.0f;
    float v = hsv.value / 255.0f;
    float red, green, blue;
    if (s == 0.0f) {
        red = green = blue = v;
    } else {
        float h = hsv.hue * 360.0f / 255.0f;
        // A full turn is the same hue as 0, so 255 is treated as red in sector 0.
        float hh = h == 360.0f ? 0.0f : h / 60.0f;
        int32_t i = TruncToInt32(hh);
        // The sector picks which channels get v, p and q or t, and f is the position inside it.
        // Hue 85 at full saturation and value is 120 degrees: sector 2, f 0, so p and t are 0 and
        // the result is pure green, 0x00FF00.
        float f = hh - static_cast<float>(i);
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (i) {
        case 0: red = v; green = t; blue = p; break;
        case 1: red = q; green = v; blue = p; break;
        case 2: red = p; green = v; blue = t; break;
        case 3: red = p; green = q; blue = v; break;
        case 4: red = t; green = p; blue = v; break;
        // Takes sector 5 and also any hue outside the circle, so the three channels are always
        // set.
        default: red = v; green = p; blue = q; break;
        }
    }
    return ChannelByte(red) | (ChannelByte(green) << 8) | (ChannelByte(blue) << 16);
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount) {
    // Each channel is blended alone, so a wrapped one cannot disturb its neighbours. Bits 24-31 of
    // both colours are ignored.
    uint32_t red = MergeChannel(colour1 & 0xFF, colour2 & 0xFF, amount);
    uint32_t green = MergeChannel((colour1 >> 8) & 0xFF, (colour2 >> 8) & 0xFF, amount);
    uint32_t blue = MergeChannel((colour1 >> 16) & 0xFF, (colour2 >> 16) & 0xFF, amount);
    return red | (green << 8) | (blue << 16);
}

uint32_t Colour_Multiply(uint32_t colour1, uint32_t colour2) {
    auto c1 = static_cast<int32_t>(colour1);
    auto c2 = static_cast<int32_t>(colour2);
    // Dividing by 255 makes 255 the neutral factor, while 128 times 128 gives 64. No channel can
    // exceed 255, so the packing below never carries.
    int32_t red = colour_get_red_Direct(c1) * colour_get_red_Direct(c2) / 255;
    int32_t green = colour_get_green_Direct(c1) * colour_get_green_Direct(c2) / 255;
    int32_t blue = colour_get_blue_Direct(c1) * colour_get_blue_Direct(c2) / 255;
    return static_cast<uint32_t>(make_colour_rgb_Direct(red, green, blue));
}
