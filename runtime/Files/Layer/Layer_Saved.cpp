// Saved layers read back from a saved game: the record is read and checked
// whole first (SavedLayer_Read), then made into a layer with its
// background, tilemap, sprite and tile elements (SavedLayer_Apply).
#include "Layer/Layer_Manager.h"

#include "Code/Code_Main.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Types.h"
#include "Room/Room_SavedState.h"
#include "MemoryManager.h"
#include "Buffer/Run_SaveIO.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace {

// Smallest sizes in the buffer, every value taking at least 4 bytes.
constexpr int64_t kBackgroundBytes = 13 * 4;
// Seven four-byte values, five bytes allotted to the name, and no cells, since a 0 x 0 map is
// valid: 33 bytes.
constexpr int64_t kTilemapBytes = 8 * 4 + 1;
constexpr int64_t kSpriteBytes = 10 * 4;
constexpr int64_t kTileBytes = 13 * 4;

// Tilemap names read from saves: elements keep pointers to their names and
// never free them, so each distinct name is kept once for the whole run.
const char* KeepName(const std::string& name) {
    // The set's nodes don't move when it grows, so a c_str() handed out earlier stays valid.
    // Inserting a name already present yields the stored one, and therefore the same pointer.
    static std::unordered_set<std::string> names;
    return names.insert(name).first->c_str();
}

// Linked at the back: linking each element in front (after the instance
// elements) would reverse every kind's elements at each load, so a game
// saved again after a load would not match its save.
void AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool build) {
    // Saved records carry no element id, so each element takes a fresh one here. It is set before
    // linking, so that LinkElement already sees the final id.
    element->m_id = NextElementId++;
    CLayerManager::LinkElement(room, layer, element, true);
    if (build) CLayerManager::BuildElement(room, layer, element);
}

}  // namespace

// The order of the reads is the record's layout and must not change. Nothing here touches the
// room. On false, out may be partly filled and must not be applied.
bool SavedLayer_Read(SaveIn& in, SavedLayer* out) {
    out->id = in.S32("a layer id");
    out->name = in.Text("a layer name", &out->hasName);
    out->depth = in.S32("a layer depth");
    out->x = in.F32("a layer position");
    out->y = in.F32("a layer position");
    out->hspeed = in.F32("a layer speed");
    out->vspeed = in.F32("a layer speed");
    out->visible = in.Bool("a layer");
    out->dynamic = in.Bool("a layer");
    out->beginScript = in.S32("a layer script");
    out->endScript = in.S32("a layer script");
    out->effect = in.S32("a layer effect");
    out->shader = in.S32("a layer shader");

    // Count's result goes straight into resize as a size_t, so it has to be zero or more even when
    // the read failed. The same holds for the three counts below.
    const int32_t backgrounds = in.Count("the background count", kBackgroundBytes);
    out->backgrounds.resize(static_cast<size_t>(backgrounds));
    for (CLayerBackgroundData& b : out->backgrounds) CLayerManager::ReadSavedBackground(&b, in);

    const int32_t tilemaps = in.Count("the tilemap count", kTilemapBytes);
    out->tilemaps.resize(static_cast<size_t>(tilemaps));
    for (SavedTilemap& t : out->tilemaps) {
        t.tileset = in.S32("a tilemap");
        t.name = in.Text("a tilemap name", &t.hasName);
        t.x = in.F32("a tilemap");
        t.y = in.F32("a tilemap");
        t.width = in.S32("a tilemap");
        t.height = in.S32("a tilemap");
        t.frame = in.F32("a tilemap");
        // Checked before width and height are used, because after a failed read they mean nothing.
        if (!in.Ok()) return false;
        // Formed in 64 bits: 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and pass the
        // test below.
        const int64_t cells = static_cast<int64_t>(t.width) * t.height;
        // Each side is tested for being negative because -2 x -3 would give a plausible 6. A cell
        // takes 4 bytes, so with 400 bytes left at most 100 cells can follow. Testing this before
        // the resize keeps a damaged size from causing a huge allocation.
        if (t.width < 0 || t.height < 0 || cells > kTilemapMaxCells || cells > in.Left() / 4)
            return in.Fail("a tilemap of %d x %d cells does not fit in the %lld bytes left", t.width, t.height,
                           static_cast<long long>(in.Left()));
        t.cells.resize(static_cast<size_t>(cells));
        for (uint32_t& cell : t.cells) {
            cell = in.U32("tilemap cells");
            if (!in.Ok()) return false;
        }
        // The mask follows the cells in the record, so it can be read only after exactly width x
        // height of them.
        t.mask = in.U32("a tilemap");
    }

    const int32_t sprites = in.Count("the sprite count", kSpriteBytes);
    out->sprites.resize(static_cast<size_t>(sprites));
    for (CLayerSpriteElement& s : out->sprites) {
        // The element class serves as a plain value holder here. Its id, type and links keep their
        // defaults and are not carried into the room.
        s.m_spriteIndex = in.S32("a sprite element");
        s.m_imageSpeed = in.F32("a sprite element");
        s.m_speedType = in.S32("a sprite element");
        s.m_imageScaleX = in.F32("a sprite element");
        s.m_imageScaleY = in.F32("a sprite element");
        s.m_imageAngle = in.F32("a sprite element");
        s.m_imageBlend = static_cast<uint32_t>(in.S32("a sprite element"));
        s.m_imageAlpha = in.F32("a sprite element");
        s.m_x = in.F32("a sprite element");
        s.m_y = in.F32("a sprite element");
    }

    const int32_t tiles = in.Count("the tile count", kTileBytes);
    out->tiles.resize(static_cast<size_t>(tiles));
    for (CLayerTileElement& t : out->tiles) {
        t.m_visible = in.Bool("a tile element") ? 1 : 0;
        t.m_index = in.S32("a tile element");
        t.m_x = in.F32("a tile element");
        t.m_y = in.F32("a tile element");
        t.m_w = in.S32("a tile element");
        t.m_h = in.S32("a tile element");
        t.m_xscale = in.F32("a tile element");
        t.m_yscale = in.F32("a tile element");
        t.m_kept = in.F32("a tile element");
        t.m_blend = in.U32("a tile element");
        t.m_alpha = in.F32("a tile element");
        t.m_xo = in.S32("a tile element");
        t.m_yo = in.S32("a tile element");
    }
    // One test covers every read since the last check. Callers rely on it before using any of the
    // values.
    return in.Ok();
}

