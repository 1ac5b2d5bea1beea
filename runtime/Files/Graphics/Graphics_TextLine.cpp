// Drawing one line of a font: a textured quad per glyph in the vertex batch
// (or a sprite frame per glyph for sprite fonts), with kerning, the glyph
// images' one-texel margin and distance-field spread, corner ids, and the
// distance-field shader passes with the drop shadow.
#include "Base/Debug_Console.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"

#include <cmath>

namespace {

// Turns a zero-terminated array of characters into glyph draws along a moving pen. Each drawer
// looks a character up, draws its glyph at the pen as a sprite frame or a textured rectangle, and
// then moves the pen by the glyph's shift, with kerning applied beforehand where that drawer uses
// it. The single-colour drawers write quads straight into the vertex batch, while the blended ones
// hand a source rectangle and four corner colours to the general draw calls. Distance-field text
// is drawn between Font_BeginSDF and Font_EndSDF, which share s_pass: the first applies a shader
// and saves the sampler filters, the second flushes and puts them back.
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// What a font draws from: the GPU texture, its texel size and the glyph
// images' origin on it.
struct FontTexture {
    GPUTexture* texture = nullptr;
    float texelWidth = 0.0f, texelHeight = 0.0f;
    float originX = 0.0f, originY = 0.0f;
};

// False means there is no texture to draw from, and out then keeps its defaults. The origin stays
// at zero for a font on a whole texture, whose glyph positions already count from the texture's
// corner.
bool Resolve(const CFont& font, FontTexture* out) {
    TexturePage* page = nullptr;
    if (font.m_entry != nullptr) {
        // The entry's page, or the fallback standing in while it is not resident.
        page = Texture_Get(font.m_entry->texture, false, false, false, true);
    } else {
        const int32_t id = font.m_textureId;
        // The id is tested and the texture loaded before its page is asked for below; a negative
        // id means the font has no texture of its own.
        if (id < 0 || !Texture_EnsureLoaded(id, false, false, false, true)) return false;
        page = Texture_Get(id, false, false, false, true);
    }
    // A page can exist without a GPU texture, so both are checked before the texel sizes are read.
    if (page == nullptr || page->texture == nullptr) return false;
    out->texture = page->texture;
    out->texelWidth = page->texelWidth;
    out->texelHeight = page->texelHeight;
    // Glyph positions of such a font count from the entry's rectangle, so Quad must add the
    // entry's place on the page or it would sample a neighbour's pixels.
    if (font.m_entry != nullptr) {
        out->originX = font.m_entry->x;
        out->originY = font.m_entry->y;
    }
    return true;
}

// Replaces the colour's top byte with alpha, truncated and clamped to a byte: 0.5 gives 127.5 and
// so 0x7F, 1.5 gives 382 and so 0xFF, and a negative alpha gives 0.
uint32_t ColourWord(uint32_t colour, float alpha) {
    const auto a = static_cast<int32_t>(alpha * 255.0f);
    const uint32_t byte = a < 0 ? 0u : a > 255 ? 255u : static_cast<uint32_t>(a);
    return (colour & 0xFFFFFFu) | byte << 24;
}

// Top-left, top-right, bottom-right, bottom-left with corner ids when on.
void CornerColours(uint32_t out[4], uint32_t tl, uint32_t tr, uint32_t br, uint32_t bl) {
    out[0] = tl;
    out[1] = tr;
    out[2] = br;
    out[3] = bl;
    if (!g_CornerIdEnabled) return;
    // The lowest bits of the first and third colour bytes carry the corner number: top-left has
    // neither, top-right bit 0, bottom-right bit 16, bottom-left both. White 0xFFFFFF becomes
    // 0xFEFFFE at the top-left, so a channel changes by one step at most.
    constexpr uint32_t kIds = 0x00010001u;
    out[0] &= ~kIds;
    out[1] = (out[1] & ~kIds) | 0x00000001u;
    out[2] = (out[2] & ~kIds) | 0x00010000u;
    out[3] |= kIds;
}

struct P {
    float x, y;
};

// Corners and colours both run top-left, top-right, bottom-right, bottom-left; the texture
// coordinates below are laid out in the same order, so a caller that reorders one must reorder
// all.
void Quad(const FontTexture& t, const FontGlyph* g, const P c[4], const uint32_t colours[4]) {
    // The sampled rectangle takes in the margin on both sides: a glyph at x 10 with width 8 and
    // origin 0 spans texels 9 to 19, which the texel size scales to texture coordinates.
    const float u0 = (static_cast<float>(g->x) - 1.0f + t.originX) * t.texelWidth;
    const float v0 = (static_cast<float>(g->y) - 1.0f + t.originY) * t.texelHeight;
    const float u1 = (static_cast<float>(g->x) - 1.0f + t.originX + static_cast<float>(g->w) + 2.0f) * t.texelWidth;
    const float v1 = (static_cast<float>(g->y) - 1.0f + t.originY + static_cast<float>(g->h) + 2.0f) * t.texelHeight;
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, t.texture, kLayoutTextured, 6));
    // Two triangles share the diagonal from top-left to bottom-right, so corners 0 and 2 are
    // written twice to fill the six vertices allocated.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = Vertex24{c[k].x, c[k].y, GR_Depth, colours[k], us[k], vs[k]};
    }
}

