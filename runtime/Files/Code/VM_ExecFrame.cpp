// The interpreter's frames: the entry that runs a piece of bytecode, the run
// loop, script calls and their records on the value stack, return and exit,
// the value stack's growth, try handlers inside bytecode, and breakpoints.
//   ---- Registers and small services
//   ---- The value stack
//   ---- Calls and returns
//   ---- Try handlers
//   ---- The run loop and the entry
//   ---- Breakpoints
#include "Code/VM_Exec.h"
#include "Code/VM_ExecInternal.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainCodeObject.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecCallRecord.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecGC.h"
#include "Code/VM_Listing.h"
#include "Code/VM_StackBlockPool.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Instance/ScriptObjectInternal.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Run_Options.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

// ---------------------------------------------------------------------------
// Registers and small services

VMRegisters g_VM;
int32_t g_VMLocalsCount = 2;

VMFrame* VM_GetCurrentFrame() { return g_VM.frame; }

CObjectBase* VM_CreateLocals(int32_t count) {
    CObjectBase* locals = CObjectBase::Alloc(count, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    locals->m_class = "Locals";
    return locals;
}

namespace {
CCode* CodeOf(const void* script) { return script ? static_cast<const Script_Class*>(script)->GetCode() : nullptr; }

void FreeLocals(CObjectBase* locals) {
    GC_RemoveFromGenerations(locals);
    GC_FreeObject(locals, 0);
}

inline uint8_t* StackEnd(const VMFrame* frame) { return frame->m_stack + frame->m_stackLength; }

inline VMCallRecord* CurrentRecord(VMFrame* frame) {
    return reinterpret_cast<VMCallRecord*>(frame->m_depth > 0 ? frame->m_stackBase : frame->m_entryRecord);
}

// A record without its marker is damaged bytecode: the game ends cleanly.
[[gnu::cold, noreturn]] void RecordDamaged(VMFrame* frame) {
    char text[512];
    std::snprintf(text, sizeof text, "Damaged bytecode in %s: a call record lost its marker",
                  frame->m_name ? frame->m_name : "<unknown>");
    RuntimeError_Raise(text, true, true);
    throw QBZKCException(text, frame->m_name ? frame->m_name : "", 0);
}
inline void CheckRecord(VMFrame* frame, const VMCallRecord* record) {
    if (!record || record->m_marker != kVMRecordMarker) [[unlikely]]
        RecordDamaged(frame);
}
}  // namespace

uint32_t VM_GetScriptFlags(const void* script) {
    CCode* code = CodeOf(script);
    return code ? code->m_flags & 7u : 0;
}

const char* VM_GetScriptName(const void* script) {
    return script ? static_cast<const Script_Class*>(script)->m_pName : nullptr;
}

void VM_CopyStatic(VMFrame* frame, int32_t scriptId) {
    if (!frame || !frame->m_code) return;
    // A script id, or, below the ids, a script's index in the table.
    Script_Class* source =
        Script_GetByIndex(scriptId >= FUNCTION_ID_SCRIPT_BASE ? scriptId - FUNCTION_ID_SCRIPT_BASE : scriptId);
    CObjectBase* statics = VM_GetCodeStatic(frame->m_code);
    // Only a static struct the other script already has: none is made for it.
    CObjectBase* parent = source ? source->m_pStatic : nullptr;
    if (!parent || !statics || statics == parent) return;
    statics->m_prototype = parent;
    GC_WriteBarrier(statics, parent);
}

void VM_Error(VMFrame* frame, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_EvaluationFailed = 1;
    if (!g_SilentErrors) RuntimeError_Raise(text, true, false);  // silent: a debugger evaluation
    // Silenced, or shown without unwinding (a game without variable names):
    // the frame ends here, as the handler's stack is not what the next
    // instruction expects.
    if (frame) {
        frame->m_ip = frame->m_size;
        frame->m_done = true;
        frame->m_failed = true;
        frame->m_jump |= kVMJumpReload;
    }
}

void VM_CallTooDeep(VMFrame* frame, const char* name) {
    char text[512];
    ScriptCall_TooDeepMessage(text, sizeof text, name);
    VM_Error(frame, "%s", text);
}

void VM_StackRanOut(VMFrame* frame) {
    VM_Error(frame, "Damaged bytecode in %s: the value stack ran out at offset %d",
             frame->m_name ? frame->m_name : "<unknown>", frame->m_current);
}

namespace {

// The bounds of VM_LimitRun. While one is set, the jump count holds at most
// a chunk and the rest of the jumps waits in the reserve.
constexpr uint64_t kJumpChunk = 256;
struct RunBounds {
    bool bounded = false;
    uint64_t reserve = 0;
    std::chrono::steady_clock::time_point deadline{};
    bool timed = false;
    int64_t bytesAtStart = 0;
    int64_t bytes = 0;
    const char* spent = nullptr;  // why the run was stopped, when a bound was spent
};
RunBounds s_bounds;

uint64_t JumpsLeft() {
    if (g_VM.jumpsLeft == UINT64_MAX) return UINT64_MAX;
    const uint64_t left = g_VM.jumpsLeft + s_bounds.reserve;
    return left < g_VM.jumpsLeft ? UINT64_MAX : left;
}

void SplitJumps(uint64_t left) {
    if (!s_bounds.bounded || left <= kJumpChunk) {
        g_VM.jumpsLeft = left;
        s_bounds.reserve = 0;
    } else {
        g_VM.jumpsLeft = kJumpChunk;
        s_bounds.reserve = left - kJumpChunk;
    }
}

}  // namespace

uint64_t VM_LimitJumps(uint64_t jumps) {
    const uint64_t left = JumpsLeft();
    s_bounds.spent = nullptr;
    SplitJumps(jumps == 0 ? UINT64_MAX : jumps);
    return left == UINT64_MAX ? 0 : left;
}

void VM_LimitRun(double seconds, int64_t bytes) {
    const uint64_t left = JumpsLeft();
    s_bounds.timed = seconds > 0;
    if (s_bounds.timed)
        s_bounds.deadline = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(seconds));
    s_bounds.bytes = bytes > 0 ? bytes : 0;
    s_bounds.bytesAtStart = s_bounds.bytes > 0 ? MemoryManager::GetStats().bytesInUse : 0;
    s_bounds.bounded = s_bounds.timed || s_bounds.bytes > 0;
    s_bounds.spent = nullptr;
    SplitJumps(left);
}

