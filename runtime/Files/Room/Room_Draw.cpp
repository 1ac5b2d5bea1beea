// Drawing each kind of layer element into the vertex batch.
#include "Room/Room_Draw.h"

#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_Types.h"
#include "Layer/Layer_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Particle/Particle_Main.h"
#include "Sequence/Sequence_Main.h"
#include "Shader/Shader_Main.h"
#include "Base/Run_Main.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The instance whose draw event is running. Instance_Draw sets it just around the event and puts
// the earlier value back, so it stays null or at the outer instance once the event is over.
CInstance* g_pDrawingInstance = nullptr;

namespace {

// An instance passes when, of these four bits, INSTANCE_VISIBLE is the one that is set. A visible
// instance that is also deactivated, destroyed or waiting for destruction fails the comparison in
// Layer_DrawInstanceElement.
constexpr uint32_t kDrawMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DESTROY_PENDING;
// Both parts must be set before the instance is left out of its layer; one bit alone does not stop
// the layer from drawing it.
constexpr uint32_t kSequenceDrawn = 0x800000u | INSTANCE_DRAWN_BY_SEQUENCE;

// Skips a tile whose scaled rectangle lies wholly outside the culling area.
bool Culled(const CullBounds& r, float x, float y, float w, float h, float xscale, float yscale) {
    // A negative scale puts the second corner before the first: x = 100, w = 32, xscale = -1 gives
    // x2 = 68. Hence the min and max below. The comparisons are strict, so a rectangle that just
    // touches the area is kept.
    const float x2 = x + xscale * w, y2 = y + yscale * h;
    return std::min(x, x2) > r.right || std::min(y, y2) > r.bottom || std::max(x, x2) < r.left ||
           std::max(y, y2) < r.top;
}

// A full-target quad in the blend colour (a background without a sprite).
void FillTarget(uint32_t blend, float alpha) {
    // The three matrices are saved because the quad is given directly in the -1 to 1 range that
    // covers the whole target, which works only with identity transforms.
    Matrix world, view, projection, identity;
    GR_GetMatrix(MATRIX_WORLD, &world);
    GR_GetMatrix(MATRIX_VIEW, &view);
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    Matrix_Identity(&identity);
    GR_SetMatrices(&identity, &identity, &identity);
    g_RenderStates.SaveState();
    g_RenderStates.SetRenderState(RS_CULLMODE, 0);
    g_RenderStates.SetRenderState(RS_FOGENABLE, 0);
    // The cast cuts the fraction before the clamp: alpha 0.5 gives 127, and 1.5 gives 382, which
    // becomes 255. The top byte of the blend is dropped so that this alpha takes its place.
    const auto a = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(alpha * 255.0f), 0, 255));
    const uint32_t colour = (blend & 0xFFFFFF) | (a << 24);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // With a shader set, the quad carries a white texture and texture coordinates, so a shader
    // that samples its texture gets white times the blend colour. Without one, or when no white
    // texture is available, a colour-only vertex is enough.
    GPUTexture* plain = Room_ShaderIsSet() ? Graphics::WhiteTexture() : nullptr;
    if (plain) {
        auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLESTRIP, plain, kLayoutTextured, 4));
        for (int32_t i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 1.0f, colour, uvs[i][0], uvs[i][1]};
    } else {
        auto* v = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLESTRIP, nullptr, kLayoutColour, 4));
        for (int32_t i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 1.0f, colour};
    }
    // The quad has to be sent while the identity matrices and the changed states are still in
    // force. Left in the batch, it would be drawn with the room's transforms restored below.
    VertexBatch_Flush();
    GR_SetMatrices(&world, &view, &projection);
    g_RenderStates.RestoreState(false);
}

}  // namespace

