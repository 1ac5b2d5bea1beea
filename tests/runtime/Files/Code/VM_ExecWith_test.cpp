// The interpreter's environment push and pop, the instance iterator and the
// instance scratch list, in the room of VM_ExecWithTestSupport.h.
#include "Code/VM_ExecWith.h"

#include "runtime/Files/Code/VM_ExecWithTestSupport.h"

#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "MainThread.h"
#include "Room/Room_Instances.h"
#include "Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace withtest;

RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

RValue Undefined() {
    RValue v;
    RValue_SetUndefined(&v);
    return v;
}

RValue ObjectValue(CObjectBase* object) {
    RValue v;
    v.pObj = object;
    v.flags = 0;
    v.kind = KIND_OBJECT;
    return v;
}

using WithTargets = WithWorld;

// ---------------------------------------------------------------------------
// The interpreter's environment push and pop

struct EnvPushPop : WithWorld {
    VMEnvWord stack[16] = {};
    VMEnvWord* const bottom = stack + 16;

    // Runs a block as the interpreter does: push, the body, pop until it
    // does not branch back. Answers the instances visited.
    std::vector<std::string> Run(const RValue& target, const RValue* below = nullptr, bool object = false) {
        CInstance* self = caller;
        CInstance* other = callerOther;
        bool skip = false;
        VMEnvWord* top = object ? VM_EnvPushObject(nullptr, bottom, &target, &self, &other, &skip)
                                : VM_EnvPush(nullptr, bottom, &target, below, &self, &other, &skip);
        std::vector<std::string> visits;
        bool again = !skip;
        while (again) {
            EXPECT_EQ(other, caller);
            visits.push_back(NameOf(self));
            top = VM_EnvPop(top, false, &self, &other, &again);
        }
        if (skip) top = VM_EnvPop(top, false, &self, &other, &again);  // the body is skipped to its pop
        EXPECT_EQ(top, bottom);
        EXPECT_EQ(self, caller);
        EXPECT_EQ(other, callerOther);
        return visits;
    }
};

