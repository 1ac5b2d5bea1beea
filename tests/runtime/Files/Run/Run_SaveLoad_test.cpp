// Saved games on a writer-made game with two persistent rooms (tilemap,
// background, sprite and instance layers; views with cameras): the round
// trip through a file and through the buffer built-ins, the queueing rules,
// a pending room change, the activation calls after a load, saves that cannot be made, the globals where
// scripts set them and the global-set flags, a table of damaged saves each
// refused with one warning (a save of another number of globals with the
// format error) and the game unchanged, and random byte flips of a real save.
#include "runtime/Files/IO/FileAreaTest.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Camera/Camera_Manager.h"
#include "Code/Code_MainSerialise.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Debug/Debug_Link.h"
#include "Base/Debug_Console.h"
#include "Function/Function_GameInstance.h"
#include "Code/VM_ExecGC.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKeys.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Layout.h"
#include "Room/Room_Load.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Run/Run_Room.h"
#include "Buffer/Run_SaveIO.h"
#include "Run/Run_SaveLoad.h"
#include "Variable/Variable_BuiltIn.h"
#include "Variable/Variable_GlobalSave.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace objtest;
namespace RL = FormLayout::RoomLayer;

std::string g_console;
void Capture(const char* text) { g_console += text; }

constexpr int32_t kOneA = 100001;  // o_A in rm_One
constexpr int32_t kOneB = 100002;  // o_B in rm_One
constexpr int32_t kTwoA = 100010;  // o_A in rm_Two
constexpr int32_t kTwoB = 100011;  // o_B in rm_Two

using objtest::RoomLayer;

// o_A and o_B; rm_One and rm_Two, both persistent, each with a tilemap, a
// background, an asset layer of two sprites and an instance layer, and a
// visible view with its camera.
Pack::Game SampleGame() {
    Pack::Game game;
    Pack::Object a;
    a.name = "o_A";
    Pack::Object b;
    b.name = "o_B";
    game.objects = {a, b};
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
        const int32_t base = r == 0 ? kOneA : kTwoA;
        room.instances = {Pack::RoomInstance{16, 16, 0, base}, Pack::RoomInstance{32, 48, 1, base + 1}};
        Pack::RoomLayer tiles = RoomLayer("Tiles", 10 * r + 1, RL::kTilemap, 300);
        tiles.tileset = 0;
        tiles.mapWidth = 3;
        tiles.mapHeight = 2;
        tiles.cells = {1, 2, 3, 4, 5, 0x10000006};
        Pack::RoomLayer back = RoomLayer("Back", 10 * r + 2, RL::kBackground, 400);
        back.background.colour = 0x80FF0000;
        back.background.htiled = true;
        Pack::RoomLayer assets = RoomLayer("Assets", 10 * r + 3, RL::kAssets, 200);
        Pack::LayerSprite s1;
        s1.x = 5;
        s1.xscale = 2.0f;
        Pack::LayerSprite s2;
        s2.y = 7;
        s2.colour = 0xFFFFFFFF;
        assets.sprites = {s1, s2};
        Pack::RoomLayer instances = RoomLayer("Instances", 10 * r + 4, RL::kInstances, 0);
        instances.instances = {base, base + 1};
        room.layers = {tiles, back, assets, instances};
        game.rooms.push_back(room);
    }
    return game;
}

struct SaveLoad : World, filetest::FileAreaDirs {
    void SetUp() override {
        World::SetUp();
        MakeArea();
        m_collector = g_GC.m_enabled;
        g_GC.m_enabled = false;
        delete m_room;
        m_room = nullptr;
        Run_Room = nullptr;
        Room_Init();
        LastLayerId = DataMaxLayerId = 0;
        g_RoomCurrentIndex = -1;
        g_console.clear();
        ConsoleOutputHook = &Capture;
        GameRunning = true;
        m_globalCount = g_VariGlobalCount;
        g_VariGlobalCount = 3;
        Buffer_FreeAll();
        IO_Init();
        ASSERT_TRUE(Load(SampleGame()));
        Run_GameInit();
        ASSERT_EQ(Room_GetCurrentIndex(), 0);
    }
    void TearDown() override {
        Run_ClearPendingLoad();
        NewRoom = -1;
        Run_GameEnd();
        ConsoleOutputHook = nullptr;
        Room_Init();
        Camera_ResetAll();
        IO_Init();
        Buffer_FreeAll();
        g_VariGlobalCount = m_globalCount;
        g_GC.m_enabled = m_collector;
        RemoveArea();
        World::TearDown();
    }

    ::testing::AssertionResult Load(const Pack::Game& game) {
        return objtest::LoadObjectsAndRooms(game, &m_image);
    }

    // Acts on a request as the frame driver does after a frame.
    static void Switch(int32_t room) {
        NewRoom = room;
        EXPECT_FALSE(Run_RoomSwitch());
    }
    // The frame body's first step, then the room switch after the frame.
    static bool Frame() {
        const bool loaded = Run_ProcessPendingLoad();
        Run_RoomSwitch();
        return loaded;
    }

