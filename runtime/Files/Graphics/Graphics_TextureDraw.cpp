// Drawing whole textures and page entries: each routine looks its page up,
// reserves vertices in the vertex batch and writes one quad (two triangles),
// or a run of tiles.
#include "Graphics/Graphics_Texture.h"

#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <algorithm>
#include <cmath>

namespace {

struct Point {
    float x, y;
};

void Put(Vertex24* v, Point p, uint32_t colour, float u, float w) {
    v->x = p.x;
    v->y = p.y;
    v->z = GR_Depth;
    v->colour = colour;
    v->u = u;
    v->v = w;
}

// Six vertices: TL, TR, BR, BR, BL, TL.
bool WriteQuad(GPUTexture* texture, const Point c[4], const uint32_t colour[4], float u0, float v0, float u1,
               float v1) {
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, texture, kLayoutTextured, 6));
    Put(&v[0], c[0], colour[0], u0, v0);
    Put(&v[1], c[1], colour[1], u1, v0);
    Put(&v[2], c[2], colour[2], u1, v1);
    Put(&v[3], c[2], colour[2], u1, v1);
    Put(&v[4], c[3], colour[3], u0, v1);
    Put(&v[5], c[0], colour[0], u0, v0);
    return true;
}

// Corners of the rectangle (left, top)-(right, bottom) relative to (x, y),
// rotated by the angle (radians) unless it is below the threshold.
void Corners(Point c[4], float x, float y, float left, float top, float right, float bottom, float angle,
             float threshold) {
    if (std::fabs(angle) < threshold) {
        c[0] = {x + left, y + top};
        c[1] = {x + right, y + top};
        c[2] = {x + right, y + bottom};
        c[3] = {x + left, y + bottom};
        return;
    }
    const float s = std::sin(angle), k = std::cos(angle);
    auto at = [&](float dx, float dy) { return Point{x + dx * k + dy * s, y - dx * s + dy * k}; };
    c[0] = at(left, top);
    c[1] = at(right, top);
    c[2] = at(right, bottom);
    c[3] = at(left, bottom);
}

// Four given colours with the alpha byte, and corner ids when they are on.
void FourColours(uint32_t out[4], uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t alpha) {
    const uint32_t in[4] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i) out[i] = (in[i] & 0xFFFFFFu) | alpha << 24;
    if (g_CornerIdEnabled) {
        constexpr uint32_t kIds = 0x00010001u;
        out[0] &= ~kIds;
        out[1] = (out[1] & ~kIds) | 0x00000001u;
        out[2] = (out[2] & ~kIds) | 0x00010000u;
        out[3] |= kIds;
    }
}

uint32_t AlphaTruncated(float alpha) {
    const float a = std::trunc(alpha * 255.0f);
    return a <= 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<uint32_t>(a);
}
uint32_t AlphaRounded(float alpha) {
    float a = alpha * 255.0f;
    a = a < 0.0f ? 0.0f : a > 255.0f ? 255.0f : a;
    return static_cast<uint32_t>(std::lround(a));
}

const uint32_t* QuadColours(uint32_t colour, float alpha) { return GR_GetQuadColours(colour, alpha); }

// A usable page of a texture id (its own or a fallback's), or null.
TexturePage* PageOf(int32_t id) {
    if (!Texture_EnsureLoaded(id, false, false, false, true)) return nullptr;
    return Texture_Get(id, false, false, false, true);
}

TexturePage* PageOf(const TPE* entry) {
    return entry != nullptr ? Texture_Get(entry->texture, false, false, false, true) : nullptr;
}

void FixTarget(TPE* entry) {
    if (entry->targetWidth == 0) entry->targetWidth = 1;
    if (entry->targetHeight == 0) entry->targetHeight = 1;
}

