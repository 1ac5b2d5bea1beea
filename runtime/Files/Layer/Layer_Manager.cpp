// The layer manager: pools, lookups, layer and element lists, instances on
// layers, and building elements when a room starts.
#include "Layer/Layer_Manager.h"

#include "Particle/Particle_Main.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Base/GameFile.h"
#include "Sequence/Sequence_Main.h"

#include <strings.h>

#include <cstring>

#include <vector>

namespace {

// A pool of records of one kind: free records on a stack, a growth size that
// doubles after every refill.
struct Pool {
    std::vector<void*> m_free;
    // The number of records the next refill makes. InitPools raises it to the pool's starting
    // size.
    int32_t m_growth = 1;
};

// The index of an element pool equals the element's m_type, so GiveBack can choose the pool from
// the element alone.
Pool s_pools[10];  // 0 layers, 1..8 element kinds, 9 tile blocks
bool s_poolsReady = false;

// Frees every pooled record at program exit.
struct PoolsAtExit {
    // This object is defined after s_pools in the same file and is therefore destroyed before it,
    // so the stacks still exist when FreePools walks them.
    ~PoolsAtExit() { CLayerManager::FreePools(); }
} s_poolsAtExit;

// Makes a record with its initial values and stamps its kind, on which every later switch and cast
// depends.
template <typename T>
T* Fresh(int32_t kind) {
    auto* record = new T();
    record->m_type = kind;
    return record;
}

// Must stay paired with DeleteRecord: each pool deletes the very type created here, and tile
// blocks, which come from MM_CALLOC, go back through MM_FREE.
void* NewRecord(int32_t pool) {
    switch (pool) {
    case 0: return new CLayer();
    case LAYER_ELEMENT_BACKGROUND: return Fresh<CLayerBackgroundElement>(pool);
    case LAYER_ELEMENT_INSTANCE: return Fresh<CLayerInstanceElement>(pool);
    case LAYER_ELEMENT_OLDTILELIST: return Fresh<CLayerLegacyTileListElement>(pool);
    case LAYER_ELEMENT_SPRITE: return Fresh<CLayerSpriteElement>(pool);
    case LAYER_ELEMENT_TILEMAP: return Fresh<CLayerTilemapElement>(pool);
    case LAYER_ELEMENT_PARTICLESYSTEM: return Fresh<CLayerParticleSystemElement>(pool);
    case LAYER_ELEMENT_TILE: return Fresh<CLayerTileElement>(pool);
    case LAYER_ELEMENT_SEQUENCE: return Fresh<CLayerSequenceElement>(pool);
    default: return MM_CALLOC(sizeof(LegacyTileBlock));
    }
}

// The stacks hold plain void pointers, so the pool number is the only thing that tells which type
// to delete.
void DeleteRecord(int32_t pool, void* record) {
    switch (pool) {
    case 0: delete static_cast<CLayer*>(record); break;
    case LAYER_ELEMENT_BACKGROUND: delete static_cast<CLayerBackgroundElement*>(record); break;
    case LAYER_ELEMENT_INSTANCE: delete static_cast<CLayerInstanceElement*>(record); break;
    case LAYER_ELEMENT_OLDTILELIST: delete static_cast<CLayerLegacyTileListElement*>(record); break;
    case LAYER_ELEMENT_SPRITE: delete static_cast<CLayerSpriteElement*>(record); break;
    case LAYER_ELEMENT_TILEMAP: delete static_cast<CLayerTilemapElement*>(record); break;
    case LAYER_ELEMENT_PARTICLESYSTEM: delete static_cast<CLayerParticleSystemElement*>(record); break;
    case LAYER_ELEMENT_TILE: delete static_cast<CLayerTileElement*>(record); break;
    case LAYER_ELEMENT_SEQUENCE: delete static_cast<CLayerSequenceElement*>(record); break;
    default: MM_FREE(record); break;
    }
}

void Refill(int32_t pool, int32_t count) {
    Pool& p = s_pools[pool];
    for (int32_t i = 0; i < count; ++i) p.m_free.push_back(NewRecord(pool));
}

// Hands out the record returned last. An empty pool is refilled first: after InitPools the layer
// pool starts with 32 records, then grows by 32, 64, 128 and so on; without that set-up the steps
// are 1, 2, 4.
void* Take(int32_t pool) {
    Pool& p = s_pools[pool];
    if (p.m_free.empty()) {
        Refill(pool, p.m_growth);
        p.m_growth *= 2;
    }
    void* record = p.m_free.back();
    p.m_free.pop_back();
    return record;
}

template <typename T>
void ResetElement(CLayerElementBase* element) {
    // The assignment overwrites the kind too, so it is saved and put back. It also overwrites the
    // pointers without releasing what they hold, so owned data has to be freed before an element
    // gets here.
    const int32_t kind = element->m_type;
    *static_cast<T*>(element) = T();
    element->m_type = kind;
}

// Resets an element to its initial values and returns it to its pool.
void GiveBack(CLayerElementBase* element) {
    const int32_t kind = element->m_type;
    switch (kind) {
    case LAYER_ELEMENT_BACKGROUND: ResetElement<CLayerBackgroundElement>(element); break;
    case LAYER_ELEMENT_INSTANCE: ResetElement<CLayerInstanceElement>(element); break;
    case LAYER_ELEMENT_OLDTILELIST: ResetElement<CLayerLegacyTileListElement>(element); break;
    case LAYER_ELEMENT_SPRITE: ResetElement<CLayerSpriteElement>(element); break;
    case LAYER_ELEMENT_TILEMAP: ResetElement<CLayerTilemapElement>(element); break;
    case LAYER_ELEMENT_PARTICLESYSTEM: ResetElement<CLayerParticleSystemElement>(element); break;
    case LAYER_ELEMENT_TILE: ResetElement<CLayerTileElement>(element); break;
    case LAYER_ELEMENT_SEQUENCE: ResetElement<CLayerSequenceElement>(element); break;
    // An element of an unknown kind has no pool and is left as it is.
    default: return;
    }
    s_pools[kind].m_free.push_back(element);
}

// Clearing the block resets its links and its used count, which BuildElement counts up from 0 when
// the block is taken again.
void GiveBackBlock(LegacyTileBlock* block) {
    *block = LegacyTileBlock{};
    s_pools[9].m_free.push_back(block);
}

// An instance element not yet bound to an instance counts as active, so freshly loaded elements
// stand with the active ones.
bool IsDeactivatedInstanceElement(const CLayerElementBase* e) {
    if (e->m_type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(e)->m_pInstance;
    return instance && (instance->m_Instflags & INSTANCE_DEACTIVATED);
}

// Takes the element out of the list but leaves m_elementCount alone: callers that move an element
// within its layer need no change, and those that remove it lower the count themselves.
void UnlinkFromLayer(CLayer* layer, CLayerElementBase* element) {
    (element->m_pPrev ? element->m_pPrev->m_pNext : layer->m_pFirstElement) = element->m_pNext;
    (element->m_pNext ? element->m_pNext->m_pPrev : layer->m_pLastElement) = element->m_pPrev;
    element->m_pNext = element->m_pPrev = nullptr;
}

// A null before appends at the end. The count, the owner and the room's maps are left to the
// caller.
void InsertBefore(CLayer* layer, CLayerElementBase* before, CLayerElementBase* element) {
    if (!before) {
        element->m_pPrev = layer->m_pLastElement;
        element->m_pNext = nullptr;
        (layer->m_pLastElement ? layer->m_pLastElement->m_pNext : layer->m_pFirstElement) = element;
        layer->m_pLastElement = element;
        return;
    }
    element->m_pNext = before;
    element->m_pPrev = before->m_pPrev;
    (before->m_pPrev ? before->m_pPrev->m_pNext : layer->m_pFirstElement) = element;
    before->m_pPrev = element;
}

// Lowers the room's layer count, and InsertLayerBefore raises it, so moving a layer with the pair
// leaves the count as it was. The layer map is not touched.
void UnlinkLayer(CRoom* room, CLayer* layer) {
    (layer->m_pPrev ? layer->m_pPrev->m_pNext : room->m_pFirstLayer) = layer->m_pNext;
    (layer->m_pNext ? layer->m_pNext->m_pPrev : room->m_pLastLayer) = layer->m_pPrev;
    layer->m_pNext = layer->m_pPrev = nullptr;
    --room->m_layerCount;
}

void InsertLayerBefore(CRoom* room, CLayer* before, CLayer* layer) {
    if (!before) {
        layer->m_pPrev = room->m_pLastLayer;
        layer->m_pNext = nullptr;
        (room->m_pLastLayer ? room->m_pLastLayer->m_pNext : room->m_pFirstLayer) = layer;
        room->m_pLastLayer = layer;
    } else {
        layer->m_pNext = before;
        layer->m_pPrev = before->m_pPrev;
        (before->m_pPrev ? before->m_pPrev->m_pNext : room->m_pFirstLayer) = layer;
        before->m_pPrev = layer;
    }
    ++room->m_layerCount;
}

// Inserts by depth: after every layer of equal or lower depth.
void InsertLayerByDepth(CRoom* room, CLayer* layer) {
    // In a list of depths 0, 100, 200 a new layer of depth 100 stops at 200 and lands behind the
    // existing 100.
    CLayer* before = room->m_pFirstLayer;
    while (before && before->m_depth <= layer->m_depth) before = before->m_pNext;
    InsertLayerBefore(room, before, layer);
    room->m_layerMap.Insert(layer->m_id, layer);
}

// Releases what a layer owns, resets it and returns it to the pool.
void ReleaseLayer(CLayer* layer) {
    // Only names outside the game data were allocated. The elements must be gone already, since
    // Reset drops the list without giving them back.
    if (layer->m_pName && !GameData_Contains(layer->m_pName)) MM_FREE(const_cast<char*>(layer->m_pName));
    delete layer->m_pInitialEffectInfo;
    layer->Reset();
    s_pools[0].m_free.push_back(layer);
}

CLayer* TakeLayer(int32_t depth, bool dynamic, const char* name) {
    CLayer* layer = CLayerManager::GetNewLayer();
    // The new id lies above both the ids handed out and those read from files: with 5 and 12 it is
    // 13, and the next one is 14.
    layer->m_id = (LastLayerId > DataMaxLayerId ? LastLayerId : DataMaxLayerId) + 1;
    LastLayerId = layer->m_id;
    layer->m_depth = depth;
    layer->m_dynamic = dynamic ? 1 : 0;
    layer->m_pName = name ? VM_StrDup(name) : nullptr;
    return layer;
}

// Drops the element from the room's element map and cache.
void ForgetElement(CRoom* room, CLayerElementBase* element) {
    // The cache has to be cleared together with the map entry. GetElementFromID trusts it whenever
    // the id matches, and the record is about to be reused by its pool.
    room->m_elementMap.Remove(element->m_id);
    if (room->m_pCachedElement == element) room->m_pCachedElement = nullptr;
}

// An element's instance goes as the destroy command takes it: Destroy and
// Clean Up once, then marked for the sweep.
void Layer_DestroyInstance(CInstance* instance) { Instance_Destroy(instance, true, false); }

}  // namespace

// ---------------------------------------------------------------------------
// Pools

void CLayerManager::InitPools() {
    // Starting sizes in pool order: layers, element kinds 1 to 8, tile blocks.
    static const int32_t kSizes[10] = {32, 32, 256, 32, 64, 32, 32, 1024, 32, 32};
    for (int32_t i = 0; i < 10; ++i) {
        // Pools that are set up already are left alone, but the lines after the loop run on every
        // call, so the tile mask and the script instance are reset each time.
        if (s_poolsReady) continue;
        Refill(i, kSizes[i]);
        s_pools[i].m_growth = kSizes[i];
    }
    s_poolsReady = true;
    g_TileMask = 0x7FFFFFFFu;
    // The script instance of an earlier game is dropped with the pools' set-up.
    LayerScriptInstance = nullptr;
}

bool CLayerManager::PoolsReady() { return s_poolsReady; }

// Deletes the records lying free on the stacks. Those still linked in a room are not there and so
// are not reached. Growth and ready flag return to their starting state, so a later InitPools
// fills the pools anew.
void CLayerManager::FreePools() {
    for (int32_t i = 0; i < 10; ++i) {
        for (void* record : s_pools[i].m_free) DeleteRecord(i, record);
        s_pools[i].m_free.clear();
        s_pools[i].m_free.shrink_to_fit();
        s_pools[i].m_growth = 1;
    }
    s_poolsReady = false;
    // The queue's array goes too, and its count and capacity are reset so that the next queued
    // instance allocates afresh.
    MM_FREE(RelayerList.m_items);
    RelayerList = RelayerArray{};
}

// An index outside the ten pools gives 0.
int32_t CLayerManager::PoolFreeCount(int32_t pool) {
    return pool >= 0 && pool < 10 ? static_cast<int32_t>(s_pools[pool].m_free.size()) : 0;
}

CLayer* CLayerManager::GetNewLayer() { return static_cast<CLayer*>(Take(0)); }

CLayerElementBase* CLayerManager::GetNewElement(int32_t kind) {
    // Keeps callers to the element kinds: pool 0 holds layers, which must not be handed out as
    // elements.
    if (kind < 1 || kind > LAYER_ELEMENT_KIND_COUNT) return nullptr;
    return static_cast<CLayerElementBase*>(Take(kind));
}

CLayerTileElement* CLayerManager::GetNewTileElement() { return static_cast<CLayerTileElement*>(Take(LAYER_ELEMENT_TILE)); }
CLayerSpriteElement* CLayerManager::GetNewSpriteElement() {
    return static_cast<CLayerSpriteElement*>(Take(LAYER_ELEMENT_SPRITE));
}
CLayerSequenceElement* CLayerManager::GetNewSequenceElement() {
    return static_cast<CLayerSequenceElement*>(Take(LAYER_ELEMENT_SEQUENCE));
}
CLayerParticleSystemElement* CLayerManager::GetNewParticleSystemElement() {
    return static_cast<CLayerParticleSystemElement*>(Take(LAYER_ELEMENT_PARTICLESYSTEM));
}

// ---------------------------------------------------------------------------
// Lookups

CRoom* CLayerManager::GetTargetRoom() {
    // -1 means the running room. Another target gives its live room if that one is persistent,
    // else the room's data, so changes then go to the template. If neither exists the running room
    // is used.
    if (LayerTargetRoom == -1) return Run_Room;
    if (CRoom* live = Room_GetLive(LayerTargetRoom); live && live->m_persistent) return live;
    if (CRoom* room = Room_GetData(LayerTargetRoom)) return room;
    return Run_Room;
}

CLayer* CLayerManager::GetLayerFromID(CRoom* room, int32_t id) {
    return room ? static_cast<CLayer*>(room->m_layerMap.Find(id)) : nullptr;
}

// Compares without regard to case and returns the first match in depth order. Dynamic layers are
// made without a name and are passed over.
CLayer* CLayerManager::GetLayerFromName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext)
        if (layer->m_pName && strcasecmp(layer->m_pName, name) == 0) return layer;
    return nullptr;
}

