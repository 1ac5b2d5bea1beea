// Calling the layer built-ins through their own table in a world with a
// current room (or a writer-made game started in its first room): arguments as numbers, texts and references, results in the
// readable form of the built-in tests (or "error: <message>"), and the debug
// console lines the calls wrote.
#pragma once
#include "runtime/Files/Function/Function_TestCall.h"
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"

#include "Background/Background_Main.h"
#include "Camera/Camera_Manager.h"
#include "Code/Code_Function.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_GC.h"
#include "Room/Room_Types.h"
#include "Room/Room_Load.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Run/Run_Room.h"
#include "Base/Debug_Console.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Run/Run_Registrars.h"

#include <cstring>
#include <string>
#include <vector>

namespace layertest {

using fntest::A;

inline std::string g_console;
inline void Capture(const char* text) { g_console += text; }

// A reference argument.
inline A Ref(int32_t type, int32_t index) { return A::Kind(KIND_REF, RefType_Encode(type, static_cast<uint32_t>(index))); }

struct LayerWorld : objtest::World {
    testbuiltins::BuiltinTableSwap table;

    void SetUp() override {
        World::SetUp();
        table.Empty();
        Room_Layers_RegisterBuiltins();
        if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
        LastLayerId = DataMaxLayerId = 0;
        LayerTargetRoom = -1;
        g_ForceDrawDepth = false;
        g_ForcedDrawDepth = 0.0f;
        g_console.clear();
        ConsoleOutputHook = &Capture;
    }
    void TearDown() override {
        ConsoleOutputHook = nullptr;
        LayerTargetRoom = -1;
        g_ForceDrawDepth = false;
        table.Restore();
        World::TearDown();
    }

    static int32_t Row(const char* name) {
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) return i;
        ADD_FAILURE() << "no built-in " << name;
        return -1;
    }

    // Calls the built-in through the table; the result is the caller's.
    testbuiltins::Result Call(const char* name, const std::vector<A>& list, CInstance* self = nullptr) {
        testbuiltins::Result result;
        const int32_t row = Row(name);
        if (row < 0) return result;
        std::vector<RValue> args(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const A& a = list[i];
            if (a.type == A::Number) {
                args[i].val = a.number;
                args[i].flags = 0;
                args[i].kind = KIND_NUMBER;
            } else if (a.type == A::Text) {
                RValue_InitString(&args[i], a.text);
            } else {
                args[i] = a.raw;
            }
        }
        struct Free {
            std::vector<RValue>& args;
            ~Free() {
                for (RValue& v : args) RValue_Free(&v);
            }
        } release{args};
        CallBuiltinRow(row, result.v, self, self, static_cast<int>(args.size()), args.data());
        return result;
    }

    // The readable result, or "error: <message>".
    std::string R(const char* name, const std::vector<A>& list, CInstance* self = nullptr) {
        try {
            testbuiltins::Result result = Call(name, list, self);
            if (result.Kind() == KIND_REF) return "ref " + std::to_string(result.Index());
            return fntest::Show(result.v);
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }
    double N(const char* name, const std::vector<A>& list) {
        testbuiltins::Result result = Call(name, list);
        return RValue_ToReal(&result.v);
    }

    CLayer* NewLayer(int32_t depth, const char* name = nullptr) { return CLayerManager::AddLayer(m_room, depth, name); }
};

// A world whose game comes from the writer: backgrounds, objects and rooms
// are read, and the game starts in its first room.
struct GameWorld : LayerWorld {
    virtual Pack::Game Game() = 0;

    void SetUp() override {
        LayerWorld::SetUp();
        m_collector = g_GC.m_enabled;
        g_GC.m_enabled = false;
        delete m_room;  // rooms come from the room switch here
        m_room = nullptr;
        Run_Room = nullptr;
        Room_Init();
        g_RoomCurrentIndex = -1;
        GameRunning = true;
        ASSERT_TRUE(Load(Game()));
        m_stateDepth = g_RenderStates.StackDepth();
        Run_GameInit();
        ASSERT_NE(Run_Room, nullptr);
        g_console.clear();
    }
    void TearDown() override {
        g_TileMask = 0x7FFFFFFFu;
        NewRoom = -1;
        Run_GameEnd();
        // The game start saved a level of render states; later tests expect none.
        while (g_RenderStates.StackDepth() > m_stateDepth) g_RenderStates.RestoreState(false);
        Room_Init();
        Camera_ResetAll();
        Background_DeleteAll();
        g_GC.m_enabled = m_collector;
        LayerWorld::TearDown();
    }
    ::testing::AssertionResult Load(const Pack::Game& game) {
        std::vector<uint8_t> bytes = formtest::Write(game);
        m_image = std::make_unique<formtest::ExactImage>(bytes);
        if (!LoadGameHeader(m_image->data(), m_image->size())) return ::testing::AssertionFailure() << "header pass";
        const uint32_t gen8 = formtest::ChunkBody(bytes, FormLayout::Tag::GEN8);
        GEN8_Load(m_image->data() + gen8, formtest::ReadU32(bytes, gen8 - 4));
        Object_ResetAll();
        struct Chunk {
            uint32_t tag;
            bool (*load)(uint8_t*, uint32_t, uint8_t*);
        } chunks[] = {{FormLayout::Tag::BGND, &Background_Load},
                      {FormLayout::Tag::OBJT, &Object_Load},
                      {FormLayout::Tag::ROOM, &Room_Load}};
        for (const Chunk& c : chunks) {
            const uint32_t body = formtest::ChunkBody(bytes, c.tag);
            if (body == 0) continue;  // a chunk the game does not write
            if (!c.load(m_image->data() + body, formtest::ReadU32(bytes, body - 4), m_image->data()))
                return ::testing::AssertionFailure() << GameFile_GetError();
        }
        return ::testing::AssertionSuccess();
    }
    bool m_collector = true;
    int32_t m_stateDepth = 0;
};

}  // namespace layertest
