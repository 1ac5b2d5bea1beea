// GIF capture from surfaces drawn on llvmpipe, decoded back with giflib:
// the screen, the frames with their loop and delay blocks, fixed-palette
// pixels exactly and quantised ones within a few steps, the top row on top;
// the GIF table's slots; what fails and what it leaves behind.
#include "Graphics/Graphics_Gif.h"
#include "runtime/Files/Graphics/Graphics_GifTest.h"

#include "runtime/Files/Function/Function_TestCall.h"
#include "support/GLDevice.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Camera/Camera_Manager.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "support/TempDir.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gif_test {

using giftest::Decoded;

// The four bars drawn across the top 32 rows (red, green, blue); grey below.
// (A frame of 3072 pixels teaches the quantiser from 102 samples: enough for
// a handful of colours to come back within a few steps.)
constexpr uint8_t kBars[4][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr uint8_t kGrey[3] = {128, 128, 128};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> g_Lines;

struct GifCapture : fntest::BuiltinTest {
    testsupport::TempDir temp{"zentrik-gif"};
    std::string dir = temp.String();

    void SetUp() override {
        BuiltinTest::SetUp();
        ASSERT_TRUE(gltest::EnsureDevice());
        gltest::ResetDevice(640, 480);
        gltest::ResetSurfacesAndCamera();
        setenv("ZENTRIK_SAVE_DIR", dir.c_str(), 1);
        g_Lines.clear();
        Console_SetSystemLog([](const char* line) { g_Lines.emplace_back(line); });
    }
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        Gif_FreeAll();
        Buffer_FreeAll();
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        Surface_FreeAll();
        CCameraManager::Clear();
        unsetenv("ZENTRIK_SAVE_DIR");
        if (std::getenv("GIF_KEEP")) {
            std::printf("kept %s\n", dir.c_str());
            temp.Keep();
        }
        BuiltinTest::TearDown();
    }
    static uint32_t Word(const uint8_t c[3]) {
        return 0xFF000000u | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
    }
    // A 64 x 48 surface: the bars over the top 32 rows, grey below.
    int32_t Bars() {
        const int32_t id = Surface_Create(64, 48, -1, SURFACE_RGBA8UNORM);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(Surface_SetTarget(0, id));
        GR_Draw_Clear(Word(kGrey));
        for (int32_t bar = 0; bar < 4; ++bar) {
            const uint32_t c = Word(kBars[bar]);
            GR_Draw_Rectangle(bar * 16.0f, 0.0f, bar * 16.0f + 15.0f, 31.0f, c, c, c, c, false);
        }
        VertexBatch_Flush();
        EXPECT_TRUE(Surface_ResetTarget());
        return id;
    }
    static std::string Raised(const std::function<void()>& call) {
        try {
            call();
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }
    static int32_t LiveBuffers() {
        int32_t highest = 0, length = 0;
        return Buffer_CountActive(&highest, &length);
    }
};

TEST_F(GifCapture, FramesFromASurfaceComeBackThroughGiflib) {
    const int32_t surface = Bars();
    // Background: the fixed-palette index of blue (0xBBGGRR).
    const int32_t toFile = Gif_Open(64, 48, true, 0xFF0000u);
    const int32_t toBuffer = Gif_Open(64, 48, false, 0);
    ASSERT_EQ(toFile, 0);
    ASSERT_EQ(toBuffer, 1);
    for (int32_t gif : {toFile, toBuffer}) {
        EXPECT_EQ(Gif_AddSurface(gif, surface, 5, 0, 0, true), 0);
        EXPECT_EQ(Gif_AddSurface(gif, surface, 10, 0, 0, true), 0);
        EXPECT_EQ(Gif_AddSurface(gif, surface, 20, -8, 4, false), 0);
    }
    ASSERT_EQ(Gif_Save(toFile, "capture/anim.gif"), 0);
    const int32_t buffer = Gif_SaveBuffer(toBuffer);
    ASSERT_GE(buffer, 0);
    EXPECT_EQ(Gif_CountOpen(), 0);
    EXPECT_EQ(LiveBuffers(), 1);  // the file's buffer is gone, the other handed over

    IBuffer* held = Buffer_Get(buffer);
    ASSERT_NE(held, nullptr);
    std::vector<std::vector<uint8_t>> files = {ReadFile(dir + "/capture/anim.gif"),
                                               std::vector<uint8_t>(held->m_pData, held->m_pData + held->m_UsedSize)};
    for (size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(f == 0 ? "saved file" : "buffer");
        Decoded d(files[f]);
        ASSERT_NE(d.gif, nullptr);
        EXPECT_EQ(d.gif->SWidth, 64);
        EXPECT_EQ(d.gif->SHeight, 48);
        EXPECT_EQ(d.gif->SBackGroundColor, f == 0 ? 3 : 0);
        ASSERT_EQ(d.gif->ImageCount, 3);
        const int32_t delays[3] = {5, 10, 20};
        for (int32_t i = 0; i < 3; ++i) {
            const SavedImage& image = d.gif->SavedImages[i];
            EXPECT_EQ(image.ImageDesc.Width, 64);
            EXPECT_EQ(image.ImageDesc.Height, 48);
            ASSERT_NE(image.ImageDesc.ColorMap, nullptr);
            bool loop = false;
            for (int32_t e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& b = image.ExtensionBlocks[e];
                const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
                if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                    std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
                    next.Bytes[1] == 0 && next.Bytes[2] == 0)
                    loop = true;
            }
            EXPECT_TRUE(loop) << "frame " << i;
            GraphicsControlBlock control{};
            ASSERT_EQ(DGifSavedExtensionToGCB(d.gif, i, &control), GIF_OK);
            EXPECT_EQ(control.DelayTime, delays[i]);
            EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        }
        // Quantised frames: the bars on top, grey below, within 8 per channel.
        for (int32_t frame = 0; frame < 2; ++frame)
            for (int32_t y : {0, 15, 31, 32, 47})
                for (int32_t x = 0; x < 64; x += 3) {
                    const uint8_t* want = y < 32 ? kBars[x / 16] : kGrey;
                    int32_t got[3];
                    d.Colour(frame, x, y, got);
                    for (int32_t c = 0; c < 3; ++c)
                        ASSERT_LE(std::abs(got[c] - want[c]), 8) << "frame " << frame << " at " << x << "," << y;
                }
        // The fixed-palette frame from (-8, 4): white 255, red 224, blue 3,
        // grey 146; the frame beyond the surface keeps the background.
        const GifByteType background = static_cast<GifByteType>(d.gif->SBackGroundColor);
        struct Pixel {
            int32_t x, y, index;
        } pixels[] = {{8, 0, 255}, {24, 0, 224}, {63, 0, 3}, {8, 27, 255}, {8, 28, 146},
                      {0, 0, background}, {7, 20, background}, {8, 44, background}, {63, 47, background}};
        for (const Pixel& p : pixels) EXPECT_EQ(d.Index(2, p.x, p.y), p.index) << p.x << "," << p.y;
    }
}

