// Room switching on a writer-made game: the event order of a game start, a
// switch asked for during the first room's start, deactivation in the first
// Create, restarts of a room and of the game, persistent instances carried onto layers and into a kept room,
// game_end, and requests that are dropped or fail.
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "runtime/Files/IO/GamepadTestSupport.h"

#include "Camera/Camera_Manager.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_GameInstance.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Layout.h"
#include "Room/Room_Load.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Run/Run_Room.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace objtest;
namespace RL = FormLayout::RoomLayer;

std::string g_console;
void Capture(const char* text) { g_console += text; }

constexpr int32_t kFirst = 100001;    // o_A in rm_First, with creation code
constexpr int32_t kKeeper = 100002;   // o_P (persistent) in rm_First
constexpr int32_t kSecond = 100010;   // o_A in rm_Second
constexpr int32_t kKept = 100020;     // o_A in rm_Keep (a persistent room)

Pack::RoomLayer Layer(const std::string& name, int32_t id, int32_t depth, std::vector<int32_t> instances) {
    Pack::RoomLayer l;
    l.name = name;
    l.id = id;
    l.type = RL::kInstances;
    l.depth = depth;
    l.instances = std::move(instances);
    return l;
}

// Objects o_A and o_P (persistent) whose events all run hook A; rm_First
// (creation code hook B, the o_A instance's creation code hook C), rm_Second
// (its instance layer is "Main", not "Instances") and rm_Keep (persistent);
// the game-end code list (set by the fixture) runs hook D.
Pack::Game SampleGame() {
    Pack::Game game;
    const std::vector<std::pair<int32_t, int32_t>> events = {
        {EVENT_PRECREATE, 0}, {EVENT_CREATE, 0}, {EVENT_OTHER, 2}, {EVENT_OTHER, 3},
        {EVENT_OTHER, 4},     {EVENT_OTHER, 5},  {EVENT_CLEANUP, 0}};
    Pack::Object a;
    a.name = "o_A";
    Pack::Object p;
    p.name = "o_P";
    p.persistent = true;
    for (const auto& [type, subtype] : events) {
        a.events.push_back(Event(type, subtype, CodeA()));
        p.events.push_back(Event(type, subtype, CodeA()));
    }
    game.objects = {a, p};
    game.header.roomOrder = {0, 1, 2};

    Pack::Room first;
    first.name = "rm_First";
    first.creationCode = CodeB();
    Pack::RoomInstance withCode{16, 16, 0, kFirst};
    withCode.creationCode = CodeC();
    first.instances = {withCode, Pack::RoomInstance{32, 32, 1, kKeeper}};
    first.layers = {Layer("Instances", 1, 0, {kFirst, kKeeper})};

    Pack::Room second;
    second.name = "rm_Second";
    second.instances = {Pack::RoomInstance{8, 8, 0, kSecond}};
    second.layers = {Layer("Main", 2, 100, {kSecond})};

    Pack::Room keep;
    keep.name = "rm_Keep";
    keep.persistent = true;
    keep.instances = {Pack::RoomInstance{4, 4, 0, kKept}};
    keep.layers = {Layer("Instances", 3, 50, {kKept})};
    game.rooms = {first, second, keep};
    return game;
}

struct RoomSwitch : World {
    void SetUp() override {
        World::SetUp();
        m_collector = g_GC.m_enabled;
        g_GC.m_enabled = false;  // game end's collection step would sweep other tests' objects
        delete m_room;  // rooms come from the room switch here
        m_room = nullptr;
        Run_Room = nullptr;
        Room_Init();
        LastLayerId = DataMaxLayerId = 0;
        g_RoomCurrentIndex = -1;
        g_console.clear();
        ConsoleOutputHook = &Capture;
        GameRunning = true;
        ASSERT_TRUE(Load(SampleGame()));
        // The collector does not run here: the room code's self struct is
        // freed with the fixture's own.
        m_hooks[1] = [this](CInstance* self, CInstance*) { m_made.push_back(self); };
    }
    void TearDown() override {
        for (Hook& hook : m_hooks) hook = nullptr;
        NewRoom = -1;
        Run_GameEnd();
        EXPECT_EQ(Run_Room, nullptr);
        ConsoleOutputHook = nullptr;
        Room_Init();
        Camera_ResetAll();
        g_GameEndCount = 0;
        g_pGameEndCodes = nullptr;
        g_GC.m_enabled = m_collector;
        World::TearDown();
    }

