// The gamepad built-ins. "pad" is argument 0; a pad outside the slot table
// answers 0 (or the text or value its row gives) and never raises an error.
// Constants are mapped to codes through the pad's slot.
//
// Sections: shared helpers; state and settings; readings; options and
// mappings; registration.
#include "Function/Function_Gamepad.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "IO/Gamepad_Class.h"
#include "MemoryManager.h"

#include <string>

namespace {

// ---------------------------------------------------------------------------
// Shared helpers

CGamepad* PadArgument(int argc, RValue* args) { return Gamepad_Get(QBGetInt32(argc, args, 0)); }

// The result must hold its own copy of the text: F_GamepadGetMapping frees its buffer and
// F_GamepadGetHardwareMappings drops its string straight after this call.
void Result_SetText(RValue& result, const char* text) { RValue_SetString(&result, text); }

// The name argument of the option built-ins: a string names an option, any
// other kind names nothing.
const char* OptionName(int argc, RValue* args) {
    const RValue* value = QBGetArgument(argc, args, 1);
    // The null test guards KindOf when the argument is missing. Callers pass the null name on to
    // the pad and must replace it before printing.
    return value && KindOf(*value) == KIND_STRING ? QBGetString(argc, args, 1) : nullptr;
}

// ---------------------------------------------------------------------------
// State and settings

void F_GamepadIsSupported(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 1.0); }

void F_GamepadGetDeviceCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Reports the count as it stands, without asking whether a pad is connected in any slot;
    // F_GamepadIsConnected answers that.
    Result_SetReal(result, g_GamepadCount);
}

void F_GamepadIsConnected(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    // A pad object can exist for a slot with nothing plugged in, so both the pointer and the flag
    // are needed.
    Result_SetReal(result, pad && pad->m_connected ? 1.0 : 0.0);
}

void F_GamepadGetDescription(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetText(result, pad ? pad->m_description : "");
}

void F_GamepadGetButtonThreshold(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetReal(result, pad ? pad->m_buttonThreshold : 0.0f);
}

void F_GamepadSetButtonThreshold(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Set before the checks, so this setter answers 0 whether the value is stored, refused or has
    // no pad to go to.
    Result_SetReal(result, 0.0);
    CGamepad* pad = PadArgument(argc, args);
    // Comes before the range test, so a pad outside the table raises no error even with a bad
    // threshold.
    if (pad == nullptr) return;
    const float threshold = QBGetFloat(argc, args, 1);
    // Both ends are allowed: 0 and 1 are stored, 1.5 raises the error and the old threshold stays.
    // The negated form also refuses NaN, which would pass a test for below 0 or above 1.
    if (!(threshold >= 0.0f && threshold <= 1.0f)) {
        RuntimeError_Printf("Button threshold is outside the accepted range");
        return;
    }
    pad->m_buttonThreshold = threshold;
}

void F_GamepadGetAxisDeadzone(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetReal(result, pad ? pad->m_axisDeadZone : 0.0f);
}

void F_GamepadSetAxisDeadzone(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    CGamepad* pad = PadArgument(argc, args);
    if (pad == nullptr) return;
    const float deadZone = QBGetFloat(argc, args, 1);
    // Same rule as for the button threshold: 0 to 1 inclusive, NaN refused, and the former dead
    // zone kept after an error.
    if (!(deadZone >= 0.0f && deadZone <= 1.0f)) {
        RuntimeError_Printf("Axis dead zone is outside the accepted range");
        return;
    }
    pad->m_axisDeadZone = deadZone;
}

void F_GamepadSetVibration(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    // The two motor values are read only when there is a pad to receive them and are passed on
    // without a range check here.
    if (CGamepad* pad = PadArgument(argc, args)) pad->SetVibration(QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2));
}

void F_GamepadSetColour(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    const int32_t colour = QBGetInt32(argc, args, 1);
    if (CGamepad* pad = PadArgument(argc, args)) pad->SetColour(colour);
}

// Does nothing and leaves result untouched, but stays registered so that scripts which call it by
// name still run.
void F_GamepadEnumerate(RValue&, CInstance*, CInstance*, int, RValue*) {}

// ---------------------------------------------------------------------------
// Readings

void F_GamepadButtonCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetReal(result, pad ? pad->ButtonCount() : 0);
}