// The clipping and placement shared by GR_TPE_DrawPart and GR_TPE_DrawGeneral.
bool DrawEntryPart(TPE* entry, TexturePage* page, const uint32_t colour[4], float left, float top, float width,
                   float height, float x, float y, float xscale, float yscale, float angle, float threshold) {
    const float s = std::sin(angle), k = std::cos(angle);
    if (left < entry->xOffset) {
        const float d = entry->xOffset - left;
        width -= d;
        left = 0;
        x += k * d * xscale;
        y -= s * d * yscale;
    } else {
        left -= entry->xOffset;
    }
    if (left + width > entry->targetWidth) width = entry->targetWidth - left;
    if (width <= 0) return true;
    if (top < entry->yOffset) {
        const float d = entry->yOffset - top;
        height -= d;
        top = 0;
        x += s * d * xscale;
        y += k * d * yscale;
    } else {
        top -= entry->yOffset;
    }
    if (top + height > entry->targetHeight) height = entry->targetHeight - top;
    if (height <= 0) return true;
    Point c[4];
    Corners(c, x, y, 0, 0, width * xscale, height * yscale, angle, threshold);
    const float rx = entry->targetWidth != 0 ? static_cast<float>(entry->width) / entry->targetWidth : 1.0f;
    const float ry = entry->targetHeight != 0 ? static_cast<float>(entry->height) / entry->targetHeight : 1.0f;
    return WriteQuad(page->texture, c, colour, (entry->x + left * rx) * page->texelWidth,
                     (entry->y + top * ry) * page->texelHeight, (entry->x + (left + width) * rx) * page->texelWidth,
                     (entry->y + (top + height) * ry) * page->texelHeight);
}

// Where a tiled run starts: x rounded, moved back by whole tiles to the
// first tile that reaches the area.
float FirstTile(float x, int32_t tile, float areaStart, bool tiling) {
    auto start = static_cast<int32_t>(std::lround(x));
    if (!tiling) return static_cast<float>(start);
    start %= tile;
    if (start > 0) start -= tile;
    while (static_cast<float>(start + tile) < areaStart) start += tile;
    return static_cast<float>(start);
}

// Whether x (in room units, along the axis whose matrix scale and offset
// are given) falls on a whole pixel of a viewport `size` pixels across.
bool OnPixel(float x, float scale, float offset, int32_t size) {
    const float p = (scale * x + offset + 1.0f) * 0.5f * static_cast<float>(size);
    return std::fabs(p - std::round(p)) < 0.001f;
}

