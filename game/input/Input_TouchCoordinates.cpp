// Touch positions in the coordinates of the picture the player sees: while
// the display is drawn turned by a quarter turn (a phone in tate mode, a
// tablet out of it), the engine's room position of a touch is turned the
// same way, clockwise on a tablet and the other way on a phone.
#include "framework/Framework.h"

ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(room_height)
ZK_FUNCTION(device_mouse_x)
ZK_FUNCTION(device_mouse_y)

ZK_DECLARE_SCRIPT(should_rotate_display);
ZK_DECLARE_SCRIPT(is_ipad);

// function device_mouse_x_ext(device) {
//     if (!should_rotate_display()) return device_mouse_x(device);
//     if (is_ipad()) return room_height - device_mouse_y(device);
//     return device_mouse_y(device);
// }
ZK_SCRIPT(device_mouse_x_ext) {
    fn.line(2);
    if (!fn.call(zkc_Script_should_rotate_display)) return fn.ret(fn.call(fun::device_mouse_x, fn.arg(0)));
    fn.line(3);
    if (fn.call(zkc_Script_is_ipad)) return fn.ret(fn.builtin(var::room_height) - fn.call(fun::device_mouse_y, fn.arg(0)));
    fn.line(4);
    fn.ret(fn.call(fun::device_mouse_y, fn.arg(0)));
}

// function device_mouse_y_ext(device) {
//     if (!should_rotate_display()) return device_mouse_y(device);
//     if (is_ipad()) return device_mouse_x(device);
//     return room_width - device_mouse_x(device);
// }
ZK_SCRIPT(device_mouse_y_ext) {
    fn.line(2);
    if (!fn.call(zkc_Script_should_rotate_display)) return fn.ret(fn.call(fun::device_mouse_y, fn.arg(0)));
    fn.line(3);
    if (fn.call(zkc_Script_is_ipad)) return fn.ret(fn.call(fun::device_mouse_x, fn.arg(0)));
    fn.line(4);
    fn.ret(fn.builtin(var::room_width) - fn.call(fun::device_mouse_x, fn.arg(0)));
}
