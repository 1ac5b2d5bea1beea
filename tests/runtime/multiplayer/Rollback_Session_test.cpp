// Rollback sessions against a callbacks double that stands for the game: the
// single-player session's start gate, input buffer, preferences and confirmed
// frame; the holder without a session; the chat text's length; and the
// sync-test session's save, load, second simulation and comparison, and its
// failure paths.
#include "multiplayer/Rollback_Session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The game as a session sees it: a state word that every simulated frame
// mixes with the frame's inputs (plus a counter of its own when it is told
// to be nondeterministic), saved as four bytes.
struct GameDouble : RollbackCallbacks {
    // Must be set before AdvanceFrame runs, which calls through it without a check.
    // SyncTest::Start sets it; the single-player tests leave it null and never step the double
    // themselves.
    RollbackSession* session = nullptr;
    // Starts at one so that zero input still changes it: 1 * 31 + 0 is 31, while a state of 0
    // would stay 0.
    uint32_t state = 1;
    // Left out of the saved block on purpose: LoadState cannot rewind it, so a second run of the
    // same frame adds a larger number than the first.
    uint32_t leak = 0;
    bool nondeterministic = false;
    int32_t inputBytes = 0;
    std::vector<int32_t> events;
    std::vector<std::string> chats;
    int saves = 0, loads = 0, simulations = 0, logs = 0, compares = 0;
    // Counted from one, because the counters are raised before the comparison; the default 0
    // therefore matches no call.
    int failingSave = 0, throwingSimulation = 0;  // the numbers of the one that fails
    std::vector<std::vector<uint8_t>> inputsSeen;

    int32_t SaveState(uint8_t** block, int32_t* length, int32_t** ids, int32_t* idBytes) override {
        // The failing call is counted too, and returns before anything is allocated or any out
        // parameter is written.
        if (++saves == failingSave) return 0;
        *length = 4;
        *block = AllocBuffer(4);
        std::memcpy(*block, &state, 4);
        *idBytes = 4;
        *ids = reinterpret_cast<int32_t*>(AllocBuffer(4));
        **ids = 0;
        return 1;
    }
    int32_t LoadState(const uint8_t* block, int32_t, const int32_t*) override {
        ++loads;
        std::memcpy(&state, block, 4);
        return 1;
    }
    int32_t LogState(const char*, const uint8_t*, int32_t) override {
        ++logs;
        return 0;
    }
    int32_t CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override {
        ++compares;
        return 1;
    }
    // Pairs with FreeBuffer: both use the array form on uint8_t, so a change to one allocation
    // form needs the same change in the other.
    uint8_t* AllocBuffer(int32_t length) override { return new uint8_t[static_cast<size_t>(length)]; }
    void FreeBuffer(void* block) override { delete[] static_cast<uint8_t*>(block); }
    // One simulated frame, as the layer runs it.
    int32_t AdvanceFrame(int32_t) override {
        // Thrown before the inputs are read, so the failing run changes neither the state nor
        // inputsSeen, though it is counted.
        if (++simulations == throwingSimulation) throw std::runtime_error("an error in the step");
        std::vector<uint8_t> inputs(static_cast<size_t>(inputBytes));
        int32_t flags = -1;
        EXPECT_EQ(session->SynchronizeInput(inputs.data(), inputBytes, &flags), 0);
        EXPECT_EQ(flags, 0);
        inputsSeen.push_back(inputs);
        // The mix depends on byte order as well as values: from state 1, the bytes {5, 0} give 36
        // and then 1116, while {0, 5} give 31 and then 966.
        for (uint8_t b : inputs) state = state * 31u + b;
        if (nondeterministic) state += ++leak;
        // Kept last, since a sync-test session runs the frame again before Frame returns, entering
        // this method a second time; the first run's inputs and state must be complete by then.
        session->AdvanceFrame();
        return 1;
    }
    int32_t OnEvent(const RollbackEvent* event) override {
        events.push_back(event->code);
        // A text that fills the whole field has no terminating NUL, so the length is bounded by
        // the field size.
        if (event->code == 1013) chats.emplace_back(event->u.chat.text, strnlen(event->u.chat.text, kRollbackChatBytes));
        return 1;
    }
};

