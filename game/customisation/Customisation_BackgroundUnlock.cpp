// `BackgroundUnlockState`, the gachapon sequence that turns tickets into a
// random locked background: the character unlock screen's six phases
// (custom::Gacha*), with the background revealed in a small play panel as
// it looks in a round, its clouds (warmed up on entry), its music bars and a
// bounce on the menu music's beats.
#include "customisation/Customisation_Hub.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(tickets)
ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(characterTimeStamp)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mName)
ZK_VARIABLE(mUnlockedIndex)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mBgMusicBars)
ZK_VARIABLE(mBgOffset)
ZK_VARIABLE(width)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(beat)
ZK_VARIABLE(halfBeat)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(OnHalfBeat)
ZK_VARIABLE(UnlockBackground)
ZK_VARIABLE(Update)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(SaveToFile)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(date_current_datetime)
ZK_FUNCTION(variable_struct_exists)
ZK_DECLARE_SCRIPT(GameState);
ZK_DECLARE_SCRIPT(GamePanel);
ZK_DECLARE_SCRIPT(CloudRenderer);
ZK_DECLARE_SCRIPT(BgMusicBarsMenu);

using zk::Value;

namespace {
// The panel: 140 by 190 units, its top 26 below the view's.
constexpr double kPanelWidth = 140, kPanelHeight = 190, kPanelTop = 26;
// The clouds' warm-up on entry, in updates.
constexpr int32_t kCloudWarmUp = 200;
// The bounce decays at rate 5 per second; the reveal's timing grows to 4.
constexpr double kBounceDecay = 5, kReveal = 4;

void RevealBackground(zk::Call& fn) { fn.callOn(fn.self.AsValue(), var::UnlockBackground); }
void UpdateMusic(zk::Call& fn) {
    const Value music = zk::global[var::titleMusicManager];
    if (fn.call(fun::variable_struct_exists, music, ZK_STR("Update"))) fn.callOn(music, var::Update);
}
}  // namespace

// OnEnter = function() { (as the character unlock screen); repeat (200) mCloudRenderer.Update(); };
ZK_METHOD(BackgroundUnlockState, OnEnter) {
    fn.line(2);
    custom::GachaEnter(fn);
    fn.line(3);
    for (int32_t i = 0; i < kCloudWarmUp; ++i) fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Update);
}

// UnlockBackground = function() {
//     mUnlockedIndex = get_random_locked_background();
//     if (saveData.gameBackgroundIndex != -1) {
//         saveData.characterTimeStamp = date_current_datetime(); saveData.gameBackgroundIndex = mUnlockedIndex;
//     }
//     saveData.tickets -= get_background_unlock_cost();
//     unlock_background(mUnlockedIndex);
// };
// Pushed with nothing locked or too few tickets, the press spends and
// unlocks nothing (the index stays -1, which is never stored).
ZK_METHOD(BackgroundUnlockState, UnlockBackground) {
    const Value save = custom::SaveRecord();
    fn.line(2);
    fn.self[var::mUnlockedIndex] = fn.call(zkc_Script_get_random_locked_background);
    const Value index = fn.self[var::mUnlockedIndex];
    const Value cost = fn.call(zkc_Script_get_background_unlock_cost);
    if (index < 0.0 || zk::On(save)[var::tickets].Get() < cost) {
        fn.self[var::mUnlockedIndex] = -1.0;
        return;
    }
    fn.line(3);
    if (zk::On(save)[var::gameBackgroundIndex].Get() != -1.0) {
        fn.line(4);
        zk::On(save)[var::characterTimeStamp] = fn.call(fun::date_current_datetime);
        zk::On(save)[var::gameBackgroundIndex] = index;
    }
    fn.line(6);
    zk::On(save)[var::tickets] = zk::On(save)[var::tickets].Get() - cost;
    fn.line(7);
    fn.call(zkc_Script_unlock_background, index);
}

// OnUpdate = function() {
//     titleMusicManager.Update(); mBgOffset -= mBgOffset * dt2 * 5;
//     (the character unlock screen's step; the opening unlocks the background, timed to scale 4)
// };
ZK_METHOD(BackgroundUnlockState, OnUpdate) {
    fn.line(2);
    UpdateMusic(fn);
    fn.line(3);
    fn.self[var::mBgOffset] -= fn.self[var::mBgOffset].Get() * zk::global[var::dt2].Get() * kBounceDecay;
    fn.line(4);
    custom::GachaStep(fn, RevealBackground, kReveal);
}

// OnExit = function() {
//     saveData.SaveToFile(); mCloudRenderer.Cleanup(); mGamePanel.Cleanup();
//     mCloudRenderer = undefined; mGamePanel = undefined; trigger_event(69, {});
// };
ZK_METHOD(BackgroundUnlockState, OnExit) {
    fn.line(2);
    fn.callOn(custom::SaveRecord(), var::SaveToFile);
    custom::GachaRelease(fn);
    fn.line(3);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mGamePanel].Get(), var::Cleanup);
    fn.line(4);
    fn.self[var::mCloudRenderer] = Value::Undefined();
    fn.self[var::mGamePanel] = Value::Undefined();
    fn.line(5);
    Post(fn, GameEvent::REPORT_ACHIEVEMENTS, zk::NewStruct());
}

