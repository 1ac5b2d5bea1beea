// The debug console: a one-line command console at the bottom of the GUI
// layer (backquote opens and closes it, freezing the game under a blocking
// `DebugConsoleState`), its five built-in commands, the on-screen log with
// pinned lines, and debug drawing of registered targets. The console takes
// keys only in a run started with -debug or in the debug content: in the
// shipped game a player's keys never reach its commands.
//   ---- Console lines and the blocking state
//   ---- Methods
//   ---- Built-in commands
//   ---- Events
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "tools/Tools.h"

#include <utility>

ZK_VARIABLE(debugConsole)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(pause)
ZK_VARIABLE(mActive)
ZK_VARIABLE(mDebugDraw)
ZK_VARIABLE(mScreenLogs)
ZK_VARIABLE(mScreenLogsPinNames)
ZK_VARIABLE(mCommands)
ZK_VARIABLE(mDebugDrawObjs)
ZK_VARIABLE(mPrevCommand)
ZK_VARIABLE(mMaxEntries)
ZK_VARIABLE(mTextQueue)
ZK_VARIABLE(mDebugCommands)
ZK_VARIABLE(TextEntry)
ZK_VARIABLE(text)
ZK_VARIABLE(color)
ZK_VARIABLE(alpha)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(message)
ZK_VARIABLE(AddCommand)
ZK_VARIABLE(AddDebugDrawTarget)
ZK_VARIABLE(ClearScreenLog)
ZK_VARIABLE(LogToScreen)
ZK_VARIABLE(Log)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDebugDraw)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(PushState)
ZK_VARIABLE(mStates)
ZK_VARIABLE(PopState)
ZK_VARIABLE(Subscribe)
ZK_VARIABLE(Notify)
ZK_VARIABLE(Update)
ZK_VARIABLE(Destroy)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(room)
ZK_BUILTIN_VARIABLE(object_index)
ZK_BUILTIN_VARIABLE(keyboard_lastkey)
ZK_BUILTIN_VARIABLE(keyboard_lastchar)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(instanceof)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_set)
ZK_FUNCTION(ds_list_insert)
ZK_FUNCTION(ds_list_delete)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_clear)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_find_index)
ZK_FUNCTION(ds_list_replace)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(string)
ZK_FUNCTION(string_length)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(variable_instance_get)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(object_get_name)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_text_color)
ZK_FUNCTION(draw_rectangle_color)
ZK_FUNCTION(display_get_gui_width)
ZK_FUNCTION(display_get_gui_height)
ZK_FUNCTION(make_colour_rgb)
ZK_FUNCTION(game_restart)
ZK_FUNCTION(room_restart)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(room_get_name)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(screen_save)
ZK_FUNCTION(parameter_count)
ZK_FUNCTION(parameter_string)

using zk::Value;

namespace {
constexpr double kLogLimit = 20;
constexpr double kPinnedLogLimit = 10;
constexpr double kAlignLeft = 0, kAlignTop = 0, kAlignBottom = 2;

Value Entry(const zk::Call& fn, double i) { return fn.call(fun::ds_list_find_value, fn.self[var::mTextQueue], i); }
}  // namespace

// ---- Console lines and the blocking state

// function TextEntry() constructor { text = ""; color = c_white; alpha = 1; }
ZK_CONSTRUCTOR(TextEntry) {
    fn.constructor();
    fn.self[var::text] = ZK_STR("");
    fn.self[var::color] = c_white;
    fn.self[var::alpha] = 1.0;
}

ZK_METHOD(DebugConsoleState, Nothing) {}

// function DebugConsoleState() : GameState() constructor { ...eight empty handlers }:
// blocking, it keeps the states below from updating while the console is open.
ZK_CONSTRUCTOR(DebugConsoleState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_DebugConsoleState_Nothing},
                                               {var::OnEnter, zkc_Method_DebugConsoleState_Nothing},
                                               {var::OnUpdate, zkc_Method_DebugConsoleState_Nothing},
                                               {var::OnExit, zkc_Method_DebugConsoleState_Nothing},
                                               {var::OnPause, zkc_Method_DebugConsoleState_Nothing},
                                               {var::OnResume, zkc_Method_DebugConsoleState_Nothing},
                                               {var::OnEvent, zkc_Method_DebugConsoleState_Nothing},
                                               {var::OnDraw, zkc_Method_DebugConsoleState_Nothing}});
}

