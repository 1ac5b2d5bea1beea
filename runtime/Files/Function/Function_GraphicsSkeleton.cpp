// The skeleton built-ins: thin wrappers over the calling instance's skeleton
// state (CSkeletonInstance) or a skeleton sprite's data (CSkeletonSprite).
// Instance built-ins check the instance context, then act on self's state
// and leave their preset result when self shows no skeleton sprite.
//   ---- Helpers
//   ---- Animation
//   ---- Attachments and skins
//   ---- Bones, slots and bounds
//   ---- Drawing
//   ---- Skeleton data lists
#include "Function/Function_GraphicsSkeleton.h"

#include "Animation/SkeletonAnimation_Class.h"
#include "Animation/SkeletonRuntime.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Function/Function_SpriteArgs.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- Helpers

// Self's skeleton state after the instance check (which raises its error).
CSkeletonInstance* State(CInstance* self) {
    // A failed instance check and an instance without skeleton state both come back as null, so a
    // caller needs one test. A caller that returns early on null must have set its result before
    // calling here, because nothing sets it afterwards.
    if (!CheckInstanceContext(self)) return nullptr;
    return self->GetSkeletonAnimation();
}

void SetText(RValue& result, const std::string& text) { RValue_SetString(&result, text.c_str()); }

// The old value is freed before any field is overwritten; once v64 is zeroed, a string or array
// held by the result could no longer be reached to release it.
void SetUndefined(RValue& result) {
    RValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = KIND_UNDEFINED;
}

// Builds the array in place: the result owns the new array before its elements are filled, and
// each element is written through Result_SetReal. The values must not depend on the old result,
// which is freed first.
void SetRealArray(RValue& result, const std::vector<double>& values) {
    RValue_Free(&result);
    result.pArray = Array_New(static_cast<int32_t>(values.size()));
    result.flags = 0;
    result.kind = KIND_ARRAY;
    for (size_t i = 0; i < values.size(); ++i) Result_SetReal(result.pArray->m_pArray[i], values[i]);
}

// A frame argument: a whole frame, read as an integer.
float FrameArg(int argc, RValue* args, int index) { return static_cast<float>(QBGetInt32(argc, args, index)); }

// A ds_list argument; an index naming no list is a script error.
int32_t ListArg(int argc, RValue* args, int index) {
    // The lookup is made here so that each built-in that fills a list reports a missing one in the
    // same words, before the skeleton call gets the number.
    const int32_t list = QBGetRefValue(argc, args, index, REFTYPE_DS_LIST, 0);
    if (!g_DSLists.At(list)) RuntimeError_Printf("Data structure with index does not exist.");
    return list;
}

// Unlike ListArg, this makes no lookup of its own; the bone call gets the number as read.
int32_t MapArg(int argc, RValue* args, int index) { return QBGetRefValue(argc, args, index, REFTYPE_DS_MAP, 0); }

// A skeleton sprite argument, or null.
CSprite* SkeletonSpriteArg(int argc, RValue* args, int index) {
    // Null covers three cases: no such sprite, a sprite of another type, and a skeleton sprite
    // whose data is absent. Callers rely on this and use m_pSkeletonData without testing it again.
    CSprite* sprite = Sprite_Data(SpriteArg(argc, args, index, SpriteArgMode::Typed));
    return sprite && sprite->m_type == SPRITE_TYPE_SKELETON && sprite->m_pSkeletonData ? sprite : nullptr;
}

// The reset after an animation set that did not mix: image_index, its wrap
// carry and the track's frame go back to 0.
void ResetFrame(CInstance* self, CSkeletonInstance* state) {
    // The playing position is held both on the instance and on track 0 of the state, so both sides
    // are reset together; changing one alone would leave them at different frames.
    self->i_imageindex = 0;
    self->i_pendingFrames = 0;
    state->SetFrame(0, 0);
}

}  // namespace

// ---- Animation

void F_SkeletonAnimationSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // This 0 is what the script sees when State returns null; 1 replaces it only at the end.
    Result_SetReal(result, 0);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const bool loop = argc > 1 ? QBGetBool(argc, args, 1) : true;
    // A false return is not treated as a failure. It means the new animation did not mix with the
    // old one, so playing starts again from frame 0; after a mix the current frame is left alone.
    // The script gets 1 either way.
    if (!state->SetAnimation(QBGetString(argc, args, 0), loop, self)) ResetFrame(self, state);
    Result_SetReal(result, 1);
}

