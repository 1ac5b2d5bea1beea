// The framework's tables in the running game, through the game harness: the
// round's pools per mode, an object pool's doubling and lowest free entry, the
// vector pool's 1001st `Get`, the units' global bindings, the neighbour
// search, the build target a run answers as, the platform tests with their
// kinds, the drawing helpers read back as pixels, and the background tile's
// choice.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include "Code/VM_ExecCall.h"
#include "IO/IO_Platform.h"
#include "IO/iPad/SystemServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(testHeard)
ZK_VARIABLE(evt)
ZK_FUNCTION(draw_set_colour)
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);
ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(draw_arc);
ZK_DECLARE_SCRIPT(init_pools);
ZK_DECLARE_SCRIPT(is_desktop);
ZK_DECLARE_SCRIPT(is_mobile);
ZK_DECLARE_SCRIPT(is_targeting_arcade);
ZK_DECLARE_SCRIPT(is_targeting_steam);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_ipad);
ZK_DECLARE_SCRIPT(is_tablet);
ZK_DECLARE_SCRIPT(is_haptics_supported);
ZK_DECLARE_SCRIPT(is_tate_mode);
ZK_DECLARE_SCRIPT(is_long_screen);
ZK_DECLARE_SCRIPT(should_rotate_display);
ZK_DECLARE_SCRIPT(get_app_id);
ZK_DECLARE_SCRIPT(get_interstitial_id);
ZK_DECLARE_SCRIPT(get_rewarded_id);
ZK_DECLARE_SCRIPT(can_show_internal_ad);
ZK_DECLARE_SCRIPT(change_background_tile);
ZK_DECLARE_SCRIPT(change_background_tile_specific);
ZK_DECLARE_SCRIPT(destroy_instance);
ZK_DECLARE_SCRIPT(interpolate);
ZK_DECLARE_SCRIPT(point_in_dir);
ZK_DECLARE_SCRIPT(rotate_to);
ZK_DECLARE_SCRIPT(move_to);
ZK_DECLARE_SCRIPT(pan_to);
ZK_DECLARE_SCRIPT(get_surrounding_instances);
ZK_DECLARE_SCRIPT(tween_dir_vec);
ZK_DECLARE_SCRIPT(is_mfi_supported_platform);
ZK_DECLARE_SCRIPT(should_switch_to_mfi_controller_mode);
ZK_DECLARE_SCRIPT(should_undo_mfi_controller_mode);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(get_mfi_controller_screen_display_mode);
ZK_DECLARE_SCRIPT(set_up_input_desktop);
ZK_DECLARE_SCRIPT(InputManager);

namespace {
// What the drawing test state draws over a black screen.
std::function<void(zk::Call&)> g_draw;
}  // namespace

ZK_METHOD(TestDrawState, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, c_black, 1.0);
    fn.call(fun::draw_set_colour, c_white);
    if (g_draw) g_draw(fn);
}
ZK_METHOD(TestDrawState, OnEvent) {}
namespace {
int32_t g_starts = 0;
}  // namespace
ZK_SCRIPT(test_start) { ++g_starts; }
// A listener's receiver: the id of the message it heard.
ZK_SCRIPT(test_heard) { zk::global[var::testHeard] = zk::On(fn.arg(0))[var::evt]; }
ZK_SCRIPT(test_new_input_manager) { fn.ret(zk::New(fn, zkc_Script_InputManager_code)); }
ZK_CONSTRUCTOR(TestDrawState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnDraw, zkc_Method_TestDrawState_OnDraw}, {var::OnEvent, zkc_Method_TestDrawState_OnEvent}});
}

