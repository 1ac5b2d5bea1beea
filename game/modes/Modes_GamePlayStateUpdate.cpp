// The play state's step: first whether the round must pause (the on-screen
// pause button, the platform's pause notice or the logical "pause" button,
// the last two only while the spawner runs), then the round's parts in a
// fixed order.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(dtModifier)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(mMode)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mEnabled)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mBgMusicBars)
ZK_VARIABLE(mScoreDisplay)
ZK_VARIABLE(mSawSpawner)
ZK_VARIABLE(mGameIsRunning)
ZK_VARIABLE(mFrameElapsed)
ZK_VARIABLE(mComboText)
ZK_VARIABLE(mScoreMultiplierText)
ZK_VARIABLE(mPanelYOffset)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(mBgOffset)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mPauseButton)
ZK_VARIABLE(width)
ZK_VARIABLE(active)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isTouched)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(CheckButtonPressed)
ZK_VARIABLE(PushState)
ZK_VARIABLE(Update)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(os_is_paused)
ZK_FUNCTION(instance_exists)
ZK_DECLARE_SCRIPT(PauseState);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(update_physics);

namespace {
bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
}  // namespace

// OnUpdate = function() {
//     var paused = os_is_paused();
//     if ((mPauseButton != undefined && mPauseButton.active && mPauseButton.isPressed)
//         || (paused && mSawSpawner.mEnabled)
//         || (mSawSpawner.mEnabled && inputManager.CheckButtonPressed("pause"))) {
//         gameStateManager.PushState(new PauseState(mScore, mPauseButton, mLeftButton, mRightButton,
//                                                   mJumpButton, mMovementZone, mMode));
//         return;
//     }
//     if (mFrameElapsed++ == 30) trigger_event(69, {});
//     mScoreDisplay.Update(); mBgMusicBars.Update(); sfxManager.Update(); ingameMusicManager.Update();
//     mBgOffset -= mBgOffset * dt2 * 5;
//     with (o_PhysicsEntity) image_speed = dt == 0 ? 0 : dtModifier;
//     var offset = get_offset_y();
//     mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2 * mPanelScale;
//     mGamePanel.y = 26 + offset + mPanelYOffset;
//     mCloudRenderer.Update(); mSawSpawner.Update(); mGamePanel.Update(); mComboText.Update(); mScoreMultiplierText.Update();
//     with (o_Collectible) Update(); with (o_PhysicsEntity) Update();
//     update_physics();
//     if (instance_exists(o_ScreenCapture)) init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (mPauseButton != undefined) {
//         mPauseButton.Update(dt);
//         if (!mPauseButton.isDown) {
//             update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//             if (mJumpButton != undefined && !mJumpButton.isTouched && mGameIsRunning) {
//                 mJumpButton.activateOnDrag = true; mMovementZone.activateOnDrag = true;
//             }
//         }
//     }
//     with (o_ScreenBorder) Update();
// };
// The logical pause is tested only while the spawner runs: after the death
// fall the game-over state lies above, and a pause pushed over it would
// leave the ended round on the stack.
ZK_METHOD(GamePlayState, OnUpdate) {
    fn.line(2);
    const bool paused = static_cast<bool>(fn.call(fun::os_is_paused));
    const zk::Value pause = fn.self[var::mPauseButton];
    const bool running = static_cast<bool>(zk::On(fn.self[var::mSawSpawner].Get())[var::mEnabled].Get());
    fn.line(3);
    bool toPause = Defined(fn, pause) && zk::On(pause)[var::active].Get() && zk::On(pause)[var::isPressed].Get();
    if (!toPause) toPause = paused && running;
    if (!toPause && running)
        toPause = static_cast<bool>(
            fn.callOn(zk::global[var::inputManager].Get(), var::CheckButtonPressed, ZK_STR("pause")));
    if (toPause) {
        fn.line(6);
        const zk::Value state = zk::New(fn, zkc_Script_PauseState_code, fn.self[var::mScore].Get(), pause,
                                        fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                                        fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get(),
                                        fn.self[var::mMode].Get());
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, state);
        fn.line(8);
        return;
    }
    fn.line(10);
    const zk::Value before = fn.self[var::mFrameElapsed];
    fn.self[var::mFrameElapsed] += 1.0;
    if (before == 30.0) Post(fn, GameEvent::REPORT_ACHIEVEMENTS, zk::NewStruct());
    fn.line(11);
    fn.callOn(fn.self[var::mScoreDisplay].Get(), var::Update);
    fn.callOn(fn.self[var::mBgMusicBars].Get(), var::Update);
    fn.callOn(zk::global[var::sfxManager].Get(), var::Update);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::Update);
    fn.line(12);
    fn.self[var::mBgOffset] -= fn.self[var::mBgOffset].Get() * zk::global[var::dt2].Get() * 5.0;
    fn.line(13);
    const zk::Value speed = zk::global[var::dt].Get() == 0.0 ? zk::Value(0.0) : zk::global[var::dtModifier].Get();
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.self[var::image_speed] = speed;
    fn.line(14);
    const zk::Value panel = fn.self[var::mGamePanel];
    const zk::Value offset = fn.call(zkc_Script_get_offset_y);
    fn.line(15);
    zk::On(panel)[var::x] = fn.call(zkc_Script_get_screen_center_x) -
                            zk::On(panel)[var::width].Get() / 2.0 * fn.self[var::mPanelScale].Get();
    fn.line(16);
    zk::On(panel)[var::y] = 26.0 + offset + fn.self[var::mPanelYOffset].Get();
    fn.line(17);
    for (const zk::VariableName* name :
         {&var::mCloudRenderer, &var::mSawSpawner, &var::mGamePanel, &var::mComboText, &var::mScoreMultiplierText})
        fn.callOn(fn.self[*name].Get(), var::Update);
    fn.line(18);
    ZK_WITH(obj::o_Collectible.AsValue()) fn.callValue(fn.self[var::Update].Get());
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::Update].Get());
    fn.line(19);
    fn.call(zkc_Script_update_physics);
    const zk::Value left = fn.self[var::mLeftButton], right = fn.self[var::mRightButton];
    const zk::Value jump = fn.self[var::mJumpButton], zone = fn.self[var::mMovementZone];
    fn.line(20);
    if (fn.call(fun::instance_exists, obj::o_ScreenCapture)) fn.call(zkc_Script_init_basic_buttons, left, right, jump, zone);
    fn.line(21);
    if (Defined(fn, pause)) {
        fn.line(22);
        fn.callOn(pause, var::Update, zk::global[var::dt].Get());
        fn.line(23);
        if (!zk::On(pause)[var::isDown].Get()) {
            fn.line(24);
            fn.call(zkc_Script_update_basic_buttons, left, right, jump, zone);
            fn.line(25);
            if (Defined(fn, jump) && !zk::On(jump)[var::isTouched].Get() && fn.self[var::mGameIsRunning].Get()) {
                zk::On(jump)[var::activateOnDrag] = zk::Value::Bool(true);
                zk::On(zone)[var::activateOnDrag] = zk::Value::Bool(true);
            }
        }
    }
    fn.line(30);
    ZK_WITH(obj::o_ScreenBorder.AsValue()) fn.callValue(fn.self[var::Update].Get());
}
