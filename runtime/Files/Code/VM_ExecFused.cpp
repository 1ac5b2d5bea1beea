// Fused runs of instructions: the conversion gives the first instruction of a
// common four-instruction run a handler that does the whole run in one
// dispatch when its values are plain reals, and otherwise does exactly what
// the first instruction's own handler does (the loop then goes on through
// the run's other handlers, which stay in place for branches into the run).
//   local = local +/- local        push.v, push.v, add/sub.v.v, pop.v.v
//   local = local +/- real         push.v, push.d, add/sub.d.v, pop.v.v
//   if local <cmp> local / real    push.v, push.v or push.d, set, bt/bf
// and one two-instruction run: a member of the struct a local holds pushed
// (push.v local, push.v stack.member).
#include "Code/VM_ExecInternal.h"

#include "Code/VM_Exec.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Code/VM_ExecCallRecord.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Object.h"
#include "Script/Script_Main.h"

#include <bit>
#include <cmath>
#include <cstring>

uint8_t* VM_FusedCompareLocalBranch(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* VM_FusedCompareRealBranch(uint32_t, uint8_t*, const uint8_t*, VMFrame*);

namespace {

constexpr uint32_t kRefImmediateTarget = 1u << 29, kRefNoIndex = 1u << 31, kRefSlotMask = 0x07FFFFFFu;
constexpr uint32_t kHandlerPush = 0, kHandlerPop = 5, kHandlerAdd = 12, kHandlerSub = 13, kHandlerSet = 21,
                   kHandlerBranchTrue = 23, kHandlerBranchFalse = 24;

inline const RValue* RealLocal(VMFrame* frame, const uint8_t* operand) {
    const RValue* cell = VM_LocalCell(frame, static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask), false);
    return cell && cell->kind == KIND_NUMBER ? cell : nullptr;
}

// The comparison of two reals as set makes it (tolerance and NaN included).
inline bool CompareReals(uint32_t kind, double l, double r) {
    const double e = g_MathEpsilon;
    double d = l - r;
    if (std::isnan(d)) d = std::isinf(l) && std::isinf(r) ? 0 : (std::isnan(l) && std::isnan(r) ? 2 * e : d);
    if (std::isnan(d)) return false;
    switch (kind) {
    case 1: return d < -e;
    case 2: return d <= e;
    case 3: return d >= -e && d <= e;
    case 4: return d < -e || d > e;
    case 5: return d >= -e;
    case 6: return d > e;
    default: return false;
    }
}

// The destination local of a run's pop: a cell holding no reference, else null.
inline RValue* PlainDestinationSlot(VMFrame* frame, int32_t slot) {
    if (!frame->m_locals) return nullptr;
    RValue* cell = VM_LocalCell(frame, slot, true);
    return cell && !KindIsOwning(cell->kind) ? cell : nullptr;
}
inline RValue* PlainDestination(VMFrame* frame, const uint8_t* operand) {
    return PlainDestinationSlot(frame, static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask));
}

// Leaves the run: the next instruction is the one after it.
inline uint8_t* Past(VMFrame* frame, int32_t bytes, uint8_t* sp) {
    VM_Jump(frame, frame->m_current + bytes, frame->m_nextIndex + 3);
    return sp;
}

inline uint8_t* BranchOrPast(VMFrame* frame, int32_t branchAt, uint32_t branchWord, bool condition, uint8_t* sp) {
    const bool taken = VMWord::Handler(branchWord) == kHandlerBranchTrue ? condition : !condition;
    if (!taken) return Past(frame, branchAt + 4, sp);
    if (!VM_CountJump(frame)) return sp;
    const int32_t target = frame->m_current + branchAt + 4 * VMWord::BranchWords(branchWord);
    VM_Jump(frame, target, frame->m_offsetMap[target / 4]);
    return sp;
}

uint8_t* CompareLocalBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* CompareRealBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

constexpr uint32_t kHandlerBranch = 22;

// Leaves an arithmetic run. A loop's step (i += 1) is usually followed by
// the branch back to the loop's test, itself a fused comparison: both are
// done here, so a counted loop's overhead is one dispatch. The test never
// goes on the same way, so runs chain at most once.
inline uint8_t* PastArith(VMFrame* frame, int32_t bytes, uint8_t* sp) {
    const int32_t next = frame->m_current + bytes;
    if (next + 4 <= frame->m_size) {
        const uint32_t word = VM_Read<uint32_t>(frame->m_bytes + next);
        if (VMWord::Handler(word) == kHandlerBranch && !(word & VMWord::OperandBit) && word != kVMBreakWord) {
            if (!VM_CountJump(frame)) return sp;
            const int32_t target = next + 4 * VMWord::BranchWords(word);
            const int32_t index = frame->m_offsetMap[target / 4];
            const VMStep* step = frame->m_steps + index;
            VM_Jump(frame, step[1].offset, index + 1);
            if (step->handler != &VM_FusedCompareLocalBranch && step->handler != &VM_FusedCompareRealBranch) {
                frame->m_ip = target;
                frame->m_nextIndex = index;
                return sp;
            }
            // The test runs as the instruction at the target.
            frame->m_current = target;
            const uint8_t* operand = frame->m_bytes + target + 4;
            return step->handler == &VM_FusedCompareLocalBranch ? CompareLocalBranch(step->word, sp, operand, frame)
                                                                : CompareRealBranch(step->word, sp, operand, frame);
        }
    }
    return Past(frame, bytes, sp);
}

}  // namespace

// The operand points after the first word: the run's words lie at fixed
// offsets from the first word (push.v 8 bytes, push.d 12, the operator 4).
uint8_t* VM_FusedLocalLocalArith(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint8_t* start = operand - 4;
    const uint32_t op = VM_Read<uint32_t>(start + 16);
    const RValue* a = RealLocal(frame, operand);
    const RValue* b = a ? RealLocal(frame, start + 12) : nullptr;
    if (b && VM_Read<uint32_t>(start + 8) != kVMBreakWord && op != kVMBreakWord &&
        VM_Read<uint32_t>(start + 20) != kVMBreakWord) {
        const double value = VMWord::Handler(op) == kHandlerAdd ? a->val + b->val : a->val - b->val;
        // x = x + y: the destination is the first cell just read.
        const bool same = ((VM_Read<uint32_t>(operand) ^ VM_Read<uint32_t>(start + 24)) & kRefSlotMask) == 0;
        if (RValue* cell = same ? const_cast<RValue*>(a) : PlainDestination(frame, start + 24)) {
            cell->val = value;
            cell->flags = 0;
            cell->kind = KIND_NUMBER;
            return PastArith(frame, 28, sp);
        }
    }
    return VM_PushLocalFast(word, sp, operand, frame);
}