// A background that has no sprite fills the whole target with its blend colour; one with a sprite
// is tiled over the culling area from the layer's offset. A null element or a hidden background
// draws nothing.
void Layer_DrawBackgroundElement(const CullBounds& rect, CLayer* layer, CLayerBackgroundElement* element) {
    const CLayerBackgroundData* b = element ? element->m_pBackground : nullptr;
    if (!b || !b->visible) return;
    CSprite* sprite = Sprite_Data(b->spriteIndex);
    if (!sprite) {
        FillTarget(static_cast<uint32_t>(b->blend), b->alpha);
        return;
    }
    float xscale = b->xscale, yscale = b->yscale;
    // Stretching replaces the element's own scale: a room 1024 wide with a sprite 256 wide gives
    // xscale 4. Without a current room the stored scale is used.
    if (b->stretch && Run_Room) {
        xscale = static_cast<float>(Run_Room->m_width) / static_cast<float>(sprite->m_width);
        yscale = static_cast<float>(Run_Room->m_height) / static_cast<float>(sprite->m_height);
    }
    // This check comes before the origin is changed, so the early return leaves the sprite as it
    // was.
    if (sprite->NineSliceEnabled()) {
        RuntimeError_Printf("Background can't draw sprites that have nine-slice drawing enabled\n");
        return;
    }
    // The origin belongs to the sprite that other elements and instances draw too. It is zeroed so
    // that tiling starts at the layer's offset, and must be put back after the call or their later
    // draws would shift.
    const int32_t xo = sprite->m_xOrigin, yo = sprite->m_yOrigin;
    sprite->m_xOrigin = sprite->m_yOrigin = 0;
    sprite->DrawTiled(b->htiled != 0, b->vtiled != 0, static_cast<uint32_t>(b->blend),
                      std::trunc(b->imageIndex), layer->m_xoffset, layer->m_yoffset, xscale, yscale, rect.left,
                      rect.top, rect.right - rect.left, rect.bottom - rect.top, b->alpha);
    sprite->m_xOrigin = xo;
    sprite->m_yOrigin = yo;
}

// An object's draw event replaces the default drawing: when there is one, the sprite appears only
// if the event draws it. Otherwise the instance's sprite is drawn, and an instance with no object
// or no sprite shows nothing.
void Instance_Draw(CInstance* instance) {
    if (!instance->m_pObject) return;
    if (instance->m_pObject->HasEvent(EVENT_DRAW, 0)) {
        // Saved rather than reset to null, because a draw event may cause another instance to be
        // drawn and the outer one must be current again afterwards.
        CInstance* saved = g_pDrawingInstance;
        g_pDrawingInstance = instance;
        PerformEventOnInstance(instance, instance, EVENT_DRAW, 0);
        g_pDrawingInstance = saved;
        return;
    }
    CSprite* sprite = Sprite_Data(instance->i_spriteindex);
    if (!sprite) return;
    if (instance->m_Instflags & INSTANCE_SIMPLE_DRAW) sprite->DrawInstanceSimple(instance);
    else sprite->DrawInstance(instance);
}

// The result does not tell whether something was drawn. It is true only for an instance that was
// skipped and is deactivated; a drawn, hidden or missing instance gives false.
bool Layer_DrawInstanceElement(CLayerInstanceElement* element) {
    CInstance* instance = element->m_pInstance;
    if (!instance) return false;
    const uint32_t flags = instance->m_Instflags;
    if ((flags & kDrawMask) != INSTANCE_VISIBLE || (flags & kSequenceDrawn) == kSequenceDrawn)
        return (flags & INSTANCE_DEACTIVATED) != 0;
    Instance_Draw(instance);
    return false;
}

void Layer_DrawLegacyTiles(const CullBounds& rect, CLayer* layer, CLayerLegacyTileListElement* element) {
    for (LegacyTileBlock* block = element->m_pFirstBlock; block; block = block->m_pNext) {
        // A block holds at most 32 tiles, so the second test keeps the loop inside the array
        // whatever the used count says.
        for (int32_t i = 0; i < block->used && i < 32; ++i) {
            const LegacyTile& t = block->tiles[i];
            CSprite* sprite = t.visible ? Sprite_Data(t.spriteIndex) : nullptr;
            if (!sprite) continue;
            if (Culled(rect, t.x, t.y, static_cast<float>(t.width), static_cast<float>(t.height), t.xscale, t.yscale))
                continue;
            // The left and top values pick the part within the sprite, while the layer offset
            // moves only the place where it lands.
            sprite->DrawPart(static_cast<uint32_t>(t.blend), 0, static_cast<float>(t.left), static_cast<float>(t.top),
                             static_cast<float>(t.width), static_cast<float>(t.height), t.x + layer->m_xoffset,
                             t.y + layer->m_yoffset, t.xscale, t.yscale, t.alpha);
        }
    }
}

void Layer_DrawSpriteElement(CLayer* layer, CLayerSpriteElement* e) {
    CSprite* sprite = Sprite_Data(e->m_spriteIndex);
    if (!sprite) return;
    sprite->Draw(e->m_imageBlend, e->m_imageIndex, e->m_x + layer->m_xoffset, e->m_y + layer->m_yoffset,
                 e->m_imageScaleX, e->m_imageScaleY, e->m_imageAngle, e->m_imageAlpha);
}