// ---- Methods

// AddCommand = function(name, handler) {
//     if (mCommands[? name] == undefined) mCommands[? name] = handler;
//     else throw "Debug command already added.";
// };
ZK_METHOD(o_DebugConsole, AddCommand) {
    if (!fn.call(fun::is_undefined, fn.call(fun::ds_map_find_value, fn.self[var::mCommands], fn.arg(0))))
        zk::Throw(ZK_STR("Debug command already added."));
    fn.call(fun::ds_map_set, fn.self[var::mCommands], fn.arg(0), fn.arg(1));
}

// Log = function(alpha): commits the input line to the history (the oldest
// line falls off) and returns its text.
ZK_METHOD(o_DebugConsole, Log) {
    zk::On(Entry(fn, 0))[var::alpha] = fn.arg(0);
    for (double i = fn.self[var::mMaxEntries].Get().Real() - 1; i >= 1; --i) {
        const Value to = Entry(fn, i), from = Entry(fn, i - 1);
        zk::On(to)[var::text] = zk::On(from)[var::text].Get();
        zk::On(to)[var::color] = zk::On(from)[var::color].Get();
        zk::On(to)[var::alpha] = zk::On(from)[var::alpha].Get();
    }
    const Value input = Entry(fn, 0);
    const Value committed = zk::On(input)[var::text];
    zk::On(input)[var::text] = ZK_STR("");
    zk::On(input)[var::color] = c_white;
    zk::On(input)[var::alpha] = 1.0;
    fn.ret(committed);
}

// LogToScreen = function(text, pinName): appends a line, or adds or replaces
// a pinned one (pinned lines come first, in pin order).
ZK_METHOD(o_DebugConsole, LogToScreen) {
    const Value line = fn.call(fun::string, fn.arg(0));
    const Value logs = fn.self[var::mScreenLogs], pins = fn.self[var::mScreenLogsPinNames];
    if (fn.call(fun::is_undefined, fn.arg(1))) {
        if (fn.call(fun::ds_list_size, logs) >= kLogLimit)
            fn.call(fun::ds_list_delete, logs, fn.call(fun::ds_list_size, pins));
        fn.call(fun::ds_list_add, logs, line);
        return;
    }
    const Value at = fn.call(fun::ds_list_find_index, pins, fn.arg(1));
    if (at == -1.0) {
        fn.call(fun::ds_list_add, pins, fn.arg(1));
        const Value n = fn.call(fun::ds_list_size, pins);
        fn.call(fun::ds_list_insert, logs, n - Value(1.0), line);
        if (fn.call(fun::ds_list_size, logs) > kPinnedLogLimit) fn.call(fun::ds_list_delete, logs, n);
        return;
    }
    fn.call(fun::ds_list_replace, logs, at, line);
}

// ClearScreenLog = function() { ds_list_clear(mScreenLogs); ds_list_clear(mScreenLogsPinNames); };
ZK_METHOD(o_DebugConsole, ClearScreenLog) {
    fn.call(fun::ds_list_clear, fn.self[var::mScreenLogs]);
    fn.call(fun::ds_list_clear, fn.self[var::mScreenLogsPinNames]);
}

// AddDebugDrawTarget = function(target): a target not yet listed must have
// an OnDebugDraw member.
ZK_METHOD(o_DebugConsole, AddDebugDrawTarget) {
    if (fn.call(fun::ds_list_find_index, fn.self[var::mDebugDrawObjs], fn.arg(0)) != -1.0) return;
    if (fn.call(fun::is_undefined, fn.call(fun::variable_instance_get, fn.arg(0), ZK_STR("OnDebugDraw"))))
        zk::Throw(ZK_STR("OnDebugDraw not implemented for ") +
                  fn.call(fun::object_get_name, zk::On(fn.arg(0))[var::object_index].Get()));
    fn.call(fun::ds_list_add, fn.self[var::mDebugDrawObjs], fn.arg(0));
}

