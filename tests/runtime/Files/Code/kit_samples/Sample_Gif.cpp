// Sample GIF capture: colour bars drawn on a surface, recorded as two
// quantised frames and one fixed-palette frame with offsets, into a file and
// into a buffer.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(draw_rectangle_colour)
ZK_FUNCTION(gif_open)
ZK_FUNCTION(gif_add_surface)
ZK_FUNCTION(gif_save)
ZK_FUNCTION(gif_save_buffer)

// function gif_capture(file) {
//     var bars = [c_white, c_red, c_lime, c_blue];
//     var s = surface_create(64, 48);
//     surface_set_target(s);
//     draw_clear(c_grey);
//     for (var i = 0; i < 4; i++) {
//         var c = bars[i];
//         draw_rectangle_colour(i * 16, 0, i * 16 + 15, 31, c, c, c, c, zk::Value::Bool(false));
//     }
//     surface_reset_target();
//     var gifs = [gif_open(64, 48, c_blue), gif_open(64, 48)];
//     for (var i = 0; i < 2; i++) {
//         gif_add_surface(gifs[i], s, 5);
//         gif_add_surface(gifs[i], s, 10, 0, 0, 1);
//         gif_add_surface(gifs[i], s, 20, -8, 4, 0);
//     }
//     var saved = gif_save(gifs[0], file);
//     var buffer = gif_save_buffer(gifs[1]);
//     surface_free(s);
//     return [saved, buffer];
// }
ZK_SCRIPT(gif_capture) {
    zk::Value bars, s, i, c, gifs, saved, buffer, out;
    fn.line(2);
    bars = zk::NewArray();
    zk::Store(bars, 0, 0xFFFFFF);
    zk::Store(bars, 1, 0x0000FF);
    zk::Store(bars, 2, 0x00FF00);
    zk::Store(bars, 3, 0xFF0000);
    fn.line(3);
    s = fn.call(fun::surface_create, 64, 48);
    fn.line(4);
    fn.call(fun::surface_set_target, s);
    fn.line(5);
    fn.call(fun::draw_clear, 0x808080);
    fn.line(6);
    for (i = 0; i < 4; i += 1) {
        fn.line(7);
        c = zk::At(bars, i.Int());
        fn.line(8);
        fn.call(fun::draw_rectangle_colour, i * 16, 0, i * 16 + 15, 31, c, c, c, c, zk::Value::Bool(false));
    }
    fn.line(10);
    fn.call(fun::surface_reset_target);
    fn.line(11);
    gifs = zk::NewArray();
    zk::Store(gifs, 0, fn.call(fun::gif_open, 64, 48, 0xFF0000));
    zk::Store(gifs, 1, fn.call(fun::gif_open, 64, 48));
    fn.line(12);
    for (i = 0; i < 2; i += 1) {
        fn.line(13);
        fn.call(fun::gif_add_surface, zk::At(gifs, i.Int()), s, 5);
        fn.line(14);
        fn.call(fun::gif_add_surface, zk::At(gifs, i.Int()), s, 10, 0, 0, 1);
        fn.line(15);
        fn.call(fun::gif_add_surface, zk::At(gifs, i.Int()), s, 20, -8, 4, 0);
    }
    fn.line(17);
    saved = fn.call(fun::gif_save, zk::At(gifs, 0), fn.arg(0));
    fn.line(18);
    buffer = fn.call(fun::gif_save_buffer, zk::At(gifs, 1));
    fn.line(19);
    fn.call(fun::surface_free, s);
    fn.line(20);
    out = zk::NewArray();
    zk::Store(out, 0, saved);
    zk::Store(out, 1, buffer);
    fn.ret(out);
}
