// The time-line and object resource built-ins. A time-line argument inside
// the table whose slot is empty reaches the built-in as no time line; an
// object index with no object there answers the "no object" result.
//
// Sections: time lines; objects.
#include "Function/Function_Resource.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_MathMethod.h"
#include "Base/Function_Result.h"
#include "Instance/ScriptObject.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "TimeLine/TimeLine_Main.h"

// ---------------------------------------------------------------------------
// Time lines

namespace {

// Gives scripts access to time lines and objects by index. Each handler turns its first argument
// into a data pointer through TimelineArg or ObjectArg and then reads or changes that data
// directly. A null pointer means there is nothing there: getters answer a fixed value such as -1
// or 0, and most setters do nothing. The handlers are local to this namespace, and the two
// registration functions at the end make them reachable. The macro supplies the common handler
// signature, so bodies can use result, argc and args without declaring them.
#define RESOURCE_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)

int32_t TimelineArg(int argc, RValue* args) {
    return QBGetRef(argc, args, 0, REFTYPE_TIMELINE, Timeline_Count(), nullptr, 0, 0);
}

RESOURCE_BUILTIN(F_TimelineExists) {
    // Existence checks read the index through Resource_LenientIndex and not QBGetRef, because
    // asking about an index that names nothing is an ordinary use here.
    Result_SetReal(result, Timeline_Exists(Resource_LenientIndex(argc, args, 0, REFTYPE_TIMELINE)) ? 1.0 : 0.0);
}

RESOURCE_BUILTIN(F_TimelineGetName) {
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_TIMELINE, Timeline_Count(), nullptr, 1, 0);
    RValue_Free(&result);
    RValue_InitString(&result, Timeline_GetName(index));
}

RESOURCE_BUILTIN(F_TimelineAdd) { Result_SetRef(result, REFTYPE_TIMELINE, Timeline_Add()); }

RESOURCE_BUILTIN(F_TimelineDelete) {
    const int32_t index = TimelineArg(argc, args);
    if (!Timeline_Exists(index)) {
        // The result is set before the error is raised, so it is already 0 however the error is
        // handled.
        Result_SetReal(result, 0.0);
        RuntimeError_Printf("Trying to delete non-existing timeline.");
        return;
    }
    Result_SetReal(result, Timeline_Delete(index));
}

RESOURCE_BUILTIN(F_TimelineMomentClear) {
    CTimeline* timeline = Timeline_GetData(TimelineArg(argc, args));
    // The step is read before the null check, so the argument is converted even when there is no
    // time line.
    const int32_t step = QBGetInt32(argc, args, 1);
    if (timeline) timeline->DeleteMoment(step);
}

RESOURCE_BUILTIN(F_TimelineClear) {
    if (CTimeline* timeline = Timeline_GetData(TimelineArg(argc, args))) timeline->Clear();
}

RESOURCE_BUILTIN(F_TimelineSize) {
    const CTimeline* timeline = Timeline_GetData(TimelineArg(argc, args));
    Result_SetReal(result, timeline ? timeline->GetMomentCount() : -1);
}

RESOURCE_BUILTIN(F_TimelineMaxMoment) {
    const CTimeline* timeline = Timeline_GetData(TimelineArg(argc, args));
    // Takes the time of the last moment, so 3 moments read index 2. This is the maximum only as
    // long as the time line keeps its moments ordered by step.
    Result_SetReal(result, timeline ? timeline->GetMomentTime(timeline->GetMomentCount() - 1) : -1);
}

RESOURCE_BUILTIN(F_TimelineMomentAddScript) {
    CTimeline* timeline = Timeline_GetData(TimelineArg(argc, args));
    const int32_t step = QBGetInt32(argc, args, 1);
    const RValue* script = QBGetArgument(argc, args, 2);
    // The script may be a callable value or a plain number. A method is reduced to its function id
    // first, so both forms go through the same mapping below.
    int32_t id = JS_IsCallable(script) ? Method_GetFunctionIndex(script) : QBGetInt32(argc, args, 2);
    // Moments hold script indices: a function id of a script names it above
    // the built-ins; a built-in's function runs nothing.
    if (id >= FUNCTION_ID_SCRIPT_BASE)
        id -= FUNCTION_ID_SCRIPT_BASE;
    else if (JS_IsCallable(script))
        id = -1;
    if (!timeline) return;
    // A step holds one script: adding to a step that already has a moment replaces its script and
    // does not create a second moment.
    if (timeline->FindMoment(step) < 0)
        timeline->AddMoment(step, id);
    else
        timeline->SetMomentScript(step, id);
}

