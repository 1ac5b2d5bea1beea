// The saw blades, pickups and effects of the content source: the sizes,
// origins and frames the game's code relies on, the danger box, the blades'
// distinct looks and green frames, and the white art of tinted sprites.
#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace contenttest;

// The catalogue blades by entry (sawname_sawblade ... sawname_judastreeleaf)
// with their sprite indexes.
const std::pair<const char*, int32_t> kBlades[] = {
    {"s_SawSawblade", 456},  {"s_SawFlower", 201},       {"s_SawDonut", 185},       {"s_SawTennisBall", 518},
    {"s_SawBasketball", 27}, {"s_SawOrange", 410},       {"s_SawFancyDonut", 198},  {"s_SawNinjaStar", 383},
    {"s_SawOgRing", 409},    {"s_Saw8Ball", 195},        {"s_SawCd", 159},          {"s_SawDaisy", 164},
    {"s_SawSmiley", 493},    {"s_SawCheckerboardCookie", 117}, {"s_SawCherryCookie", 126}, {"s_SawFootball", 202},
    {"s_SawPizza", 424},     {"s_SawToast", 528},        {"s_SawGiantEyeball", 224}, {"s_SawWheel", 555},
    {"s_SawRiceBall", 438},  {"s_SawCoin", 155},         {"s_SawBowlingBall", 105}, {"s_SawBeachBall", 28},
    {"s_SawSwirlyCandy", 516}, {"s_SawMintyDelight", 335}, {"s_SawJawbreaker", 255}, {"s_SawToadstool", 527},
    {"s_SawVolleyball", 553}, {"s_SawTomato", 529},      {"s_SawTargetBoard", 517}, {"s_SawFancyBracelet", 197},
    {"s_SawMochiDonut", 352}, {"s_SawStopSign", 505},    {"s_SawNut", 408},         {"s_SawSunnySideUp", 515},
    {"s_SawGlobe", 227},     {"s_SawCurryPuff", 162},    {"s_SawKetupat", 269},     {"s_SawYiBua", 565},
    {"s_SawKueLapis", 286},  {"s_SawMeteorite", 334},    {"s_SawShield", 481},      {"s_SawCloverLeaf", 138},
    {"s_SawJudasTreeLeaf", 264},
};

