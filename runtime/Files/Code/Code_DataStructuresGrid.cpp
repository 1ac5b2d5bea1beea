// Grids.
//
// Sections: cell action, grid object, regions and disks, statistics and
// searches, shuffle and sort, table services, direct entry points.
#include "Support/Support_Data_StructuresGrid.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Function.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Random.h"
#include "Instance/Instance_GC.h"
#include "Support/Support_Data_Structures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Stores a grid as one row-major block of values and gives it cell, region, disk, statistics, sort
// and direct-access operations. Region and disk calls first clamp their bounds to a Span, then a
// walker hands the cells one by one to a small visitor, so bounds are settled in one place.
// Writers take their own copy of a value that may live inside the grid, get the collector wrapper
// ready, open a store scope and only then change cells. Sorting goes through one global state, so
// two sorts must not overlap. This flag switches the mixed-kind warnings and the messages of the
// direct entry points.
bool g_DSGridChecking = true;

// ---------------------------------------------------------------------------
// Cell action

namespace {

inline bool IsPlainString(const RValue* value) { return value->kind == KIND_STRING; }
// A missing string object or missing text reads as an empty string, so the result can go to a %s.
inline const char* TextOf(const RValue* value) {
    return value->pRefString && value->pRefString->m_text ? value->pRefString->m_text : "";
}
inline double NumberOf(const RValue* value) {
    return KindOf(*value) == KIND_NUMBER ? value->val : RValue_ToReal(value);
}
// Frees what the cell held before overwriting it. The number arrives by value, so callers may
// compute it from the same cell.
inline void SetNumber(RValue* cell, double number) {
    RValue_Free(cell);
    cell->val = number;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
}

}  // namespace

// Changes one cell in place. Callers have already checked the bounds and prepared the wrapper and
// store scope; an operation not listed leaves the cell alone.
void DS_CellOp(int32_t op, RValue* cell, const RValue* value) {
    switch (op) {
    case DS_CELL_SET:
        RValue_Assign(cell, value);
        return;
    case DS_CELL_ADD: {
        if (IsPlainString(cell)) {
            if (IsPlainString(value)) {
                // The text is joined in a local buffer first, because setting the cell's string
                // may release the text being read. The result is cut at 1023 bytes.
                char joined[1024];
                std::snprintf(joined, sizeof joined, "%s%s", TextOf(cell), TextOf(value));
                RValue_SetString(cell, joined);
            } else {
                RValue_Assign(cell, value);
            }
            return;
        }
        uint32_t valueKind = KindOf(*value);
        // Adding falls back to replacing when the kinds do not add up: a cell holding 5 plus the
        // string "a" becomes "a", and an object on either side also makes the value win.
        if (KindOf(*cell) == KIND_OBJECT || valueKind == KIND_STRING || valueKind == KIND_OBJECT) {
            RValue_Assign(cell, value);
            return;
        }
        SetNumber(cell, NumberOf(cell) + NumberOf(value));
        return;
    }
    case DS_CELL_MULTIPLY:
        // A string on either side leaves the cell unchanged, unlike adding, where it would be
        // replaced.
        if (KindOf(*cell) == KIND_STRING || KindOf(*value) == KIND_STRING) return;
        SetNumber(cell, NumberOf(cell) * NumberOf(value));
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Grid object

CDS_Grid::CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }

// The cells are released while the wrapper is still attached; detaching comes last.
CDS_Grid::~CDS_Grid() {
    SetSize(0, 0);
    DS_DetachWrapper(&m_wrapper);
}

// The sizes are 64-bit so that the product cannot wrap: 50000 by 50000 is 2500000000, beyond an
// int32. A zero width or height is allowed and gives a grid without cells.
bool CDS_Grid::SizeAllowed(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width * height <= DS_GRID_MAX_CELLS;
}

// Discards the contents; Resize is the call that keeps them. A size below 1 is still recorded but
// leaves m_cells null, which is why other methods test m_cells and not just the sizes.
void CDS_Grid::SetSize(int32_t width, int32_t height) {
    // Counted before the sizes change, as the count must describe the block being freed.
    int64_t count = CellCount();
    for (int64_t i = 0; i < count; ++i) RValue_Free(&m_cells[i]);
    MM_FREE(m_cells);
    m_cells = nullptr;
    m_width = width;
    m_height = height;
    if (width < 1 || height < 1) return;
    int64_t cells = static_cast<int64_t>(width) * height;
    m_cells = static_cast<RValue*>(MM_ALLOC(static_cast<size_t>(cells) * sizeof(RValue)));
    // The allocated memory is raw, and a later assignment or free looks at what the cell held, so
    // each cell is zeroed first.
    for (int64_t i = 0; i < cells; ++i) DS_ZeroCell(&m_cells[i]);
}

void CDS_Grid::Resize(int32_t width, int32_t height) {
    RValue* oldCells = m_cells;
    int32_t oldWidth = m_width, oldHeight = m_height;
    int64_t oldCount = CellCount();
    // The old block is taken off the grid so that SetSize below does not free the cells that are
    // about to be moved.
    m_cells = nullptr;
    m_width = m_height = 0;
    SetSize(width, height);
    if (oldCells && m_cells) {
        // Values move; the old cells are then forgotten instead of released.
        int32_t w = std::min(width, oldWidth), h = std::min(height, oldHeight);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // The index differs on each side because the row length changes. Going from 4 by 3
                // to 2 by 5, cell (1, 2) moves from 1 + 2 * 4 = 9 to 1 + 2 * 2 = 5.
                RValue* from = &oldCells[x + static_cast<int64_t>(y) * oldWidth];
                m_cells[x + static_cast<int64_t>(y) * width] = *from;
                // Zeroing the old cell leaves one owner for the value; without it the loop below
                // would free what the new cell now holds.
                DS_ZeroCell(from);
            }
    }
    // Releases what did not fit the new size. Moved cells are zeroed by now and have nothing to
    // give up.
    for (int64_t i = 0; i < oldCount; ++i) RValue_Free(&oldCells[i]);
    MM_FREE(oldCells);
}

