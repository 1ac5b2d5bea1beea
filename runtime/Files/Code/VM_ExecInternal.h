// The interpreter's own state, shared by its files: the frame, the call
// record a bytecode call leaves on the value stack, the process-wide
// registers and the handlers.
#pragma once
#include "Base/Code_Value.h"
#include "Code/VMBuffer.h"
#include "Code/VM_ExecCompiled.h"

#include <cstdint>
#include <vector>

class CCode;
class CInstance;
class CObjectBase;
struct JSHandlerRecord;
class Script_Class;

// The value stack grows downward inside its block; an item takes the slot
// size of its type.
struct VMFrame {
    uint8_t* m_block = nullptr;  // what to give back: a pool block or a grown block
    uint8_t* m_stack = nullptr;  // usable start
    int32_t m_stackLength = 0;   // block bytes
    // 1: the locals belong to someone else; 0: the running call made them;
    // kVMLocalsOnUse: the running call makes them when first needed.
    int32_t m_localsBorrowed = 1;
    CObjectBase* m_locals = nullptr;
    CInstance* m_self = nullptr;
    CInstance* m_other = nullptr;
    CCode* m_code = nullptr;
    RValue* m_argBase = nullptr;
    int32_t m_argCount = 0;
    const uint8_t* m_bytes = nullptr;
    uint8_t* m_stackBase = nullptr;  // the innermost call record, null in the outermost code
    VMBuffer* m_buffer = nullptr;
    int32_t m_callWord = 0;
    const char* m_name = nullptr;
    VMBuffer* m_debug = nullptr;
    const char* m_source = nullptr;
    int32_t m_ip = 0;         // byte offset of the next instruction
    int32_t m_nextIndex = 0;  // its handler index
    int32_t m_current = 0;    // byte offset of the running instruction
    int32_t m_depth = 0;      // open calls inside this frame
    int32_t m_size = 0;
    VMHandler* m_handlers = nullptr;
    int32_t* m_offsetMap = nullptr;
    const VMStep* m_steps = nullptr;
    VMFrame* m_previous = nullptr;
    // Set by a handler that moved execution elsewhere: kVMJumpIndex for
    // another instruction of the same code (a branch), kVMJumpReload when
    // the loop must take everything again from the frame (a call, a return,
    // a resumed try, the end, a grown stack). Otherwise the loop goes on to
    // the next step.
    uint8_t m_jump = 0;
    // Set when a throw moved execution to a try handler: the loop resumes with this top.
    uint8_t* m_resumeTop = nullptr;
    bool m_resumeWithValue = false;  // the catch finds the thrown value on top
    // The entry's own call record (the outermost).
    uint8_t* m_entryRecord = nullptr;
    // Set by return and exit at depth 0: the loop stops.
    bool m_done = false;
    // Set when an interpreter error that did not unwind ended the frame.
    bool m_failed = false;
    // This frame's entry of the call-stack list that error reports walk: the
    // running code's name, its line filled in when a report is made.
    ScriptCallFrame m_callFrame{nullptr, nullptr, -1};
    // The value a return at depth 0 gave, or the top of what the outermost
    // code left when it ended otherwise; set says there is one.
    RValue m_result{.v64 = 0, .flags = 0, .kind = KIND_UNDEFINED};
    bool m_hasResult = false;
    // Cells of the running call's locals by slot (cells keep their address
    // while their object lives); emptied whenever the locals change.
    struct LocalCell {
        int32_t slot;
        RValue* cell;
    };
    static constexpr int32_t kLocalCacheSize = 16;
    CObjectBase* m_cacheLocals = nullptr;
    LocalCell m_localCache[kLocalCacheSize] = {};
};

