// Frames of run-time sprites on the real graphics device: strips cut into
// frames, textures and owned entries, masks and sprite_collision_mask's
// kinds, frames read back from pages, duplicating and assigning.
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"

#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kClear = 0x00000000u;

// A width x height image of clear pixels with opaque rectangles.
struct Image {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    Image(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w * h), kClear) {}
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) pixels[static_cast<size_t>(y * width + x)] = c;
    }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
};

bool Bit(const CSprite& s, int32_t frame, int32_t x, int32_t y) {
    return s.TestMaskPixel(x, y, s.GetMaskData(frame));
}

class SpriteFrames : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        Sprite_Init();
    }
    void TearDown() override { Sprite_Init(); }
};

}  // namespace

TEST_F(SpriteFrames, AStripIsCutIntoFramesWithTexturesEntriesBoxAndMasks) {
    Image strip(100, 20);
    strip.Fill(2, 3, 5, 9, kRed);      // frame 0
    strip.Fill(40, 0, 41, 1, kRed);    // frame 1 at 7..8
    strip.Fill(99, 0, 99, 19, kRed);   // the column past three frames of 33
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(strip.Bytes(), 100, 20, 3, SPRITE_COLLISION_PRECISE, false, false, 4, 5, true));
    EXPECT_EQ(s.m_numb, 3);
    EXPECT_EQ(s.m_width, 33);
    EXPECT_EQ(s.m_height, 20);
    EXPECT_EQ(s.m_xOrigin, 4);
    ASSERT_EQ(s.m_bitmapCount, 3);
    ASSERT_EQ(s.m_textureCount, 3);
    ASSERT_TRUE(s.m_entriesOwned);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_GE(s.m_pTextures[i], 0);
        EXPECT_EQ(s.m_ppEntries[i]->texture, s.m_pTextures[i]);
        EXPECT_EQ(s.m_ppEntries[i]->targetWidth, 33);
        EXPECT_TRUE(TextureEntry_IsKnown(s.m_ppEntries[i]));
    }
    // The box covers the opaque pixels of every frame; column 99 is dropped.
    EXPECT_EQ(s.m_bboxLeft, 2.0f);
    EXPECT_EQ(s.m_bboxTop, 0.0f);
    EXPECT_EQ(s.m_bboxRight, 8.0f);
    EXPECT_EQ(s.m_bboxBottom, 9.0f);
    // Keep-alpha sprites are not "transparent" (background removal off): no masks.
    EXPECT_EQ(s.m_pMasks, nullptr);
    s.m_transparent = true;
    s.CreateMask();
    ASSERT_EQ(s.m_maskCount, 3);
    EXPECT_TRUE(Bit(s, 0, 2, 3));
    EXPECT_FALSE(Bit(s, 0, 6, 3));
    EXPECT_TRUE(Bit(s, 1, 8, 1));
    EXPECT_FALSE(Bit(s, 2, 8, 1));
    EXPECT_TRUE(Bit(s, -2, 8, 1));  // frame -2 wraps to 1
    const TPE* first = s.m_ppEntries[0];
    s.Clear();
    EXPECT_FALSE(TextureEntry_IsKnown(first));

    // A frame count below 1 loads one frame.
    ASSERT_TRUE(s.LoadFromPixels(strip.Bytes(), 100, 20, 0, 0, false, false, 0, 0, true));
    EXPECT_EQ(s.m_numb, 1);
    EXPECT_EQ(s.m_width, 100);
}

