// The sprite element built-ins, the instance behind an instance element, and
// activating or deactivating every instance on a layer.
#include "Function/Function_Layer.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Layer/Layer_Manager.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Class.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace layerfn;
using Args = RValue*;
using Sprite = CLayerSpriteElement;

// Binds the element type and the kind together, which keeps the unchecked cast inside ElementOf
// correct. Sprite fields sit in the element itself, so no further pointer test is needed as it is
// for backgrounds.
template <typename Apply>
void Set(RValue& result, int argc, Args args, const char* name, Apply apply) {
    SetField<Sprite>(result, argc, args, name, LAYER_ELEMENT_SPRITE, apply);
}
// `second` is the answer for a missing element; a wrong argument count still gives -1.
template <typename Read>
void Get(RValue& result, int argc, Args args, const char* name, double second, Read read) {
    GetField<Sprite>(result, argc, args, name, LAYER_ELEMENT_SPRITE, second, read);
}

// Finds an element by the name in argument 1, unlike the background version, which uses the
// layer's own name.
void F_GetId(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_sprite_get_id")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    const char* name = QBGetString(argc, args, 1);
    for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        // Nameless elements are passed over, since strcasecmp cannot take a null string.
        if (!e->m_pName || strcasecmp(e->m_pName, name) != 0) continue;
        if (e->m_type == LAYER_ELEMENT_SPRITE) Result_SetReal(result, e->m_id);
        // Ends at the first element of that name, whatever its kind. If an instance element has
        // the name and comes first, the result is -1.
        return;
    }
}

// An id that belongs to a sprite on a different layer gives 0, because only the given layer is
// searched.
void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_sprite_exists", 0.0)) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    CLayerElementBase* e = FindOnLayer(layer, QBGetInt32(argc, args, 1));
    if (e && e->m_type == LAYER_ELEMENT_SPRITE) Result_SetReal(result, 1.0);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 4, "layer_sprite_create")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    // Tested before an element is requested, so a bad layer leaves nothing behind and returns -1.
    if (!layer) {
        RuntimeError_Printf("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    Sprite* e = CLayerManager::GetNewSpriteElement();
    // The sprite is the fourth argument, after layer, x and y. Its index is stored without a check
    // that the sprite exists. Scale, speed, blend and the other fields keep what
    // GetNewSpriteElement gave them.
    e->m_spriteIndex = QBGetInt32(argc, args, 3);
    e->m_x = QBGetFloat(argc, args, 1);
    e->m_y = QBGetFloat(argc, args, 2);
    // The element joins the layer with its fields already set, and the script receives the value
    // AddElement returns.
    Result_SetReal(result, CLayerManager::AddElement(room, layer, e, room == Run_Room));
}

void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_sprite_destroy")) return;
    // Works by id alone, so the kind of the element is not checked here.
    DestroyElement(argc, args);
}

