// Stacks and queues.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Support/Support_Data_StructuresQueue.h"

using namespace dstest;

namespace {

// Checks the stack and queue built-ins through their results and through the capacity, head and
// end of the objects behind them. Q and St look those objects up by slot, which works because
// DsTest empties the tables before each test, so the first structure created is in slot 0 and the
// second in slot 1. A queue consumes cells from the front by advancing m_head and at times moves
// the remaining values back to cell 0, while a stack works at its end only.
struct QueueTest : DsTest {
    CDS_Queue* Q(int32_t index = 0) { return g_DSQueues.At(index); }
    CDS_Stack* St(int32_t index = 0) { return g_DSStacks.At(index); }
};

}  // namespace

TEST_F(QueueTest, StackPopsInReverseOrderAndGrowsBySixteen) {
    Result stack = Call("ds_stack_create");
    EXPECT_EQ(Num("ds_stack_empty", {stack}), 1);
    // One call pushes its values from left to right, so the last argument ends on top.
    Call("ds_stack_push", {stack, N(1), S("two"), N(3)});
    EXPECT_EQ(Num("ds_stack_empty", {stack}), 0);
    EXPECT_EQ(Num("ds_stack_top", {stack}), 3);
    EXPECT_EQ(Num("ds_stack_pop", {stack}), 3);
    EXPECT_STREQ(Call("ds_stack_pop", {stack}).Text(), "two");
    EXPECT_EQ(Num("ds_stack_pop", {stack}), 1);
    EXPECT_EQ(Call("ds_stack_pop", {stack}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_stack_top", {stack}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    // The stack is empty again here, so 16 values just fit 16 cells and the next push takes the
    // capacity to 32.
    for (int i = 0; i < 16; ++i) Call("ds_stack_push", {stack, N(i)});
    EXPECT_EQ(St()->m_capacity, 16);
    Call("ds_stack_push", {stack, N(16)});
    EXPECT_EQ(St()->m_capacity, 32);
    EXPECT_EQ(Num("ds_stack_size", {stack}), 17);
    Call("ds_stack_clear", {stack});
    EXPECT_EQ(Num("ds_stack_size", {stack}), 0);
    // Clearing gives up the array itself as well as the values.
    EXPECT_EQ(St()->m_capacity, 0);
}

TEST_F(QueueTest, DequeueCompactsOnceHalfAndSixteenCellsAreConsumed) {
    Result queue = Call("ds_queue_create");
    for (int i = 0; i < 20; ++i) Call("ds_queue_enqueue", {queue, N(i)});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Num("ds_queue_dequeue", {queue}), i);
    // Sixteen consumed cells of 20 do not yet trigger the move. The seventeenth dequeue does: 17,
    // 18 and 19 go to cells 0 to 2, leaving head 0 and end 3.
    EXPECT_EQ(Q()->m_head, 16);
    EXPECT_EQ(Num("ds_queue_dequeue", {queue}), 16);
    EXPECT_EQ(Q()->m_head, 0);
    EXPECT_EQ(Q()->m_end, 3);
    EXPECT_EQ(Num("ds_queue_size", {queue}), 3);
    EXPECT_EQ(Num("ds_queue_head", {queue}), 17);
    EXPECT_EQ(Num("ds_queue_tail", {queue}), 19);
    // Cells behind the moved values must be blank, or a moved value would remain in two cells with
    // a single reference.
    for (int32_t i = 3; i < Q()->m_capacity; ++i) EXPECT_EQ(Q()->m_values[i].kind, 0u) << i;

    // The last value dequeued past the sixteenth cell resets the positions.
    Result drained = Call("ds_queue_create");
    for (int i = 0; i < 17; ++i) Call("ds_queue_enqueue", {drained, N(i)});
    for (int i = 0; i < 17; ++i) Call("ds_queue_dequeue", {drained});
    EXPECT_EQ(Q(1)->m_end, 0);
    EXPECT_EQ(Q(1)->m_head, 0);
    EXPECT_EQ(Call("ds_queue_dequeue", {drained}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
}

TEST_F(QueueTest, SteadyUseKeepsTheQueueBounded) {
    Result queue = Call("ds_queue_create");
    Call("ds_queue_enqueue", {queue, N(0)});
    // At most two values are live at a time, but 1000 pass through. Without moving values back to
    // the front, the array would need a cell for each of them.
    for (int i = 1; i < 1000; ++i) {
        Call("ds_queue_enqueue", {queue, S("v")});
        Call("ds_queue_dequeue", {queue});
    }
    EXPECT_LE(Q()->m_capacity, 48);
    EXPECT_EQ(Num("ds_queue_size", {queue}), 1);
}

TEST_F(QueueTest, HeadTailAndEmptyAnswerNumbersAndCopies) {
    Result queue = Call("ds_queue_create");
    EXPECT_EQ(Num("ds_queue_empty", {queue}), 1);
    Call("ds_queue_enqueue", {queue, N(1), N(2), N(3)});
    Call("ds_queue_dequeue", {queue});
    EXPECT_EQ(Num("ds_queue_tail", {queue}), 3);
    EXPECT_EQ(Num("ds_queue_head", {queue}), 2);
    EXPECT_EQ(Num("ds_queue_empty", {queue}), 0);
    Call("ds_queue_clear", {queue});
    EXPECT_EQ(Num("ds_queue_size", {queue}), 0);
    EXPECT_EQ(Call("ds_queue_head", {queue}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    // A cleared queue stays usable under the same handle.
    Call("ds_queue_enqueue", {queue, S("again")});
    EXPECT_STREQ(Call("ds_queue_head", {queue}).Text(), "again");
}

TEST_F(QueueTest, CopiesTakeTheWholeArrayAndOntoThemselvesChangeNothing) {
    Result queue = Call("ds_queue_create");
    Call("ds_queue_enqueue", {queue, S("a"), S("b"), S("c")});
    Call("ds_queue_dequeue", {queue});
    Result other = Call("ds_queue_create");
    for (int i = 0; i < 40; ++i) Call("ds_queue_enqueue", {other, S("old")});
    Call("ds_queue_copy", {other, queue});
    // The copy keeps the positions, including the consumed cell of "a", and takes the source's
    // capacity in place of the larger array that held 40 values.
    EXPECT_EQ(Q(1)->m_head, 1);
    EXPECT_EQ(Q(1)->m_end, 3);
    EXPECT_EQ(Q(1)->m_capacity, Q()->m_capacity);
    EXPECT_EQ(Num("ds_queue_size", {other}), 2);
    EXPECT_STREQ(Call("ds_queue_dequeue", {other}).Text(), "b");
    Call("ds_queue_copy", {queue, queue});
    // The dequeue from the copy must not have moved the source's head, so "b" is still first here.
    EXPECT_EQ(Num("ds_queue_size", {queue}), 2);
    EXPECT_STREQ(Call("ds_queue_head", {queue}).Text(), "b");

    Result stack = Call("ds_stack_create");
    Call("ds_stack_push", {stack, S("x"), S("y")});
    Result copy = Call("ds_stack_create");
    Call("ds_stack_copy", {copy, stack});
    Call("ds_stack_copy", {stack, stack});
    EXPECT_STREQ(Call("ds_stack_pop", {copy}).Text(), "y");
    EXPECT_STREQ(Call("ds_stack_top", {stack}).Text(), "y");
    // The copy's pop gave up its reference to "y" and the self-copy added none, which leaves the
    // stack's own.
    EXPECT_EQ(St()->m_values[1].pRefString->m_refCount, 1);
    EXPECT_EQ(Num("ds_stack_size", {stack}), 2);
}
