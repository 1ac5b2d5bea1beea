// The instance built-ins of the game registrar: creating, copying,
// destroying, changing, finding, counting, querying and (de)activating
// instances.
#include "Function/Function_GameInstance.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Support/Support_Data_StructuresList.h"
#include "multiplayer/Rollback.h"

namespace {

// Carries out script calls on instances by reading the arguments, reducing targets to numbers and
// passing them to the instance commands. Most results are set to a "nothing" value first and
// replaced by a reference or number on success, so early returns still answer sensibly. Finding
// and existence checks walk an InstanceIterator and accept live instances only. The position and
// place queries share QueryTargets and QueryOne, and their list forms finish in
// CollisionList_Fill, as the collision lists do. Copying works directly on the current room and
// the shared id counter, so the order of its steps matters.
void SetRef(RValue& result, int32_t type, int32_t index) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}

// A miss is the plain number -4 and not a reference, so the kind of the result differs between a
// hit and a miss.
inline void SetInstance(RValue& result, const CInstance* instance) {
    if (instance)
        SetRef(result, REFTYPE_INSTANCE, instance->i_id);
    else
        Result_SetReal(result, -4.0);
}

// Null gives false, so callers can use this as their only check before reading instance fields of
// self, which may be another kind of object.
inline bool IsInstance(const CInstance* self) {
    return self && ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE;
}

inline int32_t RefTypeOf(const RValue& value) { return static_cast<int32_t>(static_cast<uint64_t>(value.v64) >> 32); }
inline int32_t RefIndexOf(const RValue& value) { return static_cast<int32_t>(static_cast<uint32_t>(value.v64)); }

// A target argument: an instance or object reference gives its id or index,
// anything else reads as an integer.
int32_t TargetArg(int argc, RValue* args, int index) {
    const RValue* value = QBGetArgument(argc, args, index);
    if (KindOf(*value) == KIND_REF) {
        const int32_t type = RefTypeOf(*value);
        // A reference of another type is not rejected here; it falls through to the integer read
        // below. Callers that must refuse such references check the type themselves, as
        // F_InstanceExists does.
        if (type == REFTYPE_INSTANCE || type == REFTYPE_OBJECT) return RefIndexOf(*value);
    }
    return QBGetInt32(argc, args, index);
}

// The struct argument of the creation built-ins (argument 5), or null.
CObjectBase* StructArg(int argc, RValue* args) {
    // The struct is optional, so leaving it out gives null without an error. This check also
    // guards the direct read of args[4], which is the fifth argument counted from one.
    if (argc < 5) return nullptr;
    const RValue& value = args[4];
    // The order matters: the pointer means something only for an object value, and its kind can be
    // read only when it is not null.
    if (KindOf(value) != KIND_OBJECT || !value.pObj || ObjectBase_GetObjectKind(value.pObj) != OBJECT_KIND_STRUCT) {
        RuntimeError_Printf("argument 5 needs to be a struct");
        return nullptr;
    }
    return value.pObj;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation, copying, destruction and change

void F_InstanceCreateDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Remains the answer when nothing is created: an instance reference with index -1. The layer
    // form uses -4 for the same case.
    SetRef(result, REFTYPE_INSTANCE, -1);
    const float x = QBGetFloat(argc, args, 0);
    const float y = QBGetFloat(argc, args, 1);
    const int32_t depth = QBGetInt32(argc, args, 2);
    const int32_t object = QBGetRefValue(argc, args, 3, REFTYPE_OBJECT, 0);
    CObjectBase* vars = StructArg(argc, args);
    // The struct goes to the command along with the position, so it is already at hand while the
    // instance is being created.
    if (CInstance* instance = Command_CreateAtDepth(object, depth, nullptr, vars, x, y))
        SetRef(result, REFTYPE_INSTANCE, instance->i_id);
}

void F_InstanceCreateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetRef(result, REFTYPE_INSTANCE, -4);
    const float x = QBGetFloat(argc, args, 0);
    const float y = QBGetFloat(argc, args, 1);
    const int32_t object = QBGetRefValue(argc, args, 3, REFTYPE_OBJECT, 0);
    CObjectBase* vars = StructArg(argc, args);
    const RValue* layer = QBGetArgument(argc, args, 2);
    // The layer may be given by name or by reference, and the kind of argument 2 decides. Only a
    // real string value takes the name path; everything else is read as a layer reference.
    CInstance* instance =
        KindOf(*layer) == KIND_STRING
            ? Command_CreateByLayerName(object, QBGetString(argc, args, 2), nullptr, vars, x, y)
            : Command_CreateOnLayer(object, QBGetRefValue(argc, args, 2, REFTYPE_LAYER, 0), nullptr, vars, x, y);
    if (instance) SetRef(result, REFTYPE_INSTANCE, instance->i_id);
}