bool VM_RefillJumps() {
    if (s_bounds.reserve == 0) return false;
    if (s_bounds.timed && std::chrono::steady_clock::now() >= s_bounds.deadline)
        s_bounds.spent = "time";
    else if (s_bounds.bytes > 0 && MemoryManager::GetStats().bytesInUse - s_bounds.bytesAtStart > s_bounds.bytes)
        s_bounds.spent = "memory";
    if (s_bounds.spent != nullptr) {
        s_bounds.reserve = 0;
        return false;
    }
    const uint64_t chunk = s_bounds.reserve < kJumpChunk ? s_bounds.reserve : kJumpChunk;
    s_bounds.reserve -= chunk;
    g_VM.jumpsLeft = 1 + chunk;
    return true;
}

bool VM_JumpLimitReached(VMFrame* frame) {
    g_VM.jumpsLeft = 1;
    if (VM_RefillJumps()) {
        --g_VM.jumpsLeft;  // the jump that reached the chunk's end
        return true;
    }
    // Spent for good: every later jump fails too, until the limit is set again.
    VM_Error(frame, "Stopped %s: the code went on past its limit of %s",
             frame && frame->m_name ? frame->m_name : "<unknown>", s_bounds.spent != nullptr ? s_bounds.spent : "jumps");
    return false;
}

// Script call tracing: the -trace option or the options key "Trace".
void VM_Init() { g_VM.trace = g_TraceSwitch || g_RunnerOptions.trace; }

// ---------------------------------------------------------------------------
// The value stack

uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t need) {
    if (sp - frame->m_stack >= kVMStackReserve + need) return sp;
    const int32_t growth = kVMStackGrowth * ((need + kVMStackGrowth) / kVMStackGrowth);
    const int32_t length = frame->m_stackLength + growth;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(length), __FILE__, __LINE__, true));
    std::memcpy(block + growth, frame->m_stack, static_cast<size_t>(frame->m_stackLength));
    const ptrdiff_t moved = (block + growth) - frame->m_stack;
    VM_StackBlockPool_Give(frame->m_block);
    frame->m_block = block;
    frame->m_stack = block;
    frame->m_stackLength = length;
    if (frame->m_stackBase) frame->m_stackBase += moved;
    frame->m_entryRecord += moved;
    if (frame->m_argBase) frame->m_argBase = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(frame->m_argBase) + moved);
    if (g_VM.frame == frame && g_pScriptArguments)
        g_pScriptArguments = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(g_pScriptArguments) + moved);
    // The run loop keeps the stack's bounds: it reads them again.
    frame->m_jump |= kVMJumpReload;
    return sp + moved;
}

uint32_t VM_TakeItem(uint32_t type, const uint8_t* sp, RValue* out) {
    out->flags = 0;
    switch (type) {
    case VM_DOUBLE: out->val = VM_Read<double>(sp); out->kind = KIND_NUMBER; return 8;
    case VM_FLOAT: out->val = VM_Read<float>(sp); out->kind = KIND_NUMBER; return 4;
    case VM_INT: out->val = VM_Read<int32_t>(sp); out->kind = KIND_NUMBER; return 4;
    case VM_LONG: out->v64 = VM_Read<int64_t>(sp); out->kind = KIND_INT64; return 8;
    case VM_BOOL: out->val = VM_Read<int32_t>(sp) != 0 ? 1.0 : 0.0; out->kind = KIND_BOOL; return 4;
    case VM_VARIABLE: std::memcpy(out, sp, 16); return 16;
    case VM_STRING:
    case VM_DEBUGSTRING: {
        RefString* text = VM_Read<RefString*>(sp);
        if (text) {
            out->pRefString = text;
            out->kind = KIND_STRING;
        } else {
            RValue_InitString(out, "");
        }
        return 8;
    }
    default: RValue_SetUndefined(out); return 0;
    }
}

// ---------------------------------------------------------------------------
// Calls and returns

CObjectBase* VM_MakeLocals(VMFrame* frame) {
    CCode* code = frame->m_code;
    frame->m_locals = VM_CreateLocals(code && code->m_locals > 0 ? code->m_locals : g_VMLocalsCount);
    frame->m_localsBorrowed = 0;
    CurrentRecord(frame)->m_calleeLocals = frame->m_locals;
    VM_ForgetLocalCells(frame);
    return frame->m_locals;
}