    ::testing::AssertionResult Load(const Pack::Game& game) {
        if (::testing::AssertionResult loaded = objtest::LoadObjectsAndRooms(game, &m_image); !loaded) return loaded;
        m_gameEnd[0] = CodeD();
        g_pGameEndCodes = m_gameEnd;
        g_GameEndCount = 1;
        return ::testing::AssertionSuccess();
    }

    // The log as words: event name and instance number (id - 100000), "RC"
    // for the room's creation code, "IC" for an instance's, "END" for the
    // game-end code.
    std::string Trace() const {
        std::string out;
        for (const Ran& ran : m_log) {
            if (!out.empty()) out += ' ';
            if (ran.hook == 1) {
                out += "RC";
                continue;
            }
            if (ran.hook == 3) {
                out += "END";
                continue;
            }
            if (ran.hook == 2) {
                out += "IC";
            } else {
                switch (ran.eventType * 100 + ran.eventNumber) {
                case EVENT_PRECREATE * 100: out += "P"; break;
                case EVENT_CREATE * 100: out += "C"; break;
                case EVENT_OTHER * 100 + 2: out += "GS"; break;
                case EVENT_OTHER * 100 + 3: out += "GE"; break;
                case EVENT_OTHER * 100 + 4: out += "RS"; break;
                case EVENT_OTHER * 100 + 5: out += "RE"; break;
                case EVENT_CLEANUP * 100: out += "CU"; break;
                default: out += "?";
                }
            }
            out += std::to_string(ran.self - 100000);
        }
        return out;
    }
    // Acts on a request as the frame driver does after a frame.
    void Switch(int32_t room) {
        m_log.clear();
        NewRoom = room;
        EXPECT_FALSE(Run_RoomSwitch());
    }
    int32_t m_gameEnd[1] = {};
    bool m_collector = true;
    static const CLayer* LayerOf(const CInstance* instance) {
        return CLayerManager::GetLayerFromID(Run_Room, instance->m_nLayerID);
    }
};

TEST_F(RoomSwitch, GameStartRunsCreationThenGameStartThenRoomCodeThenRoomStart) {
    Run_GameInit();
    EXPECT_EQ(Trace(), "P1 C1 IC1 P2 C2 GS1 GS2 RC RS1 RS2");
    EXPECT_EQ(Room_GetCurrentIndex(), 0);
    EXPECT_EQ(NewRoom, -1);
    EXPECT_EQ(Run_Room, Room_GetLive(0));
    EXPECT_NE(g_console.find("About to startroom\n"), std::string::npos);
    // The room's creation code ran as room creation code.
    ASSERT_EQ(m_log[7].hook, 1);
    EXPECT_EQ(m_log[7].eventType, -2);
    EXPECT_EQ(m_log[7].self, -1);
    EXPECT_EQ(g_EventType, 0);  // put back afterwards
}

TEST_F(RoomSwitch, AGotoInTheFirstCreateSwitchesOnceTheRoomHasStarted) {
    m_hooks[0] = [](CInstance* self, CInstance*) {
        if (g_EventType == EVENT_CREATE && self->i_id == kFirst && Room_GetCurrentIndex() == 0) Command_GotoRoom(1, 0);
    };
    // The request waits while the room finishes its start.
    Run_GameInit();
    EXPECT_EQ(Trace(), "P1 C1 IC1 P2 C2 GS1 GS2 RC RS1 RS2 RE1 RE2 CU1 P10 C10 RS2 RS10");
    EXPECT_EQ(Room_GetCurrentIndex(), 1);
    EXPECT_EQ(NewRoom, -1);
    EXPECT_EQ(Room_GetLive(0), nullptr);  // not persistent: deleted
    EXPECT_EQ(Instance_FindById(kFirst), nullptr);
}

