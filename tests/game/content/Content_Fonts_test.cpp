// The game's six fonts as the packing step makes them from the content
// source, loaded by the runtime: each holds every character of the texts it
// draws, and fnt_main drawn on llvmpipe reads back at a quarter of its size
// as the phone's window shows it (three pixels a room unit: 0.75 pixels a
// texel) and stays chunky, texel for texel, at 6.75 times.
#include "runtime/Files/Runner/Runner_FormTestSupport.h"
#include "support/GLDevice.h"

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Game_Content.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Pack_Content.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using namespace formtest;

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// The game's fonts packed alone, with the texts they draw, and loaded.
class GameFonts : public LoaderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        gltest::ResetDevice(kWidth, kHeight);
        m_interpolation = GR_GetTextureInterpolation();
        GR_SetTextureInterpolation(0);  // the game's point filtering
        LoaderTest::SetUp();
        const Pack::Content all = Game_Content();
        Pack::Content fonts;
        fonts.fonts = all.fonts;
        fonts.texts = all.texts;
        Pack::Game game;
        std::string error;
        ASSERT_TRUE(Pack::AddContent(fonts, {}, &game, &error)) << error;
        ASSERT_TRUE(Load(Write(game))) << Error();
        ASSERT_TRUE(Pack::ReadGameTexts(all.texts.directory, all.texts.files, &m_texts, &error)) << error;
    }
    void TearDown() override {
        VertexBatch_Flush();
        GR_Text_SetFont(-1);
        Font_Init();
        LoaderTest::TearDown();
        GR_SetTextureInterpolation(m_interpolation ? 1 : 0);
    }
    Pack::GameTexts m_texts;
    bool m_interpolation = false;
};

std::u32string Characters(const std::string& text) {
    std::u32string decoded;
    EXPECT_TRUE(Pack::DecodeUtf8(text, &decoded)) << text;
    std::erase(decoded, U'\n');
    return decoded;
}

TEST_F(GameFonts, EachFontHoldsEveryCharacterOfTheTextsItDraws) {
    struct Rule {
        int32_t font;
        const char* name;
        std::vector<int32_t> locales;         // the columns it draws
        std::vector<std::string> prefixes;    // of those keys only (none: all)
        bool printableAscii;
    };
    const std::vector<int32_t> every = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Rule rules[] = {
        {0, "fnt_debug", {}, {}, true},
        {1, "fnt_main", {0}, {}, true},
        {1, "fnt_main", every, {"name_", "sawname_", "bg_", "mode_"}, true},
        {2, "fnt_vietnamese", {11}, {}, true},
        {3, "fnt_international", {1, 2, 3, 4, 5, 6, 10}, {}, true},
        {4, "fnt_cjk", {7, 8, 9}, {}, true},
        {5, "fnt_rank", every, {"rank_"}, false},
    };
    auto holds = [](int32_t font, char32_t ch) {
        const FontGlyph* glyph = Font_Get(font)->GetGlyph(ch);
        return glyph != nullptr && glyph->ch == ch;
    };
    for (const Rule& rule : rules) {
        ASSERT_STREQ(Font_GetName(rule.font), rule.name);
        if (rule.printableAscii)
            for (char32_t ch = 32; ch < 127; ++ch) EXPECT_TRUE(holds(rule.font, ch)) << rule.name << " " << static_cast<char>(ch);
        const Pack::TextTable& table = m_texts.table;
        for (size_t k = 0; k < table.keys.size(); ++k) {
            const std::string& key = table.keys[k];
            bool drawn = rule.prefixes.empty();
            for (const std::string& prefix : rule.prefixes) drawn = drawn || key.rfind(prefix, 0) == 0;
            if (!drawn) continue;
            for (int32_t locale : rule.locales)
                for (char32_t ch : Characters(table.texts[k][locale]))
                    EXPECT_TRUE(holds(rule.font, ch))
                        << rule.name << " lacks U+" << std::hex << static_cast<uint32_t>(ch) << " of " << key
                        << " in locale " << std::dec << locale;
        }
    }
    // fnt_main also draws the credits and the testers, and the code's own
    // texts (flavour texts, labels, errors, debug labels).
    for (const auto& [name, contents] : m_texts.files)
        for (char32_t ch : Characters(contents)) EXPECT_TRUE(holds(1, ch)) << name;
    for (const char* literal : {"I'VE NO WORDS!!!", "U-UNIMAGINABLE!!!", "PAGE 1/3", "v1.28.0_DEBUG", "GOD MODE: OFF",
                                "Error: 404 - not found", "ICLOUD DRIVE NOT ENABLED", "{0} [{1}]", "nice.", "+12 PTS!!"})
        for (char32_t ch : Characters(literal)) EXPECT_TRUE(holds(1, ch)) << literal;
}

