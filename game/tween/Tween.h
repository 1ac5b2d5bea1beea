// What the tweening library's system unit offers the rest of the game: its
// compiled functions, the slots of a tween record and the states it holds,
// and the few helpers the library's files share (the processing rule, the
// destruction of a tween's events map, the live callback lists).
#pragma once
#include "Code/ZK_Kit.h"
#include "framework/Framework_Keywords.h"

// The system unit.
ZK_DECLARE_SCRIPT(TZKQ_Begin);
ZK_DECLARE_SCRIPT(SharedTweener);
ZK_DECLARE_SCRIPT(TZKQ_Cleanup);
ZK_DECLARE_SCRIPT(TZKQ_FetchTween);
ZK_DECLARE_SCRIPT(TZKQ_TargetExists);
ZK_DECLARE_SCRIPT(TZKQ_StringStrip);
ZK_DECLARE_SCRIPT(TZKQ_Tween);
ZK_DECLARE_SCRIPT(TZKQ_TweenPreprocess);
ZK_DECLARE_SCRIPT(TZKQ_TweenProcess);
ZK_DECLARE_SCRIPT(TZKQ_TweenHasReachedBounds);
ZK_DECLARE_SCRIPT(TZKQ_ExecuteEvent);
ZK_DECLARE_SCRIPT(TZKQ_TweenBoundsSwap);
ZK_DECLARE_SCRIPT(TZKQ_TweensExecute);
ZK_DECLARE_SCRIPT(TZKQ_TweensExecuteBool);
// The property unit.
ZK_DECLARE_SCRIPT(TPFunc);
ZK_DECLARE_SCRIPT(TPFuncShared);
ZK_DECLARE_SCRIPT(TPFuncSharedNormal);
ZK_DECLARE_SCRIPT(TPCeil);
ZK_DECLARE_SCRIPT(TPFloor);
ZK_DECLARE_SCRIPT(TPRound);
ZK_DECLARE_SCRIPT(TPSnap);
ZK_DECLARE_SCRIPT(TPShake);
ZK_DECLARE_SCRIPT(TPArray);
ZK_DECLARE_SCRIPT(TPGrid);
ZK_DECLARE_SCRIPT(TPList);
ZK_DECLARE_SCRIPT(TPMap);
ZK_DECLARE_SCRIPT(TPTarget);
ZK_DECLARE_SCRIPT(TPCol);
ZK_DECLARE_SCRIPT(TPPath);
ZK_DECLARE_SCRIPT(TPPathExt);
ZK_DECLARE_SCRIPT(TPUser);
ZK_DECLARE_SCRIPT(TZKQ_PROCESS_PROPERTY_MODIFIER);
ZK_DECLARE_SCRIPT(TZKQ_7_Properties);
ZK_DECLARE_SCRIPT(TZKQ_Variable_Get);
// The public functions the system unit calls.
ZK_DECLARE_SCRIPT(TZKQ_2_EaseFunctions);
ZK_DECLARE_SCRIPT(EaseLinear);
ZK_DECLARE_SCRIPT(TweenExists);
ZK_DECLARE_SCRIPT(TweenDestroy);
ZK_DECLARE_SCRIPT(TweenSystemClearRoom);
ZK_DECLARE_SCRIPT(TweenFire);
ZK_DECLARE_SCRIPT(TweenCreate);
ZK_DECLARE_SCRIPT(TweenPlay);
ZK_DECLARE_SCRIPT(TweenDefine);
ZK_DECLARE_SCRIPT(TweenAddCallback);

ZK_VARIABLE(TZKQ)