constexpr int32_t kVMLocalsOnUse = 2;
// The running call's locals, made now when the call makes them on first use.
CObjectBase* VM_MakeLocals(VMFrame* frame);
inline CObjectBase* VM_Locals(VMFrame* frame) {
    return frame->m_locals || frame->m_localsBorrowed != kVMLocalsOnUse ? frame->m_locals : VM_MakeLocals(frame);
}
// The cell of a local variable, created when asked (null without locals).
RValue* VM_LocalCellMiss(VMFrame* frame, int32_t slot, bool create);
// The cache entry of a slot: a multiplicative hash spreads slots that differ
// by a power of two.
inline int32_t VM_LocalCacheEntry(int32_t slot) {
    return static_cast<int32_t>((static_cast<uint32_t>(slot) * 0x9E3779B1u) >> 28);
}
inline RValue* VM_LocalCell(VMFrame* frame, int32_t slot, bool create) {
    const VMFrame::LocalCell& e = frame->m_localCache[VM_LocalCacheEntry(slot)];
    if (frame->m_cacheLocals == frame->m_locals && e.slot == slot && frame->m_locals) [[likely]]
        return e.cell;
    return VM_LocalCellMiss(frame, slot, create);
}
// Forgets the cached cells (the locals object changed or may be reused).
inline void VM_ForgetLocalCells(VMFrame* frame) { frame->m_cacheLocals = nullptr; }

constexpr uint8_t kVMJumpIndex = 1, kVMJumpReload = 2;
// Moves execution to the instruction of the same code at a byte offset with its index.
inline void VM_Jump(VMFrame* frame, int32_t ip, int32_t index) {
    frame->m_ip = ip;
    frame->m_nextIndex = index;
    frame->m_jump |= kVMJumpIndex;
}

constexpr uint32_t kVMRecordMarker = 0xAABBCCDDu;
// The word a breakpoint writes over an instruction.
constexpr uint32_t kVMBreakWord = 0xFFFF0000u;

// What a bytecode call leaves on the value stack below argument 0.
struct VMCallRecord {
    uint32_t m_marker;
    int32_t m_ip;
    int32_t m_callWord;
    int32_t m_argCount;
    int32_t m_stackBasePos;  // block end - the caller's stack base, -1 none
    int32_t m_localsBorrowed;
    int32_t m_argBasePos;  // block end - the caller's argument base
    int32_t m_nextIndex;
    CInstance* m_self;
    CInstance* m_other;
    CCode* m_code;
    VMBuffer* m_buffer;
    VMBuffer* m_debug;
    const char* m_source;
    const char* m_name;
    JSHandlerRecord* m_handlers;  // the call's try handlers, innermost first
    CObjectBase* m_locals;
    CObjectBase* m_prototype;  // of self at the call (constructors)
    int64_t m_ownerStamp;
    CObjectBase* m_calleeLocals;  // freed at return when the call made them
    int32_t m_profiled;           // the call pushed a profiler entry
    int32_t m_padding[3];
};
static_assert(sizeof(VMCallRecord) % 16 == 0, "call records keep values 16-byte aligned");

// Process-wide registers (the running call's arguments are the script
// argument globals, g_pScriptArguments and g_ScriptArgumentCount).
struct VMRegisters {
    VMFrame* frame = nullptr;
    CObjectBase* arrayOwner = nullptr;
    CObjectBase* savedArrayOwner = nullptr;
    bool lenientTargets = false;
    bool trace = false;
    bool debugLoop = false;  // the loop reads words from the code (a debug server is present)
    int32_t lengthSlot = -1;
    // The collector's context depth where the latest built-in call began.
    int32_t callContextDepth = 0;
    // Breakpoint words may stand in the code (inserted and not all put back):
    // the runs then go through their handlers, which look for them.
    bool breakWords = false;
    // Jumps bytecode may still take (VM_LimitJumps); it never runs out unset.
    uint64_t jumpsLeft = UINT64_MAX;
};
extern VMRegisters g_VM;

// Room every handler may count on below the value-stack top.
constexpr int32_t kVMStackReserve = 1024;
constexpr int32_t kVMStackGrowth = 16384;

