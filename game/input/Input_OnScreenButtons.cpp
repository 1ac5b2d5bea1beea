// The on-screen controls' layout: `init_basic_buttons` publishes a
// screen's left, right and jump buttons as the current ones and places
// them and the movement zone from the layout in use and the control mode
// (mode A: arrows at the left edge, jump at the right; mode B mirrored);
// `draw_basic_buttons` draws them; the margin functions pull the bottom of
// two touch areas up, clear of the screen's bottom edge, and undo it.
#include "framework/Framework.h"

ZK_VARIABLE(leftButton)
ZK_VARIABLE(rightButton)
ZK_VARIABLE(jumpButton)
ZK_VARIABLE(leftRepeatPress)
ZK_VARIABLE(rightRepeatPress)
ZK_VARIABLE(buttonConfigManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(controls)
ZK_VARIABLE(GetConfig)
ZK_VARIABLE(buttonSize)
ZK_VARIABLE(buttonSpace)
ZK_VARIABLE(buttonArrowXOffset)
ZK_VARIABLE(buttonJumpXOffset)
ZK_VARIABLE(buttonYOffset)
ZK_VARIABLE(ignoreInput)
ZK_VARIABLE(scale)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(hitboxMargin)
ZK_VARIABLE(mButtonWidth)
ZK_VARIABLE(mButtonHeight)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(GetMaxPt)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)

ZK_DECLARE_SCRIPT(is_tate_mode);
ZK_DECLARE_SCRIPT(is_long_screen);
ZK_DECLARE_SCRIPT(get_offset_y);
ZK_DECLARE_SCRIPT(get_screen_bottom);

using zk::Value;

namespace {
// Distances from the edges, in view units.
// Anchors: measured from the left (or top) edge, or from the right (or bottom).
constexpr double kFromStart = 0;
constexpr double kFromEnd = 2;
constexpr double kBaseBottom = 40;      // plus get_offset_y()
constexpr double kTateBaseBottom = 80;  // while the tate mode is on
constexpr double kArrowEdge = 26;
constexpr double kJumpEdge = 40;
constexpr double kArrowSpacing = 42;  // between the arrows, times the button scale
constexpr double kZoneCellWidth = 47;
constexpr double kZoneCellHeight = 150;
constexpr double kBottomClearance = 16;
constexpr double kLongScreenBottomClearance = 30;

Value Layout(zk::Call& fn, const zk::VariableName& member) {
    return zk::On(fn.callOn(zk::global[var::buttonConfigManager].Get(), var::GetConfig))[member];
}
Value Pair(const Value& a, const Value& b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}
void Place(const Value& button, double hAnchor, const Value& fromEdge, const Value& fromBottom) {
    zk::On(button)[var::hAnchor] = hAnchor;
    zk::On(button)[var::vAnchor] = kFromEnd;
    zk::On(button)[var::offset] = Pair(fromEdge, fromBottom);
}
void SetBottomMargins(const Value& first, const Value& second, const Value& margin) {
    Value a = zk::On(first)[var::hitboxMargin], b = zk::On(second)[var::hitboxMargin];
    zk::Store(a, 3, margin);
    zk::Store(b, 3, margin);
    zk::On(first)[var::hitboxMargin] = a;
    zk::On(second)[var::hitboxMargin] = b;
}
}  // namespace

