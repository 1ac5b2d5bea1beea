// Motion planning: the grid search over mapped grids (routes checked cell by
// cell against a plain search), the grid built-ins with their size checks,
// instances marked into grids, the ds grid round trip, the linear and
// potential planners, and a game run in which a grid route steers an
// instance round walls.
#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Game.h"
#include "Instance/Instance_Collision.h"
#include "Motion/Motion_Grid.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Run/Run_Step.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresMap.h"
#include "support/BuiltinCall.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

// function is_wall(value, x, y) { return value > 5; }
ZK_SCRIPT(is_wall) { fn.ret(fn.arg(0) > 5); }

namespace objtest {
namespace {

RValue Num(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

// Calls a built-in by name with self; the error's text, else "".
std::string Try(const char* name, std::vector<RValue> args, testbuiltins::Result* result = nullptr,
                CInstance* self = nullptr) {
    // An unknown name comes back as error text, so a misspelt built-in fails the caller's
    // comparison with its name in the message.
    int id = -1;
    if (!FindFunctionId(name, &id)) return std::string("no built-in ") + name;
    testbuiltins::Result local;
    testbuiltins::Result& r = result ? *result : local;
    // The same instance is passed for both instance parameters, and a null self is passed on as it
    // is.
    const std::string error = testbuiltins::ErrorOf(
        [&] { CallBuiltinRow(id, r.v, self, self, static_cast<int>(args.size()), args.data()); });
    // The arguments are freed here, after the call, so a caller hands its values over and must not
    // free them again.
    for (RValue& a : args) RValue_Free(&a);
    return error;
}

// For calls that must succeed. An undefined result becomes NaN, which equals no number, so
// comparing the answer of a built-in that returned nothing fails instead of reading a stale val.
double Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    testbuiltins::Result result;
    const std::string error = Try(name, std::move(args), &result, self);
    EXPECT_EQ(error, "") << name;
    return KindOf(result.v) == KIND_UNDEFINED ? std::nan("") : result.v.val;
}

// The grid's cells row by row: '#' forbidden, '.' free, '/' after each row.
std::string Cells(int32_t id) {
    // Each row takes m_columns + 1 characters because of the '/', so cell (x, y) sits at y *
    // (m_columns + 1) + x. Tests that look at single characters rely on this.
    std::string out;
    const CMotionGrid* grid = MotionGrid_Get(id);
    for (int32_t y = 0; y < grid->m_rows; ++y) {
        for (int32_t x = 0; x < grid->m_columns; ++x) out += *grid->Cell(x, y) < 0 ? '#' : '.';
        out += '/';
    }
    return out;
}

// Puts the global state that planning uses into a known condition: the built-in tables, the
// collision tree, the tracking flag and the potential settings.
struct Planning : World {
    void SetUp() override {
        World::SetUp();
        // The built-ins must be registered before Try can find them by name.
        Game_InitFunctions();
        DS_InitFunctions();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
        // Tests change these settings through mp_potential_settings, so they are saved here and
        // put back in TearDown, or one test's values would steer the next.
        m_saved = g_PotentialSettings;
    }
    void TearDown() override {
        g_PotentialSettings = m_saved;
        MotionGrid_FreeAll();
        DS_FreeAll();
        World::TearDown();
        // Reset once more after the world is gone, so the next test does not start with a tree
        // built from this one's instances.
        Collision_ResetTree();
        g_CollisionAllTracked = false;
    }
    PotentialSettings m_saved;
};

// ---------------------------------------------------------------------------
// The grid search

constexpr int32_t kLeft = 5, kTop = -7, kCell = 10;

// A grid drawn as rows of text: '#' forbidden, anything else free; 'S' and 'G'
// mark the start and goal cells.
struct Map {
    // There must be at least one row and all rows must be equally long, because the first one
    // alone gives the column count.
    std::vector<std::string> rows;
    int32_t Columns() const { return static_cast<int32_t>(rows[0].size()); }
    int32_t Rows() const { return static_cast<int32_t>(rows.size()); }
    char At(int32_t x, int32_t y) const {
        // Outside counts as forbidden, which lets Distance and CheckRoute ask about any neighbour
        // without a bounds check of their own.
        if (x < 0 || y < 0 || x >= Columns() || y >= Rows()) return '#';
        return rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
    }
    // Scans row by row and uses the outputs as its loop counters. After a failed search they are
    // therefore past the end, not unchanged: for ".S." and 'G' they hold x = 3 and y = 1.
    bool Find(char c, int32_t* x, int32_t* y) const {
        for (*y = 0; *y < Rows(); ++*y)
            for (*x = 0; *x < Columns(); ++*x)
                if (At(*x, *y) == c) return true;
        return false;
    }
    // A new grid starts with free cells, so only the forbidden ones are written; 'S' and 'G' stay
    // free. The id belongs to the caller, with TearDown freeing what is left.
    int32_t MakeGrid() const {
        const int32_t id = MotionGrid_Create(kLeft, kTop, Columns(), Rows(), kCell, kCell);
        for (int32_t y = 0; y < Rows(); ++y)
            for (int32_t x = 0; x < Columns(); ++x)
                if (At(x, y) == '#') *MotionGrid_Get(id)->Cell(x, y) = -1;
        return id;
    }
    // Steps of the shortest orthogonal route; -1 when there is none.
    int32_t Distance(int32_t sx, int32_t sy, int32_t gx, int32_t gy) const {
        // Breadth-first search with cells indexed column by column, x * Rows() + y. The value -1
        // means not reached yet and doubles as the answer for an unreachable goal.
        std::vector<int32_t> d(static_cast<size_t>(Columns() * Rows()), -1);
        std::deque<std::pair<int32_t, int32_t>> open{{sx, sy}};
        d[static_cast<size_t>(sx * Rows() + sy)] = 0;
        while (!open.empty()) {
            auto [x, y] = open.front();
            open.pop_front();
            const int32_t dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                const int32_t nx = x + dx[k], ny = y + dy[k];
                // The forbidden test must come first: for a neighbour outside the map it is true,
                // and the index into d is then never formed.
                if (At(nx, ny) == '#' || d[static_cast<size_t>(nx * Rows() + ny)] >= 0) continue;
                // The queue hands cells out in order of distance, so the first value a cell gets
                // is its shortest. In the map "S#G", ".#.", "..." the goal gets 6: two down, two
                // across, two up.
                d[static_cast<size_t>(nx * Rows() + ny)] = d[static_cast<size_t>(x * Rows() + y)] + 1;
                open.push_back({nx, ny});
            }
        }
        return d[static_cast<size_t>(gx * Rows() + gy)];
    }
};

// Column 2 from kLeft = 5 gives 5 + 20 + 5 = 30.
float Centre(int32_t origin, int32_t cell) { return static_cast<float>(origin + cell * kCell) + kCell * 0.5f; }

// Checks a route through the map: ends at the given positions, every point
// between is a cell centre, each step moves to a free neighbour (diagonally
// only with diagonals allowed and never past a forbidden cell beside it).
// Answers the number of steps, -1 after a failed check.
int32_t CheckRoute(const Map& map, const CPath& path, float xs, float ys, float xg, float yg, bool diagonal) {
    const int32_t n = path.GetCount();
    if (n < 2) return -1;
    EXPECT_EQ(path.GetPoint(0).x, xs);
    EXPECT_EQ(path.GetPoint(0).y, ys);
    EXPECT_EQ(path.GetPoint(n - 1).x, xg);
    EXPECT_EQ(path.GetPoint(n - 1).y, yg);
    EXPECT_FALSE(path.GetClosed());
    EXPECT_EQ(path.GetKind(), 0u);
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < n; ++i) {
        const PathPoint& p = path.GetPoint(i);
        EXPECT_EQ(p.speed, 100.0f);
        // Turns a position back into its cell: x = 30 gives (30 - 5) / 10 = 2.5, so column 2. The
        // ends lie anywhere in their cells and come out right too.
        const auto x = static_cast<int32_t>(std::trunc((p.x - kLeft) / kCell));
        const auto y = static_cast<int32_t>(std::trunc((p.y - kTop) / kCell));
        // Only the points between the ends must be centres, since the ends keep the exact
        // positions that were asked for.
        if (i > 0 && i < n - 1 && (p.x != Centre(kLeft, x) || p.y != Centre(kTop, y))) {
            ADD_FAILURE() << "point " << i << " is no cell centre";
            return -1;
        }
        cells.push_back({x, y});
    }
    for (size_t i = 1; i < cells.size(); ++i) {
        auto [x0, y0] = cells[i - 1];
        auto [x1, y1] = cells[i];
        const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        // With dx and dy at most 1, a sum of 2 is a diagonal; the two cells it squeezes between
        // are (x0, y1) and (x1, y0), and both must be free. A sum of 0 means no movement, which is
        // accepted only in a route of two points.
        if (map.At(x1, y1) == '#' || dx > 1 || dy > 1 || (dx + dy == 2 && !diagonal) ||
            (dx + dy == 2 && (map.At(x0, y1) == '#' || map.At(x1, y0) == '#')) ||
            (dx + dy == 0 && cells.size() != 2)) {
            ADD_FAILURE() << "step " << i << " from (" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
            return -1;
        }
    }
    // Two points in one cell are a route of 0 steps; otherwise there is one step fewer than
    // points, so seven points are 6 steps.
    return cells.size() == 2 && cells[0] == cells[1] ? 0 : static_cast<int32_t>(cells.size()) - 1;
}

