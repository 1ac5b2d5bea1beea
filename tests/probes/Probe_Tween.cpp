// The tween blade: one saw blade whose Create fires a tween of its x from 0
// to 100 over 60 steps (counted in steps, the linear ease), through the
// tweening library of the game; every Step logs "tweenblade: <step> <x>".
// The game's content is joined with this room, first in the room order
// (`zentrik_probe_pack --tween-blade`).
#include "Code/ZK_Kit.h"

// The tween blade is a game of its own, joined with the game's content.
#undef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "tween"

ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_VARIABLE(mSteps)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_DECLARE_SCRIPT(TweenFire);
ZK_DECLARE_SCRIPT(EaseLinear);

// mSteps = 0;
// TweenFire(id, EaseLinear, 0, false, 0, 60, "x", 0, 100);
ZK_EVENT(o_TweenBlade, Create) {
    fn.line(1);
    fn.self[var::mSteps] = 0;
    fn.line(2);
    fn.call(zkc_Script_TweenFire, fn.self[var::id], zk::FunctionRef(zkc_Script_EaseLinear_code), 0.0,
            zk::Value::Bool(false), 0.0, 60.0, ZK_STR("x"), 0.0, 100.0);
}

// mSteps += 1;
// show_debug_message("tweenblade: " + string(mSteps) + " " + string(x));
ZK_EVENT(o_TweenBlade, Step) {
    fn.line(1);
    fn.self[var::mSteps] += 1;
    fn.line(2);
    fn.call(fun::show_debug_message, ZK_STR("tweenblade: ") + fn.call(fun::string, fn.self[var::mSteps]) + ZK_STR(" ") +
                                         fn.call(fun::string, fn.self[var::x]));
}

// ---- The blend blade
// One saw blade whose Create fires two tweens over 60 steps through the
// library's shared tweener, its image_blend from red to blue (a normalised
// property: the setter blends the colours at the eased amount) and its
// image_scale from 1 to 2, and which every Step places along the path
// "pth_tween_blend" with the library's path setter, at the step's share of
// the 60 steps; every Step logs "tweenblend: <step> <x> <y> <blend>
// <xscale>". Its Create also asks its user event 0 for a value and writes
// one to it through the user-event property, logging "tweenuser: <read>
// <flag after> <value written> <flag while writing> <data>"
// (`zentrik_probe_pack --tween-blend`).

ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_VARIABLE(TZKQ)
ZK_VARIABLE(PropertySetters)
ZK_VARIABLE(PropertyGetters)
ZK_VARIABLE(tween_user_get)
ZK_VARIABLE(user_value)
ZK_VARIABLE(user_data)
ZK_VARIABLE(mPathData)
ZK_VARIABLE(mPathRecord)
ZK_VARIABLE(mUserValue)
ZK_VARIABLE(mUserFlag)
ZK_VARIABLE(mUserData)
ZK_FUNCTION(array_create)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(min)
ZK_DECLARE_SCRIPT(TPPath);
ZK_DECLARE_SCRIPT(TPUser);

namespace {
zk::Value Text(const zk::Call& fn, const zk::Value& value) { return fn.call(fun::string, value); }
zk::Value PairData(const zk::Value& first, const zk::Value& second) {
    zk::Value data = zk::NewArray();
    zk::Store(data, 0, first);
    zk::Store(data, 1, second);
    return data;
}
}  // namespace

// mSteps = 0;
// TweenFire(id, EaseLinear, 0, false, 0, 60, "image_blend", c_red, c_blue, "image_scale", 1, 2);
// mPathData = [asset_get_index("pth_tween_blend"), true]; mPathRecord = array_create(25, 0);
// var got = TZKQ.PropertyGetters[? TPUser](id, [0, "ask"]);
// TZKQ.PropertySetters[? TPUser](12, id, [0, "note"]);
// show_debug_message("tweenuser: " + ...);
ZK_EVENT(o_TweenBlend, Create) {
    fn.line(1);
    fn.self[var::mSteps] = 0;
    fn.line(2);
    fn.call(zkc_Script_TweenFire, fn.self[var::id], zk::FunctionRef(zkc_Script_EaseLinear_code), 0.0,
            zk::Value::Bool(false), 0.0, 60.0, ZK_STR("image_blend"), c_red, c_blue, ZK_STR("image_scale"), 1.0, 2.0);
    fn.line(3);
    fn.self[var::mPathData] = PairData(fn.call(fun::asset_get_index, ZK_STR("pth_tween_blend")), zk::Value::Bool(true));
    fn.self[var::mPathRecord] = fn.call(fun::array_create, 25.0, 0.0);
    fn.line(4);
    const zk::Value sys = zk::global[var::TZKQ];
    const zk::Value user = zk::FunctionRef(zkc_Script_TPUser_code);
    const zk::Value got = fn.callValue(fn.call(fun::ds_map_find_value, zk::On(sys)[var::PropertyGetters].Get(), user),
                                       fn.self[var::id], PairData(0.0, ZK_STR("ask")));
    fn.line(5);
    fn.callValue(fn.call(fun::ds_map_find_value, zk::On(sys)[var::PropertySetters].Get(), user), 12.0, fn.self[var::id],
                 PairData(0.0, ZK_STR("note")));
    fn.line(6);
    fn.call(fun::show_debug_message, ZK_STR("tweenuser: ") + Text(fn, got) + ZK_STR(" ") +
                                         Text(fn, zk::On(sys)[var::tween_user_get]) + ZK_STR(" ") +
                                         Text(fn, fn.self[var::mUserValue]) + ZK_STR(" ") +
                                         Text(fn, fn.self[var::mUserFlag]) + ZK_STR(" ") + fn.self[var::mUserData]);
}

