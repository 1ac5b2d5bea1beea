// Saved rollback frames in a room of managed instances: a save and a load
// after everything changed, deferred destroys of managed instances, the
// summary and byte dump, the difference report, the reference check, a state
// naming no room and the command-line settings.
#include "multiplayer/Rollback_Diff.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_State.h"

#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_Variable.h"
#include "Base/Debug_Console.h"
#include "Base/Random.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Lookup.h"
#include "Base/Run_RollbackState.h"
#include "Room/Room_Main.h"
#include "Run/Run_Room.h"
#include "Run/Run_StartUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

using zk::Value;

namespace {

// Exercises the saving, loading and reporting of rollback states against real instances, reading
// results from the returned buffers, the room and captured console text. A typical test places
// instances, copies a state out with Save, changes the room, then loads that copy or compares it
// with a second one. Printed text reaches g_Lines while a Console object lives, so the Console has
// to be built before the call whose output is examined. The frame number, confirmed frame and
// rollback switch are shared by the whole process; the fixture puts them back to -1, -1 and off
// around each test.
std::vector<std::string> g_Lines;
// Stores each printed piece as it comes; a piece may be part of a line or hold several, which Text
// and Lines sort out later.
void Hook(const char* text) { g_Lines.emplace_back(text); }

// The console's lines while it lives, joined where one line was printed in pieces.
struct Console {
    // Read before the constructor body installs Hook. Two consoles may overlap in one scope: the
    // inner one saves Hook itself and hands it back when it goes.
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    Console() {
        // g_Lines is shared by all consoles, so building a second one drops the first one's text.
        // A test that still needs it must have copied Lines() before.
        g_Lines.clear();
        ConsoleOutputHook = Hook;
        // The system log gets a function that does nothing, so captured text is not written there
        // as well.
        Console_SetSystemLog([](const char*) {});
    }
    ~Console() {
        ConsoleOutputHook = saved;
        Console_SetSystemLog(nullptr);
    }
    // Static, as the text lives in g_Lines and not in the object.
    static std::string Text() {
        std::string all;
        for (const std::string& l : g_Lines) all += l;
        return all;
    }
    // Splits the joined text at newlines, whatever the pieces were: "x: ", "4\n" and "end" give
    // {"x: 4", "end"}. An empty line in the middle stays as an empty string.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::string current;
        for (char c : Text()) {
            if (c == '\n') {
                lines.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        // Text ending in a newline adds no empty last entry, so lines.back() is the last line
        // printed. The check for the closing diff line relies on this.
        if (!current.empty()) lines.push_back(current);
        return lines;
    }
};

// A saved state and its id list.
struct Saved {
    // A copy of the returned bytes, so a test may keep several states side by side and even patch
    // one.
    std::vector<uint8_t> block;
    // One 32-bit entry each. A state without saved instances has the single entry 0.
    std::vector<int32_t> ids;
};

// Objects are known by their load order: 0 is o_Saved, 1 is o_Other and 2 is o_Plain. The first
// two are managed and so enter a saved state; o_Plain does not.
struct RollbackFrames : objtest::World {
    void SetUp() override {
        objtest::World::SetUp();
        // Object 0: managed, Destroy runs hook A and Clean Up hook B.
        Pack::Object saved;
        saved.name = "o_Saved";
        saved.managed = true;
        // In the log, CodeA shows up as hook 0 and CodeB as hook 1, so Ran(0, id) counts Destroy
        // events and Ran(1, id) counts Clean Up events.
        saved.events = {objtest::Event(1, 0, objtest::CodeA()), objtest::Event(12, 0, objtest::CodeB())};
        Pack::Object other;
        other.name = "o_Other";
        other.managed = true;
        Pack::Object plain;
        plain.name = "o_Plain";
        // The order of this list fixes the object indexes that Place and Live take. A failure here
        // also keeps the test body from running.
        ASSERT_TRUE(LoadObjects({saved, other, plain}));
        Run_SetFrameNumber(-1);
        Run_SetConfirmedFrame(-1);
        Run_SetRollbackActive(false);
    }
    void TearDown() override {
        // Switched off before the base fixture tears down, since a managed destroy made while
        // rollback is active is only marked as pending.
        Run_SetRollbackActive(false);
        Run_SetFrameNumber(-1);
        Run_SetConfirmedFrame(-1);
        objtest::World::TearDown();
    }

