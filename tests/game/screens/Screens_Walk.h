// A walk through the game's screens in the running game: the state stack
// read by the states' names, keys pressed together in one step, the save
// record set, the log's lines counted and the resources the engine holds.
#pragma once
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace screenswalk {

using testsupport::GameHarness;
using zk::Value;

inline constexpr double kBackspace = 8, kEnter = 13, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// Further settings for a run, set before it starts and taken back after it.
struct Settings {
    std::vector<std::string> names;
    explicit Settings(std::initializer_list<GameHarness::Setting> settings) {
        for (const GameHarness::Setting& s : settings) {
            setenv(s.name, s.value, 1);
            names.emplace_back(s.name);
        }
    }
    ~Settings() {
        for (const std::string& name : names) unsetenv(name.c_str());
    }
};

struct Walk {
    testsupport::TempDir dir{"zentrik_walk"};
    Settings settings;
    GameHarness game;
    explicit Walk(const char* start, std::initializer_list<GameHarness::Setting> more = {}, const char* saves = nullptr)
        : settings(more),
          game({{"ZENTRIK_SAVE_DIR", saves ? saves : dir.c_str()}, {"ZENTRIK_START_STATE", start}}, "-noaudio") {}

    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value State(int32_t at) { return game.Call("ds_list_find_value", {States(), Value(static_cast<double>(at))}); }
    Value Top() { return State(Depth() - 1); }
    static std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }
    // The names on the stack, bottom first (a nameless state shows as "").
    std::string Stack() {
        std::string names;
        for (int32_t i = 0; i < Depth(); ++i) names += (i ? "," : "") + Text(game.Member(State(i), "mName"));
        return names;
    }
    // Frames until the stack reads so (at most `limit`); whether it did.
    bool Until(const std::string& stack, int32_t limit = 120) {
        for (int32_t i = 0; i < limit && Stack() != stack; ++i) game.Frames(1);
        return Stack() == stack;
    }
    // Keys pressed together in one step, then released.
    void Press(std::initializer_list<double> keys) {
        for (double key : keys) game.Call("keyboard_key_press", {Value(key)});
        game.Frames(1);
        for (double key : keys) game.Call("keyboard_key_release", {Value(key)});
        game.Frames(1);
    }
    void SetSave(const char* name, const Value& value) {
        game.Call("variable_struct_set", {game.Global("saveData"), Value::String(name), value});
    }
    // Lines of the log holding the text.
    size_t Count(const std::string& text) {
        const std::string log = game.Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // Surfaces and lists the engine holds, and the camera objects.
    std::vector<double> Resources() {
        const Value census = game.Call("debug_event", {Value::String("ResourceCounts"), Value::Bool(true)});
        return {game.Member(census, "surfaceCount").Real(), game.Member(census, "listCount").Real(),
                game.Call("instance_number", {Value(9.0)}).Real()};
    }
};

}  // namespace screenswalk
