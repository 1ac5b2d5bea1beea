// The test setting ZENTRIK_START_STATE: the first state is this one, which
// waits for the music's audio group (at once without audio) and then changes
// to the named screen state, made by its constructor from the script table
// with the setting's numeric arguments. While the group's loader thread is
// still decoding, the hand-over holds its frame until it is done (at most a
// minute of wall time), so a run under the fixed clock reaches its round at
// the same frame however busy the machine is; a group that never loads is
// waited for 300 frames. An unknown name ends the game with status 1.
// The splash it stands in for asks a returning player's sign-in to the game
// service; the hand-over asks it too, so a round started here submits its
// score as one reached through the splash does.
#include "Run/Run_StartUp.h"
#include "framework/Framework.h"
#include "qbal/qbal_System.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mFrames)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playedTutorial)
ZK_FUNCTION(audio_group_is_loaded)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(game_end)

namespace {
// The most frames the hand-over waits for the music.
constexpr double kMusicWaitFrames = 300;
// The most wall time one frame holds for the loader thread.
constexpr auto kDecodeWait = std::chrono::seconds(60);
constexpr int32_t kMusicGroup = 1;

// Holds the frame while the music's group is loading and its loader has not
// finished; the next frame's audio update then marks it loaded.
void AwaitMusicDecode() {
    const qbal::AudioGroup* group = qbal::AudioGroup_Find(kMusicGroup);
    if (group == nullptr || group->state != 1) return;
    const auto until = std::chrono::steady_clock::now() + kDecodeWait;
    while (!group->loadDone.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct StartSetting {
    std::string name;
    std::vector<double> arguments;
};
StartSetting ParseSetting() {
    StartSetting setting;
    std::istringstream words(framework::StartStateSetting());
    words >> setting.name;
    for (std::string word; words >> word;) setting.arguments.push_back(std::strtod(word.c_str(), nullptr));
    return setting;
}

zk::Value Construct(zk::Call& fn, const zk::Value& constructor, const std::vector<double>& a) {
    switch (a.size()) {
    case 0: return fn.call(fun::NewZKCObject, constructor);
    case 1: return fn.call(fun::NewZKCObject, constructor, a[0]);
    case 2: return fn.call(fun::NewZKCObject, constructor, a[0], a[1]);
    default: return fn.call(fun::NewZKCObject, constructor, a[0], a[1], a[2]);
    }
}
}  // namespace

ZK_METHOD(StartStateHandover, OnEvent) {}

ZK_METHOD(StartStateHandover, OnUpdate) {
    fn.self[var::mFrames] += 1;
    // A run without sound has no music to wait for.
    const bool loaded = g_RunnerOptions.noAudio || static_cast<bool>(fn.call(fun::audio_group_is_loaded, 1.0));
    if (!loaded) AwaitMusicDecode();
    if (!loaded && fn.self[var::mFrames].Get() < kMusicWaitFrames) return;
    if (!loaded) fn.call(fun::show_debug_message, ZK_STR("start state: the music did not load in 300 frames"));
    const StartSetting setting = ParseSetting();
    zk::Value constructor = fn.call(fun::asset_get_index, zk::Value::String(setting.name.c_str()));
    if (!(constructor >= 0) || !fn.call(fun::script_exists, constructor)) {
        fn.call(fun::show_debug_message,
                ZK_STR("start state: no screen state named ") + zk::Value::String(setting.name.c_str()));
        fn.call(fun::game_end, 1.0);
        return;
    }
    // if (saveData.playedTutorial) trigger_event(59, -4);  (as the splash)
    if (zk::On(zk::global[var::saveData].Get())[var::playedTutorial].Get())
        Post(fn, GameEvent::SIGN_IN_REQUESTED);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::ChangeState, Construct(fn, constructor, setting.arguments));
}

ZK_CONSTRUCTOR(StartStateHandover) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_StartStateHandover_OnUpdate},
                                               {var::OnEvent, zkc_Method_StartStateHandover_OnEvent}});
    fn.self[var::mFrames] = 0;
}