// The kerning of glyph g after glyph prev.
int32_t Kerning(const FontGlyph* g, const FontGlyph* prev) {
    // A null predecessor stands for the start of a line, or for a gap where the caller chose to
    // forget the last glyph.
    if (prev == nullptr || g->kerningCount <= 0) return 0;
    // The pairs belong to the later glyph and are looked up by the earlier one's character. The
    // amount is unscaled, so callers multiply it by their own horizontal scale.
    const FontKerning* pairs = Glyph_Pairs(g);
    int32_t lo = 0, hi = g->kerningCount - 1;
    // The binary search needs the pairs in ascending order of the other character. With 65, 84 and
    // 86 and a predecessor of 86, it tries 84, moves lo to 2 and finds the pair there.
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (pairs[mid].other == prev->ch) return pairs[mid].amount;
        if (pairs[mid].other > prev->ch)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

// The drawers move a glyph's rectangle left and up by this amount, so that the shape inside the
// wider distance-field image lands at the glyph's own place. It is zero for ordinary glyph images.
int32_t Spread(const CFont& font) { return font.m_sdfEnabled ? font.m_sdfSpread : 0; }

// Null can mean a font without a sprite or a sprite that was not found, so callers also look at
// m_spriteIndex to tell the two apart.
CSprite* SpriteOf(const CFont& font) { return font.m_spriteIndex >= 0 ? Sprite_Data(font.m_spriteIndex) : nullptr; }

// The line's total advance for the colour blend.
float TotalAdvance(CFont& font, const uint32_t* text) {
    float t = 0.0f;
    // The sum is truncated after every character, not once at the end: two widths of 7 at scale
    // 1.5 give 10 and then 20, where a plain sum would be 21. Kerning is not part of it.
    for (const uint32_t* c = text; *c != 0; ++c) t = std::trunc(t + static_cast<float>(font.CharWidth(*c)) * font.m_xScale);
    return t;
}

// The top byte is dropped because the general draw calls take alpha as a separate argument.
uint32_t Mix(uint32_t a, uint32_t b, float t) { return Colour_Merge(a, b, t) & 0xFFFFFFu; }

}  // namespace

