// Grids: cell actions, regions, disks, grid regions, statistics, searches,
// sizes, sorting and the checking switch.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Base/Debug_Console.h"
#include "Support/Support_Data_StructuresGrid.h"

using namespace dstest;

namespace {

// Console lines caught during a test. They are global because the hook is a plain function that
// gets nothing but the text.
std::vector<std::string> g_Lines;
void Hook(const char* text) { g_Lines.emplace_back(text); }

// Fixture that catches console output, so tests can check which warnings appear and also that none
// do. It puts back the hook it found.
struct GridTest : DsTest {
    ConsoleOutputHookFn savedHook = nullptr;

    void SetUp() override {
        DsTest::SetUp();
        savedHook = ConsoleOutputHook;
        ConsoleOutputHook = Hook;
        Console_SetSystemLog([](const char*) {});
        g_Lines.clear();
    }
    void TearDown() override {
        // The checking switch is global. Turning it on here keeps a test that stops halfway with
        // checking off from changing the tests after it.
        DS_SetGridChecking(true);
        ConsoleOutputHook = savedHook;
        Console_SetSystemLog(nullptr);
        DsTest::TearDown();
    }
    // Looks a grid up by its slot. The default 0 is the first grid a test creates, so tests with
    // several grids pass an index.
    CDS_Grid* G(int32_t index = 0) { return g_DSGrids.At(index); }

    // A number as %g, a string quoted, anything else by its kind.
    static std::string Text(const RValue& v) {
        char buffer[64];
        if (KindOf(v) == KIND_NUMBER) {
            std::snprintf(buffer, sizeof buffer, "%g", v.val);
            return buffer;
        }
        // The quotes keep the string "4" apart from the number 4 in expected texts.
        if (KindOf(v) == KIND_STRING) return "\"" + std::string(v.pRefString->m_text) + "\"";
        return Show(v);
    }

    // The grid's cells as text, row by row ("0 1 2/3 4 5").
    std::string Cells(int32_t index = 0) {
        std::string text;
        CDS_Grid* grid = G(index);
        for (int32_t y = 0; y < grid->m_height; ++y) {
            if (y) text += "/";
            for (int32_t x = 0; x < grid->m_width; ++x) {
                if (x) text += " ";
                text += Text(*grid->Cell(x, y));
            }
        }
        return text;
    }
    // Fills a grid with x + 10 * y.
    void Number(const RValue& grid) {
        // The low 32 bits of the grid value are its slot index.
        CDS_Grid* g = G(grid.v32);
        // On a grid at most 10 wide each cell gets a different number, so a moved cell shows where
        // it came from: 12 is column 2, row 1.
        for (int32_t y = 0; y < g->m_height; ++y)
            for (int32_t x = 0; x < g->m_width; ++x) Call("ds_grid_set", {grid, N(x), N(y), N(x + 10 * y)});
    }
};

}  // namespace

TEST_F(GridTest, CellActionsFollowTheKindsOfCellAndValue) {
    struct Case {
        const char* what;
        RValue cell;
        RValue value;
        int32_t op;
        std::string expected;
    };
    // Adding joins only two strings. If just one side is a string, the value replaces the cell.
    // Multiplying leaves a string cell as it was, and a true counts as 1.
    std::vector<Case> cases = {
        {"strings concatenate", S("ab"), S("cd"), DS_CELL_ADD, "\"abcd\""},
        {"a string value replaces a number", N(2), S("x"), DS_CELL_ADD, "\"x\""},
        {"a number replaces a string", S("x"), N(4), DS_CELL_ADD, "4"},
        {"int32 adds as a real", N(2), I32(3), DS_CELL_ADD, "5"},
        {"multiply of a string changes nothing", S("x"), N(3), DS_CELL_MULTIPLY, "\"x\""},
        {"multiply of numbers", N(2), B(true), DS_CELL_MULTIPLY, "2"},
        {"unknown code does nothing", N(7), N(1), 9, "7"},
    };
    for (Case& c : cases) {
        // The action changes the cell in place, which is why the loop takes its cases by non-const
        // reference and frees the cell only after comparing it.
        DS_CellOp(c.op, &c.cell, &c.value);
        EXPECT_EQ(Text(c.cell), c.expected) << c.what;
        RValue_Free(&c.cell);
        RValue_Free(&c.value);
    }
    // The concatenation stops at 1023 bytes.
    std::string longText(1000, 'a');
    RValue cell = S(longText.c_str()), value = S(longText.c_str());
    DS_CellOp(DS_CELL_ADD, &cell, &value);
    // 1000 + 1000 bytes would make 2000, so the result is cut.
    EXPECT_EQ(std::strlen(cell.pRefString->m_text), 1023u);
    RValue_Free(&cell);
    RValue_Free(&value);
}