CLayer* CLayerManager::GetLayerFromDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    if (!room) return nullptr;
    // The list ascends by depth, so the search ends at the first deeper layer: looking for 50
    // among 0, 100, 200 stops at 100.
    for (CLayer* layer = room->m_pFirstLayer; layer && layer->m_depth <= depth; layer = layer->m_pNext)
        if (layer->m_depth == depth && (!dynamicOnly || layer->m_dynamic)) return layer;
    return nullptr;
}

// Tries the element found last before the map, which makes repeated calls on one element cheap.
// outLayer is written only on success, so callers should preset it.
CLayerElementBase* CLayerManager::GetElementFromID(CRoom* room, int32_t id, CLayer** outLayer) {
    if (!room) return nullptr;
    CLayerElementBase* element = room->m_pCachedElement;
    if (!element || element->m_id != id) element = static_cast<CLayerElementBase*>(room->m_elementMap.Find(id));
    if (!element) return nullptr;
    room->m_pCachedElement = element;
    if (outLayer) *outLayer = element->m_pLayer;
    return element;
}

// -1 stands for no room, no element for the instance, or an element without a layer.
int32_t CLayerManager::GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    auto* element = static_cast<CLayerElementBase*>(room->m_instanceElementMap.Find(instanceId));
    return element && element->m_pLayer ? element->m_pLayer->m_id : -1;
}