namespace {

using testsupport::GameHarness;
using zk::Value;

Value Script(CompiledScriptFunction script, std::initializer_list<Value> args = {}) {
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    script(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return result;
}

// Calls a struct's method by name, without arguments.
Value Method(GameHarness& game, const Value& target, const char* name) {
    Value callee = game.Member(target, name);
    Value result = Value::Undefined();
    CallMethodValue(zk::AsInstance(target.pObj), nullptr, &result, 0, &callee, nullptr);
    return result;
}

Value Num(double v) { return Value(v); }

struct Started {
    GameHarness game;
    explicit Started(std::initializer_list<GameHarness::Setting> settings = {}) : game(settings, "-noaudio") {
        EXPECT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
    }
};

TEST(HarnessFrameworkTables, InitPoolsMakesEachModesPools) {
    Started s;
    GameHarness& game = s.game;
    const Value trail = obj::o_TimeCollectibleTrail.AsValue();
    struct Case {
        double mode;
        double pools;      // every mode's 14 and the mode's own, one shared
        Value object;      // a pool of the mode
        double size;
        double trailSize;  // the shared pool: the mode's size wins
    } cases[] = {
        {0, 17, obj::o_Saw.AsValue(), 20, 15},
        {1, 18, obj::o_PhantomPlayerFx.AsValue(), 2, 10},
        {2, 23, Num(15), 3, 10},
        {3, 14, Num(44), 5, 10},
    };
    for (const Case& c : cases) {
        Script(zkc_Script_init_pools, {Num(c.mode)});
        const Value pools = game.Global("pools");
        EXPECT_EQ(game.Call("ds_map_size", {pools}).Real(), c.pools) << c.mode;
        const Value pool = game.Call("ds_map_find_value", {pools, c.object});
        ASSERT_TRUE((pool.Kind() == static_cast<uint32_t>(KIND_OBJECT))) << c.mode;
        EXPECT_EQ(game.Member(pool, "mPoolSize").Real(), c.size) << c.mode;
        EXPECT_EQ(game.Member(game.Call("ds_map_find_value", {pools, trail}), "mPoolSize").Real(), c.trailSize)
            << c.mode;
        game.Call("ds_map_destroy", {pools});
    }
    // No mode given is mode 0.
    Script(zkc_Script_init_pools);
    EXPECT_EQ(game.Call("ds_map_size", {game.Global("pools")}).Real(), 17);
}

TEST(HarnessFrameworkTables, AnObjectPoolHandsOutItsLowestFreeEntryAndDoublesWhenFull) {
    Started s;
    GameHarness& game = s.game;
    Script(zkc_Script_init_pools, {Num(0)});
    const Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_JumpFx.AsValue()});
    const Value entries = game.Member(pool, "mPool");
    ASSERT_EQ(game.Member(pool, "mPoolSize").Real(), 5);
    EXPECT_EQ(game.Count(obj::o_JumpFx.index), 0);  // parked
    // The effect objects get their Start with their own issue: a counting one here.
    for (int i = 0; i < 5; ++i)
        game.Call("variable_instance_set", {zk::At(entries, i), Value::String("Start"), zk::MakeMethod(zkc_Script_test_start)});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Method(game, pool, "Spawn").Real(), zk::At(entries, i).Real()) << i;
    EXPECT_EQ(game.Count(obj::o_JumpFx.index), 3);
    EXPECT_EQ(g_starts, 3);
    // Entry 1 parked again is the next handed out, before entry 3.
    game.Call("instance_deactivate_object", {zk::At(entries, 1)});
    EXPECT_EQ(Method(game, pool, "Spawn").Real(), zk::At(entries, 1).Real());
    EXPECT_EQ(Method(game, pool, "Spawn").Real(), zk::At(entries, 3).Real());
    EXPECT_EQ(game.Member(pool, "mPoolSize").Real(), 5);

    // Every entry out: the next Spawn parks five more, hands out the first
    // of them and doubles the size; the first five stay where they were.
    std::vector<double> before;
    for (int i = 0; i < 5; ++i) before.push_back(zk::At(entries, i).Real());
    EXPECT_EQ(Method(game, pool, "Spawn").Real(), before[4]);
    const double grown = Method(game, pool, "Spawn").Real();
    const Value after = game.Member(pool, "mPool");
    EXPECT_EQ(game.Member(pool, "mPoolSize").Real(), 10);
    ASSERT_EQ(game.Call("array_length", {after}).Real(), 10);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(zk::At(after, i).Real(), before[i]) << i;
    EXPECT_EQ(grown, zk::At(after, 5).Real());
    EXPECT_EQ(game.Count(obj::o_JumpFx.index), 6);  // entries 6 to 9 parked
    for (int i = 6; i < 10; ++i) EXPECT_FALSE(game.Call("instance_exists", {zk::At(after, i)}).Real()) << i;
    // The new entries are handed out in order before the pool grows again.
    EXPECT_EQ(Method(game, pool, "Spawn").Real(), zk::At(after, 6).Real());
    EXPECT_EQ(game.Member(pool, "mPoolSize").Real(), 10);
}

