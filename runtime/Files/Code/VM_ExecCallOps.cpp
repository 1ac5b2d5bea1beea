// The call, branch, duplicate and environment instructions, and the
// interpreter's handler table.
//   ---- Calls by id and of values
//   ---- Branches
//   ---- dup
//   ---- pushenv and popenv
//   ---- The handler table
#include "Code/VM_ExecInternal.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecWith.h"
#include "Debug/Profiler.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Instance/ScriptObjectInternal.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Code/Code_FunctionArgs.h"

using namespace ScriptObjectDetail;

#include <cstring>
#include <exception>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Calls by id and of values

// The entry of the call-stack list that error reports walk, unlinked on every way out.
struct CallStackEntry {
    ScriptCallFrame entry;
    ScriptCallFrame** head;
    CallStackEntry(const char* name) : head(g_ppScriptCallFrames) {
        entry = {head ? *head : nullptr, name, -1};
        if (head) *head = &entry;
    }
    ~CallStackEntry() {
        if (head) *head = entry.m_pPrev;
    }
};

// The arguments and a partial result of a call, released when a runtime
// error leaves it (an exception thrown after the guard was made).
// (Dismissed once the call has returned: only an exception leaves it armed.)
struct ReleaseOnError {
    RValue* args;
    int32_t n;
    RValue* result;
    bool armed = true;
    ~ReleaseOnError() {
        if (!armed) return;
        for (int32_t i = 0; i < n; ++i) RValue_Free(&args[i]);
        RValue_Free(result);
    }
};

// Pointers to n values that lie one after another, as compiled scripts and
// method calls take their arguments: on the stack up to 16, else on the heap.
class CallArgPointers {
public:
    CallArgPointers(uint8_t* first, int32_t n) {
        if (n > 16) {
            m_large.resize(static_cast<size_t>(n));
            m_data = m_large.data();
        }
        for (int32_t i = 0; i < n; ++i) m_data[i] = reinterpret_cast<RValue*>(first) + i;
    }
    CallArgPointers(const CallArgPointers&) = delete;
    CallArgPointers& operator=(const CallArgPointers&) = delete;
    RValue** data() { return m_data; }

private:
    RValue* m_small[16];
    std::vector<RValue*> m_large;
    RValue** m_data = m_small;
};

// Releases the arguments and leaves the result in the deepest slot of the
// group (the slot of argument n - 1, else a new slot on top).
uint8_t* FinishCall(uint8_t* args, int32_t n, RValue* result) {
    auto* values = reinterpret_cast<RValue*>(args);
    for (int32_t i = 0; i < n; ++i) RValue_Free(&values[i]);
    uint8_t* slot = n > 0 ? args + 16 * (n - 1) : args - 16;
    std::memcpy(slot, result, 16);
    return slot;
}

uint8_t* CallBuiltin(int32_t id, int32_t n, uint8_t* sp, VMFrame* frame, bool pushContext) {
    RValue result;
    RValue_SetUndefined(&result);
    BuiltinFunctionEntry* saved = g_pCurrentBuiltin;
    BuiltinFunctionEntry* row = &g_BuiltinFunctions[id];
    {
        CallStackEntry entry(row->m_name);
        // Back to the collector's context depth of the call (a throw that
        // moved to a try handler may have taken it there already).
        struct Restore {
            BuiltinFunctionEntry* saved;
            bool context;
            bool profiled;
            int32_t depth;
            ~Restore() {
                g_pCurrentBuiltin = saved;
                if (context && GCContext_GetDepth() > depth) GCContext_Pop(GCContext_GetDepth() - depth);
                if (profiled) Profiler::Pop();
            }
        } restore{saved, pushContext, g_ProfilerActive, GCContext_GetDepth()};
        // A runtime error leaving the built-in: its arguments and whatever it
        // put in the result go with the value stack they lie on.
        ReleaseOnError release{reinterpret_cast<RValue*>(sp), n, &result};
        g_VM.callContextDepth = restore.depth;
        if (restore.profiled) Profiler::Push(0, static_cast<uint32_t>(id));
        g_pCurrentBuiltin = row;
        if (pushContext) GCContext_Push(nullptr);
        row->m_function(result, frame->m_self, frame->m_other, n, reinterpret_cast<RValue*>(sp));
        release.armed = false;
    }
    g_VM.frame = frame;
    if (g_JSUnwinding) {
        // A throw moved execution to a try handler: the arguments go, no result.
        RValue_Free(&result);
        for (int32_t i = 0; i < n; ++i) RValue_Free(reinterpret_cast<RValue*>(sp) + i);
        return sp;
    }
    return FinishCall(sp, n, &result);
}

}  // namespace