TEST_F(GifCapture, IdsTakeTheFirstEmptySlotAndTheTableDoubles) {
    EXPECT_EQ(Gif_Open(0, 10, false, 0), -1);
    EXPECT_EQ(Gif_Open(10, 65536, false, 0), -1);
    EXPECT_EQ(Gif_Capacity(), 0);
    struct Step {
        int32_t id, capacity;
    } steps[] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 8}};
    for (const Step& step : steps) {
        EXPECT_EQ(Gif_Open(65535, 1, false, 0), step.id);
        EXPECT_EQ(Gif_Capacity(), step.capacity);
    }
    EXPECT_EQ(Gif_SaveBuffer(1) >= 0, true);
    EXPECT_EQ(Gif_SaveBuffer(1), -1);  // emptied
    EXPECT_EQ(Gif_Open(8, 8, false, 0), 1);
    EXPECT_EQ(Gif_CountOpen(), 5);
    // Open GIFs and their buffers are freed at game end; the handed-over
    // buffer stays the script's.
    Gif_FreeAll();
    EXPECT_EQ(Gif_CountOpen(), 0);
    EXPECT_EQ(LiveBuffers(), 1);
}

TEST_F(GifCapture, FramesThatCannotBeAddedLeaveNothingBehind) {
    const int32_t surface = Bars();
    const int32_t gif = Gif_Open(20, 20, false, 0);
    ASSERT_EQ(gif, 0);
    EXPECT_EQ(Gif_AddSurface(7, surface, 1, 0, 0, true), -1);
    EXPECT_EQ(Gif_AddSurface(-1, surface, 1, 0, 0, true), -1);
    EXPECT_EQ(Gif_AddSurface(gif, surface + 100, 1, 0, 0, true), -1);
    EXPECT_TRUE(g_Lines.empty());
    // 400 pixels are too few to learn a palette from; a fixed-palette frame
    // of that size is fine. Offsets far outside give a frame of background.
    EXPECT_EQ(Raised([&] { Gif_AddSurface(gif, surface, 1, 0, 0, true); }), "Gif too small");
    EXPECT_EQ(Gif_AddSurface(gif, surface, 1, 0, 0, false), 0);
    EXPECT_EQ(Gif_AddSurface(gif, surface, 1, 2147483647, -2147483647 - 1, false), 0);
    if (Texture_IsFormatSupported(SURFACE_R8UNORM)) {
        const int32_t red = Surface_Create(32, 32, -1, SURFACE_R8UNORM);
        EXPECT_EQ(Gif_AddSurface(gif, red, 1, 0, 0, false), -1);
        ASSERT_EQ(g_Lines.size(), 1u);
        EXPECT_EQ(g_Lines[0], "gif_add_surface - can't add surface with format surface_r8unorm, must be surface_rgba8unorm");
    }
    const int32_t buffer = Gif_SaveBuffer(gif);
    ASSERT_GE(buffer, 0);
    IBuffer* held = Buffer_Get(buffer);
    Decoded d(std::vector<uint8_t>(held->m_pData, held->m_pData + held->m_UsedSize));
    ASSERT_NE(d.gif, nullptr);
    ASSERT_EQ(d.gif->ImageCount, 2);
    EXPECT_EQ(d.Index(0, 0, 0), 255);  // white bar
    EXPECT_EQ(d.Index(0, 19, 19), 224);  // red bar
    EXPECT_EQ(d.Index(1, 10, 10), 0);  // all background
}

