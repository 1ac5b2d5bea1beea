// The buffer table and the buffer built-ins.
//
// Sections: the table; engine entry points; built-ins on one buffer;
// copies; queries; transforms; registration.
#include "Buffer/Buffer_Manager.h"

#include "Buffer/Buffer_ManagerBuiltins.h"
#include "Buffer/IBuffer.h"
#include "Buffer/IBufferInternal.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "JobManager.h"
#include "MemoryManager.h"

#include <cmath>
#include <cstring>

// Keeps byte buffers in one growable table of pointers and gives scripts their built-ins over it.
// Outside the table a buffer is known by its slot index: ReserveSlot claims a slot with a
// placeholder, the buffer is built, and its pointer then replaces the placeholder. Script calls
// enter through the F_ functions, which turn an argument into an index, fetch the buffer with
// Buffer_Get and hand the work to the IBuffer methods. Buffer_InitFunctions must run before
// scripts can reach the built-ins, and Buffer_FreeAll empties the table at shutdown.
int32_t Buffer_TableSize = 0;
Mutex* g_pBufferMutex = nullptr;

namespace {

// ---- the table

struct BufferTable {
    IBuffer** slots = nullptr;  // null for a free slot
    Mutex* allocLock = nullptr;  // "Buffer_Alloc"
};
BufferTable g_BufferTable;

// Marks a slot reserved while its buffer is being built.
IBuffer* const kPlaceholder = reinterpret_cast<IBuffer*>(uintptr_t{1});

// Made on first use, so code that reaches the table before Buffer_InitFunctions still finds a
// lock. Buffer_InitFunctions calls this early, so by the time the built-ins are registered the
// lock exists.
Mutex* AllocLock() {
    if (g_BufferTable.allocLock == nullptr) g_BufferTable.allocLock = new Mutex("Buffer_Alloc");
    return g_BufferTable.allocLock;
}

// The first free slot, the table grown when there is none (32 slots at
// first, then twice the length); the slot holds the placeholder.
int32_t ReserveSlot() {
    // Search and claim happen under one lock: two callers that both saw the same null slot would
    // otherwise be given the same index.
    MutexLock lock(AllocLock());
    for (int32_t i = 0; i < Buffer_TableSize; ++i) {
        if (g_BufferTable.slots[i] == nullptr) {
            // The placeholder makes the slot count as taken once the lock is released, while the
            // caller is still building the buffer. Buffer_Get reports such a slot as empty.
            g_BufferTable.slots[i] = kPlaceholder;
            return i;
        }
    }
    const int32_t old = Buffer_TableSize;
    // A full table of 32 grows to 64, slots 32 to 63 are cleared, and slot 32 is the one handed
    // out. Existing indices keep their meaning because slots are extended and never shuffled.
    const int32_t grown = old == 0 ? 32 : old * 2;
    auto* slots = static_cast<IBuffer**>(
        MemoryManager::Realloc(g_BufferTable.slots, sizeof(IBuffer*) * static_cast<size_t>(grown), __FILE__, __LINE__));
    // Realloc leaves the added part undefined, and a null pointer is what marks a slot free, so
    // the new slots are cleared before the longer length is stored.
    for (int32_t i = old; i < grown; ++i) slots[i] = nullptr;
    g_BufferTable.slots = slots;
    Buffer_TableSize = grown;
    slots[old] = kPlaceholder;
    return old;
}

// Gives back a reserved slot that got no buffer. It deletes nothing, so a slot that holds a real
// buffer must not be released this way.
void FreeSlot(int32_t index) {
    MutexLock lock(AllocLock());
    g_BufferTable.slots[index] = nullptr;
}

// Only the fast type has a class of its own; the other types share CBuffer, which is told its type
// and acts on it.
IBuffer* NewBuffer(int32_t size, int32_t type, int32_t alignment) {
    if (type == BUFFER_FAST) return new CFastBuffer(size, type, alignment);
    return new CBuffer(size, type, alignment);
}

}  // namespace

