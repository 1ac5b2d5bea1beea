// The table of built-in variables and variable access by slot: the routines
// through which compiled code, the interpreter and the variable built-ins
// read and write a variable of the running instance, a struct, an instance
// id, an object's instances, all instances or the global object.
//
// Slots: a built-in variable's slot is its index in the table; user
// variables have slots from 100000 up. Target ids: -1 self, -2 other, -3 all
// instances, -4 noone, -5 the global object, 0 to 99999 an object index (its
// instances and those of its descendants), 100000 and up an instance id.
// Array index ARRAY_INDEX_WHOLE (0x80000000) addresses the whole value.
#pragma once
#include <cstdint>

class CInstance;
class CObjectBase;
struct RValue;

using PFUNC_BuiltInVarGet = bool (*)(CInstance* self, int32_t arrayIndex, RValue* out);
using PFUNC_BuiltInVarSet = bool (*)(CInstance* self, int32_t arrayIndex, RValue* value);

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;

struct BuiltinVarEntry {
    char* m_name;  // owned copy
    PFUNC_BuiltInVarGet m_getter;
    PFUNC_BuiltInVarSet m_setter;
    uint8_t m_canSet;  // a setter was given
};

// ---------------------------------------------------------------------------
// The table

extern BuiltinVarEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
extern int32_t g_BuiltinVariableCount;
// Entries below this index are the instance built-ins.
extern int32_t g_BuiltinVariableFirstGlobal;

// Creates the name map, clears the table, runs the instance registrar and
// then the global registrar.
void Variable_BuiltIn_Init();
// The instance registrar: registers every instance built-in variable (x, y,
// alarm ...) first, so that they take the lowest indexes.
void Variable_BuiltIn_InitInstance();
// The global registrar: records the current count as the first global index
// and registers the global built-in variables.
void Variable_BuiltIn_RegisterGlobal();
// Registers one entry at the next index; the fourth argument is ignored.
// A full table shows "INTERNAL ERROR: Adding too many variables" and drops it.
void Variable_BuiltIn_Add(const char* name, PFUNC_BuiltInVarGet getter, PFUNC_BuiltInVarSet setter,
                          bool ignored);
// The index of a built-in variable name, -1 when there is none.
int32_t Variable_BuiltIn_Find(const char* name);
// The name at index, "<unknown built-in variable>" out of range.
const char* Variable_BuiltIn_GetName(int32_t index);
// Sets out to unset, then calls the entry's getter; 0 for an index that is
// not a registered entry.
bool Variable_BuiltIn_Get(CInstance* self, int32_t index, int32_t arrayIndex, RValue* out);
// Calls the entry's setter; 0 for an index that is not a registered entry.
// An entry without a setter raises "unable to set built in variable %s\n".
bool Variable_BuiltIn_Set(CInstance* self, int32_t index, int32_t arrayIndex, RValue* value);
// Frees every name and the name map, empties the table and frees the
// global-set flags (shutdown).
void Variable_BuiltIn_Free();

// Values the instance built-ins read that their owners keep: the display's
// anti-aliasing level and the current event-data map (-1 when none; gesture
// and sequence events set it while their events run).
extern int32_t g_DisplayAA;
extern int32_t g_EventDataMap;

// ---------------------------------------------------------------------------
// The global object's variables

// One byte per user slot (byte i for slot 100000 + i): the variable was set.
extern uint8_t* g_GlobalSetFlags;
extern int32_t g_GlobalSetFlagCount;

// The global object's cell for a user slot: its slot array's entry when it
// has one, else its member cell (created when absent with create). Null
// while the global object has no slots, and for an absent member cell
// without create. Every read and write of a global goes to this cell.
RValue* Variable_Global_Cell(int32_t slot, bool create);
// The global-set flags become 10000 zero bytes.
void Variable_Global_Init();
bool Variable_Global_IsSet(int32_t slot);
// Writes the global object's cell for the slot (element write); nothing is
// written while the global object has no slots.
void Variable_Global_Set(int32_t slot, int32_t arrayIndex, const RValue* value);
// Reads the global object's cell for the slot; with create a cell that is not
// an array first becomes an empty array. An unset variable named like a
// built-in function reads as a method value of that function.
bool Variable_Global_Get(int32_t slot, int32_t arrayIndex, RValue* out, bool create);

// ---------------------------------------------------------------------------
// Reading and writing by slot

// The object whose cell a variable read is reading: the owner of arrays that
// the read creates or clones. Null outside reads.
extern CObjectBase* g_pCurrentVariableHolder;
// Set by the reads by id that report a missing instance.
extern uint8_t g_VariableNotFound;

// Reads a variable of an object: an instance built-in through its getter,
// else the own cell, else the first prototype that has one. False (out
// unset) when nothing has the slot, unless create makes the own cell an
// empty array first.
bool Variable_GetValueDirect(CObjectBase* object, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                             bool extra);
// Writes a variable of an object: an instance built-in through its setter,
// else the own cell, created when absent (a property object on the
// immediate prototype is written through instead).
bool Variable_SetValueDirect(CObjectBase* object, int32_t slot, int32_t arrayIndex, const RValue* value);

// Dotted reads: a struct or instance value directly, anything else as a
// target id. Failures raise a runtime error and answer false.
bool Variable_GetOnTarget(const RValue* target, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                          bool extra);
bool Variable_GetOnId(int32_t id, int32_t slot, int32_t arrayIndex, RValue* out, bool create, bool extra);
bool Variable_GetOnObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                          bool extra);
// As Variable_GetOnObject, failing with the not-found flag when no instance matches.
bool Variable_GetOnObjectChecked(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                                 bool extra);
// A read by id that reports failure through the not-found flag.
bool Variable_GetOnInstanceRef(int32_t id, int32_t slot, int32_t arrayIndex, RValue* out, bool create, bool extra);
// A read on a target value with -1 and -2 meaning self and other.
bool Variable_GetOnTargetSelfOther(const RValue* target, int32_t slot, int32_t arrayIndex, RValue* out,
                                   CInstance* self, CInstance* other);

// Dotted writes of user variables.
bool Variable_SetOnTarget(const RValue* target, int32_t slot, int32_t arrayIndex, const RValue* value);
bool Variable_SetOnId(int32_t id, int32_t slot, int32_t arrayIndex, const RValue* value);
// As above, writing each instance through Variable_SetValueDirect and
// reporting a missing target.
bool Variable_SetOnTargetChecked(const RValue* target, int32_t slot, int32_t arrayIndex, const RValue* value);
bool Variable_SetOnIdChecked(int32_t id, int32_t slot, int32_t arrayIndex, const RValue* value);

// The instance an object index or instance id designates, or null after a
// runtime error.
CInstance* Instance_FindByIdOrObject(int32_t id);
// A display name for error texts of the first instance or object the id
// designates: "function", "accessor", an instance's object name, an object's
// class name ("struct" for anonymous struct types), else
// "<unknown_object>" with the not-found flag set.
const char* Variable_TargetTypeName(int32_t id, CInstance* self, CInstance* other);
