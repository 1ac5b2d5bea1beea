// The grid built-ins. They take no lock: grids live on the main thread only.
#include "Code/Code_Function.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Motion/Motion_Grid.h"
#include "Support/Support_Data_StructuresGrid.h"

using namespace ds_args;

namespace {

// Implements the grid built-ins as thin layers over CDS_Grid. GridArg resolves the handle, and a
// null answer makes the built-in return with its result untouched. Single-cell writes then find
// the cell and go through Store, while region, disk and grid-to-grid forms share one helper per
// shape and differ only in the operation code. Statistics pass a member function pointer to a
// shared helper, and searches pass a number that picks the answer. DS_SetGridChecking chooses
// which form of ds_grid_set and ds_grid_get scripts get.
inline CDS_Grid* GridArg(int argc, RValue* args, int index = 0, int32_t* resolved = nullptr) {
    return Structure(argc, args, index, REFTYPE_DS_GRID, g_DSGrids, resolved);
}

// The cell a single-cell built-in names, or null after the bounds line.
RValue* CheckedCell(CDS_Grid* grid, int32_t index, int32_t x, int32_t y) {
    // Cell gives null for a position outside the grid, so callers need only test the pointer and
    // do no range arithmetic themselves.
    RValue* cell = grid->Cell(x, y);
    if (!cell)
        Console_Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", index, x, y,
                       grid->m_width, grid->m_height);
    return cell;
}

void Store(CDS_Grid* grid, RValue* cell, const RValue* value) {
    // The order matters: this call gets the address of m_wrapper and may fill it in, and the scope
    // on the next line reads it. The scope must also stay alive until the assignment is done, so
    // the three lines belong together.
    DS_WrapperFor(&grid->m_wrapper, DS_KIND_GRID, grid, value);
    DS_StoreScope scope(grid->m_wrapper, DS_NeedsWrapper(value));
    RValue_Assign(cell, value);
}

// Arguments are grid, column, row and value. No cell is looked up here, unlike in ds_grid_set;
// Apply gets the raw position along with the resolved index.
void ApplyOne(int argc, RValue* args, int32_t op) {
    int32_t index = -1;
    if (CDS_Grid* grid = GridArg(argc, args, 0, &index))
        grid->Apply(index, op, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), Value(argc, args, 3));
}

// Arguments are grid, four integer corner coordinates and the value at position 5. A missing value
// reads as undefined instead of reading past the array.
void ApplyRegion(int argc, RValue* args, int32_t op) {
    if (CDS_Grid* grid = GridArg(argc, args))
        grid->ApplyRegion(op, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
                          QBGetInt32(argc, args, 4), Value(argc, args, 5));
}

// The value is argument 4 but goes first to CDS_Grid::ApplyDisk. The centre and radius are read as
// reals, so a centre of 2.5 is not cut to 2 before it reaches the grid.
void ApplyDisk(int argc, RValue* args, int32_t op) {
    if (CDS_Grid* grid = GridArg(argc, args))
        grid->ApplyDisk(op, Value(argc, args, 4), QBGetReal(argc, args, 1), QBGetReal(argc, args, 2),
                        QBGetReal(argc, args, 3));
}

// The target is resolved before the source, and a refused target returns at once, so one call does
// not report both. The six integers are handed on in argument order.
void ApplyGridRegion(int argc, RValue* args, int32_t op) {
    CDS_Grid* target = GridArg(argc, args, 0);
    if (!target) return;
    CDS_Grid* source = GridArg(argc, args, 1);
    if (!source) return;
    target->ApplyGridRegion(op, source, QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
                            QBGetInt32(argc, args, 4), QBGetInt32(argc, args, 5), QBGetInt32(argc, args, 6),
                            QBGetInt32(argc, args, 7));
}

using RectStat = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskStat = void (CDS_Grid::*)(RValue*, double, double, double) const;

// The caller picks the statistic by member pointer, so all four rectangle forms read their
// arguments the same way. A new one needs a const method with exactly the RectStat parameters.
void RectStatistic(RValue& result, int argc, RValue* args, RectStat stat) {
    if (CDS_Grid* grid = GridArg(argc, args))
        (grid->*stat)(&result, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
                      QBGetInt32(argc, args, 4));
}

// Works like RectStatistic, but the three numbers are a centre and a radius and stay real.
void DiskStatistic(RValue& result, int argc, RValue* args, DiskStat stat) {
    if (CDS_Grid* grid = GridArg(argc, args))
        (grid->*stat)(&result, QBGetReal(argc, args, 1), QBGetReal(argc, args, 2), QBGetReal(argc, args, 3));
}

// Search answers: 0 exists, 1 column, 2 row.
void RectSearch(RValue& result, int argc, RValue* args, int answer) {
    CDS_Grid* grid = GridArg(argc, args);
    if (!grid) return;
    // Both stay -1 unless Find writes them, so a column or row search without a match can answer
    // -1, which no cell uses.
    int32_t x = -1, y = -1;
    bool found = grid->Find(Value(argc, args, 5), QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2),
                            QBGetInt32(argc, args, 3), QBGetInt32(argc, args, 4), &x, &y);
    // One search serves three built-ins. For a match at column 4, row 2, answer 0 gives 1, answer
    // 1 gives 4 and answer 2 gives 2. The branches mix double and int32_t, so the whole expression
    // is a double.
    Result_SetReal(result, answer == 0 ? (found ? 1.0 : 0.0) : answer == 1 ? x : y);
}

