// The path table: growth, names, empty slots, assignment, and the PATH chunk
// as the packing tool writes it, whole and damaged.
#include "Path/Path_Class.h"
#include "Path/Path_Layout.h"
#include "Path/Path_Main.h"

#include "Code/VM_ExecException.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

namespace {

using formtest::ChunkBody;
using formtest::ExactImage;
using formtest::ReadU32;
using formtest::WriteU32;
using FormLayout::Tag::PATH;

// The path table is global, so it is reset both before and after each test. That lets the tests
// expect indices from 0 whatever ran earlier in the same process.
struct PathTable : ::testing::Test {
    void SetUp() override { Path_Init(); }
    void TearDown() override {
        Path_Init();
        // Runs while m_image still exists: the fixture's members are destroyed after TearDown, so
        // the image is forgotten before its bytes are freed.
        Form_ForgetImage();
        GameFile_ClearError();
    }

    // Reads the PATH chunk of a written file after its header pass.
    bool Load(const std::vector<uint8_t>& bytes) { return formtest::LoadOneChunk(bytes, PATH, &Path_Load, &m_image); }
    // The error pointer may be null, and a std::string must not be built from null; an empty text
    // stands for no error.
    std::string Error() const { return GameFile_GetError() ? GameFile_GetError() : ""; }

    // Three slots with the middle one marked absent, so the loaded indices are 0, empty, 2. The
    // square sets every option away from plain straight lines, and its second point has speed 50
    // so that a mixed-up point order would show.
    static Pack::Game TwoPaths() {
        Pack::Game game;
        Pack::Path square;
        square.name = "pth_square";
        square.kind = 1;
        square.closed = true;
        square.precision = 3;
        square.points = {{0, 0, 100}, {64, 0, 50}, {64, 64, 100}, {0, 64, 100}};
        Pack::Path gap;
        gap.present = false;
        Pack::Path line;
        line.name = "pth_line";
        line.points = {{10, 20, 100}, {40, 60, 100}};
        game.paths = {square, gap, line};
        return game;
    }

    std::unique_ptr<ExactImage> m_image;
};

TEST_F(PathTable, AddGrowsTheTableAndNamesNewPathsByIndex) {
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_EQ(Path_Add(), 1);
    EXPECT_STREQ(Path_GetName(1), "__newpath1");
    EXPECT_TRUE(Path_GetData(0)->GetClosed());
    for (int i = 2; i < 30; ++i) EXPECT_EQ(Path_Add(), i);
    // A first delete answers 1 and a repeat 0, so the slot stays in the table but counts as empty
    // from then on.
    EXPECT_EQ(Path_Delete(4), 1);
    EXPECT_EQ(Path_Delete(4), 0);
    EXPECT_FALSE(Path_Exists(4));
    EXPECT_STREQ(Path_GetName(4), "<undefined>");
    EXPECT_EQ(Path_Add(), 30);  // the freed index is not given out again
    // Indices 0 to 30 make 31 slots, while the emptied slot 4 leaves 30 that exist.
    EXPECT_EQ(Path_Count(), 31);
    EXPECT_EQ(Path_CountExisting(), 30);
    EXPECT_EQ(Path_Find("__newpath4"), -1);  // an empty slot's old name matches nothing
    EXPECT_EQ(Path_Find("__newpath30"), 30);
    std::vector<int32_t> ids;
    Path_GetIds(&ids);
    EXPECT_EQ(ids.size(), 30u);
    // The id list skips the hole: entries 0 to 3 equal their index, and entry 4 is already path 5.
    EXPECT_EQ(ids[4], 5);
}

TEST_F(PathTable, DuplicateAndAssignCopyPointsAndSettings) {
    const int32_t a = Path_Add();
    Path_GetData(a)->SetKind(1);
    Path_GetData(a)->AddPoint(1, 2, 3);
    const int32_t copy = Path_Duplicate(a);
    EXPECT_EQ(copy, 1);
    // The copy takes its points and settings from the source, but its name from its own index.
    EXPECT_STREQ(Path_GetName(copy), "__newpath1");
    EXPECT_EQ(Path_GetData(copy)->GetKind(), 1u);
    EXPECT_EQ(Path_GetData(copy)->GetPoint(0).speed, 3);
    EXPECT_EQ(Path_Duplicate(7), -1);
    Path_Delete(copy);
    EXPECT_EQ(Path_Assign(copy, a), 1);  // into the empty slot: a path without a name
    EXPECT_STREQ(Path_GetName(copy), "");
    // Assigning fills a slot the table already has, even an empty one, but does not grow the
    // table: index 5 is past the two slots here and answers 0.
    EXPECT_EQ(Path_Assign(5, a), 0);
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Path_Assign(a, a); }), "ERROR: Can not assign a path to itself!");
}

TEST_F(PathTable, TheChunkGivesPathsNamesAndEmptySlots) {
    ASSERT_TRUE(Load(formtest::Write(TwoPaths()))) << Error();
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_EQ(Path_Find("pth_line"), 2);
    const CPath* square = Path_GetData(0);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetKind(), 1u);
    EXPECT_EQ(square->GetPrecision(), 3);
    EXPECT_EQ(square->GetPoint(1).speed, 50);
    EXPECT_TRUE(square->GetClosed());
    // From (10, 20) to (40, 60) is 30 across and 40 down, so the straight line is 50 long.
    EXPECT_FLOAT_EQ(Path_GetData(2)->GetLength(), 50);
    // New paths go after the slots the chunk listed; the gap at 1 is not filled.
    EXPECT_EQ(Path_Add(), 3);
}

TEST_F(PathTable, ADamagedChunkFailsTheLoadWithAMessage) {
    const std::vector<uint8_t> good = formtest::Write(TwoPaths());
    const uint32_t body = ChunkBody(good, PATH);
    // The chunk body starts with the path count, followed by the record offsets. This reads the
    // first one, the square's, which is counted from the start of the file and so can be added to
    // the field offsets below.
    const uint32_t record = ReadU32(good, body + 4);
    namespace PR = FormLayout::PathRecord;
    struct Damage {
        const char* what;
        uint32_t at, value;
        const char* message;
    };
    // Each case overwrites one 32-bit word of an otherwise good file. The point count is signed,
    // so 0xFFFFFFFF must be reported as -1 and not as a huge number.
    const Damage cases[] = {
        {"a count past the chunk", body, 1000, "PATH chunk lists 1000 paths"},
        {"a record past the file", body + 4, 0x7FFFFFF0, "path record"},
        {"a point count past the file", record + PR::PointCount, 0x10000000, "path points"},
        {"a negative point count", record + PR::PointCount, 0xFFFFFFFF, "has -1 points"},
        {"a precision beyond the limit", record + PR::Precision, 40, "precision 40"},
        {"a name outside the file", record + PR::Name, 0x7FFFFFF0, "path name"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // A fresh copy per case, so one damage cannot hide behind the message of an earlier one.
        std::vector<uint8_t> bad = good;
        WriteU32(bad, d.at, d.value);
        EXPECT_FALSE(Load(bad));
        EXPECT_NE(Error().find(d.message), std::string::npos) << Error();
        Form_ForgetImage();
    }
}

}  // namespace
