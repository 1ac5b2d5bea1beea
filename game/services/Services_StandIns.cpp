// The haptics set-up, as far as start-up needs it.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

// function haptics_init() { instance_create(0, 0, o_Haptics); }
ZK_SCRIPT(haptics_init) {  // stands in until "Online services II"
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_Haptics);
}
