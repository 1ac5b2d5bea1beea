// Code buffers and their conversion: the handler of every instruction (with
// the fast paths for local stores, int-to-variable conversions and calls by
// id) and the instruction index of every 4-byte unit, shared by every code
// buffer over the same bytes through the code-buffer map.
#include "Code/VMBuffer.h"

#include "Code/Code_Function.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecInternal.h"
#include "Code/VM_PtrMap.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const uint8_t g_VMExtraBytes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t g_VMSlotSize[16] = {8, 4, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4};

int32_t VM_OperandSize(uint32_t type) { return type <= 6 ? g_VMExtraBytes[type] : 0; }

const uint8_t* VM_TopHalfTable(uint8_t (*of)(uint32_t top)) {
    auto* table = new uint8_t[1u << 16];
    for (uint32_t top = 0; top < (1u << 16); ++top) table[top] = of(top);
    return table;
}

namespace {

// A converted form and the number of code buffers holding it; the last to
// release it frees it.
struct ConvertedForm {
    VMHandler* handlers;
    int32_t* offsetMap;
    VMStep* steps;
    int32_t users;
};

VMPtrMap<ConvertedForm*>& CodeBufferMap() {
    static auto* map = new VMPtrMap<ConvertedForm*>(&VM_HashCodeAddress);
    return *map;
}

constexpr int32_t kFirstScriptId = 100000;
constexpr int32_t kLastScriptId = 500000;
constexpr int32_t kCallByValueId = 499999;

VMHandler ChooseHandler(uint32_t word, const uint8_t* operand) {
    const uint32_t handler = VMWord::Handler(word);
    if (handler == 5 && (word & 0x40FFFFFFu) == 0x4055FFF9u) return &VM_PopLocalFast;
    // A whole local variable pushed (immediate target, no index, no chained read).
    if (handler == 0 && (word & 0x40FFFFFFu) == 0x4005FFF9u && (VM_Read<uint32_t>(operand) & 0xB0000000u) == 0xA0000000u)
        return &VM_PushLocalFast;
    if (handler == 0 && (word & 0x400F0000u) == 0x40000000u) return &VM_PushDoubleFast;
    // A whole numbered argument pushed (immediate target, no index, no chained read).
    if (handler == 0 && (word & 0x40FFFFFFu) == 0x4005FFF1u && (VM_Read<uint32_t>(operand) & 0xF0000000u) == 0xA0000000u)
        return &VM_PushArgumentFast;
    if (handler == 7 && (word & 0x00FF0F00u) == 0x00520000u) return &VM_ConvIntToVariable;
    if (handler == 25 && VMWord::Type1(word) == VM_INT && (word & VMWord::OperandBit)) {
        const int32_t id = VM_Read<int32_t>(operand);
        // Only ids naming a built-in read the table directly; the rest of
        // the ids below 100000 name nothing and DoCall reports them.
        if (id >= 0 && id < g_BuiltinFunctionCount) return &VM_CallBuiltinFast;
        if (id >= kFirstScriptId && id <= kLastScriptId && id != kCallByValueId) return &VM_CallScriptFast;
        return &VM_DoCall;
    }
    return g_VMHandlers[handler];
}

}  // namespace

VMBuffer::~VMBuffer() {
    Release();
    if (m_bytecode != nullptr && !GameData_Contains(m_bytecode)) MemoryManager::Free(m_bytecode);
}