// The first room of a run has had no room end: its lists, built at its
// start, are what instance_deactivate_all walks in the first Create.
TEST_F(RoomSwitch, DeactivateAllInTheFirstCreateReachesTheRoomsOtherInstances) {
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = false;  // as at process start
    m_hooks[0] = [](CInstance* self, CInstance*) {
        if (g_EventType == EVENT_CREATE && self->i_id == kFirst && Room_GetCurrentIndex() == 0)
            Instance_DeactivateAll(self, true);
    };
    Run_GameInit();
    CInstance* first = Instance_FindById(kFirst);
    CInstance* keeper = Instance_FindById(kKeeper);
    ASSERT_TRUE(first && keeper);
    EXPECT_FALSE(first->m_Instflags & INSTANCE_DEACTIVATED) << "not me";
    EXPECT_TRUE(keeper->m_Instflags & INSTANCE_DEACTIVATED) << "the room's other instance stays active";
}

TEST_F(RoomSwitch, RestartingARoomRebuildsItAndKeepsThePersistentInstance) {
    Run_GameInit();
    CInstance* keeper = Instance_FindById(kKeeper);
    ASSERT_NE(keeper, nullptr);
    keeper->i_x = 77.0f;
    m_log.clear();
    Command_RestartRoom();
    EXPECT_FALSE(Run_RoomSwitch());
    // The carried keeper is not created again and is first in the room.
    EXPECT_EQ(Trace(), "RE1 RE2 CU1 P1 C1 IC1 RC RS2 RS1");
    const std::vector<CInstance*> keepers = InstancesOf(1);
    ASSERT_EQ(keepers.size(), 1u) << "no duplicate of the persistent instance";
    EXPECT_EQ(keepers[0]->i_x, 77.0f);
    EXPECT_EQ(Instance_FindById(kKeeper), keepers[0]);
    EXPECT_EQ(keepers[0], keeper) << "the carried instance itself, not a copy made from its record";
    EXPECT_EQ(Run_Room->m_active.m_pFirst, keeper) << "carried instances go in at the head";
    EXPECT_EQ(Run_Room->m_active.m_count, 2);
    const CLayer* layer = LayerOf(keepers[0]);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->m_pName, "Instances");
}

