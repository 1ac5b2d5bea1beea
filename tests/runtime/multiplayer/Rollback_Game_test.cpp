// The rollback game on writer-made objects (a managed player with hook
// events, an unmanaged object): rollback_create_game's sessions and
// refusals, every event code a session double reports (and assignments out
// of range), simulated frames with the double's confirmed frame and a refused
// room change, asset references through the sync test, a game load queued
// during the game, the managed-object refusals, preferences, player
// information and instances, and the reset.
#include "multiplayer/Rollback.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_Game.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Session.h"

#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"

#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "Function/Function_GameInstance.h"
#include "Instance/Instance_Collision.h"
#include "Run/Run_Registrars.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Manager.h"
#include "Base/Run_Frame.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Run/Run_SaveLoad.h"
#include "Base/Run_RollbackState.h"
#include "Timing.h"
#include "Variable/Variable_BuiltIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using zk::Value;

namespace {

// Calls the rollback script functions by name and checks the game record, the run state, the room
// and the printed text. Many tests create a game first, then put a SessionDouble in place of the
// session it started; polling it passes queued events to the game's callbacks, and simulating a
// frame asks it for the confirmed frame. The order matters, because creating a game installs a
// session of its own. Game state and locks are global, so the fixture resets them after each test
// and Reset does so between table rows.
std::string g_Log;
// Joins all pieces into one string, so a message printed in parts can still be found whole. Tests
// clear it before the call they examine.
void Hook(const char* text) { g_Log += text; }

// The object indexes, equal to the order in which SetUp loads the two objects.
enum : int32_t { kPlayer, kPlain };

// A session that reports what a test queues, answers what it is told and
// counts the frames it is told about.
struct SessionDouble : RollbackSession {
    // Events waiting for the next poll, passed on in the order they were added.
    std::vector<RollbackEvent> queue;
    // confirmed is reported as it stands, a syncAnswer other than 0 refuses a room change, and
    // advances counts the simulated frames the session was told about.
    int32_t confirmed = -1, syncAnswer = 0, advances = 0;
    int rollbackActive = -1;  // 0 or 1: set at the next poll
    // Hands the queued events to the callbacks the game registered, the way a live session would
    // when polled.
    int32_t Idle() override {
        // Set before the events go out, so their handlers already see it. At -1 the switch is left
        // as the game set it.
        if (rollbackActive >= 0) Run_SetRollbackActive(rollbackActive == 1);
        std::vector<RollbackEvent> events;
        // Emptied before the first event is delivered, so each goes out once. An event queued by a
        // handler waits for the next poll and does not disturb the loop.
        events.swap(queue);
        for (const RollbackEvent& e : events) Rollback_GetCallbacks()->OnEvent(&e);
        return 0;
    }
    // Accepts any player; each is given handle 0.
    int32_t AddPlayer(const RollbackPlayer&, int32_t* handle) override {
        *handle = 0;
        return 0;
    }
    int32_t AddLocalInput(int32_t, const uint8_t*, int32_t) override { return 0; }
    // Answers as if no player held a key: all input bytes and the flags are 0.
    int32_t SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* flags) override {
        std::fill(bytes, bytes + length, 0);
        *flags = 0;
        return 0;
    }
    // Counted and nothing more: the double neither saves nor repeats frames.
    int32_t AdvanceFrame() override {
        ++advances;
        return 0;
    }
    // 0 lets a room change go ahead; a test sets another value to refuse it.
    int32_t SyncOnFrame(int32_t) override { return syncAnswer; }
    int32_t StartGame() override { return 0; }
    int32_t SendChat(const char*, int32_t) override { return 0; }
    int32_t SetPreferences(const uint8_t*, int32_t) override { return 0; }
    int32_t GetConfirmedFrame() override { return confirmed; }
};

// Each test starts with a managed player object, an unmanaged one, an "Instances" layer, the
// twelve default keys and no game.
struct RollbackGameTest : objtest::World {
    void SetUp() override {
        objtest::World::SetUp();
        // Registers the script functions, which Call then looks up by name.
        Rollback_InitFunctions();
        g_Log.clear();
        m_savedHook = ConsoleOutputHook;
        ConsoleOutputHook = Hook;
        Console_SetSystemLog([](const char*) {});
        Pack::Object player;
        player.name = "o_rb_player";
        player.managed = true;
        // CodeA to CodeD are hooks 0 to 3 in m_hooks. Tests use hook 0 for the event that session
        // events run, hook 2 for Create and hook 3 for the step.
        player.events = {objtest::Event(EVENT_OTHER, 78, objtest::CodeA()),
                         objtest::Event(EVENT_OTHER, 77, objtest::CodeB()),
                         objtest::Event(EVENT_CREATE, 0, objtest::CodeC()),
                         objtest::Event(EVENT_STEP, 0, objtest::CodeD())};
        Pack::Object plain;
        plain.name = "o_plain";
        ASSERT_TRUE(LoadObjects({player, plain}));
        ObjectLists();
        // Players are created on a layer of this name unless another one is given.
        m_layer = CLayerManager::AddLayer(m_room, 0, "Instances");
        // Fixes the length of a frame, from which the wait of a time sync event is worked out.
        FrameClock_SetFPS(60);
        // Set directly and not through rollback_define_player, so tests start with the player
        // object already known.
        g_RollbackGame.playerObject = kPlayer;
        DefineDefaultKeys();
    }
    // The twelve default keys (other tests may have left another definition).
    static void DefineDefaultKeys() {
        // A definition is a struct of labels and codes, the same form a script would pass.
        CObjectBase* keys = Rollback_CreateStruct();
        const std::pair<const char*, double> defaults[] = {{"space", 32}, {"left", 37}, {"up", 38}, {"right", 39},
                                                           {"down", 40},  {"a", 65},    {"c", 67},  {"d", 68},
                                                           {"s", 83},     {"w", 87},    {"x", 88},  {"z", 90}};
        for (const auto& [label, key] : defaults) keys->SetVarReal(label, key, 0);
        // Calls the inner function, because rollback_define_input refuses once a game was created
        // and one test restores the keys at that point.
        Rollback_DefineInputs(keys);
    }
    void TearDown() override {
        // Ends the game and its session while the room and its layers still exist.
        Rollback_ResetGameState();
        Rollback_ClearInputTables();
        // Replaces the whole record, so fields that tests write directly, such as playerObject, go
        // back to their defaults.
        g_RollbackGame = RollbackGame{};
        // These globals lie outside the game record and would carry over into the next test: write
        // checks, collision settings, the seed and managed-object locks, the wait time and the
        // frame numbers.
        g_RollbackWriteChecks = 0;
        g_Collision.rollback = false;
        Collision_IncludeManaged();
        Rollback_SeedLocked = 0;
        g_ManagedObjectLock = 0;
        g_RollbackWaitUntil = 0;
        Run_SetFrameNumber(-1);
        Run_SetConfirmedFrame(-1);
        // Put back after the resets above, so that text they print still goes to g_Log.
        ConsoleOutputHook = m_savedHook;
        Console_SetSystemLog(nullptr);
        // The layers belong to the room, so they go before the base fixture ends.
        CLayerManager::RemoveAllLayers(m_room);
        objtest::World::TearDown();
    }