    // Takes a state of the room as it stands and returns it in vectors. The save allocates both
    // buffers and the caller owns them, so they are copied and then given back.
    static Saved Save() {
        Saved s;
        uint8_t* block = nullptr;
        int32_t* ids = nullptr;
        int32_t length = 0, idBytes = 0;
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void.
        EXPECT_EQ(Rollback_SaveGameState(&block, &length, &ids, &idBytes), 1);
        s.block.assign(block, block + length);
        // The second length is in bytes while the entries are 32-bit, hence the division by 4: 12
        // bytes are 3 ids.
        s.ids.assign(ids, ids + idBytes / 4);
        // Both buffers go back through the rollback code's own free function, and not before the
        // copies above are made.
        Rollback_FreeStateBuffer(block);
        Rollback_FreeStateBuffer(ids);
        return s;
    }
    // Counts the log entries that match both the hook and the instance. It takes an id and no
    // pointer, so it can still be asked after the instance has been removed.
    int Ran(int hook, int32_t id) const {
        return static_cast<int>(std::count_if(m_log.begin(), m_log.end(),
                                              [&](const objtest::Ran& r) { return r.hook == hook && r.self == id; }));
    }
    static CObjectBase* Obj(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }
    static void SetMember(CInstance* instance, const char* name, const Value& value) {
        Obj(instance)->SetVarValue(name, &value, 0);
    }
    // Returns undefined when the instance has no variable of that name. The cell is copied, but
    // for a struct the copy points to the same object, which lets tests compare pObj or change the
    // struct through it.
    static Value Member(CInstance* instance, const char* name) {
        Value out = Value::Undefined();
        if (const RValue* cell = Obj(instance)->FindOwnVar(Variable_GetOrAddSlot(nullptr, name))) RValue_Copy(&out, cell);
        return out;
    }
    // Walks the active list and keeps instances that have this object now, so one that changed its
    // object counts under the new one. Destroyed instances can stay in the list until they are
    // removed and are skipped; pending ones still count.
    std::vector<CInstance*> Live(int32_t object) {
        std::vector<CInstance*> live;
        for (CInstance* i = m_room->m_active.m_pFirst; i; i = i->m_pNext)
            if (i->i_objectindex == object && !(i->m_Instflags & INSTANCE_DESTROYED)) live.push_back(i);
        return live;
    }
};

}  // namespace

// Pins the layout of a state: the frame number in bytes 0 to 7, the room index in 8 to 11, the
// instance count in 12 to 15, then the instances and the random state.
TEST_F(RollbackFrames, AnEmptyRoomSavesTheHeaderAndTheRandomState) {
    Place(2);  // not managed: never saved
    Run_SetFrameNumber(7);
    const Saved s = Save();
    // With no instances this is 88 bytes, which the dump below splits into 32 + 32 + 24.
    ASSERT_EQ(s.block.size(), 8u + 4u + 4u + 72u);
    uint64_t frame;
    int32_t count;
    // Copied out byte by byte, since the vector's bytes are not objects of these types.
    std::memcpy(&frame, s.block.data(), 8);
    std::memcpy(&count, s.block.data() + 12, 4);
    EXPECT_EQ(frame, 7u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.ids, (std::vector<int32_t>{0}));
    // The dump: 32 bytes a line, the last holding the remaining 24.
    Console console;
    // The dump comes with other text, so the byte lines are picked out by their shape: a hex digit
    // first, a space in third place and no colon.
    Rollback_LogGameState("unused", s.block.data(), static_cast<int32_t>(s.block.size()));
    const std::vector<std::string> lines = Console::Lines();
    std::vector<std::string> byteLines;
    for (const std::string& l : lines)
        if (l.size() >= 3 && l[2] == ' ' && std::isxdigit(static_cast<unsigned char>(l[0])) && l.find(':') == std::string::npos)
            byteLines.push_back(l);
    // Must be fatal: with fewer lines, size() - 3 below would wrap round to a huge index.
    ASSERT_GE(byteLines.size(), 3u);
    // A byte prints as two digits and a space, so a full line has 96 characters and the last one
    // 72.
    EXPECT_EQ(byteLines[byteLines.size() - 3].size(), 32u * 3);
    EXPECT_EQ(byteLines.back().size(), 24u * 3);
}

// Covers the four fates of a managed instance in one load: a still exists, b has been removed, c
// has another object and d was not there at the save.
TEST_F(RollbackFrames, ALoadPutsTheSavedFrameBack) {
    CInstance* a = Place(0, 10, 20);
    CInstance* b = Place(0, 30, 40);
    CInstance* c = Place(0, 50, 60);
    Place(2);  // a plain instance the load leaves alone
    SetMember(a, "hp", Value(3.0));
    // One struct held by two instances shows whether the load keeps sharing across instances or
    // makes a copy for each.
    CObjectBase* shared = NewStruct();
    SetMember(a, "shared", zk::ObjectValue(shared));
    SetMember(b, "shared", zk::ObjectValue(shared));
    RValue ref;
    // The 64-bit value holds a reference type together with the id. Copies of ref below keep its
    // kind and flags and replace just this value.
    ref.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(b->i_id));
    ref.flags = 0;
    ref.kind = KIND_REF;
    SetMember(a, "friend", Value(ref));
    // Asset references: one whose index is no saved id, one whose index is c's.
    RValue look = ref, alias = ref;
    look.v64 = RefType_Encode(REFTYPE_SPRITE, 3u);
    // The index equals an id in the saved list, so the type part alone tells this sound from a
    // reference to c.
    alias.v64 = RefType_Encode(REFTYPE_SOUND, static_cast<uint32_t>(c->i_id));
    SetMember(a, "look", Value(look));
    SetMember(a, "alias", Value(alias));
    Run_SetFrameNumber(5);
    Random_SetSeed(1234);
    // The comma expression seeds and then draws once, so next is the first number after seed 1234.
    // Seeding again puts the generator back in front of that number before the save.
    const uint32_t next = (Random_SetSeed(1234), Random_Next());
    Random_SetSeed(1234);
    const Saved s = Save();
    // Kept as plain numbers because b is about to be removed and its pointer must not be read
    // afterwards.
    const int32_t aId = a->i_id, bId = b->i_id, cId = c->i_id;