// Run after searches to show that they leave nothing but 0 and -1 in the cells; another value left
// behind could mislead the next search on the same grid. Only the first bad cell is reported.
void ExpectOnlyFreeAndForbidden(int32_t id) {
    const CMotionGrid* grid = MotionGrid_Get(id);
    for (int32_t i = 0; i < grid->m_cellCount; ++i)
        if (grid->m_cells[i] != 0 && grid->m_cells[i] != -1) {
            ADD_FAILURE() << "cell " << i << " holds " << grid->m_cells[i];
            return;
        }
}

// Each small map isolates one rule. In "S#", ".G" the direct diagonal passes the forbidden cell
// (1, 0), so the route goes through (0, 1) in 2 steps; in "S#", "#G" both ways round are shut and
// there is no route.
TEST_F(Planning, GridRoutesFollowFreeNeighboursAndNeverCutCorners) {
    struct Case {
        const char* what;
        Map map;
        bool diagonal;
        int32_t steps;  // -1: no route
    } cases[] = {
        {"straight along a row", {{"S...G"}}, false, 4},
        {"round a wall", {{"S#G", ".#.", "..."}}, false, 6},
        {"diagonals where both sides are free", {{"S..", "...", "..G"}}, true, 2},
        {"no diagonal between two forbidden cells", {{"S#", "#G"}}, true, -1},
        {"no diagonal past one forbidden cell", {{"S#", ".G"}}, true, 2},
        {"a wall closes the goal off", {{"S.#G", "..#."}}, true, -1},
        {"start and goal in one cell", {{".S."}}, false, 0},
        {"a forbidden goal", {{"S.#"}}, false, -1},
        // A ring round a forbidden block: routes between corners run along
        // one edge each, and nothing jumps from one edge to another.
        {"along the top edge", {{"S...G", ".###.", ".###.", "....."}}, false, 4},
        {"along the top edge, diagonals allowed", {{"S...G", ".###.", ".###.", "....."}}, true, 4},
        {"along the bottom edge", {{".....", ".###.", ".###.", "S...G"}}, false, 4},
        {"along the bottom edge, diagonals allowed", {{".....", ".###.", ".###.", "G...S"}}, true, 4},
        {"along the left edge", {{"S....", ".###.", ".###.", "G...."}}, false, 3},
        {"along the right edge", {{"....G", ".###.", ".###.", "....S"}}, true, 3},
        {"one column", {{"G", ".", ".", "S"}}, false, 3},
    };
    // One path serves all the cases, so each search also has to replace what the case before left
    // in it.
    const int32_t path = Path_Add();
    for (const Case& c : cases) {
        int32_t sx, sy, gx, gy;
        ASSERT_TRUE(c.map.Find('S', &sx, &sy)) << c.what;
        // No goal mark: the goal is the forbidden cell, or without one the start.
        if (!c.map.Find('G', &gx, &gy) && !c.map.Find('#', &gx, &gy)) {
            // Both lookups have failed here and left gx and gy past the end of the map, so they
            // must be overwritten before use.
            gx = sx;
            gy = sy;
        }
        const int32_t id = c.map.MakeGrid();
        // Ends anywhere inside their cells; the route keeps the exact ends.
        const int32_t xs = kLeft + sx * kCell + 1, ys = kTop + sy * kCell + 9;
        // The offsets differ between the ends but stay below the cell size of 10. For ".S." the
        // start x is 5 + 10 + 1 = 16 and the goal x 5 + 10 + 8 = 23, both in column 1.
        const int32_t xg = kLeft + gx * kCell + 8, yg = kTop + gy * kCell + 2;
        CPath* p = Path_GetData(path);
        p->Clear();
        // A single marker point outside the route. A failed search must leave it, giving a count
        // of 1; a successful one must replace it, or CheckRoute would find it in place of the
        // start.
        p->AddPoint(-1, -1, 7);
        const bool found = MotionGrid_Path(id, path, xs, ys, xg, yg, c.diagonal);
        EXPECT_EQ(found, c.steps >= 0) << c.what;
        if (found)
            EXPECT_EQ(CheckRoute(c.map, *p, xs, ys, xg, yg, c.diagonal), c.steps) << c.what;
        else
            EXPECT_EQ(p->GetCount(), 1) << c.what << ": a failed search leaves the path alone";
        ExpectOnlyFreeAndForbidden(id);
        MotionGrid_Destroy(id);
    }
}

