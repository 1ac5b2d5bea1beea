// Layers from room data: the layer records of a room template, the copy of a
// template's layers into a live room, the run-length encoded tilemap cells
// and the effect properties of a layer.
#include "Layer/Layer_Manager.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Room/Room_Layout.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using FormView::F32;
using FormView::I32;
using FormView::U32;
namespace RL = FormLayout::RoomLayer;

// Expands control bytes into cells. A byte with the repeat flag is followed by one 4-byte value,
// written (low seven bits + 1) times; any other byte gives the number of 4-byte values that follow
// it. So a repeat byte with low bits 2 and the value 7 gives 7, 7, 7, while a plain 2 takes the
// next 8 bytes as two cells. The result is the number of cells the data described, which may be
// below or above count.
int64_t Layer_DecodeTilemapCells(const uint8_t* encoded, uint32_t limit, uint32_t* cells, int64_t count) {
    int64_t produced = 0;
    uint32_t at = 0;
    while (produced < count && at < limit) {
        const uint8_t b = encoded[at++];
        if (b & RL::kRunRepeat) {
            // at never passes limit, so limit - at cannot wrap. Data cut off inside a value ends
            // the decoding, and the short result tells the caller.
            if (limit - at < 4) break;
            const uint32_t value = U32(encoded + at);
            at += 4;
            const int64_t n = (b & 0x7F) + 1;
            // Cells past count are counted but not stored: a run of 5 with 3 cells left writes 3
            // and returns count + 2, which CopyCells then sees as a mismatch.
            for (int64_t i = 0; i < n; ++i, ++produced)
                if (produced < count) cells[produced] = value;
        } else {
            // A control byte of 0 adds no cells and only uses up itself, so the outer loop still
            // moves forward.
            for (uint32_t i = 0; i < b; ++i, ++produced) {
                if (limit - at < 4) return produced;
                if (produced < count) cells[produced] = U32(encoded + at);
                at += 4;
            }
        }
    }
    return produced;
}

