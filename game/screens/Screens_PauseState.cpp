// `PauseState`, the pause menu a round pushes over itself: the round dimmed
// beneath, the title "paused" and three options (resume, restart, return to
// the menu), the on-screen controls kept alive. A step leaves the stack at
// most once: once the pause control has resumed the round, the step's
// navigation and selection are not read.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(adMode)
ZK_VARIABLE(mName)
ZK_VARIABLE(mMode)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mPauseButton)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(state)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(isReleased)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(Resume)
ZK_VARIABLE(Restart)
ZK_VARIABLE(ReturnToMenu)
ZK_VARIABLE(RestartRound)
ZK_VARIABLE(QuitToMenu)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(ConsumeInput)
ZK_VARIABLE(PopState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(ChangeState)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(asset_get_index)
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(GamePlayState);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(change_background_tile);
ZK_DECLARE_SCRIPT(change_background_tile_specific);
ZK_DECLARE_SCRIPT(should_show_interstitial_ad);
ZK_DECLARE_SCRIPT(SponsorState);
ZK_DECLARE_SCRIPT(SponsorAutoState);
ZK_DECLARE_METHOD(PauseState, Resume);
ZK_DECLARE_METHOD(PauseState, Restart);
ZK_DECLARE_METHOD(PauseState, ReturnToMenu);
ZK_DECLARE_METHOD(PauseState, RestartRound);
ZK_DECLARE_METHOD(PauseState, QuitToMenu);

namespace {
// The dim over the round: the round shows through at 35 %.
constexpr double kDimAlpha = 0.65;
// The title's colour, a light grey, its scale and its depth below the top.
constexpr double kTitleColour = 0xE3E3E3, kTitleScale = 0.5, kTitleTop = 60;

bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
zk::Value Manager() { return zk::global[var::gameStateManager]; }
void ConsumeJump(zk::Call& fn) { fn.callOn(zk::global[var::inputManager].Get(), var::ConsumeInput, ZK_STR("jump")); }
}  // namespace

// OnEnter = function() {
//     trigger_event(33, -4);
//     if (mPauseButton != undefined) { mPauseButton.state = 0; isDown = isPressed = isReleased = false; }
//     mUIContainer.AddOption(get_text("resume"), Resume);
//     mUIContainer.AddOption(get_text("restart"), Restart);
//     mUIContainer.AddOption(get_text("return_to_menu"), ReturnToMenu);
//     mUIContainer.Update();
// };
ZK_METHOD(PauseState, OnEnter) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    const zk::Value pause = fn.self[var::mPauseButton];
    if (Defined(fn, pause)) {
        zk::On(pause)[var::state] = zk::Int64(0);
        zk::On(pause)[var::isDown] = zk::Value::Bool(false);
        zk::On(pause)[var::isPressed] = zk::Value::Bool(false);
        zk::On(pause)[var::isReleased] = zk::Value::Bool(false);
    }
    const zk::Value list = fn.self[var::mUIContainer];
    fn.line(4);
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("resume")), fn.method(zkc_Method_PauseState_Resume));
    fn.line(5);
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("restart")), fn.method(zkc_Method_PauseState_Restart));
    fn.line(6);
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("return_to_menu")),
              fn.method(zkc_Method_PauseState_ReturnToMenu));
    fn.line(7);
    fn.callOn(list, var::Update);
}

