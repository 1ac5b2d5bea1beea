// Grids: two-dimensional arrays of values, cell (x, y) at x + y * width,
// rows one after another. Every store of a value goes through one cell action
// (set, add, multiply); regions and disks are clamped once and then walked.
#pragma once
#include "Support/Support_Data_StructuresRegistry.h"
#include <cstdint>

// Cell actions of every set, add and multiply.
enum DSCellOp : int32_t {
    DS_CELL_SET = 1,
    DS_CELL_ADD = 2,
    DS_CELL_MULTIPLY = 3,
};

// The most cells a grid may have; larger sizes are refused before anything
// is allocated.
constexpr int64_t DS_GRID_MAX_CELLS = int64_t{1} << 27;

// Applies a cell action: 1 stores a copy of the value, 2 adds (strings
// concatenate, at most 1023 bytes), 3 multiplies numbers; other codes do
// nothing. The caller has pushed the wrapper when the value needs it.
void DS_CellOp(int32_t op, RValue* cell, const RValue* value);

class CDS_Grid {
public:
    // A grid of that size, every cell the number 0. Sizes must pass SizeAllowed.
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Width and height both at least 0 and at most DS_GRID_MAX_CELLS cells.
    static bool SizeAllowed(int64_t width, int64_t height);

    // Releases every cell, then makes width x height cells of 0 (none when a
    // side is below 1). The sizes are stored as given.
    void SetSize(int32_t width, int32_t height);
    // New size keeping the overlapping cells; the cut-off cells are released.
    void Resize(int32_t width, int32_t height);
    // Takes the source's size and copies of all its cells (onto itself: all 0).
    void Copy(const CDS_Grid* source);
    // Every cell becomes a copy of the value.
    void Clear(const RValue* value);
    // One cell, or the bounds line naming the grid index.
    void Apply(int32_t index, int32_t op, int32_t x, int32_t y, const RValue* value);
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ApplyDisk(int32_t op, const RValue* value, double xm, double ym, double r);
    // The source rectangle onto this grid with its first corner at (xpos, ypos).
    void ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t xpos, int32_t ypos);

    // Statistics; max and min leave the result alone when no cell is visited.
    void GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskSum(RValue* result, double xm, double ym, double r) const;
    void GetDiskMax(RValue* result, double xm, double ym, double r) const;
    void GetDiskMin(RValue* result, double xm, double ym, double r) const;
    void GetDiskMean(RValue* result, double xm, double ym, double r) const;
    // The first cell (lowest column, then lowest row) equal to the value at
    // the data-structure precision: true with its coordinates.
    bool Find(const RValue* value, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* x, int32_t* y) const;
    bool FindDisk(const RValue* value, double xm, double ym, double r, int32_t* x, int32_t* y) const;

    // 8 x width x height swaps of two cells drawn with the random generator.
    void Shuffle();
    // Reorders the rows by the cells of a column (sign +1 ascending, -1
    // descending); nothing when the column is outside the grid.
    void Sort(int32_t column, int32_t sign);
    void MarkValues(CObjectBase* wrapper) const;
    // The text form (a new MemoryManager block the caller frees) and the
    // rebuilding from one: false, the content kept, for a text of another
    // kind or a damaged one (then `problem` says what was wrong).
    void WriteToString(char** out) const;
    bool ReadFromString(const char* text, bool legacy, const char** problem = nullptr);

    // The cell, or null outside the grid.
    RValue* Cell(int32_t x, int32_t y) const {
        if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(m_width) ||
            static_cast<uint32_t>(y) >= static_cast<uint32_t>(m_height) || !m_cells)
            return nullptr;
        return &m_cells[x + static_cast<int64_t>(y) * m_width];
    }
    int64_t CellCount() const { return m_cells ? static_cast<int64_t>(m_width) * m_height : 0; }

    RValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CDS_CollectorWrapper* m_wrapper = nullptr;
};

// Grid checking (on at start): bounds messages of ds_grid_set and ds_grid_get,
// the index checks of the direct entry points and the mixed-kind warnings of
// the maximum and minimum. Turning it off installs the unchecked forms of
// ds_grid_set and ds_grid_get.
extern bool g_DSGridChecking;
void DS_SetGridChecking(bool checking);

// ds_grid_create's body: a new grid handle; a size outside SizeAllowed is the
// runtime error "ds_grid_create :: invalid ds_grid size (%d, %d)".
void DS_GridCreate(RValue* result, int32_t width, int32_t height);
// A new grid of an allowed size in the table; its index.
int32_t DS_GridNew(int32_t width, int32_t height);

// Cell access for compiled scripts by grid index.
void ds_grid_set_Direct(int32_t index, int32_t x, int32_t y, const RValue* value);
void ds_grid_get_Direct(RValue* result, int32_t index, int32_t x, int32_t y);