void VMBuffer::Convert() {
    if (m_handlers) return;
    auto& map = CodeBufferMap();
    if (ConvertedForm** shared = map.Find(m_bytecode)) {
        ++(*shared)->users;
        m_handlers = (*shared)->handlers;
        m_offsetMap = (*shared)->offsetMap;
        m_steps = (*shared)->steps;
        return;
    }
    const int32_t size = static_cast<int32_t>(m_length);
    // A breakpoint's word stands over an instruction: the walk reads the saved one.
    auto wordAt = [this](int32_t at) {
        uint32_t word = VM_Read<uint32_t>(m_bytecode + at);
        if (word == kVMBreakWord) VM_BreakpointSavedWord(m_bytecode + at, &word);
        return word;
    };
    int32_t count = 0;
    for (int32_t at = 0; at + 4 <= size; ++count) at += VM_InstructionLength(wordAt(at));
    auto* form = new ConvertedForm{new VMHandler[static_cast<size_t>(count) + 1](),
                                   new int32_t[static_cast<size_t>(size > 0 ? size / 4 : 0) + 1],
                                   new VMStep[static_cast<size_t>(count) + 2], 1};
    for (int32_t i = 0; i <= (size > 0 ? size / 4 : 0); ++i) form->offsetMap[i] = -1;
    int32_t index = 0;
    for (int32_t at = 0; at + 4 <= size; ++index) {
        const uint32_t word = VM_Read<uint32_t>(m_bytecode + at);
        form->offsetMap[at / 4] = index;
        const uint32_t length = VM_InstructionLength(wordAt(at));
        form->handlers[index] = at + static_cast<int32_t>(length) <= size || !(word & VMWord::OperandBit)
                                    ? ChooseHandler(word, m_bytecode + at + 4)
                                    : g_VMHandlers[VMWord::Handler(word)];
        at += static_cast<int32_t>(length);
    }
    // Common runs of four instructions get one handler for the whole run
    // (not while a breakpoint word stands in the run). The walk steps by the
    // saved words' lengths, as the instructions lie.
    index = 0;
    for (int32_t at = 0; at + 4 <= size; ++index) {
        const uint32_t length = VM_InstructionLength(wordAt(at));
        bool plain = true;
        for (int32_t look = at, n = 0; n < 4 && look + 4 <= size; ++n) {
            if (VM_Read<uint32_t>(m_bytecode + look) == kVMBreakWord) plain = false;
            look += static_cast<int32_t>(VM_InstructionLength(wordAt(look)));
        }
        if (plain)
            if (VMHandler fused = VM_ChooseFused(form->handlers, index, count, m_bytecode + at, size - at))
                form->handlers[index] = fused;
        at += static_cast<int32_t>(length);
    }
    // The spare entry: the loop may read it after the last instruction.
    form->handlers[count] = &VM_DoExit;
    // The run loop's steps; the last one stands at the code's end.
    index = 0;
    int32_t at = 0;
    for (; at + 4 <= size; ++index) {
        const uint32_t word = VM_Read<uint32_t>(m_bytecode + at);
        form->steps[index] = {form->handlers[index], word, at};
        at += static_cast<int32_t>(VM_InstructionLength(wordAt(at)));
    }
    // The end step (twice: the loop reads the offset after the running step).
    form->steps[count] = {&VM_EndOfCode, 0, at < size ? at : size};
    form->steps[count + 1] = form->steps[count];
    // A branch to the code's end lands on the end step.
    if (size > 0 && form->offsetMap[size / 4] < 0) form->offsetMap[size / 4] = count;
    VM_DecodeRuns(form->steps, count, m_bytecode, size, form->offsetMap);
    map.Insert(m_bytecode, form);
    m_handlers = form->handlers;
    m_offsetMap = form->offsetMap;
    m_steps = form->steps;
}

void VMBuffer::Release() {
    if (!m_handlers) return;
    auto& map = CodeBufferMap();
    ConvertedForm** entry = map.Find(m_bytecode);
    m_handlers = nullptr;
    m_offsetMap = nullptr;
    m_steps = nullptr;
    if (!entry || --(*entry)->users > 0) return;
    ConvertedForm* form = *entry;
    map.Remove(m_bytecode);
    delete[] form->handlers;
    delete[] form->offsetMap;
    delete[] form->steps;
    delete form;
}

int32_t VM_ConvertedFormCount() { return static_cast<int32_t>(CodeBufferMap().Count()); }

// ---------------------------------------------------------------------------
// Operand checks

// The handlers choose by bits 24 to 28 alone, so a branching handler
// branches whatever the branch and operand bits say.
bool VM_BranchTarget(uint32_t word, uint32_t at, int64_t* target) {
    const uint32_t handler = VMWord::Handler(word);
    if (handler < 22 || handler > 27 || handler == 25 || (handler == 27 && ((word >> 16) & 0xFF) == 0xF0))
        return false;
    *target = static_cast<int64_t>(at) + 4 * static_cast<int64_t>(VMWord::BranchWords(word));
    return true;
}

const char* VM_OperandMissing(uint32_t word) {
    const uint32_t handler = VMWord::Handler(word), type = VMWord::Type1(word);
    bool reads = false;
    switch (handler) {
    case 1:
    case 2:
    case 3: reads = true; break;            // push.l, push.g, push.b: a variable reference
    case 25: reads = type == VM_INT; break;  // a call by id
    case 30:
    case 31: reads = VMWord::Opcode(word) == 0xFF && (word & 0xFFFF) == 0xFFF5; break;  // pushref
    default: break;
    }
    const bool declared = (word & VMWord::OperandBit) && g_VMExtraBytes[type] >= 4;
    return reads && !declared ? "reads an operand it does not have" : nullptr;
}

