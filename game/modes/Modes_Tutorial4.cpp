// `Tutorial4State`, the scoring step: a saw launched from the top 1 s after
// the start and then every 2 s; three scoring landings (event 10) complete
// it, with "n/3" counting them; a death fall (event 14) retries the step a
// second later. Completion freezes the entities, shows the tick and leaves
// 1.5 s later for a first round, or the menu when the tutorial had been
// played before; leaving after completion records it in the save.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(pools)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playedTutorial)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(evt)
ZK_VARIABLE(mDrawCloud)
ZK_VARIABLE(mInstructionText)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mTutorialDone)
ZK_VARIABLE(mNextState)
ZK_VARIABLE(mTickPosY)
ZK_VARIABLE(mToRetryDuration)
ZK_VARIABLE(mRetrying)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mScoreScale)
ZK_VARIABLE(SCORE_REQUIREMENT)
ZK_VARIABLE(mPausePhysics)
ZK_VARIABLE(mTextWobbleElapsed)
ZK_VARIABLE(mFXManager)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mFlashElapsed)
ZK_VARIABLE(mVel)
ZK_VARIABLE(ToNextRoom)
ZK_VARIABLE(OnLateRoomStart)
ZK_VARIABLE(DrawIntoSurface)
ZK_VARIABLE(OnPostUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(Set)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(ChangeState)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(string)
ZK_FUNCTION(sin)
ZK_FUNCTION(max)
ZK_FUNCTION(min)
ZK_DECLARE_SCRIPT(BaseTutorialState);
ZK_DECLARE_SCRIPT(Tutorial4State);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_METHOD(Tutorial4State, Retry);
ZK_DECLARE_METHOD(Tutorial4State, Replace);

namespace {
// The counter's light grey; the saws' launch point, angle and speed.
constexpr double kCounterGrey = 14935011, kLaunchX = 70, kLaunchY = -12, kLaunchSpeed = 100;
}  // namespace

ZK_METHOD(Tutorial4State, OnLateRoomStart) {}

// OnPostUpdate = function() {
//     mScoreScale += (1 - mScoreScale) * dt2 * 10;
//     mElapsed += dt;
//     if (mElapsed >= 2) {
//         var saw = ds_map_find_value(pools, o_Saw).Spawn(); saw.x = 70; saw.y = -12;
//         var dir = 1 * 30 - 90, spd = 100;
//         saw.mVel.Set(lengthdir_x(spd, dir), lengthdir_y(spd, dir)); mElapsed -= 2;
//     }
//     if (mPausePhysics) with (o_Player) mFlashElapsed = max(0, mFlashElapsed - dt * 3);
// };
ZK_METHOD(Tutorial4State, OnPostUpdate) {
    fn.line(2);
    fn.self[var::mScoreScale] += (1.0 - fn.self[var::mScoreScale].Get()) * zk::global[var::dt2].Get() * 10.0;
    fn.line(3);
    fn.self[var::mElapsed] += zk::global[var::dt].Get();
    fn.line(4);
    if (fn.self[var::mElapsed].Get() >= 2.0) {
        fn.line(5);
        const zk::Value saw = fn.callOn(fn.call(fun::ds_map_find_value, zk::global[var::pools].Get(), obj::o_Saw), var::Spawn);
        zk::On(saw)[var::x] = kLaunchX;
        zk::On(saw)[var::y] = kLaunchY;
        fn.line(6);
        const double direction = 1 * 30 - 90;
        fn.callOn(zk::On(saw)[var::mVel].Get(), var::Set, fn.call(fun::lengthdir_x, kLaunchSpeed, direction),
                  fn.call(fun::lengthdir_y, kLaunchSpeed, direction));
        fn.line(8);
        fn.self[var::mElapsed] -= 2.0;
    }
    fn.line(10);
    if (fn.self[var::mPausePhysics].Get()) {
        const zk::Value step = zk::global[var::dt].Get() * 3.0;
        ZK_WITH(obj::o_Player.AsValue())
        fn.self[var::mFlashElapsed] = fn.call(fun::max, 0.0, fn.self[var::mFlashElapsed].Get() - step);
    }
}

// The retry's end: the wipe, then a fresh step in this one's place.
// function() { gameStateManager.PushState(new TransitOutState(function() {
//     gameStateManager.PopState(); gameStateManager.ChangeState(new Tutorial4State()); })); }
ZK_METHOD(Tutorial4State, Retry) {
    fn.line(2);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_Tutorial4State_Replace)));
}
ZK_METHOD(Tutorial4State, Replace) {
    const zk::Value manager = zk::global[var::gameStateManager];
    fn.line(3);
    fn.callOn(manager, var::PopState);
    fn.callOn(manager, var::ChangeState, zk::New(fn, zkc_Script_Tutorial4State_code));
}

