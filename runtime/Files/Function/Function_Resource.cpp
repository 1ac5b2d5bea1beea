// The resource built-ins of scripts and asset lookups.
#include "Function/Function_Resource.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Font/Font_Main.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Script/Script_Main.h"
#include "Shader/EffectsManager.h"
#include "Tags/TagManager.h"
#include "Base/Function_Result.h"

#include <cstdio>
#include <vector>

namespace {

// A method or function object value; any other value (a plain struct
// included) is read as a script reference.
bool IsMethod(const RValue& value) {
    // The kind is tested first because pObj is meaningful only for an object value, and the null
    // test keeps JS_IsFunctionObject from being handed a null pointer.
    return KindOf(value) == KIND_OBJECT && value.pObj != nullptr && JS_IsFunctionObject(value.pObj);
}

// The function id a script argument names: a method's function, else a script
// reference or plain number.
int32_t FunctionIdOf(int argc, RValue* args) {
    // With argc 0 the first test fails before args[0] is read, and the call falls through to
    // QBGetRef.
    if (argc > 0 && IsMethod(args[0])) return Method_GetFunctionIndex(&args[0]);
    return QBGetRef(argc, args, 0, REFTYPE_SCRIPT, Script_Count(), nullptr, 1, 0);
}

// Calls a built-in or runs a script by id with the arguments; the result of a
// script replaces the caller's result.
void CallById(int32_t id, RValue& result, CInstance* self, CInstance* other, int32_t count, RValue* args,
              bool setCurrentBuiltin) {
    // Ids share one number line: built-in rows sit below FUNCTION_ID_SCRIPT_BASE and scripts start
    // at it. A negative id, or one between g_BuiltinFunctionCount and the base, fails this test
    // and reaches Script_Exists below as a negative script index.
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE && id < g_BuiltinFunctionCount) {
        // Both branches run the same table row. script_execute goes through CallBuiltinRow, while
        // script_execute_ext calls the function pointer directly. A built-in writes straight into
        // the caller's result, unlike a script.
        if (setCurrentBuiltin)
            CallBuiltinRow(id, result, self, other, count, args);
        else
            g_BuiltinFunctions[id].m_function(result, self, other, count, args);
        return;
    }
    // Scripts are numbered from zero once the base is taken off, so base + 3 is script 3. On
    // failure the caller's result keeps the value it had.
    if (!Script_Exists(id - FUNCTION_ID_SCRIPT_BASE)) {
        RuntimeError_Printf("Trying to execute non-existing script.");
        return;
    }
    // The script writes to a separate value that starts out unset, so a script that returns
    // nothing yields unset rather than whatever the caller's result held. If the run ends in an
    // exception, the result has not been touched yet.
    RValue local;
    local.v64 = 0;
    local.flags = 0;
    local.kind = KIND_UNSET;
    Script_Run(id - FUNCTION_ID_SCRIPT_BASE, self, other, count, &local, args);
    // The local's reference moves into the result.
    RValue_Free(&result);
    // This is a plain bitwise handover, so local must not be freed afterwards: both values now
    // name the same reference.
    result = local;
}

// Releases the temporary copies of script_execute_ext, also when the call
// ends in a script exception.
struct Copies {
    std::vector<RValue> m_values;
    // Doing the release in a destructor lets stack unwinding reach it when the called function
    // throws.
    ~Copies() {
        for (RValue& v : m_values) {
            RValue_Free(&v);
            // Marking the cell unset after the free means nothing that looks at it later takes it
            // for a live reference.
            v.kind = KIND_UNSET;
        }
    }
};

}  // namespace

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetRef(argc, args, 0, REFTYPE_SCRIPT, Script_Count(), nullptr, 1, 1);
    Result_SetReal(result, Script_Exists(id) ? 1.0 : 0.0);
}

