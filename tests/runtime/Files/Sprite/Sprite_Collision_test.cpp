#include "runtime/Files/Instance/CollisionTestSupport.h"

#include "Debug/Profiler.h"
#include "Instance/Instance_Types.h"
#include "Timing.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "support/ProfileDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <random>
#include <set>
#include <utility>

namespace {

using colltest::Frame;

struct PreciseTests : ::testing::Test {
    void SetUp() override {
        Sprite_Init();
        g_IntegerCollision = false;
    }
    void TearDown() override { Sprite_Init(); }
};

// The room pixels a frame covers when placed at whole (x, y) with a whole
// scale s (each mask pixel covers s x s room pixels) or turned by 90 degrees.
std::set<std::pair<int64_t, int64_t>> Raster(const Frame& f, int32_t ox, int32_t oy, int64_t x, int64_t y, int s,
                                             bool turned) {
    std::set<std::pair<int64_t, int64_t>> out;
    for (int64_t ky = 0; ky < static_cast<int64_t>(f.size()); ++ky)
        for (int64_t kx = 0; kx < static_cast<int64_t>(f[0].size()); ++kx) {
            if (!colltest::Set(f, kx, ky)) continue;
            if (turned) {
                out.insert({x + (ky - oy), y - (kx - ox) - 1});
                continue;
            }
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s; ++dx) out.insert({x + s * (kx - ox) + dx, y + s * (ky - oy) + dy});
        }
    return out;
}

bool Meets(const std::set<std::pair<int64_t, int64_t>>& a, const std::set<std::pair<int64_t, int64_t>>& b) {
    for (const auto& p : a)
        if (b.count(p)) return true;
    return false;
}

// The instance box of a whole-frame sprite placed at (x, y) with scale s.
InstanceBBox Box(const CSprite* s, float x, float y, float scale, bool integer) {
    const float left = x - scale * static_cast<float>(s->m_xOrigin);
    const float top = y - scale * static_cast<float>(s->m_yOrigin);
    const float e = integer ? 1.0f : 0.0f;
    return InstanceBBox{left, top, left + scale * static_cast<float>(s->m_width) - e,
                        top + scale * static_cast<float>(s->m_height) - e};
}

TEST_F(PreciseTests, SpriteAgainstSpriteAgreesWithOverlappingRasters) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(-12, 12), origin(0, 5);
    int hits = 0;
    for (int round = 0; round < 300; ++round) {
        const Frame fa = colltest::RandomFrame(&rng, 9, 7, 0.15), fb = colltest::RandomFrame(&rng, 6, 8, 0.15);
        const int32_t oxa = origin(rng), oya = origin(rng), oxb = origin(rng), oyb = origin(rng);
        const CSprite* a = Sprite_Data(colltest::MaskSprite({fa}, oxa, oya));
        const CSprite* b = Sprite_Data(colltest::MaskSprite({fb}, oxb, oyb));
        // Far out too: the centre scans hold below -32768.
        const int64_t base = round % 3 == 0 ? -40000 : 0;
        const int64_t xa = base + pos(rng), ya = pos(rng), xb = base + pos(rng), yb = pos(rng);
        const auto fx = [](int64_t v) { return static_cast<float>(v); };
        const int style = round % 3;  // 0 plain, 1 scale 2, 2 turned a quarter
        const int sa = style == 1 ? 2 : 1;
        const bool turned = style == 2;
        const bool expected = Meets(Raster(fa, oxa, oya, xa, ya, sa, turned), Raster(fb, oxb, oyb, xb, yb, 1, false));
        hits += expected;
        InstanceBBox boxA = Box(a, fx(xa), fx(ya), static_cast<float>(sa), false);
        if (turned) {  // the turned frame's box: x + ly, y - lx
            boxA = InstanceBBox{fx(xa - oya), fx(ya - (a->m_width - oxa)), fx(xa - oya + a->m_height), fx(ya + oxa)};
        }
        const InstanceBBox boxB = Box(b, fx(xb), fx(yb), 1.0f, false);
        const float angle = turned ? 90.0f : 0.0f;
        EXPECT_EQ(a->CollisionSprite(0, boxA, b, 0, boxB, fx(xa), fx(ya), static_cast<float>(sa), static_cast<float>(sa),
                                     angle, fx(xb), fx(yb), 1, 1, 0),
                  expected)
            << "round " << round;
        if (style == 0) {
            // Whole pixels with inclusive right and bottom edges.
            const InstanceBBox ia = Box(a, fx(xa), fx(ya), 1, true), ib = Box(b, fx(xb), fx(yb), 1, true);
            EXPECT_EQ(a->CollisionSpriteInt(0, ia, b, 0, ib, fx(xa), fx(ya), 1, 1, 0, fx(xb), fx(yb), 1, 1, 0), expected)
                << "round " << round;
        }
    }
    EXPECT_GT(hits, 30);
    EXPECT_LT(hits, 270);
}

