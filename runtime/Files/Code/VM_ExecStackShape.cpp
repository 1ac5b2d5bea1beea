// The value stack's items when a runtime error ends the running code: what
// the code had pushed is found by walking the bytecode (the types of the items
// before each instruction follow from the instructions before it) and
// released, so an error that leaves a call, or that a try handler catches,
// leaks none of the values and texts under the failing instruction's operands.
// Code whose items the walk cannot tell for certain (a with block, a rotation,
// a computed variable target, operator results of mixed types) keeps today's
// behaviour: its items are left.
#include "Code/VM_ExecInternal.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_Value.h"
#include "Code/VM_Exec.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

using Shape = std::vector<uint8_t>;  // item types from the bottom up

constexpr uint32_t kRefImmediateTarget = 1u << 29, kRefNoIndex = 1u << 31;
constexpr int32_t kTargetStack = -9, kTargetKey = -10;

// What one instruction does to the stack: how many items it takes, the items
// it leaves on top, and where execution may go next.
struct Effect {
    int32_t take = 0;
    uint8_t give[2] = {0, 0};
    int32_t given = 0;
    bool falls = true;         // goes on to the next instruction
    int32_t branch = -1;       // a branch target, -1 for none
    bool known = true;
};

bool Pops(Shape* shape, int32_t n) {
    if (n > static_cast<int32_t>(shape->size())) return false;
    shape->resize(shape->size() - static_cast<size_t>(n));
    return true;
}

// The items a variable reference takes: its index, its target and the
// holder (value or container and key) the target names.
bool ReferenceItems(uint32_t word, const uint8_t* operand, int32_t* count) {
    const uint32_t op = VM_Read<uint32_t>(operand);
    *count = 0;
    if (!(op & kRefNoIndex)) ++*count;
    if (!(op & kRefImmediateTarget)) return false;  // the target is known only at run time
    const int32_t target = VMWord::Immediate(word);
    if (target == kTargetStack) *count += 1;
    if (target == kTargetKey) *count += 2;
    return true;
}

