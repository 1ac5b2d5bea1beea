// Drawing textures and page entries: the vertices each routine writes into
// the vertex batch (crop offsets, parts clipped to the cropped image, pages
// packed at half scale, alpha rounding, corner ids, tiling starts, the 8 x 8
// and 1-pixel fixes).
#include "support/GLDevice.h"

#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <cmath>
#include <vector>

namespace {

class TextureDraw : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        std::vector<uint32_t> pixels(32 * 16, 0xFFFFFFFFu);
        m_id = Texture_CreateFromPixels(32, 16, reinterpret_cast<const uint8_t*>(pixels.data()), 32 * 16 * 4, 6, 0);
        ASSERT_GE(m_id, 0);
        VertexBatch_Flush();
    }
    void TearDown() override {
        VertexBatch_Flush();
        Texture_Free(m_id);
    }
    GPUTexture* Gpu() const { return Texture_GetIfUsed(m_id)->texture; }
    // The last n vertices written (the batch's next free vertex, less n; for
    // fans, which flush at every reservation, the last fan's with n = 0).
    const Vertex24* Last(int n, int kind = PRIM_TRIANGLELIST) const {
        return static_cast<const Vertex24*>(VertexBatch_Alloc(kind, Gpu(), kLayoutTextured, 0)) - n;
    }
    TPE Entry() const {
        // On the page at (4, 2), 10 x 8, placed at (3, 1) of a 20 x 12 frame.
        return TPE{4, 2, 10, 8, 3, 1, 10, 8, 20, 12, static_cast<int16_t>(m_id)};
    }
    int32_t m_id = -1;
};

}  // namespace

TEST_F(TextureDraw, AnEntryIsPlacedByItsCropOffsetsAndScaled) {
    TPE e = Entry();
    ASSERT_TRUE(GR_TPE_Draw(&e, 0xFFFFFF, 0, 0, 100, 50, 2, 1, 0, 1));
    const Vertex24* v = Last(6);
    EXPECT_FLOAT_EQ(v[0].x, 106);
    EXPECT_FLOAT_EQ(v[1].x, 126);
    EXPECT_FLOAT_EQ(v[0].y, 51);
    EXPECT_FLOAT_EQ(v[2].y, 59);
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 32);
    EXPECT_FLOAT_EQ(v[2].u, 14.0f / 32);
    EXPECT_FLOAT_EQ(v[2].v, 10.0f / 16);
    // TL, TR, BR, BR, BL, TL.
    EXPECT_EQ(v[2].x, v[3].x);
    EXPECT_EQ(v[0].x, v[5].x);
    EXPECT_FLOAT_EQ(v[4].x, 106);

    // A zero target size is drawn 1 pixel wide and the entry keeps the 1.
    TPE flat = Entry();
    flat.targetWidth = 0;
    ASSERT_TRUE(GR_TPE_Draw(&flat, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1));
    EXPECT_EQ(flat.targetWidth, 1);
    EXPECT_FLOAT_EQ(Last(6)[1].x - Last(6)[0].x, 1);

    TPE none = Entry();
    none.texture = -1;
    EXPECT_FALSE(GR_TPE_Draw(&none, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1));
    EXPECT_FALSE(GR_TPE_Draw(nullptr, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1));
}

TEST_F(TextureDraw, PartsAreClippedToTheCroppedImageAndMappedThroughThePackingScale) {
    TPE e = Entry();
    // Left 0 lies in the 3-pixel margin: the quad starts 3 x scale right and is 3 narrower.
    ASSERT_TRUE(GR_TPE_DrawPart(&e, 0xFFFFFF, 0, 1, 8, 4, 50, 0, 2, 1, 0, 1));
    const Vertex24* v = Last(6);
    EXPECT_FLOAT_EQ(v[0].x, 56);
    EXPECT_FLOAT_EQ(v[1].x, 56 + 5 * 2);
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 32);

    // A part wholly inside the margin draws nothing and succeeds.
    const Vertex24* before = Last(0);
    ASSERT_TRUE(GR_TPE_DrawPart(&e, 0xFFFFFF, 0, 0, 2, 4, 0, 0, 1, 1, 0, 1));
    EXPECT_EQ(Last(0), before);

    // Packed at half scale: 5 source pixels drawn 10 wide; a part 4 wide
    // samples 2 source pixels, in both part routines.
    TPE half = Entry();
    half.width = 5;
    half.xOffset = 0;
    ASSERT_TRUE(GR_TPE_DrawPart(&half, 0xFFFFFF, 2, 1, 4, 2, 0, 0, 1, 1, 0, 1));
    v = Last(6);
    EXPECT_FLOAT_EQ((v[1].u - v[0].u) * 32, 2);
    EXPECT_FLOAT_EQ(v[0].u * 32, 5);
    ASSERT_TRUE(GR_TPE_DrawGeneral(&half, 0, 0, 0, 0, 2, 1, 4, 2, 0, 0, 1, 1, 0, 1));
    v = Last(6);
    EXPECT_FLOAT_EQ((v[1].u - v[0].u) * 32, 2);
}

