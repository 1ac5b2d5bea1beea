/*
 * Checks how the object chunk of a written game turns into CGameObject entries, and how their
 * events, parents, flags and instance lists behave afterwards. All tests but the last build
 * records with Named, load them through the fixture's LoadObjects and look the results up by
 * object index, which is the record's position in the list. The last one writes the game itself,
 * so that it can spoil single words before Object_Load reads them. No event is run here; the hook
 * codes serve as code indices that can be told apart.
 */
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_MainCodeObject.h"
#include "Runner/Runner_Form.h"

#include <cstring>

namespace objtest {
namespace {

using ObjectResources = World;

// The parent is an index into the same list that goes to LoadObjects, with -1 for none. Fields not
// set here keep the defaults of Pack::Object.
Pack::Object Named(const char* name, int32_t parent = -1) {
    Pack::Object object;
    object.name = name;
    object.parent = parent;
    return object;
}

// The object has to exist, as the result of Object_Data is used unchecked. Inherited events are
// found too, so a test that cares who defined one looks at m_owner.
CEvent* EventOf(int32_t object, int32_t type, int32_t subtype) { return Object_Data(object)->GetEvent(type, subtype); }

TEST_F(ObjectResources, RecordFieldsBecomeTheObject) {
    Pack::Object a = Named("o_A");
    // Only bit 31 is set above the index, and the load drops it: 0x80000003 becomes 3.
    a.sprite = static_cast<int32_t>(0x80000003u);
    a.solid = true;
    a.visible = false;
    a.persistent = true;
    a.depth = 10;
    a.mask = 4;
    Pack::Object b = Named("o_B");
    b.sprite = -1;
    b.managed = true;
    b.usesPhysics = true;
    b.collisionShape = 0;
    b.vertices = {1.0f, 2.0f, 3.0f, 4.0f};
    b.friction = 0.7f;
    b.kinematic = true;
    ASSERT_TRUE(LoadObjects({a, b}));

    CGameObject* oa = Object_Data(0);
    ASSERT_NE(oa, nullptr);
    EXPECT_STREQ(oa->m_pName, "o_A");
    EXPECT_EQ(oa->m_spriteIndex, 3);
    // Compared as a whole, so this also shows that OBJECT_VISIBLE is absent. The last two flags
    // come from the load and not from a field set above.
    EXPECT_EQ(oa->m_flags, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_MAY_ENTER_TREE | OBJECT_EVENTS_COMPLETE);
    EXPECT_EQ(oa->m_depth, 10);
    EXPECT_EQ(oa->m_maskIndex, 4);
    EXPECT_FALSE(oa->m_usesPhysics);

    CGameObject* ob = Object_Data(1);
    // In -1 bits 28 to 30 are set as well, so bit 31 stays and the value is unchanged.
    EXPECT_EQ(ob->m_spriteIndex, -1);
    EXPECT_TRUE(ob->m_flags & OBJECT_MANAGED);
    EXPECT_TRUE(ob->m_flags & OBJECT_VISIBLE);
    EXPECT_TRUE(g_ManagedObjectsExist);
    EXPECT_TRUE(ob->m_usesPhysics);
    EXPECT_EQ(ob->m_collisionShape, 0);
    // Two floats make one vertex: four floats give a count of 2, and index 3 is the last float.
    ASSERT_EQ(ob->m_vertexCount, 2);
    EXPECT_EQ(ob->m_pPhysicsVertices[3], 4.0f);
    EXPECT_EQ(ob->m_friction, 0.7f);
    EXPECT_TRUE(ob->m_kinematic);
}

TEST_F(ObjectResources, SpriteIndexKeepsBit31WhenBits28To30AreSet) {
    Pack::Object a = Named("o_A");
    // Bit 28 is set beside bit 31, so the value is kept whole, where 0x80000003 would load as 3.
    a.sprite = static_cast<int32_t>(0x90000003u);
    ASSERT_TRUE(LoadObjects({a}));
    EXPECT_EQ(Object_Data(0)->m_spriteIndex, static_cast<int32_t>(0x90000003u));
}

TEST_F(ObjectResources, EventsGetTheirCodeFromTheFirstAction) {
    Pack::Object a = Named("o_A");
    // Three cases: a code index, -1 for none, and a Draw event that names CodeB but has false in
    // its last field, where Event() puts true. The last two still exist as events, with a null
    // m_pCode.
    a.events = {Event(EVENT_STEP, 0, CodeA()), Event(EVENT_ALARM, 3, -1), Pack::ObjectEvent{EVENT_DRAW, 0, CodeB(), false}};
    ASSERT_TRUE(LoadObjects({a}));
    CEvent* step = EventOf(0, EVENT_STEP, 0);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(step->m_pCode, nullptr);
    EXPECT_EQ(step->m_pCode->m_index, CodeA());
    EXPECT_EQ(step->m_owner, 0);
    ASSERT_NE(EventOf(0, EVENT_ALARM, 3), nullptr);
    EXPECT_EQ(EventOf(0, EVENT_ALARM, 3)->m_pCode, nullptr);
    ASSERT_NE(EventOf(0, EVENT_DRAW, 0), nullptr);
    EXPECT_EQ(EventOf(0, EVENT_DRAW, 0)->m_pCode, nullptr);
    EXPECT_FALSE(Object_Data(0)->HasEvent(EVENT_STEP, 1));
}

TEST_F(ObjectResources, ParentsThatNameNoObjectLeaveNoParent) {
    Pack::Object a = Named("o_A");
    a.events = {Event(EVENT_STEP, 0, CodeA())};
    // There are five objects, so -1, 100000 and 7 all name none. The load still succeeds and
    // objects 1 to 3 are left without a parent; only o_E, whose parent is 0, inherits the Step
    // event.
    ASSERT_TRUE(LoadObjects({a, Named("o_B", -1), Named("o_C", 100000), Named("o_D", 7), Named("o_E", 0)}));
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(Object_Data(i)->m_pParent, nullptr) << i;
        EXPECT_FALSE(Object_Data(i)->HasEvent(EVENT_STEP, 0)) << i;
    }
    EXPECT_EQ(Object_Data(4)->m_pParent, Object_Data(0));
    EXPECT_TRUE(Object_Data(4)->HasEvent(EVENT_STEP, 0));
}

TEST_F(ObjectResources, NearestDefinitionWinsDownTheChain) {
    // 0 grandparent (Step A, Draw A), 1 child (Step B), 2 grandchild (nothing).
    Pack::Object grandparent = Named("o_Grand");
    grandparent.events = {Event(EVENT_STEP, 0, CodeA()), Event(EVENT_DRAW, 0, CodeA())};
    Pack::Object child = Named("o_Child", 0);
    child.events = {Event(EVENT_STEP, 0, CodeB())};
    ASSERT_TRUE(LoadObjects({grandparent, child, Named("o_Grandchild", 1)}));
    EXPECT_EQ(EventOf(1, EVENT_STEP, 0)->m_owner, 1);
    // The pointers are equal: a descendant shares the CEvent of the nearest definition and gets no
    // copy, so m_owner still names the object that defined it.
    EXPECT_EQ(EventOf(2, EVENT_STEP, 0), EventOf(1, EVENT_STEP, 0));
    EXPECT_EQ(EventOf(2, EVENT_DRAW, 0), EventOf(0, EVENT_DRAW, 0));
    EXPECT_EQ(EventOf(2, EVENT_DRAW, 0)->m_owner, 0);
    EXPECT_TRUE(Object_Data(2)->IsDerivedFrom(0));
    EXPECT_TRUE(Object_Data(2)->IsDerivedFrom(1));
    // An object does not count as derived from itself.
    EXPECT_FALSE(Object_Data(2)->IsDerivedFrom(2));
    EXPECT_FALSE(Object_Data(0)->IsDerivedFrom(1));
}

TEST_F(ObjectResources, CollisionEventsReachTheDescendantsOfTheOtherObject) {
    // 0 X with child 1 Y with child 2 Z; 3 has a collision event with X.
    Pack::Object subject = Named("o_Subject");
    // The subtype of a collision event is the index of the other object, here 0 for o_X.
    subject.events = {Event(EVENT_COLLISION, 0, CodeA())};
    Pack::Object specific = Named("o_Specific");
    specific.events = {Event(EVENT_COLLISION, 0, CodeA()), Event(EVENT_COLLISION, 1, CodeB())};
    // Indices by position: X 0, Y 1, Z 2, subject 3, specific 4, heir 5.
    ASSERT_TRUE(LoadObjects({Named("o_X"), Named("o_Y", 0), Named("o_Z", 1), subject, specific, Named("o_Heir", 3)}));
    CEvent* withX = EventOf(3, EVENT_COLLISION, 0);
    ASSERT_NE(withX, nullptr);
    EXPECT_EQ(EventOf(3, EVENT_COLLISION, 1), withX);
    EXPECT_EQ(EventOf(3, EVENT_COLLISION, 2), withX);
    // A more specific event with Y covers Y and Z.
    CEvent* withY = EventOf(4, EVENT_COLLISION, 1);
    EXPECT_NE(withY, EventOf(4, EVENT_COLLISION, 0));
    EXPECT_EQ(EventOf(4, EVENT_COLLISION, 2), withY);
    // A child inherits what its parent gained by expansion.
    EXPECT_EQ(EventOf(5, EVENT_COLLISION, 2), withX);
    for (int32_t i = 0; i < 6; ++i) EXPECT_TRUE(Object_Data(i)->m_flags & OBJECT_EVENTS_COMPLETE);
}

TEST_F(ObjectResources, AParentCycleIsALoadError) {
    // Object 0 has parent 1 and object 1 has parent 0, so following the parents would never end.
    // The load has to fail with an error instead.
    EXPECT_FALSE(LoadObjects({Named("o_A", 1), Named("o_B", 0)}));
    EXPECT_NE(std::strstr(GameFile_GetError(), "own ancestor"), nullptr) << GameFile_GetError();
    GameFile_ClearError();
    // The shortest cycle, an object that is its own parent.
    EXPECT_FALSE(LoadObjects({Named("o_Self", 0)}));
}

TEST_F(ObjectResources, ClearKeepsVisibleTreeFlagAndMapCapacity) {
    Pack::Object a = Named("o_A");
    a.solid = true;
    a.sprite = 2;
    // Twelve events make the map grow past a capacity of 8, so the check after Clear can tell a
    // kept table from a fresh small one.
    for (int32_t i = 0; i < 12; ++i) a.events.push_back(Event(EVENT_ALARM, i, -1));
    ASSERT_TRUE(LoadObjects({a}));
    CGameObject* object = Object_Data(0);
    const int32_t capacity = object->m_events.Capacity();
    EXPECT_GT(capacity, 8);
    object->Clear();
    // An exact comparison: the solid flag is gone, and so is OBJECT_EVENTS_COMPLETE.
    EXPECT_EQ(object->m_flags, OBJECT_VISIBLE | OBJECT_MAY_ENTER_TREE);
    EXPECT_EQ(object->m_spriteIndex, -1);
    EXPECT_EQ(object->m_pName, nullptr);
    EXPECT_EQ(object->m_events.Count(), 0);
    EXPECT_EQ(object->m_events.Capacity(), capacity);
}

TEST_F(ObjectResources, InstanceListsFollowTheParentChain) {
    ASSERT_TRUE(LoadObjects({Named("o_Base"), Named("o_Mid", 0), Named("o_Leaf", 1), Named("o_Other")}));
    CInstance* base = Place(0);
    // The leaf is placed before the mid instance on purpose: the lists below are in order of
    // placing, not of object index.
    CInstance* leaf = Place(2);
    CInstance* mid = Place(1);
    Place(3);
    // m_instances counts the object's own instances only, while InstancesOf reads the list that
    // includes descendants.
    EXPECT_EQ(Object_Data(0)->m_instances.m_count, 1);
    EXPECT_EQ(InstancesOf(0), (std::vector<CInstance*>{base, leaf, mid}));
    EXPECT_EQ(InstancesOf(1), (std::vector<CInstance*>{leaf, mid}));
    EXPECT_EQ(InstancesOf(2), (std::vector<CInstance*>{leaf}));
    // One call on the leaf's own object also takes it out of the lists of both ancestors. The
    // instance itself lives on in the room.
    Object_Data(2)->RemoveInstance(leaf);
    EXPECT_EQ(InstancesOf(0), (std::vector<CInstance*>{base, mid}));
    EXPECT_EQ(InstancesOf(2), (std::vector<CInstance*>{}));
    EXPECT_EQ(leaf->m_pObjectNodes, nullptr);
    // Emptying the lists leaves the instances and lets them go later.
    Object_ClearAllInstanceLists();
    EXPECT_TRUE(InstancesOf(0).empty());
    EXPECT_EQ(base->m_pObjectNodes, nullptr);
}

TEST_F(ObjectResources, MarkInCollisionTreeSpreadsToChildren) {
    ASSERT_TRUE(LoadObjects({Named("o_A"), Named("o_B", 0), Named("o_C", 1)}));
    // Set before the marking: object 2 is a child of object 1, yet this flag keeps the mark off
    // it.
    Object_Data(2)->m_flags |= OBJECT_COLLISION_EVENTS;
    Object_Data(0)->MarkInCollisionTree();
    EXPECT_TRUE(Object_Data(0)->m_flags & OBJECT_IN_COLLISION_TREE);
    EXPECT_TRUE(Object_Data(1)->m_flags & OBJECT_IN_COLLISION_TREE);
    EXPECT_FALSE(Object_Data(2)->m_flags & OBJECT_IN_COLLISION_TREE);
}

TEST_F(ObjectResources, DamagedRecordsAreRefused) {
    Pack::Game game;
    game.objects = {Named("o_A")};
    game.objects[0].events = {Event(EVENT_STEP, 0, CodeA())};
    std::vector<uint8_t> bytes = formtest::Write(game);
    const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::OBJT);
    // The chunk body starts with the object count, and the word after it is the file offset of the
    // first record.
    const uint32_t record = formtest::ReadU32(bytes, body + 4);
    // Each entry overwrites one 32-bit word at a file offset. The moved record starts 8 bytes
    // before the end of the file, so it begins inside but cannot fit, and 0xFFFFFFFF reads as -1
    // when signed.
    struct Damage {
        const char* what;
        uint32_t at;
        uint32_t value;
    } damages[] = {
        {"count past the chunk", body, 1000},
        {"record past the file", body + 4, static_cast<uint32_t>(bytes.size()) - 8},
        {"vertex count past the file", record + FormLayout::Objt::VertexCount, 0x10000000},
        {"negative vertex count", record + FormLayout::Objt::VertexCount, 0xFFFFFFFF},
    };
    for (const Damage& damage : damages) {
        // A new copy each time, so that one damage does not hide the next.
        std::vector<uint8_t> damaged = bytes;
        formtest::WriteU32(damaged, damage.at, damage.value);
        formtest::ExactImage image(damaged);
        // The header pass has to succeed on the damaged bytes, so that the refusal comes from
        // Object_Load.
        ASSERT_TRUE(LoadGameHeader(image.data(), image.size()));
        Object_ResetAll();
        EXPECT_FALSE(Object_Load(image.data() + body, formtest::ReadU32(damaged, body - 4), image.data())) << damage.what;
        EXPECT_NE(GameFile_GetError(), nullptr) << damage.what;
        GameFile_ClearError();
        // The image is destroyed at the end of this pass, so the runtime has to let go of it
        // first.
        Form_ForgetImage();
    }
}

}  // namespace
}  // namespace objtest