// Whether the tiles at left + k * stepX, top + r * stepY, width x height each,
// have every edge on a whole pixel under the current transform (scale and
// offset only): then no pixel centre lies within half a pixel of an edge, and
// nearest sampling reads only the entry's own texels.
bool TileEdgesOnPixels(float left, float top, float width, float height, float stepX, float stepY) {
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    if (m[1] != 0.0f || m[4] != 0.0f || m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    const int32_t w = g_Graphics.viewportWidth, h = g_Graphics.viewportHeight;
    const float zx = m[8] * GR_Depth + m[12], zy = m[9] * GR_Depth + m[13];
    for (const float x : {left, left + width, left + stepX})
        if (!OnPixel(x, m[0], zx, w)) return false;
    for (const float y : {top, top + height, top + stepY})
        if (!OnPixel(y, m[5], zy, h)) return false;
    return true;
}

// The rectangle u0,v0 to u1,v1 of a texture in its texels (left, top, width,
// height), when its edges are on whole texels.
bool EntryTexels(const GPUTexture* t, float u0, float v0, float u1, float v1, int32_t rect[4]) {
    int32_t edge[4];
    const float at[4] = {u0 * static_cast<float>(t->width), v0 * static_cast<float>(t->height),
                         u1 * static_cast<float>(t->width), v1 * static_cast<float>(t->height)};
    for (int i = 0; i < 4; ++i) {
        edge[i] = static_cast<int32_t>(std::lround(at[i]));
        if (!(std::fabs(at[i] - static_cast<float>(edge[i])) < 0.001f)) return false;
    }
    rect[0] = std::min(edge[0], edge[2]);
    rect[1] = std::min(edge[1], edge[3]);
    rect[2] = std::max(edge[0], edge[2]) - rect[0];
    rect[3] = std::max(edge[1], edge[3]) - rect[1];
    return true;
}

// Whether the tiles of an entry drawn now give the same pixels with blending
// off: the draw's state allows it (GR_OpaqueSourceNeedsNoBlend), the page is
// sampled nearest without mipmaps from the entry's rectangle only (its tiles'
// edges on whole pixels, see TileEdgesOnPixels), and those texels all have
// full alpha, as the page was decoded.
bool TilesNeedNoBlend(const TexturePage* page, float u0, float v0, float u1, float v1, float alpha) {
    const GPUTexture* t = page->texture;
    if (t == nullptr || t->fullAlpha == nullptr || (t->flags & GPUTEX_HASMIPS) != 0 || g_BaseTextureStage < 0 ||
        !GR_OpaqueSourceNeedsNoBlend(alpha))
        return false;
    const RenderStateManager& s = g_RenderStates;
    if (s.GetSamplerState(g_BaseTextureStage, SS_MAGFILTER) != 0 || s.GetSamplerState(g_BaseTextureStage, SS_MINFILTER) != 0)
        return false;
    int32_t r[4];
    return EntryTexels(t, u0, v0, u1, v1, r) && Graphics::TexelsOpaque(t, r[0], r[1], r[2], r[3]);
}

// Whether the rectangle (x0, y0)-(x1, y1) in room units may reach every edge
// of the viewport under the current transform (scale and offset only): the
// cheap first test of a draw over the whole target, before the exact one
// (GR_QuadWritesWholeTarget).
bool SpansViewport(float x0, float y0, float x1, float y1) {
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    if (m[1] != 0.0f || m[4] != 0.0f) return false;
    const float w = static_cast<float>(g_Graphics.viewportWidth), h = static_cast<float>(g_Graphics.viewportHeight);
    const float a = (m[0] * x0 + m[12] + 1.0f) * 0.5f * w, b = (m[0] * x1 + m[12] + 1.0f) * 0.5f * w;
    const float c = (m[5] * y0 + m[13] + 1.0f) * 0.5f * h, d = (m[5] * y1 + m[13] + 1.0f) * 0.5f * h;
    return std::min(a, b) <= 0.5f && std::max(a, b) >= w - 0.5f && std::min(c, d) <= 0.5f && std::max(c, d) >= h - 0.5f;
}

// Opaque texels drawn alone with blending off (the same pixels: at full
// source alpha the blend gives the source as it stands), so the rasteriser
// neither reads the target under them nor keeps what they hide. Between
// Begin and End the batch holds only the opaque draw; a draw that wrote
// every pixel of its target (`whole`) leaves that target opaque.
uint32_t BeginUnblended() {
    VertexBatch_Flush();
    const uint32_t blend = g_RenderStates.GetRenderState(RS_BLENDENABLE);
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
    g_OpaqueSourceDraw = true;
    return blend;
}
void EndUnblended(uint32_t blend, bool whole) {
    VertexBatch_Flush();
    g_OpaqueSourceDraw = false;
    g_RenderStates.SetRenderState(RS_BLENDENABLE, blend);
    if (whole) Graphics::MarkTargetOpaque();
}

}  // namespace

