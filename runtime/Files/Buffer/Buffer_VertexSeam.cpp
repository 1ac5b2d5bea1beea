// Stands in until vertex buffers exist: the table is empty.
#include "Buffer/Buffer_Vertex.h"

int32_t VertexBuffer_TableSize = 0;

// Stands in until vertex buffers exist: none holds a GL buffer.
void VertexBuffer_ReleaseGPUBuffers() {}
