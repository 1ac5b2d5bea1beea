// The sample game end to end, as a player sees and hears it: a headless run
// of the packed game plays its intro (the title slides up and fades in),
// then draws its three blades as sprites along their rows, and the intro's
// chime and the sound its controller plays when the room starts reach the
// output device (the file device's WAV).
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SampleRun : ::testing::Test {
    void SetUp() override {
        fs::create_directories(m_dir / "frames");
        const std::string game = (m_dir / "game.ios").string();
        ASSERT_EQ(std::system((std::string(ZENTRIK_PACK_TOOL) + " --sample -o " + game + " > /dev/null 2>&1").c_str()), 0);
        const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() +
                                    " ZENTRIK_CAPTURE_DIR=" + (m_dir / "frames").string() +
                                    " ZENTRIK_CAPTURE_FRAMES=20,58,62 ZENTRIK_AUDIO_DEVICE=file:" + (m_dir / "out.wav").string() +
                                    " timeout -k 5 120 " + ZENTRIK_EXECUTABLE + " -headless -game " + game + " > " +
                                    (m_dir / "log").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // A captured frame, RGBA: by default the first room's second frame (the
    // intro fills frames 1 to 59, the room change's frame is not shown).
    bool ReadFrame(png_image* png, std::vector<uint8_t>* rgba, const char* name = "frame_000062.png") {
        png->version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(png, (m_dir / "frames" / name).c_str())) return false;
        png->format = PNG_FORMAT_RGBA;
        rgba->resize(PNG_IMAGE_SIZE(*png));
        return png_image_finish_read(png, nullptr, rgba->data(), 0, nullptr) != 0;
    }
    testsupport::TempDir m_dir{"zentrik_sample"};
};

// The intro's title slides up from y 320 to 220 and fades in over its first
// 40 frames: a third of the way it is lower and dimmer than at its end.
TEST_F(SampleRun, TheIntroTitleSlidesUpAndFadesIn) {
    const struct {
        const char* frame;
        double centreMin, centreMax;
        int32_t redMin, redMax;
    } rows[] = {{"frame_000020.png", 255, 285, 0x50, 0xC0}, {"frame_000058.png", 215, 225, 0xE8, 0xFF}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frame);
        png_image png{};
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ReadFrame(&png, &rgba, r.frame));
        // Down the column x 300: the rows the banner covers (not the intro
        // room's near-black), and the red of its body just above its stripe.
        const uint32_t x = 300;
        double sum = 0;
        int32_t count = 0;
        for (uint32_t y = 0; y < png.height; ++y) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * png.width + x) * 4];
            if (p[0] < 0x20 && p[1] < 0x20 && p[2] < 0x20) continue;
            sum += y;
            ++count;
        }
        ASSERT_GT(count, 50);
        const double centre = sum / count;
        EXPECT_GE(centre, r.centreMin);
        EXPECT_LE(centre, r.centreMax);
        const uint8_t red = rgba[(static_cast<size_t>(std::lround(centre) - 14) * png.width + x) * 4];
        EXPECT_GE(red, r.redMin);
        EXPECT_LE(red, r.redMax);
    }
}

TEST_F(SampleRun, TheBladesAreDrawnAsSpritesAlongTheirRows) {
    png_image png{};
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadFrame(&png, &rgba));
    auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t value;
        std::memcpy(&value, &rgba[(static_cast<size_t>(y) * png.width + x) * 4], 4);
        return value;
    };
    const uint32_t body = 0xFFC8C8C8;
    // Each blade's grey disc sits on its row (y 128, 256, 384) near the left
    // edge where it was placed; the rows between the blades are background.
    for (uint32_t row : {128u, 256u, 384u}) {
        int32_t covered = 0;
        for (uint32_t y = row - 16; y <= row + 16; ++y)
            for (uint32_t x = 40; x < 110; ++x) covered += pixel(x, y) == body ? 1 : 0;
        EXPECT_GT(covered, 400) << "row " << row;
        EXPECT_EQ(pixel(70, row - 64), 0xFF202830u) << "row " << row;
    }
    EXPECT_EQ(pixel(400, 128), 0xFF202830u);
}