    static CLayerTilemapElement* Tilemap(CRoom* room) {
        CLayer* layer = CLayerManager::GetLayerFromName(room, "Tiles");
        for (CLayerElementBase* e = layer ? layer->m_pFirstElement : nullptr; e; e = e->m_pNext)
            if (e->m_type == LAYER_ELEMENT_TILEMAP) return static_cast<CLayerTilemapElement*>(e);
        return nullptr;
    }
    // The cell of global i, where Variable_Global_Set keeps it.
    static RValue* Global(int32_t i) { return g_pGlobal->GetOwnVar(VARIABLE_SLOT_USER + i); }
    // The game's global-set flags cut to 4 (a save may hold any number): the
    // 10000 alike words would take most of the time of the damaged saves and
    // most of the random flips.
    static void FewFlags() { g_GlobalSetFlagCount = 4; }
    // Moves an instance as scripts do (its box follows).
    static void Move(int32_t id, float x, float y) { Instance_FindById(id)->SetPosition(x, y); }

    // rm_One visited and kept, then rm_Two made current, with state on every
    // part a save holds.
    void Populate() {
        CInstance* a = Instance_FindById(kOneA);
        ASSERT_NE(a, nullptr);
        a->SetPosition(21.5f, a->i_y);
        a->SetAlarm(3, 9);
        RValue_Free(a->GetOwnVar(7));
        a->GetOwnVar(7)->val = 42.0;
        a->GetOwnVar(7)->kind = KIND_NUMBER;
        Tilemap(Run_Room)->m_pTiles[4] = 77;
        Switch(1);
        ASSERT_EQ(Room_GetCurrentIndex(), 1);
        CInstance* b = Instance_FindById(kTwoB);
        ASSERT_NE(b, nullptr);
        InstancePath* path = b->PathBlock();
        path->i_pathindex = 2;
        path->i_pathposition = 0.25f;
        path->i_pathspeed = 3.0f;
        RValue_InitString(b->GetOwnVar(4), "kept");
        b->SetDeactivated(true);
        Run_Room->ApplyActivationChanges();
        ASSERT_EQ(Run_Room->m_deactivated.m_count, 1);
        Move(kTwoA, Instance_FindById(kTwoA)->i_x, -8.0f);
        Tilemap(Run_Room)->m_pTiles[0] = 0x20000009;
        CLayerManager::GetLayerFromName(Run_Room, "Back")->m_xoffset = 12.5f;
        CLayerManager::AddLayer(Run_Room, -50, "Extra");
        for (CLayerElementBase* e = CLayerManager::GetLayerFromName(Run_Room, "Assets")->m_pFirstElement; e;
             e = e->m_pNext)
            if (e->m_type == LAYER_ELEMENT_SPRITE) static_cast<CLayerSpriteElement*>(e)->m_imageBlend = 0xFFFFFFFFu;
        Run_Room->m_Views[1]->viewX = 10.7f;  // saved as 10
        Global(0)->val = 7.0;
        Global(0)->kind = KIND_NUMBER;
        RValue_InitString(Global(2), "global text");
        g_RunState.score = 1234;
        g_RunState.health = 55.5;
        VirtualKey_Add(1, 2, 30, 40, 65);
        if (CCamera* camera = CCameraManager::GetCamera(Run_Room->m_Views[0]->cameraId)) camera->m_viewX = 33.0f;
    }

