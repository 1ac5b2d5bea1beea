// `Tutorial2State` and `Tutorial3State`, the jump and double-jump steps:
// a pulsing line across the play area at the height to reach (150, then
// 125); the step is done in the first update with the player's y at or above
// it (event 53, a tick springing up 20 units, the next step a second later).
// A pulsing highlight lies on the jump button until jump is first held.
// Both types share their methods and differ only in their members.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(buttonConfigManager)
ZK_VARIABLE(buttonSize)
ZK_VARIABLE(GetConfig)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(mDrawCloud)
ZK_VARIABLE(mInstructionText)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mHasMoved)
ZK_VARIABLE(mTutorialDone)
ZK_VARIABLE(mHeightReq)
ZK_VARIABLE(mNextState)
ZK_VARIABLE(mTickPosY)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(ToNextRoom)
ZK_VARIABLE(OnLateRoomStart)
ZK_VARIABLE(DrawIntoSurface)
ZK_VARIABLE(OnPostUpdate)
ZK_VARIABLE(OnPostDraw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(draw_set_alpha)
ZK_FUNCTION(draw_line_width_color)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(sin)
ZK_DECLARE_SCRIPT(BaseTutorialState);
ZK_DECLARE_SCRIPT(Tutorial3State);
ZK_DECLARE_SCRIPT(Tutorial4State);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(DoTween);

namespace {
// The line's green and the light grey it fades to at the walls.
constexpr double kLineGreen = 7447133, kLineGrey = 14935011;

bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
}  // namespace

ZK_METHOD(HeightTutorial, OnLateRoomStart) {}

// OnPostUpdate = function() {
//     mElapsed += dt2;
//     if (inputManager.CheckButton("jump")) mHasMoved = true;
//     if (!mTutorialDone && o_Player.y <= mHeightReq) {
//         trigger_event(53, noone); mTutorialDone = true;
//         DoTween(self, EaseOutBack, 0, 0.5, "mTickPosY", mTickPosY, mTickPosY - 20);
//         ToNextRoom(1);
//     }
// };
ZK_METHOD(HeightTutorial, OnPostUpdate) {
    fn.line(2);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(3);
    if (fn.callOn(zk::global[var::inputManager].Get(), var::CheckButton, ZK_STR("jump")))
        fn.self[var::mHasMoved] = zk::Value::Bool(true);
    fn.line(4);
    if (fn.self[var::mTutorialDone].Get() || !fn.call(fun::instance_exists, obj::o_Player)) return;
    if (!(zk::On(obj::o_Player.AsValue())[var::y].Get() <= fn.self[var::mHeightReq].Get())) return;
    fn.line(5);
    Post(fn, GameEvent::TUTORIAL_STEP_DONE);
    fn.line(6);
    fn.self[var::mTutorialDone] = zk::Value::Bool(true);
    fn.line(7);
    const zk::Value tick = fn.self[var::mTickPosY];
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, 0.5,
            ZK_STR("mTickPosY"), tick, tick - 20.0);
    fn.line(8);
    fn.callOn(fn.self.AsValue(), var::ToNextRoom, 1.0);
}

// DrawIntoSurface = function() {
//     draw_set_alpha(0.75 + 0.25 * sin(6 * mElapsed));
//     var ly = mHeightReq * 3;
//     draw_line_width_color(90, ly, 330, ly, 6, green, green);
//     draw_line_width_color(0, ly, 90, ly, 6, grey, green);
//     draw_line_width_color(330, ly, 420, ly, 6, green, grey);
//     draw_set_alpha(1);
//     if (mTutorialDone) draw_sprite_special(s_Tick, 0, 70, mTickPosY, 1, 1, 0, c_white, 1);
// };
ZK_METHOD(HeightTutorial, DrawIntoSurface) {
    fn.line(2);
    fn.call(fun::draw_set_alpha, fn.call(fun::sin, fn.self[var::mElapsed].Get() * 6.0) * 0.25 + 0.75);
    fn.line(3);
    const zk::Value ly = fn.self[var::mHeightReq].Get() * 3.0;
    fn.call(fun::draw_line_width_color, 90.0, ly, 330.0, ly, 6.0, kLineGreen, kLineGreen);
    fn.call(fun::draw_line_width_color, 0.0, ly, 90.0, ly, 6.0, kLineGrey, kLineGreen);
    fn.call(fun::draw_line_width_color, 330.0, ly, 420.0, ly, 6.0, kLineGreen, kLineGrey);
    fn.line(7);
    fn.call(fun::draw_set_alpha, 1.0);
    fn.line(8);
    if (fn.self[var::mTutorialDone].Get())
        fn.call(zkc_Script_draw_sprite_special, spr::s_Tick, 0.0, 70.0, fn.self[var::mTickPosY].Get(), 1.0, 1.0, 0.0,
                c_white, 1.0);
}

