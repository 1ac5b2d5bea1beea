// Struct types as the game writes them (kit_samples/Sample_StructTypes.cpp):
// a constructor with a parent, statics shared between structs, methods named
// by the kit, methods called as values, a struct literal, and an exception
// thrown in a method and caught two calls up; and object events registered
// by name with the compiled names of their numbers.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Instance/Instance_GC.h"
#include "Script/Script_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kit::KitFixture;
using kit::Text;
using zk::Value;

namespace {

Value Member(const Value& object, const char* name) {
    Value out;
    Variable_GetValueDirect(object.pObj, KitFixture::SlotOf(name), ARRAY_INDEX_WHOLE, &out, false, false);
    return out;
}

const zk::EventRegistration* Registered(const char* object, zk::EventId event) {
    for (zk::EventRegistration* r = zk::EventRegistration::List().first; r; r = r->m_next)
        if (std::strcmp(r->Object(), object) == 0 && r->Event() == event) return r;
    return nullptr;
}

}  // namespace

TEST_F(KitFixture, AChildTypeSharesItsParentsStaticsAndOverridesItsMethods) {
    const Value shape = Run(zkc_Script_make_shape, nullptr, {0, Value::String("dot")});
    const Value rect = Run(zkc_Script_make_shape, nullptr, {1, Value::String("box")});
    ASSERT_EQ(rect.Kind(), KIND_OBJECT);

    // The parent ran on the child's struct: its members and its statics.
    EXPECT_EQ(Text(Member(rect, "mName")), "box");
    EXPECT_EQ(Member(rect, "mW").val, 3);
    CObjectBase* shapeStatics = Script_GetStatic(zkc_Script_Shape_code.Id());
    EXPECT_EQ(rect.pObj->m_prototype->m_prototype, shapeStatics);
    // One static counter for both types, seen from either struct.
    EXPECT_EQ(Member(Value(zk::ObjectValue(shapeStatics)), "sMade").val, 2);
    EXPECT_EQ(Member(rect, "sMade").val, 2);
    EXPECT_EQ(Member(shape, "sMade").val, 2);

    const Value facts = Run(zkc_Script_shape_facts, nullptr, {rect});
    ASSERT_EQ(facts.Kind(), KIND_OBJECT);
    EXPECT_EQ(Text(Member(facts, "name")), "shape box");  // the parent's static method
    EXPECT_EQ(Member(facts, "area").val, 12);              // the child's method, called as a value
    EXPECT_TRUE(Member(facts, "callable").val != 0);
    EXPECT_EQ(Text(Member(facts, "type")), "Rect");
    EXPECT_TRUE(Member(facts, "isShape").val != 0);
    EXPECT_EQ(Member(facts, "made").val, 2);
    EXPECT_EQ(Text(Member(Run(zkc_Script_shape_facts, nullptr, {shape}), "type")), "Shape");
}

TEST_F(KitFixture, AnExceptionThrownInAMethodIsCaughtTwoCallsUp) {
    const Value rect = Run(zkc_Script_make_shape, nullptr, {1, Value::String("box")});
    const Value shape = Run(zkc_Script_make_shape, nullptr, {0, Value::String("dot")});
    const int32_t depth = GCContext_GetDepth();
    EXPECT_EQ(Run(zkc_Script_measure_safely, nullptr, {rect}).val, 12);
    EXPECT_EQ(Text(Run(zkc_Script_measure_safely, nullptr, {shape})), "caught no area: dot");
    EXPECT_EQ(GCContext_GetDepth(), depth);
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
}

TEST_F(KitFixture, MethodsAreNamedByTheKitWithTheirTypeAndPlace) {
    const std::string name = zkc_Method_Shape_Area_code.Name();
    // zkc_Script_<method>@anon@<offset>@<Type>@<Type>, the offset a number.
    ASSERT_EQ(name.rfind("zkc_Script_Area@anon@", 0), 0u) << name;
    const std::string rest = name.substr(std::strlen("zkc_Script_Area@anon@"));
    const size_t at = rest.find('@');
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoi(rest.substr(0, at)), 0);
    EXPECT_EQ(rest.substr(at), "@Shape@Shape");
}

TEST(KitEvents, EventsRegisterWithTheirObjectUnderTheirNumberedNames) {
    struct Case {
        zk::EventId event;
        int32_t type, subtype;
        const char* name;
    };
    const Case cases[] = {
        {zk::ev::Create, EVENT_CREATE, 0, "zkc_Object_o_KitEvents_Create_0"},
        {zk::ev::Alarm(11), EVENT_ALARM, 11, "zkc_Object_o_KitEvents_Alarm_11"},
        {zk::ev::EndStep, EVENT_STEP, 2, "zkc_Object_o_KitEvents_Step_2"},
        {zk::ev::RoomStart, EVENT_OTHER, 4, "zkc_Object_o_KitEvents_Other_4"},
        {zk::ev::User(3), EVENT_OTHER, 13, "zkc_Object_o_KitEvents_Other_13"},
        {zk::ev::AsyncSocial, EVENT_OTHER, 70, "zkc_Object_o_KitEvents_Other_70"},
        {zk::ev::DrawGui, EVENT_DRAW, 64, "zkc_Object_o_KitEvents_Draw_64"},
        {zk::ev::DrawGuiEnd, EVENT_DRAW, 75, "zkc_Object_o_KitEvents_Draw_75"},
        {zk::ev::KeyPress(65), EVENT_KEYPRESS, 65, "zkc_Object_o_KitEvents_KeyPress_65"},
        {zk::ev::Collision(zk::ObjectId{7}), EVENT_COLLISION, 7, "zkc_Object_o_KitEvents_Collision_7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.type, c.type) << c.name;
        EXPECT_EQ(c.event.subtype, c.subtype) << c.name;
        const zk::EventRegistration* registration = Registered("o_KitEvents", c.event);
        ASSERT_NE(registration, nullptr) << c.name;
        EXPECT_STREQ(registration->Code().Name(), c.name);
    }
}

// The events of the table above, each registered with o_KitEvents.
ZK_EVENT(o_KitEvents, Create) {}
ZK_EVENT(o_KitEvents, Alarm(11)) {}
ZK_EVENT(o_KitEvents, EndStep) {}
ZK_EVENT(o_KitEvents, RoomStart) {}
ZK_EVENT(o_KitEvents, User(3)) {}
ZK_EVENT(o_KitEvents, AsyncSocial) {}
ZK_EVENT(o_KitEvents, DrawGui) {}
ZK_EVENT(o_KitEvents, DrawGuiEnd) {}
ZK_EVENT(o_KitEvents, KeyPress(65)) {}
ZK_EVENT(o_KitEvents, Collision(zk::ObjectId{7})) {}
