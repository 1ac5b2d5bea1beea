// The drawing helpers shared by the game's drawing code: sprites in play-world
// units (three room pixels each), a quad over the visible area, an arc of
// lines, and the choice of the checkered background's tile, `backgroundTile`.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(backgroundTile)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(checkeredSprites)
ZK_VARIABLE(draw_sprite_special)
ZK_VARIABLE(draw_fullscreen_quad)
ZK_VARIABLE(draw_arc)
ZK_VARIABLE(change_background_tile)
ZK_VARIABLE(change_background_tile_specific)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_line)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(array_length)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)

ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);

namespace {
// The play world's unit in room pixels.
constexpr double kWorldScale = 3;
// The most tiles change_background_tile draws before it keeps the tile it has.
constexpr int32_t kTileDraws = 64;
}  // namespace

// function draw_sprite_special(spr, sub, x, y, xs, ys, rot, col, alpha) {
//     draw_sprite_ext(spr, sub, 3 * x, 3 * y, 3 * xs, 3 * ys, rot, col, alpha);
// }
ZK_SCRIPT(draw_sprite_special) {
    fn.line(2);
    fn.call(fun::draw_sprite_ext, fn.arg(0), fn.arg(1), kWorldScale * fn.arg(2), kWorldScale * fn.arg(3),
            kWorldScale * fn.arg(4), kWorldScale * fn.arg(5), fn.arg(6), fn.arg(7), fn.arg(8));
}

// function draw_fullscreen_quad(col, alpha) {
//     var l = get_screen_left(), r = get_screen_right(), t = get_screen_top(), b = get_screen_bottom();
//     draw_sprite_ext(s_Pixel, 0, l, t, r - l, b - t, 0, col, alpha);
// }
ZK_SCRIPT(draw_fullscreen_quad) {
    fn.line(2);
    zk::Value left = fn.call(zkc_Script_get_screen_left);
    zk::Value right = fn.call(zkc_Script_get_screen_right);
    zk::Value top = fn.call(zkc_Script_get_screen_top);
    zk::Value bottom = fn.call(zkc_Script_get_screen_bottom);
    fn.line(3);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, top, right - left, bottom - top, 0.0, fn.arg(0), fn.arg(1));
}

// function draw_arc(x, y, r, a0, a1, segments) {
//     if (segments == 0) return;
//     var step = (a1 - a0) / segments, angle = a0;
//     var px = x + lengthdir_x(r, angle), py = y + lengthdir_y(r, angle);
//     for (var i = 0; i < segments; i++) {
//         angle += step;
//         var nx = x + lengthdir_x(r, angle), ny = y + lengthdir_y(r, angle);
//         draw_line(px, py, nx, ny);
//         px = nx; py = ny;
//     }
// }
ZK_SCRIPT(draw_arc) {
    const zk::Value &x = fn.arg(0), &y = fn.arg(1), &r = fn.arg(2), &segments = fn.arg(5);
    fn.line(2);
    if (segments == 0) return;
    fn.line(3);
    zk::Value step = (fn.arg(4) - fn.arg(3)) / segments;
    zk::Value angle = fn.arg(3);
    fn.line(4);
    zk::Value px = x + fn.call(fun::lengthdir_x, r, angle);
    zk::Value py = y + fn.call(fun::lengthdir_y, r, angle);
    fn.line(5);
    for (zk::Value i = 0; i < segments; ++i) {
        fn.line(6);
        angle += step;
        fn.line(7);
        zk::Value nx = x + fn.call(fun::lengthdir_x, r, angle);
        zk::Value ny = y + fn.call(fun::lengthdir_y, r, angle);
        fn.line(8);
        fn.call(fun::draw_line, px, py, nx, ny);
        fn.line(9);
        px = nx;
        py = ny;
    }
}

// function change_background_tile(record = 0) {
//     var candidate = backgroundTile;
//     while (candidate == backgroundTile) {
//         var tiles = backgrounds[record].checkeredSprites;
//         candidate = tiles[irandom_range(0, array_length(tiles) - 1)];
//     }
//     backgroundTile = candidate;
// }
// A list without another tile than the current one keeps the tile after a
// bounded number of draws.
ZK_SCRIPT(change_background_tile) {
    fn.line(1);
    zk::Value record = fn.call(fun::is_undefined, fn.arg(0)) ? zk::Value(0.0) : fn.arg(0);
    fn.line(2);
    zk::Value candidate = zk::global[var::backgroundTile];
    fn.line(3);
    for (int32_t draws = 0; candidate == zk::global[var::backgroundTile].Get(); ++draws) {
        if (draws == kTileDraws) return;
        fn.line(4);
        zk::Value tiles = zk::On(zk::At(zk::global[var::backgrounds].Get(), record.Int()))[var::checkeredSprites];
        fn.line(5);
        zk::Value n = fn.call(fun::array_length, tiles);
        if (!(n > 0)) return;
        candidate = zk::At(tiles, fn.call(fun::irandom_range, 0.0, n - 1).Int());
    }
    fn.line(7);
    zk::global[var::backgroundTile] = candidate;
}

// function change_background_tile_specific(record, tile) {
//     backgroundTile = backgrounds[record].checkeredSprites[tile];
// }
// An index outside the list (a damaged save) keeps the tile, with one log line.
ZK_SCRIPT(change_background_tile_specific) {
    fn.line(2);
    zk::Value tiles = zk::On(zk::At(zk::global[var::backgrounds].Get(), fn.arg(0).Int()))[var::checkeredSprites];
    zk::Value n = fn.call(fun::array_length, tiles);
    if (!(fn.arg(1) >= 0) || !(fn.arg(1) < n)) {
        fn.call(fun::show_debug_message, ZK_STR("change_background_tile_specific: no tile ") +
                                             fn.call(fun::string, fn.arg(1)) + ZK_STR("; the background tile stays"));
        return;
    }
    zk::global[var::backgroundTile] = zk::At(tiles, fn.arg(1).Int());
}

// The unit's global code binds its five scripts to globals of their names, as
// method values, and sets the first tile:
// draw_sprite_special = (the script); ...
// backgroundTile = s_BackgroundTileGreen; (sprite 9)
ZK_GLOBAL_SCRIPT(draw_fullscreen_quad) {
    fn.line(1);
    zk::global[var::draw_sprite_special] = zk::MakeMethod(zkc_Script_draw_sprite_special);
    zk::global[var::draw_fullscreen_quad] = zk::MakeMethod(zkc_Script_draw_fullscreen_quad);
    zk::global[var::draw_arc] = zk::MakeMethod(zkc_Script_draw_arc);
    zk::global[var::change_background_tile] = zk::MakeMethod(zkc_Script_change_background_tile);
    zk::global[var::change_background_tile_specific] = zk::MakeMethod(zkc_Script_change_background_tile_specific);
    zk::global[var::backgroundTile] = spr::s_BackgroundTileGreen;
}