namespace {

// Reads a text of the image; false (reported) when it does not lie inside it.
bool Text(uint32_t offset, const char* what, const char** out) {
    bool ok = true;
    *out = GameFile_Text(offset, what, &ok);
    return ok;
}

// Finds the extension anywhere in the text and in lower case only: "a.png" matches, "a.PNG" does
// not. ReadEffect leaves matching values out of the parameters.
bool IsImageFile(const char* text) { return std::strstr(text, ".png") || std::strstr(text, ".jpg"); }

// Grows the array by exactly count values and writes them behind the old ones. m_count is raised
// last because it gives the write position: a second colour in a float parameter goes to byte 16
// and brings the count from 4 to 8. Each call for one parameter must use the same size, which
// ReadEffect ensures by keeping texts and floats apart.
void AppendValues(CLayerEffectParam* param, const void* values, int32_t count, size_t size) {
    param->m_pValues = MM_REALLOC(param->m_pValues, size * static_cast<size_t>(param->m_count + count));
    std::memcpy(static_cast<uint8_t*>(param->m_pValues) + size * static_cast<size_t>(param->m_count), values,
                size * static_cast<size_t>(count));
    param->m_count += count;
}

// Builds the effect description from the property block; false on damage.
bool ReadEffect(CLayer* layer, const char* type, const uint8_t* properties, int32_t count, uint8_t singleLayer) {
    // One property as read by the first pass, so that the second pass works on texts already
    // checked.
    struct Property {
        int32_t kind;
        uint32_t nameOffset;
        const char* name;
        const char* value;
    };
    Property* list = count > 0 ? static_cast<Property*>(MM_CALLOC(sizeof(Property) * static_cast<size_t>(count))) : nullptr;
    // The property list goes whichever way the reading ends.
    struct ListOwner {
        Property* list;
        ~ListOwner() { MM_FREE(list); }
    } owner{list};
    int32_t params = 0;
    uint32_t lastName = 0;
    bool any = false;
    // The first pass checks every text and counts the parameters before anything is attached to
    // the layer, so a damaged property leaves the layer without a description.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = properties + static_cast<size_t>(i) * RL::PropertySize;
        Property& prop = list[i];
        prop.kind = I32(p);
        prop.nameOffset = U32(p + 4);
        if (!Text(prop.nameOffset, "effect property name", &prop.name) ||
            !Text(U32(p + 8), "effect property value", &prop.value))
            return false;
        // The second pass must skip by the same test. If the two differed, current could step past
        // the params records allocated below.
        if (!prop.value || IsImageFile(prop.value)) continue;
        // A run of properties with one name makes one parameter.
        if (!any || prop.nameOffset != lastName) ++params;
        // any is needed because a first name offset of 0 would equal the initial lastName. Only
        // neighbouring properties join, and by offset, not by text: offsets 40, 40, 52, 40 make
        // three parameters.
        any = true;
        lastName = prop.nameOffset;
    }
    // The layer owns the description at once: a property that raises an
    // error below leaves it to be released with the layer.
    auto* info = new CLayerEffectInfo();
    layer->m_pInitialEffectInfo = info;
    info->m_pType = VM_StrDup(type);
    info->m_singleLayerOnly = singleLayer;
    info->m_paramCount = params;
    info->m_pParams = params > 0 ? static_cast<CLayerEffectParam*>(MM_CALLOC(sizeof(CLayerEffectParam) * static_cast<size_t>(params)))
                                 : nullptr;
    // lastName still holds the last name of the first pass here, so the null current is what makes
    // the first property open a parameter.
    CLayerEffectParam* current = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const Property& prop = list[i];
        if (!prop.value || IsImageFile(prop.value)) continue;
        if (!current || prop.nameOffset != lastName) {
            // This moves on once per run of equal names, exactly as often as params was raised,
            // and so stays inside the array.
            current = current ? current + 1 : info->m_pParams;
            current->m_pName = prop.name ? VM_StrDup(prop.name) : nullptr;
            // The first property of the run fixes the type: 4 for texts, 1 for floats. Later
            // properties of the other sort are passed over, because the two have different value
            // sizes in the one array.
            current->m_type = prop.kind == RL::kPropertyText ? 4 : 1;
        }
        lastName = prop.nameOffset;
        // A parameter holds either texts or floats, as its first property said.
        if ((prop.kind == RL::kPropertyText) != (current->m_type == 4)) continue;
        if (prop.kind == RL::kPropertyNumber) {
            // A fresh cell (setting a string would first release whatever an
            // uninitialised cell seemed to hold), released also when the
            // conversion raises its error.
            struct TextCell {
                RValue value;
                explicit TextCell(const char* text) { RValue_InitString(&value, text); }
                ~TextCell() { RValue_Free(&value); }
            } text(prop.value);
            // The text is converted as argument 0 of a one-argument list, so it follows the
            // conversion rules of script arguments.
            const float value = QBGetFloat(1, &text.value, 0);
            AppendValues(current, &value, 1, sizeof(float));
        } else if (prop.kind == RL::kPropertyColour) {
            // A colour adds four floats in any case. A value without a leading '#' adds four
            // zeros, which keeps the positions of later values in the parameter.
            float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (prop.value[0] == '#') {
                char hex[16];
                std::snprintf(hex, sizeof(hex), "0x%s", prop.value + 1);
                // The lowest byte becomes the first float. "#FF0080FF" is read as 0xFF0080FF and
                // gives 1.0, 128/255 (about 0.5), 0.0 and 1.0. snprintf cuts overlong digits to
                // fit the buffer.
                const auto colour = static_cast<uint32_t>(std::strtoul(hex, nullptr, 16));
                for (int c = 0; c < 4; ++c) rgba[c] = static_cast<float>((colour >> (8 * c)) & 0xFF) / 255.0f;
            }
            AppendValues(current, rgba, 4, sizeof(float));
        } else if (prop.kind == RL::kPropertyText) {
            // The array holds the pointer to this duplicate, not its characters, hence the size of
            // a char*.
            char* copy = VM_StrDup(prop.value);
            AppendValues(current, &copy, 1, sizeof(char*));
        }
        // Other kinds add nothing.
    }
    return true;
}

