// The debug console in the running game: keys reach it only in a run
// started with -debug; there the backquote opens and closes it over a round,
// typed keys edit the input line, each command line leaves the stack, the
// globals and the history as it should and the save record with its own
// members only, the on-screen log keeps its pinned lines, and debug drawing
// skips a destroyed target.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

ZK_VARIABLE(debugConsole)
ZK_VARIABLE(mTextQueue)
ZK_VARIABLE(text)
ZK_BUILTIN_VARIABLE(keyboard_lastkey)
ZK_BUILTIN_VARIABLE(keyboard_lastchar)
ZK_FUNCTION(ds_list_find_value)

// test_console_key(key, char): a key press as the console's next step reads it.
ZK_SCRIPT(test_console_key) {
    fn.builtin(var::keyboard_lastkey) = fn.arg(0);
    fn.builtin(var::keyboard_lastchar) = fn.arg(1);
}

// test_console_input(text): the console's input line holds the text.
ZK_SCRIPT(test_console_input) {
    const zk::Value queue = zk::On(zk::global[var::debugConsole].Get())[var::mTextQueue];
    zk::On(fn.call(fun::ds_list_find_value, queue, 0.0))[var::text] = fn.arg(0);
}

using testsupport::GameHarness;
using zk::Value;

namespace {

constexpr double kBackspace = 8, kEnter = 13, kShift = 16, kBackquote = 192;
constexpr double kRed = 255, kWhite = 16777215;

std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }

