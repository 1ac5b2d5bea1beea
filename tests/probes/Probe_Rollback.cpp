// The rollback probe: managed players that move by their input, draw random
// numbers in their steps, fire managed shots that fly off and are destroyed,
// hold a struct with an array, a method, a curve and references to each
// other, for three headless runs (Probe_ContentRollback.cpp places one boot
// object per run):
// - sync: rollback_create_game(3), a sync test with random input for the
//   other players, room change at frame 300, 600 displayed frames; the boot
//   counts step runs and displayed frames and logs them at the end;
// - leak: the same game, but the players copy a counter that lives outside
//   the managed state, so the sync test's comparison finds it;
// - edge: two single-player games in a row, logging the managed-object
//   refusals, the read-only seed, the start event, the player instances, the
//   avatar's pixels and the random numbers of the steps.
// Every line the tests read starts with "rbprobe: ".
#include "Code/ZK_Kit.h"

#include <set>
#include <string>

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(room)
ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(rollback_current_frame)
ZK_BUILTIN_VARIABLE(rollback_event_id)
ZK_BUILTIN_VARIABLE(rollback_event_param)
ZK_BUILTIN_VARIABLE(rollback_game_running)
ZK_VARIABLE(gRbFrames)
ZK_VARIABLE(gRbSteps)
ZK_VARIABLE(gRbLeak)
ZK_VARIABLE(gRbGame)
ZK_VARIABLE(mState)
ZK_VARIABLE(mHits)
ZK_VARIABLE(mTrail)
ZK_VARIABLE(mMove)
ZK_VARIABLE(mCurve)
ZK_VARIABLE(mOwner)
ZK_VARIABLE(mPeer)
ZK_VARIABLE(mFed)
ZK_VARIABLE(mTouched)
ZK_VARIABLE(player_id)
ZK_VARIABLE(player_name)
ZK_VARIABLE(player_local)
ZK_VARIABLE(player_type)
ZK_VARIABLE(player_avatar_sprite)
ZK_VARIABLE(first_start)
ZK_VARIABLE(num_players)
ZK_VARIABLE(left)
ZK_VARIABLE(right)
ZK_VARIABLE(up)
ZK_VARIABLE(down)
ZK_VARIABLE(fire)
ZK_VARIABLE(fire_pressed)
ZK_VARIABLE(space)
ZK_VARIABLE(message)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(irandom)
ZK_FUNCTION(random)
ZK_FUNCTION(random_set_seed)
ZK_FUNCTION(array_create)
ZK_FUNCTION(animcurve_create)
ZK_FUNCTION(instance_create_layer)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(instance_find)
ZK_FUNCTION(instance_number)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(draw_rectangle)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(rollback_define_input)
ZK_FUNCTION(rollback_define_player)
ZK_FUNCTION(rollback_create_game)
ZK_FUNCTION(rollback_use_manual_start)
ZK_FUNCTION(rollback_start_game)
ZK_FUNCTION(rollback_leave_game)
ZK_FUNCTION(rollback_get_input)
ZK_FUNCTION(rollback_get_info)

ZK_DECLARE_SCRIPT(rb_probe_move);

namespace {

constexpr double kSyncFrames = 600;
constexpr double kLeakFrames = 4;
constexpr double kRoomChangeFrame = 300;
constexpr double kEdgeStart = 4;   // the boot asks the first game to start
constexpr double kEdgeLeave = 12;  // and leaves it; the next game follows
constexpr double kEdgeEnd = 24;
constexpr uint32_t kAvatarColour = 0x30C0F0;  // blue-green-red bytes: an orange

zk::Value Str(zk::Call& fn, const zk::Value& v) { return fn.call(fun::string, v); }

void Log(zk::Call& fn, const zk::Value& text) { fn.call(fun::show_debug_message, ZK_STR("rbprobe: ") + text); }

// Logs a line once per run (the key names it).
void Once(zk::Call& fn, const std::string& key, const zk::Value& text) {
    static std::set<std::string> s_seen;
    if (s_seen.insert(key).second) Log(fn, text);
}

zk::Value Asset(zk::Call& fn, const char* name) { return fn.call(fun::asset_get_index, zk::Value::String(name)); }

// try { write } catch (e) { log "<what>: <message>" } -- once per what.
template <typename Body>
void Refusal(zk::Call& fn, const char* what, Body body) {
    try {
        body();
    } catch (const zk::Exception& caught) {
        const zk::Value& e = zk::Caught(caught);
        Once(fn, what, zk::Value::String(what) + ZK_STR(": ") + Str(fn, zk::On(e)[var::message]));
    }
}

constexpr zk::EventId kRollbackStart{EVENT_OTHER, 77};

// The players, their arrow keys and the space bar to fire.
void DefinePlayers(zk::Call& fn) {
    fn.call(fun::rollback_define_player, Asset(fn, "o_rb_player"));
    fn.call(fun::rollback_define_input, zk::Struct{{var::left, 37.0}, {var::right, 39.0}, {var::up, 38.0},
                                                   {var::down, 40.0}, {var::fire, 32.0}});
}

void StartSyncTest(zk::Call& fn) {
    zk::global[var::gRbFrames] = 0;
    zk::global[var::gRbSteps] = 0;
    DefinePlayers(fn);
    fn.call(fun::rollback_create_game, 3.0);
}

}  // namespace