TEST_F(EnvPushPop, VisitsOneTwoOrManyInstancesInTheirOrder) {
    using Names = std::vector<std::string>;
    RValue objectBelow = Number(kChild);
    RValue undefined = Undefined();
    RValue structBelow = ObjectValue(point);
    struct Row {
        const char* label;
        RValue target;
        const RValue* below;
        Names visits;
    } rows[] = {
        {"noone", Number(-4), nullptr, {}},
        {"an object without instances", Number(55), nullptr, {}},
        {"one instance", Number(p2->i_id), nullptr, {"p2"}},
        {"self", Number(-1), nullptr, {"caller"}},
        {"other", Number(-2), nullptr, {"callerOther"}},
        // Gathered k1, then p4 (changed to o_Child), then k3 (being
        // activated): three or more run last first.
        {"three instances", Number(kChild), nullptr, {"k3", "p4", "k1"}},
        // The selectable instances of the active list, last first.
        {"all", Number(-3), nullptr, {"callerOther", "caller", "p4", "p2", "k1", "p1"}},
        {"the value below the marker", Number(-9), &objectBelow, {"k3", "p4", "k1"}},
        {"undefined below the marker", Number(-9), &undefined, {}},
        {"a struct below the marker", Number(-9), &structBelow, {"point"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Run(row.target, row.below), row.visits);
    }
    // Two instances run in gathering order: make k3 and p4 unselectable.
    p4->m_Instflags |= INSTANCE_DESTROYED;
    k3->m_Instflags |= INSTANCE_DESTROY_PENDING;
    CInstance* k4 = Make(kChild, "k4");
    EXPECT_EQ(Run(Number(kChild)), (Names{"k1", "k4"}));
    EXPECT_EQ(Run(ObjectValue(k4), nullptr, true), (Names{"k4"}));
}

TEST_F(EnvPushPop, LeavingEarlyEndsTheBlockAtOnce) {
    for (double target : {-3.0, static_cast<double>(p2->i_id)}) {
        SCOPED_TRACE(target);
        CInstance* self = caller;
        CInstance* other = callerOther;
        bool skip = true, again = true;
        RValue value = Number(target);
        VMEnvWord* top = VM_EnvPush(nullptr, bottom, &value, nullptr, &self, &other, &skip);
        EXPECT_FALSE(skip);
        top = VM_EnvPop(top, true, &self, &other, &again);
        EXPECT_FALSE(again);
        EXPECT_EQ(top, bottom);
        EXPECT_EQ(self, caller);
        EXPECT_EQ(other, callerOther);
    }
    // Two instances: the remaining instance word is skipped.
    k3->m_Instflags |= INSTANCE_DESTROYED;
    CInstance* self = caller;
    CInstance* other = callerOther;
    bool skip = true, again = true;
    RValue child = Number(kChild);
    VMEnvWord* top = VM_EnvPush(nullptr, bottom, &child, nullptr, &self, &other, &skip);
    EXPECT_EQ(bottom - top, 4);
    top = VM_EnvPop(top, true, &self, &other, &again);
    EXPECT_EQ(top, bottom);
    EXPECT_EQ(self, caller);
}

TEST_F(EnvPushPop, GlobalLocalAndNonObjectTargetsAreInterpreterErrors) {
    struct Row {
        RValue target;
        bool object;
        const char* message;
    } rows[] = {
        {Number(-5), false, "Cannot use global in with statement"},
        {Number(-7), false, "Cannot use local in with statement"},
        {Number(p2->i_id), true, "FOo"},
    };
    for (const Row& row : rows) {
        try {
            Run(row.target, nullptr, row.object);
            ADD_FAILURE() << "no error: " << row.message;
        } catch (const QBZKCException& e) {
            EXPECT_STREQ(e.Message(), row.message);
        }
        // Silenced, the body is skipped.
        g_SilentErrors = 1;
        EXPECT_TRUE(Run(row.target, nullptr, row.object).empty());
        EXPECT_EQ(g_EvaluationFailed, 1);
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }
}

// ---------------------------------------------------------------------------
// The instance iterator

TEST_F(WithTargets, TheIteratorWalksWhatATargetDesignates) {
    using Names = std::vector<std::string>;
    auto walk = [&](int32_t target, bool deactivated) {
        InstanceIterator iterator;
        InstanceIterator::Begin(&iterator, target, caller, callerOther, deactivated);
        Names met;
        for (CInstance* i; (i = InstanceIterator::Current(&iterator)) && met.size() < 20; InstanceIterator::Next(&iterator))
            met.push_back(NameOf(i));
        return met;
    };
    struct Row {
        int32_t target;
        bool deactivated;
        Names met;
    } rows[] = {
        {-1, false, {"caller"}},
        {-2, false, {"callerOther"}},
        {-5, false, {"global"}},
        {-4, false, {}},
        {-6, false, {}},
        // The active list as it is: dead instances too.
        {-3, false, {"p1", "k1", "p2", "k2", "p4", "caller", "callerOther"}},
        {k2->i_id, false, {"k2"}},
        {199999, false, {}},
        {77, false, {}},
        // The object's list with descendants, then the changed-object list,
        // then the instances being activated, then (when asked) the
        // deactivated list.
        {kParent, false, {"p1", "k1", "p2", "k2", "p4", "p4", "k3"}},
        {kParent, true, {"p1", "k1", "p2", "k2", "p4", "p4", "k3", "p3", "k3"}},
        {kChild, false, {"k1", "k2", "p4", "k3"}},
        {kChild, true, {"k1", "k2", "p4", "k3", "k3"}},
        {kLonely, true, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(walk(row.target, row.deactivated), row.met) << row.target;

    // Without a room: no instance of the room, no deactivated list.
    Run_Room = nullptr;
    EXPECT_EQ(walk(-3, false), Names{});
    EXPECT_EQ(walk(kChild, true), (Names{"k1", "k2", "p4", "k3"}));
    Run_Room = m_room;
}

// ---------------------------------------------------------------------------
// The instance scratch list

TEST_F(WithTargets, TheScratchListKeepsEachInstanceOnceAtItsLastPlace) {
    InstanceScratchList_Clear();
    for (CInstance* i : {p1, k1, p2, p1, k1, p1}) InstanceScratchList_Append(i);
    EXPECT_EQ(InstanceScratchList_Count(), 3);
    CInstance* drained[3] = {};
    CInstance* current = nullptr;
    EXPECT_EQ(InstanceScratchList_Drain(drained, &current), drained + 3);
    EXPECT_EQ(NameOf(drained[0]), "p2");
    EXPECT_EQ(NameOf(drained[1]), "k1");
    EXPECT_EQ(NameOf(drained[2]), "p1");
    EXPECT_EQ(current, p1);
    EXPECT_EQ(InstanceScratchList_Count(), 0);
    // Drained instances are free to join again.
    InstanceScratchList_Append(p2);
    InstanceScratchList_Clear();
    EXPECT_EQ(InstanceScratchList_Drain(drained, &current), drained);
}

}  // namespace
