// The utility scripts: a mapping between ranges, an interval test, a squared
// distance, picking by a fraction, two colour conversions, cubic
// interpolation, an in-place quicksort, two text splitters, play-panel to
// room coordinates and saving a sprite frame; then the group nothing calls.
//   ---- Numbers and colours
//   ---- Sorting
//   ---- Texts
//   ---- Positions and sprites
//   ---- The uncalled group
//   ---- The units' global code
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(gamePanel)
ZK_VARIABLE(Set)
ZK_VARIABLE(Scale)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_FUNCTION(floor)
ZK_FUNCTION(is_array)
ZK_FUNCTION(array_length)
ZK_FUNCTION(int64)
ZK_FUNCTION(colour_get_red)
ZK_FUNCTION(colour_get_green)
ZK_FUNCTION(colour_get_blue)
ZK_FUNCTION(lerp)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_set)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(string_count)
ZK_FUNCTION(string_pos)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(string_length)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(sprite_get_xoffset)
ZK_FUNCTION(sprite_get_yoffset)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_save)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(point_direction)
ZK_FUNCTION(point_distance_sq)
ZK_FUNCTION(angle_difference)
ZK_FUNCTION(abs)
ZK_FUNCTION(sign)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(dot_product)
ZK_FUNCTION(math_get_epsilon)
ZK_VARIABLE(map_range)
ZK_VARIABLE(is_between)
ZK_VARIABLE(point_distance_sq)
ZK_VARIABLE(posterize)
ZK_VARIABLE(zk_color)
ZK_VARIABLE(get_normalized_color_from_hex)
ZK_VARIABLE(interpolate_cubic)
ZK_VARIABLE(quicksort_array)
ZK_VARIABLE(partition)
ZK_VARIABLE(string_split_list)
ZK_VARIABLE(to_string_array)
ZK_VARIABLE(to_room_space)
ZK_VARIABLE(sprite_save_w)
ZK_VARIABLE(destroy_instance)
ZK_VARIABLE(interpolate)
ZK_VARIABLE(point_in_dir)
ZK_VARIABLE(rotate_to)
ZK_VARIABLE(move_to)
ZK_VARIABLE(pan_to)
ZK_VARIABLE(get_surrounding_instances)
ZK_VARIABLE(tween_dir_vec)

// ---- Numbers and colours

// function map_range(x1, x2, y1, y2, v) { var s = (y1 - y2) / (x1 - x2); var k = y1 - x1 * s; return s * v + k; }
ZK_SCRIPT(map_range) {
    fn.line(1);
    zk::Value s = (fn.arg(2) - fn.arg(3)) / (fn.arg(0) - fn.arg(1));
    zk::Value k = fn.arg(2) - fn.arg(0) * s;
    fn.ret(s * fn.arg(4) + k);
}

// function is_between(v, low, high) { return v >= low && v <= high; }
ZK_SCRIPT(is_between) {
    fn.line(1);
    fn.ret(zk::Value::Bool(fn.arg(0) >= fn.arg(1) && fn.arg(0) <= fn.arg(2)));
}

// function point_distance_sq(x1, y1, x2, y2) { return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2); }
ZK_SCRIPT(point_distance_sq) {
    fn.line(1);
    zk::Value dx = fn.arg(0) - fn.arg(2), dy = fn.arg(1) - fn.arg(3);
    fn.ret(dx * dx + dy * dy);
}

// function posterize(values, t) { return values[floor(t * (array_length(values) - 0.000001))]; }
ZK_SCRIPT(posterize) {
    fn.line(1);
    const zk::Value n = fn.call(fun::is_array, fn.arg(0)) ? fn.call(fun::array_length, fn.arg(0)) : zk::Value(0.0);
    const int32_t i = fn.call(fun::floor, fn.arg(1) * (n - 0.000001)).Int();
    fn.ret(zk::At(fn.arg(0), i));
}