// ---- engine entry points

IBuffer* Buffer_Get(int32_t index) {
    // Both ends are checked, so an index from a script or an old request can be passed in
    // unfiltered. Code that keeps an index should look the buffer up again each time, since a
    // freed slot can later hold a different buffer.
    if (index < 0 || index >= Buffer_TableSize) return nullptr;
    IBuffer* buffer = g_BufferTable.slots[index];
    // The placeholder is the address 1, not an object. Handing it out would make the caller
    // dereference it.
    return buffer == kPlaceholder ? nullptr : buffer;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment) {
    const int32_t index = ReserveSlot();
    if (type < BUFFER_FIXED || type > BUFFER_VBUFFER) {
        FreeSlot(index);
        RuntimeError_Printf(
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
        return index;
    }
    // The buffer is constructed outside the lock; the placeholder is what keeps the slot reserved
    // meanwhile.
    g_BufferTable.slots[index] = NewBuffer(size, type, alignment);
    return index;
}

// The type is taken as given, with no range check as in Buffer_Create, so callers must pass a
// valid one. NewFromBlock does so by reusing the type of an existing buffer.
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns, int32_t type, int32_t alignment) {
    const int32_t index = ReserveSlot();
    IBuffer* buffer;
    // A fast buffer has its own storage, so the bytes are copied in and the owns flag plays no
    // part: the caller still has to free the memory. In the other branch the flag goes to the
    // buffer along with the pointer.
    if (type == BUFFER_FAST) {
        buffer = new CFastBuffer(size, type, alignment);
        buffer->WriteArray(BUFFER_U8, static_cast<const uint8_t*>(memory), size);
    } else {
        buffer = new CBuffer();
        buffer->InitFromMemory(memory, size, type, alignment, owns);
    }
    // The given bytes count as written content. Without this a deferred save, which clips its
    // range to the used size, could treat the buffer as partly or wholly empty.
    buffer->m_UsedSize = buffer->m_Size;
    g_BufferTable.slots[index] = buffer;
    return index;
}

// From here the table owns the buffer: Buffer_Delete, F_BufferDelete and Buffer_FreeAll delete it
// through its slot, so the caller must not.
int32_t Buffer_Adopt(IBuffer* buffer) {
    const int32_t index = ReserveSlot();
    g_BufferTable.slots[index] = buffer;
    return index;
}

void Buffer_Delete(int32_t index) {
    if (index < 0 || index >= Buffer_TableSize) return;
    // Held over the lookup, the delete and the clearing of the slot, so ReserveSlot can't hand out
    // the index halfway through.
    MutexLock lock(AllocLock());
    IBuffer* buffer = g_BufferTable.slots[index];
    if (buffer != nullptr && buffer != kPlaceholder) delete buffer;
    g_BufferTable.slots[index] = nullptr;
}