void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0 && JS_IsCallable(&args[0])) {
        // A callable's own name; a compiled method's is its script's, found
        // by the function and kept on the method. Otherwise the result stays.
        auto* method = static_cast<CMethodObject*>(args[0].pObj);
        // The name is looked up on the first request and stored on the method, so later calls skip
        // the search. The method holds the script's own text pointer, not a copy.
        if (method->m_name == nullptr && method->m_compiled != nullptr) {
            const Script_Class* script = Script_FindByFunction(method->m_compiled);
            if (script != nullptr) method->m_name = script->m_pName;
        }
        if (method->m_name != nullptr) {
            RValue_Free(&result);
            RValue_InitString(&result, method->m_name);
        }
        // Returning here even without a name keeps a callable from being read as a script
        // reference below.
        return;
    }
    // The id falls into one of four bands, tested in this order: negative, script (from the base
    // up), existing built-in row, and the gap between the last row and the base. The script test
    // has to come before the row count test, and the count guards the table access.
    const int32_t id = QBGetRef(argc, args, 0, REFTYPE_SCRIPT, Script_Count(), nullptr, 1, 0);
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
    // The first argument is the callee and the rest shift down by one: argc 3 passes two arguments
    // starting at args[1], and argc 1 passes a count of 0 with a null pointer. The arguments are
    // the caller's own cells, not copies.
    const int32_t count = argc > 0 ? argc - 1 : 0;
    CallById(id, result, self, other, count, count ? args + 1 : nullptr, true);
}

void F_ScriptExecuteExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // Declared at function level so that the copies outlive the call at the end. The callee's
    // arguments then point into this vector, so a script that changes or resizes the source array
    // does not disturb them.
    Copies copies;
    if (argc >= 2) {
        // With argc 1 this whole block is skipped and the callee runs without arguments.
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
            // An offset equal to the length is allowed and gives zero arguments. Anything beyond
            // it would make the count below negative.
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
            // The limit can only shorten the range. For an array of 5 with offset 2, the count is
            // 3: a limit of 2 passes elements 2 and 3, while a limit of 10 still passes 2, 3 and
            // 4.
            if (limit < count) count = limit;
        }
        // Sized once up front, so the cells do not move between copying and the call. For a count
        // of 0 the loop does not run and the array's storage is not read.
        copies.m_values.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) RValue_Copy(&copies.m_values[static_cast<size_t>(i)], &array->m_pArray[first + i]);
    }
    // The callee is resolved after the array checks, so a bad array, offset or limit is reported
    // before the first argument is looked at.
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
        // The reference's type word is the upper 32 bits. Only its low byte is answered, and a
        // reference without the asset family flag answers -1. The cast to unsigned makes the shift
        // bring in zeros rather than the sign.
        const auto type = static_cast<int32_t>(static_cast<uint64_t>(args[0].v64) >> 32);
        Result_SetReal(result, (type & REFTYPE_ASSET_FAMILY) != 0 ? static_cast<double>(type & 0xFF) : -1.0);
        return;
    }
    int type = -1;
    // The type is reset on a failed lookup, so the answer is -1 whatever Asset_FindByName left in
    // it.
    if (Asset_FindByName(QBGetString(argc, args, 0), &type) < 0) type = -1;
    Result_SetReal(result, type);
}

namespace {

// Sets the result to a new empty array (cleared first, so an error leaves it so).
void SetEmptyArray(RValue& result) {
    RValue_Free(&result);
    result.pArray = RValueArray_Create();
    result.flags = 0;
    result.kind = KIND_ARRAY;
}

// The cell is overwritten without being freed first, so the index must name a cell that holds no
// reference. The callers fill a newly made array from 0 upwards.
void AppendRef(RValue& result, int32_t index, int32_t type, int32_t id) {
    RValue* cell = RValue_PrepareArrayWrite(&result, index);
    // The family flag added here is the one F_AssetGetType tests, so elements of these arrays are
    // accepted there as assets.
    cell->v64 = RefType_Encode(REFTYPE_ASSET_FAMILY | type, static_cast<uint32_t>(id));
    cell->flags = 0;
    cell->kind = KIND_REF;
}

void AppendString(RValue& result, int32_t index, const char* text) {
    RValue* cell = RValue_PrepareArrayWrite(&result, index);
    RValue_Free(cell);
    RValue_InitString(cell, text);
}

// The tags argument: a string, or an array whose string elements are taken
// in order. Anything else, and an array without element storage (an empty
// one), is logged and answers false. The texts are borrowed.
bool TagArgs_Get(int argc, RValue* args, int index, const char* name, std::vector<const char*>* tags) {
    const RValue* arg = index < argc ? &args[index] : nullptr;
    if (arg && KindOf(*arg) == KIND_STRING) {
        // The pointer belongs to the argument, so the list may be used only while the built-in's
        // arguments are alive.
        tags->push_back(QBGetString(argc, args, index));
        return true;
    }
    if (arg == nullptr || KindOf(*arg) != KIND_ARRAY) {
        LogConsole.Output("%s: parameter %d should be string or array of strings\n", name, index + 1);
        return false;
    }
    const RValueArray* array = arg->pArray;
    if (array == nullptr || array->m_pArray == nullptr) {
        LogConsole.Output("%s: array parameter %d invalid\n", name, index + 1);
        return false;
    }
    // Elements that are not strings are skipped without a message: ["a", 3, "b"] gives two tags.
    // An array with no strings at all still answers true, with an empty list, and the tag
    // functions then receive a count of 0.
    for (int32_t i = 0; i < array->m_length; ++i)
        if (KindOf(array->m_pArray[i]) == KIND_STRING && array->m_pArray[i].pRefString)
            tags->push_back(array->m_pArray[i].pRefString->m_text);
    return true;
}

// The asset argument: a name, or an index with its type from typeArg. A call
// without the type argument and a first argument that is not a name raises
// the built-in's missing-type error.
bool AssetArg(int argc, RValue* args, int typeArg, const char* missing, int32_t* index, int32_t* type) {
    // A name carries its own type, so a type argument passed along with it is ignored. A name that
    // is not found also answers true, and the lookup's negative index goes on to the caller.
    if (argc > 0 && KindOf(args[0]) == KIND_STRING) {
        int t = -1;
        *index = Asset_FindByName(QBGetString(argc, args, 0), &t);
        *type = t;
        return true;
    }
    // typeArg is a zero-based position, so a value of 2 needs at least three arguments. On false
    // the outputs are left unwritten; the callers declare them uninitialised and must return at
    // once.
    if (argc <= typeArg) {
        RuntimeError_Printf("%s", missing);
        return false;
    }
    *index = QBGetInt32(argc, args, 0);
    *type = QBGetInt32(argc, args, typeArg);
    return true;
}

}  // namespace

