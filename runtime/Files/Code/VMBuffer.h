// Code buffers: the bytecode of one code object (or a code object's line
// records), its converted form for the interpreter (a handler per
// instruction and an instruction index per 4-byte unit), and the instruction
// word's fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct VMFrame;

// The handler convention: (instruction word, value-stack top, the bytes after
// the word, frame) -> the new value-stack top.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

namespace VMWord {
constexpr uint32_t Opcode(uint32_t word) { return word >> 24; }
constexpr uint32_t Handler(uint32_t word) { return (word >> 24) & 0x1F; }
constexpr uint32_t Type1(uint32_t word) { return (word >> 16) & 0xF; }
constexpr uint32_t Type2(uint32_t word) { return (word >> 20) & 0xF; }
constexpr int32_t Immediate(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
constexpr uint32_t Mode(uint32_t word) { return (word >> 8) & 0xF; }
constexpr uint32_t BranchBit = 0x20000000u;
constexpr uint32_t OperandBit = 0x40000000u;
// Word offset of a branch: bits 0..22, signed.
constexpr int32_t BranchWords(uint32_t word) { return static_cast<int32_t>(word << 9) >> 9; }
}  // namespace VMWord

// Data types of the type nibbles.
enum VMType : uint32_t {
    VM_DOUBLE = 0,
    VM_FLOAT = 1,
    VM_INT = 2,
    VM_LONG = 3,
    VM_BOOL = 4,
    VM_VARIABLE = 5,
    VM_STRING = 6,
    VM_DEBUGSTRING = 7,
    VM_DELETE = 8,
    VM_UNDEFINED = 9,
    VM_SHORT = 15,
};

// Bytes of the operand that follows a word with bit 30 set, by type1 (types 0 to 15).
extern const uint8_t g_VMExtraBytes[16];
// The operand size of types 0..6; 0 for every other type.
int32_t VM_OperandSize(uint32_t type);
// Bytes an item of the type takes on the value stack (0 for types without items).
extern const uint8_t g_VMSlotSize[16];
// A byte per instruction word's top half (opcode and types), `of(word >> 16)`,
// for walks that choose by those bits alone; made anew on each call.
const uint8_t* VM_TopHalfTable(uint8_t (*of)(uint32_t top));
// The length of the instruction with this word.
inline uint32_t VM_InstructionLength(uint32_t word) {
    return 4 + ((word & VMWord::OperandBit) ? g_VMExtraBytes[VMWord::Type1(word)] : 0);
}

// One instruction of the converted form as the run loop takes it: its
// handler, its word as conversion found it and its byte offset. The first
// instruction of a fused run also carries the run's operands decoded once
// (kind not kVMRunNone), which the loop runs inline; its handler stays for
// everything the inline form does not take.
enum VMRunKind : uint8_t {
    kVMRunNone,
    kVMRunLocalLocal,    // d = a +/- b
    kVMRunLocalReal,     // d = a +/- k
    kVMRunMember,        // push a.member b
    kVMRunMemberArith,   // d = a +/- local(b).member(m)
    kVMRunCompareLocal,  // if a <cmp> b branch
    kVMRunCompareReal,   // if a <cmp> k branch
    kVMRunPushReal,      // push.d k
    kVMRunPushLocal,     // push.v local a
    kVMRunPopLocal,      // pop.v.v local a (whole)
    kVMRunIntToValue,    // conv.i.v
    kVMRunRealToValue,   // conv.d.v
    kVMRunValuesArith,   // add/sub.v.v
    kVMRunValueRealArith,  // add/sub.d.v
    kVMRunValueToInt,      // conv.v.i
    kVMRunPushElement,     // push.v local a[] (the index on the stack)
    kVMRunPopElement,      // pop.v.v local a[] (the index on the stack)
    kVMRunPushArgument,    // push.v argument a (its number)
    kVMRunCall,            // a script call: the loop goes on in the other code
    kVMRunReturn,          // a return: the loop goes on in the caller's code
    kVMRunPushRealValue,   // push.d k, conv.d.v
    kVMRunDropValue,       // popz.v
    kVMRunArgumentArith,   // push.v argument a, add/sub.v.v: the top value +/- the argument
    kVMRunTextToValue,     // conv.s.v
    kVMRunValueToText,     // conv.v.s
    kVMRunCountLoop,       // a = a +/- k, b to the test of a against a real (a loop's step and test)
    kVMRunLocalLocalOwn,   // a = a +/- b, no b after it
};
// The run loop keeps the cells of up to kVMRunCells locals of a code in a
// table of its own, by an index given at conversion; kVMNoCell: not kept.
constexpr uint8_t kVMRunCells = 8, kVMNoCell = kVMRunCells;
struct VMStep {
    VMHandler handler;
    uint32_t word;
    int32_t offset;
    uint8_t run = kVMRunNone;
    uint8_t sub = 0;      // arithmetic: subtract; a test: its comparison kind (1 to 6)
    uint8_t onTrue = 0;   // a test: the branch is taken when the comparison holds
    uint8_t same = 0;     // arithmetic: the destination is local a
    // A test: whether the branch is taken, bit n for n = (l - r below -epsilon)
    // + 2 (above epsilon), for operands that are no NaN.
    uint8_t taken = 0;
    // Arithmetic whose b back leads to a test of its destination: the test
    // takes the cell just written.
    uint8_t testsResult = 0;
    uint8_t ca = kVMNoCell, cb = kVMNoCell, cd = kVMNoCell;  // the run loop's cell indices of a, b, d
    int32_t a = 0, b = 0, d = 0, m = 0;  // slots: operands, destination, member
    double k = 0;
    int32_t past = 0;     // the index after the run
    int32_t target = -1;  // a test: the branch's index; arithmetic: the index a following plain b goes to (-1 none)
};

class VMBuffer {
public:
    VMBuffer() = default;
    // Releases the converted form, then frees the bytes unless they lie inside
    // the loaded game data image.
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Gives the buffer a handler array and an offset map; code buffers over the
    // same bytes share one converted form. Idempotent.
    void Convert();
    // Drops the converted form. The buffer that made it frees it once every
    // buffer sharing it has released it.
    void Release();

