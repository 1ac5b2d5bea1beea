// Scratch strings and text building: the scratch arena, growable texts, the
// text form of values and the cycle guard of text and JSON conversions.
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Function.h"
#include "Instance/ScriptObject.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_Object.h"
#include "Base/VM_ExecError.h"
#include "Variable/Variable_BuiltIn.h"
#include "Base/Debug_Console.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

// Builds the text of values in buffers that grow as they are written: RValue_AppendText picks the
// form by kind, calls itself for array elements, and runs a struct's own toString. Two pieces of
// shared state steer that recursion: a nesting count that decides whether strings are quoted, and
// a set of the containers now being printed, which stops cycles. Scratch memory comes from a
// separate arena with its own lock and lives until Nursery_Reset. This counter is above zero while
// a text conversion runs and drops as each one ends.
int32_t g_ConversionNesting = 0;

// ---------------------------------------------------------------------------
// Scratch arena

namespace {

// Blocks and allocations are kept on 16-byte boundaries so that values can be
// stored in scratch memory; an overflow block's link sits in a 16-byte header.
constexpr size_t kNurseryAlign = 16;
// Equal to the alignment, so the memory after the header is itself on a 16-byte boundary.
constexpr size_t kOverflowHeader = 16;

// A bump allocator's state: cursor and remaining describe the free tail of the block in use,
// either the main block or the newest overflow block. targetSize is the size the main block is to
// have after the next reset, while mainCapacity is the size it has now.
struct Nursery {
    char* mainBlock = nullptr;
    int32_t mainCapacity = 0;
    int32_t targetSize = 0;
    char* cursor = nullptr;
    int32_t remaining = 0;
    char* lastAllocation = nullptr;
    int32_t lastTaken = 0;
    char* overflow = nullptr;
};
Nursery g_Nursery;

// Made on first use; the initialisation of a local static runs once even when several threads
// arrive together. The mutex is never destroyed, so it can be used until the process ends.
Mutex* NurseryLock() {
    static Mutex* lock = [] {
        auto* mutex = static_cast<Mutex*>(MemoryManager::New(sizeof(Mutex)));
        Mutex::Init(mutex, "NurseryMutex");
        return mutex;
    }();
    return lock;
}

// Rounds up to a multiple of 16: 100 gives 112, and 112 stays 112. The mask works only because the
// alignment is a power of two.
inline size_t AlignUp(size_t size) { return (size + kNurseryAlign - 1) & ~(kNurseryAlign - 1); }

}  // namespace

// Hands out the next bytes of the current block. When they do not fit, a new block is chained
// instead of resizing the old one, so pointers given out earlier stay valid; the old block's
// unused tail is left until the reset.
void* Nursery_Alloc(size_t size) {
    MutexLock lock(NurseryLock());
    Nursery& n = g_Nursery;
    size_t taken = AlignUp(size);
    if (static_cast<size_t>(n.remaining) < taken) {
        // Grows by half, or to one and a half times the request if that is larger. Starting from
        // nothing, a request of 100 takes 112, so usable becomes 168, rounded to 176, of which 64
        // remain. A second such request does not fit and gets a block of 272.
        size_t usable = static_cast<size_t>(n.targetSize) * 3 / 2;
        if (usable < taken) usable = taken * 3 / 2;
        usable = AlignUp(usable);
        auto* block = static_cast<char*>(
            MemoryManager::AllocAligned(usable + kOverflowHeader, kNurseryAlign, __FILE__, __LINE__));
        std::memset(block, 0, usable + kOverflowHeader);
        *reinterpret_cast<char**>(block) = n.overflow;
        n.overflow = block;
        // Recording the grown size here makes the next Nursery_Reset allocate a main block that
        // large, so a similar load then fits without overflow.
        n.targetSize = static_cast<int32_t>(usable);
        n.cursor = block + kOverflowHeader;
        n.remaining = static_cast<int32_t>(usable);
    }
    char* result = n.cursor;
    n.lastAllocation = result;
    n.lastTaken = static_cast<int32_t>(taken);
    n.cursor += taken;
    n.remaining -= static_cast<int32_t>(taken);
    return result;
}