    // A text of the state a load restores, read from the live objects.
    static std::string State() {
        std::string s = "room " + std::to_string(Room_GetCurrentIndex()) + " new " + std::to_string(NewRoom) +
                        " score " + std::to_string(g_RunState.score) + " health " + std::to_string(g_RunState.health);
        for (int32_t g = 0; g < 3; ++g) {
            const RValue* v = g_pGlobal->FindOwnVar(VARIABLE_SLOT_USER + g);
            s += " g" + std::to_string(g) + "=" +
                 (!v ? "-" : KindOf(*v) == KIND_STRING ? std::string(v->pRefString->m_text) : std::to_string(v->val));
        }
        for (int32_t r = 0; r < Room_GetLiveCount(); ++r) {
            CRoom* room = Room_GetLive(r);
            if (!room) continue;
            s += "\n[" + std::to_string(r) + (room == Run_Room ? " current" : "") + " " +
                 (room->m_pCaption ? room->m_pCaption : "-") + " views " + std::to_string(room->m_Views[0]->viewX) +
                 "]";
            for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext) {
                s += " L" + std::to_string(l->m_id) + ":" + (l->m_pName ? l->m_pName : "-") + "@" +
                     std::to_string(l->m_depth) + "/" + std::to_string(l->m_xoffset) + "#" +
                     std::to_string(l->m_elementCount);
            }
            if (CLayerTilemapElement* t = Tilemap(room)) {
                s += " cells";
                for (int32_t i = 0; i < t->m_mapWidth * t->m_mapHeight; ++i) s += " " + std::to_string(t->m_pTiles[i]);
            }
            for (const RoomInstanceList* list : {&room->m_active, &room->m_deactivated}) {
                for (CInstance* i = list->m_pFirst; i; i = i->m_pNext) {
                    const RValue* v7 = i->FindOwnVar(7);
                    const RValue* v4 = i->FindOwnVar(4);
                    s += "\n  " + std::to_string(i->i_id) + " o" + std::to_string(i->i_objectindex) + " " +
                         std::to_string(i->i_x) + "," + std::to_string(i->i_y) + " a3=" + std::to_string(i->timer[3]) +
                         " flags " + std::to_string(i->m_Instflags & (INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVATED_LIST |
                                                                       INSTANCE_PERSISTENT | INSTANCE_ON_LAYER)) +
                         " layer " + std::to_string(i->m_nLayerID) + " id-table " +
                         std::to_string(Instance_FindById(i->i_id) == i) +
                         " path " + (i->pPath ? std::to_string(i->pPath->i_pathindex) + "@" +
                                                     std::to_string(i->pPath->i_pathposition)
                                               : "-") +
                         " v7 " + (v7 ? std::to_string(v7->val) : "-") +
                         " v4 " + (v4 && KindOf(*v4) == KIND_STRING ? v4->pRefString->m_text : "-");
                }
            }
        }
        const VirtualKey& key = IO_VirtualKeys()[0];
        s += "\nkey " + std::to_string(key.flags) + " " + std::to_string(key.key) + " " + std::to_string(key.right);
        CCamera* camera = Run_Room ? CCameraManager::GetCamera(Run_Room->m_Views[0]->cameraId) : nullptr;
        s += " camera " + (camera ? std::to_string(camera->m_viewX) : std::string("-"));
        return s;
    }

    // A save made into a new grow buffer, as bytes.
    static std::string SaveBytes() {
        const int32_t index = Buffer_Create(1024, BUFFER_GROW, 1);
        EXPECT_TRUE(Run_SaveGame(index));
        IBuffer* buffer = Buffer_Get(index);
        std::string bytes(reinterpret_cast<const char*>(buffer->m_pData), static_cast<size_t>(buffer->m_UsedSize));
        Buffer_Delete(index);
        return bytes;
    }
    // A script buffer holding the bytes.
    static int32_t BufferOf(const std::string& bytes) {
        const int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        if (!bytes.empty()) std::memcpy(Buffer_Get(index)->m_pData, bytes.data(), bytes.size());
        Buffer_Get(index)->m_UsedSize = static_cast<int32_t>(bytes.size());
        return index;
    }

    bool m_collector = true;
    int32_t m_globalCount = 0;
};

// The first offset where two saves differ (their shorter length when one
// is the start of the other), -1 when they are equal; keeps failures short.
long Differ(const std::string& a, const std::string& b) {
    if (a == b) return -1;
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;

    return static_cast<long>(at);
}

RValue Number(double v) {
    RValue value;
    value.val = v;
    value.flags = 0;
    value.kind = KIND_NUMBER;
    return value;
}

TEST_F(SaveLoad, AFileRoundTripRestoresEveryRoomAndSavesTheSameBytesAgain) {
    Populate();
    const std::string saved = State();
    ASSERT_TRUE(Run_SaveGameToFile("slot.sav"));
    const std::string bytes = Get(save / "slot.sav");
    EXPECT_EQ(Differ(bytes, SaveBytes()), -1);

    // Everything changes: instances, globals, cells, layers, the room.
    Move(kTwoA, Instance_FindById(kTwoA)->i_x, 1000.0f);
    Global(0)->val = -1.0;
    Tilemap(Run_Room)->m_pTiles[0] = 0;
    CLayerManager::RemoveLayer(Run_Room, CLayerManager::GetLayerFromName(Run_Room, "Assets")->m_id);
    VirtualKey_Delete(1);
    g_RunState.score = 0;
    Switch(0);
    Move(kOneB, 99.0f, Instance_FindById(kOneB)->i_y);
    ASSERT_NE(State(), saved);

    Run_LoadGame("slot.sav");
    EXPECT_EQ(Run_TemporaryLoadBuffer(), Run_PendingLoadBuffer());
    EXPECT_NE(State(), saved) << "a load waits for the next frame";
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Run_TemporaryLoadBuffer(), -1);
    EXPECT_EQ(Buffer_Get(Run_PendingLoadBuffer()), nullptr);
    EXPECT_EQ(State(), saved);
    EXPECT_EQ(Differ(SaveBytes(), bytes), -1);
    EXPECT_EQ(g_console.find("WARNING"), std::string::npos) << g_console;
    EXPECT_EQ(Run_Room->m_Views[1]->viewX, 10.0f);
    for (CLayerElementBase* e = CLayerManager::GetLayerFromName(Run_Room, "Assets")->m_pFirstElement; e; e = e->m_pNext)
        if (e->m_type == LAYER_ELEMENT_SPRITE) { EXPECT_EQ(static_cast<CLayerSpriteElement*>(e)->m_imageBlend, 0xFFFFFFFFu); }

    // The kept room comes back as saved when it is visited.
    Switch(0);
    CInstance* a = Instance_FindById(kOneA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->i_x, 21.5f);
    EXPECT_EQ(a->GetAlarm(3), 9);
    EXPECT_EQ(InstancesOf(0).size(), 1u);
    EXPECT_TRUE(a->m_Instflags & INSTANCE_ON_LAYER);
    EXPECT_EQ(Tilemap(Run_Room)->m_pTiles[4], 77u);
}