ZK_METHOD(BackgroundUnlockState, OnPause) {}
ZK_METHOD(BackgroundUnlockState, OnResume) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 54) { (the beat bounce); mBgMusicBars.OnBeat(message.parameters.beat); }
//     else if (message.evt == 55) mBgMusicBars.OnHalfBeat(message.parameters.halfBeat);
// };
ZK_METHOD(BackgroundUnlockState, OnEvent) {
    const Value message = fn.arg(0);
    fn.line(2);
    custom::ForwardToSound(fn, message);
    const Value event = zk::On(message)[var::evt];
    fn.line(3);
    if (event == zk::Event(GameEvent::BEAT)) {
        const Value beat = zk::On(zk::On(message)[var::parameters].Get())[var::beat];
        fn.self[var::mBgOffset] = custom::BeatBounce(fn.self[var::mCloudRenderer].Get(), beat);
        fn.callOn(fn.self[var::mBgMusicBars].Get(), var::OnBeat, beat);
    } else if (event == zk::Event(GameEvent::HALF_BEAT)) {
        fn.line(5);
        fn.callOn(fn.self[var::mBgMusicBars].Get(), var::OnHalfBeat,
                  zk::On(zk::On(message)[var::parameters].Get())[var::halfBeat].Get());
    }
}

// OnDraw = function() { (the backdrop, machine, capsule and rays); then in the last two phases:
//     mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2;
//     mGamePanel.y = 26 + get_offset_y() + uiLayoutConfigManager.GetValue("BackgroundUnlockStateOffset");
//     mGamePanel.Update(); mCloudRenderer.Update(); mBgMusicBars.Update();
//     draw_background(mUnlockedIndex, mGamePanel, mBgMusicBars, mBgOffset, mCloudRenderer);
// };
ZK_METHOD(BackgroundUnlockState, OnDraw) {
    fn.line(2);
    if (!custom::GachaDraw(fn) || fn.self[var::mUnlockedIndex].Get() < 0.0) return;
    const Value panel = fn.self[var::mGamePanel];
    fn.line(3);
    zk::On(panel)[var::x] = fn.call(zkc_Script_get_screen_center_x) - zk::On(panel)[var::width].Get() / 2.0;
    fn.line(4);
    zk::On(panel)[var::y] =
        kPanelTop + fn.call(zkc_Script_get_offset_y) + custom::Layout(fn, "BackgroundUnlockStateOffset");
    fn.line(5);
    fn.callOn(panel, var::Update);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Update);
    fn.callOn(fn.self[var::mBgMusicBars].Get(), var::Update);
    fn.line(6);
    fn.call(zkc_Script_draw_background, fn.self[var::mUnlockedIndex].Get(), panel, fn.self[var::mBgMusicBars].Get(),
            fn.self[var::mBgOffset].Get(), fn.self[var::mCloudRenderer].Get());
}

// function BackgroundUnlockState(gachapon, pages, left, right, jump, zone) : GameState() constructor {
//     (the character unlock screen's members); mUnlockedIndex = 0;
//     mGamePanel = new GamePanel(get_screen_center_x() - 70, 26, 140, 190);
//     mCloudRenderer = new CloudRenderer(); mBgMusicBars = new BgMusicBarsMenu(); mBgOffset = 0;
// }
ZK_CONSTRUCTOR(BackgroundUnlockState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnEnter, zkc_Method_BackgroundUnlockState_OnEnter},
                    {var::UnlockBackground, zkc_Method_BackgroundUnlockState_UnlockBackground},
                    {var::OnUpdate, zkc_Method_BackgroundUnlockState_OnUpdate},
                    {var::OnExit, zkc_Method_BackgroundUnlockState_OnExit},
                    {var::OnPause, zkc_Method_BackgroundUnlockState_OnPause},
                    {var::OnResume, zkc_Method_BackgroundUnlockState_OnResume},
                    {var::OnEvent, zkc_Method_BackgroundUnlockState_OnEvent},
                    {var::OnDraw, zkc_Method_BackgroundUnlockState_OnDraw}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("BackgroundUnlockState");
    custom::GachaMembers(fn);
    fn.line(3);
    fn.self[var::mUnlockedIndex] = 0.0;
    fn.self[var::mGamePanel] = zk::New(fn, zkc_Script_GamePanel_code,
                                       fn.call(zkc_Script_get_screen_center_x) - kPanelWidth / 2.0, kPanelTop,
                                       kPanelWidth, kPanelHeight);
    fn.self[var::mCloudRenderer] = zk::New(fn, zkc_Script_CloudRenderer_code);
    fn.self[var::mBgMusicBars] = zk::New(fn, zkc_Script_BgMusicBarsMenu_code);
    fn.self[var::mBgOffset] = 0.0;
}