uint8_t* VM_CallCompiledScript(CompiledScriptFunction function, int32_t n, uint8_t* sp, VMFrame* frame) {
    RValue result;
    RValue_SetUndefined(&result);
    CallArgPointers pointers(sp, n);
    {
        // Arguments and a partial result go when a runtime error leaves the call.
        ReleaseOnError release{reinterpret_cast<RValue*>(sp), n, &result};
        GCContextScope scope(nullptr);
        function(frame->m_self, frame->m_other, result, n, n > 0 ? pointers.data() : nullptr);
        release.armed = false;
    }
    g_VM.frame = frame;
    if (g_JSUnwinding) {
        RValue_Free(&result);
        for (int32_t i = 0; i < n; ++i) RValue_Free(reinterpret_cast<RValue*>(sp) + i);
        return sp;
    }
    return FinishCall(sp, n, &result);
}

namespace {

uint8_t* CallExtension(int32_t id, int32_t n, uint8_t* sp, VMFrame* frame) {
    RValue result;
    RValue_SetUndefined(&result);
    std::vector<RValue*> pointers(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) pointers[static_cast<size_t>(i)] = reinterpret_cast<RValue*>(sp) + i;
    Extension_CallById(frame->m_self, frame->m_other, &result, n, id, pointers.data());
    g_VM.frame = frame;
    return FinishCall(sp, n, &result);
}

int32_t LengthSlot() {
    if (g_VM.lengthSlot < 0) g_VM.lengthSlot = Variable_FindSlot(nullptr, "length");
    return g_VM.lengthSlot;
}

// The object holding a bound function's arguments in its slots, or null.
CObjectBase* BoundArguments(CMethodObject* function) {
    const int32_t slot = Variable_FindSlot(nullptr, "[[BoundArgs]]");
    if (slot < 0) return nullptr;
    const RValue* bound = function->FindOwnVar(slot);
    CObjectBase* holder = bound && KindOf(*bound) == KIND_OBJECT ? bound->pObj : nullptr;
    if (!holder) return nullptr;
    const RValue* cell = holder->m_slots && holder->m_slotCount > 1 ? &holder->m_slots[1] : holder->FindOwnVar(1);
    return cell && KindOf(*cell) == KIND_OBJECT ? cell->pObj : nullptr;
}

// Writes a bound function's m arguments into the m slots that end at the
// self-value slot (the callee and self values give way, further ones extend
// past the top); returns the new start of the arguments. The block grows
// first when they need more than the reserve.
uint8_t* InsertBoundArguments(CObjectBase* bound, int32_t* n, uint8_t* sp, VMFrame* frame) {
    const int32_t m = static_cast<int32_t>(bound->m_slotCount);
    if (m > 2) sp = VM_EnsureStack(sp, frame, (m - 2) * 16);
    RValue_Free(reinterpret_cast<RValue*>(sp + 16));
    uint8_t* start = sp + 32 - 16 * m;
    for (int32_t i = 0; i < m; ++i) {
        auto* cell = reinterpret_cast<RValue*>(start) + i;
        const RValue* source = bound->m_slots ? &bound->m_slots[i] : bound->FindOwnVar(i);
        if (source && KindOf(*source) != KIND_UNSET) RValue_Copy(cell, source);
        else RValue_SetUndefined(cell);
    }
    *n += m;
    return start;
}

// A value call of a script-backed function object on this frame.
uint8_t* CallScriptValue(CMethodObject* function, int32_t n, uint8_t* sp, VMFrame* frame) {
    const RValue* vs = reinterpret_cast<const RValue*>(sp + 16);
    uint8_t* args = sp + 32;
    bool argumentsInserted = false;
    auto* script = static_cast<Script_Class*>(function->m_script);
    CCode* code = script ? script->GetCode() : nullptr;
    CObjectBase* locals = nullptr;
    if (code && !(code->m_flags & 4u)) {
        locals = VM_CreateLocals(g_VMLocalsCount);
        if (CObjectBase* outer = ObjectOf(&function->m_extra)) {
            locals->m_prototype = outer;
            GC_WriteBarrier(locals, outer);
        }
    }
    CInstance* self = frame->m_self;
    if (KindOf(function->m_boundSelf) == KIND_OBJECT) {
        self = AsInstance(function->m_boundSelf.pObj);
        if (CObjectBase* bound = BoundArguments(function); bound && bound->m_slotCount > 0) {
            args = InsertBoundArguments(bound, &n, sp, frame);
            argumentsInserted = true;
        }
    } else {
        switch (KindOf(*vs)) {
        case KIND_NUMBER:
        case KIND_INT32:
        case KIND_INT64: break;
        case KIND_PTR:
        case KIND_OBJECT: self = AsInstance(static_cast<CObjectBase*>(vs->ptr)); break;
        case KIND_REF: {
            CInstance* found = Instance_ResolveTarget(frame->m_self, frame->m_other, RValue_ToInt32(vs));
            self = found ? found : frame->m_self;
            break;
        }
        default: self = nullptr; break;
        }
    }
    // The callee and self values go; the arguments stay where they are.
    if (!argumentsInserted) {
        RValue_Free(reinterpret_cast<RValue*>(sp));
        RValue_Free(reinterpret_cast<RValue*>(sp + 16));
    }
    // The declared "length" pads the arguments with undefined values.
    const int32_t slot = LengthSlot();
    if (slot >= 0) {
        RValue* cell = function->FindOwnVar(slot);
        const int32_t declared = cell ? static_cast<int32_t>(RValue_ToReal(cell)) : 0;
        if (declared > n) {
            args = VM_EnsureStack(args, frame, (declared - n) * 16);
            uint8_t* moved = args - (declared - n) * 16;
            std::memmove(moved, args, static_cast<size_t>(n) * 16);
            for (int32_t i = n; i < declared; ++i) RValue_SetUndefined(reinterpret_cast<RValue*>(moved) + i);
            args = moved;
            n = declared;
        }
    }
    uint8_t* top = VM_CallScript(script, n, args, frame, locals);
    if (locals && !(code->m_flags & 2u)) {
        frame->m_localsBorrowed = 0;
        reinterpret_cast<VMCallRecord*>(frame->m_stackBase)->m_calleeLocals = locals;
    }
    if (code && (code->m_flags & CODE_FLAG_CONSTRUCTOR) && self != frame->m_self) {
        // The call switched the caller's self: the constructor's own self takes it.
        auto* record = reinterpret_cast<VMCallRecord*>(frame->m_stackBase);
        if (frame->m_self && AsObject(frame->m_self) != g_pGlobal)
            CObjectBase::SetPrototype(AsObject(frame->m_self), record->m_prototype);
        record->m_prototype = self ? AsObject(self)->m_prototype : nullptr;
        VM_EnterConstructor(self, code);
    }
    frame->m_self = self;
    return top;
}

uint8_t* CallsNothing(int32_t n, uint8_t* sp);

// A value call of any other function object, through the call services.
uint8_t* CallOtherValue(const RValue* callee, int32_t n, uint8_t* sp, VMFrame* frame) {
    const RValue* vs = reinterpret_cast<const RValue*>(sp + 16);
    uint8_t* args = sp + 32;
    auto* function = static_cast<CMethodObject*>(callee->pObj);
    CInstance* self = frame->m_self;
    // A bound function calls on its bound self: the self value is not read.
    if (KindOf(function->m_boundSelf) == KIND_OBJECT) {
        self = AsInstance(function->m_boundSelf.pObj);
    } else if (KindOf(*vs) == KIND_OBJECT || KindOf(*vs) == KIND_PTR) {
        self = AsInstance(static_cast<CObjectBase*>(vs->ptr));
    } else if (KindOf(*vs) == KIND_REF) {
        // A reference names the instance to call on; none calls nothing.
        const int32_t id = RValue_ToInt32(vs);
        self = Instance_ResolveTarget(frame->m_self, frame->m_other, id);
        if (!self) {
            uint8_t* top = CallsNothing(n, sp);
            RuntimeError_Printf("Unable to get object for index %d\n", id);
            return top;
        }
    }
    // A bound function's arguments go before the call's own.
    CObjectBase* bound = KindOf(function->m_boundSelf) == KIND_OBJECT ? BoundArguments(function) : nullptr;
    const bool inserted = bound && bound->m_slotCount > 0;
    if (inserted) {
        RValue_Free(reinterpret_cast<RValue*>(sp));
        args = InsertBoundArguments(bound, &n, sp, frame);
    }
    RValue result;
    RValue_SetUndefined(&result);
    CallArgPointers pointers(args, n);
    // A runtime error leaving the call: the group and a partial result go
    // with the value stack they lie on.
    struct ReleaseGroupOnError {
        uint8_t* sp;
        RValue* args;
        int32_t n;
        bool inserted;
        RValue* result;
        int uncaught;
        ~ReleaseGroupOnError() {
            if (std::uncaught_exceptions() <= uncaught) return;
            if (!inserted) {
                RValue_Free(reinterpret_cast<RValue*>(sp));
                RValue_Free(reinterpret_cast<RValue*>(sp + 16));
            }
            for (int32_t i = 0; i < n; ++i) RValue_Free(&args[i]);
            RValue_Free(result);
        }
    } release{sp, reinterpret_cast<RValue*>(args), n, inserted, &result, std::uncaught_exceptions()};
    {
        GCContextScope scope(nullptr);
        CallMethodValue(self, frame->m_other, &result, n, callee, pointers.data());
    }
    g_VM.frame = frame;
    if (!inserted) {
        RValue_Free(reinterpret_cast<RValue*>(sp));
        RValue_Free(reinterpret_cast<RValue*>(sp + 16));
    }
    if (g_JSUnwinding) {
        // A throw moved execution to a try handler: the arguments go, no result.
        RValue_Free(&result);
        for (int32_t i = 0; i < n; ++i) RValue_Free(reinterpret_cast<RValue*>(args) + i);
        return args;
    }
    if (n == 0) {
        std::memcpy(sp + 16, &result, 16);
        return sp + 16;
    }
    return FinishCall(args, n, &result);
}

// A value call that calls nothing: the callee, self and arguments go, before
// its error is raised (a raise that unwinds leaves them to no one), and the
// call gives undefined, as every call gives one value.
uint8_t* CallsNothing(int32_t n, uint8_t* sp) {
    auto* group = reinterpret_cast<RValue*>(sp);
    for (int32_t i = 0; i < n + 2; ++i) RValue_Free(&group[i]);
    RValue_SetUndefined(&group[n + 1]);
    return sp + 16 * (n + 1);
}

uint8_t* CallValue(int32_t n, uint8_t* sp, VMFrame* frame) {
    RValue* vc = reinterpret_cast<RValue*>(sp);
    OwnedValue made;
    if (StandsForFunctionId(vc)) {
        const int32_t id = RValue_ToInt32(vc);
        if (!IsCallableId(id)) {
            uint8_t* top = CallsNothing(n, sp);
            RuntimeError_Printf("attempting to call invalid function with script index %d", id);
            return top;
        }
        RValue methodArgs[2];
        RValue_SetUndefined(&methodArgs[0]);
        methodArgs[1].val = id;
        methodArgs[1].flags = 0;
        methodArgs[1].kind = KIND_NUMBER;
        F_Method(made.v, frame->m_self, frame->m_other, 2, methodArgs);
        RValue_Free(vc);
        RValue_Copy(vc, &made.v);
    }
    CObjectBase* object = KindOf(*vc) == KIND_OBJECT ? vc->pObj : nullptr;
    if (!object || object->m_objectKind != OBJECT_KIND_METHOD) {
        const bool unset = KindOf(*vc) == KIND_UNSET;
        uint8_t* top = CallsNothing(n, sp);
        if (unset) JS_ThrowReferenceError("Invalid callv target");
        else if (!g_VM.lenientTargets) JS_RuntimeError("Invalid callv target #2");
        return top;
    }
    auto* function = static_cast<CMethodObject*>(object);
    if (function->m_script) return CallScriptValue(function, n, sp, frame);
    if (function->m_native || function->m_compiled) {
        RValue callee;
        RValue_Copy(&callee, vc);
        uint8_t* top = CallOtherValue(&callee, n, sp, frame);
        RValue_Free(&callee);
        return top;
    }
    uint8_t* top = CallsNothing(n, sp);
    JS_RuntimeError("Invalid callv target #1");
    return top;
}

}  // namespace

