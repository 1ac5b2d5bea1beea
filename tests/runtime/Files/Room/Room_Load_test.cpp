// Rooms read from a writer-made file: templates, live rooms with their
// layers, elements and instances, the room order, damaged records, the view
// values the table's reset sets back, and the layer system's maps, element
// order and depth placement.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Camera/Camera_Manager.h"
#include "Code/Code_MainCodeObject.h"
#include "Graphics/Graphics_View.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Particle/Particle_Main.h"
#include "Room/Room_Layout.h"
#include "Room/Room_Load.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace objtest;
namespace RL = FormLayout::RoomLayer;

// Console output collected while ConsoleOutputHook points at Capture. Capture appends, so a test
// sees the printed text in order, and SetUp empties it so that one test's messages don't reach the
// next.
std::string g_log;
void Capture(const char* text) { g_log += text; }

using objtest::RoomLayer;

// A game with two objects and rooms 0 (everything), 1 (persistent), 2 (none)
// and 3 (plain).
Pack::Game SampleGame() {
    Pack::Game game;
    Pack::Object a;
    a.name = "o_A";
    a.depth = 5;
    Pack::Object b;
    b.name = "o_B";
    game.objects = {a, b};
    // Room 2 stays out of the order because it is written as absent below. The first and last
    // rooms of the game are therefore 0 and 3.
    game.header.roomOrder = {0, 1, 3};

    Pack::Room r0;
    r0.name = "rm_Main";
    r0.caption = "Main";
    r0.width = 1024;
    r0.height = 768;
    r0.speed = 60;
    r0.colour = 0x102030;
    r0.enableViews = true;
    r0.creationCode = CodeA();
    Pack::RoomView v;
    v.visible = true;
    v.viewX = 10;
    v.viewY = 20;
    v.viewWidth = 320;
    v.viewHeight = 240;
    v.follow = 0;
    r0.views = {v, Pack::RoomView{}};
    // The colour packs alpha in its top byte and the blend in the low 24 bits: 0x80FF0000 has to
    // load as blend 0xFF0000 and alpha 128/255. CodeB is the creation code, CodeC at the end the
    // pre-creation code.
    Pack::RoomInstance i1{16, 32, 0, 100001, CodeB(), 2.0f, 1.0f, 0.5f, 3, 0x80FF0000u, 45.0f, CodeC()};
    Pack::RoomInstance i2{48, 64, 1, 100002};
    // Object -1 marks a record without an object. It is still written, so the room has four
    // records but gives three live instances.
    Pack::RoomInstance none{0, 0, -1, 100003};
    Pack::RoomInstance i3{80, 96, 0, 100004};
    r0.instances = {i1, i2, none, i3};

    // The layers are deliberately not in depth order: 200, 0, 0, -10, 100, -100, 0. A live room
    // has to list them by id as 6, 4, 1, 2, 7, 5, 3, which shows both the sort and that equal
    // depths keep their data order.
    Pack::RoomLayer background = RoomLayer("Background", 3, RL::kBackground, 200);
    background.background = Pack::LayerBackground{true, false, 4, true, false, true, 0x7F00FF00u, 1.0f, 0.5f, 1};
    background.hspeed = 1.5f;
    Pack::RoomLayer instances = RoomLayer("Instances", 1, RL::kInstances, 0);
    // The reverse of the record order, so ExpectLayer can tell a layer that follows its own id
    // list from one that follows the instance records.
    instances.instances = {100004, 100001};
    Pack::RoomLayer more = RoomLayer("More", 2, RL::kInstances, 0);
    more.instances = {100002};
    Pack::RoomLayer assets = RoomLayer("Assets", 4, RL::kAssets, -10);
    // The second tile leaves out its scales and colour, so the defaults of the description are
    // written and compared too.
    assets.tiles = {Pack::LayerTile{1, 2, 7, 0, 0, 16, 16, 0, 9, 1.0f, 1.0f, 0xFF00FF00u},
                    Pack::LayerTile{3, 4, 8, 16, 0, 16, 16, 0, 10}};
    assets.sprites = {Pack::LayerSprite{"spr_a", 5, 10, 20, 2.0f, 2.0f, 0xFFFFFFFFu, 0.25f, 1, 2.0f, 90.0f},
                      Pack::LayerSprite{"spr_b", 6}};
    assets.sequences = {Pack::LayerSequence{"seq", 2, 5, 6, 1.0f, 1.0f, 0xFFFFFFFFu, 1.5f, 0, 3.0f, 0.0f}};
    assets.particles = {Pack::LayerParticles{"ps", 1, 7, 8, 1.0f, 1.0f, 0xFF0000FFu, 10.0f}};
    Pack::RoomLayer tiles = RoomLayer("Tiles", 5, RL::kTilemap, 100);
    tiles.tileset = 0;
    tiles.mapWidth = 5;
    tiles.mapHeight = 3;
    // Fifteen cells for the 5 by 3 map, with long repeats and single values next to each other.
    // The last cell has a high bit set, so it matches only if the full 32 bits survive the
    // encoding.
    tiles.cells = {1, 1, 1, 1, 2, 3, 4, 5, 5, 5, 0, 0, 0, 0, 0x10000007};
    Pack::RoomLayer effect = RoomLayer("Fx", 6, RL::kEffect, -100);
    effect.effectType = "_filter_tint";
    // The first number is the kind: 0 a number, 1 a colour, 2 a text. The two g_Tint entries merge
    // into one parameter and "wave.png" makes none, so five properties become three parameters.
    effect.properties = {{1, "g_Tint", "#FF102030"}, {1, "g_Tint", "#00000000"}, {2, "g_Tex", "wave.png"},
                         {0, "g_Amount", "0.25"}, {2, "g_Name", "glow"}};
    Pack::RoomLayer blank = RoomLayer("Blank", 7, RL::kNone, 0);
    // An effect on a layer that is not of the effect kind. It gets effect info as well, but marked
    // as applying to its single layer.
    blank.effectType = "_filter_blur";
    r0.layers = {background, instances, more, assets, tiles, effect, blank};

    Pack::Room r1;
    r1.name = "rm_Keep";
    r1.persistent = true;
    r1.keepDisplayBuffer = true;
    r1.physics = true;
    // Fractions on both sides of zero show how gravity is rounded: 9.8 loads as 9 and -2.5 as -2,
    // which is truncation towards zero, where rounding down would give -3.
    r1.gravityX = 9.8f;
    r1.gravityY = -2.5f;
    r1.instances = {Pack::RoomInstance{1, 2, 1, 100010}};
    r1.layers = {RoomLayer("Instances", 11, RL::kInstances, 0)};
    r1.layers[0].instances = {100010};

    Pack::Room r2;
    // An absent room keeps its slot in the table, so rm_Plain stays at index 3 instead of moving
    // down to 2.
    r2.present = false;
    Pack::Room r3;
    r3.name = "rm_Plain";
    game.rooms = {r0, r1, r2, r3};
    return game;
}

