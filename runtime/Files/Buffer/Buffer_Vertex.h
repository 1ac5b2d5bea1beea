// Vertex buffer and vertex format bookkeeping read outside the renderer.
#pragma once
#include <cstdint>

// Slots in the vertex-buffer handle table.
extern int32_t VertexBuffer_TableSize;
// Vertex formats ended so far; each new format's id is the format bit over
// the count it took.
extern int32_t VertexFormat_Count;
// Releases the GL buffer objects of every vertex buffer (graphics shutdown).
void VertexBuffer_ReleaseGPUBuffers();