// Only the newest allocation can be handed back, by moving the cursor to its start. Any other
// pointer, null included, is ignored and its memory waits for the reset.
void Nursery_Release(void* block) {
    MutexLock lock(NurseryLock());
    Nursery& n = g_Nursery;
    if (!block || block != n.lastAllocation) return;
    n.cursor = n.lastAllocation;
    n.remaining += n.lastTaken;
    // Forgetting the allocation makes a second release of the same pointer harmless, since
    // remaining would otherwise be raised twice.
    n.lastAllocation = nullptr;
}

// Ends the life of every scratch pointer at once; no caller may hold one across this call.
void Nursery_Reset() {
    MutexLock lock(NurseryLock());
    Nursery& n = g_Nursery;
    while (n.overflow) {
        // The link lies inside the block, so it has to be read before the block is freed.
        char* next = *reinterpret_cast<char**>(n.overflow);
        MM_FREE(n.overflow);
        n.overflow = next;
    }
    // The sizes differ only if Nursery_Alloc had to overflow since the last reset; otherwise the
    // main block is simply reused.
    if (n.targetSize != n.mainCapacity) {
        // The contents need not survive, so the block is replaced rather than
        // resized: that keeps its 16-byte alignment.
        MM_FREE(n.mainBlock);
        n.mainBlock = n.targetSize > 0 ? static_cast<char*>(MemoryManager::AllocAligned(
                                             static_cast<size_t>(n.targetSize), kNurseryAlign, __FILE__, __LINE__))
                                       : nullptr;
        n.mainCapacity = n.targetSize;
    }
    n.cursor = n.mainBlock;
    n.remaining = n.targetSize;
    // Without this, a late Nursery_Release of an old pointer could move the cursor back into a
    // freed block.
    n.lastAllocation = nullptr;
    n.lastTaken = 0;
}

// ---------------------------------------------------------------------------
// Growable texts

char* StringBuilder_Reserve(StringBuilder* builder, int32_t n) {
    // Returns the write position after making room; m_length is left for the caller to advance. An
    // empty builder has capacity 0, so the free count is -1 and the first call allocates. The
    // pointer is good only until the next reserve, which may move the text.
    if (builder->m_capacity - builder->m_length - 1 < n) {
        int32_t capacity = (builder->m_capacity ? builder->m_capacity : n) * 3 / 2;
        // Covers the case where half as much again is not enough: at capacity 31 and length 20, a
        // request for 21 gives 46 by growth but 61 by need, and 61 is taken.
        int32_t wanted = (n + builder->m_length) * 3 / 2;
        if (capacity < wanted) capacity = wanted;
        auto* text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(capacity)));
        if (builder->m_text) {
            std::memcpy(text, builder->m_text, static_cast<size_t>(builder->m_capacity));
            MM_FREE(builder->m_text);
        }
        builder->m_text = text;
        builder->m_capacity = capacity;
    }
    return builder->m_text + builder->m_length;
}

void StringBuilder_AppendValue(StringBuilder* builder, const RValue* value) {
    // Growth replaces base, so the destructor frees whichever block is current at the end. The
    // members initialise in declaration order, and cursor needs base to be set first.
    struct Scratch {
        int32_t capacity = 256;
        char* base = static_cast<char*>(MM_ALLOC(256));
        char* cursor = base;
        ~Scratch() { MM_FREE(base); }
    } scratch;
    *scratch.cursor = '\0';
    RValue_AppendText(&scratch.cursor, &scratch.base, &scratch.capacity, value);
    auto length = static_cast<int32_t>(scratch.cursor - scratch.base);
    // The extra byte holds the terminator. It is not counted in m_length, so the next append
    // writes over it.
    char* end = StringBuilder_Reserve(builder, length + 1);
    std::memcpy(end, scratch.base, static_cast<size_t>(length) + 1);
    builder->m_length += length;
}

