#include "Graphics/Graphics_Colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(ColourHelpers, PackAndBytes) {
    EXPECT_EQ(Colour_Pack(0x12, 0x34, 0x56), 0x123456u);
    EXPECT_EQ(Colour_Pack(0x112, 0x134, 0x156), 0x1123456u);  // only b and c are masked
    const uint8_t bytes[3] = {0xAA, 0xBB, 0xCC};
    EXPECT_EQ(Colour_FromBytes(bytes), 0xAABBCCu);
}

TEST(ColourHelpers, ClampComponents) {
    float a = -3.0f, b = 128.5f, c = 300.0f;
    Colour_ClampComponents(&a, &b, &c);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 128.5f);
    EXPECT_EQ(c, 255.0f);
}

TEST(ColourHelpers, MergeRoundsTiesToEvenAndWraps) {
    struct Row {
        uint32_t c1, c2;
        float amount;
        uint32_t expected;
    };
    const Row rows[] = {
        {0x000000, 0xFFFFFF, 0.5f, 0x808080},   // 127.5 rounds to the even 128
        {0x000000, 0xFFFFFF, 2.0f, 0xFEFEFE},   // 510 keeps its low 8 bits
        {0xFFFFFF, 0x000000, 2.0f, 0x010101},   // -255 keeps its low 8 bits
        {0x123456, 0xABCDEF, 0.0f, 0x123456},
        {0x123456, 0xABCDEF, 1.0f, 0xABCDEF},
        {0x0000FF, 0xFF0000, 0.25f, 0x4000BF},  // red 191.25, blue 63.75
        {0x000003, 0x000000, 0.5f, 0x000002},   // 1.5 rounds to 2
        {0x000005, 0x000000, 0.5f, 0x000002},   // 2.5 rounds to 2
        {0xFF000000, 0x00000000, 0.0f, 0x000000},  // the upper byte is no channel
    };
    for (const Row& row : rows)
        EXPECT_EQ(Colour_Merge(row.c1, row.c2, row.amount), row.expected)
            << std::hex << row.c1 << " " << row.c2 << " " << row.amount;
    // Amounts with no whole result give a colour, never undefined behaviour.
    EXPECT_EQ(Colour_Merge(0x000000, 0xFFFFFF, std::numeric_limits<float>::quiet_NaN()), 0u);
    (void)Colour_Merge(0x000000, 0xFFFFFF, std::numeric_limits<float>::infinity());
}

TEST(ColourHelpers, MultiplyTruncatesEachChannel) {
    struct Row {
        uint32_t c1, c2, expected;
    };
    const Row rows[] = {
        {0xFFFFFF, 0x808080, 0x808080},
        {0x010101, 0x010101, 0x000000},
        {0x804020, 0xFFFFFF, 0x804020},
        {0x0000FF, 0x00FF00, 0x000000},
        {0x102030, 0x808080, 0x081018},  // 48 * 128 / 255 = 24, 32 -> 16, 16 -> 8
    };
    for (const Row& row : rows) EXPECT_EQ(Colour_Multiply(row.c1, row.c2), row.expected) << std::hex << row.c1;
}

TEST(ColourHelpers, FromHSV) {
    struct Row {
        ColourHSV hsv;
        uint32_t expected;
    };
    const Row rows[] = {
        {{0, 0, 255}, 0xFFFFFF},   {{0, 255, 255}, 0x0000FF},   {{255, 255, 255}, 0x0000FF},  // a full turn
        {{85, 255, 255}, 0x00FF00}, {{170, 255, 255}, 0xFF0000}, {{0, 0, 128}, 0x808080},
        {{0, 0, 0}, 0x000000},      {{42.5f, 255, 255}, 0x00FFFF}, {{212.5f, 255, 255}, 0xFF00FF},
        {{0, 255, 300}, 0x0000FF},  // channels above 1 are clamped
    };
    for (const Row& row : rows)
        EXPECT_EQ(Colour_FromHSV(row.hsv), row.expected)
            << row.hsv.hue << " " << row.hsv.saturation << " " << row.hsv.value;
    // Sectors below 0 or above 5 take the last sector's form; huge and NaN
    // hues give a colour, never undefined behaviour.
    EXPECT_EQ(Colour_FromHSV({-10, 255, 255}), 0x0000FFu);  // sector 0, its channels clamped
    EXPECT_EQ(Colour_FromHSV({-100, 255, 255}), 0xFF00FFu);
    EXPECT_EQ(Colour_FromHSV({1e30f, 255, 255}), 0x0000FFu);
    EXPECT_EQ(Colour_FromHSV({std::numeric_limits<float>::quiet_NaN(), 255, 255}), 0x0000FFu);
}

TEST(ColourHelpers, ToHSV) {
    struct Row {
        uint32_t colour;
        float hue, saturation, value;
    };
    const Row rows[] = {
        {0xFF0000, 170, 255, 255},  // blue
        {0x0000FF, 0, 255, 255},    // red
        {0x00FF00, 85, 255, 255},   // green
        {0xFF00FF, 212.5f, 255, 255},
        {0x000000, 0, 0, 0},
        {0xFFFFFF, 0, 0, 255},
        {0x808080, 0, 0, 128},
        {0x804000, 148.75f, 255, 128},  // hue not rounded
    };
    for (const Row& row : rows) {
        ColourHSV hsv = Colour_ToHSV(row.colour);
        EXPECT_FLOAT_EQ(hsv.hue, row.hue) << std::hex << row.colour;
        EXPECT_FLOAT_EQ(hsv.saturation, row.saturation) << std::hex << row.colour;
        EXPECT_FLOAT_EQ(hsv.value, row.value) << std::hex << row.colour;
    }
    // The swapped form holds red in the third byte.
    ColourHSV swapped = Colour_RGBToHSV(0xFF0000);
    EXPECT_FLOAT_EQ(swapped.hue, 0);
    EXPECT_FLOAT_EQ(swapped.saturation, 255);
}

TEST(ColourHelpers, PrimaryAndSecondaryColoursRoundTrip) {
    for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFF00FFu, 0xFFFF00u, 0xFFFFFFu, 0u})
        EXPECT_EQ(Colour_FromHSV(Colour_ToHSV(colour)), colour) << std::hex << colour;
}

TEST(ColourEntries, ComponentsAndAssembly) {
    EXPECT_EQ(make_colour_rgb_Direct(300, 0, 0), 300);  // no masking: reads back as red 44, green 1
    EXPECT_EQ(colour_get_red_Direct(300), 44);
    EXPECT_EQ(colour_get_green_Direct(300), 1);
    EXPECT_EQ(colour_get_blue_Direct(0x123456), 0x12);
    EXPECT_EQ(make_colour_rgb_Direct(0x56, 0x34, 0x12), 0x123456);
}

}  // namespace
