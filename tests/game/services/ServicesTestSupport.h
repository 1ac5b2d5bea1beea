// What the online services' tests share: the real game started in the
// process on the entity tests' screen state (bus messages recorded) with a
// save folder of its own; answer maps made from key and value lists, and the
// recorded messages of one id.
#pragma once
#include "game/progression/ProgressionTestSupport.h"
#include "services/Services.h"

#include <string>
#include <utility>
#include <vector>

namespace servicestest {

using namespace progressiontest;
using entitiestest::Method;
using entitiestest::MessagesOf;
using entitiestest::New;

struct HarnessServices : ::testing::Test {
    TempDir dir;
    std::string start = StartSetting();
    GameHarness game{{{"ZENTRIK_START_STATE", start.c_str()},
                      {"ZENTRIK_SAVE_DIR", dir.path.c_str()},
                      {"ZENTRIK_BUS_LOG", "1"}},
                     "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        Messages().clear();
    }
    // An answer map: ds_map of the keys and values, kept for the test.
    Value Map(std::initializer_list<std::pair<const char*, Value>> entries) {
        Value map = game.Call("ds_map_create");
        for (const auto& [key, value] : entries) game.Call("ds_map_add", {map, Value::String(key), value});
        return map;
    }
    static Value S(const char* text) { return Value::String(text); }
    // The payloads (JSON) of the recorded messages of one id, in order.
    std::vector<std::string> Payloads(int32_t evt) {
        std::vector<std::string> out;
        for (const auto& m : MessagesOf(evt)) out.push_back(m.text);
        return out;
    }
    // The top state's constructor name ("" when the stack is empty).
    std::string Top() {
        const Value states = game.Member(game.Global("gameStateManager"), "mStates");
        const int32_t n = game.Call("ds_list_size", {states}).Int();
        if (n == 0) return "";
        return entitiestest::Text(game.Call("instanceof", {game.Call("ds_list_find_value", {states, Value(n - 1)})}));
    }
    std::string Log() { return game.Log(); }
};

}  // namespace servicestest