uint8_t* VM_CallScript(Script_Class* script, int32_t argc, uint8_t* args, VMFrame* frame, CObjectBase* locals) {
    const bool tooDeep = g_ScriptCallDepth >= kScriptCallDepthLimit;
    if (!script || (g_VM.jumpsLeft == 1 && !VM_RefillJumps()) || tooDeep) [[unlikely]] {
        // No call: its arguments go before the error is raised (a raise that
        // unwinds leaves them to no one).
        for (int32_t i = 0; i < argc; ++i) {
            RValue_Free(reinterpret_cast<RValue*>(args) + i);
            RValue_SetUndefined(reinterpret_cast<RValue*>(args) + i);
        }
        if (!script) VM_Error(frame, "call to non-existent script\n");
        else if (tooDeep) VM_CallTooDeep(frame, script->m_pName);
        else VM_CountJump(frame);
        return args;
    }
    VM_CountJump(frame);
    CCode* code = script->GetCode();
    // A script of the compiled game called from bytecode.
    if (!code && script->m_pCompiled && script->m_pCompiled->m_script)
        return VM_CallCompiledScript(script->m_pCompiled->m_script, argc, args, frame);
    if (!code || !code->m_pBytecode) {
        RValue undefined;
        RValue_SetUndefined(&undefined);
        return VM_PushValue(args, undefined);
    }
    if (g_VM.trace) LogConsole.Output("script call = %s\n", script->m_pName ? script->m_pName : "");
    VMBuffer* buffer = code->m_pBytecode;
    // A child function starts at its place in the bytes it shares with its
    // parent (the load check walked it from there).
    if (!buffer->m_handlers) buffer->Convert();
    const int32_t entryIndex = buffer->m_entry < buffer->m_length ? buffer->m_offsetMap[buffer->m_entry / 4] : -1;
    if (entryIndex < 0 && buffer->m_entry != 0) {
        for (int32_t i = 0; i < argc; ++i) {
            RValue_Free(reinterpret_cast<RValue*>(args) + i);
            RValue_SetUndefined(reinterpret_cast<RValue*>(args) + i);
        }
        VM_Error(frame, "call to %s, which starts outside its code\n", code->m_name ? code->m_name : "");
        return args;
    }
    const int32_t declared = code->m_argCount;
    const int32_t padding = declared > argc ? declared - argc : 0;
    // Room for the padding and the record, beyond the reserve, before writing either.
    const int32_t need = padding * 16 + static_cast<int32_t>(sizeof(VMCallRecord));
    if (args - frame->m_stack < kVMStackReserve + need) args = VM_EnsureStack(args, frame, need);
    if (padding > 0) {
        uint8_t* moved = args - padding * 16;
        std::memmove(moved, args, static_cast<size_t>(argc) * 16);
        for (int32_t i = argc; i < declared; ++i) RValue_SetUndefined(reinterpret_cast<RValue*>(moved) + i);
        args = moved;
        argc = declared;
    }
    CObjectBase* prototype = nullptr;
    if ((code->m_flags & CODE_FLAG_CONSTRUCTOR) && frame->m_self)
        prototype = ScriptObjectDetail::AsObject(frame->m_self)->m_prototype;
    VMCallRecord* record = VM_OpenCall(frame, code, buffer, entryIndex, args, argc, prototype);
    if (code->m_flags & CODE_FLAG_CONSTRUCTOR) VM_EnterConstructor(frame->m_self, code);
    record->m_handlers = nullptr;
    record->m_calleeLocals = nullptr;
    record->m_profiled = 0;
    frame->m_jump |= kVMJumpReload;
    if (code->m_flags & 4u) {
        frame->m_locals = nullptr;
        frame->m_localsBorrowed = 1;
    } else if (locals) {
        frame->m_locals = locals;
        frame->m_localsBorrowed = 1;
    } else {
        // Made when the call first needs them: many calls use none.
        frame->m_locals = nullptr;
        frame->m_localsBorrowed = kVMLocalsOnUse;
    }
    // The caller's cached cells stay: they are tagged with the caller's
    // locals, and a call without locals of its own never touches them.
    if (frame->m_locals) VM_ForgetLocalCells(frame);
    if (g_ProfilerActive) {
        Profiler::Push(1, static_cast<uint32_t>(code->m_index));
        record->m_profiled = 1;
    }
    return reinterpret_cast<uint8_t*>(record);
}

void VM_EnterConstructor(CInstance* self, CCode* code) {
    // While a constructor runs, its self's prototype is the code's function object.
    if (!self || !(code->m_flags & CODE_FLAG_CONSTRUCTOR) || ScriptObjectDetail::AsObject(self) == g_pGlobal) return;
    CObjectBase* function = CCode::GetMethodObject(code);
    if (!function) return;
    CObjectBase::SetPrototype(ScriptObjectDetail::AsObject(self), function);
    GC_WriteBarrier(ScriptObjectDetail::AsObject(self), function);
    CObjectBase::SetConstructorName(function, code->m_name);
}