TEST_F(Planning, RandomGridsAgreeWithAPlainSearchAndHoldOnlyFreeAndForbiddenCells) {
    // The fixed seed makes the same grids on each run with a given standard library, so a failing
    // round can be repeated by its number.
    std::mt19937 rng(37);
    std::bernoulli_distribution wall(0.3);
    const int32_t path = Path_Add();
    for (int round = 0; round < 60; ++round) {
        Map map;
        // Columns run from 3 to 15 and rows from 2 to 8. As 13 and 7 share no factor, the 60
        // rounds all have different sizes: round 0 is 3 x 2, round 59 is 10 x 5.
        const int32_t columns = 3 + round % 13, rows = 2 + round % 7;
        for (int32_t y = 0; y < rows; ++y) {
            std::string row;
            for (int32_t x = 0; x < columns; ++x) row += wall(rng) ? '#' : '.';
            map.rows.push_back(row);
        }
        const int32_t sx = 0, sy = 0, gx = columns - 1, gy = rows - 1;
        // The two corners are overwritten after the random fill, so neither the start nor the goal
        // is ever a wall.
        map.rows[0][0] = 'S';
        map.rows[static_cast<size_t>(gy)][static_cast<size_t>(gx)] = 'G';
        const int32_t id = map.MakeGrid();
        const int32_t shortest = map.Distance(sx, sy, gx, gy);
        for (bool diagonal : {false, true}) {
            // With cells of 10 the centres are whole numbers, such as x = 10 and y = -2 for cell
            // (0, 0), so the casts to int below lose nothing.
            const float xs = Centre(kLeft, sx), ys = Centre(kTop, sy), xg = Centre(kLeft, gx), yg = Centre(kTop, gy);
            const bool found = MotionGrid_Path(id, path, static_cast<int32_t>(xs), static_cast<int32_t>(ys),
                                               static_cast<int32_t>(xg), static_cast<int32_t>(yg), diagonal);
            // Diagonals never pass a forbidden cell, so they join nothing
            // that orthogonal steps leave apart.
            ASSERT_EQ(found, shortest >= 0) << "round " << round;
            ExpectOnlyFreeAndForbidden(id);
            if (!found) continue;
            const int32_t steps = CheckRoute(map, *Path_GetData(path), std::trunc(xs), std::trunc(ys),
                                             std::trunc(xg), std::trunc(yg), diagonal);
            // A diagonal replaces two orthogonal steps, so it can shorten a route but not lengthen
            // it: across an open 3 x 3 map the count falls from 4 to 2. Without diagonals the
            // count must match exactly.
            if (diagonal)
                EXPECT_LE(steps, shortest) << "round " << round;
            else
                EXPECT_EQ(steps, shortest) << "round " << round;
        }
        MotionGrid_Destroy(id);
    }
}

// Uses a grid of 90000 cells and two routes between opposite corners, so that the first search is
// a large one and the second, with diagonals, has to manage with the capacity it left.
TEST_F(Planning, TheSearchQueueIsMadeOnceAndKeptBetweenSearches) {
    const int32_t id = MotionGrid_Create(0, 0, 300, 300, 1, 1);
    const int32_t path = Path_Add();
    ASSERT_TRUE(MotionGrid_Path(id, path, 0, 0, 299, 299, false));
    const int32_t capacity = MotionGrid_QueueCapacity();
    EXPECT_GE(capacity, 4096);
    // True for a positive number only if it is a power of two: 4096 & 4095 is 0, while 4097 & 4096
    // is 4096.
    EXPECT_EQ(capacity & (capacity - 1), 0);
    ASSERT_TRUE(MotionGrid_Path(id, path, 299, 0, 0, 299, true));
    EXPECT_EQ(MotionGrid_QueueCapacity(), capacity);
}

