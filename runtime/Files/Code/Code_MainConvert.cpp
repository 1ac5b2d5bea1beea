// Value conversions to machine types, the hash key of a value, the text of a
// built-in's argument and its callable argument.
#include "Code/Code_MainConvert.h"

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_MathMethod.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "Support/Support_Digest.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The text of a string value, null when it has none.
inline const char* StringText(const RValue* value) {
    // Callers treat a missing text as an empty result (0, false, null or "") without an error,
    // unlike text that fails to parse.
    return value->pRefString ? value->pRefString->m_text : nullptr;
}

// The primitive number of an object value (a real, or an int64).
RValue ObjectNumber(const RValue* value) {
    // The cell starts as the real 0 and is filled by JS_ToNumber. The caller converts it with its
    // own function again and then frees it.
    RValue number;
    number.val = 0.0;
    number.flags = 0;
    number.kind = KIND_NUMBER;
    JS_ToNumber(&number, value, false);
    return number;
}

}  // namespace

// Converts by kind. Kinds without a numeric meaning are reported and the function then yields 0,
// as does text that does not parse.
double RValue_ToReal(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return value->val;
    case KIND_STRING: {
        const char* text = StringText(value);
        if (!text) return 0.0;
        double result = 0.0;
        if (TryParseReal(text, &result)) return result;
        RuntimeError_Printf("unable to convert string \"%s\" to number", text);
        return 0.0;
    }
    case KIND_INT32:
    case KIND_REF:
        return static_cast<double>(value->v32);
    case KIND_INT64:
        // Large values lose precision, since a double holds whole numbers exactly only up to 2^53:
        // 9007199254740993 becomes 9007199254740992.
        return static_cast<double>(value->v64);
    case KIND_OBJECT: {
        RValue number = ObjectNumber(value);
        double result = RValue_ToReal(&number);
        RValue_Free(&number);
        return result;
    }
    case KIND_ARRAY:
    // Pointers are refused here, although the two integer conversions accept them.
    case KIND_PTR:
    case KIND_VEC3:
    case KIND_UNDEFINED:
    case KIND_VEC4:
    case KIND_VEC44:
    case KIND_ACCESSOR:
    case KIND_NULL:
    case KIND_ITERATOR:
        RuntimeError_Printf("REAL argument incorrect type %s", RValue_KindName(value));
        return 0.0;
    case KIND_UNSET:
        RuntimeError_Printf("REAL argument is unset");
        return 0.0;
    default:
        RuntimeError_Printf("REAL argument incorrect type %s", "unknown");
        return 0.0;
    }
}

int32_t RValue_ToInt32(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return Real_TruncateToInt32(value->val);
    case KIND_STRING: {
        const char* text = StringText(value);
        if (!text) return 0;
        int32_t result = 0;
        if (TryParseInt32(text, &result)) return result;
        RuntimeError_Printf("unable to convert string \"%s\" to integer", text);
        return 0;
    }
    case KIND_INT32:
    case KIND_REF:
    case KIND_INT64:
    case KIND_PTR:
        // Wider values are cut, not clamped or reported: the int64 0x100000005 gives 5 on a
        // little-endian machine.
        return value->v32;
    case KIND_OBJECT: {
        RValue number = ObjectNumber(value);
        int32_t result = RValue_ToInt32(&number);
        RValue_Free(&number);
        return result;
    }
    case KIND_ARRAY:
        RuntimeError_Printf("I32 argument is array");
        return 0;
    case KIND_UNDEFINED:
        RuntimeError_Printf("I32 argument is undefined");
        return 0;
    case KIND_UNSET:
        RuntimeError_Printf("I32 argument is unset");
        return 0;
    // Catches the null, vector, accessor and iterator kinds too, and reports the kind's number
    // rather than its name.
    default:
        RuntimeError_Printf("I32 argument incorrect type %d", static_cast<int>(KindOf(*value)));
        return 0;
    }
}