TEST(SinglePlayerSession, StartsOnceWhenNothingHoldsItBack) {
    const struct {
        bool manual, prefs;
        bool startFirst;           // StartGame before the second Idle
        bool prefsFirst;           // SetPreferences before StartGame
        // Compared only in the rows where startFirst is true.
        int32_t startCode;         // StartGame's answer
        std::vector<int32_t> events;
    } cases[] = {
        {false, false, false, false, 0, {1003}},
        {true, false, false, false, 0, {}},
        {true, false, true, false, 0, {1003}},
        {false, true, true, false, 11, {}},
        {false, true, true, true, 0, {1014, 1003}},
    };
    // The first Idle comes before preferences and StartGame, so a row that needs either must stay
    // silent there. The last row shows the order: accepted preferences raise 1014, and 1003
    // follows once.
    for (const auto& c : cases) {
        GameDouble game;
        SinglePlayerSession session(&game, c.manual, c.prefs);
        session.Idle();
        if (c.prefsFirst) {
            const uint8_t bytes[3] = {1, 2, 3};
            EXPECT_EQ(session.SetPreferences(bytes, 3), 0);
        }
        if (c.startFirst) { EXPECT_EQ(session.StartGame(), c.startCode); }
        session.Idle();
        // One more Idle than needed, to show that the start event is not repeated.
        session.Idle();
        EXPECT_EQ(game.events, c.events) << c.manual << c.prefs << c.startFirst << c.prefsFirst;
    }
}

TEST(SinglePlayerSession, InputsCombineWithinAFrameAndClearAfterIt) {
    GameDouble game;
    SinglePlayerSession session(&game, false, false);
    const uint8_t one = 0x01, two = 0x02;
    EXPECT_EQ(session.AddLocalInput(0, &one, 1), 6);  // not running yet
    EXPECT_EQ(session.GetConfirmedFrame(), -1);
    session.Idle();
    EXPECT_EQ(session.AddLocalInput(0, &one, 1), 0);
    EXPECT_EQ(session.AddLocalInput(0, &two, 1), 0);
    // Filled with 0xEE so that the zero expected in out[1] proves the call wrote the byte beyond
    // the given input.
    uint8_t out[2] = {0xEE, 0xEE};
    int32_t flags = -1;
    EXPECT_EQ(session.SynchronizeInput(out, 2, &flags), 0);
    // Both inputs survive: 0x01 and 0x02 give 0x03, where a plain overwrite would leave 0x02.
    EXPECT_EQ(out[0], 0x03);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(flags, 0);
    for (int i = 0; i < 3; ++i) session.AdvanceFrame();
    session.SynchronizeInput(out, 2, &flags);
    EXPECT_EQ(out[0], 0x00);
    // Frames count from zero and the value starts at -1, so three advances give 2.
    EXPECT_EQ(session.GetConfirmedFrame(), 2);
    // Longer input than the session's 30 bytes keeps to them.
    std::vector<uint8_t> wide(64, 0xFF), back(64, 0);
    EXPECT_EQ(session.AddLocalInput(0, wide.data(), 64), 0);
    session.SynchronizeInput(back.data(), 64, &flags);
    EXPECT_EQ(back[29], 0xFF);
    EXPECT_EQ(back[30], 0x00);
    int32_t handle = -1;
    EXPECT_EQ(session.AddPlayer(RollbackPlayer{0, 2}, &handle), 3);
    EXPECT_EQ(session.AddPlayer(RollbackPlayer{1, 1}, &handle), 0);
    EXPECT_EQ(handle, 0);
}