TEST_F(PreciseTests, EdgeCases) {
    const CSprite* dot = Sprite_Data(colltest::MaskSprite({{"#.", ".."}}));
    const CSprite* corner = Sprite_Data(colltest::MaskSprite({{"..", ".#"}}));
    const CSprite* solid = Sprite_Data(colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_PRECISE, 2, 2));
    const InstanceBBox at0{0, 0, 2, 2}, at1{1, 1, 3, 3};
    // Boxes overlapping by one pixel: only when both masks have it.
    EXPECT_FALSE(dot->CollisionSprite(0, at0, dot, 0, at1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0));
    EXPECT_TRUE(corner->CollisionSprite(0, at0, dot, 0, at1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0));
    EXPECT_TRUE(solid->CollisionSprite(0, at0, solid, 0, at1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0));
    // A zero scale never collides sprite with sprite.
    EXPECT_FALSE(solid->CollisionSprite(0, at0, solid, 0, at1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0));
    EXPECT_FALSE(solid->CollisionSpriteInt(0, at0, solid, 0, at1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0));
    // The whole-pixel rectangle, ellipse and straight-line tests at a zero
    // scale: a sprite without a mask counts over its flat box, one with a
    // mask maps outside its frame.
    const CSprite* full = Sprite_Data(colltest::MaskSprite({{"##", "##"}}));
    const InstanceBBox flat{5, 0, 5, 1};
    const struct {
        const char* what;
        const CSprite* sprite;
        float xscale, yscale;
        bool hit;
    } zeros[] = {{"no mask, x", solid, 0, 1, true},
                 {"no mask, y", solid, 1, 0, true},
                 {"mask, x", full, 0, 1, false},
                 {"mask, y", full, 1, 0, false}};
    for (const auto& z : zeros) {
        const InstanceBBox over{4, 0, 6, 1};
        EXPECT_EQ(z.sprite->CollisionRectangleInt(0, flat, 5, 0, over, z.xscale, z.yscale, 0), z.hit) << z.what;
        EXPECT_EQ(z.sprite->CollisionEllipse(0, flat, 5, 0, InstanceBBox{3, -1, 7, 2}, z.xscale, z.yscale, 0), z.hit)
            << z.what;
        EXPECT_EQ(z.sprite->CollisionLineInt(0, flat, 5, 0, 5, -3, 5, 3, z.xscale, z.yscale, 0), z.hit) << z.what;
    }
    // A point on the left edge of a solid pixel collides; right of the frame it does not.
    EXPECT_TRUE(dot->CollisionPoint(0, 0, 0, 1, 1, 0, 0.0f, 0.5f));
    EXPECT_FALSE(dot->CollisionPoint(0, 0, 0, 1, 1, 0, 1.0f, 0.5f));
    EXPECT_TRUE(full->CollisionPoint(0, 5, 5, 1, 1, 0, 6.9f, 5.5f));
    EXPECT_FALSE(full->CollisionPoint(0, 5, 5, 1, 1, 0, 7.0f, 5.5f));
    // A zero-length line is its point; a vertical line on whole pixels is a one-pixel rectangle.
    EXPECT_EQ(corner->CollisionLine(0, at0, 0, 0, 1, 1, 0, 1.5f, 1.5f, 1.5f, 1.5f),
              corner->CollisionPoint(0, 0, 0, 1, 1, 0, 1.5f, 1.5f));
    EXPECT_TRUE(corner->CollisionLineInt(0, InstanceBBox{0, 0, 1, 1}, 0, 0, 1, 0, 1, 5, 1, 1, 0));
    EXPECT_FALSE(corner->CollisionLineInt(0, InstanceBBox{0, 0, 1, 1}, 0, 0, 0, 0, 0, 5, 1, 1, 0));
}