TEST(HarnessFrameworkTables, TheVectorPoolsThousandAndFirstGetGrowsIt) {
    Started s;
    GameHarness& game = s.game;
    const Value pool = game.Global("Vec2EventPool");
    ASSERT_EQ(game.Member(pool, "size").Real(), 1000);
    Method(game, pool, "Reset");
    Value first = Method(game, pool, "Get");
    for (int i = 1; i < 1000; ++i) Method(game, pool, "Get");
    EXPECT_EQ(game.Member(pool, "size").Real(), 1000);
    Value extra = Method(game, pool, "Get");
    EXPECT_EQ(game.Member(pool, "size").Real(), 2000);
    EXPECT_EQ(game.Call("ds_list_size", {game.Member(pool, "pool")}).Real(), 2000);
    ASSERT_TRUE((extra.Kind() == static_cast<uint32_t>(KIND_OBJECT)));
    EXPECT_NE(extra.pObj, first.pObj);
    Method(game, pool, "Reset");
    EXPECT_EQ(Method(game, pool, "Get").pObj, first.pObj);
}

// Calls a global holding a method, with the arguments and no self.
Value CallGlobal(GameHarness& game, const char* name, std::initializer_list<Value> args = {}) {
    Value callee = game.Global(name);
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    CallMethodValue(nullptr, nullptr, &result, static_cast<int32_t>(pointers.size()), &callee, pointers.data());
    return result;
}