    uint32_t m_length = 0;  // bytes of bytecode
    uint32_t m_entry = 0;   // where the code's first instruction lies: a child function's place in the shared bytes
    uint32_t m_locals = 0;
    uint32_t m_argumentWord = 0;
    uint8_t* m_bytecode = nullptr;
    VMHandler* m_handlers = nullptr;  // one per instruction, plus a spare
    int32_t* m_offsetMap = nullptr;   // instruction index per 4-byte unit, -1 inside an operand
    VMStep* m_steps = nullptr;        // one per instruction, then the code's end (twice)
};

// Checks what conversion and the handlers trust: every instruction inside
// the code, every branch onto an instruction start of its code (or its end),
// every operand a handler reads present, every string index inside the
// string table, every call id naming a built-in, a script id or an
// extension, and the value stack as VM_CheckStack checks it. False with the
// message for the first fault.
bool VM_CheckCode(const uint8_t* code, uint32_t length, const char* name, uint32_t stringCount, char* message,
                  size_t messageSize);
// VM_CheckCode without the value stack's check.
bool VM_CheckOperands(const uint8_t* code, uint32_t length, const char* name, uint32_t stringCount, char* message,
                      size_t messageSize);
// The most one code's own items may take on the value stack.
constexpr uint32_t kVMMaxCodeStack = 4u << 20;
// Checks the code's use of the value stack along every way through it (its
// branches and the handlers of its try blocks): no instruction takes more
// than the code put on the stack, or an item of another kind than lies
// there (raw numbers, texts, values, with-block records), or what an open
// try block keeps; every instruction is reached with one stack; the stack
// stays within kVMMaxCodeStack. False with the message for the first fault.
// The walk starts, with an empty stack, at 0 and at each of the entries
// given (the child functions that share the bytes), which must be
// instruction starts. `starts`: the code's instruction starts as
// VM_WalkCodes found them in a whole walk of these very instruction words
// (one bit per word), which spares the check its own walk from word to word.
bool VM_CheckStack(const uint8_t* code, uint32_t length, const char* name, char* message, size_t messageSize,
                   const uint32_t* entries = nullptr, size_t entryCount = 0, bool fromStart = true,
                   const uint64_t* starts = nullptr);
// Whether a code that VM_WalkCodes walked whole (its instruction starts
// `starts`) runs straight from its start, with nothing that branches, opens a
// with block or a try, and a sound value stack, each call by id taken as the
// call of a function that exists: the check's answer for that code once
// every call's id, which patching sets later, passes VM_CallTakenPlain (and
// no variable reference's flags have changed since). False leaves the answer
// to VM_CheckStack. `busy` and `kinds`, when given, are the starts of the
// instructions whose class (VM_StraightClassOf) is not 0 and each word's
// class in bits 4 to 6, which spare the pass reading the other instructions.
bool VM_StraightStackSound(const uint8_t* code, uint32_t length, const uint64_t* starts,
                           const uint64_t* busy = nullptr, const uint16_t* kinds = nullptr);
// The class (0 to 7) the straight pass of VM_StraightStackSound gives an
// instruction by its word's top half: 0 for one that does nothing there.
uint8_t VM_StraightClassOf(uint32_t top);
// Whether the value-stack check takes the call by id at `code + at` as the
// call of a function that exists: its id names one and neither opens a try
// block nor calls a script by an id it does not pass.
bool VM_CallTakenPlain(const uint8_t* code, uint32_t at);
// The target of a branching instruction (b, bt, bf, pushenv, popenv other
// than its leaving form), chosen as the handler chooses: by the handler bits
// alone; false for any other instruction.
bool VM_BranchTarget(uint32_t word, uint32_t at, int64_t* target);
// The fault of an instruction whose handler reads an operand the word does
// not declare (or declares too short), or nullptr.
const char* VM_OperandMissing(uint32_t word);
// The first walk of codes at load, which does the check's work once: it
// stops where the walk leaves the code (ending inside an instruction, or an
// instruction running past the end), notes the first fault by address that
// does not depend on call operands (a branch or a string index), appends the
// offsets of call-by-id instructions to its calls, whose ids are checked later
// (references are patched between), and, when the walk is whole, marks in
// `operands` the operand words whose later change leaves the check's answer
// to the call ids alone: every operand word but a string index's, the code's
// first word being unit `firstUnit`.
struct VMCodeWalk {
    enum End { Whole, EndsInside, RunsPast } end = Whole;
    uint32_t endAt = 0;
    const char* fault = nullptr;  // nullptr: none besides the calls'
    uint32_t faultAt = 0;
    int64_t faultValue = 0;
    // VM_StraightStackSound's answer, for a whole walk without a fault (else
    // false), found while the code's words are still in the cache.
    bool straight = false;
};
// Walks up to kVMWalkLanes codes side by side, each as one walk would:
// `walks[i]`, `calls[i]` and `starts[i]` for `codes[i]`; `starts[i]` gets one
// bit per word of the code (bit `at / 4`) at each instruction start, all of
// them when the walk is whole.
constexpr uint32_t kVMWalkLanes = 8;
struct VMCodeSpan {
    const uint8_t* code;
    uint32_t length;
    uint64_t firstUnit;
};
void VM_WalkCodes(const VMCodeSpan* codes, uint32_t count, uint64_t* operands, uint32_t stringCount,
                  VMCodeWalk* walks, std::vector<uint32_t>* calls, std::vector<uint64_t>* starts);
// The fault of the call instruction at `code + at`, or nullptr.
const char* VM_CallFault(const uint8_t* code, uint32_t at, int64_t* value);
// The check's message for a fault.
void VM_CheckMessage(char* message, size_t messageSize, const char* name, const char* what, uint32_t at,
                     int64_t value);

// Converted forms alive (tests).
int32_t VM_ConvertedFormCount();
