// What the settings tests share: the game started in the main menu with a
// save folder of its own and the bus logged, the state stack read by type,
// key steps, option lists read by label, and method calls by name.
#pragma once
#include "game/input/InputTestSupport.h"

#include "IO/IO_Touch.h"
#include "framework/Framework.h"

#include <memory>
#include <string>

namespace settingstest {

using inputtest::Method;
using inputtest::Text;
using testsupport::GameHarness;
using zk::Value;

constexpr double kBackspace = 8, kEnter = 13, kEscape = 27, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr double kScale = 3;  // window pixels per view unit

struct Game {
    testsupport::TempDir dir{"zentrik_settings"};
    std::unique_ptr<GameHarness> owned;
    GameHarness& game;
    // target: "desktop" for the desktop build's answers, else "".
    explicit Game(const char* target = "")
        : owned(new GameHarness({{"ZENTRIK_START_STATE", "MenuState"},
                                 {"ZENTRIK_SAVE_DIR", dir.c_str()},
                                 {"ZENTRIK_BUS_LOG", "1"},
                                 {"ZENTRIK_TARGET", target}},
                                "-noaudio")),
          game(*owned) {}
    // A game started elsewhere (its own settings).
    explicit Game(GameHarness& started) : game(started) {}
    bool Start() {
        if (!game.Started()) return false;
        game.Frames(3);
        return TopName() == "MenuState";
    }
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value State(int32_t at) { return game.Call("ds_list_find_value", {States(), Value(static_cast<double>(at))}); }
    Value Top() { return State(Depth() - 1); }
    std::string Name(const Value& state) { return Text(game.Call("instanceof", {state})); }
    std::string TopName() { return Name(Top()); }
    // The type names on the stack, bottom first.
    std::string Stack() {
        std::string names;
        for (int32_t i = 0; i < Depth(); ++i) names += (i ? "," : "") + Name(State(i));
        return names;
    }
    // One step with the keys held through it (released after it; a press
    // right after a release first lets a step pass with the keys up).
    void Step(std::initializer_list<double> keys = {}) {
        if (keysReleased && keys.size() > 0) game.Frames(1);
        for (double key : keys) game.Call("keyboard_key_press", {Value(key)});
        Touch_Poll();
        game.Frames(1);
        for (double key : keys) game.Call("keyboard_key_release", {Value(key)});
        keysReleased = keys.size() > 0;
    }
    bool keysReleased = false;
    Value Save(const char* field) { return game.Member(game.Global("saveData"), field); }
    void SetSave(const char* field, const Value& value) {
        game.Call("variable_struct_set", {game.Global("saveData"), Value::String(field), value});
    }
    // The list of a screen and its entries.
    Value Options(const Value& screen) { return game.Member(screen, "mOptions"); }
    int32_t Count(const Value& screen) {
        return game.Call("ds_list_size", {game.Member(Options(screen), "elements")}).Int();
    }
    Value Entry(const Value& screen, int32_t i) {
        return game.Call("ds_list_find_value", {game.Member(Options(screen), "elements"), Value(i * 1.0)});
    }
    std::string Label(const Value& screen, int32_t i) { return Text(game.Member(Entry(screen, i), "mText")); }
    // Every entry's label, joined by '|'.
    std::string Labels(const Value& screen) {
        std::string out;
        for (int32_t i = 0; i < Count(screen); ++i) out += (i ? "|" : "") + Label(screen, i);
        return out;
    }
    // Highlights entry i and chooses it in one step with the other keys.
    void Choose(const Value& screen, int32_t i, std::initializer_list<double> keys = {kSpace}) {
        Method(game, Options(screen), "SetOption", {Value(i * 1.0)});
        Step(keys);
    }
    // The main menu's settings entry, as the player chooses it.
    Value OpenSettings() {
        Method(game, Top(), "OpenSettings");
        return Top();
    }
    // The log written since `mark`.
    std::string Since(size_t mark) { return game.Log().substr(mark); }
    size_t Mark() { return game.Log().size(); }
};

}  // namespace settingstest
