// The vertex format registry: formats by id in 128 buckets (id & 127), each a
// doubly linked list appended at the tail, with a one-entry cache of the last
// format found; the element tables and their GL descriptions.
#include "Graphics_API/CommonOpenGL/VertexFormat.h"

#include "Buffer/Buffer_Vertex.h"

#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"

#include <GLES3/gl3.h>

// Keeps finished vertex formats findable by id and works out each one's packed layout and GL
// description. A format grows element by element, gets its id and its place in a bucket list on
// registration, and is then found through the cache or its bucket. Ids come from a counter that
// teardown leaves running, so an id held from before does not soon name a newer format. Deletion
// has to keep the cache, the bucket links and the count in step.
VertexFormatBuilder g_VertexFormatBuilder = {nullptr, 0};
int32_t VertexFormat_Count = 0;

namespace {

constexpr int32_t kBucketCount = 128;

struct VertexFormatRegistry {
    VertexFormat* head[kBucketCount];
    VertexFormat* tail[kBucketCount];
    int32_t count;
    VertexFormat* cached;  // the last format found (or null)
};
VertexFormatRegistry s_registry = {};

// The mask equals a modulo only because the bucket count is a power of two. Ids 0x1000000 and
// 0x1000080 both land in bucket 0.
int32_t Bucket(uint32_t id) { return static_cast<int32_t>(id & (kBucketCount - 1)); }

// A format with no predecessor that is not its bucket's head was never registered, so it is left
// alone and the count stays right. This lets an unfinished format be deleted too.
void Unlink(VertexFormat* f) {
    const int32_t b = Bucket(f->id);
    if (f->prev) f->prev->next = f->next;
    else if (s_registry.head[b] == f) s_registry.head[b] = f->next;
    else return;  // not in the registry
    if (f->next) f->next->prev = f->prev;
    else s_registry.tail[b] = f->prev;
    f->prev = f->next = nullptr;
    --s_registry.count;
}

}  // namespace

int32_t VertexFormat_TypeSize(int32_t type) {
    switch (type) {
    case VERTEX_TYPE_FLOAT1: return 4;
    case VERTEX_TYPE_FLOAT2: return 8;
    case VERTEX_TYPE_FLOAT3: return 12;
    case VERTEX_TYPE_FLOAT4: return 16;
    case VERTEX_TYPE_COLOUR:
    case VERTEX_TYPE_UBYTE4: return 4;
    default: return 0;
    }
}

int32_t VertexFormat_TypeWords(int32_t type) { return VertexFormat_TypeSize(type) / 4; }

int32_t VertexFormat_TypeWordSize(int32_t type) { return VertexFormat_TypeSize(type) != 0 ? 4 : 0; }

VertexFormat* VertexFormat_Find(uint32_t id) {
    if (s_registry.cached && s_registry.cached->id == id) return s_registry.cached;
    VertexFormat* f = s_registry.head[Bucket(id)];
    while (f && f->id != id) f = f->next;
    // A miss stores null here, so the next lookup goes back to the bucket.
    s_registry.cached = f;
    return f;
}

VertexFormat* VertexFormat_New() {
    return static_cast<VertexFormat*>(MemoryManager::Alloc(sizeof(VertexFormat), __FILE__, __LINE__, true));
}

void VertexFormat_AddElement(VertexFormat* f, int32_t type, int32_t usage, uint32_t bit) {
    int32_t offset = 0;
    // The offset is summed from the types already present, so elements are packed in the order
    // added: FLOAT3, COLOUR, FLOAT2 get offsets 0, 12 and 16, and the stride ends at 24. An
    // unknown type adds 0 bytes.
    for (int32_t i = 0; i < f->elementCount; ++i) offset += VertexFormat_TypeSize(f->elements[i].type);
    f->elements = static_cast<VertexElement*>(MemoryManager::Realloc(
        f->elements, sizeof(VertexElement) * static_cast<size_t>(f->elementCount + 1), __FILE__, __LINE__));
    f->elements[f->elementCount++] = {offset, type, usage, bit};
    f->elementMask |= bit;
    f->stride = offset + VertexFormat_TypeSize(type);
    f->usageMask |= 1u << (usage & 31);
}