uint8_t* VM_ReturnFromCall(VMFrame* frame, const uint8_t* value, uint32_t len) {
    auto* record = reinterpret_cast<VMCallRecord*>(frame->m_stackBase);
    CheckRecord(frame, record);
    // Every caller returns a whole value: its copies take no library call,
    // field by field (the value was just written so).
    const auto copy = [len](uint8_t* to, const uint8_t* from) {
        if (len == 16) RValue_CopyBits(reinterpret_cast<RValue*>(to), reinterpret_cast<const RValue*>(from));
        else std::memcpy(to, from, len);
    };
    uint8_t saved[16];
    copy(saved, value);
    // The callee's arguments and try handlers go.
    for (int32_t i = 0; i < frame->m_argCount; ++i) RValue_Free(&frame->m_argBase[i]);
    for (JSHandlerRecord* handler = record->m_handlers; handler;) {
        JSHandlerRecord* previous = handler->m_previous;
        MM_FREE(handler);
        handler = previous;
    }
    if (record->m_calleeLocals && !(frame->m_code && (frame->m_code->m_flags & 2u)) && frame->m_localsBorrowed == 0)
        FreeLocals(record->m_calleeLocals);
    if (record->m_profiled) Profiler::Pop();
    // A constructor's self gets its own prototype back.
    if (frame->m_code && (frame->m_code->m_flags & CODE_FLAG_CONSTRUCTOR) && frame->m_self &&
        ScriptObjectDetail::AsObject(frame->m_self) != g_pGlobal) {
        CObjectBase::SetPrototype(ScriptObjectDetail::AsObject(frame->m_self), record->m_prototype);
        if (record->m_prototype) GC_WriteBarrier(ScriptObjectDetail::AsObject(frame->m_self), record->m_prototype);
    }
    uint8_t* slotEnd = reinterpret_cast<uint8_t*>(frame->m_argBase) + 16 * frame->m_argCount;
    // Locals the call made are gone: a later object at their address must
    // not meet their cells.
    if (record->m_calleeLocals) VM_ForgetLocalCells(frame);
    VM_CloseCall(frame, record);
    frame->m_jump |= kVMJumpReload;
    uint8_t* top = slotEnd - len;
    copy(top, saved);
    return top;
}

namespace {
// Return and exit at depth 0 end the code.
uint8_t* EndCode(uint8_t* sp, VMFrame* frame) {
    frame->m_ip = frame->m_size;
    frame->m_done = true;
    frame->m_jump |= kVMJumpReload;
    return sp;
}

// Code that runs off its end returns the real 0.
uint8_t* ReturnZero(VMFrame* frame) {
    RValue zero;
    zero.val = 0.0;
    zero.flags = 0;
    zero.kind = KIND_NUMBER;
    return VM_ReturnFromCall(frame, reinterpret_cast<const uint8_t*>(&zero), 16);
}

// The outermost code ends without a return: the value on top of what it
// leaves (when that is a value) is its result, the rest goes.
void TakeTopAsResult(VMFrame* frame, uint8_t* sp) {
    RValue top;
    if (!VM_ReleaseLeftovers(frame, sp, &top)) return;
    RValue_Free(&frame->m_result);
    frame->m_result = top;
    frame->m_hasResult = true;
}
}  // namespace

uint8_t* VM_EndOfCode(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    if (frame->m_done) return EndCode(sp, frame);
    if (frame->m_depth == 0) {
        TakeTopAsResult(frame, sp);
        return EndCode(sp, frame);
    }
    VM_ReleaseLeftovers(frame, sp);
    return ReturnZero(frame);
}

uint8_t* VM_DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    uint32_t type = VMWord::Type1(word);
    if (type == VM_SHORT) {
        sp -= 16;
        RValue_SetUndefined(reinterpret_cast<RValue*>(sp));
        type = VM_VARIABLE;
    }
    if (frame->m_depth == 0) {
        RValue_Free(&frame->m_result);
        sp += VM_TakeItem(type, sp, &frame->m_result);
        frame->m_hasResult = true;
        VM_ReleaseLeftovers(frame, sp);
        return EndCode(sp, frame);
    }
    // A call's result is always a whole value: the caller's code reads one.
    RValue value;
    uint8_t* const rest =
        sp + (type == VM_VARIABLE ? (RValue_CopyBits(&value, reinterpret_cast<const RValue*>(sp)), 16u)
                                  : VM_TakeItem(type, sp, &value));
    if (rest < VM_LevelBase(frame)) VM_ReleaseLeftovers(frame, rest);
    return VM_ReturnFromCall(frame, reinterpret_cast<const uint8_t*>(&value), 16);
}

uint8_t* VM_DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    if (frame->m_depth == 0) {
        TakeTopAsResult(frame, sp);
        return EndCode(sp, frame);
    }
    VM_ReleaseLeftovers(frame, sp);
    RValue undefined;
    RValue_SetUndefined(&undefined);
    return VM_ReturnFromCall(frame, reinterpret_cast<const uint8_t*>(&undefined), 16);
}

// ---------------------------------------------------------------------------
// Try handlers

JSHandlerRecord** VM_GetHandlerChain(VMFrame* frame) {
    VMCallRecord* record = CurrentRecord(frame);
    CheckRecord(frame, record);
    return &record->m_handlers;
}

// The hook takes its two offsets as arguments: the stack as the try found it
// lies above them.
void VM_FillHandlerRecord(VMFrame* frame, JSHandlerRecord* record, const RValue* args) {
    record->m_stackPosition = static_cast<int32_t>(StackEnd(frame) - reinterpret_cast<const uint8_t*>(args + 2));
    record->m_savedFrameWord = frame->m_callWord;
    record->m_savedStackOffset = frame->m_depth;
    // The depth outside the hook's own call.
    record->m_contextDepth = g_VM.callContextDepth;
}

void VM_SetFrameSelfOther(VMFrame* frame, CInstance* self, CInstance* other) {
    frame->m_self = self;
    frame->m_other = other;
}

