// Values for tests. Plain makers (testvalues::rv) build a value in place;
// for table-driven tests a row describes its values with ValueDesc, and a Cell
// turns a ValueDesc into a real value that releases its string when it dies.
#pragma once
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include <cstdint>
#include <cstring>
#include <deque>
#include <ostream>
#include <string>

class CObjectBase;

namespace testvalues::rv {

// A value of any kind with a raw 64-bit payload.
inline RValue Bits(uint32_t kind, int64_t payload) {
    RValue v;
    v.v64 = payload;
    v.flags = 0;
    v.kind = kind;
    return v;
}
// A value whose payload is a double (a real by default).
inline RValue Real(double d, uint32_t kind = KIND_NUMBER) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = kind;
    return v;
}
inline RValue Number(double d) { return Real(d); }
inline RValue ObjectValue(CObjectBase* object) {
    RValue v;
    v.pObj = object;
    v.flags = 0;
    v.kind = KIND_OBJECT;
    return v;
}
inline RValue ArrayValue(RValueArray* array) {
    RValue v;
    v.pArray = array;
    v.flags = 0;
    v.kind = KIND_ARRAY;
    return v;
}
// A string value over constant text; the records live for the whole run.
inline RValue Str(const char* text) {
    static std::deque<RefString> records;
    records.push_back({text, 1, static_cast<uint32_t>(text ? std::strlen(text) : 0) | REFSTRING_CONST_BIT});
    RValue v = Bits(KIND_STRING, 0);
    v.pRefString = &records.back();
    return v;
}

}  // namespace testvalues::rv

namespace testvalues {

struct ValueDesc {
    uint32_t kind = KIND_UNDEFINED;
    double real = 0.0;
    int64_t bits = 0;
    const void* pointer = nullptr;
    const char* text = nullptr;  // strings: null is a string without text
};

inline ValueDesc Real(double d) { ValueDesc s; s.kind = KIND_NUMBER; s.real = d; return s; }
inline ValueDesc Bool(double d) { ValueDesc s; s.kind = KIND_BOOL; s.real = d; return s; }
inline ValueDesc I32(int32_t i) { ValueDesc s; s.kind = KIND_INT32; s.bits = static_cast<uint32_t>(i); return s; }
inline ValueDesc I64(int64_t i) { ValueDesc s; s.kind = KIND_INT64; s.bits = i; return s; }
inline ValueDesc Ref(int32_t type, uint32_t index) {
    ValueDesc s; s.kind = KIND_REF;
    s.bits = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | index);
    return s;
}
inline ValueDesc Str(const char* text) { ValueDesc s; s.kind = KIND_STRING; s.text = text; return s; }
inline ValueDesc NoText() { return Str(nullptr); }
inline ValueDesc Undef() { return ValueDesc{}; }
inline ValueDesc Unset() { ValueDesc s; s.kind = KIND_UNSET; return s; }
// Kinds whose payload is an address that is never followed here.
inline ValueDesc Pointer(uint32_t kind, const void* p) { ValueDesc s; s.kind = kind; s.pointer = p; return s; }
inline ValueDesc Other(uint32_t kind) { ValueDesc s; s.kind = kind; return s; }

// Array records for comparisons that only look at identity.
inline RValueArray g_ArrayA{}, g_ArrayB{};
inline ValueDesc Arr(RValueArray* a) { return Pointer(KIND_ARRAY, a); }

struct Cell {
    RValue v;
    explicit Cell(const ValueDesc& s) {
        v.flags = 0;
        v.kind = s.kind;
        v.v64 = 0;
        switch (s.kind) {
        case KIND_NUMBER:
        case KIND_BOOL: v.val = s.real; break;
        case KIND_STRING: RValue_InitString(&v, s.text); break;
        case KIND_INT32: v.v32 = static_cast<int32_t>(s.bits); break;
        case KIND_INT64:
        case KIND_REF: v.v64 = s.bits; break;
        default: v.ptr = const_cast<void*>(s.pointer); break;
        }
    }
    ~Cell() {
        if (KindOf(v) == KIND_STRING) RValue_Free(&v);
    }
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
};

inline const char* TextOf(const RValue& v) { return v.pRefString ? v.pRefString->m_text : nullptr; }

// Readable form of a value for failure messages.
inline std::string Describe(const RValue& v) {
    switch (KindOf(v)) {
    case KIND_NUMBER: return "real " + std::to_string(v.val);
    case KIND_BOOL: return "bool " + std::to_string(v.val);
    case KIND_INT32: return "int32 " + std::to_string(v.v32);
    case KIND_INT64: return "int64 " + std::to_string(v.v64);
    case KIND_REF: return "ref " + std::to_string(v.v64);
    case KIND_STRING: return TextOf(v) ? "string \"" + std::string(TextOf(v)) + "\"" : "string (no text)";
    default: return "kind " + std::to_string(KindOf(v));
    }
}

inline std::string Describe(const ValueDesc& s) {
    Cell c(s);
    return Describe(c.v);
}

}  // namespace testvalues
