// Layers and their elements: the layer record, the eight element kinds, the
// id maps a room finds them through, and the global numbering state. Layers
// and elements come from pools and go back to them; see Layer_Manager.h.
#pragma once
#include "Base/Code_Value.h"

#include <cstdint>

class CInstance;
class CLayer;

// Open-addressing map from a 32-bit id to a pointer with Robin Hood probing.
// A hash of 0 marks an empty entry.
class IdMap {
public:
    struct Entry {
        void* m_value;
        int32_t m_key;
        int32_t m_hash;
    };

    IdMap() = default;
    ~IdMap();
    IdMap(const IdMap&) = delete;
    IdMap& operator=(const IdMap&) = delete;

    static int32_t Hash(int32_t key) { return static_cast<int32_t>((static_cast<uint32_t>(key) * 506952113u + 1u) & 0x7fffffffu); }

    // Makes the entry array afresh at the current capacity (8 when none), empty.
    void Reset();
    // Frees the entry array; Reset makes it usable again.
    void Release();
    void Insert(int32_t key, void* value);
    void* Find(int32_t key) const;
    void Remove(int32_t key);

    int32_t m_capacity = 8;
    int32_t m_count = 0;
    int32_t m_mask = 7;
    int32_t m_threshold = 4;
    Entry* m_entries = nullptr;

private:
    int32_t Distance(int32_t slot, int32_t hash) const { return (slot + m_capacity - (hash & m_mask)) & m_mask; }
    int32_t FindSlot(int32_t key) const;
};

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLDTILELIST = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLESYSTEM = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
};
constexpr int32_t LAYER_ELEMENT_KIND_COUNT = 8;

class CLayerElementBase {
public:
    int32_t m_type = 0;
    int32_t m_id = -1;
    uint8_t m_bRuntimeDataInitialised = 0;
    const char* m_pName = nullptr;
    CLayer* m_pLayer = nullptr;
    CLayerElementBase* m_pNext = nullptr;
    CLayerElementBase* m_pPrev = nullptr;
};

struct CLayerBackgroundData {
    uint8_t visible = 0;
    uint8_t foreground = 0;
    int32_t spriteIndex = 0;
    uint8_t htiled = 0;
    uint8_t vtiled = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint8_t stretch = 0;
    int32_t blend = 0;
    float alpha = 0.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 0.0f;
    int32_t speedType = 0;
};

class CLayerBackgroundElement : public CLayerElementBase {
public:
    CLayerBackgroundData* m_pBackground = nullptr;
};

class CLayerInstanceElement : public CLayerElementBase {
public:
    int32_t m_instanceID = -1;
    CInstance* m_pInstance = nullptr;
};

// A 48-byte tile record list: a count, then that many record pointers.
struct LegacyTileSource {
    int32_t count;
    const uint8_t* records[1];
};

struct LegacyTile {
    float x, y;
    int32_t spriteIndex, left, top, width, height;
    float depth;
    int32_t tileId;
    float xscale, yscale;
    int32_t blend;
    float alpha;
    uint8_t visible;
};

struct LegacyTileBlock {
    LegacyTile tiles[32];
    int32_t used;
    LegacyTileBlock* m_pNext;
    LegacyTileBlock* m_pPrev;
};

class CLayerLegacyTileListElement : public CLayerElementBase {
public:
    LegacyTileSource* m_pSource = nullptr;
    int32_t m_tileCount = 0;
    LegacyTileBlock* m_pFirstBlock = nullptr;
    LegacyTileBlock* m_pLastBlock = nullptr;
    int32_t m_blockCount = 0;
};

class CLayerSpriteElement : public CLayerElementBase {
public:
    int32_t m_spriteIndex = -1;
    float m_sequencePos = 0.0f;
    float m_sequenceDir = 1.0f;
    float m_imageIndex = 0.0f;
    float m_imageSpeed = 1.0f;
    int32_t m_speedType = 0;
    float m_imageScaleX = 1.0f;
    float m_imageScaleY = 1.0f;
    float m_imageAngle = 0.0f;
    uint32_t m_imageBlend = 0xFFFFFFFF;
    float m_imageAlpha = 1.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
};

// The tile data word: the tile index (0 empty) and the three flags; bits 19
// to 27 and 31 are carried through unchanged.
constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;
// The most cells a tilemap made or resized at run time may hold.
constexpr int64_t kTilemapMaxCells = int64_t{1} << 26;

// A grid of tile data words drawn from one tile set. Cells are row-major
// (cell (x, y) is word x + y * width). In a room template that no built-in
// touched yet they are the run-length data inside the data image; every
// reader first calls DecodeCells. The index a cell names is always
// (g_TileMask & m_tiles_mask & word) & TILE_INDEX_MASK.
class CLayerTilemapElement : public CLayerElementBase {
public:
    // Makes the element own decoded cells: a block in the data image is
    // decoded into a new zero-filled one (a count that differs from width x
    // height is logged); an owned block is left as it is.
    void DecodeCells();
    // The cells lie in the data image (not decoded yet).
    bool CellsInImage() const;
    // The cell under a room pixel, for tiles of the given size: the pixel is
    // taken relative to the element's position plus its layer's offsets
    // (none without a layer). False when it lies outside the map; the column
    // and row are not clamped (the far edge can round up to the width).
    bool CellFromPixel(float roomX, float roomY, int32_t tileWidth, int32_t tileHeight, int32_t* column,
                       int32_t* row) const;
    // Resizes to width x height cells (each at least 1), keeping the cells
    // both sizes share at their place and zeroing the new ones. False, with
    // nothing changed, above kTilemapMaxCells.
    bool Resize(int32_t width, int32_t height);
    // The number of cells, formed in 64 bits (0 for a negative size).
    int64_t CellCount() const;

