// Touch on containers: `UIVerticalScrollBox`, a container the player drags
// up and down with device 0 (a target offset that the shown offset eases
// towards, a throw on release, soft limits, and buttons under a moving
// finger put back up), and `UIContainerTouchBehavior`, which posts bus
// event 30 when a touch begins inside its container.
//   ---- UIVerticalScrollBox
//   ---- UIContainerTouchBehavior
#include "framework/Framework.h"
#include "widgets/Widgets.h"

#include <cmath>

ZK_VARIABLE(prevTouchPos)
ZK_VARIABLE(targetOffsetY)
ZK_VARIABLE(edgeThreshold)
ZK_VARIABLE(scrollSpeed)
ZK_VARIABLE(dragAmt)
ZK_VARIABLE(offset)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(height)
ZK_VARIABLE(width)
ZK_VARIABLE(elements)
ZK_VARIABLE(isDown)
ZK_VARIABLE(state)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(DoDrag)
ZK_VARIABLE(Update)
ZK_VARIABLE(GetGlobalLeft)
ZK_VARIABLE(GetGlobalTop)
ZK_BUILTIN_VARIABLE(room_height)
ZK_FUNCTION(device_mouse_check_button)
ZK_FUNCTION(device_mouse_check_button_pressed)
ZK_FUNCTION(device_mouse_check_button_released)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(variable_struct_exists)

ZK_DECLARE_METHOD(UIContainer, Update);

// ---- UIVerticalScrollBox

// A drag step moves the target with device 0 (measured upwards for a
// bottom-anchored box); a step of 3 pixels or more puts every button child
// back up without a release. A release throws the target on by the cube of
// its lag over the room height; the soft limits keep edgeThreshold pixels of
// the content in the room; the offset then eases towards the target.
ZK_METHOD(UIVerticalScrollBox, DoDrag) {
    const zk::Value a = fn.arg(0);
    fn.line(2);
    fn.self[var::dragAmt] = 0.0;
    const double d = fn.self[var::vAnchor].Get() == 2.0 ? -1.0 : 1.0;
    const zk::Value device = 0.0;
    const zk::Value tx = widgets::TouchAt(fn, device, 0), ty = widgets::TouchAt(fn, device, 1);
    fn.line(6);
    if (fn.call(fun::device_mouse_check_button_pressed, device, 1.0))
        fn.self[var::prevTouchPos] = widgets::Array({tx, ty});
    const zk::Value H = fn.builtin(var::room_height);
    if (fn.call(fun::device_mouse_check_button, device, 1.0)) {
        fn.line(9);
        const zk::Value m = ty - fn.self[var::prevTouchPos][1];
        fn.self[var::targetOffsetY] = fn.self[var::targetOffsetY].Get() + m * d;
        fn.self[var::dragAmt] = m;
        if (zk::Value(std::fabs(m.Real())) >= 3.0) {
            fn.line(13);
            const zk::Value list = fn.self[var::elements];
            const zk::Value n = fn.call(fun::ds_list_size, list);
            for (zk::Value i = 0; i < n; ++i) {
                const zk::Value child = fn.call(fun::ds_list_find_value, list, i);
                if (!fn.call(fun::variable_struct_exists, child, ZK_STR("isDown"))) continue;
                zk::On(child)[var::isDown] = zk::Value::Bool(false);
                zk::On(child)[var::state] = zk::Int64(0);
            }
        }
    } else if (fn.call(fun::device_mouse_check_button_released, device, 1.0)) {
        fn.line(20);
        const zk::Value g = fn.self[var::targetOffsetY].Get() - fn.self[var::offset][1];
        const double k = 2.0 * std::fabs(g.Real()) / H.Real();
        fn.self[var::targetOffsetY] = fn.self[var::targetOffsetY].Get() + k * k * k * g;
    }
    fn.line(24);
    const zk::Value target = fn.self[var::targetOffsetY];
    const zk::Value h = fn.self[var::height];
    const zk::Value anchor = fn.self[var::vAnchor];
    zk::Value top, bottom;
    if (anchor == 1.0) {
        top = target + H / 2.0 - h / 2.0;
        bottom = top + h;
    } else if (anchor == 2.0) {
        bottom = H - target;
        top = bottom - h;
    } else {
        top = target;
        bottom = top + h;
    }
    const zk::Value edge = fn.self[var::edgeThreshold];
    fn.line(30);
    if (bottom < edge)
        fn.self[var::targetOffsetY] = target + d * (edge - bottom);
    else if (top > H - edge)
        fn.self[var::targetOffsetY] = target + d * (H - edge - top);
    fn.line(33);
    fn.self[var::offset][1] =
        fn.self[var::offset][1].Get() +
        a * fn.self[var::scrollSpeed] * (fn.self[var::targetOffsetY].Get() - fn.self[var::offset][1]);
    fn.line(34);
    fn.self[var::prevTouchPos] = widgets::Array({tx, ty});
}

// Update = function(a) { DoDrag(a); <UIContainer.Update>(a); };
ZK_METHOD(UIVerticalScrollBox, Update) {
    fn.callOn(fn.self.AsValue(), var::DoDrag, fn.arg(0));
    fn.call(zkc_Method_UIContainer_Update, fn.arg(0));
}

ZK_CONSTRUCTOR(UIVerticalScrollBox) {
    fn.constructor(
        zkc_Script_UIContainer_code,
        {{var::DoDrag, zkc_Method_UIVerticalScrollBox_DoDrag}, {var::Update, zkc_Method_UIVerticalScrollBox_Update}},
        fn.arg(0), fn.arg(1));
    const zk::Value device = 0.0;
    fn.self[var::prevTouchPos] = widgets::Array({widgets::TouchAt(fn, device, 0), widgets::TouchAt(fn, device, 1)});
    fn.self[var::targetOffsetY] = fn.self[var::offset][1];
    fn.self[var::edgeThreshold] = 200.0;
    fn.self[var::scrollSpeed] = 10.0;
    fn.self[var::dragAmt] = 0.0;
}

// ---- UIContainerTouchBehavior

// A press of device 0 that begins inside the container (edges included),
// read at the view's position plus the touch, posts event 30.
ZK_METHOD(UIContainerTouchBehavior, Update) {
    fn.line(2);
    const zk::Value device = 0.0;
    const zk::Value px = fn.call(zkc_Script_get_screen_left) + widgets::TouchAt(fn, device, 0);
    const zk::Value py = fn.call(zkc_Script_get_screen_top) + widgets::TouchAt(fn, device, 1);
    fn.line(4);
    const zk::Value container = fn.self[var::mUIContainer];
    const zk::Value left = fn.callOn(container, var::GetGlobalLeft);
    const zk::Value top = fn.callOn(container, var::GetGlobalTop);
    fn.line(6);
    if (fn.call(fun::mouse_check_button_pressed, 1.0) &&
        fn.call(zkc_Script_is_between, px, left, left + zk::On(container)[var::width]) &&
        fn.call(zkc_Script_is_between, py, top, top + zk::On(container)[var::height]))
        Post(fn, GameEvent::CONTAINER_TOUCHED);
}

ZK_CONSTRUCTOR(UIContainerTouchBehavior) {
    fn.constructor({{var::Update, zkc_Method_UIContainerTouchBehavior_Update}});
    fn.self[var::mUIContainer] = fn.arg(0);
}