TEST(SinglePlayerSession, PreferencesOnlyBeforeTheStartAndUpTo800Bytes) {
    GameDouble game;
    SinglePlayerSession notRequired(&game, false, false);
    const std::vector<uint8_t> bytes(801, 7);
    EXPECT_EQ(notRequired.SetPreferences(bytes.data(), 10), 11);
    SinglePlayerSession session(&game, false, true);
    // One byte over the limit is refused without an event, and the refusal does not use up the
    // chance: 800 bytes are accepted next.
    EXPECT_EQ(session.SetPreferences(bytes.data(), 801), 14);
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ(session.SetPreferences(bytes.data(), 800), 0);
    EXPECT_EQ(session.StartGame(), 0);
    session.Idle();
    EXPECT_EQ(session.SetPreferences(bytes.data(), 10), 11);
    EXPECT_EQ(game.events, (std::vector<int32_t>{1014, 1003}));
}

TEST(RollbackSessionHolder, AnswersOneWithoutASessionAndReplacesItsSession) {
    RollbackSessionHolder holder;
    uint8_t byte = 0;
    int32_t handle = 0, flags = 0;
    const int32_t codes[] = {holder.Idle(),
                             holder.AddPlayer(RollbackPlayer{}, &handle),
                             holder.AddLocalInput(0, &byte, 1),
                             holder.SynchronizeInput(&byte, 1, &flags),
                             holder.AdvanceFrame(),
                             holder.SetFrameDelay(2),
                             holder.SetRandomInput(true),
                             holder.SyncOnFrame(0),
                             holder.StartGame(),
                             holder.SetPreferences(&byte, 1),
                             holder.SetPlayerPreferences(&byte, 1, 0),
                             holder.SetExtraNetworkLatency(5)};
    for (int32_t code : codes) EXPECT_EQ(code, 1);
    EXPECT_EQ(holder.GetConfirmedFrame(), -1);
    GameDouble game;
    holder.StartSinglePlayer(&game, false, false);
    RollbackSession* first = holder.Session();
    holder.StartSyncTest(&game, "zentrik", 2, 1, false, false);
    EXPECT_NE(holder.Session(), first);
    // Answers other than 1 show that the holder now passes calls on to a session.
    EXPECT_EQ(holder.SetFrameDelay(2), 5);  // the sync test has no frame delay
    EXPECT_EQ(holder.SyncOnFrame(0), 0);
}

TEST(RollbackChat, TextIsCutTo128Bytes) {
    // 127 leaves room for a NUL, 128 fills the field exactly, and 300 has to be cut.
    for (size_t length : {size_t{5}, size_t{127}, size_t{128}, size_t{300}}) {
        const std::string text(length, 'q');
        const RollbackEvent event = Rollback_ChatEvent(0, -1, text.c_str());
        EXPECT_EQ(event.code, 1013);
        EXPECT_EQ(event.u.chat.to, -1);
        EXPECT_EQ(strnlen(event.u.chat.text, kRollbackChatBytes), std::min<size_t>(length, 128));
    }
    GameDouble game;
    SinglePlayerSession session(&game, false, false);
    // No Idle is called here: the chat event reaches the game's OnEvent during SendChat, even
    // before the session has started.
    EXPECT_EQ(session.SendChat(std::string(200, 'z').c_str(), 1), 0);
    ASSERT_EQ(game.chats.size(), 1u);
    EXPECT_EQ(game.chats[0], std::string(128, 'z'));
}

struct SyncTest : ::testing::Test {
    GameDouble game;
    // Declared after game so that it is destroyed first, as it was given the game's address.
    std::unique_ptr<SyncTestSession> session;

    // May be called again within a test for a new session, but the game's state, counters and
    // recorded inputs carry over.
    void Start(int32_t players, int32_t inputSize) {
        session = std::make_unique<SyncTestSession>(&game, players, inputSize, false, false);
        game.session = session.get();
        game.inputBytes = players * inputSize;
        session->Idle();
    }
    // One displayed frame: local input, then the frame simulated.
    void Frame(uint8_t local) {
        // Only player 0 gets input here. A failed ASSERT leaves this helper alone, so the calling
        // test would carry on.
        ASSERT_EQ(session->AddLocalInput(0, &local, 1), 0);
        game.AdvanceFrame(0);
    }
};