    int32_t m_backgroundIndex = -1;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int32_t m_mapWidth = 0;
    int32_t m_mapHeight = 0;
    float m_animationFrame = 0.0f;
    // Decoded cells, or (in a template) the run-length data in the image.
    uint32_t* m_pTiles = nullptr;
    uint32_t m_tiles_mask = 0x7FFFFFFF;
    // The bytes of run-length data from m_pTiles to the end of the image;
    // decoding never reads past them.
    uint32_t m_encodedLimit = 0;
};

class CLayerParticleSystemElement : public CLayerElementBase {
public:
    int32_t m_systemID = -1;
    int32_t m_psIndex = -1;
    float m_xscale = 1.0f;
    float m_yscale = 1.0f;
    float m_angle = 0.0f;
    uint32_t m_blend = 0x00FFFFFF;
    float m_alpha = 1.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
};

class CLayerTileElement : public CLayerElementBase {
public:
    uint8_t m_visible = 0;
    int32_t m_index = -1;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int32_t m_w = 0;
    int32_t m_h = 0;
    float m_xscale = 1.0f;
    float m_yscale = 1.0f;
    float m_kept = 0.0f;
    uint32_t m_blend = 0xFFFFFFFF;
    float m_alpha = 1.0f;
    int32_t m_xo = 0;
    int32_t m_yo = 0;
};

class CLayerSequenceElement : public CLayerElementBase {
public:
    int32_t m_sequenceIndex = -1;
    int32_t m_instanceIndex = -1;
    float m_speedScale = 1.0f;
    int32_t m_speedType = 0;
    float m_xscale = 1.0f;
    float m_yscale = 1.0f;
    float m_angle = 0.0f;
    uint32_t m_blend = 0xFFFFFFFF;
    float m_alpha = 1.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_headPosition = 0.0f;
    uint64_t m_changedMask = 0;
};

// One parameter of an effect description: type 1 or 2 32-bit values, 3 raw
// bytes, 4 texts.
struct CLayerEffectParam {
    char* m_pName;
    int32_t m_type;
    int32_t m_count;
    void* m_pValues;
};

// The effect a layer names in the room data.
struct CLayerEffectInfo {
    char* m_pType = nullptr;
    int32_t m_paramCount = 0;
    CLayerEffectParam* m_pParams = nullptr;
    uint8_t m_singleLayerOnly = 1;

    ~CLayerEffectInfo();
    // Deep copy of source into this (empty) description.
    static void Copy(CLayerEffectInfo* destination, const CLayerEffectInfo* source);
};

class CLayer {
public:
    // Releases the script and effect values and sets every field to the
    // value a fresh layer holds.
    void Reset();
    // Stores a begin or end script; raises "%s :: invalid script reference"
    // for a value that is not a number, method or script reference.
    void SetBeginScript(const RValue& value);
    void SetEndScript(const RValue& value);

    int32_t m_id = -1;
    int32_t m_depth = 0;
    float m_xoffset = 0.0f;
    float m_yoffset = 0.0f;
    float m_hspeed = 0.0f;
    float m_vspeed = 0.0f;
    uint8_t m_visible = 1;
    uint8_t m_deleting = 0;
    uint8_t m_dynamic = 0;
    const char* m_pName = nullptr;
    RValue m_beginScript = {{-1.0}, 0, KIND_NUMBER};
    RValue m_endScript = {{-1.0}, 0, KIND_NUMBER};
    uint8_t m_effectEnabled = 1;
    uint8_t m_effectToBeEnabled = 1;
    RValue m_effect = {{0.0}, 0, KIND_UNDEFINED};
    CLayerEffectInfo* m_pInitialEffectInfo = nullptr;
    int32_t m_shaderID = -1;
    // The particle system the effect built-ins place on this layer; -1 none.
    int32_t m_effectSystem = -1;
    CLayerElementBase* m_pFirstElement = nullptr;
    CLayerElementBase* m_pLastElement = nullptr;
    int32_t m_elementCount = 0;
    CLayer* m_pNext = nullptr;
    CLayer* m_pPrev = nullptr;
};

// The next element id, shared by every room.
extern int32_t NextElementId;
// The highest layer id given at run time and the highest read from room data.
extern int32_t LastLayerId;
extern int32_t DataMaxLayerId;
// The room the layer built-ins act on, -1 for the current room.
extern int32_t LayerTargetRoom;
// The global tile mask, ANDed into every tile data word before its index is
// used; 0x7FFFFFFF until a script changes it.
extern uint32_t g_TileMask;
// While set, every layer draws at the forced depth instead of its own.
extern bool g_ForceDrawDepth;
extern float g_ForcedDrawDepth;
// The instance layer begin and end scripts run on, null until needed.
extern CInstance* LayerScriptInstance;
// Instances whose depth changed and whose layer must follow.
struct RelayerArray {
    CInstance** m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
extern RelayerArray RelayerList;
