// `o_Wall`, a static physics entity whose hitbox is its scaled sprite from
// its position, and `merge_colliders`, which replaces the instances of an
// object laid on a grid by one stretched instance per rectangle of a greedy
// scan (the longest free run to the right, then every full row below).
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(mStatic)
ZK_VARIABLE(mHitboxs)
ZK_VARIABLE(Init)
ZK_VARIABLE(w)
ZK_VARIABLE(h)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_width)
ZK_BUILTIN_VARIABLE(sprite_height)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(object_index)
ZK_BUILTIN_VARIABLE(bbox_left)
ZK_BUILTIN_VARIABLE(bbox_top)
ZK_BUILTIN_VARIABLE(bbox_right)
ZK_BUILTIN_VARIABLE(bbox_bottom)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(array_create)
ZK_FUNCTION(instance_position)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(object_is_ancestor)

// event_inherited();
// mStatic = true;
// mHitboxs[| 0].Init(0, 0, sprite_width, sprite_height);
ZK_EVENT(o_Wall, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mStatic] = zk::Value::Bool(true);
    fn.line(3);
    zk::Value hitbox = fn.call(fun::ds_list_find_value, fn.self[var::mHitboxs].Get(), 0.0);
    fn.callOn(hitbox, var::Init, 0.0, 0.0, fn.self[var::sprite_width].Get(), fn.self[var::sprite_height].Get());
}

namespace {
// The grid of one merge: which cells are taken, which are seen.
struct Grid {
    zk::Call& fn;
    zk::Value object;
    double cell;
    int32_t columns, rows;
    zk::Value visited;

    // instance_position((c + 0.5) * cellSize, (r + 0.5) * cellSize, object) != noone
    bool Occupied(int32_t c, int32_t r) const {
        return fn.call(fun::instance_position, (c + 0.5) * cell, (r + 0.5) * cell, object) != noone;
    }
    bool Visited(int32_t c, int32_t r) const { return static_cast<bool>(zk::At(visited, r * columns + c)); }
    void Visit(int32_t c, int32_t r) { zk::Store(visited, r * columns + c, zk::Value::Bool(true)); }
};
}  // namespace

// function merge_colliders(object, cellSize, columns, rows) {
//     var visited = array_create(columns * rows, false), rects = ds_list_create();
//     for (var r = 0; r < rows; r++) for (var c = 0; c < columns; c++) {
//         if (!occupied(c, r) || visited[r * columns + c]) { visited[r * columns + c] = true; continue; }
//         visited[r * columns + c] = true;
//         var endC = c, endR = r;
//         while (true) {                                     // to the right
//             endC++;
//             if (endC == columns) { endC = columns - 1; break; }
//             if (visited[r * columns + endC] || !occupied(endC, r)) { endC--; break; }
//             visited[r * columns + endC] = true;
//         }
//         for (var row = endR + 1; row < rows; row++) {      // downwards, whole rows
//             var full = true;
//             for (var k = c; k <= endC; k++) if (visited[row * columns + k] || !occupied(k, row)) { full = false; break; }
//             if (!full) break;
//             endR = row;
//             for (var k = c; k <= endC; k++) visited[row * columns + k] = true;
//         }
//         ds_list_add(rects, { x: c * cellSize, y: r * cellSize, w: endC - c + 1, h: endR - r + 1 });
//     }
//     with (object) instance_destroy();
//     for (var i = 0; i < ds_list_size(rects); i++) {
//         var rect = rects[| i], inst = instance_create(rect.x, rect.y, object);
//         inst.image_xscale = rect.w; inst.image_yscale = rect.h;
//         if (object_is_ancestor(inst.object_index, o_PhysicsEntity))
//             inst.mHitboxs[| 0].Init(inst.bbox_left - inst.x, inst.bbox_top - inst.y,
//                                     inst.bbox_right - inst.bbox_left, inst.bbox_bottom - inst.bbox_top);
//     }
//     ds_list_destroy(rects);
// }
ZK_SCRIPT(merge_colliders) {
    fn.line(2);
    Grid grid{fn, fn.arg(0), fn.arg(1).Real(), fn.arg(2).Int(), fn.arg(3).Int(), zk::Value()};
    grid.visited = fn.call(fun::array_create, static_cast<double>(grid.columns * grid.rows), zk::Value::Bool(false));
    zk::Value rects = fn.call(fun::ds_list_create);
    fn.line(3);
    for (int32_t r = 0; r < grid.rows; ++r) {
        for (int32_t c = 0; c < grid.columns; ++c) {
            fn.line(4);
            if (!grid.Occupied(c, r) || grid.Visited(c, r)) {
                grid.Visit(c, r);
                continue;
            }
            fn.line(5);
            grid.Visit(c, r);
            int32_t endC = c, endR = r;
            fn.line(7);
            while (true) {
                ++endC;
                if (endC == grid.columns) {
                    endC = grid.columns - 1;
                    break;
                }
                if (grid.Visited(endC, r) || !grid.Occupied(endC, r)) {
                    --endC;
                    break;
                }
                grid.Visit(endC, r);
            }
            fn.line(12);
            for (int32_t row = endR + 1; row < grid.rows; ++row) {
                bool full = true;
                for (int32_t k = c; k <= endC && full; ++k) full = !grid.Visited(k, row) && grid.Occupied(k, row);
                if (!full) break;
                endR = row;
                for (int32_t k = c; k <= endC; ++k) grid.Visit(k, row);
            }
            fn.line(19);
            fn.call(fun::ds_list_add, rects,
                    zk::Struct{{var::x, c * grid.cell},
                               {var::y, r * grid.cell},
                               {var::w, static_cast<double>(endC - c + 1)},
                               {var::h, static_cast<double>(endR - r + 1)}});
        }
    }
    fn.line(21);
    ZK_WITH(grid.object) fn.call(fun::instance_destroy);
    fn.line(22);
    const int32_t n = fn.call(fun::ds_list_size, rects).Int();
    for (int32_t i = 0; i < n; ++i) {
        fn.line(23);
        zk::Value rect = fn.call(fun::ds_list_find_value, rects, static_cast<double>(i));
        zk::Value inst = fn.call(zkc_Script_instance_create, zk::On(rect)[var::x], zk::On(rect)[var::y], grid.object);
        fn.line(24);
        zk::On(inst)[var::image_xscale] = zk::On(rect)[var::w];
        zk::On(inst)[var::image_yscale] = zk::On(rect)[var::h];
        fn.line(25);
        if (fn.call(fun::object_is_ancestor, zk::On(inst)[var::object_index], obj::o_PhysicsEntity)) {
            const zk::Value left = zk::On(inst)[var::bbox_left], top = zk::On(inst)[var::bbox_top];
            const zk::Value right = zk::On(inst)[var::bbox_right], bottom = zk::On(inst)[var::bbox_bottom];
            zk::Value hitbox = fn.call(fun::ds_list_find_value, zk::On(inst)[var::mHitboxs], 0.0);
            fn.callOn(hitbox, var::Init, left - zk::On(inst)[var::x].Get(), top - zk::On(inst)[var::y].Get(),
                      right - left, bottom - top);
        }
    }
    fn.line(28);
    fn.call(fun::ds_list_destroy, rects);
}
