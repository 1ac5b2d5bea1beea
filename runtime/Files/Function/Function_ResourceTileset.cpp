// The tile set queries: a tile set's name, and its image, tile grid and tile
// animation as a struct. The layer registrar registers them.
#include "Background/Background_Main.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/Code_Value.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Texture.h"
#include "Instance/Instance_Object.h"
#include "Sequence/Sequence_Struct.h"

#include <cstdio>

namespace {
// Answers tile set queries with a name string or with a struct built from a CBackground. The info
// handler makes the struct directly in the result, fills in the plain numbers and then lets
// AddFrames attach a nested struct of animations, keyed by tile number. Struct pointers passed
// between these helpers belong to the RValue they came from, so that value must outlive their use.
CObjectBase* NewPlainStruct(RValue* value) {
    RValue_NewStruct(value);
    InitPlainStruct(value);
    return value->pObj;
}

void SetNumber(CObjectBase* s, const char* name, double value) { s->SetVarReal(name, value, 7); }

// The animated tiles: for each tile whose row starts with a non-zero index
// and, before its first 0, names another tile, the row up to that 0.
void AddFrames(CObjectBase* info, const CBackground* b) {
    RValue frames;
    RValue_SetUndefined(&frames);
    CObjectBase* list = NewPlainStruct(&frames);
    // Tile 0 is left out, since 0 is the value that ends a row.
    for (int32_t tile = 1; tile < b->m_tileCount; ++tile) {
        const uint32_t* row = b->TileFrames(tile);
        if (row == nullptr || row[0] == 0) continue;
        int32_t length = 0;
        bool animated = false;
        // The row length is also capped at m_framesPerTile, so a full row needs no closing 0. For
        // tile 5, a row 5, 6, 7, 0 gives length 3 and is animated; 5, 5, 0 names only the tile
        // itself and is skipped.
        while (length < b->m_framesPerTile && row[length] != 0) {
            animated |= row[length] != static_cast<uint32_t>(tile);
            ++length;
        }
        if (!animated) continue;
        RValue entries;
        // The length is at least 1 here, because rows starting with 0 were skipped above.
        entries.pArray = Array_New(length);
        entries.flags = 0;
        entries.kind = KIND_ARRAY;
        for (int32_t i = 0; i < length; ++i) {
            RValue& cell = entries.pArray->m_pArray[i];
            cell.val = static_cast<double>(row[i]);
            cell.flags = 0;
            cell.kind = KIND_NUMBER;
        }
        // 16 bytes hold any 32-bit integer in decimal, which takes at most 11 characters and the
        // terminator.
        char name[16];
        std::snprintf(name, sizeof name, "%d", tile);
        list->SetVarValue(name, &entries, 7);
        // Released on each pass, after it has been stored under the tile's number. The outer value
        // is released only after the loop, because list points into it.
        RValue_Free(&entries);
    }
    // The member is set even if no tile is animated; it is then an empty struct.
    info->SetVarValue("frames", &frames, 7);
    RValue_Free(&frames);
}
}  // namespace

void F_TilesetGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    RValue_InitString(&result, Background_GetName(QBGetInt32(argc, args, 0)));
}

void F_TilesetGetInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CBackground* b = Background_Get(QBGetInt32(argc, args, 0));
    // An unknown tile set leaves the result untouched, as it is freed only after this check.
    if (b == nullptr) return;
    RValue_Free(&result);
    CObjectBase* info = NewPlainStruct(&result);
    SetNumber(info, "width", b->GetWidth());
    SetNumber(info, "height", b->GetHeight());
    // The texture comes from the page entry if there is one, otherwise from the tile set's own
    // field.
    SetNumber(info, "texture", b->m_pEntry != nullptr ? b->m_pEntry->texture : b->m_texture);
    SetNumber(info, "tile_width", b->m_tileWidth);
    SetNumber(info, "tile_height", b->m_tileHeight);
    SetNumber(info, "tile_horizontal_separator", b->m_separatorH);
    SetNumber(info, "tile_vertical_separator", b->m_separatorV);
    SetNumber(info, "tile_columns", b->m_tileColumns);
    SetNumber(info, "tile_count", b->m_tileCount);
    SetNumber(info, "frame_count", b->m_framesPerTile);
    // Dividing as a double keeps the fraction: a stored 33333 is reported as 33.333.
    SetNumber(info, "frame_length_ms", static_cast<double>(b->m_frameLength) / 1000.0);
    AddFrames(info, b);
}