// OnEvent = function(message): event 1 shows a red error line; a command
// line runs the handler its first word names (an unknown one does nothing).
ZK_METHOD(o_DebugConsole, OnEvent) {
    const Value parameters = zk::On(fn.arg(0))[var::parameters];
    const Value text = zk::On(parameters)[var::text];
    if (zk::On(fn.arg(0))[var::evt].Get() == 1.0) {
        const Value input = Entry(fn, 0);
        zk::On(input)[var::text] = text;
        zk::On(input)[var::color] = c_red;
        fn.callOn(fn.self.AsValue(), var::Log, 1.0);
        return;
    }
    const Value words = fn.call(zkc_Script_to_string_array, text);
    const Value handler = fn.call(fun::ds_map_find_value, fn.self[var::mCommands], zk::At(words, 0));
    if (!fn.call(fun::is_undefined, handler)) fn.callValue(handler, words);
}

// function print_to_screen(text, pinName)
ZK_SCRIPT(print_to_screen) {
    const Value console = zk::global[var::debugConsole];
    if (fn.call(fun::is_undefined, fn.arg(1)))
        fn.callOn(console, var::LogToScreen, fn.arg(0));
    else
        fn.callOn(console, var::LogToScreen, fn.arg(0), fn.arg(1));
}

namespace tools {

Value CaughtText(const zk::Call& fn, const Value& caught) {
    if (fn.call(fun::is_struct, caught) && fn.call(fun::variable_struct_exists, caught, ZK_STR("message")))
        return fn.call(fun::string, zk::On(caught)[var::message].Get());
    return fn.call(fun::string, caught);
}

void ShowError(const zk::Call& fn, const Value& caught) {
    const Value line = zk::Struct{{var::text, CaughtText(fn, caught)}};
    fn.callOn(fn.self[var::mDebugCommands].Get(), var::Notify, 1.0, line);
}

void CloseConsole(const zk::Call& fn) {
    fn.self[var::mActive] = Value::Bool(false);
    zk::global[var::pause] = Value::Bool(false);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}

void OpenConsole(const zk::Call& fn) {
    fn.self[var::mActive] = Value::Bool(true);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, zk::New(fn, zkc_Script_DebugConsoleState_code));
    zk::global[var::pause] = Value::Bool(true);
}

}  // namespace tools

// ---- Built-in commands

ZK_METHOD(o_DebugConsole, DebugDrawCommand) {
    fn.self[var::mDebugDraw] = Value::Bool(!static_cast<bool>(fn.self[var::mDebugDraw].Get()));
}

ZK_METHOD(o_DebugConsole, RestartAllCommand) {
    fn.call(fun::ds_list_clear, fn.self[var::mDebugDrawObjs]);
    fn.call(fun::game_restart);
}

ZK_METHOD(o_DebugConsole, RestartCommand) {
    fn.call(fun::ds_list_clear, fn.self[var::mDebugDrawObjs]);
    fn.call(fun::room_restart);
}

// try { room_goto(asset_get_index(words[1])); close } catch (e) { error line }
ZK_METHOD(o_DebugConsole, GotoCommand) {
    try {
        fn.call(fun::room_goto, fn.call(fun::asset_get_index, zk::At(fn.arg(0), 1)));
        tools::CloseConsole(fn);
    } catch (const zk::Exception& caught) {
        tools::ShowError(fn, zk::Caught(caught));
    }
}

ZK_METHOD(o_DebugConsole, ScreenshotCommand) {
    tools::CloseConsole(fn);
    fn.call(fun::screen_save, fn.call(fun::room_get_name, fn.builtin(var::room).Get()) + ZK_STR(".png"));
}

// ---- Events

