// The post-processing object, `o_PostProcessing`: room view 0 draws into its
// surface, and its GUI-begin draw puts that image on the GUI layer through
// its list of shader passes (`mShader`), stretched over the GUI or turned a
// quarter on displays shown rotated. Four passes are built (chromatic
// aberration over a displacement map, screen noise, a curved screen with a
// coloured edge, inversion); only the desktop build starts with one active.
//   ---- The passes
//   ---- Create, Begin Step and OnResize
//   ---- Draw GUI Begin
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(mSurface2)
ZK_VARIABLE(mShader)
ZK_VARIABLE(chromaticAbberation)
ZK_VARIABLE(screenNoise)
ZK_VARIABLE(curveScreen)
ZK_VARIABLE(invert)
ZK_VARIABLE(type)
ZK_VARIABLE(samplerId)
ZK_VARIABLE(uoffset)
ZK_VARIABLE(uportheight)
ZK_VARIABLE(ulineinterval)
ZK_VARIABLE(displacementMap)
ZK_VARIABLE(uaspectratio)
ZK_VARIABLE(unoiseoffset)
ZK_VARIABLE(texure)
ZK_VARIABLE(elapsed)
ZK_VARIABLE(offset)
ZK_VARIABLE(ubgcolor)
ZK_VARIABLE(edgeColor)
ZK_VARIABLE(SetUniforms)
ZK_VARIABLE(Prerender)
ZK_VARIABLE(AddToDisplacementMap)
ZK_VARIABLE(OnResize)
ZK_BUILTIN_VARIABLE(view_wport)
ZK_BUILTIN_VARIABLE(view_hport)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(room_height)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_get_texture)
ZK_FUNCTION(surface_copy)
ZK_FUNCTION(view_get_surface_id)
ZK_FUNCTION(view_set_surface_id)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(display_get_gui_width)
ZK_FUNCTION(display_get_gui_height)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_get_sampler_index)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(shader_set_uniform_f)
ZK_FUNCTION(shader_set_uniform_f_array)
ZK_FUNCTION(texture_set_stage)
ZK_FUNCTION(sprite_get_texture)
ZK_FUNCTION(gpu_set_texfilter)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(draw_surface)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(draw_surface_stretched)
ZK_FUNCTION(draw_surface_stretched_ext)
ZK_FUNCTION(draw_circle_colour)
ZK_FUNCTION(is_array)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(array_length)
ZK_FUNCTION(random_range)

ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(should_rotate_display);
ZK_DECLARE_SCRIPT(is_ipad);

namespace {
// The chromatic aberration's offset when none is given, and its band height.
constexpr double kAberration = 0.005, kLineInterval = 2;
// Seconds between two noise offsets.
constexpr double kNoiseStep = 0.1;

zk::Value Camera(zk::Call& fn) { return fn.builtin(var::view_camera)[0]; }
zk::Value PortWidth(zk::Call& fn) { return fn.builtin(var::view_wport)[0]; }
zk::Value PortHeight(zk::Call& fn) { return fn.builtin(var::view_hport)[0]; }
}  // namespace

// ---- The passes

