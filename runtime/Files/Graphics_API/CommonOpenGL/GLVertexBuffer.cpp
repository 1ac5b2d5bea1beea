// GL buffer objects of frozen vertex buffers: created, filled once, drawn
// through the same program choice and attribute set-up as the vertex batch.
#include "Graphics_API/CommonOpenGL/GLVertexBuffer.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"

#include <GLES3/gl3.h>

// The format, stride, count and usage are stored before the capability test, so the record
// describes its vertices even when the result is false.
bool GLVertexBuffer_Create(GLVertexBuffer* r, uint32_t formatId, int32_t count, uint32_t usage) {
    r->formatId = formatId;
    if (const VertexFormat* format = VertexFormat_Find(formatId)) {
        r->stride = format->stride;
    } else {
        LogConsole.Output("Invalid vertex format: 0x%x\n", formatId);
        r->stride = 1;
    }
    r->count = count;
    r->usage = usage;
    if (!g_GraphicsCaps.bufferObjects) return false;
    // Deletes the earlier buffer before its name is overwritten, which would leak it. The record
    // must therefore come in with a live name or 0.
    GLVertexBuffer_Destroy(r);
    glGenBuffers(1, &r->name);
    return true;
}

// glBufferData replaces the whole store, so an upload has to bring all the vertices, not a part of
// them.
void GLVertexBuffer_Upload(GLVertexBuffer* r, const void* bytes, int64_t size) {
    if (!g_GraphicsCaps.bufferObjects || r->name == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, r->name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLVertexBuffer_HasBuffer(const GLVertexBuffer* r) {
    return g_GraphicsCaps.bufferObjects && r != nullptr && r->name != 0;
}

// The name going back to 0 makes a second call do nothing, and Upload and Draw return at once.
void GLVertexBuffer_Destroy(GLVertexBuffer* r) {
    if (r->name != 0) glDeleteBuffers(1, &r->name);
    r->name = 0;
}

void GLVertexBuffer_Draw(int32_t kind, int32_t count, int32_t byteOffset, uint32_t formatId, GPUTexture* texture,
                         GLVertexBuffer* r) {
    if (count < 1 || r == nullptr || r->name == 0) return;
    // Vertices batched earlier are drawn before the texture changes, which keeps the draw order.
    VertexBatch_Flush();
    if (g_BaseTextureStage >= 0) Graphics::SetTexture(g_BaseTextureStage, texture);
    const VertexFormat* format = VertexFormat_Find(formatId);
    // Never 0, as the byte offset is divided by it: offset 96 at stride 24 starts at vertex 4.
    const int32_t stride = format != nullptr && format->stride > 0 ? format->stride : 1;
    glBindBuffer(GL_ARRAY_BUFFER, r->name);
    Graphics::CountTargetWrite();
    GR_DrawPrimitives(kind, count, byteOffset / stride, nullptr, static_cast<int32_t>(formatId));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
