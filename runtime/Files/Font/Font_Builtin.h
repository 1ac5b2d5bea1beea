// The built-in default font's data, generated at build time by the
// zentrik-fontgen tool: 96 glyph records (characters 32 to 127), each followed
// by its kerning pairs, and the glyph page as PNG bytes.
#pragma once
#include <cstdint>

constexpr float kFontBuiltinSize = 11.0f;
constexpr int32_t kFontBuiltinGlyphCount = 96;

extern const uint8_t g_FontBuiltinGlyphs[];
extern const uint32_t g_FontBuiltinGlyphBytes;
extern const uint8_t g_FontBuiltinPNG[];
extern const uint32_t g_FontBuiltinPNGSize;
