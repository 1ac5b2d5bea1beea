// `GameModeBuilder`, the pieces one round's mode is made of: the spawner it
// constructs (handed back through a receiver struct), an optional shader
// piece around the panel's drawing, the collectible, the cloud flag and the
// score multiplier of a landing. `ShaderUpdater` is the base of a shader
// piece; `MonochromePanel`, the phantom mode's, shows the panel through the
// monochrome shader with moving noise and runs the glitch display: at the
// first scoring landing the player vanishes behind a fading phantom, and
// comes back when it is hit.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(gamePanel)
ZK_VARIABLE(width)
ZK_VARIABLE(height)
ZK_VARIABLE(evt)
ZK_VARIABLE(spawner)
ZK_VARIABLE(active)
ZK_VARIABLE(mShader)
ZK_VARIABLE(mShaderUpdater)
ZK_VARIABLE(mDrawCloud)
ZK_VARIABLE(mHasCollectible)
ZK_VARIABLE(mCollectibleType)
ZK_VARIABLE(mScoreMultiplierFunc)
ZK_VARIABLE(mOffsets)
ZK_VARIABLE(mOffsetIdx)
ZK_VARIABLE(mNoiseElapsed)
ZK_VARIABLE(mShowGlitchDisplay)
ZK_VARIABLE(mUseShader)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(mVisible)
ZK_VARIABLE(mTrailRenderer)
ZK_VARIABLE(SetShader)
ZK_VARIABLE(SetSpawner)
ZK_VARIABLE(SetDrawCloud)
ZK_VARIABLE(SetCollectibleType)
ZK_VARIABLE(SetScoreMultiplierFunc)
ZK_VARIABLE(GetScoreMultiplier)
ZK_VARIABLE(StartDraw)
ZK_VARIABLE(EndDraw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(shader_get_sampler_index)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_set_uniform_f)
ZK_FUNCTION(shader_set_uniform_f_array)
ZK_FUNCTION(texture_set_stage)
ZK_FUNCTION(sprite_get_texture)
ZK_FUNCTION(instance_destroy)
ZK_DECLARE_SCRIPT(is_tate_mode);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(camera_flash);

namespace {
bool Undefined(const zk::Call& fn, const zk::Value& value) { return static_cast<bool>(fn.call(fun::is_undefined, value)); }
}  // namespace

// ---- GameModeBuilder

