// What a round asks of the visual effects, each doing the least the round
// needs: the cloud layer and the phantom glitch images (drawing nothing),
// the pick-up effects and trails (back in their pools at once), the fading
// phantom (counts its two seconds, then posts event 6 and goes), the
// disappear effect and the screen border (doing nothing).
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(additionalOffset)
ZK_VARIABLE(mMaxDuration)
ZK_VARIABLE(mDuration)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Start)
ZK_VARIABLE(SetPositions)
ZK_VARIABLE(FadeIn)
ZK_VARIABLE(FadeOut)
ZK_VARIABLE(Reset)
ZK_BUILTIN_VARIABLE(id)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(show_debug_message)

namespace {
void TellOnce(zk::Call& fn, bool* told, const zk::Value& text) {
    if (*told) return;
    *told = true;
    fn.call(fun::show_debug_message, text);
}
}  // namespace

ZK_METHOD(RoundEffectStandIn, Nothing) {}
ZK_METHOD(RoundEffectStandIn, Park) { fn.call(fun::instance_deactivate_object, fn.self[var::id].Get()); }

ZK_CONSTRUCTOR(CloudRenderer) {  // stands in until "Visual effects"
    fn.constructor({{var::Update, zkc_Method_RoundEffectStandIn_Nothing},
                    {var::Draw, zkc_Method_RoundEffectStandIn_Nothing},
                    {var::Cleanup, zkc_Method_RoundEffectStandIn_Nothing}});
    fn.self[var::additionalOffset] = 0.0;
    static bool told = false;
    TellOnce(fn, &told, ZK_STR("CloudRenderer: stand-in: the round's clouds are not drawn yet"));
}
ZK_CONSTRUCTOR(GlitchPlayerImageSpawner) {  // stands in until "Visual effects"
    fn.constructor({{var::OnEvent, zkc_Method_RoundEffectStandIn_Nothing}});
}

// The one-shot effects a round places: gone at once, drawing nothing.
ZK_EVENT(o_SpawnCollectibleFx, Create) {  // stands in until "Visual effects"
    fn.self[var::Start] = fn.method(zkc_Method_RoundEffectStandIn_Park);
    fn.self[var::Draw] = fn.method(zkc_Method_RoundEffectStandIn_Nothing);
}
ZK_EVENT(o_CollectibleFx3, Create) {  // stands in until "Visual effects"
    fn.self[var::Start] = fn.method(zkc_Method_RoundEffectStandIn_Park);
    fn.self[var::Draw] = fn.method(zkc_Method_RoundEffectStandIn_Nothing);
}
ZK_EVENT(o_DisappearFx, Create) {  // stands in until "Visual effects"
    fn.self[var::Draw] = fn.method(zkc_Method_RoundEffectStandIn_Nothing);
    fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}
// The pick-up's trail: back in its pool as soon as it is sent.
ZK_EVENT(o_TimeCollectibleTrail, Create) {  // stands in until "Visual effects"
    fn.self[var::Start] = fn.method(zkc_Method_RoundEffectStandIn_Nothing);
    fn.self[var::SetPositions] = fn.method(zkc_Method_RoundEffectStandIn_Park);
}

// Draw: while mDuration >= 0 it counts down by dt; then it goes and posts event 6.
ZK_METHOD(o_PhantomPlayerFadeOut, Draw) {
    if (fn.self[var::mDuration].Get() >= 0.0) {
        fn.self[var::mDuration] -= zk::global[var::dt].Get();
        return;
    }
    fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
    fn.call(zkc_Script_trigger_event, zk::Event(GameEvent::PHANTOM_FADED_OUT), -4.0);
}
ZK_EVENT(o_PhantomPlayerFadeOut, Create) {  // stands in until "Visual effects"
    fn.self[var::mMaxDuration] = 2.0;
    fn.self[var::mDuration] = fn.self[var::mMaxDuration].Get();
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::Draw] = fn.method(zkc_Method_o_PhantomPlayerFadeOut_Draw);
}

ZK_EVENT(o_ScreenBorder, Create) {  // stands in until "Visual effects"
    for (const zk::VariableName* name : {&var::FadeIn, &var::FadeOut, &var::Update, &var::Draw, &var::Reset})
        fn.self[*name] = fn.method(zkc_Method_RoundEffectStandIn_Nothing);
}