// Fixed rows and the catalogue blades pass through one loop, so each sprite gets the same checks.
// A missing sprite trips the ASSERT, which leaves the whole test, and the rows after it go
// unchecked until it is found.
TEST(ContentSaws, SpritesHaveTheSizesOriginsAndFramesTheCodeReliesOn) {
    // frames: the least the code needs; animated: a one-shot effect, which
    // must play to its last frame; -1 for an index the content picks.
    struct Row {
        const char* name;
        // Origins are whole numbers, so half of an odd size rounds down: 15 wide gives 7, 9 gives
        // 4 and 5 gives 2.
        int32_t index, width, height, xorigin, yorigin, frames;
        bool animated;
    };
    // Not const, because the blades are appended below.
    std::vector<Row> rows = {
        {"s_SawMintyDelight", 335, 20, 20, 10, 10, 5, false},  // frames 0, 2, 3, 4 looks, 1 green
        {"s_SawMochiDonut", 352, 20, 20, 10, 10, 4, false},
        {"s_SawSuddenDeath", 506, 20, 20, 10, 10, 2, false},
        {"s_SawPhantomPanel", 414, 20, 20, 10, 10, 1, false},
        {"s_CornerSaw", -1, 20, 20, 10, 10, 2, false},
        {"s_TitleSaw", -1, 20, 20, 10, 10, 1, false},
        {"s_SawDangerBox", 459, 20, 20, 10, 10, 1, false},
        {"s_SawBarrageFlash", 26, 20, 20, 10, 10, 3, false},
        {"s_TimeCollectible", -1, 10, 10, 5, 5, 2, false},
        {"s_BarrageCollectible", -1, 10, 10, 5, 5, 2, false},
        {"s_TimeCollectibleTrail", -1, 5, 5, 2, 2, 3, false},  // frame 2 is the tail point
        {"s_HypeCounter", -1, 15, 11, 7, 5, 20, false},        // one frame per amount 1 .. 20
        {"s_HypeCounterBacking", 25, 15, 11, 7, 5, 20, false},
        {"s_Confetti", 160, 3, 2, 1, 1, 1, false},
        {"s_CapsuleBig", 69, 24, 24, 12, 12, 3, false},
        {"s_CapsuleSmall", 110, 10, 10, 5, 5, 5, false},
        {"s_FxBurst", -1, 24, 24, 12, 12, 5, true},
        {"s_FxLand", -1, 18, 10, 9, 9, 5, true},  // floor effects stand on their bottom centre
        {"s_FxLandShadow", 288, 18, 10, 9, 9, 6, true},
        {"s_FxSmoke", -1, 12, 12, 6, 6, 3, false},
        {"s_FxRun", -1, 16, 8, 8, 8, 5, true},
        {"s_FxJump", -1, 20, 8, 10, 8, 5, true},
        {"s_FxDoubleJump", -1, 20, 12, 10, 6, 5, true},
        {"s_FxJumpedOver", -1, 32, 32, 16, 16, 5, true},
        {"s_FxSaw", -1, 20, 20, 10, 10, 5, true},
        {"s_FxCollectible1", -1, 9, 9, 4, 4, 1, false},
        {"s_FxCollectible2", -1, 24, 24, 12, 12, 5, true},
        {"s_FxCollectible3", -1, 16, 16, 8, 8, 5, true},
        {"s_FxSpawnCollectible", -1, 20, 20, 10, 10, 5, true},
        {"s_FxDisappear", -1, 12, 12, 6, 6, 3, true},
        {"s_FxHypeActivate", -1, 32, 32, 16, 32, 5, true},
        {"s_FxHypeOrb", -1, 8, 8, 4, 4, 1, false},
        {"s_FxGoldenGoose", -1, 5, 5, 2, 2, 1, false},
    };
    // Two frames are the least a catalogue blade needs, the normal look and the green one.
    // s_SawMintyDelight and s_SawMochiDonut are in the table too, so they are checked twice and
    // their higher minimums of 5 and 4 are the ones that bind.
    for (const auto& [name, index] : kBlades) rows.push_back({name, index, 20, 20, 10, 10, 2, false});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* sprite = FindSprite(row.name);
        ASSERT_NE(sprite, nullptr);
        // Rows with -1 are found by name alone, so their index may move freely; the others fail if
        // the content is renumbered.
        if (row.index >= 0) {
            EXPECT_EQ(sprite->index, row.index);
        }
        const Pack::SpriteProps& p = sprite->props;
        EXPECT_EQ(p.width, row.width);
        EXPECT_EQ(p.height, row.height);
        EXPECT_EQ(p.xorigin, row.xorigin);
        EXPECT_EQ(p.yorigin, row.yorigin);
        // A lower bound, so art may gain frames without a change here.
        EXPECT_GE(p.frames, row.frames);
        if (row.animated) {
            // About 20 frames a second, ending at its last frame.
            EXPECT_LE(p.frames, 8);
            // The tolerance accepts speeds from about 0.23 to 0.43 frames a step. At a third of a
            // frame a step, the longest effect allowed, 8 frames, lasts 24 steps.
            EXPECT_NEAR(p.speed, 1.0f / 3.0f, 0.1f);
        } else {
            EXPECT_EQ(p.speed, 0.0f);  // the code picks the frame, or it holds still
        }
        // Runs over the frames the sprite really has, not the row's minimum, so an extra frame
        // must have art as well.
        for (int32_t frame = 0; frame < p.frames; ++frame) {
            // Index 26 is s_SawBarrageFlash, whose last frame is meant to be empty: with 3 frames,
            // 0 and 1 must show something and 2 is skipped. The last test of this group checks
            // that it is clear.
            if (row.index != 26 || frame + 1 < p.frames) {
                EXPECT_GT(OpaqueCount(Paint(*sprite, frame)), 0) << frame;
            }
        }
    }
    // The shadow copy of the landing dust keeps up with it frame for frame;
    // the counter's backing has a frame for every amount.
    EXPECT_GE(FindSprite("s_FxLandShadow")->props.frames, FindSprite("s_FxLand")->props.frames);
    // These lookups are used without a null check because the loop above has already asserted that
    // each of the names exists; keep them after it.
    EXPECT_EQ(FindSprite("s_HypeCounterBacking")->props.frames, FindSprite("s_HypeCounter")->props.frames);
}

// Frame 0 is the normal look and frame 1 the green one. Each blade's two frames are compared pixel
// by pixel, and its normal pixels are kept to compare with the blades after it.
TEST(ContentSaws, TheBladesAndTheSuddenDeathBladeAreDistinctAndTurnGreenInTheSameShape) {
    std::vector<std::pair<std::string, int32_t>> blades(std::begin(kBlades), std::end(kBlades));
    blades.emplace_back("s_SawSuddenDeath", 506);
    std::map<std::vector<uint8_t>, std::string> looks;
    for (const auto& [name, index] : blades) {
        SCOPED_TRACE(name);
        const auto* sprite = FindSprite(name);
        ASSERT_NE(sprite, nullptr);
        const Pack::Image normal = Paint(*sprite, 0), green = Paint(*sprite, 1);
        // The map is keyed by the whole picture, so a single differing pixel makes two blades
        // distinct. On a duplicate, emplace keeps the earlier entry and returns it, which lets the
        // message name the blade that was there first.
        const auto [at, added] = looks.emplace(normal.rgba, name);
        EXPECT_TRUE(added) << "looks the same as " << at->second;
        // The bounds start inside out, so the first opaque pixel sets all four. If nothing is
        // drawn, the width comes to -1 - 20 + 1 = -20 and the size checks fail.
        int32_t greens = 0, drawn = 0, left = 20, right = -1, top = 20, bottom = -1;
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 20; ++x) {
                // Since both frames must cover the same pixels, the bounds measured on the green
                // frame hold for the normal one too.
                ASSERT_EQ(Opaque(normal, x, y), Opaque(green, x, y)) << x << "," << y;
                if (!Opaque(green, x, y)) continue;
                ++drawn;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                const uint8_t* p = green.At(x, y);
                // Green must be strictly above both red and blue, so white, grey and black pixels
                // do not count.
                greens += p[1] > p[0] && p[1] > p[2];
            }
        }
        // Green apart from the ink outline.
        EXPECT_GT(greens * 2, drawn);
        // The blade fills its frame, as the saws' wall box does.
        EXPECT_GE(right - left + 1, 18);
        // Both edges are inclusive: rows 1 to 18 make 18, so at most two rows in all may stay
        // empty.
        EXPECT_GE(bottom - top + 1, 18);
    }
}