void VM_ForgetCachedSlots() { g_VM.lengthSlot = -1; }

uint8_t* VM_CallBuiltinFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    return CallBuiltin(VM_Read<int32_t>(operand), static_cast<int32_t>(word & 0xFFFF), sp, frame, true);
}

uint8_t* VM_CallScriptFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    return VM_CallScript(Script_GetByIndex(VM_Read<int32_t>(operand) - FUNCTION_ID_SCRIPT_BASE),
                         static_cast<int32_t>(word & 0xFFFF), sp, frame, nullptr);
}

uint8_t* VM_DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    int32_t n = static_cast<int32_t>(word & 0xFFFF);
    switch (VMWord::Type1(word)) {
    case VM_INT: {
        const int32_t id = VM_Read<int32_t>(operand);
        if (id >= 0 && id < g_BuiltinFunctionCount) return CallBuiltin(id, n, sp, frame, false);
        if (id >= FUNCTION_ID_SCRIPT_BASE && id <= FUNCTION_ID_EXTENSION_BASE) {
            int32_t script = id;
            if (id == FUNCTION_ID_EXTENSION_BASE - 1) {
                // The script's id is the first of the values passed.
                if (n < 1) {
                    VM_Error(frame, "DoCall :: a call by script id passes no id");
                    return sp;
                }
                script = QBGetInt32(1, reinterpret_cast<RValue*>(sp), 0);
                RValue_Free(reinterpret_cast<RValue*>(sp));
                sp += 16;
                --n;
            }
            return VM_CallScript(Script_GetByIndex(script - FUNCTION_ID_SCRIPT_BASE), n, sp, frame, nullptr);
        }
        if (id > FUNCTION_ID_EXTENSION_BASE) return CallExtension(id, n, sp, frame);
        VM_Error(frame, "attempting to call invalid function with script index %d", id);
        return sp;
    }
    case VM_VARIABLE: return CallValue(n, sp, frame);
    default: VM_Error(frame, "DoCall :: Execution Engine type error"); return sp;
    }
}