// Has no failure path, so it must be given only a record that SavedLayer_Read accepted. The layer
// is filled in and linked into the room first and its elements are added afterwards, since
// building an element takes both the room and the layer.
void SavedLayer_Apply(CRoom* room, const SavedLayer& saved, bool build) {
    if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
    CLayer* layer = CLayerManager::GetNewLayer();
    layer->m_id = saved.id;
    // Duplicated because the saved record, with its string, is gone once the load returns.
    layer->m_pName = saved.hasName ? VM_StrDup(saved.name.c_str()) : nullptr;
    layer->m_depth = saved.depth;
    layer->m_xoffset = saved.x;
    layer->m_yoffset = saved.y;
    layer->m_hspeed = saved.hspeed;
    layer->m_vspeed = saved.vspeed;
    layer->m_visible = saved.visible ? 1 : 0;
    layer->m_dynamic = saved.dynamic ? 1 : 0;
    // The saved script indices are wrapped as plain numbers, a kind the setters accept, so no
    // script error is raised here. One value serves both scripts because the setter copies it.
    RValue script;
    script.flags = 0;
    script.kind = KIND_NUMBER;
    script.val = saved.beginScript;
    layer->SetBeginScript(script);
    script.val = saved.endScript;
    layer->SetEndScript(script);
    // The layer effect as an int32 value (effects are not built here).
    RValue_Free(&layer->m_effect);
    // Clears all eight bytes first, since the 32-bit store below fills only half of them.
    layer->m_effect.v64 = 0;
    layer->m_effect.v32 = saved.effect;
    layer->m_effect.flags = 0;
    layer->m_effect.kind = KIND_INT32;
    // Runs after both setters, because it looks at the values as the layer now holds them.
    Layer_NoteScript(layer->m_beginScript);
    Layer_NoteScript(layer->m_endScript);
    layer->m_shaderID = saved.shader;

    // After every layer of equal or lower depth.
    CLayer* before = room->m_pFirstLayer;
    while (before && before->m_depth <= layer->m_depth) before = before->m_pNext;
    // Here before is the first deeper layer, or null when there is none. With depths 0, 100, 100,
    // 200 a new layer of depth 100 goes just ahead of the 200. With null it becomes the last
    // layer, and in an empty room also the first, through the two conditional assignments below.
    layer->m_pNext = before;
    layer->m_pPrev = before ? before->m_pPrev : room->m_pLastLayer;
    (layer->m_pPrev ? layer->m_pPrev->m_pNext : room->m_pFirstLayer) = layer;
    (before ? before->m_pPrev : room->m_pLastLayer) = layer;
    ++room->m_layerCount;
    room->m_layerMap.Insert(layer->m_id, layer);
    // Layers made later take ids above every loaded one.
    if (layer->m_id > LastLayerId) LastLayerId = layer->m_id;

    // Each element is linked at the back, so the order of these four loops is the order in the
    // layer's list: backgrounds, tilemaps, sprites, then tiles.
    for (const CLayerBackgroundData& b : saved.backgrounds) {
        auto* e = static_cast<CLayerBackgroundElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_BACKGROUND));
        // The element gets a heap copy of its own, since the saved vector does not outlive the
        // load.
        e->m_pBackground = new CLayerBackgroundData(b);
        AddElement(room, layer, e, build);
    }
    for (const SavedTilemap& t : saved.tilemaps) {
        auto* e = static_cast<CLayerTilemapElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_TILEMAP));
        e->m_backgroundIndex = t.tileset;
        e->m_pName = t.hasName ? KeepName(t.name) : nullptr;
        e->m_x = t.x;
        e->m_y = t.y;
        e->m_mapWidth = t.width;
        e->m_mapHeight = t.height;
        e->m_animationFrame = t.frame;
        // These cells are already decoded and lie outside the data image, so DecodeCells leaves
        // them alone and Resize may free them.
        e->m_pTiles = static_cast<uint32_t*>(MemoryManager::Alloc(t.cells.size() * 4, __FILE__, __LINE__, true));
        // An empty vector may give a null data pointer, which memcpy must not receive even for
        // zero bytes.
        if (!t.cells.empty()) std::memcpy(e->m_pTiles, t.cells.data(), t.cells.size() * 4);
        e->m_tiles_mask = t.mask;
        // Comes after every field is set, because with build on the element is built inside this
        // call.
        AddElement(room, layer, e, build);
    }
    for (const CLayerSpriteElement& s : saved.sprites) {
        CLayerSpriteElement* e = CLayerManager::GetNewSpriteElement();
        // Fields are copied one by one because assigning the whole object would also overwrite the
        // new element's type, id and links with the defaults in the holder. The tile loop below
        // does the same.
        e->m_spriteIndex = s.m_spriteIndex;
        e->m_imageSpeed = s.m_imageSpeed;
        e->m_speedType = s.m_speedType;
        e->m_imageScaleX = s.m_imageScaleX;
        e->m_imageScaleY = s.m_imageScaleY;
        e->m_imageAngle = s.m_imageAngle;
        e->m_imageBlend = s.m_imageBlend;
        e->m_imageAlpha = s.m_imageAlpha;
        e->m_x = s.m_x;
        e->m_y = s.m_y;
        AddElement(room, layer, e, build);
    }
    for (const CLayerTileElement& t : saved.tiles) {
        CLayerTileElement* e = CLayerManager::GetNewTileElement();
        e->m_visible = t.m_visible;
        e->m_index = t.m_index;
        e->m_x = t.m_x;
        e->m_y = t.m_y;
        e->m_w = t.m_w;
        e->m_h = t.m_h;
        e->m_xscale = t.m_xscale;
        e->m_yscale = t.m_yscale;
        e->m_kept = t.m_kept;
        e->m_blend = t.m_blend;
        e->m_alpha = t.m_alpha;
        e->m_xo = t.m_xo;
        e->m_yo = t.m_yo;
        AddElement(room, layer, e, build);
    }
}