// Reads an s32 count and its offset list at a file offset; false on damage.
bool ReadList(uint32_t offset, const char* what, uint32_t* count, const uint8_t** entries) {
    *count = 0;
    *entries = nullptr;
    // Offset 0 stands for an absent list and succeeds with a count of 0, so the callers' loops
    // simply do not run.
    if (offset == 0) return true;
    if (!GameFile_CheckRange(offset, 4, what)) return false;
    // The count is read only once its own 4 bytes are known to lie in the file. It is widened
    // before the multiplication: in 32 bits a count of 0x40000001 would give 4 bytes and pass the
    // next check.
    const uint32_t n = U32(g_pGameFileBase + offset);
    if (!GameFile_CheckRange(static_cast<uint64_t>(offset) + 4, static_cast<uint64_t>(n) * 4, what)) return false;
    *count = n;
    *entries = g_pGameFileBase + offset + 4;
    return true;
}

// The record of list entry i, checked to hold size bytes; null on damage.
const uint8_t* Record(const uint8_t* entries, uint32_t i, uint32_t size, const char* what) {
    // List entries are offsets from the start of the file image, not from the list.
    const uint32_t offset = U32(entries + 4 * i);
    // Unlike the list itself, a record may not be absent, so offset 0 is an error here and gets
    // its own message.
    if (offset == 0 || !GameFile_CheckRange(offset, size, what)) {
        if (offset == 0) GameFile_Error("Damaged game file: %s %u has no offset", what, i);
        return nullptr;
    }
    return g_pGameFileBase + offset;
}

// Splits a packed colour: the low 24 bits are the blend, the top byte the alpha from 0 to 1.
// 0x80FFFFFF gives blend 0xFFFFFF and alpha 128/255, about 0.5.
void Colour(uint32_t value, uint32_t* blend, float* alpha) {
    *blend = value & 0xFFFFFF;
    *alpha = static_cast<float>(value >> 24) / 255.0f;
}

// The id must be set before linking, because LinkElement enters the element in the room's map
// under it. Linking puts each new element ahead of the earlier ones of its sort, so a template
// holds its elements in reverse file order; the copy in BuildRoomLayers turns them round again.
void AddLoaded(CRoom* room, CLayer* layer, CLayerElementBase* element) {
    element->m_id = NextElementId++;
    CLayerManager::LinkElement(room, layer, element, false);
}