// SetUniforms = function(intensity = 0.005) {
//     texture_set_stage(samplerId, surface_get_texture(displacementMap));
//     shader_set_uniform_f(uoffset, intensity);
//     shader_set_uniform_f(uportheight, camera_get_view_height(view_camera[0]));
//     shader_set_uniform_f(ulineinterval, 2);
// };
ZK_METHOD(ChromaticAberrationPass, SetUniforms) {
    fn.line(1);
    const zk::Value intensity = fn.call(fun::is_undefined, fn.arg(0)) ? zk::Value(kAberration) : fn.arg(0);
    fn.line(2);
    fn.call(fun::texture_set_stage, fn.self[var::samplerId].Get(),
            fn.call(fun::surface_get_texture, fn.self[var::displacementMap].Get()));
    fn.line(3);
    fn.call(fun::shader_set_uniform_f, fn.self[var::uoffset].Get(), intensity);
    fn.line(4);
    fn.call(fun::shader_set_uniform_f, fn.self[var::uportheight].Get(), fn.call(fun::camera_get_view_height, Camera(fn)));
    fn.line(5);
    fn.call(fun::shader_set_uniform_f, fn.self[var::ulineinterval].Get(), kLineInterval);
}
// Prerender = function() {
//     if (!surface_exists(displacementMap)) {
//         displacementMap = surface_create(camera_get_view_width(view_camera[0]), camera_get_view_height(view_camera[0]));
//         surface_set_target(displacementMap); draw_clear(c_black); surface_reset_target();
//     }
//     shader_set(sh_DisplacementFade);
//     surface_set_target(o_PostProcessing.mSurface2); draw_surface(displacementMap, 0, 0); surface_reset_target();
//     shader_reset();
//     surface_copy(displacementMap, 0, 0, o_PostProcessing.mSurface2);
// };
ZK_METHOD(ChromaticAberrationPass, Prerender) {
    fn.line(2);
    if (!fn.call(fun::surface_exists, fn.self[var::displacementMap].Get())) {
        fn.line(3);
        const zk::Value camera = Camera(fn);
        fn.self[var::displacementMap] = fn.call(fun::surface_create, fn.call(fun::camera_get_view_width, camera),
                                                fn.call(fun::camera_get_view_height, camera));
        fn.line(4);
        fn.call(fun::surface_set_target, fn.self[var::displacementMap].Get());
        fn.call(fun::draw_clear, c_black);
        fn.call(fun::surface_reset_target);
    }
    const zk::Value scratch = zk::On(obj::o_PostProcessing.AsValue())[var::mSurface2];
    fn.line(6);
    fn.call(fun::shader_set, shd::sh_DisplacementFade);
    fn.line(7);
    fn.call(fun::surface_set_target, scratch);
    fn.call(fun::draw_surface, fn.self[var::displacementMap].Get(), 0.0, 0.0);
    fn.call(fun::surface_reset_target);
    fn.line(8);
    fn.call(fun::shader_reset);
    fn.line(9);
    fn.call(fun::surface_copy, fn.self[var::displacementMap].Get(), 0.0, 0.0, scratch);
}
// AddToDisplacementMap = function(px, py, radius) {
//     if (!surface_exists(displacementMap)) return;
//     var vx = camera_get_view_x(view_camera[0]), vy = camera_get_view_y(view_camera[0]);
//     surface_set_target(displacementMap); gpu_set_blendmode(bm_add);
//     draw_circle_colour(px - vx, py - vy, radius, c_white, c_black, false);
//     gpu_set_blendmode(bm_normal); surface_reset_target();
// };
ZK_METHOD(ChromaticAberrationPass, AddToDisplacementMap) {
    fn.line(2);
    if (!fn.call(fun::surface_exists, fn.self[var::displacementMap].Get())) return;
    fn.line(3);
    const zk::Value camera = Camera(fn);
    const zk::Value vx = fn.call(fun::camera_get_view_x, camera), vy = fn.call(fun::camera_get_view_y, camera);
    fn.line(4);
    fn.call(fun::surface_set_target, fn.self[var::displacementMap].Get());
    fn.call(fun::gpu_set_blendmode, bm_add);
    fn.line(5);
    fn.call(fun::draw_circle_colour, fn.arg(0) - vx, fn.arg(1) - vy, fn.arg(2), c_white, c_black, zk::Value::Bool(false));
    fn.line(6);
    fn.call(fun::gpu_set_blendmode, bm_normal);
    fn.call(fun::surface_reset_target);
}
// function ChromaticAberrationPass(sampler, offset, portheight, lineinterval) constructor {
//     type = sh_ChromaticAberration; samplerId = sampler; uoffset = offset;
//     uportheight = portheight; ulineinterval = lineinterval; displacementMap = -4;
// }
ZK_CONSTRUCTOR(ChromaticAberrationPass) {
    fn.constructor({{var::SetUniforms, zkc_Method_ChromaticAberrationPass_SetUniforms},
                    {var::Prerender, zkc_Method_ChromaticAberrationPass_Prerender},
                    {var::AddToDisplacementMap, zkc_Method_ChromaticAberrationPass_AddToDisplacementMap}});
    fn.line(2);
    fn.self[var::type] = shd::sh_ChromaticAberration.AsValue();
    fn.self[var::samplerId] = fn.arg(0);
    fn.self[var::uoffset] = fn.arg(1);
    fn.line(3);
    fn.self[var::uportheight] = fn.arg(2);
    fn.self[var::ulineinterval] = fn.arg(3);
    fn.self[var::displacementMap] = noone;
}

// A pass whose Prerender does nothing.
ZK_METHOD(PostProcessPass, Nothing) {}

