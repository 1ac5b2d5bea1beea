// Motion-planning grids.
//
// Sections: the grid; the grid table; the route search; drawing; ds grids.
#include "Motion/Motion_Grid.h"

#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_Types.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// The grid

CMotionGrid::CMotionGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                         int32_t cellHeight)
    : m_left(left),
      m_top(top),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight),
      m_columns(columns),
      m_rows(rows),
      m_cells(nullptr),
      m_cellCount(columns * rows) {
    if (m_cellCount > 0)
        m_cells = static_cast<int32_t*>(
            MemoryManager::Alloc(sizeof(int32_t) * static_cast<size_t>(m_cellCount), __FILE__, __LINE__, true));
}

CMotionGrid::~CMotionGrid() { MemoryManager::Free(m_cells); }

bool CMotionGrid::SizeAllowed(int64_t columns, int64_t rows) {
    return columns >= 0 && rows >= 0 && columns * rows <= MOTION_GRID_MAX_CELLS;
}

void CMotionGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    const int64_t firstColumn = std::max<int64_t>(ColumnOf(std::min(x1, x2)), 0);
    const int64_t lastColumn = std::min<int64_t>(ColumnOf(std::max(x1, x2)), m_columns - 1);
    const int64_t firstRow = std::max<int64_t>(RowOf(std::min(y1, y2)), 0);
    const int64_t lastRow = std::min<int64_t>(RowOf(std::max(y1, y2)), m_rows - 1);
    if (lastColumn < firstColumn || lastRow < firstRow) return;
    for (int64_t x = firstColumn; x <= lastColumn; ++x)
        std::fill_n(&m_cells[x * m_rows + firstRow], lastRow - firstRow + 1, value);
}

namespace {

// A float quotient truncated toward zero into lo..hi; null (NaN) gives `nan`.
// Clamping before the conversion keeps huge boxes defined.
int32_t TruncateInto(float q, int32_t lo, int32_t hi, int32_t nan) {
    if (std::isnan(q)) return nan;
    q = std::trunc(q);
    if (q < static_cast<float>(lo)) return lo;
    if (q > static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(q);
}

}  // namespace

void CMotionGrid::AddInstance(CInstance* instance, bool precise) {
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
    if (m_columns <= 0 || m_rows <= 0) return;
    const InstanceBBox& box = instance->i_bbox;
    const float e = g_IntegerCollision ? 0.0f : 0.0001f;
    // Bounds one past either side keep "below the first" and "past the last"
    // apart from the grid's own columns; a cell size of 0 means column 0.
    auto range = [&](float low, float high, int32_t origin, int32_t size, int32_t count, int32_t* first,
                     int32_t* last) {
        if (size == 0) {
            *first = *last = 0;
            return;
        }
        const float s = static_cast<float>(size);
        *first = std::max(TruncateInto((e + low - static_cast<float>(origin)) / s, -1, count, count), 0);
        *last = std::min(TruncateInto((high - e - static_cast<float>(origin)) / s, -1, count, -1), count - 1);
    };
    int32_t firstColumn, lastColumn, firstRow, lastRow;
    range(box.left, box.right, m_left, m_cellWidth, m_columns, &firstColumn, &lastColumn);
    range(box.top, box.bottom, m_top, m_cellHeight, m_rows, &firstRow, &lastRow);
    if (lastColumn < firstColumn || lastRow < firstRow) return;

    const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
    const bool exact = precise || (instance->i_maskindex < 0 && sprite &&
                                   sprite->m_collisionKind == SPRITE_COLLISION_ROTATED_RECT);
    for (int32_t x = firstColumn; x <= lastColumn; ++x) {
        int32_t* column = &m_cells[static_cast<int64_t>(x) * m_rows];
        for (int32_t y = firstRow; y <= lastRow; ++y) {
            if (!exact) {
                column[y] = -1;
                continue;
            }
            if (column[y] < 0) continue;
            const double cx = static_cast<double>(m_left) + static_cast<double>(x) * m_cellWidth;
            const double cy = static_cast<double>(m_top) + static_cast<double>(y) * m_cellHeight;
            if (instance->CollisionRectangle(true, static_cast<float>(cx), static_cast<float>(cy),
                                             static_cast<float>(cx + m_cellWidth - 1),
                                             static_cast<float>(cy + m_cellHeight - 1)))
                column[y] = -1;
        }
    }
}

// ---------------------------------------------------------------------------
// The grid table

namespace {

struct GridTable {
    CMotionGrid** grids = nullptr;
    int32_t length = 0;
};
GridTable g_Grids;

}  // namespace

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight) {
    if (!CMotionGrid::SizeAllowed(columns, rows)) {
        RuntimeError_Printf("mp_grid_create :: invalid grid size (%d x %d cells; at most %lld cells)", columns, rows,
                            static_cast<long long>(MOTION_GRID_MAX_CELLS));
        return -1;
    }
    int32_t slot = 0;
    while (slot < g_Grids.length && g_Grids.grids[slot]) ++slot;
    if (slot == g_Grids.length) {
        g_Grids.grids = static_cast<CMotionGrid**>(MemoryManager::Realloc(
            g_Grids.grids, sizeof(CMotionGrid*) * static_cast<size_t>(g_Grids.length + 1), __FILE__, __LINE__));
        g_Grids.grids[g_Grids.length++] = nullptr;
    }
    g_Grids.grids[slot] = new CMotionGrid(left, top, columns, rows, cellWidth, cellHeight);
    return slot;
}

