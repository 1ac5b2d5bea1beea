// Conversions of values to primitives, numbers, integers, texts and bools,
// and the loose equality, strict equality and less-than comparisons built on
// them.
#include "Instance/ScriptObject.h"

#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Code/Code_NumberText.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/ScriptObjectInternal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

using namespace ScriptObjectDetail;

namespace {

// Exponent and mantissa bits all set with the sign clear, which is a quiet NaN. It is stored
// through v64, so the bit pattern is exact and no floating-point operation can alter it.
constexpr uint64_t kNaNBits = 0x7fffffffffffffffull;

RValue Real(double real) {
    RValue value;
    value.val = real;
    value.flags = 0;
    value.kind = KIND_NUMBER;
    return value;
}

RValue NaN() {
    RValue value;
    value.v64 = static_cast<int64_t>(kNaNBits);
    value.flags = 0;
    value.kind = KIND_NUMBER;
    return value;
}

// StringToNumber makes these for hexadecimal texts, so code that has just converted a text must be
// ready for KIND_INT64 as well as KIND_NUMBER.
RValue Int64(int64_t v) {
    RValue value;
    value.v64 = v;
    value.flags = 0;
    value.kind = KIND_INT64;
    return value;
}

// Stores a value that owns nothing (a number) into a result.
inline void Store(RValue* result, const RValue& value) {
    RValue_Free(result);
    *result = value;
}

// Objects and unset values are not primitive. CallConversion relies on this to refuse an object
// that a conversion method returns.
inline bool IsPrimitiveKind(uint32_t kind) {
    switch (kind) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_UNDEFINED:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_NULL:
    case KIND_BOOL:
    case KIND_REF:
        return true;
    default:
        return false;
    }
}

// Kinds compared by numeric value.
inline bool IsNumberKind(uint32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_REF;
}

// The numeric value of a number, int32, int64, reference or bool value.
double NumberOf(const RValue* value) {
    // Callers check the kind first: undefined, null and the other kinds would fall to the default
    // branch and read val, whatever it holds.
    switch (KindOf(*value)) {
    case KIND_INT32:
    case KIND_REF:
        return static_cast<double>(value->v32);
    case KIND_INT64:
        // A double holds 53 significant bits, so integers beyond 2^53 are rounded here.
        return static_cast<double>(value->v64);
    default:
        return value->val;
    }
}

// ---------------------------------------------------------------------------
// Text to number

// Decodes one UTF-8 character; an invalid sequence gives its first byte.
uint32_t DecodeUtf8(const unsigned char** text) {
    const unsigned char* s = *text;
    uint32_t c = s[0];
    // The first byte gives the number of continuation bytes: 0xC2 needs one, 0xE2 two, 0xF0 three.
    // A stray continuation byte (0x80 to 0xBF) needs none and is returned as it is.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0xF8) extra = 0;
    uint32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (int i = 1; i <= extra; ++i) {
        // The terminating zero also fails this test, so a sequence cut off at the end of the text
        // is never read past its end.
        if ((s[i] & 0xC0) != 0x80) {
            *text = s + 1;
            return c;
        }
        // Each continuation byte adds six bits. For C2 A0 the first byte leaves 2, and (2 << 6) |
        // 0x20 gives 160, the no-break space.
        code = (code << 6) | (s[i] & 0x3F);
    }
    *text = s + 1 + extra;
    return code;
}

