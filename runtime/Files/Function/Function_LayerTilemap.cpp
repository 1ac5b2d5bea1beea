// The tilemap and tile data built-ins.
//
// Sections:
//   Shared steps  - the tilemap argument with each built-in's messages
//   Tilemaps      - finding, creating and destroying tilemap elements
//   Cells         - reading and writing cells by cell and by room pixel,
//                   clearing and resizing
//   Fields        - position, tile set, masks and frame
//   Drawing       - a whole tilemap or one tile, now
//   Tile data     - the word built-ins, which only compute
#include "Function/Function_Layer.h"

#include "Background/Background_Main.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Room/Room_Draw.h"

#include <algorithm>
#include <string_view>

namespace {

using namespace layerfn;
using Args = RValue*;
using Tilemap = CLayerTilemapElement;

// ---------------------------------------------------------------------------
// Shared steps

// The tilemap of argument 0; null after the not-found line when the
// built-in logs one.
Tilemap* Find(int argc, Args args, const char* logName) {
    // A null logName keeps the lookup silent; tilemap_clear, the size setters and the tile size
    // getters use it that way.
    Tilemap* e = ElementOf<Tilemap>(Room(), argc, args, 0, LAYER_ELEMENT_TILEMAP);
    if (!e && logName) Console_Output("%s() - couldn't find specified tilemap\n", logName);
    return e;
}

// An index bit counts only if it is set in the global mask, in the mask of the tilemap and in the
// word. If the masks keep just the low eight bits, index 261 is tested as 5. The result serves for
// range checks; the word that gets stored is not masked.
uint32_t MaskedIndex(const Tilemap* e, uint32_t word) { return g_TileMask & e->m_tiles_mask & word & TILE_INDEX_MASK; }

// Going through unsigned keeps a word with its top bit set positive: 0x80000000 becomes
// 2147483648. SetSigned gives -2147483648 for the same bits.
void SetUnsigned(RValue& result, uint32_t value) { Result_SetReal(result, static_cast<double>(value)); }

// Cells lie row by row, so in a map 10 wide, column 3 of row 2 is entry 23. The row is widened to
// 64 bits before the multiplication so that the product cannot overflow 32 bits. Nothing is
// checked here: the caller must have a cell block and a column and row within the map.
uint32_t& CellAt(Tilemap* e, int32_t column, int32_t row) {
    return e->m_pTiles[static_cast<int64_t>(row) * e->m_mapWidth + column];
}

// A map with no columns or no rows has no cell inside it, so this is false for each position
// there.
bool Inside(const Tilemap* e, int32_t column, int32_t row) {
    return column >= 0 && column < e->m_mapWidth && row >= 0 && row < e->m_mapHeight;
}

// The steps the four pixel built-ins share: the element on a layer, its
// cell block and its tile set. Errors end in a line feed only for the
// setter.
Tilemap* FindForPixel(int argc, Args args, const char* name, const CBackground** tileset) {
    Tilemap* e = ElementOf<Tilemap>(Room(), argc, args, 0, LAYER_ELEMENT_TILEMAP);
    // An element that is on no layer is reported just like one that does not exist.
    if (!e || !e->m_pLayer) {
        Console_Output("%s() - couldn't find specified tilemap\n", name);
        return nullptr;
    }
    const bool setter = std::string_view(name) == "tilemap_set_at_pixel";
    // A missing tilemap is only logged, while a missing cell block or tile set raises a script
    // error.
    if (!e->m_pTiles) {
        RuntimeError_Printf(setter ? "%s() - tilemap element corrupted\n" : "%s() - tilemap element corrupted", name);
        return nullptr;
    }
    *tileset = Background_Get(e->m_backgroundIndex);
    // The caller's pointer has been overwritten by now, even when the lookup gave null. A non-null
    // return from this function therefore promises a usable tile set, and the callers read its
    // tile size without testing it again.
    if (!*tileset) {
        RuntimeError_Printf(setter ? "%s() - could not find tileset for this map\n"
                                   : "%s() - could not find tileset for this map",
                            name);
        return nullptr;
    }
    return e;
}

// ---------------------------------------------------------------------------
// Tilemaps

void F_LayerTilemapGetId(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The reference to -1 is set first and is the answer for each failure, including a layer that
    // holds no tilemap, which is not reported.
    SetRef(result, REFTYPE_TILEMAP, -1);
    if (argc != 1) {
        RuntimeError_Printf("layer_tilemap_get_id() - wrong number of arguments");
        return;
    }
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) {
        Console_Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The walk starts at the last element and goes backwards, so with several tilemaps on the
    // layer the one closest to the end of the list is returned.
    for (CLayerElementBase* e = layer->m_pLastElement; e; e = e->m_pPrev)
        if (e->m_type == LAYER_ELEMENT_TILEMAP) {
            SetRef(result, REFTYPE_TILEMAP, e->m_id);
            return;
        }
}

void F_LayerTilemapExists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_tilemap_exists", 0.0)) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) {
        Console_Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    CLayerElementBase* e = FindOnLayer(layer, QBGetInt32(argc, args, 1));
    // The id may belong to another kind of element on this layer, so the type must match as well
    // before the answer is 1.
    if (e && e->m_type == LAYER_ELEMENT_TILEMAP) Result_SetReal(result, 1.0);
}

