// Stands in for the live room until rooms are built: two instance lists, the
// current room and the room-change request, and the sweep of destroyed
// instances without layers or a collision tree, deleting them at once.
#include "Room/Room_Class.h"

#include "Instance/Instance_Class.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Object.h"

CRoom* Run_Room = nullptr;
int32_t NewRoom = -1;

namespace {

void Append(RoomInstanceList* list, CInstance* instance) {
    instance->m_pNext = nullptr;
    instance->m_pPrev = list->m_pLast;
    (list->m_pLast ? list->m_pLast->m_pNext : list->m_pFirst) = instance;
    list->m_pLast = instance;
    ++list->m_count;
}

void Unlink(RoomInstanceList* list, CInstance* instance) {
    (instance->m_pPrev ? instance->m_pPrev->m_pNext : list->m_pFirst) = instance->m_pNext;
    (instance->m_pNext ? instance->m_pNext->m_pPrev : list->m_pLast) = instance->m_pPrev;
    instance->m_pNext = instance->m_pPrev = nullptr;
    --list->m_count;
}

void DeleteAll(CRoom* room, RoomInstanceList* list) {
    while (CInstance* instance = list->m_pFirst) room->DeleteInstance(instance);
}

}  // namespace

CRoom::~CRoom() {
    DeleteAll(this, &m_active);
    DeleteAll(this, &m_deactivated);
    if (Run_Room == this) Run_Room = nullptr;
}

void CRoom::AddExistingInstance(CInstance* instance) {
    Instance_AddToIdTable(instance);
    // The room keeps its instances alive for the collector.
    GC_AddRoot(instance);
    Append(&m_active, instance);
}

void CRoom::DeleteInstance(CInstance* instance) {
    Instance_RemoveFromIdTable(instance);
    instance->Detach();
    GC_RemoveRoot(instance);
    Unlink((instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) ? &m_deactivated : &m_active, instance);
    delete instance;
}

void CRoom::RemoveDeadInstances() {
    RoomInstanceList* lists[2] = {&m_active, &m_deactivated};
    for (RoomInstanceList* list : lists) {
        for (CInstance* instance = list->m_pFirst; instance;) {
            CInstance* next = instance->m_pNext;
            if (instance->m_Instflags & INSTANCE_DESTROYED) DeleteInstance(instance);
            instance = next;
        }
    }
}