// OnEvent = function(msg) {
//     ingameMusicManager.OnEvent(msg); sfxManager.OnEvent(msg); mFXManager.OnEvent(msg);
//     if (msg.evt == 14) DoTween(self, EaseLinear, 0, 1, "mToRetryDuration", 0, 1, (the retry));
//     else if (msg.evt == 10) { (count the landing; the third completes the step) }
// };
// The two outcomes exclude each other: a death fall after completion, and a
// landing once a retry is under way, are let pass, so only one transition
// ever starts from this step.
ZK_METHOD(Tutorial4State, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(fn.self[var::mFXManager].Get(), var::OnEvent, fn.arg(0));
    const zk::Value evt = zk::On(fn.arg(0))[var::evt];
    const bool settled = static_cast<bool>(fn.self[var::mTutorialDone].Get()) || static_cast<bool>(fn.self[var::mRetrying].Get());
    if (evt == double(GameEvent::PLAYER_DEATH_SHOWN)) {
        if (settled) return;
        fn.line(4);
        fn.self[var::mRetrying] = zk::Value::Bool(true);
        fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseLinear_code), 0.0, 1.0,
                ZK_STR("mToRetryDuration"), 0.0, 1.0, fn.method(zkc_Method_Tutorial4State_Retry));
    } else if (evt == double(GameEvent::SAWS_SCORED)) {
        if (fn.self[var::mRetrying].Get()) return;
        fn.line(7);
        fn.self[var::mScoreScale] = 1.5;
        fn.line(8);
        fn.self[var::mScore] += 1.0;
        fn.self[var::mScore] = fn.call(fun::min, fn.self[var::SCORE_REQUIREMENT].Get(), fn.self[var::mScore].Get());
        fn.line(9);
        if (fn.self[var::mTutorialDone].Get() || fn.self[var::mScore].Get() < fn.self[var::SCORE_REQUIREMENT].Get()) return;
        fn.line(10);
        fn.self[var::mInstructionText] = fn.call(zkc_Script_get_text, ZK_STR("tutorial_5"));
        fn.line(11);
        Post(fn, GameEvent::TUTORIAL_STEP_DONE);
        fn.line(12);
        fn.callOn(fn.self.AsValue(), var::ToNextRoom, 1.5);
        fn.line(13);
        fn.self[var::mPausePhysics] = zk::Value::Bool(true);
        fn.self[var::mTutorialDone] = zk::Value::Bool(true);
        fn.line(14);
        const zk::Value tick = fn.self[var::mTickPosY];
        fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, 0.5,
                ZK_STR("mTickPosY"), tick, tick - 20.0);
    }
}