    // Runs a script function through the builtin table, with self passed as both self and other.
    // The result starts as undefined and stays so if the function sets nothing.
    static Value Call(const char* name, std::vector<Value> args = {}, CInstance* self = nullptr) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        Value result = Value::Undefined();
        g_BuiltinFunctions[id].m_function(result, self, self, static_cast<int>(args.size()), args.data());
        return result;
    }
    // Returns the text of the error the call raises, or an empty string if it raises none. The
    // arguments are moved into the call, so it is made once.
    static std::string ErrorOf(const char* name, std::vector<Value> args = {}, CInstance* self = nullptr) {
        return testbuiltins::ErrorOf([&] { Call(name, std::move(args), self); });
    }
    // Returns undefined for a null object as well as for a missing variable, so hooks may pass the
    // event's struct without checking it.
    static Value Member(CObjectBase* object, const char* name) {
        RValue* cell = object ? object->FindOwnVar(Variable_GetOrAddSlot(nullptr, name)) : nullptr;
        Value out = Value::Undefined();
        if (cell) RValue_Copy(&out, cell);
        return out;
    }
    static std::string Text(const Value& v) { return kit::Text(v); }
    // Replaces the game's session with a double the test keeps.
    SessionDouble* Double() {
        auto session = std::make_unique<SessionDouble>();
        // Taken before the move, as the holder owns the session afterwards. The pointer is good
        // until another session is installed or the game is reset.
        SessionDouble* raw = session.get();
        g_RollbackSessions->Install(std::move(session));
        return raw;
    }
    // Brings the state between two table rows back to where a game can be created, without ending
    // the test. The two globals are cleared by hand, as in TearDown.
    static void Reset() {
        Rollback_ResetGameState();
        g_RollbackWriteChecks = 0;
        Rollback_SeedLocked = 0;
    }

    ConsoleOutputHookFn m_savedHook = nullptr;
    // The layer on which tests place instances by hand.
    CLayer* m_layer = nullptr;
};

Value Str(const char* text) { return Value::String(text); }