// The players' shared move: x and y by the input, 2 pixels a step.
ZK_SCRIPT(rb_probe_move) {
    zk::Value in = fn.arg(0);
    fn.self[var::x] += (zk::On(in)[var::right] - zk::On(in)[var::left]) * 2.0;
    fn.self[var::y] += (zk::On(in)[var::down] - zk::On(in)[var::up]) * 2.0;
}

// ---------------------------------------------------------------------------
// The players and their shots (managed)

ZK_EVENT(o_rb_player, Create) {
    fn.self[var::x] = 32.0 + fn.self[var::player_id] * 48.0;
    fn.self[var::y] = 64.0;
    fn.self[var::mState] = zk::Struct{{var::mHits, 0.0}, {var::mTrail, fn.call(fun::array_create, 4.0, 0.0)}};
    fn.self[var::mMove] = fn.method(zkc_Script_rb_probe_move);
    fn.self[var::mCurve] = fn.call(fun::animcurve_create);
    fn.self[var::mPeer] = -4.0;
    fn.self[var::mFed] = 0.0;
    if (zk::global[var::gRbGame] >= 1.0) {
        Log(fn, ZK_STR("player ") + Str(fn, fn.self[var::player_id]) + ZK_STR(" name ") +
                    Str(fn, fn.self[var::player_name]) + ZK_STR(" local ") + Str(fn, fn.self[var::player_local]) +
                    ZK_STR(" type ") + Str(fn, fn.self[var::player_type]) + ZK_STR(" avatar ") +
                    Str(fn, fn.call(fun::sprite_get_width, fn.self[var::player_avatar_sprite])) + ZK_STR("x") +
                    Str(fn, fn.call(fun::sprite_get_height, fn.self[var::player_avatar_sprite])));
    }
}

ZK_EVENT(o_rb_player, Step) {
    // A game left in this step reads no more input.
    if (fn.builtin(var::rollback_game_running) != true) return;
    zk::Value in = fn.call(fun::rollback_get_input);
    fn.callOn(fn.self.AsValue(), var::mMove, in);
    const zk::Value r = fn.call(fun::irandom, 99.0);
    zk::Value state = fn.self[var::mState];
    zk::On(state)[var::mHits] += r;
    zk::On(state)[var::mTrail][static_cast<int32_t>(zk::Value(fn.builtin(var::rollback_current_frame)).Real()) % 4] = r;
    const zk::Value players = fn.call(fun::instance_number, Asset(fn, "o_rb_player"));
    if (players > 1.0)
        fn.self[var::mPeer] = fn.call(fun::instance_find, Asset(fn, "o_rb_player"),
                                      zk::Value(static_cast<double>((static_cast<int32_t>(zk::Value(fn.self[var::player_id]).Real()) + 1) %
                                                                    static_cast<int32_t>(players.Real()))));
    if (zk::global[var::gRbLeak] == 1.0) fn.self[var::mFed] = zk::global[var::gRbSteps];
    if (zk::On(in)[var::fire_pressed] == 1.0) {
        zk::Value shot = fn.call(fun::instance_create_layer, fn.self[var::x], fn.self[var::y], ZK_STR("Instances"),
                                 Asset(fn, "o_rb_shot"));
        zk::On(shot)[var::mOwner] = fn.self[var::id];
    }
    if (zk::global[var::gRbGame] >= 1.0 && fn.builtin(var::rollback_current_frame) <= 6.0)
        Log(fn, ZK_STR("game ") + Str(fn, zk::global[var::gRbGame]) + ZK_STR(" step random ") + Str(fn, r));
    if (fn.self[var::player_id] == 0.0 && fn.builtin(var::rollback_current_frame) == kRoomChangeFrame &&
        fn.builtin(var::room) == Asset(fn, "rm_rb_first"))
        fn.call(fun::room_goto, Asset(fn, "rm_rb_second"));
}

