// The dynamic value: every script variable, argument, result, array element
// and struct member is one 16-byte RValue. This header holds the layout and
// the primitive routines (release, copy, assign); the rest of the value
// machinery lives in Code_Main*.
#pragma once
#include <cstdint>

struct RefString;
struct RValueArray;
class CObjectBase;
class CInstance;

enum RValueKind : uint32_t {
    KIND_NUMBER = 0,
    KIND_STRING = 1,
    KIND_ARRAY = 2,
    KIND_PTR = 3,
    KIND_VEC3 = 4,
    KIND_UNDEFINED = 5,
    KIND_OBJECT = 6,
    KIND_INT32 = 7,
    KIND_VEC4 = 8,
    KIND_VEC44 = 9,
    KIND_INT64 = 10,
    KIND_ACCESSOR = 11,
    KIND_NULL = 12,
    KIND_BOOL = 13,
    KIND_ITERATOR = 14,
    KIND_REF = 15,
    KIND_UNSET = 0xFFFFFF,
};

constexpr uint32_t KIND_MASK = 0xFFFFFF;
constexpr uint32_t KIND_SET_OWNING = 0x46;    // string, array, object
constexpr uint32_t KIND_SET_NUMERIC = 0x2481; // number, int32, int64, bool
// Flags bit 3 on a kind-3 value: the value owns the object it points at.
constexpr uint32_t RVALUE_FLAG_OWNS_PTR = 8;

struct RValue {
    union {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
        RefString* pRefString;
        RValueArray* pArray;
        CObjectBase* pObj;
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue is 16 bytes");

inline uint32_t KindOf(const RValue& v) { return v.kind & KIND_MASK; }
inline bool KindIsOwning(uint32_t kind) { return ((1u << (kind & 31)) & KIND_SET_OWNING) != 0; }
inline bool KindIsNumeric(uint32_t kind) { return ((1u << (kind & 31)) & KIND_SET_NUMERIC) != 0; }

// The shared text of string values. Length bit 31 marks constant text that the
// record does not own.
struct RefString {
    const char* m_text;
    int32_t m_refCount;
    uint32_t m_size;
};
constexpr uint32_t REFSTRING_CONST_BIT = 0x80000000u;
