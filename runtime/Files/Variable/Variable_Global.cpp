// The global registrar and the global built-in variables of arguments,
// constants, rooms, score, lives and health, game identity and directories.
#include "Variable/Variable_Global.h"
#include "Function/Quibo_Functions.h"

#include "IO/IO_Wallpaper.h"
#include "multiplayer/Rollback_Game.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Instance/Instance_Object.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "IO/IO_Platform.h"
#include "Base/LoadSave.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Base/Run_Options.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_BuiltIn.h"
#include "Variable/Variable_GlobalTable.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>


namespace globalvars {

// Overwrites out without releasing what it held, so out must not still own a string or an array.
// The getters below depend on this and the next three helpers to fill value, flags and kind
// together.
void SetReal(RValue* out, double value) {
    out->val = value;
    out->flags = 0;
    out->kind = KIND_NUMBER;
}
// A null text reads as the empty string, so a getter such as GetProjectName can pass a global that
// may not be set.
void SetString(RValue* out, const char* text) { RValue_SetString(out, text ? text : ""); }
// The cast turns an index of -1 into the 32-bit pattern 0xFFFFFFFF, so a missing surface still
// gives a reference that carries its type.
void SetRef(RValue* out, int32_t type, int32_t index) {
    out->v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    out->flags = 0;
    out->kind = KIND_REF;
}
// A caption that was not set, or that KeepShared has cleared, is null here and reads as an empty
// string.
void SetShared(RValue* out, RefString* text) {
    if (text) {
        RValue_SetFromRefString(out, text);
    } else {
        SetString(out, "");
    }
}
// A number written to a setter, rounded to the nearest integer (ties to even).
int32_t Rounded(const RValue* value) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The on/off setters test this
    // result with > 0, so for them 0.5 is false and 0.6, which rounds to 1, is true.
    double real = std::nearbyint(RValue_ToReal(value));
    return Real_TruncateToInt32(real);
}
// Keeps a string value's shared text (a non-string keeps nothing).
void KeepShared(RefString** slot, const RValue* value) {
    RefString* text = KindOf(*value) == KIND_STRING ? value->pRefString : nullptr;
    // The new reference is taken before the old one is dropped. When the slot is assigned the text
    // it already holds, the other order could free that text before it is stored again.
    if (text) RefString_AddRef(text);
    // The old text goes even when the new value is not a string, so assigning a number clears the
    // slot.
    if (*slot) RefString_Release(*slot);
    *slot = text;
}
// Lets scripts append a file name directly. Either separator counts as an ending: "save" becomes
// "save/", "save\" stays as it is, and null or empty text becomes "/".
std::string WithSlash(const char* text) {
    std::string s = text ? text : "";
    if (s.empty() || (s.back() != '/' && s.back() != '\\')) s += '/';
    return s;
}

}  // namespace globalvars

using namespace globalvars;

namespace {

// ---------------------------------------------------------------------------
// Arguments and constants

bool GetArgumentRelative(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_ArgumentRelative);
    return true;
}

// argument[index] treats an index outside the list as an error and fails the read, while the named
// forms in GetArgumentN give undefined. With three arguments, argument[3] fails but argument3
// reads as undefined.
bool GetArgument(CInstance*, int32_t index, RValue* out) {
    if (index < 0 || index >= g_ScriptArgumentCount || !g_pScriptArguments) {
        RuntimeError_Printf("illegal access of argument, argument is not provided to script");
        return false;
    }
    RValue_Copy(out, &g_pScriptArguments[index]);
    return true;
}

// Common end of both argument setters: number picks the argument and index the element inside it.
// A dropped write still returns true, so the script carries on.
bool WriteArgument(int32_t number, int32_t index, const RValue* value) {
    // The list holds exactly argument_count values: a write past it is dropped.
    if (number < 0 || number >= g_ScriptArgumentCount || !g_pScriptArguments) return true;
    RValue_ArraySet(&g_pScriptArguments[number], value, nullptr, index);
    return true;
}

bool SetArgument(CInstance*, int32_t index, RValue* value) {
    // An index outside 0..15 selects argument 0: argument[16] = 5 writes the first argument. An
    // index of 10 with three arguments passes this test and is then dropped by WriteArgument.
    // ARRAY_INDEX_WHOLE is passed on because the script's index has already been used to name the
    // argument.
    bool element = index >= 0 && index < 16;
    return WriteArgument(element ? index : 0, ARRAY_INDEX_WHOLE, value);
}