TEST_F(SaveLoad, TheBufferBuiltInsSaveAtThePositionAndLoadFromTheStart) {
    Populate();
    const std::string saved = State();
    const std::string bytes = SaveBytes();
    const int32_t index = Buffer_Create(16, BUFFER_GROW, 4);
    RValue result;
    RValue_SetUndefined(&result);
    RValue arg = Number(index);
    F_GameSaveBuffer(result, nullptr, nullptr, 1, &arg);
    Move(kTwoA, -3.0f, Instance_FindById(kTwoA)->i_y);
    RValue_Free(Global(2));
    Global(2)->kind = KIND_UNDEFINED;
    F_GameLoadBuffer(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(Run_PendingLoadBuffer(), index);
    EXPECT_EQ(Run_TemporaryLoadBuffer(), -1);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(State(), saved);
    EXPECT_NE(Buffer_Get(index), nullptr) << "the script keeps its buffer";
    EXPECT_EQ(Differ(SaveBytes(), bytes), -1);

    // A buffer too small for the save says so.
    const int32_t small = Buffer_Create(64, BUFFER_FIXED, 1);
    g_console.clear();
    EXPECT_FALSE(Run_SaveGame(small));
    EXPECT_NE(g_console.find("did not fit"), std::string::npos);
    // No such buffer: nothing saved or queued.
    arg = Number(999);
    F_GameSaveBuffer(result, nullptr, nullptr, 1, &arg);
    F_GameLoadBuffer(result, nullptr, nullptr, 1, &arg);
    EXPECT_NE(g_console.find("WARNING: No buffer available for 999\n"), std::string::npos);
    EXPECT_EQ(Run_PendingLoadBuffer(), -1);
}

// Globals as scripts write them (Variable_Global_Set, user slots from
// 100000): set, game_save, changed, game_load, read back after the frame.
TEST_F(SaveLoad, AGlobalSetBeforeTheSaveReadsBackAfterTheLoad) {
    RValue one = Number(1.0), two = Number(2.0), result;
    RValue_SetUndefined(&result);
    RValue name;
    RValue_InitString(&name, "globals.sav");
    Variable_Global_Set(VARIABLE_SLOT_USER + 0, ARRAY_INDEX_WHOLE, &one);
    F_GameSave(result, nullptr, nullptr, 1, &name);
    Variable_Global_Set(VARIABLE_SLOT_USER + 0, ARRAY_INDEX_WHOLE, &two);
    Variable_Global_Set(VARIABLE_SLOT_USER + 2, ARRAY_INDEX_WHOLE, &two);  // unset in the save
    F_GameLoad(result, nullptr, nullptr, 1, &name);
    RValue_Free(&name);
    EXPECT_TRUE(Frame());
    RValue out;
    RValue_SetUndefined(&out);
    EXPECT_TRUE(Variable_Global_Get(VARIABLE_SLOT_USER + 0, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(KindOf(out), KIND_NUMBER);
    EXPECT_EQ(out.val, 1.0);
    EXPECT_EQ(KindOf(*Global(2)), KIND_UNSET);
}

TEST_F(SaveLoad, QueuedLoadsFollowTheirRules) {
    const std::string first = SaveBytes();
    const std::string firstState = State();
    Move(kOneA, 500.0f, Instance_FindById(kOneA)->i_y);
    const std::string second = SaveBytes();
    const std::string secondState = State();
    Move(kOneA, 0.0f, Instance_FindById(kOneA)->i_y);

    // Two script buffers in one step: the second replaces the first.
    const int32_t one = BufferOf(first), two = BufferOf(second);
    EXPECT_TRUE(Run_QueueLoadBuffer(one));
    EXPECT_TRUE(Run_QueueLoadBuffer(two));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(State(), secondState);

    // A file load while another file load waits: the first is applied.
    Put(save / "one.sav", first);
    Put(save / "two.sav", second);
    Run_LoadGame("one.sav");
    g_console.clear();
    Run_LoadGame("two.sav");
    EXPECT_NE(g_console.find("WARNING: Load game being ignored due to load game already queued\n"), std::string::npos);
    EXPECT_FALSE(Run_QueueLoadBuffer(two)) << "a script buffer waits behind a file too";
    EXPECT_TRUE(Frame());
    EXPECT_EQ(State(), firstState);

    // Missing and null names.
    g_console.clear();
    Run_LoadGame("none.sav");
    Run_LoadGame(nullptr);
    EXPECT_NE(g_console.find("WARNING: Game load failed, none.sav not found\n"), std::string::npos);
    EXPECT_NE(g_console.find("WARNING: Game load failed, null filename passed\n"), std::string::npos);
    EXPECT_FALSE(Frame());
}

TEST_F(SaveLoad, APendingRoomChangeIsRestoredAndActedOnAfterTheLoadsFrame) {
    NewRoom = 1;  // asked for in the saving step
    const std::string bytes = SaveBytes();
    NewRoom = -1;
    EXPECT_TRUE(Run_QueueLoadBuffer(BufferOf(bytes)));
    EXPECT_TRUE(Run_ProcessPendingLoad());
    EXPECT_EQ(NewRoom, 1);
    EXPECT_EQ(Room_GetCurrentIndex(), 0);
    Run_RoomSwitch();
    EXPECT_EQ(Room_GetCurrentIndex(), 1);
}

// Room switches, saves, loads and restarts reach the debugger as game-flow
// messages.
TEST_F(SaveLoad, TheGameFlowIsPostedToTheDebuggerAsFlowMessages) {
    struct Row {
        const char* text;
        void (*act)();
    } rows[] = {
        {"Room switch from rm_One to rm_Two", [] { Switch(1); }},
        {"Save game", [] { SaveBytes(); }},
        {"Load game", [] { EXPECT_TRUE(Run_QueueLoadBuffer(BufferOf(SaveBytes()))); }},
        {"Game restarted", [] { Command_RestartGame(); }},
    };
    for (const Row& row : rows) {
        Debug_ResetLinkState();
        row.act();
        const DebugLink& link = g_DebugLink;
        const DebugMessage* begin = link.messages;
        const DebugMessage* end = begin + link.messageCount;
        const auto* found =
            std::find_if(begin, end, [&](const DebugMessage& m) { return std::strcmp(m.text, row.text) == 0; });
        ASSERT_NE(found, end) << row.text;
        EXPECT_EQ(found->category, static_cast<uint32_t>(DEBUG_MSG_FLOW)) << row.text;
    }
    Debug_ResetLinkState();
}

// The activation built-ins keep the candidates they gathered: a load drops
// the instances they hold (the collector frees them later) and brings new
// ones, which the next call must walk instead.
TEST_F(SaveLoad, ActivationCallsAfterALoadWalkTheLoadedInstances) {
    CInstance* b = Instance_FindById(kOneB);
    ASSERT_NE(b, nullptr);
    b->Deactivate();
    Run_Room->ApplyActivationChanges();
    const std::string bytes = SaveBytes();
    // Both lists gathered, nothing changed by them: their marks are down.
    Instance_DeactivateRegion(nullptr, -100000.0f, -100000.0f, 1.0f, 1.0f, true, false);
    instance_activate_object_Direct(nullptr, nullptr, Instance_FindById(kOneA)->i_objectindex);
    std::vector<CInstance*> before;
    for (const RoomInstanceList* list : {&Run_Room->m_active, &Run_Room->m_deactivated})
        for (CInstance* i = list->m_pFirst; i; i = i->m_pNext) before.push_back(i);
    ASSERT_EQ(before.size(), 2u);

    g_GC.m_enabled = true;  // the load only unlinks what it drops
    EXPECT_TRUE(Run_QueueLoadBuffer(BufferOf(bytes)));
    EXPECT_TRUE(Frame());
    g_GC.m_enabled = false;
    // Freed as the collector frees them.
    for (CInstance* old : before) {
        GC_RemoveFromGenerations(old);
        GCObjectTable::Release(&g_GCObjectTable, old->m_handle);
        old->m_handle = -1;
        old->Free(0);
    }

    CInstance* a = Instance_FindById(kOneA);
    b = Instance_FindById(kOneB);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(b->m_Instflags & INSTANCE_DEACTIVATED);
    Instance_ActivateAll();
    EXPECT_FALSE(b->m_Instflags & INSTANCE_DEACTIVATED) << "the loaded deactivated instance stays so";
    Run_Room->ApplyActivationChanges();
    Instance_DeactivateAll(nullptr, false);
    EXPECT_TRUE(a->m_Instflags & INSTANCE_DEACTIVATED) << "a loaded instance stays active";
    EXPECT_TRUE(b->m_Instflags & INSTANCE_DEACTIVATED);
}

// A kept room's instance whose destroy waits for a later frame (as a
// rollback game defers those of managed instances) is taken off its layer
// when the room is left: a load leaves it off (no layer is made for it in the
// kept room), so saving again gives the same bytes, and the room's next start
// places it.
TEST_F(SaveLoad, AKeptRoomsInstanceOffItsLayerStaysOffThroughALoad) {
    CInstance* waiting = Instance_FindById(kOneA);
    ASSERT_NE(waiting, nullptr);
    waiting->m_Instflags |= INSTANCE_DESTROY_PENDING;
    waiting->m_DestroyFrame = 1 << 30;
    ++Run_Room->m_pendingCount;
    Switch(1);
    ASSERT_EQ(waiting->m_nLayerID, -1);
    const std::string bytes = SaveBytes();
    const int32_t layers = Room_GetLive(0)->m_layerCount;

    EXPECT_TRUE(Run_QueueLoadBuffer(BufferOf(bytes)));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Room_GetLive(0)->m_layerCount, layers);
    EXPECT_EQ(Differ(SaveBytes(), bytes), -1);

    CInstance* kept = nullptr;
    for (CInstance* i = Room_GetLive(0)->m_active.m_pFirst; i; i = i->m_pNext)
        if (i->i_id == kOneA) kept = i;
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->m_Instflags & INSTANCE_ON_LAYER);
    Switch(0);
    EXPECT_TRUE(kept->m_Instflags & INSTANCE_ON_LAYER);
}

TEST_F(SaveLoad, ARoomWithPhysicsCannotBeSavedAndLeavesNothingBehind) {
    Switch(1);  // rm_One kept
    Room_GetLive(0)->m_physicsWorld = true;
    int32_t highest = 0, length = 0;
    const int32_t before = Buffer_CountActive(&highest, &length);
    EXPECT_THROW(Run_SaveGameToFile("physics.sav"), QBZKCException);
    EXPECT_FALSE(Exists(save / "physics.sav"));
    EXPECT_EQ(Buffer_CountActive(&highest, &length), before);
    Room_GetLive(0)->m_physicsWorld = false;
}

// Offsets of items in a save of the running game, measured with the writer's
// own parts.
struct SaveMap {
    size_t globals = 0, flags = 0, rooms = 0, firstRoom = 0, layers = 0, tilemapWidth = 0, instances = 0, firstObject = 0,
           keys = 0;
};

size_t Measure(void (*write)(IBuffer*, void*), void* context) {
    IBuffer buffer(64, BUFFER_GROW, 1);
    write(&buffer, context);
    return static_cast<size_t>(buffer.m_UsedSize);
}

SaveMap MapSave(const std::string& bytes) {
    SaveMap m;
    // Items 1 to 18: 14 four-byte values, the health double and the three
    // empty captions.
    m.globals = 4 * 14 + 8 + 3;
    const size_t globals = Measure([](IBuffer* b, void*) { Globals_Save(SaveOut(b).Values()); }, nullptr);
    const size_t cameras = Measure([](IBuffer* b, void*) { CCameraManager::Serialise(b); }, nullptr);
    m.rooms = m.globals + globals + cameras;
    // The flag count, then one word per flag, ends the globals block.
    m.flags = m.globals + globals - 4 * (1 + static_cast<size_t>(g_GlobalSetFlags ? g_GlobalSetFlagCount : 0));
    m.firstRoom = m.rooms + 16;
    CRoom* room = Room_GetLive(0);
    const size_t header = Measure(
        [](IBuffer* b, void* r) {
            auto* room = static_cast<CRoom*>(r);
            SaveOut out(b);
            out.Text(room->m_pCaption);
            for (int i = 0; i < 3; ++i) out.S32(0);
            out.Bool(false);
            out.U32(0);
            out.Bool(false);
            out.Text(room->m_pCreationCodeName);
            out.Bool(false);
            for (const CRoomView* view : room->m_Views) CRoom::SaveView(view, out);
        },
        room);
    m.layers = m.firstRoom + header;
    size_t at = m.layers + 4;
    for (const CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext) {
        // id, name, 11 values, the background and tilemap counts, the
        // tile set, the element's name, x and y.
        if (layer->m_pName && std::strcmp(layer->m_pName, "Tiles") == 0) {
            const char* element = SaveLoad::Tilemap(room)->m_pName;
            m.tilemapWidth = at + 4 + std::strlen(layer->m_pName) + 1 + 4 * 11 + 4 + 4 + 4 +
                             (element ? std::strlen(element) : 1) + 1 + 8;
        }
        struct Context {
            CRoom* room;
            const CLayer* layer;
        } c{room, layer};
        at += Measure(
            [](IBuffer* b, void* p) {
                auto* c = static_cast<Context*>(p);
                SaveOut out(b);
                c->room->SaveLayer(c->layer, out);
            },
            &c);
    }
    m.instances = at;
    m.firstObject = at + 4 + 8;
    m.keys = bytes.size() - (8 + VIRTUAL_KEY_COUNT * 44);
    return m;
}

void PutS32(std::string* bytes, size_t at, int32_t value) { std::memcpy(bytes->data() + at, &value, 4); }

int32_t S32At(const std::string& bytes, size_t at) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The save holds the last instance id handed out; a load hands out the one
// after it. A save holding the next id instead (as earlier saves did) loads
// too and only skips one id.
TEST_F(SaveLoad, TheSaveHoldsTheLastInstanceIdAndALoadHandsOutTheOneAfterIt) {
    Instance_NextId = 200000;  // past every id of the file
    const int32_t last = Run_Room->CreateInstance(0, 1.0f, 1.0f)->i_id;
    const std::string bytes = SaveBytes();
    const size_t counter = MapSave(bytes).rooms + 4;
    EXPECT_EQ(S32At(bytes, counter), last);
    std::string earlier = bytes;
    PutS32(&earlier, counter, last + 1);
    for (const auto& [save, next] : {std::pair{bytes, last + 1}, std::pair{earlier, last + 2}}) {
        Run_Room->CreateInstance(0, 2.0f, 2.0f);  // made after the save, gone with the load
        ASSERT_TRUE(Run_QueueLoadBuffer(BufferOf(save)));
        EXPECT_TRUE(Frame());
        EXPECT_EQ(Run_Room->CreateInstance(0, 3.0f, 3.0f)->i_id, next);
    }
    EXPECT_EQ(g_console.find("WARNING"), std::string::npos) << g_console;
}

// The global-set flags end the globals block: their count, then each as 1 or
// 0. A save holding none (count 0, as earlier saves were written) still
// loads, and leaves the game without flags.
TEST_F(SaveLoad, TheGlobalSetFlagsAreSavedAndRestoredAndSavesWithoutThemLoad) {
    ASSERT_EQ(g_GlobalSetFlagCount, 10000);
    g_GlobalSetFlags[0] = 1;
    g_GlobalSetFlags[2] = 1;
    Global(0)->val = 7.0;
    Global(0)->kind = KIND_NUMBER;
    const std::string bytes = SaveBytes();
    const std::string state = State();
    const SaveMap m = MapSave(bytes);
    const size_t flags = m.flags;
    ASSERT_LT(flags, m.rooms) << "the globals block holds no flags";
    EXPECT_EQ(S32At(bytes, flags), 10000);
    EXPECT_EQ(S32At(bytes, flags + 4), 1);
    EXPECT_EQ(S32At(bytes, flags + 8), 0);
    EXPECT_EQ(S32At(bytes, flags + 12), 1);

    g_GlobalSetFlags[0] = g_GlobalSetFlags[2] = 0;
    g_GlobalSetFlags[1] = 1;
    EXPECT_TRUE(Run_QueueLoadBuffer(BufferOf(bytes)));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_GlobalSetFlagCount, 10000);
    EXPECT_TRUE(Variable_Global_IsSet(VARIABLE_SLOT_USER + 0));
    EXPECT_FALSE(Variable_Global_IsSet(VARIABLE_SLOT_USER + 1));
    EXPECT_TRUE(Variable_Global_IsSet(VARIABLE_SLOT_USER + 2));
    EXPECT_EQ(Differ(SaveBytes(), bytes), -1);

    // The same save with a flag count of 0 and no flags.
    const std::string earlier = bytes.substr(0, flags) + std::string(4, '\0') + bytes.substr(flags + 4 * (1 + 10000));
    Global(0)->val = -1.0;
    EXPECT_TRUE(Run_QueueLoadBuffer(BufferOf(earlier)));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(State(), state);
    EXPECT_EQ(g_GlobalSetFlagCount, 0);
    EXPECT_FALSE(Variable_Global_IsSet(VARIABLE_SLOT_USER + 0));
    EXPECT_EQ(Differ(SaveBytes(), earlier), -1);
    EXPECT_EQ(g_console.find("WARNING"), std::string::npos) << g_console;
}

