// zentrik-images: writes the runtime's built-in image table as a C++ source
// file. The table is: i32 count, count pairs {u32 size, u32 offset from the
// table's start}, then the images: raw images ("RAW ", u32 width, u32 height,
// u32 format 0 = 32-bit RGBA, then the pixels) and one PNG. Images 1 to 14
// are the default particle shapes, 15 the debug text's font sheet, 16 a
// further particle texture. The shapes are drawn here from simple formulas;
// the font sheet is rendered with FreeType from the TrueType face given on
// the command line, and its glyph table (g_DebugFontGlyphs) is written
// beside the image table.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// Pixels lie row by row from the top, four bytes each in the order R, G, B, A, with no padding
// between rows. All bytes start at 0, so a pixel that is never set stays transparent black.
struct Image {
    int w, h;
    std::vector<uint8_t> rgba;
    Image(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width) * height * 4, 0) {}
    // Alpha is clamped here, so the shape formulas may overshoot 0 to 1. It is rounded, not cut:
    // 0.5 gives 127.5 and is stored as 128. The caller must keep x and y inside the image, as they
    // index the pixels directly.
    void Set(int x, int y, float alpha, uint8_t grey = 255) {
        if (alpha < 0) alpha = 0;
        if (alpha > 1) alpha = 1;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = p[1] = p[2] = grey;
        p[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
    }
};

// Mixes a grid point and a seed into a repeatable value from 0 to 1, both ends included, in 65536
// steps. The sums and products are unsigned so that they wrap on overflow, also for negative
// coordinates; the same input therefore gives the same picture in each build.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise over a grid of the given cell size.
float Noise(float x, float y, float cell, int seed) {
    const float gx = x / cell, gy = y / cell;
    const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
    const float fx = gx - ix, fy = gy - iy;
    // Smoothstep weights: their slope is 0 at both ends of a cell, so no crease shows along the
    // grid lines. Neighbouring cells share their corner values, which keeps the noise continuous.
    // For x 12 and y 4 in cells of 8, fx and fy are both 0.5, both weights are 0.5, and the result
    // is the mean of the four corners.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// A 64 x 64 particle shape: alpha from the distance r (0 centre, 1 edge),
// the angle and the position.
Image Shape(int index) {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Measured from the pixel's centre, which makes the shape symmetric: column 0 gives
            // -0.984 and column 63 gives 0.984. No pixel lies exactly at 0; the closest are 0.0156
            // away.
            const float dx = (x + 0.5f - 32) / 32, dy = (y + 0.5f - 32) / 32;
            const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            float alpha = 0;
            switch (index) {
            case 0: alpha = 1; break;                                                   // plain
            // The comparison turns into 0 or 1, a hard edge. Offsets of 0.5 and 1.5 pixels pass
            // (1.5 / 32 = 0.047) and 2.5 fails (0.078), so the dot is 4 x 4 pixels, columns and
            // rows 30 to 33.
            case 1: alpha = std::fabs(dx) < 0.07f && std::fabs(dy) < 0.07f; break;      // pixel
            // The factor 16 sets the softness of the edge: alpha falls from 1 at r 0.8875 to 0 at
            // r 0.95, which is 0.0625 of the half width, or two pixels. The other shapes using
            // this factor fade the same way.
            case 2: alpha = Clamp01((0.95f - r) * 16); break;                           // disk
            case 3: alpha = std::fabs(dx) < 0.9f && std::fabs(dy) < 0.9f; break;        // square
            case 4: alpha = Clamp01((0.12f - std::fabs(dy)) * 16) * (std::fabs(dx) < 0.95f); break;  // line
            case 5: {                                                                   // star
                // The absolute cosine of 2.5 times the angle peaks five times around the circle,
                // giving five points. The outline runs from 0.45 between the points to 0.95 at
                // their tips, and the cube makes the tips narrow. One tip points right, at angle
                // 0.
                const float edge = 0.45f + 0.5f * std::pow(std::fabs(std::cos(2.5f * a)), 3.0f);
                alpha = Clamp01((edge - r) * 16);
                break;
            }
            // The line is centred on r 0.85 and reaches 0 at r 0.79 and 0.91. Its peak is 0.06 *
            // 16 = 0.96, just short of opaque.
            case 6: alpha = Clamp01((0.06f - std::fabs(r - 0.85f)) * 16); break;        // circle
            case 7: alpha = std::exp(-std::pow((r - 0.7f) / 0.12f, 2.0f)); break;       // ring
            case 8: alpha = Clamp01(1 - r); break;                                      // sphere
            case 9:                                                                     // flare
                // A round glow plus two thin streaks along the axes. The sum passes 1 near the
                // centre, and Set cuts it there.
                alpha = std::pow(Clamp01(1 - r), 4.0f) + 0.5f * Clamp01(1 - r) * (std::exp(-std::fabs(dx) * 40) +
                                                                                   std::exp(-std::fabs(dy) * 40));
                break;
            case 10: {                                                                  // spark
                const float ray = std::exp(-std::fabs(dx) * 24) * Clamp01(1 - std::fabs(dy)) +
                                  std::exp(-std::fabs(dy) * 24) * Clamp01(1 - std::fabs(dx));
                alpha = ray;
                break;
            }
            // The noise moves the edge between r 0.75 and 1.1, which makes the outline ragged.
            // Shapes 11 to 13 each use their own seed, so that their patterns differ.
            case 11: alpha = Clamp01((0.75f + 0.35f * Noise(x, y, 8, 11) - r) * 6); break;  // explosion
            // The second factor forces the cloud to 0 at r 1; the first alone could still be 0.2
            // there, where the noise is 0.
            case 12: alpha = Clamp01(1.2f - r - 0.6f * Noise(x, y, 16, 12)) * Clamp01((1 - r) * 4); break;  // cloud
            case 13: alpha = Clamp01(1 - r) * (0.4f + 0.6f * Noise(x, y, 6, 13)); break;  // smoke
            case 14: {                                                                  // snow
                // The sine of three times the angle is 0 in six directions, which become the arms.
                // Multiplying by r keeps the arms about equally wide along their length and fills
                // the centre, where r is small.
                const float arm = std::fabs(std::sin(3 * a)) * r;
                alpha = Clamp01((0.08f - arm) * 16) * Clamp01((0.9f - r) * 16);
                break;
            }
            default: break;
            }
            image.Set(x, y, alpha);
        }
    return image;
}

