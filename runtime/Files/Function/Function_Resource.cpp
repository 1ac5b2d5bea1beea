// The resource built-ins of scripts and asset lookups.
#include "Function/Function_Resource.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Value.h"
#include "Code/VM_ExecError.h"
#include "Function/Function_MathMethod.h"
#include "Script/Script_Main.h"
#include "Tags/TagManager.h"

#include <vector>

namespace {

void SetReal(RValue& result, double value) {
    RValue_Free(&result);
    result.val = value;
    result.flags = 0;
    result.kind = KIND_NUMBER;
}

bool IsMethod(const RValue& value) { return KindOf(value) == KIND_OBJECT && value.pObj != nullptr; }

// The function id a script argument names: a method's function, else a script
// reference or plain number.
int32_t FunctionIdOf(int argc, RValue* args) {
    if (argc > 0 && IsMethod(args[0])) return Method_GetFunctionIndex(&args[0]);
    return QBGetRef(argc, args, 0, REFTYPE_SCRIPT, Script_Count(), nullptr, 1, 0);
}

// Calls a built-in or runs a script by id with the arguments; the result of a
// script replaces the caller's result.
void CallById(int32_t id, RValue& result, CInstance* self, CInstance* other, int32_t count, RValue* args,
              bool setCurrentBuiltin) {
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE && id < g_BuiltinFunctionCount) {
        if (setCurrentBuiltin)
            CallBuiltinRow(id, result, self, other, count, args);
        else
            g_BuiltinFunctions[id].m_function(result, self, other, count, args);
        return;
    }
    if (!Script_Exists(id - FUNCTION_ID_SCRIPT_BASE)) {
        RuntimeError_Printf("Trying to execute non-existing script.");
        return;
    }
    RValue local;
    local.v64 = 0;
    local.flags = 0;
    local.kind = KIND_UNSET;
    Script_Run(id - FUNCTION_ID_SCRIPT_BASE, self, other, count, &local, args);
    // The local's reference moves into the result.
    RValue_Free(&result);
    result = local;
}

// Releases the temporary copies of script_execute_ext, also when the call
// ends in a script exception.
struct Copies {
    std::vector<RValue> m_values;
    ~Copies() {
        for (RValue& v : m_values) {
            RValue_Free(&v);
            v.kind = KIND_UNSET;
        }
    }
};

}  // namespace

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetRef(argc, args, 0, REFTYPE_SCRIPT, Script_Count(), nullptr, 1, 1);
    SetReal(result, Script_Exists(id) ? 1.0 : 0.0);
}

void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t id;
    if (argc > 0 && IsMethod(args[0])) {
        id = Method_GetFunctionIndex(&args[0]);
        if (id < 0) return;
    } else {
        id = QBGetRef(argc, args, 0, REFTYPE_SCRIPT, Script_Count(), nullptr, 1, 0);
    }
    const char* name;
    if (id < 0)
        name = "<undefined>";
    else if (id >= FUNCTION_ID_SCRIPT_BASE)
        name = Script_GetName(id);
    else if (id < g_BuiltinFunctionCount)
        name = g_BuiltinFunctions[id].m_name;
    else
        name = "<unknown>";
    RValue_Free(&result);
    RValue_InitString(&result, name);
}

void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    const int32_t id = FunctionIdOf(argc, args);
    const int32_t count = argc > 0 ? argc - 1 : 0;
    CallById(id, result, self, other, count, count ? args + 1 : nullptr, true);
}

void F_ScriptExecuteExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Copies copies;
    if (argc >= 2) {
        if (KindOf(args[1]) != KIND_ARRAY || args[1].pArray == nullptr) {
            RuntimeError_Printf("script_execute_ext : argument 2 is not an array");
            return;
        }
        const RValueArray* array = args[1].pArray;
        const int32_t length = array->m_length;
        int32_t first = 0;
        int32_t count = length;
        if (argc > 2) {
            first = QBGetInt32(argc, args, 2);
            if (first < 0 || first > length) {
                RuntimeError_Printf("array base offset %d is out of range 0..%d", first, length);
                return;
            }
            count = length - first;
        }
        if (argc > 3) {
            const int32_t limit = QBGetInt32(argc, args, 3);
            // A negative count would reach the script as a negative argument count.
            if (limit < 0) {
                RuntimeError_Printf("script_execute_ext : argument count %d is out of range 0..%d", limit, count);
                return;
            }
            if (limit < count) count = limit;
        }
        copies.m_values.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) RValue_Copy(&copies.m_values[static_cast<size_t>(i)], &array->m_pArray[first + i]);
    }
    const int32_t id = FunctionIdOf(argc, args);
    const auto count = static_cast<int32_t>(copies.m_values.size());
    CallById(id, result, self, other, count, count ? copies.m_values.data() : nullptr, false);
}

void F_AssetGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    Asset_GetRefByName(QBGetString(argc, args, 0), &result);
}

void F_AssetGetType(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0 && KindOf(args[0]) == KIND_REF) {
        const auto type = static_cast<int32_t>(static_cast<uint64_t>(args[0].v64) >> 32);
        SetReal(result, (type & REFTYPE_ASSET_FAMILY) != 0 ? static_cast<double>(type & 0xFF) : -1.0);
        return;
    }
    int type = -1;
    if (Asset_FindByName(QBGetString(argc, args, 0), &type) < 0) type = -1;
    SetReal(result, type);
}

void Function_Resource_Register() {
    RegisterBuiltinFunction("script_exists", &F_ScriptExists, 1);
    RegisterBuiltinFunction("script_get_name", &F_ScriptGetName, 1);
    RegisterBuiltinFunction("script_execute", &F_ScriptExecute, -1);
    RegisterBuiltinFunction("script_execute_ext", &F_ScriptExecuteExt, -1);
    RegisterBuiltinFunction("asset_get_index", &F_AssetGetIndex, 1);
    RegisterBuiltinFunction("asset_get_type", &F_AssetGetType, 1);
}
