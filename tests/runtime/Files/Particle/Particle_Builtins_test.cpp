// Particle systems in rooms (layers, deferred depth, clearing, the hand-over
// from room to room) and the particle built-ins as (call, expected) rows.
#include "runtime/Files/Function/Function_LayerTest.h"

#include "Particle/Particle_Main.h"
#include "Run/Run_Step.h"

namespace {

using fntest::A;
using layertest::Ref;

// Adds the particle tables and built-ins to the layer fixture and owns the extra rooms a test
// makes; m_room stays with the base class.
struct ParticleWorld : layertest::LayerWorld {
    void SetUp() override {
        LayerWorld::SetUp();
        Particle_ResetAll();
        Particle_InitFunctions();
    }
    // Systems are reset while the rooms they stand in still exist. Run_Room may point to one of
    // the deleted rooms, so it goes back to m_room before the base class takes over.
    void TearDown() override {
        Particle_ResetAll();
        for (CRoom* room : m_rooms) delete room;
        Run_Room = m_room;
        LayerWorld::TearDown();
    }
    // Makes `room` the current room as a room change would: the old room's
    // end, then the new room's start.
    void Switch(CRoom* room) {
        // The end pass has to see the old room in Run_Room and the start pass the new one, so the
        // assignment stands between them.
        ParticleSystem_RoomEnd();
        Run_Room = room;
        ParticleSystem_RoomStart();
    }
    // m_rooms keeps the pointer, and TearDown deletes it.
    CRoom* NewRoom() { return m_rooms.emplace_back(new CRoom()); }
    // Looks in the current room only, so the answer changes with Switch. The system must exist,
    // since its record is read without a check.
    CLayer* LayerOf(int32_t system) {
        CLayer* layer = nullptr;
        CLayerManager::GetElementFromID(Run_Room, ParticleSystem_Get(system)->elementId, &layer);
        return layer;
    }
    static A Ps(int32_t i) { return Ref(REFTYPE_PARTICLE_SYSTEM_INSTANCE, i); }
    static A Pt(int32_t i) { return Ref(REFTYPE_PARTICLE_TYPE, i); }
    std::vector<CRoom*> m_rooms;
};

TEST_F(ParticleWorld, RegistersTheBuiltinsInTableOrder) {
    // Rows are counted from the first particle built-in, so functions registered before it do not
    // shift the numbers. The last of the 78 rows is effect_clear.
    EXPECT_EQ(g_BuiltinFunctionCount - Row("part_type_create"), 78);
    EXPECT_EQ(Row("particle_get_info") - Row("part_type_create"), 34);
    EXPECT_EQ(Row("part_particles_create") - Row("part_type_create"), 55);
    EXPECT_EQ(g_BuiltinFunctions[g_BuiltinFunctionCount - 1].m_name, std::string("effect_clear"));
}

TEST_F(ParticleWorld, BuiltinsAnswerOrReport) {
    // The rain check at the end depends on this width.
    m_room->m_width = 300;
    CLayer* stuff = NewLayer(10, "Stuff");
    R("part_type_create", {});        // type 0, destroyed below
    R("part_type_create", {});        // type 1
    R("part_system_create", {});      // system 0
    R("part_emitter_create", {Ps(0)});
    // The slot stays behind: index 0 no longer exists, yet the messages below still give 2 as the
    // limit for types.
    R("part_type_destroy", {Pt(0)});
    // The rows run in order on shared state and cannot be moved freely. The particle counts build
    // on each other: 2.9 is cut to 2, three more make 5, and the next burst of 3 makes 8.
    const struct {
        const char* name;
        std::vector<A> args;
        const char* expected;
    } rows[] = {
        {"part_type_exists", {Pt(0)}, "0"},
        {"part_type_exists", {Pt(1)}, "1"},
        {"part_type_clear", {Pt(0)},
         "error: part_type_clear argument 1 invalid reference to (particle_type) - requested 0 max is 2"},
        {"part_type_sprite", {Pt(1), -1, 1, 0, 0},
         "error: part_type_sprite argument 2 invalid reference to (sprite) - requested -1 max is 0"},
        {"part_type_step", {Pt(1), 1, -1}, "undefined"},
        {"part_emitter_delay", {Ps(0), 0, 1, 2, 2},
         "error: part_emitter_delay invalid argument 5 expecting a time source unit"},
        {"part_emitter_exists", {Ps(0), 99}, "0"},
        {"part_emitter_exists", {Ps(0), 0}, "1"},
        {"part_emitter_enable", {Ps(0), 3, 1},
         "error: part_emitter_enable argument 2 invalid reference to (particle_emitter) - requested 3 max is 1"},
        {"part_system_exists", {Ps(5)}, "0"},
        {"part_system_clear", {Ps(5)},
         "error: part_system_clear argument 1 invalid reference to (particle_system_instance) - requested 5 max is 1"},
        {"part_system_create_layer", {999},
         "error: part_system_create_layer invalid argument 1 layer ID (999) does not exist"},
        {"part_system_create_layer", {"nowhere"},
         "error: part_system_create_layer invalid argument 1 layer name (nowhere) does not exist"},
        {"part_system_create_layer", {"stuff"}, "ref 1"},
        {"part_system_create", {3},
         "error: part_system_create argument 1 invalid reference to (particle_system_resource) - requested 3"},
        {"particle_exists", {3}, "false"},
        {"part_emitter_burst", {Ps(0), 0, Pt(1), 2.9}, "undefined"},
        {"part_particles_count", {Ps(0)}, "2"},
        {"part_particles_create", {Ps(0), 0, 0, Pt(1), 3}, "undefined"},
        {"part_particles_count", {Ps(0)}, "5"},
        // The number is single precision before it is truncated: 3.
        {"part_emitter_burst", {Ps(0), 0, Pt(1), 2.99999999}, "undefined"},
        {"part_particles_count", {Ps(0)}, "8"},
        {"effect_create_below", {12, 0, 0, 1, 0}, "undefined"},
        {"part_type_exists", {Pt(35)}, "1"},
        {"part_type_exists", {Pt(36)}, "0"},
        {"effect_create_above", {10, 0, 0, 2, 0xFF}, "undefined"},
    };
    for (const auto& r : rows) EXPECT_EQ(R(r.name, r.args), r.expected) << r.name;
    // System 1 was made by the row that names the layer "stuff"; it stands on "Stuff", so layer
    // names match without regard to case.
    EXPECT_EQ(N("part_system_get_layer", {Ps(1)}), stuff->m_id);
    // Rain ignores the position and spreads over 1.2 room widths at the top.
    const ParticleSystem* above = ParticleSystem_Get(g_ParticleEffectAbove);
    ASSERT_NE(above, nullptr);
    const ParticleEmitter* e = above->emitters[0];
    EXPECT_EQ(e->count, 9);
    for (int32_t i = 0; i < e->count; ++i) {
        // 1.2 * 300 = 360 is the right-hand limit. The y range lies wholly above the room's top
        // edge, although the call gave position 0, 0.
        EXPECT_TRUE(e->particles[i]->x >= 0 && e->particles[i]->x < 360);
        EXPECT_TRUE(e->particles[i]->y >= -30 && e->particles[i]->y < -10);
    }
}

TEST_F(ParticleWorld, DescribesASystemWithItsEmittersAndTypes) {
    R("part_system_create", {});
    R("part_emitter_create", {Ps(0)});
    R("part_system_position", {Ps(0), 5, 6});
    // Gives the life_max of the emitter's type, or -1 when "parttype" is not a struct. The
    // pointers taken inside lead into info, which ends with the call, so a plain number is
    // returned.
    auto describe = [&]() {
        testbuiltins::Result info = Call("part_system_get_info", {Ps(0)});
        EXPECT_EQ(info.Kind(), KIND_OBJECT);
        CObjectBase* o = info.v.pObj;
        EXPECT_EQ(RValue_ToReal(o->FindVariable("xorigin")), 5.0);
        EXPECT_EQ(fntest::Show(*o->FindVariable("oldtonew")), "true");
        EXPECT_EQ(fntest::Show(*o->FindVariable("name")), "''");
        const RValue* emitters = o->FindVariable("emitters");
        EXPECT_EQ(emitters->pArray->m_length, 1);
        const RValue* type = emitters->pArray->m_pArray[0].pObj->FindVariable("parttype");
        return type && KindOf(*type) == KIND_OBJECT ? RValue_ToReal(type->pObj->FindVariable("life_max")) : -1.0;
    };
    // The emitter's type 0 is gone: its "parttype" is undefined.
    EXPECT_EQ(describe(), -1.0);
    // Delay and interval ranges are held as single-precision values.
    R("part_emitter_delay", {Ps(0), 0, 0.1, 0.3, 0});
    R("part_emitter_interval", {Ps(0), 0, 0.7, 0.9, 0});
    {
        testbuiltins::Result info = Call("part_system_get_info", {Ps(0)});
        CObjectBase* e = info.v.pObj->FindVariable("emitters")->pArray->m_pArray[0].pObj;
        const struct {
            const char* member;
            float value;
        } ranges[] = {{"delay_min", 0.1f}, {"delay_max", 0.3f}, {"interval_min", 0.7f}, {"interval_max", 0.9f}};
        // 0.1f widened to double is about 0.1000000015 and not equal to 0.1, so a value held in
        // double precision would fail this exact comparison.
        for (const auto& r : ranges) EXPECT_EQ(RValue_ToReal(e->FindVariable(r.member)), double{r.value}) << r.member;
    }
    // The new type takes the free index 0, the one the emitter has named all along, so its
    // "parttype" becomes a struct without any change to the emitter.
    R("part_type_create", {});
    R("part_type_life", {Pt(0), 3, 7});
    EXPECT_EQ(describe(), 7.0);
}

// Fireworks of every size use the medium firework type (the second of the
// three made for them), so the small and large ones stay at their defaults.
TEST_F(ParticleWorld, EveryFireworkUsesTheMediumType) {
    R("effect_create_below", {3, 10, 10, 0, 0xFF});
    R("effect_create_below", {3, 10, 10, 2, 0xFF});
    // These indices hold only because the test makes no particle type of its own before the first
    // effect.
    const int32_t small = 12, medium = 13, large = 14;  // the firework group of a fresh start
    EXPECT_EQ(ParticleType_Get(small)->grav_amount, 0.0f);
    EXPECT_EQ(ParticleType_Get(large)->grav_amount, 0.0f);
    EXPECT_GT(ParticleType_Get(medium)->grav_amount, 0.0f);
    const ParticleSystem* below = ParticleSystem_Get(g_ParticleEffectBelow);
    ASSERT_NE(below, nullptr);
    int32_t count = 0;
    for (int32_t e = 0; e < below->emitterCount; ++e)
        for (int32_t i = 0; i < below->emitters[e]->count; ++i, ++count)
            EXPECT_EQ(below->emitters[e]->particles[i]->type, medium);
    // The terms follow the two calls: 75 particles for size 0 and 250 for size 2.
    EXPECT_EQ(count, 75 + 250);
}

TEST_F(ParticleWorld, DepthMovesAtTheNextHousekeepingPass) {
    CLayer* stuff = NewLayer(100, "Stuff");
    const int32_t s = ParticleSystem_CreateOnLayer(stuff->m_id, false);
    // Setting a depth only notes it. The second call replaces the first before anything has moved,
    // and the system is still on its old layer until UpdateActiveLists runs.
    ParticleSystem_SetDepth(s, 40.7f);
    ParticleSystem_SetDepth(s, 41.9f);
    EXPECT_EQ(ParticleSystem_GetLayer(s), stuff->m_id);
    UpdateActiveLists();
    CLayer* moved = LayerOf(s);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->m_dynamic);
    // The last depth set, 41.9, loses its fraction: layer depths are whole numbers.
    EXPECT_EQ(moved->m_depth, 41);
    EXPECT_EQ(stuff->m_elementCount, 0);
}