void F_SkeletonAnimationSetExt(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const int32_t track = QBGetInt32(argc, args, 1);
    const bool loop = argc > 2 ? QBGetBool(argc, args, 2) : true;
    // The set call must stay on the left of the &&, or it would be skipped for tracks other than
    // 0. The reset is for track 0 alone, because it also rewinds image_index: an unmixed set on
    // track 2 leaves the instance's image_index where it was.
    if (!state->SetAnimationOnTrack(QBGetString(argc, args, 0), track, loop, self) && track == 0)
        ResetFrame(self, state);
    Result_SetReal(result, 1);
}

void F_SkeletonAnimationGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The empty text is the answer when there is no skeleton state. With no argument given, the
    // name is read from track 0.
    SetText(result, "");
    if (CSkeletonInstance* state = State(self))
        SetText(result, state->GetAnimationName(argc > 0 ? QBGetInt32(argc, args, 0) : 0));
}

void F_SkeletonAnimationMix(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    state->SetMix(QBGetString(argc, args, 0), QBGetString(argc, args, 1), QBGetFloat(argc, args, 2));
    Result_SetReal(result, 1);
}

void F_SkeletonAnimationClear(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    // The argc tests come before the reads, so omitted arguments are not fetched. With only a
    // track given, the call becomes ClearTrack(track, false, 0).
    if (CSkeletonInstance* state = State(self))
        state->ClearTrack(QBGetInt32(argc, args, 0), argc > 1 && QBGetBool(argc, args, 1),
                          argc > 2 ? QBGetFloat(argc, args, 2) : 0.0f);
}

void F_SkeletonAnimationGetDuration(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* state = State(self)) Result_SetReal(result, state->GetAnimationDuration(QBGetString(argc, args, 0)));
}

void F_SkeletonAnimationGetFrames(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* state = State(self)) Result_SetReal(result, state->GetAnimationFrames(QBGetString(argc, args, 0)));
}

void F_SkeletonAnimationGetFrame(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    // The sync has to come before GetFrame, so that the frame is read after the state has been
    // matched to the instance as it is now.
    state->SyncWithInstance(self);
    Result_SetReal(result, state->GetFrame(QBGetInt32(argc, args, 0)));
}

void F_SkeletonAnimationSetFrame(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    // The frame goes through FrameArg, so a fraction given by the script does not reach the track.
    // The result is 0 whether or not there was a state to change.
    if (CSkeletonInstance* state = State(self)) state->SetFrame(QBGetInt32(argc, args, 0), FrameArg(argc, args, 1));
}

void F_SkeletonAnimationGetPosition(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    state->SyncWithInstance(self);
    const int32_t track = QBGetInt32(argc, args, 0);
    // n is the length in frames of the animation on the track, brought to an integer in the same
    // way as the current frame below, so that the two can be compared.
    const int32_t n = Skeleton_FrameToInt(state->GetTrackFrame(track, nullptr));
    // A track of no length would mean dividing by zero; the preset -1 is left as the answer.
    if (n == 0) return;
    // The cast makes this a real division: frame 6 of 24 gives 0.25, where integers would give 0.
    // The clamp covers a frame outside the animation, so frame 30 of 24 gives 1 and not 1.25.
    const double position = static_cast<double>(Skeleton_FrameToInt(state->GetFrame(track))) / n;
    Result_SetReal(result, std::clamp(position, 0.0, 1.0));
}

void F_SkeletonAnimationSetPosition(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const int32_t track = QBGetInt32(argc, args, 0);
    const int32_t n = Skeleton_FrameToInt(state->GetTrackFrame(track, nullptr));
    // With no frames there is nothing to map the position onto, and the upper bound n - 1 used
    // below would be negative.
    if (n == 0) return;
    const double position = QBGetFloat(argc, args, 1);
    // Only the fractional part counts, so positions wrap. With 24 frames, 1.25 becomes 0.25 and
    // then frame 6, while -0.25 becomes 0.75 and then frame 18. A position of exactly 1 wraps to
    // frame 0, not to the last frame.
    double f = position - std::trunc(position);
    // For a tiny negative fraction, adding 1 can round to exactly 1, which would give frame n. The
    // upper bound n - 1 of the clamp below keeps that case on the last frame.
    if (f < 0) f += 1;
    // Saturated: a position that is not a number gives frame 0.
    const int32_t frame = std::clamp(Skeleton_FrameToInt(f * n), 0, n - 1);
    state->SetFrame(track, static_cast<float>(frame));
}

