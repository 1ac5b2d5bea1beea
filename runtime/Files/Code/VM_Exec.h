// Services of the bytecode interpreter that the rest of the runtime calls:
// its current frame and try handlers, the execution entry for functions held
// as bytecode, their locals, and calling a value as a function.
#pragma once
// Calling a value as a function (CallMethodValue) is a call service.
#include "Code/VM_ExecCall.h"

#include <cstdint>

class CCode;
class CObjectBase;
class CInstance;
struct RValue;
struct JSHandlerRecord;
// A built-in's function (as Code/Code_Function.h has it).
using BuiltinFunction = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// An interpreter frame (one per bytecode entry).
struct VMFrame;

// The frame now running, null when no bytecode runs.
VMFrame* VM_GetCurrentFrame();
// The head of the try-handler chain of the frame's innermost call record,
// null when the frame has no call record. A call record without its guard
// word stops the program.
JSHandlerRecord** VM_GetHandlerChain(VMFrame* frame);
// Fills a new handler record's interpreter registers: the value stack
// position (measured at the hook's arguments), the saved frame word, the
// stack offset and the context-stack depth minus one.
void VM_FillHandlerRecord(VMFrame* frame, JSHandlerRecord* record, const RValue* args);
// Gives the frame the self and other saved in a handler record.
void VM_SetFrameSelfOther(VMFrame* frame, CInstance* self, CInstance* other);
// Walks the frames from the current one outwards to the innermost try
// handler and resumes there: returns the resumption point, or null (the
// interpreter state as it was) when no frame has a handler.
void* VM_UnwindToTryHandler();

// The largest local count of the game's code (the size of a locals struct).
extern int32_t g_VMLocalsCount;
// Forgets the variable slots the interpreter looked up once by name (that of
// "length"): the next game's variable table gives its own.
void VM_ForgetCachedSlots();
// A new struct (class "Locals") for one call's local variables.
CObjectBase* VM_CreateLocals(int32_t count);
// Flags of a function's script record: bit 0 wants an arguments object, bit 1
// keeps its locals.
uint32_t VM_GetScriptFlags(const void* script);
// The script record's name.
const char* VM_GetScriptName(const void* script);
// The interpreter entry: runs a code object's bytecode to its end with self,
// other and the arguments (copied back afterwards, so assignments to them
// reach the caller), in the given locals or new ones; the value a return
// gives goes to the result when one is given.
class CCode;
void VM_RunCode(CCode* code, CInstance* self, CInstance* other, RValue* result, CObjectBase* locals, int32_t argc,
                RValue* args);
// The script execution entry: runs a function's bytecode (a script record).
void VM_ExecScript(const void* script, CInstance* self, CInstance* other, RValue* result, CObjectBase* locals,
                   int32_t argc, RValue* args, CObjectBase* arguments);

// "@@CopyStatic@@" for the code the frame runs: links its static struct to
// the static struct of the given script.
void VM_CopyStatic(VMFrame* frame, int32_t scriptId);

// Gives each interpreter frame's entry of the call-stack list its running
// code's name and the source line of its current instruction (error reports).
void VM_RefreshCallFrames();

// True when an active interpreter frame has a try handler for a script
// exception.
bool VM_HasInterpreterHandler();
// The same for the frames outside the current one.
bool VM_HasOuterInterpreterHandler();

// Breakpoints: up to 255 instruction addresses whose words are saved; the
// break word 0xffff0000 is written over each by VM_InsertBreakpoints (unless
// suspended) and the saved words put back by VM_RemoveBreakpoints.
void VM_AddBreakpoint(uint8_t* address, int32_t value, void* data);
void VM_RemoveBreakpoint(uint8_t* address);
void VM_ClearBreakpoints();
void VM_InsertBreakpoints();
void VM_RemoveBreakpoints();
// The word saved for a breakpoint's address; false when none is set there.
bool VM_BreakpointSavedWord(const uint8_t* address, uint32_t* word);
extern bool g_VMBreakpointsSuspended;
// The debugger's string table for the expression it runs (data type 7
// pushes index it), null otherwise.
extern const char* const* g_VMDebugStrings;
extern uint32_t g_VMDebugStringCount;
// The loop's debugging form: every word read from the code and dispatched
// through the handler table (set while a debug server is present).
void VM_SetDebugLoop(bool on);

// Stepping in the debugging loop. A step begun at the running instruction
// stops at the first instruction whose code or source line differs from it:
// kind 0 (into) at once, kind 1 (over) at the same or a smaller call depth,
// kind 2 (out) at the same or a smaller depth in other code. A stop request
// stops at the next instruction. A stop pauses the profiler and calls the
// stop hook (the debugger link's wait when none is set).
void VM_BeginStep(int32_t kind);
void VM_RequestStop();
// The step kind waiting to be met, -1 when none.
int32_t VM_StepKind();
// The one step request (the debugger's): where the step began, and whether
// a stop waits for the next instruction.
struct VMStepRequest {
    int32_t kind = -1;
    const CCode* code = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
    bool stopNext = false;
};
// Takes the request away (none waits while the debugger runs its own code,
// a watch) and gives it back.
VMStepRequest VM_SuspendStep();
void VM_ResumeStep(const VMStepRequest& request);
extern void (*g_VMStopHook)();

// An interpreter error: sets the failure flag and is raised as a runtime
// error, unless errors are silenced (a debugger evaluation). A silenced
// error, or a raise that returns, ends the frame.
void VM_Error(VMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Bounds the jumps bytecode may take from now on (branches taken, script
// calls, resumed try blocks; 0: no bound); the code that takes one more ends
// with an interpreter error. Returns the jumps the previous bound had left
// (0: none was set), for the caller to put back.
uint64_t VM_LimitJumps(uint64_t jumps);
// Bounds the bytecode that runs from now on by time and memory as well: it
// ends with an interpreter error once `seconds` of wall time have passed or
// the memory manager's bytes in use have grown by more than `bytes` since
// this call (0: no bound of that kind; both 0 lift the bounds). Looked at
// every few hundred jumps, so code that takes none is not stopped.
void VM_LimitRun(double seconds, int64_t bytes);

// The try hook's test of where it is called from: true when the frame's
// running instruction is a call by id, with two arguments, of the built-in
// `function`, and the handler it sets resumes at an instruction of the
// running code (the catch offset, or the finally offset when there is no
// catch). The load check follows a try block's handler only from such a call.
bool VM_CheckTryHook(VMFrame* frame, BuiltinFunction function, int32_t catchOffset, int32_t finallyOffset);

// The interpreter's start.
void VM_Init();