// function init_basic_buttons(left, right, jump, zone) {
//     leftButton = left; rightButton = right; jumpButton = jump;
//     leftRepeatPress = false; rightRepeatPress = false;
//     if (left == undefined) return;
//     var base = 40 + get_offset_y();
//     if (is_tate_mode()) base = 80;
//     left.ignoreInput = true; right.ignoreInput = true; jump.ignoreInput = true;
//     left.scale = buttonConfigManager.GetConfig().buttonSize; (right, jump the same)
//     zone.mButtonWidth = 47 * buttonConfigManager.GetConfig().buttonSize;
//     zone.mButtonHeight = 150 * buttonConfigManager.GetConfig().buttonSize;
//     (anchors and offsets by mode: A = arrow x offset, J = jump x offset, S = spacing, Y = y offset)
//     left.Update(0); right.Update(0); jump.Update(0);
//     jump.ignoreInput = false;
//     zone.x = (left.x + right.x) / 2; zone.y = left.y;
// }
ZK_SCRIPT(init_basic_buttons) {
    const Value &left = fn.arg(0), &right = fn.arg(1), &jump = fn.arg(2), &zone = fn.arg(3);
    fn.line(2);
    zk::global[var::leftButton] = left;
    zk::global[var::rightButton] = right;
    zk::global[var::jumpButton] = jump;
    fn.line(3);
    zk::global[var::leftRepeatPress] = Value::Bool(false);
    zk::global[var::rightRepeatPress] = Value::Bool(false);
    fn.line(4);
    if (fn.call(fun::is_undefined, left)) return;
    fn.line(5);
    Value base = kBaseBottom + fn.call(zkc_Script_get_offset_y);
    fn.line(6);
    if (fn.call(zkc_Script_is_tate_mode)) base = kTateBaseBottom;
    fn.line(7);
    for (const Value* button : {&left, &right, &jump}) zk::On(*button)[var::ignoreInput] = Value::Bool(true);
    fn.line(8);
    for (const Value* button : {&left, &right, &jump}) zk::On(*button)[var::scale] = Layout(fn, var::buttonSize);
    fn.line(9);
    zk::On(zone)[var::mButtonWidth] = kZoneCellWidth * Layout(fn, var::buttonSize);
    fn.line(10);
    zk::On(zone)[var::mButtonHeight] = kZoneCellHeight * Layout(fn, var::buttonSize);
    fn.line(11);
    Value arrowX = Layout(fn, var::buttonArrowXOffset), jumpX = Layout(fn, var::buttonJumpXOffset);
    Value space = Layout(fn, var::buttonSpace);
    Value bottom = base + Layout(fn, var::buttonYOffset);
    Value k = zk::On(right)[var::scale];
    Value nearEdge = kArrowEdge + arrowX - space;
    Value farEdge = kArrowEdge + kArrowSpacing * k + arrowX + space;
    fn.line(12);
    if (zk::On(zk::global[var::saveData].Get())[var::controls].Get() == 0) {
        Place(left, kFromStart, nearEdge, bottom);
        Place(right, kFromStart, farEdge, bottom);
        Place(jump, kFromEnd, kJumpEdge + jumpX, bottom);
    } else {
        Place(left, kFromEnd, farEdge, bottom);
        Place(right, kFromEnd, nearEdge, bottom);
        Place(jump, kFromStart, kJumpEdge + jumpX, bottom);
    }
    fn.line(20);
    for (const Value* button : {&left, &right, &jump}) fn.callOn(*button, var::Update, 0.0);
    fn.line(21);
    zk::On(jump)[var::ignoreInput] = Value::Bool(false);
    fn.line(22);
    zk::On(zone)[var::x] = (zk::On(left)[var::x].Get() + zk::On(right)[var::x].Get()) / 2.0;
    zk::On(zone)[var::y] = zk::On(left)[var::y].Get();
}

// function draw_basic_buttons(left, right, jump) {
//     if (left != undefined) left.Draw(); if (right != undefined) right.Draw(); if (jump != undefined) jump.Draw();
// }
ZK_SCRIPT(draw_basic_buttons) {
    for (int32_t i = 0; i < 3; ++i) {
        fn.line(2 + i);
        if (!fn.call(fun::is_undefined, fn.arg(i))) fn.callOn(fn.arg(i), var::Draw);
    }
}

// function adjust_button_margin(first, second) {
//     if (first == undefined || second == undefined) return;
//     if (is_tate_mode()) return;
//     first.hitboxMargin[3] = 0; second.hitboxMargin[3] = 0;
//     var limit = get_screen_bottom() - (is_long_screen() ? 30 : 16);
//     var d = limit - first.GetMaxPt()[1];
//     if (d < 0) { first.hitboxMargin[3] = d; second.hitboxMargin[3] = d; }
// }
ZK_SCRIPT(adjust_button_margin) {
    fn.line(2);
    if (fn.call(fun::is_undefined, fn.arg(0)) || fn.call(fun::is_undefined, fn.arg(1))) return;
    fn.line(3);
    if (fn.call(zkc_Script_is_tate_mode)) return;
    fn.line(4);
    SetBottomMargins(fn.arg(0), fn.arg(1), 0.0);
    fn.line(5);
    Value limit = fn.call(zkc_Script_get_screen_bottom) -
                  (fn.call(zkc_Script_is_long_screen) ? kLongScreenBottomClearance : kBottomClearance);
    fn.line(6);
    Value d = limit - zk::At(fn.callOn(fn.arg(0), var::GetMaxPt), 1);
    fn.line(7);
    if (d < 0) SetBottomMargins(fn.arg(0), fn.arg(1), d);
}

// function reset_button_margin(first, second) {
//     if (first == undefined || second == undefined) return;
//     first.hitboxMargin[3] = 0; second.hitboxMargin[3] = 0;
// }
ZK_SCRIPT(reset_button_margin) {
    fn.line(2);
    if (fn.call(fun::is_undefined, fn.arg(0)) || fn.call(fun::is_undefined, fn.arg(1))) return;
    fn.line(3);
    SetBottomMargins(fn.arg(0), fn.arg(1), 0.0);
}
