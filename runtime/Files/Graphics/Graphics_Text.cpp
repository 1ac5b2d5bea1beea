// Text layout: the current font and alignment, line splitting, measuring,
// the draw_text entries and the block layout of layer text items.
#include "Graphics/Graphics_Text.h"

#include "Base/Debug_Console.h"
#include "Base/Debug_AssetUse.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL/ImGuiGfx.h"
#include "Base/Utf8.h"
#include "MemoryManager.h"
#include "Option/Option_Main.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kLF = 10, kCR = 13, kSpace = 32;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// The state every GR_Text entry shares. A font of -1 selects the built-in font; builtin and lines
// stay null until first needed, and this struct owns both until GR_Text_Shutdown deletes them.
struct TextState {
    int32_t font = -1;
    int32_t halign = 0, valign = 0;
    CFont* builtin = nullptr;
    TStringList* lines = nullptr;  // the measuring and drawing entries' line list
};
TextState s_text;

// The line list the measuring and drawing entries split into, kept between
// calls so that drawing text allocates nothing once it has seen its longest
// text. None of those entries calls another while it holds the list.
TStringList& ScratchLines() {
    if (s_text.lines == nullptr) s_text.lines = new TStringList();
    return *s_text.lines;
}

bool IsBreak(uint32_t c) { return c == kLF || c == kCR; }

CFont* Builtin() {
    if (s_text.builtin == nullptr) {
        s_text.builtin = new CFont();
        s_text.builtin->InitBuiltin();
    }
    return s_text.builtin;
}

// Decodes the text into the list's block; its length.
int32_t Decode(const char* text, TStringList* list) {
    // Empty the list before its block is overwritten or freed, because the old lines point into
    // it. A null or empty text returns 0 without touching the block, which may still be null or
    // hold the previous text, so callers must check the length before reading it.
    list->Reuse();
    const int32_t n = text != nullptr ? UTF8_Length(text) : 0;
    if (n <= 0) return 0;
    // One extra code point is needed for the closing zero. The old block is freed rather than
    // grown in place, since nothing in it is still wanted.
    if (list->blockCapacity < n + 1) {
        MemoryManager::Free(list->block);
        list->blockCapacity = n + 1 > 64 ? n + 1 : 64;
        list->block = static_cast<uint32_t*>(MemoryManager::Alloc(
            sizeof(uint32_t) * static_cast<size_t>(list->blockCapacity), __FILE__, __LINE__, true));
    }
    const char* cursor = text;
    for (int32_t i = 0; i < n; ++i) list->block[i] = UTF8_Decode(&cursor);
    list->block[n] = 0;
    return n;
}

// Splits in place: each break becomes a zero and lines point between them, so no text is copied.
// "a LF LF b" gives "a", "" and "b", while "a LF" gives only "a", because text after the last
// break is added only if there is some.
void SplitUnwrapped(TStringList* list, int32_t n) {
    uint32_t* b = list->block;
    int32_t start = 0;
    uint32_t lastBreak = 0;  // the break just before i ended a line
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = b[i];
        if (!IsBreak(c)) {
            lastBreak = 0;
            continue;
        }
        b[i] = 0;
        if (lastBreak != 0 && c != lastBreak) {
            // CR LF or LF CR: one break.
            lastBreak = 0;
            start = i + 1;
            continue;
        }
        list->Add(b + start);
        start = i + 1;
        lastBreak = c;
    }
    if (start < n) list->Add(b + start);
}