template <int N>
bool GetArgumentN(CInstance*, int32_t index, RValue* out) {
    // N is fixed at compile time and not negative, so only the upper bound needs a test.
    if (N >= g_ScriptArgumentCount || !g_pScriptArguments) {
        RValue_SetUndefined(out);
        return true;
    }
    // Here index is the element inside the argument, so argument3[2] reads element 2 of the fourth
    // argument. The "|| true" discards the result of RValue_ArrayGet, and the getter reports
    // success either way.
    return RValue_ArrayGet(out, &g_pScriptArguments[N], nullptr, index, false, false) || true;
}
template <int N>
bool SetArgumentN(CInstance*, int32_t index, RValue* value) {
    // The script's index goes through as the element index, because N already names the argument.
    return WriteArgument(N, index, value);
}

bool GetArgumentCount(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_ScriptArgumentCount);
    return true;
}
bool GetDebugMode(CInstance*, int32_t, RValue* out) {
    // Bit 0 is an off switch, so the test is inverted: 0 or 2 gives a debug_mode of 1, while 1 or
    // 3 gives 0.
    SetReal(out, (g_DebuggerEventsOff & 1) == 0 ? 1 : 0);
    return true;
}
bool GetPointerInvalid(CInstance*, int32_t, RValue* out) {
    // -1 sets all 64 bits, which keeps this pointer distinct from the 0 of pointer_null.
    out->v64 = -1;
    out->flags = 0;
    out->kind = KIND_PTR;
    return true;
}
bool GetPointerNull(CInstance*, int32_t, RValue* out) {
    out->v64 = 0;
    out->flags = 0;
    out->kind = KIND_PTR;
    return true;
}
bool GetUndefined(CInstance*, int32_t, RValue* out) {
    RValue_SetUndefined(out);
    return true;
}
bool GetNaN(CInstance*, int32_t, RValue* out) {
    // This value compares unequal even to itself, so a script cannot find it with an equality
    // test.
    SetReal(out, std::numeric_limits<double>::quiet_NaN());
    return true;
}
bool GetInfinity(CInstance*, int32_t, RValue* out) {
    SetReal(out, std::numeric_limits<double>::infinity());
    return true;
}

// ---------------------------------------------------------------------------
// Rooms, score, lives and health

bool GetRoom(CInstance*, int32_t, RValue* out) {
    SetRef(out, REFTYPE_ROOM, Room_GetCurrentIndex());
    return true;
}
bool SetRoom(CInstance*, int32_t, RValue* value) {
    // Assigning room stores nothing here. The index goes to Command_GotoRoom together with the
    // transition kind, which SetTransitionKind leaves at 0.
    Command_GotoRoom(QBGetInt32(1, value, 0), g_RunState.transitionKind);
    return true;
}
bool GetRoomFirst(CInstance*, int32_t, RValue* out) {
    SetRef(out, REFTYPE_ROOM, Room_First());
    return true;
}
bool GetRoomLast(CInstance*, int32_t, RValue* out) {
    SetRef(out, REFTYPE_ROOM, Room_Last());
    return true;
}
bool GetTransitionKind(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_RunState.transitionKind);
    return true;
}
bool SetTransitionKind(CInstance*, int32_t, RValue* value) {
    // Stored only long enough for the message to show it, then reset, so that SetRoom does not
    // pass on a requested transition. Writing 3 prints 3 and reads back as 0.
    g_RunState.transitionKind = Rounded(value);
    DebugConsole->Output("room transitions are not supported (transition_kind %d)\n", g_RunState.transitionKind);
    g_RunState.transitionKind = 0;
    return true;
}
bool GetTransitionSteps(CInstance*, int32_t, RValue* out) {
    SetReal(out, 0);
    return true;
}
// Returns success without storing anything, so a script that assigns transition_steps keeps
// running and still reads 0 from GetTransitionSteps.
bool SetIgnored(CInstance*, int32_t, RValue*) { return true; }