// A route written into a path that held something else (a smooth closed
// path, a longer route, a shorter one) keeps the path's arrays once they are
// large enough, yet leaves exactly what it leaves in a fresh path.
TEST_F(Planning, ARouteReplacingAnotherKeepsThePathsArraysAndMatchesAFreshPath) {
    // A comb: every route between the teeth winds up and down.
    Map map;
    for (int32_t y = 0; y < 9; ++y) {
        std::string row;
        // Odd columns are walls with one gap each: columns 1, 5, 9 and so on at the bottom row 8,
        // columns 3, 7, 11 and so on at the top row 0. From (0, 0) to (22, 8) the route runs the
        // full height of 11 free columns and moves 22 columns across, 11 * 8 + 22 = 110 steps.
        for (int32_t x = 0; x < 23; ++x) row += (x % 2 == 1 && (x % 4 == 1 ? y < 8 : y > 0)) ? '#' : '.';
        map.rows.push_back(row);
    }
    const int32_t id = map.MakeGrid();
    const int32_t reused = Path_Add();
    CPath* p = Path_GetData(reused);
    // Smooth, closed and with a speed of its own at each point: state that differs from a grid
    // route in every respect compared below, so anything left over shows up.
    p->SetKind(PATH_KIND_SMOOTH);
    for (int i = 0; i < 5; ++i) p->AddPoint(i * 40.0f, (i % 2) * 30.0f, 50.0f + i);
    ASSERT_TRUE(p->GetClosed());
    struct Ends {
        int32_t xs, ys, xg, yg;
        bool diagonal;
    } routes[] = {
        {kLeft + 1, kTop + 1, kLeft + 22 * kCell + 3, kTop + 8 * kCell + 4, false},  // the whole comb
        {kLeft + 2, kTop + 3, kLeft + 18 * kCell + 3, kTop + 3 * kCell + 4, true},
        {kLeft + 4 * kCell + 5, kTop + 3, kLeft + 8 * kCell + 1, kTop + 8, false},  // two teeth
        {kLeft + 4 * kCell + 5, kTop + 3, kLeft + 4 * kCell + 7, kTop + 9, false},  // one cell
    };
    // Addresses of the arrays after the route before. They are null in the first round, when the
    // arrays may still have to grow.
    const PathCurvePoint* computed = nullptr;
    const PathPoint* control = nullptr;
    for (const Ends& e : routes) {
        const int32_t fresh = Path_Add();
        // The same search into a new path gives the expected result, so the test needs no list of
        // points of its own.
        ASSERT_TRUE(MotionGrid_Path(id, fresh, e.xs, e.ys, e.xg, e.yg, e.diagonal));
        ASSERT_TRUE(MotionGrid_Path(id, reused, e.xs, e.ys, e.xg, e.yg, e.diagonal));
        const CPath* f = Path_GetData(fresh);
        ASSERT_EQ(p->GetCount(), f->GetCount());
        ASSERT_EQ(p->GetComputedCount(), f->GetComputedCount());
        EXPECT_EQ(p->GetKind(), PATH_KIND_STRAIGHT);
        EXPECT_FALSE(p->GetClosed());
        EXPECT_EQ(p->GetLength(), f->GetLength());
        for (int32_t i = 0; i < f->GetCount(); ++i) {
            EXPECT_EQ(p->GetPoint(i).x, f->GetPoint(i).x) << i;
            EXPECT_EQ(p->GetPoint(i).y, f->GetPoint(i).y) << i;
            EXPECT_EQ(p->GetPoint(i).speed, f->GetPoint(i).speed) << i;
        }
        // The computed points are compared byte for byte, which is stricter than comparing
        // numbers: it tells 0 from -0.
        for (int32_t i = 0; i < f->GetComputedCount(); ++i)
            EXPECT_EQ(std::memcmp(&p->GetComputed()[i], &f->GetComputed()[i], sizeof(PathCurvePoint)), 0) << i;
        // The first route is the longest: later ones fit in its arrays.
        if (computed) {
            EXPECT_EQ(p->GetComputed(), computed);
            EXPECT_EQ(&p->GetPoint(0), control);
        }
        // Taken again after each route, so every later round is compared with the one just before
        // it.
        computed = p->GetComputed();
        control = &p->GetPoint(0);
        ExpectOnlyFreeAndForbidden(id);
    }
    // The last route starts and ends in cell (4, 0), so only its two end points remain of the much
    // longer ones.
    EXPECT_EQ(p->GetCount(), 2);
}

// ---------------------------------------------------------------------------
// The grid built-ins

TEST_F(Planning, GridBuiltinsKeepTheirSlotsCellsAndRectangles) {
    const double a = Call("mp_grid_create", {Num(0), Num(0), Num(4), Num(3), Num(10), Num(10)});
    const double b = Call("mp_grid_create", {Num(0), Num(0), Num(2), Num(2), Num(10), Num(10)});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Destroying grid 0 frees its slot, and the next grid created takes that slot instead of a new
    // one at the end.
    Call("mp_grid_destroy", {Num(0)});
    EXPECT_EQ(Call("mp_grid_create", {Num(0), Num(0), Num(4), Num(3), Num(10), Num(10)}), 0);
    // After the reuse the table has two slots, both are live, and the highest id in use is 1.
    int32_t length, live, highest;
    MotionGrid_Count(&length, &live, &highest);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(live, 2);
    EXPECT_EQ(highest, 1);

    // Reads from grid 0 in all the checks below, which is the one made in the reused slot.
    auto cell = [&](int h, int v) { return Call("mp_grid_get_cell", {Num(0), Num(h), Num(v)}); };
    Call("mp_grid_add_cell", {Num(0), Num(3), Num(2)});
    Call("mp_grid_add_cell", {Num(0), Num(4), Num(0)});  // outside: nothing
    EXPECT_EQ(cell(3, 2), -1);
    EXPECT_EQ(cell(4, 0), -1);  // outside answers -1
    // An id without a grid answers -1 as well, so this result alone does not tell a blocked cell
    // from a missing one or a missing grid.
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(7), Num(0), Num(0)}), -1);
    EXPECT_EQ(cell(0, 0), 0);
    Call("mp_grid_clear_cell", {Num(0), Num(3), Num(2)});
    EXPECT_EQ(cell(3, 2), 0);
    // Less than one cell left of the origin still marks column 0; corners in
    // either order.
    Call("mp_grid_add_rectangle", {Num(0), Num(12), Num(5), Num(-9), Num(0)});
    // The rectangle runs from x = -9 to 12 and y = 0 to 5. With cells of 10 that is columns 0 and
    // 1 in row 0, and nothing in column 2 or row 1.
    EXPECT_EQ(cell(0, 0), -1);
    EXPECT_EQ(cell(1, 0), -1);
    EXPECT_EQ(cell(2, 0), 0);
    EXPECT_EQ(cell(0, 1), 0);
    Call("mp_grid_add_rectangle", {Num(0), Num(-50), Num(-50), Num(-20), Num(-20)});  // wholly outside
    // From 0 to 9 only cell (0, 0) is touched, so the mark at (1, 0) must survive.
    Call("mp_grid_clear_rectangle", {Num(0), Num(0), Num(0), Num(9), Num(9)});
    EXPECT_EQ(cell(0, 0), 0);
    EXPECT_EQ(cell(1, 0), -1);
    // Far larger than the grid on every side: the range is cut to the grid, and the last cell (3,
    // 2) is still included.
    Call("mp_grid_add_rectangle", {Num(0), Num(-1000), Num(-1000), Num(1000), Num(1000)});
    EXPECT_EQ(cell(3, 2), -1);
    Call("mp_grid_clear_all", {Num(0)});
    EXPECT_EQ(cell(3, 2), 0);
    // Ids naming nothing do nothing.
    for (const char* name : {"mp_grid_clear_all", "mp_grid_destroy", "mp_grid_draw"}) Call(name, {Num(-1)});
    Call("mp_grid_add_rectangle", {Num(9), Num(0), Num(0), Num(5), Num(5)});
}

