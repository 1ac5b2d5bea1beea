// Liquid particles end to end: a headless run of the liquid probe under the
// fixed clock. Its container holds the poured liquid (every particle inside
// the walls and above the floor), the count changes only by the region
// deleted, the bodies are joined by all nine kinds, the export has its
// documented layout, and the captured frame shows the tinted particle quads
// where the export puts them.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDelete = 90;
constexpr int kExport = 150;

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel as 0xBBGGRR.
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

bool Near(uint32_t got, uint32_t want, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

struct Particle {
    float x, y;
    uint32_t colour;
};

TEST(LiquidProbe, PouredLiquidStaysInItsContainerAndIsExportedAndDrawnWhereItIs) {
    const testsupport::TempDir dir{"zentrik_liquid"};
    fs::create_directories(dir / "frames");
    ASSERT_TRUE(testsupport::PackProbe(dir, "--liquid-probe"));
    EXPECT_EQ(testsupport::RunProbe(dir, "ZENTRIK_CAPTURE_DIR=" + (dir / "frames").string() +
                                             " ZENTRIK_CAPTURE_FRAMES=" + std::to_string(kExport)),
              0);
    std::ifstream in(dir / "log");
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::map<std::string, double> joints;
    std::map<int, int> counts;
    double poured = 0, before = 0, exported = 0, position = 0, size = 0;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("liqprobe: ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 10));
        std::string what;
        words >> what;
        if (what == "joint") {
            std::string kind;
            words >> kind >> joints[kind];
        } else if (what == "group") {
            double slot = -1;
            words >> slot >> poured;
            EXPECT_EQ(slot, 0);
        } else if (what == "count") {
            double frame = 0, n = 0;
            words >> frame >> n;
            counts[static_cast<int>(frame)] = static_cast<int>(n);
        } else if (what == "deleted") {
            words >> before;
        } else if (what == "export") {
            words >> exported >> position >> size;
        }
    }
    ASSERT_EQ(joints.size(), 9u) << all;
    for (const auto& [kind, id] : joints) EXPECT_GE(id, 1) << kind;
    ASSERT_GT(poured, 300) << all;

    // The count changes once: on the step after the deletion.
    ASSERT_EQ(counts.size(), static_cast<size_t>(kExport + 2)) << all;
    const int after = counts[kExport];
    EXPECT_LT(after, poured - 20) << "a region was deleted";
    for (const auto& [frame, n] : counts) EXPECT_EQ(n, frame <= kDelete ? poured : after) << "frame " << frame;
    EXPECT_EQ(before, poured);

    // The export: a 4-byte mark, then 12 bytes a particle; the position stays.
    EXPECT_EQ(exported, after);
    EXPECT_EQ(position, 4);
    std::ifstream file(dir / "save" / "particles.bin", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 4 + 12 * static_cast<size_t>(after)) << "buffer size " << size;
    uint32_t mark = 0;
    std::memcpy(&mark, bytes.data(), 4);
    EXPECT_EQ(mark, 0xABCDu);
    std::vector<Particle> particles(static_cast<size_t>(after));
    for (size_t i = 0; i < particles.size(); ++i) std::memcpy(&particles[i], bytes.data() + 4 + 12 * i, 12);

    Image frame;
    ASSERT_TRUE(ReadPNG(dir / "frames" / ("frame_" + std::string(6 - std::to_string(kExport).size(), '0') +
                                          std::to_string(kExport) + ".png"),
                        &frame))
        << all;
    int tinted = 0;
    for (const Particle& p : particles) {
        // Inside the walls (x 40 and 360) and above the floor (y 320).
        EXPECT_GT(p.x, 40.0f);
        EXPECT_LT(p.x, 360.0f);
        EXPECT_LT(p.y, 320.0f);
        EXPECT_GT(p.y, 60.0f);
        // Colour word a << 24 | r << 16 | g << 8 | b of the tint (0, 128, 255).
        EXPECT_EQ(p.colour, 0xFF0080FFu);
        tinted += Near(frame.At(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)), 0xFF8000, 6) ? 1 : 0;
    }
    EXPECT_EQ(tinted, after) << "each particle's pixel shows the tint";
    // Above the liquid and beside the container: the cleared background.
    EXPECT_TRUE(Near(frame.At(200, 100), 0x000000, 0));
    EXPECT_TRUE(Near(frame.At(380, 200), 0x000000, 0));
}

}  // namespace