int32_t Buffer_WriteBytes(int32_t index, const uint8_t* bytes, int32_t count) {
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        RuntimeError_Printf("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteArray(BUFFER_U8, bytes, count);
}

int32_t Buffer_WriteValue(int32_t index, int32_t dataType, RValue* value) {
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        RuntimeError_Printf("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(dataType, value);
}

// Counts through Buffer_Get, so reserved slots are left out. With buffers in slots 0 and 5 of a
// 32-slot table the answer is 2, highest is 5 and length is 32. Either pointer may be null when
// the caller doesn't want that number.
int32_t Buffer_CountActive(int32_t* highest, int32_t* length) {
    int32_t count = 0, top = -1;
    for (int32_t i = 0; i < Buffer_TableSize; ++i) {
        if (Buffer_Get(i) != nullptr) {
            ++count;
            top = i;
        }
    }
    if (highest != nullptr) *highest = top;
    if (length != nullptr) *length = Buffer_TableSize;
    return count;
}

void Buffer_MakeReference(RValue* out, int32_t index) {
    // The old content of the value is released before it is overwritten, so out must already be a
    // valid RValue and not raw memory.
    RValue_Free(out);
    // The reference carries the type and the index, not a pointer. It therefore doesn't keep the
    // buffer alive, and has to be resolved through the table on each use.
    out->v64 = RefType_Encode(REFTYPE_BUFFER, static_cast<uint32_t>(index));
    out->flags = 0;
    out->kind = KIND_REF;
}

// Deletes buffers whatever their reference count. A load request still pending afterwards finds
// its index outside the table: it copies nothing, and AsyncDone logs the index instead of touching
// a count.
void Buffer_FreeAll() {
    {
        MutexLock lock(AllocLock());
        for (int32_t i = 0; i < Buffer_TableSize; ++i) {
            IBuffer* buffer = g_BufferTable.slots[i];
            if (buffer != nullptr && buffer != kPlaceholder) delete buffer;
            g_BufferTable.slots[i] = nullptr;
        }
        MemoryManager::Free(g_BufferTable.slots);
        g_BufferTable.slots = nullptr;
        // A zero length with a null array is the starting state, so lookups answer null and a
        // later ReserveSlot would begin again with 32 slots.
        Buffer_TableSize = 0;
    }
    // Called after the inner block has released the table lock; dropping the group needs only its
    // own lists.
    Buffer_ResetAsyncGroup();
}

// ---- built-ins on one buffer

namespace buffer_args {

// Passes the current table length as the bound, read at each call because the table can grow
// between calls. The slot may still be free, which Live or Buffer_Get has to find out.
int32_t Index(int argc, RValue* args, int index) {
    return QBGetRef(argc, args, index, REFTYPE_BUFFER, Buffer_TableSize, nullptr, 0, 0);
}

IBuffer* Live(int argc, RValue* args, int index, int32_t* resolved) {
    const int32_t i = Index(argc, args, index);
    // The index is handed back even when no buffer is found, so a caller can use it in its own
    // message.
    if (resolved != nullptr) *resolved = i;
    IBuffer* buffer = Buffer_Get(i);
    if (buffer == nullptr) RuntimeError_Printf("Illegal Buffer Index %d", i);
    return buffer;
}

}  // namespace buffer_args

using buffer_args::Live;

namespace {

const RValue* ValueArg(int argc, RValue* args, int index) {
    // One shared undefined value stands in for an argument the script left out, so args is never
    // read past argc. Since it is shared between calls, nothing may write to it.
    static const RValue kUndefined = [] {
        RValue value{};
        value.kind = KIND_UNDEFINED;
        return value;
    }();
    return index < argc ? &args[index] : &kUndefined;
}

// A value argument the typed writes may read (never changed by them).
RValue* MutableValueArg(int argc, RValue* args, int index) { return const_cast<RValue*>(ValueArg(argc, args, index)); }

}  // namespace

void F_BufferCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The failure answer is set first, so each early return below leaves -1 and only the last line
    // replaces it with a reference.
    Result_SetReal(result, -1);
    const int32_t size = QBGetInt32(argc, args, 0);
    const int32_t type = QBGetInt32(argc, args, 1);
    const int32_t alignment = QBGetInt32(argc, args, 2);
    // Size 0 is accepted and gives an empty buffer; for that reason code that takes offsets modulo
    // the size has to test for 0, as Buffer_CopyStride does.
    if (size < 0) {
        RuntimeError_Printf("buffer_create: Illegal size %d", size);
        return;
    }
    // Both limits are allowed: 1 and 1024 pass, 0 and 1025 are refused before a slot is reserved.
    if (alignment < 1 || alignment > 1024) {
        RuntimeError_Printf("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    Buffer_MakeReference(&result, Buffer_Create(size, type, alignment));
}

void F_BufferDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = buffer_args::Index(argc, args, 0);
    // Taken before the lookup so that finding the buffer, testing its count, deleting it and
    // clearing the slot are one step with respect to ReserveSlot.
    MutexLock lock(AllocLock());
    IBuffer* buffer = Buffer_Get(index);
    // An index inside the table with no buffer behind it returns without an error, so deleting
    // twice is quiet.
    if (buffer == nullptr) return;
    // The count is above zero while something relies on the buffer, for instance from
    // Buffer_LoadAsync until AsyncDone. Deleting then would leave the load without its target.
    // Buffer_Delete skips this test.
    if (buffer->m_RefCount >= 1) {
        RuntimeError_Printf("Cannot delete buffer, it's in use by %d others", buffer->m_RefCount);
        return;
    }
    delete buffer;
    g_BufferTable.slots[index] = nullptr;
}

void F_BufferWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t type = QBGetInt32(argc, args, 1);
    // A missing third argument is written as undefined, and the value Write returns becomes the
    // script's result.
    Result_SetReal(result, buffer->Write(type, MutableValueArg(argc, args, 2)));
}

void F_BufferRead(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t type = QBGetInt32(argc, args, 1);
    // All three tests are needed. The return value shows that the read failed, the kind shows that
    // val really holds a number, and only then can it be compared with the marker. A stored number
    // that happens to equal the marker is passed on when Read returns 0.
    if (buffer->Read(type, &result) != 0 && KindOf(result) == KIND_NUMBER && result.val == BUFFER_READ_OUTSIDE) {
        // Replaced before the error is raised, so the script can't see the marker as if it were
        // data.
        Result_SetReal(result, 0);
        RuntimeError_Printf("Attempting to read from outside the buffer, returning 0");
    }
}

void F_BufferPoke(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t offset = QBGetInt32(argc, args, 1);
    const int32_t type = QBGetInt32(argc, args, 2);
    // The script gives offset, type and value in that order, and the offset comes from the
    // argument, not from the buffer's position as in F_BufferWrite.
    buffer->Poke(offset, type, MutableValueArg(argc, args, 3));
}

void F_BufferPeek(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t offset = QBGetInt32(argc, args, 1);
    const int32_t type = QBGetInt32(argc, args, 2);
    buffer->Peek(offset, type, &result);
}

void F_BufferSeek(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t base = QBGetInt32(argc, args, 1);
    const int32_t offset = QBGetInt32(argc, args, 2);
    // The second argument names what the offset is counted from. The script gets whatever Seek
    // returns, or -1 when there is no buffer.
    Result_SetReal(result, buffer->Seek(base, offset));
}

void F_BufferFill(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t offset = QBGetInt32(argc, args, 1);
    const int32_t type = QBGetInt32(argc, args, 2);
    // The size is the script's fifth argument, after the value, while Fill wants it second. Keep
    // the two orders apart when changing this call.
    const int32_t size = QBGetInt32(argc, args, 4);
    buffer->Fill(offset, size, type, MutableValueArg(argc, args, 3), -1, true);
}

void F_BufferGetSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Stays -1 when Live raises an error. F_BufferGetType also answers -1 for a missing buffer,
    // but raises nothing.
    Result_SetReal(result, -1);
    if (IBuffer* buffer = Live(argc, args, 0, nullptr)) Result_SetReal(result, buffer->m_Size);
}

