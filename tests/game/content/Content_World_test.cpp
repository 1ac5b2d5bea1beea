// The packed game's objects and rooms as the runtime loads them: every object
// at its index with its parent and flags, the sprites and depths the code
// relies on; the rooms in their order with their views and layers, the play
// and tutorial arenas' wall faces and player, the title room's walls, and no
// room placing the cheat switch.
#include "content/Game_Assets.h"
#include "support/GameBundle.h"

#include "Instance/Instance_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

static_assert(obj::o_CornerSaw == obj::o_CornerSawblade && obj::o_CornerSaw.Index() == 15);

class World : public testsupport::GameBundleTest {
protected:
    // A member of a struct the runtime made, null when it has none.
    static const RValue* Member(const RValue& s, const char* name) {
        if (KindOf(s) != KIND_OBJECT || !s.pObj || !s.pObj->HasVariable(name)) return nullptr;
        return s.pObj->FindVariable(name);
    }
    static int32_t Length(const RValue* array) {
        return array != nullptr && KindOf(*array) == KIND_ARRAY ? array->pArray->m_length : 0;
    }
    static const RValue& At(const RValue* array, int32_t i) { return array->pArray->m_pArray[i]; }
    // A number member: a real, a bool or an asset reference (its index).
    static double Field(const RValue& s, const char* name) {
        const RValue* v = Member(s, name);
        if (v == nullptr) {
            ADD_FAILURE() << "no member " << name;
            return std::nan("");
        }
        return KindOf(*v) == KIND_REF ? v->v32 : v->val;
    }
    static std::string TextField(const RValue& s, const char* name) {
        const RValue* v = Member(s, name);
        return v != nullptr && KindOf(*v) == KIND_STRING ? testvalues::TextOf(*v) : "";
    }
    static std::string ObjectName(double index) {
        return index < 0 ? "" : Text("object_get_name", {Number(index)});
    }

    // A room's placed instances: object name and the box of its sprite
    // scaled (walls draw from their top-left corner).
    struct Placement {
        std::string object;
        double x, y, right, bottom;
    };
    static std::vector<Placement> Placements(int32_t room) {
        const double wall = obj::o_Wall.Index();
        const double sprite = Num("object_get_sprite", {Number(wall)});
        const double w = Num("sprite_get_width", {Number(sprite)}), h = Num("sprite_get_height", {Number(sprite)});
        testbuiltins::Result info = Call("room_get_info", {Number(room)});
        const RValue* instances = Member(info.v, "instances");
        std::vector<Placement> out;
        for (int32_t i = 0; i < Length(instances); ++i) {
            const RValue& r = At(instances, i);
            const double x = Field(r, "x"), y = Field(r, "y");
            out.push_back({TextField(r, "object_index"), x, y, x + w * Field(r, "xscale"), y + h * Field(r, "yscale")});
        }
        return out;
    }
    // True when the intervals cover [from, to] without a gap.
    static bool Covers(std::vector<std::pair<double, double>> spans, double from, double to) {
        std::sort(spans.begin(), spans.end());
        double reached = from;
        for (const auto& [a, b] : spans) {
            if (a > reached) break;
            reached = std::max(reached, b);
        }
        return reached >= to;
    }
};