// A tile element is one rectangle cut from a sprite's first frame. Hidden tiles are treated like
// missing sprites, so neither reaches the culling test.
void Layer_DrawTileElement(const CullBounds& rect, CLayer* layer, CLayerTileElement* e) {
    CSprite* sprite = e->m_visible ? Sprite_Data(e->m_index) : nullptr;
    if (!sprite) return;
    if (Culled(rect, e->m_x, e->m_y, static_cast<float>(e->m_w), static_cast<float>(e->m_h), e->m_xscale, e->m_yscale))
        return;
    sprite->DrawPart(e->m_blend, 0, static_cast<float>(e->m_xo), static_cast<float>(e->m_yo),
                     static_cast<float>(e->m_w), static_cast<float>(e->m_h), e->m_x + layer->m_xoffset,
                     e->m_y + layer->m_yoffset, e->m_xscale, e->m_yscale, e->m_alpha);
}

void Layer_DrawParticleSystemElement(CLayerParticleSystemElement* e) {
    if (!Room_ParticleSystemDrawsItself(e->m_systemID)) return;
    float sx = 0.0f, sy = 0.0f, sangle = 0.0f;
    Room_ParticleSystemPlacement(e->m_systemID, &sx, &sy, &sangle);
    // p -> R(S(p - s)) + s + e
    const float a = (e->m_angle + sangle) * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    Matrix t;
    Matrix_Identity(&t);
    // Points are multiplied as rows, with the translation in m[12] and m[13].
    t.m[0] = e->m_xscale * c;
    t.m[1] = -e->m_xscale * s;
    t.m[4] = e->m_yscale * s;
    t.m[5] = e->m_yscale * c;
    // Scaling and turning happen around the system's own position. With s = (10, 20), e = (100,
    // 50), scale 2 and no angle, m[12] is -20 + 10 + 100 = 90, so x = 10 lands on 20 + 90 = 110,
    // which is s + e.
    t.m[12] = -(sx * t.m[0] + sy * t.m[4]) + sx + e->m_x;
    t.m[13] = -(sx * t.m[1] + sy * t.m[5]) + sy + e->m_y;
    Matrix previous, world;
    GR_GetMatrix(MATRIX_WORLD, &previous);
    // The element's transform is combined with the world matrix already in force instead of
    // replacing it. That matrix is restored after the draw so the next elements are not moved.
    Matrix_Multiply(&world, t, previous);
    GR_SetMatrix(MATRIX_WORLD, world);
    Room_ParticleSystemDraw(e->m_systemID, world, e->m_blend, e->m_alpha);
    GR_SetMatrix(MATRIX_WORLD, previous);
}

void Layer_DrawSequenceElement(const CullBounds&, CLayer*, CLayerSequenceElement* e) { Room_SequenceDraw(e); }

// ---------------------------------------------------------------------------
// Tile sets