// The script units' global code binds each of their functions and
// constructors to a global of its name, as a method bound to no one; one of
// each unit called through its global does its work, and the platform tests
// and the ad identifiers and gate answer through theirs as called directly.
TEST(HarnessFrameworkTables, TheUnitsBindTheirFunctionsToGlobalsOfTheirNames) {
    Started s;
    GameHarness& game = s.game;
    const struct {
        const char* name;
        CompiledScriptFunction function;
        bool direct = false;  // takes no arguments: compared with the direct call
    } bound[] = {
        {"Message", zkc_Script_Message},
        {"MessageBus", zkc_Script_MessageBus},
        {"trigger_event", zkc_Script_trigger_event},
        {"message_bus_subscribe", zkc_Script_message_bus_subscribe},
        {"get_vec2", zkc_Script_get_vec2},
        {"vec2_dot", zkc_Script_vec2_dot},
        {"vec2_subtract", zkc_Script_vec2_subtract},
        {"vec2_add", zkc_Script_vec2_add},
        {"vec2_divide", zkc_Script_vec2_divide},
        {"vec2_scale", zkc_Script_vec2_scale},
        {"map_range", zkc_Script_map_range},
        {"is_between", zkc_Script_is_between},
        {"point_distance_sq", zkc_Script_point_distance_sq},  // not the built-in of that name
        {"posterize", zkc_Script_posterize},
        {"zk_color", zkc_Script_zk_color},
        {"get_normalized_color_from_hex", zkc_Script_get_normalized_color_from_hex},
        {"interpolate_cubic", zkc_Script_interpolate_cubic},
        {"quicksort_array", zkc_Script_quicksort_array},
        {"partition", zkc_Script_partition},
        {"string_split_list", zkc_Script_string_split_list},
        {"to_string_array", zkc_Script_to_string_array},
        {"to_room_space", zkc_Script_to_room_space},
        {"sprite_save_w", zkc_Script_sprite_save_w},
        {"destroy_instance", zkc_Script_destroy_instance},
        {"interpolate", zkc_Script_interpolate},
        {"point_in_dir", zkc_Script_point_in_dir},
        {"rotate_to", zkc_Script_rotate_to},
        {"move_to", zkc_Script_move_to},
        {"pan_to", zkc_Script_pan_to},
        {"get_surrounding_instances", zkc_Script_get_surrounding_instances},
        {"tween_dir_vec", zkc_Script_tween_dir_vec},
        {"is_mfi_supported_platform", zkc_Script_is_mfi_supported_platform},
        {"should_switch_to_mfi_controller_mode", zkc_Script_should_switch_to_mfi_controller_mode},
        {"should_undo_mfi_controller_mode", zkc_Script_should_undo_mfi_controller_mode},
        {"is_rendering_in_mfi_controller_mode", zkc_Script_is_rendering_in_mfi_controller_mode},
        {"get_mfi_controller_screen_display_mode", zkc_Script_get_mfi_controller_screen_display_mode},
        {"set_up_input_desktop", zkc_Script_set_up_input_desktop},
        {"is_desktop", zkc_Script_is_desktop, true},
        {"is_mobile", zkc_Script_is_mobile, true},
        {"is_targeting_arcade", zkc_Script_is_targeting_arcade, true},
        {"is_targeting_steam", zkc_Script_is_targeting_steam, true},
        {"is_targeting_desktop", zkc_Script_is_targeting_desktop, true},
        {"is_haptics_supported", zkc_Script_is_haptics_supported, true},
        {"is_ipad", zkc_Script_is_ipad, true},
        {"is_tablet", zkc_Script_is_tablet, true},
        {"is_tate_mode", zkc_Script_is_tate_mode, true},
        {"is_long_screen", zkc_Script_is_long_screen, true},
        {"should_rotate_display", zkc_Script_should_rotate_display, true},
        {"get_app_id", zkc_Script_get_app_id, true},
        {"get_interstitial_id", zkc_Script_get_interstitial_id, true},
        {"get_rewarded_id", zkc_Script_get_rewarded_id, true},
        {"can_show_internal_ad", zkc_Script_can_show_internal_ad, true},
        {"draw_sprite_special", zkc_Script_draw_sprite_special},
        {"draw_fullscreen_quad", zkc_Script_draw_fullscreen_quad},
        {"draw_arc", zkc_Script_draw_arc},
        {"change_background_tile", zkc_Script_change_background_tile},
        {"change_background_tile_specific", zkc_Script_change_background_tile_specific},
    };
    for (const auto& b : bound) {
        const Value name = Value::String(b.name);
        const bool exists = static_cast<bool>(game.Call("variable_global_exists", {name}));
        EXPECT_TRUE(exists) << b.name;
        if (!exists) continue;
        const Value value = game.Call("variable_global_get", {name});
        EXPECT_TRUE(static_cast<bool>(game.Call("is_method", {value}))) << b.name;
        const Value index = game.Call("method_get_index", {value});
        EXPECT_EQ(index.v64, game.Call("method_get_index", {zk::MakeMethod(b.function)}).v64) << b.name;
        EXPECT_EQ(game.Call("method_get_self", {value}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << b.name;
    }
    if (::testing::Test::HasFailure()) return;  // the calls below need the globals
    for (const auto& b : bound) {
        if (!b.direct) continue;
        const Value through = CallGlobal(game, b.name), direct = Script(b.function);
        EXPECT_EQ(through.Kind(), direct.Kind()) << b.name;
        EXPECT_EQ(through, direct) << b.name;
    }

    // The bus's scripts: a listener subscribed through its global hears a
    // message posted through its global, in the next step.
    Value listener = game.Call("json_parse", {Value::String("{}")});
    game.Call("variable_struct_set", {listener, Value::String("OnEvent"), zk::MakeMethod(zkc_Script_test_heard)});
    CallGlobal(game, "message_bus_subscribe", {listener});
    CallGlobal(game, "trigger_event", {zk::Event(GameEvent::SCORE_SUBMITTED), Num(noone)});
    game.Frames(1);
    EXPECT_EQ(game.Global("testHeard").Real(), static_cast<double>(GameEvent::SCORE_SUBMITTED));
    // A pooled vector.
    const Value pool = game.Global("Vec2EventPool");
    Method(game, pool, "Reset");
    const Value v = CallGlobal(game, "get_vec2", {Num(1), Num(2)});
    EXPECT_EQ(v.pObj, game.Call("ds_list_find_value", {game.Member(pool, "pool"), Num(0)}).pObj);
    EXPECT_EQ(game.Member(v, "x").Real(), 1);
    EXPECT_EQ(game.Member(v, "y").Real(), 2);
    // A utility script and a controller-mode rule.
    EXPECT_EQ(CallGlobal(game, "map_range", {Num(-1), Num(1), Num(0), Num(140), Num(0)}).Real(), 70);
    EXPECT_TRUE(static_cast<bool>(CallGlobal(game, "is_mfi_supported_platform")));
    // A drawing helper's tile choice.
    CallGlobal(game, "change_background_tile_specific", {Num(0), Num(2)});
    EXPECT_EQ(game.Global("backgroundTile").Real(), 14);
    // The desktop map on a fresh manager: its ten names.
    const Value kept = game.Global("inputManager");
    const Value fresh = Script(zkc_Script_test_new_input_manager);
    game.SetGlobal("inputManager", fresh);
    CallGlobal(game, "set_up_input_desktop");
    game.SetGlobal("inputManager", kept);
    EXPECT_EQ(game.Call("ds_map_size", {game.Member(fresh, "mButtons")}).Real(), 10);
}

// get_surrounding_instances skips the instance whose id equals its first
// argument itself: given an object index, it skips no one.
TEST(HarnessFrameworkTables, TheNeighbourSearchSkipsOnlyTheIdItIsGiven) {
    Started s;
    GameHarness& game = s.game;
    auto make = [&game](zk::ObjectId object, double x) {
        return game.Call("instance_create_depth", {Num(x), Num(5000), Num(0), object.AsValue()});
    };
    const Value a1 = make(obj::o_OneTimeObject, 5000), a2 = make(obj::o_OneTimeObject, 5003);
    const Value b = make(obj::o_CreateDelayedObject, 5001);
    make(obj::o_OneTimeObject, 5020);  // outside the radius
    const struct {
        const char* what;
        Value inst;
        std::vector<double> found;  // in the walk's order, sorted here
    } cases[] = {
        {"the object's index", obj::o_CreateDelayedObject.AsValue(), {a1.Real(), a2.Real(), b.Real()}},
        {"the instance", b, {a1.Real(), a2.Real()}},
    };
    for (const auto& c : cases) {
        const Value list = game.Call("ds_list_create");
        Script(zkc_Script_get_surrounding_instances, {c.inst, Num(-3), Num(10), list});  // all instances
        std::vector<double> found;
        for (int32_t i = 0; i < game.Call("ds_list_size", {list}).Int(); ++i)
            found.push_back(game.Call("ds_list_find_value", {list, Num(i)}).Real());
        std::sort(found.begin(), found.end());
        std::vector<double> want = c.found;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(found, want) << c.what;
        game.Call("ds_list_destroy", {list});
    }
}

// A run in a window on a desktop is the desktop build and a headless one the
// phone build, unless ZENTRIK_TARGET names the target.
TEST(HarnessFrameworkTables, TheBuildTargetFollowsTheWindowUnlessTheSettingNamesIt) {
    const struct {
        const char* target;  // null: unset
        bool window, desktop;
    } cases[] = {
        {nullptr, false, false}, {nullptr, true, true},    {"", true, true},         {"phone", true, false},
        {"arcade", true, false}, {"desktop", false, true}, {"desktop", true, true},  {"phone", false, false},
    };
    const bool saved = g_DesktopWindow;
    for (const auto& c : cases) {
        if (c.target != nullptr) setenv("ZENTRIK_TARGET", c.target, 1);
        else unsetenv("ZENTRIK_TARGET");
        g_DesktopWindow = c.window;
        EXPECT_EQ(framework::TargetDesktopSetting(), c.desktop)
            << (c.target ? c.target : "unset") << (c.window ? ", in a window" : ", headless");
    }
    unsetenv("ZENTRIK_TARGET");
    g_DesktopWindow = saved;
}

TEST(HarnessFrameworkTables, ThePlatformTestsKeepTheirKinds) {
    Started s;
    GameHarness& game = s.game;
    const Value info = game.Global("osInfo");
    const Value resizer = game.Find(obj::o_ScreenResizer.index);
    struct Case {
        const char* what;
        double idiom;  // NaN: no "uiIdiom"
        bool tate;
        bool ipad, rotate;
    } cases[] = {
        {"phone", 0, false, false, false},       {"phone, tate", 0, true, false, true},
        {"tablet", 1, false, true, true},        {"tablet, tate", 1, true, true, false},
        {"no idiom", std::nan(""), false, true, true}, {"idiom 2", 2, false, true, true},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.idiom)) game.Call("ds_map_delete", {info, Value::String("uiIdiom")});
        else game.Call("ds_map_set", {info, Value::String("uiIdiom"), Num(c.idiom)});
        game.Call("variable_instance_set", {resizer, Value::String("mTateMode"), Value::Bool(c.tate)});
        const Value ipad = Script(zkc_Script_is_ipad), rotate = Script(zkc_Script_should_rotate_display);
        EXPECT_EQ(ipad.Kind(), static_cast<uint32_t>(KIND_BOOL)) << c.what;
        EXPECT_EQ(static_cast<bool>(ipad), c.ipad) << c.what;
        EXPECT_EQ(rotate.Kind(), static_cast<uint32_t>(KIND_BOOL)) << c.what;
        EXPECT_EQ(static_cast<bool>(rotate), c.rotate) << c.what;
    }
    const int32_t saved = g_DeviceKind;
    for (auto [device, tablet] : {std::pair{1, false}, {2, true}, {3, true}, {0, false}}) {
        g_DeviceKind = device;
        const Value answer = Script(zkc_Script_is_tablet);
        EXPECT_EQ(answer.Kind(), static_cast<uint32_t>(KIND_BOOL)) << device;
        EXPECT_EQ(static_cast<bool>(answer), tablet) << device;
    }
    g_DeviceKind = saved;
}

