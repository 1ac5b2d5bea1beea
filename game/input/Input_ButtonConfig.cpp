// The on-screen buttons' layouts: `ButtonConfig`, six numbers that place and
// size the three buttons, read from and written to one compact JSON line in
// the save area, and `ButtonConfigManager`, which owns the portrait and the
// landscape layout and hands out the one the tate mode calls for.
//   ---- ButtonConfig
//   ---- ButtonConfigManager
#include "framework/Framework.h"

ZK_VARIABLE(buttonYOffset)
ZK_VARIABLE(buttonXOffset)
ZK_VARIABLE(buttonArrowXOffset)
ZK_VARIABLE(buttonJumpXOffset)
ZK_VARIABLE(buttonSize)
ZK_VARIABLE(buttonSpace)
ZK_VARIABLE(Load)
ZK_VARIABLE(Save)
ZK_VARIABLE(BTN_PORTRAIT_FILE)
ZK_VARIABLE(BTN_LANDSCAPE_FILE)
ZK_VARIABLE(mConfigFiles)
ZK_VARIABLE(GetConfig)
ZK_VARIABLE(LoadConfig)
ZK_VARIABLE(SaveConfig)
ZK_VARIABLE(Reset)
ZK_FUNCTION(file_exists)
ZK_FUNCTION(file_text_open_read)
ZK_FUNCTION(file_text_open_write)
ZK_FUNCTION(file_text_read_string)
ZK_FUNCTION(file_text_write_string)
ZK_FUNCTION(file_text_close)
ZK_FUNCTION(json_parse)
ZK_FUNCTION(json_stringify)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(is_numeric)
ZK_FUNCTION(is_bool)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(show_debug_message)

ZK_DECLARE_SCRIPT(is_tate_mode);

using zk::Value;

// ---- ButtonConfig

namespace {
// "No value of the earlier format held" in buttonXOffset.
constexpr double kNoSharedXOffset = -1;
// What the handle of a file that could not be opened reads.
constexpr double kNoFile = -1;

// The six numbers of a layout at their defaults, in the record's order.
void SetDefaults(const Value& config) {
    zk::On(config)[var::buttonYOffset] = 0.0;
    zk::On(config)[var::buttonXOffset] = kNoSharedXOffset;
    zk::On(config)[var::buttonArrowXOffset] = 0.0;
    zk::On(config)[var::buttonJumpXOffset] = 0.0;
    zk::On(config)[var::buttonSize] = 1.0;
    zk::On(config)[var::buttonSpace] = 0.0;
}

// The members a layout file may set.
const zk::VariableName* const kNumericMembers[] = {&var::buttonYOffset,      &var::buttonXOffset,
                                                   &var::buttonArrowXOffset, &var::buttonJumpXOffset,
                                                   &var::buttonSize,         &var::buttonSpace};
}  // namespace

// Load = function(fileName) {
//     if (!file_exists(fileName)) return;
//     var file = file_text_open_read(fileName);
//     var text = file_text_read_string(file);
//     file_text_close(file);
//     var data = json_parse(text);
//     var names = ["buttonYOffset", "buttonXOffset", "buttonArrowXOffset",
//                  "buttonJumpXOffset", "buttonSize", "buttonSpace"];
//     for (var i = 0; i < 6; i++)
//         if (variable_struct_exists(data, names[i])) variable_struct_set(self, names[i], data[$ names[i]]);
//     if (buttonXOffset >= 0) {
//         buttonArrowXOffset = buttonXOffset;
//         buttonJumpXOffset = buttonXOffset;
//         buttonXOffset = -1;
//     }
// };
// A first line that is no JSON object leaves the layout as it was (one
// console line), and a member that holds no number is passed over: either
// would otherwise stop the game at every start.
ZK_METHOD(ButtonConfig, Load) {
    const Value& fileName = fn.arg(0);
    fn.line(2);
    if (!fn.call(fun::file_exists, fileName)) return;
    fn.line(3);
    Value file = fn.call(fun::file_text_open_read, fileName);
    fn.line(4);
    Value text = fn.call(fun::file_text_read_string, file);
    fn.line(5);
    fn.call(fun::file_text_close, file);
    fn.line(6);
    Value data = Value::Undefined();
    try {
        data = fn.call(fun::json_parse, text);
    } catch (const zk::Exception&) {
        data = Value::Undefined();
    }
    if (!fn.call(fun::is_struct, data)) {
        fn.call(fun::show_debug_message, fileName + ZK_STR(" holds no layout; the buttons keep their places"));
        return;
    }
    for (const zk::VariableName* member : kNumericMembers) {
        fn.line(7);
        Value name = Value::String(member->Name());
        if (!fn.call(fun::variable_struct_exists, data, name)) continue;
        fn.line(8);
        Value value = fn.call(fun::variable_struct_get, data, name);
        if (!fn.call(fun::is_numeric, value) || fn.call(fun::is_bool, value)) continue;
        fn.line(9);
        fn.self[*member] = value;
    }
    fn.line(10);
    if (fn.self[var::buttonXOffset] >= 0.0) {
        fn.line(11);
        fn.self[var::buttonArrowXOffset] = fn.self[var::buttonXOffset].Get();
        fn.line(12);
        fn.self[var::buttonJumpXOffset] = fn.self[var::buttonXOffset].Get();
        fn.line(13);
        fn.self[var::buttonXOffset] = kNoSharedXOffset;
    }
}