// SetShader = function(panel, piece) {
//     panel.mShader = piece == undefined ? undefined : piece.mShader;
//     mShaderUpdater = piece;
//     return self;
// };
ZK_METHOD(GameModeBuilder, SetShader) {
    fn.line(2);
    const zk::Value& piece = fn.arg(1);
    zk::On(fn.arg(0))[var::mShader] = Undefined(fn, piece) ? zk::Value::Undefined() : zk::On(piece)[var::mShader].Get();
    fn.line(3);
    fn.self[var::mShaderUpdater] = piece;
    fn.line(4);
    fn.ret(fn.self.AsValue());
}
// SetSpawner = function(type, a, b, c, out) { out.spawner = new type(a, b, c); return self; };
ZK_METHOD(GameModeBuilder, SetSpawner) {
    fn.line(1);
    zk::On(fn.arg(4))[var::spawner] = fn.call(fun::NewZKCObject, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
    fn.ret(fn.self.AsValue());
}
// SetDrawCloud = function(flag) { mDrawCloud = flag; return self; };
ZK_METHOD(GameModeBuilder, SetDrawCloud) {
    fn.line(1);
    fn.self[var::mDrawCloud] = fn.arg(0);
    fn.ret(fn.self.AsValue());
}
// SetCollectibleType = function(object) { mCollectibleType = object; mHasCollectible = true; return self; };
ZK_METHOD(GameModeBuilder, SetCollectibleType) {
    fn.line(1);
    fn.self[var::mCollectibleType] = fn.arg(0);
    fn.self[var::mHasCollectible] = zk::Value::Bool(true);
    fn.ret(fn.self.AsValue());
}
// SetScoreMultiplierFunc = function(func) { mScoreMultiplierFunc = func; };
ZK_METHOD(GameModeBuilder, SetScoreMultiplierFunc) { fn.self[var::mScoreMultiplierFunc] = fn.arg(0); }
// GetScoreMultiplier = function(hype) { return mScoreMultiplierFunc(hype); };
ZK_METHOD(GameModeBuilder, GetScoreMultiplier) {
    fn.line(1);
    fn.ret(fn.callValue(fn.self[var::mScoreMultiplierFunc].Get(), fn.arg(0)));
}
// StartDraw = function() { if (mShaderUpdater != undefined) mShaderUpdater.StartDraw(); };
ZK_METHOD(GameModeBuilder, StartDraw) {
    const zk::Value piece = fn.self[var::mShaderUpdater];
    fn.line(1);
    if (!Undefined(fn, piece)) fn.callOn(piece, var::StartDraw);
}
// EndDraw = function() { if (mShaderUpdater != undefined) mShaderUpdater.EndDraw(); };
ZK_METHOD(GameModeBuilder, EndDraw) {
    const zk::Value piece = fn.self[var::mShaderUpdater];
    fn.line(1);
    if (!Undefined(fn, piece)) fn.callOn(piece, var::EndDraw);
}
// Cleanup = function() { if (mShaderUpdater != undefined) mShaderUpdater = undefined; };
ZK_METHOD(GameModeBuilder, Cleanup) {
    fn.line(1);
    if (!Undefined(fn, fn.self[var::mShaderUpdater].Get())) fn.self[var::mShaderUpdater] = zk::Value::Undefined();
}
// OnEvent = function(msg) { if (mShaderUpdater != undefined) mShaderUpdater.OnEvent(msg); };
ZK_METHOD(GameModeBuilder, OnEvent) {
    const zk::Value piece = fn.self[var::mShaderUpdater];
    fn.line(1);
    if (!Undefined(fn, piece)) fn.callOn(piece, var::OnEvent, fn.arg(0));
}
// mScoreMultiplierFunc = function(hype) { return 1; };
ZK_METHOD(GameModeBuilder, DefaultMultiplier) { fn.ret(1.0); }

// function GameModeBuilder() constructor {
//     static SetShader = ...; (SetSpawner, SetDrawCloud, SetCollectibleType, SetScoreMultiplierFunc,
//                              GetScoreMultiplier, StartDraw, EndDraw, Cleanup, OnEvent)
//     mShaderUpdater = undefined; mDrawCloud = true; mHasCollectible = false;
//     mCollectibleType = undefined; mScoreMultiplierFunc = function(hype) { return 1; };
// }
ZK_CONSTRUCTOR(GameModeBuilder) {
    fn.constructor({{var::SetShader, zkc_Method_GameModeBuilder_SetShader},
                    {var::SetSpawner, zkc_Method_GameModeBuilder_SetSpawner},
                    {var::SetDrawCloud, zkc_Method_GameModeBuilder_SetDrawCloud},
                    {var::SetCollectibleType, zkc_Method_GameModeBuilder_SetCollectibleType},
                    {var::SetScoreMultiplierFunc, zkc_Method_GameModeBuilder_SetScoreMultiplierFunc},
                    {var::GetScoreMultiplier, zkc_Method_GameModeBuilder_GetScoreMultiplier},
                    {var::StartDraw, zkc_Method_GameModeBuilder_StartDraw},
                    {var::EndDraw, zkc_Method_GameModeBuilder_EndDraw},
                    {var::Cleanup, zkc_Method_GameModeBuilder_Cleanup},
                    {var::OnEvent, zkc_Method_GameModeBuilder_OnEvent}});
    fn.line(3);
    fn.self[var::mShaderUpdater] = zk::Value::Undefined();
    fn.self[var::mDrawCloud] = zk::Value::Bool(true);
    fn.self[var::mHasCollectible] = zk::Value::Bool(false);
    fn.self[var::mCollectibleType] = zk::Value::Undefined();
    fn.line(4);
    fn.self[var::mScoreMultiplierFunc] = fn.method(zkc_Method_GameModeBuilder_DefaultMultiplier);
}

// ---- ShaderUpdater

// static StartDraw = function() {}; static EndDraw = function() {};
ZK_METHOD(ShaderUpdater, Nothing) {}
// function ShaderUpdater() constructor { static StartDraw = ...; static EndDraw = ...; mShader = undefined; }
ZK_CONSTRUCTOR(ShaderUpdater) {
    fn.constructor({{var::StartDraw, zkc_Method_ShaderUpdater_Nothing}, {var::EndDraw, zkc_Method_ShaderUpdater_Nothing}});
    fn.line(2);
    fn.self[var::mShader] = zk::Value::Undefined();
}

// ---- MonochromePanel

// StartDraw = function() {
//     with (o_PhantomPlayerFadeOut) Draw();
//     if (!mUseShader) return;
//     shader_set(mShader);
//     texture_set_stage(shader_get_sampler_index(mShader, "u_sNoise"), sprite_get_texture(s_ScreenNoise, 0));
//     shader_set_uniform_f_array(shader_get_uniform(mShader, "u_vOffset"), mOffsets[mOffsetIdx]);
//     shader_set_uniform_f(shader_get_uniform(mShader, "u_fShow"), mShowGlitchDisplay);
//     mNoiseElapsed += dt2;
//     if (mNoiseElapsed >= 0.1) { mNoiseElapsed -= 0.1; mOffsetIdx = (mOffsetIdx + 1) % 4; }
//     shader_set_uniform_f_array(shader_get_uniform(mShader, "u_surfacePosSize"),
//         [gamePanel.x, gamePanel.y, gamePanel.width * mPanelScale, gamePanel.height * mPanelScale]);
// };
ZK_METHOD(MonochromePanel, StartDraw) {
    fn.line(2);
    ZK_WITH(obj::o_PhantomPlayerFadeOut.AsValue()) fn.callValue(fn.self[var::Draw].Get());
    fn.line(3);
    if (!fn.self[var::mUseShader].Get()) return;
    const zk::Value shader = fn.self[var::mShader];
    fn.line(4);
    fn.call(fun::shader_set, shader);
    fn.line(5);
    fn.call(fun::texture_set_stage, fn.call(fun::shader_get_sampler_index, shader, ZK_STR("u_sNoise")),
            fn.call(fun::sprite_get_texture, spr::s_ScreenNoise, 0.0));
    fn.line(6);
    fn.call(fun::shader_set_uniform_f_array, fn.call(fun::shader_get_uniform, shader, ZK_STR("u_vOffset")),
            fn.self[var::mOffsets][fn.self[var::mOffsetIdx].Get().Int()].Get());
    fn.line(7);
    fn.call(fun::shader_set_uniform_f, fn.call(fun::shader_get_uniform, shader, ZK_STR("u_fShow")),
            fn.self[var::mShowGlitchDisplay].Get());
    fn.line(8);
    fn.self[var::mNoiseElapsed] += zk::global[var::dt2].Get();
    fn.line(9);
    if (fn.self[var::mNoiseElapsed].Get() >= 0.1) {
        fn.self[var::mNoiseElapsed] -= 0.1;
        fn.self[var::mOffsetIdx] = (fn.self[var::mOffsetIdx].Get() + 1.0) % zk::Value(4.0);
    }
    fn.line(11);
    const zk::Value panel = zk::global[var::gamePanel];
    const zk::Value scale = fn.self[var::mPanelScale];
    zk::Value rect = zk::NewArray();
    zk::Store(rect, 0, zk::On(panel)[var::x].Get());
    zk::Store(rect, 1, zk::On(panel)[var::y].Get());
    zk::Store(rect, 2, zk::On(panel)[var::width].Get() * scale);
    zk::Store(rect, 3, zk::On(panel)[var::height].Get() * scale);
    fn.call(fun::shader_set_uniform_f_array, fn.call(fun::shader_get_uniform, shader, ZK_STR("u_surfacePosSize")), rect);
}
// EndDraw = function() { if (mUseShader) shader_reset(); };
ZK_METHOD(MonochromePanel, EndDraw) {
    fn.line(1);
    if (fn.self[var::mUseShader].Get()) fn.call(fun::shader_reset);
}
// OnEvent = function(msg) {
//     switch (msg.evt) {
//     case 10:
//         if (mShowGlitchDisplay == 1) break;
//         mShowGlitchDisplay = 1; o_Player.mVisible = false; o_Player.mTrailRenderer.active = false;
//         camera_flash(0.75, 0.5, 14935011); instance_create(0, 0, o_PhantomPlayerFadeOut);
//         trigger_event(5, {}); break;
//     case 13: instance_destroy(o_PhantomPlayerFadeOut); mShowGlitchDisplay = 0; o_Player.mVisible = true; break;
//     case 6: instance_create(o_Player.x, o_Player.y - 7, o_DisappearFx); break;
//     }
// };
ZK_METHOD(MonochromePanel, OnEvent) {
    fn.line(2);
    const zk::Value evt = zk::On(fn.arg(0))[var::evt];
    const zk::Value player = obj::o_Player.AsValue();
    if (evt == zk::Event(GameEvent::SAWS_SCORED)) {
        fn.line(4);
        if (fn.self[var::mShowGlitchDisplay].Get() == 1.0) return;
        fn.line(5);
        fn.self[var::mShowGlitchDisplay] = 1.0;
        zk::On(player)[var::mVisible] = zk::Value::Bool(false);
        zk::On(zk::On(player)[var::mTrailRenderer].Get())[var::active] = zk::Value::Bool(false);
        fn.line(6);
        fn.call(zkc_Script_camera_flash, 0.75, 0.5, 14935011.0);
        fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_PhantomPlayerFadeOut);
        fn.line(7);
        Post(fn, GameEvent::MONOCHROME_PANEL_REACTED, zk::NewStruct());
    } else if (evt == zk::Event(GameEvent::PLAYER_DIED)) {
        fn.line(8);
        fn.call(fun::instance_destroy, obj::o_PhantomPlayerFadeOut);
        fn.self[var::mShowGlitchDisplay] = 0.0;
        zk::On(player)[var::mVisible] = zk::Value::Bool(true);
    } else if (evt == zk::Event(GameEvent::PHANTOM_FADED_OUT)) {
        fn.line(9);
        fn.call(zkc_Script_instance_create, zk::On(player)[var::x].Get(), zk::On(player)[var::y].Get() - 7.0,
                obj::o_DisappearFx);
    }
}