// White space: 9 to 13, 32, 160, 8232, and the space separators and other
// white space characters above 160.
bool IsWhiteSpace(uint32_t c) {
    if ((c >= 9 && c <= 13) || c == 32 || c == 160) return true;
    if (c < 161) return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

const unsigned char* SkipWhiteSpace(const unsigned char* text) {
    for (;;) {
        const unsigned char* next = text;
        // Decoding moves a copy of the pointer, so the character that ends the white space stays
        // unread and the result points at it, or at the terminator.
        if (*text == 0 || !IsWhiteSpace(DecodeUtf8(&next))) return text;
        text = next;
    }
}

// The -1 for any other character, the terminator included, is what ends the digit loop in
// StringToNumber.
int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The whole text must be one number with optional white space around it. Each branch sets end to
// the first unread character, and anything but white space from there on gives NaN: "12 " is 12,
// "12a" is NaN. A null, empty or blank text is 0.
RValue StringToNumber(const char* textStart, bool int64Allowed) {
    const auto* text = SkipWhiteSpace(reinterpret_cast<const unsigned char*>(textStart ? textStart : ""));
    if (*text == 0) return Real(0.0);
    const unsigned char* end = text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        end = text + 2;
        // "0x" with no digit after it is NaN. Without this test the loop below would run zero
        // times and give 0.
        if (HexDigit(*end) < 0) return NaN();
        uint64_t v = 0;
        // Unsigned arithmetic wraps modulo 2^64, so only the last 16 digits of a longer text
        // count.
        for (int d; (d = HexDigit(*end)) >= 0; ++end) v = v * 16 + static_cast<uint64_t>(d);
        if (*SkipWhiteSpace(end) != 0) return NaN();
        // A large value becomes an int64 even when int64Allowed is false: "0x7FFFFFFF" gives the
        // real 2147483647, "0x80000000" the int64 2147483648. Callers therefore read the answer
        // with NumberOf and not from val.
        if (int64Allowed || v > 0x7FFFFFFFu) return Int64(static_cast<int64_t>(v));
        return Real(static_cast<double>(v));
    }
    double number;
    const char* start = reinterpret_cast<const char*>(text);
    if (std::strncmp(start, "Infinity", 8) == 0 || std::strncmp(start, "+Infinity", 9) == 0) {
        number = HUGE_VAL;
        end = text + (text[0] == '+' ? 9 : 8);
    } else if (std::strncmp(start, "-Infinity", 9) == 0) {
        number = -HUGE_VAL;
        end = text + 9;
    } else if (text[0] == '+' || text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')) {
        char* parsed = nullptr;
        // strtod stops at the first character it can't use. The check after the branches decides
        // whether what is left is acceptable.
        number = std::strtod(start, &parsed);
        end = reinterpret_cast<const unsigned char*>(parsed);
        // Nothing was consumed, as with a lone "-" or ".".
        if (end == text) return NaN();
    } else {
        // A text that starts with any other character never reaches strtod, which would read "inf"
        // as infinity.
        return NaN();
    }
    if (*SkipWhiteSpace(end) != 0) return NaN();
    return Real(number);
}

// The hint an object conversion uses.
int32_t NormaliseHint(CObjectBase* object, int32_t hint) {
    if (hint == 0 || hint == 7 || hint == 10) return JS_HINT_NUMBER;
    if (hint == 1) return JS_HINT_STRING;
    return ClassIs(object, "Date") ? JS_HINT_STRING : JS_HINT_NUMBER;
}

// Only Primitive means that the result was written. NotCallable and NotPrimitive let the caller
// try its next step, while Exception must be passed up at once.
enum class CallOutcome { NotCallable, NotPrimitive, Primitive, Exception };

// Fetches a member and, when it is a function object, calls it with the
// object as self and other; a primitive answer goes into the result. With
// raising, the member is tested through JS_IsCallable, which raises for the
// kinds it does not handle ("valueOf"); without, it is a function object or
// nothing ("toString").
CallOutcome CallConversion(CObjectBase* object, const char* name, RValue* result, bool raising) {
    OwnedValue member;
    JS_Get(object, &member.v, name);
    const bool callable =
        raising ? JS_IsCallable(&member.v) : KindOf(member.v) == KIND_OBJECT && JS_IsFunctionObject(member.v.pObj);
    if (!callable) return CallOutcome::NotCallable;
    OwnedValue answer;
    // A function that leaves its answer untouched counts as having answered undefined, which is a
    // primitive and ends the conversion.
    RValue_SetUndefined(&answer.v);
    CInstance* self = AsInstance(object);
    auto* function = static_cast<CMethodObject*>(member.v.pObj);
    if (JS_CallFunctionObject(self, self, &answer.v, function, 0, nullptr) == JS_EXCEPTION)
        return CallOutcome::Exception;
    if (!IsPrimitiveKind(KindOf(answer.v))) return CallOutcome::NotPrimitive;
    // The old result is released only now, after the call, so a failed attempt leaves it as it was
    // for the next step.
    RValue_Free(result);
    *result = answer.v;  // the answer's reference moves into the result
    // Without this the destructor of answer would release the text that now belongs to the result.
    SetUnset(&answer.v);
    return CallOutcome::Primitive;
}

