// `ScoreDisplayState`, the score display page: show or hide the in-game
// score, open its position-and-size page, reset it, and back; beside the
// list a live preview of the play panel (`BackgroundDisplay`) shows the score
// as it will appear in play. The page writes no file: the gameplay page
// below it saves when it closes. "select", otherwise "quit".
#include "settings/Settings.h"

ZK_VARIABLE(mBGPreview)
ZK_VARIABLE(mShowScore)
ZK_VARIABLE(mPanelOffsetY)
ZK_VARIABLE(mScale)
ZK_VARIABLE(state)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(scoreDisplay)
ZK_VARIABLE(scoreDisplayOffsetX)
ZK_VARIABLE(scoreDisplayOffsetY)
ZK_VARIABLE(scoreDisplaySize)
ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(SetBackground)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(ToggleVisibility)
ZK_VARIABLE(OpenPosSize)
ZK_VARIABLE(ResetDisplay)
ZK_VARIABLE(Back)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_DECLARE_METHOD(ScoreDisplayState, ToggleVisibility);
ZK_DECLARE_METHOD(ScoreDisplayState, OpenPosSize);
ZK_DECLARE_METHOD(ScoreDisplayState, ResetDisplay);
ZK_DECLARE_METHOD(ScoreDisplayState, Back);

using zk::Value;
using namespace settings;

namespace {
// The list 100 above the view's middle; the preview's panel 65 lower, at 0.65.
constexpr double kListY = -100, kPanelDrop = 65, kPreviewScale = 0.65;
// Blend factors: source alpha and its inverse for colour, source alpha and
// source-alpha-saturate for alpha.
constexpr double kSrcAlpha = 5, kInvSrcAlpha = 6, kSrcAlphaSat = 11;

bool Visible() { return static_cast<bool>(Saved(var::scoreDisplay).Get()); }

// The preview, which the game may lack until its customisation displays
// exist: every use is skipped then.
Value Preview(zk::Call& fn) { return fn.self[var::mBGPreview]; }
bool HasPreview(zk::Call& fn) { return Defined(fn, Preview(fn)); }

void PlacePreview(zk::Call& fn) {
    if (!HasPreview(fn)) return;
    const Value preview = Preview(fn);
    zk::On(preview)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    SetOffset(preview, 0, Layout(fn, "ScoreDisplayStateBGPreviewOffsetX"));
}
}  // namespace

// OnEnter = function() {
//     mBGPreview.SetBackground(saveData.gameBackgroundIndex > -1 ? saveData.gameBackgroundIndex
//                                                                : background_get_random_unlocked());
//     mBGPreview.mShowScore = saveData.scoreDisplay;
//     mOptions.AddOption(get_text("visibility") + suffix, ToggleVisibility);
//     mOptions.AddOption(get_text("pos_size"), OpenPosSize);
//     mOptions.AddOption(get_text("reset_displayscore"), ResetDisplay);
//     mOptions.AddOption(get_text("back"), Back);
//     mOptions.Update();
// };
ZK_METHOD(ScoreDisplayState, OnEnter) {
    fn.line(2);
    if (HasPreview(fn)) {
        const Value index = Saved(var::gameBackgroundIndex);
        fn.callOn(Preview(fn), var::SetBackground,
                  index > -1.0 ? index : fn.call(zkc_Script_background_get_random_unlocked));
        fn.line(4);
        zk::On(Preview(fn))[var::mShowScore] = Value::Bool(Visible());
    }
    const Value list = fn.self[var::mOptions];
    fn.line(5);
    fn.callOn(list, var::AddOption, Switch(fn, "visibility", Visible()),
              fn.method(zkc_Method_ScoreDisplayState_ToggleVisibility));
    fn.line(6);
    fn.callOn(list, var::AddOption, Text(fn, "pos_size"), fn.method(zkc_Method_ScoreDisplayState_OpenPosSize));
    fn.line(7);
    fn.callOn(list, var::AddOption, Text(fn, "reset_displayscore"), fn.method(zkc_Method_ScoreDisplayState_ResetDisplay));
    fn.line(8);
    fn.callOn(list, var::AddOption, Text(fn, "back"), fn.method(zkc_Method_ScoreDisplayState_Back));
    fn.line(9);
    fn.callOn(list, var::Update);
}

