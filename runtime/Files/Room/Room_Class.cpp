// CRoom: defaults, reading a template from its ROOM record, building a live
// room from a template, and creating instances in a room.
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Room/Room_Persistent.h"

#include "Camera/Camera_Manager.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainCodeObject.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"
#include "Layer/Layer_Manager.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Layout.h"
#include "Sequence/Sequence_Main.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "multiplayer/Rollback.h"

#include <cstring>
#include <vector>

using FormView::F32;
using FormView::I32;
using FormView::PutU32;
using FormView::U32;
namespace RF = FormLayout::Room;

// The room in play. The CRoom destructor points it at the dying room for a while, so that clean-up
// events run in that room.
CRoom* Run_Room = nullptr;
int32_t NewRoom = -1;

namespace {

// Text that lies inside the loaded game data is not a heap block and must not be freed. The
// pointer is cleared either way, so a second call does nothing.
void FreeText(char** text) {
    if (*text && !GameData_Contains(*text)) MM_FREE(*text);
    *text = nullptr;
}

// Reads a list at a file offset: count and entries; false on damage.
bool List(uint32_t offset, const char* what, uint32_t* count, const uint8_t** entries) {
    *count = 0;
    *entries = nullptr;
    // Offset 0 stands for an absent list and succeeds with a count of 0, so callers' loops simply
    // do not run.
    if (offset == 0) return true;
    if (!GameFile_CheckRange(offset, 4, what)) return false;
    const uint32_t n = U32(g_pGameFileBase + offset);
    // The sizes are computed in 64 bits so that a damaged count cannot wrap: 0x40000000 entries
    // times 4 would be 0 in 32 bits and pass the check.
    if (!GameFile_CheckRange(static_cast<uint64_t>(offset) + 4, static_cast<uint64_t>(n) * 4, what)) return false;
    *count = n;
    *entries = g_pGameFileBase + offset + 4;
    return true;
}

// The record at list entry i, checked to hold size bytes; null on damage.
uint8_t* Entry(const uint8_t* entries, uint32_t i, uint32_t size, const char* what) {
    // The index must be below the count List gave, since only that many entries were
    // range-checked.
    const uint32_t offset = U32(entries + 4 * static_cast<size_t>(i));
    if (offset == 0) {
        GameFile_Error("Damaged game file: %s %u has no offset", what, i);
        return nullptr;
    }
    return GameFile_CheckRange(offset, size, what) ? g_pGameFileBase + offset : nullptr;
}

void AddId(RoomIdList* list, int32_t id) {
    if (list->m_count == list->m_capacity) {
        // Capacity grows 1, 2, 4, 8 and so on, which keeps reallocations few as ids are appended
        // one by one.
        list->m_capacity = list->m_capacity ? list->m_capacity * 2 : 1;
        list->m_items = static_cast<int32_t*>(MM_REALLOC(list->m_items, sizeof(int32_t) * static_cast<size_t>(list->m_capacity)));
    }
    list->m_items[list->m_count++] = id;
}

void RemoveId(RoomIdList* list, int32_t id) {
    for (int32_t i = 0; i < list->m_count; ++i)
        if (list->m_items[i] == id) {
            // The last id fills the gap, so order is not kept: removing 5 from 5, 7, 9 leaves 9,
            // 7. Only the first match goes, and an absent id changes nothing.
            list->m_items[i] = list->m_items[--list->m_count];
            return;
        }
}

// Steps shared by every way an instance enters a room.
void Enter(CRoom* room, CInstance* instance) {
    // Placing the instance on a layer and adding it to the collision tree are left to the caller,
    // because the layer is chosen differently in each case.
    instance->CreatePhysicsBody(room);
    if (g_GC.m_enabled) GC_AddRoot(instance);
    RoomInstanceList_Append(&room->m_active, instance);
    Instance_AddToIdTable(instance);
}

}  // namespace

