// Tilemap collision tests: whether a point, a rectangle, an ellipse, a
// segment or an instance placed at a position meets a tile of a tilemap
// element. A tile counts as its whole cell, or, when the tile set's
// collision sprite is precise, by the mask pixels of the tile's image.
// Cells whose tile index lies beyond the tile set, or whose animation frame
// lies beyond its frames per tile, never count.
//   ---- The tilemap and its cells
//   ---- Tests
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"

#include "Background/Background_Main.h"
#include "Instance/Instance_Object.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Draw.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// The tilemap and its cells

constexpr uint32_t kTileIndexMask = 0x7ffff;
// Mirror, flip and the quarter turns in bits 30 and 31 share the cell value with the tile index in
// the low 19 bits.
constexpr uint32_t kTileMirror = 1u << 28;
constexpr uint32_t kTileFlip = 1u << 29;

// What one test needs to know, filled in by Open and kept on the caller's stack. The pointers are
// borrowed, and the fields hold good only after Open has returned true.
struct Tilemap {
    const CLayerTilemapElement* element;
    const CBackground* tileset;
    const CSprite* sprite;  // the tile set's collision sprite
    bool precise;           // its kind is precise masks
    float x, y;             // the element's position with its layer's offset
    // Cell size in room units. Open lets only positive sizes through, so dividing by these is
    // defined.
    float tw, th;
    // Tile images across the collision sprite; 0 when the sprite is narrower than one tile.
    int32_t tilesPerRow;
    // Applied to each cell value before anything else reads it, so a bit cleared here disappears
    // from the index or the orientation.
    uint32_t mask;
    // The animation frame, or -1 when it cannot be used, in which case no cell counts.
    int32_t frame;
};

// False (nothing can be met) unless the handle names a tilemap element with
// a layer, cells, a tile set with a non-empty tile size and a collision
// sprite with frames; a missing tile set is a script error.
bool Open(const RValue* handle, const char* who, Tilemap* map) {
    CRoom* room = CLayerManager::GetTargetRoom();
    if (!room || !handle) return false;
    CLayer* layer = nullptr;
    // The element id is the low 32 bits of the handle's 64-bit value, read as signed.
    const auto id = static_cast<int32_t>(static_cast<uint32_t>(handle->v64));
    CLayerElementBase* base = CLayerManager::GetElementFromID(room, id, &layer);
    if (!base || base->m_type != LAYER_ELEMENT_TILEMAP) return false;
    const auto* element = static_cast<const CLayerTilemapElement*>(base);
    // Falls back on the element's own layer pointer when the lookup left the layer null. The layer
    // is required because its offset goes into the map's position.
    if (!layer) layer = element->m_pLayer;
    if (!layer || !element->m_pTiles) return false;
    const CBackground* tileset = Background_Get(element->m_backgroundIndex);
    // The only failure that is reported, under the name passed in who; the others quietly meet
    // nothing.
    if (!tileset) {
        RuntimeError_Printf("%s() - could not find tileset for this map", who);
        return false;
    }
    const CSprite* sprite = Sprite_Data(tileset->m_collisionSprite);
    if (!sprite || sprite->m_numb <= 0) return false;
    // A tile set of no width or height meets nothing (and divides by nothing).
    if (tileset->m_tileWidth <= 0 || tileset->m_tileHeight <= 0) return false;
    map->element = element;
    map->tileset = tileset;
    map->sprite = sprite;
    map->precise = sprite->m_collisionKind == SPRITE_COLLISION_PRECISE;
    map->x = element->m_x + layer->m_xoffset;
    map->y = element->m_y + layer->m_yoffset;
    map->tw = static_cast<float>(tileset->m_tileWidth);
    map->th = static_cast<float>(tileset->m_tileHeight);
    // Integer division drops a partial column: a sprite 100 wide with tiles of 16 has 6 images per
    // row.
    map->tilesPerRow = sprite->m_width / tileset->m_tileWidth;
    map->mask = g_TileMask & element->m_tiles_mask;
    const float frame = element->m_animationFrame;
    // A negative, NaN or oversized frame fails the comparisons and becomes -1, which also keeps
    // the cast in range.
    map->frame = frame >= 0.0f && frame < 2147483520.0f ? static_cast<int32_t>(frame) : -1;
    return true;
}