// Draws at the font's own scale, unrotated. The pen is the by-value x, so the caller's position
// does not move.
void CFont::DrawLine(const uint32_t* text, uint32_t colour, float x, float y, float alpha) {
    const float xs = m_xScale, ys = m_yScale;
    const auto g = static_cast<float>(Spread(*this));
    const float line = y - static_cast<float>(m_ascenderOffset) * ys;
    // Raises the quads by the margin and the spread. At scale 1 with y 100, an ascender offset of
    // 2 and a spread of 4, line is 98 and top is 93.
    const float top = line - 1.0f - g;
    FontTexture t;
    CSprite* sprite = SpriteOf(*this);
    // A sprite font does not resolve a texture, so t stays empty for it; the loop therefore has to
    // try the sprite branch before the quad branch.
    const bool drawable = m_spriteIndex >= 0 ? sprite != nullptr : Resolve(*this, &t);
    uint32_t colours[4];
    const uint32_t word = ColourWord(colour, alpha);
    CornerColours(colours, word, word, word, word);
    const FontGlyph* prev = nullptr;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = GetGlyph(*c);
        if (glyph == nullptr) {
            // Forgetting the predecessor keeps the next glyph from being kerned across the missing
            // character.
            prev = nullptr;
            continue;
        }
        x += static_cast<float>(Kerning(glyph, prev)) * xs;
        if (drawable && sprite != nullptr) {
            // For a sprite font glyph->w is passed as the frame to draw, not used as a width. A
            // space draws no frame but still moves the pen below.
            if (glyph->ch != 32) sprite->Draw(colour, glyph->w, x + glyph->offset * xs, line, xs, ys, 0.0f, alpha);
        } else if (drawable && glyph->w * glyph->h > 0) {
            // At scale 1 with the pen at 50, offset 1, no spread and width 8, the quad runs from
            // 50 to 60: ten pixels for the ten texels that Quad samples.
            const float left = x + (static_cast<float>(glyph->offset) - g) * xs - 1.0f;
            const float right = left + static_cast<float>(glyph->w + 2) * xs;
            const float bottom = top + static_cast<float>(glyph->h + 2) * ys;
            const P corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            Quad(t, glyph, corners, colours);
        }
        // The pen moves even when nothing was drawn, which is how spaces and glyphs with an empty
        // image keep their width.
        x += static_cast<float>(glyph->shift) * xs;
        prev = glyph;
    }
}

// Like DrawLine, but with extra spacing and a different vertical reference. Sprite fonts take
// their own loop, which uses letterSpacing but neither kerning nor wordSpacing.
void CFont::DrawLineSpaced(const uint32_t* text, uint32_t colour, float x, float y, float alpha, float letterSpacing,
                           float wordSpacing) {
    const float xs = m_xScale, ys = m_yScale;
    const auto g = static_cast<float>(Spread(*this));
    // The line is placed by what the line height leaves above the ascender: a line height of 20,
    // an ascender of 15 and an ascender offset of 1 put it 4 below y at scale 1.
    const float line = y + static_cast<float>(m_lineHeight - m_ascenderOffset - m_ascender) * ys;
    CSprite* sprite = SpriteOf(*this);
    if (m_spriteIndex >= 0) {
        if (sprite == nullptr) return;
        x += static_cast<float>(sprite->m_xOrigin) * xs;
        const float sy = line + static_cast<float>(sprite->m_yOrigin) * ys;
        for (const uint32_t* c = text; *c != 0; ++c) {
            const FontGlyph* glyph = GetGlyph(*c);
            // A character without a glyph takes no room at all, not even the letter spacing.
            if (glyph == nullptr) continue;
            if (glyph->ch == 32) {
                x += static_cast<float>(glyph->shift) * xs + letterSpacing;
                continue;
            }
            sprite->Draw(colour, glyph->w, x + glyph->offset * xs, sy, xs, ys, 0.0f, alpha);
            x += letterSpacing + static_cast<float>(glyph->shift) * xs;
        }
        return;
    }
    FontTexture t;
    const bool drawable = Resolve(*this, &t);
    const float top = line - 1.0f - g;
    uint32_t colours[4];
    const uint32_t word = ColourWord(colour, alpha);
    CornerColours(colours, word, word, word, word);
    const FontGlyph* prev = nullptr;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = GetGlyph(*c);
        if (glyph == nullptr) {
            prev = nullptr;
            continue;
        }
        x += static_cast<float>(Kerning(glyph, prev)) * xs;
        if (drawable && glyph->w * glyph->h > 0) {
            const float left = x + (static_cast<float>(glyph->offset) - g) * xs - 1.0f;
            const float right = left + static_cast<float>(glyph->w + 2) * xs;
            const float bottom = top + static_cast<float>(glyph->h + 2) * ys;
            const P corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            Quad(t, glyph, corners, colours);
        }
        // The spacings are in the units of x and are not scaled with the glyph. A space with shift
        // 9 at scale 2, letter spacing 3 and word spacing 5 advances 18 + 3 + 5 = 26.
        x += static_cast<float>(glyph->shift) * xs + letterSpacing;
        // The test is on the character in the text, not on the glyph that GetGlyph found for it.
        if (*c == 32) x += wordSpacing;
        prev = glyph;
    }
}