void F_SkeletonAnimationIsLooping(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, false);
    if (CSkeletonInstance* state = State(self)) Result_SetBool(result, state->IsLooping(QBGetInt32(argc, args, 0)));
}

void F_SkeletonAnimationIsFinished(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, false);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    // As in the frame getter, the state is matched to the instance before the question is asked;
    // the looping query above does without this step.
    state->SyncWithInstance(self);
    Result_SetBool(result, state->IsFinished(QBGetInt32(argc, args, 0)));
}

void F_SkeletonAnimationGetEventFrames(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // No result is preset here, since both ways out store an array. A missing state takes the same
    // path as an animation without matching events, so the script always gets an array of at least
    // one element, [-1] when there is nothing to list.
    CSkeletonInstance* state = State(self);
    const std::vector<float> frames =
        state ? state->GetEventFrames(QBGetString(argc, args, 0), QBGetString(argc, args, 1)) : std::vector<float>{};
    if (frames.empty()) {
        SetRealArray(result, {-1.0});
        return;
    }
    SetRealArray(result, std::vector<double>(frames.begin(), frames.end()));
}

// ---- Attachments and skins

void F_SkeletonAttachmentSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const char* slot = QBGetString(argc, args, 0);
    const RValue* value = QBGetArgument(argc, args, 1);
    // The kind of the value picks the form. A string names an attachment, a numeric -1 empties the
    // slot, and anything else is taken as a sprite: the number 5 goes on to the last branch as
    // sprite 5. The kind is tested before QBGetReal so that a value of another kind is not read as
    // a number.
    const uint32_t kind = KindOf(*value);
    if (kind == KIND_STRING) {
        state->SetAttachment(slot, QBGetString(argc, args, 1), false);
    } else if ((kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64) && QBGetReal(argc, args, 1) == -1) {
        // The null name is what clears the slot.
        state->SetAttachment(slot, nullptr, false);
    } else {
        CSprite* sprite = Sprite_Data(SpriteArg(argc, args, 1, SpriteArgMode::Typed));
        // The sprite's name serves as the attachment's name, so a sprite without one cannot be
        // used and the answer stays -1.
        if (!sprite || !sprite->m_pName) return;
        // The attachment is made the first time a sprite is used and found by name on later calls.
        // It takes frame 0, white, scale 1, no rotation and full alpha, with the sprite's origin
        // as its offset.
        if (!state->FindAttachment(slot, sprite->m_pName, false))
            state->CreateAttachmentFromSprite(sprite->m_pName, sprite, 0, 0xFFFFFF, false,
                                              static_cast<float>(sprite->m_xOrigin),
                                              static_cast<float>(sprite->m_yOrigin), 1, 1, 0, 1);
        // This comes last because the name must already belong to an attachment before the slot
        // can select it.
        state->SetAttachment(slot, sprite->m_pName, false);
    }
    Result_SetReal(result, 1);
}

void F_SkeletonAttachmentGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    SetText(result, "");
    if (CSkeletonInstance* state = State(self)) SetText(result, state->GetAttachment(QBGetString(argc, args, 0)));
}

namespace {
// skeleton_attachment_create and its colour and replacing forms.
void CreateAttachment(RValue& result, CInstance* self, int argc, RValue* args, bool coloured, bool replace) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    // The name is copied, so it no longer depends on the pointer from QBGetString while the other
    // arguments are read.
    const std::string name = QBGetString(argc, args, 0);
    CSprite* sprite = Sprite_Data(SpriteArg(argc, args, 1, SpriteArgMode::Typed));
    const int32_t frame = QBGetInt32(argc, args, 2);
    // A missing sprite or a negative frame ends the call without a message; the script sees only
    // the -1.
    if (!sprite || frame < 0) return;
    // The wrong type of sprite is reported on the console and not as a script error, so the script
    // carries on with -1 as its answer.
    if (sprite->m_type != SPRITE_TYPE_BITMAP) {
        Console_Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                       sprite->m_pName ? sprite->m_pName : "");
        return;
    }
    // Arguments 8 and 9 belong to the colour forms only. The plain forms must not ask for them and
    // use white with full alpha.
    const uint32_t colour = coloured ? static_cast<uint32_t>(QBGetInt32(argc, args, 8)) : 0xFFFFFFu;
    const float alpha = coloured ? QBGetFloat(argc, args, 9) : 1.0f;
    state->CreateAttachmentFromSprite(name.c_str(), sprite, frame, colour, replace, QBGetFloat(argc, args, 3),
                                      QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5), QBGetFloat(argc, args, 6),
                                      QBGetFloat(argc, args, 7), alpha);
    Result_SetReal(result, 1);
}
}  // namespace

