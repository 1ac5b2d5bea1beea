// The vertex batch: which reservations share a draw, the degenerate joins of
// triangle strips, and the flush before a state change.
#include "support/GLDevice.h"

#include "Graphics_API/CommonOpenGL/VertexBatch.h"

namespace {

using Batch = GLDeviceTest;

Vertex16* Strip(int32_t n, float base) {
    auto* v = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLESTRIP, nullptr, kLayoutColour, n));
    for (int32_t i = 0; i < n; ++i) v[i] = {base + static_cast<float>(i), 0.0f, 0.0f, 0xFFFFFFFFu};
    return v;
}

TEST_F(Batch, ReservationsShareADrawUntilKindTextureOrStateChanges) {
    // A block grown large enough first: a small block flushes when it is full.
    VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 4096);
    VertexBatch_Flush();
    const int32_t start = g_VertexBatchCount;
    GPUTexture* texture = Graphics::NewTexture(1, 1, 0, 0, SURFACE_RGBA8UNORM, nullptr);
    GPUTexture& other = *texture;
    VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 6);
    VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 6);
    EXPECT_EQ(g_VertexBatchCount, start);
    VertexBatch_Alloc(PRIM_TRIANGLELIST, &other, kLayoutColour, 6);  // texture change
    EXPECT_EQ(g_VertexBatchCount, start + 1);
    VertexBatch_Alloc(PRIM_LINESTRIP, &other, kLayoutColour, 2);
    VertexBatch_Alloc(PRIM_LINESTRIP, &other, kLayoutColour, 2);  // line strips never share
    EXPECT_EQ(g_VertexBatchCount, start + 3);
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);  // the next reservation draws the old state first
    VertexBatch_Alloc(PRIM_LINESTRIP, &other, kLayoutColour, 2);
    EXPECT_EQ(g_VertexBatchCount, start + 4);
    EXPECT_EQ(gltest::GetInt(GL_BLEND), 0);  // sent by that flush
    VertexBatch_Flush();
    EXPECT_EQ(g_VertexBatchCount, start + 5);
    VertexBatch_Flush();  // nothing recorded: no draw
    EXPECT_EQ(g_VertexBatchCount, start + 5);
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
    VertexBatch_Flush();  // still sends pending state
    EXPECT_EQ(gltest::GetInt(GL_BLEND), 1);
    Graphics::FreeTexture(texture);
}

TEST_F(Batch, TriangleStripsJoinThroughDegenerateVertices) {
    struct Case {
        int32_t first, degenerate;
    };
    VertexBatch_Alloc(PRIM_TRIANGLESTRIP, nullptr, kLayoutColour, 4096);
    for (const Case& c : {Case{4, 2}, Case{3, 3}}) {
        VertexBatch_Flush();
        const int32_t start = g_VertexBatchCount;
        Vertex16* a = Strip(c.first, 0.0f);
        Vertex16* b = Strip(4, 100.0f);
        // The second strip starts at an even index after the degenerate vertices.
        EXPECT_EQ(b - a, c.first + c.degenerate);
        EXPECT_EQ((b - a) % 2, 0);
        Strip(1, 200.0f);  // a third reservation makes the join copies of the second
        const Vertex16* join = a + c.first;
        EXPECT_EQ(join[0].x, static_cast<float>(c.first - 1));  // the last vertex of the first strip
        EXPECT_EQ(join[c.degenerate - 1].x, 100.0f);            // then the first of the next
        EXPECT_EQ(g_VertexBatchCount, start);
    }
    VertexBatch_Flush();
}

TEST_F(Batch, AReservationLeavingFewerThanThreeSpareVerticesFlushesFirst) {
    VertexBatch_Flush();
    // The largest reservation (16384 vertices of 36 bytes) grows the block to
    // 1 MiB: 43690 vertices of 24 bytes. Filled to that less three, one more
    // vertex would still fit but leaves no spare: it flushes.
    VertexBatch_Alloc(PRIM_POINTLIST, nullptr, kLayoutNormal, VertexBatch_MaxVerts());
    VertexBatch_Flush();
    const int32_t start = g_VertexBatchCount;
    for (int32_t n : {16384, 16384, 43687 - 2 * 16384}) VertexBatch_Alloc(PRIM_POINTLIST, nullptr, kLayoutTextured, n);
    EXPECT_EQ(g_VertexBatchCount, start);
    VertexBatch_Alloc(PRIM_POINTLIST, nullptr, kLayoutTextured, 1);
    EXPECT_EQ(g_VertexBatchCount, start + 1);
    VertexBatch_Flush();
}

}  // namespace
