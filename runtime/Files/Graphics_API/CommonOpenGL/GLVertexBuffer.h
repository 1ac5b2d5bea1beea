// GL buffer objects from which frozen vertex buffers draw.
#pragma once
#include <cstdint>

struct GPUTexture;

struct GLVertexBuffer {
    uint32_t name;      // GL buffer name, 0 until created
    uint32_t formatId;  // vertex format id
    int32_t stride;
    int32_t count;      // vertices
    uint32_t usage;
};

// Stores the format (its stride; an unknown id is logged and gets stride 1),
// count and usage, and makes a new GL buffer in place of any earlier one.
// False when the device has no buffer objects.
bool GLVertexBuffer_Create(GLVertexBuffer* record, uint32_t formatId, int32_t count, uint32_t usage);
void GLVertexBuffer_Upload(GLVertexBuffer* record, const void* bytes, int64_t size);
bool GLVertexBuffer_HasBuffer(const GLVertexBuffer* record);
void GLVertexBuffer_Destroy(GLVertexBuffer* record);
// Draws count vertices from the vertex at byteOffset of the record's buffer.
void GLVertexBuffer_Draw(int32_t kind, int32_t count, int32_t byteOffset, uint32_t formatId, GPUTexture* texture,
                         GLVertexBuffer* record);