// Text of a number value: NaN, the infinities, 0 for both zeros, else the
// shortest round-trip digits.
void NumberText(double d, char* buffer, int32_t size) {
    if (std::isnan(d)) {
        std::strcpy(buffer, "NaN");
    } else if (std::isinf(d)) {
        std::strcpy(buffer, d > 0 ? "Infinity" : "-Infinity");
    } else if (d == 0.0) {
        std::strcpy(buffer, "0");
    } else if (!Number_ToText(buffer, d, 0, size)) {
        std::strcpy(buffer, "NaN");
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// To primitive

int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint) {
    uint32_t kind = KindOf(*value);
    if (IsPrimitiveKind(kind)) {
        // A primitive is passed on unchanged whatever the hint: the text "5" stays a text even
        // with a number hint.
        RValue_Assign(result, value);
        return JS_OK;
    }
    if (kind == KIND_OBJECT) {
        // Held while it converts: the result may be the value itself.
        OwnedValue object;
        RValue_Copy(&object.v, value);
        return JS_Object_DefaultValue(object.v.pObj, result, hint);
    }
    RuntimeError_Printf("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(kind));
    return JS_FAILED;
}

// With a number preference only valueOf is tried, and an object without a usable one becomes NaN
// with JS_OK. With a text preference toString is tried before valueOf, and JS_FAILED is returned
// when neither gives a primitive.
int32_t JS_Object_DefaultValue(CObjectBase* object, RValue* result, int32_t hint) {
    if (NormaliseHint(object, hint) == JS_HINT_NUMBER) {
        switch (CallConversion(object, "valueOf", result, true)) {
        case CallOutcome::Exception:
            return JS_EXCEPTION;
        case CallOutcome::Primitive:
            return JS_OK;
        default:
            Store(result, NaN());
            return JS_OK;
        }
    }
    const struct {
        const char* name;
        bool raising;
    } steps[] = {{"toString", false}, {"valueOf", true}};
    for (const auto& step : steps) {
        switch (CallConversion(object, step.name, result, step.raising)) {
        case CallOutcome::Exception:
            return JS_EXCEPTION;
        case CallOutcome::Primitive:
            return JS_OK;
        default:
            break;
        }
    }
    return JS_FAILED;
}

// ---------------------------------------------------------------------------
// Numbers

int32_t JS_ToNumber(RValue* result, const RValue* value, bool int64Allowed) {
    // Each simple case works out its new number before Store releases the result, so the result
    // may be the value itself.
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        Store(result, Real(value->val));
        return JS_OK;
    case KIND_INT32:
    case KIND_REF:
        Store(result, Real(static_cast<double>(value->v32)));
        return JS_OK;
    case KIND_INT64:
        // An int64 becomes a real even when int64Allowed is set. The flag affects only hexadecimal
        // texts.
        Store(result, Real(static_cast<double>(value->v64)));
        return JS_OK;
    case KIND_NULL:
    case KIND_UNDEFINED:
        // Undefined counts as 0 here and not as NaN, so JS_LessThan finds undefined less than 1.
        Store(result, Real(0.0));
        return JS_OK;
    case KIND_STRING:
        // Parsed before the result is released: they may be the same value.
        Store(result, StringToNumber(value->pRefString ? value->pRefString->m_text : nullptr, int64Allowed));
        return JS_OK;
    case KIND_OBJECT: {
        CObjectBase* object = value->pObj;
        if (object && object->m_objectKind == OBJECT_KIND_INSTANCE) {
            // An instance converts to its id, without looking for a valueOf member.
            Store(result, Real(static_cast<double>(Instance_GetId(AsInstance(object)))));
            return JS_OK;
        }
        OwnedValue primitive;
        int32_t code = F_JS_ToPrimitive(&primitive.v, value, JS_HINT_NUMBER);
        if (code != JS_OK) return code;
        // The value is primitive by now, so this recursion goes one level deep. It lets a valueOf
        // that answers the text "12" give the number 12.
        return JS_ToNumber(result, &primitive.v, int64Allowed);
    }
    default:
        // Other kinds, such as unset, leave the result untouched and still report success, so a
        // caller needs a sensible starting value in it.
        return JS_OK;
    }
}

// An exponent with all bits set marks both the infinities and NaN, so one mask covers them all.
bool Real_IsNonFinite(double real) {
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return (bits & 0x7ff0000000000000ull) == 0x7ff0000000000000ull;
}

namespace {

// JS_ToNumber, then the number truncated toward zero and taken modulo 2^32
// (0 for NaN, the infinities and zero).
int32_t ToWord(RValue* result, const RValue* value, bool isSigned) {
    // The starting 0 is the answer for kinds that JS_ToNumber leaves alone. A plain RValue is
    // enough, as JS_ToNumber stores nothing but numbers here and there is nothing to release.
    RValue number = Real(0.0);
    int32_t code = JS_ToNumber(&number, value, false);
    if (code != JS_OK) return code;
    double d = NumberOf(&number);
    double word = 0.0;
    if (!Real_IsNonFinite(d) && d != 0.0) {
        // fmod keeps the sign of its first operand, so negatives are moved up by 2^32 next. For -1
        // that gives 4294967295, which the signed form brings back to -1; the signed form of
        // 3000000000 is -1294967296.
        word = std::fmod(std::trunc(d), 4294967296.0);
        if (word < 0) word += 4294967296.0;
        if (isSigned && word >= 2147483648.0) word -= 4294967296.0;
        // Both zeros compare equal to 0.0, so this turns the -0 that -0.5 truncates to into a
        // plain 0.
        if (word == 0.0) word = 0.0;  // no negative zero
    }
    Store(result, Real(word));
    return JS_OK;
}

}  // namespace

int32_t JS_ToInt32(RValue* result, const RValue* value) { return ToWord(result, value, true); }
int32_t JS_ToUint32(RValue* result, const RValue* value) { return ToWord(result, value, false); }

// ---------------------------------------------------------------------------
// Texts and bools

int32_t JS_ToString(RValue* result, const RValue* value) {
    // Held aside: the result may be the value itself.
    OwnedValue source;
    RValue_Copy(&source.v, value);
    // The result is unset from here on and stays so if an object fails to convert, so callers must
    // check the code before using it.
    ReleaseToUnset(result);
    char buffer[64];
    switch (KindOf(source.v)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
        // Integers pass through a double as well, so an int64 beyond 2^53 can show rounded digits.
        NumberText(NumberOf(&source.v), buffer, sizeof buffer);
        RValue_SetString(result, buffer);
        return JS_OK;
    case KIND_STRING:
        RValue_Copy(result, &source.v);
        return JS_OK;
    case KIND_UNDEFINED:
        RValue_SetString(result, "undefined");
        return JS_OK;
    case KIND_NULL:
        RValue_SetString(result, "null");
        return JS_OK;
    case KIND_BOOL:
        RValue_SetString(result, source.v.val != 0.0 ? "true" : "false");
        return JS_OK;
    case KIND_OBJECT: {
        OwnedValue primitive;
        int32_t code = JS_Object_DefaultValue(source.v.pObj, &primitive.v, JS_HINT_STRING);
        if (code != JS_OK) return code;
        // The primitive can be of any simple kind, so it goes through the same switch once more:
        // an answer of 5 gives the text "5".
        return JS_ToString(result, &primitive.v);
    }
    default:
        RValue_SetString(result, "[[unknown]]");
        return JS_OK;
    }
}

// Nothing is converted and no script code runs: each object is true, whatever its valueOf would
// answer.
bool JS_ToBoolean(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF: {
        double d = NumberOf(value);
        return d != 0.0 && !std::isnan(d);
    }
    case KIND_UNDEFINED:
    case KIND_NULL:
        return false;
    case KIND_STRING:
        // Only the empty text is false. "0" and "false" are both true.
        return StringText(value)[0] != '\0';
    case KIND_OBJECT:
        return true;
    case KIND_BOOL:
        return value->val != 0.0;
    default:
        RuntimeError_Printf("unhandled type (%d) for JS_ToBoolean", static_cast<int>(KindOf(*value)));
        return false;
    }
}

