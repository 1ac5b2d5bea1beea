// Fonts rasterised from a face file at pack time: FreeType renders each
// glyph, emboldening widens and thickens it, and the glyph images are laid
// out in rows on the font's own page.
#include "Pack_FontFace.h"

#include "Pack_Game.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>

namespace Pack {

namespace {

constexpr int32_t kGlyphGap = 2;  // transparent texels between glyph images
constexpr int32_t kLargestPage = 8192;

// Latin, Greek and Cyrillic with the punctuation and symbols beside them
// take the face's emboldening; Hangul, kana, CJK and the full-width forms,
// whose strokes are closer together, take the dense scripts' own.
bool IsDenseScript(char32_t ch) { return (ch >= 0x1100 && ch < 0x1E00) || ch >= 0x2E80; }

// A glyph's coverage, one byte a texel, rows top first.
struct Coverage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> alpha;
    uint8_t At(int32_t x, int32_t y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[static_cast<size_t>(y) * width + x];
    }
};

// Wider by `texels` and as many texels thicker downwards, one texel a pass:
// a clear texel takes the ink to its left (then, in the downward passes, the
// ink above it) unless that closes a gap of one texel, across or down, so a
// stroke grows into a gap of two texels or more but never closes a gap of one
// (between the strokes of an M, the bowl of an e, the space under an accent).
Coverage Embolden(const Coverage& in, int32_t texels) {
    Coverage out{in.width + texels, in.height + texels, {}};
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int32_t y = 0; y < in.height; ++y)
        for (int32_t x = 0; x < in.width; ++x) out.alpha[static_cast<size_t>(y) * out.width + x] = in.At(x, y);
    auto grow = [&](int32_t dx, int32_t dy) {
        const Coverage before = out;
        auto clear = [&](int32_t x, int32_t y) { return before.At(x, y) == 0; };
        for (int32_t y = dy; y < out.height; ++y)
            for (int32_t x = dx; x < out.width; ++x)
                if (clear(x, y) && clear(x + dx, y + dy) && (clear(x - dy, y - dx) || clear(x + dy, y + dx)))
                    out.alpha[static_cast<size_t>(y) * out.width + x] = before.At(x - dx, y - dy);
    };
    for (int32_t pass = 0; pass < texels; ++pass) grow(1, 0);
    for (int32_t pass = 0; pass < texels; ++pass) grow(0, 1);
    return out;
}

// A zero's slash or dot, kept inside its counter, would fill the counter once
// emboldened (the zero then reads as an S). Each row crossing the counter
// (two runs of ink or more) keeps only its two walls, each as thick as the
// thinner of its first and last runs.
void ClearCounter(Coverage& glyph) {
    for (int32_t y = 0; y < glyph.height; ++y) {
        auto ink = [&](int32_t x) { return glyph.At(x, y) != 0; };
        int32_t left = 0, right = glyph.width - 1;
        while (left < glyph.width && !ink(left)) ++left;
        while (right > left && !ink(right)) --right;
        int32_t leftEnd = left, rightStart = right;
        while (leftEnd <= right && ink(leftEnd)) ++leftEnd;
        while (rightStart >= left && ink(rightStart)) --rightStart;
        if (leftEnd > rightStart) continue;  // one run: the ring's top or bottom
        const int32_t wall = std::min(leftEnd - left, right - rightStart);
        for (int32_t x = left + wall; x <= right - wall; ++x) glyph.alpha[static_cast<size_t>(y) * glyph.width + x] = 0;
    }
}

struct FaceHandle {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FaceHandle() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

struct Rendered {
    Coverage coverage;
    int32_t top = 0;  // rows from the line's top to the coverage's
    int32_t offset = 0, shift = 0;
};

}  // namespace