// Every object, at its index: parent ("" for none), persistent, visible.
TEST_F(World, EveryObjectHasItsIndexParentAndFlags) {
    struct Row {
        const char* name;
        const char* parent;
        bool persistent, visible;
    };
    const Row rows[] = {
        {"o_8DirectionEntity", "", false, true},
        {"o_AdController", "", true, false},
        {"o_ArcadeCheats", "", true, true},
        {"o_BarrageCollectible", "o_Collectible", false, false},
        {"o_BarrageCollectibleFx1", "o_BaseFx", false, false},
        {"o_BarrageSaw", "o_Saw", false, false},
        {"o_BaseFx", "", false, false},
        {"o_BgFx", "", false, false},
        {"o_BurstFx", "o_BaseFx", false, false},
        {"o_CameraMan", "", false, true},
        {"o_CloudSaveController", "", true, true},
        {"o_Collectible", "o_Entity", false, false},
        {"o_CollectibleFx1", "o_BaseFx", false, false},
        {"o_CollectibleFx2", "o_BaseFx", false, false},
        {"o_CollectibleFx3", "o_BaseFx", false, false},
        {"o_CornerSawblade", "o_Saw", false, false},
        {"o_CreateDelayedObject", "", false, false},
        {"o_DebugConsole", "", true, true},
        {"o_DelayedFunctionCall", "", true, false},
        {"o_DesktopButtonPromptHandler", "", true, false},
        {"o_DestroyedSawblade", "o_BaseFx", false, false},
        {"o_DisappearFx", "o_BaseFx", false, false},
        {"o_DoubleJumpFx", "o_BaseFx", false, false},
        {"o_Entity", "", false, false},
        {"o_GameManager", "", true, true},
        {"o_GoldenGooseParticles", "o_BaseFx", false, false},
        {"o_Haptics", "", true, false},
        {"o_HitPause", "", false, false},
        {"o_HypeModeActivateFx", "o_BgFx", false, false},
        {"o_HypeModeActivateOrb", "o_BaseFx", false, false},
        {"o_Index30Placeholder", "", false, false},
        {"o_InternalAds", "", false, true},
        {"o_JumpedOverFx", "o_BaseFx", false, false},
        {"o_JumpFx", "o_BaseFx", false, false},
        {"o_LandFx", "o_BaseFx", false, false},
        {"o_Leaderboard", "", true, false},
        {"o_LocalizationTest", "", true, false},
        {"o_OneTimeObject", "", false, false},
        {"o_PhantomPlayerFadeOut", "", false, false},
        {"o_PhantomPlayerFx", "o_BaseFx", false, false},
        {"o_PhysicsEntity", "o_Entity", false, false},
        {"o_PlatformerEntity", "o_PhysicsEntity", false, false},
        {"o_Player", "o_PlatformerEntity", false, false},
        {"o_PostProcessing", "", true, true},
        {"o_RunFx", "o_BaseFx", false, false},
        {"o_SaveDataRestoration", "", false, true},
        {"o_Saw", "o_PhysicsEntity", false, false},
        {"o_SawFx", "o_BaseFx", false, false},
        {"o_SawRedTrail", "o_SawTrail", false, false},
        {"o_SawTrail", "", false, false},
        {"o_ScreenBorder", "", true, false},
        {"o_ScreenCapture", "", true, false},
        {"o_ScreenResizer", "", true, false},
        {"o_SharedTweener", "", true, false},
        {"o_SmokeFx", "o_BaseFx", false, false},
        {"o_SpawnCollectibleFx", "o_BgFx", false, false},
        {"o_SplashVideo", "", false, false},
        {"o_Steamworks", "", true, false},
        {"o_TimeCollectible", "o_Collectible", false, false},
        {"o_TimeCollectibleTrail", "", false, true},
        {"o_TitleSaw", "o_PhysicsEntity", false, true},
        {"o_TrailFx", "", false, false},
        {"o_TutorialWaypoint", "o_Entity", false, false},
        {"o_VirtualJoystick", "", false, true},
        {"o_Wall", "o_PhysicsEntity", false, false},
    };
    constexpr int32_t kCount = static_cast<int32_t>(std::size(rows));
    static_assert(kCount == 65);
    for (int32_t i = 0; i < kCount; ++i) {
        const Row& r = rows[i];
        ASSERT_EQ(Text("object_get_name", {Number(i)}), r.name) << i;
        EXPECT_EQ(ObjectName(Num("object_get_parent", {Number(i)})), r.parent) << r.name;
        EXPECT_EQ(Num("object_get_persistent", {Number(i)}), r.persistent ? 1.0 : 0.0) << r.name;
        EXPECT_EQ(Num("object_get_visible", {Number(i)}), r.visible ? 1.0 : 0.0) << r.name;
        EXPECT_EQ(Num("object_get_solid", {Number(i)}), 0.0) << r.name;
    }
    // Both roots of the effects reach their families; the trails stay out.
    EXPECT_EQ(Num("object_is_ancestor", {Number(obj::o_LandFx.Index()), Number(obj::o_BaseFx.Index())}), 1.0);
    EXPECT_EQ(Num("object_is_ancestor", {Number(obj::o_Player.Index()), Number(obj::o_Entity.Index())}), 1.0);
    EXPECT_EQ(Num("object_is_ancestor", {Number(obj::o_SawTrail.Index()), Number(obj::o_BaseFx.Index())}), 0.0);
}

