// The layer registrar and the general, background, sprite and tile element
// built-ins: the registration order, every family's messages as (call,
// expected), layers made, found and named, instances put on layers and
// destroyed with them, elements moved, the defaults of each element kind's
// getters and the target room.
#include "runtime/Files/Function/Function_LayerTest.h"
#include "runtime/Files/Animation/SkeletonTestSupport.h"

#include "Instance/Instance_Lookup.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_Draw.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Class.h"

namespace {

using namespace layertest;

// The order passed to LoadObjects fixes the object indexes the tests use as bare numbers: 0 is
// o_parent, which has a Destroy event, 1 is o_child, which has parent 0 and no events of its own,
// and 2 is o_plain, which has neither. Reordering the list would change what calls such as
// On(main, 2) mean.
struct Layers : LayerWorld {
    void SetUp() override {
        LayerWorld::SetUp();
        Pack::Object parent, child, plain;
        parent.name = "o_parent";
        parent.events = {objtest::Event(EVENT_DESTROY, 0, objtest::CodeA())};
        child.name = "o_child";
        child.parent = 0;
        plain.name = "o_plain";
        ASSERT_TRUE(LoadObjects({parent, child, plain}));
        ObjectLists();
    }
    void TearDown() override {
        Room_Init();
        LayerWorld::TearDown();
    }
    // An instance of the object put on the layer.
    CInstance* On(CLayer* layer, int32_t object) {
        // Place makes the instance without putting it on a layer, so tests that need it to start
        // off every layer, or to be placed by depth, call Place directly.
        CInstance* instance = Place(object);
        CLayerManager::AddInstanceToLayer(m_room, layer, instance);
        return instance;
    }
    // Element ids from the head of the layer's list to its tail. New elements go in at the head,
    // so the newest comes first: adding a and then b reads back as b, a.
    std::vector<int32_t> Ids(CLayer* layer) {
        std::vector<int32_t> ids;
        for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) ids.push_back(e->m_id);
        return ids;
    }
};

// SetUp empties the table before it runs the registrar, so these row numbers are positions within
// the layer family alone. The count is asserted first because the rows below index the table up to
// 183, and a shorter table must stop the test before those reads.
TEST_F(Layers, TheRegistrarEntersEveryNameInOrderWithItsCount) {
    ASSERT_EQ(g_BuiltinFunctionCount, 184);
    const struct {
        int32_t row;
        const char* name;
        int32_t count;
    } rows[] = {{0, "layer_get_id", 1},           {3, "layer_create", 2},
                {26, "layer_get_target_room", 0}, {38, "layer_background_get_id", 1},
                {53, "layer_background_change", 2}, {65, "layer_sprite_get_id", 2},
                {89, "instance_activate_layer", 1}, {100, "tileset_get_texture", 1},
                {103, "tileset_get_info", 1},     {119, "draw_tile", 5},
                {135, "layer_tile_exists", 2},    {136, "layer_tile_create", 8},
                {156, "layer_instance_get_instance", 1}, {183, "sequence_instance_exists", 1}};
    for (const auto& r : rows) {
        EXPECT_STREQ(g_BuiltinFunctions[r.row].m_name, r.name);
        EXPECT_EQ(g_BuiltinFunctions[r.row].m_argCount, r.count) << r.name;
    }
    // One function under two names.
    EXPECT_EQ(g_BuiltinFunctions[52].m_function, g_BuiltinFunctions[53].m_function);
    // The shared function reports errors under this first name, which is why a wrong count passed
    // to layer_background_change is expected to complain about layer_background_sprite() in the
    // next test.
    EXPECT_STREQ(g_BuiltinFunctions[52].m_name, "layer_background_sprite");
}