TEST_F(SpriteFrames, CollisionMaskKindsBoxesSharingAndTrimming) {
    Image img(20, 10);
    img.Fill(3, 2, 6, 4, kRed);                 // frame 0: 3..6 x 2..4
    img.Fill(10 + 5, 6, 10 + 5, 6, 0x40FFFFFFu);  // frame 1: one faint pixel at (5, 6)
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(img.Bytes(), 20, 10, 2, SPRITE_COLLISION_PRECISE, false, false, 0, 0, true));
    const float none[4] = {0, 0, 0, 0};

    // Precise with a tolerance above the faint pixel: the box is frame 0's;
    // each entry is trimmed to its frame's visible pixels (tolerance aside).
    s.CollisionMask(true, 0, none, 0, 0x80u << 24);
    EXPECT_EQ(s.m_bboxLeft, 3.0f);
    EXPECT_EQ(s.m_bboxRight, 6.0f);
    EXPECT_EQ(s.m_bboxBottom, 4.0f);
    ASSERT_EQ(s.m_maskCount, 2);
    EXPECT_TRUE(Bit(s, 0, 3, 2));
    EXPECT_FALSE(Bit(s, 1, 5, 6));
    const TPE* e0 = s.m_ppEntries[0];
    EXPECT_EQ(e0->xOffset, 3);
    EXPECT_EQ(e0->x, 3);
    EXPECT_EQ(e0->width, 4);
    EXPECT_EQ(e0->targetHeight, 3);
    EXPECT_EQ(s.m_ppEntries[1]->xOffset, 5);
    EXPECT_EQ(s.m_ppEntries[1]->width, 1);
    // A second call cuts the entry from the full frame again.
    s.CollisionMask(true, 0, none, 0, 0);
    EXPECT_EQ(e0->x, 3);
    EXPECT_EQ(s.m_bboxBottom, 6.0f);
    EXPECT_TRUE(Bit(s, 1, 5, 6));

    // Shared masks: later frames hold frame 0's pixels as well.
    s.CollisionMask(false, 0, none, 0, 0);
    EXPECT_TRUE(Bit(s, 1, 3, 2));
    EXPECT_TRUE(Bit(s, 1, 5, 6));
    EXPECT_FALSE(Bit(s, 0, 5, 6));

    // Kind 1 keeps no masks: the sprite collides by its box.
    s.CollisionMask(true, 1, none, 1, 0);
    EXPECT_EQ(s.m_pMasks, nullptr);
    EXPECT_EQ(s.m_bboxRight, 9.0f);

    // Manual boxes are clamped into the frame.
    const float manual[4] = {-3, 1, 50, 8};
    s.CollisionMask(true, 2, manual, 1, 0);
    EXPECT_EQ(s.m_bboxLeft, 0.0f);
    EXPECT_EQ(s.m_bboxRight, 9.0f);
    EXPECT_EQ(s.m_bboxBottom, 8.0f);
}

TEST_F(SpriteFrames, EllipseAndDiamondMasksFillTheBox) {
    Image img(10, 10);
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(img.Bytes(), 10, 10, 1, SPRITE_COLLISION_PRECISE, false, false, 0, 0, true));
    const float none[4] = {0, 0, 0, 0};
    s.CollisionMask(true, 1, none, 2, 0);  // box 0..9, centre 4.5, radii 5
    EXPECT_TRUE(Bit(s, 0, 4, 4));
    EXPECT_TRUE(Bit(s, 0, 0, 4));
    EXPECT_FALSE(Bit(s, 0, 0, 0));
    EXPECT_FALSE(Bit(s, 0, 9, 9));
    EXPECT_TRUE(Bit(s, 0, 1, 2));   // (-3.5/5)^2 + (-2.5/5)^2 = 0.74
    s.CollisionMask(true, 1, none, 3, 0);
    EXPECT_TRUE(Bit(s, 0, 1, 4));   // 0.7 + 0.1
    EXPECT_FALSE(Bit(s, 0, 0, 4));  // 0.9 + 0.1 is not inside
    EXPECT_FALSE(Bit(s, 0, 1, 2));  // 0.7 + 0.5 >= 1
    // All transparent, mode 0: box 0, 0, 0, 0.
    s.CollisionMask(true, 0, none, 0, 0);
    EXPECT_EQ(s.m_bboxRight, 0.0f);
    EXPECT_EQ(s.m_bboxBottom, 0.0f);
}

