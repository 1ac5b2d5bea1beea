// The interface sprites as the game's code relies on them, read from the
// content source: sizes, origins and frame counts; the two bars of one
// width; the one-pixel block; buttons whose down look is the key two texels
// lower; white and grey art where the code tints; animations that loop
// without a jump; the title art three texels per room unit.
#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace contenttest;

bool Same(const Pack::Image& a, const Pack::Image& b) { return a.rgba == b.rgba; }

struct Row {
    const char* name;
    int32_t index;  // -1: by name only
    int32_t width, height, xorigin, yorigin, frames;
};

const Row kRows[] = {
    {"s_AdCloseButton", 8, 16, 16, 16, 0, 1},       // top-right origin: the touch area lies left of it
    {"s_TimerDigits", 87, 7, 9, 0, 4, 10},           // frame n is digit n, one width
    {"s_RepeatGauge", 107, 58, 9, 0, 0, 1},          // 52 x 3 fill at (3, 3)
    {"s_NavArrow", 114, 14, 18, 7, 9, 1},
    {"s_AdBanner", 135, 180, 96, 0, 0, 1},
    {"s_CloudErrorIcon", 136, 20, 17, 0, 0, 1},
    {"s_SaveThumbnail", 137, 96, 54, 0, 0, 1},
    {"s_OptionArrow", 163, 9, 9, 10, 4, 1},
    {"s_GamepadButtons", 196, 24, 24, 12, 12, 3},    // confirm, back, include-in-random
    {"s_LoadingDot", 199, 5, 5, 2, 2, 1},
    {"s_HypeMeterFrame", 246, 138, 10, 0, 0, 2},     // normal, lit
    {"s_HypeMeterFill", 247, 138, 10, 0, 0, 21},     // filled 0/20 ... 20/20
    {"s_ButtonJumpDown", 265, 36, 36, 18, 18, 1},
    {"s_ButtonJump", 266, 36, 112, 18, 18, 1},      // the key in the top 36 rows; the rest is touch mask
    {"s_SplashLogo", 307, 90, 66, 45, 33, 1},
    {"s_ModePanelClassic", 353, 110, 110, 55, 63, 10},
    {"s_ModePanelPhantom", 354, 110, 110, 55, 63, 10},
    {"s_ButtonLeftDown", 363, 36, 36, 18, 18, 1},
    {"s_ButtonLeft", 364, 36, 36, 18, 18, 1},
    {"s_ButtonRightDown", 365, 36, 36, 18, 18, 1},
    {"s_ButtonRight", 366, 36, 36, 18, 18, 1},
    {"s_PageArrow", 411, 10, 11, 5, 5, 1},
    {"s_Pixel", 423, 1, 1, 0, 0, 1},
    {"s_TitleBadge", 425, 26, 26, 13, 13, 1},
    {"s_CheckboxTicked", 434, 16, 16, 8, 8, 1},
    {"s_CheckboxEmpty", 435, 16, 16, 8, 8, 1},
    {"s_MeterBar", 491, 96, 8, 0, 0, 1},              // origin on the left edge, 4-texel track at (2, 2)
    {"s_MeterKnob", 492, 15, 15, 7, 7, 1},
    {"s_SpikeStrip", 503, 12, 8, 0, 0, 1},            // hangs from its top edge
    {"s_LeaderboardBackdrop", 504, 32, 32, 0, 0, 1},
    {"s_TitleLower", 525, 150, 14, 75, 2, 6},
    {"s_TitleUpper", 526, 150, 34, 75, 34, 1},
    {"s_UnlockIndicator", 552, 13, 13, 6, 6, 1},
    {"s_ButtonPause", -1, 24, 24, 12, 12, 1},
    {"s_ButtonPauseDown", -1, 24, 24, 12, 12, 1},
    {"s_HighlightArrows", -1, 92, 52, 46, 27, 1},
    {"s_HighlightJump", -1, 52, 52, 26, 27, 1},
    {"s_Tick", -1, 15, 13, 7, 6, 1},
    {"s_Waypoint", -1, 15, 15, 7, 14, 1},             // stands on its origin
    {"s_TimerFrame", -1, 138, 10, 0, 0, 3},           // normal, lit, time up
    {"s_TimerFill", -1, 1, 10, 0, 0, 1},
    {"s_PanelShape", -1, 16, 16, 0, 0, 1},
    {"s_PanelBorder", -1, 16, 16, 0, 0, 1},
    {"s_PanelBacking", -1, 16, 16, 0, 0, 1},
    {"s_EmblemPhantom", -1, 20, 20, 10, 10, 1},
    {"s_DecorationSaw", -1, 20, 20, 10, 10, 1},
    {"s_RankBoard", -1, 172, 122, 11, 101, 1},
    {"s_RankMarker", -1, 60, 10, 0, 0, 2},            // ranks 0-9, the top rank
};

TEST(ContentInterface, EachSpriteHasItsIndexSizeOriginAndFramesAndNoFrameIsBlank) {
    for (const Row& row : kRows) {
        const auto* sprite = FindSprite(row.name);
        ASSERT_NE(sprite, nullptr) << row.name;
        if (row.index >= 0) {
            EXPECT_EQ(sprite->index, row.index) << row.name;
        }
        const Pack::SpriteProps& p = sprite->props;
        EXPECT_EQ(p.width, row.width) << row.name;
        EXPECT_EQ(p.height, row.height) << row.name;
        EXPECT_EQ(p.xorigin, row.xorigin) << row.name;
        EXPECT_EQ(p.yorigin, row.yorigin) << row.name;
        EXPECT_EQ(p.frames, row.frames) << row.name;
        // Frames the code chooses differ from each other, and each shows
        // something (247's frame 0 is the empty bar: nothing of its own).
        for (int32_t f = 0; f < p.frames; ++f) {
            const Pack::Image image = Paint(*sprite, f);
            bool any = false;
            for (size_t i = 3; i < image.rgba.size() && !any; i += 4) any = image.rgba[i] != 0;
            EXPECT_TRUE(any || (row.index == 247 && f == 0)) << row.name << " frame " << f;
            if (f > 0) {
                EXPECT_FALSE(Same(image, Paint(*sprite, f - 1))) << row.name << " frame " << f;
            }
        }
    }
}