Effect EffectOf(uint32_t word, const uint8_t* operand, int32_t at, int32_t length) {
    Effect e;
    const uint32_t handler = VMWord::Handler(word), t1 = VMWord::Type1(word), t2 = VMWord::Type2(word);
    const bool hasOperand = (word & VMWord::OperandBit) != 0;
    auto give = [&](uint32_t type) { e.give[e.given++] = static_cast<uint8_t>(type == VM_DEBUGSTRING ? VM_STRING : type); };
    auto unknown = [&] {
        e.known = false;
        return e;
    };
    switch (handler) {
    case 0:  // push
        if (!hasOperand && t1 != VM_SHORT && t1 != VM_VARIABLE) return e;
        if (t1 <= VM_STRING && t1 != VM_VARIABLE) give(t1);
        else if (t1 == VM_DEBUGSTRING) give(VM_STRING);
        else if (t1 == VM_SHORT) give(VM_INT);
        else if (t1 == VM_VARIABLE) {
            if (!hasOperand || !ReferenceItems(word, operand, &e.take)) return unknown();
            give(VM_VARIABLE);
        }
        return e;
    case 1:
    case 2:
    case 3: give(VM_VARIABLE); return e;  // push.l, push.g, push.b
    case 4: give(VM_INT); return e;       // push.i
    case 5: {                             // pop to a variable
        if ((t1 != VM_VARIABLE && t1 != VM_INT) || t2 > VM_STRING || t2 == VM_FLOAT || !hasOperand) return unknown();
        if (!ReferenceItems(word, operand, &e.take)) return unknown();
        e.take += 1;
        return e;
    }
    case 6: return unknown();  // dup: handled by the walk itself
    case 7:                    // conv
        if ((VMWord::Mode(word) & 3u) || t1 >= 7 || t2 >= 7) return unknown();
        e.take = 1;
        give(t2);
        return e;
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 19: case 20: {
        // Typed operators: a value when either operand is one, a real from two reals.
        if (VMWord::Mode(word) != 0) return unknown();
        e.take = 2;
        if (t1 == VM_VARIABLE || t2 == VM_VARIABLE) give(VM_VARIABLE);
        else if (t1 == VM_DOUBLE && t2 == VM_DOUBLE) give(VM_DOUBLE);
        else return unknown();
        return e;
    }
    case 17:
    case 18:  // neg, not
        if (VMWord::Mode(word) != 0 || t1 > VM_STRING) return unknown();
        e.take = 1;
        give(t1);
        return e;
    case 21: e.take = 2; give(VM_BOOL); return e;  // set
    case 22:
    case 23:
    case 24: {  // b, bt, bf
        const int64_t target = static_cast<int64_t>(at) + 4 * static_cast<int64_t>(VMWord::BranchWords(word));
        if (target < 0 || target > length) return unknown();
        e.branch = static_cast<int32_t>(target);
        e.falls = handler != 22;
        e.take = handler == 22 ? 0 : 1;
        return e;
    }
    case 25: {  // call
        const int32_t n = static_cast<int32_t>(word & 0xFFFF);
        if (t1 == VM_INT) {
            if (!hasOperand || VM_Read<int32_t>(operand) == FUNCTION_ID_EXTENSION_BASE - 1) return unknown();
            e.take = n;
        } else if (t1 == VM_VARIABLE) {
            e.take = n + 2;
        } else {
            return unknown();
        }
        give(VM_VARIABLE);
        return e;
    }
    case 28:  // ret: its value is its operand
        e.falls = false;
        e.take = t1 <= VM_STRING ? 1 : 0;
        return e;
    case 29: e.falls = false; return e;  // exit
    case 30:
    case 31:
        if (VMWord::Opcode(word) != 0xFF) {  // popz
            if (t1 > VM_STRING) return e;
            e.take = 1;
            return e;
        }
        switch (word & 0xFFFF) {
        case 0xFFF5: give(VM_VARIABLE); return e;  // pushref
        case 0xFFF6:                               // isnullish: the value stays
        case 0xFFFA: give(VM_INT); return e;       // isstaticok
        case 0xFFF7:
        case 0xFFF8:
        case 0xFFF9:
        case 0xFFFF: return e;                     // the array owner, setstatic, chkindex
        case 0xFFFB:                               // setowner
        case 0xFFFC:                               // pushac: the value stays
        case 0xFFFE: e.take = 1; return e;         // pushaf: the value is replaced by the element
        case 0xFFFD: e.take = 3; return e;         // popaf
        default: return unknown();
        }
    default: return unknown();  // pushenv, popenv and anything else
    }
}

uint32_t WordAt(const uint8_t* code, int32_t at) {
    uint32_t word = VM_Read<uint32_t>(code + at);
    uint32_t saved;
    if (word == 0xFFFF0000u && VM_BreakpointSavedWord(code + at, &saved)) word = saved;
    return word;
}

// dup n of a type: the top items that make up n × the type's size, copied.
bool Dup(uint32_t word, Shape* shape) {
    const uint32_t type = (word >> 16) & 0xFF;
    if (type > VM_STRING) return true;
    if (word & 0x8000u) return false;
    const uint32_t bytes = ((word & 0x7FFF) + 1) * g_VMSlotSize[type];
    uint32_t sum = 0;
    size_t first = shape->size();
    while (sum < bytes && first > 0) sum += g_VMSlotSize[(*shape)[--first]];
    if (sum != bytes) return false;
    shape->insert(shape->end(), shape->begin() + static_cast<std::ptrdiff_t>(first), shape->end());
    return true;
}

}  // namespace