CRoom::CRoom() {
    // The views must exist before Clear runs, as it reads and resets each one through its pointer.
    for (CRoomView*& view : m_Views) view = new CRoomView();
    m_layerMap.Reset();
    m_elementMap.Reset();
    m_instanceElementMap.Reset();
    // Clearing rebuilds the current room's collision tree, which raises for
    // an instance whose box cannot be computed: the views go with the room.
    try {
        Clear();
    } catch (...) {
        // C++ does not run the destructor of an object whose constructor threw, so the views have
        // to be freed here by hand.
        for (CRoomView*& view : m_Views) {
            delete view;
            view = nullptr;
        }
        throw;
    }
}

// Returns the room to its defaults; construction, loading, building and destruction all go through
// it. It leaves the name, the physics world object, the runtime record and the sequence and effect
// lists alone, which the destructor releases.
void CRoom::Clear() {
    m_speed = 30;
    m_width = 640;
    m_height = 480;
    m_colour = 0xC0C0C0;
    m_showColour = true;
    m_enableViews = false;
    m_clearScreen = false;
    m_clearDisplayBuffer = false;
    m_persistent = false;
    FreeText(&m_pCaption);
    FreeText(&m_pCreationCodeName);
    // Only the pointer is dropped. BuildFrom shares the code object between rooms, so no room may
    // free it.
    m_pCreationCode = nullptr;
    m_physicsWorld = false;
    m_pRecord = nullptr;
    for (CRoomView* view : m_Views) {
        // The surface id is carried across the reset, which otherwise overwrites the whole view.
        const int32_t surface = view->surfaceId;
        *view = CRoomView();
        view->surfaceId = surface;
    }
    // Instances go first, while the room's layers and lookup maps still stand; the maps are reset
    // only once the layers are gone.
    DeleteActiveInstances();
    DeleteDeactivatedInstances();
    MM_FREE(m_createdIds.m_items);
    m_createdIds = RoomIdList{};
    CLayerManager::RemoveAllLayers(this);
    m_layerMap.Reset();
    m_elementMap.Reset();
    m_instanceElementMap.Reset();
    // A room built from a template may only borrow this array, so it is freed by its owner alone.
    // The entries point at records and are never freed one by one.
    if (m_ownsInstanceRecords) MM_FREE(m_ppInstanceRecords);
    m_ppInstanceRecords = nullptr;
    m_instanceRecordCount = 0;
    m_ownsInstanceRecords = false;
    // The collision tree belongs to the current room and not to this object, so clearing a
    // template rebuilds it as well.
    Collision_DestroyTree();
    Collision_RebuildTree(true);
    g_CollisionAllTracked = false;
}

