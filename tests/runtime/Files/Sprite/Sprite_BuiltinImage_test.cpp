// The built-in image table drawn at build time: 17 images of the sizes the
// runtime relies on, each decodable, textures made in place from them, and
// the range that is never freed.
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/JPEG_Main.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_EmbeddedImage.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BuiltinImages, SeventeenImagesOfTheirSizesDecodeAndMakeTexturesInPlace) {
    BuiltinImage_InstallTable(g_BuiltinImageTable);
    ASSERT_EQ(BuiltinImage_Count(), 17);
    struct Case {
        int index, width, height;
        ImageFormat format;
    };
    const Case cases[] = {{0, 64, 64, IMAGE_RAW}, {1, 64, 64, IMAGE_RAW}, {14, 64, 64, IMAGE_RAW},
                          {15, 256, 128, IMAGE_RAW}, {16, 64, 64, IMAGE_PNG}};
    for (const Case& c : cases) {
        GPUTexture* texture = BuiltinImage_CreateTexture(c.index);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->data, nullptr);
        EXPECT_TRUE(BuiltinImage_Contains(texture->data)) << c.index;
        EXPECT_TRUE(BuiltinImage_Contains(texture->data + texture->dataSize - 1)) << c.index;
        EXPECT_EQ(Image_Recognise(texture->data, static_cast<uint32_t>(texture->dataSize)), c.format) << c.index;
        int32_t w = 0, h = 0;
        if (c.format == IMAGE_RAW) {
            std::memcpy(&w, texture->data + 4, 4);
            std::memcpy(&h, texture->data + 8, 4);
            EXPECT_EQ(texture->dataSize, 16 + w * h * 4);
        } else {
            EXPECT_TRUE(Image_GetSize(texture->data, static_cast<uint32_t>(texture->dataSize), &w, &h));
        }
        EXPECT_EQ(texture->width, c.width) << c.index;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        Graphics::FreeTexture(texture);  // the image itself stays
    }
    // The PNG decodes to a shape: opaque somewhere, clear in a corner.
    GPUTexture* png = BuiltinImage_CreateTexture(16);
    int32_t w, h;
    uint8_t* pixels = ReadPNG(png->data, static_cast<uint32_t>(png->dataSize), &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[3], 0);
    int opaque = 0;
    for (int i = 0; i < w * h; ++i) opaque += pixels[i * 4 + 3] > 200;
    EXPECT_GT(opaque, 100);
    MM_FREE(pixels);
    Graphics::FreeTexture(png);

    GPUTexture* empty = BuiltinImage_CreateTexture(17);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->data, nullptr);
    Graphics::FreeTexture(empty);
    EXPECT_FALSE(BuiltinImage_Contains(g_BuiltinImageTable + g_BuiltinImageTableSize));
    EXPECT_FALSE(BuiltinImage_Contains(nullptr));
}