// Sprites whose boxes become hitboxes, masks, and the depths the code sets.
TEST_F(World, ObjectsCarryTheSpritesAndDepthsTheCodeRelies) {
    const double player = obj::o_Player.Index();
    EXPECT_EQ(Num("object_get_sprite", {Number(player)}), 219.0);
    EXPECT_EQ(Num("object_get_mask", {Number(player)}), 220.0);

    // The wall: one 10 x 10 cell from its top-left corner, all of it solid.
    const double wall = Num("object_get_sprite", {Number(obj::o_Wall.Index())});
    struct Query {
        const char* builtin;
        double value;
    };
    for (const Query& q : {Query{"sprite_get_width", 10}, Query{"sprite_get_height", 10}, Query{"sprite_get_xoffset", 0},
                           Query{"sprite_get_yoffset", 0}, Query{"sprite_get_bbox_left", 0},
                           Query{"sprite_get_bbox_top", 0}, Query{"sprite_get_bbox_right", 9},
                           Query{"sprite_get_bbox_bottom", 9}})
        EXPECT_EQ(Num(q.builtin, {Number(wall)}), q.value) << q.builtin;

    // The cheat switch presses on the whole of its one texel.
    const double cheats = Num("object_get_sprite", {Number(obj::o_ArcadeCheats.Index())});
    EXPECT_EQ(Num("sprite_get_width", {Number(cheats)}), 1.0);
    EXPECT_EQ(Num("sprite_get_bbox_right", {Number(cheats)}), 0.0);
    EXPECT_EQ(Num("sprite_get_bbox_bottom", {Number(cheats)}), 0.0);

    struct Depth {
        zk::ObjectId object;
        int32_t depth;
    };
    for (const Depth& d : {Depth{obj::o_InternalAds, -1000}, Depth{obj::o_TimeCollectibleTrail, -100},
                           Depth{obj::o_DebugConsole, -10000}, Depth{obj::o_Player, 0}})
        EXPECT_EQ(Object_Data(d.object.Index())->m_depth, d.depth) << d.object.Index();
}