// function MonochromePanel(useShader = true) : ShaderUpdater() constructor {
//     static StartDraw = ...; (EndDraw, OnEvent)
//     mShader = sh_Monochrome; mOffsets = [[0, 0], [1, 0], [1, 1], [0, 1]]; mOffsetIdx = 0;
//     mNoiseElapsed = 0; mShowGlitchDisplay = 0; mUseShader = useShader;
//     mPanelScale = is_tate_mode() ? 1.225 : 1; if (is_targeting_desktop()) mPanelScale = 1.225;
// }
ZK_CONSTRUCTOR(MonochromePanel) {
    fn.constructor(zkc_Script_ShaderUpdater_code, {{var::StartDraw, zkc_Method_MonochromePanel_StartDraw},
                                                   {var::EndDraw, zkc_Method_MonochromePanel_EndDraw},
                                                   {var::OnEvent, zkc_Method_MonochromePanel_OnEvent}});
    fn.line(3);
    fn.self[var::mShader] = shd::sh_Monochrome.AsValue();
    static const double kOffsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    zk::Value offsets = zk::NewArray();
    for (int32_t i = 0; i < 4; ++i) {
        zk::Value pair = zk::NewArray();
        zk::Store(pair, 0, kOffsets[i][0]);
        zk::Store(pair, 1, kOffsets[i][1]);
        zk::Store(offsets, i, pair);
    }
    fn.self[var::mOffsets] = offsets;
    fn.self[var::mOffsetIdx] = 0.0;
    fn.line(4);
    fn.self[var::mNoiseElapsed] = 0.0;
    fn.self[var::mShowGlitchDisplay] = 0.0;
    fn.self[var::mUseShader] = Undefined(fn, fn.arg(0)) ? zk::Value::Bool(true) : fn.arg(0);
    fn.line(5);
    fn.self[var::mPanelScale] = fn.call(zkc_Script_is_tate_mode) ? 1.225 : 1.0;
    if (fn.call(zkc_Script_is_targeting_desktop)) fn.self[var::mPanelScale] = 1.225;
}