// ---------------------------------------------------------------------------
// Layers

CLayer* CLayerManager::AddLayer(CRoom* room, int32_t depth, const char* name) {
    // Without a room the layer is still created and uses up an id, but it is linked nowhere.
    CLayer* layer = TakeLayer(depth, false, name);
    if (room) InsertLayerByDepth(room, layer);
    return layer;
}

// The dynamic mark lets the layer be merged by ChangeLayerDepth and removed once its last element
// is gone.
CLayer* CLayerManager::AddDynamicLayer(CRoom* room, int32_t depth) {
    CLayer* layer = TakeLayer(depth, true, nullptr);
    if (room) InsertLayerByDepth(room, layer);
    return layer;
}

void CLayerManager::RemoveLayer(CRoom* room, int32_t id) {
    CLayer* layer = GetLayerFromID(room, id);
    // Removing elements destroys their instances, whose events may ask for this same layer to be
    // removed. The m_deleting mark turns that inner call away, so the layer is released once.
    if (!layer || layer->m_deleting) return;
    layer->m_deleting = 1;
    while (layer->m_pFirstElement) RemoveElementFromLayer(room, layer, layer->m_pFirstElement, true);
    // The id is needed for the map and the effect list, so both are updated before ReleaseLayer
    // resets the layer.
    UnlinkLayer(room, layer);
    room->m_layerMap.Remove(layer->m_id);
    room->RemoveLayerWithEffect(layer->m_id);
    ReleaseLayer(layer);
}