int64_t RValue_ToInt64(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return Real_TruncateToInt64(value->val);
    case KIND_STRING: {
        const char* text = StringText(value);
        if (!text) return 0;
        int64_t result = 0;
        if (TryParseInt64(text, &result)) return result;
        RuntimeError_Printf("unable to convert string \"%s\" to int64", text);
        return 0;
    }
    case KIND_INT32:
    case KIND_REF:
        // Only the 32-bit part of the cell is read and then sign-extended, so -1 stays -1 whatever
        // the other half holds.
        return value->v32;
    case KIND_INT64:
    case KIND_PTR:
        return value->v64;
    case KIND_OBJECT: {
        RValue number = ObjectNumber(value);
        int64_t result = RValue_ToInt64(&number);
        RValue_Free(&number);
        return result;
    }
    case KIND_ARRAY:
        RuntimeError_Printf("INT64 argument is array");
        return 0;
    case KIND_UNDEFINED:
        RuntimeError_Printf("I64 argument is undefined");
        return 0;
    case KIND_UNSET:
        RuntimeError_Printf("I64 argument is unset");
        return 0;
    default:
        RuntimeError_Printf("I64 argument incorrect type %d", static_cast<int>(KindOf(*value)));
        return 0;
    }
}

bool RValue_ToBool(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        // The threshold is above one half, not "nonzero": 0.5 and -1 are false, 0.6 is true, and
        // NaN is false because the comparison fails.
        return value->val > 0.5;
    case KIND_STRING: {
        const char* text = StringText(value);
        if (!text) return false;
        bool result = false;
        if (TryParseBool(text, &result)) return result;
        RuntimeError_Printf("unable to convert string \"%s\" to bool", text);
        return false;
    }
    case KIND_INT32:
    case KIND_REF:
        // Negative integers are false, in line with the rule for reals.
        return value->v32 > 0;
    case KIND_INT64:
        return value->v64 > 0;
    case KIND_PTR:
    case KIND_OBJECT:
        // An object is true by its pointer alone; it is not turned into a number as in the numeric
        // conversions.
        return value->ptr != nullptr;
    case KIND_UNDEFINED:
        // Undefined is plainly false here, while the numeric conversions report it as an error.
        return false;
    case KIND_ARRAY:
        RuntimeError_Printf("bool argument is array");
        return false;
    case KIND_UNSET:
        RuntimeError_Printf("bool argument is unset");
        return false;
    default:
        RuntimeError_Printf("bool argument incorrect type %d", static_cast<int>(KindOf(*value)));
        return false;
    }
}

void* RValue_ToPtr(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return reinterpret_cast<void*>(static_cast<intptr_t>(Real_TruncateToInt64(value->val)));
    case KIND_STRING: {
        const char* text = StringText(value);
        if (!text) return nullptr;
        // Text is read as hexadecimal, with or without a 0x prefix: "10" gives address 16. The end
        // of parsing is not checked, so text with no hex digits gives null without an error.
        return reinterpret_cast<void*>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 16)));
    }
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_OBJECT:
    case KIND_INT64:
        return value->ptr;
    case KIND_INT32:
    case KIND_REF:
        // Widened through a signed type, so a negative number fills the upper half of a 64-bit
        // pointer with ones.
        return reinterpret_cast<void*>(static_cast<intptr_t>(value->v32));
    case KIND_UNDEFINED:
        RuntimeError_Printf("PTR argument is undefined");
        return nullptr;
    case KIND_UNSET:
        RuntimeError_Printf("PTR argument is unset");
        return nullptr;
    default:
        RuntimeError_Printf("PTR argument incorrect type %d", static_cast<int>(KindOf(*value)));
        return nullptr;
    }
}