bool GR_Texture_DrawQuad(GPUTexture* texture, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x1, float y1,
                         float x2, float y2, float x3, float y3, float x4, float y4, float u0, float v0, float u1,
                         float v1) {
    const Point c[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    const uint32_t colour[4] = {c1, c2, c3, c4};
    return WriteQuad(texture, c, colour, u0, v0, u1, v1);
}

bool GR_Texture_DrawSimple(int32_t id, float x, float y) {
    TexturePage* page = PageOf(id);
    if (page == nullptr) return false;
    Point c[4];
    Corners(c, x, y, 0, 0, page->width, page->height, 0, 1);
    return WriteQuad(page->texture, c, QuadColours(0xFFFFFF, GR_Draw_GetAlpha()), 0, 0,
                     page->width * page->texelWidth, page->height * page->texelHeight);
}

bool GR_TPE_DrawPos(TPE* entry, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, float alpha) {
    TexturePage* page = PageOf(entry);
    if (page == nullptr) return false;
    const Point c[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    return WriteQuad(page->texture, c, QuadColours(colour, alpha), entry->x * page->texelWidth,
                     entry->y * page->texelHeight, (entry->x + entry->width) * page->texelWidth,
                     (entry->y + entry->height) * page->texelHeight);
}

bool GR_TPE_DrawSimple(TPE* entry, float x, float y) {
    TexturePage* page = PageOf(entry);
    if (page == nullptr) return false;
    FixTarget(entry);
    Point c[4];
    Corners(c, x + entry->xOffset, y + entry->yOffset, 0, 0, entry->targetWidth, entry->targetHeight, 0, 1);
    return WriteQuad(page->texture, c, QuadColours(0xFFFFFF, GR_Draw_GetAlpha()), entry->x * page->texelWidth,
                     entry->y * page->texelHeight, (entry->x + entry->width) * page->texelWidth,
                     (entry->y + entry->height) * page->texelHeight);
}

bool GR_Texture_Draw(int32_t id, uint32_t colour, float xorigin, float yorigin, float x, float y, float xscale,
                     float yscale, float angle, float alpha) {
    TexturePage* page = PageOf(id);
    if (page == nullptr) return false;
    if (page->width == 0 || page->height == 0) {
        page->width = page->height = 8;
        page->gpuWidth = page->gpuHeight = 8;
        page->texelWidth = page->texelHeight = 0.125f;
    }
    Point c[4];
    Corners(c, x, y, -xorigin * xscale, -yorigin * yscale, (page->width - xorigin) * xscale,
            (page->height - yorigin) * yscale, angle, 0.001f);
    return WriteQuad(page->texture, c, QuadColours(colour, alpha), 0, 0, page->width * page->texelWidth,
                     page->height * page->texelHeight);
}

bool GR_TPE_Draw(TPE* entry, uint32_t colour, float xorigin, float yorigin, float x, float y, float xscale,
                 float yscale, float angle, float alpha) {
    TexturePage* page = PageOf(entry);
    if (page == nullptr) return false;
    const uint32_t* colours = QuadColours(colour, alpha);
    FixTarget(entry);
    const float left = -(xorigin - entry->xOffset) * xscale;
    const float top = -(yorigin - entry->yOffset) * yscale;
    Point c[4];
    Corners(c, x, y, left, top, left + entry->targetWidth * xscale, top + entry->targetHeight * yscale, angle,
            0.001f);
    const float u0 = entry->x * page->texelWidth, v0 = entry->y * page->texelHeight;
    const float u1 = (entry->x + entry->width) * page->texelWidth, v1 = (entry->y + entry->height) * page->texelHeight;
    // An opaque entry stretched unturned over the whole target (a backdrop
    // filling a surface) goes alone with blending off, or as a clear, and
    // leaves the target opaque, as whole tiles do (GR_TPE_DrawTiled).
    if (alpha >= 1.0f && std::fabs(angle) < 0.001f && SpansViewport(c[0].x, c[0].y, c[2].x, c[2].y) &&
        TilesNeedNoBlend(page, u0, v0, u1, v1, alpha) &&
        TileEdgesOnPixels(c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y, c[2].x - c[0].x, c[2].y - c[0].y) &&
        GR_QuadWritesWholeTarget(c[0].x, c[0].y, c[2].x, c[2].y, GR_Depth)) {
        // White texels tinted in one colour (a plain fill, such as a pixel
        // stretched over the surface) give every pixel that colour at full
        // alpha, the colour bytes as they stand: a clear writes the same.
        int32_t r[4];
        if (colours[1] == colours[0] && colours[2] == colours[0] && colours[3] == colours[0] &&
            EntryTexels(page->texture, u0, v0, u1, v1, r) && Graphics::TexelsOpaqueWhite(page->texture, r[0], r[1], r[2], r[3])) {
            GR_Clear(colours[0], 0, 1, 1.0f);
            return true;
        }
        const uint32_t blend = BeginUnblended();
        WriteQuad(page->texture, c, colours, u0, v0, u1, v1);
        EndUnblended(blend, true);
        return true;
    }
    return WriteQuad(page->texture, c, colours, u0, v0, u1, v1);
}

bool GR_Texture_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, float angle, float alpha) {
    TexturePage* page = PageOf(id);
    if (page == nullptr) return false;
    Point c[4];
    Corners(c, x, y, 0, 0, width * xscale, height * yscale, angle, 0.001f);
    return WriteQuad(page->texture, c, QuadColours(colour, alpha), left * page->texelWidth, top * page->texelHeight,
                     (left + width) * page->texelWidth, (top + height) * page->texelHeight);
}

bool GR_TPE_DrawPart(TPE* entry, uint32_t colour, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, float alpha) {
    TexturePage* page = PageOf(entry);
    if (page == nullptr) return false;
    return DrawEntryPart(entry, page, QuadColours(colour, alpha), left, top, width, height, x, y, xscale, yscale,
                         angle, 0.001f);
}

bool GR_Texture_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xscale, float yscale, float angle,
                            float alpha) {
    TexturePage* page = PageOf(id);
    if (page == nullptr) return false;
    uint32_t colours[4];
    FourColours(colours, c1, c2, c3, c4, AlphaTruncated(alpha));
    Point c[4];
    Corners(c, x, y, 0, 0, width * xscale, height * yscale, angle, 0.0001f);
    return WriteQuad(page->texture, c, colours, left * page->texelWidth, top * page->texelHeight,
                     (left + width) * page->texelWidth, (top + height) * page->texelHeight);
}

