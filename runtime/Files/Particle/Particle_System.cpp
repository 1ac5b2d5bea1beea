// The particle system table: creation on a layer or at a depth, clearing and
// destruction, the settings, the binding to layer elements with deferred
// depth changes, the hand-over from room to room and the resets.
#include "Particle/Particle_Main.h"

#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Particle/ParticleSystem.h"
#include "Room/Room_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The slot table: a system's number is its position here. Destroying a system leaves a null that
// ParticleSystem_New fills again, so the numbers of living systems never shift. The table only
// gets shorter in ParticleSystem_DestroyAll.
std::vector<ParticleSystem*> s_systems;
// Numbers of systems whose depth was set but whose element has not moved yet, each at most once.
// ParticleSystem_ApplyPendingDepths works through it.
std::vector<int32_t> s_relayer;
// Runs parallel to s_systems and carries layer names from ParticleSystem_RoomEnd to
// ParticleSystem_RoomStart. Each entry is an owned copy; null means the system goes back by depth
// instead of by layer name.
std::vector<char*> s_layerNames;

// Leaves the emitters, elementId and destroyAtRoomEnd alone, so a cleared system keeps its
// persistence and its link to the layer element.
void Defaults(ParticleSystem* s) {
    s->asset = -1;
    s->oldToNew = 1;
    s->depth = 0.0f;
    s->x = s->y = 0.0f;
    s->autoUpdate = 1;
    s->autoDraw = 1;
    s->colour = 0xFFFFFF;
    s->alpha = 1.0f;
    s->angle = 0.0f;
    s->globalSpace = 0;
    // The identity matrix: i % 5 == 0 picks entries 0, 5, 10 and 15, the diagonal of a 4x4.
    for (int i = 0; i < 16; ++i) s->matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void FreeEmitters(ParticleSystem* s) {
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        ParticleEmitter* e = s->emitters[i];
        ParticleEmitter_FreeParticles(e);
        // Only records in use are taken off the live count; the others are just freed.
        if (e->inUse) --g_ParticleEmitterLive;
        std::free(e);
    }
    std::free(s->emitters);
    // Resetting the pointer and the count makes a second call harmless, which Particle_Shutdown
    // relies on.
    s->emitters = nullptr;
    s->emitterCount = 0;
}

// Links both ways: the element finds its system by number, the system finds its element by id. The
// system must already be in its slot.
void Bind(int32_t index, CLayerParticleSystemElement* e, int32_t id) {
    e->m_systemID = index;
    s_systems[index]->elementId = id;
}

// A new element for the system added at its depth on a dynamic layer.
void PlaceAtDepth(int32_t index, float depth) {
    // With no current room the system stays unplaced with elementId -1, and
    // ParticleSystem_RoomStart places it later.
    if (!Run_Room) return;
    CLayerParticleSystemElement* e = CLayerManager::GetNewParticleSystemElement();
    e->m_systemID = index;
    Bind(index, e, CLayerManager::AddElementAtDepth(Run_Room, Particle_Trunc(depth), e, true, true));
}

// Removes the system's element from the current room; an id that names no
// particle element there (a room that is gone) is only forgotten.
void Unplace(ParticleSystem* s) {
    if (s->elementId != -1) {
        CLayerElementBase* e = CLayerManager::GetElementFromID(Run_Room, s->elementId);
        if (e && e->m_type == LAYER_ELEMENT_PARTICLESYSTEM)
            CLayerManager::RemoveElement(Run_Room, s->elementId, true, false);
    }
    s->elementId = -1;
}

void FreeName(size_t i) {
    // The range check allows any index, even before the name list has been sized; nulling the
    // entry prevents a second free.
    if (i < s_layerNames.size() && s_layerNames[i]) {
        MemoryManager::Free(s_layerNames[i]);
        s_layerNames[i] = nullptr;
    }
}