bool ReadAssets(CRoom* room, CLayer* layer, const uint8_t* contents) {
    uint32_t counts[4];
    const uint8_t* lists[4];
    static const char* const kWhat[4] = {"tile record", "sprite record", "sequence record", "particle system record"};
    // The contents start with four list offsets, in the order of kWhat. All four lists are checked
    // before the first element is made.
    for (int k = 0; k < 4; ++k)
        if (!ReadList(U32(contents + 4 * k), kWhat[k], &counts[k], &lists[k])) return false;
    for (uint32_t i = 0; i < counts[0]; ++i) {
        const uint8_t* r = Record(lists[0], i, RL::TileRecordSize, kWhat[0]);
        if (!r) return false;
        CLayerTileElement* e = CLayerManager::GetNewTileElement();
        e->m_index = I32(r + 8);
        // Positions are whole numbers in the record and floats in the element.
        e->m_x = static_cast<float>(I32(r));
        e->m_y = static_cast<float>(I32(r + 4));
        e->m_xo = I32(r + 12);
        e->m_yo = I32(r + 16);
        e->m_w = I32(r + 20);
        e->m_h = I32(r + 24);
        // Bytes 28 to 35 are passed over for these elements. Legacy tile lists use records of the
        // same size, and BuildElement does read those bytes there.
        e->m_xscale = F32(r + 36);
        e->m_yscale = F32(r + 40);
        Colour(U32(r + 44), &e->m_blend, &e->m_alpha);
        // Visibility is not taken from the record: a loaded tile starts visible.
        e->m_visible = 1;
        AddLoaded(room, layer, e);
    }
    for (uint32_t i = 0; i < counts[1]; ++i) {
        const uint8_t* r = Record(lists[1], i, RL::SpriteRecordSize, kWhat[1]);
        const char* name = nullptr;
        // The null test has to come first, since the name offset is read through r.
        if (!r || !Text(U32(r), "sprite element name", &name)) return false;
        CLayerSpriteElement* e = CLayerManager::GetNewSpriteElement();
        // The name points into the file image. CopyElement hands the same pointer on to the live
        // element.
        e->m_pName = name;
        e->m_spriteIndex = I32(r + 4);
        e->m_x = static_cast<float>(I32(r + 8));
        e->m_y = static_cast<float>(I32(r + 12));
        e->m_imageScaleX = F32(r + 16);
        e->m_imageScaleY = F32(r + 20);
        Colour(U32(r + 24), &e->m_imageBlend, &e->m_imageAlpha);
        e->m_imageSpeed = F32(r + 28);
        e->m_speedType = I32(r + 32);
        // Both positions start from the one stored value, and CopyElement sets them together in
        // the same way.
        e->m_imageIndex = e->m_sequencePos = F32(r + 36);
        e->m_imageAngle = F32(r + 40);
        AddLoaded(room, layer, e);
    }
    for (uint32_t i = 0; i < counts[2]; ++i) {
        const uint8_t* r = Record(lists[2], i, RL::SequenceRecordSize, kWhat[2]);
        const char* name = nullptr;
        if (!r || !Text(U32(r), "sequence element name", &name)) return false;
        CLayerSequenceElement* e = CLayerManager::GetNewSequenceElement();
        e->m_pName = name;
        e->m_sequenceIndex = I32(r + 4);
        e->m_x = static_cast<float>(I32(r + 8));
        e->m_y = static_cast<float>(I32(r + 12));
        e->m_xscale = F32(r + 16);
        e->m_yscale = F32(r + 20);
        Colour(U32(r + 24), &e->m_blend, &e->m_alpha);
        e->m_speedScale = F32(r + 28);
        e->m_speedType = I32(r + 32);
        e->m_headPosition = F32(r + 36);
        e->m_angle = F32(r + 40);
        AddLoaded(room, layer, e);
    }
    for (uint32_t i = 0; i < counts[3]; ++i) {
        const uint8_t* r = Record(lists[3], i, RL::ParticleRecordSize, kWhat[3]);
        const char* name = nullptr;
        if (!r || !Text(U32(r), "particle system element name", &name)) return false;
        CLayerParticleSystemElement* e = CLayerManager::GetNewParticleSystemElement();
        e->m_pName = name;
        // -1 says that no particle system exists yet. It travels with the copy into the live room,
        // where BuildElement creates the system only while this is -1.
        e->m_systemID = -1;
        e->m_psIndex = I32(r + 4);
        e->m_x = static_cast<float>(I32(r + 8));
        e->m_y = static_cast<float>(I32(r + 12));
        e->m_xscale = F32(r + 16);
        e->m_yscale = F32(r + 20);
        Colour(U32(r + 24), &e->m_blend, &e->m_alpha);
        e->m_angle = F32(r + 28);
        AddLoaded(room, layer, e);
    }
    return true;
}

