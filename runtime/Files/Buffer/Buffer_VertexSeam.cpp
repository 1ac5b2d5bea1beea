// Stands in until vertex buffers and formats exist: the tables are empty.
#include "Buffer/Buffer_Vertex.h"

int32_t VertexBuffer_TableSize = 0;
int32_t VertexFormat_Count = 0;

// Stands in until vertex buffers exist: none holds a GL buffer.
void VertexBuffer_ReleaseGPUBuffers() {}