void F_AssetGetIds(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetEmptyArray(result);
    const int32_t type = QBGetInt32(argc, args, 0);
    std::vector<int32_t> ids;
    Asset_CollectIds(type, &ids);
    // The type asked for is also the type encoded into each reference, since the collected ids
    // carry none themselves.
    for (size_t i = 0; i < ids.size(); ++i) AppendRef(result, static_cast<int32_t>(i), type, ids[i]);
}

void F_TagGetAssetIds(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetEmptyArray(result);
    if (argc != 2) {
        RuntimeError_Printf("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    // A bad tags argument is only logged, and the script gets the empty array set above. A wrong
    // argument count raises a runtime error instead.
    if (!TagArgs_Get(argc, args, 0, "tag_get_asset_ids", &tags)) return;
    const int32_t type = QBGetInt32(argc, args, 1);
    const std::vector<int32_t> ids = TagManager_GetAssetIds(tags.data(), static_cast<int32_t>(tags.size()), type);
    for (size_t i = 0; i < ids.size(); ++i) AppendRef(result, static_cast<int32_t>(i), type, ids[i]);
}

void F_TagGetAssets(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetEmptyArray(result);
    if (argc != 1) {
        RuntimeError_Printf("tag_get_assets() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    if (!TagArgs_Get(argc, args, 0, "tag_get_assets", &tags)) return;
    const std::vector<const char*> names = TagManager_GetAssets(tags.data(), static_cast<int32_t>(tags.size()));
    for (size_t i = 0; i < names.size(); ++i) AppendString(result, static_cast<int32_t>(i), names[i]);
}

void F_AssetGetTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetEmptyArray(result);
    if (argc < 1 || argc > 2) {
        RuntimeError_Printf("asset_get_tags() - wrong number of arguments");
        return;
    }
    int32_t index, type;
    if (!AssetArg(argc, args, 1, "asset_get_tags() - asset type argument is required", &index, &type)) return;
    const TagRecord* record = TagManager_GetTags(index, type);
    // An asset without a record answers the empty array and no error.
    if (record == nullptr) return;
    // A null tag becomes an empty string rather than being skipped, so the array keeps the
    // record's length and positions.
    for (int32_t i = 0; i < record->m_count; ++i) AppendString(result, i, record->m_tags[i] ? record->m_tags[i] : "");
}

namespace {

// The built-ins that take an asset, tags and an optional type.
enum class TagOp { Add, Remove, HasAll, HasAny };

// Two names are needed because the messages differ: name goes into the log lines about the tags
// argument, shown into the runtime errors. They differ for asset_has_tags, whose errors say
// asset_has_tag.
void TagBuiltin(RValue& result, int argc, RValue* args, TagOp op, const char* name, const char* shown) {
    // Set before any check, so every early return below answers 0.
    Result_SetReal(result, 0);
    char message[128];
    if (argc < 2 || argc > 3) {
        std::snprintf(message, sizeof message, "%s() - wrong number of arguments", shown);
        RuntimeError_Printf("%s", message);
        return;
    }
    // Built before it is known to be needed, because AssetArg raises the error itself and takes
    // the finished text.
    std::snprintf(message, sizeof message, "%s() - asset type argument is required", shown);
    int32_t index, type;
    // The type sits at position 2 here because the tags take position 1. The asset is checked
    // first, so a missing type is raised before a bad tags argument is logged.
    if (!AssetArg(argc, args, 2, message, &index, &type)) return;
    std::vector<const char*> tags;
    if (!TagArgs_Get(argc, args, 1, name, &tags)) return;
    const auto count = static_cast<int32_t>(tags.size());
    bool answer = false;
    switch (op) {
    case TagOp::Add: answer = TagManager_AddTags(index, type, tags.data(), count); break;
    case TagOp::Remove: answer = TagManager_RemoveTags(index, type, tags.data(), count); break;
    // HasAll and HasAny make the same call and differ only in the last flag.
    case TagOp::HasAll: answer = TagManager_HasTags(index, type, tags.data(), count, true); break;
    case TagOp::HasAny: answer = TagManager_HasTags(index, type, tags.data(), count, false); break;
    }
    Result_SetReal(result, answer ? 1.0 : 0.0);
}

}  // namespace

void F_AssetAddTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TagBuiltin(result, argc, args, TagOp::Add, "asset_add_tags", "asset_add_tags");
}
void F_AssetRemoveTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TagBuiltin(result, argc, args, TagOp::Remove, "asset_remove_tags", "asset_remove_tags");
}
void F_AssetHasTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TagBuiltin(result, argc, args, TagOp::HasAll, "asset_has_tags", "asset_has_tag");
}
void F_AssetHasAnyTag(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TagBuiltin(result, argc, args, TagOp::HasAny, "asset_has_any_tag", "asset_has_any_tag");
}