ZK_EVENT(o_DebugConsole, Create) {
    fn.self[var::mActive] = Value::Bool(false);
    fn.self[var::mDebugDraw] = Value::Bool(false);
    fn.self[var::TextEntry] = zk::FunctionRef(zkc_Script_TextEntry_code);
    fn.self[var::mScreenLogsPinNames] = fn.call(fun::ds_list_create);
    fn.self[var::mScreenLogs] = fn.call(fun::ds_list_create);
    fn.self[var::mCommands] = fn.call(fun::ds_map_create);
    fn.self[var::mDebugDrawObjs] = fn.call(fun::ds_list_create);
    fn.self[var::mPrevCommand] = ZK_STR("");
    fn.self[var::mTextQueue] = fn.call(fun::ds_list_create);
    fn.self[var::mMaxEntries] = 5.0;
    for (double i = 0; i < fn.self[var::mMaxEntries].Get().Real(); ++i)
        fn.call(fun::ds_list_set, fn.self[var::mTextQueue], i, zk::New(fn, zkc_Script_TextEntry_code));
    fn.self[var::AddDebugDrawTarget] = fn.method(zkc_Method_o_DebugConsole_AddDebugDrawTarget);
    fn.self[var::ClearScreenLog] = fn.method(zkc_Method_o_DebugConsole_ClearScreenLog);
    fn.self[var::LogToScreen] = fn.method(zkc_Method_o_DebugConsole_LogToScreen);
    fn.self[var::Log] = fn.method(zkc_Method_o_DebugConsole_Log);
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_DebugConsole_OnEvent);
    fn.self[var::mDebugCommands] = zk::New(fn, zkc_Script_MessageBus_code);
    const Value self = fn.builtin(var::id);
    fn.callOn(fn.self[var::mDebugCommands].Get(), var::Subscribe, self, 0.0);
    fn.callOn(fn.self[var::mDebugCommands].Get(), var::Subscribe, self, 1.0);
    zk::global[var::debugConsole] = self;
    fn.self[var::AddCommand] = fn.method(zkc_Method_o_DebugConsole_AddCommand);
    const std::pair<const char*, CompiledScriptFunction> builtins[] = {
        {"debugdraw", zkc_Method_o_DebugConsole_DebugDrawCommand},
        {"restartall", zkc_Method_o_DebugConsole_RestartAllCommand},
        {"restart", zkc_Method_o_DebugConsole_RestartCommand},
        {"goto", zkc_Method_o_DebugConsole_GotoCommand},
        {"screenshot", zkc_Method_o_DebugConsole_ScreenshotCommand}};
    for (const auto& [name, handler] : builtins)
        fn.callOn(self, var::AddCommand, Value::String(name), fn.method(handler));
    fn.call(zkc_Script_AddCustomCommands);
}

// Whether a cloud wipe is under way: its screen pops the top state when it
// ends, so a console pushed over it would be popped in its place and the
// next screen entered twice. The console opens only when it is over.
static bool InTransit(zk::Call& fn, const Value& manager) {
    const Value states = zk::On(manager)[var::mStates];
    const Value n = fn.call(fun::ds_list_size, states);
    if (!(n > 0)) return false;
    const Value top = fn.call(fun::instanceof, fn.call(fun::ds_list_find_value, states, n - 1.0));
    return top == ZK_STR("TransitOutState") || top == ZK_STR("TransitInState");
}

// Whether key presses reach the console: in a run started with -debug
// (before the game file, as the runner reads its options) or in the debug
// content (the cheat object placed). Elsewhere the console keeps its
// on-screen log and debug drawing, but its commands, which edit the save,
// cannot be typed.
static bool KeysReachConsole(zk::Call& fn) {
    if (fn.call(zkc_Script_is_cheats_enabled)) return true;
    const double n = fn.call(fun::parameter_count).Real();
    for (double i = 0; i < n; ++i) {
        const Value parameter = fn.call(fun::parameter_string, i);
        if (parameter == ZK_STR("-game")) return false;
        if (parameter == ZK_STR("-debug")) return true;
    }
    return false;
}

// Keys (where they reach the console): the backquote toggles the console;
// backspace, enter and typed characters edit and submit the input line (open
// or closed); then the console's bus delivers a submitted line in this same
// step.
ZK_EVENT(o_DebugConsole, Step) {
    const Value manager = zk::global[var::gameStateManager];
    const bool keys = fn.builtin(var::keyboard_lastkey).Get() != -1.0 && KeysReachConsole(fn);
    // A backquote refused during a wipe is consumed as well: never typed.
    if (keys && fn.builtin(var::keyboard_lastchar).Get() == ZK_STR("`")) {
        if (static_cast<bool>(fn.self[var::mActive].Get()) || !InTransit(fn, manager)) {
            const bool open = !static_cast<bool>(fn.self[var::mActive].Get());
            fn.self[var::mActive] = Value::Bool(open);
            if (open)
                fn.callOn(manager, var::PushState, zk::New(fn, zkc_Script_DebugConsoleState_code));
            else
                fn.callOn(manager, var::PopState);
            zk::global[var::pause] = Value::Bool(open);
            if (open) zk::On(Entry(fn, 0))[var::text] = fn.self[var::mPrevCommand].Get();
        }
        fn.builtin(var::keyboard_lastkey) = Value(-1.0);
    }
    const Value key = fn.builtin(var::keyboard_lastkey);
    if (keys && key != -1.0) {
        const Value input = Entry(fn, 0);
        if (key == 8.0) {
            const Value typed = zk::On(input)[var::text];
            const Value length = fn.call(fun::string_length, typed);
            if (length > 0.0) zk::On(input)[var::text] = fn.call(fun::string_copy, typed, 1.0, length - Value(1.0));
        } else if (key == 16.0) {
            // shift alone types nothing
        } else if (key == 13.0) {
            const Value line = fn.callOn(fn.self.AsValue(), var::Log, 0.5);
            fn.self[var::mPrevCommand] = line;
            const Value submitted = zk::Struct{{var::text, line}};
            fn.callOn(fn.self[var::mDebugCommands].Get(), var::Notify, 0.0, submitted);
        } else {
            zk::On(input)[var::text] = zk::On(input)[var::text].Get() + fn.builtin(var::keyboard_lastchar).Get();
        }
        fn.builtin(var::keyboard_lastkey) = Value(-1.0);
    }
    fn.callOn(fn.self[var::mDebugCommands].Get(), var::Update);
}