    // Everything changes: a moves and loses hp, b is gone, c changes its
    // object, d is new, the random generator moves on.
    a->i_x = 999;
    SetMember(a, "hp", Value(0.0));
    World::Destroy(b);
    // Takes b out of the room completely, so the load cannot revive it in place and has to make
    // another instance.
    m_room->RemoveDeadInstances();
    Command_ChangeInstance(c, 1, false);
    // Its id is not in the saved list, which is what makes the load destroy it.
    CInstance* d = Place(0);
    const int32_t dId = d->i_id;
    Random_Next();
    Run_SetFrameNumber(9);
    // From here the log holds just what the load runs, so the counts for d further down belong to
    // it.
    m_log.clear();

    ASSERT_EQ(Rollback_LoadGameState(s.block.data(), static_cast<int32_t>(s.block.size()), s.ids.data()), 1);
    EXPECT_EQ(Run_GetFrameNumber(), 5);
    // Drawn once, as each draw moves the generator on. Equality shows that the saved random state
    // replaced the later one.
    EXPECT_EQ(Random_Next(), next);
    // a in place with its id and values.
    EXPECT_EQ(Instance_FindById(aId), a);
    EXPECT_EQ(a->i_x, 10.0f);
    EXPECT_EQ(Member(a, "hp").val, 3.0);
    // b again, with a new id, as an instance of its object (not the placeholder).
    std::vector<CInstance*> saved = Live(0);
    ASSERT_EQ(saved.size(), 2u);  // a and the new b
    // The order of the two in the active list is not assumed.
    CInstance* b2 = saved[0] == a ? saved[1] : saved[0];
    EXPECT_NE(b2->i_id, bId);
    EXPECT_EQ(b2->i_x, 30.0f);
    EXPECT_TRUE(b2->m_Instflags & INSTANCE_MANAGED);
    // The shared struct is one new struct again; the reference keeps b's old id.
    EXPECT_EQ(Member(a, "shared").pObj, Member(b2, "shared").pObj);
    EXPECT_NE(Member(a, "shared").pObj, shared);
    // The cast keeps the low 32 bits, where the id is, and drops the type part.
    EXPECT_EQ(static_cast<int32_t>(Member(a, "friend").v64), bId);
    // Asset references come back as they were.
    for (const auto& [name, expected] : {std::pair<const char*, RValue>{"look", look}, {"alias", alias}}) {
        const Value back = Member(a, name);
        EXPECT_EQ(back.Kind(), KIND_REF) << name;
        // The whole 64 bits are compared, so a changed type would fail as well as a changed index.
        EXPECT_EQ(back.v64, expected.v64) << name;
    }
    // c keeps its new object but its recorded fields come back.
    EXPECT_EQ(c->i_objectindex, 1);
    EXPECT_EQ(c->i_x, 50.0f);
    EXPECT_EQ(Instance_FindById(cId), c);
    // d is destroyed with its Clean Up only.
    EXPECT_TRUE(d->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_EQ(Ran(1, dId), 1);
    EXPECT_EQ(Ran(0, dId), 0);
    EXPECT_EQ(Live(2).size(), 1u);
}

// While rollback is active, a managed destroy made in frame 10 stays pending until the confirmed
// frame is greater than 10. The instance can be found in the meantime and its events have not run.
TEST_F(RollbackFrames, ManagedDestroysWaitForTheirFrameToBeConfirmed) {
    CInstance* managed = Place(0);
    CInstance* plain = Place(2);
    const int32_t id = managed->i_id;
    Run_SetRollbackActive(true);
    Run_SetFrameNumber(10);
    // The second argument decides whether the Destroy event runs: true here gives one run at the
    // end, false further down gives none. Clean Up runs in both cases.
    Instance_Destroy(managed, true, false);
    Instance_Destroy(managed, true, false);  // already pending: nothing more
    // An unmanaged instance does not wait and is marked as destroyed in the call itself.
    Instance_Destroy(plain, true, false);
    EXPECT_TRUE(plain->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_TRUE(managed->m_Instflags & INSTANCE_DESTROY_PENDING);
    EXPECT_FALSE(managed->m_Instflags & INSTANCE_DESTROYED);
    // Still 1 after two calls for the same instance, so a repeated destroy is not counted again.
    EXPECT_EQ(m_room->m_pendingCount, 1);
    // A pending instance is not saved.
    EXPECT_EQ(Save().ids, (std::vector<int32_t>{0}));
    // No frame confirmed, an earlier one and the destroy's own frame: none is enough. The value 10
    // is the edge, as the comparison is strict.
    for (int64_t confirmed : {-1, 5, 10}) {
        Run_SetConfirmedFrame(confirmed);
        m_room->RemoveDeadInstancesIfMarked();
        EXPECT_EQ(Instance_FindById(id), managed) << confirmed;
        EXPECT_EQ(Ran(0, id), 0) << confirmed;
    }
    // The first confirmed frame after frame 10, so the next removal pass finishes the destroy.
    Run_SetConfirmedFrame(11);
    m_room->RemoveDeadInstancesIfMarked();
    EXPECT_EQ(Ran(0, id), 1);  // its Destroy event, then gone
    EXPECT_EQ(Ran(1, id), 1);
    EXPECT_EQ(Instance_FindById(id), nullptr);
    EXPECT_EQ(m_room->m_pendingCount, 0);
    // Finishing all pending ends a destroy of the current frame at once.
    CInstance* next = Place(0);
    const int32_t nextId = next->i_id;
    // The frame is still 10 and 11 is already confirmed, yet the destroy itself leaves the
    // instance in place; it goes in a removal pass.
    Instance_Destroy(next, false, false);
    EXPECT_EQ(Instance_FindById(nextId), next);
    // With true, pending destroys are finished whatever frame is confirmed.
    m_room->RemoveDeadInstances(true);
    EXPECT_EQ(Instance_FindById(nextId), nullptr);
    EXPECT_EQ(Ran(1, nextId), 1);  // Clean Up only
    EXPECT_EQ(Ran(0, nextId), 0);
}

// Follows one pair of states through the printed reports: the summary of the first, a comparison
// with itself, then a comparison after a set of changes.
TEST_F(RollbackFrames, TheSummaryAndTheDiffReport) {
    CInstance* a = Place(0, 4, 8);
    CInstance* b = Place(1, 16, 32);
    CObjectBase* shared = NewStruct();
    const Value one(1.0);
    // The shared struct starts with a real in m, so that the text put there later changes the kind
    // of the value.
    shared->SetVarValue("m", &one, 0);
    SetMember(a, "shared", zk::ObjectValue(shared));
    SetMember(b, "shared", zk::ObjectValue(shared));
    SetMember(a, "hp", Value(1.0));
    Run_SetFrameNumber(3);
    const Saved base = Save();

    {
        Console console;
        // The summary names each instance by its object and prints positions with six decimals, in
        // the order of the block.
        Rollback_PrintStateSummary(base.block.data(), static_cast<int32_t>(base.block.size()));
        const std::string text = Console::Text();
        EXPECT_NE(text.find("current frame: 3"), std::string::npos);
        EXPECT_NE(text.find("number of instances: 2\n- o_Saved, x: 4.000000, y: 8.000000\n- o_Other, x: 16.000000, "
                            "y: 32.000000\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("random state:\nseed: "), std::string::npos);
    }
    // Identical blocks: the byte position is the length, nothing else.
    {
        Console console;
        // The position is that of the first differing byte. Comparing a block with itself finds
        // none and so ends at its length.
        Rollback_CompareStates(base.block.data(), static_cast<int32_t>(base.block.size()), base.block.data(),
                               static_cast<int32_t>(base.block.size()));
        EXPECT_EQ(Console::Lines(), (std::vector<std::string>{
                                        "============= Diff =============",
                                        "Diff at byte position " + std::to_string(base.block.size()),
                                        "=========== End Diff ===========",
                                    }));
    }
    // Changes in a field, an alarm, a real beyond float precision (not
    // reported), a NaN, the graph of the shared struct and one variable.
    a->i_x = 5;
    // The alarm starts at -1. The report gives both values but leaves the index between the
    // brackets empty.
    a->timer[3] = 9;
    // The difference of 1e-12 vanishes when the number is rounded to a float, so both sides count
    // as equal and no line for hp may appear.
    SetMember(a, "hp", Value(1.0 + 1e-12));
    // b's struct of its own holds a text where the shared one held a real.
    CObjectBase* own = NewStruct();
    const Value text = Value::String("x");
    own->SetVarValue("m", &text, 0);
    SetMember(b, "shared", zk::ObjectValue(own));
    // NaN is equal to nothing, so it differs from 32 under any plain comparison and is printed as
    // nan.
    b->i_y = std::numeric_limits<float>::quiet_NaN();
    const Saved other = Save();
    Console console;
    // The base goes first, and its values come first in each line.
    Rollback_DiffStates(base.block.data(), static_cast<int32_t>(base.block.size()), other.block.data(),
                        static_cast<int32_t>(other.block.size()));
    const std::vector<std::string> lines = Console::Lines();
    // Looks for the exact line, so a change in wording or number format fails too.
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("Instance 0 (o_Saved) diff in i_x: 4.000000 5.000000"));
    EXPECT_TRUE(has("Instance 0 (o_Saved) diff in timer[]: -1 9"));
    EXPECT_TRUE(has("Instance 1 (o_Other) diff in i_y: 32.000000 nan"));
    // The member met again through the shared struct: its kind line, then
    // the graph line.
    const auto kind = std::find(lines.begin(), lines.end(),
                                "Instance 1 (o_Other) diff in kind of rvalues of varMap.shared.varMap.m: 0 1");
    ASSERT_NE(kind, lines.end()) << Console::Text();
    // Checked before kind + 1 is read, as the kind line could be the last one.
    ASSERT_NE(kind + 1, lines.end());
    EXPECT_EQ(*(kind + 1), "Instance 1 (o_Other) diff in graph structure: orig instance seen: 1 rollback instance "
                           "seens: 0");
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("varMap.hp") != std::string::npos; }));
    EXPECT_EQ(lines.back(), "=========== End Diff ===========");

