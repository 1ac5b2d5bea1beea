// Code objects: one piece of game code (a script, event code, room or
// instance creation code) run through its compiled entry or as bytecode; the
// table of code objects; the lookups of variable slots by name the debugger
// uses; the code module's allocation shorthands.
#pragma once
#include "Base/Code_Value.h"
#include "Code/VMBuffer.h"
#include <cstddef>
#include <cstdint>

class CObjectBase;
class CInstance;
struct CompiledFunctionEntry;

// Code object kinds.
constexpr int32_t CODE_KIND_RUN = 1;
constexpr int32_t CODE_KIND_RUN_SECOND_FORM = 2;
constexpr int32_t CODE_KIND_CONSTANT = 3;
// Bit 31 of a code index given at creation: the object stays off the global
// list, and the bit is kept in its flags. A constructor script's code index
// has it.
constexpr uint32_t CODE_INDEX_DETACHED_BIT = 0x80000000u;
// A code object's flag, bit 31 of its index: the code of a constructor
// script, whose self's prototype is the code's function object while it runs.
constexpr uint32_t CODE_FLAG_CONSTRUCTOR = CODE_INDEX_DETACHED_BIT;

class CCode {
public:
    CCode(int32_t index, bool secondForm);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // The code's "[[Method]]" object, made on first request.
    static CObjectBase* GetMethodObject(CCode* code);

    CCode* m_pNext = nullptr;
    int32_t m_kind = CODE_KIND_RUN;
    uint8_t m_valid = 0;
    const char* m_source = nullptr;
    RValue m_value;  // the result of a kind-3 object
    VMBuffer* m_pBytecode = nullptr;
    VMBuffer* m_pDebugLines = nullptr;
    const char* m_sourceCopy = nullptr;
    const char* m_name = nullptr;
    int32_t m_index = 0;
    const CompiledFunctionEntry* m_pCompiled = nullptr;
    uint8_t m_detached = 0;
    int32_t m_scriptFlag = 0;
    int32_t m_locals = 0;
    int32_t m_argCount = 0;
    uint32_t m_flags = 0;
    CObjectBase* m_pMethod = nullptr;
    // The code's static struct when no script record held one (a collector root).
    CObjectBase* m_pStatic = nullptr;
};

// The global list of live code objects and its count.
extern CCode* g_pFirstCode;
extern int32_t g_CodeObjectListCount;

// The code table.
extern CCode** g_ppCodeObjects;
extern int32_t g_CodeObjectCount;
extern int32_t g_CodeObjectCapacity;

// Adds a code object for the index (null for -1, or when the game has
// neither a code chunk nor a compiled game) and returns its slot.
int32_t Code_AddCodeObject(int32_t index, bool secondForm);
// The code object of a slot, null beyond the count.
CCode* Code_GetCodeObject(int32_t slot);

// The code-execution switch ("-oldexec" clears it at start-up, so do the
// unhandled-exception exits: code objects do not run).
extern bool g_CodeExecutionEnabled;
// Runs a code object; true in every case (failures travel as script exceptions).
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc);

// The slot of a user variable name, -1 when absent; never creates one.
int32_t Variable_FindSlotByName(const char* name);
// A built-in variable's index, else for reference types 0, 1, 2 and 4 the
// user slot of the name (-1 when absent); -1 for other types.
int32_t Variable_FindSlotForDebug(const char* name, int32_t referenceType);

// The code module's allocation shorthands.
void* Code_Alloc(size_t size);
void* Code_Realloc(void* block, size_t size);
void Code_Free(void* block);
