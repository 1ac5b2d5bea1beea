// The compiled-code kit: the script's built-in constants, named once for all
// compiled code under the names scripts use (fn.call(fun::draw_set_colour,
// c_white)). Script numbers are reals, so each constant is a double.
#pragma once
#include "Object/Object_Class.h"

// Colours, as 0xBBGGRR.
inline constexpr double c_aqua = 0xFFFF00;
inline constexpr double c_black = 0x000000;
// Blue sits in the high byte and red in the low one, so a web-style RRGGBB value must have its
// outer bytes swapped before it is added here.
inline constexpr double c_blue = 0xFF0000;
inline constexpr double c_dkgray = 0x404040;
// Defined from the other spelling, so the two can't drift apart when the value is edited.
inline constexpr double c_dkgrey = c_dkgray;
inline constexpr double c_fuchsia = 0xFF00FF;
inline constexpr double c_gray = 0x808080;
inline constexpr double c_grey = c_gray;
// Half-intensity green (0x80); full green is c_lime.
inline constexpr double c_green = 0x008000;
inline constexpr double c_lime = 0x00FF00;
inline constexpr double c_ltgray = 0xC0C0C0;
inline constexpr double c_ltgrey = c_ltgray;
inline constexpr double c_maroon = 0x000080;
inline constexpr double c_navy = 0x800000;
inline constexpr double c_olive = 0x008080;
// Read byte by byte: blue 0x40, green 0xA0, red 0xFF.
inline constexpr double c_orange = 0x40A0FF;
inline constexpr double c_purple = 0x800080;
inline constexpr double c_red = 0x0000FF;
// Equal to c_ltgray, so a comparison can't tell the two names apart.
inline constexpr double c_silver = 0xC0C0C0;
inline constexpr double c_teal = 0x808000;
inline constexpr double c_white = 0xFFFFFF;
inline constexpr double c_yellow = 0x00FFFF;

// How game_set_speed and game_get_speed count the speed.
inline constexpr double gamespeed_fps = 0;
inline constexpr double gamespeed_microseconds = 1;

// Time-source units (time_source_create, call_later).
inline constexpr double time_source_units_seconds = 0;
// With a period of 60, this unit means 60 frames, where time_source_units_seconds would mean a
// minute.
inline constexpr double time_source_units_frames = 1;

// Text alignment (draw_set_halign, draw_set_valign).
inline constexpr double fa_left = 0;
inline constexpr double fa_center = 1;
inline constexpr double fa_right = 2;
// Vertical values restart at 0, so fa_top equals fa_left and fa_middle equals fa_center. The
// number alone doesn't tell which axis is meant; the function it is passed to decides.
inline constexpr double fa_top = 0;
inline constexpr double fa_middle = 1;
inline constexpr double fa_bottom = 2;

// Primitive kinds (draw_primitive_begin, vertex_submit).
inline constexpr double pr_pointlist = 1;
// Kinds count from 1, so 0 matches none of them.
inline constexpr double pr_linelist = 2;
inline constexpr double pr_linestrip = 3;
inline constexpr double pr_trianglelist = 4;
// A strip reuses the previous two vertices: six vertices give four triangles here, but two as a
// pr_trianglelist.
inline constexpr double pr_trianglestrip = 5;
inline constexpr double pr_trianglefan = 6;

// Blend modes (gpu_set_blendmode).
inline constexpr double bm_normal = 0;
inline constexpr double bm_add = 1;
inline constexpr double bm_max = 2;
inline constexpr double bm_subtract = 3;