// The scale comes from the arguments rather than from the font, and the angle is in degrees.
// Positions are worked out along the text's own axes and then mapped to the target, so kerning and
// advances follow the rotation.
void CFont::DrawLineTransformed(const uint32_t* text, uint32_t colour, float x, float y, float sx, float sy,
                                float angle, float alpha) {
    const auto g = static_cast<float>(Spread(*this));
    const float d = g + 1.0f;
    CSprite* sprite = SpriteOf(*this);
    FontTexture t;
    const bool drawable = m_spriteIndex >= 0 ? sprite != nullptr : Resolve(*this, &t);
    uint32_t colours[4];
    const uint32_t word = ColourWord(colour, alpha);
    CornerColours(colours, word, word, word, word);
    // Below a thousandth of a degree the axes are set to exactly 1 and 0, so the quads' edges stay
    // exactly horizontal and vertical.
    const bool rotated = std::fabs(angle) >= 0.001f;
    const float radians = angle * kDegToRad;
    const float cs = rotated ? std::cos(radians) : 1.0f, sn = rotated ? std::sin(radians) : 0.0f;
    // Unit vectors along the text and down from it. At 90 degrees they are (0, -1) and (1, 0), so
    // with y growing downwards the text runs up the screen.
    const P ax{cs, -sn}, ay{sn, cs};
    // The ascender offset is taken off along the downward axis, so it turns with the text.
    P pen{x - static_cast<float>(m_ascenderOffset) * sy * ay.x, y - static_cast<float>(m_ascenderOffset) * sy * ay.y};
    if (sprite != nullptr && rotated) {
        const float ox = static_cast<float>(sprite->m_xOrigin) * sx, oy = static_cast<float>(sprite->m_yOrigin) * sx;
        pen.x += ox * ax.x + oy * ay.x;
        pen.y += ox * ax.y + oy * ay.y;
    }
    // The pen is captured by reference, so the result follows it as the loop moves it. At 90
    // degrees with the pen at (100, 100), at(10, 0) is (100, 90) and at(0, 5) is (105, 100).
    auto at = [&](float lx, float ly) { return P{pen.x + lx * ax.x + ly * ay.x, pen.y + lx * ax.y + ly * ay.y}; };
    const FontGlyph* prev = nullptr;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = GetGlyph(*c);
        // Unlike DrawLine, prev is kept here, so the next glyph found is kerned against the last
        // one before the gap.
        if (glyph == nullptr) continue;
        const float k = static_cast<float>(Kerning(glyph, prev)) * sx;
        pen.x += k * ax.x;
        pen.y += k * ax.y;
        if (drawable && sprite != nullptr) {
            if (glyph->ch != 32) {
                const P p = at(static_cast<float>(glyph->offset) * sx, 0.0f);
                sprite->Draw(colour, glyph->w, p.x, p.y, sx, sy, angle, alpha);
            }
        } else if (drawable && glyph->w * glyph->h > 0) {
            // Margin and spread are scaled with the glyph here: offset 1, d 1, width 8 and scale 2
            // give edges at 0 and 20 along the text.
            const float l0 = (static_cast<float>(glyph->offset) - d) * sx;
            const float l1 = (static_cast<float>(glyph->offset) - d + static_cast<float>(glyph->w) + 2.0f) * sx;
            const float t0 = -d * sy, t1 = (-d + static_cast<float>(glyph->h) + 2.0f) * sy;
            const P corners[4] = {at(l0, t0), at(l1, t0), at(l1, t1), at(l0, t1)};
            Quad(t, glyph, corners, colours);
        }
        const float advance = static_cast<float>(glyph->shift) * sx;
        pen.x += advance * ax.x;
        pen.y += advance * ax.y;
        prev = glyph;
    }
}