// Debug drawing: each live target draws itself; a destroyed one is skipped.
ZK_EVENT(o_DebugConsole, DrawEnd) {
    if (!static_cast<bool>(fn.self[var::mDebugDraw].Get())) return;
    const Value targets = fn.self[var::mDebugDrawObjs];
    for (double i = 0; i < fn.call(fun::ds_list_size, targets).Real(); ++i) {
        const Value target = fn.call(fun::ds_list_find_value, targets, i);
        if (fn.call(fun::instance_exists, target)) fn.callOn(target, var::OnDebugDraw);
    }
}

// The on-screen log at the top left (pinned lines red with their names),
// and while open the console box across the bottom, input line lowest.
ZK_EVENT(o_DebugConsole, DrawGuiEnd) {
    fn.call(fun::draw_set_font, 0.0);
    fn.call(fun::draw_set_halign, kAlignLeft);
    fn.call(fun::draw_set_valign, kAlignTop);
    const Value logs = fn.self[var::mScreenLogs], pins = fn.self[var::mScreenLogsPinNames];
    const double pinned = fn.call(fun::ds_list_size, pins).Real();
    for (double i = 0; i < fn.call(fun::ds_list_size, logs).Real(); ++i) {
        const double colour = i < pinned ? c_red : c_white;
        Value line = fn.call(fun::ds_list_find_value, logs, i);
        if (i < pinned) line = fn.call(fun::ds_list_find_value, pins, i) + ZK_STR(": ") + line;
        fn.call(fun::draw_text_color, 5.0, 30.0 + i * 14.0, line, colour, colour, colour, colour, 1.0);
    }
    if (!static_cast<bool>(fn.self[var::mActive].Get())) return;
    const Value w = fn.call(fun::display_get_gui_width), h = fn.call(fun::display_get_gui_height);
    const Value box = fn.call(fun::make_colour_rgb, 0.0, 0.0, 100.0);
    fn.call(fun::draw_rectangle_color, 0.0, h, w, h - Value(110.0), box, box, box, box, Value::Bool(false));
    fn.call(fun::draw_set_halign, kAlignLeft);
    fn.call(fun::draw_set_valign, kAlignBottom);
    for (double i = 0; i < fn.call(fun::ds_list_size, fn.self[var::mTextQueue]).Real(); ++i) {
        const Value entry = Entry(fn, i);
        const Value c = zk::On(entry)[var::color];
        fn.call(fun::draw_text_color, 5.0, h - Value(5.0 + i * 18.0), zk::On(entry)[var::text].Get(), c, c, c, c,
                zk::On(entry)[var::alpha].Get());
    }
}

ZK_EVENT(o_DebugConsole, Destroy) {
    fn.call(fun::ds_list_destroy, fn.self[var::mTextQueue]);
    fn.callOn(fn.self[var::mDebugCommands].Get(), var::Destroy);
    fn.self[var::mDebugCommands] = Value::Undefined();
    fn.call(fun::ds_list_destroy, fn.self[var::mDebugDrawObjs]);
    fn.call(fun::ds_list_destroy, fn.self[var::mScreenLogsPinNames]);
    fn.call(fun::ds_list_destroy, fn.self[var::mScreenLogs]);
    fn.call(fun::ds_map_destroy, fn.self[var::mCommands]);
}