void F_BufferTell(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (IBuffer* buffer = Live(argc, args, 0, nullptr)) Result_SetReal(result, buffer->m_Position);
}

void F_BufferResize(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t size = QBGetInt32(argc, args, 1);
    // Sounds made from the buffer read its bytes in place: they must not move.
    if (buffer->m_RefCount >= 1) {
        RuntimeError_Printf("Cannot resize buffer, it's in use by %d others", buffer->m_RefCount);
        return;
    }
    // A negative size fails and leaves the buffer as it was.
    if (!buffer->Resize(size)) RuntimeError_Printf("buffer_resize: Illegal size %d", size);
}

void F_BufferSetUsedSize(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const int32_t size = QBGetInt32(argc, args, 1);
    // Refused here, before NoteUsed sees it. The used size matters later because Buffer_SaveAsync
    // clips its range to it.
    if (size < 0) {
        RuntimeError_Printf("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    buffer->NoteUsed(size);
}

void F_BufferGetAddress(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The result may hold a value that needs releasing. It is then made a null pointer first, so a
    // failed lookup still leaves a well-formed result.
    RValue_Free(&result);
    result.ptr = nullptr;
    result.flags = 0;
    result.kind = KIND_PTR;
    // This is the buffer's own storage and not a copy. The address is good only until the buffer
    // is resized or deleted, and taking it doesn't raise the reference count.
    if (IBuffer* buffer = Live(argc, args, 0, nullptr)) result.ptr = buffer->m_pData;
}

// ---- copies

void F_BufferCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    const int32_t source = buffer_args::Index(argc, args, 0);
    const int32_t destination = buffer_args::Index(argc, args, 3);
    // Compared by index before either lookup, so naming the same empty slot twice gives this
    // message and not the one about an illegal index.
    if (source == destination) {
        RuntimeError_Printf("Source and Destination buffers can't be the same");
        return;
    }
    IBuffer* from = Buffer_Get(source);
    if (from == nullptr) {
        RuntimeError_Printf("Illegal Source Buffer Index %d", source);
        return;
    }
    IBuffer* to = Buffer_Get(destination);
    if (to == nullptr) {
        RuntimeError_Printf("Illegal Destination Buffer Index %d", destination);
        return;
    }
    // The destination is the script's fourth argument, between the size and the destination
    // offset, and CopyTo takes its arguments in the same order.
    from->CopyTo(QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), to, QBGetInt32(argc, args, 4));
}