static int64_t PreciseFixedClock() { return 1000; }

// The sprite-against-sprite and tile tests are timed as the engine section
// "PreciseCollision", one call each.
TEST_F(PreciseTests, TheTestsAreTimedAsThePreciseCollisionSection) {
    const CSprite* solid = Sprite_Data(colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_PRECISE, 2, 2));
    const InstanceBBox at0{0, 0, 2, 2}, at1{1, 1, 3, 3};
    const std::string dump = ::testing::TempDir() + "precise_profile.txt";
    Timing_SetClock(&PreciseFixedClock);
    Profiler::Init(dump.c_str(), 0);
    Profiler::BeginFrame();
    solid->CollisionSprite(0, at0, solid, 0, at1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0);
    solid->CollisionSpriteInt(0, at0, solid, 0, at1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0);
    const TileRoomRecord room{};
    const TileSourceRecord source{};
    Tile_CollisionRectangle(solid, room, source, 0, 0, 1, 1);
    Tile_CollisionEllipse(solid, room, source, 0, 0, 1, 1);
    Tile_CollisionEllipseBox(room, 0, 0, 1, 1);
    const std::string text = testsupport::EndProfiledFrame(dump);
    char row[128];
    std::snprintf(row, sizeof row, "%-50s %-12.3f %-12.3f %.3f\n", "[PreciseCollision]", 0.0, 0.0, 5.0);
    EXPECT_NE(text.find(row), std::string::npos) << text;
}

// The rectangle test keeps to the box alone: a box reaching left of the
// image counts a centre whose mask x lies in (-1, 0) by the column it
// truncates to; the sprite test keeps inside the frame as well.
TEST_F(PreciseTests, TheRectangleTestKeepsToTheBoxNotTheFrame) {
    const int32_t index = colltest::MaskSprite({{"#...", "#...", "#...", "#..."}});
    CSprite* wide = Sprite_Data(index);
    wide->m_bboxLeft = -2.0f;
    const InstanceBBox box{8, 0, 14, 4};
    EXPECT_TRUE(wide->CollisionRectangle(0, box, InstanceBBox{9.2f, 1, 9.8f, 2}, 10, 0, 1, 1, 0));
    EXPECT_FALSE(wide->CollisionRectangle(0, box, InstanceBBox{8.2f, 1, 8.8f, 2}, 10, 0, 1, 1, 0));
    const CSprite* solid = Sprite_Data(colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_PRECISE, 1, 4));
    EXPECT_FALSE(wide->CollisionSprite(0, box, solid, 0, InstanceBBox{9, 0, 10, 4}, 10, 0, 1, 1, 0, 9, 0, 1, 1, 0));
}

TEST_F(PreciseTests, OnlyTheCentreScanKeepsToTheSpritesBox) {
    const int32_t index = colltest::MaskSprite({{"##", "##"}});
    CSprite* limited = Sprite_Data(index);
    limited->m_bboxRight = 0.0f;  // a manual box of the left column only
    const CSprite* solid = Sprite_Data(colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_PRECISE, 1, 2));
    // The other frame covers only room column 1, the limited sprite's right column.
    EXPECT_FALSE(limited->CollisionSprite(0, InstanceBBox{0, 0, 2, 2}, solid, 0, InstanceBBox{1, 0, 2, 2}, 0, 0, 1, 1,
                                          0, 1, 0, 1, 1, 0));
    EXPECT_TRUE(limited->CollisionSpriteInt(0, InstanceBBox{0, 0, 1, 1}, solid, 0, InstanceBBox{1, 0, 1, 1}, 0, 0, 1, 1,
                                            0, 1, 0, 1, 1, 0));
}

