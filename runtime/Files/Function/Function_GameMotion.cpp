// The place, move, motion and path built-ins: each reads its arguments and
// calls the command on self.
#include "Function/Function_GameMotion.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Motion.h"
#include "Path/Path_Main.h"
#include "Code/Code_MainArray.h"

namespace {

// Turns script calls into movement, distance and path commands on self. Each handler reads its
// arguments by position and makes one command call; the queries store a number in result,
// F_MoveAndCollide fills an array, and the other handlers leave result alone. F_MoveAndCollide and
// the two path handlers test self here and raise an error when it is null or not an instance. The
// remaining handlers pass self on untested, so their commands receive whatever the call had.
bool IsInstance(const CInstance* self) { return self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE; }

// An optional argument: missing or undefined gives the default.
bool Given(int argc, const RValue* args, int index) {
    // The index test must come first: it stops the reads of args[index] at argc. An argument
    // passed as undefined counts as absent, so a script can skip one and still give a later one.
    return index < argc && KindOf(args[index]) != KIND_UNDEFINED && KindOf(args[index]) != KIND_UNSET;
}

}  // namespace

void F_MoveRandom(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Motion_MoveRandom(self, QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1));
}

void F_PlaceSnapped(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The bool answer becomes a real, 1 or 0, as the built-ins return numbers.
    Result_SetReal(result, Motion_PlaceSnapped(self, QBGetReal(argc, args, 0), QBGetReal(argc, args, 1)) ? 1.0 : 0.0);
}

void F_MoveSnap(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Command_MoveSnap(self, QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1));
}

void F_MoveTowardsPoint(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Command_MoveTowardsPoint(self, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2));
}

void F_MoveContactSolid(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    // The false picks solid instances only; F_MoveContactAll passes true for the same command.
    Command_MoveContact(self, false, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1));
}
void F_MoveContactAll(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Command_MoveContact(self, true, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1));
}
void F_MoveOutsideSolid(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Command_MoveOutside(self, false, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1));
}
void F_MoveOutsideAll(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Command_MoveOutside(self, true, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1));
}
void F_MoveBounceSolid(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    // The flag order differs from the contact and outside commands: the script's own flag comes
    // first and the solid-or-all choice last.
    Command_MoveBounce(self, QBGetBool(argc, args, 0), false);
}
void F_MoveBounceAll(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Command_MoveBounce(self, QBGetBool(argc, args, 0), true);
}

void F_MoveAndCollide(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue_Free(&result);
    // The empty array is made before any check, so every early return still hands the script an
    // array it can measure and loop over.
    RValue_CreateRealArray(&result, 0, nullptr);
    if (!IsInstance(self)) {
        RuntimeError_Printf("Error:: move_and_collide::current self is not an instance");
        return;
    }
    const float dx = QBGetFloat(argc, args, 0), dy = QBGetFloat(argc, args, 1);
    if (argc < 3) return;
    RValue* target = &args[2];
    // Number targets: -1 and -2 name self and other; noone meets nothing.
    if (KindOf(*target) != KIND_ARRAY && KindOf(*target) != KIND_REF) {
        // The target is read as a list of one argument, hence the count 1 and index 0.
        const int32_t number = QBGetInt32(1, target, 0);
        const CInstance* who = number == -1 ? self : number == -2 ? other : nullptr;
        // Overwrites the script's argument in place with the instance's id, so the command below
        // sees a plain id. With target -2 and an other whose id is 100005, args[2] becomes 100005;
        // if other is no instance, the -2 stays.
        if (IsInstance(who)) Result_SetReal(*target, who->i_id);
        if (number == -4) return;
    }
    const int32_t iterations = Given(argc, args, 3) ? QBGetInt32(argc, args, 3) : 4;
    float xslide = 0.0f, yslide = 0.0f, maxX = -1.0f, maxY = -1.0f;
    // The slide values are taken as a pair: with five arguments both stay 0, with six each one is
    // read unless undefined.
    if (argc >= 6) {
        if (Given(argc, args, 4)) xslide = QBGetFloat(argc, args, 4);
        if (Given(argc, args, 5)) yslide = QBGetFloat(argc, args, 5);
    }
    // The limits follow the same rule and need eight arguments; otherwise the command gets -1 for
    // both.
    if (argc >= 8) {
        if (Given(argc, args, 6)) maxX = QBGetFloat(argc, args, 6);
        if (Given(argc, args, 7)) maxY = QBGetFloat(argc, args, 7);
    }
    Motion_MoveAndCollide(self, *target, dx, dy, iterations, xslide, yslide, maxX, maxY, &result);
}

void F_MoveWrap(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Motion_MoveWrap(self, QBGetBool(argc, args, 0), QBGetBool(argc, args, 1), QBGetFloat(argc, args, 2));
}

void F_MotionSet(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Motion_Set(self, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1));
}

void F_MotionAdd(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    Motion_Add(self, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1));
}

void F_DistanceToPoint(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Motion_DistanceToPoint(self, QBGetReal(argc, args, 0), QBGetReal(argc, args, 1)));
}

void F_DistanceToObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // The target number goes on unresolved, together with other, unlike in F_MoveAndCollide.
    Result_SetReal(result, Motion_DistanceToObject(self, other, QBGetInt32(argc, args, 0)));
}

void F_PathStart(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!IsInstance(self)) {
        RuntimeError_Printf("path_start :: function cannot be called from outside the scope of an instance");
        return;
    }
    const int32_t path = QBGetRef(argc, args, 0, REFTYPE_PATH, Path_Count(), nullptr, 0, 0);
    const float speed = QBGetFloat(argc, args, 1);
    const int32_t endAction = QBGetInt32(argc, args, 2);
    const bool absolute = QBGetBool(argc, args, 3);
    // StartPath takes the opposite flag to the script's: absolute true arrives as false. The last
    // two values are the same constants that F_PathEnd passes.
    self->StartPath(path, !absolute, endAction, speed, 1.0f, 0.0f);
}

void F_PathEnd(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (!IsInstance(self)) {
        RuntimeError_Printf("path_end :: function cannot be called from outside the scope of an instance");
        return;
    }
    // Ending a path is starting path -1 with speed 0, so both built-ins go through StartPath.
    self->StartPath(-1, false, 0, 0.0f, 1.0f, 0.0f);
}
