// The vertex batch: every immediate draw reserves vertices here, and the
// batch turns what was recorded since its last flush into one draw call.
#pragma once
#include <cstdint>

struct GPUTexture;

// Primitive kinds.
enum PrimitiveKind : int32_t {
    PRIM_POINTLIST = 1,
    PRIM_LINELIST = 2,
    PRIM_LINESTRIP = 3,
    PRIM_TRIANGLELIST = 4,
    PRIM_TRIANGLESTRIP = 5,
    PRIM_TRIANGLEFAN = 6,
};
// Plain vertex layouts (bytes per vertex).
constexpr int32_t kLayoutColour = 16;     // x, y, z, colour
constexpr int32_t kLayoutTextured = 24;   // x, y, z, colour, u, v
constexpr int32_t kLayoutNormal = 36;     // x, y, z, nx, ny, nz, colour, u, v

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Room for n vertices of the layout; valid until the next reservation or flush.
void* VertexBatch_Alloc(int32_t kind, GPUTexture* texture, int32_t layout, int32_t n);
// Draws what is recorded, then sends pending render state and applies a
// pending shader program. Safe at any time.
void VertexBatch_Flush();
void VertexBatch_Reset();
// A texture being freed: the batch's current texture becomes null.
void VertexBatch_ForgetTexture(const GPUTexture* texture);
// Gives back the last n reserved vertices (no checks).
void VertexBatch_Unalloc(int32_t n);
int32_t VertexBatch_MaxVerts();      // 16384 per reservation
int32_t VertexBatch_MaxBytes();      // 589824 per reservation
bool VertexBatch_SupportsBufferObjects();
// Deletes the buffer the batch streams its vertices through (made again on
// the next draw); for when the graphics objects are released.
void VertexBatch_ReleaseStream();
// How many vertices drawn from the stream make the batch ask the driver to
// start on them (glFlush) before the frame ends; 0 never. By default half a
// full batch. Returns the previous setting.
int32_t VertexBatch_SetEarlyFlushVerts(int32_t verts);
// While the batch's draw is being made (GR_DrawPrimitives tells the target of
// it first): the box of target pixels (x0, y0, x1, y1, GL's origin) where it
// may lower a full alpha, inside the scissor box: its vertices' bounds under
// an engine program, else the viewport; empty when nowhere. With
// `noneOrFullKeeps` (the blend keeps a full alpha under fragments of alpha 0
// or full) an engine program's triangles whose vertices have full alpha and
// whose nearest samples are of texels of alpha 0 or full do not count.
// False when not known.
bool VertexBatch_DrawLowersAlphaIn(bool noneOrFullKeeps, int32_t box[4]);
// Draws issued in the current frame (the profiler's frame start zeroes it).
extern int32_t g_VertexBatchCount;
// Draws count vertices from vertex first of data (client memory, or a byte
// offset in the buffer bound to GL_ARRAY_BUFFER) with a primitive kind and layout through the program selected for them.
// whiteVertices: the caller knows every vertex's colour is 0xFFFFFFFF.
void GR_DrawPrimitives(int32_t kind, int32_t count, int32_t first, const void* data, int32_t layout,
                       bool whiteVertices = false);