TEST_F(SyncTest, EveryFrameIsSimulatedTwiceWithTheSameInputs) {
    Start(3, 1);
    for (uint8_t f = 0; f < 10; ++f) Frame(f);
    EXPECT_EQ(game.simulations, 20);
    EXPECT_EQ(game.loads, 10);
    EXPECT_EQ(game.logs, 0);
    EXPECT_EQ(game.compares, 0);
    EXPECT_EQ(session->Mismatches(), 0);
    ASSERT_EQ(game.inputsSeen.size(), 20u);
    bool randomChanged = false;
    // Entries i and i + 1 are the two runs of frame i / 2, whose first byte is the local input f.
    for (size_t i = 0; i < 20; i += 2) {
        EXPECT_EQ(game.inputsSeen[i], game.inputsSeen[i + 1]) << "frame " << i / 2;
        EXPECT_EQ(game.inputsSeen[i][0], i / 2);
        // Random bytes may repeat between neighbouring frames, so one change anywhere in the run
        // is enough.
        if (i > 0 && game.inputsSeen[i][1] != game.inputsSeen[i - 2][1]) randomChanged = true;
    }
    EXPECT_TRUE(randomChanged) << "players 1 and up get random input";
    // The second runs do not count as frames: 20 simulations still confirm frame 9.
    EXPECT_EQ(session->GetConfirmedFrame(), 9);
    int32_t handle = -1;
    EXPECT_EQ(session->AddPlayer(RollbackPlayer{1, 3}, &handle), 0);
    EXPECT_EQ(handle, 2);
    EXPECT_EQ(session->AddPlayer(RollbackPlayer{1, 4}, &handle), 3);
}

TEST_F(SyncTest, AMismatchLogsBothStatesAndComparesThem) {
    Start(1, 1);
    game.nondeterministic = true;
    for (uint8_t f = 0; f < 3; ++f) Frame(0);
    // In the first frame the leak makes the runs end at 31 + 1 = 32 and 31 + 2 = 33. Each of the
    // three frames logs two states and is compared once, and CompareStates answering 1 does not
    // cancel the mismatch.
    EXPECT_EQ(session->Mismatches(), 3);
    EXPECT_EQ(game.logs, 6);
    EXPECT_EQ(game.compares, 3);
}

// A frame whose state cannot be saved, or whose second run ends in an error,
// leaves no stale state behind: the next frame starts a fresh pair.
TEST_F(SyncTest, AFailedSaveOrAnErrorInTheSecondRunStartsAFreshPair) {
    Start(1, 1);
    Frame(1);
    game.failingSave = game.saves + 1;  // the next frame's first save
    Frame(2);
    Frame(3);
    Frame(4);
    EXPECT_EQ(session->Mismatches(), 0);
    uint32_t once = 1;  // the state of a game that ran each frame once
    // The expected value goes 1, 32, 994, 30817, 955331. Loading a state left from an earlier
    // frame would drop or repeat an input and miss this number.
    for (uint8_t b : {1, 2, 3, 4}) once = once * 31u + b;
    EXPECT_EQ(game.state, once);

    game.throwingSimulation = game.simulations + 2;  // the next frame's second run
    EXPECT_THROW(Frame(5), std::runtime_error);
    // Read after the throw, so that a load made by the broken frame is not counted towards the
    // next one.
    const int loads = game.loads;
    Frame(6);
    EXPECT_EQ(game.loads, loads + 1) << "simulated twice again";
    EXPECT_EQ(session->Mismatches(), 0);
}

TEST_F(SyncTest, TheSyncFrameAndTheNextAreNotSimulatedAgain) {
    Start(1, 1);
    Frame(0);
    Frame(0);
    session->SyncOnFrame(1);  // marks frame 2
    for (int f = 0; f < 4; ++f) Frame(0);
    // Frames 0, 1, 4 and 5 run twice, frames 2 and 3 once: 8 + 2 = 10.
    EXPECT_EQ(game.simulations, 6 * 2 - 2);
    // Without random input every player's bytes stay as given.
    Start(2, 1);
    session->SetRandomInput(false);
    Frame(5);
    // Only the last entry is looked at, because inputsSeen still holds the one-byte entries of the
    // first session.
    EXPECT_EQ(game.inputsSeen.back(), (std::vector<uint8_t>{5, 0}));
}

}  // namespace