// OnPostDraw = function() {
//     if (is_rendering_in_mfi_controller_mode()) return;
//     if (!mHasMoved && mLeftButton != undefined) {
//         var size = buttonConfigManager.GetConfig().buttonSize;
//         draw_sprite_ext(s_HighlightJump, 0, mJumpButton.x, mJumpButton.y, size, size, 0, c_white,
//                         0.5 + 0.5 * sin(6 * mElapsed));
//     }
// };
ZK_METHOD(HeightTutorial, OnPostDraw) {
    fn.line(2);
    if (fn.call(zkc_Script_is_rendering_in_mfi_controller_mode)) return;
    fn.line(3);
    if (fn.self[var::mHasMoved].Get() || !Defined(fn, fn.self[var::mLeftButton].Get())) return;
    fn.line(4);
    const zk::Value size = zk::On(fn.callOn(zk::global[var::buttonConfigManager].Get(), var::GetConfig))[var::buttonSize];
    const zk::Value jump = fn.self[var::mJumpButton];
    fn.line(5);
    fn.call(fun::draw_sprite_ext, spr::s_HighlightJump, 0.0, zk::On(jump)[var::x].Get(), zk::On(jump)[var::y].Get(), size,
            size, 0.0, c_white, fn.call(fun::sin, fn.self[var::mElapsed].Get() * 6.0) * 0.5 + 0.5);
}

namespace {
// The members both steps assign after the base's, in order.
void HeightMembers(zk::Call& fn, const zk::Value& text, double height, const zk::Value& next) {
    fn.self[var::mDrawCloud] = zk::Value::Bool(false);
    fn.self[var::mInstructionText] = text;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mHasMoved] = zk::Value::Bool(false);
    fn.self[var::mTutorialDone] = zk::Value::Bool(false);
    fn.self[var::mHeightReq] = height;
    fn.self[var::mNextState] = next;
    // Both ticks start at 150: on the second step's line, below the third's.
    fn.self[var::mTickPosY] = 150.0;
}
}  // namespace

#define ZK_HEIGHT_TUTORIAL_METHODS                                                                                        \
    {{var::OnLateRoomStart, zkc_Method_HeightTutorial_OnLateRoomStart},                                                  \
     {var::DrawIntoSurface, zkc_Method_HeightTutorial_DrawIntoSurface},                                                  \
     {var::OnPostUpdate, zkc_Method_HeightTutorial_OnPostUpdate},                                                        \
     {var::OnPostDraw, zkc_Method_HeightTutorial_OnPostDraw}}

// function Tutorial2State() : BaseTutorialState() constructor {
//     mDrawCloud = false; mInstructionText = get_text(is_targeting_desktop() ? "tutorial_2a" : "tutorial_2");
//     mElapsed = 0; mHasMoved = false; mTutorialDone = false; mHeightReq = 150;
//     mNextState = Tutorial3State; mTickPosY = mHeightReq;
// }
ZK_CONSTRUCTOR(Tutorial2State) {
    fn.constructor(zkc_Script_BaseTutorialState_code, ZK_HEIGHT_TUTORIAL_METHODS);
    fn.line(2);
    const zk::Value text =
        fn.call(zkc_Script_get_text, fn.call(zkc_Script_is_targeting_desktop) ? ZK_STR("tutorial_2a") : ZK_STR("tutorial_2"));
    HeightMembers(fn, text, 150.0, zk::FunctionRef(zkc_Script_Tutorial3State_code));
}

// function Tutorial3State() : BaseTutorialState() constructor {
//     mDrawCloud = false; mInstructionText = get_text("tutorial_3");
//     mElapsed = 0; mHasMoved = false; mTutorialDone = false; mHeightReq = 125;
//     mNextState = Tutorial4State; mTickPosY = 150;
// }
ZK_CONSTRUCTOR(Tutorial3State) {
    fn.constructor(zkc_Script_BaseTutorialState_code, ZK_HEIGHT_TUTORIAL_METHODS);
    fn.line(2);
    HeightMembers(fn, fn.call(zkc_Script_get_text, ZK_STR("tutorial_3")), 125.0,
                  zk::FunctionRef(zkc_Script_Tutorial4State_code));
}