namespace {

// The fault of an instruction's operand, or nullptr.
const char* OperandFault(uint32_t word, const uint8_t* operand, uint32_t stringCount, int64_t* value) {
    if (!(word & VMWord::OperandBit)) return nullptr;
    const uint32_t handler = VMWord::Handler(word), type1 = VMWord::Type1(word);
    if ((type1 == VM_STRING || type1 == VM_DEBUGSTRING) && handler == 0) {
        const uint32_t index = VM_Read<uint32_t>(operand);
        *value = index;
        return index >= stringCount ? "names a string past the string table" : nullptr;
    }
    if (handler == 25 && type1 == VM_INT) {
        const int32_t id = VM_Read<int32_t>(operand);
        const bool builtin = id >= 0 && id < g_BuiltinFunctionCount;
        const bool script = id >= FUNCTION_ID_SCRIPT_BASE && id <= FUNCTION_ID_EXTENSION_BASE;
        *value = id;
        return !builtin && !script && id <= FUNCTION_ID_EXTENSION_BASE ? "calls a function id that names nothing"
                                                                        : nullptr;
    }
    return nullptr;
}

bool BranchTarget(uint32_t word, uint32_t at, int64_t* target) { return VM_BranchTarget(word, at, target); }

bool CheckFailed(char* message, size_t messageSize, const char* name, const char* what, uint32_t at, int64_t value) {
    std::snprintf(message, messageSize, "Damaged game file: code %s: the instruction at %u %s (%lld)",
                  name ? name : "<unnamed>", at, what, static_cast<long long>(value));
    return false;
}

}  // namespace

bool VM_CheckCode(const uint8_t* code, uint32_t length, const char* name, uint32_t stringCount, char* message,
                  size_t messageSize) {
    return VM_CheckOperands(code, length, name, stringCount, message, messageSize) &&
           VM_CheckStack(code, length, name, message, messageSize);
}

bool VM_CheckOperands(const uint8_t* code, uint32_t length, const char* name, uint32_t stringCount, char* message,
                      size_t messageSize) {
    auto fail = [&](const char* what, uint32_t at, int64_t value) {
        return CheckFailed(message, messageSize, name, what, at, value);
    };
    // One walk: it marks the instruction starts (one bit per 4-byte unit),
    // checks operands and keeps the branches, whose targets are checked once
    // every start is known. A walk that runs past the end outranks any other
    // fault, then the first fault by address wins.
    struct Branch {
        uint32_t at;
        int64_t target;
    };
    thread_local std::vector<uint64_t> starts;
    thread_local std::vector<Branch> branches;
    starts.assign(length / 256 + 1, 0);
    branches.clear();
    uint64_t* const bits = starts.data();
    const char* operandFault = nullptr;
    uint32_t operandAt = 0;
    int64_t operandValue = 0;
    for (uint32_t at = 0; at + 4 <= length;) {
        bits[at / 256] |= uint64_t{1} << ((at / 4) & 63);
        const uint32_t word = VM_Read<uint32_t>(code + at);
        const uint32_t step = VM_InstructionLength(word);
        if (step > length - at) return fail("runs past the end of its code", at, step);
        int64_t target;
        if (BranchTarget(word, at, &target)) branches.push_back({at, target});
        if (operandFault == nullptr && (operandFault = OperandFault(word, code + at + 4, stringCount, &operandValue)))
            operandAt = at;
        at += step;
    }
    for (const Branch& b : branches) {
        if (operandFault != nullptr && b.at > operandAt) break;
        const int64_t t = b.target;
        if (t < 0 || t > length || (t & 3) ||
            (t < length && ((bits[t / 256] >> ((t / 4) & 63)) & 1) == 0))
            return fail("branches outside its code or into an operand", b.at, t);
    }
    if (operandFault != nullptr) return fail(operandFault, operandAt, operandValue);
    return true;
}