// Used for each background by SavedLayer_Read. The reads follow the record's order and together
// set all thirteen fields; flags are stored as 0 or 1.
void CLayerManager::ReadSavedBackground(CLayerBackgroundData* background, SaveIn& in) {
    *background = CLayerBackgroundData();
    background->visible = in.Bool("a background element") ? 1 : 0;
    background->foreground = in.Bool("a background element") ? 1 : 0;
    background->spriteIndex = in.S32("a background element");
    background->htiled = in.Bool("a background element") ? 1 : 0;
    background->vtiled = in.Bool("a background element") ? 1 : 0;
    background->xscale = in.F32("a background element");
    background->yscale = in.F32("a background element");
    background->stretch = in.Bool("a background element") ? 1 : 0;
    background->blend = in.S32("a background element");
    background->alpha = in.F32("a background element");
    background->imageIndex = in.F32("a background element");
    background->imageSpeed = in.F32("a background element");
    background->speedType = in.S32("a background element");
}

// Joins the two halves: the record is read whole into a local, and the room is changed only when
// that succeeded.
bool CLayerManager::ReadSavedLayer(CRoom* room, SaveIn& in, bool build) {
    SavedLayer saved;
    // A null room is caught before the first read, so in that case nothing is consumed from the
    // input.
    if (!room || !SavedLayer_Read(in, &saved)) return false;
    SavedLayer_Apply(room, saved, build);
    return true;
}