// ---------------------------------------------------------------------------
// Branches

namespace {
inline uint8_t* Branch(uint32_t word, uint8_t* sp, VMFrame* frame) {
    if (!VM_CountJump(frame)) return sp;
    const int32_t target = frame->m_current + 4 * VMWord::BranchWords(word);
    VM_Jump(frame, target, frame->m_offsetMap[target / 4]);
    return sp;
}
}  // namespace

uint8_t* VM_DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Branch(word, sp, frame); }

uint8_t* VM_DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const int32_t condition = VM_Read<int32_t>(sp);
    return condition != 0 ? Branch(word, sp + 4, frame) : sp + 4;
}

uint8_t* VM_DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const int32_t condition = VM_Read<int32_t>(sp);
    return condition == 0 ? Branch(word, sp + 4, frame) : sp + 4;
}

// ---------------------------------------------------------------------------
// dup

uint8_t* VM_DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const uint32_t type = (word >> 16) & 0xFF;
    if (type > VM_STRING) return sp;
    const uint32_t size = g_VMSlotSize[type];
    const uint32_t immediate = word & 0xFFFF;
    // Held to the items the running level holds, also for code buffers that
    // arrive after the load check.
    const auto depth = static_cast<uint32_t>(VM_LevelBase(frame) - sp);
    if (immediate & 0x8000u) {
        if (type != VM_INT && type != VM_VARIABLE) {
            RuntimeError_Printf("Argument type %d currently unhandled by DoDup swap mode", type);
            return sp;
        }
        const uint32_t a = immediate & 0x7FF, b = (immediate >> 11) & 0xF;
        if ((a + b) * size > depth) {
            VM_StackRanOut(frame);
            return sp;
        }
        std::vector<uint8_t> top(sp, sp + a * size);
        std::memmove(sp, sp + a * size, b * size);
        std::memcpy(sp + b * size, top.data(), top.size());
        return sp;
    }
    const uint32_t count = (immediate & 0x7FFF) + 1;
    const int32_t bytes = static_cast<int32_t>(count * size);
    if (count * size > depth) {
        VM_StackRanOut(frame);
        return sp;
    }
    // A long dup needs more than the reserve: the stack grows first.
    sp = VM_EnsureStack(sp, frame, bytes);
    uint8_t* copy = sp - bytes;
    std::memcpy(copy, sp, static_cast<size_t>(bytes));
    if (type == VM_VARIABLE) {
        for (uint32_t i = 0; i < count; ++i) {
            auto* v = reinterpret_cast<RValue*>(copy) + i;
            if (KindIsOwning(v->kind)) RValue_CopyOwnedPayload(v, reinterpret_cast<RValue*>(sp) + i);
        }
    } else if (type == VM_STRING) {
        for (uint32_t i = 0; i < count; ++i) {
            const RefString* source = VM_Read<RefString*>(sp + 8 * i);
            const char* text = source && source->m_text ? source->m_text : nullptr;
            RefString* record;
            if (text) {
                const size_t length = std::strlen(text);
                record = RefString_Alloc(length);
                std::memcpy(RefString_Text(record), text, length + 1);
            } else {
                record = RefString_AllocNoText();
            }
            VM_Write<RefString*>(copy + 8 * i, record);
        }
    }
    return copy;
}

