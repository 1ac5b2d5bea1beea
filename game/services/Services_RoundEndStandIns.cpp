// The ad break with a play option, as far as the end of a round needs it:
// it hands over to its next screen at once.
#include "framework/Framework.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mName)
ZK_VARIABLE(mNext)
ZK_VARIABLE(mNextArgument)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(ChangeState)
ZK_FUNCTION(show_debug_message)

// The next screen, made from the constructor and its argument (none when
// the argument is undefined), in place of the ad break.
ZK_METHOD(SponsorState, OnEvent) {}
ZK_METHOD(SponsorState, OnUpdate) {
    const zk::Value next = fn.self[var::mNext];
    const zk::Value argument = fn.self[var::mNextArgument];
    const zk::Value state = argument.Kind() == KIND_UNDEFINED ? fn.call(fun::NewZKCObject, next)
                                                              : fn.call(fun::NewZKCObject, next, argument);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::ChangeState, state);
}
ZK_CONSTRUCTOR(SponsorState) {  // stands in until "Online services II"
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_SponsorState_OnUpdate},
                                               {var::OnEvent, zkc_Method_SponsorState_OnEvent}});
    fn.self[var::mNext] = fn.arg(0);
    fn.self[var::mNextArgument] = fn.arg(1);
    static bool said = false;  // once a run: the break is skipped every time
    if (!said) {
        said = true;
        fn.call(fun::show_debug_message, ZK_STR("SponsorState: the ad break with a play option is not built yet"));
    }
}
