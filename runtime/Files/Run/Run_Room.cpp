// Room end and room start, the room switch between frames, and the
// persistent instances carried from one room to the next.
#include "Run/Run_Room.h"

#include "Particle/Particle_Main.h"
#include "Camera/Camera_Manager.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Base/Debug_AssetUse.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Object.h"
#include "IO/IO_Platform.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layout.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Run/Run_RoomInternal.h"
#include "Debug/Debug_Link.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Main.h"
#include "Instance/Instance_Collision.h"
#include "Run/Run_Draw.h"
#include "Run/Run_SaveLoad.h"
#include "Shader/EffectsManager.h"
#include "Run/Run_Step.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"

#include <unordered_map>
#include <vector>

namespace RF = FormLayout::Room;

namespace {

// The instances set aside at room end and their layer names (owned texts).
std::vector<CInstance*> s_persistent;
std::vector<char*> s_layerNames;

void FreeLayerNames() {
    for (char*& name : s_layerNames) MemoryManager::Free(name);
    s_layerNames.clear();
}

// Housekeeping, then the sweep of destroyed instances.
void Sweep(bool finishAll) {
    UpdateActiveLists();
    if (Run_Room) Run_Room->RemoveDeadInstances(finishAll);
}

// A room request made by the events of a room start waits until the start
// is done, so that the start's later events are not dropped as during a
// room change; a request to end the game is not held.
int32_t s_heldRequest = -1;
void HoldRequest() {
    if (NewRoom == -1 || NewRoom == -100 || NewRoom == -400) return;
    s_heldRequest = NewRoom;
    NewRoom = -1;
}
void ReleaseRequest() {
    if (NewRoom == -1) NewRoom = s_heldRequest;
    s_heldRequest = -1;
}

bool Live(const CInstance* instance) { return !(instance->m_Instflags & INSTANCE_SKIP_EVENTS); }

void PostSwitchMessage(int32_t from, int32_t to) {
    if (g_DebuggerEventsOff == 0)
        Debug_PostMessage(DEBUG_MSG_FLOW, "Room switch from %s to %s", Room_GetName(from), Room_GetName(to));
}

// Runs one code object of an instance with the instance as self and other.
void RunInstanceCode(CInstance* instance, int32_t slot) {
    CCode* code = Code_GetCodeObject(slot);
    if (!code) return;
    RValue result;
    RValue_SetUndefined(&result);
    try {
        Code_Execute(instance, instance, code, &result, 0);
    } catch (const QBZKCException& exception) {
        RValue_Free(&result);
        VM_ReportUnhandledException(exception);
        return;
    }
    RValue_Free(&result);
}

// The room's creation code, run with a new empty struct as self and other.
void RunRoomCreationCode(CRoom* room) {
    const int32_t object = g_EventObject, type = g_EventType, number = g_EventNumber;
    g_EventType = -2;
    g_EventNumber = -1;
    g_EventObject = -1;
    const int32_t slots = g_VariGlobalCount > g_VariInstanceCount ? g_VariGlobalCount : g_VariInstanceCount;
    CObjectBase* self = CObjectBase::Alloc(slots, KIND_UNSET, OBJECT_KIND_STRUCT, true);
    auto* target = reinterpret_cast<CInstance*>(self);
    RValue result;
    RValue_SetUndefined(&result);
    struct Restore {
        int32_t object, type, number;
        ~Restore() {
            g_EventObject = object;
            g_EventType = type;
            g_EventNumber = number;
        }
    } restore{object, type, number};
    try {
        Code_Execute(target, target, room->m_pCreationCode, &result, 0);
    } catch (const QBZKCException& exception) {
        RValue_Free(&result);
        VM_ReportUnhandledException(exception);
        return;
    }
    RValue_Free(&result);
}

// Pre-Create, pre-create code, Create and creation code of the room's
// instances, in the order the room made them.
void RunCreation(CRoom* room) {
    // The code slots are taken before the first event: a Create event may
    // edit or replace the room's records (room_instance_add,
    // room_instance_clear, room_assign), which frees the block they are in.
    struct Codes {
        int32_t preCreation, creation;
    };
    std::unordered_map<int32_t, Codes> records;
    for (int32_t i = 0; i < room->InstanceRecordCount(); ++i) {
        const uint8_t* r = room->InstanceRecord(i);
        records.emplace(FormView::I32(r + RF::InstId),
                        Codes{FormView::I32(r + RF::InstPreCreationCode), FormView::I32(r + RF::InstCreationCode)});
    }
    // The list may not grow while it is walked, but a copy keeps the walk
    // safe whatever the events do.
    std::vector<int32_t> ids(room->m_createdIds.m_items, room->m_createdIds.m_items + room->m_createdIds.m_count);
    for (int32_t id : ids) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) continue;
        if (instance->m_Instflags & INSTANCE_CARRIED_IN) {
            instance->m_Instflags &= ~INSTANCE_CARRIED_IN;
            continue;
        }
        if (instance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING)) continue;
        HoldRequest();
        const auto found = records.find(id);
        const Codes* codes = found == records.end() ? nullptr : &found->second;
        PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
        HoldRequest();
        if (codes) RunInstanceCode(instance, codes->preCreation);
        HoldRequest();
        PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
        HoldRequest();
        if (codes) RunInstanceCode(instance, codes->creation);
        instance->m_Instflags |= INSTANCE_CREATED;
    }
    MemoryManager::Free(room->m_createdIds.m_items);
    room->m_createdIds = RoomIdList{};
}

