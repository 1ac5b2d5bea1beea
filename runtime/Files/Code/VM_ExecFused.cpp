// Fused runs of instructions: the conversion gives the first instruction of a
// common four-instruction run a handler that does the whole run in one
// dispatch when its values are plain reals, and otherwise does exactly what
// the first instruction's own handler does (the loop then goes on through
// the run's other handlers, which stay in place for branches into the run).
//   local = local +/- local        push.v, push.v, add/sub.v.v, pop.v.v
//   local = local +/- real         push.v, push.d, add/sub.d.v, pop.v.v
//   if local <cmp> local / real    push.v, push.v or push.d, set, bt/bf
#include "Code/VM_ExecInternal.h"

#include "Code/Code_MainArith.h"

#include <cmath>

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
inline RValue* PlainDestination(VMFrame* frame, const uint8_t* operand) {
    if (!frame->m_locals) return nullptr;
    RValue* cell = VM_LocalCell(frame, static_cast<int32_t>(VM_Read<uint32_t>(operand) & kRefSlotMask), true);
    return cell && !KindIsOwning(cell->kind) ? cell : nullptr;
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
        if (RValue* cell = PlainDestination(frame, start + 24)) {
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
    if (index + 3 >= count || handlers[index] != &VM_PushLocalFast) return nullptr;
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
