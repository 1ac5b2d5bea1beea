// The game's six fonts in the packed bundle, loaded by the runtime: each
// holds every character of the texts it draws (read from the bundle's text
// table and files), and fnt_main drawn on llvmpipe in the phone's window
// (540 x 960, three pixels a room unit) reads back at a quarter of its size
// (0.75 pixels a texel) and stays chunky, texel for texel, at 6.75 times.
// Outlined as the game outlines text, the text fonts' letters keep their
// shapes inside an unbroken outline at the sizes the screens draw them.
#include "support/GLDevice.h"
#include "support/GameBundle.h"

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Pack_Text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 540, kHeight = 960;

std::string ReadBundleFile(const char* name) {
    std::ifstream in(testsupport::GameBundleFolder() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bundle's text table: keys and, for each, the texts of the 12 locales.
struct Table {
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> texts;
};

Table ReadTable() {
    Table table;
    const std::string file = ReadBundleFile("gametext.csv");
    size_t start = file.find('\n') + 1;  // the header
    while (start < file.size()) {
        const size_t end = file.find('\n', start);
        std::vector<std::string> fields;
        for (size_t at = start; at <= end;) {
            const size_t bar = std::min(file.find('|', at), end);
            fields.push_back(file.substr(at, bar - at));
            at = bar + 1;
        }
        table.keys.push_back(fields[0]);
        table.texts.emplace_back(fields.begin() + 1, fields.end());
        start = end + 1;
    }
    return table;
}

std::u32string Characters(std::string text) {
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at)) text.erase(at, 2);
    std::u32string decoded;
    EXPECT_TRUE(Pack::DecodeUtf8(text, &decoded)) << text;
    std::erase(decoded, U'\n');
    return decoded;
}