    // Different instance counts: the count line and no instance line.
    Place(0);
    const Saved three = Save();
    // Clears the text captured so far, which by now is held in lines.
    Console counts;
    Rollback_DiffStates(base.block.data(), static_cast<int32_t>(base.block.size()), three.block.data(),
                        static_cast<int32_t>(three.block.size()));
    const std::vector<std::string> countLines = Console::Lines();
    EXPECT_TRUE(std::find(countLines.begin(), countLines.end(), "Diff in number of instances: 2 != 3") != countLines.end());
    // rfind with position 0 matches at the start of the line, which makes it a prefix test.
    EXPECT_FALSE(std::any_of(countLines.begin(), countLines.end(), [](const std::string& l) { return l.rfind("Instance ", 0) == 0; }));
}

// Each change between two saves of one room and the line it gives.
TEST_F(RollbackFrames, EachDifferenceHasItsLine) {
    // One row of the table: a label, a change made between two saves and the exact line expected.
    // An empty line stands for the flag row, where just the start of the line is checked.
    struct Case {
        const char* what;
        std::function<void(CInstance*)> change;
        std::string line;
    };
    // Each change starts from the instance built in the loop: hp 1, tag "a", a list holding 7 and
    // an inner struct whose hp is 1. The numbers in the expected lines follow from these.
    const std::vector<Case> cases = {
        {"a path block on one side", [](CInstance* i) { i->PathBlock(); },
         "Diff in paths 0: orig path exists: 0 rollback path exists: 1"},
        {"a kind", [](CInstance* i) { SetMember(i, "hp", Value::String("x")); },
         "Instance 0 (o_Saved) diff in kind of rvalues of varMap.hp: 0 1"},
        {"a text", [](CInstance* i) { SetMember(i, "tag", Value::String("b")); },
         "Instance 0 (o_Saved) diff in varMap.tag: a b"},
        {"an array length", [](CInstance* i) {
             // Storing at index 1 makes the one-element list two long, so the lengths 1 and 2 are
             // reported.
             Value l = Member(i, "list");
             zk::Store(l, 1, Value(1.0));
             SetMember(i, "list", l);
         },
         "Instance 0 (o_Saved) diff in varMap.list array lengths: 1 2"},
        {"an element", [](CInstance* i) {
             // The length stays 1, so the comparison goes on to the elements and finds 7 against
             // 8.
             Value l = Member(i, "list");
             zk::Store(l, 0, Value(8.0));
             SetMember(i, "list", l);
         },
         "Instance 0 (o_Saved) diff in varMap.list[0]: 7.000000 8.000000"},
        {"a struct member", [](CInstance* i) {
             // The copy from Member points to the instance's own struct, so writing through it is
             // enough and nothing has to be set again.
             const Value two(2.0);
             Member(i, "inner").pObj->SetVarValue("hp", &two, 0);
         },
         "Instance 0 (o_Saved) diff in varMap.inner.varMap.hp: 1.000000 2.000000"},
        {"a new variable", [](CInstance* i) { SetMember(i, "zz", Value(1.0)); },
         "Diff in number of hashmap elements [0]: orig iter state: 0 rollback iter state: 1"},
        {"the flag word", [](CInstance* i) { i->m_Instflags ^= INSTANCE_TIMELINE_LOOP; }, ""},
        {"the frame", [](CInstance*) { Run_SetFrameNumber(4); }, "Diff in current frame: base: 3 rollback: 4"},
    };
    for (const Case& c : cases) {
        // The one managed instance in the room, which is why the expected lines speak of Instance
        // 0.
        CInstance* a = Place(0);
        SetMember(a, "hp", Value(1.0));
        SetMember(a, "tag", Value::String("a"));
        Value list = zk::NewArray();
        zk::Store(list, 0, Value(7.0));
        SetMember(a, "list", list);
        CObjectBase* inner = NewStruct();
        const Value one(1.0);
        inner->SetVarValue("hp", &one, 0);
        SetMember(a, "inner", zk::ObjectValue(inner));
        // Set in each round, so that both saves carry frame 3 unless the row itself changes it.
        Run_SetFrameNumber(3);
        const Saved before = Save();
        c.change(a);
        const Saved after = Save();
        Console console;
        Rollback_DiffStates(before.block.data(), static_cast<int32_t>(before.block.size()), after.block.data(),
                            static_cast<int32_t>(after.block.size()));
        const std::vector<std::string> lines = Console::Lines();
        if (c.line.empty()) {
            // The flag values are not fixed by this test, so it asks for the beginning of the line
            // alone.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("Instance 0 (o_Saved) diff in m_Instflags: ", 0) == 0;
            })) << c.what;
        } else {
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.line) != lines.end()) << c.what << "\n" << Console::Text();
        }
        World::Destroy(a);
        // Removed before the next round; a leftover would be saved too and shift the counts and
        // numbers.
        m_room->RemoveDeadInstances();
    }
}