// Fixture for tests that write a game, load it and build live rooms from its templates. Each test
// starts with an empty room table, zeroed layer id counters and an empty log, since these are
// globals that outlive a test.
struct RoomFile : World {
    void SetUp() override {
        World::SetUp();
        Room_Init();
        // New layer ids continue from these counters. Left over from an earlier test they would
        // shift the ids that later checks name exactly, such as the 12 in
        // ALiveRoomBuiltTwiceKeepsLayerAndElementIds.
        LastLayerId = DataMaxLayerId = 0;
        g_log.clear();
        ConsoleOutputHook = &Capture;
    }
    // Undoes the setup in dependency order: the live rooms are deleted while the templates they
    // were built from are still in the table, then the table and the cameras are reset, and the
    // base fixture goes last.
    void TearDown() override {
        ConsoleOutputHook = nullptr;
        Particle_ResetAll();
        for (CRoom* room : m_live) delete room;
        Room_Init();
        Camera_ResetAll();
        World::TearDown();
    }

    // Writes the game and reads its header, objects and rooms.
    ::testing::AssertionResult Load(const Pack::Game& game, std::vector<uint8_t>* bytesOut = nullptr) {
        // bytesOut, when given, receives the written file as well, for tests that want to look at
        // the bytes.
        std::vector<uint8_t> bytes = formtest::Write(game);
        if (bytesOut) *bytesOut = bytes;
        return LoadBytes(bytes);
    }
    ::testing::AssertionResult LoadBytes(const std::vector<uint8_t>& bytes) {
        // The fixture owns the image, not this call, so whatever the loaders keep pointing into
        // the file stays good for the rest of the test. A second load replaces it.
        m_image = std::make_unique<formtest::ExactImage>(bytes);
        if (!LoadGameHeader(m_image->data(), m_image->size())) return ::testing::AssertionFailure() << "header pass";
        Object_ResetAll();
        // ChunkBody gives the offset of a chunk's contents, and the chunk's length is the 32-bit
        // word just before them, hence the reads at offset - 4 here and below. Objects are loaded
        // ahead of rooms because room instances refer to them by index.
        const uint32_t objects = formtest::ChunkBody(bytes, FormLayout::Tag::OBJT);
        if (!Object_Load(m_image->data() + objects, formtest::ReadU32(bytes, objects - 4), m_image->data()))
            return ::testing::AssertionFailure() << GameFile_GetError();
        const uint32_t gen8 = formtest::ChunkBody(bytes, FormLayout::Tag::GEN8);
        GEN8_Load(m_image->data() + gen8, formtest::ReadU32(bytes, gen8 - 4));
        const uint32_t rooms = formtest::ChunkBody(bytes, FormLayout::Tag::ROOM);
        if (!Room_Load(m_image->data() + rooms, formtest::ReadU32(bytes, rooms - 4), m_image->data()))
            return ::testing::AssertionFailure() << GameFile_GetError();
        return ::testing::AssertionSuccess();
    }
    // Builds a playable room from the template at index and makes it the running one. The fixture
    // owns the result: it is put in m_live before anything is built, so TearDown deletes it even
    // if the test stops early, and a caller must not delete it.
    CRoom* Live(int32_t index) {
        auto* room = new CRoom();
        m_live.push_back(room);
        Run_Room = room;
        room->BuildFrom(Room_GetData(index), true, true);
        // A second step after BuildFrom: this is what gives elements their runtime side, such as
        // the particle system that ExpectLayer looks for.
        CLayerManager::BuildRoomElements(room);
        return room;
    }
    std::vector<CRoom*> m_live;
};

// Walks the layer list for an id and returns null if no layer has it. It works on templates as
// well as on live rooms.
const CLayer* Find(const CRoom* room, int32_t id) {
    for (const CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext)
        if (l->m_id == id) return l;
    return nullptr;
}

// Copies the linked list into a vector in list order, so that tests can index elements and compare
// the length with the layer's own count.
std::vector<const CLayerElementBase*> Elements(const CLayer* layer) {
    std::vector<const CLayerElementBase*> out;
    for (const CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) out.push_back(e);
    return out;
}