// ---------------------------------------------------------------------------
// Comparisons

bool ScriptObjectDetail::SameKindEqual(const RValue* a, const RValue* b) {
    switch (KindOf(*a)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return a->val == b->val;
    case KIND_INT32:
        return a->v32 == b->v32;
    case KIND_INT64:
    case KIND_REF:
        // References are compared on all 64 bits, not just on the v32 part that NumberOf reads.
        return a->v64 == b->v64;
    case KIND_STRING:
        return std::strcmp(StringText(a), StringText(b)) == 0;
    case KIND_UNDEFINED:
    case KIND_NULL:
        return true;
    case KIND_OBJECT:
        return a->pObj == b->pObj;
    default:
        return false;
    }
}

namespace {

// Only JS_FAILED is reported here. JS_EXCEPTION is handed back without a message, as the caller
// has to pass it on.
int32_t ConvertSide(RValue* out, const RValue* value, bool toNumber, const char* failure) {
    int32_t code = toNumber ? JS_ToNumber(out, value, false) : F_JS_ToPrimitive(out, value, JS_HINT_NUMBER);
    if (code == JS_FAILED) RuntimeError_Printf("%s", failure);
    return code;
}

// Each step converts one side and starts again with the new pair until the kinds can be compared
// directly. For true and "1", the bool becomes 1, then the text becomes 1, and the two numbers are
// equal.
int32_t LooseEqual(const RValue* a, const RValue* b, bool* equal) {
    *equal = false;
    uint32_t ka = KindOf(*a);
    uint32_t kb = KindOf(*b);
    // Values of one kind are never converted, so the texts "1" and "1.0" are unequal although both
    // read as 1.
    if (ka == kb) {
        *equal = SameKindEqual(a, b);
        return JS_OK;
    }
    if ((ka == KIND_UNDEFINED && kb == KIND_NULL) || (ka == KIND_NULL && kb == KIND_UNDEFINED)) {
        *equal = true;
        return JS_OK;
    }
    if (IsNumberKind(ka) && IsNumberKind(kb)) {
        *equal = NumberOf(a) == NumberOf(b);
        return JS_OK;
    }
    // Holds the converted side and must outlive the recursive call that compares it; it is
    // released once that call has returned.
    OwnedValue converted;
    RValue_SetUndefined(&converted.v);
    int32_t code;
    if (IsNumberKind(ka) && kb == KIND_STRING) {
        code = ConvertSide(&converted.v, b, true, "Failed to convert right-hand-side of == to a number.");
        return code != JS_OK ? code : LooseEqual(a, &converted.v, equal);
    }
    if (ka == KIND_STRING && IsNumberKind(kb)) {
        code = ConvertSide(&converted.v, a, true, "Failed to convert left-hand-side of == to a number.");
        return code != JS_OK ? code : LooseEqual(&converted.v, b, equal);
    }
    if (ka == KIND_BOOL) {
        code = ConvertSide(&converted.v, a, true, "Failed to convert left-hand-side of == to a number.");
        return code != JS_OK ? code : LooseEqual(&converted.v, b, equal);
    }
    // Bools are turned into numbers before the object steps, which accept only numbers and texts
    // on the other side. An object compared with false is thus compared with 0 in the next round.
    if (kb == KIND_BOOL) {
        code = ConvertSide(&converted.v, b, true, "Failed to convert right-hand-side of == to a number.");
        return code != JS_OK ? code : LooseEqual(a, &converted.v, equal);
    }
    bool aSimple = IsNumberKind(ka) || ka == KIND_STRING;
    bool bSimple = IsNumberKind(kb) || kb == KIND_STRING;
    if (aSimple && kb == KIND_OBJECT) {
        code = ConvertSide(&converted.v, b, false, "Failed to convert right-hand-side of == to a primitive.");
        return code != JS_OK ? code : LooseEqual(a, &converted.v, equal);
    }
    if (ka == KIND_OBJECT && bSimple) {
        code = F_JS_ToPrimitive(&converted.v, a, JS_HINT_NUMBER);
        if (code == JS_FAILED)
            code = ConvertSide(&converted.v, a, false, "Failed to convert left-hand-side of == to a primitive.");
        return code != JS_OK ? code : LooseEqual(&converted.v, b, equal);
    }
    // What is left is unequal without an error, for example null or undefined against a number.
    // Null is thus not equal to 0, although JS_ToNumber would make it 0.
    return JS_OK;
}

// Code point order of two texts that are not prefixes of one another.
bool CodePointLess(const char* left, const char* right) {
    const auto* l = reinterpret_cast<const unsigned char*>(left);
    const auto* r = reinterpret_cast<const unsigned char*>(right);
    while (*l && *r) {
        uint32_t a = DecodeUtf8(&l);
        uint32_t b = DecodeUtf8(&r);
        // The first differing character decides. JS_LessThan rules out equal texts and prefixes
        // beforehand, since this loop has no answer for them.
        if (a != b) return a < b;
    }
    RuntimeError_Printf("I don't think we should get here...");
    return true;
}

// A text starts with itself and with the empty text, so this test also covers equal texts.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

int32_t ToComparable(RValue* out, const RValue* value) {
    uint32_t kind = KindOf(*value);
    // The number hint applies to both operands. Texts stay texts, so JS_LessThan can still tell
    // whether to compare by characters.
    int32_t code = F_JS_ToPrimitive(out, value, JS_HINT_NUMBER);
    if (code == JS_FAILED || (kind != KIND_OBJECT && !IsPrimitiveKind(kind))) {
        RuntimeError_Printf("Comparison failed to convert left argument to primitive value.");
        return JS_FAILED;
    }
    return code;
}

}  // namespace