void F_LayerTilemapCreate(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The answer is a reference to -1 until the element has been added, so a script can test for
    // failure.
    SetRef(result, REFTYPE_TILEMAP, -1);
    if (argc != 6) {
        RuntimeError_Printf("layer_tilemap_create() - wrong number of arguments");
        return;
    }
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    if (!layer) {
        // Unlike layer_tilemap_get_id and layer_tilemap_exists, which log a missing layer,
        // creation raises an error for it.
        RuntimeError_Printf("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // The tile set is read first: with several bad arguments, its error is the one raised.
    const int32_t tileset = QBGetInt32(argc, args, 3);
    const float x = QBGetFloat(argc, args, 1);
    const float y = QBGetFloat(argc, args, 2);
    const int32_t width = QBGetInt32(argc, args, 4);
    const int32_t height = QBGetInt32(argc, args, 5);
    // A negative size has no block to match it, and a script-chosen size
    // past the cap would otherwise end the program on a failed allocation.
    const int64_t count = static_cast<int64_t>(width) * height;
    // The signs are tested on their own because two negative sizes give a positive product: -2 by
    // -3 would look like 6 cells. The product is 64 bits wide because 65536 by 65536 would wrap to
    // 0 in 32 bits and pass the cap.
    if (width < 0 || height < 0 || count > kTilemapMaxCells) {
        RuntimeError_Printf("layer_tilemap_create() - invalid tilemap size %d x %d (at most %lld cells)", width, height,
                            static_cast<long long>(kTilemapMaxCells));
        return;
    }
    // The element is taken only after all arguments have been read and checked, so none of the
    // error returns above leaves one behind. The cast relies on the type passed here being the
    // tilemap type.
    auto* e = static_cast<Tilemap*>(CLayerManager::GetNewElement(LAYER_ELEMENT_TILEMAP));
    e->m_backgroundIndex = tileset;
    e->m_x = x;
    e->m_y = y;
    e->m_mapWidth = width;
    e->m_mapHeight = height;
    // One 32-bit word is needed per cell, so 20 by 15 takes 300 words or 1200 bytes. A size with a
    // zero in it gets no block; the other built-ins must therefore test m_pTiles before they touch
    // a cell.
    if (count > 0) e->m_pTiles = static_cast<uint32_t*>(MM_CALLOC(sizeof(uint32_t) * static_cast<size_t>(count)));
    // AddElement comes last, when position, size and cells are in place, and supplies the id that
    // the reference wraps.
    const int32_t id = CLayerManager::AddElement(room, layer, e, room == Run_Room);
    SetRef(result, REFTYPE_TILEMAP, id);
}

void F_LayerTilemapDestroy(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_tilemap_destroy")) return;
    // Removal goes through the same helper as layer_tile_destroy.
    DestroyElement(argc, args);
}

// ---------------------------------------------------------------------------
// Cells

void F_TilemapSet(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // False is set first, so each early return reports that nothing was stored. Only the path that
    // writes the cell changes it to true.
    Result_SetBool(result, false);
    if (argc != 4) {
        RuntimeError_Printf("tilemap_set() - wrong number of arguments\n");
        return;
    }
    Tilemap* e = Find(argc, args, "tilemap_set");
    if (!e) return;
    // A map without cells is a logged no-op here, whereas tilemap_get raises an error for it.
    if (!e->m_pTiles) {
        Console_Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    // DecodeCells must come before cells are read or written through m_pTiles; the built-ins that
    // touch cells all call it first.
    e->DecodeCells();
    const int32_t column = QBGetInt32(argc, args, 2);
    const int32_t row = QBGetInt32(argc, args, 3);
    // A cell off the map returns false without a message, and the word in argument 1 is then not
    // read.
    if (!Inside(e, column, row)) return;
    const CBackground* tileset = Background_Get(e->m_backgroundIndex);
    const auto word = static_cast<uint32_t>(QBGetInt32(argc, args, 1));
    // If the tile set cannot be found, the index goes unchecked and the word is stored. Otherwise,
    // with 64 tiles, index 63 passes and 64 is refused. The count is raised to at least 0 before
    // the cast, since -1 would turn into 4294967295 and let each index through.
    if (tileset && MaskedIndex(e, word) >= static_cast<uint32_t>(std::max(tileset->m_tileCount, 0))) {
        Console_Output("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // The whole word is stored, flip, mirror and rotate bits included. The masks affect the check
    // above and not the cell.
    CellAt(e, column, row) = word;
    Result_SetBool(result, true);
}

void F_TilemapSetAtPixel(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    Result_SetBool(result, false);
    if (argc != 4) {
        RuntimeError_Printf("tilemap_set_at_pixel() - wrong number of arguments");
        return;
    }
    const CBackground* tileset = nullptr;
    // This also supplies the tile set, whose tile size is needed to turn a pixel into a cell. Both
    // come back ready to use or the built-in ends here.
    Tilemap* e = FindForPixel(argc, args, "tilemap_set_at_pixel", &tileset);
    if (!e) return;
    e->DecodeCells();
    // x before y, so that two bad coordinates raise the error of x.
    const float x = QBGetFloat(argc, args, 2);
    const float y = QBGetFloat(argc, args, 3);
    int32_t column, row;
    // Column and row hold nothing until this succeeds, so they must not be used on the false path.
    // A position it rejects leaves the answer false, with no message.
    if (!e->CellFromPixel(x, y, tileset->m_tileWidth, tileset->m_tileHeight, &column, &row))
        return;
    // The word is read after the position has been accepted, so a rejected pixel never causes
    // argument 1 to be converted.
    const auto word = static_cast<uint32_t>(QBGetInt32(argc, args, 1));
    // Unlike in tilemap_set, the tile set is known to exist here, so the index is always checked.
    if (MaskedIndex(e, word) >= static_cast<uint32_t>(std::max(tileset->m_tileCount, 0))) {
        Console_Output("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    // The block is tested again because DecodeCells has run since FindForPixel looked at it.
    if (!e->m_pTiles) return;
    // A column or row past the edge is pulled back to the nearest cell: in a map 10 wide, column
    // 10 is written as 9. std::clamp requires a lower bound no greater than the upper one, so this
    // needs at least one column and one row.
    CellAt(e, std::clamp(column, 0, e->m_mapWidth - 1), std::clamp(row, 0, e->m_mapHeight - 1)) = word;
    Result_SetBool(result, true);
}

void F_TilemapGet(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 3, "tilemap_get")) return;
    Tilemap* e = Find(argc, args, "tilemap_get");
    if (!e) return;
    if (!e->m_pTiles) {
        RuntimeError_Printf("tilemap_get() - tilemap element corrupted");
        return;
    }
    e->DecodeCells();
    const int32_t column = QBGetInt32(argc, args, 1);
    const int32_t row = QBGetInt32(argc, args, 2);
    // A cell off the map is not an error; the result simply stays as Start left it. Inside the map
    // the word is given as an unsigned number, so its top bit does not make it negative.
    if (Inside(e, column, row)) SetUnsigned(result, CellAt(e, column, row));
}

// What the three pixel getters answer.
enum class PixelAnswer { Word, Column, Row };

// One body serves three built-ins, and Answer is fixed when each is instantiated. The column and
// row versions also go through FindForPixel, so they too raise an error when the map has no cell
// block or its tile set is missing.
template <PixelAnswer Answer>
void F_TilemapAtPixel(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    const char* name = Answer == PixelAnswer::Word     ? "tilemap_get_at_pixel"
                       : Answer == PixelAnswer::Column ? "tilemap_get_cell_x_at_pixel"
                                                       : "tilemap_get_cell_y_at_pixel";
    if (!Start(result, argc, 3, name)) return;
    const CBackground* tileset = nullptr;
    Tilemap* e = FindForPixel(argc, args, name, &tileset);
    if (!e) return;
    // Only the word version looks into a cell; the other two need just the position and leave the
    // cells as they are.
    if (Answer == PixelAnswer::Word) e->DecodeCells();
    const float x = QBGetFloat(argc, args, 1);
    const float y = QBGetFloat(argc, args, 2);
    int32_t column, row;
    if (!e->CellFromPixel(x, y, tileset->m_tileWidth, tileset->m_tileHeight, &column, &row))
        return;
    // Column and row are given just as CellFromPixel computed them. Only the word lookup below
    // clamps them to the map.
    if (Answer == PixelAnswer::Column) {
        Result_SetReal(result, column);
    } else if (Answer == PixelAnswer::Row) {
        Result_SetReal(result, row);
    } else if (e->m_pTiles) {
        // The clamping matches tilemap_set_at_pixel, so reading a pixel that was just written
        // finds the same cell.
        SetUnsigned(result,
                    CellAt(e, std::clamp(column, 0, e->m_mapWidth - 1), std::clamp(row, 0, e->m_mapHeight - 1)));
    }
}

void F_TilemapClear(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "tilemap_clear")) return;
    Tilemap* e = Find(argc, args, nullptr);
    // A missing tilemap, or one that is on no layer, ends the call without a message.
    if (!e || !e->m_pLayer) return;
    if (!e->m_pTiles) {
        RuntimeError_Printf("tilemap_clear() - tilemap element corrupted");
        return;
    }
    e->DecodeCells();
    const auto word = static_cast<uint32_t>(QBGetInt32(argc, args, 1));
    // The same full word goes into each cell, flags included, without a check against the tile
    // set. The range is the cell count of the map, counted in words and not bytes.
    if (e->m_pTiles) std::fill(e->m_pTiles, e->m_pTiles + e->CellCount(), word);
}

// The template argument picks which side changes; the other keeps its current value, and both go
// to Resize together.
template <bool Width>
void F_TilemapSetSize(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    const char* name = Width ? "tilemap_set_width" : "tilemap_set_height";
    if (!Start(result, argc, 2, name)) return;
    Tilemap* e = Find(argc, args, nullptr);
    if (!e) return;
    const int32_t n = QBGetInt32(argc, args, 1);
    // Asking for the size the map already has returns before Resize, so the cells are left alone.
    if (n == (Width ? e->m_mapWidth : e->m_mapHeight)) return;
    const int32_t width = Width ? n : e->m_mapWidth;
    const int32_t height = Width ? e->m_mapHeight : n;
    // The message shows each side raised to at least 1, so a zero or negative request is printed
    // as 1 and not as the script wrote it.
    if (!e->Resize(width, height))
        RuntimeError_Printf("%s() - invalid tilemap size %d x %d (at most %lld cells)", name, std::max(width, 1),
                            std::max(height, 1), static_cast<long long>(kTilemapMaxCells));
}

// ---------------------------------------------------------------------------
// Fields

void F_TilemapTileset(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // The index is stored without looking the tile set up. A wrong one shows later, for instance
    // when tilemap_get_tile_width cannot find the tile set and raises an error.
    SetField<Tilemap>(r, argc, args, "tilemap_tileset", LAYER_ELEMENT_TILEMAP,
                      [&](Tilemap* e) { e->m_backgroundIndex = QBGetInt32(argc, args, 1); });
}
void F_TilemapX(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetField<Tilemap>(r, argc, args, "tilemap_x", LAYER_ELEMENT_TILEMAP,
                      [&](Tilemap* e) { e->m_x = QBGetFloat(argc, args, 1); });
}
void F_TilemapY(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    SetField<Tilemap>(r, argc, args, "tilemap_y", LAYER_ELEMENT_TILEMAP,
                      [&](Tilemap* e) { e->m_y = QBGetFloat(argc, args, 1); });
}
void F_TilemapGetTileset(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetField<Tilemap>(r, argc, args, "tilemap_get_tileset", LAYER_ELEMENT_TILEMAP, -1,
                      [](Tilemap* e) { return e->m_backgroundIndex; });
}
void F_TilemapGetWidth(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // The size is counted in cells. A map 20 cells wide with tiles 16 pixels wide covers 320
    // pixels before any scaling.
    GetField<Tilemap>(r, argc, args, "tilemap_get_width", LAYER_ELEMENT_TILEMAP, -1,
                      [](Tilemap* e) { return e->m_mapWidth; });
}
void F_TilemapGetHeight(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetField<Tilemap>(r, argc, args, "tilemap_get_height", LAYER_ELEMENT_TILEMAP, -1,
                      [](Tilemap* e) { return e->m_mapHeight; });
}
void F_TilemapGetX(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetField<Tilemap>(r, argc, args, "tilemap_get_x", LAYER_ELEMENT_TILEMAP, -1, [](Tilemap* e) { return e->m_x; });
}
void F_TilemapGetY(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetField<Tilemap>(r, argc, args, "tilemap_get_y", LAYER_ELEMENT_TILEMAP, -1, [](Tilemap* e) { return e->m_y; });
}

// The size belongs to the tile set and is not kept in the tilemap, so tilemap_tileset can change
// this answer without touching a cell.
template <bool Width>
void F_TilemapGetTileSize(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    const char* name = Width ? "tilemap_get_tile_width" : "tilemap_get_tile_height";
    if (!Start(result, argc, 1, name)) return;
    Tilemap* e = Find(argc, args, nullptr);
    if (!e) return;
    const CBackground* tileset = Background_Get(e->m_backgroundIndex);
    // A missing tilemap was passed over silently above, but a tilemap whose tile set cannot be
    // found raises an error.
    if (!tileset) {
        RuntimeError_Printf("%s() - could not find tileset for this map", name);
        return;
    }
    Result_SetReal(result, Width ? tileset->m_tileWidth : tileset->m_tileHeight);
}

void F_TilemapSetMask(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "tilemap_set_mask")) return;
    // The mask is read as unsigned so that its top bit can be used. It applies to this tilemap
    // alone and is combined with g_TileMask; the stored cells are not rewritten.
    if (Tilemap* e = Find(argc, args, "tilemap_set_mask")) e->m_tiles_mask = QBGetUint32(argc, args, 1);
}

void F_TilemapGetMask(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "tilemap_get_mask")) return;
    // A mask with all bits set reads back as 4294967295 and not as -1.
    if (Tilemap* e = Find(argc, args, "tilemap_get_mask")) SetUnsigned(result, e->m_tiles_mask);
}