void SizeNames() {
    // resize drops raw pointers without freeing them, so names past the new end go first: with 5
    // names and 3 systems, entries 3 and 4 are freed.
    for (size_t i = s_systems.size(); i < s_layerNames.size(); ++i) FreeName(i);
    s_layerNames.resize(s_systems.size(), nullptr);
}

}  // namespace

ParticleSystem* ParticleSystem_Get(int32_t index) {
    // A negative number, one past the end and a free slot all give null, which is how the
    // functions taking a number ignore systems that do not exist.
    if (index < 0 || index >= static_cast<int32_t>(s_systems.size())) return nullptr;
    return s_systems[index];
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }
int32_t ParticleSystem_GetCount() { return static_cast<int32_t>(s_systems.size()); }

int32_t ParticleSystem_GetStats(int32_t* maxIndex, int32_t* allocatedSize) {
    int32_t live = 0;
    *maxIndex = -1;
    // The loop runs upwards, so the last hit is the highest used slot. With slots 0 and 2 taken
    // and 1 free, it returns 2, with maxIndex 2 and allocatedSize 3.
    for (int32_t i = 0; i < static_cast<int32_t>(s_systems.size()); ++i)
        if (s_systems[i]) {
            ++live;
            *maxIndex = i;
        }
    *allocatedSize = static_cast<int32_t>(s_systems.size());
    return live;
}

int32_t ParticleSystem_Count() { return ParticleSystem_GetCount(); }
int32_t ParticleSystem_Census(int32_t* highest, int32_t* length) { return ParticleSystem_GetStats(highest, length); }

int32_t ParticleSystem_CreateOnLayer(int32_t layerId, bool persistent) {
    CLayerParticleSystemElement* e = nullptr;
    // Layer -1 means no particular layer: the system goes on a dynamic layer at depth 0.
    if (layerId == -1) {
        const int32_t index = ParticleSystem_New(layerId, persistent, nullptr);
        PlaceAtDepth(index, 0.0f);
        return index;
    }
    // Room and layer are checked before anything is created, so a failure returns -1 without using
    // up a slot.
    CRoom* target = CLayerManager::GetTargetRoom();
    if (!target) return -1;
    CLayer* layer = CLayerManager::GetLayerFromID(target, layerId);
    if (!layer) return -1;
    e = CLayerManager::GetNewParticleSystemElement();
    const int32_t index = ParticleSystem_New(layerId, persistent, e);
    ParticleSystem* s = s_systems[index];
    // The depth is that of the layer the element lands on: for a target room
    // other than the current one, the current room's dynamic layer at 0.
    if (target == Run_Room) {
        s->depth = static_cast<float>(layer->m_depth);
        s->elementId = CLayerManager::AddElement(target, layer, e, true);
    } else {
        s->depth = 0.0f;
        s->elementId = CLayerManager::AddElementAtDepth(Run_Room, 0, e, true, true);
    }
    return index;
}

int32_t ParticleSystem_New(int32_t layerId, bool persistent, CLayerParticleSystemElement* element) {
    // The lowest free slot is reused before the table grows.
    auto slot = std::find(s_systems.begin(), s_systems.end(), nullptr);
    int32_t index;
    if (slot != s_systems.end()) {
        index = static_cast<int32_t>(slot - s_systems.begin());
    } else {
        s_systems.push_back(nullptr);
        index = static_cast<int32_t>(s_systems.size() - 1);
    }
    auto* s = static_cast<ParticleSystem*>(std::calloc(1, sizeof(ParticleSystem)));
    s_systems[index] = s;
    // Needed because calloc leaves 0 here and Defaults does not touch the field; -1 is the value
    // that means no element.
    s->elementId = -1;
    Defaults(s);
    if (element) {
        element->m_systemID = index;
        s->elementId = element->m_id;
    }
    s->destroyAtRoomEnd = !persistent;
    if (layerId != -1 && element) {
        CLayer* layer = nullptr;
        // The depth comes from the layer that already holds the element in the current room, else
        // from the layer with the given id in the target room. If neither is found, it stays 0.
        CLayerManager::GetElementFromID(Run_Room, element->m_id, &layer);
        if (!layer) layer = CLayerManager::GetLayerFromID(CLayerManager::GetTargetRoom(), layerId);
        if (layer) s->depth = static_cast<float>(layer->m_depth);
    }
    return index;
}

