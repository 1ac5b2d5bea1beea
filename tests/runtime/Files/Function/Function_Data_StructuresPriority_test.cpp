// Priority queues.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Support/Support_Data_StructuresPriority.h"

using namespace dstest;

namespace {

// Runs the ds_priority built-ins by name on the queue SetUp creates, and for the large test drives
// the CDS_Priority object directly. DsTest::SetUp empties the handle tables first, so this queue
// sits in slot 0, and the tests that look inside it rely on that when they read
// g_DSPriorities.At(0). The expected answers depend on storage order: among equal priorities the
// lowest cell wins, and a delete moves the last pair into the freed cell.
struct PriorityTest : DsTest {
    Result queue = Result();
    void SetUp() override {
        DsTest::SetUp();
        queue = Call("ds_priority_create");
    }
    // Non-string results come back as their printed description, so a failed comparison shows what
    // was returned.
    std::string Text(const char* name) {
        Result r = Call(name, {queue});
        return r.Text() ? r.Text() : Show(r.v);
    }
};

}  // namespace

TEST_F(PriorityTest, TheFirstOfEqualPrioritiesWinsAndTheLastPairFillsTheHole) {
    Call("ds_priority_add", {queue, S("a"), N(5)});
    Call("ds_priority_add", {queue, S("b"), N(3)});
    Call("ds_priority_add", {queue, S("c"), N(3)});
    // Storage is a5, b3, c3. Deleting b moves c into cell 1, so c is the next minimum and a is
    // left alone.
    EXPECT_EQ(Text("ds_priority_find_min"), "b");
    EXPECT_EQ(Text("ds_priority_delete_min"), "b");
    EXPECT_EQ(Text("ds_priority_delete_min"), "c");
    EXPECT_EQ(Num("ds_priority_size", {queue}), 1);

    Call("ds_priority_clear", {queue});
    // Equal priorities do not leave in insertion order: deleting a from a, b, c moves c into cell
    // 0, giving c, b, so c goes before b.
    for (const char* v : {"a", "b", "c"}) Call("ds_priority_add", {queue, S(v), N(1)});
    EXPECT_EQ(Text("ds_priority_delete_min"), "a");
    EXPECT_EQ(Text("ds_priority_delete_min"), "c");
    EXPECT_EQ(Text("ds_priority_delete_min"), "b");

    Call("ds_priority_add", {queue, S("a"), N(1)});
    Call("ds_priority_add", {queue, S("b"), N(9)});
    Call("ds_priority_add", {queue, S("c"), N(9)});
    EXPECT_EQ(Text("ds_priority_find_max"), "b");
    EXPECT_EQ(Text("ds_priority_delete_max"), "b");
    EXPECT_EQ(Text("ds_priority_delete_max"), "c");
}