bool Tileset_GetUVs(const TilesetInfo* ts, TilesetUVs* out) {
    *out = TilesetUVs{};
    if (!ts) return false;
    // Without a page entry the tile set has a texture of its own, and coordinates are fractions of
    // its full size. The texture is loaded first, and any failure returns false before a usable
    // result is filled in.
    if (!ts->entry) {
        if (ts->texture < 0 || ts->width <= 0 || ts->height <= 0) return false;
        if (!Texture_EnsureLoaded(ts->texture)) return false;
        TexturePage* page = Texture_Get(ts->texture, true, false, false, false);
        if (!page || !page->texture) return false;
        const float W = static_cast<float>(ts->width), H = static_cast<float>(ts->height);
        out->texture = page->texture;
        out->tileU = static_cast<float>(ts->tileWidth) / W;
        out->tileV = static_cast<float>(ts->tileHeight) / H;
        out->u0 = static_cast<float>(ts->borderX) / W;
        out->v0 = static_cast<float>(ts->borderY) / H;
        // The border lies on both sides of a tile, so the step to the next one includes it twice.
        // With width 256, tiles of 32 and a border of 2, tileU is 0.125 and strideU is 36 / 256 =
        // 0.140625.
        out->strideU = out->tileU + 2.0f * out->u0;
        out->strideV = out->tileV + 2.0f * out->v0;
        out->batchable = true;
        return true;
    }
    const TPE* e = ts->entry;
    if (e->texture < 0) return false;
    TexturePage* page = Texture_Get(e->texture, false, false, false, false);
    if (!page || !page->texture) return false;
    out->texture = page->texture;
    const float pw = page->texelWidth, ph = page->texelHeight;  // 1 / page size
    // When the packed image is offset in its frame or covers only part of it, a tile's place can't
    // be had from a fixed start and stride. Such sets are marked not batchable and go through
    // DrawGeneralTile.
    const bool trimmed = e->xOffset != 0 || e->yOffset != 0 || e->targetWidth != e->frameWidth ||
                         e->targetHeight != e->frameHeight;
    if (!trimmed) {
        // The image may be packed smaller than its target: 128 stored for 256 gives 0.5, so a
        // 32-pixel tile spans 16 page texels. An empty target size falls back to 1 to avoid
        // dividing by zero.
        out->xscale = e->targetWidth ? static_cast<float>(e->width) / e->targetWidth : 1.0f;
        out->yscale = e->targetHeight ? static_cast<float>(e->height) / e->targetHeight : 1.0f;
        out->tileU = ts->tileWidth * out->xscale * pw;
        out->tileV = ts->tileHeight * out->yscale * ph;
        out->u0 = (e->x + ts->borderX * out->xscale) * pw;
        out->v0 = (e->y + ts->borderY * out->yscale) * ph;
        out->strideU = out->tileU + 2.0f * ts->borderX * out->xscale * pw;
        out->strideV = out->tileV + 2.0f * ts->borderY * out->yscale * ph;
        out->batchable = true;
    } else {
        // Only the texture and scales are set here; the start, size and stride remain as reset at
        // the top. Callers must test batchable before they use them.
        out->xscale = e->frameWidth ? static_cast<float>(e->width) / e->frameWidth : 1.0f;
        out->yscale = e->frameHeight ? static_cast<float>(e->height) / e->frameHeight : 1.0f;
        out->batchable = false;
    }
    return true;
}