TEST(ContentSaws, TheDangerBoxIsACentredTwelveByTwelveBox) {
    const auto* box = FindSprite("s_SawDangerBox");
    ASSERT_NE(box, nullptr);
    const Pack::SpriteBox& b = box->props.box;
    // Box edges are inclusive, hence the + 1: with 4 and 15 the width is 15 - 4 + 1 = 12.
    EXPECT_EQ(b.right - b.left + 1, 12);
    EXPECT_EQ(b.bottom - b.top + 1, 12);
    // Twice the centre is compared so that no half is lost to integer division: 4 + 15 + 1 = 20,
    // twice an origin of 10.
    EXPECT_EQ(b.left + b.right + 1, 2 * box->props.xorigin);
    EXPECT_EQ(b.top + b.bottom + 1, 2 * box->props.yorigin);
}

TEST(ContentSaws, PickupsAreCentredAndTheirBackingCoversThem) {
    for (const char* name : {"s_TimeCollectible", "s_BarrageCollectible"}) {
        SCOPED_TRACE(name);
        const auto* sprite = FindSprite(name);
        ASSERT_NE(sprite, nullptr);
        const Pack::Image front = Paint(*sprite, 0), backing = Paint(*sprite, 1);
        int32_t left = 99, right = -1, top = 99, bottom = -1;
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                // Checked one way only: the backing may reach beyond the front, as a rim does, but
                // must not leave any of it uncovered.
                if (Opaque(front, x, y)) {
                    EXPECT_TRUE(Opaque(backing, x, y)) << x << "," << y;
                }
                // The bounds come from the backing alone, the larger of the two shapes.
                if (!Opaque(backing, x, y)) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        // The mask the player touches: at least 8 x 8 round the origin.
        EXPECT_GE(right - left + 1, 8);
        EXPECT_GE(bottom - top + 1, 8);
        // One unit of slack allows an odd width: columns 0 to 8 give 9 against 10 and pass, while
        // 2 to 9 give 12 and fail.
        EXPECT_LE(std::abs(left + right + 1 - 2 * sprite->props.xorigin), 1);
        EXPECT_LE(std::abs(top + bottom + 1 - 2 * sprite->props.yorigin), 1);
    }
}

// A tint multiplies each channel, so only grey art takes on the tint's own hue, and only full
// white shows it at full strength.
TEST(ContentSaws, TintedSpritesAreWhiteAndGrey) {
    for (const char* name : {"s_FxBurst", "s_FxLand", "s_FxLandShadow", "s_Confetti", "s_HypeCounter",
                             "s_HypeCounterBacking"}) {
        SCOPED_TRACE(name);
        const auto* sprite = FindSprite(name);
        ASSERT_NE(sprite, nullptr);
        // Gathered over all the frames: one fully white pixel in any of them is enough.
        bool white = false;
        for (int32_t frame = 0; frame < sprite->props.frames; ++frame) {
            const Pack::Image image = Paint(*sprite, frame);
            for (int32_t y = 0; y < image.height; ++y) {
                for (int32_t x = 0; x < image.width; ++x) {
                    const uint8_t* p = image.At(x, y);
                    // The colour stored under a fully transparent pixel is never seen, so it may
                    // be anything.
                    if (p[3] == 0) continue;
                    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << frame << ": " << x << "," << y;
                    white = white || p[0] == 0xFF;
                }
            }
        }
        EXPECT_TRUE(white);
    }
}

TEST(ContentSaws, EveryHypeAmountHasItsOwnFrameAndTheFlashEndsClear) {
    const auto* counter = FindSprite("s_HypeCounter");
    ASSERT_NE(counter, nullptr);
    std::map<std::vector<uint8_t>, int32_t> frames;
    // Keyed by pixels, so emplace reports false for a frame that repeats an earlier one.
    for (int32_t frame = 0; frame < counter->props.frames; ++frame)
        EXPECT_TRUE(frames.emplace(Paint(*counter, frame).rgba, frame).second) << frame;
    // The barrage flash holds its last frame over every dangerous saw.
    const auto* flash = FindSprite("s_SawBarrageFlash");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(OpaqueCount(Paint(*flash, flash->props.frames - 1)), 0);
}

}  // namespace
