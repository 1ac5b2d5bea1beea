// The drawing built-ins end to end: a headless run of the scene probe (a
// clear, filled and outlined rectangles, a circle, a thick line, a
// vertex-coloured triangle, a textured user primitive in two blend modes, a
// frozen vertex buffer, alpha) captures a frame whose pixels have the scene's
// colours at sampled points and edges; what draw_getpixel read and what
// screen_save wrote agree with the frame.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel as 0xBBGGRR, the way scripts name colours.
    uint32_t At(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] | p[1] << 8 | p[2] << 16;
    }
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

std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// Each channel within the tolerance of the expected colour.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int g = static_cast<int>(got >> shift & 0xFF), w = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(g - w) > tolerance)
            return ::testing::AssertionFailure() << "got " << Hex(got) << ", want " << Hex(want);
    }
    return ::testing::AssertionSuccess();
}

struct Sample {
    const char* what;
    uint32_t x, y;
    uint32_t colour;  // 0xBBGGRR
    int tolerance;
};

constexpr uint32_t kGrey = 0x404040, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF,
                   kOrange = 0x0080FF;

// Where the probe draws what (see tests/probes/Probe_Scene.cpp). Edges
// are exact: shapes without texture filtering cover whole pixels.
const Sample kScene[] = {
    {"cleared background", 5, 5, kGrey, 0},
    {"filled rectangle", 30, 30, kRed, 0},
    {"filled rectangle's first column", 10, 30, kRed, 0},
    {"filled rectangle's last column (x2 is covered)", 59, 30, kRed, 0},
    {"beside the filled rectangle", 60, 30, kGrey, 0},
    {"filled rectangle's last row", 30, 49, kRed, 0},
    {"below the filled rectangle", 30, 50, kGrey, 0},
    {"outline's left edge", 70, 30, kGreen, 0},
    {"outline's right edge", 119, 30, kGreen, 0},
    {"outline's top edge", 94, 10, kGreen, 0},
    {"outline's bottom edge", 94, 49, kGreen, 0},
    {"inside the outline", 94, 30, kGrey, 0},
    {"beside the outline", 120, 30, kGrey, 0},
    {"circle's centre", 160, 30, kBlue, 0},
    {"circle near its rim", 160, 12, kBlue, 0},
    {"outside the circle's rim", 160, 8, kGrey, 0},
    {"circle's bounding-box corner", 143, 13, kGrey, 0},
    {"thick line's middle", 250, 30, kYellow, 0},
    {"thick line's top row", 250, 26, kYellow, 0},
    {"thick line's bottom row", 250, 33, kYellow, 0},
    {"above the thick line", 250, 25, kGrey, 0},
    {"below the thick line", 250, 34, kGrey, 0},
    {"past the thick line's end", 301, 30, kGrey, 0},
    // The triangle's colours blend between its corners.
    {"triangle near its red corner", 12, 72, kRed, 24},
    {"triangle near its green corner", 66, 72, kGreen, 24},
    {"triangle near its blue corner", 12, 126, kBlue, 24},
    {"triangle's middle", 30, 90, 0x555555, 12},
    {"outside the triangle's long edge", 50, 110, kGrey, 0},
    // The 16 x 16 sprite stretched to 64 x 32: dark red left, teal right.
    {"textured primitive, left half", 120, 90, 0x000080, 2},
    {"textured primitive, right half", 152, 90, 0x808000, 2},
    // The same drawn adding onto the grey background.
    {"added primitive, left half", 192, 90, 0x4040C0, 2},
    {"added primitive, right half", 224, 90, 0xC0C040, 2},
    {"between the two primitives", 172, 90, kGrey, 0},
    {"frozen vertex buffer", 280, 90, kOrange, 0},
    {"frozen vertex buffer's corner", 250, 70, kOrange, 0},
    {"frozen vertex buffer's far corner", 309, 109, kOrange, 0},
    {"past the frozen vertex buffer", 310, 90, kGrey, 0},
    // White at half alpha (127 / 255) over red and over grey.
    {"red under nothing", 30, 170, kRed, 0},
    {"white at half alpha over red", 55, 170, 0x7F7FFF, 1},
    {"white at half alpha over grey", 90, 170, 0x9F9F9F, 1},
};

TEST(SceneProbe, TheFrameHasTheScenesColoursAndTheReadBacksAgree) {
    const testsupport::TempDir dir{"zentrik_scene"};
    fs::create_directories(dir / "games");
    fs::create_directories(dir / "frames");
    ASSERT_TRUE(testsupport::PackProbe(dir, "--scene-probe"));
    const fs::path log = dir / "log";
    EXPECT_EQ(testsupport::RunProbe(dir, "ZENTRIK_CAPTURE_DIR=" + (dir / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=2"), 0);
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Image frame;
    ASSERT_TRUE(ReadPNG(dir / "frames" / "frame_000002.png", &frame)) << all;
    ASSERT_EQ(frame.width, 320u);
    ASSERT_EQ(frame.height, 240u);
    for (const Sample& s : kScene) EXPECT_TRUE(Near(frame.At(s.x, s.y), s.colour, s.tolerance)) << s.what;

    // draw_getpixel read the frame's pixels at the probe's points.
    std::istringstream lines(all);
    std::string line;
    int read = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("scene pixel ", 0) != 0) continue;
        std::istringstream words(line.substr(12));
        double x = 0, y = 0, colour = 0;
        words >> x >> y >> colour;
        EXPECT_EQ(Hex(static_cast<uint32_t>(colour)), Hex(frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y))))
            << "draw_getpixel at " << x << "," << y;
        ++read;
    }
    EXPECT_EQ(read, 16) << all;

    // screen_save wrote the same picture, top row on top.
    fs::path saved;
    if (fs::exists(dir / "save"))
        for (const auto& entry : fs::recursive_directory_iterator(dir / "save"))
            if (entry.path().filename() == "scene.png") saved = entry.path();
    Image screen;
    ASSERT_TRUE(!saved.empty() && ReadPNG(saved, &screen)) << all;
    ASSERT_EQ(screen.width, frame.width);
    ASSERT_EQ(screen.height, frame.height);
    int differing = 0;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x) differing += screen.At(x, y) != frame.At(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