namespace {

struct WalkBranch {
    uint32_t at;
    int64_t target;
};

// One code's walk in progress. Its instruction starts are marked one 16-bit
// entry a word in `flags` (the walk's mark over the instruction's kind at each
// start; an entry written, not a bit gathered, so that nothing but the offset
// passes from one step to the next), and made into bits when the walk ends.
struct WalkLane {
    const uint8_t* code;
    uint32_t length;
    uint32_t at;
    uint64_t firstUnit;
    uint64_t* starts;  // one bit per word of the code
    uint64_t* busy;    // the starts of instructions of a class other than 0
    uint16_t* flags;   // one entry per word of the code
    uint32_t index;    // of its side
    VMCodeWalk::End end;
};

// The rest of a walk: its branches, its calls, its string indices' words
// and its first fault.
struct WalkSide {
    std::vector<uint64_t>* starts;
    std::vector<WalkBranch> branches;
    std::vector<uint32_t>* calls;
    std::vector<uint32_t> texts;  // the string indices' words (units of the code)
    std::vector<uint16_t> flags;
    std::vector<uint64_t> busy;
    VMCodeWalk walk;
};

thread_local WalkSide t_sides[kVMWalkLanes];
// The mark of this thread's current walk (the high byte of its sides' flags):
// an entry of an earlier walk holds another one, so the flags need no
// clearing between walks (all of them are cleared when the mark comes round
// again).
thread_local uint8_t t_mark = 0;

// A branch, a call or a string index: kept or checked.
[[gnu::noinline]] void WalkRare(uint32_t side, const uint8_t* code, uint32_t word, uint32_t at, uint32_t stringCount) {
    WalkSide& s = t_sides[side];
    int64_t value;
    if (BranchTarget(word, at, &value)) {
        s.branches.push_back({at, value});
    } else if ((word & VMWord::OperandBit) && VMWord::Handler(word) == 25) {
        s.calls->push_back(at);
    } else {
        s.texts.push_back(at / 4 + 1);
        if (s.walk.fault == nullptr && (s.walk.fault = OperandFault(word, code + at + 4, stringCount, &value))) {
            s.walk.faultAt = at;
            s.walk.faultValue = value;
        }
    }
}

// An instruction as the walk takes it, by its word's top half (opcode and
// types): its operand bytes, its class for the straight stack pass, and
// whether the walk hands it to WalkRare (a branch, a call by id, a string
// index).
constexpr uint8_t kWalkOperandBytes = 0x0F, kWalkClass = 0x70, kWalkRare = 0x80;

uint8_t WalkStepOf(uint32_t top) {
    const uint32_t word = top << 16;
    const uint32_t handler = VMWord::Handler(word), type1 = VMWord::Type1(word);
    const bool text = handler == 0 && (type1 == VM_STRING || type1 == VM_DEBUGSTRING);
    auto step = static_cast<uint8_t>(VM_InstructionLength(word) - 4);
    if ((word & VMWord::OperandBit) && (text || (handler == 25 && type1 == VM_INT))) step |= kWalkRare;
    // The branching handlers (22 to 27 but the call), whatever the other bits.
    if (handler - 22u <= 5u && handler != 25) step |= kWalkRare;
    return static_cast<uint8_t>(step | VM_StraightClassOf(top) << 4);
}

const uint8_t* WalkSteps() {
    static const uint8_t* steps = VM_TopHalfTable(&WalkStepOf);
    return steps;
}

// The starts among 64 words' flags (those that hold the mark), and those of
// them whose class is not 0.
void MarkedWords(const uint16_t* flags, uint8_t mark, uint64_t* starts, uint64_t* busy) {
#if defined(__SSE2__)
    const __m128i marked = _mm_set1_epi16(static_cast<short>(mark << 8)), high = _mm_set1_epi16(-256),
                  classes = _mm_set1_epi16(kWalkClass), zero = _mm_setzero_si128();
    uint64_t s = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        const auto* at = reinterpret_cast<const __m128i*>(flags + 16 * i);
        const __m128i lo = _mm_loadu_si128(at), hi = _mm_loadu_si128(at + 1);
        const __m128i startLo = _mm_cmpeq_epi16(_mm_and_si128(lo, high), marked);
        const __m128i startHi = _mm_cmpeq_epi16(_mm_and_si128(hi, high), marked);
        const __m128i idleLo = _mm_cmpeq_epi16(_mm_and_si128(lo, classes), zero);
        const __m128i idleHi = _mm_cmpeq_epi16(_mm_and_si128(hi, classes), zero);
        const auto start = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(startLo, startHi)) & 0xFFFF);
        const auto idle = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(idleLo, idleHi)) & 0xFFFF);
        s |= static_cast<uint64_t>(start) << (16 * i);
        b |= static_cast<uint64_t>(start & ~idle) << (16 * i);
    }
    *starts = s;
    *busy = b;
