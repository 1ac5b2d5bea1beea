// Sequence elements on a writer-made room: the room's sequence elements get
// their instances when the room starts and free them when it ends; the
// placement setters mark what changed, a miss logs its line, playback acts
// on the instance, and sequence_instance_exists, exists and destroy find or
// remove the elements. There are no sequence assets yet: creating one
// raises its not-found error.
#include "runtime/Files/Function/Function_LayerTest.h"

#include "Room/Room_Layout.h"
#include "Sequence/Sequence_Main.h"

namespace {

using namespace layertest;
namespace RL = FormLayout::RoomLayer;

// rm_Seq: an assets layer with two sequence elements (sequences 2 and 5)
// and a sprite element.
Pack::Game SequenceGame() {
    Pack::Game game;
    Pack::Object plain;
    plain.name = "o_plain";
    game.objects = {plain};
    game.header.roomOrder = {0};
    Pack::Room room;
    room.name = "rm_Seq";
    Pack::RoomLayer assets;
    assets.name = "Assets";
    assets.id = 1;
    assets.type = RL::kAssets;
    assets.sequences = {Pack::LayerSequence{"first", 2, 5, 6, 1.0f, 1.0f, 0xFFFFFFFFu, 1.5f, 0, 3.0f, 0.0f},
                        Pack::LayerSequence{"second", 5}};
    assets.sprites = {Pack::LayerSprite{"spr", 0}};
    room.layers = {assets};
    game.rooms = {room};
    return game;
}

struct Sequences : GameWorld {
    Pack::Game Game() override { return SequenceGame(); }
    void SetUp() override {
        GameWorld::SetUp();
        CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, "Assets");
        ASSERT_NE(layer, nullptr);
        for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
            if (e->m_type == LAYER_ELEMENT_SPRITE) m_sprite = e->m_id;
            if (e->m_type != LAYER_ELEMENT_SEQUENCE) continue;
            auto* s = static_cast<CLayerSequenceElement*>(e);
            (s->m_sequenceIndex == 2 ? m_first : m_second) = s;
        }
        ASSERT_TRUE(m_first && m_second);
    }
    CLayerSequenceElement* m_first = nullptr;
    CLayerSequenceElement* m_second = nullptr;
    int32_t m_sprite = -1;
};

TEST_F(Sequences, TheRoomsSequenceElementsGetInstancesThatTheRoomEndFrees) {
    CSequenceInstance* instance = SequenceManager::GetInstance(m_first->m_instanceIndex);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(m_first->m_bRuntimeDataInitialised);
    EXPECT_EQ(instance->m_sequenceIndex, 2);
    EXPECT_EQ(instance->m_headPosition, 3.0f);
    EXPECT_EQ(Run_Room->m_playingSequences.m_count, 2);
    // The index is read as a number: a fraction or a value past 32 bits
    // names no sequence, and a string led by "-" reads as a negative one.
    const struct {
        A index;
        const char* result;
    } exists[] = {{2, "true"}, {5, "true"}, {3, "false"}, {2.5, "false"}, {4294967298.0, "false"}, {"-1", "false"}};
    for (const auto& c : exists) EXPECT_EQ(R("sequence_instance_exists", {c.index}), c.result);
    EXPECT_EQ(R("layer_sequence_exists", {"Assets", m_first->m_id}), "1");
    EXPECT_EQ(R("layer_sequence_exists", {"Assets", m_sprite}), "0");

    // Destroying an element frees its instance and leaves the room's list.
    const int32_t slot = m_second->m_instanceIndex;
    EXPECT_EQ(R("layer_sequence_destroy", {m_second->m_id}), "-1");
    EXPECT_EQ(SequenceManager::GetInstance(slot), nullptr);
    EXPECT_EQ(R("sequence_instance_exists", {5}), "false");
    EXPECT_EQ(Run_Room->m_playingSequences.m_count, 1);
    // Given another kind's id, it removes that element.
    R("layer_sequence_destroy", {m_sprite});
    EXPECT_EQ(R("layer_sprite_exists", {"Assets", m_sprite}), "0");

    // The game's end frees the rest with its room.
    const int32_t first = m_first->m_instanceIndex;
    Run_GameEnd();
    EXPECT_EQ(SequenceManager::GetInstance(first), nullptr);
}