void F_SkeletonAttachmentCreate(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The last two flags are coloured and then replace; the four entries here cover each
    // combination of them.
    CreateAttachment(result, self, argc, args, false, false);
}
void F_SkeletonAttachmentCreateColour(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    CreateAttachment(result, self, argc, args, true, false);
}
void F_SkeletonAttachmentReplace(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    CreateAttachment(result, self, argc, args, false, true);
}
void F_SkeletonAttachmentReplaceColour(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    CreateAttachment(result, self, argc, args, true, true);
}

void F_SkeletonAttachmentDestroy(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The answer is undefined in every case. An unknown name shows up only as a console line, not
    // in the result.
    SetUndefined(result);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const char* name = QBGetString(argc, args, 0);
    if (!state->DestroyCustomAttachment(name))
        Console_Output("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n", name);
}

void F_SkeletonAttachmentExists(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // Without skeleton state the script gets undefined, which it can tell apart from false, the
    // answer for a state that has no such attachment.
    SetUndefined(result);
    if (CSkeletonInstance* state = State(self))
        Result_SetBool(result, state->FindAttachment(nullptr, QBGetString(argc, args, 0), true) != nullptr);
}

void F_SkeletonSkinSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const RValue* value = QBGetArgument(argc, args, 0);
    // Accepts the object that skeleton_skin_create returns. The static_cast below checks nothing
    // itself, so the object kind must be tested first, and the pointer before that. Any other
    // value is read as a skin name.
    if (KindOf(*value) == KIND_OBJECT && value->pObj && value->pObj->m_objectKind == OBJECT_KIND_SKELETON_DATA) {
        state->SetCustomSkin(static_cast<SkeletonSkin*>(value->pObj));
        return;
    }
    state->SetSkin(QBGetString(argc, args, 0));
    Result_SetReal(result, 1);
}

void F_SkeletonSkinGet(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    SetText(result, "");
    if (CSkeletonInstance* state = State(self)) SetText(result, state->GetSkinName());
}

void F_SkeletonSkinCreate(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    SetUndefined(result);
    CSkeletonInstance* state = State(self);
    // Both arguments are read and checked before the state is tested, so a wrong type is reported
    // even when self shows no skeleton sprite.
    const std::string name = QBGetString(argc, args, 0);
    const RValue* list = QBGetArgument(argc, args, 1);
    if (KindOf(*list) != KIND_ARRAY || !list->pArray) {
        RuntimeError_Printf("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array", RValue_KindName(list));
        return;
    }
    std::vector<std::string> skins;
    // Every element is checked before CreateSkin is called, so one wrong element means that no
    // skin is made. The message counts arguments from 1 but array elements from 0.
    for (int32_t i = 0; i < list->pArray->m_length; ++i) {
        const RValue* element = &list->pArray->m_pArray[i];
        if (KindOf(*element) != KIND_STRING) {
            RuntimeError_Printf("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String",
                                i, RValue_KindName(element));
            return;
        }
        // The element is passed as an argument list of length one, which lets the ordinary
        // argument reader convert it.
        skins.emplace_back(QBGetString(1, element, 0));
    }
    if (!state) return;
    SkeletonSkin* skin = state->CreateSkin(name.c_str(), skins);
    // When no skin is made, the result is still undefined from the start of the call.
    if (!skin) return;
    // The fields are set by hand because the result is to hold the object itself;
    // skeleton_skin_set recognises it by this kind.
    RValue_Free(&result);
    result.pObj = skin;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// ---- Bones, slots and bounds

namespace {
using BoneCall = bool (*)(CSkeletonInstance*, CInstance*, const char*, int32_t);
// The shared path of the four bone built-ins. Each passes a lambda without captures, which
// converts to the plain function pointer BoneCall. The script can tell three outcomes apart: -1
// for no skeleton state, 0 when the call returns false, and 1 when it returns true.
void Bone(RValue& result, CInstance* self, int argc, RValue* args, BoneCall call) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const std::string bone = QBGetString(argc, args, 0);
    Result_SetReal(result, call(state, self, bone.c_str(), MapArg(argc, args, 1)) ? 1 : 0);
}
}  // namespace