// Returns false as soon as damage is found, leaving the room partly filled. The record must
// outlive the room, which keeps pointers to it and to its instance records.
bool CRoom::LoadFromRecord(uint8_t* record, void* codeContext) {
    Clear();
    m_pRecord = record;
    m_pCodeContext = codeContext;
    // Both texts report through the same flag, and the old name is freed only after the test, so a
    // damaged text leaves the name in place.
    bool ok = true;
    const char* name = GameFile_Text(U32(record + RF::Name), "room name", &ok);
    const char* caption = GameFile_Text(U32(record + RF::Caption), "room caption", &ok);
    if (!ok) return false;
    MM_FREE(m_pName);
    m_pName = name ? VM_StrDup(name) : nullptr;
    m_pCaption = caption ? VM_StrDup(caption) : nullptr;
    m_width = I32(record + RF::Width);
    m_height = I32(record + RF::Height);
    m_speed = I32(record + RF::Speed);
    m_persistent = U32(record + RF::Persistent) != 0;
    m_colour = U32(record + RF::Colour);
    m_showColour = U32(record + RF::ShowColour) != 0;
    if (g_CodeChunkPresent || g_pCompiledGame != nullptr) {
        m_pCreationCodeName = VM_StrDup("");
        const int32_t code = I32(record + RF::CreationCode);
        // A code number of -1 means there is no creation code, and the pointer stays null from
        // Clear.
        if (code != -1) m_pCreationCode = Code_GetCodeObject(Code_AddCodeObject(code, false));
    }
    const uint32_t flags = U32(record + RF::Flags);
    // The upper half of the flags word is the record's version: 0x00030000 gives 3. It decides
    // below whether the layer and sequence fields are read.
    const auto version = static_cast<int32_t>(flags >> 16);
    m_enableViews = (flags & RF::kFlagEnableViews) != 0;
    m_clearScreen = (flags & RF::kFlagClearViewBackground) != 0;
    // The file's bit says to keep the buffer, so the sense is inverted: the buffer is cleared when
    // the bit is off.
    m_clearDisplayBuffer = (flags & RF::kFlagKeepDisplayBuffer) == 0;
    if (g_GameFileVersion >= RF::kPhysicsVersion) {
        m_physicsWorld = U32(record + RF::PhysicsWorld) != 0;
        // The cast drops the fraction, so 9.8 is stored as 9, and SetGravity below receives the
        // whole number.
        m_physicsGravityX = static_cast<int32_t>(F32(record + RF::GravityX));
        m_physicsGravityY = static_cast<int32_t>(F32(record + RF::GravityY));
        m_physicsPixToMeters = F32(record + RF::PixelsToMetres);
        if (m_physicsWorld) {
            // The template holds a world of its own, from which BuildFrom makes the live room's
            // copy.
            m_pPhysicsWorld = new CPhysicsWorld(static_cast<int32_t>(g_GameSpeed), m_physicsPixToMeters);
            m_pPhysicsWorld->SetGravity(static_cast<float>(m_physicsGravityX), static_cast<float>(m_physicsGravityY));
            m_ownsPhysicsWorld = true;
        }
    }

    uint32_t count = 0;
    const uint8_t* entries = nullptr;
    if (!List(U32(record + RF::Backgrounds), "room background list", &count, &entries)) return false;
    // A non-empty background list only prints a message, and loading goes on.
    if (count != 0) RuntimeError_Print("Background found");

    if (!List(U32(record + RF::Views), "room view list", &count, &entries)) return false;
    // Only eight views exist; further view records are ignored.
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(RF::kMaxViews); ++i) {
        const uint8_t* v = Entry(entries, i, RF::ViewRecordSize, "room view");
        if (!v) return false;
        CRoomView* view = m_Views[i];
        view->visible = U32(v + RF::ViewVisible) != 0;
        view->viewX = static_cast<float>(I32(v + RF::ViewX));
        // The position and size are four 32-bit integers in a row, at 0, 4, 8 and 12 from ViewX.
        // The port and border groups below are laid out the same way.
        view->viewY = static_cast<float>(I32(v + RF::ViewX + 4));
        view->viewWidth = static_cast<float>(I32(v + RF::ViewX + 8));
        view->viewHeight = static_cast<float>(I32(v + RF::ViewX + 12));
        view->portX = I32(v + RF::PortX);
        view->portY = I32(v + RF::PortX + 4);
        view->portWidth = I32(v + RF::PortX + 8);
        view->portHeight = I32(v + RF::PortX + 12);
        view->borderH = I32(v + RF::BorderH);
        view->borderV = I32(v + RF::BorderH + 4);
        view->speedH = I32(v + RF::BorderH + 8);
        view->speedV = I32(v + RF::BorderH + 12);
        view->objectFollowed = I32(v + RF::ViewFollow);
        view->angle = 0.0f;
        // The camera is made last because it takes its settings from the view filled in above.
        view->cameraId = CCameraManager::CreateFromRoomView(view)->m_id;
    }

    if (!List(U32(record + RF::Instances), "room instance list", &count, &entries)) return false;
    if (count == 0) {
        // This writes into the loaded game data itself, so that memory must be writable.
        PutU32(record + RF::Instances, 0);
    } else {
        // All entries are checked before anything is allocated, so the second loop can use the
        // offsets directly and a damaged entry leaves no half-filled array.
        for (uint32_t i = 0; i < count; ++i)
            if (!Entry(entries, i, RF::InstRecordSize, "room instance record")) return false;
        m_ppInstanceRecords = static_cast<uint8_t**>(MM_ALLOC(sizeof(uint8_t*) * count));
        m_ownsInstanceRecords = true;
        m_instanceRecordCount = static_cast<int32_t>(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* r = g_pGameFileBase + U32(entries + 4 * static_cast<size_t>(i));
            m_ppInstanceRecords[i] = r;
            // The code number in the record is overwritten with the result of Code_AddCodeObject,
            // so whoever reads the record later gets that result and not the file's number.
            PutU32(r + RF::InstCreationCode, static_cast<uint32_t>(Code_AddCodeObject(I32(r + RF::InstCreationCode), false)));
            PutU32(r + RF::InstPreCreationCode,
                   static_cast<uint32_t>(Code_AddCodeObject(I32(r + RF::InstPreCreationCode), false)));
        }
    }

    if (!List(U32(record + RF::Tiles), "room tile list", &count, &entries)) return false;
    if (count != 0) RuntimeError_Print("Room tiles found\n");

    if (version >= RF::kLayersRecordVersion) {
        const uint32_t layers = U32(record + RF::Layers);
        if (layers != 0) {
            // The layer loader's outcome is judged by whether the error count has moved, so errors
            // from earlier loading do not make this room fail.
            const uint32_t errors = GameFile_ErrorCount();
            CLayerManager::LoadRoomLayers(this, g_pGameFileBase + layers);
            if (GameFile_ErrorCount() != errors) return false;
        }
    }
    // Version 3 and later list the sequences the room plays on a layer of
    // their own.
    if (version >= RF::kSequencesRecordVersion) {
        if (!List(U32(record + RF::Sequences), "room sequence list", &count, &entries)) return false;
        std::vector<int32_t> indices(count);
        for (uint32_t i = 0; i < count; ++i) indices[i] = I32(entries + 4 * static_cast<size_t>(i));
        SequenceManager::AddRoomSequenceElements(this, indices.data(), static_cast<int32_t>(count));
    }
    return true;
}