void F_GamepadAxisCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetReal(result, pad ? pad->AxisCount() : 0);
}

void F_GamepadHatCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetReal(result, pad ? pad->HatCount() : 0);
}

void F_GamepadHatValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    // The hat index goes to the pad unchecked, so HatValue has to deal with one that is out of
    // range.
    Result_SetReal(result, pad ? pad->HatValue(QBGetInt32(argc, args, 1)) : 0);
}

// The pad's button code for the constant of argument 1 (-1 reads nothing).
int32_t ButtonCode(int argc, RValue* args) {
    // Argument 0 is read again because the mapping is looked up by slot number, not through the
    // pad pointer.
    return Gamepad_MapButton(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1));
}

void F_GamepadButtonCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    // The && matters for order: the constant is mapped only once the slot is known to have a pad.
    Result_SetReal(result, pad && pad->ButtonDown(ButtonCode(argc, args)) ? 1.0 : 0.0);
}

void F_GamepadButtonCheckPressed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetReal(result, pad && pad->ButtonPressed(ButtonCode(argc, args)) ? 1.0 : 0.0);
}

void F_GamepadButtonCheckReleased(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    Result_SetReal(result, pad && pad->ButtonReleased(ButtonCode(argc, args)) ? 1.0 : 0.0);
}

void F_GamepadButtonValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    // Gives the pad's analogue reading for the same mapped code that the check built-ins turn into
    // 1 or 0.
    Result_SetReal(result, pad ? pad->ButtonValue(ButtonCode(argc, args)) : 0.0f);
}

void F_GamepadAxisValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    // Unlike the button built-ins, this maps the constant before the pad is tested, so
    // Gamepad_MapAxis is also called for slots that have no pad.
    const int32_t code = Gamepad_MapAxis(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1));
    Result_SetReal(result, pad ? pad->AxisValue(code) : 0.0f);
}

// ---------------------------------------------------------------------------
// Options and mappings

void F_GamepadSetOption(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // False is the answer for both a missing pad and a refused option; only the refused option
    // also writes to the console.
    Result_SetBool(result, false);
    // The slot number is kept apart from the pad because the console message needs it.
    const int32_t slot = QBGetInt32(argc, args, 0);
    CGamepad* pad = Gamepad_Get(slot);
    if (pad == nullptr) return;
    const char* name = OptionName(argc, args);
    // Fetched as the raw argument, without conversion, so the pad sees the kind the script passed
    // and decides itself what to accept.
    const RValue* value = QBGetArgument(argc, args, 2);
    if (pad->SetOption(name, value)) {
        Result_SetBool(result, true);
        return;
    }
    // A name that was not a string is null here, and printing null with %s is undefined, hence the
    // substitute.
    LogConsole.Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", slot);
}

void F_GamepadGetOption(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t slot = QBGetInt32(argc, args, 0);
    CGamepad* pad = Gamepad_Get(slot);
    // Nothing is written to result on this path, nor when the option is not found; it keeps the
    // value it had on entry.
    if (pad == nullptr) return;
    const char* name = OptionName(argc, args);
    if (GamepadOption* option = pad->FindOption(name)) {
        // Assigned as a whole value, so the script gets back the kind that the option holds, not
        // just a number.
        RValue_Assign(&result, &option->value);
        return;
    }
    LogConsole.Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", slot);
}

void F_GamepadGetGuid(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    // A bad slot is reported through the returned text, not as an error, so scripts must compare
    // the string.
    if (pad == nullptr) Result_SetText(result, "device index out of range");
    else Result_SetText(result, pad->GetGUID() ? pad->GetGUID() : "none");
}

void F_GamepadGetMapping(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CGamepad* pad = PadArgument(argc, args);
    if (pad == nullptr) {
        Result_SetText(result, "device index out of range");
        return;
    }
    char* text = pad->GetMappingText();
    Result_SetText(result, text ? text : "no mapping");
    // The mapping text belongs to this function, so it is freed here, and only after result has
    // been set from it. The call is also made when text is null.
    MemoryManager::Free(text);
}

void F_GamepadTestMapping(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The mapping string is read only when the pad exists.
    if (CGamepad* pad = PadArgument(argc, args)) pad->TestMapping(QBGetString(argc, args, 1));
}

void F_GamepadRemoveMapping(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CGamepad* pad = PadArgument(argc, args)) pad->RemoveMapping();
}