namespace {
// The innermost record of this frame that holds a try handler, counted in calls
// from the innermost; -1 when none.
int32_t HandlerDepth(VMFrame* frame) {
    uint8_t* end = StackEnd(frame);
    uint8_t* base = frame->m_stackBase;
    for (int32_t up = 0; up < frame->m_depth; ++up) {
        auto* record = reinterpret_cast<VMCallRecord*>(base);
        if (record->m_handlers) return up;
        base = record->m_stackBasePos < 0 ? nullptr : end - record->m_stackBasePos;
    }
    return reinterpret_cast<VMCallRecord*>(frame->m_entryRecord)->m_handlers ? frame->m_depth : -1;
}
}  // namespace

namespace {
bool HasHandlerFrom(VMFrame* frame) {
    for (; frame; frame = frame->m_previous)
        if (HandlerDepth(frame) >= 0) return true;
    return false;
}
}  // namespace

bool VM_HasInterpreterHandler() { return HasHandlerFrom(g_VM.frame); }

bool VM_HasOuterInterpreterHandler() { return g_VM.frame && HasHandlerFrom(g_VM.frame->m_previous); }

bool VM_ResumeAtHandler(VMFrame* frame) {
    const int32_t up = HandlerDepth(frame);
    if (up < 0 || !VM_CountJump(frame)) return false;
    // What the code pushed after the try goes with the error.
    {
        uint8_t* end = StackEnd(frame);
        uint8_t* base = frame->m_stackBase;
        for (int32_t i = 0; i < up && base; ++i) {
            const auto* record = reinterpret_cast<const VMCallRecord*>(base);
            base = record->m_stackBasePos < 0 ? nullptr : end - record->m_stackBasePos;
        }
        const auto* owner = reinterpret_cast<const VMCallRecord*>(base ? base : frame->m_entryRecord);
        if (owner->m_marker == kVMRecordMarker && owner->m_handlers)
            VM_ReleaseStackItems(frame, up + 1, end - owner->m_handlers->m_stackPosition);
    }
    for (int32_t i = 0; i < up; ++i) {
        RValue undefined;
        RValue_SetUndefined(&undefined);
        VM_ReturnFromCall(frame, reinterpret_cast<const uint8_t*>(&undefined), 16);
    }
    JSHandlerRecord** chain = VM_GetHandlerChain(frame);
    JSHandlerRecord* handler = *chain;
    *chain = handler->m_previous;
    frame->m_self = handler->m_self;
    frame->m_other = handler->m_other;
    if (GCContext_GetDepth() > handler->m_contextDepth) GCContext_Pop(GCContext_GetDepth() - handler->m_contextDepth);
    uint8_t* sp = StackEnd(frame) - handler->m_stackPosition;
    int32_t target = handler->m_catchOffset;
    frame->m_resumeWithValue = target >= 0;
    if (target < 0) target = handler->m_finallyOffset;
    MM_FREE(handler);
    VM_Jump(frame, target, frame->m_offsetMap[target / 4]);
    frame->m_jump |= kVMJumpReload;
    frame->m_resumeTop = sp;
    g_JSHandlerFrame = frame;
    return true;
}

void* VM_UnwindToTryHandler() {
    VMFrame* frame = g_VM.frame;
    if (!frame || !VM_ResumeAtHandler(frame)) return nullptr;
    return frame->m_resumeTop;
}

// ---------------------------------------------------------------------------
// The run loop and the entry

