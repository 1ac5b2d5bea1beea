// The collision record and its shared per-step pool, as far as the manager
// object's Begin Step needs them.
#include "framework/Framework.h"

ZK_VARIABLE(CollisionEventPool)

ZK_CONSTRUCTOR(CollisionEvent) { fn.constructor(); }  // stands in until "Gameplay entities I"

// CollisionEventPool = make_struct_pool(CollisionEvent, 500);
ZK_GLOBAL_SCRIPT(CollisionEvent) {  // stands in until "Gameplay entities I"
    zk::global[var::CollisionEventPool] =
        fn.call(zkc_Script_make_struct_pool, zk::FunctionRef(zkc_Script_CollisionEvent_code), 500.0);
}
