/*
 * Describes a small two-room game, writes it as a data file in memory, loads that image into the
 * runtime and starts it, so saves are taken from and applied to live state. Starting comes before
 * everything else here, because saving and loading act on the running game. Nothing resets that
 * game between calls, so what one load leaves is what the next save or load meets. Both directions
 * pass through a temporary buffer that is deleted before returning.
 */
#include "FuzzSaveWorld.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "IO/IO_Main.h"
#include "MemoryManager.h"
#include "Pack_Game.h"
#include "Room/Room_Types.h"
#include "Room/Room_Layout.h"
#include "Base/Run_Main.h"
#include "Run/Run_SaveLoad.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

namespace {

namespace RL = FormLayout::RoomLayer;

Pack::RoomLayer Layer(const char* name, int32_t id, int32_t type, int32_t depth) {
    Pack::RoomLayer layer;
    layer.name = name;
    layer.id = id;
    layer.type = type;
    layer.depth = depth;
    return layer;
}

Pack::Game WorldGame() {
    Pack::Game game;
    Pack::Object a;
    a.name = "o_A";
    Pack::Object b;
    b.name = "o_B";
    b.parent = 0;
    game.objects = {a, b};
    game.globalVariables = 3;
    game.header.roomOrder = {0, 1};
    for (int32_t r = 0; r < 2; ++r) {
        Pack::Room room;
        room.name = r == 0 ? "rm_One" : "rm_Two";
        room.caption = r == 0 ? "First" : "";
        room.persistent = true;
        room.enableViews = true;
        Pack::RoomView view;
        view.visible = true;
        view.viewX = 10 * r;
        view.viewWidth = 320;
        view.viewHeight = 240;
        room.views = {view};
        // Ids stay distinct across the rooms: room 0 gets 100001 and 100002, room 1 gets 100011
        // and 100012. The instance layer below lists the same two, and layer ids follow the same
        // step of ten (1 to 4, then 11 to 14).
        const int32_t first = 100001 + 10 * r;
        room.instances = {Pack::RoomInstance{16, 16, 0, first}, Pack::RoomInstance{32, 48, 1, first + 1}};
        Pack::RoomLayer tiles = Layer("Tiles", 10 * r + 1, RL::kTilemap, 300);
        tiles.mapWidth = 3;
        tiles.mapHeight = 2;
        // One cell for each of the 3 * 2 places; the last carries bit 28 on top of the number 6.
        tiles.cells = {1, 2, 3, 4, 5, 0x10000006};
        Pack::RoomLayer back = Layer("Back", 10 * r + 2, RL::kBackground, 400);
        back.background.colour = 0x80FF0000;
        back.background.htiled = true;
        Pack::RoomLayer assets = Layer("Assets", 10 * r + 3, RL::kAssets, 200);
        Pack::LayerSprite sprite;
        sprite.x = 5;
        sprite.xscale = 2.0f;
        assets.sprites = {sprite, sprite};
        Pack::RoomLayer instances = Layer("Instances", 10 * r + 4, RL::kInstances, 0);
        instances.instances = {first, first + 1};
        room.layers = {tiles, back, assets, instances};
        game.rooms.push_back(room);
    }
    return game;
}

// The data file stays alive for the whole run: the tables point into it.
uint8_t* s_image = nullptr;

}  // namespace

bool SaveWorld_Start() {
    std::vector<uint8_t> image;
    std::string error;
    if (!Pack::WriteGameFile(WorldGame(), &image, &error)) {
        std::fprintf(stderr, "the saved-game world was not written: %s\n", error.c_str());
        return false;
    }
    // The vector ends with this function, so its bytes move to a block that lives until
    // SaveWorld_End.
    s_image = static_cast<uint8_t*>(std::malloc(image.size()));
    std::memcpy(s_image, image.data(), image.size());
    const auto size = static_cast<uint32_t>(image.size());
    if (!LoadGameHeader(s_image, size) || !LoadGameChunks(s_image, size)) {
        std::fprintf(stderr, "the saved-game world did not load: %s\n", GameFile_GetError());
        return false;
    }
    // The global-set flags, as the runner makes them after the data file.
    Variable_Global_Init();
    GameRunning = true;
    IO_Init();
    Run_GameInit();
    if (Run_Room == nullptr) {
        std::fprintf(stderr, "the saved-game world has no current room\n");
        return false;
    }
    return true;
}

// A load still queued is dropped before the game ends, and the image is freed last, after the
// release of the tables that point into it.
void SaveWorld_End() {
    Run_ClearPendingLoad();
    Run_GameEnd();
    IO_End();
    Runner_ReleaseGame();
    std::free(s_image);
    s_image = nullptr;
}

// 1024 is only the starting size, so the length comes from m_UsedSize after the save. A failed
// save gives an empty string.
std::string SaveWorld_Save() {
    const int32_t index = Buffer_Create(1024, BUFFER_GROW, 1);
    std::string bytes;
    if (Run_SaveGame(index)) {
        const IBuffer* buffer = Buffer_Get(index);
        bytes.assign(reinterpret_cast<const char*>(buffer->m_pData), static_cast<size_t>(buffer->m_UsedSize));
    }
    Buffer_Delete(index);
    return bytes;
}

// Empty input still gets a one-byte buffer, with a used size of 0.
bool SaveWorld_Load(const std::string& bytes) {
    const auto size = static_cast<int32_t>(bytes.size());
    const int32_t index = Buffer_Create(size > 0 ? size : 1, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (size > 0) std::memcpy(buffer->m_pData, bytes.data(), bytes.size());
    // The memcpy goes past the buffer's own writing, so the used size is set by hand.
    buffer->m_UsedSize = size;
    bool applied = false;
    if (Run_QueueLoadBuffer(index)) applied = Run_ProcessPendingLoad();
    // Deleted only once the pending load has been processed, so the buffer exists for as long as
    // that load could read it.
    Buffer_Delete(index);
    // A room change the save left pending happens after the frame.
    if (applied) Run_RoomSwitch();
    return applied;
}

}  // namespace fuzz