TEST_F(SpriteFrames, DuplicatingAPageSpriteReadsItsFramesBackAndOwnsThem) {
    // A 16 x 8 page holding a 4 x 3 image cropped out of an 8 x 6 frame at (2, 1).
    Image page(16, 8);
    page.Fill(10, 4, 13, 6, kRed);
    const int32_t tex = Texture_CreateFromPixels(16, 8, page.Bytes(), 16 * 8 * 4, 6, 0);
    ASSERT_GE(tex, 0);
    static TPE entry;
    entry = TPE{10, 4, 4, 3, 2, 1, 4, 3, 8, 6, static_cast<int16_t>(tex)};
    const int32_t index = Sprite_AddEmpty();
    CSprite* src = Sprite_Data(index);
    src->m_width = 8;
    src->m_height = 6;
    src->m_numb = 1;
    src->m_ppEntries = new TPE*[1]{&entry};
    src->m_entryCount = 1;
    src->m_fromGameData = true;
    src->m_bboxLeft = 2;
    src->m_bboxRight = 5;
    // Precise, with a mask from the data file smaller than its opaque pixels:
    // (2, 1) only, one byte a row.
    src->m_collisionKind = SPRITE_COLLISION_PRECISE;
    src->m_transparent = true;
    static uint8_t fileMask[6];
    fileMask[1] = 0x20;
    src->m_pFileMasks = fileMask;
    src->m_fileMaskCount = 1;

    CBitmap32* b = GenerateBitmapDataForFrame(src, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 8);
    EXPECT_EQ(b->GetHeight(), 6);
    const auto* px = reinterpret_cast<const uint32_t*>(b->m_pixels);
    EXPECT_EQ(px[0], kClear);
    EXPECT_EQ(px[1 * 8 + 2], kRed);
    EXPECT_EQ(px[3 * 8 + 5], kRed);
    EXPECT_EQ(px[4 * 8 + 5], kClear);
    delete b;
    // Only rgba8 pages read back; the error names both formats by their
    // surface names.
    GPUTexture* gpu = Texture_GetIfUsed(tex)->texture;
    const struct {
        int32_t format;
        const char* name;
    } formats[] = {{7, "surface_unknown"}, {8, "surface_unknown"}, {0, "surface_unknown"}, {10, "surface_r32float"}};
    for (const auto& f : formats) {
        gpu->format = f.format;
        const std::string error =
            testbuiltins::ErrorOf([&] { EXPECT_EQ(GenerateBitmapDataForFrame(src, 0), nullptr); });
        EXPECT_EQ(error, std::string("GenerateBitmapDataForFrame() - can't use texture with format ") + f.name +
                             ", must be surface_rgba8unorm")
            << f.format;
    }
    gpu->format = 6;

    const int32_t copy = Sprite_Duplicate(index);
    ASSERT_GT(copy, index);
    CSprite* dup = Sprite_Data(copy);
    EXPECT_STREQ(Sprite_GetName(copy), ("__newsprite" + std::to_string(copy)).c_str());
    EXPECT_EQ(Sprite_Find(Sprite_GetName(copy)), copy);
    EXPECT_TRUE(dup->m_entriesOwned);
    ASSERT_EQ(dup->m_bitmapCount, 1);
    ASSERT_GE(dup->m_pTextures[0], 0);
    EXPECT_NE(dup->m_pTextures[0], tex);
    EXPECT_EQ(dup->m_ppEntries[0]->frameWidth, 8);
    EXPECT_EQ(dup->m_bboxRight, 5.0f);
    // The copy collides by the source's mask, not by its opaque pixels.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Bit(*dup, 0, x, y), Bit(*src, 0, x, y)) << x << ", " << y;
    EXPECT_FALSE(Bit(*dup, 0, 3, 2));
    EXPECT_EQ(Sprite_Duplicate(9999), -1);

    // Assigning into an empty slot makes the sprite there; a data-file source
    // is shared by entry, not by the source's list.
    const int32_t empty = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Delete(empty));
    EXPECT_FALSE(Sprite_Delete(empty));
    ASSERT_TRUE(Sprite_Assign(empty, index));
    CSprite* assigned = Sprite_Data(empty);
    ASSERT_NE(assigned, nullptr);
    EXPECT_EQ(assigned->m_index, empty);
    EXPECT_FALSE(assigned->m_entriesOwned);
    EXPECT_EQ(assigned->GetFrameEntry(0), &entry);
    EXPECT_NE(assigned->m_ppEntries, src->m_ppEntries);
    EXPECT_FALSE(Sprite_Assign(empty, 9999));

    // The frame box: from the entry, all zero beyond the frames.
    float* box = src->GetFrameBBox(0);
    EXPECT_EQ(box[0], 2.0f);
    EXPECT_EQ(box[2], 6.0f);
    MemoryManager::Free(box);
    box = src->GetFrameBBox(1);
    EXPECT_EQ(box[2], 0.0f);
    MemoryManager::Free(box);

    delete[] src->m_ppEntries;
    src->m_ppEntries = nullptr;
    src->m_entryCount = 0;
    Texture_Free(tex);
}

