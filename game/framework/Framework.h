// What the framework's units offer the rest of the game: the compiled
// functions other files call, the helpers every screen uses (posting on the
// bus, a logical button's press, the step's dt), and the test settings a run
// may be started with (environment variables that a shipped run never sets).
#pragma once
#include "Code/ZK_Kit.h"
#include "framework/Framework_GameEvents.h"
#include "framework/Framework_Keywords.h"

// Start-up and frame time.
ZK_DECLARE_SCRIPT(make_persistent_managers);
ZK_DECLARE_SCRIPT(DtUpdater);
// Screen state stack.
ZK_DECLARE_SCRIPT(GameState);
ZK_DECLARE_SCRIPT(GameStateManager);
// Message bus.
ZK_DECLARE_SCRIPT(Message);
ZK_DECLARE_SCRIPT(MessageBus);
ZK_DECLARE_SCRIPT(trigger_event);
ZK_DECLARE_SCRIPT(message_bus_subscribe);
// State machine.
ZK_DECLARE_SCRIPT(FSM);
// Instance creation and pools.
ZK_DECLARE_SCRIPT(instance_create);
ZK_DECLARE_SCRIPT(ObjectPool);
ZK_DECLARE_SCRIPT(StructPool);
ZK_DECLARE_SCRIPT(make_struct_pool);
ZK_DECLARE_SCRIPT(init_pools);
ZK_DECLARE_SCRIPT(destroy_pools);
// Vectors and noise.
ZK_DECLARE_SCRIPT(Vec2);
ZK_DECLARE_SCRIPT(get_vec2);
ZK_DECLARE_SCRIPT(vec2_dot);
ZK_DECLARE_SCRIPT(vec2_subtract);
ZK_DECLARE_SCRIPT(vec2_add);
ZK_DECLARE_SCRIPT(vec2_divide);
ZK_DECLARE_SCRIPT(vec2_scale);
ZK_DECLARE_SCRIPT(Simplex);
ZK_DECLARE_SCRIPT(SimplexNoise2D);
// Utility scripts.
ZK_DECLARE_SCRIPT(map_range);
ZK_DECLARE_SCRIPT(is_between);
ZK_DECLARE_SCRIPT(point_distance_sq);
ZK_DECLARE_SCRIPT(posterize);
ZK_DECLARE_SCRIPT(zk_color);
ZK_DECLARE_SCRIPT(get_normalized_color_from_hex);
ZK_DECLARE_SCRIPT(interpolate_cubic);
ZK_DECLARE_SCRIPT(quicksort_array);
ZK_DECLARE_SCRIPT(partition);
ZK_DECLARE_SCRIPT(string_split_list);
ZK_DECLARE_SCRIPT(to_string_array);
ZK_DECLARE_SCRIPT(to_room_space);
ZK_DECLARE_SCRIPT(sprite_save_w);

// trigger_event(event, parameters): the message posted on the game's bus.
void Post(const zk::Call& fn, GameEvent event, const zk::Value& parameters = zk::Value(noone));
// inputManager.CheckButtonPressed(button): whether the logical button went
// down this step.
bool Pressed(const zk::Call& fn, const zk::Value& button);
bool Pressed(const zk::Call& fn, const char* button);
// The global dt: this step's game time in seconds.
zk::Value Dt();
// Whether the value is undefined: a parameter's default (`x = 0`), or a
// comparison with `undefined`, read from the kind alone.
inline bool Unset(const zk::Value& value) { return value.Kind() == KIND_UNDEFINED; }

namespace input {
// A click in a desktop window on what stands for a logical button (a list's
// entry for "select", an arrow for "left" or "right"): the button answers
// pressed for the rest of the state update the click was made in, and in the
// next one when no check answered it. The state manager ends each of its
// updates with EndStateUpdate.
void ClickPress(const char* button);
void EndStateUpdate();
}  // namespace input

namespace framework {

// ZENTRIK_START_STATE: the first screen state's constructor name and its
// numeric arguments ("GamePlayState 1"); empty when unset.
const char* StartStateSetting();
// ZENTRIK_BUS_LOG=1: every delivered message is logged.
bool BusLogOn();
// ZENTRIK_SAVE_LOOP=N: each step the save record is written N times, its
// tickets one higher each time, each finished write logged "saved T" (the
// tickets it holds): the saves that the kill tests interrupt. 0 when unset.
int32_t SaveLoopSetting();
// The build target the build-target tests answer as: the desktop build in a
// window on a desktop, the phone build headless; ZENTRIK_TARGET=desktop or
// =phone chooses.
bool TargetDesktopSetting();
// The number of steps the game manager has begun: one higher each step.
int64_t StepNumber();

}  // namespace framework