// The check goes through the variables of managed instances and into the structs they hold, and
// prints a line for a reference to an instance that the room does not have.
TEST_F(RollbackFrames, TheReferenceCheckWarnsOncePerVariable) {
    CInstance* a = Place(0);
    CInstance* b = Place(0);
    // Persistent instances are carried from room to room, so they are the ones that can hold such
    // a leftover reference.
    a->m_Instflags |= INSTANCE_PERSISTENT;
    b->m_Instflags |= INSTANCE_PERSISTENT;
    RValue ref;
    ref.v64 = RefType_Encode(REFTYPE_INSTANCE, 777777u);  // left in another room
    ref.flags = 0;
    ref.kind = KIND_REF;
    SetMember(a, "target", Value(ref));
    RValue sprite = ref;  // an asset is no instance, whatever its index
    sprite.v64 = RefType_Encode(REFTYPE_SPRITE, 777777u);
    SetMember(a, "look", Value(sprite));
    // Both instances lead to this struct. One warning for inner shows that a struct is not
    // reported again when it is reached a second time.
    CObjectBase* shared = NewStruct();
    const Value held(ref);
    shared->SetVarValue("inner", &held, 0);
    SetMember(a, "shared", zk::ObjectValue(shared));
    SetMember(b, "shared", zk::ObjectValue(shared));
    Console console;
    Rollback_CheckManagedReferences();
    const std::string text = Console::Text();
    // Counts the places where the text occurs, since finding it once would not show that it was
    // printed just once.
    auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Warning! Object referenced in variable 'target' does not exist in the current room."), 1u);
    EXPECT_EQ(count("Warning! Object referenced in variable 'inner' does not exist in the current room."), 1u);
    EXPECT_EQ(count("variable 'look'"), 0u);
}