// ---------------------------------------------------------------------------
// fnt_main drawn and read back

// The frame's pixels, rows top first: 1 where the white text lit the pixel.
std::vector<uint8_t> LitPixels() {
    VertexBatch_Flush();
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> lit(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            lit[static_cast<size_t>(y) * kWidth + x] = rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4] > 127;
    return lit;
}

// Texts drawn white on black with fnt_main, from the top left of the text.
void Draw(const char* text, float x, float y, float scale) {
    GR_Text_SetFont(1);
    GR_Text_SetHAlign(0);
    GR_Text_SetVAlign(0);
    GR_Text_DrawTransformedColour(text, -1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, x, y, scale, scale, 0.0f,
                                  1.0f);
}

// A glyph as drawn at one pixel a texel: its lit texels over its advance and
// the line's height, relative to the pen.
struct Ink {
    char32_t ch;
    int32_t width, height;
    std::vector<uint8_t> lit;
    uint8_t At(int32_t x, int32_t y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : lit[static_cast<size_t>(y) * width + x];
    }
};

class FontMain : public GameFonts {
protected:
    void SetUp() override {
        GameFonts::SetUp();
        if (HasFatalFailure()) return;
        CFont* font = Font_Get(1);
        // Every printable ASCII glyph drawn at its own size, as the reference.
        for (int32_t row = 0; row < 2; ++row) {
            GR_Clear(0xFF000000u, 0, 3, 1.0f);
            std::string line;
            for (char ch = static_cast<char>(33 + row * 47); ch < 127 && ch < 33 + (row + 1) * 47; ++ch) line += ch;
            Draw(line.c_str(), 4.0f, 4.0f, 1.0f);
            const std::vector<uint8_t> lit = LitPixels();
            int32_t pen = 4;
            for (char ch : line) {
                const FontGlyph* glyph = font->GetGlyph(static_cast<uint8_t>(ch));
                Ink ink{static_cast<char32_t>(ch), glyph->shift, font->m_lineHeight, {}};
                for (int32_t y = 0; y < ink.height; ++y)
                    for (int32_t x = 0; x < ink.width; ++x)
                        ink.lit.push_back(lit[static_cast<size_t>(4 + y) * kWidth + pen + x]);
                pen += glyph->shift;
                m_inks.push_back(std::move(ink));
            }
        }
        m_space = font->GetGlyph(' ')->shift;
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
    }
    const Ink& InkOf(char32_t ch) const {
        for (const Ink& ink : m_inks)
            if (ink.ch == ch) return ink;
        return m_inks.front();
    }
    std::vector<Ink> m_inks;
    int32_t m_space = 0;
};