void F_SkeletonBoneDataGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The data pair ignores the instance parameter, which is in the signature for the sake of the
    // state pair.
    Bone(result, self, argc, args, [](CSkeletonInstance* s, CInstance*, const char* b, int32_t m) { return s->GetBoneData(b, m); });
}
void F_SkeletonBoneDataSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Bone(result, self, argc, args, [](CSkeletonInstance* s, CInstance*, const char* b, int32_t m) { return s->SetBoneData(b, m); });
}
void F_SkeletonBoneStateGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // Bone state is read in relation to the instance, so here the instance is handed on as well.
    Bone(result, self, argc, args, [](CSkeletonInstance* s, CInstance* i, const char* b, int32_t m) { return s->GetBoneState(i, b, m); });
}
void F_SkeletonBoneStateSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Bone(result, self, argc, args, [](CSkeletonInstance* s, CInstance* i, const char* b, int32_t m) { return s->SetBoneState(i, b, m); });
}

void F_SkeletonSlotDataInstance(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    // A null self gets -1 before the context check, so that check is not run for it, unlike in the
    // other built-ins that go through State.
    if (!self) return;
    CSkeletonInstance* state = State(self);
    if (!state) return;
    state->ListSlotData(ListArg(argc, args, 0));
    Result_SetReal(result, 1);
}

void F_SkeletonSlotColourSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    // The name is used by two calls, with another argument read between them, so it is kept as a
    // copy.
    const std::string slot = QBGetString(argc, args, 0);
    state->SetSlotColour(slot.c_str(), static_cast<uint32_t>(QBGetInt32(argc, args, 1)));
    state->SetSlotAlpha(slot.c_str(), QBGetFloat(argc, args, 2));
    Result_SetReal(result, 1);
}

void F_SkeletonSlotColourGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* state = State(self)) Result_SetReal(result, state->GetSlotColour(QBGetString(argc, args, 0)));
}

void F_SkeletonSlotAlphaGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* state = State(self)) Result_SetReal(result, state->GetSlotAlpha(QBGetString(argc, args, 0)));
}

// Answers through its list; its own result is undefined.
void F_SkeletonFindSlot(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    SetUndefined(result);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    // The list is checked before the sprite is looked at, so a bad index is reported even if there
    // turns out to be nothing to search.
    const int32_t list = ListArg(argc, args, 2);
    CSprite* sprite = Sprite_Data(self->i_spriteindex);
    if (!sprite || !sprite->m_pSkeletonData) return;
    // The image index, rescaled as scripts read it, wraps into the length of
    // the animation on track 0.
    const float index = self->GetImageIndex();
    const float n = state->GetTrackFrame(0, sprite);
    // The fraction is kept: index 26.5 in an animation of 24 frames gives 2.5. With a length of 0
    // there is nothing to wrap into, and the index passes through unchanged.
    const float frame = n > 0.0f ? fmod_wrap(index, n) : index;
    // The pose is tested where the instance stands, using its own position, scale and angle; x and
    // y are the point the script asked about.
    sprite->m_pSkeletonData->FindSlotsAtPoint(self, nullptr, nullptr, list, frame, self->i_x, self->i_y,
                                              self->i_imagescalex, self->i_imagescaley, self->i_imageangle, x, y);
}

void F_SkeletonCollisionDrawSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* state = State(self);
    if (!state) return;
    // The flag is kept on this instance's state, so it does not affect other instances that show
    // the same sprite.
    state->m_drawCollision = QBGetBool(argc, args, 0) ? 1 : 0;
    Result_SetReal(result, 1);
}