// Leaves the builder empty and ready for use again.
void StringBuilder_Free(StringBuilder* builder) {
    MM_FREE(builder->m_text);
    builder->m_text = nullptr;
    builder->m_capacity = 0;
    builder->m_length = 0;
}

namespace {

// Makes room for `length` more bytes and a terminator at the cursor.
void TextBuffer_Grow(char** cursor, char** base, int32_t* capacity, size_t length) {
    // The cursor is kept as an offset because reallocation may move the block, which would leave
    // the old pointer dangling. With 250 bytes used of 256, adding 10 needs 261 with the
    // terminator, so the capacity doubles to 512.
    auto used = static_cast<size_t>(*cursor - *base);
    size_t needed = used + length;
    if (needed + 1 <= static_cast<size_t>(*capacity)) return;
    size_t grown = std::max(static_cast<size_t>(*capacity) * 2, needed + 1);
    *base = static_cast<char*>(MM_REALLOC(*base, grown));
    *cursor = *base + used;
    *capacity = static_cast<int32_t>(grown);
}

}  // namespace

void TextBuffer_Append(char** cursor, char** base, int32_t* capacity, const char* text) {
    size_t length = std::strlen(text);
    TextBuffer_Grow(cursor, base, capacity, length);
    // The terminator is copied too, but the cursor stops on it: the buffer is a valid text after
    // each append, and the next one continues in the right place.
    std::memcpy(*cursor, text, length + 1);
    *cursor += length;
}

// ---------------------------------------------------------------------------
// Text form of values

namespace {

// Arrays and structs being printed right now; strings inside them are quoted.
int32_t g_TextNesting = 0;

// A destructor lowers the count on each way out of the conversion, early returns included.
struct ConversionScope {
    ConversionScope() { ++g_ConversionNesting; }
    ~ConversionScope() { --g_ConversionNesting; }
};

// Adds the quotes only; quotes inside the text are not escaped.
void AppendQuoted(char** cursor, char** base, int32_t* capacity, const char* text) {
    TextBuffer_Append(cursor, base, capacity, "\"");
    TextBuffer_Append(cursor, base, capacity, text);
    TextBuffer_Append(cursor, base, capacity, "\"");
}

void AppendNumber(char** cursor, char** base, int32_t* capacity, double number) {
    if (std::isnan(number)) {
        TextBuffer_Append(cursor, base, capacity, "NaN");
    } else if (std::isinf(number)) {
        TextBuffer_Append(cursor, base, capacity, number > 0 ? "inf" : "-inf");
    } else if (static_cast<double>(Real_TruncateToInt64(number)) == number) {
        // Whole numbers through the saturating conversion: 2^63 prints the
        // largest integer, the one that converts back to it.
        char text[256];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Real_TruncateToInt64(number)));
        TextBuffer_Append(cursor, base, capacity, text);
    } else {
        // The largest double has 309 digits before the point, so with a sign and decimals it would
        // not fit in 256 bytes.
        char text[512];
        std::snprintf(text, sizeof text, "%.2f", number);
        TextBuffer_Append(cursor, base, capacity, text);
    }
}

