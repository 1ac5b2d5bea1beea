// Pixel conversion of every surface format, half floats, screen capture to
// PNG and the texture information built-ins.
#include "runtime/Files/Function/Function_GraphicsTest.h"
#include "runtime/Files/IO/FileAreaTest.h"

#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using drawtest::A;
using fntest::Show;
using ReadBack = drawtest::DrawTest;

// Pixel data is checked from the bottom up: single half floats, then raw pixel bytes by format
// number, then frame buffer contents through the pixel built-ins and through PNG files read back
// with libpng. Tests of the device draw a known scene first and then compare colours, with red in
// the low byte. The texture built-ins take a plain id or a pointer to a page entry, so both forms
// are tried. Shared state such as g_TextureScale and the list of runtime entries is put back by
// the test that changes it.
TEST(HalfFloat, ConvertsEveryClassOfValueExactly) {
    EXPECT_EQ(Half_ToFloat(0x3C00), 1.0f);
    EXPECT_EQ(Half_ToFloat(0xC000), -2.0f);
    // With exponent bits of zero the ten low bits count steps of 2^-24: 0x0001 is one step and
    // 0x03FF is 1023 of them.
    EXPECT_EQ(Half_ToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(Half_ToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(Half_ToFloat(0x7BFF), 65504.0f);
    EXPECT_TRUE(std::isinf(Half_ToFloat(0x7C00)) && Half_ToFloat(0x7C00) > 0);
    EXPECT_TRUE(std::isnan(Half_ToFloat(0x7E00)));
    // Negative zero compares equal to 0.0f, so only the sign bit can show that the sign survived.
    EXPECT_TRUE(std::signbit(Half_ToFloat(0x8000)) && Half_ToFloat(0x8000) == 0.0f);
}

TEST_F(ReadBack, EachSurfaceFormatBecomesANumberOrAnArray) {
    // The bytes stand in memory order. The answer is 1 for a converted pixel and -1 for a format
    // that is not handled, where the value becomes 0.
    struct Case {
        int32_t format;
        std::vector<uint8_t> bytes;
        std::string shown;
        int32_t answer;
    };
    const float f = 0.25f;
    std::vector<uint8_t> floats(16);
    for (int i = 0; i < 4; ++i) std::memcpy(&floats[static_cast<size_t>(4 * i)], &f, 4);
    // Multi-byte pixels have their low byte first: {1, 2} is 1 + 2 * 256 = 513. The rgba4 bytes
    // form 0xF321, so alpha is 15, red 3, green 2 and blue 1; each is multiplied by 17 to fill a
    // byte, giving 255, 51, 34 and 17. Formats with a single float leave the other three array
    // places at 0.
    const std::vector<Case> cases = {
        {6, {1, 2, 3, 4}, std::to_string(0x04030201), 1},
        {12, {200}, "200", 1},
        {13, {1, 2}, "513", 1},
        // rgba4: alpha in the top bits, then red, green, blue.
        {11, {0x21, 0xF3}, std::to_string(51 | 34 << 8 | 17 << 16 | 255u << 24), 1},
        {9, {0x00, 0x3C}, "[1,0,0,0]", 1},
        {10, {floats[0], floats[1], floats[2], floats[3]}, "[0.25,0,0,0]", 1},
        {14, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x38}, "[1,-2,0,0.5]", 1},
        {15, floats, "[0.25,0.25,0.25,0.25]", 1},
        {7, {1, 2, 3, 4}, "0", -1},
    };
    for (const Case& c : cases) {
        RValue* r = Keep(RValue{});
        RValue_SetUndefined(r);
        EXPECT_EQ(PixelToValue(r, c.bytes.data(), c.format), c.answer) << c.format;
        std::string shown = Show(*r);
        // Large numbers are shown with an exponent and only six digits, so they are rewritten as
        // whole integers to compare each bit.
        if (shown.find('e') != std::string::npos) shown = std::to_string(static_cast<uint32_t>(r->val));
        EXPECT_EQ(shown, c.shown) << c.format;
    }
}

// Width, height and the first pixel of a PNG file.
struct Png {
    uint32_t width = 0, height = 0, first = 0;
};
// A file that is missing or unreadable gives a result of all zeros, because the fields are filled
// only after a complete read.
Png ReadPng(const std::string& path) {
    Png out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // Set between the two read calls, this makes libpng convert to four bytes per pixel whatever
    // the file holds. PNG_IMAGE_SIZE depends on it and has to come later.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        out.width = image.width;
        out.height = image.height;
        std::memcpy(&out.first, pixels.data(), 4);
    }
    return out;
}