TEST_F(GridTest, NewAndResizedCellsAreZeroAndShrinkingReleasesStrings) {
    Result grid = Call("ds_grid_create", {N(2), N(2)});
    EXPECT_EQ(Cells(), "0 0/0 0");
    Call("ds_grid_set", {grid, N(1), N(1), S("held")});  // cut off: the leak check sees it released
    Call("ds_grid_set", {grid, N(0), N(0), S("kept")});
    // Going from 2 x 2 to 3 x 1 drops row 1 and adds column 2. The cell at (0, 0) survives and the
    // new cells read 0.
    Call("ds_grid_resize", {grid, N(3), N(1)});
    EXPECT_EQ(Cells(), "\"kept\" 0 0");
    Call("ds_grid_set", {grid, N(0), N(0), N(0)});
    Call("ds_grid_set", {grid, N(2), N(0), N(5)});
    // Growing the height must leave the 5 at (2, 0) in its place and fill only the new row with 0.
    Call("ds_grid_resize", {grid, N(3), N(2)});
    EXPECT_EQ(Cells(), "0 0 5/0 0 0");
    EXPECT_EQ(Num("ds_grid_get", {grid, N(0), N(1)}), 0);
    EXPECT_EQ(Num("ds_grid_width", {grid}), 3);
    EXPECT_EQ(Num("ds_grid_height", {grid}), 2);
}