// Reads one layer record into a new layer of the template; false on damage
// (the layer is not kept).
bool ReadLayer(CRoom* room, uint32_t offset, uint32_t index) {
    // An offset of 0 would otherwise point at the start of the file and be read as a layer.
    if (offset == 0) {
        GameFile_Error("Damaged game file: layer %u has no offset", index);
        return false;
    }
    if (!GameFile_CheckRange(offset, RL::Properties, "layer record")) return false;
    const uint8_t* r = g_pGameFileBase + offset;
    const char* name = nullptr;
    const char* effectType = nullptr;
    if (!Text(U32(r + RL::Name), "layer name", &name) || !Text(U32(r + RL::EffectType), "layer effect type", &effectType))
        return false;
    const int32_t propertyCount = I32(r + RL::PropertyCount);
    // A record is followed directly by its properties and then by its contents. A negative count
    // is refused before the cast, which would turn it into a huge unsigned number.
    if (propertyCount < 0 || !GameFile_CheckRange(static_cast<uint64_t>(offset) + RL::Properties,
                                                  static_cast<uint64_t>(propertyCount) * RL::PropertySize, "layer effect properties"))
        return false;
    const int32_t type = I32(r + RL::Type);
    const uint64_t contentsOffset = static_cast<uint64_t>(offset) + RL::Properties + static_cast<uint64_t>(propertyCount) * RL::PropertySize;
    const uint8_t* contents = g_pGameFileBase + contentsOffset;
    // The fixed part of the contents must lie in the image.
    const uint64_t fixed = type == RL::kBackground ? RL::BackgroundSize
                           : type == RL::kInstances ? 4
                           : type == RL::kAssets    ? RL::AssetListsSize
                           : type == RL::kTilemap   ? RL::TilemapHeaderSize
                                                    : 0;
    if (!GameFile_CheckRange(contentsOffset, fixed, "layer contents")) return false;
    if (type == RL::kInstances) {
        // The instance ids are checked here, before a layer is taken from the pool, so a damaged
        // list adds nothing to the room.
        const int32_t n = I32(contents);
        if (n < 0 || !GameFile_CheckRange(contentsOffset + 4, static_cast<uint64_t>(n) * 4, "layer instance list"))
            return false;
    }

    CLayer* layer = CLayerManager::GetNewLayer();
    layer->m_pName = name;
    layer->m_id = I32(r + RL::Id);
    layer->m_depth = I32(r + RL::Depth);
    layer->m_xoffset = F32(r + RL::X);
    layer->m_yoffset = F32(r + RL::Y);
    layer->m_hspeed = F32(r + RL::HSpeed);
    layer->m_vspeed = F32(r + RL::VSpeed);
    layer->m_visible = I32(r + RL::Visible) != 0;
    // Both flags start from the same stored value.
    layer->m_effectEnabled = layer->m_effectToBeEnabled = I32(r + RL::EffectEnabled) != 0;
    // The layer joins the room first so that its elements enter the room's maps.
    CLayer* before = room->m_pFirstLayer;
    while (before && before->m_depth <= layer->m_depth) before = before->m_pNext;
    // The walk above passes layers of equal depth, so the list is ascending and equal depths keep
    // file order: depths 100, 0, 100 end as 0, the first 100, the second 100. GetLayerFromDepth
    // relies on the ascending order to stop early.
    layer->m_pNext = before;
    layer->m_pPrev = before ? before->m_pPrev : room->m_pLastLayer;
    (layer->m_pPrev ? layer->m_pPrev->m_pNext : room->m_pFirstLayer) = layer;
    (before ? before->m_pPrev : room->m_pLastLayer) = layer;
    ++room->m_layerCount;
    room->m_layerMap.Insert(layer->m_id, layer);
    // Layers created later get ids above this maximum, so they cannot take the id of a layer from
    // the file.
    CLayerManager::SetDataMaxLayerId(layer->m_id);

    bool ok = true;
    // A layer without an effect type gets no description, though its property texts are then not
    // looked at. The last argument is 0 for an effect layer and 1 for the other types.
    if (effectType)
        ok = ReadEffect(layer, effectType, r + RL::Properties, propertyCount, type == RL::kEffect ? 0 : 1);
    if (!ok) return false;
    switch (type) {
    case RL::kBackground: {
        auto* e = static_cast<CLayerBackgroundElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_BACKGROUND));
        // The background settings live in a block of their own that belongs to the element:
        // RemoveElementFromLayer deletes it and CopyElement makes a new one.
        auto* b = new CLayerBackgroundData();
        b->visible = I32(contents) != 0;
        b->foreground = I32(contents + 4) != 0;
        b->spriteIndex = I32(contents + 8);
        b->htiled = I32(contents + 12) != 0;
        b->vtiled = I32(contents + 16) != 0;
        b->stretch = I32(contents + 20) != 0;
        // Colour writes an unsigned blend while the background keeps a signed one, hence the
        // detour through a local.
        uint32_t blend = 0;
        Colour(U32(contents + 24), &blend, &b->alpha);
        b->blend = static_cast<int32_t>(blend);
        b->imageIndex = F32(contents + 28);
        b->imageSpeed = F32(contents + 32);
        b->speedType = I32(contents + 36);
        e->m_pBackground = b;
        e->m_pName = name;
        AddLoaded(room, layer, e);
        break;
    }
    case RL::kInstances: {
        const int32_t n = I32(contents);
        for (int32_t i = 0; i < n; ++i) {
            auto* e = static_cast<CLayerInstanceElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_INSTANCE));
            // Only the id is stored. The instance itself is bound by BuildElement once the live
            // room has its instances.
            e->m_instanceID = I32(contents + 4 + 4 * static_cast<size_t>(i));
            AddLoaded(room, layer, e);
        }
        break;
    }
    case RL::kAssets: ok = ReadAssets(room, layer, contents); break;
    case RL::kTilemap: {
        const int32_t tileset = I32(contents);
        const int32_t width = I32(contents + 4);
        const int32_t height = I32(contents + 8);
        // A map without a tileset is no damage: the layer stays, without a tilemap element.
        if (tileset < 0) break;
        const uint64_t cellsAt = contentsOffset + RL::TilemapHeaderSize;
        // All bytes from the cells to the end of the file. The encoded length is not stored, so
        // this serves both the size test below and the decoder as its limit. With 10 bytes left
        // the test allows (10 / 5 + 1) * 128 = 384 cells.
        const uint64_t left = g_GameFileSize > cellsAt ? g_GameFileSize - cellsAt : 0;
        // A repeat run of 5 bytes gives at most 128 cells: larger maps cannot be in the file.
        if (width < 0 || height < 0 ||
            static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > (left / 5 + 1) * 128) {
            GameFile_Error("Damaged game file: tilemap of layer %d is %d x %d cells", layer->m_id, width, height);
            return false;
        }
        auto* e = static_cast<CLayerTilemapElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_TILEMAP));
        e->m_backgroundIndex = tileset;
        e->m_mapWidth = width;
        e->m_mapHeight = height;
        // The template keeps the cells encoded and points straight at the file bytes. Until
        // CopyCells has decoded them, m_pTiles must not be indexed as cells.
        e->m_pTiles = reinterpret_cast<uint32_t*>(g_pGameFileBase + cellsAt);
        e->m_encodedLimit = static_cast<uint32_t>(left);
        e->m_pName = name;
        AddLoaded(room, layer, e);
        break;
    }
    // Other types, effect layers among them, carry no elements.
    default: break;
    }
    return ok;
}