void F_Change(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Only the sprite index changes; the frame and the sequence position stay as they were for the
    // previous sprite.
    Set(r, argc, args, "layer_sprite_change", [&](Sprite* e) { e->m_spriteIndex = QBGetInt32(argc, args, 1); });
}
// A sprite with its own sequence takes the frame wrapped into its frames
// track's keyframes and moves its head into the keyframe of that frame;
// any other sprite stores the frame as given.
void F_Index(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // The preset is 0 here where the other sprite setters use -1, so this function cannot go
    // through Set.
    if (!Start(r, argc, 2, "layer_sprite_index", 0.0)) return;
    Sprite* e = ElementOf<Sprite>(Room(), argc, args, 0, LAYER_ELEMENT_SPRITE);
    if (!e) return;
    float frame = QBGetFloat(argc, args, 1);
    const CSprite* sprite = Sprite_Data(e->m_spriteIndex);
    // The track is asked for only when the sprite exists and has a sequence; in every other case
    // the count below is 0 and the frame is not wrapped.
    SequenceTrack* frames = sprite && sprite->m_pSequence ? Sprite_FramesTrack(sprite) : nullptr;
    const int32_t count = frames ? frames->GetKeyframeCount() : 0;
    if (count >= 1) {
        frame = WrapFrame(frame, count);
        const float whole = std::trunc(frame);
        // The clamp keeps the index within 0..count - 1, the range the keyframe look-up relies on.
        const int32_t k = std::clamp(static_cast<int32_t>(whole), 0, count - 1);
        // The count came from the track while the key is taken from the store at the end of its
        // link chain, so the two must agree on the number of keyframes.
        const SequenceKeyframe* key = frames->LinkChainEnd()->m_store->At(k);
        // The whole part picks the keyframe and the fraction moves into it. A wrapped frame of
        // 1.25 takes keyframe 1; if that starts at 10 with length 4, the position is 10 + 0.25 * 4
        // = 11.
        e->m_sequencePos = key->m_frame + (frame - whole) * key->m_length;
    }
    // Holds the wrapped frame when there were keyframes, otherwise the argument itself: without
    // them 7.5 stays 7.5.
    e->m_imageIndex = frame;
}
void F_Speed(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_sprite_speed", [&](Sprite* e) { e->m_imageSpeed = QBGetFloat(argc, args, 1); });
}
void F_Xscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_sprite_xscale", [&](Sprite* e) { e->m_imageScaleX = QBGetFloat(argc, args, 1); });
}
void F_Yscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_sprite_yscale", [&](Sprite* e) { e->m_imageScaleY = QBGetFloat(argc, args, 1); });
}
void F_Angle(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_sprite_angle", [&](Sprite* e) { e->m_imageAngle = QBGetFloat(argc, args, 1); });
}
void F_Blend(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // The field is unsigned, so an argument of -1 is stored as 4294967295.
    Set(r, argc, args, "layer_sprite_blend",
        [&](Sprite* e) { e->m_imageBlend = static_cast<uint32_t>(QBGetInt32(argc, args, 1)); });
}
void F_Alpha(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Stored as given, with no limit to 0..1.
    Set(r, argc, args, "layer_sprite_alpha", [&](Sprite* e) { e->m_imageAlpha = QBGetFloat(argc, args, 1); });
}
void F_X(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_sprite_x", [&](Sprite* e) { e->m_x = QBGetFloat(argc, args, 1); });
}
void F_Y(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Set(r, argc, args, "layer_sprite_y", [&](Sprite* e) { e->m_y = QBGetFloat(argc, args, 1); });
}

void F_GetSprite(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // A missing element gives -1, so it cannot be mistaken for sprite 0.
    Get(r, argc, args, "layer_sprite_get_sprite", -1, [](Sprite* e) { return e->m_spriteIndex; });
}
void F_GetIndex(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // For a sprite with its own sequence this is the wrapped frame; the keyframe position that
    // goes with it is not returned.
    Get(r, argc, args, "layer_sprite_get_index", -1, [](Sprite* e) { return e->m_imageIndex; });
}
void F_GetSpeed(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sprite_get_speed", 0, [](Sprite* e) { return e->m_imageSpeed; });
}
void F_GetXscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // A missing element reads as scale 1, a wrong argument count as -1.
    Get(r, argc, args, "layer_sprite_get_xscale", 1, [](Sprite* e) { return e->m_imageScaleX; });
}
void F_GetYscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sprite_get_yscale", 1, [](Sprite* e) { return e->m_imageScaleY; });
}
void F_GetAngle(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sprite_get_angle", 0, [](Sprite* e) { return e->m_imageAngle; });
}
void F_GetBlend(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // The field is already unsigned, so the number cannot come out negative and no extra cast is
    // needed as in the background getter.
    Get(r, argc, args, "layer_sprite_get_blend", 0, [](Sprite* e) { return static_cast<double>(e->m_imageBlend); });
}
void F_GetAlpha(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sprite_get_alpha", 0, [](Sprite* e) { return e->m_imageAlpha; });
}
void F_GetX(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // A missing element gives 0, which is also an ordinary coordinate, so the result alone does
    // not prove that the element exists.
    Get(r, argc, args, "layer_sprite_get_x", 0, [](Sprite* e) { return e->m_x; });
}
void F_GetY(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sprite_get_y", 0, [](Sprite* e) { return e->m_y; });
}

