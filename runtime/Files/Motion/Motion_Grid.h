// Motion planning: grids of free (0) and forbidden (-1) cells over the room
// with their breadth-first route search into a path, and the linear and
// potential planners that step an instance toward a goal past the obstacles
// the place tests see (or write those steps into a path). Main thread only.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

// The most cells one grid may have (4 bytes each); larger grids are refused
// before anything is allocated.
constexpr int64_t MOTION_GRID_MAX_CELLS = int64_t{1} << 26;

class CMotionGrid {
public:
    // A grid of columns x rows free cells; the sizes have passed SizeAllowed.
    CMotionGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
    virtual ~CMotionGrid();
    CMotionGrid(const CMotionGrid&) = delete;
    CMotionGrid& operator=(const CMotionGrid&) = delete;

    // Both counts at least 0 and at most MOTION_GRID_MAX_CELLS cells.
    static bool SizeAllowed(int64_t columns, int64_t rows);

    // The cell (column x, row y), null outside the grid. Cells are column-major:
    // cell (x, y) is element x * rows + y.
    int32_t* Cell(int32_t x, int32_t y) const {
        if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(m_columns) ||
            static_cast<uint32_t>(y) >= static_cast<uint32_t>(m_rows))
            return nullptr;
        return &m_cells[static_cast<int64_t>(x) * m_rows + y];
    }
    // The column and row of a room position, truncating toward zero; a cell
    // size of 0 puts every position in column (row) 0. May lie outside.
    int64_t ColumnOf(int64_t x) const { return m_cellWidth == 0 ? 0 : (x - m_left) / m_cellWidth; }
    int64_t RowOf(int64_t y) const { return m_cellHeight == 0 ? 0 : (y - m_top) / m_cellHeight; }

    // Every cell the rectangle (room coordinates, any corner order) covers
    // gets the value.
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // Forbids the cells the instance's bounding box covers; with precise (or
    // a rotated-rectangle sprite and no mask) only those its shape meets.
    void AddInstance(CInstance* instance, bool precise);

    int32_t m_left;
    int32_t m_top;
    int32_t m_cellWidth;
    int32_t m_cellHeight;
    int32_t m_columns;
    int32_t m_rows;
    int32_t* m_cells;
    int32_t m_cellCount;
};

// ---- the grid table: ids are indexes, a destroyed grid leaves an empty slot
// that the next create reuses (lowest first)

// A new grid's id; -1 after the runtime error for a negative count or a grid
// above the cap.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight);
void MotionGrid_Destroy(int32_t id);
// The grid, null for an id outside the table or an empty slot.
CMotionGrid* MotionGrid_Get(int32_t id);
// Deletes every grid and the table (shutdown, tests).
void MotionGrid_FreeAll();
// The table's length, the number of grids and the highest grid id (-1 when none).
void MotionGrid_Count(int32_t* length, int32_t* live, int32_t* highest);

// Searches breadth-first from the start's cell to the goal's and writes the
// route into the path (straight, open): the start, the centres of the cells
// between, the goal. Diagonal steps, when allowed, never cut a corner of a
// forbidden cell. False, the path untouched, when the grid or path is
// missing, an end lies outside the grid or on a forbidden cell, or no route
// exists. Cells hold only 0 and -1 again afterwards.
bool MotionGrid_Path(int32_t id, int32_t path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal,
                     bool allowDiagonal);
// One filled rectangle per cell in the current alpha: red forbidden, green free.
void MotionGrid_Draw(int32_t id);
// Copies the cells into a ds grid of the same size as reals; runtime errors
// for a missing grid or another size.
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid);
// Fills the motion grid from the cells of the data-structure grid: with a
// function, a cell is blocked when the function (cell value, x, y) answers
// true; without one, a cell holding the number 0 is free and any other value
// blocked. Missing grids or different sizes are runtime errors naming
// ds_grid_to_mp_grid.
void MotionGrid_FromDsGrid(int32_t dsGrid, int32_t motionGrid, RValue* function);
// The shared search queue's capacity: -1 before the first search, then a
// power of two that only grows (tests).
int32_t MotionGrid_QueueCapacity();

// ---- the step and path planners; obj -3 tests every instance (checkAll:
// place_empty, else place_free), any other obj place_meeting with it

// One straight step toward the goal, unless the step's end is blocked; true
// when the goal was within reach.
bool MP_LinearStep(CInstance* instance, int32_t obj, bool checkAll, float xgoal, float ygoal, float stepSize);
// One step toward the goal or turned away from what blocks it; true when the
// goal was within reach.
bool MP_PotentialStep(CInstance* instance, int32_t obj, bool checkAll, float xgoal, float ygoal, float stepSize);
// The steps the planner would take, written into the path; the instance is
// put back where it stood, facing as before. False when the route fails.
bool MP_LinearPath(CInstance* instance, int32_t path, int32_t obj, bool checkAll, float xgoal, float ygoal,
                   float stepSize);
bool MP_PotentialPath(CInstance* instance, int32_t path, int32_t obj, bool checkAll, float xgoal, float ygoal,
                      float stepSize, float factor);

struct PotentialSettings {
    float maxRotation = 30.0f;  // degrees one step may turn; also the turn on the spot
    float rotationStep = 10.0f;  // how far the tried directions fan out
    float ahead = 3.0f;          // step lengths ahead that must be free too
    bool onSpot = true;          // turn when no direction works
};
extern PotentialSettings g_PotentialSettings;
// Each number raised to at least 1.
void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
// Live motion grids, the highest live index (-1 for none) and the table's
// allocated length.
int32_t MotionGrid_Census(int32_t* highest, int32_t* length);