// Empties the room without destroying instances: they are only detached from their layers. Because
// every layer goes, the maps are released as a whole at the end instead of entry by entry.
void CLayerManager::RemoveAllLayers(CRoom* room) {
    if (!room) return;
    while (CLayer* layer = room->m_pFirstLayer) {
        layer->m_deleting = 1;
        while (layer->m_pFirstElement) RemoveElementFromLayer(room, layer, layer->m_pFirstElement, false);
        UnlinkLayer(room, layer);
        ReleaseLayer(layer);
    }
    room->m_layerMap.Release();
    room->m_elementMap.Release();
    room->m_instanceElementMap.Release();
    room->m_pCachedElement = nullptr;
}

// Moves a layer to its new place by depth. With merge set, a dynamic layer that meets another
// dynamic layer at that depth hands over its elements and is released, so the caller's pointer may
// be dead after the call.
void CLayerManager::ChangeLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge) {
    if (!room || !layer || layer->m_depth == depth) return;
    // Taken before the depth is overwritten, because it decides in which direction to walk from
    // the layer's present place.
    const bool lower = depth < layer->m_depth;
    layer->m_depth = depth;
    merge = merge && layer->m_dynamic;
    CLayer* target = nullptr;
    CLayer* before = nullptr;  // insert before this (null: at the end)
    // Moving to a lower depth passes equal depths too, so the layer lands in front of them: with
    // 0, 100, 200, moving 200 to 100 puts it before the old 100.
    if (lower) {
        CLayer* walk = layer->m_pPrev;
        for (; walk; walk = walk->m_pPrev) {
            if (merge && walk->m_dynamic && walk->m_depth == depth) {
                target = walk;
                break;
            }
            if (walk->m_depth < depth) break;
        }
        if (!target) before = walk ? walk->m_pNext : room->m_pFirstLayer;
    } else {
        // Moving to a higher depth also passes equal depths, so here the layer lands behind them:
        // with 0, 100, 200, moving 0 to 100 puts it between 100 and 200.
        CLayer* walk = layer->m_pNext;
        for (; walk; walk = walk->m_pNext) {
            if (merge && walk->m_dynamic && walk->m_depth == depth) {
                target = walk;
                break;
            }
            if (walk->m_depth > depth) break;
        }
        if (!target) before = walk;
    }
    if (!target) {
        // The layer already stands in the right place. Inserting it before itself would tie its
        // links into a loop.
        if (before == layer) return;
        UnlinkLayer(room, layer);
        InsertLayerBefore(room, before, layer);
        return;
    }
    // Merge: the three runs of the moved layer join the target's runs.
    std::vector<CLayerElementBase*> runs[3];
    // Sorted into active instances (0), other elements (1) and deactivated instances (2). They are
    // collected before any is moved, because relinking overwrites the m_pNext this loop follows.
    for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        const int run = e->m_type != LAYER_ELEMENT_INSTANCE ? 1 : IsDeactivatedInstanceElement(e) ? 2 : 0;
        runs[run].push_back(e);
    }
    CLayerElementBase* firstActive = target->m_pFirstElement;
    CLayerElementBase* afterActive = target->m_pFirstElement;
    while (afterActive && afterActive->m_type == LAYER_ELEMENT_INSTANCE && !IsDeactivatedInstanceElement(afterActive))
        afterActive = afterActive->m_pNext;
    // Null when the target has no deactivated instance, in which case InsertBefore appends at the
    // end.
    CLayerElementBase* firstDeactivated = target->m_pFirstElement;
    while (firstDeactivated && !IsDeactivatedInstanceElement(firstDeactivated)) firstDeactivated = firstDeactivated->m_pNext;
    CLayerElementBase* places[3] = {firstActive, afterActive == target->m_pFirstElement ? firstActive : afterActive,
                                    firstDeactivated};
    // Each run goes in front of the target's own run and keeps its order: A2 T2 D2 merged into A1
    // T1 D1 gives A2 A1 T2 T1 D2 D1. Where the target lacks a run, two places coincide, and taking
    // the runs in this order still keeps them apart.
    for (int run = 0; run < 3; ++run) {
        for (CLayerElementBase* e : runs[run]) {
            e->m_pNext = e->m_pPrev = nullptr;
            e->m_pLayer = target;
            // The instances must follow to the target's id, since the id of the moved layer is
            // about to leave the map.
            if (e->m_type == LAYER_ELEMENT_INSTANCE)
                if (CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance) instance->m_nLayerID = target->m_id;
            InsertBefore(target, places[run], e);
        }
    }
    // The elements now belong to the target, so the old layer is emptied by hand before its
    // release. The element maps need no change: they point at the elements, which are the same
    // records as before.
    target->m_elementCount += layer->m_elementCount;
    layer->m_pFirstElement = layer->m_pLastElement = nullptr;
    layer->m_elementCount = 0;
    UnlinkLayer(room, layer);
    room->m_layerMap.Remove(layer->m_id);
    ReleaseLayer(layer);
}

// ---------------------------------------------------------------------------
// Elements

void CLayerManager::LinkElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atBack) {
    // Keeps the order of a layer: active instances first, then the other elements, then
    // deactivated instances. atBack is for the last sort.
    if (atBack) {
        InsertBefore(layer, nullptr, element);
    } else if (element->m_type == LAYER_ELEMENT_INSTANCE) {
        // A new instance goes to the very front, ahead of the earlier ones.
        InsertBefore(layer, layer->m_pFirstElement, element);
    } else {
        CLayerElementBase* walk = layer->m_pFirstElement;
        while (walk && walk->m_type == LAYER_ELEMENT_INSTANCE && !IsDeactivatedInstanceElement(walk)) walk = walk->m_pNext;
        InsertBefore(layer, walk, element);
    }
    element->m_pLayer = layer;
    ++layer->m_elementCount;
    // Without a room only the layer's list is kept up. With one, m_id and, for an instance
    // element, m_instanceID must already be set, because they are the map keys.
    if (!room) return;
    room->m_elementMap.Insert(element->m_id, element);
    if (element->m_type == LAYER_ELEMENT_INSTANCE)
        room->m_instanceElementMap.Insert(static_cast<CLayerInstanceElement*>(element)->m_instanceID, element);
}

