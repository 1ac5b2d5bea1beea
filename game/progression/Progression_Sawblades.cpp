// The saw-blade catalogue: 45 saw blades by index (display name, sprite,
// sudden-death sprite 506, spin speeds, flip flag, custom update, spawn
// set-up), their launch speeds, the eyeball's gaze, the random choice.
// An index outside the catalogue reads as the random choice (-1).
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Turns a compile-time list of saw blades into the global table vudirivud and answers lookups by
// index from it. The table starts as a bare array, so init_vudirivud has to fill it before the
// name, sprite and speed lookups or populate_vudirivud_speed read an entry. The lookups pass their
// argument through IndexOf, which sends whatever is no catalogue index to the random choice. The
// random draw works from the save record's unlocked and excluded lists and remembers its last
// result in one variable shared by all callers.
ZK_VARIABLE(vudirivud)
ZK_VARIABLE(saveData)
ZK_VARIABLE(excludedVudirivud)
ZK_VARIABLE(unlockedVudirivud)
ZK_VARIABLE(dt)
ZK_VARIABLE(mVisible)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mRotationSpeed)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_index)
ZK_FUNCTION(irandom)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_create)
ZK_FUNCTION(ds_map_add)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(point_distance)
ZK_FUNCTION(point_direction)
ZK_FUNCTION(angle_difference)
ZK_FUNCTION(sign)

using zk::Value;

namespace {

struct Blade {
    const char* key;
    int32_t sprite;
    double speed;
    bool flip;
};
// The position in this list is the blade's index, which the save record's lists store and
// init_vudirivud tests for 18, 25 and 32. Inserting or reordering rows would change what existing
// saves mean; a new blade belongs at the end, and the save record's own upper bound of 44 must
// then grow with it.
constexpr Blade kBlades[] = {
    {"sawname_sawblade", 456, 800, true},         {"sawname_flower", 201, 500, true},
    {"sawname_donut", 185, 300, true},            {"sawname_tennisball", 518, 800, true},
    {"sawname_basketball", 27, 300, true},        {"sawname_orange", 410, 400, true},
    {"sawname_fancydonut", 198, 300, true},       {"sawname_ninjastar", 383, 700, true},
    {"sawname_ogring", 409, 800, true},           {"sawname_8ball", 195, 600, true},
    {"sawname_cd", 159, 600, true},               {"sawname_daisy", 164, 400, true},
    {"sawname_smiley", 493, 300, true},           {"sawname_checkerboardcookie", 117, 300, false},
    {"sawname_cherrycookie", 126, 300, true},     {"sawname_football", 202, 500, true},
    {"sawname_pizza", 424, 200, true},            {"sawname_toast", 528, 200, true},
    {"sawname_gianteyeball", 224, 800, false},    {"sawname_wheel", 555, 600, true},
    {"sawname_riceball", 438, 300, false},        {"sawname_coin", 155, 300, true},
    {"sawname_bowlingball", 105, 400, false},     {"sawname_beachball", 28, 500, false},
    {"sawname_swirlycandy", 516, 200, false},     {"sawname_mintydelight", 335, 200, false},
    {"sawname_jawbreaker", 255, 300, false},      {"sawname_toadstool", 527, 300, false},
    {"sawname_volleyball", 553, 400, false},      {"sawname_tomato", 529, 400, false},
    {"sawname_targetboard", 517, 200, false},     {"sawname_fancybracelet", 197, 250, false},
    {"sawname_mochidonut", 352, 300, false},      {"sawname_stopsign", 505, 200, false},
    {"sawname_nut", 408, 300, false},             {"sawname_sunnysideup", 515, 300, false},
    {"sawname_globe", 227, 200, false},           {"sawname_currypuff", 162, 300, false},
    {"sawname_ketupat", 269, 300, false},         {"sawname_yibua", 565, 400, false},
    {"sawname_kuelapis", 286, 300, false},        {"sawname_meteorite", 334, 300, false},
    {"sawname_shield", 481, 300, false},          {"sawname_cloverleaf", 138, 300, false},
    {"sawname_judastreeleaf", 264, 300, false},
};
constexpr int32_t kBladeCount = static_cast<int32_t>(sizeof(kBlades) / sizeof(kBlades[0]));
constexpr int32_t kSuddenDeathSprite = 506;

// The finite and range tests come before the cast, as converting NaN or a huge double to an
// integer is undefined. 44 gives 44, while 45, 7.5 and -2 all give -1.
int32_t IndexOf(const Value& v) {
    const double d = v.Real();
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d >= kBladeCount) return -1;
    return static_cast<int32_t>(d);
}
// Does no range check of its own: callers pass a loop counter or an IndexOf result already known
// not to be negative.
Value Entry(int32_t index) { return zk::At(zk::global[var::vudirivud], index); }
int32_t Length(zk::Call& fn, const Value& list) {
    return list.Kind() == KIND_ARRAY ? fn.call(fun::array_length, list).Int() : 0;
}
// The initial -1 equals no candidate, so the first draw is unrestricted. It is not part of the
// save record and starts afresh with each run.
int32_t g_prevSawblade = -1;  // the last random saw blade, shared by every caller

