// UTF-8 helpers and the type-test built-ins.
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
// UTF-8 helpers

namespace {

inline unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

// The code point at p and its length in bytes. Continuation bytes are taken
// without checking, except that a zero byte ends the character: what lies
// beyond a terminator is never read, and its bits read as 0.
uint32_t DecodeAt(const char* p, int32_t* length) {
    uint32_t lead = Byte(p);
    if (lead == 0) {
        *length = 0;
        return 0;
    }
    int32_t n = UTF8_LeadLength(static_cast<unsigned char>(lead));
    uint32_t b[3] = {0, 0, 0};
    int32_t taken = 1;
    for (; taken < n && p[taken]; ++taken) b[taken - 1] = Byte(p + taken);
    *length = taken;
    switch (n) {
    case 1:
        return lead;
    case 4:
        return ((lead & 7) << 18) | ((b[0] & 0x3f) << 12) | ((b[1] & 0x3f) << 6) | (b[2] & 0x3f);
    case 3:
        return ((lead & 0x0f) << 12) | ((b[0] & 0x3f) << 6) | (b[1] & 0x3f);
    default:
        return ((lead & 0x1f) << 6) | (b[0] & 0x3f);
    }
}

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Counts eight bytes per step once aligned. The aligned word that holds the
// terminator may reach past the end of the text's block; it never crosses a
// page, and its bytes past the terminator are not counted, so the address
// checker is told to let that read through.
__attribute__((no_sanitize_address)) int32_t CountCharacters(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int64_t count = 0;
    while (reinterpret_cast<uintptr_t>(p) & 7) {
        if (*p == 0) return static_cast<int32_t>(count);
        if (!IsContinuation(*p)) ++count;
        ++p;
    }
    for (;;) {
        uint64_t word;
        __builtin_memcpy(&word, p, sizeof word);
        if ((word - kOnes) & ~word & kHighs) break;  // a zero byte in this word
        // Bit 7 of every byte of the form 10xxxxxx.
        uint64_t continuation = word & ~(word << 1) & kHighs;
        count += 8 - __builtin_popcountll(continuation);
        p += 8;
    }
    for (; *p; ++p)
        if (!IsContinuation(*p)) ++count;
    return static_cast<int32_t>(count);
}

}  // namespace

uint32_t UTF8_Decode(const char** cursor) {
    int32_t length;
    uint32_t codePoint = DecodeAt(*cursor, &length);
    *cursor += length;
    return codePoint;
}

void UTF8_Encode(char** cursor, uint32_t cp) {
    auto* out = reinterpret_cast<unsigned char*>(*cursor);
    if (cp < 0x80) {
        *out++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3f));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 7));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3f));
    }
    *cursor = reinterpret_cast<char*>(out);
}

int32_t UTF8_Length(const char* text) { return CountCharacters(text); }

const char* UTF8_FindLastOf2(const char* text, uint32_t a, uint32_t b) {
    const char* p = text + std::strlen(text);
    for (;;) {
        int32_t length;
        uint32_t cp = DecodeAt(p, &length);
        if (cp == a || cp == b) return p;
        if (p == text) return nullptr;
        // Back to the start of the previous character: a continuation byte is
        // never taken for a character of its own.
        --p;
        while (p > text && IsContinuation(Byte(p))) --p;
    }
}

bool UTF8_IsWhitespace(const char* position) {
    int32_t length;
    uint32_t cp = DecodeAt(position, &length);
    if (cp >= 9 && cp <= 13) return true;
    if (cp >= 8192 && cp <= 8205) return true;
    switch (cp) {
    case 32:
    case 133:
    case 160:
    case 5760:
    case 6158:
    case 8232:
    case 8233:
    case 8239:
    case 8287:
    case 8288:
    case 12288:
    case 65279:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Type tests

namespace {

// The argument whose kind a test looks at; a missing one reads as undefined.
inline const RValue& ArgAt(int argc, const RValue* args, int index) {
    return *QBGetArgument(argc, args, index);
}

inline void KindWordIs(RValue& result, int argc, const RValue* args, uint32_t kind) {
    Result_SetBool(result, ArgAt(argc, args, 0).kind == kind);
}

// QBGetReal with runtime errors silenced; the silent switch and the
// evaluation-failed flag are put back afterwards, so a value that does not
// convert reads as 0 and leaves no trace.
double QuietReal(int argc, RValue* args) {
    struct Restore {
        uint8_t silent = g_SilentErrors;
        uint8_t failed = g_EvaluationFailed;
        ~Restore() {
            g_SilentErrors = silent;
            g_EvaluationFailed = failed;
        }
    } restore;
    g_SilentErrors = 1;
    return QBGetReal(argc, args, 0);
}

}  // namespace

void F_IsReal(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    KindWordIs(result, argc, args, KIND_NUMBER);
}

void F_IsNumeric(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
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
    Result_SetBool(result, value.kind == KIND_OBJECT && value.pObj &&
                        ObjectBase_GetObjectKind(value.pObj) != OBJECT_KIND_INSTANCE);
}

void F_IsMethod(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue& value = ArgAt(argc, args, 0);
    Result_SetBool(result, value.kind == KIND_OBJECT && JS_IsCallable(&value));
}

void F_IsCallable(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, IsCallable(&ArgAt(argc, args, 0)));
}

void F_IsHandle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, KindOf(ArgAt(argc, args, 0)) == KIND_REF);
}

void F_IsNaN(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue& value = ArgAt(argc, args, 0);
    switch (KindOf(value)) {
    case KIND_UNDEFINED:
    case KIND_OBJECT:
    case KIND_ARRAY:
        Result_SetBool(result, true);
        return;
    case KIND_STRING: {
        const char* text = value.pRefString ? value.pRefString->m_text : nullptr;
        double parsed = 0.0;
        Result_SetBool(result, !text || !TryParseReal(text, &parsed));
        return;
    }
    default:
        Result_SetBool(result, std::isnan(QuietReal(argc, args)));
        return;
    }
}

void F_IsInfinity(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, std::isinf(QuietReal(argc, args)));
}

void Function_MathUtf8_RegisterTypeTests() {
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
    RegisterBuiltinFunction("is_method", F_IsMethod, 1);
    RegisterBuiltinFunction("is_nan", F_IsNaN, 1);
    RegisterBuiltinFunction("is_infinity", F_IsInfinity, 1);
}