// Only the list and the count change. The element stays in the room's maps, keeps its runtime data
// and is not returned to its pool.
void CLayerManager::UnlinkElement(CLayer* layer, CLayerElementBase* element) {
    if (!layer || !element) return;
    UnlinkFromLayer(layer, element);
    --layer->m_elementCount;
}

int32_t CLayerManager::AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool build) {
    if (!room || !layer || !element) return -1;
    // A fresh id is given on every call, before LinkElement uses it as a key. The caller gets it
    // back, or -1 when an argument is missing.
    element->m_id = NextElementId++;
    LinkElement(room, layer, element, false);
    if (build) BuildElement(room, layer, element);
    return element->m_id;
}

int32_t CLayerManager::AddElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool build,
                                         bool dynamicOnly) {
    if (!room || !element) return -1;
    CLayer* layer = GetLayerFromDepth(room, depth, dynamicOnly);
    if (!layer) {
        // A missing layer is created only for dynamic placement. Otherwise -1 is returned and the
        // element is still the caller's.
        if (!dynamicOnly) return -1;
        layer = AddDynamicLayer(room, depth);
    }
    return AddElement(room, layer, element, build);
}

void CLayerManager::RemoveElement(CRoom* room, int32_t id, bool removeEmptyDynamic, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElementBase* element = GetElementFromID(room, id, &layer);
    if (!element) return;
    RemoveElementFromLayer(room, layer, element, destroyInstance);
    // Tested after the removal, when the count is up to date.
    if (removeEmptyDynamic && layer && layer->m_dynamic && layer->m_elementCount == 0) RemoveLayer(room, layer->m_id);
}

void CLayerManager::RemoveElementFromLayer(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance) {
    if (!layer || !element) return;
    // Done first, while the element still has its id. From here on lookups by id no longer find
    // it.
    if (room) ForgetElement(room, element);
    // Runtime data goes before the owned data below, and this step needs the element's kind and
    // ids, which GiveBack resets.
    UnbuildElement(room, element);
    switch (element->m_type) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* e = static_cast<CLayerBackgroundElement*>(element);
        delete e->m_pBackground;
        e->m_pBackground = nullptr;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        // Unbuilding cleared the bound instance but not the id, so the map key is still at hand.
        if (room) room->m_instanceElementMap.Remove(e->m_instanceID);
        if (e->m_pInstance) {
            e->m_pInstance->m_Instflags &= ~INSTANCE_ON_LAYER;
            e->m_pInstance->m_nLayerID = -1;
        }
        if (destroyInstance && e->m_instanceID != -14)
            if (CInstance* instance = Instance_FindById(e->m_instanceID)) Layer_DestroyInstance(instance);
        break;
    }
    case LAYER_ELEMENT_OLDTILELIST: {
        auto* e = static_cast<CLayerLegacyTileListElement*>(element);
        // The record pointers and the records share this one block, so nothing else needs freeing.
        MM_FREE(e->m_pSource);
        e->m_pSource = nullptr;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* e = static_cast<CLayerTilemapElement*>(element);
        // A template's map points into the game data and must not be freed. A live map owns the
        // cells CopyCells made.
        if (e->m_pTiles && !GameData_Contains(e->m_pTiles)) MM_FREE(e->m_pTiles);
        e->m_pTiles = nullptr;
        break;
    }
    default: break;
    }
    // The element has to leave the list before GiveBack clears its links, or its neighbours would
    // keep pointing at a pooled record.
    UnlinkFromLayer(layer, element);
    --layer->m_elementCount;
    GiveBack(element);
}

