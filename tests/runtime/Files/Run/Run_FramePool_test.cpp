#include "Instance/Instance_ObjectPool.h"
#include "Base/Run_Frame.h"
#include "Timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Every read of the clock moves it on by the cost of one slice of deletions,
// so a frame's deletions depend on counts alone.
constexpr int64_t kSliceCost = 100;
int64_t g_now = 0;
int64_t SliceClock() { return g_now += kSliceCost; }

std::vector<int32_t> g_deaths;  // deletions per object

// A pooled object that counts its deletion.
class Counted : public CObjectBase {
public:
    Counted(int32_t id, int32_t type) : CObjectBase(0, KIND_UNDEFINED), m_id(id) { m_objectKind = type; }
    ~Counted() override { ++g_deaths[m_id]; }
    int32_t m_id;
};

struct PooledDeletes : ::testing::Test {
    void SetUp() override {
        CObjectBase::DrainFreeLists();
        g_now = 0;
        Timing_SetClock(&SliceClock);
    }
    void TearDown() override {
        Timing_SetClock(nullptr);
        CObjectBase::DrainFreeLists();
        g_deaths.clear();
    }

    // Pools `count` objects of the type; the last pooled is the list's head.
    void Pool(int32_t type, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            g_deaths.push_back(0);
            ObjectBase_PushFreeList(new Counted(static_cast<int32_t>(g_deaths.size()) - 1, type));
        }
    }

    // Objects left pooled, checking each list's links: no back link at the
    // head, and each back link naming the object before.
    static int32_t CountPooled() {
        int32_t count = 0;
        for (CObjectBase* head : g_ObjectFreeLists) {
            if (head) {
                EXPECT_EQ(head->m_pPrev, nullptr);
            }
            for (CObjectBase* o = head; o; o = o->m_pNext) {
                if (o->m_pNext) {
                    EXPECT_EQ(o->m_pNext->m_pPrev, o);
                }
                ++count;
            }
        }
        return count;
    }
};

TEST_F(PooledDeletes, ABudgetEndsTheFrameAfterTheSliceDuringWhichItRanOut) {
    struct Case {
        int64_t budget;
        int32_t deleted;
    } cases[] = {
        {1, 8},                        // a slice always runs
        {kSliceCost - 1, 8},
        {kSliceCost, 16},              // spent exactly: one more slice
        {kSliceCost * 3 + 1, 32},
        {kSliceCost * 100, 99},        // everything left, stopping mid-slice
    };
    Pool(OBJECT_KIND_STRUCT, 8 + 8 + 16 + 32 + 99);
    int32_t pooled = CountPooled();
    for (const Case& c : cases) {
        EXPECT_EQ(Run_DeletePooledObjects(c.budget), c.deleted) << c.budget;
        pooled -= c.deleted;
        EXPECT_EQ(CountPooled(), pooled) << c.budget;
    }
    EXPECT_EQ(Run_DeletePooledObjects(kSliceCost), 0);
}

TEST_F(PooledDeletes, PoolsPastOneFramesBudgetAreFreedOverLaterFramesListByListEachOnce) {
    // Lists of sizes that are no multiple of a slice, among empty ones.
    const int32_t sizes[][2] = {
        {OBJECT_KIND_STRUCT, 37}, {OBJECT_KIND_ACCESSOR, 5}, {OBJECT_KIND_PROPERTY, 61}, {OBJECT_KIND_PROTOTYPE, 19}};
    for (const auto& [type, count] : sizes) Pool(type, count);
    const int32_t total = static_cast<int32_t>(g_deaths.size());

    constexpr int64_t kBudget = kSliceCost * 2;  // three slices a frame
    int32_t frames = 0;
    int32_t freed = 0;
    while (CountPooled() > 0) {
        ASSERT_LT(frames, total) << "pooled objects are never freed";
        const int32_t deleted = Run_DeletePooledObjects(kBudget);
        EXPECT_GT(deleted, 0);
        EXPECT_LE(deleted, 3 * 8);  // never more than one slice past the budget
        freed += deleted;
        ++frames;
        // Lists are emptied in order: a list holds objects only while every
        // later non-empty list is still whole.
        bool whole = true;
        for (const auto& [type, count] : sizes) {
            int32_t left = 0;
            for (CObjectBase* o = g_ObjectFreeLists[type]; o; o = o->m_pNext) ++left;
            if (!whole) {
                EXPECT_EQ(left, count) << "type " << type << " after frame " << frames;
            }
            if (left > 0) whole = false;
        }
    }
    EXPECT_EQ(freed, total);
    EXPECT_EQ(frames, (total + 23) / 24);
    for (size_t i = 0; i < g_deaths.size(); ++i) EXPECT_EQ(g_deaths[i], 1) << "object " << i;
}

}  // namespace