// A new cell block decoded from a template's run-length data or copied.
uint32_t* CopyCells(const CLayerTilemapElement* source) {
    // Widened before multiplying, so that large maps do not overflow 32 bits.
    const int64_t count = static_cast<int64_t>(source->m_mapWidth) * source->m_mapHeight;
    // An empty map still gets a block of one cell, so the result is a real allocation that the
    // element can own. The cleared block also means that cells a short decode did not reach are 0.
    auto* cells = static_cast<uint32_t*>(MM_CALLOC(sizeof(uint32_t) * static_cast<size_t>(count > 0 ? count : 1)));
    if (!source->m_pTiles || count <= 0) return cells;
    // Where the pointer lies tells the format: inside the game data the cells are still encoded,
    // outside it they are plain cells.
    if (GameData_Contains(source->m_pTiles)) {
        const int64_t produced = Layer_DecodeTilemapCells(reinterpret_cast<const uint8_t*>(source->m_pTiles),
                                                          source->m_encodedLimit, cells, count);
        // A wrong amount is only logged and the map is kept. With 10 expected and 8 decoded the
        // message ends in sz=2; too many cells make it negative.
        if (produced != count)
            Console_Output("size mismatch got %d expected %d - sz=%d\n", static_cast<int32_t>(produced),
                           static_cast<int32_t>(count), static_cast<int32_t>(count - produced));
    } else {
        std::memcpy(cells, source->m_pTiles, sizeof(uint32_t) * static_cast<size_t>(count));
    }
    return cells;
}