// Creates what an element needs in a running room. The flag makes repeated calls harmless, and
// UnbuildElement clears it so that the element can be built again.
void CLayerManager::BuildElement(CRoom* room, CLayer* layer, CLayerElementBase* element) {
    if (!room || !layer || !element || element->m_bRuntimeDataInitialised) return;
    switch (element->m_type) {
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        CInstance* instance = e->m_instanceID >= 0 ? Instance_FindById(e->m_instanceID) : nullptr;
        // The flag stays clear, so a later call can still bind the element. BuildRoomElements
        // removes instance elements that stay unbound.
        if (!instance) return;
        if ((instance->m_Instflags & INSTANCE_ON_LAYER) && instance->m_nLayerID != -1) {
            // Bound elsewhere in this room: that element goes.
            for (CLayer* other = room->m_pFirstLayer; other; other = other->m_pNext) {
                if (other->m_id != instance->m_nLayerID) continue;
                for (CLayerElementBase* o = other->m_pFirstElement; o; o = o->m_pNext) {
                    if (o == element || o->m_type != LAYER_ELEMENT_INSTANCE ||
                        static_cast<CLayerInstanceElement*>(o)->m_pInstance != instance)
                        continue;
                    ForgetElement(room, o);
                    UnlinkFromLayer(other, o);
                    --other->m_elementCount;
                    GiveBack(o);
                    // The search must end here, because o has just been reset and its m_pNext no
                    // longer leads on.
                    break;
                }
                break;
            }
        }
        // The binding has two sides: the element points at the instance, and the instance carries
        // the layer id and the flag. UnbuildElement undoes both.
        e->m_pInstance = instance;
        instance->m_nLayerID = layer->m_id;
        instance->m_Instflags |= INSTANCE_ON_LAYER;
        element->m_bRuntimeDataInitialised = 1;
        return;
    }
    case LAYER_ELEMENT_OLDTILELIST: {
        auto* e = static_cast<CLayerLegacyTileListElement*>(element);
        const int32_t n = e->m_pSource ? e->m_pSource->count : 0;
        e->m_tileCount = n;
        for (int32_t i = 0; i < n; ++i) {
            // Tiles are kept in blocks of 32 from pool 9, and a new one is appended at every 32nd
            // tile: 70 tiles take three blocks holding 32, 32 and 6.
            if (i % 32 == 0) {
                auto* block = static_cast<LegacyTileBlock*>(Take(9));
                block->m_pPrev = e->m_pLastBlock;
                (e->m_pLastBlock ? e->m_pLastBlock->m_pNext : e->m_pFirstBlock) = block;
                e->m_pLastBlock = block;
                ++e->m_blockCount;
            }
            const uint8_t* r = e->m_pSource->records[i];
            LegacyTile& t = e->m_pLastBlock->tiles[i % 32];
            int32_t v[9];
            // The fields are copied out with memcpy because r is a plain byte pointer with no
            // promise of alignment. Nine 4-byte numbers fill bytes 0 to 35, the two scales follow
            // at 36 and the colour at 44.
            std::memcpy(v, r, sizeof(v));
            float scale[2];
            std::memcpy(scale, r + 36, sizeof(scale));
            uint32_t colour;
            std::memcpy(&colour, r + 44, 4);
            // The colour splits as for other elements: the low 24 bits are the blend, the top byte
            // divided by 255 the alpha. The final 1 makes the tile visible.
            t = LegacyTile{static_cast<float>(v[0]), static_cast<float>(v[1]), v[2], v[3], v[4], v[5], v[6],
                           static_cast<float>(v[7]), v[8], scale[0], scale[1], static_cast<int32_t>(colour & 0xFFFFFF),
                           static_cast<float>(colour >> 24) / 255.0f, 1};
            // used ends as the number of filled entries, which matters for the last block, as it
            // may be partly empty.
            ++e->m_pLastBlock->used;
        }
        element->m_bRuntimeDataInitialised = 1;
        return;
    }
    case LAYER_ELEMENT_PARTICLESYSTEM: {
        // A room's element placing a system asset makes its system once.
        auto* e = static_cast<CLayerParticleSystemElement*>(element);
        if (e->m_psIndex != -1 && e->m_systemID == -1)
            ParticleSystem_Create(e->m_psIndex, layer ? layer->m_id : -1, false, e);
        element->m_bRuntimeDataInitialised = 1;
        return;
    }
    // The callee sets the flag itself and leaves it clear when no instance can be made, so the
    // element may be tried again later.
    case LAYER_ELEMENT_SEQUENCE: CreateSequenceInstance(room, static_cast<CLayerSequenceElement*>(element)); return;
    // These kinds have nothing to create, so they are only marked as built.
    case LAYER_ELEMENT_BACKGROUND:
    case LAYER_ELEMENT_SPRITE:
    case LAYER_ELEMENT_TILEMAP:
    case LAYER_ELEMENT_TILE: element->m_bRuntimeDataInitialised = 1; return;
    default: return;
    }
}

void CLayerManager::CreateSequenceInstance(CRoom* room, CLayerSequenceElement* element) {
    CSequenceInstance* instance = SequenceManager::NewInstance();
    if (!instance) {
        Console_Output("Couldn't create new sequence instance for layer element\n");
        return;
    }
    instance->m_sequenceIndex = element->m_sequenceIndex;
    instance->m_headPosition = element->m_headPosition;
    // An unknown sequence index still yields an instance, only without a sequence attached and
    // without the element's speed scale.
    if (CSequence* sequence = SequenceManager::GetSequence(element->m_sequenceIndex)) {
        SequenceManager::AttachSequence(instance, sequence);
        instance->m_speedScale = element->m_speedScale;
    }
    room->AddSequenceElement(element->m_id);
    // The element is tied to its instance before the create event, so code run by that event can
    // already reach the instance through the element.
    element->m_instanceIndex = instance->m_id;
    SequenceManager::CallInstanceEvent(instance, SEQUENCE_EVENT_CREATE, 0);
    element->m_bRuntimeDataInitialised = 1;
}

// Takes back what BuildElement made but leaves the element in its layer. An element that was never
// built is passed over. A particle system element keeps its m_systemID, so building it again makes
// no second system.
void CLayerManager::UnbuildElement(CRoom* room, CLayerElementBase* element) {
    if (!element || !element->m_bRuntimeDataInitialised) return;
    switch (element->m_type) {
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = static_cast<CLayerSequenceElement*>(element);
        if (room) room->RemoveSequenceElement(e->m_id);
        if (CSequenceInstance* instance = SequenceManager::GetInstance(e->m_instanceIndex)) {
            // The clean-up event needs a live instance, so it runs before the instance is freed.
            SequenceManager::CallInstanceEvent(instance, SEQUENCE_EVENT_CLEANUP, 0);
            SequenceManager::FreeInstance(instance);
        }
        e->m_instanceIndex = -1;
        break;
    }
    case LAYER_ELEMENT_OLDTILELIST: {
        auto* e = static_cast<CLayerLegacyTileListElement*>(element);
        while (LegacyTileBlock* block = e->m_pFirstBlock) {
            // The next block is read first, because GiveBackBlock clears the link.
            e->m_pFirstBlock = block->m_pNext;
            GiveBackBlock(block);
        }
        e->m_pLastBlock = nullptr;
        e->m_blockCount = 0;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        // The instance is looked up by id, not through the stored pointer, so one that no longer
        // exists is not touched.
        if (CInstance* instance = Instance_FindById(e->m_instanceID)) {
            instance->m_Instflags &= ~INSTANCE_ON_LAYER;
            instance->m_nLayerID = -1;
        }
        e->m_pInstance = nullptr;
        break;
    }
    default: break;
    }
    element->m_bRuntimeDataInitialised = 0;
}

