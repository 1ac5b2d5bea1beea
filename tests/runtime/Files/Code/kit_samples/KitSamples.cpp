/*
 * Gives each test its own runtime state around the sample scripts and puts the earlier built-in
 * function table back afterwards. SetUp registers built-ins into an empty table, fills the script
 * table from the linked list of compiled code, then writes slots and ids into the descriptor's
 * name records. Run calls a compiled function directly with those bindings in place. TearDown
 * releases the state and clears the globals that pointed at the fixture's descriptor.
 */
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_Gamepad.h"
#include "Run/Run_Registrars.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Instance/Instance_GC.h"
#include "Instance/ScriptObject.h"
#include "MainThread.h"
#include "Run/Run_Registrars.h"
#include "Runner/Runner_Form.h"
#include "Script/Script_Main.h"

#include <cstring>
#include <vector>

namespace kit {

double g_KitLevel = 0;

namespace {

// The instance and the integer are ignored, so whichever instance is asked, the same g_KitLevel is
// read.
bool GetKitLevel(CInstance*, int32_t, RValue* out) {
    out->val = g_KitLevel;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}

bool SetKitLevel(CInstance*, int32_t, RValue* value) {
    g_KitLevel = RValue_ToReal(value);
    return true;
}

// A compiled function that is a script of the game's script list (scripts
// and constructors; methods and events are not).
bool IsScript(const zk::Code& code) {
    // The 11 is the length of the prefix, so only the start of the name is compared; a name with
    // the prefix but an '@' anywhere is still rejected.
    return std::strncmp(code.Name(), "zkc_Script_", 11) == 0 && !std::strchr(code.Name(), '@');
}

}  // namespace

void KitFixture::SetUp() {
    Thread_MarkMainThread();
    g_SilentErrors = 0;
    g_EvaluationFailed = 0;

    m_savedRows = g_BuiltinFunctions;
    m_savedCount = g_BuiltinFunctionCount;
    m_savedCapacity = g_BuiltinFunctionCapacity;
    // Only the pointer is dropped, not the rows, so registration starts a new table and the saved
    // one stays intact.
    g_BuiltinFunctions = nullptr;
    g_BuiltinFunctionCount = g_BuiltinFunctionCapacity = 0;
    Math_InitFunctions();
    Misc_InitFunctions();
    JS_RegisterBuiltins();
    Interaction_RegisterBuiltins();
    Gamepad_RegisterBuiltins();
    Quibo_InitFunctions();
    Buffer_InitFunctions();
    Audio_InitFunctions();
    Graphics_RegisterFunctions();

    Variable_BuiltIn_Init();
    Variable_BuiltIn_Add("kit_level", GetKitLevel, SetKitLevel, false);
    // Clears what an earlier test's script may have written.
    g_KitLevel = 0;

    // The scripts first: function names resolve through the script table.
    zk::Describe(&m_descriptor);
    g_pCompiledGame = &m_descriptor;
    Script_Init();
    int32_t index = 0;
    for (zk::Code* code = zk::Code::List().first; code; code = code->m_next) {
        if (!IsScript(*code)) continue;
        auto* script = new Script_Class(code->Name());
        // One integer carries both the code index and, for constructors, a flag bit; the OR is
        // done unsigned and cast back.
        script->m_codeIndex =
            static_cast<int32_t>(static_cast<uint32_t>(code->CodeIndex()) | (code->IsConstructor() ? SCRIPT_CODE_CONSTRUCTOR : 0));
        // The index advances only for accepted scripts, so table positions have no gaps where
        // methods or events were skipped.
        Script_Store(index++, script);
        ASSERT_TRUE(script->Prepare()) << code->Name();
    }

    // Names join the process's one name map, as every test's names do. The
    // built-in names (after the user names) take their built-in index even
    // when an earlier test entered the same name as a user variable.
    for (int32_t i = 0; CompiledVariable* v = m_descriptor.m_variables[i]; ++i) {
        // With m_userCount at 3, entries 0 to 2 get -1 here and go to FindVariableSlot, while
        // entry 3 tries the built-ins first and falls back to it.
        const int32_t builtin = i >= m_descriptor.m_userCount ? Variable_BuiltIn_Find(v->m_name) : -1;
        v->m_slot = builtin >= 0 ? builtin : FindVariableSlot(v->m_name);
    }
    for (CompiledFunctionName** f = m_descriptor.m_functionNames; *f; ++f) {
        int id = -1;
        FindFunctionId((*f)->m_name, &id);
        (*f)->m_id = id;
    }
    for (int32_t i = 0; i < m_descriptor.m_codeCount; ++i) {
        int id = -1;
        // A failed lookup or an id below 1 leaves the cell as it was.
        if (FindFunctionId(m_descriptor.m_functions[i].m_name, &id) && id >= 1)
            m_descriptor.m_functions[i].m_idCell->m_id = id;
    }
    g_ppScriptCallFrames = m_descriptor.m_callFrames;

    g_pGlobal = CObjectBase::Alloc(m_descriptor.m_globalCount + 1, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    Variable_Global_Init();
}

void KitFixture::TearDown() {
    // EXPECT rather than ASSERT, so the cleanup below still runs when this fails.
    EXPECT_EQ(zk::g_pCallFrames, nullptr) << "a frame was left linked";
    zk::g_pCallFrames = nullptr;
    // Frees the structs newest first, while the global object and scripts still exist.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) GC_FreeObject(*it, 0);
    m_made.clear();
    GC_FreeObject(g_pGlobal, 0);
    g_pGlobal = nullptr;
    g_ppScriptCallFrames = nullptr;
    Script_Free();
    g_pCompiledGame = nullptr;
    Variable_BuiltIn_Free();
    Buffer_FreeAll();
    // Must come before the saved pointers return, so that it frees this test's table and not the
    // earlier one.
    FreeBuiltinFunctions();
    g_BuiltinFunctions = m_savedRows;
    g_BuiltinFunctionCount = m_savedCount;
    g_BuiltinFunctionCapacity = m_savedCapacity;
    g_pCurrentBuiltin = nullptr;
    g_SilentErrors = 0;
    g_EvaluationFailed = 0;
}

CObjectBase* KitFixture::NewStruct() {
    CObjectBase* object = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    m_made.push_back(object);
    return object;
}

zk::Value KitFixture::Run(CompiledScriptFunction function, CObjectBase* self, std::initializer_list<zk::Value> args) {
    std::vector<RValue*> pointers;
    // These point into the caller's argument list, which outlives the call; nothing is copied, so
    // a script that writes to an argument changes the caller's value.
    for (const zk::Value& arg : args) pointers.push_back(const_cast<zk::Value*>(&arg));
    zk::Value result = zk::Value::Undefined();
    // The same object serves as self and other, and a function that never sets its result yields
    // undefined.
    function(zk::AsInstance(self), zk::AsInstance(self), result, static_cast<int32_t>(pointers.size()),
             pointers.data());
    return result;
}

int32_t KitFixture::SlotOf(const char* name) { return Variable_FindSlot(nullptr, name); }

std::string Text(const RValue& value) {
    // The null checks matter because building a std::string from a null pointer is undefined
    // behaviour.
    if (KindOf(value) != KIND_STRING || !value.pRefString || !value.pRefString->m_text) return "";
    return value.pRefString->m_text;
}

}  // namespace kit
