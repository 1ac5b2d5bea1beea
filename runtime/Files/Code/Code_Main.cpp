// Values: release, copy and assignment, counted strings, the string makers of
// compiled code, argument vectors and managed texts.
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_StringHash.h"
#include "Instance/Instance_GC.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Support/Support_Digest.h"
#include <cstring>
#include <new>

// Manages what a value owns. Strings are records with an atomic reference count, arrays are
// counted while copy-on-write is on, and objects and arrays are announced to the collector when
// copied. RValue_CopyOwnedPayload takes a share and RValue_FreePayload gives it back, so the calls
// have to pair up. The Init string makers overwrite a value blindly, whereas the Set ones release
// its old content, and ArgVector applies the same copy and release to a whole argument list.
bool g_ArrayCopyOnWrite = true;
int64_t g_CurrentArrayOwner = 0;

namespace {

// Null and "" give different records: null has no text pointer at all, "" has a text of length 0
// with its terminator.
RefString* NewRefString(const char* text) {
    if (!text) return RefString_AllocNoText();
    size_t length = std::strlen(text);
    RefString* string = RefString_Alloc(length);
    std::memcpy(RefString_Text(string), text, length + 1);
    return string;
}

// Takes over the caller's reference and does not release what the value held before.
inline void MakeString(RValue* value, RefString* string) {
    value->pRefString = string;
    value->flags = 0;
    value->kind = KIND_STRING;
}

}  // namespace

namespace {

// A record's block: the record, its text and terminator, then on an 8-byte
// boundary a word caching the text's CRC-32 (bit 32 set once it holds it).
inline size_t CrcWordOffset(size_t length) { return (sizeof(RefString) + length + 1 + 7) & ~static_cast<size_t>(7); }
// Valid only for records made by RefString_Alloc, with the length they were made for. If the
// record takes 16 bytes, a 5-letter text ends at byte 22 and the word sits at byte 24.
inline uint64_t* CrcWord(const RefString* string, size_t length) {
    return reinterpret_cast<uint64_t*>(reinterpret_cast<uintptr_t>(string) + CrcWordOffset(length));
}

}  // namespace

RefString* RefString_Alloc(size_t length) {
    // The text bytes are left unwritten: the caller has to fill in length bytes and the
    // terminator. The count of 1 belongs to the caller.
    auto* string = static_cast<RefString*>(MM_ALLOC(CrcWordOffset(length) + sizeof(uint64_t)));
    string->m_text = reinterpret_cast<char*>(string + 1);
    string->m_refCount = 1;
    string->m_size = static_cast<uint32_t>(length);
    *CrcWord(string, length) = 0;
    return string;
}

uint32_t RefString_TextCrc(const RefString* string) {
    // A text that is null, constant or held in its own block has no cache word behind it, so its
    // CRC is worked out on each call.
    const char* text = string->m_text;
    if (!text || text != reinterpret_cast<const char*>(string + 1) || (string->m_size & REFSTRING_CONST_BIT))
        return CRC32_String(text);
    // Any thread may ask: the word is read and written whole, and two threads
    // filling it at once write the same figure.
    uint64_t* word = CrcWord(string, string->m_size);
    uint64_t cached = __atomic_load_n(word, __ATOMIC_RELAXED);
    // Bit 32 tells a stored CRC of 0 from an empty word. Once it is set the text must not change,
    // or the old CRC would still be returned.
    if (cached >> 32) return static_cast<uint32_t>(cached);
    uint32_t crc = CRC32_String(text);
    __atomic_store_n(word, (uint64_t{1} << 32) | crc, __ATOMIC_RELAXED);
    return crc;
}

RefString* RefString_AllocNoText() {
    // The block ends with the record. There is no room for a CRC word, and the null text keeps
    // RefString_TextCrc from looking for one.
    auto* string = static_cast<RefString*>(MM_ALLOC(sizeof(RefString)));
    string->m_text = nullptr;
    string->m_refCount = 1;
    string->m_size = 0;
    return string;
}

// The count is dropped atomically with no lock: only the thread that takes it
// to zero frees the record, and any thread may drop a reference.
void RefString_Release(RefString* string) {
    if (__atomic_sub_fetch(&string->m_refCount, 1, __ATOMIC_ACQ_REL) != 0) return;
    const char* text = string->m_text;
    // Only a text in its own block is freed separately. An inline text goes with the record, and a
    // constant one belongs to someone else.
    if (text && text != reinterpret_cast<const char*>(string + 1) && !(string->m_size & REFSTRING_CONST_BIT))
        MM_FREE(const_cast<char*>(text));
    string->m_text = nullptr;
    string->m_size = 0;
    MM_FREE(string);
}