void F_SkeletonGetMinmax(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    CSkeletonInstance* state = State(self);
    float box[4] = {0, 0, 0, 0};
    // A call that fails may already have written some of the four values, so all are put back to
    // 0. The script gets an array of four in every case.
    if (state && !state->GetMinMax(&box[0], &box[1], &box[2], &box[3])) std::fill(box, box + 4, 0.0f);
    SetRealArray(result, {box[0], box[1], box[2], box[3]});
}

void F_SkeletonGetNumBounds(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* state = State(self)) Result_SetReal(result, state->GetNumBounds());
}

void F_SkeletonGetBounds(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    CSkeletonInstance* state = State(self);
    std::string name;
    int32_t count = 0;
    std::vector<float> coordinates;
    // The argument is read only when there is a state to use it on; the -1 just fills the
    // variable, since the test below stops before GetBounds.
    const int32_t index = state ? QBGetInt32(argc, args, 0) : -1;
    if (!state || !state->GetBounds(index, &name, &count, &coordinates)) {
        // Clears anything a failed call may have left, because the array size below is worked out
        // from count. The answer is then a count of 0 and an empty name.
        count = 0;
        name.clear();
        coordinates.clear();
    }
    RValue_Free(&result);
    // The layout is the count, the name and then the coordinates in pairs. A count of 4 gives 10
    // elements: 0 and 1 for the count and name, 2 to 9 for the coordinates.
    result.pArray = Array_New(2 + 2 * count);
    result.flags = 0;
    result.kind = KIND_ARRAY;
    Result_SetReal(result.pArray->m_pArray[0], count);
    RValue_SetString(&result.pArray->m_pArray[1], name.c_str());
    // Relies on GetBounds having supplied at least two coordinates for each point it counted.
    for (int32_t i = 0; i < 2 * count; ++i) Result_SetReal(result.pArray->m_pArray[2 + i], coordinates[static_cast<size_t>(i)]);
}

// ---- Drawing

void F_DrawSkeleton(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    // The index is read separately because it is compared with the instance's own sprite below,
    // and SkeletonSpriteArg returns only the sprite.
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = SkeletonSpriteArg(argc, args, 0);
    if (!sprite) return;
    const std::string animation = QBGetString(argc, args, 1), skin = QBGetString(argc, args, 2);
    // Self takes part in the drawing only if it is a real instance now showing this same sprite;
    // otherwise the sprite is drawn with no instance. The null test has to come first, since self
    // is dereferenced right after it.
    CInstance* own = self && self->m_objectKind == OBJECT_KIND_INSTANCE && self->i_spriteindex == index ? self : nullptr;
    // The previous value is saved so that a draw made inside another one hands the outer instance
    // back. When own is null, the global keeps its value during the draw.
    CInstance* const previous = g_pCurrentSkeletonInstance;
    if (own) g_pCurrentSkeletonInstance = own;
    // The colour is argument 9 but is passed third, and the alpha, argument 10, goes last; the
    // other numbers keep the script's order.
    sprite->m_pSkeletonData->DrawNamed(animation.c_str(), skin.c_str(), static_cast<uint32_t>(QBGetInt32(argc, args, 9)),
                                       own, sprite, FrameArg(argc, args, 3), QBGetFloat(argc, args, 4),
                                       QBGetFloat(argc, args, 5), QBGetFloat(argc, args, 6), QBGetFloat(argc, args, 7),
                                       QBGetFloat(argc, args, 8), QBGetFloat(argc, args, 10));
    // There must be no return between setting the global and this line, or later code would find
    // the wrong instance in it.
    g_pCurrentSkeletonInstance = previous;
}

void F_DrawSkeletonTime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSprite* sprite = SkeletonSpriteArg(argc, args, 0);
    if (!sprite) return;
    const std::string animation = QBGetString(argc, args, 1), skin = QBGetString(argc, args, 2);
    // The time in argument 3 is read as a float and keeps its fraction, unlike the frame in
    // draw_skeleton. Self is not used, so no instance takes part.
    sprite->m_pSkeletonData->DrawTime(animation.c_str(), skin.c_str(), static_cast<uint32_t>(QBGetInt32(argc, args, 9)),
                                      QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5),
                                      QBGetFloat(argc, args, 6), QBGetFloat(argc, args, 7), QBGetFloat(argc, args, 8),
                                      QBGetFloat(argc, args, 10));
}