namespace tween {

// The slots of a tween record (an array of kRecordSize cells).
enum Slot : int32_t {
    kState = 0,
    kDuration = 1,
    kDurationPair = 2,
    kDelta = 3,
    kScale = 4,
    kTime = 5,
    kTarget = 6,
    kEase = 7,
    kPropertyData = 8,
    kRawPropertyData = 9,
    kGroup = 10,
    kGroupScale = 11,
    kDirection = 12,
    kEventsMap = 13,
    kDestroyFlag = 14,
    kMode = 15,
    kDelay = 16,
    kDelayStart = 17,
    kId = 18,
    kAmount = 19,
    kCaller = 20,
    kCallerOther = 21,
    kRest = 22,
    kContinueCount = 23,
    kEasePair = 24,
};
inline constexpr int32_t kRecordSize = 25;

// "state" values other than the target; a record's events map when it has none.
inline constexpr double kStopped = -10;
inline constexpr double kPaused = -11;
inline constexpr double kDelaying = -12;
inline constexpr double kDestroyed = -4;
inline constexpr double kNoEvents = -1;
inline constexpr int32_t kEventCount = 13;
// Event numbers the system unit raises.
inline constexpr double kEventPlay = 0;
inline constexpr double kEventFinishDelay = 10;

// The script language's all, every instance, as a value.
inline constexpr double kAll = -3;
// Where a script reference's value starts (100000 + script index).
inline constexpr double kScriptIndexBase = FUNCTION_ID_SCRIPT_BASE;
// The modifier key of TPTarget's form for a normalised property.
inline constexpr double kTargetNormalKey = -10;
// The play mode "repeat".
inline constexpr double kModeRepeat = 4;

// The system struct `TZKQ`.
inline zk::Value System() { return zk::global[var::TZKQ]; }

// is_struct: an object value that is not an instance (a struct, a weak
// reference, a method).
inline bool IsStruct(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && ObjectBase_GetObjectKind(value.pObj) != OBJECT_KIND_INSTANCE;
}
inline bool IsArray(const RValue& value) { return KindOf(value) == KIND_ARRAY; }
inline bool IsString(const RValue& value) { return KindOf(value) == KIND_STRING; }

// variable_struct_get(holder, name), where a holder that is undefined holds
// nothing (no error).
zk::Value MemberOf(const zk::Call& fn, const zk::Value& holder, const zk::Value& name);
// How the property system keeps an owner: a struct by a weak reference, an
// instance by its id, anything else as it is.
zk::Value HeldOwner(const zk::Call& fn, const zk::Value& owner);

// Element i of an array, read in place: the runtime's element read without
// a copy, for numbers and for values passed straight on. Valid while the
// caller holds the array and nothing resizes it (records never are).
inline constexpr RValue kUndefinedCell = zk::detail::MakeUndefined();
inline const zk::Value& Cell(const zk::Value& array, int32_t index) {
    // An index inside an array is read here; the rest reports as the runtime does.
    if (KindOf(array) == KIND_ARRAY && array.pArray && index >= 0 && index < array.pArray->m_length)
        return zk::As(array.pArray->m_pArray[index]);
    const RValue* element = RValue_GetArrayElement(const_cast<zk::Value*>(&array), index);
    return zk::As(element ? *element : kUndefinedCell);
}

// Applies the property data at time t to the target (a struct or an
// instance id): one ease call and one setter call for one property, one
// ease call for the fraction and a setter call per property for more; the
// step and TZKQ_TweenProcess share it.
void ApplyProperties(const zk::Call& fn, const zk::Value& record, const zk::Value& time, const zk::Value& data,
                     const zk::Value& target);

// Destroys a record's events map, forgets its callback lists and sets the
// record's slot to -1, so that nothing reaches a map whose handle the
// runtime gives out again.
void DestroyEventsMap(const zk::Call& fn, zk::Value& record);

// Whether an instance's object is `wanted` or a child object of it: the
// ancestry is asked only when `wanted` names an object (an object reference,
// or a number that is an object index), never for an instance.
bool OfObject(const zk::Call& fn, const zk::Value& instance, const zk::Value& wanted);

// Callback lists of live events maps: the events code notes each list it
// makes; the step's cleaner sweeps only lists still noted.
void NoteCallbackList(const zk::Value& list);
bool IsLiveCallbackList(const zk::Value& list);
void ForgetCallbackLists();

}  // namespace tween