// Makes a second instance of self in the current room under a fresh id, and runs its creation
// events if asked to. The answer is a reference to the copy, or -1 when there is no room.
void F_InstanceCopy(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    const bool runEvents = QBGetBool(argc, args, 0);
    if (!Run_Room) {
        Result_SetReal(result, -1.0);
        return;
    }
    if (!IsInstance(self)) {
        RuntimeError_Printf("instance_copy : source is not an instance");
        return;
    }
    // Taking the id advances the shared counter, so the next instance created cannot receive the
    // same one.
    const int32_t id = Instance_NextId++;
    auto* copy = new CInstance(id, self->i_objectindex, true, self->i_x, self->i_y);
    copy->CopyFrom(self, true);
    // CopyFrom can bring over the source's flags, but the copy has not been put on a layer itself.
    // The mark is cleared before the room receives the copy.
    copy->m_Instflags &= ~INSTANCE_ON_LAYER;
    // Set again after CopyFrom, so that the copy keeps its own id whatever was copied from the
    // source.
    copy->i_id = id;
    // The room holds the instance from here on; nothing in this function deletes it. The id must
    // be final by now, because the copy is entered under it.
    Run_Room->AddExistingInstance(copy);
    // The set of instances has changed, so both candidate sets are marked as out of date.
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
    if (runEvents) {
        // The copy is already in the room when its events run, so code in them can find it. Event
        // 14 comes before event 0, and the copy is passed in both instance places.
        PerformEventOnInstance(copy, copy, 14, 0);
        PerformEventOnInstance(copy, copy, 0, 0);
        // Set only after both events have run. Without events, the flag stays as CopyFrom left it.
        copy->m_Instflags |= INSTANCE_CREATED;
    }
    SetRef(result, REFTYPE_INSTANCE, id);
}

void F_InstanceDestroy(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    // Called without arguments, this destroys the caller, with -1 standing for self, and runs the
    // event. A second argument of false leaves the event out.
    const int32_t target = argc > 0 ? TargetArg(argc, args, 0) : -1;
    const bool runEvent = argc > 1 ? QBGetBool(argc, args, 1) : true;
    Instance_DestroyTarget(self, other, target, runEvent, false);
}

// Entry for callers that have no result to fill. The built-in's signature demands one, but
// F_InstanceDestroy never writes it, so the zeroed dummy needs no release.
void instance_destroy_Direct(CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue unused{};
    F_InstanceDestroy(unused, self, other, argc, args);
}

void F_InstanceChange(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    // While the lock count is above zero, changing an instance whose object is managed raises an
    // error that quotes the reason for the lock. The null check on m_pObject must come before its
    // flags are read.
    if (IsInstance(self) && self->m_pObject && (self->m_pObject->m_flags & OBJECT_MANAGED) &&
        g_ManagedObjectLock > 0)
        RuntimeError_Printf("Unable to change managed object: %s", g_ManagedObjectLockReason);
    const int32_t object = QBGetRefValue(argc, args, 0, REFTYPE_OBJECT, 0);
    const bool runEvents = QBGetBool(argc, args, 1);
    Command_ChangeInstance(self, object, runEvents);
}

// ---------------------------------------------------------------------------
// Finding and counting

void F_InstanceFind(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // Stands when the walk ends before the wanted instance is reached, and also for a negative n,
    // which can never count down to zero.
    Result_SetReal(result, -4.0);
    const int32_t target = TargetArg(argc, args, 0);
    int32_t n = QBGetInt32(argc, args, 1);
    InstanceIterator it;
    InstanceIterator::Begin(&it, target, self, other, false);
    for (CInstance* i; (i = InstanceIterator::Current(&it)) != nullptr; InstanceIterator::Next(&it)) {
        // Skipped entries do not use up a count, so n numbers live instances only.
        if (!IsInstance(i) || !Instance_IsLive(i)) continue;
        // Counts down from n: with n = 2, the first two live instances lower it to 1 and 0, and
        // the third finds 0 and is returned.
        if (n-- == 0) {
            SetInstance(result, i);
            return;
        }
    }
}