void F_DrawSkeletonInstance(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const int32_t id = QBGetInt32(argc, args, 0);
    // Negative ids are not looked up at all and are reported as not found.
    CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
    if (!instance) {
        Console_Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    // The state comes from the instance named by the id, not from self, so the helper State with
    // its context check is not used.
    CSkeletonInstance* state = instance->GetSkeletonAnimation();
    if (!state) {
        Console_Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    CSprite* sprite = Sprite_Data(instance->i_spriteindex);
    // The same three conditions as in SkeletonSpriteArg, applied to the sprite the instance shows
    // now and not to an argument. Failing here gives -1 without a message.
    if (!sprite || sprite->m_type != SPRITE_TYPE_SKELETON || !sprite->m_pSkeletonData) return;
    const std::string animation = QBGetString(argc, args, 1), skin = QBGetString(argc, args, 2);
    sprite->m_pSkeletonData->DrawInstanceCopy(state, animation.c_str(), skin.c_str(),
                                              static_cast<uint32_t>(QBGetInt32(argc, args, 9)),
                                              FrameArg(argc, args, 3), QBGetFloat(argc, args, 4),
                                              QBGetFloat(argc, args, 5), QBGetFloat(argc, args, 6),
                                              QBGetFloat(argc, args, 7), QBGetFloat(argc, args, 8),
                                              QBGetFloat(argc, args, 10));
}

void F_DrawSkeletonCollision(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    CSprite* sprite = SkeletonSpriteArg(argc, args, 0);
    if (!sprite) return;
    const std::string animation = QBGetString(argc, args, 1);
    (void)QBGetInt32(argc, args, 8);
    // Argument 8, read just above, has no part in the drawing. The frame is argument 2 here, one
    // place earlier than in draw_skeleton, as there is no skin argument.
    sprite->m_pSkeletonData->DrawCollision(animation.c_str(), sprite, FrameArg(argc, args, 2),
                                           QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4),
                                           QBGetFloat(argc, args, 5), QBGetFloat(argc, args, 6),
                                           QBGetFloat(argc, args, 7));
}

void F_DrawEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    // One global switch, not a setting of a sprite or instance. The result stays -1 here; the
    // getter below reports the switch as 1 or 0.
    g_SkeletonBlendModes = QBGetBool(argc, args, 0);
}

void F_DrawGetEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_SkeletonBlendModes ? 1 : 0);
}

// ---- Skeleton data lists

namespace {
// The member pointer selects which list of the sprite's data is written, so the five built-ins
// share one set of checks. The sprite is tested before the list argument is read; if both are
// wrong, the sprite is what gets reported.
void DataList(RValue& result, int argc, RValue* args, const char* error, void (CSkeletonSprite::*list)(int32_t) const,
              bool answer) {
    Result_SetReal(result, -1);
    CSprite* sprite = SkeletonSpriteArg(argc, args, 0);
    if (!sprite) {
        // The message is passed as data for %s, so a percent sign in it would not be taken as a
        // format.
        RuntimeError_Printf("%s", error);
        return;
    }
    (sprite->m_pSkeletonData->*list)(ListArg(argc, args, 1));
    // Only callers that pass answer as true report 1; for the others the list itself is the answer
    // and the result stays -1.
    if (answer) Result_SetReal(result, 1);
}
}  // namespace

void F_SkeletonAnimationList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DataList(result, argc, args, "skeleton_animation_list: Sprite is not a Skeleton", &CSkeletonSprite::ListAnimations, false);
}
void F_SkeletonSkinList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DataList(result, argc, args, "skeleton_skin_list: Sprite is not a Skeleton", &CSkeletonSprite::ListSkins, false);
}
void F_SkeletonBoneList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DataList(result, argc, args, "skeleton_bone_list: Sprite is not a Skeleton", &CSkeletonSprite::ListBones, false);
}
void F_SkeletonSlotList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DataList(result, argc, args, "skeleton_slot_list: Sprite is not a Skeleton", &CSkeletonSprite::ListSlots, false);
}
void F_SkeletonSlotData(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The one entry here that passes true and so answers 1, as skeleton_slot_data_instance does
    // above after filling its list.
    DataList(result, argc, args, "skeleton_slot_map: Sprite is not a Skeleton", &CSkeletonSprite::ListSlotData, true);
}