// The debug text's font sheet: 256 x 128, white glyphs whose alpha is their
// coverage, one cell per character 32 to 136 in rows 14 pixels apart. Every
// cell is the character's advance wide and 13 pixels high (the baseline 10
// pixels down), so debug text lines drawn 15 apart never touch. Characters
// 127 to 136 have no printable form and show a hollow box.
constexpr int kFirstGlyph = 32, kLastGlyph = 136, kGlyphHeight = 13, kBaseline = 10;

// The cell's place and size on the sheet in pixels, one byte each, as the generated table stores
// them.
struct GlyphRecord {
    uint8_t x, y, w, h;
};

// Adds one record per character in code order, so the record of character c is at c - 32; 'A' (65)
// is at 33. On false the sheet and the records may be partly filled and must not be used.
bool FontSheet(const char* facePath, Image* sheet, std::vector<GlyphRecord>* glyphs) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    // The face is opened before its size is set, and the first failure stops the chain. Freeing
    // the library also frees a face opened from it, so one call cleans up both cases.
    if (FT_New_Face(library, facePath, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, 11) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    int penX = 1, penY = 1;
    bool ok = true;
    for (int c = kFirstGlyph; c <= kLastGlyph && ok; ++c) {
        const bool printable = c < 127;
        int advance = 7;
        if (printable) {
            // The glyph is rendered into the face's single glyph slot, which the next load
            // overwrites. Its advance and bitmap must therefore be used within this pass of the
            // loop.
            if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
                ok = false;
                break;
            }
            // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel. An advance of
            // 416 (6.5 pixels) gives 448 >> 6 = 7.
            advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        // The extra 1 keeps a free column to the right of the cell. With an advance of 6, a cell
        // still fits at x 249 but at 250 it moves to the next row.
        if (penX + advance + 1 > sheet->w) {
            penX = 1;
            penY += kGlyphHeight + 1;
        }
        // Rows start at 1, 15, 29 and so on to 113, so the 128 pixel sheet holds nine. A face too
        // wide for that fails here instead of drawing past the sheet.
        if (penY + kGlyphHeight > sheet->h) {
            ok = false;
            break;
        }
        glyphs->push_back({static_cast<uint8_t>(penX), static_cast<uint8_t>(penY), static_cast<uint8_t>(advance),
                           static_cast<uint8_t>(kGlyphHeight)});
        if (printable) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // FreeType counts bitmap_top upwards from the baseline, while rows here count down
            // from the cell's top. A glyph reaching 8 pixels above the baseline starts in row 2.
            const int left = face->glyph->bitmap_left, top = kBaseline - face->glyph->bitmap_top;
            for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
                for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                    const int cx = left + x, cy = top + y;
                    // Parts of a glyph that reach out of its cell are dropped, so that they don't
                    // show up beside a neighbouring character.
                    if (cx < 0 || cx >= advance || cy < 0 || cy >= kGlyphHeight) continue;
                    // Rows are pitch bytes apart, which can be more than the bitmap's width.
                    const uint8_t level = bitmap.buffer[y * bitmap.pitch + x];
                    sheet->Set(penX + cx, penY + cy, level / 255.0f);
                }
        } else {
            for (int y = 3; y <= 10; ++y)
                for (int x = 1; x <= 5; ++x)
                    if (y == 3 || y == 10 || x == 1 || x == 5) sheet->Set(penX + x, penY + y, 1.0f);
        }
        penX += advance + 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