// What a live room's layer must hold for the layer written from `l`.
void ExpectLayer(const CRoom* room, const Pack::RoomLayer& l) {
    SCOPED_TRACE(l.name);
    const CLayer* layer = Find(room, l.id);
    // A failed ASSERT returns from this helper alone. The calling test goes on with its next
    // layer, and the trace above names the layer that failed.
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->m_pName, l.name.c_str());
    EXPECT_EQ(layer->m_depth, l.depth);
    EXPECT_EQ(layer->m_hspeed, l.hspeed);
    EXPECT_EQ(layer->m_visible, l.visible);
    EXPECT_EQ(layer->m_pInitialEffectInfo != nullptr, !l.effectType.empty());
    const std::vector<const CLayerElementBase*> e = Elements(layer);
    // The stored count and the real length of the list are kept separately, so they are compared
    // before anything relies on either.
    EXPECT_EQ(static_cast<size_t>(layer->m_elementCount), e.size());
    switch (l.type) {
    case RL::kBackground: {
        ASSERT_EQ(e.size(), 1u);
        // The type is asserted before each downcast in this function, since static_cast would not
        // notice a wrong element kind.
        ASSERT_EQ(e[0]->m_type, LAYER_ELEMENT_BACKGROUND);
        const CLayerBackgroundData* b = static_cast<const CLayerBackgroundElement*>(e[0])->m_pBackground;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->spriteIndex, l.background.sprite);
        EXPECT_EQ(b->htiled, l.background.htiled);
        EXPECT_EQ(b->stretch, l.background.stretch);
        // The file packs alpha and blend in one word. For the sample, 0x7F00FF00 splits into blend
        // 0x00FF00 and alpha 127/255, about 0.498.
        EXPECT_EQ(static_cast<uint32_t>(b->blend), l.background.colour & 0xFFFFFF);
        EXPECT_FLOAT_EQ(b->alpha, static_cast<float>(l.background.colour >> 24) / 255.0f);
        EXPECT_EQ(b->imageSpeed, l.background.imageSpeed);
        EXPECT_EQ(b->speedType, l.background.speedType);
        break;
    }
    case RL::kInstances: {
        ASSERT_EQ(e.size(), l.instances.size());
        for (size_t i = 0; i < e.size(); ++i) {
            ASSERT_EQ(e[i]->m_type, LAYER_ELEMENT_INSTANCE);
            const auto* ie = static_cast<const CLayerInstanceElement*>(e[i]);
            EXPECT_EQ(ie->m_instanceID, l.instances[i]) << "in the order of the room data";
            ASSERT_NE(ie->m_pInstance, nullptr);
            EXPECT_EQ(ie->m_pInstance->i_id, l.instances[i]);
            EXPECT_EQ(ie->m_pInstance->m_nLayerID, l.id);
            // The layer's depth wins over the object's: o_A has depth 5, but its instances on the
            // "Instances" layer must stand at 0.
            EXPECT_EQ(ie->m_pInstance->i_depth, static_cast<float>(l.depth));
        }
        break;
    }
    case RL::kAssets: {
        // The four asset lists become one element list in a fixed order: tiles, sprites,
        // sequences, particle systems. The index runs on through the loops below, so for the
        // sample layer tiles are 0 and 1, sprites 2 and 3, the sequence 4 and the particle system
        // 5.
        ASSERT_EQ(e.size(), l.tiles.size() + l.sprites.size() + l.sequences.size() + l.particles.size());
        size_t at = 0;
        for (const Pack::LayerTile& t : l.tiles) {
            ASSERT_EQ(e[at]->m_type, LAYER_ELEMENT_TILE);
            const auto* te = static_cast<const CLayerTileElement*>(e[at++]);
            EXPECT_EQ(te->m_index, t.sprite);
            EXPECT_EQ(te->m_x, static_cast<float>(t.x));
            EXPECT_EQ(te->m_xo, t.left);
            EXPECT_EQ(te->m_blend, t.colour & 0xFFFFFF);
            EXPECT_EQ(te->m_visible, 1);
        }
        for (const Pack::LayerSprite& s : l.sprites) {
            ASSERT_EQ(e[at]->m_type, LAYER_ELEMENT_SPRITE);
            const auto* se = static_cast<const CLayerSpriteElement*>(e[at++]);
            EXPECT_STREQ(se->m_pName, s.name.c_str());
            EXPECT_EQ(se->m_spriteIndex, s.sprite);
            EXPECT_EQ(se->m_imageSpeed, s.imageSpeed);
            EXPECT_EQ(se->m_imageIndex, s.imageIndex);
            // The record has one start frame, and both the image index and the sequence position
            // have to begin at it.
            EXPECT_EQ(se->m_sequencePos, s.imageIndex);
            EXPECT_EQ(se->m_imageAngle, s.angle);
        }
        for (const Pack::LayerSequence& s : l.sequences) {
            ASSERT_EQ(e[at]->m_type, LAYER_ELEMENT_SEQUENCE);
            const auto* se = static_cast<const CLayerSequenceElement*>(e[at++]);
            EXPECT_EQ(se->m_sequenceIndex, s.sequence);
            EXPECT_EQ(se->m_speedScale, s.speedScale);
            EXPECT_EQ(se->m_headPosition, s.headPosition);
        }
        for (const Pack::LayerParticles& p : l.particles) {
            ASSERT_EQ(e[at]->m_type, LAYER_ELEMENT_PARTICLESYSTEM);
            const auto* pe = static_cast<const CLayerParticleSystemElement*>(e[at++]);
            EXPECT_EQ(pe->m_psIndex, p.system);
            // Building the element made its system (without emitters: no such asset).
            EXPECT_TRUE(ParticleSystem_Exists(pe->m_systemID));
            EXPECT_EQ(pe->m_angle, p.angle);
        }
        break;
    }
    case RL::kTilemap: {
        ASSERT_EQ(e.size(), 1u);
        const auto* te = static_cast<const CLayerTilemapElement*>(e[0]);
        EXPECT_EQ(te->m_backgroundIndex, l.tileset);
        // Width and height are asserted, not just expected, because the comparison below reads as
        // many cells from m_pTiles as the description holds.
        ASSERT_EQ(te->m_mapWidth, l.mapWidth);
        ASSERT_EQ(te->m_mapHeight, l.mapHeight);
        EXPECT_FALSE(GameData_Contains(te->m_pTiles)) << "decoded into the live room";
        EXPECT_EQ(std::vector<uint32_t>(te->m_pTiles, te->m_pTiles + l.cells.size()), l.cells);
        break;
    }
    // Effect layers and layers of no kind hold no elements. Their content, if any, is the effect
    // info checked above.
    default: EXPECT_TRUE(e.empty()); break;
    }
}

