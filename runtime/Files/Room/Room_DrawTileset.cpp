// The tile-set table's look-up for drawing: what a background's texture and
// tile grid look like to the tile and tilemap draws.
#include "Room/Room_Draw.h"

#include "Background/Background_Main.h"

#include <vector>

const TilesetInfo* Tileset_GetInfo(int32_t index) {
    const CBackground* b = Background_Get(index);
    if (!b) return nullptr;
    // One record per index, filled afresh on every look-up: a background
    // replaced at run time is seen at once.
    static std::vector<TilesetInfo> s_info;
    if (static_cast<size_t>(index) >= s_info.size()) s_info.resize(static_cast<size_t>(index) + 1);
    TilesetInfo& info = s_info[static_cast<size_t>(index)];
    info = TilesetInfo{};
    info.entry = b->m_pEntry;
    info.texture = b->m_texture;
    info.width = b->GetWidth();
    info.height = b->GetHeight();
    info.tileWidth = b->m_tileWidth;
    info.tileHeight = b->m_tileHeight;
    info.borderX = b->m_separatorH;
    info.borderY = b->m_separatorV;
    info.columns = b->m_tileColumns;
    info.framesPerTile = b->m_framesPerTile;
    info.tileCount = b->m_tileCount;
    info.animation = b->m_framesPerTile > 0 ? b->m_pFrameTable : nullptr;
    return &info;
}