// Random numbers drawn while drawing leave the game's random state alone.
ZK_EVENT(o_rb_player, Draw) {
    if (zk::global[var::gRbGame] != 2.0) fn.call(fun::random, 1.0);
    fn.call(fun::draw_rectangle, fn.self[var::x], fn.self[var::y], fn.self[var::x] + 8.0, fn.self[var::y] + 8.0, false);
    // The avatar where the capture of the edge run reads it.
    if (zk::global[var::gRbGame] == 1.0) fn.call(fun::draw_sprite, fn.self[var::player_avatar_sprite], 0.0, 200.0, 100.0);
}

ZK_EVENT(o_rb_shot, Step) {
    fn.self[var::x] += 4.0;
    if (fn.self[var::x] > fn.builtin(var::room_width)) fn.call(fun::instance_destroy);
}

// ---------------------------------------------------------------------------
// The sync and leak runs

ZK_EVENT(o_rb_sync_boot, Create) {
    zk::global[var::gRbLeak] = 0.0;
    zk::global[var::gRbGame] = 0.0;
    StartSyncTest(fn);
}
ZK_EVENT(o_rb_leak_boot, Create) {
    zk::global[var::gRbLeak] = 1.0;
    zk::global[var::gRbGame] = 0.0;
    StartSyncTest(fn);
}

// Steps run twice per displayed frame in a sync test; draws once.
ZK_EVENT(o_rb_sync_boot, Step) { zk::global[var::gRbSteps] += 1.0; }
ZK_EVENT(o_rb_leak_boot, Step) { zk::global[var::gRbSteps] += 1.0; }

// The start event: once with first_start true, after a room change false.
void LogStart(zk::Call& fn) {
    const zk::Value param = fn.builtin(var::rollback_event_param);
    Log(fn, ZK_STR("start first_start ") + Str(fn, zk::On(param)[var::first_start]) + ZK_STR(" event_id ") +
                Str(fn, fn.builtin(var::rollback_event_id)) + ZK_STR(" players ") +
                Str(fn, zk::On(param)[var::num_players]) + ZK_STR(" frame ") +
                Str(fn, fn.builtin(var::rollback_current_frame)));
}
ZK_EVENT(o_rb_sync_boot, kRollbackStart) { LogStart(fn); }
ZK_EVENT(o_rb_edge_boot, kRollbackStart) { LogStart(fn); }

ZK_EVENT(o_rb_sync_boot, Draw) {
    zk::global[var::gRbFrames] += 1.0;
    // A displayed frame whose step did not run twice.
    static double s_counted = 0;
    const double steps = zk::Value(zk::global[var::gRbSteps]).Real();
    if (steps - s_counted != 2)
        Log(fn, ZK_STR("sync frame ") + Str(fn, zk::global[var::gRbFrames]) + ZK_STR(" ran ") +
                    Str(fn, zk::Value(steps - s_counted)) + ZK_STR(" steps"));
    s_counted = steps;
    if (zk::global[var::gRbFrames] != kSyncFrames) return;
    const zk::Value first = fn.call(fun::instance_find, Asset(fn, "o_rb_player"), 0.0);
    Log(fn, ZK_STR("sync frames ") + Str(fn, zk::global[var::gRbFrames]) + ZK_STR(" steps ") +
                Str(fn, zk::global[var::gRbSteps]) + ZK_STR(" current ") +
                Str(fn, fn.builtin(var::rollback_current_frame)) + ZK_STR(" room ") + Str(fn, fn.builtin(var::room)) +
                ZK_STR(" players ") + Str(fn, fn.call(fun::instance_number, Asset(fn, "o_rb_player"))) +
                ZK_STR(" first x ") + Str(fn, zk::On(first)[var::x]));
    fn.call(fun::game_end);
}

