// `OutlineGenState`: loads a sprite sheet, gives the picture in every cell a
// dark grey border up to two pixels wide, clears the top two pixel rows of
// every row of cells, and saves the result as a PNG. All of it happens on
// entry; the state pops itself on its first update.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "tools/Tools.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mCelW)
ZK_VARIABLE(mCelH)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(mSurface2)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(PopState)
ZK_FUNCTION(get_open_filename)
ZK_FUNCTION(get_save_filename)
ZK_FUNCTION(sprite_add)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(sprite_delete)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(draw_sprite_part)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(draw_surface_part)
ZK_FUNCTION(surface_save)

using zk::Value;

namespace {
constexpr double kOutlineColour = 1710618;  // red, green and blue 26
constexpr int kGrow[8][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
constexpr int kThicken[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

// A cell size the loops can step over: a number of at least 1.
bool UsableCellSize(const Value& size) {
    return size.Kind() == KIND_NUMBER && size.Real() >= 1.0;
}
}  // namespace

ZK_METHOD(OutlineGenState, Nothing) {}

ZK_METHOD(OutlineGenState, OnUpdate) { fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState); }

ZK_METHOD(OutlineGenState, OnEnter) {
    // A cell size of 0 (or none) would never end the loops over cells.
    if (!UsableCellSize(fn.self[var::mCelW]) || !UsableCellSize(fn.self[var::mCelH]))
        zk::Throw(ZK_STR("genoutline: the cell width and height must be numbers of at least 1"));
    const Value path = fn.call(fun::get_open_filename, ZK_STR("PNG file|*.png"), ZK_STR(""));
    if (path == ZK_STR("")) return;
    const Value sprite = fn.call(fun::sprite_add, path, 0.0, Value::Bool(false), Value::Bool(false), 0.0, 0.0);
    const double w = fn.call(fun::sprite_get_width, sprite).Real(), h = fn.call(fun::sprite_get_height, sprite).Real();
    const double celW = fn.self[var::mCelW].Get().Real(), celH = fn.self[var::mCelH].Get().Real();
    const double rows = h / celH, cols = w / celW;
    fn.self[var::mSurface] = fn.call(fun::surface_create, w, h);
    const Value first = fn.self[var::mSurface];
    fn.call(fun::surface_set_target, first);
    fn.call(fun::draw_clear_alpha, 0.0, 0.0);
    fn.call(fun::shader_set, shd::sh_Silhouette);
    for (double i = 0; i < rows; ++i)
        for (double j = 0; j < cols; ++j)
            for (const auto& d : kGrow)
                fn.call(fun::draw_sprite_part, sprite, 0.0, j * celW + d[0], i * celH + d[1], celW, celH, j * celW,
                        i * celH);
    fn.call(fun::shader_reset);
    fn.call(fun::surface_reset_target);
    fn.self[var::mSurface2] = fn.call(fun::surface_create, w, h);
    const Value second = fn.self[var::mSurface2];
    fn.call(fun::surface_set_target, second);
    fn.call(fun::draw_clear_alpha, 0.0, 0.0);
    for (const auto& d : kThicken)
        fn.call(fun::draw_surface_ext, first, static_cast<double>(d[0]), static_cast<double>(d[1]), 1.0, 1.0, 0.0,
                kOutlineColour, 1.0);
    fn.call(fun::draw_sprite, sprite, 0.0, 0.0, 0.0);
    fn.call(fun::surface_reset_target);
    fn.call(fun::surface_set_target, first);
    fn.call(fun::draw_clear_alpha, 0.0, 0.0);
    for (double i = 0; i < rows; ++i)
        fn.call(fun::draw_surface_part, second, 0.0, i * celH + 2, w, celH - 2, 0.0, i * celH + 2);
    fn.call(fun::surface_reset_target);
    const Value out = fn.call(fun::get_save_filename, ZK_STR("*.png"), ZK_STR("exported.png"));
    // A cancelled save dialog saves nothing.
    if (out != ZK_STR("")) fn.call(fun::surface_save, first, out);
    fn.call(fun::sprite_delete, sprite);
}

// function OutlineGenState(celW, celH) : GameState() constructor
ZK_CONSTRUCTOR(OutlineGenState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_OutlineGenState_Nothing},
                                               {var::OnEnter, zkc_Method_OutlineGenState_OnEnter},
                                               {var::OnUpdate, zkc_Method_OutlineGenState_OnUpdate},
                                               {var::OnExit, zkc_Method_OutlineGenState_Nothing},
                                               {var::OnPause, zkc_Method_OutlineGenState_Nothing},
                                               {var::OnResume, zkc_Method_OutlineGenState_Nothing}});
    fn.self[var::mCelW] = fn.arg(0);
    fn.self[var::mCelH] = fn.arg(1);
    fn.self[var::mSurface] = Value::Undefined();
}