// The objects' own sprites, as the code uses them: saws and pickups centred
// with a green or under frame, effects that play to their last frame (the orb
// only after its 1.18 s), one counter frame per hype amount.
TEST_F(World, ObjectSpritesHaveTheFramesAndOriginsTheirObjectsNeed) {
    enum Play { Any, ToItsEnd, Slow };
    struct Row {
        zk::ObjectId object;
        int32_t frames;     // at least
        int32_t size = 0;   // square and centred when given
        Play play = Any;
    };
    const Row rows[] = {
        {obj::o_Saw, 2, 20},
        {obj::o_BarrageSaw, 2, 20},
        {obj::o_CornerSawblade, 2, 20},
        {obj::o_TitleSaw, 1},
        {obj::o_TimeCollectible, 2, 10},
        {obj::o_BarrageCollectible, 2, 10},
        {obj::o_BarrageCollectibleFx1, 20},
        {obj::o_TimeCollectibleTrail, 3},
        {obj::o_TutorialWaypoint, 1},
        {obj::o_SawTrail, 1},
        {obj::o_SawRedTrail, 1},
        {obj::o_SmokeFx, 2},
        {obj::o_GoldenGooseParticles, 1},
        {obj::o_CollectibleFx1, 1},
        {obj::o_HypeModeActivateOrb, 1, 0, Slow},
        {obj::o_DisappearFx, 3, 0, ToItsEnd},
        {obj::o_BurstFx, 2, 0, ToItsEnd},
        {obj::o_CollectibleFx2, 2, 0, ToItsEnd},
        {obj::o_CollectibleFx3, 2, 0, ToItsEnd},
        {obj::o_DoubleJumpFx, 2, 0, ToItsEnd},
        {obj::o_HypeModeActivateFx, 2, 0, ToItsEnd},
        {obj::o_JumpedOverFx, 2, 0, ToItsEnd},
        {obj::o_JumpFx, 2, 0, ToItsEnd},
        {obj::o_LandFx, 2, 0, ToItsEnd},
        {obj::o_RunFx, 2, 0, ToItsEnd},
        {obj::o_SawFx, 2, 0, ToItsEnd},
        {obj::o_SpawnCollectibleFx, 2, 0, ToItsEnd},
    };
    for (const Row& r : rows) {
        const double object = r.object.Index();
        const std::string name = ObjectName(object);
        const double sprite = Num("object_get_sprite", {Number(object)});
        ASSERT_GE(sprite, 0) << name;
        const double frames = Num("sprite_get_number", {Number(sprite)});
        EXPECT_GE(frames, r.frames) << name;
        EXPECT_LT(Num("sprite_get_bbox_left", {Number(sprite)}), Num("sprite_get_bbox_right", {Number(sprite)})) << name;
        if (r.size > 0) {
            EXPECT_EQ(Num("sprite_get_width", {Number(sprite)}), r.size) << name;
            EXPECT_EQ(Num("sprite_get_height", {Number(sprite)}), r.size) << name;
            EXPECT_EQ(Num("sprite_get_xoffset", {Number(sprite)}), r.size / 2) << name;
            EXPECT_EQ(Num("sprite_get_yoffset", {Number(sprite)}), r.size / 2) << name;
        }
        // Frames per game frame at 60 a second.
        const double speed = Num("sprite_get_speed", {Number(sprite)});
        if (r.play == ToItsEnd) { EXPECT_GT(speed, 0.0) << name; }
        if (r.play == Slow) { EXPECT_TRUE(speed == 0.0 || frames / speed / 60.0 >= 1.18) << name; }
    }
}

TEST_F(World, TheRoomsRunInTheirIndexOrder) {
    const char* const names[] = {"init", "rm_play", "rm_title", "rm_menu", "rm_tutorial", "rm_splash", "rm_sponsor"};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Text("room_get_name", {Number(i)}), names[i]) << i;
        EXPECT_EQ(Num("room_next", {Number(i)}), i < 6 ? i + 1.0 : -1.0) << names[i];
        EXPECT_EQ(Num("room_previous", {Number(i)}), i - 1.0) << names[i];
    }
    EXPECT_EQ(Num("room_exists", {Number(7)}), 0.0);
}