// The cell's tile value when it counts (its tile has an image in the current
// frame), else 0; *image receives the tile set image index.
uint32_t Counting(const Tilemap& map, int32_t col, int32_t row, uint32_t* image) {
    const CLayerTilemapElement* e = map.element;
    // Cells are stored row by row. The row is widened to 64 bits before multiplying so that a
    // large map cannot overflow the index. The column and row are not checked here, so callers
    // must pass a cell inside the map.
    const uint32_t value = e->m_pTiles[static_cast<int64_t>(row) * e->m_mapWidth + col] & map.mask;
    const auto tile = static_cast<int32_t>(value & kTileIndexMask);
    // Index 0 is an empty cell. The frame is checked here because it is used below as an offset
    // into the tile's frame list.
    if (tile == 0 || map.frame < 0 || map.frame >= map.tileset->m_framesPerTile) return 0;
    const uint32_t* frames = map.tileset->TileFrames(tile);
    if (!frames) return 0;
    uint32_t index;
    std::memcpy(&index, frames + map.frame, sizeof index);
    // Image 0 does not count either. *image is written only after this, so callers may read it
    // only when the result is nonzero; that result still carries the orientation bits.
    if (index == 0) return 0;
    *image = index;
    return value;
}

// The cell range [c0, c1] x [r0, r1] that a room rectangle covers; false when
// it covers none.
bool CellRange(const Tilemap& map, float left, float top, float right, float bottom, int32_t* c0, int32_t* c1,
               int32_t* r0, int32_t* r1) {
    // For a map at x 100 with 8 columns of 16, a rectangle from 90 to 140 gives floor(-0.625) =
    // -1, raised to 0, and floor(2.5) = 2, so columns 0 to 2. The clamp to -1..count keeps the
    // cast in range while leaving a rectangle wholly beside the map with an empty range.
    const auto cell = [](float v, float origin, float size, int32_t count, bool low) {
        const double c = std::floor((static_cast<double>(v) - origin) / size);
        // A NaN as the low end gives count and as the high end gives -1, so the range comes out
        // empty.
        if (!(c == c)) return low ? count : -1;
        return static_cast<int32_t>(std::clamp(c, -1.0, static_cast<double>(count)));
    };
    const CLayerTilemapElement* e = map.element;
    *c0 = std::max(0, cell(std::min(left, right), map.x, map.tw, e->m_mapWidth, true));
    *c1 = std::min(e->m_mapWidth - 1, cell(std::max(left, right), map.x, map.tw, e->m_mapWidth, false));
    *r0 = std::max(0, cell(std::min(top, bottom), map.y, map.th, e->m_mapHeight, true));
    *r1 = std::min(e->m_mapHeight - 1, cell(std::max(top, bottom), map.y, map.th, e->m_mapHeight, false));
    return *c0 <= *c1 && *r0 <= *r1;
}

// Room rectangle of a cell: with the map at (100, 50) and tiles of 16, column 2 row 1 runs from
// (132, 66) to (148, 82). The last two fields repeat the right and bottom edges.
TileRoomRecord CellRecord(const Tilemap& map, int32_t col, int32_t row) {
    const float l = map.x + static_cast<float>(col) * map.tw, t = map.y + static_cast<float>(row) * map.th;
    return TileRoomRecord{l, t, l + map.tw, t + map.th, l + map.tw, t + map.th};
}

// Records the tilemap's handle, not the tile. The tests return at their first hit, so a call adds
// it at most once; a null list just asks yes or no.
bool Hit(const RValue* handle, CDS_List* list) {
    if (list) list->Add(handle);
    return true;
}

// A cell owns its left and top edges but not its right and bottom ones: a rectangle starting at x
// = 16 misses the cell 0..16 and meets the cell 16..32. The corners may come in any order.
inline bool Overlap(const TileRoomRecord& cell, float l, float t, float r, float b) {
    return std::min(l, r) < cell.right && std::max(l, r) >= cell.left && std::min(t, b) < cell.bottom &&
           std::max(t, b) >= cell.top;
}

}  // namespace

