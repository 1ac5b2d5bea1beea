// What the player and the saws ask of the visual effects: the afterimage
// trail, the hype-mode overlay (both doing nothing) and the saws' trail
// pieces, which fade and go back to their pool.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(mTarget)
ZK_VARIABLE(mInterval)
ZK_VARIABLE(spriteFunc)
ZK_VARIABLE(_active)
ZK_VARIABLE(_visible)
ZK_VARIABLE(_activeElapsed)
ZK_VARIABLE(mOwner)
ZK_VARIABLE(Start)
ZK_VARIABLE(Stop)
ZK_VARIABLE(Update)
ZK_VARIABLE(Init)
ZK_VARIABLE(SetActive)
ZK_VARIABLE(SetVisible)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(show_debug_message)

namespace {
// The stand-ins draw nothing; each says so once in the log.
void TellOnce(zk::Call& fn, bool* told, const zk::Value& text) {
    if (*told) return;
    *told = true;
    fn.call(fun::show_debug_message, text);
}
}  // namespace

ZK_METHOD(SpriteTrailRenderer, Start) {}
ZK_METHOD(SpriteTrailRenderer, Stop) {}
ZK_METHOD(SpriteTrailRenderer, Update) {}
ZK_CONSTRUCTOR(SpriteTrailRenderer) {  // stands in until "Visual effects"
    fn.constructor({{var::Start, zkc_Method_SpriteTrailRenderer_Start},
                    {var::Stop, zkc_Method_SpriteTrailRenderer_Stop},
                    {var::Update, zkc_Method_SpriteTrailRenderer_Update}});
    fn.self[var::mTarget] = fn.arg(0);
    fn.self[var::mInterval] = fn.arg(1);
    fn.self[var::spriteFunc] = zk::Value::Undefined();
    static bool told = false;
    TellOnce(fn, &told, ZK_STR("SpriteTrailRenderer: stand-in: the player's afterimage trail is not drawn yet"));
}

ZK_METHOD(HypeModeFx, Init) {}
ZK_METHOD(HypeModeFx, SetActive) {
    fn.self[var::_active] = fn.arg(0);
    if (fn.arg(0)) fn.self[var::_activeElapsed] = 0.0;
}
ZK_METHOD(HypeModeFx, SetVisible) { fn.self[var::_visible] = fn.arg(0); }
ZK_METHOD(HypeModeFx, Update) {}
ZK_METHOD(HypeModeFx, Draw) {}
ZK_CONSTRUCTOR(HypeModeFx) {  // stands in until "Visual effects"
    fn.constructor({{var::Init, zkc_Method_HypeModeFx_Init},
                    {var::SetActive, zkc_Method_HypeModeFx_SetActive},
                    {var::SetVisible, zkc_Method_HypeModeFx_SetVisible},
                    {var::Update, zkc_Method_HypeModeFx_Update},
                    {var::Draw, zkc_Method_HypeModeFx_Draw}});
    fn.self[var::_active] = zk::Value::Bool(false);
    fn.self[var::_visible] = zk::Value::Bool(false);
    fn.self[var::_activeElapsed] = 0.0;
    static bool told = false;
    TellOnce(fn, &told, ZK_STR("HypeModeFx: stand-in: the hype-mode overlay is not drawn yet"));
}

// A trail piece: full at its start, gone in a quarter second.
ZK_METHOD(o_SawTrail, Start) { fn.self[var::image_alpha] = 1.0; }
ZK_EVENT(o_SawTrail, Create) {  // stands in until "Visual effects"
    fn.self[var::mOwner] = -4.0;
    fn.self[var::Start] = fn.method(zkc_Method_o_SawTrail_Start);
}
ZK_EVENT(o_SawTrail, Step) {  // stands in until "Visual effects"
    fn.self[var::image_alpha] -= zk::global[var::dt].Get() * 4.0;
    if (fn.self[var::image_alpha].Get() <= 0.0) fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}
