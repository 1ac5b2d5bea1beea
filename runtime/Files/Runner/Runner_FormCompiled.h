// The compiled-game descriptor: the one record through which the game's
// compiled code presents its functions and the names it uses to the runtime.
// Compiled code never knows a slot or an id when it is built; it reads them
// from the records below, which the runtime fills by name at start-up.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;
struct ScriptCallFrame;

// A compiled script, struct method, constructor or anonymous function.
using CompiledScriptFunction = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int32_t argc,
                                           RValue** args);
// A compiled object event.
using CompiledEventFunction = void (*)(CInstance* self, CInstance* other);

// A variable name compiled code reads or writes; slot -1 until bound.
struct CompiledVariable {
    const char* m_name;
    int32_t m_slot;
};

// A built-in, script or extension function compiled code calls or refers to
// by id; id 0 until bound (-1 when the name was not found).
struct CompiledFunctionName {
    const char* m_name;
    int32_t m_id;
};

// The id of one compiled function: 100000 + its code index until bound.
struct CompiledIdCell {
    const char* m_name;
    int32_t m_id;
};

// One compiled function, in code-index order. Scripts, methods and
// constructors have the script shape; object events the event shape.
struct CompiledFunctionEntry {
    const char* m_name;
    union {
        CompiledScriptFunction m_script;
        CompiledEventFunction m_event;
    };
    CompiledIdCell* m_idCell;
};

struct CompiledGameDescriptor {
    // A game data image built into the program, or null (read from the bundle).
    const uint8_t* m_embeddedData;
    uint32_t m_embeddedSize;
    // Leading records of the variable table that are globals bound first.
    int32_t m_globalCount;
    // Capacity of the user-name tables.
    int32_t m_userCount;
    // Number of entries of the function table (the runtime's code count).
    int32_t m_codeCount;
    // Null-terminated arrays of pointers to the records.
    CompiledVariable** m_variables;
    CompiledFunctionName** m_functionNames;
    // m_codeCount entries.
    CompiledFunctionEntry* m_functions;
    // Address of the compiled game's pointer to its innermost call frame.
    ScriptCallFrame** m_callFrames;
};

// Fills the descriptor from the compiled game's tables (defined by the game).
CompiledGameDescriptor* CompiledGame_Describe(CompiledGameDescriptor* descriptor);
// Whether the function at the code index of the last description is a constructor.
bool CompiledGame_IsConstructor(int32_t codeIndex);

// The descriptor of the loaded game, null before the game is loaded and when
// the program holds no compiled game.
extern CompiledGameDescriptor* g_pCompiledGame;
