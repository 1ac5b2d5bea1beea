// The draw pass and the order of the draw events.
#include "Run/Run_Draw.h"

#include "Instance/Instance_Class.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_FrameServices.h"
#include "Run/Run_Main.h"
#include "Run/Run_Step.h"
#include "Run/Run_StepServices.h"
#include "Sprite/Sprite_TextureLoader.h"

#include <algorithm>
#include <vector>

int32_t g_ViewCurrent = 0;
bool g_GUIPass = false;

namespace {

constexpr int32_t kViewCount = 8;
// Visible, and neither destroyed, deactivated nor pending destruction.
constexpr uint32_t kDrawMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DESTROY_PENDING;

bool Drawable(const CInstance* instance) { return (instance->m_Instflags & kDrawMask) == INSTANCE_VISIBLE; }

// True when some object with the event has a live instance.
bool AnyLiveInstance(const ObjectEventList* list) {
    for (int32_t i = 0; i < list->m_count; ++i) {
        const CGameObject* object = Object_Data(list->m_objects[i]);
        if (!object) continue;
        const ObjectInstanceNode* first = object->m_instances.m_pFirst;
        if (first && !(first->m_pInstance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING))) return true;
    }
    return false;
}

}  // namespace

void Room_PerformDrawEvent(int32_t type, int32_t subtype) {
    CRoom* room = Run_Room;
    if (!room) return;
    const ObjectEventList* list = ObjectLists_Get(type, subtype);
    if (!list || list->m_count == 0 || !AnyLiveInstance(list)) return;
    // The room's instances in drawing order: higher depth first, the room's
    // order within one depth. Layers take this order over when rooms keep them.
    std::vector<CInstance*> order;
    for (CInstance* instance = room->m_active.m_pFirst; instance; instance = instance->m_pNext)
        if (Drawable(instance) && instance->m_pObject && instance->m_pObject->HasEvent(type, subtype))
            order.push_back(instance);
    std::stable_sort(order.begin(), order.end(),
                     [](const CInstance* a, const CInstance* b) { return a->i_depth > b->i_depth; });
    // Destroyed instances stay allocated until the housekeeping; one that an
    // earlier event of this walk destroyed or deactivated is skipped.
    for (CInstance* instance : order)
        if (Drawable(instance)) PerformEventOnInstance(instance, instance, type, subtype);
}

void DrawTheRoom() {
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_BEGIN);
    UpdateActiveLists();
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_DRAW);
    UpdateActiveLists();
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_END);
    UpdateActiveLists();
}

void DrawRoom() {
    CRoom* room = Run_Room;
    if (!room) return;
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_PRE);
    if (room->m_enableViews) {
        for (int32_t view = 0; view < kViewCount; ++view) {
            const CRoomView* record = room->m_Views[view];
            if (!record || !record->visible) continue;
            g_ViewCurrent = view;
            DrawTheRoom();
        }
    } else {
        g_ViewCurrent = 0;
        DrawTheRoom();
    }
    g_ViewCurrent = 0;
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_POST);
    UpdateActiveLists();
    g_GUIPass = true;
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_GUI_BEGIN);
    UpdateActiveLists();
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_GUI);
    UpdateActiveLists();
    Room_PerformDrawEvent(EVENT_DRAW, DRAW_EVENT_GUI_END);
    UpdateActiveLists();
    g_GUIPass = false;
    g_ViewCurrent = 0;
}

void Run_Draw() {
    if (NewRoom != -1) return;
    TextureLoadManager::Update();
    if (Run_Room) Run_Room->RemoveDeadInstances();
    if (g_RunState.drawEnableDrawEvent) {
        DrawRoom();
        UpdateActiveLists();
    }
    UpdateActiveLists();
    ++g_RunState.cursorImage;
}
