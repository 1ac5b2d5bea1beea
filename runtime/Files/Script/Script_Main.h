// The script table: one script resource per entry of the game data file's
// script list, found by index, by name, by code index and by compiled
// function. A script's id is 100000 + its index.
#pragma once
#include <cstdint>
#include <vector>

class CCode;
class CObjectBase;
class CInstance;
struct CompiledFunctionEntry;
struct RValue;

using CompiledScriptFunction = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int32_t argc,
                                           RValue** args);

// Bit 31 of a script's code index marks a constructor; the other bits are the index.
constexpr uint32_t SCRIPT_CODE_CONSTRUCTOR = 0x80000000u;

class Script_Class {
public:
    // Clears the fields and takes the name (not copied).
    explicit Script_Class(const char* name);
    virtual ~Script_Class();
    // Reads a checked script entry {name offset, code index or source offset}:
    // deletes an existing code object, clears the fields and takes the name.
    // The second word is the code index when the program holds a compiled game
    // or the data file has a code chunk, else the source text's offset, whose
    // text is copied (source is that text, already checked).
    bool Load(const char* name, uint32_t word, const char* source);
    Script_Class(const Script_Class&) = delete;
    Script_Class& operator=(const Script_Class&) = delete;

    // With a compiled game the compiled entry becomes its function-table
    // entry for the code index; an index outside the table fails. Without one
    // and without a code table: false; else the code object is made.
    bool Prepare();
    // The code object (null for a compiled script).
    CCode* GetCode() const { return m_pCode; }
    bool IsConstructor() const { return (static_cast<uint32_t>(m_codeIndex) & SCRIPT_CODE_CONSTRUCTOR) != 0; }
    // The code index without the constructor bit.
    int32_t CodeIndex() const { return static_cast<int32_t>(static_cast<uint32_t>(m_codeIndex) & ~SCRIPT_CODE_CONSTRUCTOR); }
    // The script's static struct, made on first use: an empty function-class
    // object named after the script.
    CObjectBase* GetStatic();

    // The code object when the script runs as bytecode (none exist yet).
    CCode* m_pCode = nullptr;
    // The script's entry of the compiled game's function table.
    const CompiledFunctionEntry* m_pCompiled = nullptr;
    // The static struct shared by the script's methods.
    CObjectBase* m_pStatic = nullptr;
    // Code index; bit 31 marks a constructor.
    int32_t m_codeIndex = 0;
    const char* m_pName = nullptr;
    uint32_t m_flags = 0;
    // The copied source text of a data file with neither compiled code nor a
    // code chunk.
    char* m_pSource = nullptr;
};

// The table: resources (an entry may be null) and managed copies of their
// names (null for a null entry), both m_number long.
extern Script_Class** Script_Main_scripts;
extern char** Script_Main_names;
extern int32_t Script_Main_number;

// The argument list of the script call now running, published on entry to
// a call and restored on exit.
extern RValue* g_pScriptArguments;
extern int32_t g_ScriptArgumentCount;

// Reads the script chunk (SCPT): count, then offsets of script entries (0 = no
// script at that index). False, with the damage reported, for a chunk that
// does not hold its list or an entry outside the image.
bool Script_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Runs script id (an id above 99999 has 100000 taken off) with self and
// other, count arguments from args, into result. False for no such script or
// a failed run.
bool Script_Run(int32_t id, CInstance* self, CInstance* other, int32_t count, RValue* result, RValue* args);
// Appends 100000 + i for every index of the table, empty entries included.
void Script_CollectIds(std::vector<int32_t>* ids);
// The first script whose code object has that code index, or null (cached).
Script_Class* Script_FindByCodeIndex(int32_t codeIndex);
// The global-initialisation code objects made by Script_Prepare.
int32_t Script_GlobalInitCount();

// Empties the table: deletes every resource, frees every name and both arrays.
void Script_Init();
// The same at shutdown.
void Script_Free();
// Readies every script and runs the global-initialisation code; false stops
// the start-up.
bool Script_Prepare();
// Stores a resource (or null) at index, growing the table; a resource or
// name already there is deleted first. The name is copied.
void Script_Store(int32_t index, Script_Class* script);

// Index of the last script with exactly that name, or -1.
int32_t Script_Find(const char* name);
// 100000 + the index of the last script named "zkc_Script_" + name or name
// itself, or -1.
int32_t Script_FindIndex(const char* name);
// The resource at index, null outside the table.
Script_Class* Script_GetByIndex(int32_t index);
int32_t Script_Count();
// Ids above 99999 have 100000 taken off; true for an index of a non-null entry.
bool Script_Exists(int32_t id);
// The script's name without a leading "zkc_Script_"; "<undefined>" for an invalid id.
const char* Script_GetName(int32_t id);
// The first script whose compiled entry is that function, or null.
Script_Class* Script_FindByFunction(CompiledScriptFunction function);

// The shared "[[Method]]" prototype of every function object, made on first use.
CObjectBase* Method_GetPrototype();
// Shutdown: forgets the prototype, so that the next use makes a new one.
void Method_ForgetPrototype();
