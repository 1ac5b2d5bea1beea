// The room resource built-ins on a writer-made game: names and existence,
// template fields that show when the room next starts, viewports and
// cameras, instance records added and cleared, rooms added, duplicated and
// assigned, and room_get_info of a template, with the cells of a tilemap
// edited through the target room.
#include "runtime/Files/Function/Function_LayerTest.h"

#include "Code/VM_ExecCompiled.h"
#include "Function/Function_Resource.h"

#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Room/Room_Layout.h"

namespace {

using namespace layertest;
namespace RL = FormLayout::RoomLayer;

// rm_Here (current, 3 instance records, one naming no object) and rm_There
// (a tilemap layer with a begin script, three instance records).
Pack::Game RoomGame() {
    Pack::Game game;
    Pack::Object plain;
    plain.name = "o_plain";
    game.objects = {plain};
    game.header.roomOrder = {0, 1};
    Pack::Room here;
    here.name = "rm_Here";
    here.instances = {Pack::RoomInstance{1, 2, 0, 100001}};
    Pack::Room there;
    there.name = "rm_There";
    there.width = 300;
    there.instances = {Pack::RoomInstance{10, 20, 0, 100010}, Pack::RoomInstance{30, 40, -1, 100011},
                       Pack::RoomInstance{50, 60, 0, 100012}};
    Pack::RoomLayer tiles;
    tiles.name = "Tiles";
    tiles.id = 4;
    tiles.depth = 150;
    tiles.type = RL::kTilemap;
    tiles.tileset = 0;
    tiles.mapWidth = 3;
    tiles.mapHeight = 2;
    tiles.cells = {1, 1, 1, 2, 2, 0x80000002u};
    there.layers = {tiles};
    game.rooms = {here, there};
    return game;
}

struct RoomBuiltins : GameWorld {
    Pack::Game Game() override { return RoomGame(); }
    void SetUp() override {
        GameWorld::SetUp();
        Function_ResourceRoom_Register();
    }
    // The member when the struct holds it (FindVariable alone would add it).
    static const RValue* Member(const RValue& s, const char* name) {
        if (KindOf(s) != KIND_OBJECT || !s.pObj || !s.pObj->HasVariable(name)) return nullptr;
        return s.pObj->FindVariable(name);
    }
    static const RValue& At(const RValue* array, int32_t i) { return array->pArray->m_pArray[i]; }
};

TEST_F(RoomBuiltins, NamesExistenceAndTemplateFields) {
    const struct {
        const char* name;
        std::vector<A> args;
        const char* result;
    } cases[] = {
        {"room_exists", {-5}, "false"},
        {"room_exists", {1}, "true"},
        {"room_exists", {"text"}, "false"},
        {"room_get_name", {1000}, "'<undefined>'"},
        {"room_get_name", {1}, "'rm_There'"},
        {"room_get_viewport", {0, 8}, "[0,0,0,0,0]"},
        {"room_get_camera", {0, -1}, "-1"},
        {"room_set_width", {7, 10}, "error: room_set_width argument 1 invalid reference to (room) - requested 7 max is 2"},
        {"room_assign", {0, 7}, "error: room_assign argument 2 invalid reference to (room) - requested 7 max is 2"},
        {"room_get_info", {}, "error: room_get_info() - wrong number of arguments"},
    };
    for (const auto& c : cases) EXPECT_EQ(R(c.name, c.args), c.result) << c.name;

    // The running room keeps its width; the template takes the new one.
    const int32_t running = Run_Room->m_width;
    R("room_set_width", {0, 999});
    EXPECT_EQ(Run_Room->m_width, running);
    EXPECT_EQ(Room_GetData(0)->m_width, 999);
    R("room_set_viewport", {1, 2, 1, 5, 6, 70, 80});
    EXPECT_EQ(R("room_get_viewport", {1, 2}), "[1,5,6,70,80]");
    R("room_set_camera", {1, 3, 12});
    EXPECT_EQ(R("room_get_camera", {1, 3}), "12");

    const double added = N("room_add", {});
    EXPECT_EQ(added, 2);
    EXPECT_EQ(R("room_exists", {added}), "true");
    const double copy = N("room_duplicate", {1});
    ASSERT_EQ(copy, 3);
    EXPECT_EQ(Room_GetData(3)->m_width, 300);
    // Neither writes a result: the caller's stays.
    EXPECT_EQ(R("room_set_width", {1, 5}), "undefined");
    EXPECT_EQ(R("room_assign", {3, 1}), "undefined");
    EXPECT_EQ(Room_GetData(3)->m_width, 5);
}

TEST_F(RoomBuiltins, InstanceRecordsAreAddedAndClearedAndJoinTheRoomWhenItStarts) {
    CRoom* there = Room_GetData(1);
    ASSERT_EQ(there->InstanceRecordCount(), 3);
    const uint8_t* first = there->InstanceRecord(0);
    std::vector<uint8_t> before(first, first + 48);
    Instance_NextId = 200000;  // the header's counter, past every id of the file
    testbuiltins::Result ref = Call("room_instance_add", {1, 70.9, 80, 0});
    ASSERT_EQ(ref.Kind(), KIND_REF);
    const int32_t id = ref.Index();
    EXPECT_EQ(id, 200000);
    EXPECT_EQ(Instance_NextId, 200001);
    ASSERT_EQ(there->InstanceRecordCount(), 4);
    EXPECT_EQ(std::vector<uint8_t>(there->InstanceRecord(0), there->InstanceRecord(0) + 48), before);
    EXPECT_EQ(R("room_instance_add", {7, 0, 0, 0}).substr(0, 6), "error:");

    NewRoom = 1;
    EXPECT_FALSE(Run_RoomSwitch());
    CInstance* made = Instance_FindById(id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->i_x, 70.0f);
    EXPECT_EQ(made->i_imagescalex, 1.0f);

    EXPECT_EQ(R("room_instance_clear", {1}), "undefined");
    EXPECT_EQ(there->InstanceRecordCount(), 0);
}

// A layer script stored in a template through the target room, as a script
// index or a method, has its instance in the room built from the template,
// though the end of the room it was stored in took the instance away.
TEST_F(RoomBuiltins, ALayerScriptStoredInATemplateHasItsInstanceWhenTheRoomStarts) {
    RValue method;
    RValue_SetUndefined(&method);
    VM_MakeMethod(&method, [](CInstance*, CInstance*, RValue& result, int32_t, RValue**) -> RValue& { return result; },
                  nullptr);
    const A scripts[] = {A(0), A::Kind(KIND_OBJECT, reinterpret_cast<int64_t>(method.pObj))};
    for (const A& script : scripts) {
        SCOPED_TRACE(script.type == A::Number ? "script index" : "method");
        if (g_RoomCurrentIndex != 0) {
            NewRoom = 0;
            EXPECT_FALSE(Run_RoomSwitch());
        }
        R("layer_set_target_room", {1});
        R("layer_script_begin", {"Tiles", script});
        R("layer_reset_target_room", {});
        ASSERT_NE(LayerScriptInstance, nullptr);
        NewRoom = 1;
        EXPECT_FALSE(Run_RoomSwitch());
        ASSERT_EQ(g_RoomCurrentIndex, 1);
        EXPECT_NE(LayerScriptInstance, nullptr);
    }
    RValue_Free(&method);
}

TEST_F(RoomBuiltins, InfoDescribesTheTemplateWithTheCellsAsEdited) {
    R("layer_set_target_room", {1});
    const int32_t map = Call("layer_tilemap_get_id", {"Tiles"}).Index();
    // Before any built-in touched the cells, they are expanded from the runs.
    {
        testbuiltins::Result info = Call("room_get_info", {1});
        const RValue* layers = Member(info.v, "layers");
        ASSERT_NE(layers, nullptr);
        const RValue* tiles = Member(At(Member(At(layers, 0), "elements"), 0), "tiles");
        ASSERT_NE(tiles, nullptr);
        ASSERT_EQ(tiles->pArray->m_length, 6);
        EXPECT_EQ(At(tiles, 5).val, 2147483650.0);
    }
    R("tilemap_set", {map, 3, 0, 1});
    R("layer_reset_target_room", {});
    // A script index is no callable value; a method gives its function.
    CLayer* templateLayer = Room_GetData(1)->m_pFirstLayer;
    ASSERT_NE(templateLayer, nullptr);
    RValue number{}, method{};
    number.val = 5.0;
    number.kind = KIND_NUMBER;
    method.pObj = JS_CreateNativeFunction(g_BuiltinFunctions[Row("room_exists")].m_function, 1, false);
    method.kind = KIND_OBJECT;
    templateLayer->SetBeginScript(number);
    templateLayer->SetEndScript(method);
    testbuiltins::Result info = Call("room_get_info", {1});
    number.val = -1.0;
    templateLayer->SetEndScript(number);
    GC_FreeObject(method.pObj, 0);
    ASSERT_EQ(info.Kind(), KIND_OBJECT);
    const RValue* views = Member(info.v, "views");
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->pArray->m_length, 8);
    const RValue* layers = Member(info.v, "layers");
    const RValue& layer = At(layers, 0);
    EXPECT_STREQ(testvalues::TextOf(*Member(layer, "name")), "Tiles");
    EXPECT_EQ(Member(layer, "beginScript")->val, -1);
    EXPECT_EQ(Member(layer, "endScript")->val, Row("room_exists"));
    const RValue& element = At(Member(layer, "elements"), 0);
    EXPECT_EQ(Member(element, "type")->val, 5);
    EXPECT_EQ(Member(element, "width")->val, 3);
    const RValue* tiles = Member(element, "tiles");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(At(tiles, 3).val, 3);  // the edited cell
    EXPECT_EQ(At(tiles, 0).val, 1);
    const RValue* instances = Member(info.v, "instances");
    ASSERT_EQ(instances->pArray->m_length, 3);