TEST_F(RoomFile, WrittenRoomsLoadIntoLiveRoomsThatMatchTheirDescription) {
    const Pack::Game game = SampleGame();
    ASSERT_TRUE(Load(game));
    EXPECT_EQ(g_log.find("size mismatch"), std::string::npos) << g_log;
    ASSERT_EQ(Room_GetCount(), 4);
    // Four slots but three rooms: the count of existing rooms leaves out the absent one, and
    // asking for its name gives a placeholder text instead of null.
    EXPECT_EQ(Room_CountExisting(), 3);
    EXPECT_FALSE(Room_Exists(2));
    EXPECT_STREQ(Room_GetName(2), "<undefined>");
    EXPECT_EQ(Room_Find("rm_Keep"), 1);
    // Room names are matched with their case, unlike layer names, which GetLayerFromName finds in
    // any case further down.
    EXPECT_EQ(Room_Find("RM_KEEP"), -1);
    EXPECT_EQ(Room_First(), 0);
    EXPECT_EQ(Room_Last(), 3);

    for (size_t index : {0u, 1u, 3u}) {
        const Pack::Room& r = game.rooms[index];
        SCOPED_TRACE(r.name);
        CRoom* tmpl = Room_GetData(static_cast<int32_t>(index));
        ASSERT_NE(tmpl, nullptr);
        EXPECT_STREQ(Room_GetName(static_cast<int32_t>(index)), r.name.c_str());
        EXPECT_EQ(tmpl->m_active.m_count, 0) << "templates hold no instances";
        CRoom* live = Live(static_cast<int32_t>(index));
        EXPECT_EQ(live->m_width, r.width);
        EXPECT_EQ(live->m_speed, r.speed);
        EXPECT_EQ(live->m_colour, r.colour);
        EXPECT_EQ(live->m_persistent, r.persistent);
        EXPECT_EQ(live->m_enableViews, r.enableViews);
        // The meaning is inverted between file and room: a room written to keep the display buffer
        // loads with clearing turned off.
        EXPECT_EQ(live->m_clearDisplayBuffer, !r.keepDisplayBuffer);
        // -1 in the description means no creation code, which a live room shows as a null pointer.
        EXPECT_EQ(live->m_pCreationCode != nullptr, r.creationCode != -1);
        if (live->m_pCreationCode) {
            EXPECT_EQ(live->m_pCreationCode->m_index, r.creationCode);
        }
        for (size_t v = 0; v < r.views.size(); ++v) {
            const CRoomView* view = live->m_Views[v];
            EXPECT_EQ(view->visible, r.views[v].visible);
            EXPECT_EQ(view->viewX, static_cast<float>(r.views[v].viewX));
            EXPECT_EQ(view->viewWidth, static_cast<float>(r.views[v].viewWidth));
            EXPECT_EQ(view->objectFollowed, r.views[v].follow);
            const CCamera* camera = CCameraManager::GetCamera(view->cameraId);
            ASSERT_NE(camera, nullptr);
            // The live view must have a camera of its own, marked as a clone. If it shared the
            // template's, moving the view in play would change the template, and with it each
            // later room built from it.
            EXPECT_NE(view->cameraId, tmpl->m_Views[v]->cameraId) << "a clone";
            EXPECT_EQ(camera->m_roomClone, 1);
            EXPECT_EQ(camera->m_viewHeight, static_cast<float>(r.views[v].viewHeight));
        }
        EXPECT_EQ(live->m_layerCount, static_cast<int32_t>(r.layers.size()));
        for (const Pack::RoomLayer& l : r.layers) ExpectLayer(live, l);
        // Layers stand in ascending depth, equal depths in data order.
        for (const CLayer* l = live->m_pFirstLayer; l && l->m_pNext; l = l->m_pNext)
            EXPECT_LE(l->m_depth, l->m_pNext->m_depth);

        // Instances in record order, those without an object skipped.
        std::vector<const Pack::RoomInstance*> placed;
        // For rm_Main this leaves 100001, 100002 and 100004, the order expected both of the active
        // list and of the list of created ids.
        for (const Pack::RoomInstance& in : r.instances)
            if (in.object >= 0) placed.push_back(&in);
        ASSERT_EQ(live->m_active.m_count, static_cast<int32_t>(placed.size()));
        ASSERT_EQ(live->m_createdIds.m_count, static_cast<int32_t>(placed.size()));
        const CInstance* instance = live->m_active.m_pFirst;
        // The list is walked in step with the vector. The count asserted above ensures the pointer
        // is not null while an index is left.
        for (size_t i = 0; i < placed.size(); ++i, instance = instance->m_pNext) {
            const Pack::RoomInstance& in = *placed[i];
            EXPECT_EQ(instance->i_id, in.id);
            EXPECT_EQ(live->m_createdIds.m_items[i], in.id);
            EXPECT_EQ(instance->i_objectindex, in.object);
            EXPECT_EQ(instance->i_x, static_cast<float>(in.x));
            EXPECT_EQ(instance->i_imagescalex, in.xscale);
            EXPECT_EQ(instance->i_imageindex, static_cast<float>(in.imageIndex));
            EXPECT_EQ(instance->i_imageblend, in.colour & 0xFFFFFF);
            EXPECT_FLOAT_EQ(instance->i_imagealpha, static_cast<float>(in.colour >> 24) / 255.0f);
            EXPECT_EQ(instance->i_imageangle, in.angle);
            EXPECT_EQ(Instance_FindById(in.id), instance);
            EXPECT_TRUE(instance->m_Instflags & INSTANCE_ON_LAYER);
        }
        // Creation codes became code-table slots in the records.
        for (int32_t i = 0; i < live->InstanceRecordCount(); ++i) {
            // Records are not filtered like the live instances: the one without an object is still
            // here, so i indexes r.instances directly and not placed.
            const uint8_t* rec = live->InstanceRecord(i);
            int32_t slots[2];
            // The record is raw file data with no promise of alignment, so the fields are copied
            // out instead of read through an int pointer.
            std::memcpy(&slots[0], rec + FormLayout::Room::InstCreationCode, 4);
            std::memcpy(&slots[1], rec + FormLayout::Room::InstPreCreationCode, 4);
            const int32_t codes[2] = {r.instances[static_cast<size_t>(i)].creationCode,
                                      r.instances[static_cast<size_t>(i)].preCreationCode};
            for (int k = 0; k < 2; ++k) {
                const CCode* code = Code_GetCodeObject(slots[k]);
                // The record holds a slot in the code table, not the written code index, so the
                // check goes through the table and compares the index of the code found there. A
                // null code stands for -1, no code.
                EXPECT_EQ(code ? code->m_index : -1, codes[k]);
            }
        }
        // Live left Run_Room at the room just built, so the fixture's own room is put back before
        // the next one.
        Run_Room = m_room;
    }
    // Physics is checked on the template itself: the gravity is whole by then, 9.8 cut to 9 and
    // -2.5 to -2.
    const CRoom* keep = Room_GetData(1);
    EXPECT_TRUE(keep->m_physicsWorld);
    EXPECT_EQ(keep->m_physicsGravityX, 9);
    EXPECT_EQ(keep->m_physicsGravityY, -2);
    ASSERT_NE(keep->m_pPhysicsWorld, nullptr);
}