void ParticleSystem_Clear(int32_t index, bool relayer) {
    ParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    FreeEmitters(s);
    Defaults(s);
    if (!relayer) return;
    CLayer* layer = nullptr;
    if (s->elementId != -1) CLayerManager::GetElementFromID(Run_Room, s->elementId, &layer);
    // Already on a layer at depth 0, which matches the depth just reset, so the element can stay
    // where it is.
    if (layer && layer->m_depth == 0) return;
    Unplace(s);
    PlaceAtDepth(index, 0.0f);
}

void ParticleSystem_Destroy(int32_t index) {
    ParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    FreeEmitters(s);
    Defaults(s);
    // Has to come before the free, as it reads elementId to find the element.
    Unplace(s);
    std::free(s);
    s_systems[index] = nullptr;
    // Drops a queued depth change, so that a new system reusing this number does not inherit it.
    s_relayer.erase(std::remove(s_relayer.begin(), s_relayer.end(), index), s_relayer.end());
}

void ParticleSystem_DestroyAll() {
    for (int32_t i = 0; i < static_cast<int32_t>(s_systems.size()); ++i) ParticleSystem_Destroy(i);
    s_systems.clear();
    s_systems.shrink_to_fit();
    s_relayer.clear();
    // The table is empty by now, so this frees every stored layer name.
    SizeNames();
}

int32_t ParticleSystem_GetLayer(int32_t index) {
    ParticleSystem* s = ParticleSystem_Get(index);
    if (!s || s->elementId == -1) return -1;
    CLayer* layer = nullptr;
    CLayerManager::GetElementFromID(Run_Room, s->elementId, &layer);
    return layer ? layer->m_id : -1;
}

void ParticleSystem_SetLayer(int32_t index, int32_t layerId) {
    ParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    // The old element goes first, whether or not the new layer is found.
    Unplace(s);
    CRoom* target = CLayerManager::GetTargetRoom();
    if (!target) return;
    if (target == Run_Room) {
        if (CLayer* layer = CLayerManager::GetLayerFromID(target, layerId)) {
            s->depth = static_cast<float>(layer->m_depth);
            CLayerParticleSystemElement* e = CLayerManager::GetNewParticleSystemElement();
            e->m_systemID = index;
            Bind(index, e, CLayerManager::AddElement(target, layer, e, true));
            return;
        }
    }
    // Reached when the layer id is unknown or the target room is not the current one: the system
    // goes on a dynamic layer at its stored depth.
    PlaceAtDepth(index, s->depth);
}

void ParticleSystem_SetDepth(int32_t index, float depth) {
    ParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    s->depth = depth;
    // Only the number is queued, so setting depth 5 and then 9 before the next pass moves the
    // element once, to 9.
    if (std::find(s_relayer.begin(), s_relayer.end(), index) == s_relayer.end()) {
        if (s_relayer.capacity() < 32) s_relayer.reserve(32);
        s_relayer.push_back(index);
    }
}

void ParticleSystem_ApplyDepth(int32_t index) {
    ParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    // A depth change replaces the element with a new one, so the system's elementId changes too.
    Unplace(s);
    PlaceAtDepth(index, s->depth);
}

void ParticleSystem_ApplyPendingDepths() {
    for (size_t i = 0; i < s_relayer.size(); ++i) ParticleSystem_ApplyDepth(s_relayer[i]);
    s_relayer.clear();
}

// Makes a setter that looks the system up and does nothing if there is none; the body sees it as
// s.
#define PS_SET(name, params, body)                  \
    void ParticleSystem_##name params {             \
        ParticleSystem* s = ParticleSystem_Get(index); \
        if (!s) return;                             \
        body                                        \
    }