void CDS_Grid::Copy(const CDS_Grid* source) {
    if (source == this) {
        SetSize(m_width, m_height);
        return;
    }
    SetSize(source->m_width, source->m_height);
    // A source with a wrapper gives this grid one too, and it must exist before the store scope
    // below is opened with it.
    if (!m_wrapper && source->m_wrapper) DS_EnsureWrapper(&m_wrapper, DS_KIND_GRID, this);
    DS_StoreScope scope(m_wrapper, m_wrapper != nullptr);
    int64_t count = CellCount();
    for (int64_t i = 0; i < count; ++i) RValue_Assign(&m_cells[i], &source->m_cells[i]);
}

void CDS_Grid::Clear(const RValue* value) {
    RValue saved = *value;  // the value may live in a cell about to be released
    RValue held;
    // The held copy keeps the value alive while the loop releases old cell contents, even if it
    // came from a cell of this grid. It is freed once the cells have their own.
    RValue_Copy(&held, &saved);
    DS_WrapperFor(&m_wrapper, DS_KIND_GRID, this, &held);
    DS_StoreScope scope(m_wrapper, DS_NeedsWrapper(&held));
    int64_t count = CellCount();
    for (int64_t i = 0; i < count; ++i) RValue_Assign(&m_cells[i], &held);
    RValue_Free(&held);
}

// The index serves only the message. An out-of-range position is reported whatever
// g_DSGridChecking says, and nothing is written.
void CDS_Grid::Apply(int32_t index, int32_t op, int32_t x, int32_t y, const RValue* value) {
    RValue* cell = Cell(x, y);
    if (!cell) {
        Console_Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", index, x, y, m_width,
                       m_height);
        return;
    }
    DS_WrapperFor(&m_wrapper, DS_KIND_GRID, this, value);
    DS_StoreScope scope(m_wrapper, DS_NeedsWrapper(value));
    DS_CellOp(op, cell, value);
}

// ---------------------------------------------------------------------------
// Regions and disks