namespace {

// The tile a cell shows at a frame; 0 for nothing.
int32_t AnimatedTile(const TilesetInfo* ts, uint32_t data, int32_t frame) {
    // The low 19 bits are the tile index; the orientation flags sit above them. A cell of
    // 0x10000005 is tile 5, mirrored.
    const int32_t index = static_cast<int32_t>(data & 0x7FFFF);
    // An index past the tile set (cells are stored unchecked) shows nothing
    // rather than reading past the frame table.
    if (index == 0 || index >= ts->tileCount) return 0;
    const int32_t frames = ts->framesPerTile;
    if (!ts->animation || frames <= 0) return index;
    int32_t tile;
    // The table holds one run of frames per tile, four bytes an entry: tile 3 with 4 frames at
    // frame 2 reads entry 14, at byte 56. The frame must already have been through WrapFrame, as
    // there is no range check on it here.
    std::memcpy(&tile, ts->animation + 4 * (static_cast<int64_t>(index) * frames + frame), sizeof tile);
    return tile;
}

int32_t WrapFrame(const TilesetInfo* ts, int32_t frame) {
    if (ts->framesPerTile == -1) return 0;
    // The remainder of a negative frame is negative, so the count is added and wrapped again: with
    // 4 frames, -1 becomes 3 and 5 becomes 1.
    if (ts->framesPerTile > 0) return ((frame % ts->framesPerTile) + ts->framesPerTile) % ts->framesPerTile;
    return frame;
}

// Fills texture coordinates in the order top-left, top-right, bottom-left, bottom-right, which
// WriteTile relies on. Tiles are numbered row by row: with 5 columns, tile 7 is column 2, row 1.
void QuadUVs(const TilesetUVs& uv, const TilesetInfo* ts, int32_t tile, uint32_t data, float out[4][2]) {
    const int32_t columns = ts->columns > 0 ? ts->columns : 1;
    const float uL = uv.u0 + (tile % columns) * uv.strideU, uR = uL + uv.tileU;
    const float vT = uv.v0 + (tile / columns) * uv.strideV, vB = vT + uv.tileV;
    // The flags mirror left to right, flip top to bottom and turn a quarter clockwise. Mirror and
    // flip act on the source axes before the turn, so with r set the source's bottom-left corner
    // shows at the top-left.
    const bool m = (data & 0x10000000u) != 0, f = (data & 0x20000000u) != 0, r = (data & 0x40000000u) != 0;
    if (r) {
        out[0][0] = m ? uR : uL; out[0][1] = f ? vT : vB;  // top-left
        out[1][0] = m ? uR : uL; out[1][1] = f ? vB : vT;  // top-right
        out[2][0] = m ? uL : uR; out[2][1] = f ? vT : vB;  // bottom-left
        out[3][0] = m ? uL : uR; out[3][1] = f ? vB : vT;  // bottom-right
    } else {
        out[0][0] = m ? uR : uL; out[0][1] = f ? vB : vT;
        out[1][0] = m ? uL : uR; out[1][1] = f ? vB : vT;
        out[2][0] = m ? uR : uL; out[2][1] = f ? vT : vB;
        out[3][0] = m ? uL : uR; out[3][1] = f ? vT : vB;
    }
}

void WriteTile(Vertex24* v, const float uvs[4][2], float x, float y, float w, float h, float depth,
               const uint32_t colours[4]) {
    const float px[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    // Corner colours: top-left, top-right, bottom-right, bottom-left.
    const uint32_t c[4] = {colours[0], colours[1], colours[3], colours[2]};
    // Two triangles sharing the diagonal from top-right to bottom-left; a triangle list needs six
    // vertices, so those two corners are repeated.
    const int32_t order[6] = {0, 1, 2, 2, 1, 3};
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t k = order[i];
        v[i] = {px[k][0], px[k][1], depth, c[k], uvs[k][0], uvs[k][1]};
    }
}

// Draws one tile through its page entry, for sets whose coordinates can't be batched. The part is
// measured in packed pixels and the scale divided by the same factor: at xs = 0.5 a 32-pixel tile
// reads 16 pixels and is drawn at scale 2, again 32 wide.
void DrawGeneralTile(const TilesetInfo* ts, const TilesetUVs& uv, int32_t tile, uint32_t data, float x, float y,
                     uint32_t colour, float alpha) {
    const int32_t columns = ts->columns > 0 ? ts->columns : 1;
    const float xs = uv.xscale, ys = uv.yscale;
    const float tw = static_cast<float>(ts->tileWidth), th = static_cast<float>(ts->tileHeight);
    const float left = (tile % columns) * (2 * xs * ts->borderX + xs * tw) + xs * ts->borderX;
    const float top = (tile / columns) * (2 * ys * ts->borderY + ys * th) + ys * ts->borderY;
    const float sx = (data & 0x10000000u) ? -1.0f : 1.0f, sy = (data & 0x20000000u) ? -1.0f : 1.0f;
    const bool rotate = (data & 0x40000000u) != 0;
    float dx, dy;
    // A negative scale or a turn makes the tile extend away from its start point, so the start
    // moves to keep the tile in its cell. Mirrored, a 32-wide tile starts at x + 32 and runs back
    // to x; turned without flags, it starts at x + th.
    if (!rotate) {
        dx = tw / 2 * (1 - sx);
        dy = th / 2 * (1 - sy);
    } else {
        dx = th / 2 * (1 + sy);
        dy = tw / 2 * (1 - sx);
    }
    if (ts->entry)
        GR_TPE_DrawGeneral(ts->entry, colour, colour, colour, colour, left, top, xs * tw, ys * th, x + dx, y + dy,
                           sx / xs, sy / ys, rotate ? -90.0f * 0.017453292f : 0.0f, alpha);
}

}  // namespace

// Draws a single tile in the current draw colour and alpha, unlike a tilemap, which uses plain
// white. A null tile set is turned away by Tileset_GetUVs before anything here reads it.
void Tile_Draw(const TilesetInfo* ts, uint32_t data, float frame, float x, float y, float depth) {
    TilesetUVs uv;
    if (!Tileset_GetUVs(ts, &uv)) return;
    data &= g_TileMask;
    const int32_t tile = AnimatedTile(ts, data, WrapFrame(ts, static_cast<int32_t>(frame)));
    if (tile == 0) return;
    const uint32_t colour = GR_Draw_GetColour();
    const float alpha = GR_Draw_GetAlpha();
    if (!uv.batchable) {
        DrawGeneralTile(ts, uv, tile, data, x, y, colour, alpha);
        return;
    }
    float uvs[4][2];
    QuadUVs(uv, ts, tile, data, uvs);
    // Vertices are reserved only after the empty-tile test, since reserved space that nobody
    // writes would still be part of the batch.
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, uv.texture, kLayoutTextured, 6));
    WriteTile(v, uvs, x, y, static_cast<float>(ts->tileWidth), static_cast<float>(ts->tileHeight), depth,
              GR_GetQuadColours(colour, alpha));
}