// Prepares a room's layers in an order that matters: build the elements, place instances that no
// element claimed, drop elements without an instance, then move deactivated instances to the back.
void CLayerManager::BuildRoomElements(CRoom* room) {
    if (!room) return;
    for (CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext)
        for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) BuildElement(room, layer, e);
    // Instances bound in the first step carry the flag and are skipped. The others go to their
    // recorded layer or to a dynamic one at their depth.
    for (CInstance* instance = room->m_active.m_pFirst; instance; instance = instance->m_pNext)
        if (!(instance->m_Instflags & INSTANCE_ON_LAYER)) AddInstanceByDepth(room, instance);
    for (CInstance* instance = room->m_deactivated.m_pFirst; instance; instance = instance->m_pNext)
        if (!(instance->m_Instflags & INSTANCE_ON_LAYER)) AddInstanceByDepth(room, instance);
    // Runs after the instances are placed, since placing may still bind a waiting element. The
    // next layer and the next element are read beforehand because the current one may be released.
    for (CLayer* layer = room->m_pFirstLayer; layer;) {
        CLayer* next = layer->m_pNext;
        for (CLayerElementBase* e = layer->m_pFirstElement; e;) {
            CLayerElementBase* after = e->m_pNext;
            if (e->m_type == LAYER_ELEMENT_INSTANCE && !static_cast<CLayerInstanceElement*>(e)->m_pInstance)
                RemoveElementFromLayer(room, layer, e, false);
            e = after;
        }
        if (layer->m_dynamic && layer->m_elementCount == 0) RemoveLayer(room, layer->m_id);
        layer = next;
    }
    for (CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext) {
        // The count is fixed before the walk, which goes from back to front, so it takes at most
        // one step per element. The previous element is read before a move rewrites the links.
        const int32_t n = layer->m_elementCount;
        CLayerElementBase* e = layer->m_pLastElement;
        for (int32_t i = 0; i < n && e; ++i) {
            CLayerElementBase* prev = e->m_pPrev;
            // An element that is already last needs no move. For D1 T D2 the walk leaves D2 and T
            // and moves D1, giving T D2 D1.
            if (IsDeactivatedInstanceElement(e) && e != layer->m_pLastElement) {
                UnlinkFromLayer(layer, e);
                InsertBefore(layer, nullptr, e);
            }
            e = prev;
        }
    }
}

// The elements lose their runtime data but stay linked, so BuildRoomElements can build them again.
void CLayerManager::UnbuildRoomElements(CRoom* room) {
    if (!room) return;
    for (CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext)
        for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) UnbuildElement(room, e);
    // The layer scripts' instance goes with the room.
    if (CInstance* instance = LayerScriptInstance) {
        // The global is cleared before the root is released, so the next script noted makes a new
        // instance.
        LayerScriptInstance = nullptr;
        GC_ReleaseRoot(instance);
    }
}

// ---------------------------------------------------------------------------
// Instances

void CLayerManager::AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    // An instance already on a layer is left where it is. To move it, it has to be removed first,
    // as RelayerInstance does.
    if (!room || !layer || !instance || (instance->m_Instflags & INSTANCE_ON_LAYER)) return;
    // A room from the file may already hold an element for this id that waits for its instance. It
    // is reused, and only an element that is already bound is refused.
    auto* element = static_cast<CLayerInstanceElement*>(room->m_instanceElementMap.Find(instance->i_id));
    if (element && element->m_pInstance) {
        Console_Output("Attempting to add instance %d multiple times to a layer\n", instance->i_id);
        return;
    }
    const bool reused = element != nullptr;
    if (!element) {
        element = static_cast<CLayerInstanceElement*>(Take(LAYER_ELEMENT_INSTANCE));
        element->m_id = NextElementId++;
        element->m_instanceID = instance->i_id;
    }
    element->m_pInstance = instance;
    instance->m_nLayerID = layer->m_id;
    instance->m_Instflags |= INSTANCE_ON_LAYER;
    // The instance takes over the layer's depth, whatever it was before.
    instance->i_depth = static_cast<float>(layer->m_depth);
    element->m_bRuntimeDataInitialised = 1;
    // A reused element is in the list and maps already, and linking it again would corrupt the
    // list. It is only moved to the back if its instance is deactivated.
    if (!reused)
        LinkElement(room, layer, element, (instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) != 0);
    else if (instance->m_Instflags & INSTANCE_DEACTIVATED)
        RepositionInstanceElement(room, instance);
}

void CLayerManager::AddInstanceByDepth(CRoom* room, CInstance* instance) {
    if (!room || !instance || (instance->m_Instflags & INSTANCE_ON_LAYER)) return;
    // A recorded layer wins over the depth. If that layer no longer exists, the depth decides.
    if (instance->m_nLayerID != -1)
        if (CLayer* layer = GetLayerFromID(room, instance->m_nLayerID)) {
            AddInstanceToLayer(room, layer, instance);
            return;
        }
    const int32_t depth = Real_TruncateToInt32(instance->i_depth);
    // Only dynamic layers are considered: an instance placed by depth does not join an ordinary
    // layer that happens to share it.
    CLayer* layer = GetLayerFromDepth(room, depth, true);
    if (!layer) layer = AddDynamicLayer(room, depth);
    AddInstanceToLayer(room, layer, instance);
}

// If the recorded layer cannot be found, the instance's own marks are still cleared, so it can be
// placed again.
void CLayerManager::RemoveInstance(CRoom* room, CInstance* instance) {
    if (!instance) return;
    CLayer* layer = (instance->m_Instflags & INSTANCE_ON_LAYER) ? GetLayerFromID(room, instance->m_nLayerID) : nullptr;
    if (layer) {
        RemoveInstanceFromLayer(room, layer, instance);
        return;
    }
    instance->m_Instflags &= ~INSTANCE_ON_LAYER;
    instance->m_nLayerID = -1;
}

void CLayerManager::RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !(instance->m_Instflags & INSTANCE_ON_LAYER)) return;
    auto* element = static_cast<CLayerElementBase*>(room->m_instanceElementMap.Find(instance->i_id));
    if (!element || !element->m_pLayer) return;
    // The element's own layer is what counts. On a mismatch nothing is changed, because unlinking
    // through the wrong layer would damage both lists.
    if (element->m_pLayer != layer) {
        Console_Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->i_id, layer->m_id);
        return;
    }
    // This may release a dynamic layer that became empty, so layer is not used after it.
    RemoveInstanceIdFromLayer(room, layer, instance->i_id);
    instance->m_Instflags &= ~INSTANCE_ON_LAYER;
    instance->m_nLayerID = -1;
}