struct Console {
    testsupport::TempDir dir{"zentrik_console"};
    GameHarness game;
    explicit Console(const char* options = "-debug -noaudio")
        : game({{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "GamePlayState 0"}}, options) {
        game.Frames(3);
    }
    // The save record holds only its own members: no key of a command's.
    bool Marked() {
        return static_cast<bool>(
            game.Call("variable_struct_exists", {game.Global("saveData"), Value::String("consoleEdited")}));
    }
    bool CharacterUnlocked(double index) {
        return static_cast<bool>(game.Call(
            "script_execute", {game.Call("asset_get_index", {Value::String("is_character_unlocked")}), Value(index)}));
    }
    std::string SaveFile() {
        std::ifstream file(dir / "save.dat");
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    Value Self() { return game.Global("debugConsole"); }
    Value Get(const char* name) { return game.Member(Self(), name); }
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    std::string TopType() {
        const Value top = game.Call("ds_list_find_value", {States(), Value(static_cast<double>(Depth() - 1))});
        return Text(game.Call("instanceof", {top}));
    }
    Value Line(int32_t i) { return game.Call("ds_list_find_value", {Get("mTextQueue"), Value(static_cast<double>(i))}); }
    std::string LineText(int32_t i) { return Text(game.Member(Line(i), "text")); }
    void Key(double key, const char* character) {
        game.Call("script_execute", {game.Call("asset_get_index", {Value::String("test_console_key")}), Value(key),
                                     Value::String(character)});
        game.Frames(1);
    }
    void Toggle() { Key(kBackquote, "`"); }
    void Submit(const char* line) {
        game.Call("script_execute",
                  {game.Call("asset_get_index", {Value::String("test_console_input")}), Value::String(line)});
        Key(kEnter, "\r");
    }
    bool Open() { return static_cast<bool>(Get("mActive")) && static_cast<bool>(game.Global("pause")); }
    // Calls a method of the console with the arguments.
    Value Method(const char* name, std::initializer_list<Value> args) {
        Value array = zk::NewArray();
        int32_t i = 0;
        for (const Value& a : args) zk::Store(array, i++, a);
        return game.Call("method_call", {Get(name), array});
    }
};

// Without -debug the backquote opens nothing and a typed line runs nothing:
// the shipped game's players cannot reach the commands.
TEST(HarnessConsole, KeysReachTheConsoleOnlyInARunStartedWithDebug) {
    const struct {
        const char* options;
        bool keys;
    } rows[] = {{"-noaudio", false}, {"-debug -noaudio", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        Console c(row.options);
        ASSERT_TRUE(c.game.Started()) << c.game.Error();
        const int32_t depth = c.Depth();
        const double tickets = c.game.Member(c.game.Global("saveData"), "tickets").Real();
        c.Toggle();
        EXPECT_EQ(c.Open(), row.keys);
        EXPECT_EQ(c.Depth(), depth + (row.keys ? 1 : 0));
        c.Key('u', "u");
        EXPECT_EQ(c.LineText(0), row.keys ? "u" : "");
        c.Submit("unlock 5");
        EXPECT_EQ(c.LineText(1), row.keys ? "unlock 5" : "");
        EXPECT_EQ(c.CharacterUnlocked(5), row.keys);
        EXPECT_FALSE(c.Marked());
        EXPECT_EQ(c.game.Member(c.game.Global("saveData"), "tickets").Real(), tickets);
    }
}

TEST(HarnessConsole, BackquoteOpensOverTheRoundAndTypedKeysEditTheInputLine) {
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    const int32_t depth = c.Depth();
    c.Toggle();
    EXPECT_TRUE(c.Open());
    EXPECT_EQ(c.Depth(), depth + 1);
    EXPECT_EQ(c.TopType(), "DebugConsoleState");
    EXPECT_EQ(c.LineText(0), "") << "the backquote is never typed";
    for (const char* ch : {"a", "b"}) c.Key(ch[0], ch);
    c.Key(kShift, "");
    c.Key(kBackspace, "");
    EXPECT_EQ(c.LineText(0), "a");
    c.Key(kBackspace, "");
    c.Key(kBackspace, "");
    EXPECT_EQ(c.LineText(0), "") << "backspace on an empty line";
    c.Submit("nosuchcommand x");
    EXPECT_TRUE(c.Open()) << "an unknown command does nothing";
    EXPECT_EQ(c.LineText(1), "nosuchcommand x");
    EXPECT_EQ(c.game.Member(c.Line(1), "alpha").Real(), 0.5);
    c.Toggle();
    EXPECT_FALSE(c.Open());
    EXPECT_EQ(c.Depth(), depth);
    c.Toggle();
    EXPECT_EQ(c.LineText(0), "nosuchcommand x") << "the last command is offered again";
    // Five lines in all: a sixth commit drops the oldest history line.
    for (const char* line : {"l1", "l2", "l3", "l4", "l5"}) c.Submit(line);
    EXPECT_EQ(c.LineText(4), "l2");
    EXPECT_EQ(c.LineText(1), "l5");
}

// A cloud wipe pops the top state when it ends: the backquote does nothing
// while one is on top (a console over it would be popped in its place and the
// next screen entered twice), and opens the console once the wipe is over.
TEST(HarnessConsole, BackquoteWaitsForTheWipe) {
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    const int32_t depth = c.Depth();
    ASSERT_TRUE(c.game.PushState("TransitOutState"));
    c.game.Frames(1);
    c.Toggle();
    EXPECT_FALSE(c.Open());
    EXPECT_EQ(c.TopType(), "TransitOutState");
    EXPECT_EQ(c.LineText(0), "") << "the refused backquote is consumed, never typed";
    c.game.Frames(25);  // out over, the wipe coming in
    EXPECT_EQ(c.TopType(), "TransitInState");
    c.Toggle();
    EXPECT_FALSE(c.Open());
    c.game.Frames(40);
    EXPECT_EQ(c.Depth(), depth) << "the wipe took itself off, nothing else";
    c.Toggle();
    EXPECT_TRUE(c.Open());
    EXPECT_EQ(c.TopType(), "DebugConsoleState");
}

// Each line typed into an open console: whether it stays open, the newest
// history line's text, colour and alpha, and what else it changed (never a
// key of its own in the save record).
TEST(HarnessConsole, CommandLinesLeaveTheGameAsTheySay) {
    struct Case {
        const char* line;
        bool open;
        const char* history;  // "" = the line itself, dimmed
        double colour;
    };
    const Case cases[] = {
        {"goto rm_nowhere", true, "*", kRed},
        {"tickets", true, "*", kRed},
        {"changestate NoSuchState", true, "*", kRed},
        {"unlock 0", true, "Character already unlocked", kRed},
        {"debugdraw", true, "", kWhite},
        {"bgindex 1", false, "", kWhite},
        {"hype", false, "", kWhite},
        {"localizetest", false, "", kWhite},
        {"changestate MenuState", false, "", kWhite},
    };
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    for (const Case& k : cases) {
        if (!c.Open()) c.Toggle();
        const int32_t depth = c.Depth();
        c.Submit(k.line);
        EXPECT_EQ(c.Open(), k.open) << k.line;
        const double colour = c.game.Member(c.Line(1), "color").Real();
        EXPECT_EQ(colour, k.colour) << k.line;
        if (std::string(k.history) == "")
            EXPECT_EQ(c.LineText(1), k.line);
        else if (std::string(k.history) != "*")
            EXPECT_EQ(c.LineText(1), k.history) << k.line;
        else
            EXPECT_FALSE(c.LineText(1).empty()) << k.line;
        EXPECT_FALSE(c.Marked()) << k.line;
        if (k.colour == kRed) {
            EXPECT_EQ(c.game.Member(c.Line(1), "alpha").Real(), 1.0) << k.line;
            EXPECT_EQ(c.TopType(), "DebugConsoleState") << k.line;
            EXPECT_EQ(c.Depth(), depth) << k.line << ": the console state back on top";
        }
    }
    EXPECT_TRUE(static_cast<bool>(c.Get("mDebugDraw")));
    EXPECT_EQ(c.TopType(), "MenuState");
    EXPECT_EQ(c.game.Count(obj::o_LocalizationTest.index), 1) << "the walk runs on after the commands that follow";
}

TEST(HarnessConsole, RestartGameLeavesOneFreshRound) {
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    c.game.PushState("PauseState");
    c.Toggle();
    ASSERT_EQ(c.Depth(), 3);
    c.Submit("restartgame");
    EXPECT_FALSE(c.Open());
    EXPECT_EQ(c.Depth(), 1);
    EXPECT_EQ(c.TopType(), "GamePlayState");
}

TEST(HarnessConsole, TicketsAddsSavesAndRestarts) {
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    const double before = c.game.Member(c.game.Global("saveData"), "tickets").Real();
    c.Toggle();
    c.Submit("tickets 50");
    c.game.Frames(5);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(c.dir.c_str()) / "save.dat"));
    EXPECT_EQ(c.game.Member(c.game.Global("saveData"), "tickets").Real(), before + 50);
    // The saved record holds its own members only.
    const std::string saved = c.SaveFile();
    EXPECT_EQ(saved.find("consoleEdited"), std::string::npos) << saved;
    EXPECT_FALSE(c.Marked());
}

