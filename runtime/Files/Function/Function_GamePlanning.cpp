// The motion-planning built-ins: each reads its arguments and calls the
// planners and grids of Motion/Motion_Grid. The step and path planners act on
// self; with a self that is not an instance they answer 0 and move nothing.
#include "Function/Function_GamePlanning.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Iterator.h"
#include "Motion/Motion_Grid.h"
#include "Path/Path_Main.h"

#include <algorithm>

namespace {

// Connects scripts to the motion planners and to the grids they search. The step and path
// built-ins are thin wrappers over three shared helpers, which read the arguments, check self and
// turn the planner's bool into 1 or 0. The grid built-ins look a grid up by its number for every
// call and do nothing to a number that has no grid; cells are set to 0 or -1 by the same two
// helpers. Arguments are read before self or the grid is tested, so the readers run even when the
// call then does nothing.
inline bool IsInstance(const CInstance* self) {
    return self && ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE;
}

using StepPlanner = bool (*)(CInstance*, int32_t, bool, float, float, float);

// xgoal, ygoal, stepsize, then checkall (all instances) or an object.
void Step(RValue& result, CInstance* self, int argc, RValue* args, StepPlanner planner, bool byObject) {
    // Stored first, so the return for a self that is no instance already has its answer.
    Result_SetReal(result, 0.0);
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1), step = QBGetFloat(argc, args, 2);
    // Argument 3 has two meanings: an object for the object form, the checkall flag for the plain
    // form. The plain form passes -3, all instances, as its object.
    const int32_t obj = byObject ? QBGetInt32(argc, args, 3) : -3;
    const bool checkAll = byObject ? true : QBGetBool(argc, args, 3);
    if (!IsInstance(self)) return;
    // The planner is a function pointer, so the linear and the potential step share this code and
    // must keep the same parameter list.
    Result_SetReal(result, planner(self, obj, checkAll, x, y, step) ? 1.0 : 0.0);
}

// The path argument must name a path; else the error, the result undefined.
bool PathExists(int32_t path) {
    // Callers must return at once on false; result is then left unwritten.
    if (Path_GetData(path)) return true;
    RuntimeError_Printf("Trying to assign to a non-existing path.");
    return false;
}

void LinearPath(RValue& result, CInstance* self, int argc, RValue* args, bool byObject) {
    const int32_t path = QBGetInt32(argc, args, 0);
    const float x = QBGetFloat(argc, args, 1), y = QBGetFloat(argc, args, 2), step = QBGetFloat(argc, args, 3);
    const int32_t obj = byObject ? QBGetInt32(argc, args, 4) : -3;
    const bool checkAll = byObject ? true : QBGetBool(argc, args, 4);
    // Tested before self, so a missing path raises its error even when self is not an instance.
    if (!PathExists(path)) return;
    // The && keeps the planner from being called with a self that is not an instance; the
    // conditional applies to the whole test, giving 0 in that case.
    Result_SetReal(result, IsInstance(self) && MP_LinearPath(self, path, obj, checkAll, x, y, step) ? 1.0 : 0.0);
}

void PotentialPath(RValue& result, CInstance* self, int argc, RValue* args, bool byObject) {
    const int32_t path = QBGetInt32(argc, args, 0);
    const float x = QBGetFloat(argc, args, 1), y = QBGetFloat(argc, args, 2), step = QBGetFloat(argc, args, 3);
    // The extra factor at index 4 moves the object or checkall argument to index 5, one place
    // later than in LinearPath.
    const float factor = QBGetFloat(argc, args, 4);
    const int32_t obj = byObject ? QBGetInt32(argc, args, 5) : -3;
    const bool checkAll = byObject ? true : QBGetBool(argc, args, 5);
    if (!PathExists(path)) return;
    Result_SetReal(result,
                   IsInstance(self) && MP_PotentialPath(self, path, obj, checkAll, x, y, step, factor) ? 1.0 : 0.0);
}

// Can give null, so callers test the grid before they use it.
inline CMotionGrid* GridArg(int argc, RValue* args) { return MotionGrid_Get(QBGetInt32(argc, args, 0)); }

void SetCell(int argc, RValue* args, int32_t value) {
    CMotionGrid* grid = GridArg(argc, args);
    const int32_t h = QBGetInt32(argc, args, 1), v = QBGetInt32(argc, args, 2);
    if (!grid) return;
    // Cell gives null when it has no such cell, and the write is then dropped without an error.
    if (int32_t* cell = grid->Cell(h, v)) *cell = value;
}