TEST(HarnessFrameworkTables, HapticsAreSupportedOnlyWhenTheExtensionAnswersTwo) {
    for (auto [answer, supported] : {std::pair{"1", false}, {"2", true}, {"0", false}}) {
        Started s({{"ZENTRIK_HAPTICS", answer}});
        const Value result = Script(zkc_Script_is_haptics_supported);
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(KIND_BOOL)) << answer;
        EXPECT_EQ(static_cast<bool>(result), supported) << answer;
    }
}

// The box of the frame's white pixels, in room pixels of the unmoved view.
struct Box {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};
Box WhiteBox(GameHarness& game) {
    GameHarness::Frame frame = game.Capture();
    Box box;
    if (frame.width == 0) return box;
    const Value camera = game.Call("view_get_camera", {Num(0)});
    const double scale = game.Call("camera_get_view_width", {camera}).Real() / frame.width;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            if (frame.At(x, y)[0] < 128) continue;
            const int32_t rx = static_cast<int32_t>(x * scale), ry = static_cast<int32_t>(y * scale);
            box.left = std::min(box.left, rx), box.right = std::max(box.right, rx);
            box.top = std::min(box.top, ry), box.bottom = std::max(box.bottom, ry);
            ++box.count;
        }
    return box;
}

TEST(HarnessFrameworkTables, DrawingHelpersDrawInPlayUnits) {
    // Over the menu: the splash clip would draw over the test's drawing.
    Started s({{"ZENTRIK_START_STATE", "MenuState"}});
    GameHarness& game = s.game;
    ASSERT_TRUE(game.PushState("TestDrawState"));
    const Value camera = game.Call("view_get_camera", {Num(0)});
    game.Call("camera_set_view_pos", {camera, Num(0), Num(0)});
    struct Case {
        const char* what;
        double xs, ys;
        Box want;  // left, top, right, bottom (inclusive)
    } cases[] = {
        {"scale 1", 1, 1, {30, 60, 32, 62}},
        {"scale 2", 2, 2, {30, 60, 35, 65}},
        {"mirrored", -2, 2, {24, 60, 29, 65}},
        {"flipped", 1, -1, {30, 57, 32, 59}},
    };
    for (const Case& c : cases) {
        g_draw = [&](zk::Call& fn) {
            fn.call(zkc_Script_draw_sprite_special, spr::s_Pixel, 0.0, 10.0, 20.0, c.xs, c.ys, 0.0, c_white, 1.0);
        };
        game.Frames(1);
        const Box box = WhiteBox(game);
        EXPECT_EQ(box.left, c.want.left) << c.what;
        EXPECT_EQ(box.top, c.want.top) << c.what;
        EXPECT_EQ(box.right, c.want.right) << c.what;
        EXPECT_EQ(box.bottom, c.want.bottom) << c.what;
    }
    // An arc of no segments draws nothing; four from 0 to 360 draw a diamond.
    g_draw = [](zk::Call& fn) { fn.call(zkc_Script_draw_arc, 90.0, 160.0, 40.0, 0.0, 360.0, 0.0); };
    game.Frames(1);
    EXPECT_EQ(WhiteBox(game).count, 0);
    g_draw = [](zk::Call& fn) { fn.call(zkc_Script_draw_arc, 90.0, 160.0, 40.0, 0.0, 360.0, 4.0); };
    game.Frames(1);
    const Box diamond = WhiteBox(game);
    EXPECT_NEAR(diamond.left, 50, 1);
    EXPECT_NEAR(diamond.right, 130, 1);
    EXPECT_NEAR(diamond.top, 120, 1);
    EXPECT_NEAR(diamond.bottom, 200, 1);
    GameHarness::Frame frame = game.Capture();
    const double scale = frame.width / game.Call("camera_get_view_width", {camera}).Real();
    auto white = [&](double x, double y) {
        return frame.At(static_cast<int32_t>(x * scale), static_cast<int32_t>(y * scale))[0] >= 128;
    };
    EXPECT_FALSE(white(90, 160));   // the middle
    EXPECT_FALSE(white(118, 132));  // outside the edge, inside the circle
    int32_t onEdge = 0;             // the edge from (130, 160) to (90, 120)
    for (int d = -1; d <= 1; ++d) onEdge += white(110 + d, 140);
    EXPECT_GT(onEdge, 0);
    g_draw = nullptr;
}