bool GetScore(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_RunState.score);
    return true;
}
bool SetScore(CInstance*, int32_t, RValue* value) {
    // Fractions do not accumulate in the score: 10.5 is stored as 10 and 11.5 as 12.
    g_RunState.score = Rounded(value);
    return true;
}
bool GetLives(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_RunState.lives);
    return true;
}
bool SetLives(CInstance*, int32_t, RValue* value) {
    int32_t before = g_RunState.lives;
    g_RunState.lives = Rounded(value);
    // The event fires only on the step from above zero to zero or below: 3 to 0 fires, but 0 to -1
    // does not, so repeated writes cannot fire it again. The new count is stored first, so the
    // event code already reads it.
    if (before > 0 && g_RunState.lives <= 0) PerformEventOnAll(7, 6);
    return true;
}
bool GetHealth(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_RunState.health);
    return true;
}
bool SetHealth(CInstance*, int32_t, RValue* value) {
    double before = g_RunState.health;
    // Health keeps its fraction, unlike lives. Going from 1 to 0.4 leaves health above zero and
    // fires nothing, while the same write to lives rounds to 0 and fires its event.
    g_RunState.health = RValue_ToReal(value);
    // As with lives, the value is stored before the event runs, and only the crossing counts: 5 to
    // -2 fires once, and a further write of -3 does not.
    if (before > 0 && g_RunState.health <= 0) PerformEventOnAll(7, 9);
    return true;
}

// ---------------------------------------------------------------------------
// Game identity and directories

bool GetGameId(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_GameId);
    return true;
}
bool GetDisplayName(CInstance*, int32_t, RValue* out) {
    SetString(out, g_pDisplayName ? g_pDisplayName : "Made with Zentrik");
    return true;
}
bool GetProjectName(CInstance*, int32_t, RValue* out) {
    // A missing project name is left to SetString and reads as empty, while the display name has a
    // fixed text to fall back on.
    SetString(out, g_pProjectName);
    return true;
}
bool GetSaveId(CInstance*, int32_t, RValue* out) {
    // The string made by WithSlash lives until the end of this statement, so its c_str() may be
    // used only for the length of the call.
    SetString(out, WithSlash(GetSaveDirectory()).c_str());
    return true;
}
bool GetWorkingDirectory(CInstance*, int32_t, RValue* out) {
    // While no working directory is set, Variable_WorkingDirectory gives the empty text and this
    // variable reads "/".
    SetString(out, WithSlash(Variable_WorkingDirectory()).c_str());
    return true;
}
// The runner's own temporary folder; undefined when none could be made.
bool GetTempDirectory(CInstance*, int32_t, RValue* out) {
    const char* temp = File_GetTempDirectory();
    // Passed on without WithSlash, so whether the path ends in a separator is up to
    // File_GetTempDirectory. The cache folder below is treated the same way.
    if (temp != nullptr) SetString(out, temp);
    else RValue_SetUndefined(out);
    return true;
}
// The game's cache folder, made on first use; undefined when it cannot be made.
bool GetCacheDirectory(CInstance*, int32_t, RValue* out) {
    const char* cache = File_GetCacheDirectory();
    if (cache != nullptr) SetString(out, cache);
    else RValue_SetUndefined(out);
    return true;
}
bool GetProgramDirectory(CInstance*, int32_t, RValue* out) {
    SetString(out, WithSlash(GetBundleDirectory()).c_str());
    return true;
}

}  // namespace

// Hands out the global's own pointer, not a copy: the caller must not free it, nor keep it once
// g_pWorkingDirectory changes.
const char* Variable_WorkingDirectory() { return g_pWorkingDirectory != nullptr ? g_pWorkingDirectory : ""; }

