// The FONT chunk of the game data file writer: font records in either
// layout (by the header's version), their glyph records and kerning pairs.
#pragma once
#include <cstdint>
#include <string>

namespace Pack {

struct Game;

// What the font writer needs of the file being written.
class FontSink {
public:
    virtual ~FontSink() = default;
    virtual uint32_t Pos() const = 0;
    virtual void U32(uint32_t v) = 0;
    virtual void I32(int32_t v) = 0;
    virtual void I16(int16_t v) = 0;
    virtual void F32(float v) = 0;
    virtual void PatchU32(uint32_t at, uint32_t v) = 0;
    // A reference to a registered text; a page entry by index (-1: none).
    virtual void TextRef(const std::string& text) = 0;
    virtual void EntryRef(int32_t index) = 0;
};

// Writes the chunk body (count, record offsets, records, glyphs).
void WriteFontChunk(const Game& game, int32_t version, FontSink& sink);

}  // namespace Pack
