// Variable names and slots. Every variable is addressed by a 32-bit slot:
// built-in variables by their index in the built-in table (below 100000),
// user variables from 100000 up through one name map; -1 is no slot.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t VARIABLE_SLOT_USER = 100000;

// A growable list of names, each a managed copy owned by the list.
struct VariableNameList {
    char** m_names;
    int32_t m_count;
    int32_t m_capacity;

    // Frees every name and the block, then allocates capacity entries,
    // zero-filled, of which the first count are in use (null names).
    void Reset(int32_t capacity, int32_t count = 0);
    // Frees every name and the block; the list is empty with capacity 0.
    void Release();
    // Appends a copy of name at position m_count and returns that position;
    // a full list grows to (capacity * 3 + 2) / 2 entries.
    int32_t Append(const char* name);
    // Stores a copy of name at index (replacing the name there), growing the
    // list as needed; the count becomes at least index + 1.
    void SetAt(int32_t index, const char* name);
    // The name at index, nullptr when there is none.
    const char* Get(int32_t index) const;
};

// The names handed to FindVariableSlot while the compiled game is bound.
VariableNameList& Variable_BoundNames();
// User variable i (slot 100000 + i) of the current data layout.
VariableNameList& Variable_UserNames();
// User variable names of the old data layout (versions up to 14).
VariableNameList& Variable_OldFormatNames();
// The user variable names of the loaded data's layout: the list names are
// read from (Variable_GetName) and announced to the debugger.
const VariableNameList& Variable_ActiveUserNames();

// Creates the three name lists (capacity 8); run at start-up, with the
// lists released at exit. The name map is made by Variable_InitTables (or
// by the first name added before it).
void Code_Variable_StaticInit();

// Frees the three lists, the name map and the code locals table (at exit).
void Variable_FreeTables();

// Replaces the bound-name and user-name lists with empty ones of exactly
// these capacities and starts a new, empty name map.
void Variable_InitTables(int32_t boundCapacity, int32_t userCapacity);

// True once the variable-name map exists: the variable tables are made, or
// a name was added before them.
bool Variable_NameMapExists();

// Slot of a name while the compiled game is bound: the name map, then the
// built-in variables, else a new user slot. A name given twice gets the slot
// of its first occurrence.
int32_t FindVariableSlot(const char* name);
// Slot of a name in the old-format list (appended when new), or the
// built-in index for a built-in variable name.
int32_t Variable_RegisterName(const char* name);
// Enters a copy of name with the given slot into the name map.
void Variable_AddToMap(const char* name, int32_t slot);
// Slot of a user variable name, -1 when absent (built-in names are not found).
int32_t Variable_FindSlot(const void* ignored, const char* name);
// Slot of a name, adding it as a new user variable when it is unknown.
int32_t Variable_GetOrAddSlot(const void* ignored, const char* name);
// Name of a slot; "<unknown variable>" for a user slot that has none.
const char* Variable_GetName(int32_t ignored, int32_t slot);

// Local variable names of one code entry.
struct CodeLocals {
    char* m_codeName;
    int32_t m_count;
    char** m_names;
};

// Reads the code locals table at table (the table ends by tableEnd); text
// fields are offsets from fileBase, whose data ends at fileEnd. On a damaged
// table returns false and keeps the previous table.
bool CodeLocals_Load(const uint8_t* table, const uint8_t* tableEnd, const uint8_t* fileBase,
                     const uint8_t* fileEnd);
int32_t CodeLocals_Count();
// Row of the table, nullptr out of range.
const CodeLocals* CodeLocals_Get(int32_t row);