void Buffer_CopyStride(int32_t sourceIndex, int32_t sourceOffset, int32_t size, int32_t sourceStride, int32_t count,
                       int32_t destinationIndex, int32_t destinationOffset, int32_t destinationStride) {
    // The checks run in a fixed order: source, size, count, destination, same buffer. With several
    // bad arguments the first in that order decides the message.
    IBuffer* source = Buffer_Get(sourceIndex);
    if (source == nullptr) {
        RuntimeError_Printf("Illegal Source Buffer Index %d", sourceIndex);
        return;
    }
    // A size-0 buffer has an empty range: nothing to take offsets modulo.
    int64_t s0 = sourceOffset;
    // A negative start counts back from the end: -4 in a 16-byte buffer becomes 12. This is done
    // for buffers that don't wrap too.
    if (s0 < 0 && source->m_Size > 0) s0 = Buffer_Mod(s0, source->m_Size);
    if (size < 0) {
        RuntimeError_Printf("Size cannot be a negative number");
        return;
    }
    if (count < 0) {
        RuntimeError_Printf("Count cannot be a negative number");
        return;
    }
    IBuffer* destination = Buffer_Get(destinationIndex);
    if (destination == nullptr) {
        RuntimeError_Printf("Illegal Destination Buffer Index %d", destinationIndex);
        return;
    }
    if (sourceIndex == destinationIndex) {
        RuntimeError_Printf("Source and Destination buffers can't be the same");
        return;
    }
    // Tested after the argument checks, so a bad destination raises its error even when there is
    // nothing to copy. Leaving on an empty source also keeps the modulo below from dividing by
    // zero.
    if (size == 0 || count == 0 || source->m_Size == 0) return;
    int64_t d0 = destinationOffset;
    if (d0 < 0 && destination->m_Size > 0) d0 = Buffer_Mod(d0, destination->m_Size);
    if (destination->m_Type == BUFFER_GROW) {
        // Distance from the first block to the last. With 3 blocks of 4 bytes at stride 8 from
        // offset 0 it is 16, so 20 bytes are needed, not 24, as no gap follows the last block. The
        // 64-bit product can't overflow. A negative stride moves toward the start, so only the
        // first block counts then.
        const int64_t tail = static_cast<int64_t>(count - 1) * destinationStride;
        const int64_t needed = d0 + size + (tail > 0 ? tail : 0);
        if (needed > destination->m_Size) {
            // A buffer never exceeds 2^31 - 1 bytes: such a copy places nothing.
            if (needed > BUFFER_MAX_SIZE || d0 < 0) return;
            destination->Resize(static_cast<int32_t>(needed));
        }
    }
    // Read after the possible resize, since the loop has to work with the grown length.
    const int64_t sourceSize = source->m_Size, destinationSize = destination->m_Size;
    // A destination of length 0 that didn't grow can hold no byte, and the modulo below would
    // divide by zero.
    if (destinationSize == 0) return;
    const bool sourceWraps = source->Wraps(), destinationWraps = destination->Wraps();
    for (int64_t block = 0; block < count; ++block) {
        // Bytes go one at a time because a block may cross the end of either buffer at any point.
        // For a wrapping buffer of 8 bytes, offset 10 lands on 2.
        for (int64_t j = 0; j < size; ++j) {
            int64_t s = s0 + j, d = d0 + j;
            if (s < 0 || s >= sourceSize) {
                // Running off a buffer that doesn't wrap ends the whole copy, not just this block.
                // Bytes already placed stay.
                if (!sourceWraps) return;
                s = Buffer_Mod(s, sourceSize);
            }
            if (d < 0 || d >= destinationSize) {
                if (!destinationWraps) return;
                d = Buffer_Mod(d, destinationSize);
            }
            destination->m_pData[d] = source->m_pData[s];
            // The used size only moves up here. A byte written at offset 9 makes it at least 10,
            // and writes below the mark leave it alone.
            if (d + 1 > destination->m_UsedSize) destination->m_UsedSize = static_cast<int32_t>(d + 1);
        }
        // Steps are taken from the start of the block, so a stride smaller than the size makes
        // blocks overlap. A negative stride may take the offset below 0, which the range tests
        // above then handle.
        s0 += sourceStride;
        d0 += destinationStride;
    }
}