// A Create event that edits, clears or replaces the records of the room being
// started frees the block the room start took them from; the next
// instance's creation code still runs (run under the address sanitizer).
TEST_F(RoomSwitch, ACreateEventEditingTheStartingRoomsRecordsLeavesTheNextCreationCode) {
    struct Case {
        const char* name;
        void (*edit)();
    };
    const Case cases[] = {
        {"room_instance_add", [] { Room_GetData(1)->AddRecordInstance(0, 3.0f, 3.0f); }},
        {"room_instance_clear", [] { Room_GetData(1)->FreeRecordInstances(); }},
        {"room_assign", [] { ASSERT_TRUE(Room_Assign(1, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Run_GameInit();
        // An added record makes the template's records an owned block.
        const int32_t added = Room_GetData(1)->AddRecordInstance(0, 2.0f, 2.0f);
        // It takes the creation code of rm_First's o_A record (hook C).
        std::memcpy(Room_GetData(1)->InstanceRecord(1) + FormLayout::Room::InstCreationCode,
                    Room_GetData(0)->InstanceRecord(0) + FormLayout::Room::InstCreationCode, 4);
        void (*edit)() = c.edit;
        m_hooks[0] = [edit](CInstance* self, CInstance*) {
            if (g_EventType == EVENT_CREATE && self->i_id == kSecond) edit();
        };
        Switch(1);
        const std::string ran = "IC" + std::to_string(added - 100000);
        EXPECT_NE(Trace().find(ran), std::string::npos) << Trace();
    }
}

// room_assign keeps the room it replaces and copies the source's records: a
// room assigned from itself, or from a room whose records are edited and
// cleared afterwards, still builds its instance (run under the address
// sanitizer).
TEST_F(RoomSwitch, AnAssignedRoomStillBuildsWhenAssignedFromItselfOrItsSourceIsEdited) {
    struct Case {
        const char* name;
        int32_t room;
        void (*after)();
    };
    const Case cases[] = {
        {"from itself", 1, [] { ASSERT_TRUE(Room_Assign(1, 1)); }},
        {"source edited and cleared", 2,
         [] {
             ASSERT_TRUE(Room_Assign(2, 1));
             Room_GetData(1)->AddRecordInstance(0, 3.0f, 3.0f);
             Room_GetData(1)->FreeRecordInstances();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Run_GameInit();
        c.after();
        Switch(c.room);
        EXPECT_EQ(Room_GetCurrentIndex(), c.room);
        EXPECT_NE(Trace().find("C10"), std::string::npos) << Trace();
    }
}

TEST_F(RoomSwitch, APersistentInstanceLandsOnItsNamedLayerOrADynamicOne) {
    struct Case {
        bool fromDynamic;
        const char* recordedName;  // null: none
        int32_t depth;
    } cases[] = {{false, "Instances", 0}, {true, nullptr, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromDynamic ? "dynamic" : "named");
        NewRoom = -1;
        Run_GameInit();
        CInstance* keeper = Instance_FindById(kKeeper);
        ASSERT_NE(keeper, nullptr);
        if (c.fromDynamic) {
            CLayerManager::RemoveInstance(Run_Room, keeper);
            keeper->i_depth = 30.0f;
            CLayerManager::AddInstanceByDepth(Run_Room, keeper);
            ASSERT_TRUE(LayerOf(keeper)->m_dynamic);
        }
        Run_RoomEnd(false);
        ASSERT_EQ(Run_PersistentCount(), 1);
        EXPECT_EQ(Run_PersistentInstance(0), keeper);
        if (c.recordedName)
            EXPECT_STREQ(Run_PersistentLayerName(0), c.recordedName);
        else
            EXPECT_EQ(Run_PersistentLayerName(0), nullptr);
        Run_RoomStart(1, false);  // rm_Second has no layer "Instances"
        EXPECT_EQ(Run_PersistentCount(), 0);
        const CLayer* layer = LayerOf(keeper);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->m_depth, c.depth);
        EXPECT_EQ(keeper->i_depth, static_cast<float>(c.depth));
        EXPECT_EQ(layer->m_dynamic != 0, c.fromDynamic);
        if (c.recordedName) {
            EXPECT_STREQ(layer->m_pName, c.recordedName);
        }
        EXPECT_TRUE(keeper->m_Instflags & INSTANCE_ON_LAYER);
        EXPECT_EQ(Instance_FindById(kKeeper), keeper);
        Run_GameEnd();
        m_log.clear();
    }
}

TEST_F(RoomSwitch, APersistentInstanceDestroyedByRoomEndIsNotCarried) {
    Run_GameInit();
    m_hooks[0] = [](CInstance* self, CInstance*) {
        if (g_EventType == EVENT_OTHER && g_EventNumber == 5 && self->i_id == kKeeper) Destroy(self);
    };
    Switch(1);
    EXPECT_EQ(Trace(), "RE1 RE2 CU2 CU1 P10 C10 RS10");
    EXPECT_EQ(Instance_FindById(kKeeper), nullptr);
    EXPECT_TRUE(InstancesOf(1).empty());
}

TEST_F(RoomSwitch, AKeptRoomIsFoundAgainWithItsStateAndNoDuplicate) {
    Run_GameInit();
    Switch(2);
    EXPECT_EQ(Trace(), "RE1 RE2 CU1 P20 C20 RS2 RS20");
    CRoom* kept = Run_Room;
    Instance_FindById(kKept)->i_x = 5.0f;
    Switch(0);  // rebuilt: its records hold the persistent instance again
    EXPECT_EQ(Room_GetLive(2), kept);
    EXPECT_EQ(Instance_FindById(kKept), nullptr) << "a kept room's instances leave the id table";
    EXPECT_TRUE(InstancesOf(0).size() == 1u && InstancesOf(0)[0]->i_id == kFirst);
    Switch(2);
    // No creation on a return; the keeper came back into rm_First at its head.
    EXPECT_EQ(Trace(), "RE2 RE1 CU1 RS2 RS20");
    EXPECT_EQ(Run_Room, kept);
    CInstance* back = Instance_FindById(kKept);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->i_x, 5.0f);
    EXPECT_EQ(InstancesOf(1).size(), 1u);
    EXPECT_EQ(Run_Room->m_active.m_count, 2);
}

TEST_F(RoomSwitch, GameEndRunsItsCodeOnceAndLogsEveryTime) {
    Run_GameInit();
    m_log.clear();
    game_end_Direct(1, 3);
    game_end_Direct(0, 0);
    EXPECT_EQ(Trace(), "END");
    size_t lines = 0;
    for (size_t at = g_console.find("###game_end###3\n"); at != std::string::npos;
         at = g_console.find("###game_end###3\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(Run_RoomSwitch());
    EXPECT_FALSE(GameRunning);
}

// The restarted game's start saves its base render level on an empty GPU
// state stack, as the first start did: restarts never fill it.
TEST_F(RoomSwitch, RestartingTheGameEndsItAndStartsTheFirstRoomAgain) {
    Run_GameInit();
    EXPECT_EQ(g_RenderStates.StackDepth(), 1);
    Switch(1);
    m_log.clear();
    Command_RestartGame();
    EXPECT_FALSE(Run_RoomSwitch());
    EXPECT_EQ(Trace(), "RE2 RE10 GE2 GE10 CU2 CU10 P1 C1 IC1 P2 C2 GS1 GS2 RC RS1 RS2");
    EXPECT_EQ(Room_GetCurrentIndex(), 0);
    EXPECT_EQ(Room_GetLive(1), nullptr);
    EXPECT_EQ(InstancesOf(1).size(), 1u);
    for (int restart = 0; restart < 3; ++restart) {
        Command_RestartGame();
        EXPECT_FALSE(Run_RoomSwitch());
    }
    EXPECT_EQ(g_RenderStates.StackDepth(), 1);
}

TEST_F(RoomSwitch, RestartingTheGameAnnouncesTheConnectedGamepadsAgain) {
    Gamepad_Init();
    Gamepad_Get(2)->SetConnected(true);
    Gamepad_Get(4)->SetConnected(true);
    padtest::TakePadEvents();
    Run_GameInit();
    Command_RestartGame();
    EXPECT_FALSE(Run_RoomSwitch());
    EXPECT_EQ(padtest::TakePadEvents(), (std::vector<std::string>{"gamepad discovered 2", "gamepad discovered 4"}));
    Gamepad_Final();
    DS_FreeAll();
}

TEST_F(RoomSwitch, RequestsWhileEndingAreDroppedAndAMissingRoomEndsTheGame) {
    struct Case {
        int32_t pending, room, expected;
        bool dropped;
    } cases[] = {{-100, 1, -100, true}, {-400, 0, -400, true}, {-1, 7, -400, false}, {-1, 1, 1, false}};
    Run_GameInit();
    g_SilentErrors = 1;  // the report returns
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        g_console.clear();
        NewRoom = c.pending;
        Command_GotoRoom(c.room, 0);
        EXPECT_EQ(NewRoom, c.expected);
        EXPECT_EQ(g_console.find("Unable to change room when exiting the game\n") != std::string::npos, c.dropped);
    }
    g_SilentErrors = 0;
    g_EvaluationFailed = 0;
    NewRoom = -400;
    EXPECT_TRUE(Run_RoomSwitch());
    EXPECT_FALSE(GameRunning);
}

}  // namespace