// SetUniforms = function() {
//     elapsed += dt;
//     if (elapsed > 0.1) { offset[0] = random_range(0, 1); offset[1] = random_range(0, 1); elapsed -= 0.1; }
//     shader_set_uniform_f(uaspectratio, view_wport[0] / view_hport[0]);
//     shader_set_uniform_f_array(unoiseoffset, offset);
//     texture_set_stage(samplerId, texure);
// };
ZK_METHOD(ScreenNoisePass, SetUniforms) {
    fn.line(2);
    fn.self[var::elapsed] += zk::global[var::dt].Get();
    fn.line(3);
    if (fn.self[var::elapsed].Get() > kNoiseStep) {
        fn.self[var::offset][0] = fn.call(fun::random_range, 0.0, 1.0);
        fn.self[var::offset][1] = fn.call(fun::random_range, 0.0, 1.0);
        fn.self[var::elapsed] -= kNoiseStep;
    }
    fn.line(4);
    const zk::Value height = PortHeight(fn);
    fn.call(fun::shader_set_uniform_f, fn.self[var::uaspectratio].Get(),
            height == 0.0 ? zk::Value(1.0) : PortWidth(fn) / height);
    fn.line(5);
    fn.call(fun::shader_set_uniform_f_array, fn.self[var::unoiseoffset].Get(), fn.self[var::offset].Get());
    fn.line(6);
    fn.call(fun::texture_set_stage, fn.self[var::samplerId].Get(), fn.self[var::texure].Get());
}
// function ScreenNoisePass(sampler, aspectratio, noiseoffset) constructor {
//     type = sh_ScreenNoise; samplerId = sampler; uaspectratio = aspectratio; unoiseoffset = noiseoffset;
//     texure = sprite_get_texture(s_ScreenNoise, 0); elapsed = 0; offset = [0, 0];
// }
ZK_CONSTRUCTOR(ScreenNoisePass) {
    fn.constructor({{var::SetUniforms, zkc_Method_ScreenNoisePass_SetUniforms},
                    {var::Prerender, zkc_Method_PostProcessPass_Nothing}});
    fn.line(2);
    fn.self[var::type] = shd::sh_ScreenNoise.AsValue();
    fn.self[var::samplerId] = fn.arg(0);
    fn.self[var::uaspectratio] = fn.arg(1);
    fn.self[var::unoiseoffset] = fn.arg(2);
    fn.line(3);
    fn.self[var::texure] = fn.call(fun::sprite_get_texture, spr::s_ScreenNoise.AsValue(), 0.0);
    fn.self[var::elapsed] = 0.0;
    zk::Value offset = zk::NewArray();
    zk::Store(offset, 0, 0.0);
    zk::Store(offset, 1, 0.0);
    fn.self[var::offset] = offset;
}

// SetUniforms = function() { shader_set_uniform_f_array(ubgcolor, get_normalized_color_from_hex(edgeColor, 1)); };
ZK_METHOD(CurveScreenPass, SetUniforms) {
    fn.line(1);
    fn.call(fun::shader_set_uniform_f_array, fn.self[var::ubgcolor].Get(),
            fn.call(zkc_Script_get_normalized_color_from_hex, fn.self[var::edgeColor].Get(), 1.0));
}
// function CurveScreenPass(bgcolor) constructor { type = sh_CurvedScreen; ubgcolor = bgcolor; edgeColor = 0x1A1A1A; }
ZK_CONSTRUCTOR(CurveScreenPass) {
    fn.constructor({{var::SetUniforms, zkc_Method_CurveScreenPass_SetUniforms},
                    {var::Prerender, zkc_Method_PostProcessPass_Nothing}});
    fn.line(2);
    fn.self[var::type] = shd::sh_CurvedScreen.AsValue();
    fn.self[var::ubgcolor] = fn.arg(0);
    fn.self[var::edgeColor] = effects::kDark;
}

// function InvertPass() constructor { type = sh_Invert; }
ZK_CONSTRUCTOR(InvertPass) {
    fn.constructor({{var::SetUniforms, zkc_Method_PostProcessPass_Nothing},
                    {var::Prerender, zkc_Method_PostProcessPass_Nothing}});
    fn.line(1);
    fn.self[var::type] = shd::sh_Invert.AsValue();
}

// ---- Create, Begin Step and OnResize

namespace {
// mSurface = surface_create(view_wport[0], view_hport[0]); mSurface2 likewise.
void MakeSurfaces(zk::Call& fn) {
    fn.self[var::mSurface] = fn.call(fun::surface_create, PortWidth(fn), PortHeight(fn));
    fn.self[var::mSurface2] = fn.call(fun::surface_create, PortWidth(fn), PortHeight(fn));
}
}  // namespace