// A returning visit: the room's instances are entered again.
void ReturnToRoom(CRoom* room) {
    for (CInstance* instance = room->m_active.m_pFirst; instance; instance = instance->m_pNext) {
        if (!(instance->m_Instflags & (INSTANCE_PERSISTENT | INSTANCE_SKIP_EVENTS))) {
            if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
            Instance_AddToIdTable(instance);
        }
        instance->RebuildPhysicsBody(room);
        instance->m_Instflags &= ~INSTANCE_IN_TREE;
        instance->MarkCollisionDirty();
    }
    for (CInstance* instance = room->m_deactivated.m_pFirst; instance; instance = instance->m_pNext) {
        instance->RebuildPhysicsBody(room);
        instance->m_Instflags &= ~INSTANCE_IN_TREE;
    }
    Collision_RebuildTree(true);
}

// Puts the instance on layer `layerId` (or a dynamic layer at its depth).
void Place(CRoom* room, CInstance* instance, int32_t layerId) {
    instance->m_Instflags &= ~INSTANCE_ON_LAYER;
    instance->m_nLayerID = layerId;
    CLayerManager::AddInstanceByDepth(room, instance);
    if (CLayer* layer = CLayerManager::GetLayerFromID(room, instance->m_nLayerID))
        instance->i_depth = static_cast<float>(layer->m_depth);
    instance->m_Instflags &= ~INSTANCE_IN_TREE;
    instance->m_Instflags |= INSTANCE_CARRIED_IN;
}

CInstance* ActiveWithId(CRoom* room, int32_t id) {
    for (CInstance* instance = room->m_active.m_pFirst; instance; instance = instance->m_pNext)
        if (instance->i_id == id) return instance;
    return nullptr;
}