bool GR_TPE_DrawGeneral(TPE* entry, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                        float width, float height, float x, float y, float xscale, float yscale, float angle,
                        float alpha) {
    TexturePage* page = PageOf(entry);
    if (page == nullptr) return false;
    uint32_t colours[4];
    FourColours(colours, c1, c2, c3, c4, AlphaRounded(alpha));
    return DrawEntryPart(entry, page, colours, left, top, width, height, x, y, xscale, yscale, angle, 0.0001f);
}

bool GR_Texture_DrawTiled(int32_t id, bool tileX, bool tileY, uint32_t colour, float xorigin, float yorigin, float x,
                          float y, float xscale, float yscale, float areaLeft, float areaTop, float areaWidth,
                          float areaHeight, float alpha) {
    TexturePage* page = PageOf(id);
    if (page == nullptr) return false;
    const auto tileWidth = static_cast<int32_t>(page->width * xscale);
    const auto tileHeight = static_cast<int32_t>(page->height * yscale);
    if (tileWidth <= 0 || tileHeight <= 0) return false;
    const float sx = FirstTile(x, tileWidth, areaLeft, tileX);
    const float sy = FirstTile(y, tileHeight, areaTop, tileY);
    const float dx0 = -xorigin * xscale, dx1 = dx0 + page->width * xscale;
    const float dy0 = -yorigin * yscale, dy1 = dy0 + page->height * yscale;
    uint32_t colours[4];
    FourColours(colours, colour, colour, colour, colour, AlphaRounded(alpha));
    const float u1 = page->width * page->texelWidth, v1 = page->height * page->texelHeight;
    for (float gx = sx; gx < areaLeft + areaWidth; gx += static_cast<float>(tileWidth)) {
        for (float gy = sy; gy < areaTop + areaHeight; gy += static_cast<float>(tileHeight)) {
            auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLEFAN, page->texture, kLayoutTextured, 4));
            Put(&v[0], {gx + dx0, gy + dy0}, colours[0], 0, 0);
            Put(&v[1], {gx + dx1, gy + dy0}, colours[1], u1, 0);
            Put(&v[2], {gx + dx1, gy + dy1}, colours[2], u1, v1);
            Put(&v[3], {gx + dx0, gy + dy1}, colours[3], 0, v1);
            if (!tileY) break;
        }
        if (!tileX) break;
    }
    return true;
}