TEST_F(GridTest, SizesAreCheckedInSixtyFourBitsBeforeAnythingIsAllocated) {
    EXPECT_EQ(ErrorOf("ds_grid_create", {N(-1), N(2)}), "ds_grid_create :: invalid ds_grid size (-1, 2)");
    // 65536 * 65536 is 2 to the power 32, which becomes 0 in 32 bits and would look like a
    // harmless size.
    EXPECT_EQ(ErrorOf("ds_grid_create", {N(65536), N(65536)}),
              "ds_grid_create :: invalid ds_grid size (65536, 65536)");
    // A refused create must not leave a grid behind in the pool.
    EXPECT_EQ(g_DSGrids.m_count, 0);
    Result grid = Call("ds_grid_create", {N(2), N(3)});
    EXPECT_EQ(ErrorOf("ds_grid_resize", {grid, N(-2), N(3)}), "ds_grid_resize :: invalid ds_grid size (-2, 3)");
    // 2 to the power 40 also becomes 0 in 32 bits. The refused resize leaves the old size of 2 x 3
    // in place, as checked next.
    EXPECT_EQ(ErrorOf("ds_grid_resize", {grid, N(1 << 20), N(1 << 20)}),
              "ds_grid_resize :: invalid ds_grid size (1048576, 1048576)");
    EXPECT_EQ(G()->m_width, 2);
    EXPECT_EQ(G()->m_height, 3);

    // Width 0 gives a grid without cells: regions do nothing, cells are out of bounds.
    Result empty = Call("ds_grid_create", {N(0), N(5)});
    Call("ds_grid_set_region", {empty, N(0), N(0), N(4), N(4), N(1)});
    Call("ds_grid_set_disk", {empty, N(0), N(0), N(3), N(1)});
    EXPECT_EQ(Call("ds_grid_get", {empty, N(0), N(0)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    // Exactly one line shows that the region and disk calls before the read were silent.
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0], "Grid 1, index out of bounds writing [0,0] - size is [0,5]\n");
}

TEST_F(GridTest, RegionsDisksAndGridRegionsCoverTheirClampedCells) {
    // Region arguments are two corners, both included; disk arguments are a centre and a radius.
    // With radius 1.5 at (0, 0) the cell (1, 1) is covered, since 1 + 1 = 2 is below 2.25, but (2,
    // 0) is not, since 4 is above it.
    struct Case {
        const char* what;
        const char* builtin;
        std::vector<double> args;  // after the grid; the value 1 is appended
        const char* expected;      // 5 x 4 grid of 0, set cells 1
    };
    const Case cases[] = {
        {"corners either way", "ds_grid_set_region", {3, 2, 1, 1}, "0 0 0 0 0/0 1 1 1 0/0 1 1 1 0/0 0 0 0 0"},
        {"partly outside", "ds_grid_set_region", {-2, 3, 1, 9}, "0 0 0 0 0/0 0 0 0 0/0 0 0 0 0/1 1 0 0 0"},
        {"wholly outside", "ds_grid_set_region", {7, 0, 9, 3}, "0 0 0 0 0/0 0 0 0 0/0 0 0 0 0/0 0 0 0 0"},
        {"disk of radius 1", "ds_grid_set_disk", {2, 2, 1}, "0 0 0 0 0/0 0 1 0 0/0 1 1 1 0/0 0 1 0 0"},
        {"disk of radius 0", "ds_grid_set_disk", {2, 2, 0}, "0 0 0 0 0/0 0 0 0 0/0 0 1 0 0/0 0 0 0 0"},
        {"negative radius", "ds_grid_set_disk", {2, 2, -0.5}, "0 0 0 0 0/0 0 0 0 0/0 0 0 0 0/0 0 0 0 0"},
        {"disk at the corner", "ds_grid_set_disk", {0, 0, 1.5}, "1 1 0 0 0/1 1 0 0 0/0 0 0 0 0/0 0 0 0 0"},
        {"add region", "ds_grid_add_region", {4, 3, 4, 3}, "0 0 0 0 0/0 0 0 0 0/0 0 0 0 0/0 0 0 0 1"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new grid of zeros and destroys it at the end, so no cell set by
        // one case shows up in the next.
        Result grid = Call("ds_grid_create", {N(5), N(4)});
        std::vector<RValue> args{Copy(grid.v)};
        for (double a : c.args) args.push_back(N(a));
        args.push_back(N(1));
        Run(c.builtin, args, nullptr);
        EXPECT_EQ(Cells(grid.v.v32), c.expected) << c.what;
        Call("ds_grid_destroy", {grid});
    }

    // A rectangle moved within one grid reads every source cell first.
    Result grid = Call("ds_grid_create", {N(4), N(2)});
    Number(grid);
    // The arguments after the two grids are the source corners and then the target position.
    // Copying left to right without reading first would spread the 0 and make row 0 "0 0 0 0".
    Call("ds_grid_set_grid_region", {grid, grid, N(0), N(0), N(2), N(1), N(1), N(0)});
    EXPECT_EQ(Cells(grid.v.v32), "0 0 1 2/10 10 11 12");
    Number(grid);
    // The opposite direction catches a right-to-left copy, which would give "3 3 3 3" in row 0.
    // Column 3 is not written and keeps its old value.
    Call("ds_grid_set_grid_region", {grid, grid, N(1), N(0), N(3), N(1), N(0), N(0)});
    EXPECT_EQ(Cells(grid.v.v32), "1 2 3 3/11 12 13 13");
    // Onto another grid: cells landing outside it are dropped, far positions too.
    Result small = Call("ds_grid_create", {N(2), N(2)});
    // Each source cell (x, y) lands on (x - 1, y + 1). Only the 2 at (1, 0) and the 3 at (2, 0)
    // fall inside the 2 x 2 target.
    Call("ds_grid_add_grid_region", {small, grid, N(0), N(0), N(3), N(1), N(-1), N(1)});
    EXPECT_EQ(Cells(small.v.v32), "0 0/2 3");
    // Adding a source column to this position would overflow 32 bits, and a wrapped position must
    // not reach a cell.
    Call("ds_grid_set_grid_region", {small, grid, N(0), N(0), N(3), N(1), N(2147483647), N(0)});
    // Multiplies the 3 at (1, 1) by the source's 1 at (0, 0), so the cells stay the same.
    Call("ds_grid_multiply_grid_region", {small, grid, N(0), N(0), N(0), N(0), N(1), N(1)});
    EXPECT_EQ(Cells(small.v.v32), "0 0/2 3");
}

TEST_F(GridTest, StatisticsAndSearchesVisitColumnsFirst) {
    Result grid = Call("ds_grid_create", {N(3), N(3)});
    Number(grid);  // 0 1 2 / 10 11 12 / 20 21 22
    Call("ds_grid_set", {grid, N(2), N(2), S("7")});
    // The sum converts the string "7" to a number and gives 84. The mean below skips strings and
    // divides the other 77 by 8.
    EXPECT_EQ(Num("ds_grid_get_sum", {grid, N(0), N(0), N(2), N(2)}), 0 + 1 + 2 + 10 + 11 + 12 + 20 + 21 + 7);
    EXPECT_EQ(Num("ds_grid_get_mean", {grid, N(0), N(0), N(2), N(2)}), (0 + 1 + 2 + 10 + 11 + 12 + 20 + 21) / 8.0);
    EXPECT_EQ(Num("ds_grid_get_disk_sum", {grid, N(1), N(1), N(1)}), 1 + 10 + 11 + 12 + 21);
    // The disk covers only the string cell, so there is no number to average and the result is 0.
    EXPECT_EQ(Num("ds_grid_get_disk_mean", {grid, N(2), N(2), N(0)}), 0);
    Call("ds_grid_set", {grid, N(2), N(2), S("word")});
    // A string that can't be read as a number makes the sum raise an error.
    EXPECT_NE(ErrorOf("ds_grid_get_sum", {grid, N(0), N(0), N(2), N(2)}), "");
    EXPECT_EQ(Num("ds_grid_get_max", {grid, N(0), N(0), N(1), N(2)}), 21);
    EXPECT_EQ(Num("ds_grid_get_min", {grid, N(1), N(1), N(2), N(1)}), 11);
    EXPECT_EQ(Num("ds_grid_get_disk_max", {grid, N(0), N(0), N(1)}), 10);
    // The searches so far stayed clear of the string at (2, 2), so none of them may warn.
    EXPECT_TRUE(g_Lines.empty());
    Call("ds_grid_get_max", {grid, N(0), N(0), N(2), N(2)});
    Call("ds_grid_get_disk_min", {grid, N(2), N(2), N(1)});
    ASSERT_EQ(g_Lines.size(), 2u);
    EXPECT_EQ(g_Lines[0], "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    EXPECT_EQ(g_Lines[1], "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
    // Nothing visited: the result stays as the caller set it.
    Result untouched;
    RValue args[] = {Copy(grid.v), N(5), N(5), N(9), N(9)};
    untouched.v = N(-7);
    // Calls the table row directly because the result has to hold a known value beforehand. The
    // region starts at 5 on a 3 x 3 grid, so no cell is visited and -7 must remain.
    CallBuiltinRow(RowOf("ds_grid_get_max"), untouched.v, nullptr, nullptr, 5, args);
    EXPECT_EQ(untouched.v.val, -7);
    for (RValue& a : args) RValue_Free(&a);

    Call("ds_grid_set", {grid, N(1), N(0), N(20)});  // 20 at (1,0) and (0,2)
    // Column 0 is searched to its end before column 1, so the match is (0, 2). A search by rows
    // would have found (1, 0) first.
    EXPECT_EQ(Num("ds_grid_value_x", {grid, N(0), N(0), N(2), N(2), N(20)}), 0);
    EXPECT_EQ(Num("ds_grid_value_y", {grid, N(0), N(0), N(2), N(2), N(20)}), 2);
    // Numbers match within a small tolerance, not only when exactly equal.
    EXPECT_EQ(Num("ds_grid_value_exists", {grid, N(0), N(0), N(2), N(2), N(20.000000001)}), 1);
    EXPECT_EQ(Num("ds_grid_value_x", {grid, N(0), N(0), N(2), N(2), N(99)}), -1);
    EXPECT_EQ(Num("ds_grid_value_disk_x", {grid, N(1), N(0), N(0.5), N(20)}), 1);
    // The string at (2, 2) is the square root of 2 away from (1, 1), outside radius 1, so nothing
    // is found.
    EXPECT_EQ(Num("ds_grid_value_disk_y", {grid, N(1), N(1), N(1), S("word")}), -1);
    EXPECT_EQ(Num("ds_grid_value_disk_exists", {grid, N(2), N(2), N(0), S("word")}), 1);
}

TEST_F(GridTest, SortReordersRowsAndIgnoresColumnsOutsideTheGrid) {
    Result grid = Call("ds_grid_create", {N(2), N(4)});
    double keys[] = {3, 1, 4, 2};
    for (int32_t y = 0; y < 4; ++y) {
        Call("ds_grid_set", {grid, N(0), N(y), N(keys[y])});
        // Column 1 records the row's starting position, which shows that whole rows move and not
        // just the keys.
        Call("ds_grid_set", {grid, N(1), N(y), S(std::to_string(y).c_str())});
    }
    std::string before = Cells();
    // The grid is 2 wide, so columns 2 and -1 don't exist and both sorts must leave the order
    // alone.
    Call("ds_grid_sort", {grid, N(2), B(true)});
    Call("ds_grid_sort", {grid, N(-1), B(true)});
    EXPECT_EQ(Cells(), before);
    Call("ds_grid_sort", {grid, N(0), B(true)});
    EXPECT_EQ(Cells(), "1 \"1\"/2 \"3\"/3 \"0\"/4 \"2\"");
    Call("ds_grid_sort", {grid, N(0), B(false)});
    EXPECT_EQ(Cells(), "4 \"2\"/3 \"0\"/2 \"3\"/1 \"1\"");

    // Shuffle keeps every value.
    Call("ds_grid_shuffle", {grid});
    std::multiset<std::string> cells;
    for (int32_t i = 0; i < 8; ++i) cells.insert(Text(G()->m_cells[i]));
    EXPECT_EQ(cells.count("4"), 1u);
    EXPECT_EQ(cells.size(), 8u);
}

TEST_F(GridTest, SingleCellsCopiesAndTheCheckingSwitch) {
    Result grid = Call("ds_grid_create", {N(2), N(2)});
    EXPECT_EQ(Num("ds_grid_set_pre", {grid, N(0), N(0), N(5)}), 5);
    // The pre form returns the new value and the post form the old one, so both give 5 while the
    // cell now holds 6. The next two calls make it (6 + 1) * 2 = 14.
    EXPECT_EQ(Num("ds_grid_set_post", {grid, N(0), N(0), N(6)}), 5);
    Call("ds_grid_add", {grid, N(0), N(0), N(1)});
    Call("ds_grid_multiply", {grid, N(0), N(0), N(2)});
    EXPECT_EQ(Num("ds_grid_get", {grid, N(0), N(0)}), 14);
    Call("ds_grid_set", {grid, N(2), N(0), N(1)});
    Call("ds_grid_add", {grid, N(-1), N(0), N(1)});
    ASSERT_EQ(g_Lines.size(), 2u);
    EXPECT_EQ(g_Lines[0], "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n");

    // Copy takes the size and the cells; onto itself every cell becomes 0.
    Result other = Call("ds_grid_create", {N(5), N(5)});
    // The target shrinks from 5 x 5 to the source's 2 x 2.
    Call("ds_grid_copy", {other, grid});
    EXPECT_EQ(Cells(1), "14 0/0 0");
    Call("ds_grid_copy", {other, other});
    EXPECT_EQ(Cells(1), "0 0/0 0");
    Call("ds_grid_clear", {other, S("c")});
    EXPECT_EQ(Cells(1), "\"c\" \"c\"/\"c\" \"c\"");

    // Direct entry points: a missing grid is an error while checking is on.
    RValue out = U();
    RValue value = N(3);
    ds_grid_set_Direct(0, 1, 1, &value);
    ds_grid_get_Direct(&out, 0, 1, 1);
    EXPECT_EQ(Text(out), "3");
    ds_grid_get_Direct(&out, 0, -1, 0);
    EXPECT_EQ(KindOf(out), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(g_Lines.back(), "Grid 0, index out of bounds reading [-1,0] - size is [2,2]\n");
    // Slot 7 holds no grid. That throws, while a bad cell in an existing grid only logs a line and
    // gives undefined.
    EXPECT_THROW(ds_grid_get_Direct(&out, 7, 0, 0), QBZKCException);

    // Release mode: out of range is silent, reads give undefined.
    g_Lines.clear();
    DS_SetGridChecking(false);
    Call("ds_grid_set", {grid, N(9), N(0), N(1)});
    EXPECT_EQ(Call("ds_grid_get", {grid, N(0), N(-3)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Num("ds_grid_get", {grid, N(1), N(1)}), 3);
    ds_grid_get_Direct(&out, 0, 5, 5);
    // With checking off, a write to a missing grid is ignored too, without an exception.
    ds_grid_set_Direct(7, 0, 0, &value);
    EXPECT_TRUE(g_Lines.empty());
    DS_SetGridChecking(true);
    // The same read that was silent a moment ago logs again, so the switch works in both
    // directions.
    Call("ds_grid_get", {grid, N(0), N(-3)});
    EXPECT_EQ(g_Lines.size(), 1u);
}

TEST_F(GridTest, ArraysInCellsKeepTheGridWrapper) {
    Result grid = Call("ds_grid_create", {N(2), N(1)});
    // The wrapper doesn't exist until an array is put into a cell.
    EXPECT_EQ(G()->m_wrapper, nullptr);
    Result map = Call("ds_map_create");
    Call("ds_map_add", {map, S("k"), N(1)});
    // The map is only a way to get an array value to store.
    Result array = Call("ds_map_keys_to_array", {map});
    Call("ds_grid_set", {grid, N(0), N(0), array});
    EXPECT_NE(G()->m_wrapper, nullptr);
    Result copy = Call("ds_grid_create", {N(1), N(1)});
    Call("ds_grid_copy", {copy, grid});
    // Copying an array into another grid has to give that grid its own wrapper as well, not just
    // the cell.
    EXPECT_NE(G(1)->m_wrapper, nullptr);
    EXPECT_EQ(KindOf(*G(1)->Cell(0, 0)), static_cast<uint32_t>(KIND_ARRAY));
}

TEST_F(GridTest, ToMotionGridRefusesWhileThereAreNoMotionGrids) {
    Result grid = Call("ds_grid_create", {N(2), N(2)});
    // The source grid exists, so the error is due to the target, motion grid 0.
    EXPECT_EQ(ErrorOf("ds_grid_to_mp_grid", {grid, N(0)}), "ds_grid_to_mp_grid :: Invalid source or destination grid");
}
