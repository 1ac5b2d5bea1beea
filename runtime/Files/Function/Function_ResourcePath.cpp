// The path built-ins: queries, creation, copies, deletion, point editing and
// transformations of the paths in the path table. A path argument inside the
// table whose slot is empty reaches the built-in as no path.
#include "Function/Function_Resource.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

// Gives scripts access to the paths of the path table: a built-in reads its path argument, finds
// the path and forwards the remaining arguments to one method of it. Getters share a helper that
// supplies a fixed answer when there is no path, and the setters, point edits and transformations
// then do nothing. Duplicating, appending and deleting raise an error instead. The reader defined
// first is the lenient one, giving -1 for an absent or unsuitable argument, while the other
// built-ins read their path argument strictly against the size of the table. The registration at
// the end ties the functions to their script names.
int32_t Resource_LenientIndex(int argc, RValue* args, int index, int32_t type) {
    // Tested before args[index] is touched, because the array holds only argc values.
    if (index >= argc) return -1;
    switch (KindOf(args[index])) {
    // Plain numbers are accepted beside references, so an index that a script keeps as a number
    // still works. A string or an array ends in the default case as -1.
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: return QBGetRefValue(argc, args, index, type, 1);
    default: return -1;
    }
}

namespace {

// The path index of argument index, read strictly.
int32_t PathArg(int argc, RValue* args, int index) {
    return QBGetRef(argc, args, index, REFTYPE_PATH, Path_Count(), nullptr, 0, 0);
}
// Null for an empty slot, so callers test the pointer before using it.
CPath* PathOf(int argc, RValue* args, int index) { return Path_GetData(PathArg(argc, args, index)); }

// Gives the built-ins below one signature, the one registration expects. The two instance
// parameters have no name, so no body can use them.
#define PATH_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)

PATH_BUILTIN(F_PathExists) {
    // Read leniently, so that asking about a value that is no path index at all passes -1 on and
    // does not go through the strict reader.
    Result_SetReal(result, Path_Exists(Resource_LenientIndex(argc, args, 0, REFTYPE_PATH)) ? 1.0 : 0.0);
}

PATH_BUILTIN(F_PathGetName) {
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_PATH, Path_Count(), nullptr, 1, 0);
    // Releases what the result held before the string is written over it.
    RValue_Free(&result);
    RValue_InitString(&result, Path_GetName(index));
}

// A query of a whole path: its answer, or none when there is no path.
template <typename Get>
void Query(RValue& result, int argc, RValue* args, double none, Get get) {
    const CPath* path = PathOf(argc, args, 0);
    // The getters return int or float, and the cast brings both to the double that a script number
    // holds.
    Result_SetReal(result, path ? static_cast<double>(get(*path)) : none);
}

PATH_BUILTIN(F_PathGetLength) { Query(result, argc, args, -1.0, [](const CPath& p) { return p.GetLength(); }); }
PATH_BUILTIN(F_PathGetKind) { Query(result, argc, args, -1.0, [](const CPath& p) { return p.GetKind(); }); }
// Answers 0 and not -1 when there is no path, so a script cannot tell a missing path from an open
// one by this call.
PATH_BUILTIN(F_PathGetClosed) { Query(result, argc, args, 0.0, [](const CPath& p) { return p.GetClosed() ? 1 : 0; }); }
PATH_BUILTIN(F_PathGetPrecision) { Query(result, argc, args, -1.0, [](const CPath& p) { return p.GetPrecision(); }); }
PATH_BUILTIN(F_PathGetNumber) { Query(result, argc, args, -1.0, [](const CPath& p) { return p.GetCount(); }); }

PATH_BUILTIN(F_PathGetPointX) {
    // Converted before Query looks up argument 0, the reverse of the setters' order. The number
    // goes to GetPoint as it is, with no range check on this side.
    const int32_t n = QBGetInt32(argc, args, 1);
    Query(result, argc, args, -1.0, [n](const CPath& p) { return p.GetPoint(n).x; });
}
PATH_BUILTIN(F_PathGetPointY) {
    const int32_t n = QBGetInt32(argc, args, 1);
    Query(result, argc, args, -1.0, [n](const CPath& p) { return p.GetPoint(n).y; });
}
PATH_BUILTIN(F_PathGetPointSpeed) {
    const int32_t n = QBGetInt32(argc, args, 1);
    Query(result, argc, args, -1.0, [n](const CPath& p) { return p.GetPoint(n).speed; });
}
PATH_BUILTIN(F_PathGetX) {
    // The position is captured by value and handed on unclamped, so what happens outside the
    // path's range is up to XPosition.
    const float t = QBGetFloat(argc, args, 1);
    Query(result, argc, args, -1.0, [t](const CPath& p) { return p.XPosition(t); });
}
PATH_BUILTIN(F_PathGetY) {
    const float t = QBGetFloat(argc, args, 1);
    Query(result, argc, args, -1.0, [t](const CPath& p) { return p.YPosition(t); });
}
PATH_BUILTIN(F_PathGetSpeed) {
    const float t = QBGetFloat(argc, args, 1);
    Query(result, argc, args, -1.0, [t](const CPath& p) { return p.SpeedPosition(t); });
}