TEST_F(Planning, GridSizesAreCheckedInSixtyFourBitsAndCellSizeZeroMeansColumnZero) {
    struct Case {
        int32_t columns, rows;
    } refused[] = {{-1, 4}, {4, -1}, {65536, 65536}, {1 << 14, 1 << 13}};
    // The product 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits and look like an empty
    // grid. The last pair gives 2^27 cells, a count that does fit in 32 bits and is refused all
    // the same.
    for (const Case& c : refused) {
        testbuiltins::Result result;
        const std::string error =
            Try("mp_grid_create", {Num(0), Num(0), Num(c.columns), Num(c.rows), Num(8), Num(8)}, &result);
        // A search allowed to match only at position 0 is a test for the beginning of the string;
        // what follows in the message is left open.
        EXPECT_EQ(error.rfind("mp_grid_create :: invalid grid size", 0), 0u) << error;
        int32_t length, live, highest;
        MotionGrid_Count(&length, &live, &highest);
        // A refused size must not use up a slot, which is why the first grid accepted below gets
        // id 0.
        EXPECT_EQ(length, 0) << c.columns << " x " << c.rows;
    }
    // An empty grid is a grid: nothing lies inside it.
    EXPECT_EQ(Call("mp_grid_create", {Num(0), Num(0), Num(0), Num(5), Num(8), Num(8)}), 0);
    Call("mp_grid_add_rectangle", {Num(0), Num(0), Num(0), Num(100), Num(100)});
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(0), Num(0), Num(0)}), -1);

    // Cell size 0: every position lies in column 0 and row 0.
    EXPECT_EQ(Call("mp_grid_create", {Num(0), Num(0), Num(3), Num(3), Num(0), Num(0)}), 1);
    // Dividing by the cell size would fail here. The rectangle from 500 to 900 marks just cell (0,
    // 0), and (1, 1) stays free.
    Call("mp_grid_add_rectangle", {Num(1), Num(500), Num(500), Num(900), Num(900)});
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(1), Num(0), Num(0)}), -1);
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(1), Num(1), Num(1)}), 0);
    const int32_t path = Path_Add();
    // The start and the goal both fall in the blocked cell (0, 0), so no route exists until the
    // grid is cleared.
    EXPECT_EQ(Call("mp_grid_path", {Num(1), Num(path), Num(40), Num(40), Num(90), Num(90), Num(0)}), 0);
    Call("mp_grid_clear_all", {Num(1)});
    EXPECT_EQ(Call("mp_grid_path", {Num(1), Num(path), Num(40), Num(40), Num(90), Num(90), Num(0)}), 1);
    EXPECT_EQ(Path_GetData(path)->GetCount(), 2);
    // A path id that names nothing answers 0 without an error, unlike the linear and potential
    // planners, which raise one.
    EXPECT_EQ(Call("mp_grid_path", {Num(1), Num(path + 1), Num(40), Num(40), Num(90), Num(90), Num(0)}), 0);
}

// ---------------------------------------------------------------------------
// Instances in grids

struct GridInstances : Planning {
    void SetUp() override {
        Planning::SetUp();
        Pack::Object box, precise, turned;
        box.name = "o_Box";
        box.sprite = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
        precise.name = "o_Corner";
        // 20 x 20 with only its top-left quarter set.
        colltest::Frame corner(20, std::string(20, '.'));
        for (int y = 0; y < 10; ++y) corner[static_cast<size_t>(y)] = std::string(10, '#') + std::string(10, '.');
        // The quarter that is set measures 10 x 10, one grid cell, while the sprite's box covers
        // four, so precise and plain marking give different results.
        precise.sprite = colltest::MaskSprite({corner});
        turned.name = "o_Turned";
        // The origin is the middle of the sprite, so turning the instance keeps its centre in
        // place.
        turned.sprite = colltest::MaskSprite({}, 10, 10, SPRITE_COLLISION_ROTATED_RECT, 20, 20);
        // The order here fixes the object numbers the tests use: 0 for o_Box, 1 for o_Corner, 2
        // for o_Turned.
        ASSERT_TRUE(LoadObjects({box, precise, turned}));
        ObjectLists();
        m_grid = MotionGrid_Create(0, 0, 6, 6, 10, 10);
    }
    // The marked cells; then every cell free again.
    std::string Marked() const {
        const std::string out = Cells(m_grid);
        const CMotionGrid* grid = MotionGrid_Get(m_grid);
        // Clears the cells behind a const method, so each expectation sees the marks of the latest
        // call alone.
        std::fill_n(grid->m_cells, grid->m_cellCount, 0);
        return out;
    }
    int32_t m_grid = -1;
};

TEST_F(GridInstances, BoxesMarkTheCellsTheyCoverAndPreciseShapesOnlyThoseTheyMeet) {
    // The box covers 10 to 20 both ways. Its far edge only touches the next cell, so (1, 1) is the
    // one cell marked.
    CInstance* aligned = m_room->CreateInstance(0, 10, 10);
    Call("mp_grid_add_instances", {Num(m_grid), Num(aligned->i_id), Num(0)});
    EXPECT_EQ(Marked(), "....../.#..../....../....../....../....../");
    // This box covers x 35 to 45 and y 45 to 55, crossing cell borders both ways: columns 3 and 4,
    // rows 4 and 5.
    CInstance* across = m_room->CreateInstance(0, 35, 45);
    Call("mp_grid_add_instances", {Num(m_grid), Num(0), Num(0)});
    EXPECT_EQ(Marked(), "....../.#..../....../....../...##./...##./");

    // The box covers 20 to 40 by 0 to 20, four cells. With the precise argument set, only (2, 0)
    // meets the quarter of the mask that is set.
    CInstance* corner = m_room->CreateInstance(1, 20, 0);
    Call("mp_grid_add_instances", {Num(m_grid), Num(1), Num(0)});
    EXPECT_EQ(Marked(), "..##../..##../....../....../....../....../");
    Call("mp_grid_add_instances", {Num(m_grid), Num(1), Num(1)});
    EXPECT_EQ(Marked(), "..#.../....../....../....../....../....../");

    // A turned rectangle sprite without a mask is tested exactly even
    // without precise: turned by 45 degrees it leaves its box's corners free.
    CInstance* turned = m_room->CreateInstance(2, 30, 30);
    turned->SetImageAngle(45.0f);
    Call("mp_grid_add_instances", {Num(m_grid), Num(2), Num(0)});
    const std::string marked = Marked();
    // The turned square reaches 14.1 from its centre (30, 30), so its bounds start near 15.9 and
    // include cell (1, 1). That cell's nearest corner (20, 20) is 10 + 10 = 20 away, measured
    // along the axes, and lies outside. Cell (3, 1) holds the point (30, 20), only 10 away, and is
    // marked.
    EXPECT_EQ(marked[2 * 7 + 2], '#');
    EXPECT_EQ(marked[1 * 7 + 1], '.');  // a corner of the turned box's bounds
    EXPECT_EQ(marked[1 * 7 + 3], '#');

    // Destroyed and deactivated instances are left out.
    Destroy(across);
    aligned->Deactivate();
    Call("mp_grid_add_instances", {Num(m_grid), Num(-3), Num(0)});
    // Cell (4, 5) belonged to the destroyed box and (1, 1) to the deactivated one. The turned
    // instance is still in the room but leaves (1, 1) free, so a mark there could only come from
    // the deactivated box.
    const std::string rest = Marked();
    EXPECT_EQ(rest[5 * 7 + 4], '.');
    EXPECT_EQ(rest[1 * 7 + 1], '.');
    aligned->Activate();
    m_room->ApplyActivationChanges();
    (void)corner;
}