// OnUpdate = function() {
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     with (o_PhysicsEntity) image_speed = 0;
//     if (mPauseButton != undefined) mPauseButton.Update();
//     mUIContainer.Update();
//     if ((mPauseButton != undefined && mPauseButton.isReleased) || inputManager.CheckButtonPressed("pause")) {
//         trigger_event(32, -4); gameStateManager.PopState(); return;
//     }
//     if (inputManager.CheckButtonPressed("up")) mUIContainer.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mUIContainer.NextOption(1);
//     if (inputManager.CheckButtonPressed("select") && (mPauseButton == undefined || !mPauseButton.isDown))
//         mUIContainer.SelectCurrentOption();
// };
ZK_METHOD(PauseState, OnUpdate) {
    fn.line(2);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(3);
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.self[var::image_speed] = 0.0;
    fn.line(4);
    const zk::Value pause = fn.self[var::mPauseButton];
    const bool hasPause = Defined(fn, pause);
    if (hasPause) fn.callOn(pause, var::Update);
    fn.line(5);
    const zk::Value list = fn.self[var::mUIContainer];
    fn.callOn(list, var::Update);
    fn.line(6);
    if ((hasPause && zk::On(pause)[var::isReleased].Get()) || Pressed(fn, "pause")) {
        fn.line(7);
        Post(fn, GameEvent::OPTION_SELECTED);
        fn.callOn(Manager(), var::PopState);
        return;
    }
    fn.line(9);
    if (Pressed(fn, "up"))
        fn.callOn(list, var::NextOption, -1.0);
    else if (Pressed(fn, "down"))
        fn.line(10), fn.callOn(list, var::NextOption, 1.0);
    fn.line(11);
    if (Pressed(fn, "select") && (!hasPause || !zk::On(pause)[var::isDown].Get())) {
        fn.line(12);
        fn.callOn(list, var::SelectCurrentOption);
    }
}

// OnExit = function() { mUIContainer.Cleanup(); }: the option list's storage goes with the menu.
ZK_METHOD(PauseState, OnExit) {
    fn.line(1);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
}

// OnEvent = function(message) { sfxManager.OnEvent(message); ingameMusicManager.OnEvent(message); };
ZK_METHOD(PauseState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     var l = get_screen_left(), t = get_screen_top();
//     draw_sprite_ext(s_Pixel, 0, l, t, get_screen_right() - l, get_screen_bottom() - t, 0, c_black, 0.65);
//     if (mPauseButton != undefined) mPauseButton.Draw();
//     mUIContainer.Draw();
//     draw_outline_text_localized(get_screen_center_x(), get_offset_y() + 60, get_text("paused"), 0.5, 0xE3E3E3);
//     if (!is_rendering_in_mfi_controller_mode() && mPauseButton != undefined)
//         draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// };
ZK_METHOD(PauseState, OnDraw) {
    fn.line(2);
    const zk::Value left = fn.call(zkc_Script_get_screen_left), top = fn.call(zkc_Script_get_screen_top);
    fn.line(3);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, top, fn.call(zkc_Script_get_screen_right) - left,
            fn.call(zkc_Script_get_screen_bottom) - top, 0.0, c_black, kDimAlpha);
    fn.line(4);
    const zk::Value pause = fn.self[var::mPauseButton];
    if (Defined(fn, pause)) fn.callOn(pause, var::Draw);
    fn.line(5);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Draw);
    fn.line(6);
    fn.call(zkc_Script_draw_outline_text_localized, fn.call(zkc_Script_get_screen_center_x),
            fn.call(zkc_Script_get_offset_y) + kTitleTop, fn.call(zkc_Script_get_text, ZK_STR("paused")), kTitleScale,
            kTitleColour);
    fn.line(7);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode) && Defined(fn, pause)) {
        fn.line(8);
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    }
}

// Resume = function() { trigger_event(32, -4); inputManager.ConsumeInput("jump"); gameStateManager.PopState(); };
ZK_METHOD(PauseState, Resume) {
    fn.line(2);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(3);
    ConsumeJump(fn);
    fn.line(4);
    fn.callOn(Manager(), var::PopState);
}

// Restart = function() {
//     trigger_event(28, -4);
//     if (instance_exists(o_AdController)) o_AdController.mScore = mScore;
//     inputManager.ConsumeInput("jump");
//     gameStateManager.PushState(new TransitOutState(RestartRound));
// };
ZK_METHOD(PauseState, Restart) {
    fn.line(2);
    Post(fn, GameEvent::TRANSITION_STARTED);
    fn.line(3);
    if (fn.call(fun::instance_exists, obj::o_AdController))
        zk::On(obj::o_AdController.AsValue())[var::mScore] = fn.self[var::mScore].Get();
    fn.line(4);
    ConsumeJump(fn);
    fn.line(5);
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_PauseState_RestartRound)));
}