TEST_F(Sequences, PlacementSettersStoreAndMarkWhatChanged) {
    const int32_t id = m_first->m_id;
    EXPECT_EQ(R("layer_sequence_x", {id, 7}), "-1");
    EXPECT_EQ(m_first->m_changedMask, 0x4000u);
    EXPECT_EQ(R("layer_sequence_get_x", {id}), "7");
    R("layer_sequence_angle", {id, 30});
    R("layer_sequence_yscale", {id, 2});
    EXPECT_EQ(m_first->m_changedMask, 0x4000u | 0x100u | 0x8000u);
    EXPECT_EQ(R("layer_sequence_get_angle", {id}), "30");
    EXPECT_EQ(R("layer_sequence_get_yscale", {id}), "2");

    const struct {
        const char* name;
        std::vector<A> args;
        const char* result;
        const char* log;
    } cases[] = {
        {"layer_sequence_x", {m_sprite, 1}, "-1", "layer_sequence_x() - invalid sequence element specified"},
        {"layer_sequence_xscale", {9999, 1}, "-1", "layer_sequence_xscale() - invalid sequence element specified"},
        {"layer_sequence_get_x", {m_sprite}, "-1", ""},
        {"layer_sequence_get_headdir", {m_sprite}, "1", ""},
        {"layer_sequence_get_headpos", {m_sprite}, "-1", ""},
        {"layer_sequence_is_paused", {9999}, "-1", ""},
        {"layer_sequence_y", {1}, "error: layer_sequence_y() - wrong number of arguments", ""},
        {"sequence_instance_exists", {}, "error: sequence_instance_exists() - wrong number of arguments", ""},
        {"layer_sequence_create", {"Assets", 0, 0, "seq_none"}, "error: layer_sequence_create() - couldn't find specified sequence\n", ""},
        {"layer_sequence_create", {"Assets", 0, 0, 0}, "error: layer_sequence_create argument 4 invalid reference to (sequence) - requested 0 max is 0", ""},
        {"layer_sequence_create", {"nothing", 0, 0, 0}, "error: layer_sequence_create() - could not find specified layer in current room", ""},
        // No sequence asset: the struct getters and the length keep -1.
        {"layer_sequence_get_instance", {m_first->m_id}, "-1", ""},
        {"layer_sequence_get_sequence", {m_first->m_id}, "-1", ""},
        {"layer_sequence_get_length", {m_first->m_id}, "-1", ""},
    };
    for (const auto& c : cases) {
        g_console.clear();
        EXPECT_EQ(R(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(g_console, c.log) << c.name;
    }
}

TEST_F(Sequences, PlaybackActsOnTheElementsInstance) {
    const int32_t id = m_first->m_id;
    CSequenceInstance* instance = SequenceManager::GetInstance(m_first->m_instanceIndex);
    ASSERT_NE(instance, nullptr);
    R("layer_sequence_headpos", {id, -5});
    EXPECT_EQ(R("layer_sequence_get_headpos", {id}), "0");
    EXPECT_EQ(m_first->m_changedMask, 0x1000000000000ull);
    m_first->m_changedMask = 0;
    R("layer_sequence_headpos", {id, 0});  // already there: nothing marked
    EXPECT_EQ(m_first->m_changedMask, 0u);

    R("layer_sequence_headdir", {id, -2});
    EXPECT_EQ(R("layer_sequence_get_headdir", {id}), "-1");
    R("layer_sequence_headdir", {id, 0});
    EXPECT_EQ(R("layer_sequence_get_headdir", {id}), "-1");
    R("layer_sequence_headdir", {id, 0.001});
    EXPECT_EQ(R("layer_sequence_get_headdir", {id}), "1");

    R("layer_sequence_pause", {id});
    EXPECT_EQ(R("layer_sequence_is_paused", {id}), "1");
    R("layer_sequence_speedscale", {id, 0.5});
    EXPECT_EQ(R("layer_sequence_get_speedscale", {id}), "0.5");
    // A finished instance going forward is rewound to the start.
    instance->m_finished = true;
    instance->m_headPosition = instance->m_lastHeadPosition = 12;
    R("layer_sequence_play", {id});
    EXPECT_EQ(R("layer_sequence_is_paused", {id}), "0");
    EXPECT_EQ(R("layer_sequence_is_finished", {id}), "0");
    EXPECT_EQ(instance->m_headPosition, 0.0f);
    EXPECT_EQ(instance->m_lastHeadPosition, 0.0f);
    // An unfinished, playing instance is left alone.
    instance->m_headPosition = 4;
    R("layer_sequence_play", {id});
    EXPECT_EQ(instance->m_headPosition, 4.0f);
}

TEST_F(Sequences, AnElementMadeInATemplateHasNoInstanceUntilItsRoomIsBuilt) {
    // A bare instance from the stand-in serves the playback built-ins.
    CSequenceInstance* bare = SequenceManager::NewInstance();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_sequenceIndex, -1);
    CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, "Assets");
    CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
    const int32_t id = CLayerManager::AddElement(Run_Room, layer, element, false);
    EXPECT_EQ(R("layer_sequence_get_headpos", {id}), "-1");
    R("layer_sequence_pause", {id});
    EXPECT_FALSE(bare->m_paused);
    element->m_instanceIndex = bare->m_id;
    R("layer_sequence_pause", {id});
    EXPECT_TRUE(bare->m_paused);
    element->m_instanceIndex = -1;
    SequenceManager::FreeInstance(bare);
}

}  // namespace
