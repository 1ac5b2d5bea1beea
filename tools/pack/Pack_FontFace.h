// Fonts rasterised from a face file at pack time.
#pragma once
#include "Pack_Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pack {

struct Font;

// A face rasterised at pack time: its file (any format FreeType reads), the
// pixel size, the texels added to the strokes of Latin and Cyrillic
// characters (and the punctuation and symbols beside them), whether edges
// are anti-aliased (otherwise every texel is ink or clear), and the texels
// added to the strokes of Hangul, kana and CJK characters, whose strokes lie
// closer together.
struct FaceRaster {
    std::string file;
    int32_t pixelSize = 16;
    int32_t embolden = 0;
    bool antiAlias = false;
    int32_t emboldenDense = 0;
};

// Rasterises the characters (sorted, each once) onto a page of the font's own:
// white glyph images in rows, each as tall as the line and two transparent
// texels from its neighbours, and fills the record's glyphs (relative to the
// page), first, last, size, line height and ascender. Emboldening widens a
// glyph by the texels given and thickens its strokes rightwards and
// downwards by as many, except where a stroke would close a one-texel gap
// across or down. False with a message when the face cannot be read;
// *missing is then the first character the face has no glyph for, or 0.
bool RasteriseFace(const FaceRaster& face, const std::vector<char32_t>& characters, Font* record, Image* page,
                   char32_t* missing, std::string* error);

}  // namespace Pack
