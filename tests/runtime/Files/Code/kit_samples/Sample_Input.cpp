// Sample input: the arrow keys read through the keyboard built-in.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_FUNCTION(keyboard_check)

// function arrow_direction() {
//     return keyboard_check(vk_right) - keyboard_check(vk_left);
// }
ZK_SCRIPT(arrow_direction) {
    fn.line(2);
    fn.ret(fn.call(fun::keyboard_check, 39) - fn.call(fun::keyboard_check, 37));
}