bool GR_TPE_DrawTiled(TPE* entry, bool tileX, bool tileY, uint32_t colour, float xorigin, float yorigin, float x,
                      float y, float xscale, float yscale, float alpha) {
    if (std::fabs(xscale) < 0.0001f || std::fabs(yscale) < 0.0001f) return false;
    TexturePage* page = PageOf(entry);
    if (page == nullptr) return false;
    // A perspective camera draws the entry once, untiled.
    if (const CCamera* camera = CCameraManager::GetActiveCamera()) {
        tileX = tileX && camera->Is2D();
        tileY = tileY && camera->Is2D();
    }
    if (!tileX && !tileY) return GR_TPE_Draw(entry, colour, xorigin, yorigin, x, y, xscale, yscale, 0, alpha);
    const float viewLeft = g_ViewRect.x, viewTop = g_ViewRect.y;
    const float viewRight = viewLeft + g_ViewRect.width, viewBottom = viewTop + g_ViewRect.height;
    const float ax = std::fabs(xscale), ay = std::fabs(yscale);
    const float tw = ax * entry->frameWidth, th = ay * entry->frameHeight;
    float startX = x, startY = y;
    int32_t columns = 1, rows = 1;
    if (tileX && tw > 0) {
        startX = viewLeft + std::fmod(x - viewLeft, tw) - tw;
        columns = static_cast<int32_t>((tw - 1 + viewRight - viewLeft) / tw) + 2;
    }
    if (tileY && th > 0) {
        startY = viewTop + std::fmod(y - viewTop, th) - th;
        rows = static_cast<int32_t>((th - 1 + viewBottom - viewTop) / th) + 2;
    }
    if (columns <= 0 || rows <= 0) return true;
    const uint32_t* colours = QuadColours(colour, alpha);
    const float u0 = entry->x * page->texelWidth, v0 = entry->y * page->texelHeight;
    const float u1 = (entry->x + entry->width) * page->texelWidth, v1 = (entry->y + entry->height) * page->texelHeight;
    const float w = entry->targetWidth * xscale, h = entry->targetHeight * yscale;
    // Opaque tiles go alone with blending off (BeginUnblended).
    const float left = startX + entry->xOffset * ax, top = startY + entry->yOffset * ay;
    const bool unblended =
        TilesNeedNoBlend(page, u0, v0, u1, v1, alpha) && TileEdgesOnPixels(left, top, w, h, tw, th);
    // Tiles edge to edge (each as wide and high as its step) over the whole
    // target leave it opaque.
    const float right = left + static_cast<float>(columns) * tw, bottom = top + static_cast<float>(rows) * th;
    const bool whole = unblended && w == tw && h == th && SpansViewport(left, top, right, bottom) &&
                       GR_QuadWritesWholeTarget(left, top, right, bottom, GR_Depth);
    const uint32_t blend = unblended ? BeginUnblended() : 0;
    const int64_t total = static_cast<int64_t>(columns) * rows * 6;
    int64_t written = 0;
    Vertex24* v = nullptr;
    int64_t room = 0;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t k = 0; k < columns; ++k) {
            if (room == 0) {
                int64_t ask = total - written;
                if (ask > VertexBatch_MaxVerts()) ask = VertexBatch_MaxVerts();
                if (ask > 6) ask -= ask % 6;
                v = static_cast<Vertex24*>(
                    VertexBatch_Alloc(PRIM_TRIANGLELIST, page->texture, kLayoutTextured, static_cast<int32_t>(ask)));
                room = ask;
            }
            const Point tl = {left + k * tw, top + r * th};
            const Point tr = {tl.x + w, tl.y}, br = {tl.x + w, tl.y + h}, bl = {tl.x, tl.y + h};
            Put(&v[0], tl, colours[0], u0, v0);
            Put(&v[1], tr, colours[1], u1, v0);
            Put(&v[2], br, colours[2], u1, v1);
            Put(&v[3], tl, colours[0], u0, v0);
            Put(&v[4], br, colours[2], u1, v1);
            Put(&v[5], bl, colours[3], u0, v1);
            v += 6;
            room -= 6;
            written += 6;
        }
    }
    if (unblended) EndUnblended(blend, whole);
    return true;
}