// Save = function(fileName) {
//     var text = json_stringify(self);
//     var file = file_text_open_write(fileName);
//     file_text_write_string(file, text);
//     file_text_close(file);
// };
// A file that cannot be opened is reported and left alone; the layout stays
// in memory. The files layer replaces the old file only once the new text is
// whole, so an interrupted save leaves the old layout, and it reports a
// write that fails at the close itself.
ZK_METHOD(ButtonConfig, Save) {
    const Value& fileName = fn.arg(0);
    fn.line(2);
    Value text = fn.call(fun::json_stringify, fn.self.AsValue());
    fn.line(3);
    Value file = fn.call(fun::file_text_open_write, fileName);
    if (file == kNoFile) {
        fn.call(fun::show_debug_message,
                ZK_STR("cannot write ") + fileName + ZK_STR("; the layout is kept in memory only"));
        return;
    }
    fn.line(4);
    fn.call(fun::file_text_write_string, file, text);
    fn.line(5);
    fn.call(fun::file_text_close, file);
}

// function ButtonConfig() constructor {
//     buttonYOffset = 0; buttonXOffset = -1; buttonArrowXOffset = 0;
//     buttonJumpXOffset = 0; buttonSize = 1; buttonSpace = 0;
//     static Load = ...; static Save = ...;
// }
ZK_CONSTRUCTOR(ButtonConfig) {
    fn.constructor({{var::Load, zkc_Method_ButtonConfig_Load}, {var::Save, zkc_Method_ButtonConfig_Save}});
    fn.line(2);
    SetDefaults(fn.self.AsValue());
}

// ---- ButtonConfigManager

namespace {
Value Portrait(zk::Call& fn) { return fn.self[var::mConfigFiles][0]; }
Value Landscape(zk::Call& fn) { return fn.self[var::mConfigFiles][1]; }
}  // namespace

// GetConfig = function() { return is_tate_mode() ? mConfigFiles[1] : mConfigFiles[0]; };
ZK_METHOD(ButtonConfigManager, GetConfig) {
    fn.line(2);
    fn.ret(fn.call(zkc_Script_is_tate_mode) ? Landscape(fn) : Portrait(fn));
}

// LoadConfig = function() { mConfigFiles[0].Load(BTN_PORTRAIT_FILE); mConfigFiles[1].Load(BTN_LANDSCAPE_FILE); };
ZK_METHOD(ButtonConfigManager, LoadConfig) {
    fn.line(2);
    fn.callOn(Portrait(fn), var::Load, fn.self[var::BTN_PORTRAIT_FILE].Get());
    fn.line(3);
    fn.callOn(Landscape(fn), var::Load, fn.self[var::BTN_LANDSCAPE_FILE].Get());
}

// SaveConfig = function() { mConfigFiles[0].Save(BTN_PORTRAIT_FILE); mConfigFiles[1].Save(BTN_LANDSCAPE_FILE); };
ZK_METHOD(ButtonConfigManager, SaveConfig) {
    fn.line(2);
    fn.callOn(Portrait(fn), var::Save, fn.self[var::BTN_PORTRAIT_FILE].Get());
    fn.line(3);
    fn.callOn(Landscape(fn), var::Save, fn.self[var::BTN_LANDSCAPE_FILE].Get());
}

// Reset = function() {
//     for (var i = 0; i < 2; i++) { (every member of mConfigFiles[i] to its default) }
// };
ZK_METHOD(ButtonConfigManager, Reset) {
    fn.line(2);
    SetDefaults(Portrait(fn));
    SetDefaults(Landscape(fn));
}

// function ButtonConfigManager() constructor {
//     BTN_PORTRAIT_FILE = "btn_portrait_config.json";
//     BTN_LANDSCAPE_FILE = "btn_landscape_config.json";
//     mConfigFiles = [new ButtonConfig(), new ButtonConfig()];
//     static GetConfig = ...; static LoadConfig = ...; static SaveConfig = ...; static Reset = ...;
// }
ZK_CONSTRUCTOR(ButtonConfigManager) {
    fn.constructor({{var::GetConfig, zkc_Method_ButtonConfigManager_GetConfig},
                    {var::LoadConfig, zkc_Method_ButtonConfigManager_LoadConfig},
                    {var::SaveConfig, zkc_Method_ButtonConfigManager_SaveConfig},
                    {var::Reset, zkc_Method_ButtonConfigManager_Reset}});
    fn.line(2);
    fn.self[var::BTN_PORTRAIT_FILE] = ZK_STR("btn_portrait_config.json");
    fn.line(3);
    fn.self[var::BTN_LANDSCAPE_FILE] = ZK_STR("btn_landscape_config.json");
    fn.line(4);
    Value files = zk::NewArray();
    zk::Store(files, 0, zk::New(fn, zkc_Script_ButtonConfig_code));
    zk::Store(files, 1, zk::New(fn, zkc_Script_ButtonConfig_code));
    fn.self[var::mConfigFiles] = files;
}
