// `Tutorial1State`, the first step: two bobbing waypoints near the bottom of
// the play area, met by touching them (event 52 for the first, 53 for the
// second); the step leaves 0.75 s after both are met. A pulsing highlight
// lies over the arrow buttons until the player first moves. And the object
// `o_TutorialWaypoint`, updated and drawn by the step only.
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
ZK_VARIABLE(mNextState)
ZK_VARIABLE(mPrevTriggered)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mTickElapsed)
ZK_VARIABLE(mWaypointMet)
ZK_VARIABLE(mTickOffset)
ZK_VARIABLE(mTickTweenFinished)
ZK_VARIABLE(ToNextRoom)
ZK_VARIABLE(OnLateRoomStart)
ZK_VARIABLE(DrawIntoSurface)
ZK_VARIABLE(OnPostUpdate)
ZK_VARIABLE(OnPostDraw)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(ystart)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(sin)
ZK_DECLARE_SCRIPT(BaseTutorialState);
ZK_DECLARE_SCRIPT(Tutorial2State);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(DoTween);

namespace {
bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
}  // namespace

// ---- o_TutorialWaypoint

// Update = function() {
//     mElapsed += dt2; var t = sin(6 * mElapsed);
//     y = ystart + t * 10;
//     image_yscale = map_range(-1, 1, 1, 0.7, t); image_xscale = map_range(-1, 1, 0.9, 1.15, t);
//     if (mTickTweenFinished) mTickElapsed += dt2;
// };
ZK_METHOD(o_TutorialWaypoint, Update) {
    fn.line(2);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    const zk::Value t = fn.call(fun::sin, fn.self[var::mElapsed].Get() * 6.0);
    fn.line(3);
    fn.self[var::y] = fn.self[var::ystart].Get() + t * 10.0;
    fn.line(4);
    fn.self[var::image_yscale] = fn.call(zkc_Script_map_range, -1.0, 1.0, 1.0, 0.7, t);
    fn.self[var::image_xscale] = fn.call(zkc_Script_map_range, -1.0, 1.0, 0.9, 1.15, t);
    fn.line(5);
    if (fn.self[var::mTickTweenFinished].Get()) fn.self[var::mTickElapsed] += zk::global[var::dt2].Get();
}

// Draw = function() {
//     if (!mWaypointMet) draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, ...);
//     else draw_sprite_special(s_Tick, 0, x, 190 - mTickOffset + sin(6 * mTickElapsed), 1, 1, 0, image_blend, image_alpha);
// };
ZK_METHOD(o_TutorialWaypoint, Draw) {
    fn.line(2);
    if (!fn.self[var::mWaypointMet].Get()) {
        fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
                fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_xscale].Get(),
                fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
                fn.self[var::image_alpha].Get());
        return;
    }
    fn.line(4);
    const zk::Value y = 190.0 - fn.self[var::mTickOffset].Get() + fn.call(fun::sin, fn.self[var::mTickElapsed].Get() * 6.0);
    fn.call(zkc_Script_draw_sprite_special, spr::s_Tick, 0.0, fn.self[var::x].Get(), y, 1.0, 1.0, 0.0,
            fn.self[var::image_blend].Get(), fn.self[var::image_alpha].Get());
}

// function() { mTickTweenFinished = true; }
ZK_METHOD(o_TutorialWaypoint, TickRisen) { fn.self[var::mTickTweenFinished] = zk::Value::Bool(true); }

// event_inherited(); mElapsed = 0; mTickElapsed = 0; mWaypointMet = false; mTickOffset = 28;
// mTickTweenFinished = false; Update = ...; Draw = ...;
ZK_EVENT(o_TutorialWaypoint, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mTickElapsed] = 0.0;
    fn.self[var::mWaypointMet] = zk::Value::Bool(false);
    fn.self[var::mTickOffset] = 28.0;
    fn.self[var::mTickTweenFinished] = zk::Value::Bool(false);
    fn.line(3);
    fn.self[var::Update] = fn.method(zkc_Method_o_TutorialWaypoint_Update);
    fn.self[var::Draw] = fn.method(zkc_Method_o_TutorialWaypoint_Draw);
}