// One number starts a sync test. A second argument of false asks for a real game: single player
// for one player, and refused here for more.
TEST_F(RollbackGameTest, CreateGameStartsTheSessionItsArgumentsName) {
    const struct {
        // The number of players and, where given, the sync test switch.
        std::vector<Value> args;
        bool wideInputs;  // 65 bits a player
        // Empty for a game that starts. The same field later tells whether a frame callback is
        // expected.
        const char* error;
        // An empty text is found in any log, so refused rows check nothing here.
        const char* log;
        // Shows how far a refused call got: the range check comes before the type is chosen and
        // leaves none, while the input size check comes after it.
        int32_t sessionType;
        bool rollbackActive;
    } cases[] = {
        {{1.0}, false, "", "Starting in local synctest mode, all events will fire twice.\n", ROLLBACK_SYNC_TEST, true},
        {{1.0, Value::Bool(false)}, false, "", "Starting in single player mode.\n", ROLLBACK_SINGLE_PLAYER, false},
        {{2.0, Value::Bool(false)}, false, "Multiplayer rollback is only supported in the lumenweb target.", "",
         ROLLBACK_MULTIPLAYER, false},
        {{5.0}, false, "rollback_create_game, number of players set to 5 but must be in the range 1 to 4.", "",
         ROLLBACK_NO_SESSION_TYPE, false},
        {{4.0}, true,
         "rollback_create_game: 4 players with inputs of 9 bytes each need more than the 30 bytes of one frame's "
         "input record.",
         "", ROLLBACK_SYNC_TEST, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Reset();
        g_Log.clear();
        if (c.wideInputs) {
            // 65 bits do not fit in 8 bytes, so each player needs 9. Four players need 36 bytes,
            // more than the 30 of the record.
            CObjectBase* wide = Rollback_CreateStruct();
            wide->SetVarReal("a", 65, 0);
            wide->SetVarReal("mx", 40960, 0);
            wide->SetVarReal("my", 40961, 0);
            Rollback_DefineInputs(wide);
        }
        EXPECT_EQ(ErrorOf("rollback_create_game", c.args), c.error);
        EXPECT_NE(g_Log.find(c.log), std::string::npos) << g_Log;
        EXPECT_EQ(g_RollbackGame.config.sessionType, c.sessionType);
        EXPECT_EQ(Run_IsRollbackActive(), c.rollbackActive);
        // A refused game counts as created too and locks the seed, so each row needs the Reset at
        // its start.
        EXPECT_TRUE(g_RollbackGame.created) << "created even when refused";
        EXPECT_TRUE(Rollback_SeedLocked);
        // The frame callback is what makes the game take over the frames, so it is installed for
        // the rows without an error and for no others.
        EXPECT_EQ(Run_GetFrameCallback() != nullptr, *c.error == '\0');
        // The wide definition would otherwise stay for the calls after it.
        if (c.wideInputs) DefineDefaultKeys();
    }
    // After creation the configuration is closed, apart from the same player object.
    EXPECT_EQ(ErrorOf("rollback_define_input", {Value::Undefined()}),
              "rollback_define_input must be called before rollback_create_game and rollback_join_game.");
    // The game of the last row was refused but counts as created. Naming the same player object
    // again passes and changes the layer; another object is an error.
    EXPECT_EQ(ErrorOf("rollback_define_player", {static_cast<double>(kPlayer), Str("Other")}), "");
    EXPECT_EQ(g_RollbackGame.playerLayer, "Other");
    EXPECT_EQ(ErrorOf("rollback_define_player", {static_cast<double>(kPlain)}),
              "rollback_define_player must be called before rollback_create_game and rollback_join_game.");
    EXPECT_EQ(ErrorOf("rollback_use_manual_start"),
              "rollback_use_manual_start must be called before rollback_create_game and rollback_join_game.");
}

// Only a struct defines inputs: an instance (whose variables would read as
// labels) is passed over, and the definition stays.
TEST_F(RollbackGameTest, OnlyAnUnmanagedInstanceCreatingTheGameIsWarnedAbout) {
    // Kept whole with its newline, as it is searched for in the complete log.
    const std::string warning = "Warning: Function rollback_create_game is called from an unmanaged instance.\n";
    const struct {
        const char* what;
        // The caller as the function sees it. A struct's method passes the struct here, so self is
        // not in each case an instance.
        CInstance* self;
        bool warned;
    } rows[] = {
        {"an unmanaged instance", Create(kPlain), true},
        {"a managed instance", Create(kPlayer), false},
        {"a struct's method", reinterpret_cast<CInstance*>(Rollback_CreateStruct()), false},
        {"no self", nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Reset();
        g_Log.clear();
        // A single-player game starts without an error in all four rows; the warning does not stop
        // it.
        EXPECT_EQ(ErrorOf("rollback_create_game", {1.0, Value::Bool(false)}, row.self), "");
        EXPECT_EQ(g_Log.find(warning) != std::string::npos, row.warned) << g_Log;
    }
}

TEST_F(RollbackGameTest, InputDefinitionsTakeOnlyStructs) {
    CInstance* other = m_room->CreateInstanceOnLayer(m_layer, kPlain, 0, 0);
    // With this variable the instance looks like a definition with the one label jump. If it were
    // taken, the count below would be 1 and not 12.
    reinterpret_cast<CObjectBase*>(other)->SetVarReal("jump", 32, 0);
    RValue raw{};
    raw.pObj = reinterpret_cast<CObjectBase*>(other);
    // The same kind a struct value has, so the kind does not tell the two apart and the object
    // itself has to be examined.
    raw.kind = KIND_OBJECT;
    const Value instance = Value::Adopt(raw);
    const int32_t size = Rollback_GetInputSize();
    // Both functions pass the instance over without an error, so the unchanged size and count are
    // the proof that nothing was taken.
    EXPECT_EQ(ErrorOf("rollback_define_input", {instance}), "");
    EXPECT_EQ(ErrorOf("rollback_define_mock_input", {1.0, instance}), "");
    EXPECT_EQ(Rollback_GetInputSize(), size);
    EXPECT_EQ(Rollback_GetInputDefinition().size(), 12u);
}

TEST_F(RollbackGameTest, ASecondGameKeepsTheHolderAndReplacesItsSession) {
    Call("rollback_create_game", {1.0, Value::Bool(false)});
    // Both are kept as addresses to compare; the first session is not used again after the second
    // call.
    RollbackSessionHolder* holder = g_RollbackSessions.get();
    RollbackSession* first = holder->Session();
    // Allowed although a game exists. The holder stays, so code that keeps it goes on to the new
    // session.
    Call("rollback_create_game", {2.0});
    EXPECT_EQ(g_RollbackSessions.get(), holder);
    EXPECT_NE(holder->Session(), first);
    EXPECT_EQ(g_RollbackGame.config.sessionType, ROLLBACK_SYNC_TEST);
}

// Sends one event of each code through the double and checks the log line, the struct given to
// scripts and the change in the game record.
TEST_F(RollbackGameTest, EverySessionEventRunsTheRollbackEventWithItsDetails) {
    Call("rollback_create_game", {3.0});
    // Installed before the first poll, so the sync test the game created never starts it; the 1003
    // row does.
    SessionDouble* session = Double();
    struct Seen {
        // The event code and the member asked for, as they were while the event ran.
        int64_t id;
        Value member;
    };
    std::vector<Seen> seen;
    // The hook refers to this variable and the loop sets it per row, so one hook serves all rows.
    const char* member = "";
    m_hooks[0] = [&](CInstance*, CInstance*) {
        // Copied inside the hook, while the game's event fields describe this event.
        seen.push_back({g_RollbackGame.eventId, Member(g_RollbackGame.eventParam, member)});
    };
    CInstance* first = Create(kPlayer);  // an instance to run the event on
    // 1000 sets an entry already there; 1003 starts the animation of managed
    // instances afresh, frames still to be taken included.
    g_RollbackGame.playerMap[3] = 7;
    // Values other than 0, so that the restart of the animation can be seen.
    first->i_imageindex = 2.0f;
    first->i_pendingFrames = 3.0f;
    // Fills the start of the event's union with up to three numbers, whose meaning depends on the
    // code. For 1001 the numbers 1, 1, 4 are player, count and total, which gives the 25% in the
    // log.
    auto event = [](int32_t code, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
        RollbackEvent e;
        e.code = code;
        int32_t words[3] = {a, b, c};
        std::memcpy(&e.u, words, sizeof(words));
        return e;
    };
    RollbackEvent protocol = event(1011);
    // Text events keep their string inside the event itself, so it is copied in.
    std::strcpy(protocol.u.protocol.text, "v9");
    RollbackEvent ended = event(1012);
    std::strcpy(ended.u.ended.text, "bye");
    // From player 0 to -1, which stands for everyone.
    const RollbackEvent chat = Rollback_ChatEvent(0, -1, "hi");
    RollbackEvent prefs = event(1014);
    {
        PlayerPrefs encoded;
        const Value value(42.0);
        // Encoded by the same function the game uses, so the event carries bytes that the game can
        // decode to 42.
        ASSERT_TRUE(Rollback_SerializePrefs(&value, &encoded));
        prefs.u.prefs.player = 0;
        prefs.u.prefs.length = static_cast<int32_t>(encoded.length);
        std::memcpy(prefs.u.prefs.bytes, encoded.data, encoded.length);
    }
    const RollbackGame& g = g_RollbackGame;
    // The rows depend on their order, as the game record carries over: 1003 fills the player map
    // and starts the game, 1004 takes player 1 out of the map, and 1008 stops what 1003 started.
    const struct {
        RollbackEvent event;
        // The text the event logs, or empty where none is checked.
        const char* log;
        // Null where the struct is not checked; the loop then reads player_id and ignores the
        // result.
        const char* member;
        Value expected;  // the member's value in the event's struct
        // Asked after the event has been handled.
        std::function<bool()> state;
    } rows[] = {
        {event(1000, 3), "Connected to player 3.\n", "player_id", 3.0, [&] { return g.playerMap.at(3) == -1; }},
        {event(1001, 1, 1, 4), "Synchronizing with player 1, progress: 25%\n", "total", 4.0, [] { return true; }},
        {event(1002, 1), "Synchronized with player 1.\n", "player_id", 1.0, [] { return true; }},
        {event(1003), "Game is running! You are player 0.\n", nullptr, 0.0,
         [&] {
             // Both animation values being 0 shows that frames not yet taken are dropped along
             // with the current image.
             return g.running && g.playerMap.size() == 4 && Rollback_GetInputPlayers() == 3 &&
                    first->i_imageindex == 0.0f && first->i_pendingFrames == 0.0f;
         }},
        {event(1004, 1), "Disconnected from player 1.\n", "player_id", 1.0,
         [&] { return g.playerMap.count(1) == 0 && g.playerInfo.at(1).status == "DISCONNECTED"; }},
        {event(1005, 30), "", nullptr, 0.0,
         [&] {
             // 30 frames at 60 a second are half a second, 500000 microseconds. Time has passed
             // since the wait was set, so the rest can be no more than that; the lower limit
             // leaves 100000 for a slow run.
             const int64_t wait = g_RollbackWaitUntil - Timing_Time();
             return wait > 400000 && wait <= 500000;
         }},
        {event(1006, 2, 7), "Connection to player 2 interrupted, timeout: 7\n", "timeout", 7.0,
         [&] { return g.playerInfo.at(2).status == "INTERRUPTED"; }},
        {event(1007, 2), "Connection to player 2 resumed.\n", "player_id", 2.0,
         [&] { return g.playerInfo.at(2).status == "RESUMED"; }},
        {event(1008), "Game is full!\n", nullptr, 0.0, [&] { return g.leaveRequested && !g.running; }},
        {event(1009, 1, 2, -1), "Server says you are player 1 of total 2 players.\n", "num_players", 2.0,
         [&] { return g.localPlayer == 1 && g.connected && !g.lateJoin; }},
        {event(1010), "Client version unsupported\n", nullptr, 0.0, [] { return true; }},
        {protocol, "Unsupported protocol version. Error: v9\n", nullptr, 0.0, [] { return true; }},
        {ended, "The game has ended. Error: bye\n", nullptr, 0.0, [] { return g_RollbackWriteChecks == 0; }},
        {chat, "Received chat message from player 0 to everyone: \"hi\".\n", "to", -1.0, [] { return true; }},
        {prefs, "Preferences set for player 0.\n", "preferences", 42.0,
         [&] { return g.receivedPrefs.at(0).present == 1; }},
        {event(1015), "Latency too high, not allowed to join game.\n", nullptr, 0.0, [] { return true; }},
        {event(1016, 2), "Player 2 joined the game.\n", nullptr, 0.0, [&] { return g.playerMap.at(2) >= 100000; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event.code);
        seen.clear();
        g_Log.clear();
        member = row.member ? row.member : "player_id";
        session->queue.push_back(row.event);
        // One poll delivers the row's event and runs the handlers before it returns.
        g_RollbackSessions->Idle();
        EXPECT_NE(g_Log.find(row.log), std::string::npos) << g_Log;
        EXPECT_TRUE(row.state());
        // Starting the game and waiting for slower peers are handled inside, with no event for
        // scripts.
        const bool runsEvent = row.event.code != 1003 && row.event.code != 1005;
        // The event runs on every player instance (1016 makes one more).
        ASSERT_EQ(seen.size(), runsEvent ? InstancesOf(kPlayer).size() : 0u);
        // The rows without an event have no entry in seen to look at.
        if (!runsEvent) continue;
        EXPECT_EQ(seen[0].id, row.event.code);
        if (row.member) { EXPECT_EQ(RValue_ToReal(&seen[0].member), row.expected.val) << row.member; }
    }
}

// An assignment is a peer's numbers: one outside 1..4 players, or a local
// player outside them, is logged and leaves the game, nothing taken.
TEST_F(RollbackGameTest, AnAssignmentOutOfRangeIsRefused) {
    Call("rollback_create_game", {2.0});
    // The first poll starts the sync test with two players, giving the state that the refusals
    // must leave alone.
    g_RollbackSessions->Idle();
    ASSERT_EQ(Rollback_GetInputPlayers(), 2);
    int ran = 0;
    m_hooks[0] = [&](CInstance*, CInstance*) { ++ran; };
    Create(kPlayer);
    // Far too many players, none, one above the limit of 4, a local player below 0, and player 2
    // of 2, just past the last valid number 1.
    const struct {
        int32_t player, players;
    } rows[] = {{0, 100000}, {0, 0}, {0, 5}, {-1, 2}, {2, 2}};
    for (const auto& row : rows) {
        // Puts both numbers in one label: player 2 of 2 shows as 2000002.
        SCOPED_TRACE(row.player * 1000000 + row.players);
        // Cleared in each round, so that the request seen below comes from this row.
        g_RollbackGame.leaveRequested = false;
        g_Log.clear();
        RollbackEvent assigned;
        assigned.code = 1009;
        assigned.u.assigned = {row.player, row.players, -1};
        // Passed to the handler directly, as no session is needed to bring it.
        Rollback_OnEvent(&assigned);
        EXPECT_NE(g_Log.find("Player " + std::to_string(row.player) + " of " + std::to_string(row.players) +
                             " players is out of range, leaving the game.\n"),
                  std::string::npos)
            << g_Log;
        EXPECT_TRUE(g_RollbackGame.leaveRequested);
        // The players, the local player and the input tables keep what the sync test set, and no
        // event runs for scripts.
        EXPECT_EQ(g_RollbackGame.players, 2);
        EXPECT_EQ(g_RollbackGame.localPlayer, 0);
        EXPECT_FALSE(g_RollbackGame.connected);
        EXPECT_EQ(Rollback_GetInputPlayers(), 2);
        EXPECT_EQ(ran, 0);
    }
}

// Follows the frame count through three frames that pass, one whose room change is refused and one
// in which a script leaves.
TEST_F(RollbackGameTest, SimulatedFramesAreCountedAndConfirmedByTheSession) {
    Call("rollback_create_game", {1.0, Value::Bool(false)});
    SessionDouble* session = Double();
    // Ahead of the three frames run below, so the confirmed frame can only have come from the
    // session and not from the frame count.
    session->confirmed = 7;
    RollbackEvent running;
    // The event that sets the game running, which a double does not send by itself.
    running.code = 1003;
    session->queue.push_back(running);
    g_RollbackSessions->Idle();
    ASSERT_TRUE(g_RollbackGame.running);
    int steps = 0;
    // Runs once per player instance and step, and there is one such instance.
    m_hooks[3] = [&](CInstance*, CInstance*) { ++steps; };
    Create(kPlayer);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Rollback_SimulateFrame());
    EXPECT_EQ(g_RollbackGame.currentFrame, 3);
    EXPECT_EQ(Run_GetFrameNumber(), 3);
    EXPECT_EQ(Run_GetConfirmedFrame(), 7);
    EXPECT_EQ(session->advances, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(Run_IsRollbackActive()) << "a single-player game destroys managed instances at once";
    // A room change the session refuses: logged, cancelled, the frame not counted.
    session->syncAnswer = 11;
    // A step asks for another room by setting NewRoom; -1 means that none is asked for.
    m_hooks[3] = [&](CInstance*, CInstance*) { NewRoom = 5; };
    g_Log.clear();
    // A frame that is not counted returns false. The count stays at 3, so the same frame is run
    // again later.
    EXPECT_FALSE(Rollback_SimulateFrame());
    EXPECT_EQ(NewRoom, -1);
    EXPECT_EQ(g_RollbackGame.currentFrame, 3);
    EXPECT_NE(g_Log.find("Failed sync_on_frame: 3, skip changing rooms to 5 and rerun the frame.\n"),
              std::string::npos);
    // A script leaving during the step: not counted, the session not advanced.
    m_hooks[3] = [&](CInstance*, CInstance*) { Call("rollback_leave_game"); };
    EXPECT_FALSE(Rollback_SimulateFrame());
    // Still 3: neither the refused frame nor the one with the leave was passed on to the session.
    EXPECT_EQ(session->advances, 3);
    EXPECT_TRUE(g_RollbackGame.leaveRequested);
}

// A managed instance holding an asset reference keeps it through the sync
// test's save, load and second run, and both runs agree.
TEST_F(RollbackGameTest, TheSyncTestKeepsAssetReferencesOfManagedInstances) {
    // Without a second argument this is the sync test, which runs each frame, loads the saved
    // state and runs the frame again.
    Call("rollback_create_game", {1.0});
    g_RollbackSessions->Idle();
    ASSERT_TRUE(g_RollbackGame.running);
    CInstance* player = Create(kPlayer);
    CObjectBase* object = reinterpret_cast<CObjectBase*>(player);
    Value sprite = Value::Undefined();
    // Built by setting the kind and the bits directly, as the reference needs no sprite to exist.
    sprite.kind = KIND_REF;
    sprite.v64 = RefType_Encode(REFTYPE_SPRITE, static_cast<uint32_t>(player->i_id));  // an index like its id
    object->SetVarValue("look", &sprite, 0);
    // The step moves the instance while it holds the sprite.
    m_hooks[3] = [&](CInstance* self, CInstance*) {
        const Value look = Member(reinterpret_cast<CObjectBase*>(self), "look");
        // The move depends on the reference, so a run in which it was lost would leave a different
        // position behind.
        if (look.Kind() == KIND_REF && look.v64 == sprite.v64) self->i_x += 1.0f;
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Rollback_SimulateFrame());
    // The real session is needed here, as it is the one that counts mismatches; the cast fails for
    // any other type.
    auto* session = dynamic_cast<SyncTestSession*>(g_RollbackSessions->Session());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->Mismatches(), 0);
    const Value look = Member(object, "look");
    EXPECT_EQ(look.Kind(), KIND_REF);
    EXPECT_EQ(look.v64, sprite.v64);
    // Three frames of one step each. The second run starts from the loaded state, so the first
    // run's move does not add up to 6.
    EXPECT_EQ(player->i_x, 3.0f);
}

// A saved game queued during a rollback game is not applied under it: the
// first normal frame after the reset applies it.
TEST_F(RollbackGameTest, AQueuedGameLoadWaitsForTheFirstNormalFrame) {
    // The collector's step is left out: these rooms hold their instances
    // behind the collector's back.
    const bool automatic = g_GCCollect.m_automatic;
    // The old setting is kept above and put back at the end of the test.
    g_GCCollect.m_automatic = false;
    Call("rollback_create_game", {1.0, Value::Bool(false)});
    // The failure line is used as a marker: it appears at the moment the queued load is tried.
    const int32_t buffer = Buffer_Create(4, BUFFER_FIXED, 1);  // no saved game: its load fails with a line
    ASSERT_TRUE(Run_QueueLoadBuffer(buffer));
    const std::string failed = "WARNING: Game load failed, buffer " + std::to_string(buffer);
    g_Log.clear();
    // The frames of the game go through its callback. Two of them leave the load queued.
    for (int i = 0; i < 2; ++i) Rollback_FrameCallback(Run_GetFrameCallbackContext());
    EXPECT_EQ(g_Log.find(failed), std::string::npos) << g_Log;
    // This is a request; the next callback carries it out and removes itself, without trying the
    // load either.
    Call("rollback_leave_game");
    Rollback_FrameCallback(Run_GetFrameCallbackContext());  // the reset
    ASSERT_EQ(Run_GetFrameCallback(), nullptr);
    EXPECT_EQ(g_Log.find(failed), std::string::npos) << g_Log;
    // With no callback installed, this is a normal frame.
    DoAStep();
    EXPECT_NE(g_Log.find(failed), std::string::npos) << g_Log;
    // Clears any queued load before the buffer it names is deleted.
    Run_ClearPendingLoad();
    Buffer_Delete(buffer);
    g_GCCollect.m_automatic = automatic;
}

// Looks at the destroy inside whole simulated frames: one frame makes it, and the next brings the
// session's confirmed frame to it.
TEST_F(RollbackGameTest, ManagedInstancesDestroyedInAStepWaitForTheirFrameToBeConfirmed) {
    Call("rollback_create_game", {1.0, Value::Bool(false)});
    SessionDouble* session = Double();
    RollbackEvent running;
    running.code = 1003;
    session->queue.push_back(running);
    g_RollbackSessions->Idle();
    // Without rollback the instance is destroyed at once. With it, a confirmed frame equal to the
    // destroy's own is too early, and five frames later is enough.
    const struct {
        int active;
        int32_t confirmedAfter;  // the double's confirmed frame after the frame
        bool goneAtOnce, goneOnceConfirmed;
    } cases[] = {{0, -1, true, true}, {1, 0, false, false}, {1, 5, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active * 100 + c.confirmedAfter);
        // Handed over by the next poll and set again at each later one, so it holds for the whole
        // round.
        session->rollbackActive = c.active;
        g_RollbackSessions->Idle();
        CInstance* victim = Create(kPlayer);
        const int32_t id = victim->i_id;
        m_hooks[3] = [&](CInstance* self, CInstance*) {
            // Compares with the victim, as the step runs on each player instance.
            if (self == victim) Instance_Destroy(self, true, false);
        };
        // The frame the destroy will belong to, read before the simulation counts it.
        const int64_t frame = g_RollbackGame.currentFrame;
        session->confirmed = static_cast<int32_t>(frame);  // this frame is not confirmed yet
        ASSERT_TRUE(Rollback_SimulateFrame());
        // The flags are read before RemoveDeadInstances, while the victim is still in the room.
        EXPECT_EQ((victim->m_Instflags & INSTANCE_DESTROYED) != 0, c.goneAtOnce);
        EXPECT_EQ((victim->m_Instflags & INSTANCE_DESTROY_PENDING) != 0, !c.goneAtOnce);
        // The second frame must not destroy again, and by then the pointer may no longer be good.
        m_hooks[3] = nullptr;
        // Relative to the destroy's frame. If that was frame 4, the second row confirms 4, which
        // is not past it, and the third confirms 9.
        session->confirmed = static_cast<int32_t>(frame) + c.confirmedAfter;
        ASSERT_TRUE(Rollback_SimulateFrame());
        m_room->RemoveDeadInstances();
        EXPECT_EQ(Instance_FindById(id) == nullptr, c.goneOnceConfirmed);
        // The second row leaves its instance pending. Finishing it here keeps it out of the next
        // round.
        if (CInstance* left = Instance_FindById(id)) Instance_Destroy(left, true, true);
        m_room->RemoveDeadInstances(true);
    }
}

// While the lock is held, writing to, creating, changing or destroying a managed object is an
// error that names the reason, and unmanaged objects go on as usual.
TEST_F(RollbackGameTest, ManagedInstancesRefuseChangesWhileTheLockIsHeld) {
    g_RollbackWriteChecks = 1;
    // Both are made while the lock is still off, since creating a managed one is itself refused
    // under it.
    CInstance* managed = Create(kPlayer);
    CInstance* plain = Create(kPlain);
    const int32_t slot = Variable_GetOrAddSlot(nullptr, "mValue");
    const Value one(1.0);
    const char* reason = "Managed object can't be changed during the draw event";
    const struct {
        const char* what;
        // Gets the instance to act on; the create row uses just its object index.
        std::function<void(CInstance*)> action;
        const char* managedError;  // "%s" takes the reason
    } rows[] = {
        {"write", [&](CInstance* i) { Variable_SetValueDirect(reinterpret_cast<CObjectBase*>(i), slot, ARRAY_INDEX_WHOLE, &one); },
         "Writing to variable 'mValue' in managed object 'o_rb_player' which is read-only. %s"},
        {"create", [&](CInstance* i) { m_room->CreateInstanceOnLayer(m_layer, i->i_objectindex, 0, 0); },
         "Unable to create managed object during draw or destroy event and before the rollback start event. %s"},
        {"change",
         [&](CInstance* i) {
             // Goes through the script function, as the check is looked for at that level.
             Value result = Value::Undefined();
             Value args[2] = {Value(static_cast<double>(kPlain)), Value::Bool(false)};
             F_InstanceChange(result, i, i, 2, args);
         },
         "Unable to change managed object: %s"},
        {"destroy", [&](CInstance* i) { Instance_Destroy(i, true, false); },
         "Unable to destroy managed object during draw or destroy event and before the rollback start event."},
    };
    g_ManagedObjectLock = 1;
    // The reason is text kept next to the lock, and three of the four messages repeat it.
    std::snprintf(g_ManagedObjectLockReason, sizeof(g_ManagedObjectLockReason), "%s", reason);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        char expected[512];
        // The destroy message has no place for the reason, and snprintf ignores an argument it has
        // no use for.
        std::snprintf(expected, sizeof(expected), row.managedError, reason);
        EXPECT_EQ(testbuiltins::ErrorOf([&] { row.action(managed); }), expected);
        // A new instance for each row, because the change and destroy rows use theirs up.
        EXPECT_EQ(testbuiltins::ErrorOf([&] { row.action(Create(kPlain)); }), "") << "unmanaged instances are free";
    }
    // The instance's object decides, not the flag it was made with.
    for (const auto* row : {&rows[2], &rows[3]}) {
        // Repeats the change and destroy rows on instances whose object was swapped after they
        // were made.
        SCOPED_TRACE(std::string("changed, ") + row->what);
        // Lifted so that the two instances can be made and changed, and set again before the
        // actions run.
        g_ManagedObjectLock = 0;
        CInstance* became = Create(kPlain);
        Command_ChangeInstance(became, kPlayer, false);
        CInstance* left = Create(kPlayer);
        Command_ChangeInstance(left, kPlain, false);
        g_ManagedObjectLock = 1;
        char expected[512];
        std::snprintf(expected, sizeof(expected), row->managedError, reason);
        EXPECT_EQ(testbuiltins::ErrorOf([&] { row->action(became); }), expected);
        EXPECT_EQ(testbuiltins::ErrorOf([&] { row->action(left); }), "");
    }
    EXPECT_EQ(managed->i_objectindex, kPlayer);
    // After all the refused actions the first instance has its object, is alive and never received
    // mValue.
    EXPECT_FALSE(managed->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_EQ(Member(reinterpret_cast<CObjectBase*>(managed), "mValue").Kind(), KIND_UNDEFINED);
    // Unlocked: writes go through, but a reference to an unmanaged instance
    // may not be stored in a managed one.
    g_ManagedObjectLock = 0;
    Value toPlain = Value::Undefined(), toManaged = Value::Undefined();
    // Raw references: the upper 32 bits carry the type and the lower 32 the instance id.
    toPlain.kind = toManaged.kind = KIND_REF;
    toPlain.v64 = (static_cast<int64_t>(0x04000001) << 32) | plain->i_id;
    toManaged.v64 = (static_cast<int64_t>(0x04000001) << 32) | managed->i_id;
    CObjectBase* object = reinterpret_cast<CObjectBase*>(managed);
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Variable_SetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &toPlain); }),
              "Writing reference to unmanaged object 'o_plain' to variable 'mValue' in managed object 'o_rb_player'.");
    // The same kind of reference to a managed instance is accepted, so the refusal depends on what
    // it points to.
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Variable_SetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &toManaged); }), "");
    Value sprite = toPlain;  // an asset whose index is the unmanaged instance's id
    sprite.v64 = RefType_Encode(REFTYPE_SPRITE, static_cast<uint32_t>(plain->i_id));
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Variable_SetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &sprite); }), "");
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Variable_SetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &one); }), "");
    // The last write is the one that stays, which shows that the refused one did not block the
    // variable.
    EXPECT_EQ(Member(object, "mValue").val, 1.0);
}