namespace {

// A clamped rectangle: columns x0..x1, rows y0..y1 (empty when x0 > x1 or y0 > y1).
struct Span {
    int32_t x0, y0, x1, y1;
    bool Empty() const { return x0 > x1 || y0 > y1; }
};

// The corners may come in any order and are inclusive. On a 10 by 10 grid, (12, 3) and (7, -2)
// give columns 7 to 9 and rows 0 to 3.
Span Rect(const CDS_Grid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Span s;
    s.x0 = std::max(std::min(x1, x2), 0);
    s.x1 = std::min(std::max(x1, x2), grid->m_width - 1);
    s.y0 = std::max(std::min(y1, y2), 0);
    s.y1 = std::min(std::max(y1, y2), grid->m_height - 1);
    // x0 is never below 0, so an x1 of -1 makes the span empty and keeps the walkers off a null
    // block.
    if (!grid->m_cells) s.x1 = -1;
    return s;
}

// A number bound truncated into the int32 range (NaN as 0).
int32_t Bound(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// The bounding box of the disk, rounded outwards so that no cell is lost; InDisk drops the extra
// ones. With xm 2.5 and r 1 the columns are 1 to 4, of which 2 and 3 can pass.
Span DiskSpan(const CDS_Grid* grid, double xm, double ym, double r) {
    Span s;
    s.x0 = std::max(Bound(std::floor(xm - r)), 0);
    s.x1 = std::min(Bound(std::ceil(xm + r)), grid->m_width - 1);
    s.y0 = std::max(Bound(std::floor(ym - r)), 0);
    s.y1 = std::min(Bound(std::ceil(ym + r)), grid->m_height - 1);
    // A negative radius covers nothing (its square would still admit a cell).
    if (!grid->m_cells || !(r >= 0)) s.x1 = -1;
    return s;
}

// Measures from the cell's whole-number coordinates, edge included. Around (2, 2) with radius 1,
// cell (3, 2) is in and (3, 3) is out, since 2 > 1.
inline bool InDisk(int32_t x, int32_t y, double xm, double ym, double r) {
    double dx = x - xm, dy = y - ym;
    return dx * dx + dy * dy <= r * r;
}

// Visits the cells of a rectangle, column by column; visit returns false to stop.
template <typename Visit>
void WalkRect(const CDS_Grid* grid, const Span& s, Visit visit) {
    if (s.Empty()) return;
    for (int32_t x = s.x0; x <= s.x1; ++x)
        for (int32_t y = s.y0; y <= s.y1; ++y)
            if (!visit(&grid->m_cells[x + static_cast<int64_t>(y) * grid->m_width], x, y)) return;
}

template <typename Visit>
void WalkDisk(const CDS_Grid* grid, double xm, double ym, double r, Visit visit) {
    Span s = DiskSpan(grid, xm, ym, r);
    // A cell outside the disk answers true, which means carry on; inside it the visitor decides.
    WalkRect(grid, s, [&](RValue* cell, int32_t x, int32_t y) { return !InDisk(x, y, xm, ym, r) || visit(cell, x, y); });
}

}  // namespace

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    Span s = Rect(this, x1, y1, x2, y2);
    // Leaves before the wrapper is touched, so a region off the grid has no effect at all.
    if (s.Empty()) return;
    RValue held;
    // The value may be a cell of this very region and would change partway through the walk; the
    // copy gives every cell the same operand.
    RValue_Copy(&held, value);
    DS_WrapperFor(&m_wrapper, DS_KIND_GRID, this, &held);
    DS_StoreScope scope(m_wrapper, DS_NeedsWrapper(&held));
    WalkRect(this, s, [&](RValue* cell, int32_t, int32_t) {
        DS_CellOp(op, cell, &held);
        return true;
    });
    RValue_Free(&held);
}

void CDS_Grid::ApplyDisk(int32_t op, const RValue* value, double xm, double ym, double r) {
    if (DiskSpan(this, xm, ym, r).Empty()) return;
    RValue held;
    // Copied for the same reason as in ApplyRegion: the disk may cover the cell the value came
    // from.
    RValue_Copy(&held, value);
    DS_WrapperFor(&m_wrapper, DS_KIND_GRID, this, &held);
    DS_StoreScope scope(m_wrapper, DS_NeedsWrapper(&held));
    WalkDisk(this, xm, ym, r, [&](RValue* cell, int32_t, int32_t) {
        DS_CellOp(op, cell, &held);
        return true;
    });
    RValue_Free(&held);
}