CMotionGrid* MotionGrid_Get(int32_t id) { return id >= 0 && id < g_Grids.length ? g_Grids.grids[id] : nullptr; }

void MotionGrid_Destroy(int32_t id) {
    if (CMotionGrid* grid = MotionGrid_Get(id)) {
        delete grid;
        g_Grids.grids[id] = nullptr;
    }
}

void MotionGrid_FreeAll() {
    for (int32_t i = 0; i < g_Grids.length; ++i) delete g_Grids.grids[i];
    MemoryManager::Free(g_Grids.grids);
    g_Grids = GridTable{};
}

void MotionGrid_Count(int32_t* length, int32_t* live, int32_t* highest) {
    *length = g_Grids.length;
    *live = 0;
    *highest = -1;
    for (int32_t i = 0; i < g_Grids.length; ++i)
        if (g_Grids.grids[i]) {
            ++*live;
            *highest = i;
        }
}

int32_t MotionGrid_Census(int32_t* highest, int32_t* length) {
    int32_t live = 0;
    MotionGrid_Count(length, &live, highest);
    return live;
}

// ---------------------------------------------------------------------------
// The route search

namespace {

// The ring of cell indices every search shares; kept between searches.
struct SearchQueue {
    int32_t* cells = nullptr;
    int32_t capacity = -1;  // a power of two once made
    int32_t head = 0;
    int32_t tail = 0;
    int32_t count = 0;
};
SearchQueue g_Queue;

void MotionGrid_GrowQueue() {
    SearchQueue& q = g_Queue;
    if (q.capacity < 0) {
        q.capacity = 4096;
        q.cells = static_cast<int32_t*>(
            MemoryManager::Alloc(sizeof(int32_t) * static_cast<size_t>(q.capacity), __FILE__, __LINE__, false));
        q.head = q.tail = q.count = 0;
        return;
    }
    // The live entries move, in order, to the start of the doubled buffer.
    const int32_t capacity = q.capacity * 2;
    auto* cells = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * static_cast<size_t>(capacity), __FILE__, __LINE__, false));
    for (int32_t i = 0; i < q.count; ++i) cells[i] = q.cells[(q.head + i) & (q.capacity - 1)];
    MemoryManager::Free(q.cells);
    q.cells = cells;
    q.capacity = capacity;
    q.head = 0;
    q.tail = q.count;
}

// Division by the grid's row count without a divide instruction: the
// reciprocal rounded up to 64 bits gives the exact quotient of every 32-bit
// dividend (one row needs no division at all).
struct RowDivider {
    uint64_t reciprocal;
    uint32_t rows;
    explicit RowDivider(int32_t count)
        : reciprocal(count > 1 ? UINT64_MAX / static_cast<uint32_t>(count) + 1 : 0),
          rows(static_cast<uint32_t>(count)) {}
    int32_t Column(int32_t cell) const {
        if (rows <= 1) return cell;
        return static_cast<int32_t>((static_cast<unsigned __int128>(reciprocal) * static_cast<uint32_t>(cell)) >> 64);
    }
};

