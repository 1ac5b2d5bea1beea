// The background element built-ins: finding, creating and destroying a
// layer's background, and its fields (visibility, tiling, scale, stretch,
// blend, alpha, frame, speed and sprite).
#include "Function/Function_Layer.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Layer/Layer_Manager.h"
#include "Room/Room_Types.h"

#include <strings.h>

namespace {

using namespace layerfn;
using Args = RValue*;
using Data = CLayerBackgroundData;

// Setters and getters act on the background data; an element without it
// counts as not found.
template <typename Apply>
void Set(RValue& result, int argc, Args args, const char* name, Apply apply) {
    // SetField has checked the count of two and the element's kind before this lambda runs. The
    // result stays at the preset -1 after a successful write as well as after a miss.
    SetField<CLayerBackgroundElement>(result, argc, args, name, LAYER_ELEMENT_BACKGROUND,
                                      [&](CLayerBackgroundElement* e) {
                                          // The element and its data are separate objects, so the
                                          // pointer is tested before each use. The apply callbacks
                                          // read argument 1 themselves, so on a miss the value
                                          // argument is never converted.
                                          if (e->m_pBackground) apply(e->m_pBackground);
                                      });
}
// Does the work of GetField itself, because GetField would call read for an element whose data
// pointer is null. There are two defaults: a wrong argument count leaves -1, a missing element
// leaves `second`. For layer_background_get_xscale that means -1 with no argument and 1 with an
// unknown id.
template <typename Read>
void Get(RValue& result, int argc, Args args, const char* name, double second, Read read) {
    if (!Start(result, argc, 1, name)) return;
    Result_SetReal(result, second);
    auto* e = ElementOf<CLayerBackgroundElement>(Room(), argc, args, 0, LAYER_ELEMENT_BACKGROUND);
    if (e && e->m_pBackground) Result_SetReal(result, read(e->m_pBackground));
}

// Looks for the element that bears the layer's own name, ignoring case, and returns its id.
void F_GetId(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_background_get_id")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    // strcasecmp needs two real strings, so a nameless layer ends the search here and nameless
    // elements are skipped in the loop.
    if (!layer || !layer->m_pName) return;
    for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        if (!e->m_pName || strcasecmp(e->m_pName, layer->m_pName) != 0) continue;
        if (e->m_type == LAYER_ELEMENT_BACKGROUND) Result_SetReal(result, e->m_id);
        // The first element with the name decides. If it is of another kind the result stays -1,
        // even when a background of the same name follows it.
        return;
    }
}

// Searches just the given layer, so a background that sits on another layer gives 0. The preset is
// 0 instead of -1, which makes a wrong count or an unknown layer read as "does not exist".
void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_background_exists", 0.0)) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    CLayerElementBase* e = FindOnLayer(layer, QBGetInt32(argc, args, 1));
    // Only the kind is checked here. An element whose data pointer is null still counts as
    // existing, while the getters treat it as not found.
    if (e && e->m_type == LAYER_ELEMENT_BACKGROUND) Result_SetReal(result, 1.0);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_background_create")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    // Checked before anything is allocated, so a failed call leaves no element behind and returns
    // -1.
    if (!layer) {
        RuntimeError_Printf("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // The static cast is unchecked; it holds because the kind asked for is the background kind.
    auto* e = static_cast<CLayerBackgroundElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_BACKGROUND));
    // Fields not assigned below, such as the scales and the tiling flags, keep what this
    // value-initialisation gives them.
    auto* data = new Data();
    data->visible = 1;
    data->spriteIndex = QBGetInt32(argc, args, 1);
    // All 32 bits set, held as -1 in the signed field; F_GetBlend reads it back as 4294967295.
    data->blend = static_cast<int32_t>(0xFFFFFFFFu);
    data->alpha = 1.0f;
    data->imageSpeed = 1.0f;
    e->m_pBackground = data;
    // The data is attached before this call, so the element is complete when it joins the layer.
    // The last argument is true just when the target room is also the running room.
    Result_SetReal(result, CLayerManager::AddElement(room, layer, e, room == Run_Room));
}

// The removal goes by id without a kind check, so the id of a sprite element passed here would
// remove that sprite element. The result is -1 whether or not something was removed.
void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_background_destroy")) return;
    DestroyElement(argc, args);
}