TEST_F(GifCapture, AFailedSaveAnswersMinusOneAndStillReleasesTheGif) {
    const int32_t surface = Bars();
    const int32_t buffers = LiveBuffers();
    const int32_t gif = Gif_Open(64, 48, false, 0);
    ASSERT_EQ(Gif_AddSurface(gif, surface, 1, 0, 0, false), 0);
    // A name leaving the save area is refused; nothing is written.
    EXPECT_EQ(Gif_Save(gif, "../outside.gif"), -1);
    EXPECT_EQ(Gif_CountOpen(), 0);
    EXPECT_EQ(LiveBuffers(), buffers);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir).parent_path() / "outside.gif"));
    EXPECT_FALSE(g_Lines.empty());
    EXPECT_EQ(Gif_Save(gif, "again.gif"), -1);

    // An old file stays whole when the new one cannot be written over it.
    const int32_t first = Gif_Open(64, 48, false, 0);
    ASSERT_EQ(Gif_AddSurface(first, surface, 1, 0, 0, false), 0);
    ASSERT_EQ(Gif_Save(first, "keep.gif"), 0);
    const std::vector<uint8_t> kept = ReadFile(dir + "/keep.gif");
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const int32_t second = Gif_Open(64, 48, false, 0);
    ASSERT_EQ(Gif_AddSurface(second, surface, 1, 0, 0, true), 0);
    const int32_t answer = Gif_Save(second, "keep.gif");
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    if (getuid() != 0) {
        EXPECT_EQ(answer, -1);  // root writes anyway
    }
    if (answer != 0) {
        EXPECT_EQ(ReadFile(dir + "/keep.gif"), kept);
    }
    EXPECT_EQ(Gif_CountOpen(), 0);
}

}  // namespace gif_test
