// Calls from compiled code: the chain of call frames that error reports and
// debug_get_callstack read, and the makers compiled code uses for structs,
// method values and the static structs of constructors.
//
// What every compiled function does: on entry it links its ScriptCallFrame
// (previous = the head, its name, line 0) as the head, sets its locals to
// unset and its result to undefined; before each statement it stores the
// statement's line in its frame; on every exit, also by an exception, it
// releases its locals and puts the previous frame back as the head.
#pragma once
#include <cstddef>
#include <cstdint>

class CInstance;
class CObjectBase;
struct RValue;

using CompiledScriptFunction = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int32_t argc,
                                           RValue** args);

// One record per active compiled function, on that function's own stack.
struct ScriptCallFrame {
    ScriptCallFrame* m_pPrev;  // null at the outermost
    const char* m_pName;       // constant text
    int32_t m_line;            // negative: no line, reports show the name alone
};

// Script calls open at once (compiled functions, bytecode calls and entries
// of the interpreter together) are bounded, and each call that takes the C
// stack (a compiled function, an entry of the interpreter) needs room left on
// it: an endless recursion ends with a runtime error, before it takes the
// memory or overflows the C stack.
constexpr int32_t kScriptCallDepthLimit = 10000;
// Script calls now open.
extern int32_t g_ScriptCallDepth;
// The lowest address of this thread's C stack at which a script call may
// begin (what lies below is left to the error's report): UINTPTR_MAX until
// the thread's first call looks its stack up, 0 when it is not known.
extern __thread uintptr_t t_ScriptStackFloor;
// Looks the floor up when it is not known yet; whether `here` lies above it.
bool ScriptCall_StackRoomAt(uintptr_t here);
// Whether a script call that takes the C stack may begin now.
inline bool ScriptCall_Fits() {
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return g_ScriptCallDepth < kScriptCallDepthLimit && (here >= t_ScriptStackFloor || ScriptCall_StackRoomAt(here));
}
// The runtime error of a call of `name` that nests too deep.
void ScriptCall_TooDeepMessage(char* text, size_t size, const char* name);
// Raises that error for a compiled function; also while errors are silenced,
// the call does not begin (it throws the report then).
[[noreturn]] void ScriptCall_TooDeep(const char* name);

// The address of the compiled game's pointer to its innermost frame (the
// call-frame chain of its descriptor); null when no compiled game is described.
extern ScriptCallFrame** g_ppScriptCallFrames;
inline ScriptCallFrame* ScriptCallFrame_Head() { return g_ppScriptCallFrames ? *g_ppScriptCallFrames : nullptr; }

// The value becomes a new empty struct (its old contents released).
void RValue_NewStruct(RValue* value);
// The value becomes a new empty method object.
void VM_NewFunctionObject(RValue* value);
// The value becomes a method over a compiled function, bound to self when
// given. A function that is a script's entry takes the script's static struct
// and, for a constructor, the constructor flag.
RValue* VM_MakeMethod(RValue* value, CompiledScriptFunction function, CObjectBase* self);
// The static struct of a script (id 100000 + index), made on first use;
// null for an id below 100000 or one that names no script. Cached by id.
CObjectBase* Script_GetStatic(int32_t id);
// Forgets the cached static structs (the script table was emptied) and
// starts a new statics generation.
void Script_ForgetStatics();
// Counts the script tables: compiled constructors make their static methods
// once per generation (0 is never current).
extern uint32_t g_ScriptStaticsGeneration;

// The static struct of the code the interpreter's current frame runs, or null.
CObjectBase* VM_GetCurrentStatic();
// The self of the interpreter frame that runs, or null outside interpreted code.
CInstance* VM_GetCurrentSelf();

// debug_get_callstack([maximum depth]): the frames from the innermost
// outward as "name" or "name:line", then the number 0.
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
