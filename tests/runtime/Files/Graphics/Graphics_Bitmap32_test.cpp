// CPU bitmaps: loading platform images, background removal with colour
// bleeding, edge smoothing, resizing, alpha and bounds, and the platform
// image's block and row sizes.
#include "Graphics/Graphics_Bitmap32.h"

#include "MemoryManager.h"
#include "Platform/TBitmap.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds small bitmaps, writes their pixels straight into memory, and checks what CBitmap32 and
// TBitmap make of them. Most cases turn a bitmap into a platform image, load it into a second
// CBitmap32 and compare pixels as 32-bit words with alpha in the top byte and red in the lowest.
// Pixel values are chosen so that a result shows which source pixel it came from. The last test
// works on the platform image itself, through its frames, its rows and its block.
uint32_t PixelAt(const CBitmap32& b, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, b.m_pixels + (static_cast<size_t>(y) * b.m_width + x) * 4, 4);
    return v;
}
// Rows are packed with no padding, so pixel (x, y) starts at byte (y * width + x) * 4. There is no
// bounds check, so callers must keep x and y inside a valid bitmap.
void SetPixel(CBitmap32& b, int32_t x, int32_t y, uint32_t v) {
    std::memcpy(b.m_pixels + (static_cast<size_t>(y) * b.m_width + x) * 4, &v, 4);
}

// A 32-bit platform image of the given pixels.
std::unique_ptr<TBitmap> Platform32(const CBitmap32& source) { return std::unique_ptr<TBitmap>(source.ToTBitmap()); }

}  // namespace

TEST(Bitmap32, ConstructorsCopyCropAndFill) {
    // A width of 0 is raised to 1, and the top byte of the fill colour is ignored: 0x12 becomes
    // 0xFF, so a filled bitmap starts opaque.
    CBitmap32 filled(0, 5, 0x12345678);
    ASSERT_TRUE(filled.IsValid());
    EXPECT_EQ(filled.GetWidth(), 1);
    EXPECT_EQ(filled.GetHeight(), 5);
    EXPECT_EQ(PixelAt(filled, 0, 4), 0xFF345678u);

    CBitmap32 source(4, 3, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) SetPixel(source, x, y, static_cast<uint32_t>(y * 16 + x));
    // Each source pixel holds y * 16 + x, so a value names its origin: 17 is (1, 1), and 35 is (3,
    // 2), which is the crop's corner (1, 1) plus (2, 1).
    CBitmap32 part(&source, 1, 1, 3, 2);
    ASSERT_TRUE(part.IsValid());
    EXPECT_EQ(PixelAt(part, 0, 0), 17u);
    EXPECT_EQ(PixelAt(part, 2, 1), 35u);
    // Columns 2 to 4 are asked of a bitmap 4 wide. The crop is not clipped to fit; the result is
    // invalid and has no width.
    CBitmap32 outside(&source, 2, 0, 3, 1);
    EXPECT_FALSE(outside.IsValid());
    EXPECT_EQ(outside.GetWidth(), 0);

    CBitmap32 invalid;
    CBitmap32 copyOfInvalid(&invalid);
    EXPECT_FALSE(copyOfInvalid.IsValid());
    EXPECT_EQ(copyOfInvalid.ToTBitmap(), nullptr);
    // Even an invalid bitmap answers with an allocated box, here of zeros, which the caller must
    // release with MM_FREE.
    float* box = copyOfInvalid.GetOpaqueBounds();
    EXPECT_EQ(box[0] + box[1] + box[2] + box[3], 0.0f);
    MM_FREE(box);
}