ZK_EVENT(o_rb_leak_boot, Draw) {
    zk::global[var::gRbFrames] += 1.0;
    if (zk::global[var::gRbFrames] == kLeakFrames) fn.call(fun::game_end);
}

// ---------------------------------------------------------------------------
// The edge run: two single-player games, the first started by hand

ZK_EVENT(o_rb_edge_boot, Create) {
    zk::global[var::gRbLeak] = 0.0;
    zk::global[var::gRbGame] = 1.0;
    zk::global[var::gRbFrames] = 0.0;
    fn.call(fun::rollback_use_manual_start);
    // The players' avatars are circles in the draw colour of the moment.
    fn.call(fun::draw_set_colour, static_cast<double>(kAvatarColour));
    DefinePlayers(fn);
    fn.call(fun::rollback_create_game, 1.0, false);
}

ZK_EVENT(o_rb_edge_boot, BeginStep) {
    zk::global[var::gRbFrames] += 1.0;
    const zk::Value frame = zk::global[var::gRbFrames];
    if (frame == kEdgeStart) fn.call(fun::rollback_start_game);
    if (frame == kEdgeLeave) {
        fn.call(fun::rollback_leave_game);
        Log(fn, ZK_STR("left at current ") + Str(fn, fn.builtin(var::rollback_current_frame)));
    }
    if (frame == kEdgeLeave + 1) fn.call(fun::instance_destroy, Asset(fn, "o_rb_player"));
    if (frame == kEdgeLeave + 2) {
        zk::global[var::gRbGame] = 2.0;
        fn.call(fun::rollback_create_game, 1.0, false);
    }
    // Manual start is configuration: it holds for the second game too.
    if (frame == kEdgeLeave + 3) fn.call(fun::rollback_start_game);
    if (frame == kEdgeEnd) fn.call(fun::game_end);
}

ZK_EVENT(o_rb_edge_boot, Draw) {
    Log(fn, ZK_STR("frame ") + Str(fn, zk::global[var::gRbFrames]) + ZK_STR(" current ") +
                Str(fn, fn.builtin(var::rollback_current_frame)) + ZK_STR(" running ") +
                Str(fn, fn.builtin(var::rollback_game_running)));
    if (zk::global[var::gRbGame] == 2.0 && fn.builtin(var::rollback_game_running) == true) {
        const zk::Value info = fn.call(fun::rollback_get_info, 0.0);
        if (zk::global[var::gRbFrames] == kEdgeLeave + 6)
            Log(fn, ZK_STR("info ") + Str(fn, info));
    }
}

// A managed instance placed in the room: its writes, creations, destroys
// and re-seeds before the start, in its steps and in its draws.
ZK_EVENT(o_rb_edge_managed, Create) { fn.self[var::mTouched] = -1.0; }

ZK_EVENT(o_rb_edge_managed, Step) {
    Refusal(fn, "step write", [&] { fn.self[var::mTouched] = zk::global[var::gRbFrames]; });
    if (fn.self[var::mTouched] == zk::global[var::gRbFrames])
        Once(fn, "kept", ZK_STR("step write kept at frame ") + Str(fn, zk::global[var::gRbFrames]));
    Refusal(fn, "step seed", [&] { fn.call(fun::random_set_seed, 5.0); });
}

ZK_EVENT(o_rb_edge_managed, Draw) {
    if (fn.builtin(var::rollback_game_running) != true) return;
    Refusal(fn, "draw write", [&] { fn.self[var::mTouched] = 0.0; });
    Refusal(fn, "draw create", [&] {
        fn.call(fun::instance_create_layer, 0.0, 0.0, ZK_STR("Instances"), Asset(fn, "o_rb_shot"));
    });
    Refusal(fn, "draw destroy", [&] { fn.call(fun::instance_destroy); });
    Refusal(fn, "draw seed", [&] {
        fn.call(fun::random_set_seed, 5.0);
        Once(fn, "draw seed accepted", ZK_STR("draw seed accepted"));
    });
}