// The glyph an area of the frame shows: the one whose ideal picture (each
// pixel lit by the share of it its ink texels cover) is nearest to the
// pixels read back, among the glyphs of the text.
char32_t ReadGlyph(const std::vector<uint8_t>& lit, const std::vector<Ink>& inks, float pen, float top, float scale) {
    char32_t best = 0;
    float bestDistance = 1e30f;
    for (const Ink& ink : inks) {
        const int32_t x0 = static_cast<int32_t>(std::floor(pen)), x1 = static_cast<int32_t>(std::ceil(pen + ink.width * scale));
        const int32_t y0 = static_cast<int32_t>(std::floor(top)), y1 = static_cast<int32_t>(std::ceil(top + ink.height * scale));
        float distance = 0.0f;
        for (int32_t py = y0; py < y1; ++py)
            for (int32_t px = x0; px < x1; ++px) {
                // The share of the pixel the glyph's lit texels cover.
                float covered = 0.0f;
                const auto ty0 = static_cast<int32_t>(std::floor((py - top) / scale));
                const auto ty1 = static_cast<int32_t>(std::floor((py + 1 - top) / scale));
                const auto tx0 = static_cast<int32_t>(std::floor((px - pen) / scale));
                const auto tx1 = static_cast<int32_t>(std::floor((px + 1 - pen) / scale));
                for (int32_t ty = ty0; ty <= ty1; ++ty)
                    for (int32_t tx = tx0; tx <= tx1; ++tx) {
                        if (!ink.At(tx, ty)) continue;
                        const float w = std::min<float>(px + 1, pen + (tx + 1) * scale) - std::max<float>(px, pen + tx * scale);
                        const float h = std::min<float>(py + 1, top + (ty + 1) * scale) - std::max<float>(py, top + ty * scale);
                        if (w > 0 && h > 0) covered += w * h;
                    }
                distance += std::fabs(covered - lit[static_cast<size_t>(py) * kWidth + px]);
            }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = ink.ch;
        }
    }
    return best;
}

TEST_F(FontMain, ReadsBackAtAQuarterOfItsSizeInThePhonesWindow) {
    // A quarter of a room unit a texel, three pixels a room unit: the
    // version line, the debug labels, the figures and the capitals, read
    // glyph by glyph among all of printable ASCII. O and D differ only by
    // their corner texels, which fall between two pixel rows at some heights:
    // they count as one letter here.
    constexpr float kScale = 0.25f * 3.0f;
    auto sameLetter = [](std::u32string text) {
        std::replace(text.begin(), text.end(), U'D', U'O');
        return text;
    };
    const std::u32string text = U"v1.28.0_DEBUG GOD MODE: OFF 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const float top : {100.0f, 121.0f, 142.0f, 163.0f}) {  // each texel row falls on another pixel row
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        std::string utf8(text.begin(), text.end());
        Draw(utf8.c_str(), 10.0f, top, kScale);
        const std::vector<uint8_t> lit = LitPixels();
        std::u32string read;
        float pen = 10.0f;
        for (char32_t ch : text) {
            read += ch == U' ' ? U' ' : ReadGlyph(lit, m_inks, pen, top, kScale);
            pen += (ch == U' ' ? m_space : InkOf(ch).width) * kScale;
        }
        EXPECT_EQ(sameLetter(read), sameLetter(text)) << "drawn at y " << top;
    }
}

TEST_F(FontMain, StaysChunkyTexelForTexelAtSixPointSevenFiveTimes) {
    constexpr float kScale = 6.75f, kLeft = 8.0f, kTop = 200.0f;
    GR_Clear(0xFF000000u, 0, 3, 1.0f);
    Draw("0123456789", kLeft, kTop, kScale);
    const std::vector<uint8_t> lit = LitPixels();
    float pen = kLeft;
    for (char32_t digit = U'0'; digit <= U'9'; ++digit) {
        const Ink* ink = &InkOf(digit);
        int32_t wrong = 0;
        for (int32_t ty = 0; ty < ink->height; ++ty)
            for (int32_t tx = 0; tx < ink->width; ++tx) {
                const auto px = static_cast<int32_t>(pen + (tx + 0.5f) * kScale);
                const auto py = static_cast<int32_t>(kTop + (ty + 0.5f) * kScale);
                wrong += lit[static_cast<size_t>(py) * kWidth + px] != ink->At(tx, ty) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << "texels of " << static_cast<char>(digit) << " drawn otherwise than at their size";
        pen += ink->width * kScale;
    }
    // Point filtering: no pixel between the ink and the ground.
    VertexBatch_Flush();
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int32_t blended = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) blended += rgba[i] != 0 && rgba[i] != 255 ? 1 : 0;
    EXPECT_EQ(blended, 0);
}

}  // namespace
