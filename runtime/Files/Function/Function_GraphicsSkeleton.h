// The skeleton built-ins (Function_GraphicsSkeleton.cpp), registered by the
// drawing registrar.
#pragma once

// Forward declarations are enough here because the two types appear only behind references and
// pointers. That keeps the RValue and instance headers out of every file that includes this one;
// code that reads a field of either type must include the full definition itself.
struct RValue;
class CInstance;

// Every handler has this exact parameter list and returns void, so a script value can come back
// only through result. Because the types are identical, the compiler cannot notice two handlers
// swapped where their addresses are stored; the pairing of name and function has to be checked by
// eye. The identical lists also rule out overloading, so each built-in needs its own function
// name.
void F_SkeletonAnimationSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationSetExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// args is a bare pointer and carries no length of its own; argc is the only record of how many
// values stand behind it. An index at or past argc must not be read directly.
void F_SkeletonAnimationGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationMix(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationClear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationGetDuration(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationGetFrames(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationGetFrame(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationSetFrame(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationGetPosition(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationSetPosition(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationIsLooping(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationIsFinished(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationGetEventFrames(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// These are free functions with external linkage and no state in their signature. Whatever object
// a call is to act on has to be found from self, other or the arguments.
void F_SkeletonAttachmentSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentCreateColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentReplace(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentReplaceColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSkinSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSkinGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSkinCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonBoneDataGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonBoneDataSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonBoneStateGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonBoneStateSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// This is a separate entry point from F_SkeletonSlotData at the end of the list. The two differ
// only in name, so a call to the wrong one still compiles.
void F_SkeletonSlotDataInstance(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSlotColourSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSlotColourGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSlotAlphaGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonFindSlot(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonCollisionDrawSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonGetMinmax(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonGetNumBounds(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonGetBounds(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSkeleton(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSkeletonTime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSkeletonInstance(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSkeletonCollision(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The setter and the getter below share the one handler signature: a value to set has to arrive in
// args, and a value read has to leave through result.
void F_DrawEnableSkeletonBlendmodes(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawGetEnableSkeletonBlendmodes(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAnimationList(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSkinList(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonBoneList(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSlotList(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSlotData(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