// On success the result is an instance reference and not a plain number; on a wrong count or a
// miss it stays the real -4. It uses the stored instance id and never touches the instance
// pointer.
void F_InstanceGetInstance(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_instance_get_instance", -4.0)) return;
    if (auto* e = ElementOf<CLayerInstanceElement>(Room(), argc, args, 0, LAYER_ELEMENT_INSTANCE))
        SetRef(result, REFTYPE_INSTANCE, e->m_instanceID);
}

// Active instance elements lead a layer's list and deactivated ones trail
// it, so each walk covers exactly the run it changes and stops at the first
// instance already in the wanted state.
void F_ActivateLayer(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "instance_activate_layer", 0.0)) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    // Starts at the tail, where the deactivated instances are. With active A and B followed by
    // deactivated C and D, it visits D and C and stops at B. A missing layer makes the loop end at
    // once.
    for (CLayerElementBase* e = layer ? layer->m_pLastElement : nullptr; e; e = e->m_pPrev) {
        // Other kinds of element may stand between the instances, so they are skipped and do not
        // end the walk. The same goes for an element without an instance.
        if (e->m_type != LAYER_ELEMENT_INSTANCE) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
        if (!instance) continue;
        if (!(instance->m_Instflags & INSTANCE_DEACTIVATED)) break;
        instance->SetDeactivated(false);
        // Called after the flag has changed. The loop reads e->m_pPrev only after both calls, so
        // neither may move the element within the list, or the walk would go on from the wrong
        // place.
        Run_AddActivationChange(instance);
    }
}

void F_DeactivateLayer(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "instance_deactivate_layer", 0.0)) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    // The mirror image of activation: from the head through the active run. If A and B are active
    // and C is not, A and B are changed and C ends the loop.
    for (CLayerElementBase* e = layer ? layer->m_pFirstElement : nullptr; e; e = e->m_pNext) {
        if (e->m_type != LAYER_ELEMENT_INSTANCE) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
        if (!instance) continue;
        // Stopping here also keeps instances that are already deactivated from being reported as
        // changed a second time.
        if (instance->m_Instflags & INSTANCE_DEACTIVATED) break;
        instance->SetDeactivated(true);
        Run_AddActivationChange(instance);
    }
}

// Also carries the three instance built-ins, which work on instance elements and not on sprites.
const LayerBuiltinRow kRows[] = {
    {"layer_sprite_get_id", F_GetId},
    {"layer_sprite_exists", F_Exists},
    {"layer_sprite_create", F_Create},
    {"layer_sprite_destroy", F_Destroy},
    {"layer_sprite_change", F_Change},
    {"layer_sprite_index", F_Index},
    {"layer_sprite_speed", F_Speed},
    {"layer_sprite_xscale", F_Xscale},
    {"layer_sprite_yscale", F_Yscale},
    {"layer_sprite_angle", F_Angle},
    {"layer_sprite_blend", F_Blend},
    {"layer_sprite_alpha", F_Alpha},
    {"layer_sprite_x", F_X},
    {"layer_sprite_y", F_Y},
    {"layer_sprite_get_sprite", F_GetSprite},
    {"layer_sprite_get_index", F_GetIndex},
    {"layer_sprite_get_speed", F_GetSpeed},
    {"layer_sprite_get_xscale", F_GetXscale},
    {"layer_sprite_get_yscale", F_GetYscale},
    {"layer_sprite_get_angle", F_GetAngle},
    {"layer_sprite_get_blend", F_GetBlend},
    {"layer_sprite_get_alpha", F_GetAlpha},
    {"layer_sprite_get_x", F_GetX},
    {"layer_sprite_get_y", F_GetY},
    {"instance_activate_layer", F_ActivateLayer},
    {"instance_deactivate_layer", F_DeactivateLayer},
    {"layer_instance_get_instance", F_InstanceGetInstance},
};

}  // namespace

// Only this function gives access to the table, which is private to this file and lasts for the
// whole run.
LayerBuiltinFamily LayerSprite_Rows() { return {kRows, static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]))}; }