PS_SET(SetColour, (int32_t index, int32_t colour, float alpha), s->colour = colour; s->alpha = alpha;)
PS_SET(SetPosition, (int32_t index, float x, float y), s->x = x; s->y = y;)
PS_SET(SetAngle, (int32_t index, float angle), s->angle = angle;)
PS_SET(SetAutoUpdate, (int32_t index, bool flag), s->autoUpdate = flag;)
PS_SET(SetAutoDraw, (int32_t index, bool flag), s->autoDraw = flag;)
PS_SET(SetGlobalSpace, (int32_t index, bool flag), s->globalSpace = flag;)
PS_SET(SetDrawOrder, (int32_t index, bool oldToNew), s->oldToNew = oldToNew;)
PS_SET(SetMatrix, (int32_t index, const float* matrix), std::memcpy(s->matrix, matrix, sizeof(s->matrix));)
#undef PS_SET

void ParticleSystem_RoomEnd() {
    // The loop below indexes the names by system number, so both lists must have the same length.
    SizeNames();
    for (int32_t i = 0; i < static_cast<int32_t>(s_systems.size()); ++i) {
        ParticleSystem* s = s_systems[i];
        if (!s) continue;
        CLayer* layer = nullptr;
        CLayerElementBase* element =
            s->elementId != -1 ? CLayerManager::GetElementFromID(Run_Room, s->elementId, &layer) : nullptr;
        if (s->destroyAtRoomEnd) {
            // The element stays on a layer of the room's own, showing nothing.
            if (layer && !layer->m_dynamic && element) {
                // Cutting both links before the destroy keeps Unplace from removing the element
                // from its layer.
                static_cast<CLayerParticleSystemElement*>(element)->m_systemID = -1;
                s->elementId = -1;
            }
            ParticleSystem_Destroy(i);
            FreeName(i);
            continue;
        }
        Unplace(s);
        FreeName(i);
        // Only a named layer of the room's own is remembered; a system from a dynamic layer is
        // placed by depth in the next room.
        if (layer && layer->m_pName && !layer->m_dynamic) s_layerNames[i] = MemoryManager::StrDup(layer->m_pName);
    }
}

void ParticleSystem_RoomStart() {
    SizeNames();
    for (int32_t i = 0; i < static_cast<int32_t>(s_systems.size()); ++i) {
        ParticleSystem* s = s_systems[i];
        // A system that already has an element is left where it is.
        if (!s || s->elementId != -1) continue;
        const char* name = s_layerNames[i];
        if (!name || !Run_Room) {
            PlaceAtDepth(i, s->depth);
            continue;
        }
        CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, name);
        // If the new room has no layer of that name, one is added at the system's depth.
        if (!layer) layer = CLayerManager::AddLayer(Run_Room, Particle_Trunc(s->depth), name);
        CLayerParticleSystemElement* e = CLayerManager::GetNewParticleSystemElement();
        e->m_systemID = i;
        int32_t id = layer ? CLayerManager::AddElement(Run_Room, layer, e, true) : -1;
        if (id == -1) id = CLayerManager::AddElementAtDepth(Run_Room, Particle_Trunc(s->depth), e, true, true);
        Bind(i, e, id);
    }
    // The names serve one room change only.
    for (size_t i = 0; i < s_layerNames.size(); ++i) FreeName(i);
    s_layerNames.clear();
}

void Particle_ResetAll() {
    ParticleType_FreeAll();
    ParticleEffect_Forget();
    ParticleSystem_DestroyAll();
}

void Particle_Shutdown() {
    // Empties every system first; the later ParticleSystem_DestroyAll then finds no emitters left
    // and frees just the systems.
    for (ParticleSystem* s : s_systems)
        if (s) FreeEmitters(s);
    ParticleType_FreeAll();
    ParticleEffect_Forget();
    ParticleSystem_DestroyAll();
    Particle_FreeShapeTextures();
    Particle_FreeAssets();
}

// Points straight into the table's storage, so it goes stale when a new system makes the table
// grow or when ParticleSystem_DestroyAll runs.
const void* const* ParticleSystem_Slots() { return reinterpret_cast<const void* const*>(s_systems.data()); }