// OnUpdate = function() {
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     titleMusicManager.Update();
//     mOptions.Update();
//     mBGPreview.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     mOptions.elements[| 0].mText = get_text("visibility") + suffix;
// };
ZK_METHOD(ScoreDisplayState, OnUpdate) {
    fn.line(2);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(3);
    screens::UpdateTitleMusic(fn);
    const Value list = fn.self[var::mOptions];
    fn.line(4);
    fn.callOn(list, var::Update);
    fn.line(5);
    if (HasPreview(fn)) fn.callOn(Preview(fn), var::Update);
    fn.line(6);
    if (Pressed(fn, "up"))
        fn.callOn(list, var::NextOption, -1.0);
    else if (Pressed(fn, "down"))
        fn.line(7), fn.callOn(list, var::NextOption, 1.0);
    fn.line(8);
    if (Pressed(fn, "select")) {
        fn.callOn(list, var::SelectCurrentOption);
    } else if (Pressed(fn, "quit")) {
        fn.line(9);
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(10);
    zk::On(fn.call(fun::ds_list_find_value, zk::On(list)[var::elements].Get(), 0.0))[var::mText] =
        Switch(fn, "visibility", Visible());
}

// OnExit = function() { mBGPreview.Cleanup(); mBGPreview = undefined; };
ZK_METHOD(ScoreDisplayState, OnExit) {
    fn.line(2);
    if (HasPreview(fn)) fn.callOn(Preview(fn), var::Cleanup);
    fn.line(3);
    fn.self[var::mBGPreview] = Value::Undefined();
}

ZK_METHOD(ScoreDisplayState, Nothing) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); mBGPreview.OnEvent(message);
// };
ZK_METHOD(ScoreDisplayState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    if (HasPreview(fn)) fn.callOn(Preview(fn), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     if (gameStateManager.mStates[| ds_list_size(gameStateManager.mStates) - 1] != self) return;
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
//     mOptions.Draw();
//     mBGPreview.Draw();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// };
ZK_METHOD(ScoreDisplayState, OnDraw) {
    fn.line(2);
    if (!OnTop(fn)) return;
    fn.line(3);
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kSrcAlphaSat);
    fn.line(4);
    fn.callOn(fn.self[var::mOptions].Get(), var::Draw);
    fn.line(5);
    if (HasPreview(fn)) fn.callOn(Preview(fn), var::Draw);
    fn.line(6);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
}

// OnResize = function() {
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mBGPreview.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mBGPreview.offset[0] = uiLayoutConfigManager.GetValue("ScoreDisplayStateBGPreviewOffsetX");
// };
ZK_METHOD(ScoreDisplayState, OnResize) {
    const Value list = fn.self[var::mOptions];
    fn.line(2);
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    fn.line(3);
    SetOffset(list, 0, Layout(fn, "MenuStateContainerX"));
    fn.line(4);
    PlacePreview(fn);
}

// ToggleVisibility = function() {
//     saveData.scoreDisplay = !saveData.scoreDisplay;
//     mBGPreview.mShowScore = saveData.scoreDisplay;
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     (left, right and jump: state = 0, isDown = false, isPressed = false)
//     trigger_event(32, -4);
// };
ZK_METHOD(ScoreDisplayState, ToggleVisibility) {
    fn.line(2);
    Saved(var::scoreDisplay) = Value::Bool(!Visible());
    fn.line(3);
    if (HasPreview(fn)) zk::On(Preview(fn))[var::mShowScore] = Value::Bool(Visible());
    fn.line(4);
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(5);
    for (const zk::VariableName* name : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton}) {
        const Value button = fn.self[*name];
        if (!Defined(fn, button)) continue;
        zk::On(button)[var::state] = 0.0;
        zk::On(button)[var::isDown] = Value::Bool(false);
        zk::On(button)[var::isPressed] = Value::Bool(false);
    }
    fn.line(9);
    Post(fn, GameEvent::OPTION_SELECTED);
}