// The colours belong to the line's corners: c1 top-left, c2 top-right, c3 bottom-right, c4
// bottom-left. Each glyph gets the slice of that gradient lying over its own advance.
void CFont::DrawLineColour(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                           float alpha) {
    const float xs = m_xScale, ys = m_yScale;
    const auto g = static_cast<float>(Spread(*this));
    const float total = TotalAdvance(*this, text);
    // An empty or zero-width line would otherwise divide by zero in the blend.
    const float span = total != 0.0f ? total : 1.0f;
    CSprite* sprite = SpriteOf(*this);
    if (m_spriteIndex >= 0 && sprite == nullptr) return;
    if (sprite != nullptr) {
        // DrawGeneral is given the whole frame as a rectangle starting at 0, 0, so the sprite's
        // origin is taken off the position here.
        x -= static_cast<float>(sprite->m_xOrigin) * xs;
        y -= static_cast<float>(sprite->m_yOrigin) * ys;
    }
    // The blend follows the advances alone; the pen also moves by kerning,
    // the last glyph found being the predecessor.
    float offset = 0.0f;
    const FontGlyph* prev = nullptr;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = GetGlyph(*c);
        if (glyph == nullptr) continue;
        x += static_cast<float>(Kerning(glyph, prev)) * xs;
        prev = glyph;
        const float advance = static_cast<float>(glyph->shift) * xs;
        // With a span of 40, a glyph that starts at offset 20 and advances 10 blends from 0.5 to
        // 0.75. The next glyph starts at 0.75, so colours meet where two advances meet.
        const float a = offset / span, b = (offset + advance) / span;
        const uint32_t tl = Mix(c1, c2, a), tr = Mix(c1, c2, b), br = Mix(c4, c3, b), bl = Mix(c4, c3, a);
        if (sprite != nullptr) {
            if (glyph->ch != 32)
                sprite->DrawGeneral(tl, tr, br, bl, glyph->w, 0, 0, static_cast<float>(sprite->m_width),
                                    static_cast<float>(sprite->m_height), x + offset + glyph->offset * xs, y, xs, ys,
                                    0.0f, alpha);
        } else if (glyph->w * glyph->h > 0) {
            // The source rectangle is in texels and includes the margin. The entry's origin is not
            // added as it is in Quad, because the entry itself is passed along.
            const float left = static_cast<float>(glyph->x) - 1.0f, top = static_cast<float>(glyph->y) - 1.0f;
            const float w = static_cast<float>(glyph->w) + 2.0f, h = static_cast<float>(glyph->h) + 2.0f;
            const float px = x + offset + static_cast<float>(glyph->offset) - g - 1.0f;
            const float py = y - static_cast<float>(m_ascenderOffset) * ys - 1.0f - g;
            // The entry is preferred over the font's own texture; a font with neither draws
            // nothing but still advances.
            if (m_entry != nullptr)
                GR_TPE_DrawGeneral(m_entry, tl, tr, br, bl, left, top, w, h, px, py, xs, ys, 0.0f, alpha);
            else if (m_textureId >= 0)
                GR_Texture_DrawGeneral(m_textureId, tl, tr, br, bl, left, top, w, h, px, py, 1.0f, 1.0f, 0.0f, alpha);
        }
        offset += advance;
    }
}