// OnResize = function() {
//     if (surface_exists(mSurface)) surface_free(mSurface);
//     if (surface_exists(mSurface2)) surface_free(mSurface2);
//     mSurface = surface_create(view_wport[0], view_hport[0]); mSurface2 = ...;
//     var w = camera_get_view_width(view_camera[0]), h = camera_get_view_height(view_camera[0]);
//     if (should_rotate_display()) { room_width = h; room_height = w; } else { room_width = w; room_height = h; }
// };
ZK_METHOD(o_PostProcessing, OnResize) {
    fn.line(2);
    if (fn.call(fun::surface_exists, fn.self[var::mSurface].Get())) fn.call(fun::surface_free, fn.self[var::mSurface].Get());
    fn.line(3);
    if (fn.call(fun::surface_exists, fn.self[var::mSurface2].Get()))
        fn.call(fun::surface_free, fn.self[var::mSurface2].Get());
    fn.line(4);
    MakeSurfaces(fn);
    fn.line(5);
    const zk::Value camera = Camera(fn);
    const zk::Value w = fn.call(fun::camera_get_view_width, camera), h = fn.call(fun::camera_get_view_height, camera);
    fn.line(6);
    const bool turned = static_cast<bool>(fn.call(zkc_Script_should_rotate_display));
    fn.builtin(var::room_width) = turned ? h : w;
    fn.builtin(var::room_height) = turned ? w : h;
}

// mSurface = -4; mSurface2 = -4;
// chromaticAbberation = new ChromaticAberrationPass(shader_get_sampler_index(sh_ChromaticAberration, "u_sDisplacementMap"),
//     shader_get_uniform(sh_ChromaticAberration, "u_fMaxOffset"), ..."u_fPortHeight", ..."u_fLineInterval");
// screenNoise = new ScreenNoisePass(shader_get_sampler_index(sh_ScreenNoise, "u_sNoiseTex"), ..."u_fAspectRatio", ..."u_vNoiseOffset");
// curveScreen = new CurveScreenPass(shader_get_uniform(sh_CurvedScreen, "u_vBGColor"));
// invert = new InvertPass();
// mShader = is_targeting_desktop() ? [curveScreen] : [];
// OnResize = method(id, ...);
ZK_EVENT(o_PostProcessing, Create) {
    fn.line(1);
    fn.self[var::mSurface] = noone;
    fn.self[var::mSurface2] = noone;
    fn.line(2);
    const zk::Value aberration = shd::sh_ChromaticAberration.AsValue();
    fn.self[var::chromaticAbberation] =
        zk::New(fn, zkc_Script_ChromaticAberrationPass_code,
                fn.call(fun::shader_get_sampler_index, aberration, ZK_STR("u_sDisplacementMap")),
                fn.call(fun::shader_get_uniform, aberration, ZK_STR("u_fMaxOffset")),
                fn.call(fun::shader_get_uniform, aberration, ZK_STR("u_fPortHeight")),
                fn.call(fun::shader_get_uniform, aberration, ZK_STR("u_fLineInterval")));
    fn.line(4);
    const zk::Value noise = shd::sh_ScreenNoise.AsValue();
    fn.self[var::screenNoise] = zk::New(fn, zkc_Script_ScreenNoisePass_code,
                                        fn.call(fun::shader_get_sampler_index, noise, ZK_STR("u_sNoiseTex")),
                                        fn.call(fun::shader_get_uniform, noise, ZK_STR("u_fAspectRatio")),
                                        fn.call(fun::shader_get_uniform, noise, ZK_STR("u_vNoiseOffset")));
    fn.line(5);
    fn.self[var::curveScreen] = zk::New(
        fn, zkc_Script_CurveScreenPass_code,
        fn.call(fun::shader_get_uniform, shd::sh_CurvedScreen.AsValue(), ZK_STR("u_vBGColor")));
    fn.line(6);
    fn.self[var::invert] = zk::New(fn, zkc_Script_InvertPass_code);
    fn.line(7);
    zk::Value passes = zk::NewArray();
    if (fn.call(zkc_Script_is_targeting_desktop)) zk::Store(passes, 0, fn.self[var::curveScreen].Get());
    fn.self[var::mShader] = passes;
    fn.line(8);
    fn.self[var::OnResize] = fn.method(zkc_Method_o_PostProcessing_OnResize);
}

// if (!surface_exists(mSurface)) { mSurface = surface_create(...); mSurface2 = surface_create(...); }
// if (view_get_surface_id(0) != mSurface) view_set_surface_id(0, mSurface);
ZK_EVENT(o_PostProcessing, BeginStep) {
    fn.line(1);
    if (!fn.call(fun::surface_exists, fn.self[var::mSurface].Get())) MakeSurfaces(fn);
    fn.line(2);
    if (!(fn.call(fun::view_get_surface_id, 0.0) == fn.self[var::mSurface].Get()))
        fn.call(fun::view_set_surface_id, 0.0, fn.self[var::mSurface].Get());
}

