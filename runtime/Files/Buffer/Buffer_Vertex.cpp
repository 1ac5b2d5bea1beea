// Vertex buffers: the handle table, creation and deletion, capacity, the
// submit core (copied into the vertex batch in chunks, or drawn from the GL
// buffer of a frozen buffer), freezing and element alignment. The built-ins
// and both writer sets are in Buffer_VertexBuiltins.cpp.
#include "Buffer/Buffer_Vertex.h"

#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/GLVertexBuffer.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "MemoryManager.h"

#include <algorithm>
#include <cstring>

// Keeps vertex buffer records in one growable table, where the slot number is the script's handle
// and a null slot is free. The table owns the records, and each record owns its CPU block or its
// GL buffer. Freezing swaps the first for the second for good, and submitting picks its branch by
// the frozen flag. The stride is not stored in the record: it is looked up through contentFormatId
// at each submit, so that format must still be findable when the buffer is drawn.
VertexBuffer** g_VertexBuffers = nullptr;
int32_t VertexBuffer_TableSize = 0;

namespace {

// The table doubles from here whenever it is full: 32, 64, 128 slots.
constexpr int32_t kFirstTableSize = 32;

// A size of 0 still allocates one byte, so an empty buffer has a block of its own; a null data
// pointer is the mark of a frozen one.
uint8_t* AllocBytes(uint32_t size) {
    return static_cast<uint8_t*>(MemoryManager::Alloc(size > 0 ? size : 1, __FILE__, __LINE__, false));
}

}  // namespace

int32_t VertexBuffer_Create(uint32_t capacity) {
    // A table size without a table would make the slot scan below read through null, so the size
    // is reset and a new table is started.
    if (g_VertexBuffers == nullptr && VertexBuffer_TableSize != 0) {
        RuntimeError_Printf("g_VertexBufferCount set without g_VertexBuffers\n");
        VertexBuffer_TableSize = 0;
    }
    int32_t slot = 0;
    while (slot < VertexBuffer_TableSize && g_VertexBuffers[slot] != nullptr) ++slot;
    // The scan found no free slot. With 32 live buffers slot is 32, the table grows to 64, and the
    // new buffer takes index 32. Growing may move the table but not the records, so pointers to
    // records stay good.
    if (slot == VertexBuffer_TableSize) {
        const int32_t size = VertexBuffer_TableSize == 0 ? kFirstTableSize : VertexBuffer_TableSize * 2;
        g_VertexBuffers = static_cast<VertexBuffer**>(
            MemoryManager::Realloc(g_VertexBuffers, sizeof(VertexBuffer*) * static_cast<size_t>(size), __FILE__, __LINE__));
        // The added slots must be nulled, because the scan and VertexBuffer_Get take any non-null
        // slot for a live record.
        for (int32_t i = VertexBuffer_TableSize; i < size; ++i) g_VertexBuffers[i] = nullptr;
        VertexBuffer_TableSize = size;
    }
    auto* b = static_cast<VertexBuffer*>(MemoryManager::Alloc(sizeof(VertexBuffer), __FILE__, __LINE__, true));
    b->data = AllocBytes(capacity);
    b->capacity = capacity;
    // Both ids start at -1 because that is the value for "no format"; the buffer-copy built-ins
    // test contentFormatId for it to tell an unfinished buffer.
    b->buildingFormatId = -1;
    b->contentFormatId = -1;
    g_VertexBuffers[slot] = b;
    return slot;
}

VertexBuffer* VertexBuffer_Get(int32_t index) {
    if (index < 0 || index >= VertexBuffer_TableSize || g_VertexBuffers == nullptr) return nullptr;
    return g_VertexBuffers[index];
}

// An index that is free or out of range is ignored, which lets VertexBuffer_FreeAll run over the
// table's gaps. The slot is cleared at the end, and the next create may hand the same index out
// again.
void VertexBuffer_Delete(int32_t index) {
    VertexBuffer* b = VertexBuffer_Get(index);
    if (b == nullptr) return;
    if (b->gpu != nullptr) {
        GLVertexBuffer_Destroy(b->gpu);
        MemoryManager::Free(b->gpu);
    }
    MemoryManager::Free(b->data);
    MemoryManager::Free(b);
    g_VertexBuffers[index] = nullptr;
}

