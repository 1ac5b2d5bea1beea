/*
 * Drives event dispatch against small object tables and reads the outcome from m_log, whose
 * entries record the instance, event object, type, number and depth of code that ran. A test loads
 * objects, places instances and then performs events by object, by instance or on the whole room;
 * m_hooks[0] lets it act from inside the running code. The dispatcher is steered by globals such
 * as NewRoom, Run_Room and g_SilentErrors, so a test that changes one puts it back before it ends.
 * The last test needs no room and checks only the texts that name events and keys.
 */
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"

#include <string>

namespace objtest {
namespace {

using EventDispatch = World;

// parent is a position in the list handed to LoadObjects: 0 names its first entry, -1 leaves the
// object without a parent.
Pack::Object WithEvents(const char* name, std::vector<Pack::ObjectEvent> events, int32_t parent = -1) {
    Pack::Object object;
    object.name = name;
    object.parent = parent;
    object.events = std::move(events);
    return object;
}

TEST_F(EventDispatch, InheritedEventRunsWithItsOwnerAsEventObject) {
    // o_Child is object 1 and has no events of its own, so Step 2 can only be found through its
    // parent, object 0.
    ASSERT_TRUE(LoadObjects({WithEvents("o_Parent", {Event(EVENT_STEP, 2, CodeA())}), WithEvents("o_Child", {}, 0)}));
    CInstance* child = Place(1);
    PerformEventOnInstance(child, child, EVENT_STEP, 2);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].self, child->i_id);
    // The owner of the code is reported, not the object of the instance, which is 1. As 0 is a
    // real object index, the idle value has to be another one: -1.
    EXPECT_EQ(m_log[0].eventObject, 0);
    EXPECT_EQ(m_log[0].eventType, EVENT_STEP);
    EXPECT_EQ(m_log[0].eventNumber, 2);
    // Depth counts from 1 for the outermost event and is 0 only outside events.
    EXPECT_EQ(m_log[0].depth, 1);
    // Afterwards the state is what it was.
    EXPECT_EQ(g_EventObject, -1);
    EXPECT_EQ(g_EventType, 0);
    EXPECT_EQ(g_EventNumber, 0);
    EXPECT_EQ(g_EventDepth, 0);
}

TEST_F(EventDispatch, MissingObjectEventOrCodeRunsNothing) {
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_STEP, 0, -1)})}));
    CInstance* a = Place(0);
    // Object 5 lies past the end of the table, which has o_A at 0.
    PerformEvent(a, a, 5, EVENT_STEP, 0);
    // The object exists but has no Step 1 event.
    PerformEvent(a, a, 0, EVENT_STEP, 1);
    // Step 0 is present with code index -1, so the event is found and there is still nothing to
    // run.
    PerformEvent(a, a, 0, EVENT_STEP, 0);
    // A null instance is passed over quietly, whereas an object that is not an instance raises an
    // error.
    PerformEventOnInstance(nullptr, nullptr, EVENT_STEP, 0);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(g_EventDepth, 0);
}

TEST_F(EventDispatch, ArgumentRelativeIsClearedWhileCodeRuns) {
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_STEP, 0, CodeA())})}));
    CInstance* a = Place(0);
    // Neither 0 nor 1, so a hook that did not run fails the check for 0 instead of passing it by
    // chance.
    uint8_t seen = 7;
    m_hooks[0] = [&](CInstance*, CInstance*) { seen = g_ArgumentRelative; };
    g_ArgumentRelative = 1;
    PerformEventOnInstance(a, a, EVENT_STEP, 0);
    EXPECT_EQ(seen, 0);
    // The clearing lasts only as long as the event: the caller's 1 is back afterwards.
    EXPECT_EQ(g_ArgumentRelative, 1);
    g_ArgumentRelative = 0;
}