// Combines the gradient of DrawLineColour with the rotated pen of DrawLineTransformed. Here the
// pen holds the full position, and offset serves the blend alone.
void CFont::DrawLineTransformedColour(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x,
                                      float y, float sx, float sy, float angle, float alpha) {
    const auto g = static_cast<float>(Spread(*this));
    const float d = g + 1.0f;
    const float total = TotalAdvance(*this, text);
    const float span = total != 0.0f ? total : 1.0f;
    CSprite* sprite = SpriteOf(*this);
    if (m_spriteIndex >= 0 && sprite == nullptr) return;
    // The entry and texture calls below take this angle in radians, while the sprite call takes
    // the original degrees.
    const float radians = angle * kDegToRad;
    const float cs = std::cos(radians), sn = std::sin(radians);
    const P ax{cs, -sn}, ay{sn, cs};
    P pen{x - static_cast<float>(m_ascenderOffset) * sy * ay.x, y - static_cast<float>(m_ascenderOffset) * sy * ay.y};
    if (sprite != nullptr) {
        const float ox = static_cast<float>(sprite->m_xOrigin) * sx, oy = static_cast<float>(sprite->m_yOrigin) * sx;
        pen.x -= ox * ax.x + oy * ay.x;
        pen.y -= ox * ax.y + oy * ay.y;
    }
    auto at = [&](float lx, float ly) { return P{pen.x + lx * ax.x + ly * ay.x, pen.y + lx * ax.y + ly * ay.y}; };
    float offset = 0.0f;
    const FontGlyph* prev = nullptr;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = GetGlyph(*c);
        if (glyph == nullptr) continue;
        const float k = static_cast<float>(Kerning(glyph, prev)) * sx;
        pen.x += k * ax.x;
        pen.y += k * ax.y;
        // The blend uses the font's scale because TotalAdvance does; using sx would run the
        // gradient at the wrong rate. With shift 10, a font scale of 1 and sx 3, the blend moves
        // 10 while the pen moves 30.
        const float advance = static_cast<float>(glyph->shift) * m_xScale;
        const float a = offset / span, b = (offset + advance) / span;
        const uint32_t tl = Mix(c1, c2, a), tr = Mix(c1, c2, b), br = Mix(c4, c3, b), bl = Mix(c4, c3, a);
        if (sprite != nullptr) {
            if (glyph->ch != 32) {
                const P p = at(static_cast<float>(glyph->offset) * sx, 0.0f);
                sprite->DrawGeneral(tl, tr, br, bl, glyph->w, 0, 0, static_cast<float>(sprite->m_width),
                                    static_cast<float>(sprite->m_height), p.x, p.y, sx, sy, angle, alpha);
            }
        } else if (glyph->w * glyph->h > 0) {
            // Only the top-left corner is worked out here; the draw call gets the scale and angle
            // and derives the rest.
            const P p = at((static_cast<float>(glyph->offset) - d) * sx, -d * sy);
            const float left = static_cast<float>(glyph->x) - 1.0f, top = static_cast<float>(glyph->y) - 1.0f;
            const float w = static_cast<float>(glyph->w) + 2.0f, h = static_cast<float>(glyph->h) + 2.0f;
            if (m_entry != nullptr)
                GR_TPE_DrawGeneral(m_entry, tl, tr, br, bl, left, top, w, h, p.x, p.y, sx, sy, radians, alpha);
            else if (m_textureId >= 0)
                GR_Texture_DrawGeneral(m_textureId, tl, tr, br, bl, left, top, w, h, p.x, p.y, sx, sy, radians, alpha);
        }
        const float step = static_cast<float>(glyph->shift) * sx;
        pen.x += step * ax.x;
        pen.y += step * ax.y;
        offset += advance;
        prev = glyph;
    }
}

// ---------------------------------------------------------------------------
// Distance-field passes

namespace {

struct SDFPass {
    // The open pass: -1 for none, 0 for the plain shader, 1 for effects, 2 for the blurred shadow.
    int32_t active = -1;
    int32_t stage = 0;
    uint32_t magFilter = 0, minFilter = 0;
};
// There is one record of the saved filters, so passes cannot nest: a second begin while one is
// open leaves this as it is.
SDFPass s_pass;

// Unpacks the colour with red in the lowest byte, so 0x0000FF becomes (1, 0, 0, alpha). Alpha is
// passed on unchanged.
void ColourUniform(int32_t handle, uint32_t colour, float alpha) {
    const float v[4] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 16) & 0xFF) / 255.0f, alpha};
    Shader_SetUniformF(handle, 4, v);
}

void FloatUniform(int32_t handle, float a) { Shader_SetUniformF(handle, 1, &a); }

// Given parameters carry their own switch; a font's own follow its flag.
bool EffectsEnabled(const CFont* font, const FontEffectParams* params) {
    return params != nullptr ? params->effectsEnabled : font->m_effectsEnabled;
}

void PairUniform(int32_t handle, float a, float b) {
    const float v[2] = {a, b};
    Shader_SetUniformF(handle, 2, v);
}

}  // namespace

// Tells whether the text needs an extra draw for its shadow. The answer is no while a shader is
// already current, the same condition under which Font_BeginSDF leaves the shader alone.
bool Font_NeedsDropShadowPass(CFont* font, const FontEffectParams* params) {
    if (font == nullptr || Shader_GetCurrent() >= 0 || !font->m_sdfEnabled) return false;
    const FontEffectParams& p = params != nullptr ? *params : font->m_effects;
    return EffectsEnabled(font, params) && p.dropShadowEnable;
}