namespace {

// Damaged code took more from the stack than it pushed: the game ends cleanly.
[[gnu::cold]] void StackUnderflow(VMFrame* frame) {
    char text[512];
    std::snprintf(text, sizeof text, "Damaged bytecode in %s: the value stack ran out at offset %d",
                  frame->m_name ? frame->m_name : "<unknown>", frame->m_current);
    RuntimeError_Raise(text, true, true);
    throw QBZKCException(text, frame->m_name ? frame->m_name : "", 0);
}

// Continues at the try handler a throw chose: the stack as the try found it,
// and for a catch the thrown value on top.
uint8_t* Resume(VMFrame* frame) {
    uint8_t* sp = frame->m_resumeTop;
    frame->m_resumeTop = nullptr;
    g_JSUnwinding = 0;
    if (frame->m_resumeWithValue) {
        RValue value;
        RValue_Copy(&value, &g_JSPendingException);
        sp = VM_PushValue(sp, value);
        frame->m_resumeWithValue = false;
    }
    return sp;
}

// Dispatch through the converted steps (VM_RunSteps); between its runs the
// loop takes the frame's state again: the end, a resumed try, a grown stack.
// The current frame register stays this frame while its handlers run.
uint8_t* RunConverted(VMFrame* frame, uint8_t* sp) {
    for (;;) {
        frame->m_jump = 0;
        if (frame->m_done) return sp;
        if (frame->m_resumeTop) [[unlikely]]
            sp = Resume(frame);
        if (sp - frame->m_stack < kVMStackReserve) [[unlikely]] {
            sp = VM_EnsureStack(sp, frame);
            frame->m_jump = 0;
        }
        if (sp > frame->m_entryRecord) [[unlikely]]
            StackUnderflow(frame);
        sp = VM_RunSteps(frame, sp);
    }
}

// A step under way: where it began.
VMStepRequest s_step;

int32_t LineOf(const VMFrame* frame) {
    return VM_GetSourceLine(VM_FindDebugEntry(frame->m_debug, static_cast<uint32_t>(frame->m_current)),
                            frame->m_source, nullptr);
}

// Open calls over all interpreter frames, each frame counting one more.
int32_t CallDepth() {
    int32_t depth = 0;
    for (const VMFrame* f = g_VM.frame; f; f = f->m_previous) depth += f->m_depth + 1;
    return depth;
}

bool StepMet(const VMFrame* frame) {
    if (s_step.stopNext) return true;
    if (s_step.kind < 0) return false;
    const bool otherCode = frame->m_code != s_step.code;
    const bool moved = otherCode || LineOf(frame) != s_step.line;
    if (s_step.kind == 0) return moved;
    if (CallDepth() > s_step.depth) return false;
    return s_step.kind == 2 ? otherCode : moved;
}

// The debugging form: every word read from the code and dispatched through
// the handler table, so the general handlers meet the fast paths' words too;
// a step or a stop request breaks before the instruction it meets.
uint8_t* RunDebug(VMFrame* frame, uint8_t* sp) {
    for (;;) {
        const int32_t ip = frame->m_ip;
        if (ip >= frame->m_size) {
            if (frame->m_done) return sp;
            frame->m_current = frame->m_size;
            if (frame->m_depth == 0) {
                TakeTopAsResult(frame, sp);
                return sp;
            }
            VM_ReleaseLeftovers(frame, sp);
            sp = ReturnZero(frame);
            continue;
        }
        if (sp - frame->m_stack < kVMStackReserve) sp = VM_EnsureStack(sp, frame);
        if (sp > frame->m_entryRecord) StackUnderflow(frame);
        const uint8_t* at = frame->m_bytes + ip;
        const uint32_t word = VM_Read<uint32_t>(at);
        frame->m_current = ip;
        frame->m_ip = ip + static_cast<int32_t>(VM_InstructionLength(word));
        frame->m_nextIndex = frame->m_offsetMap[ip / 4] + 1;
        if ((s_step.kind >= 0 || s_step.stopNext) && StepMet(frame)) {
            s_step.kind = -1;
            s_step.stopNext = false;
            VM_Stop();
        }
        sp = g_VMHandlers[VMWord::Handler(word)](word, sp, at + 4, frame);
        if (frame->m_resumeTop) sp = Resume(frame);
    }
}

// Unlinks the frame on every way out, also by an exception.
struct FrameLink {
    VMFrame* frame;
    RValue* savedArgBase;
    int32_t savedArgCount;
    int64_t savedOwner;
    int uncaught;
    int32_t savedCallDepth;
    FrameLink(VMFrame* f) : frame(f), savedArgBase(g_pScriptArguments), savedArgCount(g_ScriptArgumentCount),
                            savedOwner(g_CurrentArrayOwner), uncaught(std::uncaught_exceptions()),
                            savedCallDepth(g_ScriptCallDepth) {
        ++g_ScriptCallDepth;
        f->m_previous = g_VM.frame;
        g_VM.frame = f;
        // Without a compiled game the list's head is the interpreter's own.
        static ScriptCallFrame* s_head = nullptr;
        if (!g_ppScriptCallFrames) g_ppScriptCallFrames = &s_head;
        f->m_callFrame = {*g_ppScriptCallFrames, f->m_name, -1};
        *g_ppScriptCallFrames = &f->m_callFrame;
    }
    ~FrameLink() {
        if (g_ppScriptCallFrames && *g_ppScriptCallFrames == &frame->m_callFrame)
            *g_ppScriptCallFrames = frame->m_callFrame.m_pPrev;
        // An error leaving the code: the values it pushed go, then the calls
        // still open give back what they hold.
        if (std::uncaught_exceptions() > uncaught || frame->m_failed)
            VM_ReleaseStackItems(frame, frame->m_depth + 1, StackEnd(frame));
        while (frame->m_depth > 0) {
            auto* record = reinterpret_cast<VMCallRecord*>(frame->m_stackBase);
            if (!record || record->m_marker != kVMRecordMarker) break;
            RValue undefined;
            RValue_SetUndefined(&undefined);
            VM_ReturnFromCall(frame, reinterpret_cast<const uint8_t*>(&undefined), 16);
        }
        if (auto* entry = reinterpret_cast<VMCallRecord*>(frame->m_entryRecord)) {
            for (JSHandlerRecord* handler = entry->m_handlers; handler;) {
                JSHandlerRecord* previous = handler->m_previous;
                MM_FREE(handler);
                handler = previous;
            }
            entry->m_handlers = nullptr;
        }
        if (g_JSHandlerFrame == frame) g_JSHandlerFrame = nullptr;
        g_VM.frame = frame->m_previous;
        g_pScriptArguments = savedArgBase;
        g_ScriptArgumentCount = savedArgCount;
        g_CurrentArrayOwner = savedOwner;
        // Also the calls of records a damaged stack lost.
        g_ScriptCallDepth = savedCallDepth;
        VM_StackBlockPool_Give(frame->m_block);
    }
};

uint8_t* RunLoop(VMFrame* frame, uint8_t* sp) {
    for (;;) {
        try {
            return g_VM.debugLoop ? RunDebug(frame, sp) : RunConverted(frame, sp);
        } catch (const QBZKCException& exception) {
            if (HandlerDepth(frame) < 0) throw;
            // Thrown on as a script value inside the interpreter.
            RValue value;
            RValue_Copy(&value, &exception.GetValue());
            RValue_Assign(&g_JSPendingException, &value);
            RValue_Free(&value);
            g_JSExceptionPending = true;
            VM_ResumeAtHandler(frame);
            sp = Resume(frame);
        }
    }
}

}  // namespace