TEST_F(TextureDraw, FourColourAlphaIsRoundedForEntriesTruncatedForTexturesAndCornerIdsMarkTheCorners) {
    TPE e = Entry();
    ASSERT_TRUE(GR_TPE_DrawGeneral(&e, 0x112233, 0x112233, 0x112233, 0x112233, 3, 1, 10, 8, 0, 0, 1, 1, 0, 0.5f));
    EXPECT_EQ(Last(6)[0].colour >> 24, 128u);
    ASSERT_TRUE(GR_Texture_DrawGeneral(m_id, 0x112233, 0x112233, 0x112233, 0x112233, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0.5f));
    EXPECT_EQ(Last(6)[0].colour >> 24, 127u);

    g_CornerIdEnabled = true;
    ASSERT_TRUE(GR_Texture_DrawGeneral(m_id, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0, 0, 8, 8, 0, 0, 1, 1, 0, 1));
    g_CornerIdEnabled = false;
    const Vertex24* v = Last(6);
    const uint32_t ids = 0x00010001u;
    EXPECT_EQ(v[0].colour & ids, 0u);          // top-left
    EXPECT_EQ(v[1].colour & ids, 0x00000001u); // top-right
    EXPECT_EQ(v[2].colour & ids, 0x00010000u); // bottom-right
    EXPECT_EQ(v[4].colour & ids, ids);         // bottom-left
    EXPECT_EQ(v[0].colour & ~ids, 0xFFFEFFFEu & ~ids);
}

TEST_F(TextureDraw, TiledTexturesStartAtTheFirstTileThatReachesTheArea) {
    // A 32 x 16 page at scale 1 tiled over 0..64: from x -5 the first column
    // is at -5, from x 40 at -24.
    for (const auto& c : {std::pair<float, float>{-5, -5}, {40, -24}}) {
        VertexBatch_Flush();
        ASSERT_TRUE(GR_Texture_DrawTiled(m_id, true, false, 0xFFFFFF, 0, 0, c.first, 0, 1, 1, 0, 0, 64, 16, 1));
        // Each fan flushes the one before it, so the last fan's vertices are
        // the block's first four: the last column's. Count back to the first.
        const Vertex24* last = Last(0, PRIM_TRIANGLEFAN);
        const float columns = std::floor((64 - c.second) / 32 - 1e-4f) + 1;
        EXPECT_FLOAT_EQ(last[0].x, c.second + 32 * (columns - 1)) << c.first;
    }
    EXPECT_FALSE(GR_Texture_DrawTiled(m_id, true, true, 0xFFFFFF, 0, 0, 0, 0, 0.01f, 1, 0, 0, 64, 64, 1));
}

TEST_F(TextureDraw, APageWithoutSizeIsDrawnEightByEight) {
    TexturePage* page = Texture_GetIfUsed(m_id);
    page->width = 0;
    ASSERT_TRUE(GR_Texture_Draw(m_id, 0xFFFFFF, 0, 0, 10, 10, 1, 1, 0, 1));
    const Vertex24* v = Last(6);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 8);
    EXPECT_FLOAT_EQ(v[2].y - v[0].y, 8);
    EXPECT_FLOAT_EQ(v[2].u, 1);
    EXPECT_EQ(page->width, 8);
    EXPECT_FLOAT_EQ(page->texelWidth, 0.125f);
    EXPECT_FALSE(GR_Texture_Draw(-1, 0xFFFFFF, 0, 0, 10, 10, 1, 1, 0, 1));
}

TEST_F(TextureDraw, APerspectiveCameraDrawsATiledEntryOnce) {
    CCameraManager::Clear();
    CCamera* camera = CCameraManager::CreateCamera();
    camera->m_viewWidth = 200;
    camera->m_viewHeight = 100;
    camera->Rebuild();
    g_ViewRect = {0, 0, 200, 100, 0};
    CCameraManager::SetActiveCamera(camera->m_id);
    TPE e = Entry();
    // A 2-D camera tiles: the last quad is the bottom-right tile, far from (5, 5).
    ASSERT_TRUE(GR_TPE_DrawTiled(&e, true, true, 0xFFFFFF, 0, 0, 5, 5, 1, 1, 1));
    EXPECT_GT(Last(6)[0].x, 100);
    Matrix p;
    Matrix_BuildProjectionPerspective(&p, 1, -0.5f, 1, 32000);
    camera->SetProjMat(p);
    ASSERT_TRUE(GR_TPE_DrawTiled(&e, true, true, 0xFFFFFF, 0, 0, 5, 5, 1, 1, 1));
    const Vertex24* v = Last(6);
    EXPECT_FLOAT_EQ(v[0].x, 8);  // (5, 5) plus the crop offsets (3, 1)
    EXPECT_FLOAT_EQ(v[0].y, 6);
    EXPECT_FLOAT_EQ(v[1].x, 18);
    CCameraManager::Clear();
}