// Opens a pass for the text drawn until Font_EndSDF. Parameters given by the caller replace the
// font's own effects entirely; null selects the font's.
void Font_BeginSDF(CFont* font, bool shadowPass, const FontEffectParams* params) {
    if (font->IsFreeType() && font->m_sdfSpread != g_FontGlobalSpread && !Font_SetFreeTypeSpread(font->m_sdfSpread))
        LogConsole.Output("Could not set spread value of %d for SDF rendering of font %s\n", font->m_sdfSpread,
                          font->m_name != nullptr ? font->m_name : "unknown");
    const FontEffectParams& p = params != nullptr ? *params : font->m_effects;
    // A shader already current stays in charge, and s_pass is left closed. The spread above has
    // been set by then, so glyphs made under that shader still use it.
    if (Shader_GetCurrent() >= 0) return;
    // A shadow pass with the shadow switched off falls back to mode 1, and disabled effects give
    // the plain shader whatever shadowPass says.
    const int32_t mode = !EffectsEnabled(font, params) ? 0 : shadowPass && p.dropShadowEnable ? 2 : 1;
    const FontSDFShaders& s = g_FontSDFShaders;
    CShader* shader = Shader_Get(mode == 0 ? s.plain : mode == 1 ? s.effect : s.blur);
    if (shader == nullptr || s_pass.active >= 0) return;
    Shader_SetPending(shader);
    Shader_Apply();
    // Turns a distance into field units, the field's full range covering the spread on both sides
    // of the edge.
    const float k = 1.0f / (2.0f * static_cast<float>(font->m_sdfSpread));
    auto T = [&](float d) {
        // Greater distances give lower thresholds. With spread 8 and thickness 0, a distance of 0
        // gives 0.5 and 4 gives 0.25. The clamp keeps the result off both ends of the range.
        const float v = 1.0f - ((p.thickness + d) * k + 0.5f);
        return v < 0.001f ? 0.001f : v > 0.9999f ? 0.9999f : v;
    };
    if (mode == 1) {
        FloatUniform(s.drawGlow, p.glowEnable ? 1.0f : 0.0f);
        // The end of the glow goes first because, lying farther out, it has the lower threshold
        // and so forms the minimum.
        PairUniform(s.glowMinMax, T(p.glowEnd), T(p.glowStart));
        ColourUniform(s.glowColour, p.glowColour, p.glowAlpha);
        FloatUniform(s.drawOutline, p.outlineEnable ? 1.0f : 0.0f);
        FloatUniform(s.outlineThreshold, T(p.outlineDistance));
        ColourUniform(s.outlineColour, p.outlineColour, p.outlineAlpha);
        FloatUniform(s.coreThreshold, T(0.0f));
        ColourUniform(s.coreColour, p.coreColour, p.coreAlpha);
    } else if (mode == 2) {
        // Softness is spread evenly about the edge: 4 with spread 8 and thickness 0 gives 0.375 to
        // 0.625. The upper value is written out rather than taken from T, so it is not clamped.
        PairUniform(s.blurMinMax, T(p.dropShadowSoftness / 2.0f),
                    1.0f - ((p.thickness - p.dropShadowSoftness / 2.0f) * k + 0.5f));
        ColourUniform(s.blurColour, p.dropShadowColour, p.dropShadowAlpha);
    }
    s_pass.stage = shader->baseTextureStage >= 0 ? shader->baseTextureStage : 0;
    // Both filters must be read before they are overwritten below, since Font_EndSDF restores them
    // from here.
    s_pass.magFilter = g_RenderStates.GetSamplerState(s_pass.stage, SS_MAGFILTER);
    s_pass.minFilter = g_RenderStates.GetSamplerState(s_pass.stage, SS_MINFILTER);
    // Linear filtering lets the shader read distances interpolated between texels, which a smooth
    // edge at other scales depends on.
    g_RenderStates.SetSamplerState(s_pass.stage, SS_MAGFILTER, 1);
    g_RenderStates.SetSamplerState(s_pass.stage, SS_MINFILTER, 1);
    // Set last, so that the early returns above leave no pass open and Font_EndSDF does nothing
    // for them.
    s_pass.active = mode;
}

void Font_EndSDF() {
    if (s_pass.active < 0) return;
    // Quads still waiting in the batch belong to this pass, so they must be drawn before its
    // filters and shader are taken away.
    VertexBatch_Flush();
    g_RenderStates.SetSamplerState(s_pass.stage, SS_MAGFILTER, s_pass.magFilter);
    g_RenderStates.SetSamplerState(s_pass.stage, SS_MINFILTER, s_pass.minFilter);
    Shader_SetPending(nullptr);
    Shader_Apply();
    s_pass.active = -1;
}

// Gives the mode chosen by Font_BeginSDF, or -1 outside a pass.
int32_t Font_ActiveSDFPass() { return s_pass.active; }
