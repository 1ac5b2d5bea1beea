// Shared by the object and instance tests: compiled events whose bodies run
// hooks the tests set, a log of the events that ran, and a fixture with the
// compiled game bound, a current room and object tables read from a file
// the packing tool wrote.
#pragma once
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

ZK_DECLARE_EVENT(Hook, A, 0);
ZK_DECLARE_EVENT(Hook, B, 0);
ZK_DECLARE_EVENT(Hook, C, 0);
ZK_DECLARE_EVENT(Hook, D, 0);
// x += hspeed
ZK_DECLARE_EVENT(o_Mover, Step, 0);

namespace objtest {

// What one run of a hook event saw.
struct Ran {
    int32_t hook;  // 0 A, 1 B, 2 C, 3 D
    int32_t self;  // instance id, -1 for something else
    int32_t eventObject;
    int32_t eventType;
    int32_t eventNumber;
    int32_t depth;
};

// The code indices of the hook events.
int32_t HookCode(int32_t hook);
inline int32_t CodeA() { return HookCode(0); }
inline int32_t CodeB() { return HookCode(1); }
inline int32_t CodeC() { return HookCode(2); }
inline int32_t CodeD() { return HookCode(3); }

using Hook = std::function<void(CInstance* self, CInstance* other)>;

inline Pack::ObjectEvent Event(int32_t type, int32_t subtype, int32_t code) { return Pack::ObjectEvent{type, subtype, code, true}; }

struct World : kit::KitFixture {
    void SetUp() override;
    void TearDown() override;

    // Writes a file with these objects and reads its object chunk.
    ::testing::AssertionResult LoadObjects(const std::vector<Pack::Object>& objects);
    // An instance of the object in the room with the next id (no events).
    CInstance* Place(int32_t objectIndex, float x = 0.0f, float y = 0.0f);
    // Place, then Pre-Create and Create as instance creation runs them.
    CInstance* Create(int32_t objectIndex, float x = 0.0f, float y = 0.0f);
    // The destroy of a script: Destroy and Clean Up once, then marked destroyed.
    static void Destroy(CInstance* instance);
    // Every instance of the object's list with descendants, in order.
    static std::vector<CInstance*> InstancesOf(int32_t objectIndex);

    std::vector<Ran> m_log;
    Hook m_hooks[4];
    CRoom* m_room = nullptr;
    std::unique_ptr<formtest::ExactImage> m_image;
};

// The fixture whose hooks the events run.
extern World* g_World;

// A room layer for a written game.
inline Pack::RoomLayer RoomLayer(const std::string& name, int32_t id, int32_t type, int32_t depth) {
    Pack::RoomLayer l;
    l.name = name;
    l.id = id;
    l.type = type;
    l.depth = depth;
    return l;
}

// Writes the game and reads its general information, objects and rooms from
// an exact-size copy, which *image keeps alive while the tables point into it.
inline ::testing::AssertionResult LoadObjectsAndRooms(const Pack::Game& game,
                                                      std::unique_ptr<formtest::ExactImage>* image) {
    std::vector<uint8_t> bytes = formtest::Write(game);
    *image = std::make_unique<formtest::ExactImage>(bytes);
    uint8_t* data = (*image)->data();
    if (!LoadGameHeader(data, (*image)->size())) return ::testing::AssertionFailure() << "header pass";
    struct Chunk {
        uint32_t tag;
        bool (*load)(uint8_t*, uint32_t, uint8_t*);
    } chunks[] = {{FormLayout::Tag::OBJT, &Object_Load}, {FormLayout::Tag::ROOM, &Room_Load}};
    const uint32_t gen8 = formtest::ChunkBody(bytes, FormLayout::Tag::GEN8);
    GEN8_Load(data + gen8, formtest::ReadU32(bytes, gen8 - 4));
    Object_ResetAll();
    for (const Chunk& c : chunks) {
        const uint32_t body = formtest::ChunkBody(bytes, c.tag);
        if (body == 0) return ::testing::AssertionFailure() << "missing chunk";
        if (!c.load(data + body, formtest::ReadU32(bytes, body - 4), data))
            return ::testing::AssertionFailure() << GameFile_GetError();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace objtest