uint8_t* VM_FusedLocalRealArith(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint8_t* start = operand - 4;
    const uint32_t op = VM_Read<uint32_t>(start + 20);
    const RValue* a = RealLocal(frame, operand);
    if (a && VM_Read<uint32_t>(start + 8) != kVMBreakWord && op != kVMBreakWord &&
        VM_Read<uint32_t>(start + 24) != kVMBreakWord) {
        const double r = VM_Read<double>(start + 12);
        const double value = VMWord::Handler(op) == kHandlerAdd ? a->val + r : a->val - r;
        // A real added to a value keeps the value's flags.
        const uint32_t flags = a->flags;
        // i = i + 1: the destination is the cell just read.
        const bool same = ((VM_Read<uint32_t>(operand) ^ VM_Read<uint32_t>(start + 28)) & kRefSlotMask) == 0;
        if (RValue* cell = same ? const_cast<RValue*>(a) : PlainDestination(frame, start + 28)) {
            cell->val = value;
            cell->flags = flags;
            cell->kind = KIND_NUMBER;
            return PastArith(frame, 32, sp);
        }
    }
    return VM_PushLocalFast(word, sp, operand, frame);
}

// push.v local.x, push.v stack.m: the member's value is pushed without the
// struct passing through the stack. Only an own member of a struct (not an
// instance, whose low slots are built-in variables) holding a plain value
// takes this way; anything else (a missing or unset member, an inherited
// one, a property, an array, a breakpoint word) does what push.v local does.
uint8_t* VM_FusedLocalMember(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint8_t* start = operand - 4;
    const RValue* cell = VM_LocalCell(frame, static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask), false);
    if (cell && cell->kind == KIND_OBJECT && cell->pObj && cell->pObj->m_objectKind != OBJECT_KIND_INSTANCE &&
        VM_Read<uint32_t>(start + 8) != kVMBreakWord) {
        const int32_t slot = static_cast<int32_t>(VM_Read<uint32_t>(start + 12) & kRefSlotMask);
        if (const RValue* member = cell->pObj->FindOwnVar(slot)) {
            constexpr uint32_t kPlain = (1u << KIND_NUMBER) | (1u << KIND_STRING) | (1u << KIND_PTR) |
                                        (1u << KIND_UNDEFINED) | (1u << KIND_OBJECT) | (1u << KIND_INT32) |
                                        (1u << KIND_INT64) | (1u << KIND_NULL) | (1u << KIND_BOOL);
            const uint32_t kind = member->kind;
            if (kind < 32 && ((1u << kind) & kPlain) &&
                !(kind == KIND_OBJECT && (!member->pObj || member->pObj->m_objectKind == OBJECT_KIND_PROPERTY))) {
                sp -= 16;
                if (kind == KIND_NUMBER) std::memcpy(sp, member, 16);
                else RValue_Copy(reinterpret_cast<RValue*>(sp), member);
                VM_Jump(frame, frame->m_current + 16, frame->m_nextIndex + 1);
                return sp;
            }
        }
    }
    return VM_PushLocalFast(word, sp, operand, frame);
}

// push.v local.a, push.v local.x, push.v stack.m, add/sub.v.v, pop.v.v
// local.d (d = a + x.m): one dispatch when a and the member are plain reals
// and d holds no reference; otherwise what push.v local does.
uint8_t* VM_FusedLocalMemberArith(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint8_t* start = operand - 4;
    const uint32_t op = VM_Read<uint32_t>(start + 24);
    const RValue* a = RealLocal(frame, operand);
    const RValue* holder =
        a ? VM_LocalCell(frame, static_cast<int32_t>(VM_Read<uint32_t>(start + 12) & kRefSlotMask), false) : nullptr;
    if (holder && holder->kind == KIND_OBJECT && holder->pObj && holder->pObj->m_objectKind != OBJECT_KIND_INSTANCE &&
        VM_Read<uint32_t>(start + 8) != kVMBreakWord && VM_Read<uint32_t>(start + 16) != kVMBreakWord &&
        op != kVMBreakWord && VM_Read<uint32_t>(start + 28) != kVMBreakWord) {
        const RValue* member =
            holder->pObj->FindOwnVar(static_cast<int32_t>(VM_Read<uint32_t>(start + 20) & kRefSlotMask));
        if (member && member->kind == KIND_NUMBER) {
            const double value = VMWord::Handler(op) == kHandlerAdd ? a->val + member->val : a->val - member->val;
            const bool same = ((VM_Read<uint32_t>(operand) ^ VM_Read<uint32_t>(start + 32)) & kRefSlotMask) == 0;
            if (RValue* cell = same ? const_cast<RValue*>(a) : PlainDestination(frame, start + 32)) {
                cell->val = value;
                cell->flags = 0;
                cell->kind = KIND_NUMBER;
                VM_Jump(frame, frame->m_current + 36, frame->m_nextIndex + 4);
                return sp;
            }
        }
    }
    return VM_PushLocalFast(word, sp, operand, frame);
}

namespace {
inline uint8_t* CompareLocalBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint8_t* start = operand - 4;
    const uint32_t set = VM_Read<uint32_t>(start + 16), branch = VM_Read<uint32_t>(start + 20);
    const RValue* a = RealLocal(frame, operand);
    const RValue* b = a ? RealLocal(frame, start + 12) : nullptr;
    if (b && VM_Read<uint32_t>(start + 8) != kVMBreakWord && set != kVMBreakWord && branch != kVMBreakWord)
        return BranchOrPast(frame, 20, branch, CompareReals(VMWord::Mode(set), a->val, b->val), sp);
    return VM_PushLocalFast(word, sp, operand, frame);
}

inline uint8_t* CompareRealBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint8_t* start = operand - 4;
    const uint32_t set = VM_Read<uint32_t>(start + 20), branch = VM_Read<uint32_t>(start + 24);
    const RValue* a = RealLocal(frame, operand);
    if (a && VM_Read<uint32_t>(start + 8) != kVMBreakWord && set != kVMBreakWord && branch != kVMBreakWord)
        return BranchOrPast(frame, 24, branch, CompareReals(VMWord::Mode(set), a->val, VM_Read<double>(start + 12)), sp);
    return VM_PushLocalFast(word, sp, operand, frame);
}

}  // namespace

uint8_t* VM_FusedCompareLocalBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    return CompareLocalBranch(word, sp, operand, frame);
}

uint8_t* VM_FusedCompareRealBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    return CompareRealBranch(word, sp, operand, frame);
}