// function zk_color(rgb) { var c = int64(rgb); return ((c & 0xFF) << 16) | (((c >> 8) & 0xFF) << 8) | ((c >> 16) & 0xFF); }
ZK_SCRIPT(zk_color) {
    fn.line(1);
    const int64_t c = static_cast<int64_t>(fn.call(fun::int64, fn.arg(0)).Real());
    fn.ret(zk::Int64(((c & 0xFF) << 16) | (((c >> 8) & 0xFF) << 8) | ((c >> 16) & 0xFF)));
}

// function get_normalized_color_from_hex(colour, alpha) {
//     var k = int64(colour);
//     return [colour_get_red(k) / 255, colour_get_green(k) / 255, colour_get_blue(k) / 255, alpha];
// }
ZK_SCRIPT(get_normalized_color_from_hex) {
    fn.line(2);
    zk::Value k = fn.call(fun::int64, fn.arg(0));
    fn.line(3);
    zk::Value out = zk::NewArray();
    zk::Store(out, 0, fn.call(fun::colour_get_red, k) / 255.0);
    zk::Store(out, 1, fn.call(fun::colour_get_green, k) / 255.0);
    zk::Store(out, 2, fn.call(fun::colour_get_blue, k) / 255.0);
    zk::Store(out, 3, fn.arg(1));
    fn.ret(out);
}

// function interpolate_cubic(t, p0, p1, p2, p3) {
//     var r0 = lerp(p0, p1, t), r1 = lerp(p1, p2, t), r2 = lerp(p2, p3, t);
//     return lerp(lerp(r0, r1, t), lerp(r1, r2, t), t);
// }
ZK_SCRIPT(interpolate_cubic) {
    const zk::Value& t = fn.arg(0);
    fn.line(2);
    zk::Value r0 = fn.call(fun::lerp, fn.arg(1), fn.arg(2), t);
    zk::Value r1 = fn.call(fun::lerp, fn.arg(2), fn.arg(3), t);
    zk::Value r2 = fn.call(fun::lerp, fn.arg(3), fn.arg(4), t);
    fn.line(3);
    zk::Value q0 = fn.call(fun::lerp, r0, r1, t), q1 = fn.call(fun::lerp, r1, r2, t);
    fn.ret(fn.call(fun::lerp, q0, q1, t));
}

// ---- Sorting

namespace {
// tmp = array[m]; array[m] = array[n]; array[n] = tmp;
void Swap(zk::Value& array, int32_t m, int32_t n) {
    zk::Value tmp = zk::At(array, m);
    zk::Store(array, m, zk::At(array, n));
    zk::Store(array, n, tmp);
}
}  // namespace

// function partition(array, lo, hi, less) { ... } (Lomuto, median-of-three pivot)
ZK_SCRIPT(partition) {
    zk::Value array = fn.arg(0);
    const int32_t lo = fn.arg(1).Int(), hi = fn.arg(2).Int();
    fn.line(2);
    const int32_t mid = fn.call(fun::floor, (fn.arg(1) + fn.arg(2)) / 2.0).Int();
    fn.line(3);
    if (zk::At(array, mid) < zk::At(array, lo)) Swap(array, lo, mid);
    fn.line(4);
    if (zk::At(array, hi) < zk::At(array, lo)) Swap(array, lo, hi);
    fn.line(5);
    if (zk::At(array, mid) < zk::At(array, hi)) Swap(array, mid, hi);
    fn.line(6);
    zk::Value pivot = zk::At(array, hi);
    fn.line(7);
    int32_t i = lo - 1;
    fn.line(8);
    for (int32_t j = lo; j <= hi - 1; ++j) {
        fn.line(9);
        if (fn.callValue(fn.arg(3), zk::At(array, j), pivot)) {
            ++i;
            Swap(array, i, j);
        }
    }
    fn.line(12);
    ++i;
    Swap(array, i, hi);
    fn.ret(static_cast<double>(i));
}