// A struct prints what its callable "toString" member (read as a variable
// read reads it: along the prototype chain, through a property's getter)
// returns when that is a string, one nesting level deeper and guarded by the
// visited set.
void AppendStruct(char** cursor, char** base, int32_t* capacity, CObjectBase* object) {
    if (VisitedSet_Contains(object)) {
        AppendQuoted(cursor, base, capacity, "Warning: recursive struct found");
        return;
    }
    int32_t slot = Variable_FindSlot(nullptr, "toString");
    // A struct without a usable toString adds no text at all, here and after the callable test
    // below.
    if (slot < 0) return;
    // Holds the method read from the struct and releases it on every return, so it also stays
    // available throughout the call.
    struct Owned {
        RValue value;
        Owned() {
            value.v64 = 0;
            value.flags = 0;
            value.kind = KIND_UNSET;
        }
        ~Owned() { RValue_Free(&value); }
    } member;
    if (!Variable_GetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &member.value, false, false) ||
        !JS_IsCallable(&member.value))
        return;
    const RValue& function = member.value;
    // Marks the struct as being printed for the length of the call, so a toString that converts
    // its own struct gets the warning instead of recursing without end.
    struct Printing {
        CObjectBase* object;
        explicit Printing(CObjectBase* o) : object(o) {
            VisitedSet_Add(object);
            ++g_TextNesting;
        }
        ~Printing() {
            --g_TextNesting;
            VisitedSet_Remove(object);
        }
    };
    RValue result;
    RValue_SetUndefined(&result);
    {
        Printing printing(object);
        JS_CallFunctionValue(reinterpret_cast<CInstance*>(object), &result, &function, 0, nullptr);
    }
    // The text goes in unquoted even inside an array, because it stands for the struct and not for
    // a string element. A result of another kind is dropped.
    if (KindOf(result) == KIND_STRING && result.pRefString && result.pRefString->m_text)
        TextBuffer_Append(cursor, base, capacity, result.pRefString->m_text);
    RValue_Free(&result);
}

}  // namespace

// Appends at the cursor and may replace the buffer, so callers must go on with the updated cursor,
// base and capacity and keep no older pointer into it.
void RValue_AppendText(char** cursor, char** base, int32_t* capacity, const RValue* value) {
    ConversionScope scope;
    char text[256];
    switch (value->kind & KIND_MASK) {
    case KIND_NUMBER:
        AppendNumber(cursor, base, capacity, value->val);
        break;
    case KIND_STRING: {
        const RefString* string = value->pRefString;
        if (!string || !string->m_text) {
            // A string without text adds nothing.
        } else if (g_TextNesting > 0) {
            AppendQuoted(cursor, base, capacity, string->m_text);
        } else {
            TextBuffer_Append(cursor, base, capacity, string->m_text);
        }
        break;
    }
    case KIND_ARRAY: {
        // "[ ", the elements one nesting level deeper separated by ",", then
        // " ]"; an array already being printed prints a warning instead.
        const RValueArray* array = value->pArray;
        // The set holds only containers still open, so an array that appears twice side by side
        // prints in full both times; only one inside itself gives the warning.
        if (array && VisitedSet_Contains(array)) {
            AppendQuoted(cursor, base, capacity, "Warning: recursive array found");
            break;
        }
        TextBuffer_Append(cursor, base, capacity, "[ ");
        if (array) {
            VisitedSet_Add(array);
            ++g_TextNesting;
            // Undoes the mark and the nesting level when the block ends, before the closing
            // bracket is added.
            struct Leave {
                const RValueArray* array;
                ~Leave() {
                    --g_TextNesting;
                    VisitedSet_Remove(array);
                }
            } leave{array};
            // Length and element storage are read afresh on each turn rather than kept from the
            // start. With no elements, the two brackets leave "[  ]" with two spaces.
            for (int32_t i = 0; i < array->m_length; ++i) {
                if (i > 0) TextBuffer_Append(cursor, base, capacity, ",");
                RValue element;
                RValue_SetUndefined(&element);
                // Goes through the getter function instead of using the slot directly, so what is
                // printed is the value a read gives; the local copy is released on each turn.
                RValue_ArrayGet(&element, &array->m_pArray[i], nullptr, ARRAY_INDEX_WHOLE, false, false);
                struct Release {
                    RValue* value;
                    ~Release() { RValue_Free(value); }
                } release{&element};
                RValue_AppendText(cursor, base, capacity, &element);
            }
        }
        TextBuffer_Append(cursor, base, capacity, " ]");
        break;
    }
    case KIND_PTR:
        if (value->ptr) {
            std::snprintf(text, sizeof text, "%p", value->ptr);
            TextBuffer_Append(cursor, base, capacity, text);
        } else {
            TextBuffer_Append(cursor, base, capacity, "null");
        }
        break;
    case KIND_UNDEFINED:
        TextBuffer_Append(cursor, base, capacity, "undefined");
        break;
    case KIND_OBJECT:
        if (!value->pObj) {
            TextBuffer_Append(cursor, base, capacity, "null");
            break;
        }
        AppendStruct(cursor, base, capacity, value->pObj);
        break;
    case KIND_INT32:
        std::snprintf(text, sizeof text, "%d", value->v32);
        TextBuffer_Append(cursor, base, capacity, text);
        break;
    case KIND_INT64:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value->v64));
        TextBuffer_Append(cursor, base, capacity, text);
        break;
    case KIND_BOOL:
        TextBuffer_Append(cursor, base, capacity, value->val != 0.0 ? "1" : "0");
        break;
    case KIND_REF:
        // The payload packs two numbers: the upper 32 bits are the type, the lower 32 the index. A
        // payload of 2 * 2^32 + 5 prints the name of type 2 followed by 5.
        std::snprintf(text, sizeof text, "ref %s %d", RefType_GetName(static_cast<int32_t>(value->v64 >> 32)),
                      static_cast<int32_t>(value->v64));
        TextBuffer_Append(cursor, base, capacity, text);
        break;
    case KIND_UNSET:
        RuntimeError_Printf("STRING argument is unset");
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Cycle guard