void F_InstanceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Result_SetBool(result, false);
    const RValue* value = QBGetArgument(argc, args, 0);
    const uint32_t kind = KindOf(*value);
    // These kinds can never name an instance, so they answer false before any attempt to read them
    // as a number.
    if (kind == KIND_ARRAY || kind == KIND_UNDEFINED) return;
    // Stops references of other types here, because TargetArg would go on to read them as integers
    // and could match an unrelated id.
    if (kind == KIND_REF && RefTypeOf(*value) != REFTYPE_INSTANCE && RefTypeOf(*value) != REFTYPE_OBJECT) return;
    InstanceIterator it;
    InstanceIterator::Begin(&it, TargetArg(argc, args, 0), self, other, false);
    for (CInstance* i; (i = InstanceIterator::Current(&it)) != nullptr; InstanceIterator::Next(&it)) {
        // One live instance is enough, so an object target is true as soon as the first of its
        // instances is found.
        if (IsInstance(i) && Instance_IsLive(i)) {
            Result_SetBool(result, true);
            return;
        }
    }
}

// Self and other are single instances, so their count is 1 or 0 and is settled here without the
// command. A null or no longer live one counts as 0.
int32_t instance_number_Direct(CInstance* self, CInstance* other, int32_t target) {
    if (target == -1 || target == -2) {
        const CInstance* i = target == -1 ? self : other;
        return IsInstance(i) && Instance_IsLive(i) ? 1 : 0;
    }
    return Command_InstanceNumber(target);
}

void F_InstanceNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Result_SetReal(result, instance_number_Direct(self, other, TargetArg(argc, args, 0)));
}

// Gives the id at a position in the room's active list, as a plain number and not a reference.
// Unlike F_InstanceFind, it does not check whether entries are live.
void F_InstanceIdGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -4.0);
    int32_t index = QBGetInt32(argc, args, 0);
    if (index < 0 || !Run_Room) return;
    // The list is linked, so reaching position n takes n steps, and a script looping over all
    // positions walks it again each time. Running off the end leaves -4.
    for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext)
        if (index-- == 0) {
            Result_SetReal(result, i->i_id);
            return;
        }
}

// ---------------------------------------------------------------------------
// Position and place queries

namespace {

// Selects the test: Position checks the bare point (x, y) and makes no use of self, while Place
// needs self and checks it at that point.
enum class Query { Position, Place };

// The order is fixed by the index worked out in QueryOne: 2 for Place plus 1 for a list form. A
// place list gives 2 + 1 = 3, the last message.
const char* const kWrongHandle[] = {
    "instance_position being called with handle that isn't a tilemap, instance or object %d\n",
    "instance_position_list being called with handle that isn't a tilemap, instance or object %d\n",
    "Collision test being called with handle that isn't a tilemap, instance or object %d\n",
    "instance_place_list being called with handle that isn't a tilemap, instance or object %d\n",
};

// One target (not an array): a tilemap handle is tested as a tilemap; the
// answer is the result to give (null value kind unset when nothing met).
bool QueryOne(Query query, CInstance* self, const RValue& target, CDS_List* list, float x, float y, bool listForm,
              RValue& result) {
    int32_t number;
    if (KindOf(target) == KIND_REF) {
        const int32_t type = RefTypeOf(target);
        if (type == REFTYPE_TILEMAP) {
            const bool hit = query == Query::Position ? Tilemap_PointPlace(&target, list, x, y)
                                                      : Tilemap_InstancePlace(self, &target, list, true, x, y);
            // The result is written only when there is no list. In a list form the test has
            // already been given the list to record its hits.
            if (hit && !list) RValue_Assign(&result, &target);
            return hit;
        }
        if (type != REFTYPE_INSTANCE && type != REFTYPE_OBJECT) {
            RuntimeError_Printf(kWrongHandle[(query == Query::Place ? 2 : 0) + (listForm ? 1 : 0)], type);
            return false;
        }
        number = RefIndexOf(target);
    } else {
        // Reads the single value as if it were an argument list of length one, so array elements
        // convert just as direct arguments do.
        number = QBGetInt32(1, const_cast<RValue*>(&target), 0);
    }
    CInstance* found = query == Query::Position ? Command_InstancePosition(number, list, x, y)
                                                : Command_InstancePlace(self, number, list, x, y);
    if (found && !list) SetInstance(result, found);
    return found != nullptr;
}

void QueryTargets(Query query, CInstance* self, const RValue& targets, CDS_List* list, float x, float y, bool listForm,
                  RValue& result) {
    if (KindOf(targets) != KIND_ARRAY) {
        QueryOne(query, self, targets, list, x, y, listForm, result);
        return;
    }
    const RValueArray* array = targets.pArray;
    // Stops at the first hit in the single forms, so the order of the array decides which target
    // wins. List forms go through every element. A null or empty array leaves the result
    // untouched.
    for (int32_t i = 0; array && i < array->m_length; ++i)
        if (QueryOne(query, self, array->m_pArray[i], list, x, y, listForm, result) && !list) return;
}

// The list forms: every hit gathered, then appended to the script's list,
// nearest to (x, y) first when ordered.
void QueryList(Query query, RValue& result, CInstance* self, int argc, RValue* args, int listArg) {
    Result_SetReal(result, 0.0);
    const float x = QBGetFloat(argc, args, 0);
    const float y = QBGetFloat(argc, args, 1);
    CDS_List* target = DS_GetList(QBGetInt32(argc, args, listArg));
    const bool ordered = QBGetBool(argc, args, listArg + 1);
    // An unknown list id ends here with the answer 0, before any testing is done.
    if (!target) return;
    CDS_List scratch;
    // QueryTargets needs somewhere to put a result, but writes it only when no list is given, so
    // this stays undefined throughout.
    RValue unused;
    RValue_SetUndefined(&unused);
    QueryTargets(query, self, *QBGetArgument(argc, args, 2), &scratch, x, y, true, unused);
    RValue_Free(&unused);
    // Ordered as the collision lists are: an instance by its position, a
    // tilemap by its element's.
    Result_SetReal(result, CollisionList_Fill(&scratch, target, ordered, x, y));
}

}  // namespace

