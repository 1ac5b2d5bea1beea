// Time lines: moment order, replacing, clearing and deleting moments, the
// accessors' bounds, the table's deletion shift, and the TMLN chunk whole
// and damaged.
#include "TimeLine/TimeLine_Layout.h"
#include "TimeLine/TimeLine_Main.h"

#include "MemoryManager.h"
#include "Object/Object_Event.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using formtest::ChunkBody;
using formtest::ExactImage;
using formtest::ReadU32;
using formtest::WriteU32;

// Writes each moment as "step:event" so that a whole time line compares as one string. An event
// value of 0 prints "-", an odd value is a script index shifted up by one with the low bit set
// (script 7 is 15, script 0 is 1), and any other value is a pointer to an event object, printed
// "E".
std::string Steps(const CTimeline& t) {
    std::string s;
    for (int32_t i = 0; i < t.GetMomentCount(); ++i) {
        const uintptr_t e = t.GetEvent(i);
        s += std::to_string(t.GetMomentTime(i)) + ":" + (e == 0 ? "-" : (e & 1) ? std::to_string(e >> 1) : "E") + " ";
    }
    return s;
}

TEST(Timeline, MomentsKeepStepOrderAndAStepHoldsOneMoment) {
    CTimeline t;
    EXPECT_EQ(t.GetMomentCount(), 0);
    // The index here is -1, which the accessor answers with 0 instead of reading before the table.
    EXPECT_EQ(t.GetMomentTime(t.GetMomentCount() - 1), 0);
    // With no moments both searches miss: the forward one answers the count, here 0, and the
    // backward one answers -1.
    EXPECT_EQ(t.FindFirstAtOrAfter(3), 0);
    EXPECT_EQ(t.FindLastAtOrBefore(3), -1);
    t.AddMoment(30, 3);
    t.AddMoment(10, 1);
    t.AddMoment(20, 2);
    t.AddMoment(20, 9);  // a step that has a moment: nothing
    EXPECT_EQ(Steps(t), "10:1 20:2 30:3 ");
    t.SetMomentScript(20, 7);
    EXPECT_EQ(Steps(t), "10:1 20:7 30:3 ");
    t.AddMoment(5, 0);
    t.AddMoment(40, 4);
    EXPECT_EQ(Steps(t), "5:0 10:1 20:7 30:3 40:4 ");
    // The result is a position in the table, not a step: 30 is the fourth moment, so 3.
    EXPECT_EQ(t.FindMoment(30), 3);
    EXPECT_EQ(t.FindMoment(31), -1);
    EXPECT_EQ(t.GetEvent(-1), 0u);
    EXPECT_EQ(t.GetEvent(5), 0u);
    EXPECT_EQ(t.GetMomentTime(5), 0);

    // Deleting keeps the count: the last moment runs nothing at the old last step.
    t.DeleteMoment(11);
    // There is no moment at step 11. The count alone could not show a wrong deletion, since it
    // stays 5 either way; the full listing below does.
    EXPECT_EQ(t.GetMomentCount(), 5);
    t.DeleteMoment(10);
    EXPECT_EQ(Steps(t), "5:0 20:7 30:3 40:4 40:- ");
    t.Clear();
    EXPECT_EQ(t.GetMomentCount(), 0);
    // Clearing twice in a row must be harmless, and the time line must still take new moments
    // afterwards.
    t.Clear();
    t.AddMoment(1, 1);
    EXPECT_EQ(Steps(t), "1:1 ");
}

TEST(Timeline, SearchesFindTheFirstAndLastMomentsAroundAPosition) {
    CTimeline t;
    t.AddMoment(10, 0);
    t.AddMoment(20, 0);
    // Both answers are table positions. Position 15 lies between steps 10 and 20, so the first at
    // or after is 1 and the last at or before is 0. Past the end, 25 gives first 2, the count;
    // before the start, 5 gives last -1. An exact hit gives the same position twice.
    struct Case {
        double position;
        int32_t first, last;
    } cases[] = {{15, 1, 0}, {25, 2, 1}, {10, 0, 0}, {5, 0, -1}, {20, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.FindFirstAtOrAfter(c.position), c.first) << c.position;
        EXPECT_EQ(t.FindLastAtOrBefore(c.position), c.last) << c.position;
    }
}

// The time-line table, the form image and the load error outlive a single test, so they are reset
// around each one. TearDown runs before m_image is destroyed, so the image is forgotten while its
// bytes still exist.
struct TimelineTable : ::testing::Test {
    void SetUp() override { TimeLine_ResetAll(); }
    void TearDown() override {
        TimeLine_ResetAll();
        Form_ForgetImage();
        GameFile_ClearError();
    }
    bool Load(const std::vector<uint8_t>& bytes) {
        return formtest::LoadOneChunk(bytes, FormLayout::Tag::TMLN, &TimeLine_Load, &m_image);
    }
    // A std::string must not be built from a null pointer, so no error reads as an empty string.
    std::string Error() const { return GameFile_GetError() ? GameFile_GetError() : ""; }
    // One time line with moments at 0, 30 and 60, followed by an absent entry that still takes up
    // index 1.
    static Pack::Game Fixture() {
        Pack::Game game;
        Pack::Timeline a;
        a.name = "tl_a";
        a.moments = {{0, -1, true}, {30, -1, false}, {60, -1, true}};
        Pack::Timeline gap;
        gap.present = false;
        game.timelines = {a, gap};
        return game;
    }
    std::unique_ptr<ExactImage> m_image;
};