// A read (TZKQ.tween_user_get is 1) is answered with 37; a write is noted.
ZK_EVENT(o_TweenBlend, User(0)) {
    fn.line(1);
    const zk::Value sys = zk::global[var::TZKQ];
    if (zk::On(sys)[var::tween_user_get].Get() == 1) {
        zk::On(sys)[var::tween_user_get] = 37;
        return;
    }
    fn.line(2);
    fn.self[var::mUserValue] = zk::On(sys)[var::user_value].Get();
    fn.self[var::mUserFlag] = zk::On(sys)[var::tween_user_get].Get();
    fn.self[var::mUserData] = zk::On(sys)[var::user_data].Get();
}

// mSteps += 1;
// TZKQ.PropertySetters[? TPPath](min(mSteps - 1, 60) / 60, id, mPathData, mPathRecord);
// show_debug_message("tweenblend: " + string(mSteps) + " " + string(x) + ...);
ZK_EVENT(o_TweenBlend, Step) {
    fn.line(1);
    fn.self[var::mSteps] += 1;
    fn.line(2);
    const zk::Value setter = fn.call(fun::ds_map_find_value, zk::On(zk::global[var::TZKQ].Get())[var::PropertySetters].Get(),
                                     zk::FunctionRef(zkc_Script_TPPath_code));
    fn.callValue(setter, fn.call(fun::min, fn.self[var::mSteps] - 1.0, 60.0) / 60.0, fn.self[var::id],
                 fn.self[var::mPathData], fn.self[var::mPathRecord]);
    fn.line(3);
    fn.call(fun::show_debug_message, ZK_STR("tweenblend: ") + Text(fn, fn.self[var::mSteps]) + ZK_STR(" ") +
                                         Text(fn, fn.self[var::x]) + ZK_STR(" ") + Text(fn, fn.self[var::y]) +
                                         ZK_STR(" ") + Text(fn, fn.self[var::image_blend]) + ZK_STR(" ") +
                                         Text(fn, fn.self[var::image_xscale]));
}

// ---- The patrol blades
// Four saw blades of one object, told apart by their row (y 20, 50, 80,
// 110), each firing one tween of its x over the room's span 20 to 80 through
// the argument grammar: a patrol of 30 steps each way that never ends, a
// loop of 40 steps from where the blade stands, a bounce of 30 steps with a
// rest of 10 at the far end, and a once tween of 30 steps after a delay of
// 20 whose finish-delay and play events log their step. Every Step logs
// "tweenpatrol: <row> <step> <x>"; an event logs "tweenpatrol: event <name>
// <step>" (`zentrik_probe_pack --tween-patrol`).

ZK_FUNCTION(floor)

// show_debug_message("tweenpatrol: event " + name + " " + string(mSteps));
ZK_SCRIPT(tween_patrol_note) {
    fn.line(1);
    fn.call(fun::show_debug_message,
            ZK_STR("tweenpatrol: event ") + fn.arg(0) + ZK_STR(" ") + fn.call(fun::string, fn.self[var::mSteps]));
}

// mSteps = 0;
// switch (floor(y / 30)) {
// case 0: TweenFire(id, EaseLinear, "patrol", false, 0, 30, "x", 20, 80); break;
// case 1: TweenFire(id, EaseLinear, "#loop", false, 0, 40, "x>", 80); break;
// case 2: TweenFire(id, EaseLinear, 1, false, [0, 10], 30, "x:", 20, 80); break;
// default: TweenFire(id, EaseLinear, 0, false, 20, 30, "x", 20, 80,
//                    "@finish_delay", [tween_patrol_note, "finish-delay"], "@play", [tween_patrol_note, "play"]);
// }
ZK_EVENT(o_TweenPatrol, Create) {
    fn.line(1);
    fn.self[var::mSteps] = 0;
    fn.line(2);
    const zk::Value self = fn.self[var::id];
    const zk::Value ease = zk::FunctionRef(zkc_Script_EaseLinear_code);
    const zk::Value no = zk::Value::Bool(false);
    switch (fn.call(fun::floor, fn.self[var::y] / 30.0).Int()) {
        case 0:
            fn.call(zkc_Script_TweenFire, self, ease, ZK_STR("patrol"), no, 0.0, 30.0, ZK_STR("x"), 20.0, 80.0);
            break;
        case 1: fn.call(zkc_Script_TweenFire, self, ease, ZK_STR("#loop"), no, 0.0, 40.0, ZK_STR("x>"), 80.0); break;
        case 2:
            fn.call(zkc_Script_TweenFire, self, ease, 1.0, no, PairData(0.0, 10.0), 30.0, ZK_STR("x:"), 20.0, 80.0);
            break;
        default: {
            const zk::Value note = zk::FunctionRef(zkc_Script_tween_patrol_note_code);
            fn.call(zkc_Script_TweenFire, self, ease, 0.0, no, 20.0, 30.0, ZK_STR("x"), 20.0, 80.0,
                    ZK_STR("@finish_delay"), PairData(note, ZK_STR("finish-delay")), ZK_STR("@play"),
                    PairData(note, ZK_STR("play")));
        }
    }
}