TEST_F(SaveLoad, DamagedSavesAreRefusedWholeWithOneWarning) {
    FewFlags();
    Switch(1);
    Switch(0);  // both rooms live, rm_One current
    const std::string good = SaveBytes();
    const std::string state = State();
    const SaveMap m = MapSave(good);
    ASSERT_EQ(good.substr(m.tilemapWidth, 8), std::string("\x03\0\0\0\x02\0\0\0", 8)) << "map of the save";
    int32_t object = 0;
    std::memcpy(&object, good.data() + m.firstObject, 4);
    ASSERT_EQ(object, 0) << "map of the save";

    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    std::vector<Case> cases;
    auto patched = [&](size_t at, int32_t value) {
        std::string bytes = good;
        PutS32(&bytes, at, value);
        return bytes;
    };
    cases.push_back({"wrong marker", patched(0, 853), "not the saved-game marker"});
    // Refused like any damaged save, not raised (a raise would end the game).
    cases.push_back({"another global count", patched(m.globals, 4), "Save game format has changed"});
    cases.push_back({"negative room count", patched(m.rooms, -1), "room count -1"});
    cases.push_back({"room count past the table", patched(m.rooms, 3), "room count 3"});
    cases.push_back({"huge layer count", patched(m.layers, 0x7FFFFFFF), "the layer count"});
    cases.push_back({"huge cell count", patched(m.tilemapWidth, 0x10000), "a tilemap of 65536 x 2"});
    cases.push_back({"huge instance count", patched(m.instances, 1 << 24), "the active instance count"});
    cases.push_back({"negative instance id counter", patched(m.rooms + 4, -3), "instance id counter -3"});
    cases.push_back({"unknown value kind", patched(m.globals + 4, 0x5A5A), "global 0 has a damaged value"});
    cases.push_back({"unknown object", patched(m.firstObject, 57), "unknown object 57"});
    const size_t secondId = good.find(std::string(reinterpret_cast<const char*>(&kOneB), 4), m.firstObject);
    ASSERT_NE(secondId, std::string::npos) << "map of the save";
    cases.push_back({"two instances of one id", patched(secondId, kOneA), "two instances have the id 100001"});
    cases.push_back({"129 keys", patched(m.keys + 4, 129), "virtual-key block"});
    cases.push_back({"no current room", patched(8, 5), "current room 5"});
    cases.push_back({"pending change to no room", patched(12, -257), "pending room change -257"});
    cases.push_back({"pending change past the table", patched(12, 2), "pending room change 2"});
    // Cut at every item boundary (every value is 4 bytes or a text).
    for (size_t cut = 0; cut < good.size(); cut += 4) cases.push_back({"cut", good.substr(0, cut), nullptr});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.bytes.size()));
        g_console.clear();
        const int32_t index = BufferOf(c.bytes);
        ASSERT_TRUE(Run_QueueLoadBuffer(index));
        EXPECT_FALSE(Run_ProcessPendingLoad());
        const std::string warning = "WARNING: Game load failed, buffer " + std::to_string(index);
        EXPECT_EQ(g_console.find(warning), 0u) << g_console;
        EXPECT_EQ(g_console.find('\n'), g_console.size() - 1) << "one line: " << g_console;
        if (c.fault) {
            EXPECT_NE(g_console.find(c.fault), std::string::npos) << g_console;
        }
        EXPECT_EQ(Buffer_Get(index)->m_Position, 0);
        ASSERT_EQ(State(), state);
        Buffer_Delete(index);
    }
    EXPECT_EQ(Differ(SaveBytes(), good), -1);

    // From a file: refused, and its temporary buffer goes.
    Put(save / "other.sav", patched(m.globals, 4));
    int32_t highest = 0, length = 0;
    const int32_t buffers = Buffer_CountActive(&highest, &length);
    Run_LoadGame("other.sav");
    const int32_t temporary = Run_TemporaryLoadBuffer();
    ASSERT_NE(Buffer_Get(temporary), nullptr);
    EXPECT_FALSE(Run_ProcessPendingLoad());
    EXPECT_EQ(Run_TemporaryLoadBuffer(), -1);
    EXPECT_EQ(Buffer_Get(temporary), nullptr);
    EXPECT_EQ(Buffer_CountActive(&highest, &length), buffers);
    EXPECT_EQ(State(), state);

    // A good save loads afterwards.
    Move(kOneA, 3.0f, Instance_FindById(kOneA)->i_y);
    ASSERT_TRUE(Run_QueueLoadBuffer(BufferOf(good)));
    EXPECT_TRUE(Run_ProcessPendingLoad());
    EXPECT_EQ(State(), state);
}