void F_TilemapGetFrame(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "tilemap_get_frame")) return;
    if (Tilemap* e = Find(argc, args, "tilemap_get_frame")) Result_SetReal(result, e->m_animationFrame);
}

void F_TilemapSetGlobalMask(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "tilemap_set_global_mask")) return;
    // This value is shared by all tilemaps. In the index checks it is ANDed with the mask of each
    // tilemap, so it can take bits away but cannot restore one that a tilemap has cleared.
    g_TileMask = QBGetUint32(argc, args, 0);
}

// Neither the argument count nor the arguments are looked at, so extra arguments have no effect.
void F_TilemapGetGlobalMask(RValue& result, CInstance*, CInstance*, int, Args) { SetUnsigned(result, g_TileMask); }

// ---------------------------------------------------------------------------
// Drawing

float ForcedOr(float depth) { return g_ForceDrawDepth ? g_ForcedDrawDepth : GR_ClampDepth(depth); }

void F_DrawTilemap(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 3, "draw_tilemap")) return;
    Tilemap* e = Find(argc, args, "draw_tilemap");
    if (!e) return;
    // Without a cell block there is nothing to decode or draw, and the script gets an error in
    // place of an empty picture.
    if (!e->m_pTiles) {
        RuntimeError_Printf("draw_tilemap() - tilemap element corrupted");
        return;
    }
    e->DecodeCells();
    const float x = QBGetFloat(argc, args, 1);
    const float y = QBGetFloat(argc, args, 2);
    // The position passed on is the one from the arguments, not m_x and m_y. The depth is the
    // forced one if forcing is on, otherwise the current GR_Depth after clamping.
    Layer_DrawTilemapElement(g_CullBounds, nullptr, e, x, y, ForcedOr(GR_Depth));
}

