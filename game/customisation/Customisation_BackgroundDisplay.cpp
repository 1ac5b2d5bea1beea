// `BackgroundDisplay`, the preview of a play background: a small play panel
// in which the background is drawn as in a round, with its clouds, its music
// bars and, when asked, the score; the scenery bounces on each beat of the
// menu music, and the random choice shows a new unlocked background on every
// beat. Only its horizontal place follows its anchors; its height is fixed
// near the top of the view and moved by `mPanelOffsetY`.
#include "customisation/Customisation_Hub.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

#include <cmath>

ZK_VARIABLE(saveData)
ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mBackgroundIndex)
ZK_VARIABLE(mRndBackgroundIndex)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mPanelOffsetY)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mBgMusicBars)
ZK_VARIABLE(mBgOffset)
ZK_VARIABLE(mHideBg)
ZK_VARIABLE(mShowScore)
ZK_VARIABLE(mScoreDisplay)
ZK_VARIABLE(additionalOffset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(width)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(beat)
ZK_VARIABLE(halfBeat)
ZK_VARIABLE(SetBackground)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(OnHalfBeat)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_DECLARE_SCRIPT(GamePanel);
ZK_DECLARE_SCRIPT(CloudRenderer);
ZK_DECLARE_SCRIPT(BgMusicBarsMenu);
ZK_DECLARE_SCRIPT(ScoreDisplay);

using zk::Value;

namespace {
// The play panel: 140 by 190 units, its top 26 below the view's, its left
// edge 70 left of the centre.
constexpr double kPanelWidth = 140, kPanelHeight = 190, kPanelTop = 26, kHalfPanel = 70;
// The bounce decays at rate 5 per second.
constexpr double kBounceDecay = 5;
}  // namespace

namespace custom {
// The beat bounce shared by the background preview and the background
// unlock screen: odd beats lift the scenery 3.25 and the clouds 6, even
// beats 2.5 and 4. A beat is odd when its remainder by 2 equals 1 within
// the runtime's comparison tolerance (the value scripts set with
// math_set_epsilon). The new bounce is returned.
double BeatBounce(const Value& clouds, const Value& beat);
double BeatBounce(const Value& clouds, const Value& beat) {
    const bool odd = Value(std::fmod(beat.Real(), 2.0)) == 1.0;
    zk::On(clouds)[var::additionalOffset] = odd ? 6.0 : 4.0;
    return odd ? 3.25 : 2.5;
}
}  // namespace custom

// Cleanup = function() { mGamePanel.Cleanup(); mCloudRenderer.Cleanup(); }: the
// panel's and the clouds' surfaces go with the display.
ZK_METHOD(BackgroundDisplay, Cleanup) {
    fn.line(2);
    fn.callOn(fn.self[var::mGamePanel].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Cleanup);
}

// SetBackground = function(index) { mBackgroundIndex = index; };
ZK_METHOD(BackgroundDisplay, SetBackground) {
    fn.line(2);
    fn.self[var::mBackgroundIndex] = fn.arg(0);
}

// Draw = function() {
//     if (hAnchor == 1) mGamePanel.x = x - mGamePanel.width / 2 * mScale;
//     else if (hAnchor == 2) mGamePanel.x = x - mGamePanel.width * mScale;
//     else mGamePanel.x = x;
//     mGamePanel.y = 26 + (1 - mScale) * 70 + get_offset_y() + mPanelOffsetY;
//     mGamePanel.Update(); mCloudRenderer.Update(); mBgMusicBars.Update();
//     mBgOffset -= mBgOffset * dt2 * 5;
//     draw_background(mBackgroundIndex == -1 ? mRndBackgroundIndex : mBackgroundIndex, mGamePanel,
//                     mBgMusicBars, mBgOffset, mCloudRenderer, mScale, mHideBg, mShowScore ? mScoreDisplay : -4);
// };
ZK_METHOD(BackgroundDisplay, Draw) {
    const Value panel = fn.self[var::mGamePanel];
    const Value scale = fn.self[var::mScale];
    const Value anchor = fn.self[var::hAnchor];
    fn.line(2);
    if (anchor == 1.0)
        zk::On(panel)[var::x] = fn.self[var::x].Get() - zk::On(panel)[var::width].Get() / 2.0 * scale;
    else if (anchor == 2.0)
        fn.line(3), zk::On(panel)[var::x] = fn.self[var::x].Get() - zk::On(panel)[var::width].Get() * scale;
    else
        fn.line(4), zk::On(panel)[var::x] = fn.self[var::x].Get();
    fn.line(5);
    zk::On(panel)[var::y] = kPanelTop + (1.0 - scale) * kHalfPanel + fn.call(zkc_Script_get_offset_y) +
                            fn.self[var::mPanelOffsetY].Get();
    fn.line(6);
    fn.callOn(panel, var::Update);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Update);
    fn.callOn(fn.self[var::mBgMusicBars].Get(), var::Update);
    fn.line(7);
    fn.self[var::mBgOffset] -= fn.self[var::mBgOffset].Get() * zk::global[var::dt2].Get() * kBounceDecay;
    fn.line(8);
    const Value index =
        fn.self[var::mBackgroundIndex].Get() == -1.0 ? fn.self[var::mRndBackgroundIndex].Get() : fn.self[var::mBackgroundIndex].Get();
    const Value score = fn.self[var::mShowScore].Get() ? fn.self[var::mScoreDisplay].Get() : Value(noone);
    fn.call(zkc_Script_draw_background, index, panel, fn.self[var::mBgMusicBars].Get(), fn.self[var::mBgOffset].Get(),
            fn.self[var::mCloudRenderer].Get(), scale, fn.self[var::mHideBg].Get(), score);
}

