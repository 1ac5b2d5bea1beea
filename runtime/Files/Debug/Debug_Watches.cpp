// Watches, break conditions, breakpoints and stepping. The debugger sends
// expressions as bytecode with fix-up lists; each list entry is checked
// against the code before it is patched, and the patched code must pass the
// interpreter's load check before it runs.
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_MainCodeObject.h"
#include "Base/Code_Value.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Exec.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecInternal.h"
#include "Code/VM_Listing.h"
#include "Debug/Debug_Commands.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Debug_Packets.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/Run_Main.h"
#include "Base/GameFile.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSlotBits = 0x7FFFFFFu;
constexpr uint32_t kDebugStringWord = 0xC0070000u;
// The jumps a watch or a break condition may take (its loops, calls and
// resumed try blocks): one that goes on longer cannot be evaluated.
constexpr uint64_t kWatchJumps = 1000000;
// And the time and memory it may take: the game stands still while it runs,
// and what it makes is collected only after it.
constexpr double kWatchSeconds = 0.25;
constexpr int64_t kWatchBytes = int64_t{32} << 20;
const char kUnable[] = "Unable to evaluate";

CInstance* s_watchInstance = nullptr;

// The debugger's string table for the expression running now.
std::vector<char*> s_debugStrings;

void FreeDebugStrings() {
    for (char* s : s_debugStrings) MemoryManager::Free(s);
    s_debugStrings.clear();
    g_VMDebugStrings = nullptr;
    g_VMDebugStringCount = 0;
}

// One patched expression: its code, and whether it may run.
struct Expression {
    uint8_t* code = nullptr;
    uint32_t length = 0;
    bool runnable = true;
    ~Expression() { MemoryManager::Free(code); }
};

bool PatchWord(Expression& e, uint32_t offset, uint32_t* word) {
    // The operand word at offset + 4 must lie inside the code.
    if ((offset & 3) != 0 || static_cast<uint64_t>(offset) + 8 > e.length) return false;
    std::memcpy(word, e.code + offset + 4, 4);
    return true;
}

// Reads and patches one expression block; false when its bytes run short (a
// malformed request). A fix-up outside the code makes it not runnable. For a condition an unknown name leaves a slot no
// variable has; for a watch it makes the expression not runnable.
bool ReadExpression(DebugReader& in, Expression& e, bool condition) {
    char* source = nullptr;
    if (!in.Text(&source)) return false;
    MemoryManager::Free(source);
    const uint8_t* bytes;
    if (!in.U32(&e.length) || !in.Bytes(e.length, &bytes)) return false;
    e.code = static_cast<uint8_t*>(MemoryManager::Alloc(e.length > 0 ? e.length : 4, __FILE__, __LINE__, false));
    if (e.length > 0) std::memcpy(e.code, bytes, e.length);
    uint32_t groups;
    if (!in.Count(&groups, 8)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        char* name;
        uint32_t uses;
        if (!in.Text(&name)) return false;
        const bool ok = in.Count(&uses, 8);
        int32_t slot = -1;
        for (uint32_t u = 0; ok && u < uses; ++u) {
            uint32_t kind, offset, word;
            in.U32(&kind);
            in.U32(&offset);
            if (u == 0) slot = Variable_FindSlotForDebug(name, static_cast<int32_t>(kind));
            if (!PatchWord(e, offset, &word)) {
                e.runnable = false;  // a fix-up outside the code: the block fails its check
                continue;
            }
            if (slot < 0 && !condition) e.runnable = false;
            const uint32_t low = slot < 0 ? kSlotBits : static_cast<uint32_t>(slot) & kSlotBits;
            word = (word & ~kSlotBits) | low;
            std::memcpy(e.code + offset + 4, &word, 4);
        }
        MemoryManager::Free(name);
        if (!ok) return false;
    }
    if (!in.Count(&groups, 8)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        char* name;
        uint32_t uses;
        if (!in.Text(&name)) return false;
        int id = -1;
        if (!FindFunctionId(name, &id)) e.runnable = false;
        MemoryManager::Free(name);
        if (!in.Count(&uses, 4)) return false;
        for (uint32_t u = 0; u < uses; ++u) {
            uint32_t offset, word;
            in.U32(&offset);
            if (!PatchWord(e, offset, &word)) {
                e.runnable = false;
                continue;
            }
            word = static_cast<uint32_t>(id);
            std::memcpy(e.code + offset + 4, &word, 4);
        }
    }
    uint32_t strings;
    if (!in.Count(&strings, 5)) return false;
    for (uint32_t s = 0; s < strings; ++s) {
        char* text;
        if (!in.Text(&text)) return false;
        s_debugStrings.push_back(text);
    }
    uint32_t uses;
    if (!in.Count(&uses, 4)) return false;
    for (uint32_t u = 0; u < uses; ++u) {
        uint32_t offset;
        in.U32(&offset);
        // The instruction word before the operand at offset.
        uint32_t index = 0;
        if (offset >= 4 && (offset & 3) == 0 && static_cast<uint64_t>(offset) + 4 <= e.length)
            std::memcpy(&index, e.code + offset, 4);
        else
            index = UINT32_MAX;
        if (index >= s_debugStrings.size()) {
            e.runnable = false;
            continue;
        }
        std::memcpy(e.code + offset - 4, &kDebugStringWord, 4);
    }
    g_VMDebugStrings = const_cast<const char* const*>(s_debugStrings.data());
    g_VMDebugStringCount = static_cast<uint32_t>(s_debugStrings.size());
    return in.Ok();
}

