// Argument getters of the built-ins.
#include "Code/Code_FunctionArgs.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"

#include <cmath>
#include <cstdint>

namespace {

// Turns one raw argument of a built-in into the C++ type the built-in wants. The QBGet functions
// fetch the value by index, then either decide by its kind themselves or pass it to a Read helper,
// which takes numeric kinds directly and sends strings and objects through NumberOf for one
// conversion and a second pass. Refusals are reported under the name of the built-in in
// g_pCurrentBuiltin, so that has to be set before a getter runs. The two reference getters build
// on QBGetRefValue and add a test of the index.
constexpr RValue MakeUndefined() {
    RValue value{};
    value.kind = KIND_UNDEFINED;
    return value;
}
// What an argument beyond the given count reads as.
constexpr RValue kMissingArgument = MakeUndefined();

// The result points into the caller's array or at the one shared constant, so it is borrowed: it
// must not be written to or released.
inline const RValue* Arg(int argc, const RValue* args, int index) {
    return (index >= 0 && index < argc) ? &args[index] : &kMissingArgument;
}

inline const char* BuiltinName() { return Function_GetName(g_pCurrentBuiltin); }

// index is 0-based while the message counts from 1, so index 0 is reported as argument 1.
void TypeError(int index, const RValue* value, const char* expecting) {
    RuntimeError_Printf("%s argument %d incorrect type (%s) expecting a %s", BuiltinName(), index + 1,
                        RValue_KindName(value), expecting);
}

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

inline const char* StringText(const RValue* value) {
    return value->pRefString ? value->pRefString->m_text : nullptr;
}

// Keeps the low 32 bits: 4294967297 (2^32 + 1) gives 1 and 2147483648 gives -2147483648.
inline int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The number of a digit-led string or an object, as a real or an int64.
RValue ToNumber(const RValue* value, bool int64Allowed) {
    RValue number{};
    number.kind = KIND_NUMBER;
    JS_ToNumber(&number, value, int64Allowed);
    return number;
}

// The number behind a value the numeric getters convert: a digit-led string
// (with minusLed, also one led by "-" and a digit) or an object. Any other
// kind raises the getter's type error and gives false.
bool NumberOf(const RValue* value, int index, bool int64Allowed, bool minusLed, const char* expecting,
              RValue* number) {
    // An object counts as convertible at once. A string is judged by its first characters alone,
    // so "12abc" gets through while " 5", ".5" and "+5" do not, and "-5" needs minusLed.
    bool convertible = KindOf(*value) == KIND_OBJECT;
    if (KindOf(*value) == KIND_STRING) {
        const char* text = StringText(value);
        // A string without text is refused here. Reading text[1] stays in bounds because text[0]
        // is then "-", so at least the terminator follows.
        convertible = text && (IsAsciiDigit(text[0]) || (minusLed && text[0] == '-' && IsAsciiDigit(text[1])));
    }
    if (!convertible) {
        TypeError(index, value, expecting);
        return false;
    }
    *number = ToNumber(value, int64Allowed);
    return true;
}

bool ArrayIsImmutable(const RValueArray* array) { return (array->m_flags & ARRAY_FLAG_IMMUTABLE) != 0; }

// The getters' rules applied to one value; `index` only names the argument.
int32_t ReadInt32(const RValue* value, int index) {
    // Real numbers are cut to 64 bits and then to the low 32, so large ones wrap instead of
    // stopping at the limit: 4294967301.0 reads as 5.
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return Low32(Real_TruncateToInt64(value->val));
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
        return value->v32;
    default:
        break;
    }
    RValue number;
    // NumberOf hands back a numeric value, so the inner call ends in one of the cases above and
    // the recursion is one level deep. A refusal reads as 0.
    return NumberOf(value, index, false, false, "Number (QBGI32)", &number) ? ReadInt32(&number, index) : 0;
}

