// The buffer built-ins that read and write surfaces and vertex buffers, and
// the buffer's surface transfers: a surface's pixels in its own format, row
// after row in GL order, and a vertex buffer's vertices as raw bytes.
#include "Buffer/Buffer_Manager.h"
#include "Buffer/Buffer_ManagerBuiltins.h"
#include "Buffer/Buffer_Vertex.h"
#include "Buffer/IBuffer.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "MemoryManager.h"

#include <algorithm>

namespace {

// The buffer and the live surface of a surface transfer; null after the
// error for a missing surface.
IBuffer* SurfaceTransfer(int argc, RValue* args, int32_t* surface) {
    // The buffer is resolved before argument 1 is read, so a call with both handles bad reports
    // the buffer. The surface handle is stored before its existence test because the error prints
    // it, so callers go by the returned pointer and not by the handle.
    IBuffer* buffer = buffer_args::Live(argc, args, 0, nullptr);
    if (buffer == nullptr) return nullptr;
    *surface = QBGetRefChecked(argc, args, 1, REFTYPE_SURFACE, nullptr, 1, 0);
    if (!Surface_Exists(*surface)) {
        RuntimeError_Printf("surface does not exist %d", *surface);
        return nullptr;
    }
    return buffer;
}

// The three vertex-buffer built-ins: what they read and how they report.
enum class VertexRoute { Create, CreateExt, Copy };

// The default case answers for Copy, so a new route needs its own case or its errors will carry
// the copy prefix.
const char* Prefix(VertexRoute route) {
    switch (route) {
    case VertexRoute::Create: return "buffer_create_from_vertex_buffer: ";
    case VertexRoute::CreateExt: return "buffer_create_from_vertex_buffer_ext: ";
    default: return "buffer_copy_from_vertex_buffer: ";
    }
}

// Filled only when ReadVertexRange returns true. The vertices pointer is the table's own record,
// not a copy, so it is good only while that buffer is neither deleted nor frozen.
struct VertexRange {
    const VertexBuffer* vertices = nullptr;
    int32_t stride = 0;  // bytes of a vertex
    int32_t first = 0;
    int32_t count = 0;   // vertices taken
};

// Checks the vertex buffer and the range in the order the built-ins report
// them; false after the error (or, for a format no longer known to the plain
// create, silently).
bool ReadVertexRange(int argc, RValue* args, VertexRoute route, VertexRange* out) {
    const bool copy = route == VertexRoute::Copy;
    const char* prefix = Prefix(route);
    const VertexBuffer* vb = VertexBuffer_Get(QBGetRefValue(argc, args, 0, REFTYPE_VERTEX_BUFFER, 0));
    if (vb == nullptr) {
        RuntimeError_Printf("%s%s", prefix, copy ? "Illegal Vertex Buffer Index" : "Specified vertex buffer doesn't exist.");
        return false;
    }
    // Freezing frees the CPU block and sets data to null but leaves vertexCount and
    // contentFormatId alone. The later checks would therefore pass, and the copy would read from
    // null without this test.
    if (vb->frozen) {
        RuntimeError_Printf("%s%s", prefix,
                            copy ? "Can't copy from frozen vertex buffer." : "Can't create buffer from frozen vertex buffer.");
        return false;
    }
    // Past this point vertexCount is at least 1, so the plain create, which takes the whole
    // buffer, has a valid range without further checks. It also keeps -1 from reaching the format
    // lookup below.
    if (vb->vertexCount <= 0 || vb->contentFormatId == -1) {
        RuntimeError_Printf("%s%s", prefix,
                            copy ? "Can't copy from empty vertex buffer." : "Can't create buffer from empty vertex buffer.");
        return false;
    }
    // Only the two create routes take an alignment; the accepted values run from 1 to 1024
    // inclusive. The copy route uses argument 2 for its vertex count instead.
    if (!copy) {
        const int32_t alignment = QBGetInt32(argc, args, 2);
        if (alignment < 1 || alignment > 1024) {
            RuntimeError_Printf("%sIllegal alignment size", prefix);
            return false;
        }
    }
    int32_t first = 0, count = vb->vertexCount;
    if (route != VertexRoute::Create) {
        first = QBGetInt32(argc, args, copy ? 1 : 3);
        count = QBGetInt32(argc, args, copy ? 2 : 4);
        // The count is tested before the start, so a call with both wrong reports the count. A
        // count that is merely too large is no error and is cut down at the end.
        if (count <= 0) {
            RuntimeError_Printf("%sSpecified number of verts invalid.", prefix);
            return false;
        }
        if (first < 0 || first >= vb->vertexCount) {
            RuntimeError_Printf("%sSpecified start vertex out of range.", prefix);
            return false;
        }
    }
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(vb->contentFormatId));
    if (format == nullptr) {
        if (route != VertexRoute::Create) RuntimeError_Printf("%svertex format is invalid.", prefix);
        return false;
    }
    out->vertices = vb;
    out->stride = format->stride;
    out->first = first;
    // Cuts the range at the last vertex: with 10 vertices, first 8 and count 5, this takes min(5,
    // 2) = 2. The result is at least 1, because first is below vertexCount and count is above 0.
    out->count = std::min(count, vb->vertexCount - first);
    return true;
}