// Clips the source rectangle twice, first to the source grid and then to what lands inside this
// one. The two grids may be the same object.
void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t xpos, int32_t ypos) {
    Span s = Rect(source, x1, y1, x2, y2);
    if (s.Empty() || !m_cells) return;
    // Landing cell of source (sx, sy): (xpos + sx - x0, ypos + sy - y0), in 64
    // bits so that far positions cannot wrap back into the grid.
    int64_t dx = static_cast<int64_t>(xpos) - s.x0, dy = static_cast<int64_t>(ypos) - s.y0;
    // For source columns 0 to 4 with xpos 3 and a width of 6, dx is 3 and columns 0 to 2 remain,
    // landing on 3 to 5. With a negative dx the lower bound rises instead: -2 drops source columns
    // 0 and 1.
    int64_t fx0 = std::max<int64_t>(s.x0, -dx), fx1 = std::min<int64_t>(s.x1, m_width - 1 - dx);
    int64_t fy0 = std::max<int64_t>(s.y0, -dy), fy1 = std::min<int64_t>(s.y1, m_height - 1 - dy);
    if (fx0 > fx1 || fy0 > fy1) return;
    if (!m_wrapper && source->m_wrapper) DS_EnsureWrapper(&m_wrapper, DS_KIND_GRID, this);
    DS_StoreScope scope(m_wrapper, m_wrapper != nullptr);
    // Walk away from the destination so that a move within one grid reads
    // every source cell before it is overwritten.
    bool backX = dx > 0, backY = dy > 0;
    // When moving right by one, column 4 is written to 5 before column 3 is written to 4. With dx
    // 0 the row order alone decides, which is why both directions are chosen separately.
    for (int64_t i = 0; i <= fx1 - fx0; ++i) {
        int64_t sx = backX ? fx1 - i : fx0 + i;
        for (int64_t j = 0; j <= fy1 - fy0; ++j) {
            int64_t sy = backY ? fy1 - j : fy0 + j;
            const RValue* from = &source->m_cells[sx + sy * source->m_width];
            RValue* to = &m_cells[(sx + dx) + (sy + dy) * m_width];
            // The operand is copied because source and target can be the same cell, when a grid is
            // applied to itself without an offset.
            RValue saved;
            RValue_Copy(&saved, from);
            DS_CellOp(op, to, &saved);
            RValue_Free(&saved);
        }
    }
}

// ---------------------------------------------------------------------------
// Statistics and searches

namespace {

template <typename Walk>
void SumOfNumbers(Walk walk, double* sum, int32_t* count) {
    *sum = 0;
    *count = 0;
    walk([&](RValue* cell, int32_t, int32_t) {
        // Cells of other kinds count neither in the sum nor in the divisor: 2, "a" and 4 give sum
        // 6, count 2 and so a mean of 3.
        if (cell->kind == KIND_NUMBER) {
            *sum += cell->val;
            ++*count;
        }
        return true;
    });
}

// The greatest (sign 1) or least (sign -1) visited cell into result; the
// mixed-kind warning when checking is on and strings met other kinds.
template <typename Walk>
void Extreme(Walk walk, RValue* result, int32_t sign, const char* warning) {
    // Points into the grid until the end, so the walk must not change cells; the value is copied
    // out once.
    const RValue* best = nullptr;
    bool mixed = false;
    walk([&](RValue* cell, int32_t, int32_t) {
        if (!best) {
            best = cell;
            return true;
        }
        // Comparing with the current best is enough to notice a mix: best keeps the first cell's
        // kind until a cell of the other kind arrives, and that one is tested here.
        if (IsPlainString(cell) != IsPlainString(best)) mixed = true;
        int32_t c = RValue_Compare(best, cell, false, DS_Precision);
        // The comparison is strict, so among equal cells the first one visited stays.
        if (sign > 0 ? c < 0 : (c > 0)) best = cell;
        return true;
    });
    // With no cells visited the result is left as the caller set it.
    if (!best) return;
    if (mixed && g_DSGridChecking) Console_Output("%s", warning);
    DS_CopyOut(result, best);
}

constexpr const char* kMaxWarning = "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n";

}  // namespace

void CDS_Grid::GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum = 0;
    WalkRect(this, Rect(this, x1, y1, x2, y2), [&](RValue* cell, int32_t, int32_t) {
        // Each cell goes through QBGetReal, whereas the means and the disk sum take number cells
        // and skip the rest.
        sum += QBGetReal(1, cell, 0);
        return true;
    });
    SetNumber(result, sum);
}

void CDS_Grid::GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum;
    int32_t count;
    Span s = Rect(this, x1, y1, x2, y2);
    SumOfNumbers([&](auto visit) { WalkRect(this, s, visit); }, &sum, &count);
    // A region without numbers gives 0 instead of a division by zero.
    SetNumber(result, count ? sum / count : 0.0);
}

void CDS_Grid::GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Span s = Rect(this, x1, y1, x2, y2);
    Extreme([&](auto visit) { WalkRect(this, s, visit); }, result, 1, kMaxWarning);
}

void CDS_Grid::GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Span s = Rect(this, x1, y1, x2, y2);
    Extreme([&](auto visit) { WalkRect(this, s, visit); }, result, -1,
            "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n");
}