TEST_F(RoomFile, EffectPropertiesBecomeParameters) {
    ASSERT_TRUE(Load(SampleGame()));
    // Effect properties are already turned into parameters on the template, so no live room is
    // needed here.
    const CLayerEffectInfo* fx = Find(Room_GetData(0), 6)->m_pInitialEffectInfo;
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->m_pType, "_filter_tint");
    EXPECT_EQ(fx->m_singleLayerOnly, 0) << "an effect layer";
    ASSERT_EQ(fx->m_paramCount, 3) << "the image file adds nothing";
    EXPECT_STREQ(fx->m_pParams[0].m_pName, "g_Tint");
    EXPECT_EQ(fx->m_pParams[0].m_type, 1);
    // Two colours of the same name, each worth four floats, end to end in one array: the first
    // fills places 0 to 3, the second 4 to 7.
    ASSERT_EQ(fx->m_pParams[0].m_count, 8);
    const auto* tint = static_cast<const float*>(fx->m_pParams[0].m_pValues);
    // The colour's bytes are stored from the lowest up: "#FF102030" gives 0x30, 0x20, 0x10 and
    // then the alpha 0xFF, each divided by 255.
    EXPECT_FLOAT_EQ(tint[0], 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(tint[1], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(tint[2], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(tint[3], 1.0f);
    EXPECT_FLOAT_EQ(static_cast<const float*>(fx->m_pParams[1].m_pValues)[0], 0.25f);
    // Type 4 marks texts, whose value array holds char pointers and not floats. Reading it with
    // the wrong cast would treat pointer bytes as numbers, so check the type first.
    EXPECT_EQ(fx->m_pParams[2].m_type, 4);
    EXPECT_STREQ(static_cast<char* const*>(fx->m_pParams[2].m_pValues)[0], "glow");
    EXPECT_EQ(Find(Room_GetData(0), 7)->m_pInitialEffectInfo->m_singleLayerOnly, 1);
}

// A parameter keeps the kind its first property gave it: a text among
// numbers of the same name (or a number among texts) is left out, so the
// value array never mixes pointers and floats.
TEST_F(RoomFile, AnEffectParameterKeepsOneKindOfValue) {
    Pack::Game game = SampleGame();
    // layers[5] is the "Fx" layer with id 6. g_Mix starts as text, so "1.5" is dropped and "a",
    // "b" remain. g_Num starts as a number, so "x" is dropped, while the colour fits because it is
    // made of floats too: 1 + 4 = 5 values.
    game.rooms[0].layers[5].properties = {{2, "g_Mix", "a"}, {0, "g_Mix", "1.5"}, {2, "g_Mix", "b"},
                                          {0, "g_Num", "2"}, {2, "g_Num", "x"}, {1, "g_Num", "#FF000000"}};
    ASSERT_TRUE(Load(game));
    const CLayerEffectInfo* fx = Find(Room_GetData(0), 6)->m_pInitialEffectInfo;
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->m_paramCount, 2);
    EXPECT_EQ(fx->m_pParams[0].m_type, 4);
    ASSERT_EQ(fx->m_pParams[0].m_count, 2);
    EXPECT_STREQ(static_cast<char* const*>(fx->m_pParams[0].m_pValues)[1], "b");
    EXPECT_EQ(fx->m_pParams[1].m_type, 1);
    ASSERT_EQ(fx->m_pParams[1].m_count, 5) << "the number and the colour's four floats";
    EXPECT_FLOAT_EQ(static_cast<const float*>(fx->m_pParams[1].m_pValues)[0], 2.0f);
}

TEST_F(RoomFile, ALiveRoomBuiltTwiceKeepsLayerAndElementIds) {
    ASSERT_TRUE(Load(SampleGame()));
    CRoom scratch;
    // The highest layer id in the sample is 11, in rm_Keep, so it is counted across rooms, not
    // just in the one in use. A null name is accepted.
    EXPECT_EQ(CLayerManager::AddLayer(&scratch, 0, nullptr)->m_id, 12) << "after the highest id of the data";
    std::vector<int32_t> ids[2];
    for (auto& list : ids) {
        // The room is local to each pass, so the first build is gone before the second begins.
        // Matching ids show that building takes them from the template and not from a running
        // counter.
        CRoom room;
        room.BuildFrom(Room_GetData(0), true, false);
        // Packs layer and element id into one number, so that a single list comparison covers both
        // ids and their order: element 2 on layer 4 becomes 4002.
        for (const CLayer* l = room.m_pFirstLayer; l; l = l->m_pNext)
            for (const CLayerElementBase* e : Elements(l)) list.push_back(l->m_id * 1000 + e->m_id);
    }
    EXPECT_EQ(ids[0], ids[1]);
}

TEST_F(RoomFile, ATilemapWhoseRunsDoNotMatchItsSizeIsLoggedAndTheRoomStillLoads) {
    Pack::Game game = SampleGame();
    Pack::RoomLayer& tiles = game.rooms[0].layers[4];
    // One repeat run: the low seven bits of 0xFF plus one make 128 copies of the cell 7. The map
    // has room for 15, so the rest must be cut off.
    tiles.encodedCells = {0xFF, 7, 0, 0, 0};  // 128 cells for 15
    ASSERT_TRUE(Load(game));
    CRoom* live = Live(0);
    // The last number is expected minus got, 15 - 128 = -113. A mismatch is a message and not an
    // error, so the map keeps the cells that fit and the room its three instances.
    EXPECT_NE(g_log.find("size mismatch got 128 expected 15 - sz=-113\n"), std::string::npos) << g_log;
    const auto* map = static_cast<const CLayerTilemapElement*>(Find(live, 5)->m_pFirstElement);
    EXPECT_EQ(std::vector<uint32_t>(map->m_pTiles, map->m_pTiles + 15), std::vector<uint32_t>(15, 7));
    EXPECT_EQ(live->m_active.m_count, 3);
}

TEST(TilemapCells, DecodingStaysInsideCellsAndData) {
    // count is the room given for cells, and produced is the number the decoder reports, which may
    // be larger than count when the runs hold too much, or smaller when the data ends early.
    struct Case {
        std::vector<uint8_t> runs;
        int64_t count;
        int64_t produced;
        std::vector<uint32_t> cells;
    };
    // A run starts with one byte. With the high bit set, the low seven bits plus one say how often
    // the next 32-bit cell is repeated; without it, they say how many literal cells follow. In the
    // first case 0x83 gives four 7s, then 0x02 gives the literals 1 and 2, six cells together.
    const Case cases[] = {
        {{0x83, 7, 0, 0, 0, 0x02, 1, 0, 0, 0, 2, 0, 0, 0}, 6, 6, {7, 7, 7, 7, 1, 2}},
        {{0x00, 0x81, 9, 0, 0, 0}, 2, 2, {9, 9}},          // an empty literal run
        {{0xFF, 5, 0, 0, 0}, 3, 128, {5, 5, 5}},            // too many: cut at the block
        {{0x03, 1, 0, 0, 0, 2, 0}, 3, 1, {1, 0, 0}},        // data ends inside a literal
        {{0x85, 4, 0}, 2, 0, {0, 0}},                       // data ends inside a repeat
    };
    for (const Case& c : cases) {
        // Starts at zero, so cells the decoder did not reach show up as 0, as in the two cases
        // where the data ends early.
        std::vector<uint32_t> cells(static_cast<size_t>(c.count), 0);
        // Exact-size copies so a read or write past either end is caught.
        std::vector<uint8_t> runs(c.runs);
        EXPECT_EQ(Layer_DecodeTilemapCells(runs.data(), static_cast<uint32_t>(runs.size()), cells.data(), c.count), c.produced);
        EXPECT_EQ(cells, c.cells);
    }
    // A round trip through the writer's encoder, with repeats and single cells mixed, so that
    // writer and decoder agree on the format.
    const std::vector<uint32_t> cells = {1, 1, 1, 2, 3, 3, 4};
    const std::vector<uint8_t> runs = Pack::EncodeTilemapCells(cells);
    std::vector<uint32_t> back(cells.size());
    EXPECT_EQ(Layer_DecodeTilemapCells(runs.data(), static_cast<uint32_t>(runs.size()), back.data(), 7), 7);
    EXPECT_EQ(back, cells);
}

TEST_F(RoomFile, DamagedRoomRecordsFailTheLoadWithAMessage) {
    struct Case {
        const char* what;
        // Changes the description before it is written. Null means the damage can't be expressed
        // there, because the writer derives the counts itself, so the finished bytes are patched
        // below instead.
        void (*damage)(Pack::Game*);
    };
    // The width of 1 << 20 with three rows asks for 3145728 cells from data encoded for 15. The
    // negative height checks the sign on its own.
    const Case cases[] = {
        {"tilemap larger than its data", [](Pack::Game* g) { g->rooms[0].layers[4].mapWidth = 1 << 20; }},
        {"negative tilemap size", [](Pack::Game* g) { g->rooms[0].layers[4].mapHeight = -3; }},
        {"effect property count", nullptr},
        {"layer count", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pack::Game game = SampleGame();
        if (c.damage) c.damage(&game);
        std::vector<uint8_t> bytes = formtest::Write(game);
        const uint32_t rooms = formtest::ChunkBody(bytes, FormLayout::Tag::ROOM);
        // The chunk starts with the room count, then one file offset per room, so the word at +4
        // leads to room 0. Its Layers field leads to a list of the same shape: a count, then
        // offsets.
        const uint32_t record = formtest::ReadU32(bytes, rooms + 4);
        const uint32_t layers = formtest::ReadU32(bytes, record + FormLayout::Room::Layers);
        if (std::string(c.what) == "layer count") formtest::WriteU32(bytes, layers, 0x40000000u);
        if (std::string(c.what) == "effect property count") {
            // Skips the count and five offsets to reach the sixth layer, "Fx", the one with
            // properties to miscount.
            const uint32_t fx = formtest::ReadU32(bytes, layers + 4 + 4 * 5);
            formtest::WriteU32(bytes, fx + RL::PropertyCount, 0x7FFFFFFF);
        }
        // Cleared for each case, so the message found after the load can't be one left by the case
        // before.
        GameFile_ClearError();
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_NE(GameFile_GetError(), nullptr);
        // Empties the table of whatever the failed load had already put in it, before the next
        // case loads.
        Room_Init();
    }
}

TEST(RoomOrder, NextAndPreviousFollowTheOrder) {
    Room_Init();
    uint8_t body[256] = {};
    // 11 is passed both here and to Room_LoadOrder, so the offset and the reader agree on where
    // the list begins. The expected value pins that layout down.
    const uint32_t at = FormLayout::Gen8::RoomOrderOffset(11);
    EXPECT_EQ(at, 112u);
    // The first word is the count, so this is the order 0, 1, 2.
    const uint32_t order[4] = {3, 0, 1, 2};
    std::memcpy(body + at, order, sizeof(order));
    Room_LoadOrder(body, 11);
    struct Case {
        int32_t room, next, previous;
    };
    // A room with no neighbour on the side asked for, or not in the order at all, gets the entry
    // at place 1 of the order. That is why Room_Previous(0), Room_Next(2) and both calls for the
    // unknown room 7 give 1.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 2, 0}, Case{2, 1, 1}, Case{7, 1, 1}}) {
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
    }
    EXPECT_EQ(Room_First(), 0);
    EXPECT_EQ(Room_Last(), 2);
    // A count of one, then room 5. The words behind it still hold the old order, so a reader that
    // ignored the count would find room 1 there. With no entry at place 1, the answer is -1.
    const uint32_t one[2] = {1, 5};
    std::memcpy(body + at, one, sizeof(one));
    Room_LoadOrder(body, 11);
    EXPECT_EQ(Room_Next(5), -1);
    Room_Init();
    EXPECT_EQ(Room_First(), -1);
}

TEST(RoomTable, InitResetsTheWindowToViewScalesAndTheCurrentView) {
    // Values other than the defaults, so the checks below can pass only if Room_Init really writes
    // all three.
    g_ViewScaleX = 2.5f;
    g_ViewScaleY = 0.5f;
    g_ViewCurrent = 3;
    Room_Init();
    EXPECT_EQ(g_ViewScaleX, 1.0f);
    EXPECT_EQ(g_ViewScaleY, 1.0f);
    EXPECT_EQ(g_ViewCurrent, 0);
}

TEST(IdMapTest, GrowsPastItsThresholdAndFindsAfterRemovals) {
    IdMap map;
    map.Reset();
    // The map stores pointers, and only the addresses of these ints are compared. Their contents
    // are never read, so they need no values.
    int values[40];
    // The keys are 0, 7, 14, 21 and 28, so 0 has to work as an ordinary key. Five entries still
    // fit in the capacity of 8; the sixth below doubles it.
    for (int32_t k = 0; k < 5; ++k) map.Insert(k * 7, &values[k]);
    EXPECT_EQ(map.m_capacity, 8);
    map.Insert(100, &values[5]);
    EXPECT_EQ(map.m_capacity, 16);
    EXPECT_EQ(map.m_threshold, 9);
    // Inserting a key that is already there swaps its value and leaves the count at 6.
    map.Insert(100, &values[6]);
    EXPECT_EQ(map.m_count, 6) << "a replacement";
    EXPECT_EQ(map.Find(100), &values[6]);
    // Thirty-four more keys push the map through further growth, then every second one is removed.
    // The keys left must still be found, including the first five from before any growth, and the
    // removed ones must give null.
    for (int32_t k = 6; k < 40; ++k) map.Insert(k * 1000 + 3, &values[k]);
    for (int32_t k = 6; k < 40; k += 2) map.Remove(k * 1000 + 3);
    for (int32_t k = 6; k < 40; ++k) EXPECT_EQ(map.Find(k * 1000 + 3), k % 2 ? &values[k] : nullptr) << k;
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(map.Find(k * 7), &values[k]);
    EXPECT_EQ(map.Find(-1), nullptr);
}

TEST_F(RoomFile, InstancesJoinDynamicLayersByDepthAndElementsKeepTheirRuns) {
    ASSERT_TRUE(LoadObjects({Pack::Object{}}));
    CRoom room;
    Run_Room = &room;
    CLayer* named = CLayerManager::AddLayer(&room, 10, "Named");
    CInstance* a = room.CreateInstanceAtDepth(0, 0, 0.0f, 0.0f);
    // The depth is set behind the layer system's back, so the instance is taken off its layer and
    // added again to be placed by the new value. 10.7 is cut to 10, yet the instance gets a
    // dynamic layer instead of joining the named one at that depth.
    a->i_depth = 10.7f;
    CLayerManager::RemoveInstance(&room, a);
    CLayerManager::AddInstanceByDepth(&room, a);
    CLayer* dynamic = CLayerManager::GetLayerFromID(&room, a->m_nLayerID);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_NE(dynamic, named);
    EXPECT_EQ(dynamic->m_depth, 10);
    EXPECT_EQ(named->m_pNext, dynamic) << "after the named layer of equal depth";
    CInstance* b = room.CreateInstanceAtDepth(0, 0, 0.0f, 0.0f);
    CInstance* c = room.CreateInstance(0, 0.0f, 0.0f);
    c->i_depth = 10.2f;
    CLayerManager::RemoveInstance(&room, c);
    // With no layer id left on c, finding it on the dynamic layer below can come only from its
    // depth: 10.2 is cut to 10, the same as for a.
    c->m_nLayerID = -1;
    CLayerManager::AddInstanceByDepth(&room, c);
    EXPECT_EQ(c->m_nLayerID, dynamic->m_id);
    CInstance* d = room.CreateInstanceAtDepth(0, 0, 0.0f, 0.0f);
    // -0.5 is cut towards zero, so d joins b on the layer at depth 0. Rounding down would have put
    // it at -1.
    d->i_depth = -0.5f;
    CLayerManager::RemoveInstance(&room, d);
    CLayerManager::AddInstanceByDepth(&room, d);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, d->m_nLayerID), CLayerManager::GetLayerFromID(&room, b->m_nLayerID));

    // [A, sprite, B(deactivated)] when a sprite joins [A, B(deactivated)].
    c->m_Instflags |= INSTANCE_DEACTIVATED;
    // The flag was set by hand, so the element has to be placed again before the list reflects it:
    // deactivated instances stand behind the rest of the layer.
    CLayerManager::RepositionInstanceElement(&room, c);
    CLayerElementBase* sprite = CLayerManager::GetNewSpriteElement();
    CLayerManager::AddElement(&room, dynamic, sprite, true);
    const std::vector<const CLayerElementBase*> order = Elements(dynamic);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(order[0])->m_pInstance, a);
    EXPECT_EQ(order[1], sprite);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(order[2])->m_pInstance, c);
    EXPECT_EQ(CLayerManager::GetElementFromID(&room, sprite->m_id), sprite);

    // Dynamic layers go with their last element; named ones stay.
    const int32_t zero = b->m_nLayerID;
    CLayerManager::RemoveInstance(&room, b);
    CLayerManager::RemoveInstance(&room, d);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, zero), nullptr);
    CLayer* keep = CLayerManager::AddLayer(&room, 3, "Keep");
    const int32_t id = CLayerManager::AddElement(&room, keep, CLayerManager::GetNewTileElement(), true);
    CLayerManager::RemoveElement(&room, id, true, false);
    EXPECT_EQ(CLayerManager::GetLayerFromName(&room, "KEEP"), keep);
    EXPECT_EQ(CLayerManager::GetElementFromID(&room, id), nullptr);

    // Removing a layer destroys its instances.
    CLayerManager::RemoveLayer(&room, dynamic->m_id);
    // Removal marks a as destroyed but leaves the instance in the room until RemoveDeadInstances
    // runs. The deactivated c is spared.
    EXPECT_TRUE(a->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_FALSE(c->m_Instflags & INSTANCE_DESTROYED) << "deactivated";
    room.RemoveDeadInstances();
    // Of the four instances created, a alone is gone. b and d had left their layers, not the room,
    // and c still counts as active here despite its flag.
    EXPECT_EQ(room.m_active.m_count, 3);
    // The room is a local of the test, so Run_Room must stop pointing at it before it goes out of
    // scope.
    Run_Room = m_room;
}

