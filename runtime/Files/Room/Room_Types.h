// CRoom: a room template read from the game data file, or the live room
// built from one when the room starts. The live room owns every instance
// (its active and deactivated lists) and its layers. This is the layout the
// other areas read; the bodies are in Room_Class*.cpp, and the room's own
// list operations in Room_Class.h.
#pragma once
#include "Instance/Instance_ListOrder.h"
#include "Layer/Layer_Types.h"

#include <cstdint>

class CCode;
class CInstance;
class CPhysicsWorld;
class SaveIn;
class SaveOut;

struct RoomInstanceList {
    CInstance* m_pFirst = nullptr;
    CInstance* m_pLast = nullptr;
    int32_t m_count = 0;
    // The instances in list order for the per-frame walks; every change of
    // the links goes through RoomInstanceList_* (Room_Class.h), which keep it.
    ListOrder<CInstance> m_order;
};

struct CRoomView {
    bool visible = false;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 640.0f, viewHeight = 480.0f;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    float angle = 0.0f;
    int32_t borderH = 32, borderV = 32;
    int32_t speedH = -1, speedV = -1;
    int32_t objectFollowed = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

// A growable int32 list.
struct RoomIdList {
    int32_t* m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

class CRoom {
public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    void Clear();
    // Makes this room a template from a ROOM record in the loaded image.
    // False (with the damage reported) when the record does not fit.
    bool LoadFromRecord(uint8_t* record, void* codeContext);
    // Makes this the live room (or a copy) of the template.
    void BuildFrom(CRoom* source, bool clearFirst, bool createInstances);
    CInstance* CreateInstance(int32_t objectIndex, float x, float y);
    CInstance* CreateInstanceAtDepth(int32_t depth, int32_t objectIndex, float x, float y);
    CInstance* CreateInstanceOnLayer(CLayer* layer, int32_t objectIndex, float x, float y);
    // Appends an instance made elsewhere to the active list and enters it
    // into the instance-id table.
    void AddExistingInstance(CInstance* instance);
    // Takes the instance out of whichever list holds it, without deleting it.
    void UnlinkInstance(CInstance* instance);
    void CreateRuntimeRecord();
    // A new instance record (the object at x, y truncated, scale and speed 1,
    // white, no creation code) after copies of the others; answers its id,
    // taken from the instance-id counter.
    int32_t AddRecordInstance(int32_t objectIndex, float x, float y);
    // Drops every instance record (records in the data image stay there).
    void FreeRecordInstances();
    // Replaces this room's instance records with copies of the source's.
    void CopyRecordInstances(const CRoom* source);

    // Saved games: the room's settings, views, layers and instances.
    void SaveState(SaveOut& out);
    static void SaveView(const CRoomView* view, SaveOut& out);
    static void LoadView(CRoomView* view, SaveIn& in);
    void SaveLayer(const CLayer* layer, SaveOut& out);
    static void SaveBackgroundElement(const CLayerBackgroundData* background, SaveOut& out);
    // Reads a saved room into this cleared room; false, changing nothing,
    // for a damaged record.
    bool LoadState(SaveIn& in, bool isCurrent);

    // Bookkeeping.
    // Sweeps the instances marked destroyed.
    void RemoveDeadInstances(bool finishAllPending = false);
    // The same sweep, skipped when no instance was marked destroyed through
    // the runtime's destroy paths since this room's last sweep (the sweeps
    // between the phases of a step).
    void RemoveDeadInstancesIfMarked();
    void ApplyActivationChanges();
    void DeleteInstance(CInstance* instance, bool dropRoot = true, bool takeOffLayer = true, bool checkMembership = false);
    void TakeOutInstance(CInstance* instance, bool takeOffLayer);
    void DeleteActiveInstances();
    // Deletes the active managed instances at once (their persistent flag
    // cleared first), keeping the others: a rollback load without its id list.
    void RemoveManagedInstances();
    void DeleteDeactivatedInstances();
    void CleanUpPersistent();
    void StepLayers();
    void AddSequenceElement(int32_t id);
    void RemoveSequenceElement(int32_t id);
    void AddLayerWithEffect(int32_t id);
    void RemoveLayerWithEffect(int32_t id);
    void ClearLayersWithEffect();

    // Instance record i (48 bytes in the image or this room's copy).
    uint8_t* InstanceRecord(int32_t i) const { return m_ppInstanceRecords[i]; }
    int32_t InstanceRecordCount() const { return m_instanceRecordCount; }

    char* m_pCaption = nullptr;
    int32_t m_speed = 30;
    int32_t m_width = 640;
    int32_t m_height = 480;
    bool m_persistent = false;
    uint32_t m_colour = 0xC0C0C0;
    bool m_showColour = true;
    bool m_enableViews = false;
    bool m_clearScreen = false;
    bool m_clearDisplayBuffer = false;
    CRoomView* m_Views[8] = {};
    char* m_pCreationCodeName = nullptr;
    CCode* m_pCreationCode = nullptr;
    bool m_physicsWorld = false;
    int32_t m_physicsGravityX = 0;
    int32_t m_physicsGravityY = 0;
    float m_physicsPixToMeters = 0.1f;
    RoomInstanceList m_active;
    RoomInstanceList m_deactivated;
    RoomIdList m_createdIds;
    uint8_t* m_pRecord = nullptr;
    void* m_pCodeContext = nullptr;
    CPhysicsWorld* m_pPhysicsWorld = nullptr;
    // Set when the room made its physics world (and deletes it).
    bool m_ownsPhysicsWorld = false;
    // A count, then that many pointers to instance records.
    int32_t m_instanceRecordCount = 0;
    uint8_t** m_ppInstanceRecords = nullptr;
    bool m_ownsInstanceRecords = false;
    char* m_pName = nullptr;
    bool m_createdAtRuntime = false;
    // Layers in ascending depth.
    CLayer* m_pFirstLayer = nullptr;
    CLayer* m_pLastLayer = nullptr;
    int32_t m_layerCount = 0;
    IdMap m_layerMap;
    IdMap m_elementMap;
    CLayerElementBase* m_pCachedElement = nullptr;
    IdMap m_instanceElementMap;
    RoomIdList m_playingSequences;
    RoomIdList m_effectLayers;
    // Instances marked destroyed and not swept; destroy-pending managed ones.
    int32_t m_destroyedCount = 0;
    // g_InstanceDestroyMarks when this room's sweep last walked its lists
    // (never: ~0, so a new room sweeps once).
    uint64_t m_sweptDestroyMarks = ~0ull;
    int32_t m_pendingCount = 0;
    // The synthetic record of a room made at run time.
    uint8_t* m_pRuntimeRecord = nullptr;
};

// The current room, null when none.
extern CRoom* Run_Room;
// The room-change request: -1 none, 0 or more a room index, -200 restart,
// -300 load the pending saved game, -100 and -400 end the game.
extern int32_t NewRoom;