TEST_F(GridInstances, HugeAndUndefinedBoxesStayDefined) {
    CInstance* huge = m_room->CreateInstance(0, 0, 0);
    // The 10 x 10 box grows to about 1e31, far beyond what int32_t holds. Converting such a float
    // to an integer is undefined in C++, so the range has to be limited before the conversion.
    huge->SetImageXScale(1e30f);
    huge->SetImageYScale(1e30f);
    Call("mp_grid_add_instances", {Num(m_grid), Num(huge->i_id), Num(0)});
    EXPECT_EQ(Marked(), "######/######/######/######/######/######/");
    // Normal size again but far outside the grid, so limiting the range must give no cells, not
    // the cells at the edge.
    huge->SetPosition(-1e30f, 1e30f);
    huge->SetImageXScale(1.0f);
    huge->SetImageYScale(1.0f);
    Call("mp_grid_add_instances", {Num(m_grid), Num(huge->i_id), Num(0)});
    EXPECT_EQ(Marked(), "....../....../....../....../....../....../");
    // A box the instance's own update refuses, set as it stands.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With the dirty flag cleared the box counts as up to date, so the values written next are
    // used instead of being computed anew.
    huge->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    huge->i_bbox = InstanceBBox{nan, 10.0f, nan, 20.0f};
    Call("mp_grid_add_instances", {Num(m_grid), Num(huge->i_id), Num(0)});
    EXPECT_EQ(Marked(), "....../....../....../....../....../....../");
    // Cell size 0: column and row 0.
    const int32_t flat = MotionGrid_Create(0, 0, 3, 3, 0, 0);
    huge->SetPosition(55.0f, 55.0f);
    Call("mp_grid_add_instances", {Num(flat), Num(huge->i_id), Num(0)});
    // At 55 the box would lie in column 5 of a grid with cells of 10; with size 0 it falls in
    // column 0 and row 0.
    EXPECT_EQ(*MotionGrid_Get(flat)->Cell(0, 0), -1);
    EXPECT_EQ(*MotionGrid_Get(flat)->Cell(1, 1), 0);
}

// ---------------------------------------------------------------------------
// ds grids