// Which event types run while a room change is pending.
TEST_F(EventDispatch, PendingRoomChangeLetsOnlySomeEventsThrough) {
    std::vector<Pack::ObjectEvent> events;
    // One event per type, all with the same code, so the size of the log counts the dispatches
    // that got through.
    for (int32_t type : {EVENT_CREATE, EVENT_DESTROY, EVENT_ALARM, EVENT_STEP, EVENT_OTHER, EVENT_DRAW, EVENT_CLEANUP,
                         EVENT_PRECREATE})
        events.push_back(Event(type, 0, CodeA()));
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", events)}));
    CInstance* plain = Place(0);
    CInstance* persistent = Place(0);
    persistent->m_Instflags |= INSTANCE_PERSISTENT;
    // -1 stands for no pending change; the room named here is never entered.
    NewRoom = 3;
    // The flags say whether an instance of that kind still gets the event during the pending
    // change.
    struct Case {
        int32_t type;
        bool plain;
        bool persistent;
    } cases[] = {
        {EVENT_CREATE, false, true}, {EVENT_DESTROY, false, true}, {EVENT_ALARM, false, true},
        {EVENT_STEP, false, false},  {EVENT_OTHER, false, true},   {EVENT_DRAW, false, false},
        {EVENT_CLEANUP, true, true}, {EVENT_PRECREATE, false, true},
    };
    for (const Case& c : cases) {
        m_log.clear();
        PerformEventOnInstance(plain, plain, c.type, 0);
        PerformEventOnInstance(persistent, persistent, c.type, 0);
        // The flags add up to the expected count: Clean Up needs 2 entries, Alarm 1 (the
        // persistent instance) and Step 0.
        EXPECT_EQ(m_log.size(), static_cast<size_t>(c.plain) + static_cast<size_t>(c.persistent)) << c.type;
    }
    // A persistent room lets them through for every instance.
    m_room->m_persistent = true;
    m_log.clear();
    // NewRoom is still 3 and the table above has false for a plain instance's alarm, so this one
    // entry is owed to the room's flag alone.
    PerformEventOnInstance(plain, plain, EVENT_ALARM, 0);
    EXPECT_EQ(m_log.size(), 1u);
    // Clean Up is held back only by the failure flag.
    m_log.clear();
    // Clean Up ran for this same instance in the table with the change pending, so the empty log
    // can only come from this flag.
    g_EvaluationFailed = 1;
    PerformEventOnInstance(plain, plain, EVENT_CLEANUP, 0);
    EXPECT_TRUE(m_log.empty());
    g_EvaluationFailed = 0;
    // Both the failure flag and the pending change are ended first, which leaves the missing room
    // as the sole reason for the empty log below.
    NewRoom = -1;
    // Without a room nothing runs.
    Run_Room = nullptr;
    PerformEventOnInstance(plain, plain, EVENT_CLEANUP, 0);
    PerformEventOfObject(plain, plain, 0, EVENT_STEP, 0);
    EXPECT_TRUE(m_log.empty());
    Run_Room = m_room;
}

TEST_F(EventDispatch, PerformEventOnAllSkipsDeadAndReachesLaterNewcomers) {
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_OTHER, 4, CodeA())}), WithEvents("o_Quiet", {})}));
    CInstance* first = Place(0);
    CInstance* destroyed = Place(0);
    CInstance* pending = Place(0);
    CInstance* deactivated = Place(0);
    Place(1);
    // Only the flags are set, so the three instances keep their places in the room and the walk
    // itself has to pass over them.
    destroyed->m_Instflags |= INSTANCE_DESTROYED;
    pending->m_Instflags |= INSTANCE_DESTROY_PENDING;
    deactivated->m_Instflags |= INSTANCE_DEACTIVATED;
    int32_t made = 0;
    m_hooks[0] = [&](CInstance* self, CInstance* other) {
        // A walk over the room passes each instance as its own other.
        EXPECT_EQ(self, other);
        // Only the first run adds an instance. If every run did, each newcomer would be reached in
        // turn and add the next, and the walk would not end.
        if (made++ == 0) Place(0);  // appended after the current position
    };
    PerformEventOnAll(EVENT_OTHER, 4);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[0].self, first->i_id);
    // Ids are handed out in order: the five placed above take first to first + 4, the one made in
    // the hook first + 5.
    EXPECT_EQ(m_log[1].self, first->i_id + 5);
    // Nothing at all while a room change is pending.
    m_log.clear();
    // Room 0 is a valid target, so 0 counts as pending too. None of these instances is persistent,
    // which is what an Other event would need to pass.
    NewRoom = 0;
    PerformEventOnAll(EVENT_OTHER, 4);
    EXPECT_TRUE(m_log.empty());
    NewRoom = -1;
}

TEST_F(EventDispatch, RoomChangeDuringTheWalkStopsOrdinaryEvents) {
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_STEP, 0, CodeA()), Event(EVENT_ALARM, 0, CodeA())})}));
    Place(0);
    CInstance* second = Place(0);
    second->m_Instflags |= INSTANCE_PERSISTENT;
    // The change is requested by the first instance's own code, so the check has to be made again
    // for each instance and not once before the walk.
    m_hooks[0] = [&](CInstance*, CInstance*) { NewRoom = 2; };
    PerformEventOnAll(EVENT_STEP, 0);
    // The second instance is persistent, but Step is held back for persistent instances as well.
    EXPECT_EQ(m_log.size(), 1u);
    // Without this reset the first instance would be held back from the start and the alarm count
    // would be 1 instead of 2.
    NewRoom = -1;
    m_log.clear();
    PerformEventOnAll(EVENT_ALARM, 0);
    EXPECT_EQ(m_log.size(), 2u);  // the persistent one still gets its alarm
    NewRoom = -1;
}

TEST_F(EventDispatch, NonInstanceIsAnError) {
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_STEP, 0, CodeA())})}));
    CObjectBase* plain = NewStruct();
    try {
        // This error reaches the caller as an exception, unlike one thrown by code already running
        // in an instance event, which ends the process.
        PerformEventOnInstance(zk::AsInstance(plain), nullptr, EVENT_STEP, 0);
        // Reached only if nothing was thrown; it records the failure and lets the test go on.
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("Attempt to dispatch event on non-instance object"), std::string::npos);
    }
    // With errors silenced the struct gets no event.
    g_SilentErrors = 1;
    PerformEventOnInstance(zk::AsInstance(plain), nullptr, EVENT_STEP, 0);
    EXPECT_TRUE(m_log.empty());
    g_SilentErrors = 0;
}