void F_BufferCopyStride(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    Buffer_CopyStride(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2),
                      QBGetInt32(argc, args, 3), QBGetInt32(argc, args, 4), QBGetInt32(argc, args, 5),
                      QBGetInt32(argc, args, 6), QBGetInt32(argc, args, 7));
}

// ---- queries

namespace {

// The buffer an argument of the accepted kinds names: its index is read as
// the other buffer built-ins read it, with runtime errors silenced, and a
// read that would have raised one names no buffer. Null for any other kind,
// another reference type or a free slot.
IBuffer* QuietBuffer(int argc, RValue* args) {
    // An absent argument reads as undefined and ends in the default case, so no conversion is
    // tried on it.
    switch (KindOf(*ValueArg(argc, args, 0))) {
        case KIND_NUMBER:
        case KIND_STRING:
        case KIND_INT32:
        case KIND_INT64:
        case KIND_BOOL:
        case KIND_REF:
            break;
        default:
            return nullptr;
    }
    // Must live until the return value is worked out: the failure flag on the last line belongs to
    // the silenced read, and Buffer_Get then checks the table bound itself.
    const SilencedErrors silenced;
    const int32_t index = QBGetRefValue(argc, args, 0, REFTYPE_BUFFER, 1);
    return g_EvaluationFailed != 0 ? nullptr : Buffer_Get(index);
}

}  // namespace

void F_BufferExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, QuietBuffer(argc, args) != nullptr);
}

void F_BufferGetType(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = QuietBuffer(argc, args);
    // The buffer's type, or -1 for anything that names no buffer, with no error raised. A script
    // can use it to probe a value.
    Result_SetReal(result, buffer != nullptr ? buffer->m_Type : -1);
}

