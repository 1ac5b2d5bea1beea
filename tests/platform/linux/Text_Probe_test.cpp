// Text end to end: a headless run of the text probe (every font source,
// alignments, wrapping, colour and transformed forms) captures a frame in
// which each text's ink lies inside the box its layout reports, in its
// colour, with a tolerance at glyph edges.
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

struct Box {
    std::string name;
    double left, top, right, bottom;
    uint32_t colour;  // 0xBBGGRR
};

// A pixel is ink of a colour when it is close to it (edges blend toward black).
bool IsInk(const uint8_t* p, uint32_t colour) {
    const int want[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - want[i]) > 40) return false;
    return true;
}

TEST(TextProbe, EveryTextsInkLiesInsideItsLayoutBox) {
    const testsupport::TempDir dir{"zentrik_text"};
    fs::create_directories(dir / "games");
    fs::create_directories(dir / "frames");
    fs::copy_file(ZENTRIK_BUNDLE_FONT, dir / "games" / "dejavusans.ttf");
    ASSERT_TRUE(testsupport::PackProbe(dir, "--text-probe"));
    const fs::path log = dir / "log";
    EXPECT_EQ(testsupport::RunProbe(dir, "ZENTRIK_CAPTURE_DIR=" + (dir / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=2"), 0);

    std::vector<Box> boxes;
    std::ifstream in(log);
    std::string line, all;
    while (std::getline(in, line)) {
        all += line + "\n";
        if (line.rfind("box ", 0) != 0) continue;
        std::istringstream words(line.substr(4));
        Box box;
        double colour = 0;
        words >> box.name >> box.left >> box.top >> box.right >> box.bottom >> colour;
        box.colour = static_cast<uint32_t>(colour);
        boxes.push_back(box);
    }
    ASSERT_EQ(boxes.size(), 11u) << all;

    Image frame;
    ASSERT_TRUE(ReadPNG(dir / "frames" / "frame_000002.png", &frame)) << all;
    constexpr double kEdge = 2.0;  // glyph edges may blend a pixel or two outside
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        EXPECT_GT(box.right - box.left, 4);
        EXPECT_GT(box.bottom - box.top, 4);
        size_t inside = 0, outside = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                if (!IsInk(frame.At(x, y), box.colour)) continue;
                const bool in = x + 0.5 >= box.left - kEdge && x + 0.5 <= box.right + kEdge &&
                                y + 0.5 >= box.top - kEdge && y + 0.5 <= box.bottom + kEdge;
                // Another text of a near colour counts only inside its own box.
                (in ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 20u);
        EXPECT_EQ(outside, 0u);
    }
    // The distance-field text has its yellow core, a purple outline and a grey
    // shadow below and to the right of it.
    const Box& sdf = boxes[9];
    ASSERT_EQ(sdf.name, "sdf");
    size_t yellow = 0, outline = 0, grey = 0;
    for (uint32_t y = static_cast<uint32_t>(sdf.top); y < static_cast<uint32_t>(sdf.bottom + 8); ++y)
        for (uint32_t x = static_cast<uint32_t>(sdf.left); x < static_cast<uint32_t>(sdf.right + 8); ++x) {
            yellow += IsInk(frame.At(x, y), 0x00FFFF);
            outline += IsInk(frame.At(x, y), 0x8000C0);
            grey += IsInk(frame.At(x, y), 0x808080);
        }
    EXPECT_GT(yellow, 20u);
    EXPECT_GT(outline, 10u);
    EXPECT_GT(grey, 10u);
}

}  // namespace