// A system made for a layer of another room stands on the current room's
// dynamic layer at depth 0, and that is its depth.
TEST_F(ParticleWorld, ASystemForAnotherRoomTakesTheDepthOfItsDynamicLayer) {
    const int32_t index = Room_Add();
    CRoom* target = Room_GetData(index);
    ASSERT_NE(target, nullptr);
    CLayer* far = CLayerManager::AddLayer(target, 300, "Far");
    ASSERT_NE(far, nullptr);
    // Layer ids are looked up in this room while it is set, which is how the id of "Far" is found
    // although the room is not the current one.
    LayerTargetRoom = index;
    const int32_t s = ParticleSystem_CreateOnLayer(far->m_id, true);
    // Put back before the checks, because a failing ASSERT leaves the test at once and would keep
    // the target set.
    LayerTargetRoom = -1;
    ASSERT_GE(s, 0);
    ASSERT_NE(LayerOf(s), nullptr);
    EXPECT_TRUE(LayerOf(s)->m_dynamic);
    EXPECT_EQ(LayerOf(s)->m_depth, 0);
    // The depth of 300 belongs to a layer the system does not stand on, so it is not taken over.
    EXPECT_EQ(ParticleSystem_Get(s)->depth, 0.0f);
    Room_Init();  // the added room goes with the table
}