// image_index = irandom(n); a frame above 0 skips frame 1 (the jumped look).
void PickFrame(zk::Call& fn, double n) {
    // irandom includes its upper bound, so n = 3 draws 0 to 3 and gives frames 0, 2, 3 or 4, and n
    // = 2 gives 0, 2 or 3.
    double frame = fn.call(fun::irandom, n).Real();
    if (frame > 0) frame += 1;
    ZK_WITH(fn.arg(0)) fn.builtin(var::image_index) = frame;
}

}  // namespace

// vudirivud = array_create(45), filled by init_vudirivud.
ZK_GLOBAL_SCRIPT(vudirivud) { zk::global[var::vudirivud] = fn.call(fun::array_create, static_cast<double>(kBladeCount)); }

ZK_SCRIPT(sawblade_pick_frame_of_four) { PickFrame(fn, 3); }
ZK_SCRIPT(sawblade_pick_frame_of_three) { PickFrame(fn, 2); }

// The eyeball saw stops its spin and turns to look at the player while the
// player (or the phantom's fading image) is within 70 units.
ZK_SCRIPT(sawblade_eyeball_update) {
    if (!fn.call(fun::instance_exists, obj::o_Player)) return;
    const Value player = obj::o_Player.AsValue();
    const Value saw = fn.arg(0);
    double ax = 0, ay = 0, sx = 0, sy = 0, angle = 0;
    ZK_WITH(player) {
        ax = Value(fn.builtin(var::x)).Real();
        // The gaze aims 10 units above the player's origin, since y grows downwards; the distance
        // test below uses the same raised point.
        ay = Value(fn.builtin(var::y)).Real() - 10;
    }
    ZK_WITH(saw) {
        sx = Value(fn.builtin(var::x)).Real();
        sy = Value(fn.builtin(var::y)).Real();
        angle = Value(fn.builtin(var::image_angle)).Real();
    }
    const double d = fn.call(fun::point_distance, ax, ay, sx, sy).Real();
    if (d > 70) return;
    // A hidden player draws no gaze unless the fading image exists; the position used is still the
    // player's own.
    if (!zk::On(player)[var::mVisible].Get() && !fn.call(fun::instance_exists, obj::o_PhantomPlayerFadeOut)) return;
    const double dt = zk::global[var::dt].Get().Real();
    const double speed = zk::On(saw)[var::mRotationSpeed].Get().Real();
    const double vx = zk::On(zk::On(saw)[var::mVel].Get())[var::x].Get().Real();
    // A saw without horizontal speed gets 0, so no spin is undone for it.
    const double direction = vx > 0 ? 1.0 : vx < 0 ? -1.0 : 0.0;
    // The spin undone is stored first; the turn works from the stored angle.
    ZK_WITH(saw) {
        // The two minus signs cancel: at angle 90, dt 0.1, speed 200 and moving right, the stored
        // angle is 90 + 20 = 110.
        fn.builtin(var::image_angle) = angle - dt * speed * -direction;
        angle = Value(fn.builtin(var::image_angle)).Real();
    }
    // The distance is held to at least 26 before mapping, so the turn rate k stops changing closer
    // in. The upper limit of 80 is not reached, because distances above 70 have already returned.
    const double k =
        fn.call(zkc_Script_map_range, 26.0, 80.0, 25.0, 5.0, std::fmin(80.0, std::fmax(26.0, d))).Real();
    // With the player straight below, the direction is 270 and the target 360, the same as angle
    // 0: the unrotated sprite is treated as looking down.
    const double target = fn.call(fun::point_direction, sx, sy, ax, ay).Real() + 90;
    // angle_difference gives the signed shorter way round, so from 10 towards 360 the saw turns
    // back through 10 degrees, not forward through 350. Each update covers the share dt * k of
    // that gap, which slows the turn as it nears the target.
    angle += fn.call(fun::angle_difference, target, angle).Real() * dt * k;
    ZK_WITH(saw) fn.builtin(var::image_angle) = angle;
}

