// The single-tile element built-ins: testing for, creating and destroying
// tile elements, and their sprite, scale, blend, alpha, position, region and
// visibility.
#include "Function/Function_Layer.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Layer/Layer_Manager.h"
#include "Room/Room_Types.h"

#include <string>

namespace {

using namespace layerfn;
using Args = RValue*;
using Tile = CLayerTileElement;

// The sixteen field built-ins name themselves in double quotes in their
// wrong-count message.
bool StartQuoted(RValue& result, int argc, int wanted, const char* name) {
    // The message is built in a temporary string that lives until this statement ends, so the
    // c_str() pointer is good for the length of the StartWith call and no longer. For
    // "layer_tile_x" the text begins with the name in quotes followed by ().
    return StartWith(result, argc, wanted, ("\"" + std::string(name) + "\"() - wrong number of arguments").c_str());
}

// The value argument is read inside apply, which runs only when the count is two and argument 0
// names a tile element. With an unknown element nothing is written and the second argument is
// never converted.
template <typename Apply>
void Set(RValue& result, int argc, Args args, const char* name, Apply apply) {
    if (!StartQuoted(result, argc, 2, name)) return;
    if (Tile* e = ElementOf<Tile>(Room(), argc, args, 0, LAYER_ELEMENT_TILE)) apply(e);
}
// The parameter second is the answer for a correct count with no matching tile, so
// layer_tile_get_xscale on an unknown id gives 1. What read returns is converted to a double,
// whatever the type of the field.
template <typename Read>
void Get(RValue& result, int argc, Args args, const char* name, double second, Read read) {
    if (!StartQuoted(result, argc, 1, name)) return;
    Result_SetReal(result, second);
    if (Tile* e = ElementOf<Tile>(Room(), argc, args, 0, LAYER_ELEMENT_TILE)) Result_SetReal(result, read(e));
}

void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Zero is set before the count is checked, so each early return below already has its answer.
    Result_SetReal(result, 0.0);
    if (argc != 1 && argc != 2) {
        RuntimeError_Printf("layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = Room();
    if (argc == 1) {
        // With one argument the id is looked up in the whole room; with two, argument 0 is the
        // layer and argument 1 the id.
        const int32_t id = QBGetInt32(argc, args, 0);
        if (CLayerManager::GetElementFromID(room, id)) Result_SetReal(result, 1.0);
        return;
    }
    CLayer* layer = LayerArg(room, argc, args, 0);
    if (!layer) return;
    CLayerElementBase* e = FindOnLayer(layer, QBGetInt32(argc, args, 1));
    // FindOnLayer hands back an element of any type, so the type is compared before the answer
    // becomes 1.
    if (e && e->m_type == LAYER_ELEMENT_TILE) Result_SetReal(result, 1.0);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 8, "layer_tile_create")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    // The layer is settled before an element is taken from the manager, so a failed lookup leaves
    // no element without an owner.
    if (!layer) {
        Console_Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    Tile* e = CLayerManager::GetNewTileElement();
    // Scale, blend and alpha are not assigned here and keep whatever GetNewTileElement gave them.
    e->m_visible = 1;
    e->m_x = QBGetFloat(argc, args, 1);
    e->m_y = QBGetFloat(argc, args, 2);
    // This is the field that layer_tile_change replaces and layer_tile_get_sprite reads back.
    e->m_index = QBGetInt32(argc, args, 3);
    e->m_xo = QBGetInt32(argc, args, 4);
    e->m_yo = QBGetInt32(argc, args, 5);
    e->m_w = QBGetInt32(argc, args, 6);
    e->m_h = QBGetInt32(argc, args, 7);
    // The element is filled in before it is added, so the layer never holds one with half its
    // fields set. The last argument is true only when the target room is the one now running. The
    // script receives the value AddElement returns.
    Result_SetReal(result, CLayerManager::AddElement(room, layer, e, room == Run_Room));
}

void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_tile_destroy")) return;
    DestroyElement(argc, args);
}

void F_Change(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_tile_change", [&](Tile* e) { e->m_index = QBGetInt32(argc, args, 1); });
}
void F_Xscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_tile_xscale", [&](Tile* e) { e->m_xscale = QBGetFloat(argc, args, 1); });
}
void F_Yscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_tile_yscale", [&](Tile* e) { e->m_yscale = QBGetFloat(argc, args, 1); });
}
// The cast keeps the bits of the number: a script value of -1 is stored as 0xFFFFFFFF, and
// layer_tile_get_blend then answers 4294967295.
void F_Blend(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_tile_blend",
        [&](Tile* e) { e->m_blend = static_cast<uint32_t>(QBGetInt32(argc, args, 1)); });
}
void F_Alpha(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_tile_alpha", [&](Tile* e) { e->m_alpha = QBGetFloat(argc, args, 1); });
}
void F_X(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_tile_x", [&](Tile* e) { e->m_x = QBGetFloat(argc, args, 1); });
}
void F_Y(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_tile_y", [&](Tile* e) { e->m_y = QBGetFloat(argc, args, 1); });
}
void F_Visible(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Any value other than zero shows the tile, so 0.5 and -1 both count as visible. Reading an
    // integer instead could lose such fractions.
    Set(r, argc, args, "layer_tile_visible", [&](Tile* e) { e->m_visible = QBGetFloat(argc, args, 1) != 0.0f; });
}