uint32_t ReadUint32(const RValue* value, int index) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL: {
        double d = value->val;
        // Negative numbers pass through int32 and keep their bits, so -1.0 reads as 4294967295.
        if (d < 0.0) return static_cast<uint32_t>(Real_TruncateToInt32(d));
        // NaN fails the comparison above and would fail the one below as well; it has to be caught
        // before the final cast, which is undefined for it.
        if (std::isnan(d)) return 0;
        // Large numbers stop at the limit here, unlike in ReadInt32: 4294967301.0 gives
        // 4294967295, not 5.
        if (d >= 4294967295.0) return 0xFFFFFFFFu;
        return static_cast<uint32_t>(d);
    }
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
        return static_cast<uint32_t>(value->v32);
    default:
        break;
    }
    RValue number;
    return NumberOf(value, index, false, false, "Number (QBGU32)", &number) ? ReadUint32(&number, index) : 0;
}

int64_t ReadInt64(const RValue* value, int index) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return Real_TruncateToInt64(value->val);
    case KIND_INT64:
        return value->v64;
    case KIND_INT32:
    case KIND_REF:
        return value->v32;
    default:
        break;
    }
    RValue number;
    // int64Allowed is true here because a double cannot hold every integer above 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    return NumberOf(value, index, true, false, "Number", &number) ? ReadInt64(&number, index) : 0;
}

// QBGetReal's rules; with minusLed a string may also start with "-" and a digit.
double ReadReal(const RValue* value, int index, bool minusLed, const char* expecting) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return value->val;
    case KIND_INT32:
    case KIND_REF:
        return static_cast<double>(value->v32);
    case KIND_INT64:
        // Above 2^53 neighbouring integers share a double, so a large int64 argument may be
        // rounded.
        return static_cast<double>(value->v64);
    default:
        break;
    }
    RValue number;
    return NumberOf(value, index, false, minusLed, expecting, &number) ? ReadReal(&number, index, minusLed, expecting)
                                                                       : 0.0;
}

}  // namespace

const RValue* QBGetArgument(int argc, const RValue* args, int index) { return Arg(argc, args, index); }

int32_t QBGetInt32(int argc, const RValue* args, int index) { return ReadInt32(Arg(argc, args, index), index); }

uint32_t QBGetUint32(int argc, const RValue* args, int index) { return ReadUint32(Arg(argc, args, index), index); }

int64_t QBGetInt64(int argc, const RValue* args, int index) { return ReadInt64(Arg(argc, args, index), index); }

double QBGetReal(int argc, const RValue* args, int index) {
    return ReadReal(Arg(argc, args, index), index, false, "Number (QBGR)");
}

float QBGetFloat(int argc, const RValue* args, int index) {
    // The value is read as a double and narrowed last. A string such as "-5" is accepted here but
    // refused by QBGetReal.
    return static_cast<float>(ReadReal(Arg(argc, args, index), index, true, "Number (QBGF)"));
}

bool QBGetBool(int argc, const RValue* args, int index) {
    const RValue* value = Arg(argc, args, index);
    // The threshold depends on the kind. Reals are true above 0.5, so 0.5 and -1 are false and 0.6
    // is true; a bool is true for any nonzero value; integers must be positive. Strings and arrays
    // reach the default case and are refused.
    switch (KindOf(*value)) {
    case KIND_NUMBER:
        return value->val > 0.5;
    case KIND_BOOL:
        return value->val != 0.0;
    case KIND_INT32:
    case KIND_REF:
        return value->v32 > 0;
    case KIND_INT64:
        return value->v64 > 0;
    case KIND_PTR:
    case KIND_OBJECT:
        return value->ptr != nullptr;
    case KIND_UNDEFINED:
        return false;
    default:
        TypeError(index, value, "Boolean (QBGB)");
        return false;
    }
}

void* QBGetPtr(int argc, const RValue* args, int index) {
    const RValue* value = Arg(argc, args, index);
    // A left-out argument reads as undefined and is therefore reported too. A null pointer and a
    // refusal both come back as null.
    if (KindOf(*value) == KIND_PTR) return value->ptr;
    TypeError(index, value, "Pointer");
    return nullptr;
}

int64_t QBGetPtrOrInt(int argc, const RValue* args, int index) {
    const RValue* value = Arg(argc, args, index);
    // A null pointer comes back as 0 and a refusal as -1, which is also what the number -1 gives.
    switch (KindOf(*value)) {
    case KIND_NUMBER:
        return Real_TruncateToInt64(value->val);
    case KIND_PTR:
    case KIND_INT64:
        return value->v64;
    case KIND_INT32:
    case KIND_REF:
        return value->v32;
    default:
        TypeError(index, value, "Number or Pointer");
        return -1;
    }
}