TEST(ContentInterface, TheHypeMeterAndTimerBarsShareOneWidth) {
    // The meter's inner width comes from 247 but frames 246; both bars are
    // 138 wide, their fill 134 (width - 4) from the origin.
    EXPECT_EQ(FindSprite("s_HypeMeterFrame")->props.width, FindSprite("s_HypeMeterFill")->props.width);
    EXPECT_EQ(FindSprite("s_TimerFrame")->props.width, FindSprite("s_HypeMeterFill")->props.width);
    // The full meter's fill ends where the inner width says.
    const Pack::Image full = Paint(*FindSprite("s_HypeMeterFill"), 20);
    EXPECT_NE(full.At(133, 4)[3], 0);
    EXPECT_EQ(full.At(134, 4)[3], 0);
}

TEST(ContentInterface, DownLooksAreTheKeyTwoTexelsLower) {
    const std::pair<const char*, const char*> pairs[] = {{"s_ButtonLeft", "s_ButtonLeftDown"},
                                                         {"s_ButtonRight", "s_ButtonRightDown"},
                                                         {"s_ButtonJump", "s_ButtonJumpDown"},
                                                         {"s_ButtonPause", "s_ButtonPauseDown"}};
    for (const auto& [upName, downName] : pairs) {
        const Pack::Image up = Paint(*FindSprite(upName), 0), down = Paint(*FindSprite(downName), 0);
        auto rows = [](const Pack::Image& image, int32_t* top, int32_t* bottom) {
            *top = image.height, *bottom = -1;
            for (int32_t y = 0; y < image.height; ++y)
                for (int32_t x = 0; x < image.width; ++x)
                    if (image.At(x, y)[3] != 0) *top = std::min(*top, y), *bottom = std::max(*bottom, y);
        };
        int32_t upTop, upBottom, downTop, downBottom;
        rows(up, &upTop, &upBottom);
        rows(down, &downTop, &downBottom);
        EXPECT_EQ(downTop, upTop + 2) << downName;
        EXPECT_EQ(downBottom, upBottom) << downName;
        // The face with its glyph moved whole: its upper two thirds match.
        for (int32_t y = upTop; y < upTop + (upBottom - upTop) * 2 / 3; ++y)
            for (int32_t x = 0; x < up.width; ++x)
                ASSERT_EQ(std::memcmp(up.At(x, y), down.At(x, y + 2), 4), 0) << downName << " at " << x << ", " << y;
    }
}

TEST(ContentInterface, TheTimersZeroIsAnOpenRing) {
    // Digit glyphs stand at (1, 1): a zero's counter (glyph columns 1-3,
    // rows 1-5) holds no white, so no slash reads as another glyph.
    const Pack::Image zero = Paint(*FindSprite("s_TimerDigits"), 0);
    for (int32_t y = 2; y <= 6; ++y)
        for (int32_t x = 2; x <= 4; ++x) {
            const uint8_t* p = zero.At(x, y);
            EXPECT_FALSE(p[3] != 0 && p[0] == 255) << x << ", " << y;
        }
}

TEST(ContentInterface, TintedSpritesAreWhiteAndGreys) {
    // The one-pixel block is a single white pixel with its origin on it.
    const Pack::Image block = Paint(*FindSprite("s_Pixel"), 0);
    EXPECT_EQ(std::memcmp(block.At(0, 0), "\xFF\xFF\xFF\xFF", 4), 0);
    for (const char* name :
         {"s_TimerDigits", "s_TimerFill", "s_PanelShape", "s_PanelBorder", "s_PanelBacking", "s_Pixel"}) {
        const auto* sprite = FindSprite(name);
        bool white = false;
        for (int32_t f = 0; f < sprite->props.frames; ++f) {
            const Pack::Image image = Paint(*sprite, f);
            for (int32_t y = 0; y < image.height; ++y) {
                for (int32_t x = 0; x < image.width; ++x) {
                    const uint8_t* p = image.At(x, y);
                    if (p[3] == 0) continue;
                    ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 255) << name << " at " << x << ", " << y;
                    white = white || p[0] == 255;
                }
            }
        }
        EXPECT_TRUE(white) << name;
    }
}

TEST(ContentInterface, AnimationsLoopWithoutAJumpAndTheTitleArtIsThreeTimesFiner) {
    // The frame after the last is the first again: the cycle has no seam.
    for (const char* name : {"s_TitleLower", "s_ModePanelClassic", "s_ModePanelPhantom"}) {
        const auto* sprite = FindSprite(name);
        EXPECT_TRUE(Same(Paint(*sprite, sprite->props.frames), Paint(*sprite, 0))) << name;
    }
    for (const char* name : {"s_TitleUpper", "s_TitleLower", "s_TitleBadge"})
        EXPECT_EQ(FindSprite(name)->props.texelScale, 3) << name;
}

TEST(ContentInterface, PanelPiecesKeepThreeTexelBordersWhenStretched) {
    for (const char* name : {"s_PanelShape", "s_PanelBorder", "s_PanelBacking"}) {
        const Pack::SpriteSlices& n = FindSprite(name)->props.nineSlice;
        EXPECT_TRUE(n.left == 3 && n.top == 3 && n.right == 3 && n.bottom == 3) << name;
    }
}

}  // namespace