uint32_t VertexFormat_Register(VertexFormat* f) {
    // The counter fills the low 24 bits and the format bit sits above them, so the first id is
    // 0x1000000 and no id is 0.
    f->id = static_cast<uint32_t>(kVertexFormatBit) | (static_cast<uint32_t>(VertexFormat_Count++) & 0xFFFFFFu);
    const int32_t b = Bucket(f->id);
    f->next = nullptr;
    f->prev = s_registry.tail[b];
    if (f->prev) f->prev->next = f;
    else s_registry.head[b] = f;
    s_registry.tail[b] = f;
    ++s_registry.count;
    return f->id;
}

void VertexFormat_BuildGLDescription(VertexFormat* f) {
    // Frees the earlier description first, so building again does not leak; with no elements the
    // pointer stays null.
    VertexFormat_FreeGLDescription(f);
    if (f->elementCount == 0) return;
    f->gl = static_cast<VertexElementGL*>(MemoryManager::Alloc(
        sizeof(VertexElementGL) * static_cast<size_t>(f->elementCount), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < f->elementCount; ++i) {
        const VertexElement& e = f->elements[i];
        VertexElementGL& g = f->gl[i];
        switch (e.type) {
        case VERTEX_TYPE_FLOAT1:
        case VERTEX_TYPE_FLOAT2:
        case VERTEX_TYPE_FLOAT3:
        // The FLOAT1 to FLOAT4 values are 1 to 4, so the type doubles as the component count.
        case VERTEX_TYPE_FLOAT4: g = {GL_FLOAT, e.type, 0, 0}; break;
        case VERTEX_TYPE_COLOUR: g = {GL_UNSIGNED_BYTE, 4, 1, 0}; break;
        case VERTEX_TYPE_UBYTE4: g = {GL_UNSIGNED_BYTE, 4, 0, 0}; break;
        default: g = {GL_FLOAT, 4, 0, 0}; break;
        }
        // Counts earlier elements of the same usage: two texture coordinates get indices 0 and 1.
        for (int32_t j = 0; j < i; ++j)
            if (f->elements[j].usage == e.usage) ++g.usageIndex;
    }
}

void VertexFormat_FreeGLDescription(VertexFormat* f) {
    MemoryManager::Free(f->gl);
    f->gl = nullptr;
}

// Order matters, and ids are not compared. Two nulls are not equal.
bool VertexFormat_Equal(const VertexFormat* a, const VertexFormat* b) {
    if (a == nullptr || b == nullptr || a->elementCount != b->elementCount) return false;
    for (int32_t i = 0; i < a->elementCount; ++i) {
        const VertexElement& x = a->elements[i];
        const VertexElement& y = b->elements[i];
        if (x.offset != y.offset || x.type != y.type || x.usage != y.usage || x.bit != y.bit) return false;
    }
    return true;
}

void VertexFormat_Delete(VertexFormat* f) {
    if (f == nullptr) return;
    // The cache must let go first, or a later lookup would read freed memory.
    if (s_registry.cached == f) s_registry.cached = nullptr;
    MemoryManager::Free(f->elements);
    VertexFormat_FreeGLDescription(f);
    // Has to run before the format itself is freed, since it reads the id and links.
    Unlink(f);
    MemoryManager::Free(f);
}

void VertexFormat_FreeAll() {
    // Recorded draws are made while the formats still exist.
    VertexBatch_Flush();
    for (VertexFormat* first : s_registry.head)
        for (VertexFormat* f = first; f; f = f->next) VertexFormat_FreeGLDescription(f);
    for (int32_t b = 0; b < kBucketCount; ++b) {
        VertexFormat* f = s_registry.head[b];
        while (f) {
            // The link is read before its owner is freed.
            VertexFormat* next = f->next;
            MemoryManager::Free(f->elements);
            MemoryManager::Free(f);
            f = next;
        }
        s_registry.head[b] = s_registry.tail[b] = nullptr;
    }
    s_registry.count = 0;
    s_registry.cached = nullptr;
    // The format in progress is in no bucket, so the loops above do not reach it.
    if (g_VertexFormatBuilder.format) {
        VertexFormat_Delete(g_VertexFormatBuilder.format);
        g_VertexFormatBuilder = {nullptr, 0};
    }
}