VMHandler VM_ChooseFused(const VMHandler* handlers, int32_t index, int32_t count, const uint8_t* at, int32_t left) {
    if (index + 1 >= count || handlers[index] != &VM_PushLocalFast) return nullptr;
    // push.v local then push.v stack.member (whole, immediate, not chained).
    if (left >= 16 && VMWord::Handler(VM_Read<uint32_t>(at + 8)) == kHandlerPush &&
        (VM_Read<uint32_t>(at + 8) & 0x40FFFFFFu) == 0x4005FFF7u &&
        (VM_Read<uint32_t>(at + 12) & 0xF0000000u) == (kRefNoIndex | kRefImmediateTarget))
        return &VM_FusedLocalMember;
    // push.v local, push.v local, push.v stack.member, add/sub.v.v, pop.v.v local.
    if (index + 4 < count && left >= 36 && handlers[index + 1] == &VM_PushLocalFast &&
        VMWord::Handler(VM_Read<uint32_t>(at + 16)) == kHandlerPush &&
        (VM_Read<uint32_t>(at + 16) & 0x40FFFFFFu) == 0x4005FFF7u &&
        (VM_Read<uint32_t>(at + 20) & 0xF0000000u) == (kRefNoIndex | kRefImmediateTarget)) {
        const uint32_t op = VM_Read<uint32_t>(at + 24), ref = VM_Read<uint32_t>(at + 32);
        if ((op & (VMWord::OperandBit | 0x00FF0F00u)) == 0x00550000u &&
            (VMWord::Handler(op) == kHandlerAdd || VMWord::Handler(op) == kHandlerSub) &&
            handlers[index + 4] == &VM_PopLocalFast && VMWord::Handler(VM_Read<uint32_t>(at + 28)) == kHandlerPop &&
            (ref & (kRefNoIndex | kRefImmediateTarget)) == (kRefNoIndex | kRefImmediateTarget))
            return &VM_FusedLocalMemberArith;
    }
    if (index + 3 >= count) return nullptr;
    const bool local = handlers[index + 1] == &VM_PushLocalFast;
    if (!local && handlers[index + 1] != &VM_PushDoubleFast) return nullptr;
    const int32_t third = local ? 16 : 20;
    if (left < third + 8) return nullptr;
    const uint32_t op = VM_Read<uint32_t>(at + third), last = VM_Read<uint32_t>(at + third + 4);
    // The operator: no operand, plain mode, a value under a value or a real.
    if ((op & (VMWord::OperandBit | 0x00FF0F00u)) != (local ? 0x00550000u : 0x00500000u) &&
        !(VMWord::Handler(op) == kHandlerSet && (op & (VMWord::OperandBit | 0x00FF0000u)) == (local ? 0x00550000u : 0x00500000u)))
        return nullptr;
    const uint32_t handler = VMWord::Handler(op);
    if (handler == kHandlerAdd || handler == kHandlerSub) {
        if (left < third + 12 || handlers[index + 3] != &VM_PopLocalFast || VMWord::Handler(last) != kHandlerPop) return nullptr;
        const uint32_t ref = VM_Read<uint32_t>(at + third + 8);
        if ((ref & (kRefNoIndex | kRefImmediateTarget)) != (kRefNoIndex | kRefImmediateTarget)) return nullptr;
        return local ? &VM_FusedLocalLocalArith : &VM_FusedLocalRealArith;
    }
    if (handler == kHandlerSet) {
        const uint32_t kind = VMWord::Mode(op);
        const uint32_t branch = VMWord::Handler(last);
        if (kind < 1 || kind > 6 || (last & VMWord::OperandBit) ||
            (branch != kHandlerBranchTrue && branch != kHandlerBranchFalse))
            return nullptr;
        return local ? &VM_FusedCompareLocalBranch : &VM_FusedCompareRealBranch;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The runs decoded once at conversion and run inline by the loop

namespace {

inline int32_t RunSlotAt(const uint8_t* p) { return static_cast<int32_t>(VM_Read<uint32_t>(p) & kRefSlotMask); }

// The step index of the instruction at a byte offset, -1 when none starts there.
int32_t RunIndexAt(const int32_t* offsetMap, int32_t size, int64_t target) {
    if (target < 0 || target > size || (target & 3) != 0) return -1;
    return offsetMap[target / 4];
}

// The word of the code at `at` as conversion sees it (a breakpoint's saved word).
uint32_t RunWordAt(const uint8_t* bytes, int32_t at) {
    uint32_t word = VM_Read<uint32_t>(bytes + at);
    if (word == kVMBreakWord) VM_BreakpointSavedWord(bytes + at, &word);
    return word;
}

// Where an arithmetic run that ends at `next` goes on: the target's index when
// a plain b follows (the handler's own chaining), -1 otherwise; false when
// the branch leaves the code (the handler alone then deals with it).
bool DecodeRunChain(const uint8_t* bytes, int32_t size, const int32_t* offsetMap, int32_t next, int32_t* target) {
    *target = -1;
    if (next + 4 > size) return true;
    const uint32_t word = RunWordAt(bytes, next);
    if (VMWord::Handler(word) != kHandlerBranch || (word & VMWord::OperandBit) || word == kVMBreakWord) return true;
    *target = RunIndexAt(offsetMap, size, next + 4 * static_cast<int64_t>(VMWord::BranchWords(word)));
    return *target >= 0;
}

// What an entry of the run loop's cell table holds until its cell is found:
// no real, so the real runs' kind test sends it to the look-up.
RValue MakeNotKept() {
    RValue value{};
    value.kind = KIND_UNDEFINED;
    return value;
}
RValue s_notKept = MakeNotKept();

// The run loop's table of its locals' cells by the steps' cell indices, for
// one locals object: entry i holds its cell once found, else s_notKept
// (always for kVMNoCell).
struct RunCells {
    RValue* cell[kVMRunCells + 1];
    RunCells() {
        Forget();
        cell[kVMNoCell] = &s_notKept;
    }
    // (Entry kVMNoCell is never written.)
    void Forget() {
        for (uint8_t i = 0; i < kVMRunCells; ++i) cell[i] = &s_notKept;
    }
    void Keep(uint8_t i, RValue* found) {
        if (!found || i == kVMNoCell) return;
        cell[i] = found;
    }
};

// The cell of a local through the table: found once, then kept while the
// frame's locals stay the same object. Null when the local has no cell.
inline RValue* RunCell(RunCells& cells, uint8_t i, VMFrame* frame, int32_t slot) {
    if (RValue* kept = cells.cell[i]; kept != &s_notKept) [[likely]]
        return kept;
    RValue* cell = VM_LocalCell(frame, slot, false);
    cells.Keep(i, cell);
    return cell;
}

// A run's destination local: its cell, made when missing (null without
// locals: the handler makes them).
inline RValue* RunDestinationCell(RunCells& cells, uint8_t i, VMFrame* frame, int32_t slot) {
    if (RValue* kept = cells.cell[i]; kept != &s_notKept) [[likely]]
        return kept;
    if (!frame->m_locals) return nullptr;
    RValue* cell = VM_LocalCell(frame, slot, true);
    cells.Keep(i, cell);
    return cell;
}
// The destination for a real: a cell holding no reference.
inline RValue* RunDestination(RunCells& cells, uint8_t i, VMFrame* frame, int32_t slot) {
    RValue* cell = RunDestinationCell(cells, i, frame, slot);
    return cell && !KindIsOwning(cell->kind) ? cell : nullptr;
}
// The destination for a text: a cell holding no reference or a text.
inline RValue* RunTextDestination(RunCells& cells, uint8_t i, VMFrame* frame, int32_t slot) {
    RValue* cell = RunDestinationCell(cells, i, frame, slot);
    return cell && (!KindIsOwning(cell->kind) || cell->kind == KIND_STRING) ? cell : nullptr;
}

// A local's cell not yet in the table: found through the frame's cache and
// kept; the real's cell, or null. It reads the slot and the index from the
// step itself, so the kept cell's way loads neither.
inline RValue* RunRealMiss(RunCells& cells, const VMStep* step, bool second, VMFrame* frame) {
    const uint8_t i = second ? step->cb : step->ca;
    RValue* cell = VM_LocalCell(frame, second ? step->b : step->a, false);
    cells.Keep(i, cell);
    return cell && cell->kind == KIND_NUMBER ? cell : nullptr;
}

// The cell of a run's operand (a, or b when `second`) holding a real, for
// the run done inline; null otherwise. A kept cell holding a real is taken
// on its kind alone.
inline RValue* RunReal(RunCells& cells, const VMStep* step, bool second, VMFrame* frame) {
    RValue* kept = cells.cell[second ? step->cb : step->ca];
    if (kept->kind == KIND_NUMBER) [[likely]]
        return kept;
    if (kept != &s_notKept) return nullptr;
    return RunRealMiss(cells, step, second, frame);
}

// Whether a decoded test's branch is taken.
inline bool TestTaken(const VMStep* step, double l, double r) {
    const double e = g_MathEpsilon, d = l - r;
    if (std::isnan(d)) [[unlikely]]
        return CompareReals(step->sub, l, r) == static_cast<bool>(step->onTrue);
    return (step->taken >> ((d < -e) + 2 * (d > e))) & 1;
}

bool DecodeRunTest(VMStep* step, const uint8_t* at, int32_t branchAt, const int32_t* offsetMap, int32_t size) {
    const uint32_t set = VM_Read<uint32_t>(at + branchAt - 4), branch = VM_Read<uint32_t>(at + branchAt);
    step->sub = static_cast<uint8_t>(VMWord::Mode(set));
    step->onTrue = VMWord::Handler(branch) == kHandlerBranchTrue;
    // Where each comparison holds, by the bit of below + 2 * above (both at
    // once when epsilon is negative), as CompareReals decides.
    static constexpr uint8_t kHolds[7] = {0, 0b1010, 0b0011, 0b0001, 0b1110, 0b0101, 0b1100};
    const uint8_t holds = step->sub <= 6 ? kHolds[step->sub] : 0;
    step->taken = step->onTrue ? holds : static_cast<uint8_t>(~holds & 0xF);
    step->target = RunIndexAt(offsetMap, size, step->offset + branchAt + 4 * static_cast<int64_t>(VMWord::BranchWords(branch)));
    return step->target >= 0;
}

}  // namespace

void VM_DecodeRuns(VMStep* steps, int32_t count, const uint8_t* bytes, int32_t size, const int32_t* offsetMap) {
    int32_t cellSlots[kVMRunCells];
    uint8_t cellCount = 0;
    auto cellIndex = [&](int32_t slot) -> uint8_t {
        for (uint8_t i = 0; i < cellCount; ++i)
            if (cellSlots[i] == slot) return i;
        if (cellCount == kVMRunCells) return kVMNoCell;
        cellSlots[cellCount] = slot;
        return cellCount++;
    };
    for (int32_t index = 0; index < count; ++index) {
        VMStep* step = steps + index;
        const uint8_t* at = bytes + step->offset;
        const VMHandler handler = step->handler;
        bool whole = true;
        if (handler == &VM_FusedLocalLocalArith || handler == &VM_FusedLocalRealArith) {
            // push.v a, push.v b or push.d k, the operator, pop.v.v d.
            const bool local = handler == &VM_FusedLocalLocalArith;
            const int32_t op = local ? 16 : 20;
            step->run = local ? kVMRunLocalLocal : kVMRunLocalReal;
            if (local) step->b = RunSlotAt(at + 12);
            else step->k = VM_Read<double>(at + 12);
            step->sub = VMWord::Handler(VM_Read<uint32_t>(at + op)) == kHandlerSub;
            step->d = RunSlotAt(at + op + 8);
            step->past = index + 4;
            whole = DecodeRunChain(bytes, size, offsetMap, step->offset + op + 12, &step->target);
        } else if (handler == &VM_FusedLocalMember) {
            step->run = kVMRunMember;
            step->m = RunSlotAt(at + 12);
            step->past = index + 2;
        } else if (handler == &VM_FusedLocalMemberArith) {
            step->run = kVMRunMemberArith;
            step->b = RunSlotAt(at + 12);
            step->m = RunSlotAt(at + 20);
            step->sub = VMWord::Handler(VM_Read<uint32_t>(at + 24)) == kHandlerSub;
            step->d = RunSlotAt(at + 32);
            step->past = index + 5;
        } else if (handler == &VM_FusedCompareLocalBranch) {
            step->run = kVMRunCompareLocal;
            step->b = RunSlotAt(at + 12);
            step->past = index + 4;
            whole = DecodeRunTest(step, at, 20, offsetMap, size);
        } else if (handler == &VM_FusedCompareRealBranch) {
            step->run = kVMRunCompareReal;
            step->k = VM_Read<double>(at + 12);
            step->past = index + 4;
            whole = DecodeRunTest(step, at, 24, offsetMap, size);
        } else if (handler == &VM_PushDoubleFast && index + 1 < count && step[1].handler == &VM_DoConv &&
                   (step[1].word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00500000u) {
            // A real constant pushed as a value (an argument, mostly).
            step->run = kVMRunPushRealValue;
            step->k = VM_Read<double>(at + 4);
            continue;
        } else if (handler == &VM_PushDoubleFast) {
            step->run = kVMRunPushReal;
            step->k = VM_Read<double>(at + 4);
            continue;
        } else if ((handler == &VM_Push && (step->word & 0x40FFFFFFu) == 0x4005FFF9u &&
                    (VM_Read<uint32_t>(at + 4) & 0xF0000000u) == kRefImmediateTarget) ||
                   (handler == &VM_PopLocalFast && (VM_Read<uint32_t>(at + 4) & 0xF0000000u) == kRefImmediateTarget)) {
            // An element of a local, its index on the stack (no chained access).
            step->run = handler == &VM_Push ? kVMRunPushElement : kVMRunPopElement;
        } else if (handler == &VM_PushLocalFast) {
            step->run = kVMRunPushLocal;
        } else if (handler == &VM_PopLocalFast) {
            if ((VM_Read<uint32_t>(at + 4) & (kRefNoIndex | kRefImmediateTarget)) != (kRefNoIndex | kRefImmediateTarget))
                continue;
            step->run = kVMRunPopLocal;
        } else if (handler == &VM_DoConv && (step->word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00250000u) {
            step->run = kVMRunValueToInt;
            continue;
        } else if (handler == &VM_PushArgumentFast) {
            const int32_t number = VM_ArgumentNumber(RunSlotAt(at + 4));
            if (number >= 0) {
                // Added to or taken from the value below it, in one step.
                const bool arith = index + 1 < count &&
                                   (step[1].handler == &VM_DoAdd || step[1].handler == &VM_DoSub) &&
                                   (step[1].word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00550000u;
                step->run = arith ? kVMRunArgumentArith : kVMRunPushArgument;
                step->sub = arith && step[1].handler == &VM_DoSub;
                step->a = number;
            }
            continue;
        } else if (handler == &VM_PopNull && VMWord::Opcode(step->word) != 0xFF &&
                   VMWord::Type1(step->word) == VM_VARIABLE) {
            step->run = kVMRunDropValue;
            continue;
        } else if (handler == &VM_CallScriptFast || handler == &VM_DoRet) {
            step->run = handler == &VM_DoRet ? kVMRunReturn : kVMRunCall;
            continue;
        } else if (handler == &VM_ConvIntToVariable) {
            step->run = kVMRunIntToValue;
            continue;
        } else if (handler == &VM_DoConv && (step->word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00500000u) {
            step->run = kVMRunRealToValue;
            continue;
        } else if (handler == &VM_DoConv && (step->word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00560000u) {
            step->run = kVMRunTextToValue;
            continue;
        } else if (handler == &VM_DoConv && (step->word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00650000u) {
            step->run = kVMRunValueToText;
            continue;
        } else if ((handler == &VM_DoAdd || handler == &VM_DoSub) &&
                   ((step->word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00550000u ||
                    (step->word & (0x00FF0F00u | VMWord::OperandBit)) == 0x00500000u)) {
            step->run = VMWord::Type2(step->word) == VM_VARIABLE && VMWord::Type1(step->word) == VM_VARIABLE
                            ? kVMRunValuesArith
                            : kVMRunValueRealArith;
            step->sub = handler == &VM_DoSub;
            continue;
        } else {
            continue;
        }
        step->a = RunSlotAt(at + 4);
        step->same = step->a == step->d;
        if (!whole) step->run = kVMRunNone;
        // The run loop's cell indices of the locals the run reads and writes.
        step->ca = cellIndex(step->a);
        if (step->run == kVMRunLocalLocal || step->run == kVMRunMemberArith || step->run == kVMRunCompareLocal)
            step->cb = cellIndex(step->b);
        if (step->run == kVMRunLocalLocal || step->run == kVMRunLocalReal || step->run == kVMRunMemberArith)
            step->cd = cellIndex(step->d);
    }
    // A loop's step (i = i + 1, b top) whose test reads the local it writes
    // (top: if i < n): the test takes the cell just written, in one dispatch.
    for (int32_t index = 0; index < count; ++index) {
        VMStep* step = steps + index;
        if ((step->run != kVMRunLocalLocal && step->run != kVMRunLocalReal) || step->target < 0) continue;
        const VMStep& test = steps[step->target];
        step->testsResult = (test.run == kVMRunCompareLocal || test.run == kVMRunCompareReal) && test.a == step->d;
    }
    // Of those, a local's own step by a real tested against a real (for i =
    // 0; i < n; i++ with n a constant) is one run, the step and the test; a
    // local's own sum with no b after it is a run of its own too.
    for (int32_t index = 0; index < count; ++index) {
        VMStep* step = steps + index;
        if (step->run == kVMRunLocalReal && step->same && step->testsResult &&
            steps[step->target].run == kVMRunCompareReal)
            step->run = kVMRunCountLoop;
        else if (step->run == kVMRunLocalLocal && step->same && step->target < 0)
            step->run = kVMRunLocalLocalOwn;
    }
}

// The inner loop of the converted form: direct-threaded over the steps, the
// decoded runs done inline and every other step through its handler (the
// frame then gets the running instruction's offset, the next one's and its
// index first: calls save them, errors report them). A run whose values are
// not what its inline form takes goes through its handler, which does what
// the run's instructions do. Returns when a handler asks for the loop to
// take everything again from the frame, or the value stack left its bounds
// (the frame's next index then is where to go on).
uint8_t* VM_RunSteps(VMFrame* frame, uint8_t* sp) {
    constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(VMCallRecord));
    // Taken again when a call or a return moves to other code.
    const uint8_t* limit = frame->m_stack + kVMStackReserve;
    const uint8_t* floor = frame->m_entryRecord;
    const uint8_t* bytes = frame->m_bytes;
    const VMStep* steps = frame->m_steps;
    int32_t index = frame->m_nextIndex;
    const VMStep* step;
    // A run's first operand's cell, its second operand, the flags its result takes.
    RValue* a = nullptr;
    RValue* stored = nullptr;  // the cell a run's result went to
    double right = 0;
    uint32_t flags = 0;
    int32_t grow = 0;
    uint64_t bits = 0;
    uint32_t kind = 0;
    // An arithmetic run's instructions: past it is index + length, added
    // rather than read from the step, which keeps a load off the chain from
    // one step's index to the next.
    int32_t length = 0;
    // The locals' cells, for the locals object in cellsOf (forgotten when a
    // handler changes it or empties the frame's cache).
    RunCells cells;
    const CObjectBase* cellsOf = frame->m_locals;
    static void* const kRuns[] = {&&general,     &&localLocal,   &&localReal,   &&member,
                                  &&memberArith, &&compareLocal, &&compareReal, &&pushReal,
                                  &&pushLocal,   &&popLocal,     &&intToValue,  &&realToValue,
                                  &&valuesArith, &&valueRealArith, &&valueToInt, &&pushElement,
                                  &&popElement,  &&pushArgument, &&call,        &&ret,         &&pushRealValue,
                                  &&dropValue,   &&argumentArith, &&textToValue, &&valueToText, &&countLoop,
                                  &&localLocalOwn};
    // While breakpoint words may stand in the code every step goes through
    // its handler, which looks for them; only handlers insert them.
    static void* const kHandlersOnly[] = {&&general, &&general, &&general, &&general, &&general, &&general,
                                          &&general, &&general, &&general, &&general, &&general, &&general,
                                          &&general, &&general, &&general, &&general, &&general, &&general,
                                          &&general, &&general, &&general, &&general, &&general, &&general,
                                          &&general, &&general, &&general};
    static_assert(sizeof kRuns == sizeof kHandlersOnly, "every run kind has its entry");
    static_assert(sizeof kRuns / sizeof kRuns[0] == kVMRunLocalLocalOwn + 1, "every run kind has its label");
    void* const* runs = g_VM.breakWords ? kHandlersOnly : kRuns;
#define VM_NEXT()                   \
    do {                            \
        step = steps + index;       \
        goto* runs[step->run];      \
    } while (0)
    VM_NEXT();

general : {
    const int32_t at = step->offset;
    frame->m_current = at;
    frame->m_ip = step[1].offset;
    frame->m_nextIndex = ++index;
    sp = step->handler(step->word, sp, bytes + at + 4, frame);
    runs = g_VM.breakWords ? kHandlersOnly : kRuns;
    if (frame->m_locals != cellsOf || frame->m_cacheLocals != cellsOf) [[unlikely]] {
        cells.Forget();
        cellsOf = frame->m_locals;
    }
}
afterHandler:
    if (const uint8_t jump = frame->m_jump) {
        if (jump & kVMJumpReload) return sp;
        frame->m_jump = 0;
        index = frame->m_nextIndex;
    }
    if (sp < limit || sp > floor) [[unlikely]]
        return sp;
    VM_NEXT();

// A jump counted for the run at `step` (the next chunk of a bounded run
// taken at a chunk's end); when it spends the limit the frame
// gets the run's position as its handler's own and the count's error is
// raised as the handler raises it.
#define VM_COUNT_JUMP()                                              \
    do {                                                             \
        if (g_VM.jumpsLeft == 1 && !VM_RefillJumps()) [[unlikely]] { \
            frame->m_current = step->offset;                         \
            frame->m_ip = step[1].offset;                            \
            frame->m_nextIndex = ++index;                            \
            VM_CountJump(frame);                                     \
            goto afterHandler;                                       \
        }                                                            \
        --g_VM.jumpsLeft;                                            \
    } while (0)

// The arithmetic runs: the value goes to the destination (the first operand's
// cell, or a local holding no reference), then past the run or along the b
// that follows it.
localLocal : {
    a = RunReal(cells, step, false, frame);
    const RValue* b = a ? RunReal(cells, step, true, frame) : nullptr;
    if (!b) goto localText;
    right = b->val;
    flags = 0;
    length = 4;
    goto storeArith;
}
localReal:
    a = RunReal(cells, step, false, frame);
    if (!a) goto general;
    right = step->k;
    length = 4;
    // A real added to a value keeps the value's flags: into its own cell only
    // the real changes.
    if (step->same) {
        a->val = step->sub ? a->val - right : a->val + right;
        stored = a;
        goto afterStore;
    }
    flags = a->flags;
    goto storeArith;
memberArith : {
    a = RunReal(cells, step, false, frame);
    if (!a) goto general;
    const RValue* holder = RunCell(cells, step->cb, frame, step->b);
    if (!holder || holder->kind != KIND_OBJECT || !holder->pObj || holder->pObj->m_objectKind == OBJECT_KIND_INSTANCE)
        goto general;
    const RValue* member = holder->pObj->FindOwnVar(step->m);
    if (!member || member->kind != KIND_NUMBER) goto general;
    right = member->val;
    flags = 0;
    length = 5;
    goto storeArith;
}
storeArith : {
    const double value = step->sub ? a->val - right : a->val + right;
    // The first operand's own cell holds a real already.
    stored = a;
    if (!step->same) {
        stored = RunDestination(cells, step->cd, frame, step->d);
        if (!stored) goto general;
        stored->kind = KIND_NUMBER;
    }
    stored->val = value;
    stored->flags = flags;
}
afterStore:
    if (step->target >= 0) {
        VM_COUNT_JUMP();
        index = step->target;
        if (step->testsResult) {
            // The loop's test reads the cell just written (a real now).
            a = stored;
            step = steps + index;
            if (step->run == kVMRunCompareReal) goto compareRealWith;
            goto compareLocalWith;
        }
    } else {
        index += length;
    }
    VM_NEXT();

// a = a +/- b of two reals with no b after it: the real into a's own cell,
// its flags cleared (texts as in localLocal).
localLocalOwn : {
    a = RunReal(cells, step, false, frame);
    const RValue* b = a ? RunReal(cells, step, true, frame) : nullptr;
    if (!b) goto localText;
    a->val = step->sub ? a->val - b->val : a->val + b->val;
    a->flags = 0;
    index += 4;
    VM_NEXT();
}

// A counted loop's step, i = i +/- k, and the test of i against a real that
// its b back leads to, in one dispatch.
countLoop:
    a = RunReal(cells, step, false, frame);
    if (!a) goto general;
    // The real keeps its flags.
    a->val = step->sub ? a->val - step->k : a->val + step->k;
    VM_COUNT_JUMP();
    index = step->target;
    step = steps + index;
    right = step->k;
    goto test;

// d = a + b of two texts: the new text goes to d (a local holding no
// reference or a text) without the operands' references taken and dropped.
localText : {
    if (step->sub) goto general;
    const RValue* x = RunCell(cells, step->ca, frame, step->a);
    const RValue* y = x && x->kind == KIND_STRING ? RunCell(cells, step->cb, frame, step->b) : nullptr;
    if (!y || y->kind != KIND_STRING) goto general;
    RValue* cell = RunTextDestination(cells, step->cd, frame, step->d);
    if (!cell) goto general;
    RefString* text = VM_JoinTexts(x->pRefString, y->pRefString);
    RValue_Free(cell);
    cell->pRefString = text;
    cell->flags = 0;
    cell->kind = KIND_STRING;
    // A b that follows runs as its own instruction, as after the handlers.
    index = step->past;
    VM_NEXT();
}

member : {
    if (sp - 16 < limit) goto general;
    const RValue* holder = RunCell(cells, step->ca, frame, step->a);
    if (!holder || holder->kind != KIND_OBJECT || !holder->pObj || holder->pObj->m_objectKind == OBJECT_KIND_INSTANCE)
        goto general;
    const RValue* value = holder->pObj->FindOwnVar(step->m);
    if (!value || value->kind != KIND_NUMBER) goto general;
    sp -= 16;
    std::memcpy(sp, value, 16);
    index = step->past;
    VM_NEXT();
}

// The tests: the branch's target when taken, else past the run.
compareLocal:
    a = RunReal(cells, step, false, frame);
    if (!a) goto general;
compareLocalWith : {
    const RValue* b = RunReal(cells, step, true, frame);
    if (!b) goto general;
    right = b->val;
    goto test;
}
compareReal:
    a = RunReal(cells, step, false, frame);
    if (!a) goto general;
compareRealWith:
    right = step->k;
test:
    if (TestTaken(step, a->val, right)) {
        VM_COUNT_JUMP();
        index = step->target;
    } else {
        index += 4;
    }
    VM_NEXT();

// Single instructions whose handlers read nothing but their operands, the
// value stack and the locals: inline while the stack keeps its bounds and
// the values are plain.
pushReal:
    if (sp - 8 < limit) goto general;
    sp -= 8;
    std::memcpy(sp, &step->k, 8);
    ++index;
    VM_NEXT();
pushLocal : {
    if (sp - 16 < limit) goto general;
    const RValue* cell = RunCell(cells, step->ca, frame, step->a);
    if (!cell || KindOf(*cell) == KIND_UNSET || KindIsOwning(cell->kind)) goto general;
    sp -= 16;
    RValue_CopyBits(reinterpret_cast<RValue*>(sp), cell);
    ++index;
    VM_NEXT();
}
popLocal : {
    if (sp + 16 > floor) goto general;
    const auto* value = reinterpret_cast<const RValue*>(sp);
    if (KindIsOwning(value->kind)) {
        if (value->kind == KIND_STRING) goto popText;
        goto general;
    }
    RValue* cell = RunDestination(cells, step->ca, frame, step->a);
    if (!cell) goto general;
    RValue_CopyBits(cell, value);
    sp += 16;
    ++index;
    VM_NEXT();
}
// A text into a local holding no reference or a text: the old one released,
// the item's reference moved into the cell.
popText : {
    RValue* cell = RunTextDestination(cells, step->ca, frame, step->a);
    if (!cell) goto general;
    RValue_Free(cell);
    RValue_CopyBits(cell, reinterpret_cast<const RValue*>(sp));
    sp += 16;
    ++index;
    VM_NEXT();
}
// conv.v.s of a real value: its text ("%g").
valueToText : {
    if (sp + 16 > floor) goto general;
    const auto* value = reinterpret_cast<const RValue*>(sp);
    if (value->kind != KIND_NUMBER) goto general;
    RefString* text = VM_RealText(value->val);
    sp += 8;
    VM_Write<RefString*>(sp, text);
    ++index;
    VM_NEXT();
}
// A conversion to a value: the real it makes (or, conv.s.v, the text item's
// record, moved) replaces the item below the top, the stack `grow` bytes deeper.
intToValue:
    bits = std::bit_cast<uint64_t>(static_cast<double>(VM_Read<int32_t>(sp)));
    kind = KIND_NUMBER;
    grow = 12;
    goto toValue;
realToValue:
    bits = VM_Read<uint64_t>(sp);
    kind = KIND_NUMBER;
    grow = 8;
    goto toValue;
textToValue:
    bits = VM_Read<uint64_t>(sp);
    if (!bits) goto general;
    kind = KIND_STRING;
    grow = 8;
toValue : {
    if (sp - grow < limit) goto general;
    sp -= grow;
    auto* value = reinterpret_cast<RValue*>(sp);
    value->v64 = static_cast<int64_t>(bits);
    value->flags = 0;
    value->kind = kind;
    ++index;
    VM_NEXT();
}
// The operators' own fast forms: two reals as values (the result's flags
// cleared), a real onto a real value (its flags kept).
valuesArith : {
    if (sp + 16 > floor) goto general;
    const auto* r = reinterpret_cast<const RValue*>(sp);
    auto* l = reinterpret_cast<RValue*>(sp + 16);
    if (r->kind != KIND_NUMBER || l->kind != KIND_NUMBER) goto general;
    l->val = step->sub ? l->val - r->val : l->val + r->val;
    l->flags = 0;
    sp += 16;
    ++index;
    VM_NEXT();
}
valueRealArith : {
    if (sp + 8 > floor) goto general;
    auto* l = reinterpret_cast<RValue*>(sp + 8);
    if (l->kind != KIND_NUMBER) goto general;
    const double r = VM_Read<double>(sp);
    l->val = step->sub ? l->val - r : l->val + r;
    sp += 8;
    ++index;
    VM_NEXT();
}
// A value to an integer: a real inside the int32 range truncated (what the
// general conversion does there).
valueToInt : {
    if (sp + 16 > floor) goto general;
    const auto* v = reinterpret_cast<const RValue*>(sp);
    if (v->kind != KIND_NUMBER || !(v->val > -2147483648.0 && v->val < 2147483647.0)) goto general;
    const auto x = static_cast<int32_t>(v->val);
    sp += 12;
    VM_Write<int32_t>(sp, x);
    ++index;
    VM_NEXT();
}
// An element of a local array read or written with a plain value; the
// arrays' own rules refuse the rest (a missing or other holder, a bad index,
// references, copy-on-write clones), which the handler does.
pushElement : {
    if (sp + 4 > floor || sp - 12 < limit || !frame->m_locals ||
        frame->m_locals->m_objectKind == OBJECT_KIND_INSTANCE)
        goto general;
    RValue* cell = VM_LocalCell(frame, step->a, false);
    const RValue* element = cell ? RValueArray_PlainElement(cell, VM_Read<int32_t>(sp)) : nullptr;
    if (!element) goto general;
    sp -= 12;
    std::memcpy(sp, element, 16);
    ++index;
    VM_NEXT();
}
popElement : {
    if (sp + 20 > floor || !frame->m_locals) goto general;
    RValue value;
    std::memcpy(&value, sp + 4, 16);
    RValue* cell = VM_LocalCell(frame, step->a, false);
    if (!cell || !RValueArray_StorePlain(cell, &value, VM_Read<int32_t>(sp))) goto general;
    sp += 20;
    ++index;
    VM_NEXT();
}
// A numbered argument holding a plain value.
pushArgument : {
    if (sp - 16 < limit || step->a >= g_ScriptArgumentCount) goto general;
    const RValue* argument = g_pScriptArguments + step->a;
    if (KindOf(*argument) == KIND_UNSET || KindIsOwning(argument->kind)) goto general;
    sp -= 16;
    RValue_CopyBits(reinterpret_cast<RValue*>(sp), argument);
    ++index;
    VM_NEXT();
}
// A numbered argument and the add or subtract after it: a real argument
// onto a real value (the result's flags cleared, as the operator's own form
// does); otherwise the push alone (also while breakpoint words may stand in
// the code).
argumentArith : {
    if (g_VM.breakWords || sp + 16 > floor || step->a >= g_ScriptArgumentCount) goto pushArgument;
    const RValue* argument = g_pScriptArguments + step->a;
    auto* l = reinterpret_cast<RValue*>(sp);
    if (argument->kind != KIND_NUMBER || l->kind != KIND_NUMBER) goto pushArgument;
    l->val = step->sub ? l->val - argument->val : l->val + argument->val;
    l->flags = 0;
    index += 2;
    VM_NEXT();
}
// push.d k and its conversion to a value in one step (not while breakpoint
// words may stand in the code: then push.d alone).
pushRealValue : {
    if (g_VM.breakWords || sp - 16 < limit) goto pushReal;
    sp -= 16;
    auto* value = reinterpret_cast<RValue*>(sp);
    value->val = step->k;
    value->flags = 0;
    value->kind = KIND_NUMBER;
    index += 2;
    VM_NEXT();
}
// A value dropped (a call's unused result) that holds no reference.
dropValue : {
    if (sp + 16 > floor) goto general;
    const auto* value = reinterpret_cast<const RValue*>(sp);
    if (KindOf(*value) == KIND_UNSET || KindIsOwning(value->kind)) goto general;
    sp += 16;
    ++index;
    VM_NEXT();
}
// A plain script call: bytecode already converted that starts at its first
// step, given at least its declared arguments, no constructor, the stack
// with room for the record, no trace, profiler or spent jump limit. The
// record and the callee's frame state are written as the handler writes
// them; the loop goes on at the callee's first step.
call : {
    if (g_VM.trace || g_ProfilerActive || g_VM.jumpsLeft <= 1 || sp - frame->m_stack < kVMStackReserve + kRecordSize ||
        g_ScriptCallDepth >= kScriptCallDepthLimit)
        goto callOrReturn;
    const int32_t at = step->offset;
    const Script_Class* script = Script_GetByIndex(VM_Read<int32_t>(bytes + at + 4) - FUNCTION_ID_SCRIPT_BASE);
    CCode* code = script ? script->GetCode() : nullptr;
    VMBuffer* buffer = code ? code->m_pBytecode : nullptr;
    const auto argc = static_cast<int32_t>(step->word & 0xFFFF);
    if (!buffer || !buffer->m_handlers || buffer->m_entry != 0 || argc < code->m_argCount ||
        (code->m_flags & CODE_FLAG_CONSTRUCTOR))
        goto callOrReturn;
    --g_VM.jumpsLeft;
    frame->m_current = at;
    frame->m_ip = step[1].offset;
    frame->m_nextIndex = index + 1;
    VMCallRecord* record = VM_OpenCall(frame, code, buffer, 0, sp, argc, nullptr);
    record->m_handlers = nullptr;
    record->m_calleeLocals = nullptr;
    record->m_profiled = 0;
    // Locals made on first use, or none (as the handler has it); the
    // caller's cached cells stay, tagged with the caller's locals.
    frame->m_locals = nullptr;
    frame->m_localsBorrowed = (code->m_flags & 4u) ? 1 : kVMLocalsOnUse;
    sp = reinterpret_cast<uint8_t*>(record);
    goto enterOther;
}
// A return of a value with nothing left below it, from a call that made no
// locals, set no try handler, pushed no profiler entry and is no
// constructor: the arguments go and the value takes the deepest one's slot.
ret : {
    if (frame->m_depth == 0 || VMWord::Type1(step->word) != VM_VARIABLE || sp + 16 != frame->m_stackBase)
        goto callOrReturn;
    const auto* record = reinterpret_cast<const VMCallRecord*>(frame->m_stackBase);
    if (record->m_marker != kVMRecordMarker || record->m_handlers || record->m_calleeLocals || record->m_profiled ||
        !frame->m_code || (frame->m_code->m_flags & CODE_FLAG_CONSTRUCTOR) || !record->m_buffer->m_handlers)
        goto callOrReturn;
    frame->m_current = step->offset;
    RValue value;
    RValue_CopyBits(&value, reinterpret_cast<const RValue*>(sp));
    RValue* args = frame->m_argBase;
    const int32_t argc = frame->m_argCount;
    for (int32_t i = 0; i < argc; ++i) RValue_Free(&args[i]);
    VM_CloseCall(frame, record);
    sp = reinterpret_cast<uint8_t*>(args + argc) - 16;
    RValue_CopyBits(reinterpret_cast<RValue*>(sp), &value);
    goto enterOther;
}
enterOther:
    // The other code has other locals: the cell table starts again.
    cells.Forget();
    cellsOf = frame->m_locals;
    bytes = frame->m_bytes;
    steps = frame->m_steps;
    index = frame->m_nextIndex;
    VM_NEXT();
// Any other call or return goes through its handler (called directly),
// then the loop takes the other code's steps and the stack's bounds from the
// frame and goes on there; only the end, a resumed try or a stack to grow
// leave the loop.
callOrReturn : {
    const int32_t at = step->offset;
    frame->m_current = at;
    frame->m_ip = step[1].offset;
    frame->m_nextIndex = ++index;
    sp = step->run == kVMRunCall ? VM_CallScriptFast(step->word, sp, bytes + at + 4, frame)
                                 : VM_DoRet(step->word, sp, bytes + at + 4, frame);
    // The other code has other locals: the cell table starts again.
    runs = g_VM.breakWords ? kHandlersOnly : kRuns;
    cells.Forget();
    cellsOf = frame->m_locals;
    if ((frame->m_jump & kVMJumpReload) && !frame->m_done && !frame->m_resumeTop) {
        frame->m_jump = 0;
        limit = frame->m_stack + kVMStackReserve;
        floor = frame->m_entryRecord;
        bytes = frame->m_bytes;
        steps = frame->m_steps;
        index = frame->m_nextIndex;
    }
    goto afterHandler;
}
#undef VM_COUNT_JUMP
#undef VM_NEXT
}