TEST_F(PriorityTest, EmptyQueuesAnswerZeroForDeletesAndUndefinedForFinds) {
    // Num also checks the kind, so the deletes must return a real number 0 and not undefined.
    EXPECT_EQ(Num("ds_priority_delete_min", {queue}), 0);
    EXPECT_EQ(Num("ds_priority_delete_max", {queue}), 0);
    EXPECT_EQ(Call("ds_priority_find_min", {queue}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_priority_find_max", {queue}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_priority_find_priority", {queue, N(1)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Num("ds_priority_empty", {queue}), 1);
}

TEST_F(PriorityTest, PrioritiesCompareWithThePrecisionAndAcrossKinds) {
    Call("ds_priority_add", {queue, S("first"), N(1)});
    Call("ds_priority_add", {queue, S("second"), N(1 + 1e-09)});
    Call("ds_priority_add", {queue, S("text"), S("2")});
    Call("ds_priority_add", {queue, S("three"), N(3)});
    EXPECT_EQ(Text("ds_priority_find_min"), "first");
    // Both priorities near 1 lie below the text "2" and would hide it from the minimum query.
    Call("ds_priority_delete_value", {queue, S("first")});
    Call("ds_priority_delete_value", {queue, S("second")});
    EXPECT_EQ(Text("ds_priority_find_min"), "text");  // "2" is below 3
    // Undefined against a number is unordered: it counts as lower, never higher.
    Call("ds_priority_add", {queue, S("none"), U()});
    EXPECT_EQ(Text("ds_priority_find_max"), "three");
}

TEST_F(PriorityTest, ValuesAreFoundChangedAndDeletedByTheFirstEqualPair) {
    Call("ds_priority_add", {queue, S("x"), N(4)});
    Call("ds_priority_add", {queue, S("y"), N(5)});
    Call("ds_priority_add", {queue, S("x"), N(6)});
    // Storage is x4, y5, x6, and lookups stop at cell 0. The change turns only that pair into x10,
    // and changing an absent value adds nothing.
    EXPECT_EQ(Num("ds_priority_find_priority", {queue, S("x")}), 4);
    Call("ds_priority_change_priority", {queue, S("x"), N(10)});
    Call("ds_priority_change_priority", {queue, S("absent"), N(0)});
    EXPECT_EQ(Num("ds_priority_find_priority", {queue, S("x")}), 10);
    Call("ds_priority_delete_value", {queue, S("x")});
    EXPECT_EQ(Num("ds_priority_size", {queue}), 2);
    // Deleting x removed x10 from cell 0 and the last pair, x6, took its place, so the other x now
    // answers.
    EXPECT_EQ(Num("ds_priority_find_priority", {queue, S("x")}), 6);
    Call("ds_priority_delete_value", {queue, S("absent")});
    EXPECT_EQ(Num("ds_priority_size", {queue}), 2);
}

TEST_F(PriorityTest, CopiesTakeEveryPairAndOntoThemselvesChangeNothing) {
    for (int i = 0; i < 20; ++i) Call("ds_priority_add", {queue, S("v"), N(i)});
    Result other = Call("ds_priority_create");
    Call("ds_priority_add", {other, S("old"), N(0)});
    Call("ds_priority_copy", {other, queue});
    EXPECT_EQ(Num("ds_priority_size", {other}), 20);
    EXPECT_EQ(Num("ds_priority_find_priority", {other, S("v")}), 0);
    Call("ds_priority_copy", {queue, queue});
    EXPECT_EQ(Num("ds_priority_size", {queue}), 20);
    // Each add made its own string, so the count is one reference from this queue and one from the
    // copy. The self-copy must neither drop nor add one.
    EXPECT_EQ(g_DSPriorities.At(0)->m_values[0].pRefString->m_refCount, 2);
    EXPECT_EQ(g_DSPriorities.At(0)->m_valueCapacity, 32);
}

// Queues large enough for the tournament tree, under random adds, deletes and
// priority changes with many equal priorities, values closer than the
// precision, booleans, an infinity, a string, and the precision changed on the
// way: every minimum and maximum query answers the pair a scan of the storage
// order with the value comparison answers.
TEST_F(PriorityTest, LargeQueuesAnswerAsTheScanDoes) {
    // Strict comparisons keep the earliest of equal priorities. The queue must not be empty, since
    // cell 0 is read in any case. The returned number identifies the pair, because the values
    // added below are all different.
    auto scan = [](const CDS_Priority* q, bool lowest) {
        int32_t best = 0;
        for (int32_t i = 1; i < q->m_count; ++i) {
            int32_t order = RValue_Compare(&q->m_priorities[i], &q->m_priorities[best], false, DS_Precision);
            if (lowest ? order < 0 : order > 0) best = i;
        }
        return q->m_values[best].val;
    };
    double savedPrecision = DS_Precision;
    // A fixed seed repeats the same sequence in each run, so the step in a failure message can be
    // reached again.
    uint32_t state = 12345;
    auto next = [&state](uint32_t range) {
        // Unsigned arithmetic wraps by definition. The low 8 bits are dropped because they repeat
        // with short periods in a generator of this form.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    CDS_Priority* q = g_DSPriorities.At(0);
    double nextValue = 0;
    for (int step = 0; step < 6000; ++step) {
        if (step == 2000) DS_SetPrecision(0);
        // At 0.5 closeness does not chain: 1.75, 2, 2.25 and 2.5 each lie 0.25 from the next, yet
        // the ends are 0.75 apart. The winner then depends on the order of comparison, so the
        // queue has to match the scan's order exactly.
        if (step == 4000) DS_SetPrecision(0.5);
        uint32_t what = next(10);
        RValue priority;
        switch (next(8)) {
        case 0: priority = N(static_cast<double>(next(4)) + static_cast<double>(next(3)) * 1e-9); break;
        case 1: priority = B(next(2) == 1); break;
        case 2: priority = N(next(50) == 0 ? std::numeric_limits<double>::infinity() : 2.25); break;
        default: priority = N(static_cast<double>(next(200)) * 0.75 - 20); break;
        }
        // Below 40 pairs each step adds, which keeps the size nonzero for the random cell picks
        // and the scan. A draw of 5 that misses its one in 40 chance falls through to the last
        // branch and deletes the maximum.
        if (q->Size() < 40 || what < 5) {
            RValue value = N(nextValue++);
            q->Add(&value, &priority);
        } else if (what == 5 && next(40) == 0) {
            RValue text = S("7");
            RValue value = N(nextValue++);
            q->Add(&value, &text);
            // The local string is released at once, so the stored pair needs a reference of its
            // own.
            RValue_Free(&text);
        } else if (what == 6) {
            // A plain copy is enough because the stored values are numbers. They lie 1 apart, more
            // than the widest precision of 0.5.
            RValue value = q->m_values[next(static_cast<uint32_t>(q->Size()))];
            q->ChangePriority(&value, &priority);
        } else if (what == 7) {
            RValue value = q->m_values[next(static_cast<uint32_t>(q->Size()))];
            q->DeleteValue(&value);
        } else {
            bool lowest = what == 8;
            // Taken before the delete, which rearranges the storage the scan reads.
            double expected = scan(q, lowest);
            ASSERT_EQ((lowest ? q->FindMin() : q->FindMax())->val, expected) << "step " << step;
            RValue out = U();
            if (lowest) q->DeleteMin(&out);
            else q->DeleteMax(&out);
            ASSERT_EQ(out.val, expected) << "step " << step;
        }
    }
    DS_SetPrecision(savedPrecision);
}