// Greedy wrapping in place: each turn measures how far the line can reach from i, then cuts at a
// break, at the end of the text or at a space. With glyphs 10 wide and w 70, "hello big" fills up
// at "hello b", goes back to the space and gives "hello" and "big".
void SplitWrapped(const char* text, TStringList* list, CFont* font, int32_t w) {
    uint32_t* b = list->block;
    int32_t i = 0;
    uint32_t lastBreak = 0;
    while (b[i] != 0) {
        // The second half of a CR LF or LF CR pair is stepped over, or it would add an empty line.
        if (lastBreak != 0 && IsBreak(b[i]) && b[i] != lastBreak) {
            lastBreak = 0;
            ++i;
            continue;
        }
        lastBreak = 0;
        // s is the width so far and p the first code point not yet taken. Both loops stop once s
        // reaches w, so the last glyph taken may overshoot.
        int32_t s = 0, p = i;
        while (b[p] == kSpace && s < w) s += font->CharWidth(b[p++]);
        while (s < w && b[p] != 0 && !IsBreak(b[p])) s += font->CharWidth(b[p++]);
        // Gives back the glyph that overshot. With glyphs 10 wide, w 25 stops at 30 and keeps two,
        // while w 20 stops at exactly 20 and keeps both.
        if (s > w && p > i) --p;
        // This test must come before the p == i one: a break right at i is an empty line, not a
        // text that fails to fit.
        if (IsBreak(b[p])) {
            lastBreak = b[p];
            b[p] = 0;
            list->Add(b + i);
            i = p + 1;
            continue;
        }
        // Not even one glyph fits, as when w is 0 or the first glyph is wider than w. Going on
        // would never advance i, so splitting stops; the lines already added stay and the rest of
        // the text is left out.
        if (p == i) {
            LogConsole.Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, w, "");
            return;
        }
        int32_t brk;
        // The reach ended exactly between words, so the whole stretch is the line. Otherwise p is
        // inside a word and the cut moves back to the last space.
        if (b[p] == 0 || IsWhitespace(b[p])) {
            brk = p;
        } else {
            brk = -1;
            for (int32_t k = p - 1; k >= i; --k)
                if (b[k] == kSpace) {
                    brk = k;
                    break;
                }
            // No space to go back to: the word is longer than the line. It is kept whole up to the
            // next whitespace and runs past w instead of being split.
            if (brk < 0) {
                brk = p;
                while (b[brk] != 0 && !IsWhitespace(b[brk])) ++brk;
            }
        }
        // The only space found is the line's first code point, in front of a word that does not
        // fit after it. Drop that space and measure again from the word, or an empty line would be
        // added.
        if (brk == i) {
            ++i;
            continue;
        }
        // Trailing whitespace is cut so that it does not count when the line is aligned; at least
        // one code point is kept.
        int32_t end = brk;
        while (end > i + 1 && IsWhitespace(b[end - 1])) --end;
        // Read before the zeros are written, since end and brk are often the same place and the
        // code point is still needed below.
        const uint32_t at = b[brk];
        b[end] = 0;
        b[brk] = 0;
        list->Add(b + i);
        // The line ended at the text's closing zero; moving to brk + 1 would read past it.
        if (at == 0) return;
        // A long word that ran on to a break used that break up, so it is remembered for the pair
        // test at the top of the loop.
        if (IsBreak(at)) lastBreak = at;
        i = brk + 1;
    }
}

// A line's horizontal offset for the current alignment (integer halves).
float AlignX(CFont* font, const uint32_t* line, float x) {
    if (s_text.halign == 0) return x;
    const int32_t width = font->LineWidth(line, 0.0f);
    return s_text.halign == 1 ? x - static_cast<float>(width / 2) : x - static_cast<float>(width);
}