TEST_F(Layers, MissesAndWrongCountsGiveTheirMessages) {
    // A real layer and a real element let some rows get past their first lookup and fail at the
    // second: {"Main", 5} finds the layer but no instance, and {sprite, 999} finds the element but
    // no target layer.
    CLayer* layer = NewLayer(0, "Main");
    CInstance* instance = On(layer, 2);
    const int32_t sprite = CLayerManager::AddElement(m_room, layer, CLayerManager::GetNewSpriteElement(), true);
    (void)instance;
    // Each row gives the call, its value or raised message, and the console text. Messages are
    // compared whole, so a trailing newline or the quotes inside the layer_tile_alpha text are
    // part of what is checked. An empty log means the call must stay silent.
    const struct {
        const char* name;
        std::vector<A> args;
        const char* result;
        const char* log;
    } cases[] = {
        {"layer_get_id", {}, "error: layer_get_id() - takes a single argument", ""},
        {"layer_get_id", {"nothing"}, "ref -1", ""},
        {"layer_get_id_at_depth", {1, 2}, "error: layer_get_id_at_depth() - takes a single argument", ""},
        {"layer_get_depth", {"nothing"}, "-1", "layer_get_depth() - layer not found in current room\n"},
        {"layer_get_depth", {}, "error: layer_get_depth() - wrong number of arguments", ""},
        {"layer_create", {}, "error: layer_create() - must have at least 1 argument", ""},
        {"layer_destroy", {"nothing"}, "-1", "layer_destroy() - layer not found in current room\n"},
        {"layer_destroy_instances", {}, "error: layer_destroy_instances() - takes one argument", ""},
        {"layer_destroy_instances", {"nothing"}, "-1", "layer_destroy_instances() - can't find specified layer\n"},
        {"layer_add_instance", {"nothing", 100000}, "error: layer_add_instance() - could not find specified layer in current room", ""},
        {"layer_add_instance", {"Main", 5}, "error: layer_add_instance() - could not find specified instance", ""},
        {"layer_has_instance", {"nothing", 0}, "false", "layer_has_instance() - could not find specified layer in current room\n"},
        {"layer_has_instance", {"Main", 123456}, "false", "layer_has_instance() - could not find specified instance\n"},
        {"layer_set_visible", {"nothing", 1}, "-1", "layer_set_visible() - could not find specified layer in current room\n"},
        {"layer_get_visible", {"nothing"}, "0", "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_exists", {"nothing"}, "0", ""},
        {"layer_exists", {}, "error: layer_exists() - wrong number of arguments", ""},
        {"layer_x", {"nothing", 3}, "-1", ""},
        {"layer_get_x", {"nothing"}, "0", ""},
        {"layer_vspeed", {1}, "error: layer_vspeed() - wrong number of arguments", ""},
        {"layer_get_hspeed", {}, "error: layer_get_hspeed() - wrong number of arguments", ""},
        {"layer_get_all", {1}, "error: layer_get_all() - doesn't take any arguments", ""},
        {"layer_get_all_elements", {"nothing"}, "-1", "layer_get_all_elements() - can't find specified layer\n"},
        {"layer_get_name", {}, "error: layer_get_name() - takes a layer name or ID", ""},
        {"layer_get_name", {"nothing"}, "-1", ""},
        {"layer_depth", {1}, "error: layer_depth() - wrong number of parameters", ""},
        {"layer_depth", {"nothing", 4}, "-1", "layer_depth() - can't find specified layer\n"},
        {"layer_get_element_layer", {}, "error: layer_get_element_layer() - takes a single parameter", ""},
        {"layer_get_element_layer", {9999}, "-1", "layer_get_element_layer() - can't find specified element\n"},
        {"layer_get_element_type", {9999}, "-1", "layer_get_element_type() - can't find specified element\n"},
        {"layer_element_move", {9999, 0}, "-1", "layer_element_move() - can't find specified element\n"},
        {"layer_element_move", {sprite, 999}, "-1", "layer_element_move() - can't find target layer\n"},
        {"layer_element_move", {1}, "error: layer_element_move() - takes two parameters", ""},
        {"layer_force_draw_depth", {1}, "error: layer_force_draw_depth() - takes two parameters", ""},
        {"layer_script_begin", {"Main", "text"}, "error: layer_script_begin :: invalid script reference", ""},
        {"layer_background_create", {"nothing", 0}, "error: layer_background_create() - could not find specified layer in current room", ""},
        {"layer_background_visible", {1}, "error: layer_background_visible() - wrong number of arguments", ""},
        {"layer_background_change", {1}, "error: layer_background_sprite() - wrong number of arguments", ""},
        {"layer_sprite_create", {"nothing", 0, 0, 0}, "error: layer_sprite_create() - could not find specified layer in current room\n", ""},
        {"layer_sprite_angle", {}, "error: layer_sprite_angle() - wrong number of arguments", ""},
        {"layer_tile_exists", {}, "error: layer_tile_exists() - takes one or two parameters", ""},
        {"layer_tile_exists", {1, 2, 3}, "error: layer_tile_exists() - takes one or two parameters", ""},
        {"layer_tile_alpha", {1}, "error: \"layer_tile_alpha\"() - wrong number of arguments", ""},
        {"layer_tile_region", {1}, "error: layer_tile_region() - wrong number of arguments", ""},
        {"layer_tile_create", {"nothing", 0, 0, 0, 0, 0, 8, 8}, "-1", "layer_tile_create() - could not find specified layer in current room\n"},
    };
    for (const auto& c : cases) {
        // Captured text builds up across calls, so it is emptied for each row. Otherwise a row
        // would be compared with the output of all the rows before it.
        g_console.clear();
        EXPECT_EQ(R(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(g_console, c.log) << c.name;
    }
    // A layer argument that is neither a name, a number nor a layer reference.
    EXPECT_EQ(R("layer_get_x", {Ref(REFTYPE_SPRITE, 1)}).substr(0, 7), "error: ");
}

// New layer ids continue after the highest id known from game data: with DataMaxLayerId at 7 the
// three layers made here get 8, 9 and 10. A layer made without a name is called "_layer_" followed
// by its id. Lookup by name ignores case, but the stored spelling is what comes back.
TEST_F(Layers, LayersAreMadeFoundNamedAndListed) {
    DataMaxLayerId = 7;
    EXPECT_EQ(R("layer_create", {100}), "ref 8");
    EXPECT_EQ(R("layer_create", {100}), "ref 9");
    EXPECT_EQ(R("layer_get_name", {8}), "'_layer_8'");
    EXPECT_EQ(R("layer_create", {5, "Background"}), "ref 10");
    EXPECT_EQ(R("layer_get_id", {"background"}), "ref 10");
    EXPECT_EQ(R("layer_get_name", {"BACKGROUND"}), "'Background'");
    EXPECT_EQ(R("layer_get_depth", {Ref(REFTYPE_LAYER, 10)}), "5");
    EXPECT_EQ(R("layer_exists", {"Background"}), "1");

    // Two named layers at 100; a dynamic one at 50 is never listed by depth.
    CInstance* placed = Place(2);
    // The depth has to be set before AddInstanceByDepth, which picks the layer from it. No layer
    // exists at 50, so a dynamic one is made there.
    placed->i_depth = 50;
    CLayerManager::AddInstanceByDepth(m_room, placed);
    {
        // Call is used instead of R because the kind and the raw elements are needed. The length
        // is asserted before the two elements are read.
        testbuiltins::Result at = Call("layer_get_id_at_depth", {100});
        ASSERT_EQ(at.Kind(), KIND_ARRAY);
        ASSERT_EQ(at.v.pArray->m_length, 2);
        EXPECT_EQ(KindOf(at.v.pArray->m_pArray[0]), KIND_REF);
        // A reference keeps its type in the upper 32 bits of v64 and its index in the lower 32, so
        // the narrowing cast leaves just the layer id.
        EXPECT_EQ(static_cast<int32_t>(at.v.pArray->m_pArray[0].v64), 8);
        EXPECT_EQ(static_cast<int32_t>(at.v.pArray->m_pArray[1].v64), 9);
    }
    // A depth with no listed layer gives an array holding -1, not an empty array and not a plain
    // -1.
    EXPECT_EQ(R("layer_get_id_at_depth", {50}), "[-1]");
    // Layers are listed by rising depth: 10 at depth 5, then 8 and 9 at 100. A layer created at a
    // depth already in use goes behind the ones there, so 8 stays ahead of 9. The dynamic layer at
    // 50 is left out here too.
    EXPECT_EQ(R("layer_get_all", {}), "[10,8,9]");

    // Fields round-trip; the forced depth is clamped.
    EXPECT_EQ(R("layer_x", {8, 12.5}), "-1");
    // The setter answers -1 both when it stores and when the layer is missing, so reading the
    // value back is what proves that it was stored.
    EXPECT_EQ(R("layer_get_x", {8}), "12.5");
    R("layer_set_visible", {8, 0});
    EXPECT_EQ(R("layer_get_visible", {8}), "0");
    R("layer_shader", {8, 3});
    EXPECT_EQ(R("layer_get_shader", {8}), "3");
    R("layer_force_draw_depth", {A::Bool(true), 20000});
    EXPECT_EQ(R("layer_is_draw_depth_forced", {}), "1");
    EXPECT_EQ(R("layer_get_forced_depth", {}), "16000");
    R("layer_script_begin", {8, 4});
    EXPECT_EQ(R("layer_get_script_begin", {8}), "4");
    EXPECT_EQ(R("layer_get_script_end", {8}), "-1");

    // Moving a layer to the depth of another puts it in front of it; the
    // layer's instances take the new depth.
    CInstance* mover = On(CLayerManager::GetLayerFromID(m_room, 9), 2);
    // Unlike a newly created layer, a moved one goes ahead of the layers already at its new depth:
    // 9 joins 10 at depth 5 and is listed first.
    R("layer_depth", {9, 5});
    EXPECT_EQ(R("layer_get_all", {}), "[9,10,8]");
    EXPECT_EQ(mover->i_depth, 5.0f);
    EXPECT_EQ(RelayerList.m_count, 1);
    // The depth change queued the instance on the layer for relayering. Nothing in this test works
    // through that list, so its count is put back by hand and the entry does not carry over into
    // later work.
    RelayerList.m_count = 0;

    // Success returns -1 just as a miss does, so the check that follows asks for the layer by its
    // id.
    EXPECT_EQ(R("layer_destroy", {"background"}), "-1");
    EXPECT_EQ(R("layer_exists", {10}), "0");
}

TEST_F(Layers, InstancesJoinLayersAndGoWithThem) {
    CLayer* main = NewLayer(0, "Main");
    CLayer* other = NewLayer(10, "Other");
    CInstance* parent = On(main, 0);
    CInstance* child = On(main, 1);
    CInstance* loose = Place(2);
    // The sprite is the element that must survive when the instances on this layer are destroyed
    // further down.
    const int32_t sprite = CLayerManager::AddElement(m_room, main, CLayerManager::GetNewSpriteElement(), true);

    // The second argument may be an instance id or an object index. Both forms are tried here:
    // i_id asks about one instance, while 0 and 2 ask whether the layer holds an instance of that
    // object.
    EXPECT_EQ(R("layer_has_instance", {"Main", parent->i_id}), "true");
    EXPECT_EQ(R("layer_has_instance", {"Other", parent->i_id}), "false");
    EXPECT_EQ(R("layer_has_instance", {"Main", 0}), "true");   // o_child derives from o_parent
    EXPECT_EQ(R("layer_has_instance", {"Main", 2}), "false");  // no o_plain on it yet

    R("layer_add_instance", {"Main", loose->i_id});
    EXPECT_EQ(R("layer_has_instance", {"Main", 2}), "true");
    R("layer_add_instance", {"Other", loose->i_id});
    // An instance is on one layer at a time. Adding it to Other took it off Main, and m_nLayerID
    // follows the move.
    EXPECT_EQ(loose->m_nLayerID, other->m_id);
    EXPECT_EQ(R("layer_has_instance", {"Main", 2}), "false");
    // Adding it to the named layer it is on takes it off and puts it back.
    R("layer_add_instance", {"Other", loose->i_id});
    // One element, not two: adding the instance again must not leave a second entry for it.
    EXPECT_EQ(other->m_elementCount, 1);

    // An instance being destroyed is left out of the element list.
    child->m_Instflags |= INSTANCE_DESTROY_PENDING;
    testbuiltins::Result all = Call("layer_get_all_elements", {"Main"});
    ASSERT_EQ(all.Kind(), KIND_ARRAY);
    // Main holds the parent, the child and the sprite. With the child pending destruction, two of
    // the three are reported.
    EXPECT_EQ(all.v.pArray->m_length, 2);
    // The flag was set by hand for the check above. Clearing it makes the child an ordinary live
    // instance again for the destroy step, which expects a Destroy event from it.
    child->m_Instflags &= ~INSTANCE_DESTROY_PENDING;

    // Destroying the instances keeps the layer and its sprite.
    m_log.clear();
    R("layer_destroy_instances", {"Main"});
    EXPECT_EQ(Ids(main), std::vector<int32_t>{sprite});
    EXPECT_TRUE(parent->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_TRUE(child->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_EQ(m_log.size(), 2u);  // the Destroy event of both (the child inherits it)
    // Destroying a layer destroys its instances.
    R("layer_destroy", {"Other"});
    EXPECT_TRUE(loose->m_Instflags & INSTANCE_DESTROYED);
    // Destroying marks instances but leaves them in memory, which is what lets the checks above
    // read their flags. The dead ones are removed last, after the final read through parent, child
    // and loose.
    m_room->RemoveDeadInstances(true);
}

// An instance added to the layer it is on goes back at the head with a new
// element and the layer's depth, unless taking it off would remove the layer.
TEST_F(Layers, AnInstanceAddedToItsOwnLayerIsPutBackUnlessItsLayerWouldGo) {
    CLayer* main = NewLayer(10, "Main");
    CInstance* a = On(main, 2);
    CInstance* b = On(main, 2);
    // Looks the element up afresh through the room's instance map on each call. Adding an instance
    // again replaces its element, so an element pointer kept from before would no longer describe
    // it.
    const auto element = [&](CInstance* i) {
        return static_cast<CLayerElementBase*>(m_room->m_instanceElementMap.Find(i->i_id))->m_id;
    };
    const int32_t before = element(a);
    ASSERT_EQ(Ids(main), (std::vector<int32_t>{element(b), before}));
    // A depth different from the layer's 10 makes it visible that adding the instance again writes
    // the layer's depth back to it.
    a->i_depth = 15.0f;
    R("layer_add_instance", {"Main", a->i_id});
    EXPECT_NE(element(a), before);
    EXPECT_EQ(Ids(main), (std::vector<int32_t>{element(a), element(b)}));
    EXPECT_EQ(a->i_depth, 10.0f);

    // The only instance of a dynamic layer stays where it is.
    CInstance* c = Place(2);
    c->i_depth = 40.0f;
    CLayerManager::AddInstanceByDepth(m_room, c);
    CLayer* dynamic = CLayerManager::GetLayerFromID(m_room, c->m_nLayerID);
    // The check below means something only if the layer is dynamic: such a layer goes when its
    // last instance is taken off, so taking c off and putting it back would lose the layer in
    // between.
    ASSERT_TRUE(dynamic && dynamic->m_dynamic);
    const int32_t only = element(c);
    R("layer_add_instance", {Ref(REFTYPE_LAYER, dynamic->m_id), c->i_id});
    EXPECT_EQ(CLayerManager::GetLayerFromID(m_room, dynamic->m_id), dynamic);
    EXPECT_EQ(c->m_nLayerID, dynamic->m_id);
    EXPECT_EQ(element(c), only);

    // Taking an instance id off a layer its element is not on leaves it and says so.
    g_console.clear();
    // Here a is on Main, so the layer passed does not match its element. The mismatch is reported
    // on the console and Main keeps both of its elements.
    CLayerManager::RemoveInstanceIdFromLayer(m_room, dynamic, a->i_id);
    EXPECT_EQ(g_console, "Layer system integrity compromised, instance " + std::to_string(a->i_id) + " not on layer " +
                             std::to_string(dynamic->m_id) + "\n");
    EXPECT_EQ(main->m_elementCount, 2);
}

// Layer scripts given as script indexes run on an instance whose id is 0,
// whether it was made when the script was stored or when it first ran.
TEST_F(Layers, LayerScriptsRunOnAnInstanceWithIdZero) {
    // The script body is a plain function pointer, so its lambda cannot capture locals and reports
    // through a static instead. The entry is static too, which keeps the pointer stored in the
    // script valid after this function returns.
    static int32_t seen;
    static CompiledFunctionEntry entry{};
    entry.m_script = [](CInstance* self, CInstance*, RValue& result, int32_t, RValue**) -> RValue& {
        seen = self ? self->i_id : -2;
        return result;
    };
    auto* script = new Script_Class("scr_id");
    script->m_pCompiled = &entry;
    Script_Init();
    Script_Store(0, script);
    CLayer* main = NewLayer(0, "Main");
    // The order of the two passes matters. The first stores script 0 on the layer, which also
    // makes the script instance; the second stores nothing and runs the index left in
    // m_beginScript, so the instance has to be made by the run itself.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "made when stored" : "made when run");
        if (stored) R("layer_script_begin", {"Main", 0});
        ASSERT_EQ(LayerScriptInstance != nullptr, stored);
        // Three outcomes can be told apart: -3 means the script never ran, -2 that it ran without
        // a self, and 0 that it ran on the expected instance.
        seen = -3;
        Layer_RunScript(main->m_id, main->m_beginScript, EVENT_DRAW, 0);
        EXPECT_EQ(seen, 0);
        // Unbuilding the room's elements also drops the script instance. The next pass depends on
        // this, as it asserts that there is none before the script runs.
        CLayerManager::UnbuildRoomElements(m_room);
    }
    Script_Init();
}

TEST_F(Layers, ElementsMoveBetweenLayersAndReportTheirLayerAndKind) {
    CLayer* main = NewLayer(0, "Main");
    CInstance* instance = Place(2);
    instance->i_depth = 40;
    CLayerManager::AddInstanceByDepth(m_room, instance);
    CLayer* dynamic = CLayerManager::GetLayerFromID(m_room, instance->m_nLayerID);
    ASSERT_TRUE(dynamic && dynamic->m_dynamic);
    // The instance is the sole element of the dynamic layer, so the head of the list is its
    // element.
    const int32_t element = dynamic->m_pFirstElement->m_id;

    EXPECT_EQ(R("layer_get_element_type", {element}), "2");
    EXPECT_EQ(R("layer_get_element_layer", {element}), std::to_string(dynamic->m_id));
    // Moving an element differs from layer_add_instance in two ways. The instance keeps its own
    // depth, 40 here although Main is at 0, and the dynamic layer it came from is left in place
    // even though it is now empty.
    R("layer_element_move", {element, Ref(REFTYPE_LAYER, main->m_id)});
    EXPECT_EQ(instance->m_nLayerID, main->m_id);
    EXPECT_EQ(instance->i_depth, 40.0f);
    EXPECT_EQ(main->m_elementCount, 1);
    // The dynamic layer it left stays, empty.
    EXPECT_EQ(dynamic->m_elementCount, 0);
    EXPECT_EQ(CLayerManager::GetLayerFromID(m_room, dynamic->m_id), dynamic);
    // Onto the layer it is on: nothing changes.
    R("layer_element_move", {element, main->m_id});
    EXPECT_EQ(main->m_elementCount, 1);
    EXPECT_EQ(R("layer_get_element_layer", {element}), std::to_string(main->m_id));
}

TEST_F(Layers, ElementGettersGiveTheirDefaultsAndSettersStore) {
    CLayer* main = NewLayer(0, "Back");
    const int32_t four = Sprite_AddEmpty();
    // Four frames give the image index something to wrap around: -1 becomes 3 and 9 becomes 1 (9 -
    // 2 * 4).
    Sprite_Data(four)->m_numb = 4;
    const double bg = N("layer_background_create", {"Back", four});
    const double sp = N("layer_sprite_create", {"Back", 10, 20, four});
    const double tile = N("layer_tile_create", {"Back", 1, 2, four, 3, 4, 5, 6});
    ASSERT_GE(bg, 0);
    // The rows run in order on the same three elements, so a setter row prepares the getter row
    // after it. Getters handed an element of another kind answer with a default instead of
    // raising. With one argument layer_tile_exists accepts an element of any kind, but with a
    // layer it wants a tile on that layer. Large values are compared as text with six significant
    // digits.
    const struct {
        const char* name;
        std::vector<A> args;
        const char* result;
    } cases[] = {
        {"layer_background_get_blend", {bg}, "4.29497e+09"},
        {"layer_background_get_visible", {sp}, "1"},
        {"layer_background_get_xscale", {sp}, "1"},
        {"layer_background_get_alpha", {sp}, "0"},
        {"layer_background_get_speed", {sp}, "0"},
        {"layer_background_get_sprite", {sp}, "-1"},
        {"layer_background_get_index", {sp}, "-1"},
        {"layer_background_exists", {"Back", bg}, "1"},
        {"layer_background_exists", {"Back", sp}, "0"},
        {"layer_background_get_id", {"Back"}, "-1"},  // made by script: not found by name
        {"layer_background_index", {bg, -1}, "-1"},
        {"layer_background_get_index", {bg}, "3"},
        {"layer_background_index", {bg, 9}, "-1"},
        {"layer_background_get_index", {bg}, "1"},
        {"layer_background_change", {bg, 7}, "-1"},
        {"layer_background_get_sprite", {bg}, "7"},
        {"layer_background_index", {bg, 9}, "-1"},  // no sprite 7: stored as given
        {"layer_background_get_index", {bg}, "9"},
        {"layer_sprite_get_blend", {sp}, "4.29497e+09"},
        {"layer_sprite_get_x", {sp}, "10"},
        {"layer_sprite_index", {sp, 7}, "0"},
        {"layer_sprite_get_index", {sp}, "7"},
        {"layer_sprite_get_xscale", {bg}, "1"},
        {"layer_sprite_get_speed", {bg}, "0"},
        {"layer_sprite_exists", {"Back", sp}, "1"},
        {"layer_instance_get_instance", {sp}, "-4"},
        {"layer_tile_get_blend", {tile}, "4.29497e+09"},
        {"layer_tile_get_region", {tile}, "[3,4,5,6]"},
        {"layer_tile_get_visible", {tile}, "1"},
        {"layer_tile_visible", {tile, 0}, "-1"},
        {"layer_tile_get_visible", {tile}, "0"},
        {"layer_tile_visible", {tile, 0.3}, "-1"},
        {"layer_tile_get_visible", {tile}, "1"},
        {"layer_tile_region", {tile, 9, 8, 7, 6}, "-1"},
        {"layer_tile_get_region", {tile}, "[9,8,7,6]"},
        {"layer_tile_exists", {bg}, "1"},
        {"layer_tile_exists", {"Back", bg}, "0"},
        {"layer_tile_exists", {"Back", tile}, "1"},
        {"layer_tile_get_x", {sp}, "0"},
        {"layer_tile_get_sprite", {sp}, "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(R(c.name, c.args), c.result) << c.name;

    // A skeleton sprite without skeleton data counts one frame, whatever its
    // frame count says: 2.5 wraps to 0.5.
    const int32_t skeleton = Sprite_AddEmpty();
    Sprite_Data(skeleton)->m_type = SPRITE_TYPE_SKELETON;
    Sprite_Data(skeleton)->m_numb = 4;
    // The sprite is changed before the index is set, so the index wraps by the new sprite's frame
    // count. Were the frame count of 4 used, 2.5 would come back unchanged.
    R("layer_background_change", {bg, skeleton});
    R("layer_background_index", {bg, 2.5});
    EXPECT_EQ(R("layer_background_get_index", {bg}), "0.5");

    // With skeleton data it counts its first animation's frames (1 s here) at
    // the sprite's own rate, or at the game speed per game frame; a part frame
    // does not count.
    const double gameSpeed = FrameClock_GetSetFPS();
    FrameClock_SetFPS(60);
    // release() gives up the smart pointer's ownership, so the data is not freed at the end of
    // this statement while the sprite still points to it.
    Sprite_Data(skeleton)->m_pSkeletonData = skeltest::LoadFixture().release();
    // Type 0 counts frames per second: 1 s at 30 gives 30 frames, so 45 wraps to 15, and 12.5 is
    // cut to 12 frames, so 12.5 wraps to 0.5. Type 1 uses the game speed of 60 instead: 45 is
    // within 60 frames and stays, while 75 wraps to 15. The rate of 30 does not enter into the
    // count there.
    const struct {
        float rate;
        int32_t type;
        float index;
        const char* result;
    } skeletonCases[] = {{30, 0, 45, "15"}, {12.5f, 0, 12.5f, "0.5"}, {30, 1, 45, "45"}, {30, 1, 75, "15"}};
    for (const auto& c : skeletonCases) {
        Sprite_Data(skeleton)->m_playbackSpeed = c.rate;
        Sprite_Data(skeleton)->m_playbackSpeedType = c.type;
        R("layer_background_index", {bg, c.index});
        EXPECT_EQ(R("layer_background_get_index", {bg}), c.result) << c.rate << " " << c.type << " " << c.index;
    }
    // The game speed is not part of what the fixture sets up, so the value read before is put back
    // here for the tests that follow.
    FrameClock_SetFPS(gameSpeed);

    // A background from room data carries its layer's name and is found by it.
    auto* named = static_cast<CLayerBackgroundElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_BACKGROUND));
    // This builds by hand an element like those from room data. Sharing the layer's name is what
    // lets layer_background_get_id find it, whereas the background made by script above was not
    // found under the same layer name.
    named->m_pBackground = new CLayerBackgroundData();
    named->m_pName = main->m_pName;
    const int32_t fromData = CLayerManager::AddElement(m_room, main, named, true);
    EXPECT_EQ(N("layer_background_get_id", {"back"}), fromData);

    // The destroy built-ins remove an element of any kind.
    R("layer_background_destroy", {sp});
    // The id given to layer_background_destroy was a sprite's, and the sprite is gone; the same
    // holds below for a background removed through layer_tile_destroy.
    EXPECT_EQ(R("layer_sprite_exists", {"Back", sp}), "0");
    R("layer_tile_destroy", {bg});
    EXPECT_EQ(R("layer_background_exists", {"Back", bg}), "0");

    // An instance element gives an instance reference.
    CInstance* instance = On(main, 2);
    const int32_t element = static_cast<int32_t>(
        static_cast<CLayerElementBase*>(m_room->m_instanceElementMap.Find(instance->i_id))->m_id);
    // R would print just "ref" and the index. Call keeps the raw value, so the reference type in
    // its upper 32 bits can be checked as well.
    testbuiltins::Result ref = Call("layer_instance_get_instance", {element});
    EXPECT_EQ(ref.Kind(), KIND_REF);
    EXPECT_EQ(static_cast<int32_t>(ref.v.v64 >> 32), REFTYPE_INSTANCE);
    EXPECT_EQ(ref.Index(), instance->i_id);
}

TEST_F(Layers, LayerActivationWalksStopAtTheFirstInstanceAlreadyInTheWantedState) {
    CLayer* main = NewLayer(0, "Main");
    CInstance* a = On(main, 2);
    CInstance* b = On(main, 2);
    CLayerManager::AddElement(m_room, main, CLayerManager::GetNewSpriteElement(), true);

    EXPECT_EQ(R("instance_deactivate_layer", {"Main"}), "0");
    // The flags change during the call itself, before ApplyActivationChanges runs, and each
    // changed instance is queued once, which gives the count of 2.
    EXPECT_TRUE(a->m_Instflags & INSTANCE_DEACTIVATED);
    EXPECT_TRUE(b->m_Instflags & INSTANCE_DEACTIVATED);
    EXPECT_EQ(g_ActivationChangeInstances.m_count, 2);
    m_room->ApplyActivationChanges();
    // The count is cleared by hand so that the next check sees only what the next walk queues.
    g_ActivationChangeInstances.m_count = 0;
    // Both now trail the sprite; a second walk from the head meets the
    // sprite, then a deactivated instance, and stops.
    EXPECT_EQ(main->m_pFirstElement->m_type, LAYER_ELEMENT_SPRITE);
    R("instance_deactivate_layer", {"Main"});
    EXPECT_EQ(g_ActivationChangeInstances.m_count, 0);

    // Both instances are deactivated at this point, so the walk finds none already active to stop
    // at and reaches them both. The repeated call below meets an active one first and queues
    // nothing.
    EXPECT_EQ(R("instance_activate_layer", {"Main"}), "0");
    EXPECT_FALSE(a->m_Instflags & INSTANCE_DEACTIVATED);
    EXPECT_FALSE(b->m_Instflags & INSTANCE_DEACTIVATED);
    m_room->ApplyActivationChanges();
    g_ActivationChangeInstances.m_count = 0;
    R("instance_activate_layer", {"Main"});
    EXPECT_EQ(g_ActivationChangeInstances.m_count, 0);
}

TEST_F(Layers, TheTargetRoomTakesLayersAndElementsIntoItsTemplate) {
    const int32_t index = Room_Add();
    CRoom* target = Room_GetData(index);
    ASSERT_NE(target, nullptr);
    // From here until the reset, the layer built-ins work on the added room instead of the current
    // one. Place still creates its instances in the test's own world.
    R("layer_set_target_room", {index});
    EXPECT_EQ(R("layer_get_target_room", {}), std::to_string(index));
    EXPECT_EQ(R("layer_create", {10, "Made"}).substr(0, 4), "ref ");
    const double sprite = N("layer_sprite_create", {"Made", 1, 2, 3});
    CInstance* instance = Place(2);
    R("layer_add_instance", {"Made", instance->i_id});
    // Added again, the element is made anew, at the head; the only element
    // of a dynamic layer is left as it is.
    const auto held = [&] { return static_cast<CLayerElementBase*>(target->m_instanceElementMap.Find(instance->i_id)); };
    // The id is copied out because the next call replaces the element. Comparing ids shows the
    // replacement without reading through a pointer to the old one.
    const int32_t first = held()->m_id;
    R("layer_add_instance", {"Made", instance->i_id});
    EXPECT_NE(held()->m_id, first);
    EXPECT_EQ(held()->m_pLayer->m_pFirstElement, held());
    CInstance* other = Place(2);
    CLayer* dynamic = CLayerManager::AddDynamicLayer(target, 50);
    R("layer_add_instance", {Ref(REFTYPE_LAYER, dynamic->m_id), other->i_id});
    CLayerElementBase* only = dynamic->m_pFirstElement;
    ASSERT_NE(only, nullptr);
    const int32_t onlyId = only->m_id;
    R("layer_add_instance", {Ref(REFTYPE_LAYER, dynamic->m_id), other->i_id});
    EXPECT_EQ(CLayerManager::GetLayerFromID(target, dynamic->m_id), dynamic);
    EXPECT_EQ(dynamic->m_pFirstElement->m_id, onlyId);
    R("layer_reset_target_room", {});
    // The name is looked up in the current room again, where no such layer was made.
    EXPECT_EQ(R("layer_exists", {"Made"}), "0");

    CLayer* made = CLayerManager::GetLayerFromName(target, "Made");
    ASSERT_NE(made, nullptr);
    // The sprite and the instance make two. The second add of the instance replaced its element
    // and did not add a third.
    EXPECT_EQ(made->m_elementCount, 2);
    // The template's elements wait unbuilt; the instance is not moved.
    auto* element = CLayerManager::GetElementFromID(target, static_cast<int32_t>(sprite));
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->m_bRuntimeDataInitialised);
    EXPECT_FALSE(instance->m_Instflags & INSTANCE_ON_LAYER);
    // Membership in a template is read from that room's own records, since the instance itself
    // carries no mark of being on a layer there.
    EXPECT_EQ(CLayerManager::GetInstanceLayerId(target, instance->i_id), made->m_id);
}

}  // namespace