// DrawIntoSurface = function() {
//     if (mScore < SCORE_REQUIREMENT) {
//         draw_set_font_localized(); draw_set_halign(1); draw_set_valign(1);
//         var s = mScoreScale * 1.25, w = mTextWobbleElapsed;
//         draw_outline_text_ext_localized(210 + 3 * sin(5 * w), 309 + 2.5 * sin(4 * w), string(mScore) + "/3",
//                                         30, 390 / s, s, 14935011, 3);
//     }
//     if (mTutorialDone) draw_sprite_special(s_Tick, 0, 70, mTickPosY, 1, 1, 0, c_white, 1);
// };
ZK_METHOD(Tutorial4State, DrawIntoSurface) {
    fn.line(2);
    if (fn.self[var::mScore].Get() < fn.self[var::SCORE_REQUIREMENT].Get()) {
        fn.line(3);
        fn.call(zkc_Script_draw_set_font_localized);
        fn.call(fun::draw_set_halign, 1.0);
        fn.call(fun::draw_set_valign, 1.0);
        fn.line(4);
        const zk::Value s = fn.self[var::mScoreScale].Get() * 1.25, w = fn.self[var::mTextWobbleElapsed];
        fn.line(5);
        fn.call(zkc_Script_draw_outline_text_ext_localized, fn.call(fun::sin, w * 5.0) * 3.0 + 210.0,
                fn.call(fun::sin, w * 4.0) * 2.5 + 309.0, fn.call(fun::string, fn.self[var::mScore].Get()) + ZK_STR("/3"),
                30.0, 390.0 / s, s, kCounterGrey, 3.0);
    }
    fn.line(8);
    if (fn.self[var::mTutorialDone].Get())
        fn.call(zkc_Script_draw_sprite_special, spr::s_Tick, 0.0, 70.0, fn.self[var::mTickPosY].Get(), 1.0, 1.0, 0.0,
                c_white, 1.0);
}

// OnExit = function() {
//     mGamePanel.Cleanup(); mCloudRenderer.Cleanup(); destroy_pools();
//     if (mScore >= SCORE_REQUIREMENT) { saveData.playedTutorial = true; saveData.SaveToFile(); }
// };
ZK_METHOD(Tutorial4State, OnExit) {
    fn.line(2);
    fn.callOn(fn.self[var::mGamePanel].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Cleanup);
    fn.call(zkc_Script_destroy_pools);
    fn.line(3);
    if (fn.self[var::mScore].Get() < fn.self[var::SCORE_REQUIREMENT].Get()) return;
    fn.line(4);
    const zk::Value save = zk::global[var::saveData];
    zk::On(save)[var::playedTutorial] = zk::Value::Bool(true);
    fn.callOn(save, var::SaveToFile);
}

// function Tutorial4State() : BaseTutorialState() constructor {
//     mDrawCloud = true; mInstructionText = get_text("tutorial_4"); mElapsed = 1; mTutorialDone = false;
//     mNextState = saveData.playedTutorial ? MenuState : GamePlayState;
//     mTickPosY = 126; mToRetryDuration = 0; mScore = 0; mScoreScale = 1; SCORE_REQUIREMENT = 3;
// }
ZK_CONSTRUCTOR(Tutorial4State) {
    fn.constructor(zkc_Script_BaseTutorialState_code, {{var::OnLateRoomStart, zkc_Method_Tutorial4State_OnLateRoomStart},
                                                       {var::DrawIntoSurface, zkc_Method_Tutorial4State_DrawIntoSurface},
                                                       {var::OnPostUpdate, zkc_Method_Tutorial4State_OnPostUpdate},
                                                       {var::OnExit, zkc_Method_Tutorial4State_OnExit},
                                                       {var::OnEvent, zkc_Method_Tutorial4State_OnEvent}});
    fn.line(2);
    fn.self[var::mDrawCloud] = zk::Value::Bool(true);
    fn.self[var::mInstructionText] = fn.call(zkc_Script_get_text, ZK_STR("tutorial_4"));
    fn.line(3);
    fn.self[var::mElapsed] = 1.0;
    fn.self[var::mTutorialDone] = zk::Value::Bool(false);
    fn.line(4);
    const bool played = static_cast<bool>(zk::On(zk::global[var::saveData].Get())[var::playedTutorial].Get());
    fn.self[var::mNextState] = played ? zk::FunctionRef(zkc_Script_MenuState_code) : zk::FunctionRef(zkc_Script_GamePlayState_code);
    fn.line(5);
    fn.self[var::mTickPosY] = 126.0;
    fn.self[var::mToRetryDuration] = 0.0;
    fn.self[var::mRetrying] = zk::Value::Bool(false);
    fn.self[var::mScore] = 0.0;
    fn.self[var::mScoreScale] = 1.0;
    fn.self[var::SCORE_REQUIREMENT] = 3.0;
}
