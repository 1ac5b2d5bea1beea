/*
 * Loads object tables and checks what is derived from them: indices and names, the per-event lists
 * of objects, and the collision marks and pairs. ObjectLists() builds the lists and pairs from the
 * loaded objects, so it has to run after LoadObjects and again after an object changes.
 */
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Runner/Runner_Form.h"

namespace objtest {
namespace {

using ObjectTable = World;

Pack::Object Named(const char* name, int32_t parent = -1) {
    Pack::Object object;
    object.name = name;
    object.parent = parent;
    return object;
}

// A missing list and an empty one both come back as an empty vector; a test that must tell them
// apart asks ObjectLists_Get itself.
std::vector<int32_t> ListOf(int32_t type, int32_t subtype) {
    const ObjectEventList* list = ObjectLists_Get(type, subtype);
    return list ? std::vector<int32_t>(list->m_objects, list->m_objects + list->m_count) : std::vector<int32_t>{};
}

TEST_F(ObjectTable, InternalObjectFollowsTheChunkEntries) {
    std::vector<Pack::Object> objects;
    for (int32_t i = 0; i < 10; ++i) objects.push_back(Named(("o_" + std::to_string(i)).c_str()));
    // An absent entry keeps its slot, so the objects after it do not move down: o_7 is still found
    // at 7.
    objects[4].present = false;
    ASSERT_TRUE(LoadObjects(objects));
    EXPECT_EQ(ObjectCount, 11);
    EXPECT_EQ(InternalObjectIndex, 10);
    EXPECT_STREQ(Object_GetName(10), "__QBInternalObject__10");
    EXPECT_FALSE(Object_Exists(4));
    EXPECT_STREQ(Object_GetName(4), "<undefined>");
    EXPECT_STREQ(Object_GetName(-1), "<undefined>");
    std::vector<int32_t> indices(static_cast<size_t>(ObjectCount));
    // The call fills the buffer first and its result, 9, then trims it. Both the absent object 4
    // and the internal object 10 are left out.
    indices.resize(static_cast<size_t>(Object_GetAllIndices(indices.data())));
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Object_Find("o_7"), 7);
    EXPECT_EQ(Object_Find("O_7"), -1);
    EXPECT_EQ(Object_Find("o_4"), -1);
}

TEST_F(ObjectTable, PerEventListsHoldTheObjectsWithCode) {
    Pack::Object parent = Named("o_Parent");
    parent.events = {Event(EVENT_ALARM, 2, -1), Event(EVENT_DRAW, 64, CodeA()), Event(EVENT_STEP, 0, -1),
                     Event(EVENT_DRAW, 78, CodeA())};
    Pack::Object child = Named("o_Child", 0);
    child.events = {Event(EVENT_STEP, 1, CodeB())};
    Pack::Object plain = Named("o_Plain");
    plain.events = {Event(EVENT_STEP, 1, CodeC()), Event(EVENT_CREATE, 0, CodeC())};
    ASSERT_TRUE(LoadObjects({parent, child, plain}));
    ObjectLists();
    // An alarm without code is listed, any other event without code is not.
    EXPECT_EQ(ListOf(EVENT_ALARM, 2), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ListOf(EVENT_STEP, 0), (std::vector<int32_t>{}));
    EXPECT_EQ(ListOf(EVENT_DRAW, 64), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ListOf(EVENT_DRAW, 78), (std::vector<int32_t>{}));
    // Code is inherited downwards only: the child's Step 1 does not put its parent, object 0, on
    // the list.
    EXPECT_EQ(ListOf(EVENT_STEP, 1), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ListOf(EVENT_CREATE, 0), (std::vector<int32_t>{2}));
    EXPECT_EQ(ObjectLists_Get(15, 0), nullptr);
    // Rebuilding reuses the arrays and gives the same lists.
    ObjectLists();
    EXPECT_EQ(ListOf(EVENT_STEP, 1), (std::vector<int32_t>{1, 2}));
}

TEST_F(ObjectTable, CollisionMarksAndPairs) {
    // A (3) has a collision event with B (7), and B one with A.
    std::vector<Pack::Object> objects(8, Named("o_Filler"));
    objects[3] = Named("o_A");
    // The subtype of a collision event is the index of the other object.
    objects[3].events = {Event(EVENT_COLLISION, 7, CodeA())};
    objects[7] = Named("o_B");
    objects[7].events = {Event(EVENT_COLLISION, 3, CodeA())};
    ASSERT_TRUE(LoadObjects(objects));
    ObjectLists();
    EXPECT_TRUE(Object_Data(3)->m_flags & OBJECT_COLLISION_EVENTS);
    EXPECT_TRUE(Object_Data(7)->m_flags & OBJECT_COLLISION_EVENTS);
    EXPECT_FALSE(Object_Data(0)->m_flags & OBJECT_COLLISION_EVENTS);
    // Pairs are built only with physics, managed objects or the feature bit.
    const int64_t features = g_FeatureMask;
    // With the feature bits off, the physics flag set further down is the only thing that can
    // bring pairs about.
    g_FeatureMask = 0;
    // Drops whatever the first build made, so the count of 0 belongs to the rebuild.
    ObjectLists_Free();
    ObjectLists();
    EXPECT_EQ(CollisionPairSet_Size(), 0);
    Object_Data(0)->m_usesPhysics = true;
    ObjectLists();
    // The events of A with B and of B with A make a single pair.
    EXPECT_EQ(CollisionPairSet_Size(), 1);
    // The larger index takes the upper 32 bits: 7 and 3 give 7 * 2^32 + 3 = 30064771075, whichever
    // object holds the event.
    EXPECT_TRUE(CollisionPairSet_Contains((uint64_t{7} << 32) | 3));
    g_FeatureMask = features;
}

}  // namespace
}  // namespace objtest