void F_DrawTile(RValue& result, CInstance* self, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 5, "draw_tile")) return;
    // Argument 0 is the index of a tile set here, not a tilemap element, so no room or layer is
    // involved.
    const int32_t index = QBGetInt32(argc, args, 0);
    const CBackground* tileset = Background_Get(index);
    if (!tileset) {
        Console_Output("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const auto word = static_cast<uint32_t>(QBGetInt32(argc, args, 1));
    // There is no tilemap and so no mask to apply; the plain index bits are compared with the tile
    // count. As in tilemap_set, a negative count is raised to 0 first, which refuses each index.
    if ((word & TILE_INDEX_MASK) >= static_cast<uint32_t>(std::max(tileset->m_tileCount, 0))) {
        Console_Output("draw_tile() - tile index outside tile set count\n");
        return;
    }
    const int32_t frame = QBGetInt32(argc, args, 2);
    const float x = QBGetFloat(argc, args, 3);
    const float y = QBGetFloat(argc, args, 4);
    // i_depth may be read only from a real instance, so both a null self and an object of another
    // kind fall back to GR_Depth. The null test has to come first, because the kind is read
    // through self.
    const bool instance = self && ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE;
    const float depth = ForcedOr(instance ? self->i_depth : GR_Depth);
    // Tileset_GetInfo is asked only after Background_Get has found this index. The full word is
    // passed on, since its upper bits carry the flags.
    Tile_Draw(Tileset_GetInfo(index), word, static_cast<float>(frame), x, y, depth);
}

// ---------------------------------------------------------------------------
// Tile data

void SetSigned(RValue& result, uint32_t word) { Result_SetReal(result, static_cast<int32_t>(word)); }

// Only the index bits are cleared, so a mirrored tile 5 becomes tile 0 with the mirror bit still
// set. The new word is merely returned; a map changes when the script passes it to tilemap_set.
void F_TileSetEmpty(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "tile_set_empty")) return;
    SetSigned(result, static_cast<uint32_t>(QBGetInt32(argc, args, 0)) & ~TILE_INDEX_MASK);
}