TEST(Bitmap32, LoadingKeepsOrDropsAlphaAndConvertsTwentyFourBitRows) {
    CBitmap32 source(2, 2, 0);
    SetPixel(source, 0, 0, 0x40112233);
    auto platform = Platform32(source);
    CBitmap32 opaque, kept;
    // The last argument decides the alpha: false forces 0x40 up to 0xFF, true keeps it. The colour
    // bytes are the same either way.
    opaque.Load(platform.get(), false, false, false);
    kept.Load(platform.get(), false, false, true);
    EXPECT_EQ(PixelAt(opaque, 0, 0), 0xFF112233u);
    EXPECT_EQ(PixelAt(kept, 0, 0), 0x40112233u);

    // 24-bit rows (format 6), loaded opaque; keep-alpha accepts only format 7.
    std::unique_ptr<TBitmap> rgb(TBitmap::Create());
    rgb->SetPixelFormat(6);
    rgb->SetWidth(3);
    rgb->SetHeight(1);
    uint8_t* row = nullptr;
    rgb->GetScanLine(0, &row, nullptr);
    const uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::memcpy(row, bytes, 9);
    CBitmap32 fromRgb;
    fromRgb.LoadOpaque(rgb.get(), false, false);
    // The third pixel is bytes 7, 8 and 9 of the row. The first of them lands in the lowest byte,
    // giving 0x090807 under an alpha of 0xFF.
    EXPECT_EQ(PixelAt(fromRgb, 2, 0), 0xFF090807u);
    CBitmap32 refused;
    refused.LoadKeepAlpha(rgb.get(), false, false);
    EXPECT_FALSE(refused.IsValid());
}

TEST(Bitmap32, RemovingTheBackgroundBleedsNeighbourColoursAndSmoothsEdges) {
    // A strip with a magenta key at the bottom left.
    CBitmap32 strip(3, 2, 0xFF00FF);
    // Every pixel but these two matches the key, so each removed pixel's colour can be traced to
    // one of them. Pixel (1, 1) touches both, green above and 0xC0 to its right, which is what
    // shows the order of preference.
    SetPixel(strip, 1, 0, 0xFF00A000);
    SetPixel(strip, 2, 1, 0xFF0000C0);
    auto platform = Platform32(strip);
    CBitmap32 keyed;
    keyed.LoadOpaque(platform.get(), true, false);
    EXPECT_EQ(PixelAt(keyed, 1, 0), 0xFF00A000u);
    EXPECT_EQ(PixelAt(keyed, 0, 0), 0x0000A000u);  // left pixel takes its right neighbour
    EXPECT_EQ(PixelAt(keyed, 1, 1), 0x000000C0u);  // right neighbour comes before above
    EXPECT_EQ(PixelAt(keyed, 2, 0) >> 24, 0u);

    // Smooth edges alone changes nothing.
    CBitmap32 same;
    // Smoothing acts beside pixels made transparent by the key. Without background removal there
    // are none, and the magenta stays opaque.
    same.LoadOpaque(platform.get(), false, true);
    EXPECT_EQ(PixelAt(same, 0, 0), 0xFFFF00FFu);

    // Alpha 40 beside one or two transparent pixels ends at 8.
    for (int transparent : {1, 2}) {
        // The key is the bottom-left pixel: red.
        CBitmap32 edge(3, 1, 0xFFFFFF);
        // The strip has one row, so its leftmost pixel is also the bottom-left one and sets the
        // key. The last pixel stays white, and so opaque, unless the second pass paints it in the
        // key colour too.
        SetPixel(edge, 0, 0, 0xFF0000FF);
        SetPixel(edge, 1, 0, 0x28000000);  // alpha 40, black
        if (transparent == 2) SetPixel(edge, 2, 0, 0xFF0000FF);
        auto p = Platform32(edge);
        CBitmap32 smoothed;
        smoothed.LoadKeepAlpha(p.get(), true, true);
        EXPECT_EQ(PixelAt(smoothed, 1, 0) >> 24, 8u) << transparent;
    }
}