bool VM_StackShape(const uint8_t* code, int32_t length, int32_t offset, std::vector<uint8_t>* items, int32_t* inputs) {
    if (!code || offset < 0 || offset >= length) return false;
    std::unordered_map<int32_t, Shape> shapes;
    std::vector<int32_t> work{0};
    shapes[0] = {};
    auto reach = [&](int32_t target, const Shape& shape) {
        auto [it, added] = shapes.try_emplace(target, shape);
        if (added) work.push_back(target);
        return added || it->second == shape;  // two ways in with different items: unknown
    };
    while (!work.empty()) {
        const int32_t at = work.back();
        work.pop_back();
        if (at >= length) continue;
        if (at + 4 > length) return false;
        const uint32_t word = WordAt(code, at);
        const int32_t next = at + static_cast<int32_t>(VM_InstructionLength(word));
        if (next > length) return false;
        Shape shape = shapes[at];
        if (VMWord::Handler(word) == 6) {
            if (!Dup(word, &shape) || !reach(next, shape)) return false;
            continue;
        }
        const Effect e = EffectOf(word, code + at + 4, at, length);
        if (!e.known || !Pops(&shape, e.take)) return false;
        for (int32_t i = 0; i < e.given; ++i) shape.push_back(e.give[i]);
        if (e.branch >= 0 && !reach(e.branch, shape)) return false;
        if (e.falls && !reach(next, shape)) return false;
    }
    auto found = shapes.find(offset);
    if (found == shapes.end()) return false;
    const uint32_t word = WordAt(code, offset);
    int32_t taken = 0;
    if (VMWord::Handler(word) != 6) {
        const Effect e = EffectOf(word, code + offset + 4, offset, length);
        if (!e.known) return false;
        taken = e.take;
    }
    if (taken > static_cast<int32_t>(found->second.size())) return false;
    *items = found->second;
    *inputs = taken;
    return true;
}

namespace {

// Releases the items of one call level below the running instruction's
// operands that lie under the limit. bottom: where the level's items begin.
void ReleaseLevel(const VMBuffer* buffer, int32_t offset, uint8_t* bottom, const uint8_t* limit) {
    std::vector<uint8_t> items;
    int32_t inputs = 0;
    if (!buffer || !VM_StackShape(buffer->m_bytecode, static_cast<int32_t>(buffer->m_length), offset, &items, &inputs))
        return;
    uint8_t* at = bottom;
    const size_t kept = items.size() - static_cast<size_t>(inputs);
    for (size_t i = 0; i < kept; ++i) {
        at -= g_VMSlotSize[items[i]];
        if (at >= limit) continue;
        if (items[i] == VM_VARIABLE) {
            RValue_Free(reinterpret_cast<RValue*>(at));
            RValue_SetUndefined(reinterpret_cast<RValue*>(at));
        } else if (items[i] == VM_STRING) {
            if (RefString* text = VM_Read<RefString*>(at)) RefString_Release(text);
            VM_Write<RefString*>(at, nullptr);
        }
    }
}

}  // namespace

void VM_ReleaseStackItems(VMFrame* frame, int32_t levels, const uint8_t* limit) {
    uint8_t* end = frame->m_stack + frame->m_stackLength;
    const VMBuffer* buffer = frame->m_buffer;
    int32_t offset = frame->m_current;
    uint8_t* base = frame->m_stackBase;
    for (int32_t level = 0; level < levels; ++level) {
        uint8_t* bottom = base ? base : frame->m_entryRecord;
        ReleaseLevel(buffer, offset, bottom, limit);
        if (!base) return;
        // The caller: its code and its call instruction, from the record.
        const auto* record = reinterpret_cast<const VMCallRecord*>(base);
        if (record->m_marker != kVMRecordMarker || !record->m_buffer || !record->m_buffer->m_steps ||
            record->m_nextIndex < 1)
            return;
        buffer = record->m_buffer;
        offset = buffer->m_steps[record->m_nextIndex - 1].offset;
        base = record->m_stackBasePos < 0 ? nullptr : end - record->m_stackBasePos;
    }
}