void F_BufferGetAlignment(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = QuietBuffer(argc, args);
    Result_SetReal(result, buffer != nullptr ? buffer->m_Alignment : -1);
}

void F_BufferSizeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Takes a data type, not a buffer, so no lookup is made.
    Result_SetReal(result, Buffer_SizeOf(QBGetInt32(argc, args, 0)));
}

// ---- transforms

void F_BufferMd5(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Nothing is stored in result before the lookup, so after a failed one it keeps what the
    // caller put there. The other digest built-ins and the base64 encoder work the same way.
    if (IBuffer* buffer = Live(argc, args, 0, nullptr))
        buffer->MD5(&result, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2));
}

void F_BufferSha1(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (IBuffer* buffer = Live(argc, args, 0, nullptr))
        buffer->SHA1(&result, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2));
}

void F_BufferCrc32(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (IBuffer* buffer = Live(argc, args, 0, nullptr))
        buffer->CRC32(&result, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2));
}

void F_BufferBase64Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (IBuffer* buffer = Live(argc, args, 0, nullptr))
        buffer->Base64Encode(&result, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2));
}

void F_BufferBase64Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const char* text = QBGetString(argc, args, 0);
    // The buffer is filled before it gets a slot. A failed decode can then be undone with a plain
    // delete, and no index was ever visible to scripts.
    auto* buffer = new CBuffer();
    if (!buffer->Base64Decode(text, 0, -1)) {
        delete buffer;
        return;
    }
    Buffer_MakeReference(&result, Buffer_Adopt(buffer));
}

void F_BufferBase64DecodeExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    IBuffer* buffer = Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return;
    const char* text = QBGetString(argc, args, 1);
    // Decodes into the script's own buffer at the offset it gives, where F_BufferBase64Decode
    // makes a new buffer and starts at 0.
    buffer->Base64Decode(text, QBGetInt32(argc, args, 2), -1);
}

namespace {

// A new buffer holding the block, of the source's type and alignment; a
// fast buffer copies the block, which is then freed.
void NewFromBlock(RValue& result, IBuffer* source, uint8_t* block, int32_t length) {
    if (block == nullptr || length == 0) {
        // The block is released here too, because Compress and Decompress hand it over even when
        // its length is 0. The result keeps the -1 its callers set.
        MemoryManager::Free(block);
        return;
    }
    Buffer_MakeReference(&result, Buffer_CreateFromMemory(block, length, true, source->m_Type, source->m_Alignment));
    // The new buffer owns the block for the other types, so freeing it for them would leave that
    // buffer with dead storage. Only after the fast buffer has copied the bytes is it done with.
    if (source->m_Type == BUFFER_FAST) MemoryManager::Free(block);
}

IBuffer* TransformSource(int argc, RValue* args, const char* name) {
    const int32_t index = buffer_args::Index(argc, args, 0);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) RuntimeError_Printf("Error in %s(): Illegal Buffer Index", name);
    return buffer;
}

}  // namespace

void F_BufferCompress(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    IBuffer* buffer = TransformSource(argc, args, "buffer_compress");
    if (buffer == nullptr) return;
    int32_t length = 0;
    // The length comes back through the last parameter and starts at 0, which NewFromBlock treats
    // as no output.
    uint8_t* block = buffer->Compress(QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), &length);
    NewFromBlock(result, buffer, block, length);
}

void F_BufferDecompress(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    IBuffer* buffer = TransformSource(argc, args, "buffer_decompress");
    if (buffer == nullptr) return;
    int32_t length = 0;
    uint8_t* block = buffer->Decompress(&length);
    NewFromBlock(result, buffer, block, length);
}

// ---- registration

