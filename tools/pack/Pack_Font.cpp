// Writes the FONT chunk: a count, the record offsets (0 for an absent font),
// then each record in the layout of the file's version with its glyph
// records, each glyph followed by its kerning pairs.
#include "Pack_Font.h"

#include "Pack_Game.h"

#include <cmath>

namespace Pack {

// Puts the fonts into the file through a FontSink, which supplies positions and takes the patches,
// so no offset is worked out ahead. Both offset lists, of fonts and of each font's glyphs, are
// first written as zeros and filled in as each record starts. An absent font therefore keeps its
// place in the list and later fonts keep their numbers. Versions up to 16 store a rounded whole
// size and leave out the four line metrics.
void WriteFontChunk(const Game& game, int32_t version, FontSink& sink) {
    const auto n = static_cast<uint32_t>(game.fonts.size());
    sink.U32(n);
    const uint32_t list = sink.Pos();
    for (uint32_t i = 0; i < n; ++i) sink.U32(0);
    for (uint32_t i = 0; i < n; ++i) {
        const Font& f = game.fonts[i];
        if (!f.present) continue;
        sink.PatchU32(list + 4 * i, sink.Pos());
        sink.TextRef(f.name);
        sink.TextRef(f.faceName);
        if (version <= 16)
            sink.I32(static_cast<int32_t>(std::lround(f.size)));
        else
            sink.F32(f.size);
        sink.U32(f.bold ? 1 : 0);
        sink.U32(f.italic ? 1 : 0);
        // Three fields share one word: first 32, charset 1 and antiAliasPlusOne 4 give 0x04010020.
        sink.U32(uint32_t{f.first} | uint32_t{f.charset} << 16 | uint32_t{f.antiAliasPlusOne} << 24);
        sink.I32(f.last);
        sink.EntryRef(f.pageEntry);
        sink.F32(f.xScale);
        sink.F32(f.yScale);
        if (version > 16) {
            sink.I32(f.ascenderOffset);
            sink.I32(f.ascender);
            sink.I32(f.sdfSpread);
            sink.I32(f.lineHeight);
        }
        const auto glyphs = static_cast<uint32_t>(f.glyphs.size());
        sink.U32(glyphs);
        const uint32_t offsets = sink.Pos();
        for (uint32_t g = 0; g < glyphs; ++g) sink.U32(0);
        for (uint32_t g = 0; g < glyphs; ++g) {
            const FontGlyph& glyph = f.glyphs[g];
            sink.PatchU32(offsets + 4 * g, sink.Pos());
            // Eight 16-bit values, the last being the number of kerning pairs that follow.
            for (int16_t v : {static_cast<int16_t>(glyph.ch), glyph.x, glyph.y, glyph.w, glyph.h, glyph.shift,
                              glyph.offset, static_cast<int16_t>(glyph.kerning.size())})
                sink.I16(v);
            for (const auto& pair : glyph.kerning) {
                sink.I16(static_cast<int16_t>(pair.first));
                sink.I16(pair.second);
            }
        }
    }
}

}  // namespace Pack
