// The registrar of the game built-ins. One ordered list: each group
// registers at its place, so a group's rows are added where its comment
// stands, keeping the table order.
#include "Function/Function_Game.h"

#include "Code/Code_Function.h"
#include "Function/Function_GameCollision.h"
#include "Function/Function_GameInstance.h"
#include "Function/Function_GameMotion.h"
#include "Function/Function_GamePlanning.h"
#include "Function/Function_GameShape.h"

#include <initializer_list>
#include <utility>

// Fills the built-in table with the movement, path, planning, collision, instance, room and shape
// functions by one straight run of RegisterBuiltinFunction calls. Each row ties a script name to a
// handler declared in one of the included headers and gives its argument count. Nothing is
// computed or checked here, so a wrong count or a swapped handler of the same signature would
// still compile. The calls run from top to bottom, so moving a row changes the order of
// registration. A new row belongs inside its group, with a count that matches what its handler
// reads.
void Game_InitFunctions() {
    // Motion and placement: move_random ... distance_to_object.
    RegisterBuiltinFunction("move_random", F_MoveRandom, 2);
    RegisterBuiltinFunction("place_free", F_PlaceFree, 2);
    RegisterBuiltinFunction("place_empty", F_PlaceEmpty, 2);
    // One argument more than place_free and place_empty: besides the position it takes what to
    // test against.
    RegisterBuiltinFunction("place_meeting", F_PlaceMeeting, 3);
    RegisterBuiltinFunction("place_snapped", F_PlaceSnapped, 2);
    RegisterBuiltinFunction("move_snap", F_MoveSnap, 2);
    RegisterBuiltinFunction("move_towards_point", F_MoveTowardsPoint, 3);
    RegisterBuiltinFunction("move_contact_solid", F_MoveContactSolid, 2);
    RegisterBuiltinFunction("move_contact_all", F_MoveContactAll, 2);
    RegisterBuiltinFunction("move_outside_solid", F_MoveOutsideSolid, 2);
    RegisterBuiltinFunction("move_outside_all", F_MoveOutsideAll, 2);
    RegisterBuiltinFunction("move_and_collide", F_MoveAndCollide, 5);
    RegisterBuiltinFunction("move_bounce_solid", F_MoveBounceSolid, 1);
    RegisterBuiltinFunction("move_bounce_all", F_MoveBounceAll, 1);
    RegisterBuiltinFunction("move_wrap", F_MoveWrap, 3);
    RegisterBuiltinFunction("motion_set", F_MotionSet, 2);
    RegisterBuiltinFunction("motion_add", F_MotionAdd, 2);
    RegisterBuiltinFunction("distance_to_point", F_DistanceToPoint, 2);
    // A single argument names the target, where distance_to_point needs two coordinates.
    RegisterBuiltinFunction("distance_to_object", F_DistanceToObject, 1);

    // Paths: path_start, path_end.
    RegisterBuiltinFunction("path_start", F_PathStart, 4);
    // No arguments, as ending a path needs no path named.
    RegisterBuiltinFunction("path_end", F_PathEnd, 0);

    // Motion planning: mp_linear_step ... mp_grid_to_ds_grid.
    RegisterBuiltinFunction("mp_linear_step", F_MpLinearStep, 4);
    // The path form takes one argument more than the step form, 5 against 4. The _object forms
    // below keep the counts of their plain partners.
    RegisterBuiltinFunction("mp_linear_path", F_MpLinearPath, 5);
    RegisterBuiltinFunction("mp_linear_step_object", F_MpLinearStepObject, 4);
    RegisterBuiltinFunction("mp_linear_path_object", F_MpLinearPathObject, 5);
    RegisterBuiltinFunction("mp_potential_settings", F_MpPotentialSettings, 4);
    RegisterBuiltinFunction("mp_potential_step", F_MpPotentialStep, 4);
    // Here the path form needs two arguments more than the step form, 6 against 4, unlike the
    // linear pair.
    RegisterBuiltinFunction("mp_potential_path", F_MpPotentialPath, 6);
    RegisterBuiltinFunction("mp_potential_step_object", F_MpPotentialStepObject, 4);
    RegisterBuiltinFunction("mp_potential_path_object", F_MpPotentialPathObject, 6);
    RegisterBuiltinFunction("mp_grid_create", F_MpGridCreate, 6);
    // From here on the first argument is the grid. Calls on the whole grid need only that, hence
    // 1; a cell adds its column and row, making 3; a rectangle adds two corners, making 5.
    RegisterBuiltinFunction("mp_grid_destroy", F_MpGridDestroy, 1);
    RegisterBuiltinFunction("mp_grid_clear_all", F_MpGridClearAll, 1);
    RegisterBuiltinFunction("mp_grid_clear_cell", F_MpGridClearCell, 3);
    RegisterBuiltinFunction("mp_grid_clear_rectangle", F_MpGridClearRectangle, 5);
    RegisterBuiltinFunction("mp_grid_add_cell", F_MpGridAddCell, 3);
    RegisterBuiltinFunction("mp_grid_get_cell", F_MpGridGetCell, 3);
    RegisterBuiltinFunction("mp_grid_add_rectangle", F_MpGridAddRectangle, 5);
    RegisterBuiltinFunction("mp_grid_add_instances", F_MpGridAddInstances, 3);
    // The longest planning call: grid and path, two points of two coordinates each, and one
    // option, so 2 + 4 + 1 = 7.
    RegisterBuiltinFunction("mp_grid_path", F_MpGridPath, 7);
    RegisterBuiltinFunction("mp_grid_draw", F_MpGridDraw, 1);
    RegisterBuiltinFunction("mp_grid_to_ds_grid", F_MpGridToDsGrid, 1);

    // Collisions: collision_point ... collision_line_list.
    RegisterBuiltinFunction("collision_point", F_CollisionPoint, 5);
    RegisterBuiltinFunction("collision_point_list", F_CollisionPointList, 7);
    RegisterBuiltinFunction("collision_rectangle", F_CollisionRectangle, 7);
    RegisterBuiltinFunction("collision_rectangle_list", F_CollisionRectangleList, 9);
    RegisterBuiltinFunction("collision_circle", F_CollisionCircle, 6);
    RegisterBuiltinFunction("collision_circle_list", F_CollisionCircleList, 8);
    RegisterBuiltinFunction("collision_ellipse", F_CollisionEllipse, 7);
    RegisterBuiltinFunction("collision_ellipse_list", F_CollisionEllipseList, 9);
    RegisterBuiltinFunction("collision_line", F_CollisionLine, 7);
    RegisterBuiltinFunction("collision_line_list", F_CollisionLineList, 9);

    // Instances: instance_find ... instance_destroy.
    RegisterBuiltinFunction("instance_find", F_InstanceFind, 2);
    RegisterBuiltinFunction("instance_exists", F_InstanceExists, 1);
    RegisterBuiltinFunction("instance_number", F_InstanceNumber, 1);
    RegisterBuiltinFunction("instance_position", F_InstancePosition, 3);
    RegisterBuiltinFunction("instance_position_list", F_InstancePositionList, 4);
    RegisterBuiltinFunction("instance_nearest", F_InstanceNearest, 3);
    RegisterBuiltinFunction("instance_furthest", F_InstanceFurthest, 3);
    RegisterBuiltinFunction("instance_place", F_InstancePlace, 3);
    RegisterBuiltinFunction("instance_place_list", F_InstancePlaceList, 5);
    RegisterBuiltinFunction("instance_create_depth", F_InstanceCreateDepth, 4);
    // Same count as instance_create_depth: the two differ in whether the third argument is a depth
    // or a layer.
    RegisterBuiltinFunction("instance_create_layer", F_InstanceCreateLayer, 4);
    RegisterBuiltinFunction("instance_copy", F_InstanceCopy, 1);
    RegisterBuiltinFunction("instance_change", F_InstanceChange, 2);
    // -1 stands in place of a fixed count, since the call may be made with or without arguments;
    // the handler has to go by argc. game_end below is registered the same way.
    RegisterBuiltinFunction("instance_destroy", F_InstanceDestroy, -1);

    // Positions: position_empty ... position_change.
    RegisterBuiltinFunction("position_empty", F_PositionEmpty, 2);
    // One argument more than position_empty, for the thing to look for at the point.
    RegisterBuiltinFunction("position_meeting", F_PositionMeeting, 3);
    RegisterBuiltinFunction("position_destroy", F_PositionDestroy, 2);
    RegisterBuiltinFunction("position_change", F_PositionChange, 4);

    // Instances: instance_id_get ... instance_activate_region.
    RegisterBuiltinFunction("instance_id_get", F_InstanceIdGet, 1);
    RegisterBuiltinFunction("instance_deactivate_all", F_InstanceDeactivateAll, 1);
    RegisterBuiltinFunction("instance_deactivate_object", F_InstanceDeactivateObject, 1);
    // Takes one argument more than instance_activate_region, 6 against 5, and
    // instance_deactivate_all likewise takes 1 where instance_activate_all takes none. The two
    // halves are not mirror images, so do not even out their counts.
    RegisterBuiltinFunction("instance_deactivate_region", F_InstanceDeactivateRegion, 6);
    RegisterBuiltinFunction("instance_activate_all", F_InstanceActivateAll, 0);
    RegisterBuiltinFunction("instance_activate_object", F_InstanceActivateObject, 1);
    RegisterBuiltinFunction("instance_activate_region", F_InstanceActivateRegion, 5);

    // Rooms and the game: room_goto ... game_change.
    RegisterBuiltinFunction("room_goto", F_RoomGoto, 1);
    RegisterBuiltinFunction("room_goto_previous", F_RoomGotoPrevious, 0);
    RegisterBuiltinFunction("room_goto_next", F_RoomGotoNext, 0);
    // Takes a room and so needs an argument, while room_goto_previous starts from the current room
    // and needs none. The next pair follows the same pattern.
    RegisterBuiltinFunction("room_previous", F_RoomPrevious, 1);
    RegisterBuiltinFunction("room_next", F_RoomNext, 1);
    RegisterBuiltinFunction("room_restart", F_RoomRestart, 0);
    RegisterBuiltinFunction("game_end", F_GameEnd, -1);
    RegisterBuiltinFunction("game_restart", F_GameRestart, 0);
    RegisterBuiltinFunction("game_load", F_GameLoad, 1);
    RegisterBuiltinFunction("game_save", F_GameSave, 1);
    RegisterBuiltinFunction("game_save_buffer", F_GameSaveBuffer, 1);
    RegisterBuiltinFunction("game_load_buffer", F_GameLoadBuffer, 1);
    RegisterBuiltinFunction("game_change", F_GameChange, 2);

    // Sleeping and the scheduler: sleep, scheduler_resolution_set, scheduler_resolution_get.
    RegisterBuiltinFunction("sleep", F_Sleep, 1);
    RegisterBuiltinFunction("scheduler_resolution_set", F_SchedulerResolutionSet, 1);
    RegisterBuiltinFunction("scheduler_resolution_get", F_SchedulerResolutionGet, 0);

    // Point-in-shape tests.
    RegisterBuiltinFunction("point_in_rectangle", F_PointInRectangle, 6);
    // The point takes two of the counted numbers and the shape the rest: 2 + 4 = 6 for a
    // rectangle, 2 + 6 = 8 for a triangle, 2 + 3 = 5 for a circle with centre and radius.
    RegisterBuiltinFunction("point_in_triangle", F_PointInTriangle, 8);
    RegisterBuiltinFunction("point_in_circle", F_PointInCircle, 5);
    // The tested rectangle now takes four numbers in front of the shape: 4 + 4 = 8, then 4 + 6 =
    // 10 for a triangle and 4 + 3 = 7 for a circle.
    RegisterBuiltinFunction("rectangle_in_rectangle", F_RectangleInRectangle, 8);
    RegisterBuiltinFunction("rectangle_in_triangle", F_RectangleInTriangle, 10);
    RegisterBuiltinFunction("rectangle_in_circle", F_RectangleInCircle, 7);
}