// Assigning takes the source's masks from the data file, or none, whichever
// way the frames are copied: the destination's own file masks would be read
// at the source's size.
TEST_F(SpriteFrames, AssigningTakesTheSourcesFileMasksOrNone) {
    Image img(8, 8);
    img.Fill(2, 2, 3, 3, kRed);
    const struct {
        const char* what;
        bool bitmaps;
    } rows[] = {{"bitmap frames", true}, {"textures only", false}};
    for (const auto& row : rows) {
        CSprite src;
        ASSERT_TRUE(src.LoadFromPixels(img.Bytes(), 8, 8, 1, SPRITE_COLLISION_PRECISE, false, false, 0, 0, true));
        if (!row.bitmaps) {
            for (int32_t i = 0; i < src.m_bitmapCount; ++i) delete src.m_ppBitmaps[i];
            src.m_bitmapCount = 0;
        }
        // A 1 x 1 sprite of the data file with its one-byte mask.
        std::vector<uint8_t> ownMask(1, 0x00);
        CSprite dst;
        dst.m_width = dst.m_height = 1;
        dst.m_numb = 1;
        dst.m_pFileMasks = ownMask.data();
        dst.m_fileMaskCount = 1;
        dst.Assign(&src);
        ASSERT_EQ(dst.GetMaskData(0), src.GetMaskData(0)) << row.what;
        EXPECT_EQ(dst.m_fileMaskCount, 0) << row.what;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Bit(dst, 0, x, y), Bit(src, 0, x, y)) << row.what;
    }
}