// Walks back from the goal cell through cells one step nearer the start
// each time and writes the route into the path from the start on: the start
// position, the centres of the cells between, the goal position. The goal's
// distance is the number of points, so they are written in place from the
// back and the path's arrays are kept. The walk keeps its column and row as
// it steps, so no step waits on a division.
void BuildRoute(const CMotionGrid& grid, CPath* path, int32_t start, int32_t goal, int32_t gx, int32_t gy,
                int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool allowDiagonal) {
    const int32_t rows = grid.m_rows, columns = grid.m_columns;
    const int32_t* cells = grid.m_cells;
    const int32_t most = start == goal ? 2 : cells[goal];
    path->ReplacePoints(PATH_KIND_STRAIGHT, false, most, [&](PathPoint* points) {
        int32_t k = most;
        points[--k] = PathPoint{static_cast<float>(xgoal), static_cast<float>(ygoal), 100.0f};
        int32_t cell = goal, x = gx, y = gy;
        while (cell != start) {
            const int32_t want = cells[cell] - 1;
            const bool l = x > 0, r = x < columns - 1, u = y > 0, d = y < rows - 1;
            int32_t dx = 0, dy = 0;
            if (l && cells[cell - rows] == want)
                dx = -1;
            else if (r && cells[cell + rows] == want)
                dx = 1;
            else if (u && cells[cell - 1] == want)
                dy = -1;
            else if (d && cells[cell + 1] == want)
                dy = 1;
            else if (allowDiagonal) {
                // A diagonal only where neither cell beside it is forbidden.
                auto open = [&](bool inside, int32_t diagonal, int32_t side1, int32_t side2) {
                    return inside && cells[diagonal] == want && cells[side1] != -1 && cells[side2] != -1;
                };
                if (open(d && l, cell - rows + 1, cell + 1, cell - rows))
                    dx = -1, dy = 1;
                else if (open(d && r, cell + rows + 1, cell + 1, cell + rows))
                    dx = 1, dy = 1;
                else if (open(u && l, cell - rows - 1, cell - 1, cell - rows))
                    dx = -1, dy = -1;
                else if (open(u && r, cell + rows - 1, cell - 1, cell + rows))
                    dx = 1, dy = -1;
            }
            // Every reached cell but the start was reached from a neighbour
            // one step nearer, so neither can happen; stop rather than wander.
            const int32_t next = cell + dx * rows + dy;
            if ((dx == 0 && dy == 0) || (next != start && k <= 1)) break;
            cell = next;
            x += dx;
            y += dy;
            if (cell != start)
                points[--k] = PathPoint{
                    static_cast<float>(grid.m_left + static_cast<double>(x) * grid.m_cellWidth + grid.m_cellWidth * 0.5),
                    static_cast<float>(grid.m_top + static_cast<double>(y) * grid.m_cellHeight +
                                       grid.m_cellHeight * 0.5),
                    100.0f};
        }
        points[--k] = PathPoint{static_cast<float>(xstart), static_cast<float>(ystart), 100.0f};
        if (k > 0) std::memmove(points, points + k, sizeof(PathPoint) * static_cast<size_t>(most - k));
        return most - k;
    });
}

// The ring's state while a search runs. It lives in locals: the cell
// stores could otherwise be taken to change it, forcing a reload each time.
// The ring never fills (it doubles first), so head == tail means empty.
struct Ring {
    int32_t* cells;
    int32_t mask;
    int32_t head;
    int32_t tail;
};

// Doubles the shared ring, the live entries moving to its start.
[[gnu::noinline]] void GrowRing(Ring* ring) {
    SearchQueue& queue = g_Queue;
    queue.head = ring->head;
    queue.tail = ring->tail;
    queue.count = (ring->tail - ring->head) & ring->mask;
    MotionGrid_GrowQueue();
    *ring = Ring{queue.cells, queue.capacity - 1, queue.head, queue.tail};
}