void VM_RunCode(CCode* code, CInstance* self, CInstance* other, RValue* result, CObjectBase* locals, int32_t argc,
                RValue* args) {
    VMBuffer* buffer = code ? code->m_pBytecode : nullptr;
    if (!buffer || buffer->m_length == 0) return;
    // An endless recursion through built-ins (each entry a frame on the C
    // stack) stops here; silenced, the code does not run.
    if (!ScriptCall_Fits()) [[unlikely]] {
        VM_CallTooDeep(nullptr, code->m_name);
        return;
    }
    if (g_VM.trace) LogConsole.Output("script = %s\n", code->m_name ? code->m_name : "");
    if (g_VMListing) VM_ListCode(buffer, &LogConsole);
    if (argc < 0) argc = 0;
    const int32_t slots = argc > code->m_argCount ? argc : code->m_argCount;

    VMFrame frame;
    const int32_t need = slots * 16 + static_cast<int32_t>(sizeof(VMCallRecord)) + kVMStackReserve;
    if (need <= kVMStackBlockBytes / 2) {
        frame.m_block = VM_StackBlockPool_Take();
        frame.m_stack = frame.m_block + kVMStackBlockBytes / 2;
        frame.m_stackLength = kVMStackBlockBytes / 2;
    } else {
        // More arguments than the usable length holds: a block of their size.
        const int32_t length = kVMStackGrowth * ((need + kVMStackGrowth) / kVMStackGrowth);
        frame.m_block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(length), __FILE__, __LINE__, true));
        frame.m_stack = frame.m_block;
        frame.m_stackLength = length;
    }
    uint8_t* sp = StackEnd(&frame) - slots * 16;
    if (argc > 0 && args) std::memcpy(sp, args, static_cast<size_t>(argc) * 16);
    for (int32_t i = args ? argc : 0; i < slots; ++i) RValue_SetUndefined(reinterpret_cast<RValue*>(sp) + i);
    frame.m_argBase = reinterpret_cast<RValue*>(sp);
    frame.m_argCount = slots;
    const int32_t argPos = static_cast<int32_t>(StackEnd(&frame) - sp);
    sp -= sizeof(VMCallRecord);
    auto* record = reinterpret_cast<VMCallRecord*>(sp);
    std::memset(record, 0, sizeof *record);
    record->m_marker = kVMRecordMarker;
    record->m_stackBasePos = -1;
    frame.m_entryRecord = sp;

    buffer->Convert();
    frame.m_self = self;
    frame.m_other = other;
    frame.m_code = code;
    frame.m_buffer = buffer;
    frame.m_bytes = buffer->m_bytecode;
    frame.m_size = static_cast<int32_t>(buffer->m_length);
    frame.m_handlers = buffer->m_handlers;
    frame.m_offsetMap = buffer->m_offsetMap;
    frame.m_steps = buffer->m_steps;
    frame.m_debug = code->m_pDebugLines;
    frame.m_source = code->m_source;
    frame.m_name = code->m_name;
    const bool made = locals == nullptr && !(code->m_flags & 4u);
    frame.m_locals = made ? VM_CreateLocals(code->m_locals > 0 ? code->m_locals : g_VMLocalsCount) : locals;
    frame.m_localsBorrowed = made ? 0 : 1;
    struct LocalsRelease {
        CObjectBase* locals;
        ~LocalsRelease() {
            if (locals) FreeLocals(locals);
        }
    } localsRelease{made ? frame.m_locals : nullptr};

    {
        FrameLink link(&frame);
        // The caller's values are lent to the frame: on every way out, a
        // return and an exception alike, they go back into the caller's
        // array, assignments included (the caller owns what it finds
        // there), and the padding's values go. Destroyed before the link,
        // which gives the block back.
        struct ArgumentsBack {
            const VMFrame* frame;
            int32_t argPos;
            RValue* args;
            int32_t argc;
            int32_t slots;
            ~ArgumentsBack() {
                RValue* area = reinterpret_cast<RValue*>(StackEnd(frame) - argPos);
                const int32_t lent = args ? argc : 0;
                if (lent > 0) std::memcpy(args, area, static_cast<size_t>(lent) * 16);
                for (int32_t i = lent; i < slots; ++i) RValue_Free(&area[i]);
            }
        } back{&frame, argPos, args, argc, slots};
        g_pScriptArguments = frame.m_argBase;
        g_ScriptArgumentCount = slots;
        g_CurrentArrayOwner = reinterpret_cast<int64_t>(self);
        RunLoop(&frame, sp);
    }
    // The caller's result changes only when the run left a value for it.
    if (result && frame.m_hasResult) {
        RValue_Free(result);
        std::memcpy(result, &frame.m_result, 16);
    } else {
        RValue_Free(&frame.m_result);
    }
}

void VM_RefreshCallFrames() {
    for (VMFrame* frame = g_VM.frame; frame; frame = frame->m_previous) {
        const VMDebugEntry* entry = VM_FindDebugEntry(frame->m_debug, static_cast<uint32_t>(frame->m_current));
        frame->m_callFrame.m_pName = frame->m_name;
        frame->m_callFrame.m_line = VM_GetSourceLine(entry, frame->m_source, nullptr);
    }
}

void VM_ExecScript(const void* script, CInstance* self, CInstance* other, RValue* result, CObjectBase* locals,
                   int32_t argc, RValue* args, CObjectBase*) {
    VM_RunCode(CodeOf(script), self, other, result, locals, argc, args);
}