int32_t JS_LooseEquals(RValue* result, const RValue* a, const RValue* b) {
    bool equal = false;
    int32_t code = LooseEqual(a, b, &equal);
    // The answer is the number 1 or 0, not a bool, and it is 0 when a conversion failed. It is
    // stored after the comparison, so the result may be one of the operands.
    Store(result, Real(equal ? 1.0 : 0.0));
    return code;
}

bool JS_StrictEquals(const RValue* a, const RValue* b) {
    uint32_t ka = KindOf(*a);
    uint32_t kb = KindOf(*b);
    // Numbers and bools form one family here: a number and an int32 of the same value are strictly
    // equal, and so kinds may differ within it.
    auto numeric = [](uint32_t kind) { return IsNumberKind(kind) || kind == KIND_BOOL; };
    // Past this line the kinds are the same or both numeric, which is why the undefined, null,
    // text and object cases need not check b.
    if (ka != kb && !(numeric(ka) && numeric(kb))) return false;
    switch (ka) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return a->val == RValue_ToReal(b);
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
        // Two int64 values are compared exactly. As doubles, 9007199254740992 and 9007199254740993
        // would look equal.
        if (ka == kb) return SameKindEqual(a, b);
        return NumberOf(a) == RValue_ToReal(b);
    case KIND_UNDEFINED:
    case KIND_NULL:
        return true;
    case KIND_STRING:
        return std::strcmp(StringText(a), StringText(b)) == 0;
    case KIND_OBJECT:
        return a->pObj == b->pObj;
    default:
        return false;
    }
}

