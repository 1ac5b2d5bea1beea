// The characters' sprites as the content source gives them: every
// character's eight animations by name with their frames, origins and one
// body box; the indexes the game's code names; the white hype variants; the
// sprites round the characters.
#include "ContentTestSupport.h"
#include "Game_Assets.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace contenttest;

// Each entry is the middle of a sprite name: "s_", the entry, then a suffix from kAnims, so King
// with Idle is looked up as s_KingIdle. The 45 names and eight suffixes make 360 sprites that must
// exist, and a misspelt entry fails as a missing sprite. VaraduvHype is not listed, since other
// tests check it by name.
const char* const kCharacters[] = {
    "GeneralGinger", "Sakana",     "Varaduv",       "SheetMan",  "King",        "Nerd",       "SelfInsert",
    "NinNin",        "Wily",       "BotBot",        "BlockOfWood", "Bakon",     "Monstar",    "Kong",
    "CoderDog",      "MaxDog",     "CheeseLord",    "Speedy",    "Skelly",      "Noct",       "Potatoman",
    "Biker",         "Dave",       "ABottleOfWater", "BigMork",  "Dribbler",    "FreddyFrog", "Jerboa",
    "MisterCottons", "MoAye",      "Merlion",       "Pineapple", "LeFluff",     "Lebooski",   "Santa",
    "Clowny",        "TrunksGuy",  "GoodBoi",       "ChilliCrab", "Sunny",      "Deeno",      "McArmor",
    "Tree",          "GoldenGoose", "MrGlitch",
};

// The animations in name order (the order of 216-223 and 367-374), with
// their frame counts and origin rows.
struct Anim {
    const char* suffix;
    int32_t frames;
    // 16 puts the origin on the lower edge of the 16-row frame, at the feet; Dead's 8 puts it at
    // mid-height.
    int32_t yorigin;
};
// The position in this table is also an index offset: Idle is entry 3 and Jump entry 4, so from a
// first index of 216 they are expected at 219 and 220. Reordering or inserting a row moves the
// expected indexes.
const Anim kAnims[] = {{"Dead", 2, 8},  {"DoubleJump", 4, 16}, {"Fall", 2, 16},    {"Idle", 4, 16},
                       {"Jump", 2, 16}, {"Land", 3, 16},       {"LandRun", 3, 16}, {"Run", 6, 16}};

using ContentCharacters = ::testing::Test;

TEST_F(ContentCharacters, EveryCharacterHasItsEightAnimationsWithOneBodyBox) {
    for (const char* character : kCharacters)
        for (const Anim& anim : kAnims) {
            const std::string name = std::string("s_") + character + anim.suffix;
            const auto* sprite = FindSprite(name);
            // An assertion rather than an expectation, because the next line dereferences the
            // pointer; it ends the whole test at the first missing sprite.
            ASSERT_NE(sprite, nullptr) << name;
            const Pack::SpriteProps& p = sprite->props;
            EXPECT_EQ(p.width, 16) << name;
            EXPECT_EQ(p.height, 16) << name;
            EXPECT_EQ(p.frames, anim.frames) << name;
            EXPECT_EQ(p.xorigin, 8) << name;
            EXPECT_EQ(p.yorigin, anim.yorigin) << name;
            // 8 x 12, its bottom at the feet.
            EXPECT_EQ(p.box.left, 4) << name;
            // The box's edges are inclusive: columns 4 to 11 make 8, rows 4 to 15 make 12.
            EXPECT_EQ(p.box.right, 11) << name;
            EXPECT_EQ(p.box.top, 4) << name;
            EXPECT_EQ(p.box.bottom, 15) << name;
            // Paint gives a clear image when there is no painter, so this tells a missing painter
            // from one that draws nothing.
            ASSERT_TRUE(p.paint) << name;
            // Every frame drawn; standing frames stand on the bottom row.
            for (int32_t frame = 0; frame < p.frames; ++frame) {
                const Pack::Image image = Paint(*sprite, frame);
                bool any = false, bottom = false;
                for (int32_t y = 0; y < 16; ++y)
                    for (int32_t x = 0; x < 16; ++x) {
                        any = any || Opaque(image, x, y);
                        bottom = bottom || (y == 15 && Opaque(image, x, y));
                    }
                EXPECT_TRUE(any) << name << " frame " << frame;
                // Compared as strings, since == on two char pointers would compare addresses. The
                // whole suffix must match, so LandRun is not held to the bottom row.
                if (std::string(anim.suffix) == "Idle" || std::string(anim.suffix) == "Run") {
                    EXPECT_TRUE(bottom) << name << " frame " << frame;
                }
            }
        }
}