// RestartRound = function() {
//     if (saveData.backgroundIndex == -1) change_background_tile(undefined);
//     else change_background_tile_specific(0, saveData.backgroundIndex);
//     gameStateManager.PopState();
//     if (should_show_interstitial_ad())
//         gameStateManager.ChangeState(saveData.adMode == 0 ? new SponsorState(GamePlayState, mMode)
//                                                           : new SponsorAutoState(GamePlayState, mMode));
//     else gameStateManager.ChangeState(new GamePlayState(mMode));
// };
// When an ad break is due (the score handed to the ad controller counts),
// the break of the save's ad mode comes first and starts the round itself.
ZK_METHOD(PauseState, RestartRound) {
    fn.line(2);
    const zk::Value save = zk::global[var::saveData];
    const zk::Value tile = zk::On(save)[var::backgroundIndex];
    if (tile == -1.0)
        fn.call(zkc_Script_change_background_tile, zk::Value::Undefined());
    else
        fn.line(3), fn.call(zkc_Script_change_background_tile_specific, 0.0, tile);
    fn.line(4);
    fn.callOn(Manager(), var::PopState);
    fn.line(5);
    const zk::Value mode = fn.self[var::mMode];
    if (fn.call(zkc_Script_should_show_interstitial_ad)) {
        fn.line(6);
        const zk::Code& sponsor =
            zk::On(save)[var::adMode].Get() == 0.0 ? zkc_Script_SponsorState_code : zkc_Script_SponsorAutoState_code;
        fn.callOn(Manager(), var::ChangeState,
                  zk::New(fn, sponsor, zk::FunctionRef(zkc_Script_GamePlayState_code), mode));
        return;
    }
    fn.line(9);
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_GamePlayState_code, mode));
}

// ReturnToMenu = function() {
//     trigger_event(33, -4); trigger_event(29, -4);
//     inputManager.ConsumeInput("jump");
//     gameStateManager.PushState(new TransitOutState(QuitToMenu));
// };
ZK_METHOD(PauseState, ReturnToMenu) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    Post(fn, GameEvent::QUIT_TO_MENU);
    fn.line(3);
    ConsumeJump(fn);
    fn.line(4);
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_PauseState_QuitToMenu)));
}

// QuitToMenu = function() { gameStateManager.PopState(); gameStateManager.ChangeState(new MenuState()); };
ZK_METHOD(PauseState, QuitToMenu) {
    fn.line(2);
    fn.callOn(Manager(), var::PopState);
    fn.line(3);
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_MenuState_code));
}

ZK_METHOD(PauseState, Nothing) {}

// function PauseState(score, pauseButton, left, right, jump, zone, mode) : GameState() constructor
ZK_CONSTRUCTOR(PauseState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_PauseState_Nothing},
                                               {var::OnEnter, zkc_Method_PauseState_OnEnter},
                                               {var::OnUpdate, zkc_Method_PauseState_OnUpdate},
                                               {var::OnExit, zkc_Method_PauseState_OnExit},
                                               {var::OnPause, zkc_Method_PauseState_Nothing},
                                               {var::OnResume, zkc_Method_PauseState_Nothing},
                                               {var::OnEvent, zkc_Method_PauseState_OnEvent},
                                               {var::OnDraw, zkc_Method_PauseState_OnDraw},
                                               {var::Resume, zkc_Method_PauseState_Resume},
                                               {var::Restart, zkc_Method_PauseState_Restart},
                                               {var::ReturnToMenu, zkc_Method_PauseState_ReturnToMenu},
                                               {var::RestartRound, zkc_Method_PauseState_RestartRound},
                                               {var::QuitToMenu, zkc_Method_PauseState_QuitToMenu}});
    fn.line(2);
    fn.self[var::mMode] = fn.arg(6);
    fn.self[var::mLeftButton] = fn.arg(2);
    fn.self[var::mRightButton] = fn.arg(3);
    fn.self[var::mJumpButton] = fn.arg(4);
    fn.self[var::mMovementZone] = fn.arg(5);
    fn.self[var::mPauseButton] = fn.arg(1);
    fn.line(8);
    const zk::Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, 160.0, 150.0);
    zk::On(list)[var::hAnchor] = zk::Int64(1);
    zk::On(list)[var::vAnchor] = zk::Int64(1);
    zk::On(list)[var::offset] = widgets::Array({0.0, 30.0});
    fn.self[var::mUIContainer] = list;
    fn.line(12);
    fn.self[var::mScore] = fn.arg(0);
}
