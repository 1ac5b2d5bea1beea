#include "Instance/ScriptObject.h"

#include "Code/Code_Value.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kNaNBits = 0x7fffffffffffffffull;

void SetReal(RValue* result, double real) {
    RValue_Free(result);
    result->val = real;
    result->flags = 0;
    result->kind = KIND_NUMBER;
}

void SetNaN(RValue* result) {
    RValue_Free(result);
    result->v64 = static_cast<int64_t>(kNaNBits);
    result->flags = 0;
    result->kind = KIND_NUMBER;
}

// Length in bytes of the white-space character at text, 0 when there is none.
// White space: code points 9 to 13, 32, 160 and 8232.
size_t WhiteSpaceLength(const unsigned char* text) {
    unsigned char c = text[0];
    if ((c >= 9 && c <= 13) || c == 32) return 1;
    if (c == 0xC2 && text[1] == 0xA0) return 2;
    if (c == 0xE2 && text[1] == 0x80 && text[2] == 0xA8) return 3;
    return 0;
}

const unsigned char* SkipWhiteSpace(const unsigned char* text) {
    while (size_t n = WhiteSpaceLength(text)) text += n;
    return text;
}

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void StringToNumber(RValue* result, const char* textStart, bool int64Allowed) {
    const auto* text = SkipWhiteSpace(reinterpret_cast<const unsigned char*>(textStart ? textStart : ""));
    if (*text == 0) {
        SetReal(result, 0.0);
        return;
    }
    const unsigned char* end = text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        end = text + 2;
        if (HexDigit(*end) < 0) {
            SetNaN(result);
            return;
        }
        uint64_t v = 0;
        for (int d; (d = HexDigit(*end)) >= 0; ++end) v = v * 16 + static_cast<uint64_t>(d);
        if (*SkipWhiteSpace(end) != 0) {
            SetNaN(result);
            return;
        }
        if (int64Allowed || v > 0x7FFFFFFFu) {
            RValue_Free(result);
            result->v64 = static_cast<int64_t>(v);
            result->flags = 0;
            result->kind = KIND_INT64;
        } else {
            SetReal(result, static_cast<double>(v));
        }
        return;
    }
    double number;
    const char* start = reinterpret_cast<const char*>(text);
    if (std::strncmp(start, "Infinity", 8) == 0 || std::strncmp(start, "+Infinity", 9) == 0) {
        number = __builtin_inf();
        end = text + (text[0] == '+' ? 9 : 8);
    } else if (std::strncmp(start, "-Infinity", 9) == 0) {
        number = -__builtin_inf();
        end = text + 9;
    } else if (text[0] == '+' || text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')) {
        char* parsed = nullptr;
        number = std::strtod(start, &parsed);
        end = reinterpret_cast<const unsigned char*>(parsed);
        if (end == text) {
            SetNaN(result);
            return;
        }
    } else {
        SetNaN(result);
        return;
    }
    if (*SkipWhiteSpace(end) != 0) {
        SetNaN(result);
        return;
    }
    SetReal(result, number);
}

}  // namespace

bool Real_IsNonFinite(double real) {
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return (bits & 0x7ff0000000000000ull) == 0x7ff0000000000000ull;
}

int32_t JS_ToNumber(RValue* result, const RValue* value, bool int64Allowed) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        SetReal(result, value->val);
        return 0;
    case KIND_INT32:
    case KIND_REF:
        SetReal(result, static_cast<double>(value->v32));
        return 0;
    case KIND_INT64:
        SetReal(result, static_cast<double>(value->v64));
        return 0;
    case KIND_NULL:
    case KIND_UNDEFINED:
        SetReal(result, 0.0);
        return 0;
    case KIND_STRING:
        // Stands in for the class-table white space (code points above 160),
        // which arrives with the UTF-8 helpers: only the fixed set is skipped.
        StringToNumber(result, value->pRefString ? value->pRefString->m_text : nullptr, int64Allowed);
        return 0;
    case KIND_OBJECT:
        // Stands in until the object protocol exists: no object has a callable
        // "valueOf" yet, so every object reads as NaN (instances will give
        // their id).
        SetNaN(result);
        return 0;
    default:
        return 0;
    }
}