// ---- The public units: easing, events, state, settings, tools, system
// utilities and the track property.
ZK_DECLARE_SCRIPT(EaseInQuad);
ZK_DECLARE_SCRIPT(EaseOutQuad);
ZK_DECLARE_SCRIPT(EaseInOutQuad);
ZK_DECLARE_SCRIPT(EaseInCubic);
ZK_DECLARE_SCRIPT(EaseOutCubic);
ZK_DECLARE_SCRIPT(EaseInOutCubic);
ZK_DECLARE_SCRIPT(EaseInQuart);
ZK_DECLARE_SCRIPT(EaseOutQuart);
ZK_DECLARE_SCRIPT(EaseInOutQuart);
ZK_DECLARE_SCRIPT(EaseInQuint);
ZK_DECLARE_SCRIPT(EaseOutQuint);
ZK_DECLARE_SCRIPT(EaseInOutQuint);
ZK_DECLARE_SCRIPT(EaseInSine);
ZK_DECLARE_SCRIPT(EaseOutSine);
ZK_DECLARE_SCRIPT(EaseInOutSine);
ZK_DECLARE_SCRIPT(EaseInCirc);
ZK_DECLARE_SCRIPT(EaseOutCirc);
ZK_DECLARE_SCRIPT(EaseInOutCirc);
ZK_DECLARE_SCRIPT(EaseInExpo);
ZK_DECLARE_SCRIPT(EaseOutExpo);
ZK_DECLARE_SCRIPT(EaseInOutExpo);
ZK_DECLARE_SCRIPT(EaseInBack);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(EaseInOutBack);
ZK_DECLARE_SCRIPT(EaseInBounce);
ZK_DECLARE_SCRIPT(EaseOutBounce);
ZK_DECLARE_SCRIPT(EaseInOutBounce);
ZK_DECLARE_SCRIPT(EaseInElastic);
ZK_DECLARE_SCRIPT(EaseOutElastic);
ZK_DECLARE_SCRIPT(EaseInOutElastic);
ZK_DECLARE_SCRIPT(Ease);
ZK_DECLARE_SCRIPT(EaseToCurve);
ZK_DECLARE_SCRIPT(EaseToString);
ZK_DECLARE_SCRIPT(TweenAddCallback);
ZK_DECLARE_SCRIPT(TweenAddCallbackUser);
ZK_DECLARE_SCRIPT(TweenCallbackEnable);
ZK_DECLARE_SCRIPT(TweenCallbackInvalidate);
ZK_DECLARE_SCRIPT(TweenCallbackIsEnabled);
ZK_DECLARE_SCRIPT(TweenCallbackIsValid);
ZK_DECLARE_SCRIPT(TweenEventEnable);
ZK_DECLARE_SCRIPT(TweenEventIsEnabled);
ZK_DECLARE_SCRIPT(TweenEventClear);
ZK_DECLARE_SCRIPT(TweenIsActive);
ZK_DECLARE_SCRIPT(TweenIsPlaying);
ZK_DECLARE_SCRIPT(TweenIsPaused);
ZK_DECLARE_SCRIPT(TweenIsResting);
ZK_DECLARE_SCRIPT(TweenJustStarted);
ZK_DECLARE_SCRIPT(TweenJustFinished);
ZK_DECLARE_SCRIPT(TweenJustStopped);
ZK_DECLARE_SCRIPT(TweenJustPaused);
ZK_DECLARE_SCRIPT(TweenJustResumed);
ZK_DECLARE_SCRIPT(TweenJustRested);
ZK_DECLARE_SCRIPT(TweenJustContinued);
ZK_DECLARE_SCRIPT(TweenStop);
ZK_DECLARE_SCRIPT(TweenPause);
ZK_DECLARE_SCRIPT(TweenResume);
ZK_DECLARE_SCRIPT(TweenReverse);
ZK_DECLARE_SCRIPT(TweenDestroyWhenDone);
ZK_DECLARE_SCRIPT(TweenFinish);
ZK_DECLARE_SCRIPT(TweenFinishDelay);
ZK_DECLARE_SCRIPT(TweenGet);
ZK_DECLARE_SCRIPT(TweenSet);
ZK_DECLARE_SCRIPT(TweenDefaultGet);
ZK_DECLARE_SCRIPT(TweenDefaultSet);
ZK_DECLARE_SCRIPT(TweenGroupGetTimeScale);
ZK_DECLARE_SCRIPT(TweenGroupSetTimeScale);
ZK_DECLARE_SCRIPT(TweenCalc);
ZK_DECLARE_SCRIPT(TweenStep);
ZK_DECLARE_SCRIPT(TweensFetch);
ZK_DECLARE_SCRIPT(TweensIncludeDeactivated);
ZK_DECLARE_SCRIPT(TweenSystemGet);
ZK_DECLARE_SCRIPT(TweenSystemSet);
ZK_DECLARE_SCRIPT(TweenSystemFlushDestroyed);
ZK_DECLARE_SCRIPT(TPTrack);
// Execution over a selection of tweens (the system unit's).
ZK_DECLARE_SCRIPT(TZKQ_TweensExecute);
ZK_DECLARE_SCRIPT(TZKQ_TweensExecuteBool);

