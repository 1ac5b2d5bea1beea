// `DesktopScoreDisplayConfigState`, the desktop page for the score
// display's place and size: three meters 42 apart (x offset, y offset,
// size), moved with "left" and "right" one range a second of the unscaled
// clock and written through their OnValueChanged. The preview's panel sits
// 30 lower while the page is open. It leaves on "quit" and saves.
#include "settings/Settings.h"

ZK_VARIABLE(mBgDisplay)
ZK_VARIABLE(mMeterOptionSep)
ZK_VARIABLE(mPanelOffsetY)
ZK_VARIABLE(PosXChanged)
ZK_VARIABLE(PosYChanged)
ZK_VARIABLE(SizeChanged)
ZK_DECLARE_METHOD(DesktopScoreDisplayConfigState, PosXChanged);
ZK_DECLARE_METHOD(DesktopScoreDisplayConfigState, PosYChanged);
ZK_DECLARE_METHOD(DesktopScoreDisplayConfigState, SizeChanged);

using zk::Value;
using namespace settings;

namespace {
// The list 100 above the view's middle, its meters 42 apart; the preview's
// panel 30 lower while the page is open.
constexpr double kStartY = -100, kMeterGap = 42, kPanelDrop = 30;

void Place(zk::Call& fn) {
    zk::On(fn.self[var::mOptions].Get())[var::offset] =
        widgets::Array({Layout(fn, "MenuStateContainerX"), fn.self[var::mStartY].Get()});
}
// The meter's handler (self is the meter): its field from its progress.
void Write(zk::Call& fn, int32_t row) {
    const Range& range = ScoreRanges()[row];
    Saved(range.field) = FromProgress(fn, range, fn.self[var::mProgress].Get());
}
Value Preview(zk::Call& fn) { return fn.self[var::mBgDisplay]; }
}  // namespace

// OnEnter = function() {
//     mOptions.offset = [uiLayoutConfigManager.GetValue("MenuStateContainerX"), mStartY];
//     var x = mOptions.AddMeterOption(get_text("pos_x"), map_range(-70, 70, 0, 1, saveData.scoreDisplayOffsetX), "pos_x");
//     x.OnValueChanged = method(x, function() { saveData.scoreDisplayOffsetX = map_range(0, 1, -70, 70, mProgress); });
//     (the same for "pos_y" over -80 … 90 and "size" over 0.2 … 1.5)
//     mOptions.Update();
//     mBgDisplay.mPanelOffsetY += 30;
// };
ZK_METHOD(DesktopScoreDisplayConfigState, OnEnter) {
    fn.line(2);
    Place(fn);
    const Value list = fn.self[var::mOptions];
    const CompiledScriptFunction handlers[3] = {zkc_Method_DesktopScoreDisplayConfigState_PosXChanged,
                                                zkc_Method_DesktopScoreDisplayConfigState_PosYChanged,
                                                zkc_Method_DesktopScoreDisplayConfigState_SizeChanged};
    for (int32_t i = 0; i < 3; ++i) {
        fn.line(3 + 2 * i);
        const Range& range = ScoreRanges()[i];
        const Value meter = fn.callOn(list, var::AddMeterOption, Text(fn, range.key),
                                      ToProgress(fn, range, Saved(range.field).Get()), Value::String(range.key));
        fn.line(4 + 2 * i);
        zk::On(meter)[var::OnValueChanged] = zk::MakeMethod(handlers[i], meter.pObj);
    }
    fn.line(9);
    fn.callOn(list, var::Update);
    fn.line(10);
    if (Defined(fn, Preview(fn))) zk::On(Preview(fn))[var::mPanelOffsetY] += kPanelDrop;
}

ZK_METHOD(DesktopScoreDisplayConfigState, PosXChanged) { Write(fn, 0); }
ZK_METHOD(DesktopScoreDisplayConfigState, PosYChanged) { Write(fn, 1); }
ZK_METHOD(DesktopScoreDisplayConfigState, SizeChanged) { Write(fn, 2); }

// OnUpdate = function() {
//     mOptions.offset = [uiLayoutConfigManager.GetValue("MenuStateContainerX"), mStartY];
//     mOptions.Update();
//     mBgDisplay.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     titleMusicManager.Update();
// };
// "select" never leaves this page (its meters have no action), so "quit"
// alone can.
ZK_METHOD(DesktopScoreDisplayConfigState, OnUpdate) {
    fn.line(2);
    Place(fn);
    const Value list = fn.self[var::mOptions];
    fn.line(3);
    fn.callOn(list, var::Update);
    fn.line(4);
    if (Defined(fn, Preview(fn))) fn.callOn(Preview(fn), var::Update);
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
    fn.line(9);
    screens::UpdateTitleMusic(fn);
}

// OnExit = function() { mBgDisplay.mPanelOffsetY -= 30; saveData.SaveToFile(); };
ZK_METHOD(DesktopScoreDisplayConfigState, OnExit) {
    fn.line(2);
    if (Defined(fn, Preview(fn))) zk::On(Preview(fn))[var::mPanelOffsetY] -= kPanelDrop;
    fn.line(3);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(DesktopScoreDisplayConfigState, Nothing) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); mBgDisplay.OnEvent(message);
// };
ZK_METHOD(DesktopScoreDisplayConfigState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    if (Defined(fn, Preview(fn))) fn.callOn(Preview(fn), var::OnEvent, fn.arg(0));
}

// OnDraw = function() { mOptions.Draw(); mBgDisplay.Draw(); };
ZK_METHOD(DesktopScoreDisplayConfigState, OnDraw) {
    fn.line(2);
    fn.callOn(fn.self[var::mOptions].Get(), var::Draw);
    fn.line(3);
    if (Defined(fn, Preview(fn))) fn.callOn(Preview(fn), var::Draw);
}

// OnResize = function() { mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); };
ZK_METHOD(DesktopScoreDisplayConfigState, OnResize) {
    fn.line(2);
    zk::On(fn.self[var::mOptions].Get())[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
}

// function DesktopScoreDisplayConfigState(preview) : GameState() constructor
ZK_CONSTRUCTOR(DesktopScoreDisplayConfigState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnEnter, zkc_Method_DesktopScoreDisplayConfigState_OnEnter},
                    {var::OnUpdate, zkc_Method_DesktopScoreDisplayConfigState_OnUpdate},
                    {var::OnExit, zkc_Method_DesktopScoreDisplayConfigState_OnExit},
                    {var::OnPause, zkc_Method_DesktopScoreDisplayConfigState_Nothing},
                    {var::OnResume, zkc_Method_DesktopScoreDisplayConfigState_Nothing},
                    {var::OnEvent, zkc_Method_DesktopScoreDisplayConfigState_OnEvent},
                    {var::OnDraw, zkc_Method_DesktopScoreDisplayConfigState_OnDraw},
                    {var::OnResize, zkc_Method_DesktopScoreDisplayConfigState_OnResize}});
    fn.line(2);
    fn.self[var::mBgDisplay] = fn.arg(0);
    fn.self[var::mStartY] = kStartY;
    fn.line(4);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    zk::On(list)[var::vAnchor] = 1.0;
    zk::On(list)[var::mMeterOptionSep] = kMeterGap;
    fn.self[var::mOptions] = list;
}