void Layer_DrawTilemapElement(const CullBounds& rect, CLayer* layer, CLayerTilemapElement* e, float x, float y,
                              float depth) {
    const TilesetInfo* ts = Tileset_GetInfo(e->m_backgroundIndex);
    TilesetUVs uv;
    if (!ts || !Tileset_GetUVs(ts, &uv) || !e->m_pTiles || ts->tileWidth <= 0 || ts->tileHeight <= 0) return;
    // With a layer, the passed position and depth are replaced by the layer's and element's own;
    // without one, the caller's values stand.
    if (layer) {
        x = layer->m_xoffset + e->m_x;
        y = layer->m_yoffset + e->m_y;
        depth = GR_Depth;
    }
    // A bit cleared in either mask is ignored in each cell, which can switch off a flag such as
    // mirroring for the whole map.
    const uint32_t mask = g_TileMask & e->m_tiles_mask;
    const int32_t frame = WrapFrame(ts, static_cast<int32_t>(e->m_animationFrame));
    const float tw = static_cast<float>(ts->tileWidth), th = static_cast<float>(ts->tileHeight);
    if (!uv.batchable) {
        for (int32_t row = 0; row < e->m_mapHeight; ++row)
            for (int32_t col = 0; col < e->m_mapWidth; ++col) {
                const uint32_t data = e->m_pTiles[static_cast<int64_t>(row) * e->m_mapWidth + col] & mask;
                const int32_t tile = AnimatedTile(ts, data, frame);
                if (tile != 0) DrawGeneralTile(ts, uv, tile, data, x + col * tw, y + row * th, 0xFFFFFF, 1.0f);
            }
        return;
    }
    const float px = std::trunc(x), py = std::trunc(y);
    // Limits the loops to cells near the culling area; the end values are exclusive. With px = 0,
    // tw = 32, left = 70 and right = 200, c0 is 2 and c1 is 7, so the last column drawn covers 192
    // to 224.
    const int32_t c0 = std::max(static_cast<int32_t>((rect.left - px) / tw), 0);
    const int32_t c1 = std::min(static_cast<int32_t>((rect.right - px + tw) / tw), e->m_mapWidth);
    const int32_t r0 = std::max(static_cast<int32_t>((rect.top - py) / th), 0);
    const int32_t r1 = std::min(static_cast<int32_t>((rect.bottom - py + th) / th), e->m_mapHeight);
    if (c0 >= c1 || r0 >= r1) return;
    const uint32_t* white = GR_GetQuadColours(0xFFFFFF, 1.0f);
    const uint32_t colours[4] = {white[0], white[1], white[2], white[3]};
    const int32_t perRun = std::max(VertexBatch_MaxVerts() / 6, 1);
    // Counts cells not yet visited, which is the most quads that can still be needed. It caps each
    // reservation, so the last run asks for no more than the remaining cells.
    int64_t cellsLeft = static_cast<int64_t>(c1 - c0) * (r1 - r0);
    Vertex24* v = nullptr;
    int32_t reserved = 0, used = 0;
    // Quads are reserved in runs; what a run did not use is given back.
    auto finishRun = [&] {
        if (reserved > used) VertexBatch_Unalloc((reserved - used) * 6);
        reserved = used = 0;
    };
    for (int32_t row = r0; row < r1; ++row)
        for (int32_t col = c0; col < c1; ++col) {
            // True on the first cell and whenever a run is full. The reservation includes the
            // current cell, so the count is lowered after it.
            if (used == reserved) {
                finishRun();
                reserved = static_cast<int32_t>(std::min<int64_t>(perRun, cellsLeft));
                v = static_cast<Vertex24*>(
                    VertexBatch_Alloc(PRIM_TRIANGLELIST, uv.texture, kLayoutTextured, reserved * 6));
            }
            --cellsLeft;
            const uint32_t data = e->m_pTiles[static_cast<int64_t>(row) * e->m_mapWidth + col] & mask;
            const int32_t tile = AnimatedTile(ts, data, frame);
            // An empty cell takes no slot, so the written quads stay packed from the start of the
            // run and the unused space is all at its end.
            if (tile == 0) continue;
            float uvs[4][2];
            QuadUVs(uv, ts, tile, data, uvs);
            WriteTile(v + used * 6, uvs, col * tw + x, row * th + y, tw, th, depth, colours);
            ++used;
        }
    // Hands back the slots that empty cells left over in the last run; without this the batch
    // would keep vertices that were never written.
    finishRun();
}

bool Room_ShaderIsSet() { return Shader_GetPending() != nullptr; }