void RValue_FreePayload(RValue* value) {
    // The kind is left as it was, and array and pointer words stay in place, so the caller has to
    // overwrite the value before it can be released again.
    switch (value->kind & KIND_MASK) {
    case KIND_STRING:
        if (value->pRefString) {
            RefString_Release(value->pRefString);
            value->pRefString = nullptr;
        }
        break;
    case KIND_ARRAY:
        if (g_ArrayCopyOnWrite && value->pArray) {
            RValueArray* array = value->pArray;
            // Only the count drops; the array is not freed here, even at zero.
            --array->m_refCount;
            if (array->m_owner == 0) array->m_owner = g_CurrentArrayOwner;
        }
        break;
    case KIND_PTR:
        if ((value->flags & RVALUE_FLAG_OWNS_PTR) && value->ptr) delete static_cast<RValueOwnedObject*>(value->ptr);
        break;
    default:
        break;
    }
}

void RValue_CopyOwnedPayload(RValue* target, const RValue* source) {
    // Expects the other words of the value to be copied by the caller and does not release the
    // target's old content.
    switch (source->kind & KIND_MASK) {
    case KIND_STRING: {
        RefString* string = source->pRefString;
        if (string) RefString_AddRef(string);
        target->pRefString = string;
        break;
    }
    case KIND_OBJECT:
        target->pObj = source->pObj;
        if (target->pObj) GC_WriteBarrier(GCContext_Top(), target->pObj);
        break;
    case KIND_ARRAY: {
        RValueArray* array = source->pArray;
        target->pArray = array;
        if (array) {
            if (g_ArrayCopyOnWrite) {
                // Matches the decrement in RValue_FreePayload. Both depend on g_ArrayCopyOnWrite,
                // so switching it while arrays are shared would unbalance the counts.
                ++array->m_refCount;
                if (array->m_owner == 0) array->m_owner = g_CurrentArrayOwner;
            }
            GC_WriteBarrier(GCContext_Top(), array->m_pHolder);
        }
        break;
    }
    default:
        break;
    }
}

void RValue_InitString(RValue* value, const char* text) { MakeString(value, NewRefString(text)); }

void RValue_SetString(RValue* value, const char* text) {
    // The copy is made before the release: the text may be the value's own.
    RefString* string = NewRefString(text);
    RValue_Free(value);
    MakeString(value, string);
}

void RValue_InitConstString(RValue* value, const char* text) {
    auto* string = static_cast<RefString*>(MM_CALLOC(sizeof(RefString)));
    // The text is not copied, so it has to outlive every value that shares this record. The const
    // bit sits inside m_size, which is therefore not a plain length here.
    string->m_text = text;
    string->m_refCount = 1;
    string->m_size = static_cast<uint32_t>(text ? std::strlen(text) : 0) | REFSTRING_CONST_BIT;
    MakeString(value, string);
}

void RValue_SetFromRefString(RValue* value, RefString* string) {
    // The reference is taken before the release: the value may hold this string.
    if (string) RefString_AddRef(string);
    RValue_Free(value);
    MakeString(value, string);
}

void ArgVector::Init(ArgVector* vector, int32_t given, int32_t declared, RValue** values) {
    int32_t count = given > declared ? given : declared;
    if (count < 0) count = 0;
    // One block holds count pointers followed by count cells. With 2 given and 3 declared there
    // are 3 cells, and the third is undefined.
    auto** pointers = static_cast<RValue**>(MM_ALLOC(static_cast<size_t>(count) * (sizeof(RValue*) + sizeof(RValue))));
    RValue* cells = reinterpret_cast<RValue*>(pointers + count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* cell = new (&cells[i]) RValue;
        if (i < given) {
            *cell = *values[i];
            // The assignment above copied only the words; a string or array still needs its own
            // reference, which Free drops later.
            if (KindIsOwning(cell->kind)) RValue_CopyOwnedPayload(cell, values[i]);
        } else {
            RValue_SetUndefined(cell);
        }
        pointers[i] = cell;
    }
    vector->m_count = count;
    vector->m_cells = pointers;
}

void ArgVector::Free(ArgVector* vector) {
    for (int32_t i = 0; i < vector->m_count; ++i) {
        RValue* cell = vector->m_cells[i];
        if (KindIsOwning(cell->kind)) RValue_FreePayload(cell);
        RValue_SetUndefined(cell);
    }
    // The cells lie in the same block as the pointers, so this one call frees both.
    MM_FREE(vector->m_cells);
    vector->m_cells = nullptr;
    vector->m_count = 0;
}

size_t StrNLen(const char* bytes, size_t max) {
    // Reads at most max bytes, so the text may lack a terminator; max 0 gives 0.
    const void* zero = std::memchr(bytes, 0, max);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : max;
}

char* VM_StrDup(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MM_ALLOC(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* VM_StrCat(const char* a, const char* b) {
    if (!a) return VM_StrDup(b);
    if (!b) return VM_StrDup(a);
    size_t lengthA = std::strlen(a), lengthB = std::strlen(b);
    auto* text = static_cast<char*>(MM_ALLOC(lengthA + lengthB + 1));
    std::memcpy(text, a, lengthA);
    // lengthB + 1 brings b's terminator along.
    std::memcpy(text + lengthA, b, lengthB + 1);
    return text;
}

void VM_Free(void* text) { MM_FREE(text); }

// A static array and not a memory-manager block, so it must not be passed to VM_Free.
const char VM_EmptyText[1] = "";