#else
    uint64_t s = 0, b = 0;
    for (int i = 0; i < 64; ++i) {
        const bool start = (flags[i] >> 8) == mark;
        s |= static_cast<uint64_t>(start) << i;
        b |= static_cast<uint64_t>(start && (flags[i] & kWalkClass) != 0) << i;
    }
    *starts = s;
    *busy = b;
#endif
}

// A whole walk's operand words: every word of the code but its instruction
// starts (the instructions tile the code), less the string indices' words.
void MarkOperands(const WalkLane& lane, uint64_t* operands) {
    const uint32_t units = lane.length / 4;
    for (uint32_t block = 0; 64 * block < units; ++block) {
        uint64_t marks = ~lane.starts[block];
        if (units - 64 * block < 64) marks &= (uint64_t{1} << (units - 64 * block)) - 1;
        if (marks == 0) continue;
        const uint64_t unit = lane.firstUnit + 64 * block;
        operands[unit / 64] |= marks << (unit & 63);
        // The rest in the next word, which holds some of the code's words then.
        if (const uint64_t rest = (unit & 63) ? marks >> (64 - (unit & 63)) : 0) operands[unit / 64 + 1] |= rest;
    }
    for (const uint32_t text : t_sides[lane.index].texts) {
        const uint64_t unit = lane.firstUnit + text;
        operands[unit / 64] &= ~(uint64_t{1} << (unit & 63));
    }
}

// One instruction of a lane, checked; false once its walk has ended (again
// on every later call).
constexpr uint32_t kLongestInstruction = 12;

bool WalkStepChecked(WalkLane& lane, uint32_t stringCount, const uint8_t* steps, uint16_t mark) {
    const uint32_t at = lane.at;
    if (at >= lane.length) return false;
    if (lane.length - at < 4) {
        lane.end = VMCodeWalk::EndsInside;
        return false;
    }
    const uint32_t word = VM_Read<uint32_t>(lane.code + at);
    const uint8_t kind = steps[word >> 16];
    const uint32_t step = 4 + (kind & kWalkOperandBytes);
    if (step > lane.length - at) {
        lane.end = VMCodeWalk::RunsPast;
        return false;
    }
    lane.flags[at / 4] = static_cast<uint16_t>(kind | mark);
    if (kind & kWalkRare) WalkRare(lane.index, lane.code, word, at, stringCount);
    lane.at = at + step;
    return true;
}

// Up to `most` instructions of each of kLanes lanes side by side, unchecked:
// each lane has at least kLongestInstruction bytes left for each step. Each
// instruction's length waits on its word, and one lane's wait overlaps the
// others'; only the lanes' offsets pass from step to step. The rare
// instructions are kept in step order (so in each lane's own order) and
// handed to WalkRare after the steps.
template <uint32_t kLanes>
void WalkUnchecked(WalkLane* lanes, uint32_t stringCount, const uint8_t* steps, uint16_t mark) {
    constexpr uint32_t kMost = 128;
    uint64_t rare[kMost * kLanes];
    uint32_t at[kLanes];
    const uint8_t* code[kLanes];
    uint16_t* flags[kLanes];
    for (uint32_t j = 0; j < kLanes; ++j) {
        at[j] = lanes[j].at;
        code[j] = lanes[j].code;
        flags[j] = lanes[j].flags;
    }
    for (;;) {
        uint32_t n = kMost;
        for (uint32_t j = 0; j < kLanes; ++j) n = std::min(n, (lanes[j].length - at[j]) / kLongestInstruction);
        if (n == 0) break;
        uint32_t rareCount = 0;
        for (; n > 0; --n) {
#pragma GCC unroll 8
            for (uint32_t j = 0; j < kLanes; ++j) {
                const uint32_t a = at[j];
                const uint32_t word = VM_Read<uint32_t>(code[j] + a);
                const uint8_t kind = steps[word >> 16];
                flags[j][a / 4] = static_cast<uint16_t>(kind | mark);
                if (__builtin_expect((kind & kWalkRare) != 0, 0)) rare[rareCount++] = (uint64_t{a} << 3) | j;
                at[j] = a + 4 + (kind & kWalkOperandBytes);
            }
        }
        for (uint32_t r = 0; r < rareCount; ++r) {
            const auto j = static_cast<uint32_t>(rare[r] & 7), a = static_cast<uint32_t>(rare[r] >> 3);
            WalkRare(lanes[j].index, code[j], VM_Read<uint32_t>(code[j] + a), a, stringCount);
        }
    }
    for (uint32_t j = 0; j < kLanes; ++j) lanes[j].at = at[j];
}