// Each way of creating an instance marks its object tracked in the
// collision tree when an ancestor is, so that its instances enter the tree.
TEST_F(RoomFile, EveryCreatorInheritsCollisionTrackingFromAnAncestor) {
    // A chain of three: object 2 has parent 1, which has parent 0. The creators make object 2, so
    // the mark has to be found two steps up.
    Pack::Object parent, child, grandchild;
    child.parent = 0;
    grandchild.parent = 1;
    ASSERT_TRUE(LoadObjects({parent, child, grandchild}));
    CRoom room;
    Run_Room = &room;
    CLayer* layer = CLayerManager::AddLayer(&room, 0, "Named");
    const std::function<CInstance*()> creators[] = {
        [&] { return room.CreateInstance(2, 0.0f, 0.0f); },
        [&] { return room.CreateInstanceAtDepth(0, 2, 0.0f, 0.0f); },
        [&] { return room.CreateInstanceOnLayer(layer, 2, 0.0f, 0.0f); },
    };
    for (size_t i = 0; i < std::size(creators); ++i) {
        SCOPED_TRACE(i);
        // The previous creator left its mark on object 2, so the flags are cleared on the whole
        // chain and just the root is marked again. Without this, the second and third creators
        // would pass on the first one's result.
        for (int32_t o = 0; o < 3; ++o) Object_Data(o)->m_flags &= ~0x28u;
        Object_Data(0)->m_flags |= 0x20u;
        creators[i]();
        EXPECT_TRUE(Object_Data(2)->m_flags & 0x20u);
        EXPECT_FALSE(Object_Data(1)->m_flags & 0x20u) << "only the instance's own object";
    }
    Run_Room = m_room;
}