// OnEvent = function(message) {
//     if (message.evt == 54) {
//         (the beat bounce of the clouds and the scenery)
//         mRndBackgroundIndex = background_get_random_unlocked();
//         mBgMusicBars.OnBeat(message.parameters.beat);
//     } else if (message.evt == 55) mBgMusicBars.OnHalfBeat(message.parameters.halfBeat);
// };
ZK_METHOD(BackgroundDisplay, OnEvent) {
    const Value message = fn.arg(0);
    const Value event = zk::On(message)[var::evt];
    fn.line(2);
    if (event == zk::Event(GameEvent::BEAT)) {
        const Value beat = zk::On(zk::On(message)[var::parameters].Get())[var::beat];
        fn.line(3);
        fn.self[var::mBgOffset] = custom::BeatBounce(fn.self[var::mCloudRenderer].Get(), beat);
        fn.line(4);
        fn.self[var::mRndBackgroundIndex] = fn.call(zkc_Script_background_get_random_unlocked);
        fn.line(5);
        fn.callOn(fn.self[var::mBgMusicBars].Get(), var::OnBeat, beat);
    } else if (event == zk::Event(GameEvent::HALF_BEAT)) {
        fn.line(6);
        fn.callOn(fn.self[var::mBgMusicBars].Get(), var::OnHalfBeat,
                  zk::On(zk::On(message)[var::parameters].Get())[var::halfBeat].Get());
    }
}

// function BackgroundDisplay(showScore = false) : UIElement() constructor {
//     mBackgroundIndex = 0; mRndBackgroundIndex = 0; mScale = 1; mPanelOffsetY = 0;
//     mGamePanel = new GamePanel(get_screen_center_x() - 70, 26, 140, 190);
//     mCloudRenderer = new CloudRenderer(); mBgMusicBars = new BgMusicBarsMenu();
//     mBgOffset = 0; mHideBg = false; mShowScore = showScore; mScoreDisplay = new ScoreDisplay();
//     SetBackground(saveData.gameBackgroundIndex);
// }
ZK_CONSTRUCTOR(BackgroundDisplay) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Cleanup, zkc_Method_BackgroundDisplay_Cleanup},
                                               {var::SetBackground, zkc_Method_BackgroundDisplay_SetBackground},
                                               {var::Draw, zkc_Method_BackgroundDisplay_Draw},
                                               {var::OnEvent, zkc_Method_BackgroundDisplay_OnEvent}});
    const Value showScore = widgets::ArgOr(fn, 0, Value::Bool(false));
    fn.line(2);
    fn.self[var::mBackgroundIndex] = 0.0;
    fn.self[var::mRndBackgroundIndex] = 0.0;
    fn.self[var::mScale] = 1.0;
    fn.self[var::mPanelOffsetY] = 0.0;
    fn.line(3);
    fn.self[var::mGamePanel] = zk::New(fn, zkc_Script_GamePanel_code, fn.call(zkc_Script_get_screen_center_x) - kHalfPanel,
                                       kPanelTop, kPanelWidth, kPanelHeight);
    fn.line(4);
    fn.self[var::mCloudRenderer] = zk::New(fn, zkc_Script_CloudRenderer_code);
    fn.self[var::mBgMusicBars] = zk::New(fn, zkc_Script_BgMusicBarsMenu_code);
    fn.line(5);
    fn.self[var::mBgOffset] = 0.0;
    fn.self[var::mHideBg] = Value::Bool(false);
    fn.self[var::mShowScore] = showScore;
    fn.self[var::mScoreDisplay] = zk::New(fn, zkc_Script_ScoreDisplay_code);
    fn.line(6);
    fn.callOn(fn.self.AsValue(), var::SetBackground, zk::On(zk::global[var::saveData].Get())[var::gameBackgroundIndex].Get());
}