// Converting an object can run its valueOf, so the order is visible to scripts. leftFirst lets a
// caller that swaps the operands, testing a > b as b < a, keep the evaluation order of the source.
int32_t JS_LessThan(RValue* result, const RValue* a, const RValue* b, bool leftFirst) {
    OwnedValue left;
    OwnedValue right;
    int32_t code;
    if (leftFirst) {
        if ((code = ToComparable(&left.v, a)) != JS_OK) return code;
        if ((code = ToComparable(&right.v, b)) != JS_OK) return code;
    } else {
        if ((code = ToComparable(&right.v, b)) != JS_OK) return code;
        if ((code = ToComparable(&left.v, a)) != JS_OK) return code;
    }
    // Only two texts are compared by characters: "10" is less than "9", but "10" against the
    // number 9 is compared as 10 and 9.
    if (KindOf(left.v) == KIND_STRING && KindOf(right.v) == KIND_STRING) {
        const char* l = StringText(&left.v);
        const char* r = StringText(&right.v);
        // If l starts with r, it is equal or longer and so not less; if r starts with l, it is
        // longer and l is less, as with "ab" and "abc". Only texts that differ at some character
        // reach CodePointLess.
        bool less = StartsWith(l, r) ? false : StartsWith(r, l) ? true : CodePointLess(l, r);
        Store(result, Real(less ? 1.0 : 0.0));
        return JS_OK;
    }
    RValue ln = Real(0.0);
    RValue rn = Real(0.0);
    if ((code = JS_ToNumber(&ln, &left.v, false)) != JS_OK) return code;
    if ((code = JS_ToNumber(&rn, &right.v, false)) != JS_OK) return code;
    // A text such as "0xFFFFFFFF" arrives as an int64, so val can't be read directly.
    double x = NumberOf(&ln);
    double y = NumberOf(&rn);
    if (std::isnan(x) || std::isnan(y)) {
        RValue_Free(result);
        // NaN gives undefined, a third answer besides 1 and 0. A caller that negates the result to
        // get "greater or equal" has to check for it, or NaN would pass.
        RValue_SetUndefined(result);
        return JS_OK;
    }
    bool less;
    // Equality is tested first so that two positive infinities give false before the test of y
    // could give true. Zeros of either sign are equal here too.
    if (x == y || x == HUGE_VAL)
        less = false;
    else if (y == HUGE_VAL)
        less = true;
    else if (y == -HUGE_VAL)
        less = false;
    else if (x == -HUGE_VAL)
        less = true;
    else
        less = x < y;
    // Both operands were copied into left and right, so overwriting a result that is also a or b
    // does no harm.
    Store(result, Real(less ? 1.0 : 0.0));
    return JS_OK;
}