void CreateFromVertices(RValue& result, int argc, RValue* args, VertexRoute route) {
    // Set before any check, so every early return leaves -1 as the script's result; only a buffer
    // that was really made replaces it with a reference.
    Result_SetReal(result, -1);
    VertexRange range;
    if (!ReadVertexRange(argc, args, route, &range)) return;
    const int32_t bytes = range.count * range.stride;
    const int32_t index = Buffer_Create(bytes, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2));
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        RuntimeError_Printf("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return;
    }
    Buffer_MakeReference(&result, index);
    // The source pointer is moved to the first vertex here, so the copy starts at source offset 0.
    // With first 2 and a stride of 24 it begins 48 bytes into the block.
    IBuffer::CopyMemoryToBuffer(buffer, range.vertices->data + static_cast<size_t>(range.first) * range.stride, bytes,
                                0, -1, 0, false, false, false);
}

}  // namespace

void F_BufferGetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t surface = -1;
    IBuffer* buffer = SurfaceTransfer(argc, args, &surface);
    if (buffer == nullptr) return;
    // GetSurface has no offset parameter, so the script's offset has to reach it through the
    // buffer position set here. SetSurface takes its offset directly and leaves the position
    // alone.
    buffer->Seek(0, QBGetInt32(argc, args, 2));
    buffer->GetSurface(surface);
}

void F_BufferSetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t surface = -1;
    IBuffer* buffer = SurfaceTransfer(argc, args, &surface);
    if (buffer == nullptr) return;
    buffer->SetSurface(surface, QBGetInt32(argc, args, 2));
}

void F_BufferCreateFromVertexBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CreateFromVertices(result, argc, args, VertexRoute::Create);
}

void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CreateFromVertices(result, argc, args, VertexRoute::CreateExt);
}

void F_BufferCopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VertexRange range;
    if (!ReadVertexRange(argc, args, VertexRoute::Copy, &range)) return;
    // Looked up after the vertex range is checked, so a bad vertex buffer is reported ahead of a
    // bad destination.
    IBuffer* destination = Buffer_Get(QBGetRefValue(argc, args, 3, REFTYPE_BUFFER, 0));
    if (destination == nullptr) {
        RuntimeError_Printf("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
        return;
    }
    // Covers complete vertices only; bytes of a partly written vertex, which the used field does
    // count, stay out of reach of the copy.
    const int32_t total = range.vertices->vertexCount * range.stride;
    // Unlike the create route, this passes the whole block and gives the range as an offset and a
    // length: first 2, count 3 and a stride of 24 make 48 and 72. A destination of size 0 gets the
    // same flag as a grow buffer, whatever its type.
    IBuffer::CopyMemoryToBuffer(destination, range.vertices->data, total, range.first * range.stride,
                                range.count * range.stride, QBGetInt32(argc, args, 4),
                                destination->m_Type == BUFFER_GROW || destination->m_Size == 0,
                                destination->m_Type == BUFFER_WRAP, false);
}

void IBuffer::GetSurface(int32_t surface) {
    GPUTexture* texture = Surface_Exists(surface) ? Surface_GetGPUTexture(surface) : nullptr;
    if (texture == nullptr) return;
    const int32_t w = Surface_GetWidth(surface), h = Surface_GetHeight(surface);
    // Rows are packed with no padding: 100 pixels of 4 bytes make 400 bytes, and row y starts at y
    // * 400.
    const int32_t row = w * GR_SurfaceFormatBytes(texture->format);
    // The returned block belongs to this function. The row loop leaves by break and not by return,
    // so the Free below is reached after a failed write too.
    uint8_t* pixels = GR_Surface_ReadPixels(texture, 0, 0, w, h);
    if (pixels == nullptr) return;
    // A buffer that cannot take a row takes none of the rows after it.
    for (int32_t y = 0; y < h; ++y)
        if (WriteArray(BUFFER_U8, pixels + static_cast<size_t>(y) * row, row) != BUFFER_WRITE_OK) break;
    MemoryManager::Free(pixels);
}

void IBuffer::SetSurface(int32_t surface, int32_t offset) {
    GPUTexture* texture = Surface_Exists(surface) ? Surface_GetGPUTexture(surface) : nullptr;
    if (texture == nullptr || offset < 0) return;
    const int32_t w = Surface_GetWidth(surface), h = Surface_GetHeight(surface);
    // Widened before the first multiplication, since the product can pass the 32-bit range: 16384
    // by 16384 pixels of 16 bytes are 4294967296 bytes.
    const int64_t bytes = static_cast<int64_t>(w) * h * GR_SurfaceFormatBytes(texture->format);
    // All or nothing, whereas GetSurface may stop after some rows. A 100 by 50 surface of 4-byte
    // pixels needs 20000 bytes, so a 20000-byte buffer serves offset 0 but at offset 1 nothing is
    // uploaded.
    if (offset + bytes > m_Size) return;
    GR_Texture_UpdateRegion(m_pData + offset, texture, 0, 0, w, h);
}
