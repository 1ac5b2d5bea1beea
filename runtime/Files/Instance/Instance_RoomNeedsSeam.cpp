// What the instance commands, the event built-ins and the built-in variables
// need of rooms, layers and asynchronous events before those exist.
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Main.h"
#include "Layer/Layer_Manager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"

// Stands in until rooms: the instance joins the room's active list at the depth.
CInstance* CRoom::CreateInstanceAtDepth(int32_t depth, int32_t objectIndex, float x, float y) {
    auto* instance = new CInstance(Instance_NextId++, objectIndex, true, x, y);
    instance->i_depth = static_cast<float>(depth);
    AddExistingInstance(instance);
    return instance;
}

// Stands in until rooms: there are no layers to place the instance on.
CInstance* CRoom::CreateInstanceOnLayer(CLayer*, int32_t objectIndex, float x, float y) {
    auto* instance = new CInstance(Instance_NextId++, objectIndex, true, x, y);
    AddExistingInstance(instance);
    return instance;
}

// Stands in until rooms: a room has no layers.
CLayer* CLayerManager::GetLayerFromID(CRoom*, int32_t) { return nullptr; }
// Stands in until rooms: a room has no layers.
CLayer* CLayerManager::GetLayerFromName(CRoom*, const char*) { return nullptr; }
// Stands in until rooms: no layer holds instances.
void CLayerManager::AddInstanceToLayer(CRoom*, CLayer*, CInstance*) {}
// Stands in until rooms: no layer holds instances.
void CLayerManager::RemoveInstance(CRoom*, CInstance*) {}
// Stands in until rooms: nothing moves instances between layers.
void Layer_QueueRelayer(CInstance*, bool) {}
// Stands in until rooms: no layer exists to be asked.
bool Layer_IsDynamic(const CLayer*) { return false; }

// Stands in until rooms: the room table is empty.
bool Room_Exists(int32_t) { return false; }
// Stands in until rooms: the room order is empty.
int32_t Room_First() { return -1; }
// Stands in until rooms: the room order is empty.
int32_t Room_Last() { return -1; }
// Stands in until rooms: the room order is empty.
int32_t Room_Next(int32_t) { return -1; }
// Stands in until rooms: the room order is empty.
int32_t Room_Previous(int32_t) { return -1; }