TEST_F(ContentCharacters, TheCodesIndexesNameTheDefaultSetVaraduvAndItsHypeVariants) {
    struct Row {
        const char* character;
        int32_t first;
    };
    const Row rows[] = {{"GeneralGinger", 216}, {"Varaduv", 367}, {"VaraduvHype", 473}};
    for (const Row& row : rows)
        for (int32_t n = 0; n < 8; ++n) {
            const std::string name = std::string("s_") + row.character + kAnims[n].suffix;
            const auto* sprite = FindSprite(name);
            ASSERT_NE(sprite, nullptr) << name;
            // The last of each set is seven on from its first: 223, 374 and 480.
            EXPECT_EQ(sprite->index, row.first + n) << name;
        }
    // Checked when compiling, so a change to these two constants stops the build instead of
    // failing a test.
    static_assert(spr::s_GeneralGingerIdle.Index() == 219 && spr::s_GeneralGingerJump.Index() == 220);
}

TEST_F(ContentCharacters, HypeVariantsAreWhiteCopiesOfVaraduvsFrames) {
    for (const Anim& anim : kAnims) {
        const auto* source = FindSprite(std::string("s_Varaduv") + anim.suffix);
        const auto* white = FindSprite(std::string("s_VaraduvHype") + anim.suffix);
        ASSERT_TRUE(source && white) << anim.suffix;
        EXPECT_EQ(white->props.frames, source->props.frames) << anim.suffix;
        EXPECT_EQ(white->props.xorigin, source->props.xorigin) << anim.suffix;
        EXPECT_EQ(white->props.yorigin, source->props.yorigin) << anim.suffix;
        EXPECT_EQ(white->props.width, source->props.width) << anim.suffix;
        for (int32_t frame = 0; frame < white->props.frames; ++frame) {
            const Pack::Image a = Paint(*source, frame), b = Paint(*white, frame);
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 16; ++x) {
                    // The same silhouette, in greys.
                    ASSERT_EQ(Opaque(a, x, y), Opaque(b, x, y)) << anim.suffix << " " << x << "," << y;
                    // Four bytes a pixel, red, green, blue, alpha. Clear pixels are skipped, and
                    // any equal triple passes, so shading such as 200, 200, 200 is allowed.
                    const uint8_t* p = b.At(x, y);
                    if (p[3] != 0) { ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << anim.suffix << " " << x << "," << y; }
                }
        }
    }
}

TEST_F(ContentCharacters, EachCharacterLooksItsOwn) {
    // Idle frame 0 of every character differs from every other's.
    std::set<std::vector<uint8_t>> looks;
    for (const char* character : kCharacters) {
        const auto* sprite = FindSprite(std::string("s_") + character + "Idle");
        ASSERT_NE(sprite, nullptr) << character;
        // The set holds whole frames as bytes, and insert reports false when an equal one is
        // already there. One differing byte is enough to pass; on a failure the message names the
        // later of the two characters.
        EXPECT_TRUE(looks.insert(Paint(*sprite, 0).rgba).second) << character << " looks like another character";
    }
}

TEST_F(ContentCharacters, TheSpritesRoundTheCharactersAreAtTheirIndexes) {
    struct Row {
        int32_t index;
        int32_t frames;
        bool white;
    };
    const Row rows[] = {{200, 1, true}, {324, 1, false}, {325, 1, false}, {407, 6, false}, {489, 6, false}};
    for (const Row& row : rows) {
        const Pack::Entry<Pack::SpriteProps>* sprite = nullptr;
        for (const auto& s : Content().sprites)
            if (s.index == row.index) sprite = &s;
        ASSERT_NE(sprite, nullptr) << row.index;
        ASSERT_TRUE(sprite->props.paint) << row.index;
        EXPECT_EQ(sprite->props.frames, row.frames) << row.index;
        // Only frame 0 is painted; the later frames of 407 and 489 are just counted.
        const Pack::Image image = Paint(*sprite, 0);
        int32_t drawn = 0, white = 0;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                const uint8_t* p = image.At(x, y);
                if (p[3] == 0) continue;
                ++drawn;
                // The comparison adds 1 or 0. Clear pixels never get here, so white equals drawn
                // only when every drawn pixel is pure white.
                white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        // Without this a blank frame would pass the white check below as 0 equal to 0.
        EXPECT_GT(drawn, 0) << row.index;
        if (row.white) { EXPECT_EQ(white, drawn) << row.index; }
    }
}

}  // namespace
