// The type-test built-ins.
#include "Function/Function_MathUtf8.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Instance/ScriptObject.h"
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Object.h"

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Type tests

namespace {

// The argument whose kind a test looks at; a missing one reads as undefined.
inline const RValue& ArgAt(int argc, const RValue* args, int index) {
    return *QBGetArgument(argc, args, index);
}

// Compares the stored kind word exactly, while F_IsNumeric, F_IsHandle and F_IsNaN go through
// KindOf. A call without arguments gives true for KIND_UNDEFINED and false for the other kinds
// passed in here.
inline void KindWordIs(RValue& result, int argc, const RValue* args, uint32_t kind) {
    Result_SetBool(result, ArgAt(argc, args, 0).kind == kind);
}

// QBGetReal with runtime errors silenced; the silent switch and the
// evaluation-failed flag are put back afterwards, so a value that does not
// convert reads as 0 and leaves no trace.
double QuietReal(int argc, RValue* args) {
    // This has to be a named local: an unnamed temporary would end at its own semicolon, before
    // the conversion below runs.
    const SilencedErrors silenced;
    return QBGetReal(argc, args, 0);
}

}  // namespace

void F_IsReal(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_NUMBER);
}

void F_IsNumeric(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Decides by kind alone and converts nothing, so a string that spells a number is not numeric,
    // while a bool or a ref is.
    switch (KindOf(ArgAt(argc, args, 0))) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF:
        Result_SetBool(result, true);
        break;
    default:
        Result_SetBool(result, false);
        break;
    }
}

void F_IsBool(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_BOOL);
}

void F_IsArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_ARRAY);
}

void F_IsString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_STRING);
}

void F_IsPtr(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_PTR);
}

void F_IsUndefined(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_UNDEFINED);
}

void F_IsInt32(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_INT32);
}

void F_IsInt64(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_INT64);
}

void F_IsStruct(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue& value = ArgAt(argc, args, 0);
    // The null test must come before ObjectBase_GetObjectKind reads the object. An object of
    // instance kind gives false; an object of another kind gives true.
    Result_SetBool(result, value.kind == KIND_OBJECT && value.pObj &&
                        ObjectBase_GetObjectKind(value.pObj) != OBJECT_KIND_INSTANCE);
}

void F_IsMethod(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue& value = ArgAt(argc, args, 0);
    // The kind test comes first, so JS_IsCallable is asked about object values only.
    Result_SetBool(result, value.kind == KIND_OBJECT && JS_IsCallable(&value));
}

void F_IsCallable(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Unlike F_IsMethod, there is no object test here; the answer for values of other kinds rests
    // with IsCallable.
    Result_SetBool(result, IsCallable(&ArgAt(argc, args, 0)));
}

void F_IsHandle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, KindOf(ArgAt(argc, args, 0)) == KIND_REF);
}

void F_IsNaN(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue& value = ArgAt(argc, args, 0);
    // Undefined, object and array values count as not-a-number without a conversion being tried.
    // Left to the default branch, one that failed to convert would read as 0 and give false.
    switch (KindOf(value)) {
    case KIND_UNDEFINED:
    case KIND_OBJECT:
    case KIND_ARRAY:
        Result_SetBool(result, true);
        return;
    case KIND_STRING: {
        // A string value may have no string block behind it; its text then stays null and the test
        // gives true.
        const char* text = value.pRefString ? value.pRefString->m_text : nullptr;
        double parsed = 0.0;
        // Only the success of the parse matters here; the parsed number itself is dropped.
        Result_SetBool(result, !text || !TryParseReal(text, &parsed));
        return;
    }
    default:
        // The other kinds are converted. A failed conversion reads as 0, so it gives false here,
        // unlike a string that does not parse.
        Result_SetBool(result, std::isnan(QuietReal(argc, args)));
        return;
    }
}

void F_IsInfinity(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Both infinities give true. There is no switch on the kind as in F_IsNaN: a value that does
    // not convert reads as 0 and gives false.
    Result_SetBool(result, std::isinf(QuietReal(argc, args)));
}

void Function_MathUtf8_RegisterTypeTests() {
    // The last number matches the single argument these tests look at. The header describes these
    // rows as the registrar's first twelve, so adding or moving one makes that note out of date.
    RegisterBuiltinFunction("is_bool", F_IsBool, 1);
    RegisterBuiltinFunction("is_real", F_IsReal, 1);
    RegisterBuiltinFunction("is_numeric", F_IsNumeric, 1);
    RegisterBuiltinFunction("is_string", F_IsString, 1);
    RegisterBuiltinFunction("is_array", F_IsArray, 1);
    RegisterBuiltinFunction("is_undefined", F_IsUndefined, 1);
    RegisterBuiltinFunction("is_int32", F_IsInt32, 1);
    RegisterBuiltinFunction("is_int64", F_IsInt64, 1);
    RegisterBuiltinFunction("is_ptr", F_IsPtr, 1);
    RegisterBuiltinFunction("is_struct", F_IsStruct, 1);
    RegisterBuiltinFunction("is_callable", F_IsCallable, 1);
    RegisterBuiltinFunction("is_handle", F_IsHandle, 1);
}

void Function_MathUtf8_RegisterTypeTestsLate() {
    // Kept apart from the rows above because these come after the method built-ins in the
    // registrar.
    RegisterBuiltinFunction("is_method", F_IsMethod, 1);
    RegisterBuiltinFunction("is_nan", F_IsNaN, 1);
    RegisterBuiltinFunction("is_infinity", F_IsInfinity, 1);
}