// The persistent instances set aside at the last room end join this room.
void CarryIn(CRoom* room) {
    for (size_t n = 0; n < s_persistent.size(); ++n) {
        CInstance* carried = s_persistent[n];
        const char* name = s_layerNames[n];
        int32_t layerId = -1;
        if (name) {
            CLayer* layer = CLayerManager::GetLayerFromName(room, name);
            if (!layer) layer = CLayerManager::AddLayer(room, Real_TruncateToInt32(carried->i_depth), name);
            if (layer) layerId = layer->m_id;
        }
        const auto* element = static_cast<CLayerElementBase*>(room->m_instanceElementMap.Find(carried->i_id));
        if (CInstance* existing = ActiveWithId(room, carried->i_id)) {
            // A kept room holds this instance already: that copy takes the
            // carried state and the carried one goes.
            existing->i_depth = carried->i_depth;
            if (element && element->m_pLayer) CLayerManager::RemoveInstance(room, existing);
            existing->CopyFrom(carried, true);
            existing->RebuildPhysicsBody(room);
            Place(room, existing, layerId);
            Run_DeletePersistent(carried);
            continue;
        }
        if (carried->m_pObject) carried->m_pObject->AddInstance(carried);
        carried->m_Instflags |= INSTANCE_BBOX_DIRTY;
        carried->MarkCollisionDirty();
        if (element && element->m_pLayer && element->m_pLayer->m_id != layerId)
            CLayerManager::RemoveElement(room, element->m_id, true, false);
        carried->RebuildPhysicsBody(room);
        RoomInstanceList_Prepend(&room->m_active, carried);
        Instance_AddToIdTable(carried);
        Place(room, carried, layerId);
        if (CGameObject* object = carried->m_pObject; object && !(object->m_flags & 0x28u)) {
            for (CGameObject* a = object->m_pParent; a; a = a->m_pParent)
                if (a->m_flags & 0x28u) {
                    object->m_flags |= 0x20u;
                    break;
                }
        }
    }
    s_persistent.clear();
    FreeLayerNames();
}

}  // namespace

void Run_DeletePersistent(CInstance* instance) {
    instance->Detach();
    // As a room's deleted instances: the collector frees it once nothing holds it.
    if (g_GC.m_enabled) {
        GC_RemoveRoot(instance);
        return;
    }
    delete instance;
}

void Run_DeleteSetAside() {
    for (CInstance* instance : s_persistent) Run_DeletePersistent(instance);
    s_persistent.clear();
    FreeLayerNames();
}

int32_t Run_PersistentCount() { return static_cast<int32_t>(s_persistent.size()); }
CInstance* Run_PersistentInstance(int32_t index) {
    return index >= 0 && index < Run_PersistentCount() ? s_persistent[static_cast<size_t>(index)] : nullptr;
}
const char* Run_PersistentLayerName(int32_t index) {
    return index >= 0 && index < Run_PersistentCount() ? s_layerNames[static_cast<size_t>(index)] : nullptr;
}

