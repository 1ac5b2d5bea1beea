// Sample on-screen controls: a virtual key for the space bar, shown, with a
// slower double tap; and the jump read back through the keyboard built-in.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_FUNCTION(virtual_key_add)
ZK_FUNCTION(virtual_key_show)
ZK_FUNCTION(gesture_double_tap_time)
ZK_FUNCTION(keyboard_check_pressed)

// function jump_key(x, y, w, h) {
//     var key = virtual_key_add(x, y, w, h, vk_space);
//     virtual_key_show(key);
//     gesture_double_tap_time(0.2);
//     return key;
// }
ZK_SCRIPT(jump_key) {
    zk::Value key;
    fn.line(2);
    key = fn.call(fun::virtual_key_add, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3), 32);
    fn.line(3);
    fn.call(fun::virtual_key_show, key);
    fn.line(4);
    fn.call(fun::gesture_double_tap_time, 0.2);
    fn.line(5);
    fn.ret(key);
}

// function jump_pressed() {
//     return keyboard_check_pressed(vk_space);
// }
ZK_SCRIPT(jump_pressed) {
    fn.line(2);
    fn.ret(fn.call(fun::keyboard_check_pressed, 32));
}