TEST_F(PreciseTests, RectanglesEllipsesAndLinesMeetOnlySetPixels) {
    // A ring: the centre pixel is empty.
    const CSprite* ring = Sprite_Data(colltest::MaskSprite({{"###", "#.#", "###"}}));
    const InstanceBBox box{10, 10, 13, 13}, intBox{10, 10, 12, 12};
    struct Case {
        float l, t, r, b;
        bool hit;
    } rects[] = {{11.2f, 11.2f, 11.8f, 11.8f, false}, {11.2f, 11.2f, 12.6f, 11.8f, true}, {0, 0, 9.9f, 9.9f, false}};
    for (const Case& c : rects) {
        EXPECT_EQ(ring->CollisionRectangle(0, box, InstanceBBox{c.l, c.t, c.r, c.b}, 10, 10, 1, 1, 0), c.hit) << c.l;
    }
    EXPECT_FALSE(ring->CollisionRectangleInt(0, intBox, 10, 10, InstanceBBox{11, 11, 11, 11}, 1, 1, 0));
    EXPECT_TRUE(ring->CollisionRectangleInt(0, intBox, 10, 10, InstanceBBox{11, 11, 12, 11}, 1, 1, 0));
    EXPECT_FALSE(ring->CollisionEllipse(0, intBox, 10, 10, InstanceBBox{11, 11, 11, 11}, 1, 1, 0));
    EXPECT_TRUE(ring->CollisionEllipse(0, intBox, 10, 10, InstanceBBox{9, 9, 13, 13}, 1, 1, 0));
    EXPECT_TRUE(ring->CollisionLine(0, box, 10, 10, 1, 1, 0, 5, 11.5f, 20, 11.5f));
    EXPECT_FALSE(ring->CollisionLine(0, box, 10, 10, 1, 1, 0, 11.5f, 11.5f, 11.6f, 11.6f));
    // Turned a half turn about its origin, the ring lies left of and above (10, 10).
    EXPECT_TRUE(ring->CollisionPoint(0, 10, 10, 1, 1, 180, 7.5f, 9.5f));
    EXPECT_FALSE(ring->CollisionPoint(0, 10, 10, 1, 1, 180, 8.5f, 8.5f));
}

TEST_F(PreciseTests, TilesMapRoomPointsThroughTheirCornersAndStayInsideTheMask) {
    // A 4 x 2 tile set of two 2 x 2 tiles; tile 1 has only its top-left pixel.
    const CSprite* set = Sprite_Data(colltest::MaskSprite({{"..#.", "...."}}));
    const TileRoomRecord room{100, 100, 120, 120, 120, 120};  // drawn ten times larger
    TileSourceRecord plain{{2, 4, 4, 2}, {0, 0, 2, 2}};
    TileSourceRecord mirrored{{4, 2, 2, 4}, {0, 0, 2, 2}};
    EXPECT_TRUE(Tile_CollisionRectangle(set, room, plain, 100, 100, 105, 105));
    EXPECT_FALSE(Tile_CollisionRectangle(set, room, plain, 111, 100, 120, 120));
    EXPECT_FALSE(Tile_CollisionRectangle(set, room, mirrored, 100, 100, 105, 105));
    EXPECT_TRUE(Tile_CollisionRectangle(set, room, mirrored, 115, 100, 119, 105));
    EXPECT_TRUE(Tile_CollisionEllipse(set, room, plain, 95, 95, 108, 108));
    EXPECT_TRUE(Tile_CollisionLine(set, room, plain, 90, 102, 130, 102));
    EXPECT_FALSE(Tile_CollisionLine(set, room, plain, 90, 115, 130, 115));
    // Corners past the tile set's image meet nothing and read no mask byte beyond it.
    TileSourceRecord beyond{{2, 4, 4, 2}, {6, 6, 8, 8}};
    EXPECT_FALSE(Tile_CollisionRectangle(set, room, beyond, 100, 100, 120, 120));
    EXPECT_TRUE(Tile_CollisionEllipseBox(room, 90, 90, 104, 104));
    EXPECT_FALSE(Tile_CollisionEllipseBox(room, 80, 80, 101, 101));
    EXPECT_TRUE(Tile_CollisionLineBox(room, 0, 0, 200, 200));
    EXPECT_FALSE(Tile_CollisionLineBox(room, 120, 120, 120, 120));
    // A placed frame against the tile.
    const CSprite* solid = Sprite_Data(colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_PRECISE, 4, 4));
    EXPECT_TRUE(solid->CollisionTile(0, InstanceBBox{98, 98, 102, 102}, room, plain, set, 98, 98, 1, 1, 0));
    EXPECT_FALSE(solid->CollisionTile(0, InstanceBBox{110, 110, 114, 114}, room, plain, set, 110, 110, 1, 1, 0));
}

}  // namespace
