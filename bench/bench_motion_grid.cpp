// The grid planner on a 200 x 200 maze: mp_grid_path (search, route into a
// path, cells reset) beside a plain breadth-first search of a few lines over
// the same cells that also walks its route back, with its buffers kept
// between searches, and, for information, a plain A* with the Manhattan
// distance (the planner's order is breadth-first by definition).
// The maze is a perfect one (one route between any two cells), carved by a
// seeded depth-first walk; the route runs from one corner to the other.
#include "BenchMain.h"
#include "Base/Code_Value.h"
#include "Function/Function_GamePlanning.h"
#include "Motion/Motion_Grid.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kSize = 200;
constexpr int32_t kStart = 1, kGoal = 197;  // both coordinates of the two corner cells

// Cells column-major as the grid keeps them: 0 free, -1 wall.
std::vector<int32_t> MakeMaze() {
    std::vector<int32_t> cells(kSize * kSize, -1);
    auto at = [&](int32_t x, int32_t y) -> int32_t& { return cells[static_cast<size_t>(x * kSize + y)]; };
    std::mt19937 rng(2118);
    std::vector<std::pair<int32_t, int32_t>> stack{{1, 1}};
    at(1, 1) = 0;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        const int32_t dx[] = {2, -2, 0, 0}, dy[] = {0, 0, 2, -2};
        int32_t options[4], n = 0;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t nx = x + dx[k], ny = y + dy[k];
            if (nx > 0 && ny > 0 && nx < kSize - 1 && ny < kSize - 1 && at(nx, ny) == -1) options[n++] = k;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int32_t k = options[rng() % static_cast<uint32_t>(n)];
        at(x + dx[k] / 2, y + dy[k] / 2) = 0;
        at(x + dx[k], y + dy[k]) = 0;
        stack.push_back({x + dx[k], y + dy[k]});
    }
    return cells;
}

const std::vector<int32_t>& Maze() {
    static const std::vector<int32_t> maze = MakeMaze();
    return maze;
}

RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

void BM_MpGridPath(benchmark::State& state) {
    const int32_t grid = MotionGrid_Create(0, 0, kSize, kSize, 1, 1);
    std::copy(Maze().begin(), Maze().end(), MotionGrid_Get(grid)->m_cells);
    const int32_t path = Path_Add();
    RValue args[7] = {Number(grid), Number(path), Number(kStart), Number(kStart),
                      Number(kGoal), Number(kGoal), Number(0)};
    RValue result;
    RValue_SetUndefined(&result);
    F_MpGridPath(result, nullptr, nullptr, 7, args);  // the first search makes the queue
    const int32_t capacity = MotionGrid_QueueCapacity();
    for (auto _ : state) {
        F_MpGridPath(result, nullptr, nullptr, 7, args);
        benchmark::DoNotOptimize(result);
    }
    state.counters["found"] = result.val;
    state.counters["route_points"] = Path_GetData(path)->GetCount();
    state.counters["queue_grew"] = MotionGrid_QueueCapacity() != capacity;
    MotionGrid_FreeAll();
    Path_Free();
}
BENCHMARK(BM_MpGridPath)->Unit(benchmark::kMicrosecond);

// The plain search: distances in an array of its own, a vector as the queue,
// the route walked back into a vector of points.
void BM_PlainBfs(benchmark::State& state) {
    const std::vector<int32_t>& maze = Maze();
    std::vector<int32_t> distance(maze.size()), queue(maze.size());
    std::vector<std::pair<float, float>> route;
    const int32_t start = kStart * kSize + kStart, goal = kGoal * kSize + kGoal;
    for (auto _ : state) {
        std::copy(maze.begin(), maze.end(), distance.begin());
        int32_t head = 0, tail = 0;
        queue[tail++] = start;
        distance[static_cast<size_t>(start)] = 1;
        while (head < tail && queue[static_cast<size_t>(head)] != goal) {
            const int32_t q = queue[static_cast<size_t>(head++)];
            for (int32_t n : {q - kSize, q + kSize, q - 1, q + 1})
                if (n >= 0 && n < kSize * kSize && distance[static_cast<size_t>(n)] == 0) {
                    distance[static_cast<size_t>(n)] = distance[static_cast<size_t>(q)] + 1;
                    queue[static_cast<size_t>(tail++)] = n;
                }
        }
        route.clear();
        for (int32_t c = goal; c != start;) {
            route.push_back({c / kSize + 0.5f, c % kSize + 0.5f});
            for (int32_t n : {c - kSize, c + kSize, c - 1, c + 1})
                if (n >= 0 && n < kSize * kSize && distance[static_cast<size_t>(n)] == distance[static_cast<size_t>(c)] - 1) {
                    c = n;
                    break;
                }
        }
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["route_points"] = static_cast<double>(route.size() + 1);
}
BENCHMARK(BM_PlainBfs)->Unit(benchmark::kMicrosecond);

// For information: A* with the Manhattan distance over the same cells, its
// cost array and heap kept between searches.
void BM_PlainAStar(benchmark::State& state) {
    const std::vector<int32_t>& maze = Maze();
    std::vector<int32_t> cost(maze.size());
    const int32_t start = kStart * kSize + kStart, goal = kGoal * kSize + kGoal;
    auto h = [&](int32_t c) { return std::abs(c / kSize - kGoal) + std::abs(c % kSize - kGoal); };
    using Entry = std::pair<int32_t, int32_t>;  // estimate, cell
    std::vector<Entry> open;
    const auto later = std::greater<Entry>();
    for (auto _ : state) {
        std::fill(cost.begin(), cost.end(), INT32_MAX);
        open.clear();
        cost[static_cast<size_t>(start)] = 0;
        open.push_back({h(start), start});
        while (!open.empty()) {
            std::pop_heap(open.begin(), open.end(), later);
            const auto [f, q] = open.back();
            open.pop_back();
            if (q == goal) break;
            if (f - h(q) > cost[static_cast<size_t>(q)]) continue;
            for (int32_t n : {q - kSize, q + kSize, q - 1, q + 1})
                if (n >= 0 && n < kSize * kSize && maze[static_cast<size_t>(n)] == 0 &&
                    cost[static_cast<size_t>(q)] + 1 < cost[static_cast<size_t>(n)]) {
                    cost[static_cast<size_t>(n)] = cost[static_cast<size_t>(q)] + 1;
                    open.push_back({cost[static_cast<size_t>(n)] + h(n), n});
                    std::push_heap(open.begin(), open.end(), later);
                }
        }
        benchmark::DoNotOptimize(cost.data());
    }
    state.counters["route_points"] = cost[static_cast<size_t>(goal)] + 1;
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN();
