// What the widget tests share: the real game started in the process, widget
// structs made by their constructors and their methods called by name, the
// touch devices answered from a table the test fills, and the text and
// colour built-ins recorded instead of drawn.
#pragma once
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "widgets/Widgets.h"

#include "Code/Code_Function.h"
#include "Code/VM_ExecCall.h"
#include "Base/Function_Result.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// new Constructor(args...): the constructor's id and up to four arguments.
ZK_DECLARE_SCRIPT(widgets_test_new);

namespace widgetstest {

using zk::Value;

// The ten touch devices as the fake built-ins report them.
struct Devices {
    double x[10] = {}, y[10] = {};
    bool held[10] = {}, pressed[10] = {}, released[10] = {};
    // Device d held at (x, y); `fresh` when the touch began this step.
    void Hold(int d, double px, double py, bool fresh) {
        x[d] = px;
        y[d] = py;
        held[d] = true;
        pressed[d] = fresh;
        released[d] = false;
    }
    // Device d lifted this step.
    void Lift(int d) {
        held[d] = pressed[d] = false;
        released[d] = true;
    }
    // A step later: nothing begins or ends any more.
    void Settle() {
        for (int d = 0; d < 10; ++d) pressed[d] = released[d] = false;
    }
};
inline Devices g_devices;

// One recorded built-in call: its name and its numeric arguments (texts
// and other values read as 0).
struct Drawn {
    std::string name;
    std::vector<double> args;
};
inline std::vector<Drawn> g_drawn;
inline std::string g_language = "en", g_region = "US";

namespace detail {
inline int32_t Device(int argc, RValue* args) { return argc > 0 ? static_cast<int32_t>(zk::As(args[0]).Real()) : 0; }
inline bool Valid(int32_t d) { return d >= 0 && d < 10; }
inline void Record(const char* name, int argc, RValue* args) {
    Drawn d{name, {}};
    for (int i = 0; i < argc; ++i) d.args.push_back(KindOf(args[i]) == KIND_STRING ? 0.0 : zk::As(args[i]).Real());
    g_drawn.push_back(d);
}
inline void MouseX(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, Valid(d) ? g_devices.x[d] : 0);
}
inline void MouseY(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, Valid(d) ? g_devices.y[d] : 0);
}
inline void Held(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, Valid(d) && g_devices.held[d]);
}
inline void Pressed(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, Valid(d) && g_devices.pressed[d]);
}
inline void Released(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, Valid(d) && g_devices.released[d]);
}
inline void MousePressed(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_devices.pressed[0]); }
inline void Language(RValue& r, CInstance*, CInstance*, int, RValue*) {
    RValue_Free(&r);
    RValue_InitString(&r, g_language.c_str());
}
inline void Region(RValue& r, CInstance*, CInstance*, int, RValue*) {
    RValue_Free(&r);
    RValue_InitString(&r, g_region.c_str());
}
#define WIDGETSTEST_RECORDER(fname)                                                        \
    inline void Rec_##fname(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { \
        Record(#fname, argc, args);                                                        \
        Result_SetReal(r, 0);                                                              \
    }
WIDGETSTEST_RECORDER(draw_text_transformed_color)
WIDGETSTEST_RECORDER(draw_text_ext_transformed)
WIDGETSTEST_RECORDER(draw_text_transformed)
WIDGETSTEST_RECORDER(draw_set_colour)
WIDGETSTEST_RECORDER(draw_set_alpha)
WIDGETSTEST_RECORDER(make_color_hsv)
WIDGETSTEST_RECORDER(draw_sprite_ext)
#undef WIDGETSTEST_RECORDER

inline void Replace(const char* name, BuiltinFunction function) {
    int id = -1;
    ASSERT_TRUE(FindFunctionId(name, &id)) << name;
    g_BuiltinFunctions[id].m_function = function;
}
}  // namespace detail

// The game started (its own built-in table, freed when it ends), with the
// devices, the device's language and the text drawing faked.
struct Game {
    testsupport::GameHarness game{{}, "-noaudio"};
    Game() {
        EXPECT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        using namespace detail;
        Replace("device_mouse_x", MouseX);
        Replace("device_mouse_y", MouseY);
        Replace("device_mouse_check_button", Held);
        Replace("device_mouse_check_button_pressed", Pressed);
        Replace("device_mouse_check_button_released", Released);
        Replace("mouse_check_button_pressed", MousePressed);
        Replace("os_get_language", Language);
        Replace("os_get_region", Region);
        Replace("draw_text_transformed_color", Rec_draw_text_transformed_color);
        Replace("draw_text_ext_transformed", Rec_draw_text_ext_transformed);
        Replace("draw_text_transformed", Rec_draw_text_transformed);
        Replace("draw_set_colour", Rec_draw_set_colour);
        Replace("draw_set_alpha", Rec_draw_set_alpha);
        Replace("make_color_hsv", Rec_make_color_hsv);
        Replace("draw_sprite_ext", Rec_draw_sprite_ext);
        g_devices = Devices{};
        g_drawn.clear();
        // The view of camera 0 at the room's origin.
        game.Call("camera_set_view_pos", {Camera(), Value(0.0), Value(0.0)});
    }
    Value Camera() { return game.Call("view_get_camera", {Value(0.0)}); }
};

// A compiled function called with the arguments (no self).
inline Value Script(CompiledScriptFunction script, std::initializer_list<Value> args = {}) {
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    script(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return result;
}

// new constructor(args...).
inline Value New(const zk::Code& constructor, std::initializer_list<Value> args = {}) {
    std::vector<Value> values{zk::FunctionRef(constructor)};
    values.insert(values.end(), args.begin(), args.end());
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    zkc_Script_widgets_test_new(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return result;
}

// target.name(args...).
inline Value Method(testsupport::GameHarness& game, const Value& target, const char* name,
                    std::initializer_list<Value> args = {}) {
    Value callee = game.Member(target, name);
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    CallMethodValue(zk::AsInstance(target.pObj), nullptr, &result, static_cast<int32_t>(pointers.size()), &callee,
                    pointers.data());
    return result;
}

inline std::string Text(const Value& v) {
    const char* text = KindOf(v) == KIND_STRING ? testvalues::TextOf(v) : nullptr;
    return text ? text : "<not a string>";
}
inline bool Undefined(const Value& v) { return KindOf(v) == KIND_UNDEFINED; }

// The calls of one recorded built-in, in order.
inline std::vector<Drawn> Calls(const char* name) {
    std::vector<Drawn> out;
    for (const Drawn& d : g_drawn)
        if (d.name == name) out.push_back(d);
    return out;
}

}  // namespace widgetstest