// The records go before the table that leads to them. Resetting both globals together lets a later
// create start over with a first table.
void VertexBuffer_FreeAll() {
    for (int32_t i = 0; i < VertexBuffer_TableSize; ++i) VertexBuffer_Delete(i);
    MemoryManager::Free(g_VertexBuffers);
    g_VertexBuffers = nullptr;
    VertexBuffer_TableSize = 0;
}

// The block may move, so pointers into the old data must not be kept across this call. The used
// and vertexCount fields are not adjusted here.
void VertexBuffer_SetCapacity(VertexBuffer* b, uint32_t capacity) {
    b->data = static_cast<uint8_t*>(MemoryManager::Realloc(b->data, capacity > 0 ? capacity : 1, __FILE__, __LINE__));
    b->capacity = capacity;
}

// Only the GL objects go; the gpu records stay attached until VertexBuffer_Delete, which calls
// GLVertexBuffer_Destroy on them again. A frozen buffer submitted after this is caught by the
// GLVertexBuffer_HasBuffer test.
void VertexBuffer_ReleaseGPUBuffers() {
    for (int32_t i = 0; i < VertexBuffer_TableSize; ++i)
        if (VertexBuffer* b = g_VertexBuffers[i]; b != nullptr && b->gpu != nullptr) GLVertexBuffer_Destroy(b->gpu);
}

bool VertexBuffer_IsElementAligned(const VertexFormat* format, int64_t offset) {
    if (format == nullptr || format->stride <= 0 || offset < 0) return false;
    // Reduces the offset to a place inside one vertex. Take a stride of 24 with elements at 0 (12
    // bytes), 12 (4 bytes) and 16 (8 bytes): offset 44 gives 20, which is 4 into the third element
    // and aligned, while 42 gives 18, which is 2 into it and not.
    const int64_t r = offset % format->stride;
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexElement& e = format->elements[i];
        const int64_t into = r - e.offset;
        if (into >= 0 && into < VertexFormat_TypeSize(e.type) && into % 4 == 0) return true;
    }
    return false;
}

int32_t VertexBuffer_Freeze(VertexBuffer* b) {
    auto* gpu = static_cast<GLVertexBuffer*>(MemoryManager::Alloc(sizeof(GLVertexBuffer), __FILE__, __LINE__, true));
    // The GL buffer is made before the CPU copy is touched, so a failure here leaves the vertices
    // in place and the buffer can still be submitted unfrozen.
    if (!GLVertexBuffer_Create(gpu, static_cast<uint32_t>(b->contentFormatId), b->vertexCount, /*usage*/ 0)) {
        GLVertexBuffer_Destroy(gpu);
        MemoryManager::Free(gpu);
        b->frozen = false;
        return -1;
    }
    GLVertexBuffer_Upload(gpu, b->data, b->used);
    b->gpu = gpu;
    b->frozen = true;
    MemoryManager::Free(b->data);
    b->data = nullptr;
    return 0;
}

namespace {

// The GPU texture a script texture value selects for a submit: a known page
// entry's page (no coordinate remapping), none for -1, or a loadable
// texture id. False after raising for anything else.
bool SubmitTexture(const RValue* value, GPUTexture** out) {
    *out = nullptr;
    // Texture_EnsureLoaded runs only for a plain texture id, not for a page entry. If the page
    // cannot be had the submit still goes ahead, with a null texture as for -1.
    const TextureValue t = TextureValue_Resolve(value);
    if (t.kind == TEXTURE_VALUE_ENTRY || (t.kind == TEXTURE_VALUE_ID && Texture_EnsureLoaded(t.textureId))) {
        const TexturePage* page = Texture_Get(t.textureId, false, false, false, true);
        *out = page != nullptr ? page->texture : nullptr;
        return true;
    }
    if (value != nullptr) {
        const uint32_t kind = KindOf(*value);
        // A script's -1 can arrive as a real, a 32-bit or a 64-bit integer, so each form is
        // compared in its own field.
        if ((kind == KIND_NUMBER && value->val == -1.0) || (kind == KIND_INT32 && value->v32 == -1) ||
            (kind == KIND_INT64 && value->v64 == -1))
            return true;
    }
    RuntimeError_Printf("vertex_submit: trying to use a texture that does not exist");
    return false;
}

}  // namespace

