// The effect manager as far as the template play screen needs it: it takes
// the bus's messages and makes no effect yet.
#include "framework/Framework.h"

ZK_VARIABLE(OnEvent)

ZK_METHOD(FXManager, OnEvent) {}
ZK_CONSTRUCTOR(FXManager) {  // stands in until "Visual effects"
    fn.constructor({{var::OnEvent, zkc_Method_FXManager_OnEvent}});
}