// ---------------------------------------------------------------------------
// pushenv and popenv

namespace {
// The word at an offset of the running code (a breakpoint's saved one).
uint32_t CodeWord(const VMFrame* frame, int32_t at) {
    const uint8_t* address = frame->m_bytes + at;
    uint32_t word = VM_Read<uint32_t>(address);
    if (word == kVMBreakWord) VM_BreakpointSavedWord(address, &word);
    return word;
}

// True when the running pushenv comes right after the constant -9 made a
// value: the target is then the value below (the load check follows the
// same two instructions, whatever the -9 slot holds at run time).
bool TargetBelow(const VMFrame* frame) {
    const int32_t index = frame->m_nextIndex - 1;
    if (index < 2 || !frame->m_steps) return false;
    return VM_EnvTakesHolder(frame->m_bytes, frame->m_steps[index - 2].offset, frame->m_steps[index - 1].offset);
}
}  // namespace

uint8_t* VM_PushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    bool skip = false;
    VMEnvWord* top;
    if (word & 0x00800000u) {
        RValue value;
        std::memcpy(&value, sp, 16);
        top = VM_EnvPushObject(frame, reinterpret_cast<VMEnvWord*>(sp + 16), &value, &frame->m_self, &frame->m_other,
                               &skip);
    } else {
        RValue target, below;
        std::memcpy(&target, sp, 16);
        const bool byValue = TargetBelow(frame);
        if (byValue) std::memcpy(&below, sp + 16, 16);
        top = VM_EnvPush(frame, reinterpret_cast<VMEnvWord*>(sp + (byValue ? 32 : 16)), &target,
                         byValue ? &below : nullptr, &frame->m_self, &frame->m_other, &skip);
        RValue_Free(&target);
        if (byValue) RValue_Free(&below);
    }
    if (skip) {
        // Past the body: its popenv ends the record; anywhere else the record
        // ends here.
        const int32_t target = frame->m_current + 4 * VMWord::BranchWords(word);
        if (target >= frame->m_size || VMWord::Handler(CodeWord(frame, target)) != 27) {
            bool again = false;
            top = VM_EnvPop(top, true, &frame->m_self, &frame->m_other, &again);
        }
        Branch(word, nullptr, frame);
    }
    return reinterpret_cast<uint8_t*>(top);
}

