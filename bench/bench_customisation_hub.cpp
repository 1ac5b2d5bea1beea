// One whole frame (step and draw) of the customisation hub over the menu,
// in the real game run headless through the game harness: on the character
// unlock page, whose gachapon machine turns and is drawn slice by slice, and
// on the background selection page, whose preview draws a play background
// with its clouds and bars; the menu's own frame beside them. Each figure
// reads against the 16.7 ms frame.
#include "BenchMain.h"
#include "game/support/GameHarness.h"

#include <string>

namespace {

constexpr double vk_space = 32, vk_down = 40, vk_left = 37;

void Press(testsupport::GameHarness& game, double key) {
    game.Call("keyboard_key_press", {zk::Value(key)});
    game.Frames(1);
    game.Call("keyboard_key_release", {zk::Value(key)});
    game.Frames(1);
}

// The hub opened from the menu and turned `turns` pages left, then timed
// frame by frame; with no turns given (-1), the menu alone, for reference.
void HubFrame(benchmark::State& state, int turns) {
    testsupport::GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(10);
    if (turns >= 0) {
        Press(game, vk_down);
        Press(game, vk_space);
    }
    for (int i = 0; i < turns; ++i) Press(game, vk_left);
    game.Frames(60);
    for (auto _ : state) game.Frames(1);
}

void BM_MenuFrame(benchmark::State& state) { HubFrame(state, -1); }
void BM_HubUnlockPageFrame(benchmark::State& state) { HubFrame(state, 0); }
void BM_HubBackgroundSelectPageFrame(benchmark::State& state) { HubFrame(state, 2); }
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HubUnlockPageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HubBackgroundSelectPageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
