// Text: the current font and alignment, splitting UTF-8 text into lines (at
// line breaks and by wrap width), measuring, the four drawing entries behind
// the draw_text family, and the block layout of layer text items.
#pragma once
#include <cstdint>

class CFont;
struct FontEffectParams;

// One line of a line list: a zero-terminated run of code points inside the
// list's block.
struct TextLine {
    TextLine* next = nullptr;
    uint32_t* text = nullptr;
    float x = 0.0f, y = 0.0f;
    float wordSpacing = 0.0f;
    float width = 0.0f;
    bool lastOfParagraph = false;
    int32_t wordCount = 0;
};

// A list kept between uses keeps its block and line records: splitting text
// into it again allocates only when the text is longer or has more lines than
// any before.
struct TStringList {
    TextLine* first = nullptr;
    TextLine* last = nullptr;
    int32_t count = 0;
    uint32_t* block = nullptr;  // the decoded text every line points into
    int32_t blockCapacity = 0;  // code points the block holds
    TextLine* spare = nullptr;  // line records kept for the next use

    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    ~TStringList() { Clear(); }
    // Frees the lines, the spare records and the block.
    void Clear();
    // Empties the list, keeping its block and line records.
    void Reuse();
    TextLine* Add(uint32_t* text);
};

// Code points 0, 9 to 13, 32, 133 and the Unicode spaces; not 160, 8199, 8239.
bool IsWhitespace(uint32_t ch);
int32_t utf32_strlen(const uint32_t* text);

void GR_Text_SetFont(int32_t index);
int32_t GR_Text_GetFont();
void GR_Text_SetHAlign(int32_t value);
void GR_Text_SetVAlign(int32_t value);
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
// The font measuring and drawing use: the current font when it exists, else
// the built-in default font (made on demand).
CFont* GR_Text_Font();

void GR_Text_SplitLines(const char* text, int32_t wrapWidth, TStringList* list);
int32_t GR_Text_Width(const char* text, int32_t separation, int32_t wrapWidth);
int32_t GR_Text_Height(const char* text, int32_t separation, int32_t wrapWidth);

// c1..c4: top-left, top-right, bottom-right, bottom-left; angles in degrees.
void GR_Text_Draw(const char* text, int32_t separation, int32_t wrapWidth, float x, float y);
void GR_Text_DrawTransformed(const char* text, int32_t separation, int32_t wrapWidth, float x, float y, float xscale,
                             float yscale, float angle);
void GR_Text_DrawColour(const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float x, float y, float alpha);
void GR_Text_DrawTransformedColour(const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1, uint32_t c2,
                                   uint32_t c3, uint32_t c4, float x, float y, float xscale, float yscale, float angle,
                                   float alpha);

// Block layout: alignment = horizontal (0 left, 1 centre, 2 right, 3 justify)
// | vertical << 8 (0 top, 1 middle, 2 bottom).
void GR_Text_LayoutBlock(const char* text, TStringList* list, float frameWidth, float frameHeight, int32_t alignment,
                         bool wrap, float* outWidth, float* outHeight, float charSpacing, float lineSpacing,
                         float paragraphSpacing);
void GR_Text_DrawBlock(TStringList* list, const FontEffectParams* params, float x, float y, float charSpacing);

// Game end and shutdown: font -1, alignments 0, draw colour and alpha back
// to their start values; shutdown also destroys the built-in default font.
void GR_Text_Reset();
void GR_Text_Shutdown();

// The distance-field passes around drawing a line of an SDF font.
void Font_BeginSDF(CFont* font, bool shadowPass, const FontEffectParams* params);
void Font_EndSDF();
bool Font_NeedsDropShadowPass(CFont* font, const FontEffectParams* params);
// The active pass: -1 none, 0 plain, 1 effects, 2 blur (tests read it).
int32_t Font_ActiveSDFPass();