TEST_F(ReadBack, ScreenCaptureWritesTheWindowOrAClippedPartOpaque) {
    filetest::FileAreaDirs area;
    area.MakeArea();
    const std::string whole = (area.save / "whole.png").string(), part = (area.save / "part.png").string();
    const std::string none = (area.save / "none.png").string();
    Named("draw_clear_alpha", {0x0000FF, 0.0});  // transparent red: saved opaque
    Named("draw_set_colour", {0x00FF00});
    Named("draw_rectangle", {0, 0, 4, 4, 0});
    Named("screen_save", {"whole.png"});
    // Columns -10 to 9 are asked for and only 0 to 9 exist, so the file is 10 wide. Its first
    // pixel is (0, 2), inside the green rectangle.
    Named("screen_save_part", {"part.png", -10, 2, 20, 3});
    // This part ends at column -5, wholly outside the window, so no file is written.
    Named("screen_save_part", {"none.png", -10, 0, 5, 5});
    const Png w = ReadPng(whole), p = ReadPng(part);
    EXPECT_EQ(w.width, static_cast<uint32_t>(Window_GetWidth()));
    EXPECT_EQ(w.height, static_cast<uint32_t>(Window_GetHeight()));
    EXPECT_EQ(w.first, 0xFF00FF00u);
    EXPECT_EQ(p.width, 10u);
    EXPECT_EQ(p.height, 3u);
    EXPECT_EQ(p.first, 0xFF00FF00u);
    EXPECT_NE(access(none.c_str(), F_OK), 0);
    // draw_getpixel agrees with the capture; the clear's alpha stays in _ext.
    EXPECT_EQ(Number("draw_getpixel", {100, 100}), 0x0000FF);
    // The clear's alpha of 0 leaves the top byte empty, so the extended reading equals the plain
    // one here.
    EXPECT_EQ(Number("draw_getpixel_ext", {100, 100}), 0x0000FF);
    // Pixels outside the target read 0: a pixel beside the window, and the
    // columns of a surface's saved part left of its edge.
    EXPECT_EQ(Number("draw_getpixel_ext", {-1, 100}), 0);
    const A surface = A::Kind(KIND_REF, Named("surface_create", {8, 8}).v64);
    Named("surface_set_target", {surface});
    Named("draw_clear", {0x00FF00});
    Named("surface_reset_target");
    // A surface's part is not clipped as the screen's is: the file keeps the full width of 4, and
    // its two columns left of the edge are 0. The green clear makes sure that a pixel from inside
    // could not read as 0.
    Named("surface_save_part", {surface, "edge.png", -2, 0, 4, 2});
    const Png edge = ReadPng((area.save / "edge.png").string());
    EXPECT_EQ(edge.width, 4u);
    EXPECT_EQ(edge.first, 0u);
    Named("surface_free", {surface});
    area.RemoveArea();
}

// Without a view being drawn a room position is rounded to the pixel.
TEST_F(ReadBack, GetpixelRoundsTheRoomPositionToThePixel) {
    Named("draw_clear_alpha", {0xFF0000, 1.0});  // blue
    Named("draw_set_colour", {0x0000FF});
    Named("draw_rectangle", {11, 0, 20, 10, 0});
    // The red rectangle starts at column 11, so 10.4 falls on blue column 10 and 10.6 on red
    // column 11.
    EXPECT_EQ(Number("draw_getpixel", {10.4, 5}), 0xFF0000);
    EXPECT_EQ(Number("draw_getpixel", {10.6, 5}), 0x0000FF);
    // An exact half goes up: 10.5 reads column 11, which is red with full alpha.
    EXPECT_EQ(Number("draw_getpixel_ext", {10.5, 5}), 0xFF0000FFu);
}

// Texture arguments are numbers or pointers: other kinds raise.
TEST_F(ReadBack, TextureArgumentsOfAnotherKindRaise) {
    for (const char* name :
         {"texture_get_width", "texture_get_height", "texture_get_uvs", "texture_preload", "texture_set_priority"}) {
        // Each built-in puts its own name into the message, so the expected text is built from the
        // name called.
        EXPECT_EQ(Error(name, {"a", 0}), std::string(name) + " argument 1 incorrect type (string) expecting a Number or Pointer")
            << name;
        EXPECT_EQ(Error(name, {0, 0}), "") << name;
    }
}

TEST_F(ReadBack, TextureInformationForPlainIdsAndNoTexture) {
    // -1 is no texture and counts as one pixel by one, so that a size of 0 is not returned.
    EXPECT_EQ(Number("texture_get_width", {-1}), 1);
    EXPECT_EQ(Number("texture_get_height", {-1}), 1);
    EXPECT_EQ(Show(Named("texture_get_uvs", {0})), "[0,0,1,1,0,0,1,1]");
    const int32_t saved = g_TextureScale;
    // 3 is no power of two and the others are not positive. The error comes before anything is
    // stored, so the scale stays as it was.
    for (int bad : {3, 0, -2}) {
        EXPECT_EQ(Error("texture_global_scale", {bad}),
                  "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        EXPECT_EQ(g_TextureScale, saved);
    }
    for (int good : {2, 4, 1}) {
        Named("texture_global_scale", {good});
        EXPECT_EQ(g_TextureScale, good);
    }
    g_TextureScale = saved;
}

// An entry held at half size on its page (a scaled texture group): the last
// two values are its drawn (cropped) size over the full image.
TEST_F(ReadBack, TextureUvsOfAPageEntryGiveItsCroppedShareOfTheImage) {
    const std::vector<uint32_t> pixels(64 * 32, 0xFFFFFFFFu);
    const int32_t texture = Texture_CreateFromPixels(64, 32, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                     64 * 32 * 4, 6, 0);
    // A failed creation must stop the test, as the entry below stores this number.
    ASSERT_GE(texture, 0);
    // The entry lies at (8, 4) on a 64 by 32 page and is 16 by 8 there. Its corners are therefore
    // 8 / 64 = 0.125, 4 / 32 = 0.125, 24 / 64 = 0.375 and 12 / 32 = 0.375. The offsets 2 and 3 are
    // passed on unchanged, and the shares are 32 / 64 and 16 / 32, both 0.5.
    TPE entry{8, 4, 16, 8, 2, 3, 32, 16, 64, 32, static_cast<int16_t>(texture)};
    TextureEntry_AddRuntime(&entry);
    const A pointer = A::Kind(KIND_PTR, reinterpret_cast<intptr_t>(&entry));
    EXPECT_EQ(Show(Named("texture_get_uvs", {pointer})), "[0.125,0.125,0.375,0.375,2,3,0.5,0.5]");
    // The entry is a local variable, so it must leave the runtime list before the test returns, or
    // the list would keep a dangling pointer.
    TextureEntry_RemoveRuntime(&entry);
    Texture_Free(texture);
}

}  // namespace