// if (mWaypointMet) exit; mWaypointMet = true;
// DoTween(id, EaseOutBack, 0, 0.5, "mTickOffset", 8, 28, function() { mTickTweenFinished = true; });
ZK_EVENT(o_TutorialWaypoint, Collision(o_Player)) {
    fn.line(1);
    if (fn.self[var::mWaypointMet].Get()) return;
    fn.line(2);
    fn.self[var::mWaypointMet] = zk::Value::Bool(true);
    fn.line(3);
    fn.call(zkc_Script_DoTween, fn.self[var::id].Get(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, 0.5,
            ZK_STR("mTickOffset"), 8.0, 28.0, fn.method(zkc_Method_o_TutorialWaypoint_TickRisen));
}

// ---- Tutorial1State

// OnLateRoomStart = function() { instance_create(30, 180, o_TutorialWaypoint); instance_create(110, 180, o_TutorialWaypoint); };
ZK_METHOD(Tutorial1State, OnLateRoomStart) {
    fn.line(2);
    fn.call(zkc_Script_instance_create, 30.0, 180.0, obj::o_TutorialWaypoint);
    fn.call(zkc_Script_instance_create, 110.0, 180.0, obj::o_TutorialWaypoint);
}

// OnPostUpdate = function() {
//     mElapsed += dt2;
//     if (inputManager.CheckButton("left") || inputManager.CheckButton("right")) mHasMoved = true;
//     var met = 0; with (o_TutorialWaypoint) { Update(); if (mWaypointMet) met++; }
//     if (met != mPrevTriggered) { mPrevTriggered = met; trigger_event(met == 1 ? 52 : 53, noone); }
//     if (!mTutorialDone && met >= 2) { mTutorialDone = true; ToNextRoom(0.75); }
// };
ZK_METHOD(Tutorial1State, OnPostUpdate) {
    fn.line(2);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(3);
    const zk::Value input = zk::global[var::inputManager];
    if (fn.callOn(input, var::CheckButton, ZK_STR("left")) || fn.callOn(input, var::CheckButton, ZK_STR("right")))
        fn.self[var::mHasMoved] = zk::Value::Bool(true);
    fn.line(4);
    double met = 0;
    ZK_WITH(obj::o_TutorialWaypoint.AsValue()) {
        fn.callValue(fn.self[var::Update].Get());
        if (fn.self[var::mWaypointMet].Get()) met += 1;
    }
    fn.line(5);
    if (fn.self[var::mPrevTriggered].Get() != met) {
        fn.self[var::mPrevTriggered] = met;
        Post(fn, met == 1 ? GameEvent::TUTORIAL_WAYPOINT_REACHED : GameEvent::TUTORIAL_STEP_DONE);
    }
    fn.line(7);
    if (!fn.self[var::mTutorialDone].Get() && met >= 2) {
        fn.self[var::mTutorialDone] = zk::Value::Bool(true);
        fn.callOn(fn.self.AsValue(), var::ToNextRoom, 0.75);
    }
}

// DrawIntoSurface = function() { with (o_TutorialWaypoint) Draw(); };
ZK_METHOD(Tutorial1State, DrawIntoSurface) {
    fn.line(2);
    ZK_WITH(obj::o_TutorialWaypoint.AsValue()) fn.callValue(fn.self[var::Draw].Get());
}

// OnPostDraw = function() {
//     if (is_rendering_in_mfi_controller_mode()) return;
//     if (!mHasMoved && mLeftButton != undefined) {
//         var size = buttonConfigManager.GetConfig().buttonSize;
//         draw_sprite_ext(s_HighlightArrows, 0, (mLeftButton.x + mRightButton.x) * 0.5, mLeftButton.y,
//                         size, size, 0, c_white, 0.5 + 0.5 * sin(6 * mElapsed));
//     }
// };
ZK_METHOD(Tutorial1State, OnPostDraw) {
    fn.line(2);
    if (fn.call(zkc_Script_is_rendering_in_mfi_controller_mode)) return;
    fn.line(3);
    const zk::Value left = fn.self[var::mLeftButton];
    if (fn.self[var::mHasMoved].Get() || !Defined(fn, left)) return;
    fn.line(4);
    const zk::Value size = zk::On(fn.callOn(zk::global[var::buttonConfigManager].Get(), var::GetConfig))[var::buttonSize];
    fn.line(5);
    const zk::Value right = fn.self[var::mRightButton];
    fn.call(fun::draw_sprite_ext, spr::s_HighlightArrows, 0.0, (zk::On(left)[var::x].Get() + zk::On(right)[var::x].Get()) * 0.5,
            zk::On(left)[var::y].Get(), size, size, 0.0, c_white,
            fn.call(fun::sin, fn.self[var::mElapsed].Get() * 6.0) * 0.5 + 0.5);
}

// function Tutorial1State() : BaseTutorialState() constructor {
//     mDrawCloud = false; mInstructionText = get_text(is_targeting_desktop() ? "tutorial_1a" : "tutorial_1");
//     mElapsed = 0; mHasMoved = false; mTutorialDone = false; mNextState = Tutorial2State; mPrevTriggered = 0;
// }
ZK_CONSTRUCTOR(Tutorial1State) {
    fn.constructor(zkc_Script_BaseTutorialState_code, {{var::OnLateRoomStart, zkc_Method_Tutorial1State_OnLateRoomStart},
                                                       {var::DrawIntoSurface, zkc_Method_Tutorial1State_DrawIntoSurface},
                                                       {var::OnPostUpdate, zkc_Method_Tutorial1State_OnPostUpdate},
                                                       {var::OnPostDraw, zkc_Method_Tutorial1State_OnPostDraw}});
    fn.line(2);
    fn.self[var::mDrawCloud] = zk::Value::Bool(false);
    fn.self[var::mInstructionText] =
        fn.call(zkc_Script_get_text, fn.call(zkc_Script_is_targeting_desktop) ? ZK_STR("tutorial_1a") : ZK_STR("tutorial_1"));
    fn.line(3);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mHasMoved] = zk::Value::Bool(false);
    fn.self[var::mTutorialDone] = zk::Value::Bool(false);
    fn.self[var::mNextState] = zk::FunctionRef(zkc_Script_Tutorial2State_code);
    fn.self[var::mPrevTriggered] = 0.0;
}
