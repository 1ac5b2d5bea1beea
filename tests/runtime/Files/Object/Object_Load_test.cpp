// A file the packing tool wrote, with objects whose events are compiled
// event functions, read by both passes of the loader and run.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Instance/Instance_Main.h"
#include "Variable/Variable_BuiltIn.h"

namespace objtest {
namespace {

// Publishes a descriptor of the compiled game, so the code indices written into a file lead to
// real compiled event functions.
class ObjectFile : public formtest::LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        Variable_BuiltIn_Init();
        zk::Describe(&m_descriptor);
        g_pCompiledGame = &m_descriptor;
    }
    // The room goes first, while the object table and event lists still exist; the base class
    // comes last. Deleting a null m_room is harmless when a test stopped early.
    void TearDown() override {
        delete m_room;
        Run_Room = nullptr;
        ObjectLists_Free();
        Object_Free();
        Variable_BuiltIn_Free();
        LoaderTest::TearDown();
    }

    CompiledGameDescriptor m_descriptor{};
    CRoom* m_room = nullptr;
};

TEST_F(ObjectFile, ObjectsWithParentsAndCompiledEventsLoadAndRun) {
    Pack::Game game;
    Pack::Object parent;
    parent.name = "o_Mover";
    parent.events = {Event(EVENT_STEP, 0, zkc_Object_o_Mover_Step_0_code.CodeIndex())};
    Pack::Object child;
    child.name = "o_Follower";
    child.parent = 0;
    child.depth = -5;
    game.objects = {parent, child};
    ASSERT_TRUE(Load(formtest::Write(game))) << Error();

    // Two objects from the file and the internal one added after them.
    ASSERT_EQ(ObjectCount, 3);
    EXPECT_EQ(Object_Find("o_Follower"), 1);
    EXPECT_EQ(Object_Data(1)->m_pParent, Object_Data(0));
    CEvent* step = Object_Data(1)->GetEvent(EVENT_STEP, 0);
    ASSERT_NE(step, nullptr);
    // The child finds the event, but its owner stays the parent.
    EXPECT_EQ(step->m_owner, 0);
    ObjectLists();
    const ObjectEventList* steppers = ObjectLists_Get(EVENT_STEP, 0);
    // The parent with its own Step and the child that inherits it.
    ASSERT_EQ(steppers->m_count, 2);

    m_room = new CRoom();
    Run_Room = m_room;
    auto* follower = new CInstance(Instance_NextId, 1, true, 10.0f, 0.0f);
    m_room->AddExistingInstance(follower);
    EXPECT_EQ(follower->i_depth, -5.0f);
    follower->SetHspeed(2.5f);
    PerformEventOnAll(EVENT_STEP, 0);
    PerformEventOnAll(EVENT_STEP, 0);
    // Two inherited Step events at speed 2.5: 10 + 2 * 2.5 = 15.
    EXPECT_EQ(follower->i_x, 15.0f);
}

}  // namespace
}  // namespace objtest