    EXPECT_EQ(R("room_get_info", {0, 1, 1, 1, 1, 1, 1}), "error: room_get_info() - wrong number of arguments");
}

// Each flag leaves out its part of the description: views, instances, layers,
// the layers' elements and the tilemaps' cells; a flag left off counts as
// true. The layer and instance records carry their fields.
TEST_F(RoomBuiltins, InfoHoldsThePartsItsFlagsAskFor) {
    const A no = A::Bool(false), yes = A::Bool(true);
    const struct {
        std::vector<A> args;
        bool views, instances, layers, elements, tiles;
    } cases[] = {
        {{1}, true, true, true, true, true},
        {{1, no}, false, true, true, true, true},
        {{1, yes, no}, true, false, true, true, true},
        {{1, yes, yes, no}, true, true, false, false, false},
        {{1, yes, yes, no, yes, yes}, true, true, false, false, false},
        {{1, yes, yes, yes, no}, true, true, true, false, false},
        {{1, yes, yes, yes, yes, no}, true, true, true, true, false},
        {{1, no, no, no, no, no}, false, false, false, false, false},
        {{1, 0, 0, 1, 1, 1}, false, false, true, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        testbuiltins::Result info = Call("room_get_info", c.args);
        ASSERT_EQ(info.Kind(), KIND_OBJECT) << "case " << i;
        EXPECT_NE(Member(info.v, "width"), nullptr) << "case " << i;
        EXPECT_EQ(Member(info.v, "views") != nullptr, c.views) << "case " << i;
        EXPECT_EQ(Member(info.v, "instances") != nullptr, c.instances) << "case " << i;
        const RValue* layers = Member(info.v, "layers");
        ASSERT_EQ(layers != nullptr, c.layers) << "case " << i;
        if (!layers) continue;
        const RValue* elements = Member(At(layers, 0), "elements");
        ASSERT_EQ(elements != nullptr, c.elements) << "case " << i;
        if (elements) {
            EXPECT_EQ(Member(At(elements, 0), "tiles") != nullptr, c.tiles) << "case " << i;
        }
    }
    EXPECT_EQ(R("room_get_info", {2}), "error: room_get_info argument 1 invalid reference to (room) - requested 2 max is 2");

    testbuiltins::Result info = Call("room_get_info", {1});
    const RValue& layer = At(Member(info.v, "layers"), 0);
    EXPECT_EQ(Member(layer, "id")->val, 4);
    EXPECT_EQ(Member(layer, "depth")->val, 150);
    const RValue* instances = Member(info.v, "instances");
    ASSERT_EQ(instances->pArray->m_length, 3);
    const struct {
        double x, y;
        const char* object;
        double id;
    } records[] = {
        {10, 20, "o_plain", 100010},
        {30, 40, "<undefined>", 100011},  // names no object
        {50, 60, "o_plain", 100012},
    };
    for (int32_t i = 0; i < 3; ++i) {
        const RValue& r = At(instances, i);
        EXPECT_EQ(Member(r, "x")->val, records[i].x) << i;
        EXPECT_EQ(Member(r, "y")->val, records[i].y) << i;
        EXPECT_STREQ(testvalues::TextOf(*Member(r, "object_index")), records[i].object) << i;
        EXPECT_EQ(Member(r, "id")->val, records[i].id) << i;
        EXPECT_GE(Member(r, "creation_code")->val, 100000) << i;  // the writer gives each record code
        EXPECT_EQ(Member(r, "xscale")->val, 1) << i;
        EXPECT_EQ(static_cast<uint32_t>(Member(r, "colour")->val), 0xFFFFFFFFu) << i;
    }
}

}  // namespace