// Returns an unlinked copy that the caller links, or null when there is nothing to copy. Instance
// and legacy tile elements return from their own case, without a name; the others pass through the
// common end, which clears what belonged to the source.
CLayerElementBase* CopyElement(const CLayerElementBase* s) {
    CLayerElementBase* out = nullptr;
    switch (s->m_type) {
    case LAYER_ELEMENT_BACKGROUND: {
        const auto* src = static_cast<const CLayerBackgroundElement*>(s);
        // A background element without its settings block is dropped from the live room.
        if (!src->m_pBackground) return nullptr;
        auto* e = static_cast<CLayerBackgroundElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_BACKGROUND));
        e->m_pBackground = new CLayerBackgroundData(*src->m_pBackground);
        out = e;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_INSTANCE));
        // The bound instance is deliberately not copied, since BuildElement looks the id up again
        // in the live room.
        e->m_instanceID = static_cast<const CLayerInstanceElement*>(s)->m_instanceID;
        e->m_id = s->m_id;
        return e;
    }
    case LAYER_ELEMENT_OLDTILELIST: {
        const auto* src = static_cast<const CLayerLegacyTileListElement*>(s);
        if (!src->m_pSource && !src->m_pFirstBlock) return nullptr;
        auto* e = static_cast<CLayerLegacyTileListElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_OLDTILELIST));
        if (src->m_pSource) {
            const auto n = static_cast<size_t>(src->m_pSource->count);
            // Everything goes into one allocation: the header, then n record pointers, then the n
            // records. One MM_FREE of m_pSource therefore releases it all.
            const size_t size = sizeof(LegacyTileSource) + sizeof(uint8_t*) * n + FormLayout::RoomLayer::TileRecordSize * n;
            e->m_pSource = static_cast<LegacyTileSource*>(MM_CALLOC(size));
            e->m_pSource->count = src->m_pSource->count;
            auto* records = reinterpret_cast<uint8_t*>(&e->m_pSource->records[n > 0 ? n : 1]);
            for (size_t i = 0; i < n; ++i) {
                uint8_t* copy = records + i * FormLayout::RoomLayer::TileRecordSize;
                std::memcpy(copy, src->m_pSource->records[i], FormLayout::RoomLayer::TileRecordSize);
                // The pointers are redirected to the copied records, so the new list no longer
                // depends on the source's block.
                e->m_pSource->records[i] = copy;
            }
        }
        e->m_id = s->m_id;
        // Its blocks are made when the room's elements are built.
        return e;
    }
    case LAYER_ELEMENT_SPRITE: {
        const auto* src = static_cast<const CLayerSpriteElement*>(s);
        auto* e = CLayerManager::GetNewSpriteElement();
        e->m_spriteIndex = src->m_spriteIndex;
        e->m_imageIndex = e->m_sequencePos = src->m_imageIndex;
        e->m_imageSpeed = src->m_imageSpeed;
        e->m_speedType = src->m_speedType;
        e->m_imageScaleX = src->m_imageScaleX;
        e->m_imageScaleY = src->m_imageScaleY;
        e->m_imageAngle = src->m_imageAngle;
        e->m_imageBlend = src->m_imageBlend;
        e->m_imageAlpha = src->m_imageAlpha;
        e->m_x = src->m_x;
        e->m_y = src->m_y;
        out = e;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        const auto* src = static_cast<const CLayerTilemapElement*>(s);
        auto* e = static_cast<CLayerTilemapElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_TILEMAP));
        e->m_backgroundIndex = src->m_backgroundIndex;
        e->m_x = src->m_x;
        e->m_y = src->m_y;
        e->m_mapWidth = src->m_mapWidth;
        e->m_mapHeight = src->m_mapHeight;
        e->m_animationFrame = src->m_animationFrame;
        // The live map owns decoded cells. They lie outside the game data, which is how
        // RemoveElementFromLayer knows to free them.
        e->m_pTiles = CopyCells(src);
        out = e;
        break;
    }
    case LAYER_ELEMENT_PARTICLESYSTEM: {
        auto* e = CLayerManager::GetNewParticleSystemElement();
        *e = *static_cast<const CLayerParticleSystemElement*>(s);
        out = e;
        break;
    }
    case LAYER_ELEMENT_TILE: {
        auto* e = CLayerManager::GetNewTileElement();
        *e = *static_cast<const CLayerTileElement*>(s);
        out = e;
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        const auto* src = static_cast<const CLayerSequenceElement*>(s);
        auto* e = CLayerManager::GetNewSequenceElement();
        *e = *src;
        // The assignment above copies the whole record, the source's mask included, so the new
        // element starts with no changes marked.
        e->m_changedMask = 0;
        out = e;
        break;
    }
    default: return nullptr;
    }
    // The whole-record copies brought the source's links, layer and built flag with them. Left in
    // place, the links would lead into the template's list and the flag would make BuildElement
    // skip the element.
    out->m_pNext = out->m_pPrev = nullptr;
    out->m_pLayer = nullptr;
    out->m_bRuntimeDataInitialised = 0;
    // The copy keeps the template's element id, so ids given at load also find the live elements.
    out->m_id = s->m_id;
    out->m_pName = s->m_pName;
    return out;
}

}  // namespace

