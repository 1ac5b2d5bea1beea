// Code objects and the code table, method objects of code, the debugger's
// variable lookups and the code module's allocation shorthands.
#include "Code/Code_MainCodeObject.h"
#include "Script/Script_Main.h"
#include "Debug/Profiler.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainObject.h"
#include "Instance/ScriptObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Runner/Runner_FormCompiled.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstring>

// Builds a code object for each piece of game code, keeps the objects in a slot table and runs
// them. The constructor picks compiled code or bytecode once and stores the choice in m_pCompiled
// or m_pBytecode, and Code_Execute later only reads those fields. Code_AddCodeObject makes an
// object and hands out its slot, which Code_GetCodeObject turns back into the object. Apart from
// the table, objects without the detached bit link themselves into a global list, and their
// destructor takes them out again. The remaining functions look up variable slots by name and
// forward allocations to the memory manager.
CCode* g_pFirstCode = nullptr;
int32_t g_CodeObjectListCount = 0;

CCode** g_ppCodeObjects = nullptr;
int32_t g_CodeObjectCount = 0;
int32_t g_CodeObjectCapacity = 0;

bool g_CodeExecutionEnabled = true;

namespace {
constexpr const char* kScriptPrefix = "zkc_Script";
// Needs its own test, because a name starting with this does not start with the shorter prefix
// above.
constexpr const char* kGlobalScriptPrefix = "zkc_GlobalScript";

bool StartsWith(const char* text, const char* prefix) {
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
}  // namespace

// The top bit is split off before any lookup. Index 0x80000005 gives code index 5, m_flags
// 0x80000000 and an object that stays off the global list.
CCode::CCode(int32_t index, bool secondForm) {
    const uint32_t bits = static_cast<uint32_t>(index);
    const int32_t codeIndex = static_cast<int32_t>(bits & ~CODE_INDEX_DETACHED_BIT);
    m_index = codeIndex;
    m_flags = bits & CODE_INDEX_DETACHED_BIT;
    // Gives m_value defined contents, because the destructor passes it to RValue_Free whatever the
    // object's kind.
    m_value.v64 = 0;
    m_value.flags = 0;
    m_value.kind = KIND_UNSET;

    FormCodeEntry entry;
    // A compiled function runs where the compiled game has one; the file's
    // bytecode runs for the other entries.
    const CompiledFunctionEntry* compiled =
        g_pCompiledGame != nullptr && codeIndex < g_pCompiledGame->m_codeCount ? &g_pCompiledGame->m_functions[codeIndex]
                                                                               : nullptr;
    // A compiled entry without a function gives way only when bytecode exists for the index. With
    // neither, the entry is kept and Code_Execute returns without running anything.
    if (compiled != nullptr && compiled->m_script == nullptr && Form_GetCodeEntry(codeIndex, &entry)) compiled = nullptr;
    if (compiled != nullptr) {
        m_pCompiled = compiled;
        m_name = m_pCompiled->m_name;
        // This flag selects which of the two function signatures Code_Execute calls, so a wrong
        // value would call with the wrong arguments.
        m_scriptFlag = StartsWith(m_name, kScriptPrefix) || StartsWith(m_name, kGlobalScriptPrefix) ? 1 : 0;
        m_source = VM_EmptyText;
    } else if (Form_GetCodeEntry(codeIndex, &entry)) {
        auto* holder = new VMBuffer();
        holder->m_length = entry.m_length;
        holder->m_bytecode = entry.m_bytecode;
        m_name = entry.m_name;
        const char* source = DebugInfo_GetSource(codeIndex);
        m_source = source;
        // Without the new layout these fields are not taken from the entry, and m_locals,
        // m_argCount and m_scriptFlag keep their default of 0.
        if (g_NewCodeLayout) {
            holder->m_locals = entry.m_locals;
            holder->m_argumentWord = entry.m_argumentWord;
            holder->m_entry = entry.m_parentOffset;
            m_locals = static_cast<int32_t>(entry.m_locals);
            m_argCount = static_cast<int32_t>(entry.m_argumentWord & FormLayout::Code::ArgumentCountMask);
            // Or-ed in so that the constructor bit already stored in m_flags survives.
            m_flags |= entry.m_argumentWord >> FormLayout::Code::ArgumentFlagShift;
            m_scriptFlag = static_cast<int32_t>(entry.m_argumentWord >> FormLayout::Code::ArgumentFlagShift);
        }
        m_pBytecode = holder;
        if (const uint8_t* record = DebugInfo_GetRecord(codeIndex)) {
            auto* lines = new VMBuffer();
            // The length is in bytes at four per counted word: a count of 10 gives 40.
            lines->m_length = 4 * FormView::U32(record + FormLayout::Debug::RecordCount);
            lines->m_bytecode = const_cast<uint8_t*>(record + FormLayout::Debug::RecordWords);
            m_pDebugLines = lines;
        }
    } else {
        m_source = VM_EmptyText;
    }
    m_sourceCopy = m_source;
    m_kind = secondForm ? CODE_KIND_RUN_SECOND_FORM : CODE_KIND_RUN;
    m_valid = 1;
    if ((bits & CODE_INDEX_DETACHED_BIT) == 0) {
        m_pNext = g_pFirstCode;
        g_pFirstCode = this;
        ++g_CodeObjectListCount;
    } else {
        m_detached = 1;
    }
}

CCode::~CCode() {
    if (!m_detached) {
        // Walks the links rather than the objects, so removing the head and removing a later
        // object are the same assignment.
        for (CCode** link = &g_pFirstCode; *link != nullptr; link = &(*link)->m_pNext) {
            if (*link == this) {
                *link = m_pNext;
                --g_CodeObjectListCount;
                break;
            }
        }
    }
    RValue_Free(&m_value);
    delete m_pBytecode;
    // The line table lies in the debug file's image, which it does not own.
    if (m_pDebugLines != nullptr) m_pDebugLines->m_bytecode = nullptr;
    delete m_pDebugLines;
}

CObjectBase* CCode::GetMethodObject(CCode* code) {
    // Made once and cached, so repeated requests return the same object.
    if (code->m_pMethod == nullptr) code->m_pMethod = Method_CreateObject();
    return code->m_pMethod;
}

int32_t Code_AddCodeObject(int32_t index, bool secondForm) {
    if (g_CodeObjectCount >= g_CodeObjectCapacity) {
        // The first allocation takes g_CodeCount entries and later ones grow by about half: 10
        // becomes 31 / 2 = 15.
        int32_t capacity = g_CodeObjectCapacity == 0 ? g_CodeCount : (3 * g_CodeObjectCapacity + 1) / 2;
        // Covers a g_CodeCount of 0, where the line above yields no room for the new entry.
        if (capacity <= g_CodeObjectCount) capacity = g_CodeObjectCount + 1;
        auto* table = static_cast<CCode**>(
            MemoryManager::Realloc(g_ppCodeObjects, sizeof(CCode*) * static_cast<size_t>(capacity), __FILE__, __LINE__));
        if (table == nullptr) return 0;
        g_ppCodeObjects = table;
        g_CodeObjectCapacity = capacity;
    }
    CCode* code = nullptr;
    // A null entry still uses up a slot, so later slot numbers do not depend on whether an object
    // was made.
    if (index != -1 && (g_CodeChunkPresent || g_pCompiledGame != nullptr)) code = new CCode(index, secondForm);
    g_ppCodeObjects[g_CodeObjectCount] = code;
    return g_CodeObjectCount++;
}

// Null can also mean a valid slot that was filled without an object, so callers must test the
// result in both cases.
CCode* Code_GetCodeObject(int32_t slot) {
    if (slot < 0 || slot >= g_CodeObjectCount) return nullptr;
    return g_ppCodeObjects[slot];
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc) {
    ProfileScope profile(kProfileCode, static_cast<uint32_t>(code->m_index));
    if (!g_CodeExecutionEnabled) return true;
    // Cleared only once execution is known to be enabled; a disabled call leaves the previous
    // state in place.
    g_EvaluationFailed = 0;
    // Checked before the compiled and bytecode paths: a constant has its result ready in m_value
    // and runs nothing.
    if (code->m_kind == CODE_KIND_CONSTANT) {
        RValue_Assign(result, &code->m_value);
        return true;
    }
    if (code->m_pCompiled != nullptr) {
        // An entry of the function table without a function (and without
        // bytecode for its index) has nothing to run.
        if (code->m_pCompiled->m_script == nullptr) return true;
        // Only the script form receives the result; the event form has no way to return a value.
        // The argc passed in reaches the bytecode path alone.
        if (code->m_scriptFlag == 1)
            code->m_pCompiled->m_script(self, other, *result, 0, nullptr);
        else
            code->m_pCompiled->m_event(self, other);
    } else if (code->m_pBytecode != nullptr && code->m_pBytecode->m_length >= 1) {
        // The arguments are the running call's (the script argument globals).
        VM_RunCode(code, self, other, result, nullptr, argc, argc > 0 ? g_pScriptArguments : nullptr);
    }
    return true;
}

int32_t Variable_FindSlotByName(const char* name) { return Variable_FindSlot(nullptr, name); }

int32_t Variable_FindSlotForDebug(const char* name, int32_t referenceType) {
    // A built-in name wins over a user variable and ignores the reference type, so it is found
    // even for type 3, where a user name gives -1.
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    switch (referenceType) {
    case 0:
    case 1:
    case 2:
    case 4: return Variable_FindSlot(nullptr, name);
    default: return -1;
    }
}

// The file and line passed here are those of this wrapper, not of its caller.
void* Code_Alloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
void* Code_Realloc(void* block, size_t size) { return MemoryManager::Realloc(block, size, __FILE__, __LINE__); }
void Code_Free(void* block) { MemoryManager::Free(block); }
