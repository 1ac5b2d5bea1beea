// Liquid particles drawn as sprite frames: which particles the flag mask and
// category pick, the frame a sub-image wraps to, the quads' corners and
// colours in both forms, as the vertex batch receives them.
#include "support/GLDevice.h"

#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Sprite/Sprite_Class.h"

#include <cstring>
#include <vector>

namespace {

// A 4-frame 8 x 8 sprite (origin 4, 4) on a 16 x 4 page: frame i is the
// 4 x 4 block at (4i, 0), cropped out of its frame at (2, 2).
class ParticleDraw : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        std::vector<uint32_t> page(16 * 4, 0xFFFFFFFFu);
        m_texture = Texture_CreateFromPixels(16, 4, reinterpret_cast<const uint8_t*>(page.data()), 16 * 4 * 4, 6, 0);
        ASSERT_GE(m_texture, 0);
        for (int16_t i = 0; i < 4; ++i) {
            m_entries[i] = TPE{static_cast<int16_t>(4 * i), 0, 4, 4, 2, 2, 4, 4, 8, 8, static_cast<int16_t>(m_texture)};
            m_list[i] = &m_entries[i];
        }
        m_sprite.m_width = m_sprite.m_height = 8;
        m_sprite.m_xOrigin = m_sprite.m_yOrigin = 4;
        m_sprite.m_numb = 4;
        m_sprite.m_ppEntries = m_list;
        m_sprite.m_entryCount = 4;
        // Water (flags 0), flags 4 in category 7, flags 1 in category 3.
        m_world.CreateParticle(0, 0x0000FF, 0, 100, 100, 0, 0, 1.0f);
        m_world.CreateParticle(4, 0x00FF00, 7, 200, 100, 0, 0, 0.5f);
        m_world.CreateParticle(1, 0xFF0000, 3, 300, 100, 0, 0, 1.0f);
        VertexBatch_Flush();
        VertexBatch_SetRecorder(&m_records);
    }
    void TearDown() override {
        VertexBatch_SetRecorder(nullptr);
        VertexBatch_Flush();
        g_CornerIdEnabled = false;
        m_sprite.m_ppEntries = nullptr;
        m_sprite.m_entryCount = 0;
        Texture_Free(m_texture);
    }
    // Every vertex recorded so far.
    std::vector<Vertex24> Vertices() {
        VertexBatch_Flush();
        std::vector<Vertex24> out;
        for (const VertexBatchRecord& r : m_records) {
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(r.count));
            std::memcpy(&out[at], r.bytes.data(), static_cast<size_t>(r.count) * sizeof(Vertex24));
        }
        m_records.clear();
        return out;
    }

    int32_t m_texture = -1;
    TPE m_entries[4];
    TPE* m_list[4];
    CSprite m_sprite;
    CPhysicsWorld m_world{60, 0.1f};
    std::vector<VertexBatchRecord> m_records;
};

TEST_F(ParticleDraw, MaskCategoryAndFramePickWhatIsDrawn) {
    struct Case {
        uint32_t mask;
        int32_t category;
        int32_t subImage;
        std::vector<float> xs;  // top-left x of each quad
        int32_t frame;
    } cases[] = {
        {6, 0, -1, {98, 198}, 3},   // water always; flags 4 shares a bit with 6
        {1, 0, 5, {98, 298}, 1},    // flags 4 not for mask 1
        {6, 7, 0, {198}, 0},        // category 7 only
        {8, 3, 0, {}, 0},           // nothing matches: nothing drawn
    };
    for (const Case& c : cases) {
        m_world.DrawParticles(c.mask, c.category, &m_sprite, c.subImage);
        const std::vector<Vertex24> v = Vertices();
        ASSERT_EQ(v.size(), 6 * c.xs.size()) << c.mask << " " << c.category;
        for (size_t q = 0; q < c.xs.size(); ++q) {
            EXPECT_FLOAT_EQ(v[6 * q].x, c.xs[q]);
            EXPECT_FLOAT_EQ(v[6 * q].y, 98.0f);
            EXPECT_FLOAT_EQ(v[6 * q + 2].x, c.xs[q] + 4);
            EXPECT_FLOAT_EQ(v[6 * q + 2].y, 102.0f);
            EXPECT_FLOAT_EQ(v[6 * q].u, c.frame * 4 / 16.0f);
        }
    }
    // Each quad in its particle's colour (alpha 0.5 gives 127).
    m_world.DrawParticles(~0u, 0, &m_sprite, 0);
    const std::vector<Vertex24> v = Vertices();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    EXPECT_EQ(v[6].colour, 0x7F00FF00u);
    EXPECT_EQ(v[17].colour, 0xFFFF0000u);
}

TEST_F(ParticleDraw, CornerIdsRideOnTheParticleColours) {
    g_CornerIdEnabled = true;
    m_world.DrawParticles(~0u, 7, &m_sprite, 0);
    const std::vector<Vertex24> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // Top-left, top-right, bottom-right, bottom-left: ids 0 to 3 in the low
    // bits of red and blue.
    const uint32_t want[] = {0x7F00FF00u, 0x7F00FF01u, 0x7F01FF00u, 0x7F01FF00u, 0x7F01FF01u, 0x7F00FF00u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].colour, want[i]) << i;
}

TEST_F(ParticleDraw, TheExtendedFormScalesTurnsAndTintsEveryQuadAlike) {
    m_world.DrawParticlesExt(6, 0, &m_sprite, 0, 2.0f, 3.0f, 0.0f, 0x123456, 1.0f);
    std::vector<Vertex24> v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 100 - 2 * 2);
    EXPECT_FLOAT_EQ(v[0].y, 100 - 2 * 3);
    EXPECT_FLOAT_EQ(v[2].x, 100 + 2 * 2);
    for (const Vertex24& vertex : v) EXPECT_EQ(vertex.colour, 0xFF123456u);
    // A quarter turn: the offset (-2, -2) becomes (-2, 2).
    m_world.DrawParticlesExt(6, 7, &m_sprite, 0, 1.0f, 1.0f, 3.1415927f / 2, 0xFFFFFF, 1.0f);
    v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].x, 198.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, 102.0f, 1e-4f);
}

}  // namespace
