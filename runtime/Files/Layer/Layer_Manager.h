// The layer manager: the routines that find the layers of a room and put
// instances on them or take them off.
#pragma once
#include <cstdint>

class CInstance;
class CLayer;
class CRoom;

class CLayerManager {
public:
    static CLayer* GetLayerFromID(CRoom* room, int32_t id);
    static CLayer* GetLayerFromName(CRoom* room, const char* name);
    static void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
    static void RemoveInstance(CRoom* room, CInstance* instance);
};

// Queues an instance whose depth changed; `unique` skips one already queued.
void Layer_QueueRelayer(CInstance* instance, bool unique);
// True for a layer the room made for instances placed by depth.
bool Layer_IsDynamic(const CLayer* layer);