PATH_BUILTIN(F_PathSetKind) {
    CPath* path = PathOf(argc, args, 0);
    // Converted even when no path was found, so a value of the wrong type is treated the same in
    // both cases.
    const int32_t kind = QBGetInt32(argc, args, 1);
    // The cast keeps the bits of a negative number: -1 arrives in SetKind as 4294967295.
    if (path) path->SetKind(static_cast<uint32_t>(kind));
}
PATH_BUILTIN(F_PathSetClosed) {
    CPath* path = PathOf(argc, args, 0);
    const bool closed = QBGetBool(argc, args, 1);
    if (path) path->SetClosed(closed);
}
PATH_BUILTIN(F_PathSetPrecision) {
    CPath* path = PathOf(argc, args, 0);
    const int32_t precision = QBGetInt32(argc, args, 1);
    if (path) path->SetPrecision(precision);
}

// The new index is returned as a path reference, whereas F_PathDuplicate returns a plain number.
PATH_BUILTIN(F_PathAdd) { Result_SetRef(result, REFTYPE_PATH, Path_Add()); }

PATH_BUILTIN(F_PathDuplicate) {
    const int32_t index = PathArg(argc, args, 0);
    if (!Path_Exists(index)) {
        // The result is filled in before the error is raised, so it already holds 0 by then.
        Result_SetReal(result, 0.0);
        RuntimeError_Printf("Trying to duplicate non-existing path.");
        return;
    }
    Result_SetReal(result, Path_Duplicate(index));
}

PATH_BUILTIN(F_PathAssign) {
    const int32_t target = PathArg(argc, args, 0);
    const int32_t source = PathArg(argc, args, 1);
    // Assigning an existing path to itself has raised its own error.
    const bool self = target == source && Path_Exists(source);
    // Path_Assign runs in any case, and the flag only holds back a second message. If it gives 0
    // for path 3 assigned to itself, nothing is added when path 3 exists, but with slot 3 empty
    // the flag is false and the error is raised.
    if (Path_Assign(target, source) == 0 && !self) RuntimeError_Printf("Error assigning a path.");
}

PATH_BUILTIN(F_PathAppend) {
    CPath* path = PathOf(argc, args, 0);
    CPath* other = PathOf(argc, args, 1);
    // Both lookups come first, then the target is tested before the source, so when both are
    // missing only the first message appears.
    if (!path) {
        RuntimeError_Printf("Appending to non-existing path.");
        return;
    }
    if (!other) {
        RuntimeError_Printf("Appending a non-existing path.");
        return;
    }
    path->Append(other);
}

PATH_BUILTIN(F_PathDelete) {
    // The index is kept and not the pointer, because Path_Delete works on the table entry.
    const int32_t index = PathArg(argc, args, 0);
    if (!Path_Exists(index)) {
        Result_SetReal(result, 0.0);
        RuntimeError_Printf("Trying to delete non-existing path.");
        return;
    }
    Result_SetReal(result, Path_Delete(index));
}