bool Holds(int32_t font, char32_t ch) {
    const FontGlyph* glyph = Font_Get(font)->GetGlyph(ch);
    return glyph != nullptr && glyph->ch == ch;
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

class GameFonts : public testsupport::GameBundleTest {
protected:
    void SetUp() override {
        GameBundleTest::SetUp();
        m_interpolation = GR_GetTextureInterpolation();
        GR_SetTextureInterpolation(0);  // the game's point filtering
    }
    void TearDown() override {
        VertexBatch_Flush();
        GR_Text_SetFont(-1);
        GR_SetTextureInterpolation(m_interpolation ? 1 : 0);
    }

    // The frame's pixels, rows top first: 1 where the white text lit one.
    static std::vector<uint8_t> LitPixels() {
        VertexBatch_Flush();
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        GR_ResolvePendingClear();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> lit(static_cast<size_t>(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                lit[static_cast<size_t>(y) * kWidth + x] =
                    rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4] > 127;
        return lit;
    }
    // A text drawn white with fnt_main from its top left, on black.
    static void Draw(const std::string& text, float x, float y, float scale) {
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        GR_Text_SetFont(1);
        GR_Text_SetHAlign(0);
        GR_Text_SetVAlign(0);
        GR_Text_DrawTransformedColour(text.c_str(), -1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, x, y, scale,
                                      scale, 0.0f, 1.0f);
    }
    // Every printable ASCII glyph of fnt_main drawn at its own size.
    static std::vector<Ink> AsciiInks() {
        std::vector<Ink> inks;
        CFont* font = Font_Get(1);
        for (int32_t first = '!'; first < 127; first += 24) {
            std::string line;
            for (int32_t ch = first; ch < 127 && ch < first + 24; ++ch) line += static_cast<char>(ch);
            Draw(line, 4.0f, 4.0f, 1.0f);
            const std::vector<uint8_t> lit = LitPixels();
            int32_t pen = 4;
            for (char ch : line) {
                const FontGlyph* glyph = font->GetGlyph(static_cast<uint8_t>(ch));
                Ink ink{static_cast<char32_t>(ch), glyph->shift, font->m_lineHeight, {}};
                for (int32_t y = 0; y < ink.height; ++y)
                    for (int32_t x = 0; x < ink.width; ++x)
                        ink.lit.push_back(lit[static_cast<size_t>(4 + y) * kWidth + pen + x]);
                pen += glyph->shift;
                inks.push_back(std::move(ink));
            }
        }
        return inks;
    }
    static const Ink& InkOf(const std::vector<Ink>& inks, char32_t ch) {
        return *std::find_if(inks.begin(), inks.end(), [ch](const Ink& ink) { return ink.ch == ch; });
    }

    bool m_interpolation = false;
};

TEST_F(GameFonts, EachFontHoldsEveryCharacterOfTheTextsItDraws) {
    struct Rule {
        int32_t font;
        const char* name;
        std::vector<int32_t> locales;       // the columns it draws
        std::vector<std::string> prefixes;  // of those keys only (none: all)
        bool printableAscii;
    };
    const std::vector<int32_t> every = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Rule rules[] = {
        {0, "fnt_debug", {}, {}, true},
        {1, "fnt_main", {0}, {}, true},
        {1, "fnt_main", every, {"name_", "sawname_", "bg_", "mode_", "rank_"}, true},
        {2, "fnt_vietnamese", {11}, {}, true},
        {3, "fnt_international", {1, 2, 3, 4, 5, 6, 10}, {}, true},
        {4, "fnt_cjk", {7, 8, 9}, {}, true},
        {5, "fnt_rank", every, {"rank_"}, false},
    };
    const Table table = ReadTable();
    ASSERT_GT(table.keys.size(), 200u);
    for (const Rule& rule : rules) {
        ASSERT_STREQ(Font_GetName(rule.font), rule.name);
        if (rule.printableAscii) {
            for (char32_t ch = 32; ch < 127; ++ch)
                EXPECT_TRUE(Holds(rule.font, ch)) << rule.name << " " << static_cast<char>(ch);
        }
        for (size_t k = 0; k < table.keys.size(); ++k) {
            const std::string& key = table.keys[k];
            bool drawn = rule.prefixes.empty();
            for (const std::string& prefix : rule.prefixes) drawn = drawn || key.rfind(prefix, 0) == 0;
            if (!drawn) continue;
            for (int32_t locale : rule.locales)
                for (char32_t ch : Characters(table.texts[k][locale]))
                    EXPECT_TRUE(Holds(rule.font, ch)) << rule.name << " lacks U+" << std::hex
                                                      << static_cast<uint32_t>(ch) << " of " << key << " in locale "
                                                      << std::dec << locale;
        }
    }
    // fnt_main also draws the credits and the testers, and the code's own
    // texts (flavour texts, labels, errors, debug labels).
    for (const char* file : {"credits.txt", "testers.txt"})
        for (char32_t ch : Characters(ReadBundleFile(file))) EXPECT_TRUE(Holds(1, ch)) << file;
    for (const char* literal : {"I'VE NO WORDS!!!", "U-UNIMAGINABLE!!!", "PAGE 1/3", "v1.28.0_DEBUG", "GOD MODE: OFF",
                                "Error: 404 - not found", "ICLOUD DRIVE NOT ENABLED", "{0} [{1}]", "nice.", "+12 PTS!!"})
        for (char32_t ch : Characters(literal)) EXPECT_TRUE(Holds(1, ch)) << literal;
}

// The glyph an area of the frame shows: the one whose ideal picture (each
// pixel lit by the share of it its ink texels cover) is nearest to the
// pixels read back.
char32_t ReadGlyph(const std::vector<uint8_t>& lit, const std::vector<Ink>& inks, float pen, float top, float scale) {
    char32_t best = 0;
    float bestDistance = 1e30f;
    for (const Ink& ink : inks) {
        const auto x0 = static_cast<int32_t>(std::floor(pen)), x1 = static_cast<int32_t>(std::ceil(pen + ink.width * scale));
        const auto y0 = static_cast<int32_t>(std::floor(top)), y1 = static_cast<int32_t>(std::ceil(top + ink.height * scale));
        float distance = 0.0f;
        for (int32_t py = y0; py < y1; ++py)
            for (int32_t px = x0; px < x1; ++px) {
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

TEST_F(GameFonts, MainReadsBackAtAQuarterOfItsSizeInThePhonesWindow) {
    // A quarter of a room unit a texel, three pixels a room unit: the
    // version line, the debug labels, the figures and the capitals, drawn at
    // 16 placements a quarter of a pixel apart and read glyph by glyph among
    // all of printable ASCII. A texel is three quarters of a pixel, so where
    // a glyph falls decides which of its texels share a pixel: a one-texel
    // detail (the corners that tell 8 from B) can go at some placements, but
    // strokes stay, so nearly every glyph reads as itself and each does at
    // most placements. Which placements lose a corner depends on where the
    // glyph sits in the font's texture, which the other glyphs (the rank
    // titles' letters of every locale) decide: 8 reading as B and O as D
    // (their left corners gone) make up nearly all of the misreads, up to
    // about one in forty.
    constexpr float kScale = 0.25f * 3.0f;
    const std::vector<Ink> inks = AsciiInks();
    const int32_t space = Font_Get(1)->GetGlyph(' ')->shift;
    std::map<char, int32_t> misread, drawn;
    int32_t glyphs = 0, wrong = 0;
    for (const std::string text : {"v1.28.0_DEBUG GOD MODE: OFF", "0123456789 ABCDEFGHIJKLM", "NOPQRSTUVWXYZ"}) {
        for (const float top : {99.0f, 100.0f, 101.0f, 100.375f}) {
            for (const float left : {10.0f, 10.25f, 10.5f, 10.75f}) {
                Draw(text, left, top, kScale);
                const std::vector<uint8_t> lit = LitPixels();
                float pen = left;
                for (char ch : text) {
                    if (ch != ' ') {
                        const bool read = ReadGlyph(lit, inks, pen, top, kScale) == static_cast<char32_t>(ch);
                        ++glyphs;
                        wrong += read ? 0 : 1;
                        misread[ch] += read ? 0 : 1;
                        ++drawn[ch];
                    }
                    pen += (ch == ' ' ? space : InkOf(inks, static_cast<char32_t>(ch)).width) * kScale;
                }
            }
        }
    }
    EXPECT_LE(wrong * 40, glyphs) << wrong << " of " << glyphs << " glyphs misread";
    for (const auto& [ch, count] : misread)
        EXPECT_LE(count * 2, drawn[ch]) << ch << " misread " << count << " times in " << drawn[ch];
}

TEST_F(GameFonts, MainStaysChunkyTexelForTexelAtSixPointSevenFiveTimes) {
    constexpr float kScale = 6.75f, kLeft = 8.0f, kTop = 200.0f;
    const std::vector<Ink> inks = AsciiInks();
    for (const std::string line : {"0123", "4567", "89"}) {
        Draw(line, kLeft, kTop, kScale);
        const std::vector<uint8_t> lit = LitPixels();
        float pen = kLeft;
        for (char digit : line) {
            const Ink& ink = InkOf(inks, static_cast<char32_t>(digit));
            int32_t wrong = 0;
            for (int32_t ty = 0; ty < ink.height; ++ty)
                for (int32_t tx = 0; tx < ink.width; ++tx) {
                    const auto px = static_cast<int32_t>(pen + (tx + 0.5f) * kScale);
                    const auto py = static_cast<int32_t>(kTop + (ty + 0.5f) * kScale);
                    wrong += lit[static_cast<size_t>(py) * kWidth + px] != ink.At(tx, ty) ? 1 : 0;
                }
            EXPECT_EQ(wrong, 0) << "texels of " << digit << " drawn otherwise than at their own size";
            pen += ink.width * kScale;
        }
        // Point filtering: no pixel between the ink and the ground.
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        GR_ResolvePendingClear();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int32_t blended = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) blended += rgba[i] != 0 && rgba[i] != 255 ? 1 : 0;
        EXPECT_EQ(blended, 0) << line;
    }
}

// A text outlined as the game's outlined-text helper draws it, in pixels of
// the phone's window (three a room unit): the plain outline (the text in the
// outline colour at each of eight offsets, then in its own colour) or a
// localised one (eight such outlined ring passes, then the outlined text),
// white text, a grey outline, on black.
struct OutlinedCase {
    const char* label;
    int32_t font;
    const char* text;
    enum Path { kPlain, kEuropean, kKorean, kCjk } path;
    float scale, offset;  // as the screen passes them, in room units
    bool onePieceLetters;  // each letter one piece of ink (no dots, accents or breves)
};

void DrawOutlined(const OutlinedCase& c, float x, float y) {
    constexpr float kUnit = 3.0f;
    constexpr uint32_t kOutline = 0x808080, kText = 0xFFFFFF;
    constexpr float kEight[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    auto text = [&](float tx, float ty, float scale, uint32_t colour) {
        GR_Text_DrawTransformedColour(c.text, -1, -1, colour, colour, colour, colour, tx * kUnit, ty * kUnit,
                                      scale * kUnit, scale * kUnit, 0.0f, 1.0f);
    };
    auto outlined = [&](float tx, float ty, float scale, float offset, uint32_t colour) {
        for (const auto& o : kEight) text(tx + o[0] * offset, ty + o[1] * offset, scale, kOutline);
        text(tx, ty, scale, colour);
    };
    if (c.path == OutlinedCase::kPlain) return outlined(x, y, c.scale, c.offset, kText);
    const float scale = c.path == OutlinedCase::kCjk ? std::max(c.scale * 0.65f, 0.2f) : std::max(c.scale, 0.3f);
    float d = std::max(scale * 0.9f * c.offset / 2.0f, 0.5f);
    if (c.path == OutlinedCase::kCjk) d *= 1.8f;
    for (int32_t ux = -1; ux <= 1; ++ux)
        for (int32_t uy = -1; uy <= 1; ++uy)
            if (ux != 0 || uy != 0) outlined(x + ux * d, y + uy * d, scale, scale * c.offset, kOutline);
    outlined(x, y, scale, c.path == OutlinedCase::kEuropean ? scale * c.offset : d, kText);
}

// The outline's own reach in pixels: the offset of the last pass's copies.
float FinalOffsetPixels(const OutlinedCase& c) {
    if (c.path == OutlinedCase::kPlain) return c.offset * 3.0f;
    const float scale = c.path == OutlinedCase::kCjk ? std::max(c.scale * 0.65f, 0.2f) : std::max(c.scale, 0.3f);
    float d = std::max(scale * 0.9f * c.offset / 2.0f, 0.5f);
    if (c.path == OutlinedCase::kCjk) d *= 1.8f;
    return (c.path == OutlinedCase::kEuropean ? scale * c.offset : d) * 3.0f;
}

TEST_F(GameFonts, OutlinedTextShowsItsLettersInAnUnbrokenOutline) {
    // Every pixel of the ground near a letter, closer than the outline's
    // reach, is a gap in the outline (a streak beside a stroke thinner than
    // the outline's offset); and Latin letters stay apart, each one piece of
    // the text's colour (counters and the gaps between letters not filled).
    const OutlinedCase cases[] = {
        {"menu entry", 1, "GAME CENTER", OutlinedCase::kPlain, 0.6f, 2.0f, true},
        {"menu entry", 1, "CUSTOMIZE", OutlinedCase::kPlain, 0.6f, 2.0f, true},
        {"game-over label", 1, "HIGHSCORE", OutlinedCase::kPlain, 0.4f, 1.5f, true},
        {"version line", 1, "v1.28.0", OutlinedCase::kPlain, 0.25f, 1.0f, true},
        {"German entry", 3, "OPTIONEN", OutlinedCase::kEuropean, 0.6f, 2.0f, true},
        {"Russian entry", 3, "АВТОРЫ", OutlinedCase::kEuropean, 0.6f, 2.0f, false},
        {"Vietnamese entry", 2, "ĐỘI NGŨ", OutlinedCase::kEuropean, 0.6f, 2.0f, false},
        {"Korean entry", 3, "설정 종료", OutlinedCase::kKorean, 0.6f, 2.0f, false},
        {"Japanese rank", 4, "ランクなし", OutlinedCase::kCjk, 0.6f, 2.0f, false},
        {"Chinese entry", 4, "设置 退出", OutlinedCase::kCjk, 0.6f, 2.0f, false},
    };
    for (const OutlinedCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.text);
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        GR_Text_SetFont(c.font);
        GR_Text_SetHAlign(0);
        GR_Text_SetVAlign(0);
        DrawOutlined(c, 10.0f, 40.0f);
        VertexBatch_Flush();
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        GR_ResolvePendingClear();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // 2 letter, 1 outline, 0 ground; rows top first.
        std::vector<uint8_t> kind(static_cast<size_t>(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint8_t red = rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
                kind[static_cast<size_t>(y) * kWidth + x] = red > 192 ? 2 : red > 64 ? 1 : 0;
            }
        auto at = [&](int32_t x, int32_t y) {
            return x < 0 || y < 0 || x >= kWidth || y >= kHeight ? 0 : kind[static_cast<size_t>(y) * kWidth + x];
        };
        const auto reach = static_cast<int32_t>(std::floor(FinalOffsetPixels(c))) - 1;
        int32_t letterPixels = 0, gaps = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                letterPixels += at(x, y) == 2 ? 1 : 0;
                if (at(x, y) != 0) continue;
                bool near = false;
                for (int32_t dy = -reach; dy <= reach && !near; ++dy)
                    for (int32_t dx = -reach; dx <= reach && !near; ++dx) near = at(x + dx, y + dy) == 2;
                gaps += near ? 1 : 0;
            }
        ASSERT_GT(letterPixels, 0);
        // A lone pixel where two outline copies' edges meet at a fraction of
        // a pixel is no streak: one, or one in 500 letter pixels, at most
        // (the thin strokes of the old fonts left hundreds).
        EXPECT_LE(gaps, std::max(1, letterPixels / 500)) << "ground pixels inside the outline, of " << letterPixels << " letter pixels";
        if (!c.onePieceLetters) continue;
        // Pieces of the text's colour (pixels touching at a side or a corner):
        // one for each letter.
        std::vector<uint8_t> seen(kind.size());
        int32_t pieces = 0;
        for (int32_t start = 0; start < kWidth * kHeight; ++start) {
            if (kind[start] != 2 || seen[start]) continue;
            ++pieces;
            std::vector<int32_t> stack{start};
            seen[start] = 1;
            while (!stack.empty()) {
                const int32_t p = stack.back();
                stack.pop_back();
                const int32_t px = p % kWidth, py = p / kWidth;
                for (int32_t ny = py - 1; ny <= py + 1; ++ny)
                    for (int32_t nx = px - 1; nx <= px + 1; ++nx)
                        if (at(nx, ny) == 2 && !seen[static_cast<size_t>(ny) * kWidth + nx]) {
                            seen[static_cast<size_t>(ny) * kWidth + nx] = 1;
                            stack.push_back(ny * kWidth + nx);
                        }
            }
        }
        std::u32string letters;
        ASSERT_TRUE(Pack::DecodeUtf8(c.text, &letters));
        const auto expected = std::count_if(letters.begin(), letters.end(), [](char32_t ch) { return ch != U' '; });
        EXPECT_EQ(pieces, expected) << "letters touching or broken";
    }
}

}  // namespace
