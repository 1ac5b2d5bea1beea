// The vertex batch: which reservations share a draw, the degenerate joins of
// triangle strips, the flush before a state change, batches streamed past
// the end of the stream buffer, triangles that can change no pixel left
// out, and an unknown vertex format logged once.
#include "support/GLDevice.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <cstring>
#include <string>
#include <vector>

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

std::vector<std::string> s_logged;

TEST_F(Batch, AnUnknownVertexFormatIsLoggedOnceForItsBatch) {
    VertexBatch_Flush();
    s_logged.clear();
    Console_SetSystemLog([](const char* line) { s_logged.emplace_back(line); });
    VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, 0x1FFFFFF, 3);
    VertexBatch_Flush();
    Console_SetSystemLog(nullptr);
    size_t lines = 0;
    for (const std::string& line : s_logged) lines += line == "Invalid vertex format: 0x1ffffff" ? 1 : 0;
    EXPECT_EQ(lines, 1u);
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

TEST_F(Batch, BatchesStreamedPastTheBufferDrawTheSameWhenAndHowOftenTheDriverIsFlushed) {
    // 24 large batches (more than the stream buffer holds: it is renewed in
    // the frame), each degenerate triangles but for one last 2 x 2 quad of
    // its own colour at its own place, drawn with the driver flushed never,
    // after every draw and at the default threshold.
    constexpr int32_t kBatches = 24, kVerts = 16374;
    auto colourOf = [](int32_t i) {
        return 0xFF000000u | static_cast<uint32_t>(10 * i + 5) | static_cast<uint32_t>(250 - 9 * i) << 8 |
               static_cast<uint32_t>(7 * i) << 16;
    };
    const int32_t before = VertexBatch_SetEarlyFlushVerts(0);
    for (int32_t every : {0, 1, before}) {
        VertexBatch_SetEarlyFlushVerts(every);
        GR_Clear(0xFF000000u, 0, 1, 1.0f);
        for (int32_t i = 0; i < kBatches; ++i) {
            auto* v = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, kVerts));
            std::memset(v, 0, sizeof(Vertex16) * kVerts);
            const float x0 = 10.0f + 4.0f * static_cast<float>(i), y0 = 20.0f, x1 = x0 + 2.0f, y1 = y0 + 2.0f;
            const uint32_t c = colourOf(i);
            Vertex16* q = v + kVerts - 6;
            q[0] = {x0, y0, 0, c}, q[1] = {x1, y0, 0, c}, q[2] = {x1, y1, 0, c};
            q[3] = {x1, y1, 0, c}, q[4] = {x0, y1, 0, c}, q[5] = {x0, y0, 0, c};
            VertexBatch_Flush();
        }
        for (int32_t i = 0; i < kBatches; ++i)
            EXPECT_EQ(gltest::GLPixel(11 + 4 * i, 479 - 21) & 0xFFFFFFu, colourOf(i) & 0xFFFFFFu)
                << "batch " << i << ", flushed every " << every << " vertices";
    }
    VertexBatch_SetEarlyFlushVerts(before);
}

TEST_F(Batch, TrianglesOfAlphaZeroAreLeftOutOnlyWhereTheyChangeNoPixel) {
    // One batch: a quad of alpha 0 in red, then an opaque green quad; drawn
    // over a grey target under each blend state. Where blending adds the
    // source scaled by its alpha (or zero) to the destination scaled by one
    // minus source alpha (or one), the red quad changes nothing and the
    // green one still draws; otherwise the red quad changes the grey.
    struct Case {
        const char* what;
        uint32_t blend, src, dest;
        uint32_t under;  // the pixel under the red quad (0xBBGGRR)
    };
    const Case cases[] = {
        {"the normal blend", 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0x808080u},
        {"additive", 1, BLEND_SRCALPHA, BLEND_ONE, 0x808080u},
        {"source times one", 1, BLEND_ONE, BLEND_INVSRCALPHA, 0x8080FFu},
        {"destination times zero", 1, BLEND_SRCALPHA, BLEND_ZERO, 0x000000u},
        {"blending off", 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0x0000FFu},
    };
    const auto quad = [](Vertex16* q, float x0, uint32_t c) {
        const float y0 = 20.0f, x1 = x0 + 4.0f, y1 = y0 + 4.0f;
        q[0] = {x0, y0, 0, c}, q[1] = {x1, y0, 0, c}, q[2] = {x1, y1, 0, c};
        q[3] = {x1, y1, 0, c}, q[4] = {x0, y1, 0, c}, q[5] = {x0, y0, 0, c};
    };
    for (const Case& c : cases) {
        g_RenderStates.SetRenderState(RS_BLENDENABLE, c.blend);
        for (const int32_t id : {RS_SRCBLEND, RS_SRCBLENDALPHA}) g_RenderStates.SetRenderState(id, c.src);
        for (const int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) g_RenderStates.SetRenderState(id, c.dest);
        VertexBatch_Flush();
        GR_Clear(0xFF808080u, 0, 1, 1.0f);
        auto* v = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 12));
        quad(v, 10.0f, 0x000000FFu);
        quad(v + 6, 30.0f, 0xFF00FF00u);
        VertexBatch_Flush();
        EXPECT_EQ(gltest::GLPixel(12, 479 - 22) & 0xFFFFFFu, c.under) << c.what;
        EXPECT_EQ(gltest::GLPixel(32, 479 - 22) & 0x00FF00u, 0x00FF00u) << c.what;
    }
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
    for (const int32_t id : {RS_SRCBLEND, RS_SRCBLENDALPHA}) g_RenderStates.SetRenderState(id, BLEND_SRCALPHA);
    for (const int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) g_RenderStates.SetRenderState(id, BLEND_INVSRCALPHA);
    VertexBatch_Flush();
}

}  // namespace