// Event types and subtypes (event_perform and the other event built-ins),
// the runtime's own numbers.
inline constexpr double ev_create = EVENT_CREATE;
inline constexpr double ev_destroy = EVENT_DESTROY;
// The subtype that goes with this type is the alarm's number, as in zk::ev::Alarm(n).
inline constexpr double ev_alarm = EVENT_ALARM;
inline constexpr double ev_step = EVENT_STEP;
// The subtype is the other object's index, as zk::ev::Collision builds it.
inline constexpr double ev_collision = EVENT_COLLISION;
inline constexpr double ev_keyboard = EVENT_KEYBOARD;
inline constexpr double ev_mouse = EVENT_MOUSE;
inline constexpr double ev_other = EVENT_OTHER;
inline constexpr double ev_draw = EVENT_DRAW;
inline constexpr double ev_keypress = EVENT_KEYPRESS;
inline constexpr double ev_keyrelease = EVENT_KEYRELEASE;
inline constexpr double ev_cleanup = EVENT_CLEANUP;
inline constexpr double ev_gesture = EVENT_GESTURE;
inline constexpr double ev_pre_create = EVENT_PRECREATE;
// From here on the constants are subtypes, which identify an event only together with their type;
// the step ones belong with ev_step.
inline constexpr double ev_step_normal = STEP_NORMAL;
inline constexpr double ev_step_begin = STEP_BEGIN;
inline constexpr double ev_step_end = STEP_END;
// Subtypes of ev_draw. zk::ev::DrawGui pairs the same DRAW_EVENT_GUI with EVENT_DRAW, so both
// spellings name one event.
inline constexpr double ev_gui = DRAW_EVENT_GUI;
inline constexpr double ev_draw_begin = DRAW_EVENT_BEGIN;
inline constexpr double ev_draw_end = DRAW_EVENT_END;
inline constexpr double ev_gui_begin = DRAW_EVENT_GUI_BEGIN;
inline constexpr double ev_gui_end = DRAW_EVENT_GUI_END;
inline constexpr double ev_draw_pre = DRAW_EVENT_PRE;
inline constexpr double ev_draw_post = DRAW_EVENT_POST;
// Subtypes of ev_other, down to the last user event.
inline constexpr double ev_outside = OTHER_OUTSIDE_ROOM;
inline constexpr double ev_boundary = OTHER_INTERSECT_BOUNDARY;
inline constexpr double ev_game_start = OTHER_GAME_START;
inline constexpr double ev_game_end = OTHER_GAME_END;
inline constexpr double ev_room_start = OTHER_ROOM_START;
inline constexpr double ev_room_end = OTHER_ROOM_END;
inline constexpr double ev_animation_end = OTHER_ANIMATION_END;
inline constexpr double ev_animation_update = OTHER_ANIMATION_UPDATE;
inline constexpr double ev_end_of_path = OTHER_END_OF_PATH;
inline constexpr double ev_close_button = OTHER_CLOSE_BUTTON;
inline constexpr double ev_user0 = OTHER_USER0;
// User events are consecutive: event n is OTHER_USER0 + n, the same sum zk::ev::User(n) makes. The
// sum must stay in step with that function, or code performing an event by constant would miss the
// one registered with ZK_EVENT.
inline constexpr double ev_user1 = OTHER_USER0 + 1;
inline constexpr double ev_user2 = OTHER_USER0 + 2;
inline constexpr double ev_user3 = OTHER_USER0 + 3;
inline constexpr double ev_user4 = OTHER_USER0 + 4;
inline constexpr double ev_user5 = OTHER_USER0 + 5;
inline constexpr double ev_user6 = OTHER_USER0 + 6;
inline constexpr double ev_user7 = OTHER_USER0 + 7;
inline constexpr double ev_user8 = OTHER_USER0 + 8;
inline constexpr double ev_user9 = OTHER_USER0 + 9;
inline constexpr double ev_user10 = OTHER_USER0 + 10;
inline constexpr double ev_user11 = OTHER_USER0 + 11;
inline constexpr double ev_user12 = OTHER_USER0 + 12;
inline constexpr double ev_user13 = OTHER_USER0 + 13;
inline constexpr double ev_user14 = OTHER_USER0 + 14;
// These are plain numbers with no range check, unlike zk::ev::User(n), which stops the build when
// n is out of range.
inline constexpr double ev_user15 = OTHER_USER0 + 15;