// Works from the id alone, so it needs no live instance and does not touch one. Clearing the
// instance's flag and layer id is left to RemoveInstanceFromLayer.
void CLayerManager::RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (!room || !layer || instanceId == -1) return;
    auto* element = static_cast<CLayerElementBase*>(room->m_instanceElementMap.Find(instanceId));
    if (!element || !element->m_pLayer) return;
    if (element->m_pLayer != layer) {
        Console_Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId, layer->m_id);
        return;
    }
    // The element map is cleared through the element's id, so this has to precede GiveBack.
    ForgetElement(room, element);
    room->m_instanceElementMap.Remove(instanceId);
    UnlinkFromLayer(layer, element);
    --layer->m_elementCount;
    GiveBack(element);
    if (layer->m_dynamic && layer->m_elementCount == 0) RemoveLayer(room, layer->m_id);
}

// Call after an instance was activated or deactivated: an active one goes to the front of its
// layer, a deactivated one to the back. The element stays in the same layer, so the count and maps
// do not change.
void CLayerManager::RepositionInstanceElement(CRoom* room, CInstance* instance) {
    if (!room || !instance || !(instance->m_Instflags & INSTANCE_ON_LAYER)) return;
    CLayer* layer = GetLayerFromID(room, instance->m_nLayerID);
    auto* element = static_cast<CLayerElementBase*>(room->m_instanceElementMap.Find(instance->i_id));
    if (!layer || !element || !element->m_pLayer) return;
    CLayer* owner = element->m_pLayer;
    UnlinkFromLayer(owner, element);
    InsertBefore(owner, (instance->m_Instflags & INSTANCE_DEACTIVATED) ? nullptr : owner->m_pFirstElement, element);
}

// Brings the layer into line after an instance's depth changed. A small change moves the layer
// itself, a larger one moves the instance to another layer.
void CLayerManager::RelayerInstance(CRoom* room, CInstance* instance) {
    if (!room || !instance || !(instance->m_Instflags & INSTANCE_ON_LAYER)) return;
    CLayer* layer = GetLayerFromID(room, instance->m_nLayerID);
    if (!layer) return;
    const int32_t depth = Real_TruncateToInt32(instance->i_depth);
    if (layer->m_depth == depth) return;
    const float gap = instance->i_depth - static_cast<float>(layer->m_depth);
    // A dynamic layer that holds just this instance moves with it while the change is under 20:
    // from 100 to 110.5 the layer goes to 110, or merges with a dynamic layer there. At 130 the
    // gap is 30, so the instance is taken off and placed by depth.
    if ((gap < 0.0f ? -gap : gap) < 20.0f && layer->m_dynamic && layer->m_elementCount == 1) {
        if (room->m_instanceElementMap.Find(instance->i_id) == layer->m_pFirstElement)
            ChangeLayerDepth(room, layer, depth, true);
        return;
    }
    RemoveInstanceFromLayer(room, layer, instance);
    // With a recorded layer id AddInstanceByDepth would go by that layer instead of the new depth.
    instance->m_nLayerID = -1;
    AddInstanceByDepth(room, instance);
}

void CLayerManager::SetDataMaxLayerId(int32_t id) {
    // Only ever raised, so loading a room with lower ids cannot bring used ids back.
    if (id > DataMaxLayerId) DataMaxLayerId = id;
}

void Layer_EnsureScriptInstance() {
    // Made once and then shared. Without data for the internal object there is nothing to create
    // it from, and the pointer stays null.
    if (LayerScriptInstance || !Object_Data(InternalObjectIndex)) return;
    // Layer scripts see id 0 as their self's id.
    LayerScriptInstance = new CInstance(0, InternalObjectIndex, false, 0.0f, 0.0f);
    // The collector would not otherwise know that this global holds the instance.
    // UnbuildRoomElements releases the root.
    GC_AddRoot(LayerScriptInstance);
}

// Makes the shared instance only when a script value can run: a method object, or a number or
// reference of at least 0. A value of -1 creates nothing.
void Layer_NoteScript(const RValue& script) {
    const uint32_t kind = KindOf(script);
    bool runs = false;
    if (kind == KIND_OBJECT) {
        runs = script.pObj && ObjectBase_GetObjectKind(script.pObj) == OBJECT_KIND_METHOD;
    } else if (KindIsNumeric(kind) || kind == KIND_REF) {
        runs = RValue_ToReal(&script) >= 0.0;
    }
    if (runs) Layer_EnsureScriptInstance();
}

void Layer_QueueRelayer(CInstance* instance, bool unique) {
    // The duplicate check walks the whole queue, so a caller that knows the instance is new can
    // leave it out.
    if (unique)
        for (int32_t i = 0; i < RelayerList.m_count; ++i)
            if (RelayerList.m_items[i] == instance) return;
    if (RelayerList.m_count == RelayerList.m_capacity) {
        // Capacity goes 32, 64, 128 and so on, which keeps reallocations rare.
        RelayerList.m_capacity = RelayerList.m_capacity ? RelayerList.m_capacity * 2 : 32;
        RelayerList.m_items = static_cast<CInstance**>(
            MM_REALLOC(RelayerList.m_items, sizeof(CInstance*) * static_cast<size_t>(RelayerList.m_capacity)));
    }
    RelayerList.m_items[RelayerList.m_count++] = instance;
}

// Closes the gaps in place, keeping the order and dropping every occurrence: removing A from A, B,
// A, C leaves B, C. The queue holds bare pointers, so an instance has to be taken out before it is
// deleted.
void Layer_ForgetRelayer(CInstance* instance) {
    int32_t kept = 0;
    for (int32_t i = 0; i < RelayerList.m_count; ++i)
        if (RelayerList.m_items[i] != instance) RelayerList.m_items[kept++] = RelayerList.m_items[i];
    RelayerList.m_count = kept;
}

bool Layer_IsDynamic(const CLayer* layer) { return layer && layer->m_dynamic; }