// The value-stack top, with the block grown first when fewer than reserve + need
// bytes remain below it.
uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t need = 0);
// Switches a constructor's self to the code's prototype (a code object with
// CODE_FLAG_CONSTRUCTOR); the return puts the saved one back.
void VM_EnterConstructor(CInstance* self, CCode* code);
// A debugger stop: the profiler pauses and the stop hook (or the debugger
// link's wait) runs.
void VM_Stop();
// A breakpoint's condition block, false when it has none.
bool VM_BreakpointCondition(const uint8_t* address, const uint8_t** condition, int32_t* size);
// The static struct of a code object (its script's, made on first use).
CObjectBase* VM_GetCodeStatic(CCode* code);
// Starts a bytecode script on the frame: the arguments lie at args; returns the new top.
uint8_t* VM_CallScript(Script_Class* script, int32_t argc, uint8_t* args, VMFrame* frame, CObjectBase* locals);
// The item types on the value stack under the operands of the instruction at
// offset (the code's length: at its end), walked from the level's entry, from the bottom up: raw numbers as
// 4-byte ints, kVMEnvItem for a with block's record; false when the walk of
// the code does not reach it.
constexpr uint8_t kVMEnvItem = VM_DELETE;
bool VM_StackShape(const uint8_t* code, int32_t length, uint32_t entry, int32_t offset, std::vector<uint8_t>* items);
// Releases what the running level leaves on the value stack from sp up when
// its code ends or returns (damaged code's leftovers), as the walk of the
// code finds them under the running instruction's operands. With top, the
// item on top moves into it instead when it is a value or a text (true); a
// bare number, whose type the walk does not keep, is released like the rest.
bool VM_ReleaseLeftovers(VMFrame* frame, uint8_t* sp, RValue* top = nullptr);
// True when the pushenv after the instructions at pushAt and convAt takes a
// target value below its own: the two make the constant -9 a value.
bool VM_EnvTakesHolder(const uint8_t* code, int32_t pushAt, int32_t convAt);
// Where the items of the running call level begin: its call record.
inline uint8_t* VM_LevelBase(const VMFrame* frame) {
    return frame->m_depth > 0 ? frame->m_stackBase : frame->m_entryRecord;
}
// Raises the interpreter's error for a call of `name` past the bound on
// script calls open at once (or the C stack's room for them).
void VM_CallTooDeep(VMFrame* frame, const char* name);
// Raises the interpreter's error for damaged code whose instruction would
// reach past the running level's items.
void VM_StackRanOut(VMFrame* frame);
// Counts a jump (a branch taken, a script call, a resumed try) against the
// jump limit (VM_LimitJumps); false once the limit is spent, after the
// interpreter's error that ends the frame.
// While a run is bounded by time or memory the jumps are handed out in
// chunks: a count of 1 then means the chunk is spent, and VM_RefillJumps
// looks at the bounds and hands out the next one (false when the jumps or a
// bound are spent: the count stays at 1).
bool VM_RefillJumps();
bool VM_JumpLimitReached(VMFrame* frame);
inline bool VM_CountJump(VMFrame* frame) {
    if (--g_VM.jumpsLeft != 0) [[likely]]
        return true;
    return VM_JumpLimitReached(frame);
}
// After a runtime error: releases the values and texts the code pushed below
// the failing instruction's operands, in the innermost call level and the
// levels around it (levels in all), those that lie below limit.
void VM_ReleaseStackItems(VMFrame* frame, int32_t levels, const uint8_t* limit);
// Calls a compiled script function with the n arguments at sp (released after
// the call, also when an error leaves it); returns the new top with the result.
uint8_t* VM_CallCompiledScript(RValue& (*function)(CInstance*, CInstance*, RValue&, int32_t, RValue**), int32_t n,
                               uint8_t* sp, VMFrame* frame);