namespace {

// Kept sorted by address so that lookup is a binary search; the first g_VisitedCount entries are
// valid.
const void** g_Visited = nullptr;
int32_t g_VisitedCount = 0;
int32_t g_VisitedCapacity = 0;

inline const void** VisitedEnd() { return g_Visited + g_VisitedCount; }
// std::less orders unrelated pointers consistently, which the plain < operator does not promise.
constexpr std::less<const void*> kAddressOrder{};

}  // namespace

void VisitedSet_Add(const void* pointer) {
    if (g_VisitedCount == g_VisitedCapacity) {
        // Capacities run 10, 15, 22, 33. Starting at 10 matters, since half as much again of 0 or
        // 1 would not grow.
        int32_t capacity = g_VisitedCapacity < 10 ? 10 : g_VisitedCapacity * 3 / 2;
        g_Visited = static_cast<const void**>(MM_REALLOC(g_Visited, static_cast<size_t>(capacity) * sizeof(void*)));
        g_VisitedCapacity = capacity;
    }
    // Duplicates are allowed: a pointer added twice is stored twice and needs two removals.
    const void** at = std::upper_bound(g_Visited, VisitedEnd(), pointer, kAddressOrder);
    std::memmove(at + 1, at, static_cast<size_t>(VisitedEnd() - at) * sizeof(void*));
    *at = pointer;
    // Raised last, because VisitedEnd reads the count and the shift above must move only the old
    // entries.
    ++g_VisitedCount;
}

void VisitedSet_Remove(const void* pointer) {
    const void** at = std::lower_bound(g_Visited, VisitedEnd(), pointer, kAddressOrder);
    // Adds and removes are meant to pair up; an unmatched removal is logged and leaves the set as
    // it was.
    if (at == VisitedEnd() || *at != pointer) {
        LogConsole.Output("This should not happen\n");
        return;
    }
    std::memmove(at, at + 1, static_cast<size_t>(VisitedEnd() - at - 1) * sizeof(void*));
    --g_VisitedCount;
}

bool VisitedSet_Contains(const void* pointer) {
    return g_VisitedCount > 0 && std::binary_search(g_Visited, VisitedEnd(), pointer, kAddressOrder);
}