// Breadth-first from the start cell (already 1) until the goal cell is
// taken from the queue: each cell taken gives its neighbours inside the grid
// that are still 0 its value + 1, and queues them, left, right, up, down,
// then (with diagonals) down-left, up-left, down-right, up-right, each only
// past two orthogonal neighbours reached just now, so a diagonal never cuts
// the corner of a forbidden cell. True when the goal was reached.
template <bool Diagonal>
bool Search(int32_t* cells, int32_t rows, int32_t columns, int32_t start, int32_t goal) {
    const RowDivider divider(rows);
    Ring ring{g_Queue.cells, g_Queue.capacity - 1, 0, 0};
    auto push = [&](int32_t cell) {
        if (((ring.tail + 1) & ring.mask) == ring.head) [[unlikely]]
            GrowRing(&ring);
        ring.cells[ring.tail] = cell;
        ring.tail = (ring.tail + 1) & ring.mask;
    };
    push(start);
    bool found = false;
    const int32_t lastColumn = columns - 1, lastRow = rows - 1;
    while (ring.head != ring.tail) {
        const int32_t q = ring.cells[ring.head];
        ring.head = (ring.head + 1) & ring.mask;
        if (q == goal) {
            found = true;
            break;
        }
        const int32_t x = divider.Column(q), y = q - x * rows;
        const int32_t m = cells[q] + 1;
        auto reach = [&](bool inside, int32_t n) {
            if (!inside || cells[n] != 0) return false;
            cells[n] = m;
            push(n);
            return true;
        };
        const bool l = reach(x > 0, q - rows);
        const bool r = reach(x < lastColumn, q + rows);
        const bool u = reach(y > 0, q - 1);
        const bool d = reach(y < lastRow, q + 1);
        if constexpr (Diagonal) {
            if (d && l) reach(true, q - rows + 1);
            if (u && l) reach(true, q - rows - 1);
            if (d && r) reach(true, q + rows + 1);
            if (u && r) reach(true, q + rows - 1);
        }
    }
    g_Queue.head = ring.head;
    g_Queue.tail = ring.tail;
    g_Queue.count = (ring.tail - ring.head) & ring.mask;
    return found;
}

}  // namespace

int32_t MotionGrid_QueueCapacity() { return g_Queue.capacity; }

bool MotionGrid_Path(int32_t id, int32_t pathIndex, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal,
                     bool allowDiagonal) {
    CMotionGrid* grid = MotionGrid_Get(id);
    CPath* path = Path_GetData(pathIndex);
    if (!grid || !path) return false;
    const int64_t sx = grid->ColumnOf(xstart), sy = grid->RowOf(ystart);
    const int64_t gx = grid->ColumnOf(xgoal), gy = grid->RowOf(ygoal);
    auto inside = [&](int64_t x, int64_t y) { return x >= 0 && x < grid->m_columns && y >= 0 && y < grid->m_rows; };
    if (!inside(sx, sy) || !inside(gx, gy)) return false;
    int32_t* cells = grid->m_cells;
    const int32_t rows = grid->m_rows, columns = grid->m_columns;
    const int32_t start = static_cast<int32_t>(sx * rows + sy), goal = static_cast<int32_t>(gx * rows + gy);
    if (cells[start] == -1 || cells[goal] == -1) return false;
    cells[start] = 1;
    if (g_Queue.capacity < 0) MotionGrid_GrowQueue();
    const bool found = allowDiagonal ? Search<true>(cells, rows, columns, start, goal)
                                     : Search<false>(cells, rows, columns, start, goal);
    if (found)
        BuildRoute(*grid, path, start, goal, static_cast<int32_t>(gx), static_cast<int32_t>(gy), xstart, ystart,
                   xgoal, ygoal, allowDiagonal);
    // Distances back to 0; forbidden cells (negative) stay.
    const int32_t count = grid->m_cellCount;
    for (int32_t i = 0; i < count; ++i) cells[i] = std::min(cells[i], 0);
    return found;
}

