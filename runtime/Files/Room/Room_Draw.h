// Drawing the elements of a layer: backgrounds, instances, legacy tiles,
// sprites, tilemaps (with the single-tile draw), particle systems, tiles and
// sequences. Positions are in room coordinates plus the layer's offsets;
// the culling rectangle is the area the current camera shows.
#pragma once
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <cstdint>

class CInstance;
class CLayer;
class CLayerBackgroundElement;
class CLayerInstanceElement;
class CLayerLegacyTileListElement;
class CLayerSpriteElement;
class CLayerTilemapElement;
class CLayerParticleSystemElement;
class CLayerTileElement;
class CLayerSequenceElement;
struct GPUTexture;
struct TPE;

void Layer_DrawBackgroundElement(const CullBounds& rect, CLayer* layer, CLayerBackgroundElement* element);
// True when the instance is deactivated (the layer's walk ends there).
bool Layer_DrawInstanceElement(CLayerInstanceElement* element);
void Layer_DrawLegacyTiles(const CullBounds& rect, CLayer* layer, CLayerLegacyTileListElement* element);
void Layer_DrawSpriteElement(CLayer* layer, CLayerSpriteElement* element);
void Layer_DrawTilemapElement(const CullBounds& rect, CLayer* layer, CLayerTilemapElement* element, float x, float y,
                              float depth);
void Layer_DrawParticleSystemElement(CLayerParticleSystemElement* element);
void Layer_DrawTileElement(const CullBounds& rect, CLayer* layer, CLayerTileElement* element);
void Layer_DrawSequenceElement(const CullBounds& rect, CLayer* layer, CLayerSequenceElement* element);
// An instance's Draw event, or its sprite when its object has none.
void Instance_Draw(CInstance* instance);
// The instance whose Draw event is running in the layer walk, else null.
extern CInstance* g_pDrawingInstance;

// What a tile set's texture looks like for drawing cells (the tile-set
// asset's fields).
struct TilesetInfo {
    TPE* entry = nullptr;        // a page entry, or null with a whole texture
    int32_t texture = -1;        // a whole texture's id when entry is null
    int32_t width = 0, height = 0;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t columns = 1;
    int32_t framesPerTile = 1;
    int32_t tileCount = 0;               // cells naming a tile at or past it draw nothing
    const uint8_t* animation = nullptr;  // frames x tiles 32-bit entries, null when not animated
};
struct TilesetUVs {
    GPUTexture* texture = nullptr;
    float u0 = 0, v0 = 0, tileU = 0, tileV = 0, strideU = 0, strideV = 0;
    float xscale = 1, yscale = 1;
    bool batchable = false;
};
// The tile set of an index, null when none (the tile-set table's look-up).
const TilesetInfo* Tileset_GetInfo(int32_t index);
bool Tileset_GetUVs(const TilesetInfo* tileset, TilesetUVs* out);
// One tile in the current draw colour and alpha.
void Tile_Draw(const TilesetInfo* tileset, uint32_t data, float frame, float x, float y, float depth);

// A user shader is set for drawing.
bool Room_ShaderIsSet();
