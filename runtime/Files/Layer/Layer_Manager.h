// The layer manager: the routines that create, find, move and remove the
// layers and elements of one room, put instances on layers, build and
// unbuild the run-time part of elements, and read layers from room data.
#pragma once
#include <cstdint>

class CInstance;
class CLayer;
class CLayerElementBase;
class CLayerInstanceElement;
class CLayerParticleSystemElement;
class CLayerSequenceElement;
class CLayerSpriteElement;
class CLayerTileElement;
class CRoom;
class SaveIn;
struct CLayerBackgroundData;
struct RValue;

class CLayerManager {
public:
    // Pools.
    static void InitPools();
    static bool PoolsReady();
    static CLayer* GetNewLayer();
    static CLayerElementBase* GetNewElement(int32_t kind);
    static CLayerTileElement* GetNewTileElement();
    static CLayerSpriteElement* GetNewSpriteElement();
    static CLayerSequenceElement* GetNewSequenceElement();
    static CLayerParticleSystemElement* GetNewParticleSystemElement();
    // Frees every pooled record (program exit).
    static void FreePools();
    // The number of free records in a pool: 0 layers, 1..8 element kinds.
    static int32_t PoolFreeCount(int32_t pool);

    // Room selection and lookups.
    static CRoom* GetTargetRoom();
    static CLayer* GetLayerFromID(CRoom* room, int32_t id);
    static CLayer* GetLayerFromName(CRoom* room, const char* name);
    static CLayer* GetLayerFromDepth(CRoom* room, int32_t depth, bool dynamicOnly);
    static CLayerElementBase* GetElementFromID(CRoom* room, int32_t id, CLayer** outLayer = nullptr);
    static int32_t GetInstanceLayerId(CRoom* room, int32_t instanceId);

    // Layers.
    static CLayer* AddLayer(CRoom* room, int32_t depth, const char* name);
    static CLayer* AddDynamicLayer(CRoom* room, int32_t depth);
    static void RemoveLayer(CRoom* room, int32_t id);
    static void RemoveAllLayers(CRoom* room);
    static void ChangeLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);

    // Elements.
    static void LinkElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atBack);
    // Takes the element out of its layer's list (the count drops by one);
    // its map entries and its layer pointer stay.
    static void UnlinkElement(CLayer* layer, CLayerElementBase* element);
    static int32_t AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool build);
    static int32_t AddElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool build, bool dynamicOnly);
    static void RemoveElement(CRoom* room, int32_t id, bool removeEmptyDynamic, bool destroyInstance);
    static void RemoveElementFromLayer(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance);
    static void BuildElement(CRoom* room, CLayer* layer, CLayerElementBase* element);
    static void UnbuildElement(CRoom* room, CLayerElementBase* element);
    // Makes the element's sequence instance, enters the element into the
    // room's playing sequences and sends the instance its create event.
    static void CreateSequenceInstance(CRoom* room, CLayerSequenceElement* element);
    static void BuildRoomElements(CRoom* room);
    static void UnbuildRoomElements(CRoom* room);

    // Instances.
    static void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
    static void AddInstanceByDepth(CRoom* room, CInstance* instance);
    static void RemoveInstance(CRoom* room, CInstance* instance);
    static void RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
    static void RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instanceId);
    static void RepositionInstanceElement(CRoom* room, CInstance* instance);
    static void RelayerInstance(CRoom* room, CInstance* instance);

    // Room data.
    static void LoadRoomLayers(CRoom* room, const uint8_t* list);
    static void BuildRoomLayers(CRoom* room, CRoom* source);
    static void SetDataMaxLayerId(int32_t id);

    // Saved games: one saved layer record read into the room (its elements
    // built when asked); false, adding nothing, for a damaged record.
    static bool ReadSavedLayer(CRoom* room, SaveIn& in, bool build);
    static void ReadSavedBackground(CLayerBackgroundData* background, SaveIn& in);
};

// Decodes run-length encoded tilemap cells from `encoded` (at most `limit`
// bytes) into `cells` (`count` entries). Never writes past the cells nor
// reads past the limit. Answers the number of cells the runs produced.
int64_t Layer_DecodeTilemapCells(const uint8_t* encoded, uint32_t limit, uint32_t* cells, int64_t count);
// Makes the instance layer scripts run on, once a layer holds a script
// that can run.
void Layer_EnsureScriptInstance();
// The same for a begin or end script just stored: a script index of 0 or
// more, or a method.
void Layer_NoteScript(const RValue& script);
// Queues an instance whose depth changed; `unique` skips one already queued.
void Layer_QueueRelayer(CInstance* instance, bool unique);
// Removes an instance from the queue (a deleted instance).
void Layer_ForgetRelayer(CInstance* instance);
// True for a layer the room made for instances placed by depth.
bool Layer_IsDynamic(const CLayer* layer);
// The frame count a layer step wraps a background's image by: 0 for a
// missing sprite, the frames of a skeleton sprite's first animation (1
// without skeleton data), else the sprite's frame count.
int32_t Layer_GetSpriteFrameCount(int32_t spriteIndex);