// OpenPosSize = function() {
//     if (is_targeting_desktop()) gameStateManager.PushState(new DesktopScoreDisplayConfigState(mBGPreview));
//     else gameStateManager.PushState(new ScoreDisplayConfigState(mLeftButton, mRightButton, mJumpButton, mBGPreview));
//     trigger_event(32, -4);
// };
ZK_METHOD(ScoreDisplayState, OpenPosSize) {
    fn.line(2);
    const Value page = Desktop(fn) ? zk::New(fn, zkc_Script_DesktopScoreDisplayConfigState_code, Preview(fn))
                                   : zk::New(fn, zkc_Script_ScoreDisplayConfigState_code, fn.self[var::mLeftButton].Get(),
                                             fn.self[var::mRightButton].Get(), fn.self[var::mJumpButton].Get(),
                                             Preview(fn));
    fn.callOn(Manager(), var::PushState, page);
    fn.line(4);
    Post(fn, GameEvent::OPTION_SELECTED);
}

// ResetDisplay = function() {
//     saveData.scoreDisplayOffsetX = 0; saveData.scoreDisplayOffsetY = 0; saveData.scoreDisplaySize = 1;
//     saveData.scoreDisplay = true; mBGPreview.mShowScore = saveData.scoreDisplay;
//     trigger_event(32, -4);
// };
ZK_METHOD(ScoreDisplayState, ResetDisplay) {
    fn.line(2);
    Saved(var::scoreDisplayOffsetX) = 0.0;
    Saved(var::scoreDisplayOffsetY) = 0.0;
    Saved(var::scoreDisplaySize) = 1.0;
    fn.line(3);
    Saved(var::scoreDisplay) = Value::Bool(true);
    if (HasPreview(fn)) zk::On(Preview(fn))[var::mShowScore] = Value::Bool(Visible());
    fn.line(4);
    Post(fn, GameEvent::OPTION_SELECTED);
}

// Back = function() { gameStateManager.PopState(); trigger_event(33, -4); };
ZK_METHOD(ScoreDisplayState, Back) {
    fn.line(2);
    fn.callOn(Manager(), var::PopState);
    fn.line(3);
    Post(fn, GameEvent::BACK_SELECTED);
}

// function ScoreDisplayState(left, right, jump, zone) : GameState() constructor
ZK_CONSTRUCTOR(ScoreDisplayState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_ScoreDisplayState_Nothing},
                                               {var::OnEnter, zkc_Method_ScoreDisplayState_OnEnter},
                                               {var::OnUpdate, zkc_Method_ScoreDisplayState_OnUpdate},
                                               {var::OnExit, zkc_Method_ScoreDisplayState_OnExit},
                                               {var::OnPause, zkc_Method_ScoreDisplayState_Nothing},
                                               {var::OnResume, zkc_Method_ScoreDisplayState_Nothing},
                                               {var::OnEvent, zkc_Method_ScoreDisplayState_OnEvent},
                                               {var::OnDraw, zkc_Method_ScoreDisplayState_OnDraw},
                                               {var::OnResize, zkc_Method_ScoreDisplayState_OnResize}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(6);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    SetOffset(list, 1, kListY);
    SetOffset(list, 0, Layout(fn, "MenuStateContainerX"));
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    zk::On(list)[var::vAnchor] = 1.0;
    fn.self[var::mOptions] = list;
    fn.line(12);
    fn.self[var::mBGPreview] = NewNamed(fn, "BackgroundDisplay", {Value::Bool(true)});
    PlacePreview(fn);
    if (HasPreview(fn)) {
        const Value preview = Preview(fn);
        zk::On(preview)[var::mPanelOffsetY] = kPanelDrop;
        zk::On(preview)[var::mScale] = kPreviewScale;
        fn.callOn(preview, var::Update);
    }
}