// ---- Draw GUI Begin

// if (!surface_exists(mSurface)) { (make both); view_set_surface_id(0, mSurface); }
// var passes = is_array(mShader) ? mShader : [];
// for (var i = 0; i < array_length(passes); i++) passes[i].Prerender();
// gpu_set_texfilter(true);
// var gw = display_get_gui_width(), gh = display_get_gui_height();
// if (array_length(passes) == 1) {
//     shader_set(passes[0].type); passes[0].SetUniforms();
//     draw_surface_stretched_ext(mSurface, 0, 0, gw, gh, c_white, 1); shader_reset();
// } else {
//     var s = [mSurface2, mSurface], n = array_length(passes);
//     for (var i = 0; i < n; i++) {
//         var k = i % 2;
//         surface_set_target(s[k]); shader_set(passes[i].type); passes[i].SetUniforms();
//         draw_surface_stretched(s[1 - k], 0, 0, view_wport[0], view_hport[0]);
//         shader_reset(); surface_reset_target();
//     }
//     var f = s[1 - n % 2];
//     if (should_rotate_display()) {
//         if (is_ipad()) draw_surface_ext(f, 0, gh, 1, 1, 90, c_white, 1);
//         else draw_surface_ext(f, gw, 0, 1, 1, -90, c_white, 1);
//     } else draw_surface_stretched_ext(f, 0, 0, gw, gh, c_white, 1);
// }
// gpu_set_texfilter(false);
ZK_EVENT(o_PostProcessing, DrawGuiBegin) {
    fn.line(1);
    if (!fn.call(fun::surface_exists, fn.self[var::mSurface].Get())) {
        MakeSurfaces(fn);
        fn.call(fun::view_set_surface_id, 0.0, fn.self[var::mSurface].Get());
    }
    fn.line(2);
    const zk::Value listed = fn.self[var::mShader];
    const zk::Value passes = fn.call(fun::is_array, listed) ? listed : zk::NewArray();
    const int32_t n = fn.call(fun::array_length, passes).Int();
    fn.line(3);
    for (int32_t i = 0; i < n; ++i) fn.callOn(zk::At(passes, i), var::Prerender);
    fn.line(4);
    fn.call(fun::gpu_set_texfilter, zk::Value::Bool(true));
    fn.line(5);
    const zk::Value gw = fn.call(fun::display_get_gui_width), gh = fn.call(fun::display_get_gui_height);
    fn.line(6);
    if (n == 1) {
        const zk::Value pass = zk::At(passes, 0);
        fn.line(7);
        fn.call(fun::shader_set, zk::On(pass)[var::type].Get());
        fn.callOn(pass, var::SetUniforms);
        fn.line(8);
        fn.call(fun::draw_surface_stretched_ext, fn.self[var::mSurface].Get(), 0.0, 0.0, gw, gh, c_white, 1.0);
        fn.call(fun::shader_reset);
    } else {
        fn.line(10);
        const zk::Value chain[2] = {fn.self[var::mSurface2].Get(), fn.self[var::mSurface].Get()};
        for (int32_t i = 0; i < n; ++i) {
            const zk::Value pass = zk::At(passes, i);
            const int32_t k = i % 2;
            fn.line(13);
            fn.call(fun::surface_set_target, chain[k]);
            fn.call(fun::shader_set, zk::On(pass)[var::type].Get());
            fn.callOn(pass, var::SetUniforms);
            fn.line(14);
            fn.call(fun::draw_surface_stretched, chain[1 - k], 0.0, 0.0, PortWidth(fn), PortHeight(fn));
            fn.line(15);
            fn.call(fun::shader_reset);
            fn.call(fun::surface_reset_target);
        }
        fn.line(17);
        const zk::Value& result = chain[1 - n % 2];
        fn.line(18);
        if (fn.call(zkc_Script_should_rotate_display)) {
            fn.line(19);
            if (fn.call(zkc_Script_is_ipad)) fn.call(fun::draw_surface_ext, result, 0.0, gh, 1.0, 1.0, 90.0, c_white, 1.0);
            else fn.call(fun::draw_surface_ext, result, gw, 0.0, 1.0, 1.0, -90.0, c_white, 1.0);
        } else {
            fn.line(21);
            fn.call(fun::draw_surface_stretched_ext, result, 0.0, 0.0, gw, gh, c_white, 1.0);
        }
    }
    fn.line(23);
    fn.call(fun::gpu_set_texfilter, zk::Value::Bool(false));
}