// The end of a lane's walk: its starts made into bits, its operand words
// marked, its branches' targets checked against its starts and, when it
// found no fault, the straight stack pass.
VMCodeWalk FinishLane(const WalkLane& lane, uint64_t* operands, uint8_t mark) {
    for (uint32_t block = 0, blocks = lane.length / 256 + 1; block < blocks; ++block)
        MarkedWords(lane.flags + 64 * block, mark, &lane.starts[block], &lane.busy[block]);
    VMCodeWalk walk = t_sides[lane.index].walk;
    walk.end = lane.end;
    walk.endAt = lane.at;
    if (walk.end != VMCodeWalk::Whole) return walk;
    MarkOperands(lane, operands);
    const uint32_t length = lane.length;
    for (const WalkBranch& b : t_sides[lane.index].branches) {
        if (walk.fault != nullptr && b.at > walk.faultAt) break;
        const int64_t t = b.target;
        if (t < 0 || t > length || (t & 3) || (t < length && ((lane.starts[t / 256] >> ((t / 4) & 63)) & 1) == 0)) {
            walk.fault = "branches outside its code or into an operand";
            walk.faultAt = b.at;
            walk.faultValue = t;
            break;
        }
    }
    if (walk.fault == nullptr)
        walk.straight = VM_StraightStackSound(lane.code, lane.length, lane.starts, lane.busy, lane.flags);
    return walk;
}

}  // namespace

void VM_WalkCodes(const VMCodeSpan* codes, uint32_t count, uint64_t* operands, uint32_t stringCount,
                  VMCodeWalk* walks, std::vector<uint32_t>* calls, std::vector<uint64_t>* starts) {
    if (count > kVMWalkLanes) count = kVMWalkLanes;
    const uint8_t* const steps = WalkSteps();
    if (++t_mark == 0) {
        for (WalkSide& side : t_sides) std::fill(side.flags.begin(), side.flags.end(), 0);
        t_mark = 1;
    }
    const uint8_t mark = t_mark;
    const auto markHigh = static_cast<uint16_t>(mark << 8);
    WalkLane lanes[kVMWalkLanes];
    for (uint32_t i = 0; i < count; ++i) {
        WalkSide& side = t_sides[i];
        side.starts = &starts[i];
        side.starts->resize(codes[i].length / 256 + 1);
        // Whole blocks of 64 words' flags, read when the starts are made.
        const size_t flagCount = 64 * (static_cast<size_t>(codes[i].length) / 256 + 1);
        if (side.flags.size() < flagCount) side.flags.resize(flagCount, 0);
        side.busy.resize(codes[i].length / 256 + 1);
        side.branches.clear();
        side.calls = &calls[i];
        side.calls->clear();
        side.texts.clear();
        side.walk = VMCodeWalk{};
        lanes[i] = {codes[i].code, codes[i].length, 0, codes[i].firstUnit, side.starts->data(), side.busy.data(),
                    side.flags.data(), i, VMCodeWalk::Whole};
    }
    // The lanes side by side while every one has room; then, while any has,
    // the full lanes of the first half; then each lane alone.
    if (count == kVMWalkLanes) {
        WalkUnchecked<kVMWalkLanes>(lanes, stringCount, steps, markHigh);
        for (bool all = true; all;)
            for (uint32_t j = 0; j < kVMWalkLanes; ++j) all &= WalkStepChecked(lanes[j], stringCount, steps, markHigh);
    } else if (count >= kVMWalkLanes / 2) {
        WalkUnchecked<kVMWalkLanes / 2>(lanes, stringCount, steps, markHigh);
    }
    for (uint32_t i = 0; i < count; ++i) {
        WalkLane& lane = lanes[i];
        WalkUnchecked<1>(&lane, stringCount, steps, markHigh);
        while (WalkStepChecked(lane, stringCount, steps, markHigh)) {
        }
        walks[i] = FinishLane(lane, operands, mark);
    }
}

const char* VM_CallFault(const uint8_t* code, uint32_t at, int64_t* value) {
    return OperandFault(VM_Read<uint32_t>(code + at), code + at + 4, 0, value);
}

void VM_CheckMessage(char* message, size_t messageSize, const char* name, const char* what, uint32_t at,
                     int64_t value) {
    CheckFailed(message, messageSize, name, what, at, value);
}
