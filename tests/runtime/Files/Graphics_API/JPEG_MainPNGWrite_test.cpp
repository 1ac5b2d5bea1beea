// Saving PNG files: the bytes come back through the decoder top row first,
// directories are made, and a failed save leaves the previous file.
#include "Graphics_API/JPEG_Main.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;
void Capture(const char* line) { g_lines.emplace_back(line); }

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct PngWriting : ::testing::Test {
    void SetUp() override {
        // Files are written only inside the save area: the test's folder is it.
        setenv("ZENTRIK_SAVE_DIR", m_dir.c_str(), 1);
        g_lines.clear();
        Console_SetSystemLog(&Capture);
    }
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        unsetenv("ZENTRIK_SAVE_DIR");
    }
    testsupport::TempDir m_temp{"zentrik-png"};
    std::string m_dir = m_temp.String();
};

}  // namespace

TEST_F(PngWriting, PixelsRoundTripTopRowFirstAndDirectoriesAreMade) {
    // Two rows of three pixels; transparent pixels keep their colour bytes.
    const uint8_t pixels[2 * 3 * 4] = {255, 0, 0, 255, 1, 2, 3, 0, 9, 8, 7, 128,
                                       0, 0, 255, 255, 10, 20, 30, 40, 200, 100, 50, 25};
    const std::string name = m_dir + "/shots/day 1/frame.png";
    ASSERT_TRUE(write_png_file(name.c_str(), pixels, 3, 2));
    const std::vector<uint8_t> file = ReadAll(name);
    int32_t w, h;
    uint8_t* decoded = Image_Decode(file.data(), static_cast<uint32_t>(file.size()), &w, &h);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::memcmp(decoded, pixels, sizeof pixels), 0);
    MM_FREE(decoded);
    EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));

    const uint8_t one[4] = {11, 22, 33, 44};
    ASSERT_TRUE(write_png_file((m_dir + "/one.png").c_str(), one, 1, 1));
    const std::vector<uint8_t> small = ReadAll(m_dir + "/one.png");
    decoded = Image_Decode(small.data(), static_cast<uint32_t>(small.size()), &w, &h);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::memcmp(decoded, one, 4), 0);
    MM_FREE(decoded);
}

TEST_F(PngWriting, AFailedSaveLeavesThePreviousFileAndSaysWhichStepFailed) {
    const std::string name = m_dir + "/keep.png";
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(write_png_file(name.c_str(), pixel, 1, 1));
    const std::vector<uint8_t> before = ReadAll(name);
    // libpng refuses a width of 0 while writing the header.
    EXPECT_FALSE(write_png_file(name.c_str(), pixel, 0, 1));
    EXPECT_EQ(ReadAll(name), before);
    ASSERT_FALSE(g_lines.empty());
    EXPECT_EQ(g_lines.back(), "[write_png_file] Error during writing header");
    // A name that cannot be opened gives false without a message.
    g_lines.clear();
    EXPECT_FALSE(write_png_file(nullptr, pixel, 1, 1));
    EXPECT_TRUE(g_lines.empty());
}