TEST_F(SpriteFrames, MergeCountsOnlyTheEntriesItCopied) {
    Image img(8, 8);
    img.Fill(0, 0, 7, 7, kRed);
    CSprite dst;
    ASSERT_TRUE(dst.LoadFromPixels(img.Bytes(), 8, 8, 1, 0, false, false, 0, 0, true));
    CSprite src;
    ASSERT_TRUE(src.LoadFromPixels(img.Bytes(), 8, 8, 1, 0, false, false, 0, 0, true));
    dst.AddFromSprite(&src);
    EXPECT_EQ(dst.m_numb, 2);
    EXPECT_EQ(dst.m_bitmapCount, 2);
    EXPECT_EQ(dst.m_entryCount, 2);

    // A texture-page destination and a source without owned entries: no frames are added.
    static TPE entry;
    entry = TPE{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(dst.m_pTextures[0])};
    CSprite fileLike;
    fileLike.m_numb = 1;
    fileLike.m_width = fileLike.m_height = 8;
    fileLike.m_ppEntries = new TPE*[1]{&entry};
    fileLike.m_entryCount = 1;
    CSprite pages;
    pages.Assign(&src);
    for (int32_t i = 0; i < pages.m_bitmapCount; ++i) delete pages.m_ppBitmaps[i];
    pages.m_bitmapCount = 0;
    const int32_t before = pages.m_numb;
    pages.AddFromSprite(&fileLike);
    EXPECT_EQ(pages.m_numb, before);
    EXPECT_EQ(pages.m_entryCount, before);
    delete[] fileLike.m_ppEntries;
    fileLike.m_ppEntries = nullptr;

    // A run-time sprite holding a data-file sprite's two entries (assigned
    // from it) keeps them, as copies of its own, ahead of the merged frame.
    static TPE fileEntries[2];
    fileEntries[0] = TPE{0, 0, 4, 8, 0, 0, 4, 8, 8, 8, static_cast<int16_t>(dst.m_pTextures[0])};
    fileEntries[1] = TPE{4, 0, 4, 8, 0, 0, 4, 8, 8, 8, static_cast<int16_t>(dst.m_pTextures[0])};
    CSprite fromFile;
    fromFile.m_numb = 2;
    fromFile.m_width = fromFile.m_height = 8;
    TPE* fileList[2] = {&fileEntries[0], &fileEntries[1]};
    fromFile.m_ppEntries = fileList;  // the file's list: never freed by the sprite
    fromFile.m_entryCount = 2;
    fromFile.m_fromGameData = true;
    CSprite assigned;
    assigned.Assign(&fromFile);
    ASSERT_FALSE(assigned.m_entriesOwned);
    assigned.AddFromSprite(&src);
    EXPECT_EQ(assigned.m_numb, 3);
    ASSERT_EQ(assigned.m_entryCount, 3);
    EXPECT_TRUE(assigned.m_entriesOwned);
    for (int32_t i = 0; i < 2; ++i) {
        const TPE* e = assigned.GetFrameEntry(i);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e, &fileEntries[i]) << i;  // a copy: freed with the sprite, the file's stays
        EXPECT_EQ(e->x, fileEntries[i].x) << i;
        EXPECT_EQ(e->texture, fileEntries[i].texture) << i;
        EXPECT_TRUE(TextureEntry_IsKnown(e)) << i;
    }
    ASSERT_NE(assigned.GetFrameEntry(2), nullptr);
    EXPECT_EQ(assigned.GetFrameEntry(2)->texture, assigned.m_pTextures[0]);  // the source's page, copied
    fromFile.m_ppEntries = nullptr;
    fromFile.m_entryCount = 0;
}

TEST_F(SpriteFrames, AnAstcFileGivesOneFrameOfItsSizeWhoseTextureKeepsItsOwnCopy) {
    // Header: magic, 4 x 4 blocks, 1 deep, then 24-bit sizes 8 x 4 x 1; one 16-byte block per 4 x 4.
    std::vector<uint8_t>* file = new std::vector<uint8_t>{0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 8, 0, 0, 4, 0, 0, 1, 0, 0};
    file->resize(16 + 2 * 16, 0);
    CSprite s;
    ASSERT_TRUE(s.LoadFromASTCData(file->data(), static_cast<int32_t>(file->size()), SPRITE_COLLISION_PRECISE, 1, 2));
    const size_t size = file->size();
    delete file;  // the caller's block goes; the texture holds its own
    EXPECT_EQ(s.m_numb, 1);
    EXPECT_EQ(s.m_width, 8);
    EXPECT_EQ(s.m_height, 4);
    EXPECT_EQ(s.m_bboxRight, 0.0f);
    EXPECT_EQ(s.m_pMasks, nullptr);
    ASSERT_EQ(s.m_textureCount, 1);
    const TexturePage* page = Texture_GetIfUsed(s.m_pTextures[0]);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->texture, nullptr);
    EXPECT_EQ(page->texture->dataSize, static_cast<int32_t>(size));
    EXPECT_TRUE(page->texture->ownsData);
    EXPECT_EQ(page->texture->data[0], 0x13);
    ASSERT_NE(s.GetFrameEntry(0), nullptr);
    EXPECT_EQ(s.GetFrameEntry(0)->texture, s.m_pTextures[0]);
}