TEST(Bitmap32, ResizeAlphaAndBounds) {
    CBitmap32 grid(4, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) SetPixel(grid, x, y, 0xFF000000u | static_cast<uint32_t>(y * 4 + x));
    // Halving picks every second pixel of every second row and does not blend: 0, 2, 8 and 10 are
    // the values at (0, 0), (2, 0), (0, 2) and (2, 2).
    grid.Resize(2, 2);
    EXPECT_EQ(PixelAt(grid, 0, 0) & 0xFF, 0u);
    EXPECT_EQ(PixelAt(grid, 1, 0) & 0xFF, 2u);
    EXPECT_EQ(PixelAt(grid, 0, 1) & 0xFF, 8u);
    EXPECT_EQ(PixelAt(grid, 1, 1) & 0xFF, 10u);

    CBitmap32 image(2, 1, 0xFFFFFF);
    CBitmap32 mask(3, 3, 0x303030);  // grey 48
    // The mask's grey level, 0x30, replaces the image's opaque alpha. The two bitmaps differ in
    // size, which does not stop the copy.
    image.ApplyAlphaFrom(&mask);
    EXPECT_EQ(PixelAt(image, 1, 0) >> 24, 48u);

    CBitmap32 clear(10, 8, 0);
    // The constructor fills with alpha 0xFF even for colour 0, so the 80 pixels must be cleared by
    // hand to become transparent.
    for (int32_t i = 0; i < 80; ++i) SetPixel(clear, i % 10, i / 10, 0);
    float* box = clear.GetOpaqueBounds();
    // With nothing opaque the box comes back inverted, left 9 and top 7 (width and height less
    // one) against right 0 and bottom 0. This differs from the all-zero box of an invalid bitmap.
    EXPECT_EQ(box[0], 9.0f);
    EXPECT_EQ(box[1], 7.0f);
    EXPECT_EQ(box[2], 0.0f);
    EXPECT_EQ(box[3], 0.0f);
    MM_FREE(box);
    // An alpha of 1 already counts as opaque, and the right and bottom edges are inclusive: the
    // box runs from (3, 2) to (6, 5).
    SetPixel(clear, 3, 2, 0x01000000), SetPixel(clear, 6, 5, 0x01000000);
    box = clear.GetOpaqueBounds();
    EXPECT_EQ(box[0], 3.0f);
    EXPECT_EQ(box[1], 2.0f);
    EXPECT_EQ(box[2], 6.0f);
    EXPECT_EQ(box[3], 5.0f);
    MM_FREE(box);
}

TEST(TBitmapBlock, RowSizesFramesAndAssign) {
    // Row sizes for a width of 10, in format order from 1. They are not padded to a multiple of
    // four: format 6 takes 3 bytes a pixel and gives 30.
    const int32_t expected[] = {1, 5, 10, 20, 20, 30, 40};
    for (int32_t format = 1; format <= 7; ++format) EXPECT_EQ(TBitmap::RowSizeFor(format, 10), expected[format - 1]);

    const uint32_t pixels[2] = {0x11223344, 0x55667788};
    std::unique_ptr<TBitmapFrames> frames(TBitmapFrames::CreateFromPixels(reinterpret_cast<const uint8_t*>(pixels), 2, 1));
    EXPECT_EQ(frames->GetFrameCount(), 1);
    EXPECT_EQ(frames->GetFrame(1), nullptr);
    // The caller owns the image GetFrame returns. An index past the last frame gives null, as
    // checked above.
    std::unique_ptr<TBitmap> frame(frames->GetFrame(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPixelFormat(), 7);
    EXPECT_EQ(frame->GetWidth(), 2);
    EXPECT_EQ(frame->RowSize(), 8);
    uint8_t* row = nullptr;
    frame->GetScanLine(0, &row, nullptr);
    EXPECT_EQ(std::memcmp(row, pixels, 8), 0);

    // Assign copies the block and reads the size and format from its header.
    std::unique_ptr<TBitmap> copy(TBitmap::Create());
    copy->Assign(frame.get());
    EXPECT_EQ(copy->GetWidth(), 2);
    EXPECT_EQ(copy->GetPixelFormat(), 7);
    copy->GetScanLine(0, &row, nullptr);
    EXPECT_EQ(std::memcmp(row, pixels, 8), 0);
    CBitmap32 loaded;
    loaded.LoadKeepAlpha(copy.get(), false, false);
    EXPECT_EQ(PixelAt(loaded, 1, 0), 0x55667788u);

    // An attached block is read through its own header: size, and the first
    // row at its data offset; format 7, rows of 4 x width.
    const int32_t length = 2 * 4 + 52;
    auto* block = static_cast<uint8_t*>(MM_CALLOC(static_cast<size_t>(length)));
    // The bytes are copied into a block of their own, so the attached image does not share memory
    // with the frames object.
    std::memcpy(block, frames->m_block, static_cast<size_t>(length));
    std::unique_ptr<TBitmap> attached(TBitmap::Create());
    attached->AttachBlock(block, length);
    EXPECT_EQ(attached->GetWidth(), 2);
    EXPECT_EQ(attached->GetHeight(), 1);
    EXPECT_EQ(attached->GetPixelFormat(), 7);
    EXPECT_EQ(attached->RowSize(), 8);
    attached->GetScanLine(0, &row, nullptr);
    EXPECT_EQ(std::memcmp(row, pixels, 8), 0);
}