CInstance* WatchInstance() {
    if (s_watchInstance == nullptr) {
        // Kept until the game ends; the collector holds it as an extra root.
        s_watchInstance = new CInstance(0, 0, false, 0.0f, 0.0f);
    }
    return s_watchInstance;
}

}  // namespace

CObjectBase* Debug_GetWatchContext() { return s_watchInstance; }

void Debug_ReleaseWatchContext() { s_watchInstance = nullptr; }

namespace {

// Runs checked, patched code in a throw-away frame; errors only mark the
// evaluation failed. Leaves the evaluation-failed flag telling whether it
// failed (the out value is then "Unable to evaluate").
void EvaluateWatch(Expression& e, RValue* out) {
    out->v64 = 0;
    out->flags = 0;
    out->kind = KIND_UNSET;
    char message[256];
    const uint32_t strings = g_StringCount > g_VMDebugStringCount ? g_StringCount : g_VMDebugStringCount;
    if (e.length == 0 || !VM_CheckCode(e.code, e.length, "watch", strings, message, sizeof message)) {
        RValue_SetString(out, kUnable);
        g_EvaluationFailed = 1;
        return;
    }
    CInstance* watch = WatchInstance();
    VMFrame* current = VM_GetCurrentFrame();
    CInstance* self = current != nullptr && current->m_self != nullptr ? current->m_self : watch;
    CInstance* other = current != nullptr && current->m_other != nullptr ? current->m_other : watch;
    CObjectBase* locals = current != nullptr ? current->m_locals : nullptr;

    const uint8_t savedSilent = g_SilentErrors;
    // No step stops inside the evaluation; one under way goes on after it.
    const VMStepRequest savedStep = VM_SuspendStep();
    g_SilentErrors = 1;
    g_EvaluationFailed = 0;

    CCode code(static_cast<int32_t>(CODE_INDEX_DETACHED_BIT | 0x7FFFFFFu), false);
    code.m_flags &= ~CODE_FLAG_CONSTRUCTOR;  // off the global list only: a watch is no constructor
    auto* holder = new VMBuffer();
    holder->m_bytecode = e.code;
    holder->m_length = e.length;
    code.m_pBytecode = holder;
    code.m_name = "watch";
    const uint64_t outerJumps = VM_LimitJumps(kWatchJumps);
    VM_LimitRun(kWatchSeconds, kWatchBytes);
    try {
        VM_RunCode(&code, self, other, out, locals, 0, nullptr);
    } catch (...) {
        g_EvaluationFailed = 1;
    }
    VM_LimitRun(0, 0);
    VM_LimitJumps(outerJumps);
    holder->Release();
    holder->m_bytecode = nullptr;  // the expression owns its bytes
    VM_ResumeStep(savedStep);
    if (g_EvaluationFailed != 0) {
        RValue_Free(out);
        RValue_SetString(out, kUnable);
    }
    g_SilentErrors = savedSilent;
}

// ---- breakpoints: the condition blocks by address

struct Condition {
    uint8_t* address;
    uint8_t* block;
    uint32_t length;
};
std::vector<Condition> s_conditions;

void ForgetCondition(const uint8_t* address) {
    for (size_t i = 0; i < s_conditions.size(); ++i) {
        if (s_conditions[i].address != address) continue;
        MemoryManager::Free(s_conditions[i].block);
        s_conditions.erase(s_conditions.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

void Debug_CmdEvaluateWatches(DebugReader& in, IBuffer* reply) {
    uint32_t n;
    if (!in.Count(&n, 8)) return;
    Buffer_PutU32(reply, n);
    for (uint32_t i = 0; i < n && in.Ok(); ++i) {
        uint32_t id;
        if (!in.U32(&id)) return;
        Expression e;
        const bool read = ReadExpression(in, e, false);
        if (!read) {
            FreeDebugStrings();
            return;
        }
        RValue result{};
        if (e.runnable) {
            EvaluateWatch(e, &result);
            g_EvaluationFailed = 0;  // the answer carries the failure
        } else {
            RValue_SetString(&result, kUnable);
        }
        Buffer_PutU32(reply, id);
        Debug_WriteValue(reply, &result);
        RValue_Free(&result);
        FreeDebugStrings();
    }
}

// The evaluation-failed flag tells the caller of a failure. A number reads
// as itself; any other result (undefined, unset, a string, an object) as 0.
double Debug_EvaluateCondition(const uint8_t* block, int32_t length) {
    DebugReader in(block, length, 0);
    Expression e;
    if (!ReadExpression(in, e, true)) {
        FreeDebugStrings();
        g_EvaluationFailed = 1;  // a condition that cannot be read fails
        return 0.0;
    }
    RValue result{};
    EvaluateWatch(e, &result);
    FreeDebugStrings();
    double value = 0.0;
    const uint32_t kind = KindOf(result);
    if (kind == KIND_NUMBER || kind == KIND_BOOL) value = result.val;
    else if (kind == KIND_INT32) value = result.v32;
    else if (kind == KIND_INT64) value = static_cast<double>(result.v64);
    RValue_Free(&result);
    return value;
}

void Debug_SetBreakpoints(const uint8_t* packet, int32_t size) {
    DebugReader in(packet, size, 16);
    uint32_t n;
    if (!in.Count(&n, 16)) {
        LogConsole.Output("Debugger: malformed request for command 9\n");
        return;
    }
    g_DebugLink.breakpointsReceived = true;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t identity;
        uint32_t on, length;
        const uint8_t* block;
        if (!in.U64(&identity) || !in.U32(&on) || !in.U32(&length) || !in.Bytes(length, &block)) {
            LogConsole.Output("Debugger: malformed request for command 9\n");
            return;
        }
        uint8_t* address = Debug_ResolveCode(identity);
        if (address == nullptr) {
            LogConsole.Output("Debugger: breakpoint 0x%llx is not an instruction of live code\n",
                              static_cast<unsigned long long>(identity));
            continue;
        }
        uint32_t saved;
        if (on == 0) {
            VM_RemoveBreakpoint(address);
            ForgetCondition(address);
            continue;
        }
        if (VM_BreakpointSavedWord(address, &saved)) continue;  // the first condition stays
        // The condition block goes into the interpreter's slot; the link owns it.
        uint8_t* copy = nullptr;
        if (length > 0) {
            copy = static_cast<uint8_t*>(MemoryManager::Alloc(length, __FILE__, __LINE__, false));
            std::memcpy(copy, block, length);
        }
        VM_AddBreakpoint(address, static_cast<int32_t>(length), copy);
        if (!VM_BreakpointSavedWord(address, &saved)) {
            MemoryManager::Free(copy);  // every slot is taken
            continue;
        }
        if (copy != nullptr) s_conditions.push_back({address, copy, length});
    }
}

void Debug_ClearBreakpoints() {
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();
    for (Condition& c : s_conditions) MemoryManager::Free(c.block);
    s_conditions.clear();
    Debug_ReleaseArrays();
}

void Debug_BeginStep(int32_t kind) {
    // The interpreter records where the step begins: the current frame's
    // code, source line and call depth.
    // The profiler stays as it is: the step's stop or a run command decides.
    VM_BeginStep(kind);
    WaitingForDebugger = false;
}
