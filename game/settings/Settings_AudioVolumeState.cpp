// `AudioVolumeState`, the touch volume page: two sliders, music above sound
// effects. The music gain follows the finger (written with event 56 in
// every step the knob is held); the sound-effect gain changes once per drag,
// when the knob is let go at a new value (event 57, whose answer plays the
// preview sound). The on-screen left and right buttons are hidden while the
// page is open. It leaves on "select" (the jump button), otherwise "quit".
#include "settings/Settings.h"

ZK_VARIABLE(mMusicVolSlider)
ZK_VARIABLE(mSfxVolSlider)
ZK_VARIABLE(playMusic)
ZK_VARIABLE(playSfx)
ZK_DECLARE_SCRIPT(UISlider);

using zk::Value;
using namespace settings;

namespace {
// The sliders' offsets from the view's middle, and their captions' rise.
constexpr double kMusicY = -100, kSfxY = -35, kCaptionRise = 20;
constexpr double kCaptionScale = 0.5, kCaptionOutline = 2;

Value NewSlider(zk::Call& fn, double y) {
    const Value slider = zk::New(fn, zkc_Script_UISlider_code);
    zk::On(slider)[var::hAnchor] = 1.0;
    zk::On(slider)[var::vAnchor] = 1.0;
    zk::On(slider)[var::offset] = widgets::Array({0.0, y});
    return slider;
}
void Place(zk::Call& fn, const Value& slider) {
    fn.callOn(slider, var::Update);
    fn.callOn(slider, var::PostUpdate);
}
}  // namespace

// OnEnter = function() {
//     mLeftButton.visible = false; mRightButton.visible = false;
//     mMusicVolSlider.mProgress = saveData.playMusic; mMusicVolSlider.Update(); mMusicVolSlider.PostUpdate();
//     mSfxVolSlider.mProgress = saveData.playSfx; mSfxVolSlider.Update(); mSfxVolSlider.PostUpdate();
// };
ZK_METHOD(AudioVolumeState, OnEnter) {
    fn.line(2);
    zk::On(fn.self[var::mLeftButton].Get())[var::visible] = Value::Bool(false);
    zk::On(fn.self[var::mRightButton].Get())[var::visible] = Value::Bool(false);
    fn.line(3);
    const Value music = fn.self[var::mMusicVolSlider], sfx = fn.self[var::mSfxVolSlider];
    zk::On(music)[var::mProgress] = Saved(var::playMusic).Get();
    Place(fn, music);
    fn.line(4);
    zk::On(sfx)[var::mProgress] = Saved(var::playSfx).Get();
    Place(fn, sfx);
}

// OnUpdate = function() {
//     mMusicVolSlider.Update(); mMusicVolSlider.PostUpdate();
//     if (mMusicVolSlider.IsSliding()) { saveData.playMusic = mMusicVolSlider.mProgress; trigger_event(56, -4); }
//     mSfxVolSlider.Update(); mSfxVolSlider.PostUpdate();
//     if (!mSfxVolSlider.IsSliding() && saveData.playSfx != mSfxVolSlider.mProgress) {
//         saveData.playSfx = mSfxVolSlider.mProgress; trigger_event(57, -4);
//     }
//     mJumpButton.Update(dt);
//     if (inputManager.CheckButtonPressed("select")) { trigger_event(33, -4); gameStateManager.PopState(); }
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     mElapsed += dt2;
// };
ZK_METHOD(AudioVolumeState, OnUpdate) {
    fn.line(2);
    const Value music = fn.self[var::mMusicVolSlider], sfx = fn.self[var::mSfxVolSlider];
    Place(fn, music);
    fn.line(3);
    if (fn.callOn(music, var::IsSliding)) {
        Saved(var::playMusic) = zk::On(music)[var::mProgress].Get();
        Post(fn, GameEvent::MUSIC_VOLUME_CHANGED);
    }
    fn.line(4);
    Place(fn, sfx);
    fn.line(5);
    if (!fn.callOn(sfx, var::IsSliding) && Saved(var::playSfx).Get() != zk::On(sfx)[var::mProgress].Get()) {
        fn.line(6);
        Saved(var::playSfx) = zk::On(sfx)[var::mProgress].Get();
        Post(fn, GameEvent::SFX_VOLUME_CHANGED);
    }
    fn.line(8);
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Update, zk::global[var::dt].Get());
    fn.line(9);
    if (Pressed(fn, "select")) {
        Post(fn, GameEvent::BACK_SELECTED);
        fn.callOn(Manager(), var::PopState);
    } else if (Pressed(fn, "quit")) {
        fn.line(10);
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(11);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
}

// OnExit = function() { mLeftButton.visible = true; mRightButton.visible = true; saveData.SaveToFile(); };
ZK_METHOD(AudioVolumeState, OnExit) {
    fn.line(2);
    zk::On(fn.self[var::mLeftButton].Get())[var::visible] = Value::Bool(true);
    zk::On(fn.self[var::mRightButton].Get())[var::visible] = Value::Bool(true);
    fn.line(3);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(AudioVolumeState, OnPause) {}
ZK_METHOD(AudioVolumeState, OnResume) {}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(AudioVolumeState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
}

// OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     (the wobbling captions "music" and "sfx", 20 above their sliders)
//     mMusicVolSlider.Draw(); mSfxVolSlider.Draw(); mJumpButton.Draw();
// };
// The sound-effect caption wobbles out of step with the music's (phases 2 and 1).
ZK_METHOD(AudioVolumeState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 0.0);
    const Value music = fn.self[var::mMusicVolSlider], sfx = fn.self[var::mSfxVolSlider];
    fn.line(3);
    SliderCaption(fn, music, "music", kCaptionRise, kCaptionScale, kCaptionOutline);
    fn.line(4);
    SliderCaption(fn, sfx, "sfx", kCaptionRise, kCaptionScale, kCaptionOutline, 2.0, 1.0);
    fn.line(5);
    fn.callOn(music, var::Draw);
    fn.callOn(sfx, var::Draw);
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Draw);
}

// function AudioVolumeState(left, right, jump) : GameState() constructor
ZK_CONSTRUCTOR(AudioVolumeState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_AudioVolumeState_OnEnter},
                                               {var::OnUpdate, zkc_Method_AudioVolumeState_OnUpdate},
                                               {var::OnExit, zkc_Method_AudioVolumeState_OnExit},
                                               {var::OnPause, zkc_Method_AudioVolumeState_OnPause},
                                               {var::OnResume, zkc_Method_AudioVolumeState_OnResume},
                                               {var::OnEvent, zkc_Method_AudioVolumeState_OnEvent},
                                               {var::OnDraw, zkc_Method_AudioVolumeState_OnDraw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mElapsed] = 0.0;
    fn.line(6);
    fn.self[var::mMusicVolSlider] = NewSlider(fn, kMusicY);
    fn.self[var::mSfxVolSlider] = NewSlider(fn, kSfxY);
}