// The callbacks in these setters capture argc and args by reference, which holds because Set calls
// them before it returns and keeps no copy.
void F_Visible(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_visible", [&](Data* b) { b->visible = QBGetBool(argc, args, 1); });
}
void F_Htiled(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_htiled", [&](Data* b) { b->htiled = QBGetBool(argc, args, 1); });
}
void F_Vtiled(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_vtiled", [&](Data* b) { b->vtiled = QBGetBool(argc, args, 1); });
}
void F_Stretch(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_stretch", [&](Data* b) { b->stretch = QBGetBool(argc, args, 1); });
}
void F_Xscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_xscale", [&](Data* b) { b->xscale = QBGetFloat(argc, args, 1); });
}
void F_Yscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_yscale", [&](Data* b) { b->yscale = QBGetFloat(argc, args, 1); });
}
void F_Blend(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Stored signed; a value with the top bit set becomes negative in the field and is turned back
    // by F_GetBlend.
    Set(r, argc, args, "layer_background_blend", [&](Data* b) { b->blend = QBGetInt32(argc, args, 1); });
}
void F_Alpha(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_alpha", [&](Data* b) { b->alpha = QBGetFloat(argc, args, 1); });
}
void F_Index(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_index", [&](Data* b) {
        // Wraps against the sprite the background has at this moment: with four frames, 5 is
        // stored as 1. With no existing sprite the count is 0 and the frame is stored as given. A
        // script that changes both should set the sprite before the frame.
        b->imageIndex = WrapFrame(QBGetFloat(argc, args, 1), SpriteFrameCount(b->spriteIndex));
    });
}
void F_Speed(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_background_speed", [&](Data* b) { b->imageSpeed = QBGetFloat(argc, args, 1); });
}
// Registered under layer_background_sprite and layer_background_change; one function, one error text.
void F_Sprite(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Leaves imageIndex alone. Frame 5 of a six-frame sprite is still 5 after a change to a
    // four-frame one, until the index is set again.
    Set(r, argc, args, "layer_background_sprite",
        [&](Data* b) { b->spriteIndex = QBGetInt32(argc, args, 1); });
}

void F_GetVisible(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // A missing element reads as visible. The flag is reduced to exactly 1 or 0, whatever non-zero
    // value the field holds.
    Get(r, argc, args, "layer_background_get_visible", 1, [](Data* b) { return b->visible ? 1.0 : 0.0; });
}
void F_GetSprite(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // A miss gives -1, the same value as a wrong argument count.
    Get(r, argc, args, "layer_background_get_sprite", -1, [](Data* b) { return b->spriteIndex; });
}
void F_GetHtiled(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_background_get_htiled", 0, [](Data* b) { return b->htiled ? 1.0 : 0.0; });
}
void F_GetVtiled(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_background_get_vtiled", 0, [](Data* b) { return b->vtiled ? 1.0 : 0.0; });
}
void F_GetStretch(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_background_get_stretch", 0, [](Data* b) { return b->stretch ? 1.0 : 0.0; });
}
void F_GetXscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // The default for a missing element is 1, the scale that changes nothing.
    Get(r, argc, args, "layer_background_get_xscale", 1, [](Data* b) { return b->xscale; });
}
void F_GetYscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_background_get_yscale", 1, [](Data* b) { return b->yscale; });
}
void F_GetBlend(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Goes through uint32_t so that the top bit does not make the number negative: a field of -1
    // returns 4294967295.
    Get(r, argc, args, "layer_background_get_blend", 0,
        [](Data* b) { return static_cast<double>(static_cast<uint32_t>(b->blend)); });
}
void F_GetAlpha(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // A missing element reads as 0, whereas a newly created background starts at 1.
    Get(r, argc, args, "layer_background_get_alpha", 0, [](Data* b) { return b->alpha; });
}
void F_GetIndex(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Returns the stored frame, so a script that set 5 on a four-frame sprite reads 1.
    Get(r, argc, args, "layer_background_get_index", -1, [](Data* b) { return b->imageIndex; });
}
void F_GetSpeed(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_background_get_speed", 0, [](Data* b) { return b->imageSpeed; });
}

// Each name should match the text its function gives to Start, since that text is what an error
// shows; layer_background_change is the one row that reports another name.
const LayerBuiltinRow kRows[] = {
    {"layer_background_get_id", F_GetId},
    {"layer_background_exists", F_Exists},
    {"layer_background_create", F_Create},
    {"layer_background_destroy", F_Destroy},
    {"layer_background_visible", F_Visible},
    {"layer_background_htiled", F_Htiled},
    {"layer_background_vtiled", F_Vtiled},
    {"layer_background_xscale", F_Xscale},
    {"layer_background_yscale", F_Yscale},
    {"layer_background_stretch", F_Stretch},
    {"layer_background_blend", F_Blend},
    {"layer_background_alpha", F_Alpha},
    {"layer_background_index", F_Index},
    {"layer_background_speed", F_Speed},
    {"layer_background_sprite", F_Sprite},
    {"layer_background_change", F_Sprite},
    {"layer_background_get_visible", F_GetVisible},
    {"layer_background_get_sprite", F_GetSprite},
    {"layer_background_get_htiled", F_GetHtiled},
    {"layer_background_get_vtiled", F_GetVtiled},
    {"layer_background_get_xscale", F_GetXscale},
    {"layer_background_get_yscale", F_GetYscale},
    {"layer_background_get_stretch", F_GetStretch},
    {"layer_background_get_blend", F_GetBlend},
    {"layer_background_get_alpha", F_GetAlpha},
    {"layer_background_get_index", F_GetIndex},
    {"layer_background_get_speed", F_GetSpeed},
};

}  // namespace

// The count comes from the array itself, so a new row needs no second edit. The array has static
// storage, so the returned pointer stays valid for the whole run.
LayerBuiltinFamily LayerBackground_Rows() { return {kRows, static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]))}; }
