// zentrik-fontgen: renders characters 32 to 127 of a TrueType face with
// FreeType (11 points at 96 dpi) onto one glyph page and writes the runtime's
// built-in default font as a C++ source file: 96 glyph records (character, x,
// y, w, h, shift, offset, kerning count, then the kerning pairs; 16-bit
// little-endian fields) and the page as PNG bytes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a TrueType face into C++ source in one pass through main: load and measure the glyphs,
// place them on a page, encode the page as PNG, then write the records and the PNG as arrays. The
// glyphs vector carries the state between the steps. Measuring must come before placing, since the
// page height depends on the glyph sizes, and placing before the records, since they hold the page
// positions.
constexpr int kFirst = 32, kLast = 127;
constexpr float kSize = 11.0f;
constexpr int kPageWidth = 256;
constexpr int kGap = 2;  // transparent texels between glyph images

// The height h counts from the top of the text line, while rows counts just the bitmap. With top =
// 5 and rows = 8, h is 13, so glyphs drawn at the same y share a baseline.
struct Glyph {
    int ch = 0, x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0, top = 0;
    std::vector<uint8_t> alpha;  // w x rows
    int rows = 0;
    std::vector<std::pair<int, int>> pairs;
};

void PrintHelp() {
    std::printf(
        "Usage: zentrik-fontgen FONT.ttf OUTPUT.cpp\n"
        "Renders characters 32 to 127 of the font at 11 points, 96 dpi, onto one glyph page\n"
        "and writes the built-in default font (glyph records and page PNG) as C++ source.\n");
}

// Negative values, such as kerning that pulls letters together, are stored in two's complement: -1
// becomes FF FF.
void Put16(std::vector<uint8_t>* out, int v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out->push_back(static_cast<uint8_t>(u & 0xFF));
    out->push_back(static_cast<uint8_t>(u >> 8));
}