void Buffer_InitFunctions() {
    // The test lets a second call keep the existing lock, which other code may already hold a
    // pointer to.
    if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
    AllocLock();
    // The last number is how many arguments the script function takes. It should cover the highest
    // argument index its function reads: F_BufferCopy reads up to index 4 and is registered with
    // 5.
    RegisterBuiltinFunction("buffer_create", F_BufferCreate, 3);
    RegisterBuiltinFunction("buffer_delete", F_BufferDelete, 1);
    RegisterBuiltinFunction("buffer_write", F_BufferWrite, 3);
    RegisterBuiltinFunction("buffer_read", F_BufferRead, 2);
    RegisterBuiltinFunction("buffer_poke", F_BufferPoke, 4);
    RegisterBuiltinFunction("buffer_peek", F_BufferPeek, 3);
    RegisterBuiltinFunction("buffer_seek", F_BufferSeek, 3);
    RegisterBuiltinFunction("buffer_save", F_BufferSave, 2);
    RegisterBuiltinFunction("buffer_save_ext", F_BufferSaveExt, 4);
    RegisterBuiltinFunction("buffer_load", F_BufferLoad, 1);
    RegisterBuiltinFunction("buffer_load_ext", F_BufferLoadExt, 3);
    RegisterBuiltinFunction("buffer_load_partial", F_BufferLoadPartial, 5);
    RegisterBuiltinFunction("buffer_save_async", F_BufferSaveAsync, 4);
    RegisterBuiltinFunction("buffer_load_async", F_BufferLoadAsync, 4);
    RegisterBuiltinFunction("buffer_async_group_begin", F_BufferAsyncGroupBegin, 1);
    RegisterBuiltinFunction("buffer_async_group_end", F_BufferAsyncGroupEnd, 0);
    RegisterBuiltinFunction("buffer_async_group_option", F_BufferAsyncGroupOption, 2);
    RegisterBuiltinFunction("buffer_copy", F_BufferCopy, 5);
    RegisterBuiltinFunction("buffer_copy_stride", F_BufferCopyStride, 8);
    RegisterBuiltinFunction("buffer_exists", F_BufferExists, 1);
    RegisterBuiltinFunction("buffer_get_type", F_BufferGetType, 1);
    RegisterBuiltinFunction("buffer_get_alignment", F_BufferGetAlignment, 1);
    RegisterBuiltinFunction("buffer_fill", F_BufferFill, 5);
    RegisterBuiltinFunction("buffer_get_size", F_BufferGetSize, 1);
    RegisterBuiltinFunction("buffer_tell", F_BufferTell, 1);
    RegisterBuiltinFunction("buffer_resize", F_BufferResize, 2);
    RegisterBuiltinFunction("buffer_md5", F_BufferMd5, 3);
    RegisterBuiltinFunction("buffer_sha1", F_BufferSha1, 3);
    RegisterBuiltinFunction("buffer_crc32", F_BufferCrc32, 3);
    RegisterBuiltinFunction("buffer_base64_encode", F_BufferBase64Encode, 3);
    RegisterBuiltinFunction("buffer_base64_decode", F_BufferBase64Decode, 1);
    RegisterBuiltinFunction("buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3);
    RegisterBuiltinFunction("buffer_sizeof", F_BufferSizeOf, 1);
    RegisterBuiltinFunction("buffer_get_address", F_BufferGetAddress, 1);
    RegisterBuiltinFunction("buffer_get_surface", F_BufferGetSurface, 3);
    RegisterBuiltinFunction("buffer_set_surface", F_BufferSetSurface, 3);
    RegisterBuiltinFunction("buffer_set_used_size", F_BufferSetUsedSize, 2);
    RegisterBuiltinFunction("buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3);
    RegisterBuiltinFunction("buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5);
    RegisterBuiltinFunction("buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5);
    RegisterBuiltinFunction("buffer_compress", F_BufferCompress, 3);
    RegisterBuiltinFunction("buffer_decompress", F_BufferDecompress, 1);
}