bool RasteriseFace(const FaceRaster& raster, const std::vector<char32_t>& characters, Font* record, Image* page,
                   char32_t* missing, std::string* error) {
    *missing = 0;
    FaceHandle handle;
    if (FT_Init_FreeType(&handle.library) != 0 || FT_New_Face(handle.library, raster.file.c_str(), 0, &handle.face) != 0 ||
        FT_Select_Charmap(handle.face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(handle.face, 0, static_cast<FT_UInt>(raster.pixelSize)) != 0) {
        *error = "cannot read the face " + raster.file + " at " + std::to_string(raster.pixelSize) + " px";
        return false;
    }
    FT_Face face = handle.face;
    const auto ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    const auto descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
    const int32_t line = ascent + descent + std::max(raster.embolden, raster.emboldenDense);

    std::vector<Rendered> rendered;
    for (char32_t ch : characters) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (index == 0 || ch > 0xFFFF) {
            *missing = ch;
            *error = "the face " + raster.file + " has no glyph for the character";
            return false;
        }
        const FT_Int32 flags = FT_LOAD_RENDER | (raster.antiAlias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
        FT_Bitmap bitmap;
        FT_Bitmap_Init(&bitmap);
        if (FT_Load_Glyph(face, index, flags) != 0 ||
            FT_Bitmap_Convert(handle.library, &face->glyph->bitmap, &bitmap, 1) != 0) {
            FT_Bitmap_Done(handle.library, &bitmap);
            *missing = ch;
            *error = "the face " + raster.file + " cannot render the character";
            return false;
        }
        const bool mono = face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        Rendered r;
        r.coverage.width = static_cast<int32_t>(bitmap.width);
        r.coverage.height = static_cast<int32_t>(bitmap.rows);
        r.coverage.alpha.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
        for (int32_t y = 0; y < r.coverage.height; ++y)
            for (int32_t x = 0; x < r.coverage.width; ++x) {
                const uint8_t v = bitmap.buffer[static_cast<ptrdiff_t>(y) * bitmap.pitch + x];
                r.coverage.alpha[static_cast<size_t>(y) * r.coverage.width + x] = mono ? (v != 0 ? 255 : 0) : v;
            }
        FT_Bitmap_Done(handle.library, &bitmap);
        r.top = ascent - face->glyph->bitmap_top;
        r.offset = face->glyph->bitmap_left;
        r.shift = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
        if (const int32_t texels = IsDenseScript(ch) ? raster.emboldenDense : raster.embolden; texels > 0) {
            if (ch == U'0') ClearCounter(r.coverage);
            r.coverage = Embolden(r.coverage, texels);
            r.shift += texels;
        }
        rendered.push_back(std::move(r));
    }

    // The narrowest power-of-two width whose rows fit in a square.
    auto rowsHeight = [&](int32_t width) {
        int32_t x = kGlyphGap, y = kGlyphGap;
        for (const Rendered& r : rendered) {
            if (r.coverage.width == 0) continue;
            if (x + r.coverage.width + kGlyphGap > width) {
                x = kGlyphGap;
                y += line + kGlyphGap;
            }
            x += r.coverage.width + kGlyphGap;
        }
        return y + line + kGlyphGap;
    };
    int32_t width = 64;
    while (width < kLargestPage && rowsHeight(width) > width) width *= 2;
    const int32_t height = rowsHeight(width);
    if (height > kLargestPage) {
        *error = "the glyphs of " + raster.file + " do not fit on one page";
        return false;
    }
    *page = Image(width, height);

    record->glyphs.clear();
    int32_t x = kGlyphGap, y = kGlyphGap;
    for (size_t i = 0; i < characters.size(); ++i) {
        const Rendered& r = rendered[i];
        FontGlyph glyph;
        glyph.ch = static_cast<uint16_t>(characters[i]);
        glyph.shift = static_cast<int16_t>(r.shift);
        glyph.offset = static_cast<int16_t>(r.offset);
        if (r.coverage.width > 0) {
            if (x + r.coverage.width + kGlyphGap > width) {
                x = kGlyphGap;
                y += line + kGlyphGap;
            }
            glyph.x = static_cast<int16_t>(x);
            glyph.y = static_cast<int16_t>(y);
            glyph.w = static_cast<int16_t>(r.coverage.width);
            glyph.h = static_cast<int16_t>(line);
            for (int32_t row = 0; row < r.coverage.height; ++row) {
                const int32_t at = r.top + row;
                if (at < 0 || at >= line) continue;
                for (int32_t col = 0; col < r.coverage.width; ++col)
                    if (const uint8_t a = r.coverage.At(col, row); a != 0)
                        page->Set(x + col, y + at, 0x00FFFFFFu | static_cast<uint32_t>(a) << 24);
            }
            x += r.coverage.width + kGlyphGap;
        }
        record->glyphs.push_back(std::move(glyph));
    }
    record->first = characters.empty() ? 0 : static_cast<uint16_t>(characters.front());
    record->last = characters.empty() ? 0 : static_cast<int32_t>(characters.back());
    record->size = static_cast<float>(raster.pixelSize);
    record->antiAliasPlusOne = raster.antiAlias ? 4 : 1;
    record->lineHeight = line;
    record->ascender = ascent;
    return true;
}

}  // namespace Pack
