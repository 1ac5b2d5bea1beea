// What the customisation screen tests share: the running game started on a
// stand-in for the customisation hub (a machine, a page turner, the
// on-screen controls and the saw-blade preview and name, drawn every frame),
// from which a test pushes the screens; keys pressed, the stack and the bus
// log read, and the save record set and read.
#pragma once
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace customisationtest {

using zk::Value;

// The hub's screens: 0 the unlock screen, 1 the not-enough-tickets prompt,
// 2 the saw-blade selection.
enum Screen { kUnlock = 0, kNotEnoughTickets = 1, kSelection = 2 };
inline constexpr double kBackspace = 8, kSpace = 32, kLeft = 37, kRight = 39;

// Pushes a screen over the hub (the hub at the top of the stack).
void Push(Screen screen);

struct Hub {
    testsupport::TempDir dir{"zentrik_customisation"};
    std::string device = "file:" + dir.String() + "/out.wav";
    testsupport::GameHarness game;
    // With `audio`, the mixer runs on the file device; otherwise there is none.
    explicit Hub(bool audio = false);
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value Top() { return game.Call("ds_list_find_value", {States(), Value(static_cast<double>(Depth() - 1))}); }
    Value HubState() { return game.Call("ds_list_find_value", {States(), Value(0.0)}); }
    double Num(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    void Press(double key) {
        game.Call("keyboard_key_press", {Value(key)});
        game.Frames(1);
        game.Call("keyboard_key_release", {Value(key)});
        game.Frames(1);
    }
    Value Save(const char* name) { return game.Member(game.Global("saveData"), name); }
    void SetSave(const char* name, const Value& value) {
        game.Call("variable_struct_set", {game.Global("saveData"), Value::String(name), value});
    }
    std::string SaveFile() const {
        std::ifstream in(dir.String() + "/save.dat", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The bus events logged since `from` (a length of the log), in order.
    std::vector<int> Events(size_t from = 0) {
        std::vector<int> out;
        const std::string log = game.Log();
        for (size_t at = log.find("bus: frame ", from); at != std::string::npos; at = log.find("bus: frame ", at + 1)) {
            const size_t e = log.find(" event ", at);
            if (e != std::string::npos) out.push_back(std::stoi(log.substr(e + 7)));
        }
        return out;
    }
    int SurfaceCount() { return static_cast<int>(game.Member(game.Call("debug_event", {Value::String("ResourceCounts"), Value::Bool(true)}), "surfaceCount").Real()); }
};

}  // namespace customisationtest