// The curve blade, placed at x 64 on row 48, has been stepped along its
// curve by its timed call: its disc's centre lies to the right of where it
// was placed.
TEST_F(SampleRun, TheCurveBladeGlidesAlongItsCurve) {
    png_image png{};
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadFrame(&png, &rgba));
    const uint32_t body = 0xFFC8C8C8;
    double sum = 0;
    int32_t count = 0;
    for (uint32_t y = 36; y <= 60; ++y) {
        for (uint32_t x = 16; x < 400; ++x) {
            uint32_t value;
            std::memcpy(&value, &rgba[(static_cast<size_t>(y) * png.width + x) * 4], 4);
            if (value != body) continue;
            sum += x;
            ++count;
        }
    }
    ASSERT_GT(count, 200);
    EXPECT_GT(sum / count, 74.0);
}

TEST_F(SampleRun, TheArenaIsWalledByItsTilemap) {
    png_image png{};
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadFrame(&png, &rgba));
    auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t value;
        std::memcpy(&value, &rgba[(static_cast<size_t>(y) * png.width + x) * 4], 4);
        return value;
    };
    const uint32_t brick = 0xFF2F4F7F, mortar = 0xFF1F2F4F, floor = 0xFF202830;
    // Bricks on all four edges, with mortar on each tile's last row and
    // column; the cells inside show the background.
    for (auto [x, y] : {std::pair{4u, 200u}, {400u, 4u}, {790u, 300u}, {300u, 470u}, {4u, 4u}})
        EXPECT_EQ(pixel(x, y), brick) << x << ", " << y;
    EXPECT_EQ(pixel(4, 207), mortar);
    EXPECT_EQ(pixel(15, 200), mortar);
    EXPECT_EQ(pixel(20, 200), floor);
    EXPECT_EQ(pixel(400, 20), floor);
}

TEST_F(SampleRun, TheControllerShowsItsVisitsInTheContentFont) {
    png_image png{};
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadFrame(&png, &rgba));
    auto white = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * png.width + x) * 4];
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    // "1" in seven segments: the glyph cell's right column is ink from top to
    // bottom, its left column and the middle row are not.
    for (uint32_t y = 17; y < 27; ++y) {
        EXPECT_TRUE(white(23, y)) << "right column, y " << y;
        EXPECT_FALSE(white(16, y)) << "left column, y " << y;
    }
    EXPECT_FALSE(white(19, 22));
    for (uint32_t x = 26; x < 60; ++x) EXPECT_FALSE(white(x, 22)) << "past the text, x " << x;
}

TEST_F(SampleRun, TheIntroChimeThenTheRoomStartSoundReachTheOutput) {
    std::ifstream in(m_dir / "out.wav", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    const std::string text(bytes.begin(), bytes.end());
    const size_t fmt = text.find("fmt ");
    const size_t data = text.find("data");
    ASSERT_NE(fmt, std::string::npos);
    ASSERT_NE(data, std::string::npos);
    uint16_t format, channels;
    uint32_t rate;
    std::memcpy(&format, &bytes[fmt + 8], 2);
    std::memcpy(&channels, &bytes[fmt + 10], 2);
    std::memcpy(&rate, &bytes[fmt + 12], 4);
    ASSERT_EQ(format, 3);  // float samples
    std::vector<float> left;
    for (size_t at = data + 8; at + 4 * channels <= bytes.size(); at += 4 * channels) {
        float sample;
        std::memcpy(&sample, &bytes[at], 4);
        left.push_back(sample);
    }
    // The intro's chime (440 Hz) comes first; after a silence, the first
    // room's tone (660 Hz). Both loud.
    const size_t span = rate / 20;  // 50 ms
    size_t at = 0;
    for (const double expected : {440.0, 660.0}) {
        SCOPED_TRACE(expected);
        while (at < left.size() && std::fabs(left[at]) < 0.01f) ++at;
        ASSERT_LT(at + span, left.size()) << "the output falls silent";
        float peak = 0.0f;
        int32_t crossings = 0;
        for (size_t i = at; i < at + span; ++i) {
            peak = std::max(peak, std::fabs(left[i]));
            crossings += (left[i] < 0.0f) != (left[i + 1] < 0.0f) ? 1 : 0;
        }
        EXPECT_GT(peak, 0.2f);
        EXPECT_NEAR(crossings / 2.0 / 0.05, expected, 40.0);
        // On to the end of this tone: 20 ms without a loud sample.
        size_t quiet = 0;
        while (at < left.size() && quiet < rate / 50) {
            quiet = std::fabs(left[at]) < 0.01f ? quiet + 1 : 0;
            ++at;
        }
    }
}

}  // namespace