RValueArray* QBGetArray(int argc, const RValue* args, int index, bool refuseImmutable) {
    const RValue* value = Arg(argc, args, index);
    if (KindOf(*value) != KIND_ARRAY) {
        RuntimeError_Printf("%s :: argument %d is not an array", BuiltinName(), index);
        return nullptr;
    }
    RValueArray* array = value->pArray;
    // A null array skips the flag test and is returned as it is, so a null result does not by
    // itself mean that an error was raised.
    if (refuseImmutable && array && ArrayIsImmutable(array)) {
        RuntimeError_Printf("%s :: argument %d cannot be an immutable array", BuiltinName(), index);
        return nullptr;
    }
    return array;
}

CObjectBase* QBGetStruct(int argc, const RValue* args, int index) {
    const RValue* value = Arg(argc, args, index);
    // Instances are KIND_OBJECT as well, so the object's own kind has to be read, and the null
    // test must come before that.
    if (value->kind == KIND_OBJECT && value->pObj &&
        ObjectBase_GetObjectKind(value->pObj) != OBJECT_KIND_INSTANCE)
        return value->pObj;
    RuntimeError_Printf("%s argument %d incorrect type (%s) needs to be a struct", BuiltinName(), index + 1,
                        RValue_KindName(value));
    return nullptr;
}

int32_t QBGetRefValue(int argc, const RValue* args, int index, int32_t wantedType, int32_t quiet) {
    const RValue* value = Arg(argc, args, index);
    const char* kindName;
    switch (KindOf(*value)) {
    case KIND_REF: {
        // A reference packs two halves into v64: the type in the upper 32 bits and the index in
        // the lower 32, read through v32. The word (3 << 32) | 7 is index 7 of type 3.
        auto type = static_cast<int32_t>(value->v64 >> 32);
        if (type == wantedType) return value->v32;
        kindName = RefType_GetName(type);
        break;
    }
    case KIND_UNDEFINED:
    case KIND_OBJECT:
        kindName = RValue_KindName(value);
        break;
    default:
        // quiet does not reach this path: a string that does not start with a digit is still
        // reported.
        return ReadInt32(value, index);
    }
    if (quiet & 1) return -1;
    RuntimeError_Printf("%s argument %d incorrect type (%s) expecting a %s", BuiltinName(), index + 1, kindName,
                        RefType_GetName(wantedType));
    return -1;
}

int32_t QBGetRef(int argc, const RValue* args, int index, int32_t wantedType, int32_t tableSize,
                 const void* const* table, int32_t skipCheck, int32_t quiet) {
    int32_t ref = QBGetRefValue(argc, args, index, wantedType, quiet);
    if (skipCheck & 1) return ref;
    // The sign test comes first, so the -1 of a refusal cannot index the table. With tableSize 10
    // the indices 0 to 9 pass the range test, and without a table that test is the whole check.
    if (ref < 0 || ref >= tableSize || (table && !table[ref]))
        RuntimeError_Printf("%s argument %d invalid reference to (%s) - requested %d max is %d", BuiltinName(),
                            index + 1, RefType_GetName(wantedType), ref, tableSize);
    return ref;
}

int32_t QBGetRefChecked(int argc, const RValue* args, int index, int32_t wantedType, bool (*isValid)(int32_t),
                        int32_t skipCheck, int32_t quiet) {
    int32_t ref = QBGetRefValue(argc, args, index, wantedType, quiet);
    // A refused argument arrives here as -1, so isValid has to cope with negative indices.
    if (!isValid || (skipCheck & 1)) return ref;
    if (!isValid(ref))
        RuntimeError_Printf("%s argument %d invalid reference to (%s) - requested %d", BuiltinName(), index + 1,
                            RefType_GetName(wantedType), ref);
    return ref;
}

bool CheckInstanceContext(CInstance* self) {
    // An instance begins with its object base.
    const auto* object = reinterpret_cast<const CObjectBase*>(self);
    // A null self takes the error path, like an object that is not an instance.
    if (object && ObjectBase_GetObjectKind(object) == OBJECT_KIND_INSTANCE) return true;
    RuntimeError_Printf("%s() must be called in an instance context", BuiltinName());
    return false;
}
