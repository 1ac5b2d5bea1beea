// `GooglePlayState`, the game service's menu page: "leaderboard",
// "achievements" and "back" stacked over the screen that opened it, whose
// on-screen controls it keeps updated and drawn. The first two ask the
// leaderboard controller for the service's list of leaderboards (bus event
// 63 with `showall`) or its achievements (65), each after 32; "back" and the
// quit button close the page with 33.
#include "framework/Framework.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(GooglePlayState)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mOptions)
ZK_VARIABLE(mUIContainerTouchBehavior)
ZK_VARIABLE(mUIFlickerBehavior)
ZK_VARIABLE(mStartY)
ZK_VARIABLE(showall)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(evt)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(PopState)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)

ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);

using zk::Value;

namespace {
constexpr double kListWidth = 160, kListHeight = 80;
// The list's offset from the view's middle, before and after its rise.
constexpr double kStartY = -18, kRisenY = -40, kRiseSeconds = 0.2;
Value Manager() { return zk::global[var::gameStateManager]; }
}  // namespace

ZK_METHOD(GooglePlayState, Nothing) {}

// function() { trigger_event(32, -4); trigger_event(63, { showall: true }); }
ZK_METHOD(GooglePlayState, ShowLeaderboards) {
    fn.line(2);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(3);
    const Value parameters = zk::NewStruct();
    zk::On(parameters)[var::showall] = Value::Bool(true);
    Post(fn, GameEvent::SHOW_LEADERBOARD, parameters);
}

// function() { trigger_event(32, -4); trigger_event(65, {}); }
ZK_METHOD(GooglePlayState, ShowAchievements) {
    fn.line(2);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(3);
    Post(fn, GameEvent::SHOW_ACHIEVEMENTS, zk::NewStruct());
}

// function() { trigger_event(33, -4); gameStateManager.PopState(); }
ZK_METHOD(GooglePlayState, Back) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
}

// OnEnter = function() {
//     DoTween(self, EaseOutBack, 0, 0.2, "mStartY", mStartY, -40);
//     mOptions.AddOption(get_text("leaderboard"), ...);
//     mOptions.AddOption(get_text("achievements"), ...);
//     mOptions.AddOption(get_text("back"), ...);
//     mOptions.Update();
// };
ZK_METHOD(GooglePlayState, OnEnter) {
    fn.line(2);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, kRiseSeconds,
            ZK_STR("mStartY"), fn.self[var::mStartY].Get(), kRisenY);
    const Value list = fn.self[var::mOptions];
    const std::pair<const char*, CompiledScriptFunction> options[] = {
        {"leaderboard", zkc_Method_GooglePlayState_ShowLeaderboards},
        {"achievements", zkc_Method_GooglePlayState_ShowAchievements},
        {"back", zkc_Method_GooglePlayState_Back}};
    for (const auto& [key, action] : options)
        fn.line(3), fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, Value::String(key)), fn.method(action));
    fn.line(6);
    fn.callOn(list, var::Update);
}

// OnUpdate = function() {
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.offset[1] = mStartY; mOptions.Update();
//     mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
// };
ZK_METHOD(GooglePlayState, OnUpdate) {
    fn.line(2);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(3);
    const Value list = fn.self[var::mOptions];
    zk::On(list)[var::offset][1] = fn.self[var::mStartY].Get();
    fn.callOn(list, var::Update);
    fn.line(4);
    fn.callOn(fn.self[var::mUIContainerTouchBehavior].Get(), var::Update);
    fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Update);
    fn.line(5);
    if (Pressed(fn, "up"))
        fn.callOn(list, var::NextOption, -1.0);
    else if (Pressed(fn, "down"))
        fn.line(6), fn.callOn(list, var::NextOption, 1.0);
    fn.line(7);
    if (Pressed(fn, "select")) fn.callOn(list, var::SelectCurrentOption);
    fn.line(8);
    if (Pressed(fn, "quit")) {
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 30) mUIFlickerBehavior.Flicker();
// };
ZK_METHOD(GooglePlayState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    if (zk::On(fn.arg(0))[var::evt].Get() == zk::Event(GameEvent::CONTAINER_TOUCHED))
        fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Flicker);
}

// OnDraw = function() {
//     if (!is_rendering_in_mfi_controller_mode()) { mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw(); }
//     mOptions.Draw();
// };
ZK_METHOD(GooglePlayState, OnDraw) {
    fn.line(2);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode)) {
        fn.callOn(fn.self[var::mLeftButton].Get(), var::Draw);
        fn.callOn(fn.self[var::mRightButton].Get(), var::Draw);
        fn.callOn(fn.self[var::mJumpButton].Get(), var::Draw);
    }
    fn.line(3);
    fn.callOn(fn.self[var::mOptions].Get(), var::Draw);
}

// function GooglePlayState(left, right, jump, zone) : GameState() constructor
ZK_CONSTRUCTOR(GooglePlayState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_GooglePlayState_OnEnter},
                                               {var::OnUpdate, zkc_Method_GooglePlayState_OnUpdate},
                                               {var::OnExit, zkc_Method_GooglePlayState_Nothing},
                                               {var::OnPause, zkc_Method_GooglePlayState_Nothing},
                                               {var::OnResume, zkc_Method_GooglePlayState_Nothing},
                                               {var::OnEvent, zkc_Method_GooglePlayState_OnEvent},
                                               {var::OnDraw, zkc_Method_GooglePlayState_OnDraw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(6);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    fn.self[var::mOptions] = list;
    zk::On(list)[var::hAnchor] = zk::Int64(1);
    zk::On(list)[var::vAnchor] = zk::Int64(1);
    fn.line(9);
    fn.self[var::mUIContainerTouchBehavior] = zk::New(fn, zkc_Script_UIContainerTouchBehavior_code, list);
    fn.line(10);
    fn.self[var::mUIFlickerBehavior] =
        zk::New(fn, zkc_Script_UIFlickerBehavior_code,
                widgets::Array({fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                                fn.self[var::mJumpButton].Get()}));
    fn.line(11);
    fn.self[var::mStartY] = kStartY;
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(GooglePlayState) {
    fn.line(1);
    zk::global[var::GooglePlayState] = zk::MakeMethod(zkc_Script_GooglePlayState);
}
