// The game-over tests' round state and helpers (see ModesTestSupport.h).
#include "game/modes/ModesTestSupport.h"

#include "widgets/Widgets.h"

#include <cmath>
#include <filesystem>
#include <regex>

// Puts a recording state at the bottom of the running game's state stack and drives game-over
// states above it. The script method OnEvent and the Round helpers meet in one list, Messages(),
// while Ids reads the game's bus log from logMark on. Start has to succeed before PushGameOver,
// which takes the buttons from the state on top.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(json_stringify)

ZK_DECLARE_SCRIPT(UIButton);
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

// 4210752 is 64 * 65536 + 64 * 256 + 64, so all three colour channels are 64 and their order does
// not matter.
ZK_METHOD(TestRoundState, OnDraw) { fn.call(zkc_Script_draw_fullscreen_quad, 4210752.0, 1.0); }
ZK_METHOD(TestRoundState, OnEvent) {
    const zk::Value parameters = zk::On(fn.arg(0))[var::parameters];
    const std::string payload =
        fn.call(fun::is_struct, parameters) ? modestest::Text(fn.call(fun::json_stringify, parameters)) : "-";
    modestest::Messages().push_back({zk::On(fn.arg(0))[var::evt].Get().Int(), payload});
}
ZK_CONSTRUCTOR(TestRoundState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnDraw, zkc_Method_TestRoundState_OnDraw},
                                               {var::OnEvent, zkc_Method_TestRoundState_OnEvent}});
    fn.self[var::mLeftButton] = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    fn.self[var::mRightButton] = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    fn.self[var::mJumpButton] = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    // The list is static and outlives a game, so messages from an earlier round in the same
    // process would otherwise reach LastPayload.
    modestest::Messages().clear();
}

// new GameOverState(...) with its seven arguments.
ZK_SCRIPT(modes_test_new_game_over) {
    fn.ret(zk::New(fn, zkc_Script_GameOverState_code, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3), fn.arg(4), fn.arg(5),
                   fn.arg(6)));
}

namespace modestest {

std::vector<Message>& Messages() {
    static std::vector<Message> messages;
    return messages;
}

// Later matches overwrite earlier ones: 61 "a", 63 "-", 61 "b" gives "b" for 61. An empty result
// means no message, while "-" means one without a struct.
std::string LastPayload(int32_t evt) {
    std::string out;
    for (const Message& m : Messages())
        if (m.evt == evt) out = m.payload;
    return out;
}

// Members are built in declaration order, so folder and save must stay declared above game, which
// is handed save's character pointer here.
Round::Round()
    : game({{"ZENTRIK_START_STATE", "TestRoundState"}, {"ZENTRIK_BUS_LOG", "1"}, {"ZENTRIK_SAVE_DIR", save.c_str()}},
           "-noaudio") {}

void Round::Clear() {
    Messages().clear();
    logMark = game.Log().size();
}

std::string Round::Ids() {
    static const std::regex line("bus: frame [0-9]+ event ([0-9]+) ");
    // The local copy keeps the text alive for the regex iterators, which point into it.
    const std::string log = game.Log();
    std::string out;
    for (std::sregex_iterator it(log.begin() + static_cast<std::ptrdiff_t>(logMark), log.end(), line), end; it != end;
         ++it)
        if ((*it)[1].str() != "84" && (*it)[1].str() != "26") out += (*it)[1].str() + " ";
    return out;
}

// Runs 2 to 32 frames. Comparing the whole stack text makes any further state on the stack count
// as not started.
bool Round::Start() {
    game.Frames(2);
    for (int32_t frames = 0; frames < 30 && Stack() != "TestRoundState "; ++frames) game.Frames(1);
    return Stack() == "TestRoundState ";
}

// Reads the file, not the live saveData. NaN equals nothing, itself included, so a missing member
// has to be tested with isnan.
double Round::Saved(const char* name) {
    std::ifstream in(save + "/save.dat", std::ios::binary);
    if (!in) return NAN;
    std::stringstream text;
    text << in.rdbuf();
    const Value record = game.Call("json_parse", {Value::String(text.str().c_str())});
    const Value member = game.Call("variable_struct_get", {record, Value::String(name)});
    return member.Kind() == KIND_UNDEFINED ? NAN : member.Real();
}

// A file that is already missing is no error.
void Round::RemoveSaved() { std::filesystem::remove(save + "/save.dat"); }

Value Round::PushGameOver(double score, double jumped, bool suddenDeath, double mode) {
    const Value round = Top();
    const Value state = Script(zkc_Script_modes_test_new_game_over,
                               {Value(score), Value(jumped), Value::Bool(suddenDeath), game.Member(round, "mLeftButton"),
                             game.Member(round, "mRightButton"), game.Member(round, "mJumpButton"), Value(mode)});
    Method(game, game.Global("gameStateManager"), "PushState", {state});
    return state;
}

// Names run from the bottom of the stack to the top, each followed by a space that comparisons
// must include.
std::string Round::Stack() {
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    std::string names;
    const int32_t n = game.Call("ds_list_size", {states}).Int();
    for (int32_t i = 0; i < n; ++i)
        names += Text(game.Call("instanceof", {game.Call("ds_list_find_value", {states, Value(i * 1.0)})})) + " ";
    return names;
}

Value Round::Top() {
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    const int32_t n = game.Call("ds_list_size", {states}).Int();
    return game.Call("ds_list_find_value", {states, Value(n - 1.0)});
}

void Round::Pop() { Method(game, game.Global("gameStateManager"), "PopState"); }

// Returns 0 when the list is already in. A result of 240 can also mean it never arrived, so the
// member itself tells the two apart.
int32_t Round::FramesUntilTweenedIn(const Value& state) {
    int32_t frames = 0;
    while (!static_cast<bool>(game.Member(state, "mIsElementsTweenedIn")) && frames < 240) {
        game.Frames(1);
        ++frames;
    }
    return frames;
}

}  // namespace modestest