// Lowest byte first, whatever machine the tool runs on: 64 becomes 64, 0, 0, 0.
void Append32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The header takes 16 bytes, so a 64 x 64 shape is 16 + 16384 = 16400 bytes long.
std::vector<uint8_t> Raw(const Image& image) {
    std::vector<uint8_t> out = {'R', 'A', 'W', ' '};
    Append32(out, static_cast<uint32_t>(image.w));
    Append32(out, static_cast<uint32_t>(image.h));
    Append32(out, 0);
    out.insert(out.end(), image.rgba.begin(), image.rgba.end());
    return out;
}

bool Png(const Image& image, std::vector<uint8_t>* out) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.w);
    png.height = static_cast<png_uint_32>(image.h);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only reports the size needed; the second call then writes into a
    // buffer of that size. A row stride of 0 means tightly packed rows, as Image stores them.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) return false;
    out->resize(size);
    const bool ok = png_image_write_to_memory(&png, out->data(), &size, 0, image.rgba.data(), 0, nullptr) != 0;
    out->resize(size);
    return ok;
}

void Help() {
    std::printf("usage: zentrik-images FONT.ttf OUTPUT.cpp\n"
                "Writes the runtime's built-in image table (17 images: the particle shapes,\n"
                "the debug text's font sheet rendered from FONT.ttf and a PNG particle\n"
                "texture) as a C++ source file defining g_BuiltinImageTable,\n"
                "g_BuiltinImageTableSize and the font sheet's glyph table g_DebugFontGlyphs.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Help();
        return 0;
    }
    if (argc != 3) {
        Help();
        return 2;
    }
    std::vector<std::vector<uint8_t>> images;
    // An image's position in this list is its number in the table, so the order of the pushes
    // matters: 0 to 14 here, then the font sheet, then the PNG.
    for (int i = 0; i <= 14; ++i) images.push_back(Raw(Shape(i)));
    Image sheet(256, 128);
    std::vector<GlyphRecord> glyphs;
    if (!FontSheet(argv[1], &sheet, &glyphs)) {
        std::fprintf(stderr, "zentrik-images: the debug font sheet could not be rendered from %s\n", argv[1]);
        return 1;
    }
    images.push_back(Raw(sheet));
    std::vector<uint8_t> png;
    if (!Png(Shape(7), &png)) {
        std::fprintf(stderr, "zentrik-images: the PNG image could not be encoded\n");
        return 1;
    }
    images.push_back(png);

    std::vector<uint8_t> table;
    Append32(table, static_cast<uint32_t>(images.size()));
    // The first image follows the count and the pairs: 4 + 8 * 17 = 140, and the second starts at
    // 140 + 16400 = 16540. Raw images have sizes divisible by 4, so with the array's alignment
    // each image starts on a multiple of 4. The PNG can have any length, which does no harm while
    // it is last.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(images.size());
    for (const auto& image : images) {
        Append32(table, static_cast<uint32_t>(image.size()));
        Append32(table, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const auto& image : images) table.insert(table.end(), image.begin(), image.end());

    const std::string path = argv[2];
    // The output is built under another name and renamed once closed, so a run that fails halfway
    // leaves an earlier output file as it was.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "zentrik-images: cannot write %s\n", temporary.c_str());
        return 1;
    }
    std::fprintf(file, "// Written by zentrik-images: the runtime's built-in image table.\n#include <cstdint>\n\n");
    // A const object at namespace scope is private to its source file in C++; extern makes it
    // visible to the code that links against it.
    std::fprintf(file, "alignas(4) extern const uint8_t g_BuiltinImageTable[] = {\n");
    for (size_t i = 0; i < table.size(); ++i)
        std::fprintf(file, "%u,%s", table[i], i % 32 == 31 ? "\n" : "");
    std::fprintf(file, "};\nextern const uint32_t g_BuiltinImageTableSize = %zu;\n", table.size());
    std::fprintf(file, "\n// The debug font's glyphs {x, y, width, height} on image 15, characters %d to %d.\n",
                 kFirstGlyph, kLastGlyph);
    // 136 - 32 + 1 = 105 entries. FontSheet returned true only after passing every character, so
    // the records written below match this size.
    std::fprintf(file, "extern const uint8_t g_DebugFontGlyphs[%d][4] = {\n", kLastGlyph - kFirstGlyph + 1);
    for (const GlyphRecord& g : glyphs) std::fprintf(file, "{%u,%u,%u,%u},\n", g.x, g.y, g.w, g.h);
    std::fprintf(file, "};\n");
    const bool ok = std::fclose(file) == 0;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "zentrik-images: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