namespace {
// Searches the instances set aside between rooms; a slot may be empty, hence the null test.
bool IsCarriedPersistent(int32_t id) {
    for (int32_t n = 0; n < Run_PersistentCount(); ++n)
        if (const CInstance* carried = Run_PersistentInstance(n); carried && carried->i_id == id) return true;
    return false;
}
}  // namespace

// Copies a template's settings into this room, then its views, physics world and layers, and last
// the instances. With a null source the call does no more than the optional Clear.
void CRoom::BuildFrom(CRoom* source, bool clearFirst, bool createInstances) {
    if (clearFirst) Clear();
    if (!source) return;
    // The source must be another room: this room's caption is freed before the source's is read.
    FreeText(&m_pCaption);
    m_pCaption = source->m_pCaption ? VM_StrDup(source->m_pCaption) : nullptr;
    m_height = source->m_height;
    m_speed = source->m_speed;
    m_width = source->m_width;
    m_persistent = source->m_persistent;
    m_colour = source->m_colour;
    m_showColour = source->m_showColour;
    FreeText(&m_pCreationCodeName);
    m_pCreationCodeName = source->m_pCreationCodeName ? VM_StrDup(source->m_pCreationCodeName) : nullptr;
    m_pCreationCode = source->m_pCreationCode;
    m_physicsWorld = source->m_physicsWorld;
    m_physicsGravityX = source->m_physicsGravityX;
    m_physicsGravityY = source->m_physicsGravityY;
    m_physicsPixToMeters = source->m_physicsPixToMeters;
    m_enableViews = source->m_enableViews;
    m_clearScreen = source->m_clearScreen;
    m_clearDisplayBuffer = source->m_clearDisplayBuffer;
    for (int32_t i = 0; i < 8; ++i) {
        const CRoomView* s = source->m_Views[i];
        CRoomView* d = m_Views[i];
        // The surface id belongs to the target room's view, so it is put back after the copy.
        const int32_t surface = d->surfaceId;
        *d = *s;
        d->surfaceId = surface;
        // The live room gets its own camera, so changing it leaves the template's alone. With
        // nothing cloned, the view's camera id is -1.
        const CCamera* clone = CCameraManager::CloneCamera(s->cameraId);
        d->cameraId = clone ? clone->m_id : -1;
    }
    if (source->m_pPhysicsWorld) {
        if (m_ownsPhysicsWorld) delete m_pPhysicsWorld;
        // The source world's settings and gravity; no bodies, joints or categories.
        m_pPhysicsWorld = new CPhysicsWorld(*source->m_pPhysicsWorld);
        m_ownsPhysicsWorld = true;
    }
    // Layers have to be in place before the instance loop below, which looks up each instance's
    // layer by its id.
    CLayerManager::BuildRoomLayers(this, source);

    if (m_createdAtRuntime) {
        CopyRecordInstances(source);
        CreateRuntimeRecord();
        // CreateRuntimeRecord has just set the speed to 30, so the source's is restored: without
        // this line a 60 would end up as 30.
        m_speed = source->m_speed;
    } else {
        // An array this room owns must be freed before its pointer is replaced by the source's.
        if (m_ownsInstanceRecords) MM_FREE(m_ppInstanceRecords);
        // From here the array is borrowed: the source must outlive this room's use of it, and
        // Clear will leave it alone.
        m_ownsInstanceRecords = false;
        // A source made at run time may have no file record; its runtime record then stands in.
        m_pRecord = source->m_pRecord ? source->m_pRecord : source->m_pRuntimeRecord;
        m_instanceRecordCount = source->m_instanceRecordCount;
        m_ppInstanceRecords = source->m_ppInstanceRecords;
    }

    if (createInstances && (m_pRecord || m_pRuntimeRecord)) {
        MM_FREE(m_createdIds.m_items);
        m_createdIds = RoomIdList{};
        if (m_instanceRecordCount > 0) {
            // There is at most one id per record, so this capacity is enough and AddId does not
            // reallocate during the loop.
            m_createdIds.m_capacity = m_instanceRecordCount;
            m_createdIds.m_items = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(m_instanceRecordCount)));
        }
        for (int32_t i = 0; i < m_instanceRecordCount; ++i) {
            const uint8_t* r = m_ppInstanceRecords[i];
            const int32_t object = I32(r + RF::InstObject);
            const int32_t id = I32(r + RF::InstId);
            // A negative object index names no object, so the record is skipped.
            if (object < 0) continue;
            // A persistent instance carried over from the previous room (set
            // aside at its end) takes the record's place; outside a room
            // start, a live persistent instance of that id does.
            if (IsCarriedPersistent(id)) continue;
            if (CInstance* existing = Instance_FindById(id); existing && (existing->m_Instflags & INSTANCE_PERSISTENT))
                continue;
            auto* instance = new CInstance(id, object, true, static_cast<float>(I32(r + RF::InstX)),
                                           static_cast<float>(I32(r + RF::InstY)));
            instance->SetImageXScale(F32(r + RF::InstXScale));
            instance->SetImageYScale(F32(r + RF::InstYScale));
            instance->i_imagespeed = F32(r + RF::InstImageSpeed);
            const auto image = static_cast<float>(I32(r + RF::InstImageIndex));
            // Current and last sequence positions start equal to the image index, so the new
            // instance does not appear to have moved between images.
            instance->i_imageindex = instance->i_sequencePos = instance->i_lastSequencePos = image;
            const uint32_t colour = U32(r + RF::InstColour);
            instance->i_imageblend = colour & 0xFFFFFF;
            // The top byte is the alpha and the low three the blend colour: 0x80FFFFFF gives blend
            // 0xFFFFFF and alpha 128 / 255, about 0.5.
            instance->i_imagealpha = static_cast<float>(colour >> 24) / 255.0f;
            instance->SetImageAngle(F32(r + RF::InstAngle));
            instance->UpdateSimpleDraw();
            g_EventObject = object;
            // These are the steps of Enter, written out because the instance joins its layer
            // between them. The layer comes from the id recorded in the room, not from depth; if
            // none is found, the instance is not placed on one here.
            instance->CreatePhysicsBody(this);
            if (CLayer* layer = CLayerManager::GetLayerFromID(this, CLayerManager::GetInstanceLayerId(this, id)))
                CLayerManager::AddInstanceToLayer(this, layer, instance);
            if (g_GC.m_enabled) GC_AddRoot(instance);
            RoomInstanceList_Append(&m_active, instance);
            Instance_AddToIdTable(instance);
            Collision_AddInstance(instance);
            // The list holds only ids made here; records skipped above for a persistent instance
            // are not in it.
            AddId(&m_createdIds, id);
        }
    }

    // Instances already living in the source are copied as well, whatever createInstances says. A
    // source with both lists empty adds nothing here.
    RoomInstanceList* lists[2] = {&source->m_active, &source->m_deactivated};
    for (int which = 0; which < 2; ++which) {
        for (CInstance* s = lists[which]->m_pFirst; s; s = s->m_pNext) {
            // The copy keeps the original's id. It is constructed with a placeholder object and no
            // creation step, as CopyFrom supplies the real state next.
            auto* copy = new CInstance(s->i_id, InternalObjectIndex, false, 0.0f, 0.0f);
            copy->CopyFrom(s, true);
            if (g_GC.m_enabled) GC_AddRoot(copy);
            RoomInstanceList_Append(which == 0 ? &m_active : &m_deactivated, copy);
            Instance_AddToIdTable(copy);
            // UnlinkInstance picks the list by this flag, so it must agree with the list the copy
            // was appended to.
            if (which == 1) copy->m_Instflags |= INSTANCE_IN_DEACTIVATED_LIST;
        }
    }
}

