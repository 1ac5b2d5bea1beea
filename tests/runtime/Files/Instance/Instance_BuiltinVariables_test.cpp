// The instance built-in variables on a live instance: every entry in its
// slot, every writable one written and read back, and the entries' rules.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Sprite/Sprite_Class.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/BuiltinCall.h"

#include <cmath>
#include <string>

namespace objtest {
namespace {

using testbuiltins::ErrorOf;

// Every test gets one live instance of a default object at (10, 20). Read, Num and Write turn a
// name into its slot with Variable_BuiltIn_Find and then go through the get or set entry point, so
// both the slot table and the entry's own code take part.
struct Vars : World {
    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(LoadObjects({Pack::Object{}}));
        m_inst = Place(0, 10.0f, 20.0f);
    }
    // The result starts as undefined, so an entry that leaves it alone reads as undefined and not
    // as stray memory.
    RValue Read(const char* name, int32_t index = 0) {
        RValue out;
        RValue_SetUndefined(&out);
        const int32_t slot = Variable_BuiltIn_Find(name);
        EXPECT_GE(slot, 0) << name;
        Variable_BuiltIn_Get(m_inst, slot, index, &out);
        return out;
    }
    // A value of another kind gives NAN, which equals nothing. A comparison on it then fails
    // instead of passing on bits that happen to match.
    double Num(const char* name, int32_t index = 0) {
        RValue v = Read(name, index);
        const double d = KindOf(v) == KIND_NUMBER ? v.val : NAN;
        RValue_Free(&v);
        return d;
    }
    bool Write(const char* name, double value, int32_t index = 0) {
        RValue v = testvalues::rv::Number(value);
        return Variable_BuiltIn_Set(m_inst, Variable_BuiltIn_Find(name), index, &v);
    }
    CInstance* m_inst = nullptr;
};

// A name's position here is the slot it must have: "x" is 0, "y" is 1, "alarm" is 16. A name put
// in the middle moves the slot of each one after it.
const char* const kOrder[] = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed", "friction",
    "gravity", "gravity_direction", "in_collision_tree", "object_index", "id", "alarm", "solid", "visible", "managed",
    "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index", "image_index",
    "image_single", "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset",
    "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend", "image_speed", "mask_index",
    "path_index", "path_position", "path_positionprevious", "path_speed", "path_scale", "path_orientation",
    "path_endaction", "timeline_index", "timeline_position", "timeline_speed", "timeline_running", "timeline_loop",
    "async_load", "event_data", "phy_rotation", "phy_position_x", "phy_position_y", "phy_angular_velocity",
    "phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping",
    "phy_linear_damping", "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x",
    "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
    "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x",
    "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled", "layer", "in_sequence", "sequence_instance",
    "drawn_by_sequence"};

TEST_F(Vars, EveryEntryTakesItsSlotInOrderBeforeTheGlobals) {
    // This one must stop the test: the loop runs to a fixed 90 and would read past a shorter
    // array.
    ASSERT_EQ(std::size(kOrder), 90u);
    for (int32_t i = 0; i < 90; ++i) EXPECT_EQ(Variable_BuiltIn_Find(kOrder[i]), i) << kOrder[i];
    EXPECT_GE(g_BuiltinVariableFirstGlobal, 90);
}