// Preferences over 800 encoded bytes are refused before they replace anything, both before and
// during a game.
TEST_F(RollbackGameTest, PreferencesTravelThroughTheSessionAndOversizeOnesAreRefused) {
    // 900 characters are over the limit by themselves, whatever the encoding adds.
    const std::string big(900, 'p');
    EXPECT_EQ(ErrorOf("rollback_use_player_prefs", {Str(big.c_str())}),
              "rollback_use_player_prefs: the preferences encode to more than 800 bytes.");
    // The refused call does not switch preferences on, so reading them is still an error in the
    // next check.
    EXPECT_FALSE(g_RollbackGame.config.playerPrefs);
    EXPECT_EQ(ErrorOf("rollback_get_player_prefs"),
              "rollback_use_player_prefs must be called before rollback_get_player_prefs.");
    EXPECT_EQ(ErrorOf("rollback_use_player_prefs", {Str("red")}), "");
    EXPECT_EQ(Text(Call("rollback_get_player_prefs", {0.0})), "") << "nothing received yet";
    Create(kPlain);
    Call("rollback_create_game", {1.0, Value::Bool(false)});
    // The single-player session takes the default preferences at once.
    EXPECT_EQ(Text(Call("rollback_get_player_prefs", {0.0})), "red");
    // A game of one player has only player 0; asking for player 1 gives undefined and no error.
    EXPECT_EQ(Call("rollback_get_player_prefs", {1.0}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(ErrorOf("rollback_set_player_prefs", {Str(big.c_str())}),
              "rollback_set_player_prefs: the preferences encode to more than 800 bytes.");
    // The refused value left the earlier one in place.
    EXPECT_EQ(Text(Call("rollback_get_player_prefs", {0.0})), "red");
    EXPECT_EQ(ErrorOf("rollback_set_player_prefs", {Str("blue")}), "");
    EXPECT_EQ(Text(Call("rollback_get_player_prefs", {0.0})), "blue");
}

// Checks what a started game tells about its players, then the instances made for them.
TEST_F(RollbackGameTest, PlayersGetInformationAndManagedInstances) {
    EXPECT_EQ(ErrorOf("rollback_get_info", {0.0}),
              "Do not read player info before the game has started. Call to rollback_get_info().");
    Call("rollback_create_game", {3.0});
    g_RollbackSessions->Idle();  // the sync test starts at its first poll
    ASSERT_TRUE(g_RollbackGame.running);
    // The last of the players 0 to 2. It is a guest, while player 0 is the user.
    Value guest = Call("rollback_get_info", {2.0});
    EXPECT_EQ(Text(Member(guest.pObj, "player_type")), "Guest");
    Value first = Call("rollback_get_info", {0.0});
    EXPECT_EQ(Text(Member(first.pObj, "player_name")), "player 0");
    EXPECT_EQ(Text(Member(first.pObj, "player_type")), "User");
    EXPECT_EQ(Text(Member(first.pObj, "player_avatar_url")), "");
    EXPECT_EQ(ErrorOf("rollback_get_info", {3.0}), "Info player_id 3 is out of range.");
    // Without an argument the id is taken from the calling instance, and here there is none.
    EXPECT_EQ(ErrorOf("rollback_get_input", {}, nullptr),
              "Could not find player_id on this instance, you need to pass it in to rollback_get_input().");

    int created = 0;
    // Hook 2 is the Create event. Reading player_name in it shows that the player's variables are
    // set before Create runs.
    m_hooks[2] = [&](CInstance* self, CInstance*) {
        ++created;
        EXPECT_EQ(Text(Member(reinterpret_cast<CObjectBase*>(self), "player_name")),
                  "player " + std::to_string(created - 1));
    };
    Rollback_CreatePlayerObjects();
    EXPECT_EQ(created, 3);
    // The map leads from the player number to the id of the instance made for it.
    for (const auto& [player, id] : g_RollbackGame.playerMap) {
        CObjectBase* object = reinterpret_cast<CObjectBase*>(Instance_FindById(id));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Member(object, "player_id").val, player);
        // The local player is 0, so one instance out of three is marked as local.
        EXPECT_EQ(Member(object, "player_local").val, player == 0 ? 1.0 : 0.0);
        // rollback_get_input without an argument reads the instance's player_id.
        Value input = Call("rollback_get_input", {}, reinterpret_cast<CInstance*>(object));
        EXPECT_EQ(input.Kind(), KIND_OBJECT);
    }
    // Without the layer the players cannot be made; without a player object
    // only the log line is written.
    CLayerManager::RemoveAllLayers(m_room);
    EXPECT_EQ(testbuiltins::ErrorOf([] { Rollback_CreatePlayerObjects(); }),
              "Could not get the layer to create players. You should pass layer name to the rollback_define_player "
              "function or create Instances layer.");
    // Brought back, so that the next check fails to make players for want of an object and not of
    // a layer.
    m_layer = CLayerManager::AddLayer(m_room, 0, "Instances");
    // -1 means that no player object was defined.
    g_RollbackGame.playerObject = -1;
    g_Log.clear();
    Rollback_CreatePlayerObjects();
    // Still the three from before: neither the error nor the log line came with a new instance.
    EXPECT_EQ(created, 3);
    EXPECT_NE(g_Log.find("If player objects are created manually"), std::string::npos);
}

// A leave is carried out at the start of the next game frame, and afterwards the functions behave
// as they do without a game.
TEST_F(RollbackGameTest, ALeaveIsResetByTheNextFrameAndVariablesReadTheGame) {
    int32_t index = Variable_BuiltIn_Find("rollback_confirmed_frame");
    RValue out;
    RValue_SetUndefined(&out);
    // Builtin variables are read through their getter, here without an instance. With no game the
    // confirmed frame is -1.
    g_BuiltinVariables[index].m_getter(nullptr, ARRAY_INDEX_WHOLE, &out);
    EXPECT_EQ(out.v64, -1);
    index = Variable_BuiltIn_Find("rollback_api_server");
    g_BuiltinVariables[index].m_getter(nullptr, ARRAY_INDEX_WHOLE, &out);
    EXPECT_EQ(kit::Text(out), "https://" + g_RollbackApiHost);
    // The last read left a string in out, which has to be released by hand because a plain RValue
    // does not do it.
    RValue_Free(&out);
    // The .invalid domain is reserved and does not resolve, so no test can reach a server through
    // this host.
    EXPECT_NE(g_RollbackApiHost.find(".invalid"), std::string::npos);

    Call("rollback_leave_game");  // without a game: the request stands
    // Creating a game does not withdraw the earlier request, so the first frame below resets the
    // game.
    Call("rollback_create_game", {1.0, Value::Bool(false)});
    ASSERT_NE(Run_GetFrameCallback(), nullptr);
    g_Log.clear();
    Rollback_FrameCallback(Run_GetFrameCallbackContext());
    EXPECT_NE(g_Log.find("Resetting the game state\n"), std::string::npos);
    EXPECT_FALSE(g_RollbackGame.created);
    // With the callback gone, the frames that follow are normal ones again.
    EXPECT_EQ(Run_GetFrameCallback(), nullptr);
    EXPECT_EQ(g_RollbackSessions, nullptr);
    // With no session to ask, the function answers 0.
    EXPECT_EQ(Call("rollback_sync_on_frame").val, 0.0);
    const Value joined = Call("rollback_join_game");
    EXPECT_EQ(joined.Kind(), KIND_BOOL);
    // Joining closes the configuration in the same way as creating does.
    EXPECT_EQ(ErrorOf("rollback_use_late_join"),
              "rollback_use_late_join must be called before rollback_create_game and rollback_join_game.");
}

}  // namespace