// Different values can share a key: undefined and the int32 1 both give 1, and a string without
// text and the real 0 both give 0. A match on the key alone does not prove equal values.
int64_t RValue_Hash(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_STRING:
        if (!value->pRefString) return 0;
        // Hashes the characters, not the pointer, so separate strings with the same text get the
        // same key.
        return static_cast<int64_t>(static_cast<uint64_t>(CRC32_String(value->pRefString->m_text)));
    case KIND_UNDEFINED:
        return 1;
    case KIND_INT32:
        // Reads only the 32-bit part, so leftover bits in the rest of the cell cannot change the
        // key.
        return value->v32;
    case KIND_UNSET:
        RuntimeError_Printf("HASH argument is unset");
        return value->v64;
    default:
        // Uses the raw bits of the cell. The real 1.0 gives 0x3FF0000000000000 while the int32 1
        // gives 1, so equal numbers of different kinds have different keys.
        return value->v64;
    }
}

const char* QBGetString(int argc, const RValue* args, int index) {
    RValue undefined;
    RValue_SetUndefined(&undefined);
    // An argument that was not passed is read as undefined and goes through the text conversion
    // below, with no error.
    const RValue* value = (index >= 0 && index < argc) ? &args[index] : &undefined;
    switch (KindOf(*value)) {
    case KIND_STRING: {
        const char* text = StringText(value);
        // Returns the string's own characters without a copy, so the pointer is good only while
        // that string lives.
        return text ? text : "";
    }
    case KIND_NUMBER:
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_UNDEFINED:
    case KIND_OBJECT:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: {
        // Built in a growable buffer, then handed out from the scratch arena.
        struct Buffer {
            int32_t capacity = 16;
            char* base = static_cast<char*>(MM_ALLOC(16));
            char* cursor = base;
            // Frees whichever block base points at on leaving the scope, including one that
            // replaced the first 16 bytes.
            ~Buffer() { MM_FREE(base); }
        } buffer;
        *buffer.cursor = '\0';
        // All three are passed by address because appending may move the block and change its
        // capacity.
        RValue_AppendText(&buffer.cursor, &buffer.base, &buffer.capacity, value);
        auto* text = static_cast<char*>(Nursery_Alloc(static_cast<size_t>(buffer.capacity)));
        // Copies the text plus its terminator: "12.5" takes 4 + 1 = 5 bytes. The scratch copy is
        // needed because the buffer is freed on return.
        std::memcpy(text, buffer.base, static_cast<size_t>(buffer.cursor - buffer.base) + 1);
        return text;
    }
    default:
        // The index counts from 0 and the message from 1, so index 0 is reported as argument 1.
        RuntimeError_Printf("%s argument %d incorrect type (%s) expecting a String (QBGS)",
                            Function_GetName(g_pCurrentBuiltin), index + 1, RValue_KindName(value));
        return "";
    }
}

// Returns the argument itself when it is already a method value, a scratch cell for a function id,
// or null after reporting an error. The argument is not rewritten, and a scratch result must not
// be kept beyond the arena's lifetime.
RValue* QBGetMethod(int argc, RValue* args, int index, CInstance* self, CInstance* other) {
    RValue* value = (index >= 0 && index < argc) ? &args[index] : nullptr;
    if (value && IsCallable(value)) {
        if (!StandsForFunctionId(value)) return value;
        // A function id becomes an unbound method value in a scratch cell.
        auto* cell = static_cast<RValue*>(Nursery_Alloc(sizeof(RValue)));
        // Gives the fresh cell a valid kind before F_Method receives it as its result.
        RValue_SetUndefined(cell);
        RValue methodArgs[2];
        // The undefined first argument is what leaves the method unbound; the second carries the
        // function id.
        RValue_SetUndefined(&methodArgs[0]);
        // The id travels as a real, which holds every int32 exactly.
        methodArgs[1].val = static_cast<double>(RValue_ToInt32(value));
        methodArgs[1].flags = 0;
        methodArgs[1].kind = KIND_NUMBER;
        F_Method(*cell, self, other, 2, methodArgs);
        return cell;
    }
    RuntimeError_Printf("%s :: argument %d is neither a method or a function", Function_GetName(g_pCurrentBuiltin),
                        index);
    return nullptr;
}