// The four values are the same fields, in the same order, as arguments 4 to 7 of
// layer_tile_create. They replace the region as a whole.
void F_Region(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 5, "layer_tile_region")) return;
    Tile* e = ElementOf<Tile>(Room(), argc, args, 0, LAYER_ELEMENT_TILE);
    if (!e) return;
    e->m_xo = QBGetInt32(argc, args, 1);
    e->m_yo = QBGetInt32(argc, args, 2);
    e->m_w = QBGetInt32(argc, args, 3);
    e->m_h = QBGetInt32(argc, args, 4);
}

void F_GetRegion(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_tile_get_region")) return;
    Tile* e = ElementOf<Tile>(Room(), argc, args, 0, LAYER_ELEMENT_TILE);
    if (!e) return;
    // The order matches the arguments of layer_tile_region, so entry 2 is the width and entry 3
    // the height, and a script can pass the array back entry by entry. Without a matching tile no
    // array is made.
    const double region[4] = {static_cast<double>(e->m_xo), static_cast<double>(e->m_yo),
                              static_cast<double>(e->m_w), static_cast<double>(e->m_h)};
    RValue_SetRealArray(&result, 4, region);
}

void F_GetSprite(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // -1 marks a missing tile, since 0 can be a real index.
    Get(r, argc, args, "layer_tile_get_sprite", -1, [](Tile* e) { return e->m_index; });
}
void F_GetXscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_tile_get_xscale", 1, [](Tile* e) { return e->m_xscale; });
}
void F_GetYscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_tile_get_yscale", 1, [](Tile* e) { return e->m_yscale; });
}
void F_GetBlend(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_tile_get_blend", 0, [](Tile* e) { return static_cast<double>(e->m_blend); });
}
void F_GetAlpha(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // A missing tile and a fully transparent one both answer 0, so a script cannot tell them apart
    // by this value.
    Get(r, argc, args, "layer_tile_get_alpha", 0, [](Tile* e) { return e->m_alpha; });
}
void F_GetX(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_tile_get_x", 0, [](Tile* e) { return e->m_x; });
}
void F_GetY(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_tile_get_y", 0, [](Tile* e) { return e->m_y; });
}
void F_GetVisible(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_tile_get_visible", 0, [](Tile* e) { return e->m_visible ? 1.0 : 0.0; });
}

// Each row ties a script name to its function. All the functions share one signature, so a row
// with the wrong function still compiles; check the pairing by eye when adding one.
const LayerBuiltinRow kRows[] = {
    {"layer_tile_exists", F_Exists},         {"layer_tile_create", F_Create},
    {"layer_tile_destroy", F_Destroy},       {"layer_tile_change", F_Change},
    {"layer_tile_xscale", F_Xscale},         {"layer_tile_yscale", F_Yscale},
    {"layer_tile_blend", F_Blend},           {"layer_tile_alpha", F_Alpha},
    {"layer_tile_x", F_X},                   {"layer_tile_y", F_Y},
    {"layer_tile_region", F_Region},         {"layer_tile_visible", F_Visible},
    {"layer_tile_get_sprite", F_GetSprite},  {"layer_tile_get_xscale", F_GetXscale},
    {"layer_tile_get_yscale", F_GetYscale},  {"layer_tile_get_blend", F_GetBlend},
    {"layer_tile_get_alpha", F_GetAlpha},    {"layer_tile_get_x", F_GetX},
    {"layer_tile_get_y", F_GetY},            {"layer_tile_get_region", F_GetRegion},
    {"layer_tile_get_visible", F_GetVisible},
};

}  // namespace

// The count comes from the size of the table, so a new row is included without another edit. The
// pointer stays valid after the return because kRows has static storage.
LayerBuiltinFamily LayerTile_Rows() { return {kRows, static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]))}; }