// "clearsave" writes a new record, every member at its initial value, and
// restarts with it.
TEST(HarnessConsole, ClearSaveWritesARecordOfInitialValuesOnly) {
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    c.game.Call("variable_struct_set", {c.game.Global("saveData"), Value::String("tickets"), Value(77.0)});
    c.Toggle();
    c.Submit("clearsave");
    c.game.Frames(5);
    const std::string saved = c.SaveFile();
    const Value record = c.game.Call("json_parse", {Value::String(saved.c_str())});
    ASSERT_TRUE(static_cast<bool>(c.game.Call("is_struct", {record}))) << saved;
    EXPECT_EQ(c.game.Call("array_length", {c.game.Call("variable_struct_get_names", {record})}).Real(), 52) << saved;
    EXPECT_EQ(saved.find("consoleEdited"), std::string::npos) << saved;
    EXPECT_EQ(c.game.Member(record, "tickets").Real(), 10) << saved;
    EXPECT_EQ(c.game.Member(c.game.Global("saveData"), "tickets").Real(), 10);
    EXPECT_FALSE(c.Marked());
}

// LogToScreen: unpinned lines up to 20, pins first and in place.
TEST(HarnessConsole, ScreenLogKeepsPinsFirst) {
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    auto logs = [&] {
        std::string all;
        const int32_t n = c.game.Call("ds_list_size", {c.Get("mScreenLogs")}).Int();
        for (int32_t i = 0; i < n; ++i)
            all += (i ? "," : "") +
                   Text(c.game.Call("ds_list_find_value", {c.Get("mScreenLogs"), Value(static_cast<double>(i))}));
        return all;
    };
    struct Step {
        const char* text;
        const char* pin;  // nullptr: unpinned
        int repeat;
        const char* expected;  // the log after the step ("" = not checked)
    };
    const Step steps[] = {
        {"a", nullptr, 1, "a"},
        {"p", "P", 1, "p,a"},
        {"q", "Q", 1, "p,q,a"},
        {"p2", "P", 1, "p2,q,a"},
        {"x", nullptr, 17, ""},  // 20 lines: p2, q, a, 17 x
        {"y", nullptr, 1, ""},   // deletes "a" (index 2), appends
    };
    for (const Step& s : steps)
        for (int r = 0; r < s.repeat; ++r) {
            if (s.pin)
                c.Method("LogToScreen", {Value::String(s.text), Value::String(s.pin)});
            else
                c.Method("LogToScreen", {Value::String(s.text)});
            if (*s.expected) { EXPECT_EQ(logs(), s.expected) << s.text; }
        }
    EXPECT_EQ(logs().substr(0, 7), "p2,q,x,");
    EXPECT_EQ(logs().substr(logs().size() - 2), ",y");
    c.Method("ClearScreenLog", {});
    // A new pin into a log that then holds 11 lines drops the first unpinned one; 10 keep all.
    for (int i = 0; i < 9; ++i) c.Method("LogToScreen", {Value::String(("u" + std::to_string(i)).c_str())});
    c.Method("LogToScreen", {Value::String("r"), Value::String("R")});
    EXPECT_EQ(c.game.Call("ds_list_size", {c.Get("mScreenLogs")}).Int(), 10);
    c.Method("LogToScreen", {Value::String("s"), Value::String("S")});
    EXPECT_EQ(logs().substr(0, 8), "r,s,u1,u");
}

TEST(HarnessConsole, DebugDrawSkipsADestroyedTarget) {
    Console c;
    ASSERT_TRUE(c.game.Started()) << c.game.Error();
    const Value targets = c.Get("mDebugDrawObjs");
    ASSERT_GE(c.game.Call("ds_list_size", {targets}).Int(), 1) << "the camera registers itself";
    c.Toggle();
    c.Submit("debugdraw");
    c.Toggle();
    c.game.Frames(2);
    const Value camera = c.game.Call("ds_list_find_value", {targets, Value(0.0)});
    c.game.Call("instance_destroy", {camera});
    c.game.Frames(2);
    EXPECT_TRUE(c.game.Running());
    EXPECT_GE(c.game.Call("ds_list_size", {targets}).Int(), 1) << "a destroyed target stays listed";
}

}  // namespace