// Returns from the innermost call record: the value (len bytes at sp) goes to the
// caller's deepest argument slot; returns the caller's new top.
uint8_t* VM_ReturnFromCall(VMFrame* frame, const uint8_t* value, uint32_t len);
// Moves execution to the catch of the innermost try handler of this frame.
bool VM_ResumeAtHandler(VMFrame* frame);

// A new text holding a's text followed by b's (the add of two texts).
RefString* VM_JoinTexts(const RefString* a, const RefString* b);
// The text conv gives a real ("%g"), in a new record.
RefString* VM_RealText(double r);

// Stack items.
template <typename T>
inline T VM_Read(const uint8_t* p) {
    T v;
    __builtin_memcpy(&v, p, sizeof(T));
    return v;
}
template <typename T>
inline void VM_Write(uint8_t* p, T v) {
    __builtin_memcpy(p, &v, sizeof(T));
}
// Takes the item of a type at sp as a value (a string item's reference moves into it);
// returns the item size.
uint32_t VM_TakeItem(uint32_t type, const uint8_t* sp, RValue* out);
// Pushes a value as a variable item (the value's reference moves onto the stack).
inline uint8_t* VM_PushValue(uint8_t* sp, const RValue& value) {
    sp -= 16;
    __builtin_memcpy(sp, &value, 16);
    return sp;
}

// The handler table and the fast paths the conversion installs.
extern VMHandler g_VMHandlers[32];
uint8_t* VM_PopLocalFast(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushLocalFast(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushDoubleFast(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushArgumentFast(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
// The number of a numbered argument's variable slot (argument0: 0), -1 for
// any other slot.
int32_t VM_ArgumentNumber(int32_t slot);
uint8_t* VM_ConvIntToVariable(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_CallBuiltinFast(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_CallScriptFast(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoCall(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
// Decodes the operands of the fused runs among the steps once, for the loop
// to run them inline (their kinds and operands; see VMStep).
void VM_DecodeRuns(VMStep* steps, int32_t count, const uint8_t* bytes, int32_t size, const int32_t* offsetMap);
// The converted form's inner loop from the frame's next index; returns when
// the loop must take everything again from the frame or the value stack left
// its bounds.
uint8_t* VM_RunSteps(VMFrame* frame, uint8_t* sp);
// The fused handler for the run of four instructions starting at `at`
// (instruction `index` of `count`, `left` bytes to the code's end), or null.
VMHandler VM_ChooseFused(const VMHandler* handlers, int32_t index, int32_t count, const uint8_t* at, int32_t left);

// The dynamic modes of the operator instructions and the script-object
// comparison kinds (7 to 15).
enum class VMDynamicOp { Add, NumericAdd, Sub, Mul, Div, Mod, And, Or, Xor, Shl, Shr };
uint8_t* VM_DynamicBinary(VMDynamicOp op, uint32_t word, uint8_t* sp, VMFrame* frame);
uint8_t* VM_DynamicUnary(bool neg, uint32_t word, uint8_t* sp, VMFrame* frame);
uint8_t* VM_DynamicConv(uint32_t word, uint8_t* sp, VMFrame* frame);
uint8_t* VM_ScriptCompare(uint32_t kind, uint32_t word, uint8_t* sp, VMFrame* frame);

// Handler groups, by file.
uint8_t* VM_Push(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushLocal(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushGlobal(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushBuiltin(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushI(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_Pop(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PopNull(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoDup(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoConv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoMul(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoDiv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoRem(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoMod(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoAdd(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoSub(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoAnd(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoOr(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoXor(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoNeg(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoNot(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoShl(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoShr(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoSet(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoBranch(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoBranchTrue(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoBranchFalse(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PushEnv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_PopEnv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoRet(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_DoExit(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
// The step past the last instruction: the code ends, or its call returns 0.
uint8_t* VM_EndOfCode(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
