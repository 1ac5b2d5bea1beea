// Fuzz target: any bytes as a font file added at run time (font_add), read
// by FreeType from the save area. Byte 0 picks the size (1 to 64 points) and,
// in its top bit, plain or anti-aliased glyphs; the rest is the file. A font
// that loads measures a line of text (which renders its glyphs into the
// glyph cache), switches to distance fields and measures it again, and is
// deleted. A damaged file must fail cleanly; nothing may read or write
// outside the glyph records, the cache or FreeType's bitmaps. The cache
// texture is at most 256 pixels a side (the page size a game may set is the
// runtime's bound): a glyph's distance field takes time with its area.
#include "FuzzSupport.h"

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    fuzz::TempArea("font");
    Font_Init();
    g_FontTexturePageSize = 256;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    if (!fuzz::PutFile(fuzz::g_area / "fuzz.ttf", data + 1, size - 1)) std::abort();
    g_FontAddAntiAlias = (data[0] & 0x80) != 0;
    const int32_t index = Font_AddFile("fuzz.ttf", false, false, 32, 127, static_cast<float>(1 + (data[0] & 63)));
    if (CFont* font = Font_Get(index); font != nullptr && font->IsFreeType()) {
        // Every printable character, a few beyond the range and the fallback.
        static const uint32_t kText[] = {' ', 'A', 'V', 'a', 'g', 'j', 'W', '0', '.',
                                         '~', 0xE9, 0x416, 0x4E2D, 0x25AF, 0};
        font->LineWidth(kText, 1.0f);
        font->TextHeight();
        font->SetSDF(true);
        font->LineWidth(kText, 0.0f);
        font->SetSDF(false);
    }
    if (index >= 0) Font_Delete(index);
    return 0;
}