TEST_F(EventDispatch, NestingStopsAt32) {
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_OTHER, 10, CodeA())})}));
    CInstance* a = Place(0);
    int32_t deepest = 0;
    // Each run notes its depth and starts the next: runs at depth 1 to 32 are logged, and the 33rd
    // call throws before its code runs. That gives a deepest value of 32 and 32 log entries.
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        deepest = std::max(deepest, g_EventDepth);
        // Performing the event by object lets the exception travel out through all levels; the
        // by-instance call would end the process here.
        PerformEventOfObject(self, self, 0, EVENT_OTHER, 10);
    };
    try {
        PerformEventOfObject(a, a, 0, EVENT_OTHER, 10);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("PerformEvent recursion depth failure - check for infinite loops, "
                                                "check objects for parenting"),
                  std::string::npos);
    }
    EXPECT_EQ(deepest, 32);
    EXPECT_EQ(m_log.size(), 32u);
    // The state is put back as the exception leaves, so a script that
    // catches it goes on with the depth it had.
    EXPECT_EQ(g_EventDepth, 0);
    EXPECT_EQ(g_EventObject, -1);
}

using EventDispatchDeathTest = EventDispatch;

TEST_F(EventDispatchDeathTest, ExceptionLeavingAnInstanceEventEndsTheGame) {
    // In this style googletest starts the test program anew for the child process and runs this
    // test up to the death statement, so the setup below happens there again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_OTHER, 10, CodeA())})}));
    CInstance* a = Place(0);
    m_hooks[0] = [&](CInstance* self, CInstance*) { PerformEventOnInstance(self, self, EVENT_OTHER, 10); };
    // The process has to end with code 1 and its error output has to match the pattern; returning
    // normally fails the test.
    EXPECT_EXIT(PerformEventOnInstance(a, a, EVENT_OTHER, 10), ::testing::ExitedWithCode(1), "recursion depth");
}

TEST(EventNames, TypesKeysAndSubtypes) {
    // Several rows sit at the edge of a range: Other 58 has a name and 59 has none, 80 has one and
    // 81 has none. Numbered names count from a base, so 12 gives "User Defined 2" and 45 gives
    // "Outside View 5".
    struct Case {
        int32_t type, subtype;
        const char* name;
    } cases[] = {
        {EVENT_CREATE, 0, "Create Event"},
        {EVENT_DESTROY, 0, "Destroy Event"},
        {EVENT_PRECREATE, 0, "PreCreate Event"},
        {EVENT_DRAW, 64, "Draw Event"},
        {11, 0, "<Unknown Event>"},
        {EVENT_CLEANUP, 0, "<Unknown Event>"},
        {EVENT_GESTURE, 3, "<Unknown Event>"},
        {EVENT_ALARM, 11, "Alarm Event for alarm 11"},
        {EVENT_STEP, 2, " Step Event2"},
        {EVENT_COLLISION, 3, " Step Event<undefined>"},
        {EVENT_KEYBOARD, 65, "Keyboard Event for A-key Key"},
        {EVENT_KEYPRESS, 13, "Key Press Event for <Enter> Key"},
        {EVENT_KEYRELEASE, 112, "Key Release Event for F1 Key"},
        {EVENT_MOUSE, 60, "Mouse Event for Mouse Wheel Up"},
        {EVENT_MOUSE, 12, "Mouse Event for <unknown>"},
        {EVENT_MOUSE, 62, "Mouse Event for <unknown>"},
        {EVENT_OTHER, 12, "Other Event: User Defined 2"},
        {EVENT_OTHER, 45, "Other Event: Outside View 5"},
        {EVENT_OTHER, 59, "Other Event: <unknown>"},
        {EVENT_OTHER, 58, "Other Event: Animation Update"},
        {EVENT_OTHER, 62, "Async Event: HTTP"},
        {EVENT_OTHER, 65, "Async Event: <unknown>"},
        {EVENT_OTHER, 80, "Async Event: Audio Playback Ended"},
        {EVENT_OTHER, 81, "Async Event: <unknown>"},
    };
    // The type and subtype go into the message because all rows fail on this same line.
    for (const Case& c : cases) EXPECT_STREQ(EventType(c.type, c.subtype), c.name) << c.type << "/" << c.subtype;
    EXPECT_STREQ(Event_KeyName(105), "Keypad-9");
    EXPECT_STREQ(Event_KeyName(200), "<unknown>");
    EXPECT_STREQ(Event_KeyName(48), "0-key");
    // Key 0 has a text of its own, distinct from the one for codes without a name such as 200.
    EXPECT_STREQ(Event_KeyName(0), "<no key>");
    EXPECT_STREQ(Event_OtherName(-1), "<unknown>");
}

}  // namespace
}  // namespace objtest