void Variable_BuiltIn_RegisterGlobal() {
    // Read from the count before this function adds anything, so it has to stay the first
    // statement.
    g_BuiltinVariableFirstGlobal = g_BuiltinVariableCount;
    // The last argument is true exactly where a setter is given, and read-only entries pair
    // nullptr with false. A new entry must keep the two in step.
    Variable_BuiltIn_Add("argument_relative", GetArgumentRelative, nullptr, false);
    Variable_BuiltIn_Add("argument", GetArgument, SetArgument, true);
    // The argument's number is a template argument because the accessor signature has a single
    // index, which these variables need for the element inside the argument.
    Variable_BuiltIn_Add("argument0", GetArgumentN<0>, SetArgumentN<0>, true);
    Variable_BuiltIn_Add("argument1", GetArgumentN<1>, SetArgumentN<1>, true);
    Variable_BuiltIn_Add("argument2", GetArgumentN<2>, SetArgumentN<2>, true);
    Variable_BuiltIn_Add("argument3", GetArgumentN<3>, SetArgumentN<3>, true);
    Variable_BuiltIn_Add("argument4", GetArgumentN<4>, SetArgumentN<4>, true);
    Variable_BuiltIn_Add("argument5", GetArgumentN<5>, SetArgumentN<5>, true);
    Variable_BuiltIn_Add("argument6", GetArgumentN<6>, SetArgumentN<6>, true);
    Variable_BuiltIn_Add("argument7", GetArgumentN<7>, SetArgumentN<7>, true);
    Variable_BuiltIn_Add("argument8", GetArgumentN<8>, SetArgumentN<8>, true);
    Variable_BuiltIn_Add("argument9", GetArgumentN<9>, SetArgumentN<9>, true);
    Variable_BuiltIn_Add("argument10", GetArgumentN<10>, SetArgumentN<10>, true);
    Variable_BuiltIn_Add("argument11", GetArgumentN<11>, SetArgumentN<11>, true);
    Variable_BuiltIn_Add("argument12", GetArgumentN<12>, SetArgumentN<12>, true);
    Variable_BuiltIn_Add("argument13", GetArgumentN<13>, SetArgumentN<13>, true);
    Variable_BuiltIn_Add("argument14", GetArgumentN<14>, SetArgumentN<14>, true);
    Variable_BuiltIn_Add("argument15", GetArgumentN<15>, SetArgumentN<15>, true);
    Variable_BuiltIn_Add("argument_count", GetArgumentCount, nullptr, false);
    Variable_BuiltIn_Add("debug_mode", GetDebugMode, nullptr, false);
    Variable_BuiltIn_Add("pointer_invalid", GetPointerInvalid, nullptr, false);
    Variable_BuiltIn_Add("pointer_null", GetPointerNull, nullptr, false);
    Variable_BuiltIn_Add("undefined", GetUndefined, nullptr, false);
    Variable_BuiltIn_Add("NaN", GetNaN, nullptr, false);
    Variable_BuiltIn_Add("infinity", GetInfinity, nullptr, false);
    Variable_BuiltIn_Add("room", GetRoom, SetRoom, true);
    Variable_BuiltIn_Add("room_first", GetRoomFirst, nullptr, false);
    Variable_BuiltIn_Add("room_last", GetRoomLast, nullptr, false);
    Variable_BuiltIn_Add("transition_kind", GetTransitionKind, SetTransitionKind, true);
    Variable_BuiltIn_Add("transition_steps", GetTransitionSteps, SetIgnored, true);
    Variable_BuiltIn_Add("score", GetScore, SetScore, true);
    Variable_BuiltIn_Add("lives", GetLives, SetLives, true);
    Variable_BuiltIn_Add("health", GetHealth, SetHealth, true);
    Variable_BuiltIn_Add("game_id", GetGameId, nullptr, false);
    Variable_BuiltIn_Add("game_display_name", GetDisplayName, nullptr, false);
    Variable_BuiltIn_Add("game_project_name", GetProjectName, nullptr, false);
    Variable_BuiltIn_Add("game_save_id", GetSaveId, nullptr, false);
    Variable_BuiltIn_Add("working_directory", GetWorkingDirectory, nullptr, false);
    Variable_BuiltIn_Add("temp_directory", GetTempDirectory, nullptr, false);
    Variable_BuiltIn_Add("cache_directory", GetCacheDirectory, nullptr, false);
    Variable_BuiltIn_Add("program_directory", GetProgramDirectory, nullptr, false);
    // Variable_BuiltIn_Add numbers variables in the order of the calls, so moving one of these
    // four calls, or adding an entry above them, renumbers the variables that follow.
    Variable_Global_RegisterRoomAndRest();
    Platform_RegisterOSVariables();
    Rollback_InitVariables();
    Wallpaper_RegisterVariables();
}