void CLayerManager::LoadRoomLayers(CRoom* room, const uint8_t* list) {
    if (!room || !list) return;
    // Loading may be the first use of layers, and every layer and element comes from the pools.
    if (!PoolsReady()) InitPools();
    // The range checks work on file offsets, so the pointer is turned back into one.
    const auto listOffset = static_cast<uint64_t>(list - g_pGameFileBase);
    if (!GameFile_CheckRange(listOffset, 4, "layer list")) return;
    const uint32_t count = U32(list);
    if (!GameFile_CheckRange(listOffset + 4, static_cast<uint64_t>(count) * 4, "layer list")) return;
    // The first damaged layer ends the loading, and the layers read before it stay in the room.
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadLayer(room, U32(list + 4 + 4 * static_cast<size_t>(i)), i)) return;
}

void CLayerManager::BuildRoomLayers(CRoom* room, CRoom* source) {
    if (!room || !source) return;
    // The room is emptied first, because its old elements are still found through the maps that
    // are reset below.
    RemoveAllLayers(room);
    room->m_layerMap.Reset();
    room->m_elementMap.Reset();
    room->m_instanceElementMap.Reset();
    room->ClearLayersWithEffect();
    // The source list is already in depth order, so each copy is simply appended at the end.
    for (CLayer* s = source->m_pFirstLayer; s; s = s->m_pNext) {
        CLayer* layer = GetNewLayer();
        layer->m_id = s->m_id;
        layer->m_depth = s->m_depth;
        layer->m_xoffset = s->m_xoffset;
        layer->m_yoffset = s->m_yoffset;
        layer->m_hspeed = s->m_hspeed;
        layer->m_vspeed = s->m_vspeed;
        layer->m_visible = s->m_visible;
        layer->SetBeginScript(s->m_beginScript);
        layer->SetEndScript(s->m_endScript);
        // The instance they run on went with the room that ended.
        Layer_NoteScript(layer->m_beginScript);
        Layer_NoteScript(layer->m_endScript);
        layer->m_effectEnabled = s->m_effectEnabled;
        layer->m_effectToBeEnabled = s->m_effectToBeEnabled;
        RValue_Free(&layer->m_effect);
        RValue_Copy(&layer->m_effect, &s->m_effect);
        layer->m_shaderID = s->m_shaderID;
        // Only a layer whose effect value is an object of this kind is put on the room's effect
        // list. RemoveLayer takes the id off again.
        if (KindOf(layer->m_effect) == KIND_OBJECT && layer->m_effect.pObj &&
            ObjectBase_GetObjectKind(layer->m_effect.pObj) == 22)
            room->AddLayerWithEffect(layer->m_id);
        if (s->m_pInitialEffectInfo) {
            // Each layer needs a description of its own, because ReleaseLayer deletes it with the
            // layer.
            layer->m_pInitialEffectInfo = new CLayerEffectInfo();
            CLayerEffectInfo::Copy(layer->m_pInitialEffectInfo, s->m_pInitialEffectInfo);
        }
        // A name inside the game data is shared, any other is duplicated. ReleaseLayer makes the
        // same distinction, so a shared name from outside would be freed twice.
        layer->m_pName = !s->m_pName || GameData_Contains(s->m_pName) ? s->m_pName : VM_StrDup(s->m_pName);
        // Each copy is linked in front of the earlier ones, which undoes the reversal of loading:
        // records A, B, C stand as C, B, A in the template and as A, B, C here.
        for (const CLayerElementBase* e = s->m_pFirstElement; e; e = e->m_pNext)
            if (CLayerElementBase* copy = CopyElement(e)) LinkElement(room, layer, copy, false);
        layer->m_pPrev = room->m_pLastLayer;
        (room->m_pLastLayer ? room->m_pLastLayer->m_pNext : room->m_pFirstLayer) = layer;
        room->m_pLastLayer = layer;
        ++room->m_layerCount;
        // Inserted under the template's id, so lookups by id work the same in the live room.
        room->m_layerMap.Insert(layer->m_id, layer);
    }
}