// The value sits at argument 4 here, not 5, because a disk takes three numbers where a rectangle
// takes four. The answer codes are those of RectSearch.
void DiskSearch(RValue& result, int argc, RValue* args, int answer) {
    CDS_Grid* grid = GridArg(argc, args);
    if (!grid) return;
    int32_t x = -1, y = -1;
    bool found = grid->FindDisk(Value(argc, args, 4), QBGetReal(argc, args, 1), QBGetReal(argc, args, 2),
                                QBGetReal(argc, args, 3), &x, &y);
    Result_SetReal(result, answer == 0 ? (found ? 1.0 : 0.0) : answer == 1 ? x : y);
}

}  // namespace

// ---------------------------------------------------------------------------
// Whole grids

void F_DsGridCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_GridCreate(&result, QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1));
}

void F_DsGridDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    // A live grid is required, so destroying the same grid twice is refused as an argument error,
    // unlike ds_list_destroy, which ignores it.
    if (CDS_Grid* grid = GridArg(argc, args, 0, &index)) {
        delete grid;
        // Clearing the slot is what makes old handles stop resolving; left in place, the pointer
        // would lead later calls to freed memory.
        g_DSGrids.m_entries[index] = nullptr;
    }
}

void F_DsGridCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Grid* target = GridArg(argc, args, 0);
    if (!target) return;
    // Both handles are resolved before anything is copied, so a refused source leaves the target
    // as it was.
    if (CDS_Grid* source = GridArg(argc, args, 1)) target->Copy(source);
}

void F_DsGridResize(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Grid* grid = GridArg(argc, args);
    if (!grid) return;
    int32_t width = QBGetInt32(argc, args, 1), height = QBGetInt32(argc, args, 2);
    // The size is tested before Resize runs, so a refused size leaves the grid and its cells
    // unchanged.
    if (!CDS_Grid::SizeAllowed(width, height)) {
        RuntimeError_Printf("ds_grid_resize :: invalid ds_grid size (%d, %d)", width, height);
        return;
    }
    grid->Resize(width, height);
}

void F_DsGridWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Grid* grid = GridArg(argc, args)) Result_SetReal(result, grid->m_width);
}

void F_DsGridHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Grid* grid = GridArg(argc, args)) Result_SetReal(result, grid->m_height);
}

void F_DsGridClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Called without a value, this hands undefined to Clear.
    if (CDS_Grid* grid = GridArg(argc, args)) grid->Clear(Value(argc, args, 1));
}

void F_DsGridShuffle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Grid* grid = GridArg(argc, args)) grid->Shuffle();
}

void F_DsGridSort(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Grid* grid = GridArg(argc, args);
    if (!grid) return;
    // Read into a local first, because the order in which call arguments are evaluated is not
    // fixed; this way the column is always converted before the flag.
    int32_t column = QBGetInt32(argc, args, 1);
    // Sort takes a direction, not a flag: true becomes 1 and false becomes -1.
    grid->Sort(column, QBGetBool(argc, args, 2) ? 1 : -1);
}

void F_DsGridToMpGrid(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    // Both grids are passed on as plain integers, without GridArg, so this built-in does not
    // itself check that either one exists.
    int32_t grid = RValue_ToInt32(Value(argc, args, 0));
    int32_t motionGrid = RValue_ToInt32(Value(argc, args, 1));
    // The function is optional. Testing argc first keeps a two-argument call from asking for a
    // method that was not given; null then stands for none.
    RValue* function = argc > 2 ? QBGetMethod(argc, args, 2, self, other) : nullptr;
    MotionGrid_FromDsGrid(grid, motionGrid, function);
}

// ---------------------------------------------------------------------------
// Single cells

void F_DsGridSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CDS_Grid* grid = GridArg(argc, args, 0, &index);
    if (!grid) return;
    if (RValue* cell = CheckedCell(grid, index, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2)))
        Store(grid, cell, Value(argc, args, 3));
}

void F_DsGridSetPre(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CDS_Grid* grid = GridArg(argc, args, 0, &index);
    if (!grid) return;
    RValue* cell = CheckedCell(grid, index, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2));
    if (!cell) return;
    // Storing comes before copying out, so the result is what the cell now holds. An index outside
    // the grid returns earlier and leaves the result untouched.
    Store(grid, cell, Value(argc, args, 3));
    DS_CopyOut(&result, cell);
}

void F_DsGridSetPost(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CDS_Grid* grid = GridArg(argc, args, 0, &index);
    if (!grid) return;
    RValue* cell = CheckedCell(grid, index, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2));
    if (!cell) return;
    // The old value must be taken before Store overwrites the cell; swapping these two lines would
    // turn this into the Pre form.
    DS_CopyOut(&result, cell);
    Store(grid, cell, Value(argc, args, 3));
}