TEST_F(Vars, WritableEntriesReadBackWhatWasWritten) {
    // The two numbers differ where the setter changes its input: path_position 2 is held to 1,
    // path_positionprevious -1 to 0, path_endaction 1.6 is rounded to 2. The 2 read from
    // timeline_index after 2.5 fits both truncation and rounding ties to even.
    struct Case {
        const char* name;
        double write;
        double read;
    };
    const Case cases[] = {
        {"x", 3.5, 3.5},           {"y", -7, -7},
        {"xprevious", 1, 1},       {"yprevious", 2, 2},
        {"xstart", 4, 4},          {"ystart", 5, 5},
        {"hspeed", 3, 3},          {"vspeed", -4, -4},
        {"direction", 90, 90},     {"speed", 2, 2},
        {"friction", 0.25, 0.25},  {"gravity", 0.5, 0.5},
        {"gravity_direction", 180, 180}, {"solid", 1, 1},
        {"visible", 0, 0},         {"persistent", 1, 1},
        {"depth", -100, -100},     {"image_index", 2, 2},
        {"image_xscale", 2, 2},    {"image_yscale", -1, -1},
        {"image_angle", 45, 45},   {"image_alpha", 0.5, 0.5},
        {"image_blend", 255, 255}, {"image_speed", 0.25, 0.25},
        {"path_position", 2, 1},   {"path_positionprevious", -1, 0},
        {"path_speed", 4, 4},      {"path_scale", 3, 3},
        {"path_orientation", 30, 30}, {"path_endaction", 1.6, 2},
        {"timeline_index", 2.5, 2}, {"timeline_position", 7, 7},
        {"timeline_speed", 0.5, 0.5}, {"timeline_running", 1, 1},
        {"timeline_loop", 1, 1},   {"drawn_by_sequence", 0, 0},
    };
    // Each row is read back before the next write, because some entries are tied together: writing
    // direction or speed also changes hspeed and vspeed from earlier rows.
    for (const Case& c : cases) {
        EXPECT_TRUE(Write(c.name, c.write)) << c.name;
        EXPECT_FLOAT_EQ(Num(c.name), c.read) << c.name;
    }
    // Looking at the fields themselves shows that the values reached the instance; a getter and
    // setter that agreed on a wrong place would pass the loop above.
    EXPECT_EQ(m_inst->i_depth, -100.0f);
    EXPECT_EQ(m_inst->m_Instflags & INSTANCE_VISIBLE, 0u);
}

TEST_F(Vars, ReadOnlyEntriesRefuseWrites) {
    for (const char* name : {"in_collision_tree", "object_index", "id", "managed", "bbox_left", "image_number",
                             "sprite_width", "path_index", "async_load", "phy_mass", "delta_time", "in_sequence"}) {
        // ErrorOf gives the text of the error raised in the lambda, or an empty string if none was
        // raised.
        EXPECT_NE(ErrorOf([&] { Write(name, 1); }), "") << name;
    }
}

TEST_F(Vars, ReferencesAndDefaults) {
    RValue id = Read("id");
    EXPECT_EQ(KindOf(id), KIND_REF);
    EXPECT_EQ(id.v64, RefType_Encode(REFTYPE_INSTANCE, 100000));
    RValue object = Read("object_index");
    EXPECT_EQ(object.v64, RefType_Encode(REFTYPE_OBJECT, 0));
    RValue path = Read("path_index");
    // "No path" is -1 as an unsigned 32-bit number, 4294967295, so its sign cannot spread into the
    // rest of the encoded reference. The layer below follows the same rule.
    EXPECT_EQ(path.v64, RefType_Encode(REFTYPE_PATH, static_cast<uint32_t>(-1)));
    RValue layer = Read("layer");
    EXPECT_EQ(layer.v64, RefType_Encode(REFTYPE_LAYER, static_cast<uint32_t>(-1)));
    RValue sequence = Read("sequence_instance");
    EXPECT_EQ(KindOf(sequence), KIND_UNDEFINED);
    // No path or timeline has been started on the instance, so these are the resting values.
    EXPECT_EQ(Num("path_scale"), 1.0);
    EXPECT_EQ(Num("timeline_speed"), -1.0);
    EXPECT_EQ(Num("timeline_index"), -1.0);
    EXPECT_EQ(Num("webgl_enabled"), 1.0);
    EXPECT_EQ(Num("sprite_width"), 0.0);
}

TEST_F(Vars, AlarmIndexOutsideTheTwelveMeansAlarmZero) {
    Write("alarm", 5, 12);
    EXPECT_EQ(m_inst->timer[0], 5);
    Write("alarm", 7.9, 3);
    EXPECT_EQ(m_inst->timer[3], 7);
    // Index -1 also falls back to alarm 0, which still holds the 5 written through index 12.
    EXPECT_EQ(Num("alarm", -1), 5.0);
    // Truncated from the value itself, not from a float of it.
    Write("alarm", 16777217.5, 4);
    // Above 16777216 a float holds just the even whole numbers, so a detour through float would
    // have stored 16777218.
    EXPECT_EQ(m_inst->timer[4], 16777217);
}

