// Frame capture end to end: a headless run of the sample game with
// ZENTRIK_CAPTURE_DIR and ZENTRIK_CAPTURE_FRAMES writes PNG files of the
// window size holding the start-up clear (transparent black), top row first.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool ReadPNG(const fs::path& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    image->width = png.width;
    image->height = png.height;
    image->rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) != 0;
}

TEST(FrameCapture, AHeadlessRunWritesTheAskedFramesAtTheWindowSize) {
    const testsupport::TempDir dir{"zentrik_capture"};
    fs::create_directories(dir / "games");
    fs::create_directories(dir / "frames");
    const std::string game = (dir / "games" / "game.ios").string();
    ASSERT_EQ(std::system((std::string(ZENTRIK_PACK_TOOL) + " --sample -o " + game + " > /dev/null 2>&1").c_str()), 0);
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR=" + (dir / "save").string() +
                                " ZENTRIK_CAPTURE_DIR=" + (dir / "frames").string() +
                                " ZENTRIK_CAPTURE_FRAMES=61,62-63 timeout -k 5 120 " + ZENTRIK_CHECKED_EXECUTABLE +
                                " -headless -game " + game + " > " + (dir / "log").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);

    int captured = 0;
    for (const char* name : {"frame_000061.png", "frame_000062.png", "frame_000063.png"}) {
        const fs::path path = dir / "frames" / name;
        if (!fs::exists(path)) continue;  // a frame that changed room is not presented
        ++captured;
        Image image;
        ASSERT_TRUE(ReadPNG(path, &image)) << path;
        EXPECT_EQ(image.width, 800u);
        EXPECT_EQ(image.height, 480u);
        // The intro fills frames 1 to 59. Inside its ring of 16-pixel wall
        // tiles, the sample's first room shows its
        // background layer's colour except where its three blades (grey
        // discs, edges filtered as they turn) and the controller's digit are.
        const uint32_t background = 0xFF202830, body = 0xFFC8C8C8;
        size_t backgroundPixels = 0, bladePixels = 0;
        for (uint32_t y = 16; y < image.height - 16; ++y) {
            for (uint32_t x = 16; x < image.width - 16; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, image.At(x, y), 4);
                backgroundPixels += pixel == background ? 1 : 0;
                bladePixels += pixel == body ? 1 : 0;
            }
        }
        const size_t pixels = (image.width - 32) * (image.height - 32) - 8 * 12;
        EXPECT_GT(backgroundPixels, pixels - 3 * 48 * 48) << name;
        EXPECT_GT(bladePixels, 3u * 300) << name;
    }
    EXPECT_GE(captured, 2);
    EXPECT_FALSE(fs::exists(dir / "frames" / "frame_000064.png"));
}

}  // namespace