void F_TileSetIndex(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "tile_set_index")) return;
    const auto word = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    const auto index = static_cast<uint32_t>(QBGetInt32(argc, args, 1));
    // The old index is cleared before the new one is ORed in; otherwise 5 and 2 would merge into
    // 7. The remaining bits of the word are carried over.
    SetSigned(result, (word & ~TILE_INDEX_MASK) | index);
}

// The flag is read before the word.
template <uint32_t Bit>
void F_TileSetFlag(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    const char* name = Bit == TILE_FLIP ? "tile_set_flip" : Bit == TILE_MIRROR ? "tile_set_mirror" : "tile_set_rotate";
    if (!Start(result, argc, 2, name)) return;
    // Only a value above 0.5 sets the flag, so 0.5 itself and negative numbers clear it.
    const bool set = QBGetFloat(argc, args, 1) > 0.5f;
    const auto word = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    // Both forms touch a single flag and can be repeated without effect: setting a set bit or
    // clearing a clear one returns the same word.
    SetSigned(result, set ? word | Bit : word & ~Bit);
}

// The getters answer 0 once the count is right.
template <uint32_t Bit>
void F_TileGet(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Bit doubles as the selector: 0 asks whether the tile is empty, the index mask asks for the
    // index, and a flag bit asks for that flag. The messages spell the names with a tilemap_
    // prefix, while scripts use the tile_get_ names in kRows.
    const char* message = Bit == 0            ? "tilemap_tile_get_empty() - wrong number of arguments"
                          : Bit == TILE_INDEX_MASK ? "tilemap_tile_get_index() - wrong number of arguments"
                          : Bit == TILE_FLIP       ? "tilemap_tile_get_flip() - wrong number of arguments"
                          : Bit == TILE_MIRROR     ? "tilemap_tile_get_mirror() - wrong number of arguments"
                                                   : "tilemap_tile_get_rotate() - wrong number of arguments";
    if (!StartWith(result, argc, 1, message)) return;
    Result_SetReal(result, 0.0);
    const auto word = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    if (Bit == 0) {
        // Only the index decides, so a word with index 0 counts as empty even with its mirror or
        // flip bit set.
        Result_SetReal(result, (word & TILE_INDEX_MASK) == 0 ? 1.0 : 0.0);
    } else if (Bit == TILE_INDEX_MASK) {
        Result_SetReal(result, word & TILE_INDEX_MASK);
    } else {
        // The masked value is reduced to 1 or 0, so a script never sees the position of the bit.
        Result_SetReal(result, (word & Bit) ? 1.0 : 0.0);
    }
}