namespace {
// An object whose ancestor takes part in collisions keeps its instances in
// the collision tree too.
void InheritCollisionTracking(CInstance* instance) {
    CGameObject* object = instance->m_pObject;
    // Either of the bits 0x08 and 0x20 is enough to stop here. Once the loop below has set 0x20 on
    // the object, later instances of it return at once.
    if (!object || (object->m_flags & 0x28u)) return;
    for (CGameObject* a = object->m_pParent; a; a = a->m_pParent)
        if (a->m_flags & 0x28u) {
            object->m_flags |= 0x20u;
            return;
        }
}
}  // namespace

// Takes the next free id and places the instance by depth. The managed-object lock is not
// consulted here, unlike in the two variants below.
CInstance* CRoom::CreateInstance(int32_t objectIndex, float x, float y) {
    auto* instance = new CInstance(Instance_NextId++, objectIndex, true, x, y);
    Enter(this, instance);
    CLayerManager::AddInstanceByDepth(this, instance);
    // The object's flag has to be settled before the instance is offered to the collision tree on
    // the next line.
    InheritCollisionTracking(instance);
    Collision_AddInstance(instance);
    return instance;
}

namespace {
// Managed instances may not be made while the rollback layer holds its lock;
// checked on the object before the instance exists, so nothing is half made.
void RefuseManagedCreation(int32_t objectIndex) {
    // The lock is a count, and creation is open at zero or below. An index with no object data
    // passes, since there is no flag to test.
    if (g_ManagedObjectLock <= 0) return;
    const CGameObject* object = Object_Data(objectIndex);
    if (object && (object->m_flags & OBJECT_MANAGED))
        RuntimeError_Printf(
            "Unable to create managed object during draw or destroy event and before the rollback start event. %s",
            g_ManagedObjectLockReason);
}
}  // namespace

