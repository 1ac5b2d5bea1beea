// Vertex buffers: script-built vertices in a CPU block, filled through the
// vertex builder in the layout of a vertex format, drawn by copying them into
// the vertex batch or, once frozen, from a GL buffer. The handle table and
// the record are read by the binary-buffer built-ins too.
#pragma once
#include <cstdint>

struct GLVertexBuffer;
struct RValue;
struct VertexFormat;

struct VertexBuffer {
    uint8_t* data;              // null once frozen
    uint32_t capacity;          // bytes allocated
    uint32_t used;              // bytes of complete and partly written vertices
    int32_t cursor;             // next element of the vertex (fast writers)
    int32_t elementsPerVertex;
    uint32_t mask;              // elements written of the current vertex (checked writers)
    int32_t vertexCount;        // complete vertices
    bool frozen;
    bool lostLogged;            // the loss of the GL copy was logged
    int32_t buildingFormatId;   // -1 while the builder is closed
    int32_t contentFormatId;    // -1 until contents are finished
    VertexFormat* buildingFormat;
    GLVertexBuffer* gpu;        // once frozen
};

// The handle table: VertexBuffer_TableSize slots, null when free.
extern VertexBuffer** g_VertexBuffers;
extern int32_t VertexBuffer_TableSize;

// Vertex formats ended so far; each new format's id is the format bit over
// the count it took.
extern int32_t VertexFormat_Count;

// A new buffer of that capacity in the lowest free slot; its index.
int32_t VertexBuffer_Create(uint32_t capacity);
// The record, or null when the index is outside the table or free.
VertexBuffer* VertexBuffer_Get(int32_t index);
void VertexBuffer_Delete(int32_t index);
// Sets the capacity to exactly that many bytes, keeping what fits.
void VertexBuffer_SetCapacity(VertexBuffer* buffer, uint32_t capacity);
// Draws count vertices (negative: to the end) from vertex first with a kind
// and a script texture value. Raises for an index outside the table.
void VertexBuffer_Submit(int32_t index, int32_t kind, const RValue* texture, int32_t first, int32_t count);
// Moves the vertices into a GL buffer and releases the CPU copy; 0 when
// frozen, -1 when no GL buffer could be made (the buffer stays as it was).
int32_t VertexBuffer_Freeze(VertexBuffer* buffer);
// Releases the GL buffer objects of every vertex buffer (graphics shutdown).
void VertexBuffer_ReleaseGPUBuffers();
// Deletes every vertex buffer and the table (game end).
void VertexBuffer_FreeAll();
// Whether a byte offset falls on a 4-byte step inside an element of the format.
bool VertexBuffer_IsElementAligned(const VertexFormat* format, int64_t offset);
// Installs the checked writers (true) or the fast ones of release mode.
void VertexBuilder_SetChecking(bool checking);
// Registers the vertex buffer built-ins (run once per run by InitZKCFunctions).
void VertexBuffer_RegisterFunctions();