void F_InstancePosition(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // Must come before the query, which writes the result only on a hit.
    Result_SetReal(result, -4.0);
    QueryTargets(Query::Position, self, *QBGetArgument(argc, args, 2), nullptr, QBGetFloat(argc, args, 0),
                 QBGetFloat(argc, args, 1), false, result);
}

void F_InstancePositionList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The list is argument 3, which puts the ordered flag at argument 4; the target is argument 2,
    // as in the single form.
    QueryList(Query::Position, result, self, argc, args, 3);
}

void F_InstancePlace(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -4.0);
    QueryTargets(Query::Place, self, *QBGetArgument(argc, args, 2), nullptr, QBGetFloat(argc, args, 0),
                 QBGetFloat(argc, args, 1), false, result);
}

void F_InstancePlaceList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    QueryList(Query::Place, result, self, argc, args, 3);
}

void F_InstanceNearest(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The command takes the target first, while the script passes it after x and y. A null answer
    // becomes -4 through SetInstance.
    SetInstance(result,
                Command_InstanceNearest(TargetArg(argc, args, 2), QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1)));
}

void F_InstanceFurthest(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetInstance(result, Command_InstanceFurthest(TargetArg(argc, args, 2), QBGetFloat(argc, args, 0),
                                                 QBGetFloat(argc, args, 1)));
}

// ---------------------------------------------------------------------------
// Activation

void F_InstanceDeactivateAll(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Instance_DeactivateAll(self, QBGetBool(argc, args, 0));
}

void F_InstanceDeactivateObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    // Self and other go along with the target number because -1 and -2 refer to them and cannot be
    // resolved from the number alone.
    Instance_DeactivateObject(self, other, TargetArg(argc, args, 0));
}

void F_InstanceDeactivateRegion(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Instance_DeactivateRegion(self, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                              QBGetFloat(argc, args, 3), QBGetBool(argc, args, 4), QBGetBool(argc, args, 5));
}

void F_InstanceActivateAll(RValue&, CInstance*, CInstance*, int, RValue*) { Instance_ActivateAll(); }

void F_InstanceActivateObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    instance_activate_object_Direct(self, other, TargetArg(argc, args, 0));
}

void F_InstanceActivateRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Takes one argument fewer than F_InstanceDeactivateRegion and passes no self: only the four
    // region numbers and one flag are used.
    Instance_ActivateRegion(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                            QBGetFloat(argc, args, 3), QBGetBool(argc, args, 4));
}