// Every room: the design size, view 0 alone on at three times its size,
// "Instances" at depth 0 and, in rooms 1 to 4, the tiled checkered
// backdrop (sprite 9) below it, in rooms 0 and 5 a plain black one (the
// desktop form's frames before the splash; no seams for the splash clip's
// filtering to show); no creation code but init's.
TEST_F(World, EveryRoomHasItsViewAndLayers) {
    for (int32_t room = 0; room < 7; ++room) {
        SCOPED_TRACE("room " + std::to_string(room));
        testbuiltins::Result info = Call("room_get_info", {Number(room)});
        EXPECT_EQ(Field(info.v, "width"), 180.0);
        EXPECT_EQ(Field(info.v, "height"), 320.0);
        EXPECT_EQ(Field(info.v, "enableViews"), 1.0);
        if (room > 0) {
            EXPECT_EQ(Field(info.v, "creationCode"), -1.0);
        }
        const RValue* views = Member(info.v, "views");
        ASSERT_EQ(Length(views), 8);
        const char* const fields[] = {"visible", "xview", "yview", "wview", "hview", "xport", "yport", "wport", "hport"};
        const double view0[] = {1, 0, 0, 180, 320, 0, 0, 540, 960};
        for (size_t f = 0; f < std::size(fields); ++f) EXPECT_EQ(Field(At(views, 0), fields[f]), view0[f]) << fields[f];
        for (int32_t v = 1; v < 8; ++v) EXPECT_EQ(Field(At(views, v), "visible"), 0.0) << "view " << v;

        const bool backdrop = room != 6;
        const RValue* layers = Member(info.v, "layers");
        ASSERT_EQ(Length(layers), backdrop ? 2 : 1);
        for (int32_t l = 0; l < Length(layers); ++l) {
            const RValue& layer = At(layers, l);
            const std::string name = TextField(layer, "name");
            if (name == "Instances") {
                EXPECT_EQ(Field(layer, "depth"), 0.0);
                continue;
            }
            ASSERT_EQ(name, "Background");
            EXPECT_EQ(Field(layer, "depth"), 100.0);
            const RValue* elements = Member(layer, "elements");
            ASSERT_EQ(Length(elements), 1);
            const RValue& background = At(elements, 0);
            const bool plain = room == 0 || room == 5;
            EXPECT_EQ(Field(background, "sprite_index"), plain ? -1.0 : 9.0);
            EXPECT_EQ(Field(background, "htiled"), plain ? 0.0 : 1.0);
            EXPECT_EQ(Field(background, "vtiled"), plain ? 0.0 : 1.0);
            EXPECT_EQ(Field(background, "visible"), 1.0);
        }
    }
}

// Rooms 1 and 4: the player on the floor mid-arena and walls whose inner
// faces are x 0 and x 140 from y -60 down to the floor at y 190, open above.
TEST_F(World, ThePlayAndTutorialArenasAreWalledAtTheirFaces) {
    for (int32_t room : {1, 4}) {
        SCOPED_TRACE("room " + std::to_string(room));
        std::vector<std::pair<double, double>> left, right, floor;
        int32_t players = 0;
        for (const Placement& p : Placements(room)) {
            if (p.object == "o_Player") {
                ++players;
                EXPECT_EQ(p.x, 70.0);
                EXPECT_EQ(p.y, 190.0);
                continue;
            }
            ASSERT_EQ(p.object, "o_Wall");
            // Nothing of a wall reaches into the arena or above its floor.
            EXPECT_FALSE(p.x < 140 && p.right > 0 && p.y < 190) << p.x << ", " << p.y;
            if (p.right == 0) left.push_back({p.y, p.bottom});
            if (p.x == 140) right.push_back({p.y, p.bottom});
            if (p.y == 190) floor.push_back({p.x, p.right});
        }
        EXPECT_EQ(players, 1);
        EXPECT_TRUE(Covers(left, -60, 190));
        EXPECT_TRUE(Covers(right, -60, 190));
        EXPECT_TRUE(Covers(floor, 0, 140));
    }
}

// Room 2: walls for the falling saws at x 0 and x 180 over the whole fall;
// the other rooms place nothing, and no room the cheat switch.
TEST_F(World, TheTitleRoomIsWalledAtItsSidesAndNoRoomPlacesTheCheats) {
    std::vector<std::pair<double, double>> left, right;
    for (const Placement& p : Placements(2)) {
        ASSERT_EQ(p.object, "o_Wall");
        EXPECT_FALSE(p.x < 180 && p.right > 0) << p.x;
        if (p.right == 0) left.push_back({p.y, p.bottom});
        if (p.x == 180) right.push_back({p.y, p.bottom});
    }
    EXPECT_TRUE(Covers(left, -20, 330));
    EXPECT_TRUE(Covers(right, -20, 330));
    for (int32_t room : {0, 3, 5, 6}) EXPECT_TRUE(Placements(room).empty()) << room;
    for (int32_t room = 0; room < 7; ++room)
        for (const Placement& p : Placements(room)) EXPECT_NE(p.object, "o_ArcadeCheats") << room;
}

}  // namespace