// function quicksort_array(array, lo, hi, less) {
//     if (lo >= hi || lo < 0) return;
//     var p = partition(array, lo, hi, less);
//     quicksort_array(array, lo, p - 1, less);
//     quicksort_array(array, p + 1, hi, less);
// }
ZK_SCRIPT(quicksort_array) {
    fn.line(2);
    if (fn.arg(1) >= fn.arg(2) || fn.arg(1) < 0) return;
    fn.line(3);
    zk::Value p = fn.call(zkc_Script_partition, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
    fn.line(4);
    fn.call(zkc_Script_quicksort_array, fn.arg(0), fn.arg(1), p - 1, fn.arg(3));
    fn.line(5);
    fn.call(zkc_Script_quicksort_array, fn.arg(0), p + 1, fn.arg(2), fn.arg(3));
}

// ---- Texts

// function string_split_list(text, separator) {
//     var list = ds_list_create();
//     if (text == "") return list;
//     var count = string_count(separator, text) + 1;
//     for (var i = 0; i < count; i++) {
//         var pos = string_pos(separator, text) - 1;
//         if (pos == -1) pos = string_length(text);
//         ds_list_set(list, i, string_copy(text, 1, pos));
//         text = string_copy(text, pos + 2, string_length(text) - pos);
//     }
//     return list;
// }
ZK_SCRIPT(string_split_list) {
    zk::Value text = fn.arg(0);
    fn.line(2);
    zk::Value list = fn.call(fun::ds_list_create);
    fn.line(3);
    if (text == ZK_STR("")) return fn.ret(list);
    fn.line(4);
    zk::Value count = fn.call(fun::string_count, fn.arg(1), text) + 1;
    fn.line(5);
    for (zk::Value i = 0; i < count; ++i) {
        fn.line(6);
        zk::Value pos = fn.call(fun::string_pos, fn.arg(1), text) - 1;
        fn.line(7);
        if (pos == -1) pos = fn.call(fun::string_length, text);
        fn.line(8);
        fn.call(fun::ds_list_set, list, i, fn.call(fun::string_copy, text, 1.0, pos));
        fn.line(9);
        text = fn.call(fun::string_copy, text, pos + 2, fn.call(fun::string_length, text) - pos);
    }
    fn.line(11);
    fn.ret(list);
}

// function to_string_array(text) {
//     var result = [], n = 0;
//     while (true) {
//         var pos = string_pos(" ", text);
//         if (pos == 0) { result[n++] = string_copy(text, 1, string_length(text)); break; }
//         result[n++] = string_copy(text, 1, pos - 1);
//         text = string_copy(text, pos + 1, string_length(text) - pos);
//     }
//     return result;
// }
ZK_SCRIPT(to_string_array) {
    zk::Value text = fn.arg(0);
    fn.line(2);
    zk::Value result = zk::NewArray();
    int32_t n = 0;
    for (;;) {
        fn.line(4);
        zk::Value pos = fn.call(fun::string_pos, ZK_STR(" "), text);
        fn.line(5);
        if (pos == 0) {
            zk::Store(result, n++, fn.call(fun::string_copy, text, 1.0, fn.call(fun::string_length, text)));
            break;
        }
        fn.line(6);
        zk::Store(result, n++, fn.call(fun::string_copy, text, 1.0, pos - 1));
        fn.line(7);
        text = fn.call(fun::string_copy, text, pos + 1, fn.call(fun::string_length, text) - pos);
    }
    fn.ret(result);
}

// ---- Positions and sprites

// function to_room_space(x, y, scale = 1) { return [gamePanel.x + x * scale, gamePanel.y + y * scale]; }
ZK_SCRIPT(to_room_space) {
    zk::Value scale = fn.call(fun::is_undefined, fn.arg(2)) ? zk::Value(1.0) : fn.arg(2);
    zk::Value panel = zk::global[var::gamePanel];
    zk::Value out = zk::NewArray();
    zk::Store(out, 0, zk::On(panel)[var::x].Get() + fn.arg(0) * scale);
    zk::Store(out, 1, zk::On(panel)[var::y].Get() + fn.arg(1) * scale);
    fn.ret(out);
}

// function sprite_save_w(sprite, subimage, filename) {
//     var w = sprite_get_width(sprite), h = sprite_get_height(sprite);
//     var xo = sprite_get_xoffset(sprite), yo = sprite_get_yoffset(sprite);
//     var surface = surface_create(w, h);
//     surface_set_target(surface);
//     draw_sprite(sprite, subimage, xo, yo);
//     surface_reset_target();
//     surface_save(surface, filename);
//     surface_free(surface);
// }
ZK_SCRIPT(sprite_save_w) {
    fn.line(2);
    zk::Value w = fn.call(fun::sprite_get_width, fn.arg(0)), h = fn.call(fun::sprite_get_height, fn.arg(0));
    fn.line(3);
    zk::Value xo = fn.call(fun::sprite_get_xoffset, fn.arg(0)), yo = fn.call(fun::sprite_get_yoffset, fn.arg(0));
    fn.line(4);
    zk::Value surface = fn.call(fun::surface_create, w, h);
    fn.line(5);
    fn.call(fun::surface_set_target, surface);
    fn.line(6);
    fn.call(fun::draw_sprite, fn.arg(0), fn.arg(1), xo, yo);
    fn.line(7);
    fn.call(fun::surface_reset_target);
    fn.line(8);
    fn.call(fun::surface_save, surface, fn.arg(2));
    fn.line(9);
    fn.call(fun::surface_free, surface);
}

// ---- The uncalled group

// function destroy_instance() { instance_destroy(id); }
ZK_SCRIPT(destroy_instance) { fn.call(fun::instance_destroy, fn.builtin(var::id)); }

// function interpolate(x0, x1, x, y0, y1) { return y0 * (x1 - x) / (x1 - x0) + y1 * (x - x0) / (x1 - x0); }
ZK_SCRIPT(interpolate) {
    const zk::Value &x0 = fn.arg(0), &x1 = fn.arg(1), &x = fn.arg(2), &y0 = fn.arg(3), &y1 = fn.arg(4);
    fn.ret(y0 * (x1 - x) / (x1 - x0) + y1 * (x - x0) / (x1 - x0));
}

// function point_in_dir(inst, x, y) { inst.image_angle = point_direction(inst.x, inst.y, x, y); }
ZK_SCRIPT(point_in_dir) {
    const zk::Value& inst = fn.arg(0);
    zk::On(inst)[var::image_angle] =
        fn.call(fun::point_direction, zk::On(inst)[var::x].Get(), zk::On(inst)[var::y].Get(), fn.arg(1), fn.arg(2));
}

// function rotate_to(inst, x, y, turn_rate) {
//     var direction = point_direction(inst.x, inst.y, x, y);
//     var diff = angle_difference(direction, inst.image_angle), step = abs(turn_rate) * dt;
//     if (abs(diff) - step <= math_get_epsilon()) inst.image_angle = direction;
//     else inst.image_angle += step * sign(diff);
// }
ZK_SCRIPT(rotate_to) {
    const zk::Value& inst = fn.arg(0);
    zk::Value direction =
        fn.call(fun::point_direction, zk::On(inst)[var::x].Get(), zk::On(inst)[var::y].Get(), fn.arg(1), fn.arg(2));
    zk::Value diff = fn.call(fun::angle_difference, direction, zk::On(inst)[var::image_angle].Get());
    zk::Value step = fn.call(fun::abs, fn.arg(3)) * zk::global[var::dt].Get();
    if (fn.call(fun::abs, diff) - step <= fn.call(fun::math_get_epsilon)) zk::On(inst)[var::image_angle] = direction;
    else zk::On(inst)[var::image_angle] += step * fn.call(fun::sign, diff);
}

namespace {
// Moves inst by speed * dt along the angle; a step past the point snaps to it.
void StepTowards(zk::Call& fn, const zk::Value& inst, const zk::Value& angle, const zk::Value& px, const zk::Value& py,
                 const zk::Value& speed) {
    zk::Value oldX = zk::On(inst)[var::x], oldY = zk::On(inst)[var::y];
    zk::Value distance = speed * zk::global[var::dt].Get();
    zk::On(inst)[var::x] += fn.call(fun::lengthdir_x, distance, angle);
    zk::On(inst)[var::y] += fn.call(fun::lengthdir_y, distance, angle);
    zk::Value newX = zk::On(inst)[var::x], newY = zk::On(inst)[var::y];
    if (fn.call(fun::dot_product, newX - px, newY - py, oldX - px, oldY - py) < 0) {
        zk::On(inst)[var::x] = px;
        zk::On(inst)[var::y] = py;
    }
}
}  // namespace

// function move_to(inst, x, y, turn_rate, speed) {
//     if (point_distance_sq(inst.x, inst.y, x, y) == math_get_epsilon()) return;
//     rotate_to(inst, x, y, turn_rate);
//     (step speed * dt along image_angle; snap to the point when past it)
// }
ZK_SCRIPT(move_to) {
    const zk::Value& inst = fn.arg(0);
    zk::Value d = fn.call(zkc_Script_point_distance_sq, zk::On(inst)[var::x].Get(), zk::On(inst)[var::y].Get(), fn.arg(1),
                          fn.arg(2));
    if (d == fn.call(fun::math_get_epsilon)) return;
    fn.call(zkc_Script_rotate_to, inst, fn.arg(1), fn.arg(2), fn.arg(3));
    StepTowards(fn, inst, zk::On(inst)[var::image_angle], fn.arg(1), fn.arg(2), fn.arg(4));
}

// function pan_to(inst, x, y, speed) {
//     if (point_distance_sq(inst.x, inst.y, x, y) == 0) return;
//     (step speed * dt towards the point; snap to it when past it)
// }
ZK_SCRIPT(pan_to) {
    const zk::Value& inst = fn.arg(0);
    zk::Value ix = zk::On(inst)[var::x], iy = zk::On(inst)[var::y];
    if (fn.call(zkc_Script_point_distance_sq, ix, iy, fn.arg(1), fn.arg(2)) == 0) return;
    StepTowards(fn, inst, fn.call(fun::point_direction, ix, iy, fn.arg(1), fn.arg(2)), fn.arg(1), fn.arg(2), fn.arg(3));
}

// function get_surrounding_instances(inst, target, radius, list) {
//     with (target) if (id != inst && point_distance_sq(x, y, inst.x, inst.y) < radius * radius) ds_list_add(list, id);
// }
// Each id is compared with inst itself: an object index as inst skips no one.
ZK_SCRIPT(get_surrounding_instances) {
    const zk::Value& inst = fn.arg(0);
    zk::Value r2 = fn.arg(2) * fn.arg(2);
    for (zk::Self other : zk::With(fn, fn.arg(1))) {
        zk::Value otherId = other[var::id];
        if (otherId == inst) continue;
        zk::Value d = fn.call(zkc_Script_point_distance_sq, other[var::x], other[var::y], zk::On(inst)[var::x].Get(),
                              zk::On(inst)[var::y].Get());
        if (d < r2) fn.call(fun::ds_list_add, fn.arg(3), otherId);
    }
}

// function tween_dir_vec(vec, target, rate = 0.075) {
//     var d = vec2_subtract(target, vec, get_vec2());
//     d.Scale(rate);
//     vec.Set(vec.x + d.x, vec.y + d.y);
// }
ZK_SCRIPT(tween_dir_vec) {
    zk::Value rate = fn.call(fun::is_undefined, fn.arg(2)) ? zk::Value(0.075) : fn.arg(2);
    zk::Value d = fn.call(zkc_Script_vec2_subtract, fn.arg(1), fn.arg(0), fn.call(zkc_Script_get_vec2));
    fn.callOn(d, var::Scale, rate);
    fn.callOn(fn.arg(0), var::Set, zk::On(fn.arg(0))[var::x].Get() + zk::On(d)[var::x].Get(),
              zk::On(fn.arg(0))[var::y].Get() + zk::On(d)[var::y].Get());
}

// ---- The units' global code
//
// Each unit binds its scripts to globals of their names, as method values:
// map_range = (the script); ... quicksort_list binds quicksort_array and
// partition, to_world_space binds to_room_space.
ZK_GLOBAL_SCRIPT(map_range) {
    fn.line(1);
    zk::global[var::map_range] = zk::MakeMethod(zkc_Script_map_range);
}
ZK_GLOBAL_SCRIPT(is_between) {
    fn.line(1);
    zk::global[var::is_between] = zk::MakeMethod(zkc_Script_is_between);
}
ZK_GLOBAL_SCRIPT(point_distance_sq) {
    fn.line(1);
    zk::global[var::point_distance_sq] = zk::MakeMethod(zkc_Script_point_distance_sq);
}
ZK_GLOBAL_SCRIPT(posterize) {
    fn.line(1);
    zk::global[var::posterize] = zk::MakeMethod(zkc_Script_posterize);
}
ZK_GLOBAL_SCRIPT(zk_color) {
    fn.line(1);
    zk::global[var::zk_color] = zk::MakeMethod(zkc_Script_zk_color);
}
ZK_GLOBAL_SCRIPT(get_normalized_color_from_hex) {
    fn.line(1);
    zk::global[var::get_normalized_color_from_hex] = zk::MakeMethod(zkc_Script_get_normalized_color_from_hex);
}
ZK_GLOBAL_SCRIPT(interpolate_cubic) {
    fn.line(1);
    zk::global[var::interpolate_cubic] = zk::MakeMethod(zkc_Script_interpolate_cubic);
}
ZK_GLOBAL_SCRIPT(quicksort_list) {
    fn.line(1);
    zk::global[var::quicksort_array] = zk::MakeMethod(zkc_Script_quicksort_array);
    zk::global[var::partition] = zk::MakeMethod(zkc_Script_partition);
}
ZK_GLOBAL_SCRIPT(string_split_list) {
    fn.line(1);
    zk::global[var::string_split_list] = zk::MakeMethod(zkc_Script_string_split_list);
}
ZK_GLOBAL_SCRIPT(to_string_array) {
    fn.line(1);
    zk::global[var::to_string_array] = zk::MakeMethod(zkc_Script_to_string_array);
}
ZK_GLOBAL_SCRIPT(to_world_space) {
    fn.line(1);
    zk::global[var::to_room_space] = zk::MakeMethod(zkc_Script_to_room_space);
}
ZK_GLOBAL_SCRIPT(sprite_save_w) {
    fn.line(1);
    zk::global[var::sprite_save_w] = zk::MakeMethod(zkc_Script_sprite_save_w);
}
ZK_GLOBAL_SCRIPT(destroy_instance) {
    fn.line(1);
    zk::global[var::destroy_instance] = zk::MakeMethod(zkc_Script_destroy_instance);
}
ZK_GLOBAL_SCRIPT(interpolate) {
    fn.line(1);
    zk::global[var::interpolate] = zk::MakeMethod(zkc_Script_interpolate);
}
ZK_GLOBAL_SCRIPT(point_in_dir) {
    fn.line(1);
    zk::global[var::point_in_dir] = zk::MakeMethod(zkc_Script_point_in_dir);
}
ZK_GLOBAL_SCRIPT(rotate_to) {
    fn.line(1);
    zk::global[var::rotate_to] = zk::MakeMethod(zkc_Script_rotate_to);
}
ZK_GLOBAL_SCRIPT(move_to) {
    fn.line(1);
    zk::global[var::move_to] = zk::MakeMethod(zkc_Script_move_to);
}
ZK_GLOBAL_SCRIPT(pan_to) {
    fn.line(1);
    zk::global[var::pan_to] = zk::MakeMethod(zkc_Script_pan_to);
}
ZK_GLOBAL_SCRIPT(get_surrounding_instances) {
    fn.line(1);
    zk::global[var::get_surrounding_instances] = zk::MakeMethod(zkc_Script_get_surrounding_instances);
}
ZK_GLOBAL_SCRIPT(tween_dir_vec) {
    fn.line(1);
    zk::global[var::tween_dir_vec] = zk::MakeMethod(zkc_Script_tween_dir_vec);
}