void F_AssetClearTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    if (argc < 1 || argc > 2) {
        RuntimeError_Printf("asset_clear_tags() - wrong number of arguments");
        return;
    }
    int32_t index, type;
    // There is no tags argument here, so the optional type moves up to position 1, as in
    // asset_get_tags.
    if (!AssetArg(argc, args, 1, "asset_clear_tags() - asset type argument is required", &index, &type)) return;
    Result_SetReal(result, TagManager_ClearTags(index, type) ? 1.0 : 0.0);
}

void Function_Resource_Register() {
    Font_RegisterFunctions();
    // The last value is the argument count, with -1 for the two script_execute forms. Where the
    // asset type is optional it is the smaller count: asset_get_tags registers 1 but takes 1 or 2.
    // The functions therefore check argc themselves.
    RegisterBuiltinFunction("script_exists", &F_ScriptExists, 1);
    RegisterBuiltinFunction("script_get_name", &F_ScriptGetName, 1);
    RegisterBuiltinFunction("script_execute", &F_ScriptExecute, -1);
    RegisterBuiltinFunction("script_execute_ext", &F_ScriptExecuteExt, -1);
    Function_ResourcePath_Register();
    Function_ResourceTimeline_Register();
    Function_ResourceObject_Register();
    RegisterBuiltinFunction("asset_get_index", &F_AssetGetIndex, 1);
    RegisterBuiltinFunction("asset_get_type", &F_AssetGetType, 1);
    RegisterBuiltinFunction("asset_get_ids", &F_AssetGetIds, 1);
    RegisterBuiltinFunction("tag_get_asset_ids", &F_TagGetAssetIds, 2);
    RegisterBuiltinFunction("tag_get_assets", &F_TagGetAssets, 1);
    RegisterBuiltinFunction("asset_get_tags", &F_AssetGetTags, 1);
    RegisterBuiltinFunction("asset_add_tags", &F_AssetAddTags, 2);
    RegisterBuiltinFunction("asset_remove_tags", &F_AssetRemoveTags, 2);
    RegisterBuiltinFunction("asset_has_tags", &F_AssetHasTags, 2);
    RegisterBuiltinFunction("asset_has_any_tag", &F_AssetHasAnyTag, 2);
    RegisterBuiltinFunction("asset_clear_tags", &F_AssetClearTags, 1);
    Function_ResourceSprite_Register();
    Function_ResourceTexture_Register();
    Function_ResourceRoom_Register();
    Function_ResourceSequence_Register();
    Function_ResourceFx_Register();
}