PATH_BUILTIN(F_PathAddPoint) {
    CPath* path = PathOf(argc, args, 0);
    // Separate declarators are evaluated from left to right, so the arguments are converted in
    // script order. Written inside the AddPoint call, their order would be unspecified.
    const float x = QBGetFloat(argc, args, 1), y = QBGetFloat(argc, args, 2), speed = QBGetFloat(argc, args, 3);
    if (path) path->AddPoint(x, y, speed);
}
PATH_BUILTIN(F_PathInsertPoint) {
    CPath* path = PathOf(argc, args, 0);
    // The point number sits between the path and the coordinates, which moves x, y and speed one
    // argument further than in F_PathAddPoint.
    const int32_t n = QBGetInt32(argc, args, 1);
    const float x = QBGetFloat(argc, args, 2), y = QBGetFloat(argc, args, 3), speed = QBGetFloat(argc, args, 4);
    if (path) path->InsertPoint(n, x, y, speed);
}
PATH_BUILTIN(F_PathChangePoint) {
    CPath* path = PathOf(argc, args, 0);
    const int32_t n = QBGetInt32(argc, args, 1);
    const float x = QBGetFloat(argc, args, 2), y = QBGetFloat(argc, args, 3), speed = QBGetFloat(argc, args, 4);
    if (path) path->ChangePoint(n, x, y, speed);
}
PATH_BUILTIN(F_PathDeletePoint) {
    CPath* path = PathOf(argc, args, 0);
    const int32_t n = QBGetInt32(argc, args, 1);
    if (path) path->DeletePoint(n);
}
PATH_BUILTIN(F_PathClearPoints) {
    // There is no other argument to convert, so the lookup and the null test share one line.
    if (CPath* path = PathOf(argc, args, 0)) path->Clear();
}
PATH_BUILTIN(F_PathReverse) {
    if (CPath* path = PathOf(argc, args, 0)) path->Reverse();
}
PATH_BUILTIN(F_PathMirror) {
    if (CPath* path = PathOf(argc, args, 0)) path->Mirror();
}
PATH_BUILTIN(F_PathFlip) {
    if (CPath* path = PathOf(argc, args, 0)) path->Flip();
}
PATH_BUILTIN(F_PathRotate) {
    CPath* path = PathOf(argc, args, 0);
    // Passed on in the unit the script used; no conversion takes place here.
    const float angle = QBGetFloat(argc, args, 1);
    if (path) path->Rotate(angle);
}
PATH_BUILTIN(F_PathRescale) {
    CPath* path = PathOf(argc, args, 0);
    const float sx = QBGetFloat(argc, args, 1), sy = QBGetFloat(argc, args, 2);
    if (path) path->Scale(sx, sy);
}
PATH_BUILTIN(F_PathShift) {
    CPath* path = PathOf(argc, args, 0);
    const float dx = QBGetFloat(argc, args, 1), dy = QBGetFloat(argc, args, 2);
    if (path) path->Shift(dx, dy);
}

#undef PATH_BUILTIN

}  // namespace

// The last number of each entry is one more than the highest argument index its function reads:
// F_PathInsertPoint reads arguments 0 to 4 and is entered with 5. Keep the two in step when a
// built-in gains an argument.
void Function_ResourcePath_Register() {
    RegisterBuiltinFunction("path_exists", F_PathExists, 1);
    RegisterBuiltinFunction("path_get_name", F_PathGetName, 1);
    RegisterBuiltinFunction("path_get_length", F_PathGetLength, 1);
    RegisterBuiltinFunction("path_get_kind", F_PathGetKind, 1);
    RegisterBuiltinFunction("path_get_closed", F_PathGetClosed, 1);
    RegisterBuiltinFunction("path_get_precision", F_PathGetPrecision, 1);
    RegisterBuiltinFunction("path_get_number", F_PathGetNumber, 1);
    RegisterBuiltinFunction("path_get_point_x", F_PathGetPointX, 2);
    RegisterBuiltinFunction("path_get_point_y", F_PathGetPointY, 2);
    RegisterBuiltinFunction("path_get_point_speed", F_PathGetPointSpeed, 2);
    RegisterBuiltinFunction("path_get_x", F_PathGetX, 2);
    RegisterBuiltinFunction("path_get_y", F_PathGetY, 2);
    RegisterBuiltinFunction("path_get_speed", F_PathGetSpeed, 2);
    RegisterBuiltinFunction("path_set_kind", F_PathSetKind, 2);
    RegisterBuiltinFunction("path_set_closed", F_PathSetClosed, 2);
    RegisterBuiltinFunction("path_set_precision", F_PathSetPrecision, 2);
    RegisterBuiltinFunction("path_add", F_PathAdd, 0);
    RegisterBuiltinFunction("path_duplicate", F_PathDuplicate, 1);
    RegisterBuiltinFunction("path_assign", F_PathAssign, 2);
    RegisterBuiltinFunction("path_append", F_PathAppend, 2);
    RegisterBuiltinFunction("path_delete", F_PathDelete, 1);
    RegisterBuiltinFunction("path_add_point", F_PathAddPoint, 4);
    RegisterBuiltinFunction("path_insert_point", F_PathInsertPoint, 5);
    RegisterBuiltinFunction("path_change_point", F_PathChangePoint, 5);
    RegisterBuiltinFunction("path_delete_point", F_PathDeletePoint, 2);
    RegisterBuiltinFunction("path_clear_points", F_PathClearPoints, 1);
    RegisterBuiltinFunction("path_reverse", F_PathReverse, 1);
    RegisterBuiltinFunction("path_mirror", F_PathMirror, 1);
    RegisterBuiltinFunction("path_flip", F_PathFlip, 1);
    RegisterBuiltinFunction("path_rotate", F_PathRotate, 2);
    RegisterBuiltinFunction("path_rescale", F_PathRescale, 3);
    RegisterBuiltinFunction("path_shift", F_PathShift, 3);
}