TEST_F(Planning, CellsGoToADsGridAndBackWithAndWithoutAFunction) {
    const int32_t id = MotionGrid_Create(0, 0, 3, 2, 10, 10);
    *MotionGrid_Get(id)->Cell(1, 0) = -1;
    *MotionGrid_Get(id)->Cell(2, 1) = -1;
    const int32_t ds = DS_GridNew(3, 2);
    Call("mp_grid_to_ds_grid", {Num(id), Num(ds)});
    CDS_Grid* grid = g_DSGrids.At(ds);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(grid->Cell(x, y)->val, *MotionGrid_Get(id)->Cell(x, y));
    // Back into an empty grid of that size: the same cells.
    const int32_t copy = MotionGrid_Create(0, 0, 3, 2, 10, 10);
    // The source comes first in both conversions, so the ds grid is the first argument here and
    // the second above. The blocked cells hold -1 in the ds grid, which is not zero and so blocks
    // again.
    Call("ds_grid_to_mp_grid", {Num(ds), Num(copy)});
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(MotionGrid_Get(copy)->m_cells[i], MotionGrid_Get(id)->m_cells[i]);
    // -0 is free; any other number blocks.
    RValue minusZero = Num(-0.0), seven = Num(7);
    // This cell held -1 and was blocked in the copy. It must turn free, which also shows that a
    // conversion rewrites cells instead of only adding marks.
    ds_grid_set_Direct(ds, 1, 0, &minusZero);
    ds_grid_set_Direct(ds, 0, 0, &seven);
    Call("ds_grid_to_mp_grid", {Num(ds), Num(copy)});
    EXPECT_EQ(*MotionGrid_Get(copy)->Cell(1, 0), 0);
    EXPECT_EQ(*MotionGrid_Get(copy)->Cell(0, 0), -1);
    // With a function: blocked where it answers true.
    ds_grid_set_Direct(ds, 2, 1, &seven);
    zk::Value wall = zk::MakeMethod(zkc_Script_is_wall);
    RValue function;
    RValue_SetUndefined(&function);
    // The target is made undefined first, because an assignment replaces a value that must already
    // be valid.
    RValue_Assign(&function, &wall);
    Call("ds_grid_to_mp_grid", {Num(ds), Num(copy), function});
    // The ds grid now holds 7 at (0, 0) and (2, 1), and is_wall answers true above 5. Without the
    // 7 set at (2, 1) its old -1 would have come out free here, since the function replaces the
    // test for zero.
    EXPECT_EQ(Cells(copy), "#../..#/");

    // Missing grids and other sizes.
    const int32_t wide = DS_GridNew(4, 2);
    // The ds grid is 4 x 2 and the motion grid 3 x 2. Messages are compared whole, down to the
    // trailing space, and the two built-ins word them differently.
    EXPECT_EQ(Try("mp_grid_to_ds_grid", {Num(id), Num(wide)}), "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
    EXPECT_EQ(Try("mp_grid_to_ds_grid", {Num(9), Num(ds)}), "Invalid source or destination grid");
    EXPECT_EQ(Try("mp_grid_to_ds_grid", {Num(id), Num(99)}), "Invalid source or destination grid");
    RValue undefined;
    RValue_SetUndefined(&undefined);
    // The argument number in the message counts from 1, so the ds grid is argument 2.
    EXPECT_EQ(Try("mp_grid_to_ds_grid", {Num(id), undefined}),
              "mp_grid_to_ds_grid argument 2 incorrect type (undefined) expecting a Number (QBGI32)");
    EXPECT_EQ(Try("ds_grid_to_mp_grid", {Num(wide), Num(id)}), "ds_grid_to_mp_grid :: Error, grid sizes do not match");
    EXPECT_EQ(Try("ds_grid_to_mp_grid", {Num(ds), Num(9)}), "ds_grid_to_mp_grid :: Invalid source or destination grid");
}

// ---------------------------------------------------------------------------
// The step and path planners

// o_Walker (0) a 4 x 4 box round its origin, o_Wall (1) a solid 10 x 10 box,
// o_Ghost (2) the same box not solid.
struct Planners : Planning {
    void SetUp() override {
        Planning::SetUp();
        Pack::Object walker, wall, ghost;
        walker.name = "o_Walker";
        // With the origin at (2, 2) the walker spans 2 to each side of its position: at x = 45 it
        // covers 43 to 47.
        walker.sprite = colltest::MaskSprite({}, 2, 2, SPRITE_COLLISION_BOX, 4, 4);
        wall.name = "o_Wall";
        wall.sprite = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
        wall.solid = true;
        ghost.name = "o_Ghost";
        ghost.sprite = wall.sprite;
        ASSERT_TRUE(LoadObjects({walker, wall, ghost}));
        ObjectLists();
        m_walker = m_room->CreateInstance(0, 0, 0);
        m_path = Path_Add();
    }
    // The planners move or measure the calling instance, so the walker goes along as self. Call
    // also fails the test on any error, and error cases therefore use Try.
    double Plan(const char* name, std::vector<RValue> args) { return Call(name, std::move(args), m_walker); }
    bool Meets(int32_t obj) { return Command_PlaceMeeting(m_walker, obj, m_walker->i_x, m_walker->i_y); }
    CInstance* m_walker = nullptr;
    int32_t m_path = -1;
};

// The wall covers x 50 to 60 and the ghost 20 to 30, both across the line y = 0.
TEST_F(Planners, LinearStepsStopAtWhatTheObstacleSetHolds) {
    m_room->CreateInstance(1, 50, -5);
    m_room->CreateInstance(2, 20, -5);
    // The answer tells whether the goal lay within the step, not whether the instance moved: in
    // "an object blocks" it is 1 although the walker stays at (0, 0). The first row covers 5 of a
    // distance of 50, giving (3, -4). In the last row 340 is 27 degrees from the old direction 7,
    // and the step of 5 gives 5 cos 20 and 5 sin 20, y running down.
    struct Case {
        const char* what;
        const char* name;
        std::vector<RValue> args;
        double answer;
        float x, y, direction;  // after the step from (0, 0)
    } cases[] = {
        {"a step along the line", "mp_linear_step", {Num(30), Num(-40), Num(5), Num(0)}, 0, 3, -4, 53.130104f},
        {"the goal within reach", "mp_linear_step", {Num(0), Num(5), Num(5), Num(0)}, 1, 0, 5, 270},
        {"place_free passes what is not solid", "mp_linear_step", {Num(20), Num(0), Num(20), Num(0)}, 1, 20, 0, 0},
        {"place_empty stops at anything", "mp_linear_step", {Num(20), Num(0), Num(20), Num(1)}, 1, 0, 0, 7},
        {"an object meets only its own", "mp_linear_step_object", {Num(20), Num(0), Num(20), Num(1)}, 1, 20, 0, 0},
        {"an object blocks", "mp_linear_step_object", {Num(20), Num(0), Num(20), Num(2)}, 1, 0, 0, 7},
        {"a potential step turns 30 degrees at most", "mp_potential_step", {Num(0), Num(100), Num(5), Num(1)}, 0,
         4.698463f, 1.7101018f, 340},
    };
    for (Case& c : cases) {
        m_walker->SetPosition(0, 0);
        // An arbitrary direction that no step here would produce, so finding 7 afterwards means
        // the instance was left as it was.
        m_walker->SetDirection(7);
        EXPECT_EQ(Plan(c.name, std::move(c.args)), c.answer) << c.what;
        EXPECT_FLOAT_EQ(m_walker->i_x, c.x) << c.what;
        EXPECT_FLOAT_EQ(m_walker->i_y, c.y) << c.what;
        EXPECT_NEAR(m_walker->i_direction, c.direction, 1e-3) << c.what;
    }
    // Walking into the wall: stuck at the last free step, answering 0.
    m_walker->SetPosition(30, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Plan("mp_linear_step", {Num(100), Num(0), Num(5), Num(0)}), 0);
    // From 30 the walker moves to 35, 40 and 45. At 50 it would cover 48 to 52 and meet the wall,
    // so the other seven calls leave it where it is. The ghost at 20 to 30 is not solid and does
    // not matter.
    EXPECT_EQ(m_walker->i_x, 45.0f);
    EXPECT_FALSE(Meets(1));
}

TEST_F(Planners, LinearPathsRecordTheStepsAndPutTheInstanceBack) {
    m_room->CreateInstance(1, 50, -5);
    m_walker->SetDirection(123);
    EXPECT_EQ(Plan("mp_linear_path", {Num(m_path), Num(27), Num(0), Num(5), Num(0)}), 1);
    const CPath* path = Path_GetData(m_path);
    // Steps of 5 towards 27 give the points 0, 5, 10, 15, 20 and 25, then the goal itself: seven
    // in all.
    ASSERT_EQ(path->GetCount(), 7);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(path->GetPoint(i).x, 5.0f * i);
    EXPECT_EQ(path->GetPoint(6).x, 27.0f);
    EXPECT_FALSE(path->GetClosed());
    // The planner walks the instance to find the path, so position and direction both have to be
    // restored, after a success as after a failure.
    EXPECT_EQ(m_walker->i_x, 0.0f);
    EXPECT_EQ(m_walker->i_direction, 123.0f);

    // Blocked on the way: 0, the instance put back.
    EXPECT_EQ(Plan("mp_linear_path", {Num(m_path), Num(100), Num(0), Num(5), Num(0)}), 0);
    EXPECT_EQ(m_walker->i_x, 0.0f);
    EXPECT_EQ(m_walker->i_direction, 123.0f);
    // A blocked goal within the last step still counts as reached.
    EXPECT_EQ(Plan("mp_linear_path_object", {Num(m_path), Num(52), Num(0), Num(60), Num(1)}), 1);
    // A step of 0 would never come nearer to the goal, so the call answers 0 instead of going on.
    EXPECT_EQ(Plan("mp_linear_path", {Num(m_path), Num(10), Num(0), Num(0), Num(0)}), 0);
    // No path has the id after m_path, and the planner reports that as an error, not as an answer
    // of 0.
    EXPECT_EQ(Try("mp_linear_path", {Num(m_path + 1), Num(10), Num(0), Num(5), Num(0)}, nullptr, m_walker),
              "Trying to assign to a non-existing path.");
    EXPECT_EQ(Try("mp_potential_path_object", {Num(-1), Num(10), Num(0), Num(5), Num(2), Num(1)}, nullptr, m_walker),
              "Trying to assign to a non-existing path.");
}

TEST_F(Planners, PotentialStepsTurnAtMostTheMaximumRotationAndFindTheirWayRound) {
    Plan("mp_potential_settings", {Num(0), Num(0), Num(0), Num(0)});
    // Zeros are raised to 1 for the three numeric settings, while the last one is a plain switch
    // and stays off.
    EXPECT_EQ(g_PotentialSettings.maxRotation, 1.0f);
    EXPECT_EQ(g_PotentialSettings.rotationStep, 1.0f);
    EXPECT_EQ(g_PotentialSettings.ahead, 1.0f);
    EXPECT_FALSE(g_PotentialSettings.onSpot);
    Plan("mp_potential_settings", {Num(30), Num(10), Num(3), Num(1)});

    // A wall across the way: each step turns by 30 degrees at most and
    // never enters the wall, and the goal is reached.
    for (int y = -20; y <= 10; y += 10) m_room->CreateInstance(1, 50, static_cast<float>(y));
    // The four walls join into a bar from y = -20 to 20 at x = 50, right across the straight line
    // to the goal.
    m_walker->SetDirection(0);
    int32_t steps = 0;
    double answer = 0;
    // An answer of 0 means the goal is not reached yet. The limit of 200 ends the loop if the
    // walker gets stuck, and the check of the answer below then fails.
    while (answer == 0 && steps < 200) {
        const float before = m_walker->i_direction;
        answer = Plan("mp_potential_step", {Num(100), Num(0), Num(4), Num(0)});
        float turn = std::fabs(m_walker->i_direction - before);
        // Directions wrap at 360: going from 350 to 10 gives a difference of 340, which is really
        // a turn of 20.
        if (turn > 180.0f) turn = 360.0f - turn;
        EXPECT_LE(turn, 30.001f) << "step " << steps;
        EXPECT_FALSE(Meets(1)) << "step " << steps;
        ++steps;
    }
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(m_walker->i_x, 100.0f);
    EXPECT_EQ(m_walker->i_y, 0.0f);
}

TEST_F(Planners, PotentialPathsFailOnTheirLengthLimitOrWhenTheyStopGrowing) {
    for (int y = -20; y <= 10; y += 10) m_room->CreateInstance(1, 50, static_cast<float>(y));
    m_walker->SetDirection(0);
    EXPECT_EQ(Plan("mp_potential_path", {Num(m_path), Num(100), Num(0), Num(4), Num(3), Num(0)}), 1);
    const CPath* path = Path_GetData(m_path);
    // A straight walk of 100 in steps of 4 would take 25 steps and so 26 points; more than that
    // shows that the path goes round the bar.
    EXPECT_GT(path->GetCount(), 26);
    EXPECT_EQ(path->GetPoint(path->GetCount() - 1).x, 100.0f);
    EXPECT_EQ(m_walker->i_x, 0.0f);
    EXPECT_EQ(m_walker->i_direction, 0.0f);
    // The detour is longer than the straight distance allows.
    EXPECT_EQ(Plan("mp_potential_path", {Num(m_path), Num(100), Num(0), Num(4), Num(1), Num(0)}), 0);
    // A factor below 1 does not even allow the straight distance, so this fails whatever stands in
    // the way.
    EXPECT_EQ(Plan("mp_potential_path", {Num(m_path), Num(100), Num(0), Num(4), Num(0.5), Num(0)}), 0);
    EXPECT_EQ(m_walker->i_x, 0.0f);

    // Walled in: turning on the spot never lengthens the path; the 101st
    // such step fails and the instance faces as before.
    m_walker->SetPosition(200, 200);
    m_walker->SetDirection(45);
    // Eight walls form a ring, each moved by -3, so the hole runs from 197 to 207 both ways. The
    // walker at 200 covers 198 to 202 and starts free.
    for (float x = 190; x <= 210; x += 10)
        for (float y = 190; y <= 210; y += 10)
            if (x != 200 || y != 200) m_room->CreateInstance(1, x - 3, y - 3);
    EXPECT_FALSE(Meets(1));
    EXPECT_EQ(Plan("mp_potential_path", {Num(m_path), Num(400), Num(200), Num(4), Num(100), Num(0)}), 0);
    // The start point plus 101 steps on the spot, the last of which ends the search. The recorded
    // points stay in the path although the call answers 0.
    EXPECT_EQ(path->GetCount(), 102);
    EXPECT_EQ(m_walker->i_x, 200.0f);
    EXPECT_EQ(m_walker->i_direction, 45.0f);
}

// ---------------------------------------------------------------------------
// A run: the route of a grid steers an instance round walls

TEST_F(Planners, AGridRouteSteersAnInstanceRoundTheWallsItWasMadeFrom) {
    // Walls (16 x 16 cells of 10 px): a bar across the middle with a gap at
    // the far right, and a post before the goal.
    for (int x = 0; x < 140; x += 10) m_room->CreateInstance(1, static_cast<float>(x), 80);
    // The post fills column 8 from row 10 down. Row 9, between it and the bar in row 8, stays open
    // and is the way to the goal.
    for (int y = 100; y < 160; y += 10) m_room->CreateInstance(1, 80, static_cast<float>(y));
    const double grid = Call("mp_grid_create", {Num(0), Num(0), Num(16), Num(16), Num(10), Num(10)});
    // The walls line up with the cells, so each marks exactly one. The bar blocks columns 0 to 13
    // of row 8 and leaves 14 and 15 as the gap.
    Call("mp_grid_add_instances", {Num(grid), Num(1), Num(0)});
    m_walker->SetPosition(15, 15);
    // The start is the centre of cell (1, 1) and the goal the centre of (3, 13), so the whole
    // route runs between centres, where the walker's 2 pixels to each side keep it off the walls.
    ASSERT_EQ(Plan("mp_grid_path", {Num(grid), Num(m_path), Num(15), Num(15), Num(35), Num(135), Num(1)}), 1);
    m_walker->StartPath(m_path, false, 0, 3.0f, 1.0f, 0.0f);
    int32_t frames = 0;
    float furthestRight = 0.0f;
    // A negative path index marks the end of the path. The limit on frames stops a run that never
    // gets there, and the check after the loop reports it.
    while (m_walker->pPath->i_pathindex >= 0 && frames < 1000) {
        Run_Update();
        ++frames;
        // Tested after each update, because a route that only ends in the right place could still
        // have cut through a wall.
        ASSERT_FALSE(Meets(1)) << "frame " << frames << " at " << m_walker->i_x << ", " << m_walker->i_y;
        furthestRight = std::max(furthestRight, m_walker->i_x);
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(m_walker->i_x, 35.0f);
    EXPECT_EQ(m_walker->i_y, 135.0f);
    // The bar ends at x = 140, and the centre of the first gap column is 145, so a walker that
    // came through the gap must have been beyond 140.
    EXPECT_GT(furthestRight, 140.0f);  // through the gap
}

}  // namespace
}  // namespace objtest