CInstance* CRoom::CreateInstanceAtDepth(int32_t depth, int32_t objectIndex, float x, float y) {
    RefuseManagedCreation(objectIndex);
    auto* instance = new CInstance(Instance_NextId++, objectIndex, true, x, y);
    // The depth must be set before AddInstanceByDepth, which would otherwise place the instance by
    // the depth it was constructed with.
    instance->i_depth = static_cast<float>(depth);
    Enter(this, instance);
    CLayerManager::AddInstanceByDepth(this, instance);
    InheritCollisionTracking(instance);
    Collision_AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceOnLayer(CLayer* layer, int32_t objectIndex, float x, float y) {
    RefuseManagedCreation(objectIndex);
    auto* instance = new CInstance(Instance_NextId++, objectIndex, true, x, y);
    // The instance takes the depth of its layer so that the two agree. Without a layer it keeps
    // its own depth and is placed by that.
    if (layer) instance->i_depth = static_cast<float>(layer->m_depth);
    Enter(this, instance);
    if (layer)
        CLayerManager::AddInstanceToLayer(this, layer, instance);
    else
        CLayerManager::AddInstanceByDepth(this, instance);
    InheritCollisionTracking(instance);
    Collision_AddInstance(instance);
    return instance;
}

// A copy made elsewhere enters as a new instance does, without creation.
void CRoom::AddExistingInstance(CInstance* instance) {
    // The instance keeps the id it came with; none is drawn from Instance_NextId.
    Enter(this, instance);
    CLayerManager::AddInstanceByDepth(this, instance);
    InheritCollisionTracking(instance);
    Collision_AddInstance(instance);
}

void CRoom::UnlinkInstance(CInstance* instance) {
    // The flag must match the list that really holds the instance. The instance is neither deleted
    // nor taken out of the id table here, so that remains with the caller.
    RoomInstanceList_Unlink((instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) ? &m_deactivated : &m_active, instance);
    GC_RemoveRoot(instance);
}

// Gives the room a zero-filled record with a speed of 30, replacing any earlier one. It also sets
// m_speed, so a caller wanting another speed assigns it afterwards.
void CRoom::CreateRuntimeRecord() {
    MM_FREE(m_pRuntimeRecord);
    m_pRuntimeRecord = static_cast<uint8_t*>(MM_CALLOC(RF::RecordSize));
    PutU32(m_pRuntimeRecord + RF::Speed, 30);
    m_speed = 30;
}

// Duplicates are not filtered here: an id added twice must be removed twice.
void CRoom::AddSequenceElement(int32_t id) { AddId(&m_playingSequences, id); }
void CRoom::RemoveSequenceElement(int32_t id) { RemoveId(&m_playingSequences, id); }

// An id is stored once however often it is added, so a single removal takes the layer off the
// list.
void CRoom::AddLayerWithEffect(int32_t id) {
    for (int32_t i = 0; i < m_effectLayers.m_count; ++i)
        if (m_effectLayers.m_items[i] == id) return;
    AddId(&m_effectLayers, id);
}
void CRoom::RemoveLayerWithEffect(int32_t id) { RemoveId(&m_effectLayers, id); }
// Only the count is reset. The storage is kept for later additions and freed by the destructor.
void CRoom::ClearLayersWithEffect() { m_effectLayers.m_count = 0; }

CRoom::~CRoom() {
    CRoom* previous = Run_Room;
    // The clean-up events below run game code, which must find this room as the current one; the
    // previous room is put back at the end.
    Run_Room = this;
    for (CInstance* i = m_active.m_pFirst; i; i = i->m_pNext)
        if (!(i->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT))) {
            // The flag is set before the event, so code run by it already sees the instance as
            // being destroyed. Persistent instances get no clean-up event here.
            i->m_Instflags |= INSTANCE_DESTROY_PERFORMED;
            PerformEventOnInstance(i, i, EVENT_CLEANUP, 0);
        }
    // The same for the second list, except that being deactivated does not exempt an instance
    // here.
    for (CInstance* i = m_deactivated.m_pFirst; i; i = i->m_pNext)
        if (!(i->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_PERSISTENT))) {
            i->m_Instflags |= INSTANCE_DESTROY_PERFORMED;
            PerformEventOnInstance(i, i, EVENT_CLEANUP, 0);
        }
    // This deletes the instances, so it must follow their events, and it resets the views, so it
    // must come before they are deleted.
    Clear();
    for (CRoomView*& view : m_Views) {
        delete view;
        view = nullptr;
    }
    // A world this room does not own is left alive and only the pointer is dropped.
    if (m_ownsPhysicsWorld) delete m_pPhysicsWorld;
    m_pPhysicsWorld = nullptr;
    MM_FREE(m_pName);
    MM_FREE(m_pRuntimeRecord);
    MM_FREE(m_playingSequences.m_items);
    MM_FREE(m_effectLayers.m_items);
    MM_FREE(m_createdIds.m_items);
    // Clear has only reset the maps for further use; this gives them up for good.
    m_layerMap.Release();
    m_elementMap.Release();
    m_instanceElementMap.Release();
    // If this was the current room, the global becomes null so that it does not point at a deleted
    // room.
    Run_Room = previous == this ? nullptr : previous;
}