void F_GamepadAddHardwareMappingFromString(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Argument 0 is the mapping line itself, not a pad, so no slot is looked up.
    GamepadMapping_AddLine(QBGetString(argc, args, 0));
}

void F_GamepadAddHardwareMappingFromFile(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The number from the loader is handed to the script unchanged.
    Result_SetReal(result, GamepadMapping_AddFile(QBGetString(argc, args, 0)));
}

void F_GamepadGetHardwareMappings(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Builds one text with a newline after each mapping, the last one included; with no mappings
    // in the list the text stays empty.
    std::string text;
    for (const GamepadMapping* mapping = HardwareMappingList; mapping; mapping = mapping->next) {
        char* line = GamepadMapping_ToText(mapping);
        text += line;
        text += "\n";
        // Each line is allocated for this loop, and += has already copied it, so it is freed
        // before the next one.
        MemoryManager::Free(line);
    }
    Result_SetText(result, text.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Registration

void Gamepad_RegisterBuiltins() {
    // The last number is the argument count and matches the highest index its handler reads plus
    // one: gamepad_set_vibration has 3, for the pad and two motor values. Change both together
    // when a handler gains an argument.
    RegisterBuiltinFunction("gamepad_is_supported", F_GamepadIsSupported, 0);
    RegisterBuiltinFunction("gamepad_get_device_count", F_GamepadGetDeviceCount, 0);
    RegisterBuiltinFunction("gamepad_is_connected", F_GamepadIsConnected, 1);
    RegisterBuiltinFunction("gamepad_get_description", F_GamepadGetDescription, 1);
    RegisterBuiltinFunction("gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1);
    RegisterBuiltinFunction("gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2);
    RegisterBuiltinFunction("gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1);
    RegisterBuiltinFunction("gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2);
    RegisterBuiltinFunction("gamepad_button_count", F_GamepadButtonCount, 1);
    RegisterBuiltinFunction("gamepad_button_check", F_GamepadButtonCheck, 2);
    RegisterBuiltinFunction("gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2);
    RegisterBuiltinFunction("gamepad_button_check_released", F_GamepadButtonCheckReleased, 2);
    RegisterBuiltinFunction("gamepad_button_value", F_GamepadButtonValue, 2);
    RegisterBuiltinFunction("gamepad_axis_count", F_GamepadAxisCount, 1);
    RegisterBuiltinFunction("gamepad_axis_value", F_GamepadAxisValue, 2);
    RegisterBuiltinFunction("gamepad_hat_count", F_GamepadHatCount, 1);
    RegisterBuiltinFunction("gamepad_hat_value", F_GamepadHatValue, 2);
    RegisterBuiltinFunction("gamepad_set_vibration", F_GamepadSetVibration, 3);
    // Both spellings lead to the same handler, so a change to it reaches scripts using either
    // name.
    RegisterBuiltinFunction("gamepad_set_color", F_GamepadSetColour, 2);
    RegisterBuiltinFunction("gamepad_set_colour", F_GamepadSetColour, 2);
    RegisterBuiltinFunction("gamepad_set_option", F_GamepadSetOption, 3);
    RegisterBuiltinFunction("gamepad_get_option", F_GamepadGetOption, 2);
    RegisterBuiltinFunction("gamepad_enumerate", F_GamepadEnumerate, 0);
    RegisterBuiltinFunction("gamepad_get_guid", F_GamepadGetGuid, 1);
    RegisterBuiltinFunction("gamepad_get_mapping", F_GamepadGetMapping, 1);
    RegisterBuiltinFunction("gamepad_test_mapping", F_GamepadTestMapping, 2);
    RegisterBuiltinFunction("gamepad_remove_mapping", F_GamepadRemoveMapping, 1);
    RegisterBuiltinFunction("gamepad_add_hardware_mapping_from_string", F_GamepadAddHardwareMappingFromString, 1);
    RegisterBuiltinFunction("gamepad_add_hardware_mapping_from_file", F_GamepadAddHardwareMappingFromFile, 1);
    RegisterBuiltinFunction("gamepad_get_hardware_mappings", F_GamepadGetHardwareMappings, 0);
    // Registration also starts the loading of the startup mappings, so calling this function does
    // more than fill the table of built-ins.
    GamepadMapping_LoadStartupMappings();
}