void F_DsGridAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args) { ApplyOne(argc, args, DS_CELL_ADD); }
void F_DsGridMultiply(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ApplyOne(argc, args, DS_CELL_MULTIPLY);
}

void F_DsGridGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CDS_Grid* grid = GridArg(argc, args, 0, &index);
    if (!grid) return;
    if (RValue* cell = CheckedCell(grid, index, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2))) {
        DS_CopyOut(&result, cell);
        return;
    }
    // Reached only when the position is outside the grid. What the result held is freed before it
    // is set to undefined, so nothing it owned is lost.
    RValue_Free(&result);
    RValue_SetUndefined(&result);
}

// Release-mode forms: one unsigned comparison, no message; a write outside the
// grid does nothing and a read gives undefined.
void DS_GridSetUnchecked(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Only the bounds message is dropped in this form. The handle is still resolved in full, so a
    // destroyed grid is treated as it is in the checked form.
    CDS_Grid* grid = GridArg(argc, args);
    if (!grid) return;
    if (RValue* cell = grid->Cell(QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2)))
        Store(grid, cell, Value(argc, args, 3));
}

void DS_GridGetUnchecked(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Grid* grid = GridArg(argc, args);
    if (!grid) return;
    if (RValue* cell = grid->Cell(QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2))) {
        DS_CopyOut(&result, cell);
        return;
    }
    RValue_Free(&result);
    RValue_SetUndefined(&result);
}

// The flag and both table entries change together, so reads and writes follow the same mode. The
// Pre and Post forms are not replaced and keep their bounds message in either mode.
void DS_SetGridChecking(bool checking) {
    g_DSGridChecking = checking;
    ReplaceBuiltinFunction("ds_grid_set", checking ? F_DsGridSet : DS_GridSetUnchecked);
    ReplaceBuiltinFunction("ds_grid_get", checking ? F_DsGridGet : DS_GridGetUnchecked);
}

// ---------------------------------------------------------------------------
// Regions, disks, statistics and searches

void F_DsGridSetRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The nine functions from here on differ only in shape and operation code, so a change in how
    // arguments are read belongs in the Apply helpers.
    ApplyRegion(argc, args, DS_CELL_SET);
}
void F_DsGridAddRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ApplyRegion(argc, args, DS_CELL_ADD);
}
void F_DsGridMultiplyRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ApplyRegion(argc, args, DS_CELL_MULTIPLY);
}
void F_DsGridSetDisk(RValue&, CInstance*, CInstance*, int argc, RValue* args) { ApplyDisk(argc, args, DS_CELL_SET); }
void F_DsGridAddDisk(RValue&, CInstance*, CInstance*, int argc, RValue* args) { ApplyDisk(argc, args, DS_CELL_ADD); }
void F_DsGridMultiplyDisk(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ApplyDisk(argc, args, DS_CELL_MULTIPLY);
}
void F_DsGridSetGridRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ApplyGridRegion(argc, args, DS_CELL_SET);
}
void F_DsGridAddGridRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ApplyGridRegion(argc, args, DS_CELL_ADD);
}
void F_DsGridMultiplyGridRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ApplyGridRegion(argc, args, DS_CELL_MULTIPLY);
}

// The eight statistics differ only in the method passed on. When the grid is refused, no method
// runs and the result stays as the caller set it.
void F_DsGridGetSum(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RectStatistic(result, argc, args, &CDS_Grid::GetSum);
}
void F_DsGridGetMax(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RectStatistic(result, argc, args, &CDS_Grid::GetMax);
}
void F_DsGridGetMin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RectStatistic(result, argc, args, &CDS_Grid::GetMin);
}
void F_DsGridGetMean(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RectStatistic(result, argc, args, &CDS_Grid::GetMean);
}
void F_DsGridGetDiskSum(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DiskStatistic(result, argc, args, &CDS_Grid::GetDiskSum);
}
void F_DsGridGetDiskMax(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DiskStatistic(result, argc, args, &CDS_Grid::GetDiskMax);
}
void F_DsGridGetDiskMin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DiskStatistic(result, argc, args, &CDS_Grid::GetDiskMin);
}
void F_DsGridGetDiskMean(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DiskStatistic(result, argc, args, &CDS_Grid::GetDiskMean);
}

// The last argument picks the answer: 0 whether it exists, 1 its column, 2 its row. Asking for all
// three runs the search three times.
void F_DsGridValueExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RectSearch(result, argc, args, 0);
}
void F_DsGridValueX(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RectSearch(result, argc, args, 1);
}
void F_DsGridValueY(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RectSearch(result, argc, args, 2);
}
void F_DsGridValueDiskExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DiskSearch(result, argc, args, 0);
}
void F_DsGridValueDiskX(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DiskSearch(result, argc, args, 1);
}
void F_DsGridValueDiskY(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DiskSearch(result, argc, args, 2);
}