void CDS_Grid::GetDiskSum(RValue* result, double xm, double ym, double r) const {
    double sum;
    int32_t count;
    SumOfNumbers([&](auto visit) { WalkDisk(this, xm, ym, r, visit); }, &sum, &count);
    SetNumber(result, sum);
}

void CDS_Grid::GetDiskMean(RValue* result, double xm, double ym, double r) const {
    double sum;
    int32_t count;
    SumOfNumbers([&](auto visit) { WalkDisk(this, xm, ym, r, visit); }, &sum, &count);
    SetNumber(result, count ? sum / count : 0.0);
}

void CDS_Grid::GetDiskMax(RValue* result, double xm, double ym, double r) const {
    Extreme([&](auto visit) { WalkDisk(this, xm, ym, r, visit); }, result, 1, kMaxWarning);
}

void CDS_Grid::GetDiskMin(RValue* result, double xm, double ym, double r) const {
    Extreme([&](auto visit) { WalkDisk(this, xm, ym, r, visit); }, result, -1,
            "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
}

// Reports the first match in column order: with matches at (0, 1) and (1, 0) the answer is (0, 1).
// Returning false from the visitor ends the walk. Without a match x and y are not written, so the
// caller must test the result.
bool CDS_Grid::Find(const RValue* value, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* x,
                    int32_t* y) const {
    bool found = false;
    WalkRect(this, Rect(this, x1, y1, x2, y2), [&](RValue* cell, int32_t cx, int32_t cy) {
        if (RValue_Compare(cell, value, false, DS_Precision) != 0) return true;
        found = true;
        *x = cx;
        *y = cy;
        return false;
    });
    return found;
}

bool CDS_Grid::FindDisk(const RValue* value, double xm, double ym, double r, int32_t* x, int32_t* y) const {
    bool found = false;
    // Visits in the same column order as Find, with cells outside the radius passed over before
    // they are compared.
    WalkDisk(this, xm, ym, r, [&](RValue* cell, int32_t cx, int32_t cy) {
        if (RValue_Compare(cell, value, false, DS_Precision) != 0) return true;
        found = true;
        *x = cx;
        *y = cy;
        return false;
    });
    return found;
}

// ---------------------------------------------------------------------------
// Shuffle and sort

void CDS_Grid::Shuffle() {
    if (!m_cells) return;
    // Eight attempted swaps a cell, so a 3 by 2 grid runs 48 rounds.
    int64_t rounds = 8 * CellCount();
    for (int64_t i = 0; i < rounds; ++i) {
        int32_t x1 = static_cast<int32_t>(Random_Int(m_width));
        int32_t x2 = static_cast<int32_t>(Random_Int(m_width));
        int32_t y1 = static_cast<int32_t>(Random_Int(m_height));
        int32_t y2 = static_cast<int32_t>(Random_Int(m_height));
        // A pair that names one cell twice is skipped, but its four random draws are already
        // spent: the number of draws depends on the grid's size alone.
        if (x1 == x2 && y1 == y2) continue;
        std::swap(*Cell(x1, y1), *Cell(x2, y2));
    }
}

namespace {

// The running sort's state; one sort at a time (the comparison reads it).
struct GridSortState {
    const CDS_Grid* grid;
    int32_t column;
    int32_t sign;
};
// Global because qsort passes its comparison nothing but the two elements.
GridSortState g_GridSort;

int CompareRows(const void* a, const void* b) {
    int32_t ra = *static_cast<const int32_t*>(a), rb = *static_cast<const int32_t*>(b);
    const RValue* ca = g_GridSort.grid->Cell(g_GridSort.column, ra);
    const RValue* cb = g_GridSort.grid->Cell(g_GridSort.column, rb);
    // The sign turns the order round: 1 sorts ascending, -1 descending. The elements compared are
    // row numbers, not cells.
    return g_GridSort.sign * RValue_Compare(ca, cb, false, DS_Precision);
}

}  // namespace

// Sorts row numbers by the cells of one column, then moves whole rows to match. A column outside
// the grid, or a grid without cells, is left alone. Rows that compare equal may end up in any
// order, as qsort promises none.
void CDS_Grid::Sort(int32_t column, int32_t sign) {
    if (column < 0 || column >= m_width || !m_cells) return;
    int32_t* order = static_cast<int32_t*>(MM_ALLOC(static_cast<size_t>(m_height) * sizeof(int32_t)));
    for (int32_t i = 0; i < m_height; ++i) order[i] = i;
    // Must be set before qsort, and the cells must stay in place while it runs, since CompareRows
    // reads them through this state.
    g_GridSort = GridSortState{this, column, sign};
    std::qsort(order, static_cast<size_t>(m_height), sizeof(int32_t), CompareRows);
    int64_t count = CellCount();
    RValue* old = static_cast<RValue*>(MM_ALLOC(static_cast<size_t>(count) * sizeof(RValue)));
    // The rows are rebuilt from a raw copy, because writing them in place would overwrite rows
    // still to be read.
    std::memcpy(static_cast<void*>(old), m_cells, static_cast<size_t>(count) * sizeof(RValue));
    // Column values 30, 10, 20 sorted ascending give the order 1, 2, 0, so new row 0 is old row 1.
    // The order is a permutation, so each value is moved exactly once and no ownership changes.
    for (int32_t row = 0; row < m_height; ++row)
        std::memcpy(static_cast<void*>(&m_cells[static_cast<int64_t>(row) * m_width]),
                    &old[static_cast<int64_t>(order[row]) * m_width], static_cast<size_t>(m_width) * sizeof(RValue));
    // Only the block is freed: its values now belong to the grid's cells again, and releasing them
    // here would break those.
    MM_FREE(old);
    MM_FREE(order);
}

void CDS_Grid::MarkValues(CObjectBase* wrapper) const {
    int64_t count = CellCount();
    // Passes over all cells, as any of them may hold something the collector has to reach.
    for (int64_t i = 0; i < count; ++i) GC_MarkValue(&m_cells[i], wrapper);
}

// ---------------------------------------------------------------------------
// Table services

void DS_GridFree(CDS_Grid* grid) { delete grid; }
void DS_GridMarkValues(const CDS_Grid* grid, CObjectBase* wrapper) { grid->MarkValues(wrapper); }
CDS_CollectorWrapper** DS_GridWrapperSlot(CDS_Grid* grid) { return &grid->m_wrapper; }

// Does not check the size itself; DS_GridCreate does that before calling. The table entry owns the
// new grid.
int32_t DS_GridNew(int32_t width, int32_t height) {
    int32_t index = DS_TableNewIndex(&g_DSGrids);
    g_DSGrids.m_entries[index] = new CDS_Grid(width, height);
    return index;
}

void DS_GridCreate(RValue* result, int32_t width, int32_t height) {
    if (!CDS_Grid::SizeAllowed(width, height)) {
        RuntimeError_Printf("ds_grid_create :: invalid ds_grid size (%d, %d)", width, height);
        return;
    }
    // The old content is released only after the size has passed, so a refused size leaves the
    // result as it was.
    RValue_Free(result);
    *result = DS_MakeHandle(REFTYPE_DS_GRID, DS_GridNew(width, height));
}

// ---------------------------------------------------------------------------
// Direct entry points

namespace {

CDS_Grid* DirectGrid(int32_t index) {
    // Returns null for an unknown index whether or not checking is on; the flag decides just the
    // error, so callers must still test the pointer.
    CDS_Grid* grid = g_DSGrids.At(index);
    if (!grid && g_DSGridChecking) RuntimeError_Printf("Data structure with index does not exist.");
    return grid;
}

}  // namespace

void ds_grid_set_Direct(int32_t index, int32_t x, int32_t y, const RValue* value) {
    CDS_Grid* grid = DirectGrid(index);
    if (!grid) return;
    RValue* cell = grid->Cell(x, y);
    if (!cell) {
        if (g_DSGridChecking)
            Console_Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", index, x, y,
                           grid->m_width, grid->m_height);
        return;
    }
    // The wrapper comes before the scope, which is opened with it, and both before the assignment
    // they cover.
    DS_WrapperFor(&grid->m_wrapper, DS_KIND_GRID, grid, value);
    DS_StoreScope scope(grid->m_wrapper, DS_NeedsWrapper(value));
    RValue_Assign(cell, value);
}

void ds_grid_get_Direct(RValue* result, int32_t index, int32_t x, int32_t y) {
    CDS_Grid* grid = DirectGrid(index);
    // A missing grid and a position outside it both end as a null cell, so one branch handles
    // them. The console line needs a grid, since it prints the size.
    RValue* cell = grid ? grid->Cell(x, y) : nullptr;
    if (!cell) {
        if (grid && g_DSGridChecking)
            Console_Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", index, x, y,
                           grid->m_width, grid->m_height);
        RValue_Free(result);
        // A failed read gives undefined instead of leaving the caller's old value, which is
        // released first.
        RValue_SetUndefined(result);
        return;
    }
    DS_CopyOut(result, cell);
}