TEST(HarnessFrameworkTables, TheBackgroundTileChangesAndKeepsItsBounds) {
    Started s;
    GameHarness& game = s.game;
    EXPECT_EQ(game.Global("backgroundTile").Real(), spr::s_BackgroundTileGreen.index);
    for (int i = 0; i < 40; ++i) {
        const double before = game.Global("backgroundTile").Real();
        Script(zkc_Script_change_background_tile);
        EXPECT_NE(game.Global("backgroundTile").Real(), before) << i;
    }
    Script(zkc_Script_change_background_tile_specific, {Num(0), Num(2)});
    EXPECT_EQ(game.Global("backgroundTile").Real(), 14);
    // An index outside the list keeps the tile, with one log line.
    for (double outside : {5.0, -1.0}) {
        const std::string before = game.Log();
        Script(zkc_Script_change_background_tile_specific, {Num(0), Num(outside)});
        EXPECT_EQ(game.Global("backgroundTile").Real(), 14) << outside;
        const std::string added = game.Log().substr(before.size());
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
        EXPECT_NE(added.find("no tile"), std::string::npos) << added;
    }
    // A list holding only the current tile: the change gives up and keeps it.
    const Value record = zk::At(game.Global("backgrounds"), 0);
    const Value only = game.Call("array_create", {Num(1), Num(14)});
    game.Call("variable_struct_set", {record, Value::String("checkeredSprites"), only});
    Script(zkc_Script_change_background_tile);
    EXPECT_EQ(game.Global("backgroundTile").Real(), 14);
}

}  // namespace