// The instance layer scripts run on leaves the collector's roots when its
// room's elements are unbuilt, so that each room end does not keep one more.
TEST_F(RoomFile, TheLayerScriptInstanceIsNoLongerARootOnceItsRoomEnds) {
    ASSERT_TRUE(LoadObjects({Pack::Object{}}));
    ASSERT_NE(Object_Data(InternalObjectIndex), nullptr);
    CRoom room;
    Run_Room = &room;
    CLayerManager::UnbuildRoomElements(&room);  // one an earlier room left
    // An empty root set takes the place of the shared one, so that what it contains comes from the
    // calls below and the fixture's own roots are left alone.
    GCRootSet* savedRoots = g_pGCRootSet;
    g_pGCRootSet = new GCRootSet();
    Layer_EnsureScriptInstance();
    CInstance* instance = LayerScriptInstance;
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(g_pGCRootSet->m_set->Contains(instance));
    CLayerManager::UnbuildRoomElements(&room);
    // The pointer is cleared together with the root, so that the next Layer_EnsureScriptInstance
    // makes a new instance instead of handing out the old one.
    EXPECT_EQ(LayerScriptInstance, nullptr);
    EXPECT_FALSE(g_pGCRootSet->m_set->Contains(instance));
    // The private set is freed here and the saved one put back straight after, since the fixture's
    // teardown still needs the original.
    GC_FreeObject(g_pGCRootSet, 0);
    g_pGCRootSet = savedRoots;
    Run_Room = m_room;
}

}  // namespace