void VertexBuffer_Submit(int32_t index, int32_t kind, const RValue* texture, int32_t first, int32_t count) {
    VertexBuffer* b = VertexBuffer_Get(index);
    if (b == nullptr) {
        RuntimeError_Printf("Vertex Submit being passed an invalid buffer index");
        return;
    }
    if (kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) return;  // no primitive GL could draw
    // With 10 vertices and first 4, 6 are available: count -1 or 9 draws 6, and count 2 draws 2. A
    // first past the end makes this negative and the submit returns quietly. A negative first
    // would make it too large, hence its separate test. 64 bits keep the subtraction from
    // overflowing.
    const int64_t available = static_cast<int64_t>(b->vertexCount) - first;
    const int64_t n = count < 0 ? available : std::min<int64_t>(count, available);
    if (n < 1 || first < 0) return;
    GPUTexture* gpuTexture = nullptr;
    if (!SubmitTexture(texture, &gpuTexture)) return;
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(b->contentFormatId));
    if (b->frozen) {
        // Freezing released the CPU copy, so a GL buffer lost since cannot be
        // made again: the buffer draws nothing from then on.
        if (b->gpu == nullptr || !GLVertexBuffer_HasBuffer(b->gpu)) {
            if (!b->lostLogged) LogConsole.Output("vertex_submit: the GPU copy of a frozen vertex buffer is gone; it draws nothing\n");
            b->lostLogged = true;
            return;
        }
        if (format == nullptr) {
            RuntimeError_Printf("vertex_submit: vertex format invalid");
            return;
        }
        // This draw bypasses the batch, so vertices already waiting there are flushed first to
        // keep the order in which they were submitted.
        VertexBatch_Flush();
        GLVertexBuffer_Draw(kind, static_cast<int32_t>(n), first * format->stride, format->id, gpuTexture, b->gpu);
        return;
    }
    if (format == nullptr || format->stride <= 0) {
        RuntimeError_Printf("vertex_submit: vertex format invalid");
        return;
    }
    const int64_t stride = format->stride;
    const uint8_t* from = b->data + first * stride;
    const auto layout = static_cast<int32_t>(format->id);
    // Both limits are strict, so a submit that exactly reaches one goes on to the chunked path.
    // Strips and fans can be drawn only here.
    if (n * stride < VertexBatch_MaxBytes() && n < VertexBatch_MaxVerts()) {
        void* to = VertexBatch_Alloc(kind, gpuTexture, layout, static_cast<int32_t>(n));
        std::memcpy(to, from, static_cast<size_t>(n * stride));
        return;
    }
    // Vertices per primitive, for cutting a large submit between primitives. Strips and fans share
    // vertices between neighbours, so a plain cut would lose primitives at the seam; they are
    // logged and dropped.
    int32_t step;
    switch (kind) {
    case PRIM_POINTLIST: step = 1; break;
    case PRIM_LINELIST: step = 2; break;
    case PRIM_TRIANGLELIST: step = 3; break;
    default:
        LogConsole.Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    // The smaller limit, rounded down to whole primitives. If the batch took 65536 bytes and 4096
    // vertices, a stride of 36 would allow 1820 vertices, or 1818 for triangles; 4500 vertices
    // would then go as 1818, 1818 and 864.
    int64_t chunk = std::min<int64_t>(VertexBatch_MaxBytes() / stride, VertexBatch_MaxVerts());
    chunk -= chunk % step;
    // Rounding can leave 0 when not even one primitive fits, and the loop below would then never
    // advance.
    if (chunk < step) return;
    for (int64_t done = 0; done < n; done += chunk) {
        const int64_t part = std::min(chunk, n - done);
        void* to = VertexBatch_Alloc(kind, gpuTexture, layout, static_cast<int32_t>(part));
        std::memcpy(to, from + done * stride, static_cast<size_t>(part * stride));
    }
}