// Runs the drawing of a text once, or twice with a shadow pass first.
template <typename DrawPass>
void RunPasses(CFont* font, const FontEffectParams* params, DrawPass draw) {
    AssetUse_Note(kAssetUseFont, s_text.font);
    const bool shadow = Font_NeedsDropShadowPass(font, params);
    // Pass 0 is the shadow and pass 1 the text itself, in that order so that the text covers its
    // shadow. Without a shadow the loop starts at 1.
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        const bool shadowPass = pass == 0;
        if (font->GetSDFEnabled()) Font_BeginSDF(font, shadowPass, params);
        draw(shadowPass);
        if (font->GetSDFEnabled()) Font_EndSDF();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Line lists

void TStringList::Clear() {
    // Reuse moves the lines in use onto the spare chain, so the loop below deletes both kinds.
    Reuse();
    for (TextLine* line = spare; line != nullptr;) {
        TextLine* next = line->next;
        delete line;
        line = next;
    }
    spare = nullptr;
    MemoryManager::Free(block);
    block = nullptr;
    blockCapacity = 0;
}

void TStringList::Reuse() {
    // Hooks the whole chain in front of the spares in one step, without walking it. The test
    // matters: with an empty list, first is null and assigning it would lose the spares already
    // kept.
    if (last != nullptr) {
        last->next = spare;
        spare = first;
    }
    first = last = nullptr;
    count = 0;
}

// Appends a line that points at text without copying it, so the line is good only while the list's
// block is unchanged. A spare record is reset to its defaults first, which clears the position,
// width and word count of its last use.
TextLine* TStringList::Add(uint32_t* text) {
    TextLine* line = spare;
    if (line != nullptr) {
        spare = line->next;
        *line = TextLine();
    } else {
        line = new TextLine();
    }
    line->text = text;
    if (last != nullptr)
        last->next = line;
    else
        first = line;
    last = line;
    ++count;
    return line;
}

bool IsWhitespace(uint32_t c) {
    return c == 0 || (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 5760 || c == 6158 ||
           (c >= 8192 && c <= 8198) || (c >= 8200 && c <= 8205) || c == 8232 || c == 8233 || c == 8287 ||
           c == 12288;
}

int32_t utf32_strlen(const uint32_t* text) {
    int32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// State

void GR_Text_SetFont(int32_t index) {
    // An index that names no font selects -1 and makes the built-in font at once, not at the first
    // draw.
    if (Font_Exists(index)) {
        s_text.font = index;
        return;
    }
    Builtin();
    s_text.font = -1;
}

int32_t GR_Text_GetFont() { return s_text.font; }
// Values other than 1 and 2 fall back to 0, so the layout code needs to tell only three cases
// apart.
void GR_Text_SetHAlign(int32_t v) { s_text.halign = v == 1 ? 1 : v == 2 ? 2 : 0; }
void GR_Text_SetVAlign(int32_t v) { s_text.valign = v == 1 ? 1 : v == 2 ? 2 : 0; }
int32_t GR_Text_GetHAlign() { return s_text.halign; }
int32_t GR_Text_GetVAlign() { return s_text.valign; }

CFont* GR_Text_Font() {
    // Looked up afresh on each call, so a selected font that has gone or is not valid gives way to
    // the built-in one without s_text.font changing.
    CFont* font = Font_Get(s_text.font);
    return font != nullptr && font->m_valid ? font : Builtin();
}

void GR_Text_Reset() {
    s_text.font = -1;
    s_text.halign = s_text.valign = 0;
    GR_Draw_SetColour(static_cast<int32_t>(g_OptionDrawColour));
    GR_Draw_SetAlpha(1.0f);
}

void GR_Text_Shutdown() {
    GR_Text_Reset();
    delete s_text.builtin;
    // The pointers are cleared so that the next use after a shutdown makes a new font and a new
    // line list.
    s_text.builtin = nullptr;
    delete s_text.lines;
    s_text.lines = nullptr;
    // The debug overlay's font texture goes with the game's textures; a
    // restarted game's overlay builds its own.
    ImGuiGfx_FreeFontsTexture();
}

// ---------------------------------------------------------------------------
// Splitting and measuring

void GR_Text_SplitLines(const char* text, int32_t w, TStringList* list) {
    const int32_t n = Decode(text, list);
    // With no text the block may be null, and SplitWrapped reads its first code point at once.
    if (n == 0) return;
    if (w < 0)
        SplitUnwrapped(list, n);
    else
        SplitWrapped(text, list, GR_Text_Font(), w);
}

// The pen position is cut to a whole number after each glyph, and r leaves out the spacing after
// the last one. Two glyphs of 7.5 with spacing 0 reach 7.5, cut to 7, then 14.5, so the result is
// 14, not 15.
int32_t CFont::LineWidth(const uint32_t* text, float spacing) {
    if (text == nullptr) return 0;
    float z = 0.0f, r = 0.0f;
    for (const uint32_t* c = text; *c != 0; ++c) {
        r = z + static_cast<float>(CharWidth(*c)) * m_xScale;
        z = std::trunc(std::trunc(r) + spacing);
    }
    return static_cast<int32_t>(r);
}

float CFont::CharsWidth(const uint32_t* text, int32_t count, float spacing) {
    float width = 0.0f;
    for (int32_t i = 0; i < count && text[i] != 0; ++i) {
        width += static_cast<float>(CharWidth(text[i])) * m_xScale;
        if (i + 1 < count && text[i + 1] != 0) width += spacing;
    }
    return width;
}

int32_t CFont::TextHeight() const { return static_cast<int32_t>(m_yScale * static_cast<float>(m_lineHeight)); }

// The separation has no effect on the width, so that parameter is unnamed; the result is the
// widest line.
int32_t GR_Text_Width(const char* text, int32_t, int32_t w) {
    TStringList& list = ScratchLines();
    GR_Text_SplitLines(text, w, &list);
    CFont* font = GR_Text_Font();
    int32_t width = 0;
    for (TextLine* line = list.first; line != nullptr; line = line->next) {
        const int32_t lw = font->LineWidth(line->text, 0.0f);
        if (lw > width) width = lw;
    }
    return width;
}

int32_t GR_Text_Height(const char* text, int32_t sep, int32_t w) {
    TStringList& list = ScratchLines();
    GR_Text_SplitLines(text, w, &list);
    if (list.count == 0) return 0;
    const int32_t h = GR_Text_Font()->TextHeight();
    // The last line adds its height and the others their separation: three lines of height 20 with
    // sep 30 give 20 + 60 = 80. A negative sep means the line height.
    return sep < 0 ? h + h * (list.count - 1) : h + sep * (list.count - 1);
}

// ---------------------------------------------------------------------------
// Drawing

void GR_Text_Draw(const char* text, int32_t sep, int32_t w, float x, float y) {
    CFont* font = GR_Text_Font();
    TStringList& list = ScratchLines();
    GR_Text_SplitLines(text, w, &list);
    const int32_t h = font->TextHeight();
    if (sep < 0) sep = h;
    const int32_t n = list.count;
    float y0 = y;
    // Moves the start up by half the block, or by all of it for bottom alignment, with halves cut
    // to whole numbers. Height 20, sep 30 and three lines give 10 + 30 = 40 for the middle and 20
    // + 60 = 80 for the bottom, which matches GR_Text_Height.
    if (s_text.valign == 1) y0 = y - static_cast<float>(h / 2) - static_cast<float>((n - 1) * sep / 2);
    if (s_text.valign == 2) y0 = y - static_cast<float>(h) - static_cast<float>((n - 1) * sep);
    const uint32_t colour = GR_Draw_GetColour() & 0xFFFFFFu;
    const float alpha = GR_Draw_GetAlpha();
    RunPasses(font, nullptr, [&](bool shadow) {
        const float dx = shadow ? font->m_effects.dropShadowOffsetX : 0.0f;
        const float dy = shadow ? font->m_effects.dropShadowOffsetY : 0.0f;
        int32_t i = 0;
        for (TextLine* line = list.first; line != nullptr; line = line->next, ++i) {
            // An empty line draws nothing, but i still counts it, so the gap it stands for
            // remains.
            if (line->text[0] == 0) continue;
            font->DrawLine(line->text, colour, AlignX(font, line->text, x) + dx,
                           y0 + static_cast<float>(i * sep) + dy, alpha);
        }
    });
}

void GR_Text_DrawColour(const char* text, int32_t sep, int32_t w, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float x, float y, float alpha) {
    CFont* font = GR_Text_Font();
    TStringList& list = ScratchLines();
    GR_Text_SplitLines(text, w, &list);
    if (sep < 0) sep = font->TextHeight();
    const int32_t n = list.count;
    float y0 = y;
    // Here the block counts as n rows of sep, unlike in GR_Text_Draw: three lines with sep 30 move
    // up by 45 for the middle and 90 for the bottom, whatever the font's height.
    if (s_text.valign == 1) y0 = y - static_cast<float>(n * sep / 2);
    if (s_text.valign == 2) y0 = y - static_cast<float>(n * sep);
    RunPasses(font, nullptr, [&](bool shadow) {
        const float dx = shadow ? font->m_effects.dropShadowOffsetX : 0.0f;
        const float dy = shadow ? font->m_effects.dropShadowOffsetY : 0.0f;
        int32_t i = 0;
        for (TextLine* line = list.first; line != nullptr; line = line->next, ++i) {
            if (line->text[0] == 0) continue;
            font->DrawLineColour(line->text, c1, c2, c3, c4, AlignX(font, line->text, x) + dx,
                                 y0 + static_cast<float>(i * sep) + dy, alpha);
        }
    });
}

namespace {

// The transformed forms: the start point and each line's place along the
// rotated axes.
template <typename DrawOne>
void DrawTransformedLines(const char* text, int32_t sep, int32_t w, float x, float y, float xscale, float yscale,
                          float angle, DrawOne draw) {
    CFont* font = GR_Text_Font();
    TStringList& list = ScratchLines();
    GR_Text_SplitLines(text, w, &list);
    const float radians = angle * kDegToRad;
    const float c = std::cos(radians), s = std::sin(radians);
    // (lxX, lxY) points along a line and (lyX, lyY) from one line to the next, with y growing
    // downward. At 90 degrees they are (0, -1) and (1, 0): the text runs up and further lines go
    // to the right.
    const float lxX = c, lxY = -s, lyX = s, lyY = c;
    // sx and sy include the font's own scale and go to the glyph drawing and the shadow offset.
    // LineWidth and TextHeight already include it, so the alignment and line steps below multiply
    // by xscale and yscale only; using sx there would scale twice.
    const float sx = font->m_xScale * xscale, sy = yscale * font->m_yScale;
    const float step = static_cast<float>(sep < 0 ? font->TextHeight() : sep);
    const auto n = static_cast<float>(list.count);
    float startX = x, startY = y;
    if (s_text.valign != 0) {
        // The vertical shift is taken along the turned axis, so the text rotates about x, y
        // whatever its alignment. Two lines with step 20 and yscale 2 move back by 40 for the
        // middle.
        const float d = s_text.valign == 2 ? n * step * yscale : n * step * yscale * 0.5f;
        startX -= d * lyX;
        startY -= d * lyY;
    }
    RunPasses(font, nullptr, [&](bool shadow) {
        float ox = startX, oy = startY;
        if (shadow) {
            // The shadow offset is scaled and turned with the text, so it keeps its place relative
            // to the glyphs.
            const float dx = font->m_effects.dropShadowOffsetX * sx, dy = font->m_effects.dropShadowOffsetY * sy;
            ox += dx * lxX + dy * lyX;
            oy += dx * lxY + dy * lyY;
        }
        int32_t i = 0;
        for (TextLine* line = list.first; line != nullptr; line = line->next, ++i) {
            if (line->text[0] == 0) continue;
            float along = 0.0f;
            if (s_text.halign != 0) {
                const auto width = static_cast<float>(font->LineWidth(line->text, 0.0f));
                along = s_text.halign == 1 ? -width * xscale * 0.5f : -width * xscale;
            }
            const float down = static_cast<float>(i) * step * yscale;
            draw(font, line->text, ox + along * lxX + down * lyX, oy + along * lxY + down * lyY, sx, sy);
        }
    });
}

}  // namespace

void GR_Text_DrawTransformed(const char* text, int32_t sep, int32_t w, float x, float y, float xscale, float yscale,
                             float angle) {
    const uint32_t colour = GR_Draw_GetColour() & 0xFFFFFFu;
    const float alpha = GR_Draw_GetAlpha();
    DrawTransformedLines(text, sep, w, x, y, xscale, yscale, angle,
                         [&](CFont* font, const uint32_t* line, float lx, float ly, float sx, float sy) {
                             font->DrawLineTransformed(line, colour, lx, ly, sx, sy, angle, alpha);
                         });
}

void GR_Text_DrawTransformedColour(const char* text, int32_t sep, int32_t w, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float x, float y, float xscale, float yscale, float angle,
                                   float alpha) {
    DrawTransformedLines(text, sep, w, x, y, xscale, yscale, angle,
                         [&](CFont* font, const uint32_t* line, float lx, float ly, float sx, float sy) {
                             font->DrawLineTransformedColour(line, c1, c2, c3, c4, lx, ly, sx, sy, angle, alpha);
                         });
}

// ---------------------------------------------------------------------------
// Block layout

void GR_Text_LayoutBlock(const char* text, TStringList* list, float frameWidth, float frameHeight, int32_t alignment,
                         bool wrap, float* outWidth, float* outHeight, float cs, float ls, float ps) {
    CFont* font = GR_Text_Font();
    const int32_t n = Decode(text, list);
    const auto H = static_cast<float>(font->m_lineHeight);
    const auto spaceWidth = static_cast<float>(font->CharWidth(kSpace));
    float y = 0.0f, maxWidth = 0.0f;
    uint32_t* b = list->block;
    // Paragraphs: [start, end) between breaks, a CR LF or LF CR pair one break.
    int32_t start = 0;
    // start may equal n: a text ending in a break gets one more, empty paragraph, unlike in
    // SplitUnwrapped. The n > 0 test also keeps a null block from being read.
    while (n > 0 && start <= n) {
        int32_t end = start;
        while (end < n && !IsBreak(b[end])) ++end;
        const bool lastParagraph = end >= n;
        int32_t next = end + 1;
        // The pair test compares with b[end], so it must run before that break is overwritten with
        // zero.
        if (!lastParagraph && next < n && IsBreak(b[next]) && b[next] != b[end]) ++next;
        if (end < n) b[end] = 0;
        uint32_t* para = b + start;
        int32_t length = end - start;
        // Without wrapping each paragraph is one line, even an empty one. ps is added only after
        // the last and taken off again in total, so it does not space these lines.
        if (!wrap) {
            TextLine* line = list->Add(para);
            line->width = static_cast<float>(font->LineWidth(para, cs));
            line->y = y;
            y += H + ls;
            if (lastParagraph) {
                y += ps;
                line->lastOfParagraph = true;
            }
        } else {
            int32_t i = 0;
            while (i < length && para[i] == kSpace) ++i;
            // An empty or all-space paragraph takes up a line's height but adds no line to the
            // list.
            if (i >= length) {
                y += H + ls + ps;
            } else {
                TextLine* line = nullptr;
                float width = 0.0f;
                while (i < length) {
                    int32_t wordEnd = i;
                    while (wordEnd < length && para[wordEnd] != kSpace) ++wordEnd;
                    const float wordWidth = font->CharsWidth(para + i, wordEnd - i, cs);
                    // A word that follows another on the line also costs the space between them.
                    // With width 70, a space of 5, cs 0 and a frame of 100, a word of 25 ends at
                    // exactly 100 and stays, while one of 30 would reach 105 and wraps.
                    const float cost = (line != nullptr && line->wordCount > 0 ? spaceWidth + cs : 0.0f) + wordWidth;
                    // The wordCount test lets the first word of a line in even when it is wider
                    // than the frame, so every turn makes progress.
                    if (line != nullptr && line->wordCount > 0 && width + cost > frameWidth) {
                        // The space before the word is cut; the word starts a new line.
                        para[i - 1] = 0;
                        line = nullptr;
                    }
                    if (line == nullptr) {
                        line = list->Add(para + i);
                        line->y = y;
                        y += H + ls;
                        width = wordWidth;
                    } else {
                        width += cost;
                    }
                    line->width = width;
                    ++line->wordCount;
                    i = wordEnd;
                    // A run of spaces after the word collapses to one.
                    if (i < length && para[i] == kSpace) {
                        int32_t run = i + 1;
                        while (run < length && para[run] == kSpace) ++run;
                        // Closes the gap in place: "a", three spaces, "b" has removed 2, so "b"
                        // moves next to the first space, the two freed places become zero and
                        // length drops from 5 to 3. One space per gap is what lets the wrap above
                        // end a line by zeroing para[i - 1].
                        const int32_t removed = run - (i + 1);
                        if (removed > 0) {
                            std::memmove(para + i + 1, para + run, sizeof(uint32_t) * static_cast<size_t>(length - run));
                            for (int32_t k = length - removed; k < length; ++k) para[k] = 0;
                            length -= removed;
                        }
                        ++i;
                    }
                }
                if (line != nullptr) {
                    // Measured again from the finished text, so a single space left at the end of
                    // the paragraph counts in this width.
                    line->width = font->CharsWidth(line->text, utf32_strlen(line->text), cs);
                    line->lastOfParagraph = true;
                    y += ps;
                }
            }
        }
        if (lastParagraph) break;
        start = next;
    }
    for (TextLine* line = list->first; line != nullptr; line = line->next)
        if (line->width > maxWidth) maxWidth = line->width;
    // Each line added ls and the last paragraph ps, which nothing follows. Two one-line wrapped
    // paragraphs with H 20, ls 4 and ps 6 leave y at 60 and total at 50.
    const float total = y - ls - ps;
    const int32_t halign = alignment & 0xFF, valign = (alignment >> 8) & 0xFF;
    if (wrap && valign != 0) {
        // A total taller than the frame makes the shift negative, so middle and bottom text then
        // starts above the frame's top.
        const float shift = valign == 1 ? (frameHeight - total) * 0.5f : frameHeight - total;
        for (TextLine* line = list->first; line != nullptr; line = line->next) line->y += shift;
    }
    // Unwrapped text has no frame to align to, so its lines are aligned against the widest of
    // them.
    const float reference = wrap ? frameWidth : maxWidth;
    for (TextLine* line = list->first; line != nullptr; line = line->next) {
        if (halign == 1) line->x = (reference - line->width) * 0.5f;
        if (halign == 2) line->x = reference - line->width;
        // Justifying shares the free width among the gaps: 30 left over on a line of four words
        // adds 10 to each of three. The last line of a paragraph keeps normal spacing, and needing
        // two words avoids a division by zero. Unwrapped lines have a wordCount of 0 and are not
        // stretched.
        if (halign == 3 && !line->lastOfParagraph && line->wordCount >= 2)
            line->wordSpacing = (reference - line->width) / static_cast<float>(line->wordCount - 1);
    }
    if (outWidth != nullptr) *outWidth = maxWidth;
    if (outHeight != nullptr) *outHeight = total;
}

// Draws a list filled by GR_Text_LayoutBlock, whose positions are relative to x, y. The current
// font and cs need to be those of the layout, since the line widths and offsets were computed from
// them.
void GR_Text_DrawBlock(TStringList* list, const FontEffectParams* params, float x, float y, float cs) {
    CFont* font = GR_Text_Font();
    // Null params mean the font's own effects. Only the shadow offset is read from p; RunPasses
    // gets params as passed in.
    const FontEffectParams& p = params != nullptr ? *params : font->m_effects;
    const uint32_t colour = GR_Draw_GetColour() & 0xFFFFFFu;
    const float alpha = GR_Draw_GetAlpha();
    RunPasses(font, params, [&](bool shadow) {
        const float dx = shadow ? p.dropShadowOffsetX : 0.0f, dy = shadow ? p.dropShadowOffsetY : 0.0f;
        for (TextLine* line = list->first; line != nullptr; line = line->next) {
            if (line->text == nullptr || line->text[0] == 0) continue;
            font->DrawLineSpaced(line->text, colour, x + line->x + dx, y + line->y + dy, alpha, cs, line->wordSpacing);
        }
    });
}