// mSteps += 1;
// show_debug_message("tweenpatrol: " + string(floor(y / 30)) + " " + string(mSteps) + " " + string(x));
ZK_EVENT(o_TweenPatrol, Step) {
    fn.line(1);
    fn.self[var::mSteps] += 1;
    fn.line(2);
    fn.call(fun::show_debug_message, ZK_STR("tweenpatrol: ") + Text(fn, fn.call(fun::floor, fn.self[var::y] / 30.0)) +
                                         ZK_STR(" ") + Text(fn, fn.self[var::mSteps]) + ZK_STR(" ") +
                                         Text(fn, fn.self[var::x]));
}

// ---- The ease blade
// One saw blade whose Create fires a tween of its x from 0 to 100 over 60
// steps with the overshooting EaseOutBack, so it slides in past its place to
// about 110 and settles back; every Step logs "tweenease: <step> <x>". Its
// Create also logs "tweenease: keys <size of the ease table> curve <a
// created tween's ease after TweenSet of "ease" 3, evaluated at 0.5>"
// (`zentrik_probe_pack --tween-ease`, `--tween-ease-plain`).

ZK_VARIABLE(ShortCodesEase)
ZK_BUILTIN_VARIABLE(room)
ZK_FUNCTION(room_get_name)
ZK_DECLARE_SCRIPT(DoTween);
ZK_FUNCTION(ds_map_size)
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(TweenCreate);
ZK_DECLARE_SCRIPT(TweenSet);
ZK_DECLARE_SCRIPT(TweenGet);
ZK_DECLARE_SCRIPT(Ease);

// mSteps = 0;
// TweenFire(id, EaseOutBack, 0, false, 0, 60, "x", 0, 100);
// var t = TweenCreate(id, EaseLinear, 0, false, 0, 1, "image_alpha", 1, 1);
// TweenSet(t, "ease", 3);
// show_debug_message("tweenease: keys " + string(ds_map_size(TZKQ.ShortCodesEase)) + " curve "
//                    + string(Ease(0, 1, 0.5, TweenGet(t, "ease"))));
ZK_EVENT(o_TweenEase, Create) {
    fn.line(1);
    fn.self[var::mSteps] = 0;
    fn.line(2);
    // In rm_tween_dotween: DoTween(id, EaseOutBack, 0, 1, "x", 0, 100) — one second of frames.
    if (Text(fn, fn.call(fun::room_get_name, fn.builtin(var::room))) == ZK_STR("rm_tween_dotween")) {
        fn.call(zkc_Script_DoTween, fn.self[var::id], zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, 1.0,
                ZK_STR("x"), 0.0, 100.0, zk::Value::Undefined(), zk::Value::Undefined());
        return;
    }
    fn.call(zkc_Script_TweenFire, fn.self[var::id], zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0,
            zk::Value::Bool(false), 0.0, 60.0, ZK_STR("x"), 0.0, 100.0);
    fn.line(3);
    const zk::Value created = fn.call(zkc_Script_TweenCreate, fn.self[var::id], zk::FunctionRef(zkc_Script_EaseLinear_code),
                                      0.0, zk::Value::Bool(false), 0.0, 1.0, ZK_STR("image_alpha"), 1.0, 1.0);
    fn.line(4);
    fn.call(zkc_Script_TweenSet, created, ZK_STR("ease"), 3.0);
    fn.line(5);
    const zk::Value keys = fn.call(fun::ds_map_size, zk::On(zk::global[var::TZKQ].Get())[var::ShortCodesEase].Get());
    const zk::Value curve = fn.call(zkc_Script_Ease, 0.0, 1.0, 0.5, fn.call(zkc_Script_TweenGet, created, ZK_STR("ease")));
    fn.call(fun::show_debug_message, ZK_STR("tweenease: keys ") + Text(fn, keys) + ZK_STR(" curve ") + Text(fn, curve));
}

// mSteps += 1;
// show_debug_message("tweenease: " + string(mSteps) + " " + string(x));
ZK_EVENT(o_TweenEase, Step) {
    fn.line(1);
    fn.self[var::mSteps] += 1;
    fn.line(2);
    fn.call(fun::show_debug_message, ZK_STR("tweenease: ") + Text(fn, fn.self[var::mSteps]) + ZK_STR(" ") +
                                         Text(fn, fn.self[var::x]));
}
