// The sprite record: cleared values, the bounding radius, box modes and the
// box under an instance's scales with and without nine-slice stretching.
#include "Instance/Instance_Types.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_NineSlice.h"

#include <gtest/gtest.h>

namespace {

TEST(SpriteRecord, AFreshSpriteHasItsClearedValues) {
    CSprite sprite;
    EXPECT_EQ(sprite.m_width, 1);
    EXPECT_EQ(sprite.m_height, 1);
    EXPECT_EQ(sprite.m_collisionKind, SPRITE_COLLISION_PRECISE);
    EXPECT_TRUE(sprite.m_transparent);
    EXPECT_TRUE(sprite.m_preload);
    EXPECT_TRUE(sprite.m_perFrameMasks);
    EXPECT_EQ(sprite.m_playbackSpeed, 30.0f);
    // Clearing keeps the playback speed.
    sprite.m_playbackSpeed = 7.0f;
    sprite.m_width = 40;
    sprite.Clear();
    EXPECT_EQ(sprite.m_playbackSpeed, 7.0f);
    EXPECT_EQ(sprite.m_width, 1);
}

TEST(SpriteRecord, BoundingRadiusIsTheFarthestCornerRoundedUp) {
    EXPECT_EQ(Sprite_BoundingRadius(16, 16, 0, 0), 23);   // sqrt(512) = 22.6
    EXPECT_EQ(Sprite_BoundingRadius(16, 16, 8, 8), 12);   // sqrt(128) = 11.3
    EXPECT_EQ(Sprite_BoundingRadius(10, 3, 5, 1), 6);
    EXPECT_EQ(Sprite_BoundingRadius(4, 3, -4, 0), 9);     // (8, 3) from an origin outside
}

TEST(SpriteRecord, FramePositionsWrapIntoTheirCount) {
    const struct {
        float a, b, wrapped;
    } rows[] = {{-0.5f, 4, 3.5f}, {5, 4, 1}, {7, 0, 7}, {2.5f, 4, 2.5f}, {-8, 4, 0}, {-3, -2, -3}};
    for (const auto& r : rows) EXPECT_EQ(fmod_wrap(r.a, r.b), r.wrapped) << r.a << " " << r.b;
}

TEST(SpriteRecord, BoxModesAcceptOnlyTheirRange) {
    CSprite sprite;
    sprite.m_width = 10;
    sprite.m_height = 6;
    sprite.m_numb = 1;
    sprite.SetBBoxMode(1);
    EXPECT_EQ(sprite.m_bboxRight, 9.0f);
    EXPECT_EQ(sprite.m_bboxBottom, 5.0f);
    const float box[4] = {1, 2, 3, 4};
    sprite.SetBBox(box);  // not manual: nothing
    EXPECT_EQ(sprite.m_bboxLeft, 0.0f);
    sprite.SetBBoxMode(3);
    sprite.SetBBoxMode(-1);
    EXPECT_EQ(sprite.m_bboxMode, 1);
    sprite.SetBBoxMode(2);
    sprite.SetBBox(box);
    EXPECT_EQ(sprite.m_bboxLeft, 1.0f);
    EXPECT_EQ(sprite.m_bboxBottom, 4.0f);
}

// Nine-slice insets of a case (the managed struct is made per case).
struct Insets {
    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    bool m_enabled = false;
};

struct ScaledCase {
    const char* name;
    float xscale, yscale;
    bool legacy;
    Insets nine;  // used when enabled
    float left, top, right, bottom;
};

TEST(SpriteRecord, ScaledBoxTable) {
    // A 10 x 10 sprite, box 0, 0, 9, 9, origin 5, 5.
    const Insets off{};
    Insets on{};
    on.m_left = 2;
    on.m_right = 2;
    on.m_top = 3;
    on.m_bottom = 1;
    on.m_enabled = true;
    Insets onSmall = on;  // insets wider than the scaled size
    onSmall.m_left = 6;
    onSmall.m_right = 6;
    const ScaledCase cases[] = {
        {"Unscaled", 1, 1, false, off, -5, -5, 5, 5},
        {"MirroredX", -2, 1, false, off, -10, -5, 10, 5},
        {"MirroredXLegacy", -2, 1, true, off, -10, -5, 9, 4},
        {"MirroredY", 1, -1, false, off, -5, -5, 5, 5},
        {"Halved", 0.5f, 0.5f, false, off, -2.5f, -2.5f, 2.5f, 2.5f},
        // Stretched: insets stay, the middle takes the rest of 3 x 10 = 30.
        {"NineSliceStretchesTheMiddle", 3, 1, false, on, -15, -5, 15, 5},
        {"NineSliceMirrored", -3, 1, false, on, -15, -5, 15, 5},
        // Scaled below the insets: the right edge is held to the scaled size.
        {"NineSliceSmallerThanItsInsets", 0.5f, 1, false, onSmall, -2.5f, -5, 2.5f, 5},
    };
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite sprite;
        sprite.m_width = 10;
        sprite.m_height = 10;
        sprite.m_bboxRight = 9;
        sprite.m_bboxBottom = 9;
        sprite.m_xOrigin = 5;
        sprite.m_yOrigin = 5;
        if (c.nine.m_enabled) {
            auto* nine = new NineSlice();
            nine->m_left = c.nine.m_left;
            nine->m_top = c.nine.m_top;
            nine->m_right = c.nine.m_right;
            nine->m_bottom = c.nine.m_bottom;
            nine->m_enabled = true;
            sprite.SetNineSlice(nine);
        }
        const bool legacy = g_IntegerCollision;
        g_IntegerCollision = c.legacy;
        float l, t, r, b;
        sprite.GetScaledBBox(c.xscale, c.yscale, &l, &t, &r, &b);
        g_IntegerCollision = legacy;
        EXPECT_FLOAT_EQ(l, c.left);
        EXPECT_FLOAT_EQ(t, c.top);
        EXPECT_FLOAT_EQ(r, c.right);
        EXPECT_FLOAT_EQ(b, c.bottom);
    }
}

// A box inside the insets maps through the stretch: a box 3..6 of a sprite
// with insets 2, 2 scaled by 3 lands at 2 + 26 * (1 / 6) .. 2 + 26 * (5 / 6).
TEST(SpriteRecord, NineSliceMapsABoxInsideTheMiddle) {
    CSprite sprite;
    sprite.m_width = 10;
    sprite.m_height = 10;
    sprite.m_bboxLeft = 3;
    sprite.m_bboxRight = 6;
    sprite.m_bboxTop = 0;
    sprite.m_bboxBottom = 9;
    auto* nine = new NineSlice();
    nine->m_left = nine->m_right = 2;
    nine->m_enabled = true;
    sprite.SetNineSlice(nine);
    float l, t, r, b;
    sprite.GetScaledBBox(3, 1, &l, &t, &r, &b);
    EXPECT_FLOAT_EQ(l, 2 + 26.0f * 1 / 6);
    EXPECT_FLOAT_EQ(r, 2 + 26.0f * 5 / 6);
    EXPECT_FLOAT_EQ(t, 0);
    EXPECT_FLOAT_EQ(b, 10);
}

}  // namespace