// ---------------------------------------------------------------------------
// Drawing

void MotionGrid_Draw(int32_t id) {
    const CMotionGrid* grid = MotionGrid_Get(id);
    if (!grid) return;
    const uint32_t alpha = GR_Draw_GetColour() >> 24;
    const uint32_t forbidden = ColourWithAlpha(255, alpha), free = ColourWithAlpha(0x8000, alpha);
    for (int32_t x = 0; x < grid->m_columns; ++x)
        for (int32_t y = 0; y < grid->m_rows; ++y) {
            const uint32_t c = *grid->Cell(x, y) < 0 ? forbidden : free;
            const double x1 = grid->m_left + static_cast<double>(x) * grid->m_cellWidth;
            const double y1 = grid->m_top + static_cast<double>(y) * grid->m_cellHeight;
            GR_Draw_Rectangle(static_cast<float>(x1), static_cast<float>(y1),
                              static_cast<float>(x1 + grid->m_cellWidth), static_cast<float>(y1 + grid->m_cellHeight),
                              c, c, c, c, false);
        }
}

// ---------------------------------------------------------------------------
// ds grids

namespace {

CDS_Grid* DsGridOf(int32_t index) {
    int32_t count = 0;
    CDS_Grid** table = DS_GetGridTable(&count);
    return index >= 0 && index < count ? table[index] : nullptr;
}

}  // namespace

void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    const CMotionGrid* grid = MotionGrid_Get(id);
    CDS_Grid* target = DsGridOf(dsGrid);
    if (!grid || !target) {
        RuntimeError_Printf("Invalid source or destination grid");
        return;
    }
    if (target->m_width != grid->m_columns || target->m_height != grid->m_rows) {
        RuntimeError_Printf("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t y = 0; y < grid->m_rows; ++y)
        for (int32_t x = 0; x < grid->m_columns; ++x) {
            RValue* cell = target->Cell(x, y);
            RValue_Free(cell);
            cell->val = *grid->Cell(x, y);
            cell->flags = 0;
            cell->kind = KIND_NUMBER;
        }
}

void MotionGrid_FromDsGrid(int32_t dsGrid, int32_t id, RValue* function) {
    CDS_Grid* source = DsGridOf(dsGrid);
    CMotionGrid* grid = MotionGrid_Get(id);
    if (!source || !grid) {
        RuntimeError_Printf("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    if (source->m_width != grid->m_columns || source->m_height != grid->m_rows) {
        RuntimeError_Printf("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    for (int32_t y = 0; y < grid->m_rows; ++y)
        for (int32_t x = 0; x < grid->m_columns; ++x) {
            // The source is looked up again each time: the function may
            // destroy or resize it.
            source = DsGridOf(dsGrid);
            const RValue* cell = source ? source->Cell(x, y) : nullptr;
            if (!cell) return;
            if (!function) {
                const double v = KindOf(*cell) == KIND_NUMBER ? cell->val : RValue_ToReal(cell);
                *grid->Cell(x, y) = v == 0.0 ? 0 : -1;
                continue;
            }
            // The call's values are released however it ends.
            struct CallValues {
                RValue args[3];
                RValue answer;
                CallValues() {
                    for (RValue& v : args) RValue_SetUndefined(&v);
                    RValue_SetUndefined(&answer);
                }
                ~CallValues() {
                    for (RValue& v : args) RValue_Free(&v);
                    RValue_Free(&answer);
                }
            } call;
            RValue_Assign(&call.args[0], cell);
            call.args[1].val = x;
            call.args[1].kind = KIND_NUMBER;
            call.args[2].val = y;
            call.args[2].kind = KIND_NUMBER;
            const int status = JS_CallFunctionValueWithOther(nullptr, nullptr, &call.answer, function, 3, call.args);
            const bool blocked = status == JS_OK && RValue_ToBool(&call.answer);
            if (status == JS_EXCEPTION) return;
            // The grid too may be gone after the call.
            grid = MotionGrid_Get(id);
            if (!grid || x >= grid->m_columns || y >= grid->m_rows) return;
            *grid->Cell(x, y) = blocked ? -1 : 0;
        }
}
