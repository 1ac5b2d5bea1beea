// The contact sheets: every frame of every sprite shows, enlarged, and the
// sheets go on as files, one after another, when one is full.
#include "Pack_ContactSheet.h"

#include "Pack_Content.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::map<uint32_t, int32_t> Colours(const Pack::Image& image) {
    std::map<uint32_t, int32_t> count;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            ++count[p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24];
        }
    return count;
}

// A sprite of w x h whose frame f is filled with colour base + f.
Pack::Entry<Pack::SpriteProps> Filled(const char* name, int32_t index, int32_t w, int32_t h, int32_t frames, uint32_t base) {
    return {name, index, {.width = w, .height = h, .frames = frames, .paint = [w, h, base](Pack::Image& image, int32_t f) {
                              image.FillRect(0, 0, w, h, base + static_cast<uint32_t>(f));
                          }}};
}

TEST(ContactSheet, EveryFrameOfEverySpriteShowsEnlarged) {
    Pack::Content content;
    content.sprites = {Filled("s_Two", 1, 4, 4, 2, 0xFF0000A0), Filled("s_One", 0, 10, 6, 1, 0xFF00A000)};
    const std::vector<Pack::Image> sheets = Pack::ContactSheets(content);
    ASSERT_EQ(sheets.size(), 1u);
    const std::map<uint32_t, int32_t> colours = Colours(sheets[0]);
    const std::pair<uint32_t, int32_t> frames[] = {{0xFF0000A0, 16}, {0xFF0000A1, 16}, {0xFF00A000, 60}};
    for (const auto& [colour, area] : frames) {
        ASSERT_TRUE(colours.count(colour)) << std::hex << colour;
        // Enlarged by a whole factor; the origin's cross may cover a few pixels.
        EXPECT_GE(colours.at(colour), 4 * area - 9) << std::hex << colour;
    }
}

TEST(ContactSheet, AFullSheetGoesOnInTheNextFileAndStaleSheetsGo) {
    Pack::Content content;
    for (int32_t i = 0; i < 40; ++i)
        content.sprites.push_back(Filled(("s_Big" + std::to_string(i)).c_str(), i, 400, 300, 1, 0xFF404040));
    testsupport::TempDir folder("contact");
    std::filesystem::path stale = folder / "sprites-9.png";
    { std::ofstream(stale) << "old"; }
    std::string error;
    ASSERT_TRUE(Pack::WriteContactSheets(content, folder.String(), &error)) << error;
    const size_t sheets = Pack::ContactSheets(content).size();
    EXPECT_GT(sheets, 1u);
    for (size_t i = 1; i <= sheets; ++i) EXPECT_TRUE(std::filesystem::exists(folder / ("sprites-" + std::to_string(i) + ".png")));
    EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