uint8_t* VM_PopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const bool leave = ((word >> 16) & 0xFF) == 0xF0;
    bool again = false;
    VMEnvWord* top = VM_EnvPop(reinterpret_cast<VMEnvWord*>(sp), leave, &frame->m_self, &frame->m_other, &again);
    if (again) Branch(word, nullptr, frame);
    return reinterpret_cast<uint8_t*>(top);
}

// ---------------------------------------------------------------------------
// The handler table

VMHandler g_VMHandlers[32] = {
    &VM_Push,      &VM_PushLocal, &VM_PushGlobal, &VM_PushBuiltin, &VM_PushI,       &VM_Pop,          &VM_DoDup,
    &VM_DoConv,    &VM_DoMul,     &VM_DoDiv,      &VM_DoRem,       &VM_DoMod,       &VM_DoAdd,        &VM_DoSub,
    &VM_DoAnd,     &VM_DoOr,      &VM_DoXor,      &VM_DoNeg,       &VM_DoNot,       &VM_DoShl,        &VM_DoShr,
    &VM_DoSet,     &VM_DoBranch,  &VM_DoBranchTrue, &VM_DoBranchFalse, &VM_DoCall,  &VM_PushEnv,      &VM_PopEnv,
    &VM_DoRet,     &VM_DoExit,    &VM_PopNull,    &VM_PopNull,
};