// ---------------------------------------------------------------------------
// Objects

CGameObject* ObjectArg(int argc, RValue* args, int index) {
    return Object_Data(QBGetRef(argc, args, index, REFTYPE_OBJECT, ObjectCount, nullptr, 0, 0));
}

RESOURCE_BUILTIN(F_ObjectExists) {
    Result_SetBool(result, Object_Exists(Resource_LenientIndex(argc, args, 0, REFTYPE_OBJECT)));
}

RESOURCE_BUILTIN(F_ObjectGetName) {
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_OBJECT, ObjectCount, nullptr, 1, 0);
    RValue_Free(&result);
    RValue_InitString(&result, Object_GetName(index));
}

RESOURCE_BUILTIN(F_ObjectGetSprite) {
    const CGameObject* object = ObjectArg(argc, args, 0);
    Result_SetReal(result, object ? object->m_spriteIndex : -1);
}

// Shared by the solid, visible and persistent getters, which differ only in the bit they test. A
// missing object answers 0, the same as a cleared flag.
void FlagOf(RValue& result, int argc, RValue* args, uint32_t flag) {
    const CGameObject* object = ObjectArg(argc, args, 0);
    Result_SetReal(result, object && (object->m_flags & flag) ? 1.0 : 0.0);
}
RESOURCE_BUILTIN(F_ObjectGetSolid) { FlagOf(result, argc, args, OBJECT_SOLID); }
RESOURCE_BUILTIN(F_ObjectGetVisible) { FlagOf(result, argc, args, OBJECT_VISIBLE); }
RESOURCE_BUILTIN(F_ObjectGetPersistent) { FlagOf(result, argc, args, OBJECT_PERSISTENT); }

RESOURCE_BUILTIN(F_ObjectGetMask) {
    const CGameObject* object = ObjectArg(argc, args, 0);
    Result_SetReal(result, object ? object->m_maskIndex : -1);
}

RESOURCE_BUILTIN(F_ObjectGetParent) {
    const CGameObject* object = ObjectArg(argc, args, 0);
    // The parent is answered as an object reference, not a plain number; -1 stands for a missing
    // object.
    Result_SetRef(result, REFTYPE_OBJECT, object ? object->m_parentIndex : -1);
}

RESOURCE_BUILTIN(F_ObjectGetPhysics) {
    const CGameObject* object = ObjectArg(argc, args, 0);
    // Physics use has its own field, so this getter does not go through FlagOf.
    Result_SetReal(result, object && object->m_usesPhysics ? 1.0 : 0.0);
}

// The parent chain is walked by index, at most once per object, so a chain
// that loops ends.
RESOURCE_BUILTIN(F_ObjectIsAncestor) {
    const CGameObject* object = ObjectArg(argc, args, 0);
    const int32_t ancestor = QBGetRef(argc, args, 1, REFTYPE_OBJECT, ObjectCount, nullptr, 0, 0);
    bool found = false;
    // With object 5 whose parent is 3, whose parent is 1, asking for 1 compares 3 on the first
    // step and finds 1 on the second. The starting object is not compared with itself first, so in
    // a chain without loops an object is not its own ancestor.
    for (int32_t steps = 0; object && steps < ObjectCount && !found; ++steps) {
        const int32_t parent = object->m_parentIndex;
        // The test for parent >= 0 matters when both values are -1: without it, an object with no
        // parent would match an invalid ancestor argument.
        found = parent >= 0 && parent == ancestor;
        // At the top of the chain this gives null, which ends the loop.
        object = Object_Data(parent);
    }
    Result_SetReal(result, found ? 1.0 : 0.0);
}