// Gives, for each corner of the cell (top left, top right, bottom right, bottom left), the point
// of the tile set sprite shown there. Reversed or turned tiles come out as reordered corners, so
// the tests can map a position without knowing the flags.
void Tilemap_TileCorners(TileSourceRecord* corners, uint32_t image, int32_t tilesPerRow, float tw, float th,
                         uint32_t value) {
    // Image 9 with 4 per row lies in column 1, row 2. With no full column the first image's place
    // is used, which avoids dividing by zero.
    const int32_t col = tilesPerRow > 0 ? static_cast<int32_t>(image % static_cast<uint32_t>(tilesPerRow)) : 0;
    const int32_t row = tilesPerRow > 0 ? static_cast<int32_t>(image / static_cast<uint32_t>(tilesPerRow)) : 0;
    const float x0 = static_cast<float>(col) * tw, y0 = static_cast<float>(row) * th;
    float u[4] = {x0, x0 + tw, x0 + tw, x0}, v[4] = {y0, y0, y0 + th, y0 + th};
    // Corner 0 takes the old corner a, corner 1 the old b, and so on. The temporaries are needed
    // because the arrays are read and written in the same step.
    const auto rotate = [&](int a, int b, int c, int d) {
        const float nu[4] = {u[a], u[b], u[c], u[d]}, nv[4] = {v[a], v[b], v[c], v[d]};
        std::memcpy(u, nu, sizeof u);
        std::memcpy(v, nv, sizeof v);
    };
    // Mirror, then flip, then turn: the order matters, since a mirror followed by a quarter turn
    // differs from the turn followed by the mirror.
    if (value & kTileMirror) rotate(1, 0, 3, 2);
    if (value & kTileFlip) rotate(3, 2, 1, 0);
    switch ((value >> 30) & 3u) {
        // The cell's top left now shows the image's bottom left, which is a quarter turn
        // clockwise. Case 2 is a half turn and case 3 a quarter turn the other way.
        case 1: rotate(3, 0, 1, 2); break;
        case 2: rotate(2, 3, 0, 1); break;
        case 3: rotate(1, 2, 3, 0); break;
        default: break;
    }
    std::memcpy(corners->u, u, sizeof u);
    std::memcpy(corners->v, v, sizeof v);
}