TEST_F(Vars, SpriteSettersRefuseANonSpriteWithTheTablesSize) {
    const std::string tail = "requested 999 max is " + std::to_string(Sprite_TableSize());
    for (const char* name : {"sprite_index", "mask_index"}) {
        const std::string error = ErrorOf([&] { Write(name, 999); });
        // The length is compared first because the subtraction is unsigned: for an error shorter
        // than the tail it would wrap, and compare would throw for a start beyond the end.
        EXPECT_TRUE(error.size() >= tail.size() && error.compare(error.size() - tail.size(), tail.size(), tail) == 0)
            << name << ": " << error;
    }
}

// 0.5 rounds to 0 and clears the flag, 1.5 rounds to 2 and sets it. The flags differ on negatives:
// -1 sets visible but clears timeline_running, which is why that one is first set to 1.
TEST_F(Vars, FlagsRoundTiesToEven) {
    Write("visible", -1);
    EXPECT_TRUE(m_inst->m_Instflags & INSTANCE_VISIBLE);
    Write("visible", 0.5);
    EXPECT_FALSE(m_inst->m_Instflags & INSTANCE_VISIBLE);
    Write("visible", 1.5);
    EXPECT_TRUE(m_inst->m_Instflags & INSTANCE_VISIBLE);
    Write("timeline_running", 1);
    Write("timeline_running", -1);
    EXPECT_FALSE(m_inst->m_Instflags & INSTANCE_TIMELINE_RUNNING);
}

// A negative image_single lets the animation run at speed 1 and reads back as -1; any frame
// number, here 2, shows that frame and stops it with speed 0.
TEST_F(Vars, ImageSingle) {
    Write("image_index", 3);
    Write("image_single", -1);
    EXPECT_EQ(m_inst->i_imagespeed, 1.0f);
    EXPECT_EQ(Num("image_single"), -1.0);
    Write("image_single", 2);
    EXPECT_EQ(m_inst->i_imageindex, 2.0f);
    EXPECT_EQ(m_inst->i_imagespeed, 0.0f);
}

TEST_F(Vars, SimpleDrawFollowsBlendAndAlpha) {
    // Cleared by hand, so that the next check shows the blend write itself setting the flag.
    m_inst->m_Instflags &= ~INSTANCE_SIMPLE_DRAW;
    Write("image_blend", 16777215);
    EXPECT_TRUE(m_inst->m_Instflags & INSTANCE_SIMPLE_DRAW);
    Write("image_alpha", 0.5);
    EXPECT_FALSE(m_inst->m_Instflags & INSTANCE_SIMPLE_DRAW);
}

TEST_F(Vars, PhysicsWithoutBodyOrWorld) {
    RValue speed = Read("phy_speed_x");
    EXPECT_EQ(KindOf(speed), KIND_UNDEFINED);
    // Two different refusals: phy_speed_x complains about the room, phy_rotation about the object.
    // Reading phy_speed_x raises nothing and gives undefined.
    EXPECT_EQ(ErrorOf([&] { Write("phy_speed_x", 1); }),
              "Can not set any physics properties as physics has not been in this room.");
    EXPECT_NE(ErrorOf([&] { Write("phy_rotation", 1); }).find("as physics have not been enabled for this object."),
              std::string::npos);
    EXPECT_EQ(ErrorOf([&] { Read("phy_collision_x", -1); }), "Invalid index passed to phy_collision_x -1");
    // Without a room the position setter does nothing and succeeds.
    Run_Room = nullptr;
    EXPECT_TRUE(Write("phy_position_x", 3));
    Run_Room = m_room;
}

TEST_F(Vars, PlainStructIdReadsMinusOne) {
    const char* saved = m_inst->m_class;
    m_inst->m_class = "Object";
    // The class name decides what id reads as; the instance's number and object kind are
    // untouched. The old pointer is put back afterwards.
    EXPECT_EQ(Num("id"), -1.0);
    m_inst->m_class = saved;
}

}  // namespace
}  // namespace objtest