// vudirivud[i] = [name, sprite, 506, speed, 800, flip, custom update, spawn set-up]
ZK_SCRIPT(init_vudirivud) {
    Value table = zk::global[var::vudirivud];
    if (table.Kind() != KIND_ARRAY) table = zk::NewArray();
    for (int32_t i = 0; i < kBladeCount; ++i) {
        const Blade& b = kBlades[i];
        Value entry = zk::NewArray();
        // The text is looked up here and stored, so a later change of language shows in the names
        // only after this script runs again.
        zk::Store(entry, 0, fn.call(zkc_Script_get_text, Value::String(b.key)));
        zk::Store(entry, 1, zk::SpriteId{b.sprite}.AsValue());
        zk::Store(entry, 2, zk::SpriteId{kSuddenDeathSprite}.AsValue());
        zk::Store(entry, 3, b.speed);
        zk::Store(entry, 4, 800.0);
        zk::Store(entry, 5, Value::Bool(b.flip));
        // Slots 6 and 7 are filled for every blade, so a reader can test them for undefined; just
        // three blades replace one of them below.
        zk::Store(entry, 6, Value::Undefined());
        zk::Store(entry, 7, Value::Undefined());
        if (i == 18) zk::Store(entry, 6, zk::MakeMethod(zkc_Script_sawblade_eyeball_update));
        if (i == 25) zk::Store(entry, 7, zk::MakeMethod(zkc_Script_sawblade_pick_frame_of_four));
        if (i == 32) zk::Store(entry, 7, zk::MakeMethod(zkc_Script_sawblade_pick_frame_of_three));
        zk::Store(table, i, entry);
    }
    // Needed when the global held no array: the new one made above would otherwise be lost.
    zk::global[var::vudirivud] = table;
}

// Every entry's saw sprite launches at 100, its sudden-death sprite at 125.
ZK_SCRIPT(populate_vudirivud_speed) {
    for (int32_t i = 0; i < kBladeCount; ++i) {
        const Value entry = Entry(i);
        fn.call(fun::ds_map_add, fn.arg(0), zk::At(entry, 1), 100.0);
        // All entries share this sprite, so the same key and value are offered 45 times;
        // ds_map_add leaves an existing key as it is.
        fn.call(fun::ds_map_add, fn.arg(0), zk::At(entry, 2), 125.0);
    }
}

ZK_SCRIPT(get_sawblade_display_name) {
    // Must come before IndexOf, which would turn -2 into -1 and so name it as the random choice.
    if (fn.arg(0) == -2.0) return fn.ret(fn.call(zkc_Script_get_text, ZK_STR("everything")));
    const int32_t index = IndexOf(fn.arg(0));
    if (index < 0) return fn.ret(fn.call(zkc_Script_get_text, ZK_STR("random")));
    fn.ret(zk::At(Entry(index), 0));
}
ZK_SCRIPT(get_sawblade_sprite) {
    const int32_t index = IndexOf(fn.arg(0));
    fn.ret(index < 0 ? Value(noone) : zk::At(Entry(index), 1));
}
ZK_SCRIPT(get_sawblade_rotation_speed) {
    const int32_t index = IndexOf(fn.arg(0));
    fn.ret(index < 0 ? Value(0.0) : zk::At(Entry(index), 3));
}

ZK_SCRIPT(is_random_sawblade_excluded) {
    const Value list = zk::On(zk::global[var::saveData].Get())[var::excludedVudirivud];
    const int32_t n = Length(fn, list);
    for (int32_t i = 0; i < n; ++i)
        if (zk::At(list, i) == fn.arg(0)) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(false));
}

ZK_SCRIPT(are_all_valid_vudirivud_excluded) {
    const Value save = zk::global[var::saveData];
    // Comparing lengths is enough because the sanitiser keeps the exclusions free of duplicates
    // and within the unlocked items: 3 unlocked and 3 excluded means none is left. A list that is
    // not an array counts as 0.
    fn.ret(Value::Bool(Length(fn, zk::On(save)[var::excludedVudirivud]) >= Length(fn, zk::On(save)[var::unlockedVudirivud])));
}

// An unlocked, not excluded saw blade at random, never the previous one
// while two or more remain; 0 without drawing when none remains.
ZK_SCRIPT(sawblade_get_random_unlocked) {
    if (fn.call(zkc_Script_are_all_valid_vudirivud_excluded)) return fn.ret(zk::Int64(0));
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < kBladeCount; ++i)
        if (fn.call(zkc_Script_is_sawblade_unlocked, static_cast<double>(i)) &&
            !fn.call(zkc_Script_is_random_sawblade_excluded, static_cast<double>(i)))
            candidates.push_back(i);
    // Catches the case where the lengths differ and yet no blade passes both tests;
    // candidates.size() - 1 would wrap around on an empty list.
    if (candidates.empty()) return fn.ret(zk::Int64(0));
    const auto n = static_cast<double>(candidates.size() - 1);
    // Candidates are distinct, so with two or more the redraw can always reach another blade. With
    // 0, 4 and 9 left and 4 drawn last, it repeats until 0 or 9 comes up; a sole candidate is
    // returned even if it repeats.
    int32_t r = fn.call(fun::irandom, n).Int();
    while (candidates.size() > 1 && candidates[r] == g_prevSawblade) r = fn.call(fun::irandom, n).Int();
    g_prevSawblade = candidates[r];
    fn.ret(zk::Int64(g_prevSawblade));
}