TEST_F(ParticleWorld, ClearWithRelayerMovesOffANonZeroDepth) {
    CLayer* deep = NewLayer(100, "Deep");
    CLayer* flat = NewLayer(0, "Flat");
    const int32_t a = ParticleSystem_CreateOnLayer(deep->m_id, false);
    const int32_t b = ParticleSystem_CreateOnLayer(flat->m_id, false);
    // The true asks for the move to depth 0. System a leaves its layer at 100 for a dynamic one,
    // while b already stands at 0 and keeps its layer.
    ParticleSystem_Clear(a, true);
    ParticleSystem_Clear(b, true);
    EXPECT_TRUE(LayerOf(a)->m_dynamic);
    EXPECT_EQ(LayerOf(a)->m_depth, 0);
    EXPECT_EQ(ParticleSystem_Get(a)->depth, 0.0f);
    EXPECT_EQ(LayerOf(b), flat);
    EXPECT_TRUE(ParticleSystem_Get(a)->destroyAtRoomEnd);
}

TEST_F(ParticleWorld, RoomChangesHandSystemsOver) {
    CLayer* own = NewLayer(5, "Own");
    CLayer* effects = NewLayer(20, "Effects");
    // The false ties the system to its room, so it is destroyed at the room's end; the two made
    // with true go on to the next room.
    const int32_t gone = ParticleSystem_CreateOnLayer(own->m_id, false);
    const int32_t kept = ParticleSystem_CreateOnLayer(effects->m_id, true);
    const int32_t loose = ParticleSystem_CreateOnLayer(-1, true);
    // Noted now because the system's record is gone after the switch, while its element can still
    // be looked up by id.
    const int32_t ownElement = ParticleSystem_Get(gone)->elementId;

    CRoom* next = NewRoom();
    CLayer* theirs = CLayerManager::AddLayer(next, -7, "EFFECTS");
    Switch(next);
    EXPECT_FALSE(ParticleSystem_Exists(gone));
    // The room's own layer keeps an element that shows nothing.
    auto* left = static_cast<CLayerParticleSystemElement*>(CLayerManager::GetElementFromID(m_room, ownElement));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->m_systemID, -1);
    // A layer of the same name in the new room is taken, whatever its case or depth: "Effects" at
    // 20 leads to "EFFECTS" at -7.
    EXPECT_EQ(LayerOf(kept), theirs);
    EXPECT_TRUE(LayerOf(loose)->m_dynamic);

    CRoom* third = NewRoom();
    Switch(third);
    CLayer* made = LayerOf(kept);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->m_pName, "EFFECTS");  // the name of the layer it last stood on
    // This room has no layer of that name, so one is made. It gets the system's own depth of 20,
    // not the -7 of the layer it just left.
    EXPECT_EQ(made->m_depth, 20);
    int32_t highest = 0, length = 0;
    EXPECT_EQ(ParticleSystem_GetStats(&highest, &length), 2);
    // The destroyed system's slot still counts: two systems live in a table of three.
    EXPECT_EQ(length, 3);
}

}  // namespace