RESOURCE_BUILTIN(F_ObjectSetSprite) {
    CGameObject* object = ObjectArg(argc, args, 0);
    const int32_t sprite = QBGetInt32(argc, args, 1);
    if (object) object->m_spriteIndex = sprite;
}

RESOURCE_BUILTIN(F_ObjectSetMask) {
    CGameObject* object = ObjectArg(argc, args, 0);
    const int32_t sprite = QBGetInt32(argc, args, 1);
    if (object) object->m_maskIndex = sprite;
}

// Counterpart of FlagOf. It changes just the given bit, because the solid, visible and persistent
// settings share m_flags: clearing 2 in 7 leaves 5.
void SetFlag(int argc, RValue* args, uint32_t flag) {
    CGameObject* object = ObjectArg(argc, args, 0);
    const bool on = QBGetBool(argc, args, 1);
    if (!object) return;
    if (on)
        object->m_flags |= flag;
    else
        object->m_flags &= ~flag;
}
RESOURCE_BUILTIN(F_ObjectSetSolid) { SetFlag(argc, args, OBJECT_SOLID); }
RESOURCE_BUILTIN(F_ObjectSetVisible) { SetFlag(argc, args, OBJECT_VISIBLE); }
RESOURCE_BUILTIN(F_ObjectSetPersistent) { SetFlag(argc, args, OBJECT_PERSISTENT); }

#undef RESOURCE_BUILTIN

}  // namespace

// The last number is how many arguments the handler reads: timeline_moment_add_script uses indices
// 0 to 2 and so registers 3. Change both together.
void Function_ResourceTimeline_Register() {
    RegisterBuiltinFunction("timeline_exists", F_TimelineExists, 1);
    RegisterBuiltinFunction("timeline_get_name", F_TimelineGetName, 1);
    RegisterBuiltinFunction("timeline_add", F_TimelineAdd, 0);
    RegisterBuiltinFunction("timeline_delete", F_TimelineDelete, 1);
    RegisterBuiltinFunction("timeline_moment_clear", F_TimelineMomentClear, 2);
    RegisterBuiltinFunction("timeline_clear", F_TimelineClear, 1);
    RegisterBuiltinFunction("timeline_size", F_TimelineSize, 1);
    RegisterBuiltinFunction("timeline_max_moment", F_TimelineMaxMoment, 1);
    RegisterBuiltinFunction("timeline_moment_add_script", F_TimelineMomentAddScript, 3);
}

// Registered apart from the time lines, so each set can be added on its own. Getters take the
// object alone; setters and object_is_ancestor take a second value.
void Function_ResourceObject_Register() {
    RegisterBuiltinFunction("object_exists", F_ObjectExists, 1);
    RegisterBuiltinFunction("object_get_name", F_ObjectGetName, 1);
    RegisterBuiltinFunction("object_get_sprite", F_ObjectGetSprite, 1);
    RegisterBuiltinFunction("object_get_solid", F_ObjectGetSolid, 1);
    RegisterBuiltinFunction("object_get_visible", F_ObjectGetVisible, 1);
    RegisterBuiltinFunction("object_get_persistent", F_ObjectGetPersistent, 1);
    RegisterBuiltinFunction("object_get_mask", F_ObjectGetMask, 1);
    RegisterBuiltinFunction("object_get_parent", F_ObjectGetParent, 1);
    RegisterBuiltinFunction("object_get_physics", F_ObjectGetPhysics, 1);
    RegisterBuiltinFunction("object_is_ancestor", F_ObjectIsAncestor, 2);
    RegisterBuiltinFunction("object_set_sprite", F_ObjectSetSprite, 2);
    RegisterBuiltinFunction("object_set_solid", F_ObjectSetSolid, 2);
    RegisterBuiltinFunction("object_set_visible", F_ObjectSetVisible, 2);
    RegisterBuiltinFunction("object_set_persistent", F_ObjectSetPersistent, 2);
    RegisterBuiltinFunction("object_set_mask", F_ObjectSetMask, 2);
}
