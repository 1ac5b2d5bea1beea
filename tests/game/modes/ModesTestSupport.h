// What the game-over tests share: the real game started in the process on a
// test round (TestRoundState), a screen state that stands where the play
// state stands: it owns three on-screen buttons, paints a dark grey ground
// and records the bus messages it receives. The game-over state is pushed
// over it as the play state pushes it; the save folder is the test's own.
#pragma once
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/entities/EntitiesTestSupport.h"
#include "modes/Modes.h"
#include "support/TempDir.h"
#include "widgets/Widgets.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

ZK_DECLARE_SCRIPT(TestRoundState);

namespace modestest {

using entitiestest::Method;
using entitiestest::New;
using entitiestest::Script;
using entitiestest::Set;
using entitiestest::Text;
using testsupport::GameHarness;
using zk::Value;

// One message the test round received: its id and payload as JSON ("-"
// when it is no struct).
struct Message {
    int32_t evt;
    std::string payload;
};
std::vector<Message>& Messages();
// The payload of the last message of an id ("" when none came).
std::string LastPayload(int32_t evt);

// The game on a test round with a save folder of its own.
struct Round {
    testsupport::TempDir folder{"zentrik-modes"};
    std::string save = folder.String();
    GameHarness game;
    Round();
    size_t logMark = 0;
    // Forgets the messages so far.
    void Clear();
    // The ids posted on the bus since the last Clear, in order, from the bus
    // log (which also shows what a blocking state keeps from the round),
    // leaving out the save notices (84) and the highlight sounds (26): "61 63 ".
    std::string Ids();
    // Frames until the test round is the only state; false when it is not.
    bool Start();

    Value Save() { return game.Global("saveData"); }
    double SaveNumber(const char* name) { return game.Member(Save(), name).Real(); }
    void SetSave(const char* name, double v) { Set(game, Save(), name, Value(v)); }
    // The member of "save.dat" as written (NaN when the file or member is
    // missing).
    double Saved(const char* name);
    void RemoveSaved();
    // new GameOverState(score, jumped, suddenDeath, the round's buttons, mode),
    // pushed on the stack; returned.
    Value PushGameOver(double score, double jumped, bool suddenDeath, double mode);
    // The states on the stack by constructor name: "TestRoundState GameOverState ".
    std::string Stack();
    Value Top();
    void Pop();
    // Frames until the option list has slid in (at most 240); the frames run.
    int32_t FramesUntilTweenedIn(const Value& state);
};

}  // namespace modestest