TEST_F(TimelineTable, AddingNamesByIndexAndDeletingShiftsLaterOnesDown) {
    EXPECT_EQ(Timeline_Add(), 0);
    EXPECT_EQ(Timeline_Add(), 1);
    EXPECT_EQ(Timeline_Add(), 2);
    Timeline_GetData(2)->AddMoment(7, 0);
    // The default name carries the index given at creation and is not rewritten when the entry
    // moves down to 1.
    EXPECT_STREQ(Timeline_GetName(2), "__newtimeline2");
    EXPECT_EQ(Timeline_Delete(1), 1);
    // The first deletion moved entry 2 down to 1, so slot 2 is empty and there is nothing left to
    // delete.
    EXPECT_EQ(Timeline_Delete(2), 0);
    EXPECT_STREQ(Timeline_GetName(1), "__newtimeline2");
    EXPECT_EQ(Timeline_GetData(1)->GetMomentTime(0), 7);
    EXPECT_FALSE(Timeline_Exists(2));
    // The table keeps its length of 3 after a deletion, with the last slot empty. That is why the
    // next time line gets index 3 and not 2.
    EXPECT_EQ(Timeline_Count(), 3);
    EXPECT_EQ(Timeline_CountExisting(), 2);
    EXPECT_EQ(Timeline_Find("__newtimeline2"), 1);
    EXPECT_EQ(Timeline_Add(), 3);
}

TEST_F(TimelineTable, TheChunkGivesMomentsInFileOrder) {
    ASSERT_TRUE(Load(formtest::Write(Fixture()))) << Error();
    EXPECT_EQ(Timeline_Count(), 2);
    EXPECT_FALSE(Timeline_Exists(1));
    EXPECT_EQ(Timeline_Find("tl_a"), 0);
    const CTimeline* t = Timeline_GetData(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetMomentCount(), 3);
    EXPECT_EQ(t->GetMomentTime(2), 60);
    EXPECT_NE(t->GetEvent(1), 0u);  // an event object without code
    EXPECT_TRUE(TimeLine_Prepare());
}

TEST_F(TimelineTable, ADamagedChunkFailsTheLoadWithAMessage) {
    const std::vector<uint8_t> good = formtest::Write(Fixture());
    const uint32_t body = ChunkBody(good, FormLayout::Tag::TMLN);
    // The chunk body starts with the count, then the record offsets. These are measured from the
    // start of the file, so the record's fields can be patched directly in the file's bytes.
    const uint32_t record = ReadU32(good, body + 4);
    namespace TR = FormLayout::TimelineRecord;
    // Each row overwrites one 32-bit word and names a part of the message expected. 0xFFFFFFFE is
    // read as a signed count, hence "-2", while 0x08000000 stays positive and must fail on size
    // instead.
    struct Damage {
        const char* what;
        uint32_t at, value;
        const char* message;
    } cases[] = {
        {"a count past the chunk", body, 500, "TMLN chunk lists 500"},
        {"a record past the file", body + 4, 0x7FFFFFF0, "time line record"},
        {"a moment count past the file", record + TR::MomentCount, 0x08000000, "time line moments"},
        {"a negative moment count", record + TR::MomentCount, 0xFFFFFFFE, "has -2 moments"},
        {"an action list past the file", record + TR::Moments + TR::MomentActions, 0x7FFFFFF0, "action list"},
        {"a name outside the file", record + TR::Name, 0x7FFFFFF0, "time line name"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Starting from the good bytes each time keeps a row to its single damaged word.
        std::vector<uint8_t> bad = good;
        WriteU32(bad, d.at, d.value);
        EXPECT_FALSE(Load(bad));
        EXPECT_NE(Error().find(d.message), std::string::npos) << Error();
        Form_ForgetImage();
    }
}

TEST_F(TimelineTable, AnEventReleasedWhileItRunsIsFreedWhenItReturns) {
    ASSERT_TRUE(Load(formtest::Write(Fixture()))) << Error();
    CTimeline* t = Timeline_GetData(0);
    // Fetched before Clear, because afterwards the time line no longer leads to it. The cast holds
    // only for event objects, not for the odd values that stand for scripts.
    auto* event = reinterpret_cast<CEvent*>(t->GetEvent(0));
    // Begin and End must pair up. Two runs are open when Clear releases the event, so it has to
    // survive both Clear and the first End.
    Timeline_MomentBegin(event);
    Timeline_MomentBegin(event);  // the same moment running inside itself
    t->Clear();
    EXPECT_TRUE(MemoryManager::IsAllocated(event));
    Timeline_MomentEnd(event);
    EXPECT_TRUE(MemoryManager::IsAllocated(event));
    Timeline_MomentEnd(event);  // the outermost run frees it (the leak check sees it go)
}

}  // namespace