// The room is checked before anything is applied, so a refused state changes neither the room, the
// frame number nor the instances.
TEST_F(RollbackFrames, AStateNamingNoRoomIsRefusedWithTheRoomLeftAsItIs) {
    Place(0);
    Run_SetFrameNumber(4);
    Saved s = Save();
    const int32_t missing = 9999;
    // Overwrites the room index in bytes 8 to 11 and leaves the rest of the state as it was saved.
    std::memcpy(s.block.data() + 8, &missing, 4);
    CRoom* room = Run_Room;
    const int32_t index = Room_GetCurrentIndex();
    // Differs from the saved 4, so the check for 6 at the end would notice a frame number taken
    // over before the refusal.
    Run_SetFrameNumber(6);
    // An error raised inside the call skips the assignment and leaves -1 here; a successful load
    // would give 1.
    int32_t result = -1;
    EXPECT_EQ(testbuiltins::ErrorOf([&] {
                  result = Rollback_LoadGameState(s.block.data(), static_cast<int32_t>(s.block.size()), nullptr);
              }),
              "Rollback state is malformed: room 9999 does not exist.");
    EXPECT_NE(result, 1);
    EXPECT_EQ(Run_Room, room);
    EXPECT_EQ(Room_GetCurrentIndex(), index);
    EXPECT_EQ(Run_GetFrameNumber(), 6);
    EXPECT_EQ(Live(0).size(), 1u);
}

// Uses no fixture, as neither the options nor the new struct needs a room.
TEST(RollbackServices, CommandLineValues) {
    // The value is all that follows the first equals sign, so key=a=b gives a=b. A word without an
    // equals sign is passed over, as in the second row, and modes=3 answers to the key mode. A
    // missing key and an empty value both give an empty string.
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } const cases[] = {
        {"prog mode=fast", "mode", "fast"},     {"prog mode mode=slow", "mode", "slow"},
        {"prog key=a=b", "key", "a=b"},         {"prog key=", "key", ""},
        {"prog other=1", "mode", ""},           {"prog modes=3", "mode", "3"},
        {"mode=zero", "mode", ""},  // the program itself is never examined
    };
    for (const Case& c : cases) {
        Runner_ParseCommandLine(c.line);
        EXPECT_EQ(Rollback_GetCommandLineValue(c.key), c.value) << c.line;
    }
    // Frees what the last parse in the loop left behind.
    Runner_FreeOptions();
    // A struct for scripts: a plain one.
    CObjectBase* made = Rollback_CreateStruct();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_objectKind, OBJECT_KIND_STRUCT);
}