void Run_RoomEnd(bool ending) {
    CRoom* room = Run_Room;
    if (!room) return;
    for (const CRoomView* view : room->m_Views)
        if (CCamera* camera = CCameraManager::GetCamera(view->cameraId)) camera->m_keep = room->m_persistent ? 1 : 0;
    CCameraManager::RoomCleanup();
    Sweep(true);

    // The end events run as if no change were pending.
    const int32_t request = NewRoom;
    NewRoom = -1;
    EffectsManager_NotifyLayers(room, "room_end");
    PerformEventOnAll(EVENT_OTHER, 5);
    Sweep(true);
    if (ending) {
        PerformEventOnAll(EVENT_OTHER, 3);
        room->CleanUpPersistent();
        Sweep(true);
    }
    NewRoom = request;
    ParticleSystem_RoomEnd();
    IO_ResetRoomState();
    room->ApplyActivationChanges();
    g_ActivationChangeInstances.m_count = 0;

    // Persistent instances leave the room with the name of their layer.
    Run_DeleteSetAside();
    s_persistent.reserve(10);
    s_layerNames.reserve(10);
    for (CInstance* instance = room->m_active.m_pFirst; instance; instance = instance->m_pNext) {
        instance->DestroyPhysicsBody();
        if (!(instance->m_Instflags & INSTANCE_PERSISTENT) || !Live(instance)) continue;
        const CLayer* layer = (instance->m_Instflags & INSTANCE_ON_LAYER)
                                  ? CLayerManager::GetLayerFromID(room, instance->m_nLayerID)
                                  : nullptr;
        s_persistent.push_back(instance);
        s_layerNames.push_back(layer && !layer->m_dynamic && layer->m_pName ? MemoryManager::StrDup(layer->m_pName)
                                                                             : nullptr);
    }
    // Taken out of every room, kept or not, so that deleting the room
    // cannot delete them.
    for (CInstance* instance : s_persistent) {
        room->TakeOutInstance(instance, true);
        if (instance->m_pObject) instance->m_pObject->RemoveInstance(instance);
    }
    Sweep(true);

    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
    if (!room->m_persistent) {
        CLayerManager::UnbuildRoomElements(room);
        Room_SetLive(Room_GetCurrentIndex(), nullptr);
        delete room;
        Run_Room = nullptr;
        return;
    }
    for (CInstance* instance = room->m_active.m_pFirst; instance; instance = instance->m_pNext) {
        if (instance->m_Instflags & (INSTANCE_PERSISTENT | INSTANCE_SKIP_EVENTS)) continue;
        if (instance->m_pObject) instance->m_pObject->RemoveInstance(instance);
        Instance_RemoveFromIdTable(instance);
    }
    CLayerManager::UnbuildRoomElements(room);
    Collision_ResetTree();
}

void Run_RoomStart(int32_t roomIndex, bool starting) {
    NewRoom = -1;
    AssetUse_Note(kAssetUseRoom, roomIndex);
    if (starting) IO_Clear();
    ParticleEffect_ClearAll();
    g_RoomCurrentIndex = roomIndex;
    CRoom* room = Room_GetLive(roomIndex);
    const bool newVisit = room == nullptr;
    if (newVisit) {
        CRoom* source = Room_GetData(roomIndex);
        if (!source) {
            // No such room: the game runs on without one.
            Run_Room = nullptr;
            return;
        }
        room = new CRoom();
        Room_SetLive(roomIndex, room);
        Run_Room = room;
        room->BuildFrom(source, true, true);
    } else {
        Run_Room = room;
        ReturnToRoom(room);
    }
    if (!Collision_HasTree()) Collision_RebuildTree(true);
    CCameraManager::RoomInit();
    ParticleSystem_RoomStart();
    Room_FitWindowToViews();

    CarryIn(room);
    // The room's lists are new: the activation built-ins gather them again.
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
    CLayerManager::BuildRoomElements(room);
    s_heldRequest = -1;
    if (newVisit) RunCreation(room);
    Sweep(false);
    if (starting) {
        HoldRequest();
        PerformEventOnAll(EVENT_OTHER, 2);
        Sweep(false);
    }
    HoldRequest();
    if (newVisit && room->m_pCreationCode) RunRoomCreationCode(room);
    HoldRequest();
    PerformEventOnAll(EVENT_OTHER, 4);
    EffectsManager_NotifyLayers(room, "room_start");
    Sweep(false);
    ReleaseRequest();
}

void Run_GotoRoomNow(int32_t roomIndex) {
    PostSwitchMessage(Room_GetCurrentIndex(), roomIndex);
    Run_RoomEnd(false);
    Run_RoomStart(roomIndex, false);
}

bool Run_RoomSwitch() {
    const int32_t request = NewRoom;
    switch (request) {
    case -1: return false;
    case -100:
    case -400: GameRunning = false; return true;
    case -300:
        NewRoom = -1;
        IO_Clear();
        Run_LoadGame(g_pPendingLoadName);
        return false;
    case -200:
        Run_GameEnd();
        Run_FreeGameSurfaces();
        Gamepad_PostDiscoveredEvents();
        Debug_ResetRequest();
        Run_GameInit();
        return false;
    default: Run_GotoRoomNow(request); return false;
    }
}
