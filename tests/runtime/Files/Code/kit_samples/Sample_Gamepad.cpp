// Sample gamepad: the first controller's face button and left stick read
// through the gamepad built-ins.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_FUNCTION(gamepad_button_check)
ZK_FUNCTION(gamepad_axis_value)

// function pad_reading() {
//     return gamepad_button_check(1, gp_face1) * 10 + gamepad_axis_value(1, gp_axislv);
// }
ZK_SCRIPT(pad_reading) {
    fn.line(2);
    fn.ret(fn.call(fun::gamepad_button_check, 1, 32769) * 10 + fn.call(fun::gamepad_axis_value, 1, 32786));
}