// The template argument in a row has to agree with its name: <true> means width and <false>
// height. All rows share one signature, so swapping two of them compiles without complaint and
// simply makes each name do the other's work.
const LayerBuiltinRow kRows[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId},
    {"layer_tilemap_exists", F_LayerTilemapExists},
    {"layer_tilemap_create", F_LayerTilemapCreate},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy},
    {"tilemap_tileset", F_TilemapTileset},
    {"tilemap_x", F_TilemapX},
    {"tilemap_y", F_TilemapY},
    {"tilemap_set", F_TilemapSet},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel},
    {"tilemap_get_tileset", F_TilemapGetTileset},
    {"tilemap_get_tile_width", F_TilemapGetTileSize<true>},
    {"tilemap_get_tile_height", F_TilemapGetTileSize<false>},
    {"tilemap_get_width", F_TilemapGetWidth},
    {"tilemap_get_height", F_TilemapGetHeight},
    {"tilemap_set_width", F_TilemapSetSize<true>},
    {"tilemap_set_height", F_TilemapSetSize<false>},
    {"tilemap_get_x", F_TilemapGetX},
    {"tilemap_get_y", F_TilemapGetY},
    {"tilemap_get", F_TilemapGet},
    {"tilemap_get_at_pixel", F_TilemapAtPixel<PixelAnswer::Word>},
    {"tilemap_get_cell_x_at_pixel", F_TilemapAtPixel<PixelAnswer::Column>},
    {"tilemap_get_cell_y_at_pixel", F_TilemapAtPixel<PixelAnswer::Row>},
    {"tilemap_clear", F_TilemapClear},
    {"draw_tilemap", F_DrawTilemap},
    {"draw_tile", F_DrawTile},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask},
    {"tilemap_set_mask", F_TilemapSetMask},
    {"tilemap_get_mask", F_TilemapGetMask},
    {"tilemap_get_frame", F_TilemapGetFrame},
    {"tile_set_empty", F_TileSetEmpty},
    {"tile_set_index", F_TileSetIndex},
    {"tile_set_flip", F_TileSetFlag<TILE_FLIP>},
    {"tile_set_mirror", F_TileSetFlag<TILE_MIRROR>},
    {"tile_set_rotate", F_TileSetFlag<TILE_ROTATE>},
    {"tile_get_empty", F_TileGet<0>},
    {"tile_get_index", F_TileGet<TILE_INDEX_MASK>},
    {"tile_get_flip", F_TileGet<TILE_FLIP>},
    {"tile_get_mirror", F_TileGet<TILE_MIRROR>},
    {"tile_get_rotate", F_TileGet<TILE_ROTATE>},
};

}  // namespace

// The table is handed out by pointer, not copied here, and its static storage keeps it valid for
// the whole run. The count follows from the size of the table.
LayerBuiltinFamily LayerTilemap_Rows() { return {kRows, static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]))}; }
