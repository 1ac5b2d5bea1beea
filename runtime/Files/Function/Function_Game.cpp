// The registrar of the game built-ins. One ordered list: each group
// registers at its place, so a group's rows are added where its comment
// stands, keeping the table order.
#include "Function/Function_Game.h"

#include "Code/Code_Function.h"
#include "Function/Function_GameShape.h"

void Game_InitFunctions() {
    // Motion and placement: move_random ... distance_to_object.

    // Paths: path_start, path_end.

    // Motion planning: mp_linear_step ... mp_grid_to_ds_grid.

    // Collisions: collision_point ... collision_line_list.

    // Instances: instance_find ... instance_destroy.

    // Positions: position_empty ... position_change.

    // Instances: instance_id_get ... instance_activate_region.

    // Rooms and the game: room_goto ... game_change.

    // Sleeping and the scheduler: sleep, scheduler_resolution_set, scheduler_resolution_get.

    // Point-in-shape tests.
    RegisterBuiltinFunction("point_in_rectangle", F_PointInRectangle, 6);
    RegisterBuiltinFunction("point_in_triangle", F_PointInTriangle, 8);
    RegisterBuiltinFunction("point_in_circle", F_PointInCircle, 5);
    RegisterBuiltinFunction("rectangle_in_rectangle", F_RectangleInRectangle, 8);
    RegisterBuiltinFunction("rectangle_in_triangle", F_RectangleInTriangle, 10);
    RegisterBuiltinFunction("rectangle_in_circle", F_RectangleInCircle, 7);
}
