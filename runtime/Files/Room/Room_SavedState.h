// A live room's part of a saved game read and checked but not yet applied:
// the loader reads every room of a save into these first and changes the
// running game only when the whole save is good.
#pragma once
#include "Layer/Layer_Types.h"
#include "Room/Room_Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class SaveIn;

struct SavedTilemap {
    int32_t tileset = -1;
    std::string name;
    bool hasName = false;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float frame = 0.0f;
    std::vector<uint32_t> cells;
    uint32_t mask = 0;
};

struct SavedLayer {
    int32_t id = -1;
    std::string name;
    bool hasName = false;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool dynamic = false;
    int32_t beginScript = -1, endScript = -1, effect = -1, shader = -1;
    std::vector<CLayerBackgroundData> backgrounds;
    std::vector<SavedTilemap> tilemaps;
    std::vector<CLayerSpriteElement> sprites;
    std::vector<CLayerTileElement> tiles;
};

// Reads one saved layer record; false (the fault in `in`) when damaged.
bool SavedLayer_Read(SaveIn& in, SavedLayer* out);
// Makes the layer and its elements in the room; built at once when asked.
void SavedLayer_Apply(CRoom* room, const SavedLayer& saved, bool build);

struct SavedRoom {
    SavedRoom() = default;
    ~SavedRoom();  // deletes the instances not handed to a room
    SavedRoom(const SavedRoom&) = delete;
    SavedRoom& operator=(const SavedRoom&) = delete;

    std::string caption, creationCodeName;
    bool hasCaption = false, hasCreationCodeName = false;
    int32_t width = 0, height = 0, speed = 0;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = false;
    bool enableViews = false;
    CRoomView views[8];
    std::vector<SavedLayer> layers;
    // Read instances: unlinked, outside the instance-id table.
    std::vector<CInstance*> active, deactivated;
};

// Reads one saved room; false (the fault in `in`) when damaged.
bool SavedRoom_Read(SaveIn& in, SavedRoom* out);
// Fills a new room from the saved one; the instances move into the room.
// With `current` they enter the instance-id table and their objects' lists.
void SavedRoom_Apply(CRoom* room, SavedRoom& saved, bool current);