void WriteArray(FILE* f, const char* name, const std::vector<uint8_t>& bytes) {
    // A const array at namespace scope has internal linkage in C++ by default. The extern
    // declaration before it makes it visible to other source files.
    std::fprintf(f, "extern const uint8_t %s[];\nconst uint8_t %s[] = {", name, name);
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(f, "%s%u,", i % 24 == 0 ? "\n    " : "", bytes[i]);
    std::fprintf(f, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp();
        return 0;
    }
    if (argc != 3) {
        PrintHelp();
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "zentrik-fontgen: cannot open %s\n", argv[1]);
        return 1;
    }
    // FreeType takes sizes in 1/64 point, so 11 points are passed as 704. A width of 0 means the
    // same as the height.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(kSize * 64.0f), 96, 96) != 0 ||
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        std::fprintf(stderr, "zentrik-fontgen: cannot size %s\n", argv[1]);
        return 1;
    }
    std::vector<Glyph> glyphs;
    const FT_Pos ascender = face->size->metrics.ascender;
    for (int ch = kFirst; ch <= kLast; ++ch) {
        Glyph g;
        g.ch = ch;
        // A character the face lacks gives index 0, the face's missing-glyph image.
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
        // If loading or rendering fails, the glyph keeps its zero measures but still gets a
        // record, so the number and order of records stay fixed.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            // Measures are in 1/64 pixel, and adding 63 before the shift rounds up: a distance of
            // 290 gives 353 >> 6 = 5. A glyph that rises above the ascender is held at 0.
            g.top = std::max(0, static_cast<int>((ascender - slot->metrics.horiBearingY + 63) >> 6));
            g.w = static_cast<int>(b.width);
            g.rows = static_cast<int>(b.rows);
            g.h = g.rows > 0 ? g.top + g.rows : 0;
            g.shift = static_cast<int>((slot->metrics.horiAdvance + 63) >> 6);
            g.offset = static_cast<int>((slot->metrics.horiBearingX + 63) >> 6);
            g.alpha.resize(static_cast<size_t>(g.w) * g.rows);
            // Copied row by row because the bitmap's pitch can be larger than its width.
            for (int r = 0; r < g.rows; ++r)
                std::memcpy(&g.alpha[static_cast<size_t>(r) * g.w], b.buffer + static_cast<ptrdiff_t>(r) * b.pitch,
                            static_cast<size_t>(g.w));
            // A glyph without an image, such as the space, keeps its shift and so still moves the
            // pen.
            if (g.w == 0 || g.rows == 0) g.w = g.h = 0;
        }
        if (FT_HAS_KERNING(face)) {
            for (int other = kFirst; other <= kLast; ++other) {
                FT_Vector k;
                // The other character is the left one of the pair and this glyph the right one, so
                // a record lists the characters that may come before it.
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(other)), index,
                                   FT_KERNING_DEFAULT, &k) != 0)
                    continue;
                const int amount = static_cast<int>((k.x + 63) >> 6);
                if (amount != 0) g.pairs.emplace_back(other, amount);
            }
        }
        glyphs.push_back(std::move(g));
    }
    // Rows of glyph images with a transparent gap around each.
    int x = kGap, y = kGap, rowHeight = 0;
    for (Glyph& g : glyphs) {
        if (g.w == 0) continue;
        // Glyphs fill a row from left to right, and a new row starts when the image and its gap no
        // longer fit. The row height is that of the tallest glyph in it.
        if (x + g.w + kGap > kPageWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        g.x = x;
        g.y = y;
        x += g.w + kGap;
        rowHeight = std::max(rowHeight, g.h);
    }
    // The height doubles from 16 until everything fits, so it stays a power of two: 70 needed rows
    // give 128.
    int height = 16;
    while (height < y + rowHeight + kGap) height *= 2;
    std::vector<uint8_t> rgba(static_cast<size_t>(kPageWidth) * height * 4, 0);
    // The colour is white even where alpha is 0, so filtering at a glyph's edge does not mix in a
    // dark colour.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (const Glyph& g : glyphs)
        for (int r = 0; r < g.rows && g.w > 0; ++r)
            for (int c = 0; c < g.w; ++c)
                rgba[(static_cast<size_t>(g.y + g.top + r) * kPageWidth + g.x + c) * 4 + 3] =
                    g.alpha[static_cast<size_t>(r) * g.w + c];

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPageWidth;
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer this call just reports the size needed. The second call encodes and updates
    // size to the bytes really written.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> png(size);
    if (size == 0 || !png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "zentrik-fontgen: cannot encode the glyph page\n");
        return 1;
    }
    png.resize(size);

    std::vector<uint8_t> records;
    for (const Glyph& g : glyphs) {
        // Eight fields take 16 bytes and each pair 4 more, so a glyph with 3 pairs takes 28.
        // Record lengths differ, and a reader has to use the pair count to find the next one.
        for (int v : {g.ch, g.x, g.y, g.w, g.h, g.shift, g.offset, static_cast<int>(g.pairs.size())}) Put16(&records, v);
        for (const auto& p : g.pairs) {
            Put16(&records, p.first);
            Put16(&records, p.second);
        }
    }

    // The output goes to a temporary name and is renamed at the end, so a failed run does not
    // leave a half-written source file under the real name.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "zentrik-fontgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(f, "// Generated by zentrik-fontgen: the built-in default font.\n#include <cstdint>\n\n");
    WriteArray(f, "g_FontBuiltinGlyphs", records);
    std::fprintf(f, "extern const uint32_t g_FontBuiltinGlyphBytes;\nconst uint32_t g_FontBuiltinGlyphBytes = %zu;\n",
                 records.size());
    WriteArray(f, "g_FontBuiltinPNG", png);
    std::fprintf(f, "extern const uint32_t g_FontBuiltinPNGSize;\nconst uint32_t g_FontBuiltinPNGSize = %zu;\n",
                 png.size());
    // Buffered data may not reach the disk until the file is closed, so the result of fclose is
    // checked before the rename.
    const bool written = std::fclose(f) == 0;
    if (!written || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "zentrik-fontgen: cannot write %s\n", argv[2]);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