namespace {

TileSourceRecord Corners(const Tilemap& map, uint32_t image, uint32_t value) {
    TileSourceRecord source;
    Tilemap_TileCorners(&source, image, map.tilesPerRow, map.tw, map.th, value);
    return source;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tests

bool Tilemap_PointPlace(const RValue* handle, CDS_List* list, float x, float y) {
    Tilemap map;
    if (!Open(handle, "Tilemap_PointPlace", &map)) return false;
    const CLayerTilemapElement* e = map.element;
    // A point outside the map is tested against the nearest edge cell.
    const auto cell = [](float v, float origin, float size, int32_t count) {
        const double c = (static_cast<double>(v) - origin) / size;
        // Left of the map, above it and NaN all go to cell 0. Past the far side the result stops
        // at count - 1: with 8 columns, 20.3 gives 7.
        if (!(c > 0.0)) return 0;
        return static_cast<int32_t>(std::min(c, static_cast<double>(count - 1)));
    };
    // Must come before cell() is called, because with no columns or rows count - 1 would give
    // index -1.
    if (e->m_mapWidth <= 0 || e->m_mapHeight <= 0) return false;
    const int32_t col = cell(x, map.x, map.tw, e->m_mapWidth), row = cell(y, map.y, map.th, e->m_mapHeight);
    uint32_t image;
    const uint32_t value = Counting(map, col, row, &image);
    if (!value) return false;
    // Without precise masks the whole cell is solid, so a counting tile is already a hit.
    if (!map.precise) return Hit(handle, list);
    const TileRoomRecord c = CellRecord(map, col, row);
    const TileSourceRecord s = Corners(map, image, value);
    // The half pixel aims at the pixel's centre, so reversed tiles land on the right pixel. At 5
    // pixels into a 16-wide tile whose image starts at 16, u is 5.5 / 16: unturned px is 21.5,
    // pixel 21; mirrored it is 32 - 5.5 = 26.5, pixel 26, which is the tenth pixel after 16.
    const float u = (x + 0.5f - c.left) / map.tw, v = (y + 0.5f - c.top) / map.th;
    // Walks from corner 0 along the top edge by u and down the left edge by v. For a
    // quarter-turned tile the v term is the one that moves px.
    const float px = s.u[0] + u * (s.u[1] - s.u[0]) + v * (s.u[3] - s.u[0]);
    const float py = s.v[0] + u * (s.v[1] - s.v[0]) + v * (s.v[3] - s.v[0]);
    // Values that are negative, NaN or too large become -1, so the cast is defined.
    const auto index = [](float f) { return f >= 0.0f && f < 1073741824.0f ? static_cast<int32_t>(f) : -1; };
    if (!map.sprite->TestMaskPixel(index(px), index(py), map.sprite->GetMaskData(0))) return false;
    return Hit(handle, list);
}

bool Tilemap_CollisionRect(const RValue* handle, CDS_List* list, bool precise, float x1, float y1, float x2,
                           float y2) {
    Tilemap map;
    if (!Open(handle, "Tilemap_CollisionRect", &map)) return false;
    int32_t c0, c1, r0, r1;
    if (!CellRange(map, x1, y1, x2, y2, &c0, &c1, &r0, &r1)) return false;
    const float minx = std::min(x1, x2);
    for (int32_t col = c0; col <= c1; ++col) {
        // Tells whether the rectangle begins at or beyond this column's right edge in float
        // arithmetic, which may round differently from the doubles in CellRange. It holds back
        // only the pixel test, not the whole-cell hit.
        const bool pastCell = minx >= map.x + static_cast<float>(col + 1) * map.tw;
        for (int32_t row = r0; row <= r1; ++row) {
            uint32_t image;
            const uint32_t value = Counting(map, col, row, &image);
            if (!value) continue;
            // Masks are used only if the caller asks and the tile set has them. Otherwise being in
            // the covered range is enough, as the cell is itself a rectangle.
            if (!precise || !map.precise) return Hit(handle, list);
            if (pastCell) continue;
            const TileRoomRecord c = CellRecord(map, col, row);
            // The overlap check is the cheap one and runs first, so the mask pixels are read only
            // for cells the rectangle really reaches.
            if (Overlap(c, x1, y1, x2, y2) && Tile_CollisionRectangle(map.sprite, c, Corners(map, image, value), x1, y1, x2, y2))
                return Hit(handle, list);
        }
    }
    return false;
}

bool Tilemap_CollisionEllipse(const RValue* handle, CDS_List* list, bool precise, float x1, float y1, float x2,
                              float y2) {
    Tilemap map;
    if (!Open(handle, "Tilemap_CollisionRect", &map)) return false;
    int32_t c0, c1, r0, r1;
    // The range comes from the ellipse's bounding rectangle, whose corner cells the curve may not
    // reach. Hence even the whole-cell case below needs a test of its own, unlike the rectangle.
    if (!CellRange(map, x1, y1, x2, y2, &c0, &c1, &r0, &r1)) return false;
    for (int32_t col = c0; col <= c1; ++col)
        for (int32_t row = r0; row <= r1; ++row) {
            uint32_t image;
            const uint32_t value = Counting(map, col, row, &image);
            if (!value) continue;
            const TileRoomRecord c = CellRecord(map, col, row);
            if (!precise || !map.precise) {
                if (Tile_CollisionEllipseBox(c, x1, y1, x2, y2)) return Hit(handle, list);
                // A missed cell must not end the search, since a later cell in the range can still
                // be met.
                continue;
            }
            if (Overlap(c, x1, y1, x2, y2) && Tile_CollisionEllipse(map.sprite, c, Corners(map, image, value), x1, y1, x2, y2))
                return Hit(handle, list);
        }
    return false;
}

bool Tilemap_CollisionLine(const RValue* handle, CDS_List* list, bool precise, float x1, float y1, float x2,
                           float y2) {
    Tilemap map;
    if (!Open(handle, "Tilemap_CollisionLine", &map)) return false;
    int32_t c0, c1, r0, r1;
    // Covers the segment's bounding rectangle, not just the cells along it: a diagonal over 4 by 4
    // cells may visit all 16, and the test on each cell rejects those it passes by.
    if (!CellRange(map, x1, y1, x2, y2, &c0, &c1, &r0, &r1)) return false;
    for (int32_t col = c0; col <= c1; ++col)
        for (int32_t row = r0; row <= r1; ++row) {
            uint32_t image;
            const uint32_t value = Counting(map, col, row, &image);
            if (!value) continue;
            const TileRoomRecord c = CellRecord(map, col, row);
            // The precise form steps the segment only within the cell.
            const bool met = (!precise || !map.precise)
                                 ? Tile_CollisionLineBox(c, x1, y1, x2, y2)
                                 : Tile_CollisionLine(map.sprite, c, Corners(map, image, value), x1, y1, x2, y2);
            if (met) return Hit(handle, list);
        }
    return false;
}

// Moves the instance to (x, y), compares its box or mask with the cells there, then moves it back.
// Once it has been moved, every path must reach the restore at the end, so nothing in between
// returns early.
bool Tilemap_InstancePlace(CInstance* instance, const RValue* handle, CDS_List* list, bool precise, float x,
                           float y) {
    // Placement moves the instance and reads its shape: a struct has neither.
    if (!instance || ObjectBase_GetObjectKind(instance) != OBJECT_KIND_INSTANCE) {
        RuntimeError_Printf("current self is not an instance");
        return false;
    }
    Tilemap map;
    if (!Open(handle, "Tilemap_InstancePlace", &map)) return false;
    // Brings the box up to date before it is saved; otherwise a stale box would be put back at the
    // end.
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
    const float oldX = instance->i_x, oldY = instance->i_y;
    const InstanceBBox oldBox = instance->i_bbox;
    instance->SetPosition(x, y);
    // Recomputed for the trial position, because the cell range and both kinds of test read this
    // box.
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, false);
    bool met = false;
    const CSprite* sprite = Sprite_Data(Instance_CollisionSprite(instance));
    int32_t c0, c1, r0, r1;
    // A reference to the live box, so it shows the trial position only until the restore below.
    const InstanceBBox& b = instance->i_bbox;
    if (sprite && sprite->m_numb > 0 && CellRange(map, b.left, b.top, b.right, b.bottom, &c0, &c1, &r0, &r1)) {
        // One precise side is enough to require the pixel test, provided the caller asked for
        // precision.
        const bool masks = precise && (map.precise || sprite->m_collisionKind == SPRITE_COLLISION_PRECISE);
        // The limits lie inside int32_t, so a huge image index cannot overflow the cast.
        const auto frame = static_cast<int32_t>(std::clamp(std::trunc(instance->i_imageindex), -2e9f, 2e9f));
        // Both loops stop through met instead of returning, so that the position is restored after
        // a hit too.
        for (int32_t col = c0; col <= c1 && !met; ++col)
            for (int32_t row = r0; row <= r1 && !met; ++row) {
                uint32_t image;
                const uint32_t value = Counting(map, col, row, &image);
                if (!value) continue;
                const TileRoomRecord c = CellRecord(map, col, row);
                if (masks) {
                    met = sprite->CollisionTile(frame, b, c, Corners(map, image, value), map.sprite, x, y,
                                                instance->i_imagescalex, instance->i_imagescaley,
                                                instance->i_imageangle);
                } else {
                    // The same rounding as between two instances: the shared span must cross a
                    // pixel boundary on both axes. For a cell 16..32, a box starting at 31.6 gives
                    // 32 and 32 and misses; one starting at 31.4 gives 31 and 32 and meets it.
                    met = std::floor(std::max(c.left, b.left) + 0.49999f) != std::floor(std::min(b.right, c.right) + 0.5f) &&
                          std::floor(std::max(c.top, b.top) + 0.49999f) != std::floor(std::min(b.bottom, c.bottom) + 0.5f);
                }
            }
    }
    // Position first, box second: the saved box then replaces whatever moving the instance did to
    // it.
    instance->SetPosition(oldX, oldY);
    instance->i_bbox = oldBox;
    // The list is touched only on a hit, and only once the instance is back in place.
    return met && Hit(handle, list);
}
