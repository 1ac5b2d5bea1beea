// The localisation screenshot walk's object, as far as the console command
// needs it: an instance says the walk is not there yet and removes itself
// in the next step, so that the save record goes on being written.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(instance_destroy)
ZK_BUILTIN_VARIABLE(alarm)

ZK_EVENT(o_LocalizationTest, Create) {  // stands in until the localisation walk is built
    fn.call(fun::show_debug_message, ZK_STR("o_LocalizationTest: the localisation walk is not built yet"));
    fn.builtin(var::alarm)[0] = zk::Value(1.0);
}

ZK_EVENT(o_LocalizationTest, Alarm(0)) { fn.call(fun::instance_destroy); }  // stands in until the walk is built
