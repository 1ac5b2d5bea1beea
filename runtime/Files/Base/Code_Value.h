// The dynamic value: every script variable, argument, result, array element
// and struct member is one 16-byte RValue. This header holds the layout and
// the primitive routines (release, copy, assign); the rest of the value
// machinery lives in Code_Main*.
#pragma once
#include <cstddef>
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
// record does not own; any other text lives in the record's own block, right
// after it. The count changes atomically: references are added on
// any thread and dropped on any thread, without a lock.
struct RefString {
    const char* m_text;
    int32_t m_refCount;
    uint32_t m_size;
};
static_assert(sizeof(RefString) == 16, "RefString is 16 bytes");
constexpr uint32_t REFSTRING_CONST_BIT = 0x80000000u;

// Objects a kind-3 value may own (flags bit 3); releasing such a value deletes
// them through their virtual destructor.
class RValueOwnedObject {
public:
    virtual ~RValueOwnedObject() = default;
};

// Array copy-on-write state. The switch is on at start (the options chunk may
// turn it off); while it is off arrays keep no count and get no owner stamps.
extern bool g_ArrayCopyOnWrite;
// The owner stamp compiled code sets (0 = none); calls save and restore it.
extern int64_t g_CurrentArrayOwner;

// Drops one reference; at zero frees the record (with its text; constant text
// is left alone).
void RefString_Release(RefString* string);
// A new record holding one reference, with room for `length` bytes of text and
// a terminator in the same block right after it; the caller writes the text.
RefString* RefString_Alloc(size_t length);
// A new record holding one reference and no text.
RefString* RefString_AllocNoText();
// The writable text of a record made by RefString_Alloc.
inline char* RefString_Text(RefString* string) { return const_cast<char*>(string->m_text); }
// Adds one reference (atomic, no lock).
inline void RefString_AddRef(RefString* string) {
    __atomic_add_fetch(&string->m_refCount, 1, __ATOMIC_RELAXED);
}

// Drops what the payload holds, by kind; kind and flags are left as they are.
void RValue_FreePayload(RValue* value);
// The reference-taking step of a copy, for a target whose flags and kind are
// already set from the source.
void RValue_CopyOwnedPayload(RValue* target, const RValue* source);

// The release every overwrite and scope exit uses; never deletes a kind-3 pointee.
inline RValue* RValue_Free(RValue* value) {
    if (KindIsOwning(value->kind)) RValue_FreePayload(value);
    return value;
}

// Values are copied field by field (payload, flags, kind), never as one 16- or
// 8-byte block across fields: most values are written a field at a time, and
// a wider read of fields just written cannot be served from the pending
// writes, so it stalls until they reach the cache. The empty statement keeps
// the compiler from merging the two 4-byte reads.
inline void RValue_LoadHeader(const RValue* source, uint32_t* flags, uint32_t* kind) {
    uint32_t f = source->flags;
    uint32_t k = source->kind;
    asm("" : "+r"(f), "+r"(k));
    *flags = f;
    *kind = k;
}

// The bits of a value, with no reference taken.
inline void RValue_CopyBits(RValue* target, const RValue* source) {
    uint32_t flags, kind;
    RValue_LoadHeader(source, &flags, &kind);
    target->v64 = source->v64;
    target->flags = flags;
    target->kind = kind;
}

// Copies into a target treated as uninitialised (nothing it held is released).
inline void RValue_Copy(RValue* target, const RValue* source) {
    uint32_t flags, kind;
    RValue_LoadHeader(source, &flags, &kind);
    target->flags = flags;
    target->kind = kind;
    if (KindIsOwning(kind))
        RValue_CopyOwnedPayload(target, source);
    else
        target->v64 = source->v64;
}

// Releases the target and copies the source into it. The source is copied
// aside first: it may live inside something that releasing the target frees.
inline RValue* RValue_Assign(RValue* target, const RValue* source) {
    if (target == source) return target;
    RValue saved;
    RValue_CopyBits(&saved, source);
    if (KindIsOwning(target->kind)) RValue_FreePayload(target);
    RValue_Copy(target, &saved);
    return target;
}

// Copies into an uninitialised cell, taking the reference as RValue_Copy does.
inline void RValue_CopyInto(RValue* destination, const RValue* source) { RValue_Copy(destination, source); }

inline void RValue_SetUndefined(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNDEFINED;
}

// String makers used by compiled code.
// A new counted string holding a copy of the text (null: a string with no text).
void RValue_InitString(RValue* value, const char* text);
// The same after releasing the value's old contents.
void RValue_SetString(RValue* value, const char* text);
// A string pointing at constant text that is never copied or freed.
void RValue_InitConstString(RValue* value, const char* text);
// Releases the value and makes it share a stored counted string (null: no text).
void RValue_SetFromRefString(RValue* value, RefString* string);

// A compiled function's own copy of its arguments: one block holding count
// pointers followed by count cells; pointer i points at cell i.
struct ArgVector {
    int32_t m_count = 0;
    RValue** m_cells = nullptr;

    // count = max(given, declared); given values are copied with their
    // references taken, the rest are undefined.
    static void Init(ArgVector* vector, int32_t given, int32_t declared, RValue** values);
    // Releases every cell and frees the block.
    static void Free(ArgVector* vector);
};
