// The live room as the instance code reads it: its active and deactivated
// instance lists, its persistence and its physics world; the current room
// and the pending room change.
#pragma once
#include <cstdint>

class CInstance;
class CLayer;
class CPhysicsWorld;

struct RoomInstanceList {
    CInstance* m_pFirst = nullptr;
    CInstance* m_pLast = nullptr;
    int32_t m_count = 0;
};

class CRoom {
public:
    CRoom() = default;
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // A new instance of the object at the position, entered into the room
    // (at the depth, or on the layer) without its events.
    CInstance* CreateInstanceAtDepth(int32_t depth, int32_t objectIndex, float x, float y);
    CInstance* CreateInstanceOnLayer(CLayer* layer, int32_t objectIndex, float x, float y);
    // Appends an instance made elsewhere to the active list and enters it
    // into the instance-id table.
    void AddExistingInstance(CInstance* instance);
    // Takes an instance out of the instance-id table, its object's lists and
    // the room's list that holds it, and deletes it.
    void DeleteInstance(CInstance* instance);
    // Deletes every instance of both lists marked destroyed.
    void RemoveDeadInstances();

    RoomInstanceList m_active;
    RoomInstanceList m_deactivated;
    bool m_persistent = false;
    CPhysicsWorld* m_pPhysicsWorld = nullptr;
};

// The current room, null when none.
extern CRoom* Run_Room;
// The room-change request: -1 none, 0 or more a room index, -200 restart,
// -300 load the pending saved game, -100 and -400 end the game.
extern int32_t NewRoom;