CObjectBase* VM_GetCurrentStatic() {
    VMFrame* frame = g_VM.frame;
    return frame && frame->m_code ? VM_GetCodeStatic(frame->m_code) : nullptr;
}

CInstance* VM_GetCurrentSelf() { return g_VM.frame ? g_VM.frame->m_self : nullptr; }

// ---------------------------------------------------------------------------
// Breakpoints

namespace {
constexpr int32_t kBreakpointSlots = 256;
struct Breakpoint {
    uint32_t saved;
    uint8_t* address;  // null when free
    int32_t value;
    void* data;
};
Breakpoint s_breakpoints[kBreakpointSlots];
}  // namespace

bool g_VMBreakpointsSuspended = false;
const char* const* g_VMDebugStrings = nullptr;
uint32_t g_VMDebugStringCount = 0;

void VM_AddBreakpoint(uint8_t* address, int32_t value, void* data) {
    for (int32_t i = 0; i < kBreakpointSlots; ++i)
        if (s_breakpoints[i].address == address) return;
    for (int32_t i = 0; i < kBreakpointSlots; ++i) {
        if (s_breakpoints[i].address) continue;
        s_breakpoints[i] = {VM_Read<uint32_t>(address), address, value, data};
        return;
    }
}

// A breakpoint taken away while the break words are in the code (a stop of a
// step) puts its saved word back first: no break word outlives its entry.
void VM_RemoveBreakpoint(uint8_t* address) {
    for (Breakpoint& b : s_breakpoints) {
        if (b.address != address) continue;
        if (VM_Read<uint32_t>(address) == kVMBreakWord) VM_Write<uint32_t>(address, b.saved);
        b.address = nullptr;
    }
}

void VM_ClearBreakpoints() {
    for (Breakpoint& b : s_breakpoints) {
        if (b.address && VM_Read<uint32_t>(b.address) == kVMBreakWord) VM_Write<uint32_t>(b.address, b.saved);
        b.address = nullptr;
    }
    g_VM.breakWords = false;
}

void VM_InsertBreakpoints() {
    if (g_VMBreakpointsSuspended) return;
    for (Breakpoint& b : s_breakpoints)
        if (b.address) {
            VM_Write<uint32_t>(b.address, kVMBreakWord);
            g_VM.breakWords = true;
        }
}

void VM_RemoveBreakpoints() {
    for (Breakpoint& b : s_breakpoints)
        if (b.address) VM_Write<uint32_t>(b.address, b.saved);
    g_VM.breakWords = false;
}

bool VM_BreakpointSavedWord(const uint8_t* address, uint32_t* word) {
    for (const Breakpoint& b : s_breakpoints) {
        if (b.address != address) continue;
        *word = b.saved;
        return true;
    }
    return false;
}

void VM_SetDebugLoop(bool on) { g_VM.debugLoop = on; }

bool VM_CheckTryHook(VMFrame* frame, BuiltinFunction function, int32_t catchOffset, int32_t finallyOffset) {
    if (!frame || !frame->m_bytes || frame->m_current < 0 || frame->m_current + 8 > frame->m_size) return false;
    const uint8_t* at = frame->m_bytes + frame->m_current;
    uint32_t word = VM_Read<uint32_t>(at);
    if (word == kVMBreakWord) VM_BreakpointSavedWord(at, &word);
    const int32_t id = VM_Read<int32_t>(at + 4);
    if (VMWord::Handler(word) != 25 || VMWord::Type1(word) != VM_INT || !(word & VMWord::OperandBit) ||
        (word & 0xFFFF) != 2 || id < 0 || id >= g_BuiltinFunctionCount || g_BuiltinFunctions[id].m_function != function)
        return false;
    // Where the handler may resume: instruction starts of the running code.
    auto start = [frame](int32_t offset) {
        return offset >= 0 && offset < frame->m_size && (offset & 3) == 0 && frame->m_offsetMap[offset / 4] >= 0;
    };
    const int32_t resume = catchOffset >= 0 ? catchOffset : finallyOffset;
    return start(resume) && (catchOffset < 0 || finallyOffset < 0 || start(finallyOffset));
}

void (*g_VMStopHook)() = nullptr;

void VM_Stop() {
    if (g_ProfilerActive) Profiler::SetPaused(true);
    if (g_VMStopHook) g_VMStopHook();
    else if (Debug_HasServer()) Debug_WaitWhilePaused();
}

void VM_BeginStep(int32_t kind) {
    s_step = {};
    s_step.kind = kind < 0 ? -1 : kind;
    if (const VMFrame* frame = g_VM.frame) {
        s_step.code = frame->m_code;
        s_step.line = LineOf(frame);
        s_step.depth = CallDepth();
    }
}

void VM_RequestStop() { s_step.stopNext = true; }

int32_t VM_StepKind() { return s_step.kind; }

VMStepRequest VM_SuspendStep() {
    const VMStepRequest request = s_step;
    s_step = {};
    return request;
}

void VM_ResumeStep(const VMStepRequest& request) { s_step = request; }

bool VM_BreakpointCondition(const uint8_t* address, const uint8_t** condition, int32_t* size) {
    for (const Breakpoint& b : s_breakpoints) {
        if (b.address != address) continue;
        *condition = static_cast<const uint8_t*>(b.data);
        *size = b.value;
        return b.data != nullptr && b.value > 0;
    }
    return false;
}