void SetRectangle(int argc, RValue* args, int32_t value) {
    CMotionGrid* grid = GridArg(argc, args);
    const int32_t x1 = QBGetInt32(argc, args, 1), y1 = QBGetInt32(argc, args, 2);
    const int32_t x2 = QBGetInt32(argc, args, 3), y2 = QBGetInt32(argc, args, 4);
    if (grid) grid->SetRectangle(x1, y1, x2, y2, value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Step and path planners

void F_MpLinearStep(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Step(result, self, argc, args, MP_LinearStep, false);
}
void F_MpLinearStepObject(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Step(result, self, argc, args, MP_LinearStep, true);
}
// Same reading and checks as the linear step; only the planner passed in differs.
void F_MpPotentialStep(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Step(result, self, argc, args, MP_PotentialStep, false);
}
void F_MpPotentialStepObject(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    Step(result, self, argc, args, MP_PotentialStep, true);
}
void F_MpLinearPath(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    LinearPath(result, self, argc, args, false);
}
void F_MpLinearPathObject(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    LinearPath(result, self, argc, args, true);
}
void F_MpPotentialPath(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    PotentialPath(result, self, argc, args, false);
}
void F_MpPotentialPathObject(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    PotentialPath(result, self, argc, args, true);
}

void F_MpPotentialSettings(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Takes no self: the settings are passed on without an instance, so they are not tied to the
    // one that calls.
    MP_PotentialSettings(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                         QBGetBool(argc, args, 3));
}

// ---------------------------------------------------------------------------
// Grids

void F_MpGridCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = QBGetInt32(argc, args, i);
    const int32_t id = MotionGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]);
    // A negative id means no grid was made; result then keeps the value it had on entry.
    if (id >= 0) Result_SetReal(result, id);
}

void F_MpGridDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    MotionGrid_Destroy(QBGetInt32(argc, args, 0));
}

void F_MpGridClearAll(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Clears the cells as one flat run of m_cellCount values, so columns and rows need not be
    // walked separately.
    if (CMotionGrid* grid = GridArg(argc, args))
        std::fill_n(grid->m_cells, grid->m_cellCount, 0);
}

void F_MpGridClearCell(RValue&, CInstance*, CInstance*, int argc, RValue* args) { SetCell(argc, args, 0); }
// -1 marks a cell as added and 0 as cleared; F_MpGridAddRectangle and F_MpGridClearRectangle use
// the same two values.
void F_MpGridAddCell(RValue&, CInstance*, CInstance*, int argc, RValue* args) { SetCell(argc, args, -1); }

void F_MpGridGetCell(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The answer for a missing grid or a cell outside it. An added cell also holds -1, so a script
    // cannot tell these cases apart by the value alone.
    Result_SetReal(result, -1.0);
    CMotionGrid* grid = GridArg(argc, args);
    const int32_t h = QBGetInt32(argc, args, 1), v = QBGetInt32(argc, args, 2);
    if (!grid) return;
    if (const int32_t* cell = grid->Cell(h, v)) Result_SetReal(result, *cell);
}

void F_MpGridClearRectangle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    SetRectangle(argc, args, 0);
}
void F_MpGridAddRectangle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    SetRectangle(argc, args, -1);
}

void F_MpGridAddInstances(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    CMotionGrid* grid = GridArg(argc, args);
    const int32_t obj = QBGetInt32(argc, args, 1);
    const bool precise = QBGetBool(argc, args, 2);
    // Leaves before the iterator is started, as there is nothing to add to.
    if (!grid) return;
    InstanceIterator it;
    InstanceIterator::Begin(&it, obj, self, other, false);
    // The step sits in the loop header so that the continue below still moves on; inside the body
    // it would be skipped and the loop would stay on the same instance.
    for (CInstance* i; (i = InstanceIterator::Current(&it)) != nullptr; InstanceIterator::Next(&it)) {
        // Instances flagged INSTANCE_SKIP_EVENTS are left out of the grid, as is whatever the
        // iterator yields that is not an instance.
        if (!IsInstance(i) || (i->m_Instflags & INSTANCE_SKIP_EVENTS)) continue;
        grid->AddInstance(i, precise);
    }
}

void F_MpGridPath(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t v[6];
    // The first six arguments are read as integers, coordinates included, and passed on in the
    // script's order; the diagonal flag is the seventh.
    for (int i = 0; i < 6; ++i) v[i] = QBGetInt32(argc, args, i);
    const bool diagonal = QBGetBool(argc, args, 6);
    Result_SetReal(result, MotionGrid_Path(v[0], v[1], v[2], v[3], v[4], v[5], diagonal) ? 1.0 : 0.0);
}

void F_MpGridDraw(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    MotionGrid_Draw(QBGetInt32(argc, args, 0));
}

void F_MpGridToDsGrid(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    const int32_t dsGrid = QBGetInt32(argc, args, 1);
    MotionGrid_ToDsGrid(id, dsGrid);
}