// An instance on a dynamic layer of the current room, saved with a change to
// the current room pending, so that the load's frame starts the room again.
// With its own id it stays on its layer through the start, and the game saves
// the same bytes again after another load. A negative id (no instance's) is
// refused: a room start never binds it to its layer element, so it dropped
// off the layer it stayed flagged as on, and each load of a later save made
// it a new dynamic layer.
TEST_F(SaveLoad, ASaveRestartingItsRoomSavesTheSameAgainAndANegativeInstanceIdIsRefused) {
    CInstance* moved = Instance_FindById(kOneA);
    ASSERT_NE(moved, nullptr);
    CLayerManager::RemoveInstance(Run_Room, moved);
    moved->i_depth = 0.0f;  // the instance layer's depth; only a dynamic layer is shared
    CLayerManager::AddInstanceByDepth(Run_Room, moved);
    CLayer* dynamic = CLayerManager::GetLayerFromID(Run_Room, moved->m_nLayerID);
    ASSERT_TRUE(dynamic && dynamic->m_dynamic);
    const int32_t layers = Run_Room->m_layerCount;
    NewRoom = 0;
    const std::string bytes = SaveBytes();
    NewRoom = -1;
    const SaveMap m = MapSave(bytes);

    // On a dynamic layer that holds its element, as its flag says.
    auto onItsLayer = [] {
        CInstance* instance = Instance_FindById(kOneA);
        CLayer* layer = instance ? CLayerManager::GetLayerFromID(Run_Room, instance->m_nLayerID) : nullptr;
        return layer && layer->m_dynamic && (instance->m_Instflags & INSTANCE_ON_LAYER) &&
               CLayerManager::GetInstanceLayerId(Run_Room, kOneA) == layer->m_id;
    };
    ASSERT_TRUE(Run_QueueLoadBuffer(BufferOf(bytes)));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Run_Room->m_layerCount, layers);
    EXPECT_TRUE(onItsLayer());
    const std::string again = SaveBytes();
    ASSERT_TRUE(Run_QueueLoadBuffer(BufferOf(again)));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Run_Room->m_layerCount, layers);
    EXPECT_EQ(Differ(SaveBytes(), again), -1);

    std::string negative = bytes;
    int32_t first = 0;
    std::memcpy(&first, bytes.data() + m.firstObject - 8, 4);
    ASSERT_EQ(first, kOneA) << "map of the save";  // the one on the dynamic layer, first in the list
    PutS32(&negative, m.firstObject - 8, -7);
    const std::string state = State();
    g_console.clear();
    ASSERT_TRUE(Run_QueueLoadBuffer(BufferOf(negative)));
    EXPECT_FALSE(Frame());
    EXPECT_NE(g_console.find("instance -7 has a negative id"), std::string::npos) << g_console;
    EXPECT_EQ(State(), state);
}

TEST_F(SaveLoad, RandomByteFlipsOfARealSaveCrashNothing) {
    FewFlags();
    Populate();
    const std::string good = SaveBytes();
    const std::string state = State();
    std::mt19937 random(20261214u);
    int32_t applied = 0;
    for (int32_t round = 0; round < 300; ++round) {
        std::string bytes = good;
        const int32_t flips = 1 + static_cast<int32_t>(random() % 4);
        for (int32_t f = 0; f < flips; ++f) bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
        const int32_t index = BufferOf(bytes);
        ASSERT_TRUE(Run_QueueLoadBuffer(index));
        const bool loaded = Run_ProcessPendingLoad();
        if (loaded) {
            ++applied;
            // Whatever the flips made is replaced by the good save.
            const int32_t back = BufferOf(good);
            ASSERT_TRUE(Run_QueueLoadBuffer(back));
            ASSERT_TRUE(Run_ProcessPendingLoad());
            Buffer_Delete(back);
        }
        ASSERT_EQ(State(), state) << "round " << round;
        Buffer_Delete(index);
    }
    RecordProperty("applied", applied);
}

}  // namespace
