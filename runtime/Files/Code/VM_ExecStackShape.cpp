// The value stack as bytecode uses it, found by walking the code: what each
// instruction takes from the stack and leaves on it, followed along every
// branch and into the handlers of its try blocks. The load check refuses
// code that takes more than it put on the stack, takes an item of another
// kind than lies there, reaches one instruction with two different stacks or
// grows the stack past its bound; every instruction then finds the items its
// handler reads. The error release walks the same way to find the values and
// texts under a failing instruction's operands.
//   ---- The stack as the walk sees it
//   ---- What each instruction does to it
//   ---- The walk
//   ---- The load check and the error release
#include "Code/VM_ExecInternal.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainCodeObject.h"
#include "Base/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecWith.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The stack as the walk sees it

// Items as far as the handlers' reads go: raw bytes (numbers of any type:
// a numeric read of any width may take them), a text reference, a whole
// value and an environment record (24 to 40 bytes at run time).
enum Kind : uint8_t { kRaw, kText, kValue, kEnv };
constexpr uint32_t kTextBytes = 8, kValueBytes = 16, kEnvBytes = 40;
// Not a kind: the straight pass's top of an empty stack, which no raw push grows.
constexpr auto kNoRun = static_cast<Kind>(0xFF);

// A stack is a chain of nodes from its top down, node 0 being the empty
// stack; a run of raw bytes is one node. The states kept at branch targets
// share nodes, which then never change; a node made since the last state was
// kept belongs to the walking stack alone, which changes it in place (a
// straight run of code then reuses a few nodes instead of making one per
// push).
struct Node {
    uint32_t below;
    uint32_t bytes;
    Kind kind;
};

// The open try handlers, innermost first: each keeps the depth its try had.
struct Try {
    uint32_t outer;
    uint32_t floor;
};

struct State {
    uint32_t top = 0;
    uint32_t depth = 0;  // bytes, an environment record counted as 40
    uint32_t tries = 0;  // 0: none open
};

// The item an operand of a type is on the stack (bytes 0: no item).
struct Item {
    Kind kind;
    uint32_t bytes;
};
Item ItemOf(uint32_t type) {
    switch (type) {
    case VM_DOUBLE:
    case VM_LONG: return {kRaw, 8};
    case VM_FLOAT:
    case VM_INT:
    case VM_BOOL: return {kRaw, 4};
    case VM_VARIABLE: return {kValue, kValueBytes};
    case VM_STRING: return {kText, kTextBytes};
    default: return {kRaw, 0};
    }
}

constexpr uint32_t kRefChained = 1u << 28, kRefImmediateTarget = 1u << 29, kRefAddScriptBase = 1u << 30,
                   kRefNoIndex = 1u << 31;
constexpr int32_t kTargetStack = -9, kTargetKey = -10;
constexpr uint32_t kLeaveBlock = 0xF0;

uint32_t WordAt(const uint8_t* code, uint32_t at) {
    uint32_t word = VM_Read<uint32_t>(code + at);
    uint32_t saved;
    if (word == kVMBreakWord && VM_BreakpointSavedWord(code + at, &saved)) word = saved;
    return word;
}

bool BuiltinNamed(int32_t id, const char* name) {
    if (id < 0 || id >= g_BuiltinFunctionCount) return false;
    const char* own = g_BuiltinFunctions[id].m_name;
    return own && own[0] == name[0] && std::strcmp(own, name) == 0;
}

// The int32 a constant push followed by a conversion to a value gives
// (push.i, push.e, push of an int, a whole real or an int64 in range; then
// conv from that type to a value); false for any other pair.
bool ConstantValue(uint32_t push, const uint8_t* operand, uint32_t conv, int32_t* value) {
    if (VMWord::Handler(conv) != 7 || VMWord::Mode(conv) != 0 || VMWord::Type2(conv) != VM_VARIABLE) return false;
    const uint32_t from = VMWord::Type1(conv), handler = VMWord::Handler(push), type = VMWord::Type1(push);
    const bool hasOperand = (push & VMWord::OperandBit) != 0;
    if (handler == 4 || (handler == 0 && type == VM_SHORT)) {
        *value = VMWord::Immediate(push);
        return from == VM_INT;
    }
    if (handler != 0 || !hasOperand || type != from) return false;
    if (type == VM_INT) {
        *value = VM_Read<int32_t>(operand);
        return true;
    }
    if (type == VM_DOUBLE) {
        const double x = VM_Read<double>(operand);
        if (!(x >= -2147483648.0 && x <= 2147483647.0) || x != static_cast<double>(static_cast<int32_t>(x)))
            return false;
        *value = static_cast<int32_t>(x);
        return true;
    }
    if (type == VM_LONG) {
        const int64_t x = VM_Read<int64_t>(operand);
        if (x < INT32_MIN || x > INT32_MAX) return false;
        *value = static_cast<int32_t>(x);
        return true;
    }
    return false;
}

// A with block's target given by value: pushenv right after the constant -9
// made a value, which takes the target value below it too. The run time
// decides by the same two instructions, whatever value the -9 slot holds.
bool HolderPattern(const uint8_t* code, uint32_t pushAt, uint32_t convAt) {
    int32_t value;
    return ConstantValue(WordAt(code, pushAt), code + pushAt + 4, WordAt(code, convAt), &value) && value == -9;
}

// ---------------------------------------------------------------------------
// What each instruction does to it

enum class Flow { Next, Stop, Fault };

class Walk {
public:
    // entries: where else the walk starts with an empty stack (child
    // functions inside the bytes); fromStart: whether it starts at 0.
    // starts: the instruction starts, as VM_CheckStack takes them.
    void Reset(const uint8_t* code, uint32_t length, const uint32_t* entries = nullptr, size_t entryCount = 0,
               bool fromStart = true, const uint64_t* starts = nullptr, const uint64_t* busy = nullptr,
               const uint16_t* kinds = nullptr) {
        m_code = code;
        m_starts = starts;
        m_busy = busy;
        m_kinds = kinds;
        m_length = length;
        m_fault = nullptr;
        m_entries = entries;
        m_entryCount = entryCount;
        m_fromStart = fromStart;
    }

    // Walks the code from its starts; false with the fault. With a probe
    // offset the walk stops at that instruction, keeping the stack it finds
    // there once the instruction's operands are taken.
    bool Run(int64_t probe = -1);
    // The straight pass alone, each call by id taken as a call of a function
    // that exists, whatever its id: true when the code runs straight and its
    // stack is then sound.
    bool RunStraightWithPlainCalls() {
        StartWalk();
        m_plainCalls = true;
        const bool straight = RunStraight();
        m_plainCalls = false;
        return straight;
    }
    bool m_probed = false;
    State m_probeState;
    // The items of a state's stack, bottom first (raw bytes as 4-byte ints).
    void ItemsOf(const State& s, std::vector<uint8_t>* items) const;

    const char* m_fault = nullptr;
    uint32_t m_faultAt = 0;
    int64_t m_faultValue = 0;

private:
    struct Branch {
        uint32_t at;
        int64_t target;
    };
    struct TrySite {
        uint32_t at;
        uint32_t before[3];  // the three instructions before the call, nearest first
        int64_t target;      // where its handler resumes
        bool withValue;      // the thrown value on top there
    };
    static constexpr int32_t kNotStart = -2, kStart = -1;

    bool Fail(uint32_t at, const char* what, int64_t value) {
        if (m_fault == nullptr) {
            m_fault = what;
            m_faultAt = at;
            m_faultValue = value;
        }
        return false;
    }
    bool IsLeader(uint64_t at) const { return at < m_length && m_mark[at / 4] >= 0; }
    bool TakesHolder(uint32_t at) const { return std::binary_search(m_holders.begin(), m_holders.end(), at); }
    // Finds the instruction starts, branches, try sites and holders.
    bool Scan();
    // Code that runs straight from its start, scanned and walked in one pass
    // without marking starts or keeping sites, the common pushes taken
    // inline. True only when the code is whole, nothing in it branches,
    // opens a with block or a try, and its stack is sound; anything else
    // leaves the answer and its message to the scan and the walk after it.
    bool RunStraight();
    struct Straight;
    bool StraightPush(Straight& t, Kind kind, uint32_t bytes);
    void StraightStore(const Straight& t);
    void StraightLoad(Straight& t);
    [[gnu::noinline]] bool StraightOther(uint32_t at, uint32_t word, Straight& t);
    void StartWalk() {
        m_nodes.assign(1, Node{0, 0, kRaw});
        m_frozen = 1;
        m_made = 1;
        m_tries.assign(1, Try{0, 0});
        m_budget = (uint64_t{1} << 20) + 16 * static_cast<uint64_t>(m_length / 4);
        m_endReached = false;
    }
    bool Reach(uint32_t target, const State& s);
    bool Equal(const State& a, const State& b);
    Flow Step(uint32_t at, uint32_t word, const uint8_t* operand, State& s, bool takesOnly);

    // The stack's own operations; false after the fault.
    uint32_t Floor(const State& s) const { return s.tries ? m_tries[s.tries].floor : 0; }
    bool Push(State& s, Kind kind, uint32_t bytes);
    bool TakeRaw(State& s, uint32_t bytes);
    bool Take(State& s, Kind kind);
    bool Take(State& s, Item item) {
        return item.bytes == 0 || (item.kind == kRaw ? TakeRaw(s, item.bytes) : Take(s, item.kind));
    }
    bool TakeValues(State& s, uint32_t n);
    bool Peek(const State& s, Kind kind, uint32_t bytes);
    bool Taken(const State& s);
    // Takes `bytes` from the top into m_moved (top first): raw runs may be
    // split, other items must lie whole inside; `consumes`: the open try's
    // floor holds.
    bool TakeBytes(State& s, uint32_t bytes, bool consumes);
    bool PutBack(State& s);
    bool Rotate(uint32_t word, State& s, bool takesOnly);
    bool Dup(uint32_t word, State& s, bool takesOnly);
    // Every node made so far is shared from now on (a state is kept or copied).
    void Freeze() { m_frozen = static_cast<uint32_t>(m_nodes.size()); }
    // The top node goes; the walking stack's own last node is given back.
    void Drop(State& s) {
        const uint32_t top = s.top;
        s.top = m_nodes[top].below;
        if (top >= m_frozen && top + 1 == m_nodes.size()) m_nodes.pop_back();
    }
    // The top run of raw bytes keeps `bytes` of its bytes.
    void Split(State& s, uint32_t bytes) {
        ++m_made;
        if (s.top >= m_frozen) {
            m_nodes[s.top].bytes = bytes;
            return;
        }
        m_nodes.push_back({m_nodes[s.top].below, bytes, kRaw});
        s.top = static_cast<uint32_t>(m_nodes.size() - 1);
    }

    const uint8_t* m_code = nullptr;
    uint32_t m_length = 0;
    const uint32_t* m_entries = nullptr;
    const uint64_t* m_starts = nullptr;
    // The starts of instructions that do something (the class of each
    // start in bits 4 to 6 of its word's kind), as VM_WalkCodes gives them.
    const uint64_t* m_busy = nullptr;
    const uint16_t* m_kinds = nullptr;
    size_t m_entryCount = 0;
    bool m_fromStart = true;
    bool m_plainCalls = false;
    uint32_t m_end = 0;  // past the last whole instruction
    int64_t m_probe = -1;
    bool m_endReached = false;
    State m_endState;
    uint32_t m_at = 0;   // the instruction the walk is at
    uint64_t m_budget = 0;
    std::vector<Node> m_nodes;
    uint32_t m_frozen = 1;  // nodes below this index are shared
    uint64_t m_made = 1;    // nodes made, counting those changed in place
    std::vector<Try> m_tries;
    std::vector<int32_t> m_mark;  // per 4-byte unit: not a start, a start, or a branch target's state index
    std::vector<Branch> m_branches;
    std::vector<TrySite> m_trySites;
    std::vector<uint32_t> m_holders;  // the pushenv that take a target value below theirs
    std::vector<State> m_states;
    std::vector<uint8_t> m_reached;
    std::vector<uint32_t> m_work;
    std::vector<Node> m_moved;
};

[[gnu::always_inline]] inline bool Walk::Push(State& s, Kind kind, uint32_t bytes) {
    if (m_budget == 0) return Fail(m_at, "uses the value stack beyond what the check follows", m_made);
    --m_budget;
    ++m_made;
    Node& top = m_nodes[s.top];
    if (kind == kRaw && s.top != 0 && top.kind == kRaw) {
        if (s.top >= m_frozen) {
            top.bytes += bytes;
        } else {
            m_nodes.push_back({top.below, top.bytes + bytes, kRaw});
            s.top = static_cast<uint32_t>(m_nodes.size() - 1);
        }
    } else {
        m_nodes.push_back({s.top, bytes, kind});
        s.top = static_cast<uint32_t>(m_nodes.size() - 1);
    }
    s.depth += bytes;
    if (s.depth > kVMMaxCodeStack) return Fail(m_at, "grows the value stack past its bound", s.depth);
    return true;
}

bool Walk::Taken(const State& s) {
    return s.depth >= Floor(s) || Fail(m_at, "takes what its open try block keeps on the value stack", s.depth);
}

bool Walk::TakeRaw(State& s, uint32_t bytes) {
    if (bytes == 0) return true;
    if (s.top == 0) return Fail(m_at, "takes more from the value stack than the code put on it", bytes);
    const Node top = m_nodes[s.top];
    if (top.kind != kRaw || top.bytes < bytes)
        return Fail(m_at, "takes an item of another kind than the value stack holds", bytes);
    if (top.bytes == bytes) {
        Drop(s);
    } else {
        Split(s, top.bytes - bytes);
    }
    s.depth -= bytes;
    return Taken(s);
}

bool Walk::Take(State& s, Kind kind) {
    if (s.top == 0) return Fail(m_at, "takes more from the value stack than the code put on it", kind);
    const Node& top = m_nodes[s.top];
    if (top.kind != kind) return Fail(m_at, "takes an item of another kind than the value stack holds", kind);
    s.depth -= top.bytes;
    Drop(s);
    return Taken(s);
}

bool Walk::TakeValues(State& s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (!Take(s, kValue)) return false;
    return true;
}

bool Walk::Peek(const State& s, Kind kind, uint32_t bytes) {
    if (s.top == 0) return Fail(m_at, "reads more from the value stack than the code put on it", bytes);
    const Node& top = m_nodes[s.top];
    if (top.kind != kind || top.bytes < bytes)
        return Fail(m_at, "reads an item of another kind than the value stack holds", bytes);
    return true;
}

bool Walk::TakeBytes(State& s, uint32_t bytes, bool consumes) {
    m_moved.clear();
    while (bytes > 0) {
        if (s.top == 0) return Fail(m_at, "takes more from the value stack than the code put on it", bytes);
        const Node top = m_nodes[s.top];
        if (top.kind == kRaw && top.bytes > bytes) {
            m_moved.push_back({0, bytes, kRaw});
            Split(s, top.bytes - bytes);
            s.depth -= bytes;
            break;
        }
        if (top.kind == kEnv || top.bytes > bytes)
            return Fail(m_at, "moves part of an item on the value stack", bytes);
        m_moved.push_back(top);
        Drop(s);
        s.depth -= top.bytes;
        bytes -= top.bytes;
    }
    return !consumes || Taken(s);
}

bool Walk::PutBack(State& s) {
    for (size_t i = m_moved.size(); i-- > 0;)
        if (!Push(s, m_moved[i].kind, m_moved[i].bytes)) return false;
    return true;
}

// pop with type 15: the top item goes under the n bytes below it, then the
// top moves m bytes up (what it passes is dropped).
bool Walk::Rotate(uint32_t word, State& s, bool takesOnly) {
    const Item item = ItemOf(VMWord::Type2(word));
    const int32_t n = 4 * static_cast<int8_t>(word & 0xFF), m = 4 * static_cast<int8_t>((word >> 8) & 0xFF);
    if (takesOnly) return true;
    if (m < 0) return Fail(m_at, "moves the value stack's top below what the code put on it", m);
    if (n > 0) {
        const uint32_t moved = static_cast<uint32_t>(n) + item.bytes;
        if (s.depth < moved || s.depth - moved < Floor(s))
            return Fail(m_at, "moves more of the value stack than the code put on it", moved);
        if (!Take(s, item) || !TakeBytes(s, static_cast<uint32_t>(n), true)) return false;
        if (item.bytes > 0 && !Push(s, item.kind, item.bytes)) return false;
        if (!PutBack(s)) return false;
    }
    return m == 0 || TakeBytes(s, static_cast<uint32_t>(m), true);
}

bool Walk::Dup(uint32_t word, State& s, bool takesOnly) {
    const uint32_t type = (word >> 16) & 0xFF;
    if (type > VM_STRING || takesOnly) return true;
    const Item item = ItemOf(type);
    const uint32_t immediate = word & 0xFFFF;
    if (immediate & 0x8000u) {
        // Swap: a items on top change places with b below them (ints and
        // values only; any other type raises and moves nothing).
        if (type != VM_INT && type != VM_VARIABLE) return true;
        const uint32_t bytes = ((immediate & 0x7FF) + ((immediate >> 11) & 0xF)) * item.bytes;
        if (s.depth < bytes || s.depth - bytes < Floor(s))
            return Fail(m_at, "moves more of the value stack than the code put on it", bytes);
        Freeze();
        State copy = s;
        if (!TakeBytes(copy, bytes, true)) return false;
        for (const Node& n : m_moved)
            if (n.kind != item.kind)
                return Fail(m_at, "moves an item of another kind than the value stack holds", bytes);
        return true;  // values among values, raw bytes among raw bytes: the shape stays
    }
    const uint32_t bytes = ((immediate & 0x7FFF) + 1) * item.bytes;
    if (s.depth < bytes) return Fail(m_at, "copies more of the value stack than the code put on it", bytes);
    Freeze();
    State copy = s;
    if (!TakeBytes(copy, bytes, false)) return false;
    for (const Node& n : m_moved)
        if (n.kind != item.kind) return Fail(m_at, "copies an item of another kind than the value stack holds", bytes);
    return PutBack(s);
}

// Typed operators: the kind of result a pair of operand types gives, as the
// arithmetic and bit handlers compute it (no item: the handler raises).
enum class Op { Real, Int, Long, Bool, String, None };
Op OpOf(uint32_t type) {
    switch (type) {
    case VM_DOUBLE: return Op::Real;
    case VM_INT: return Op::Int;
    case VM_LONG: return Op::Long;
    case VM_BOOL: return Op::Bool;
    case VM_STRING: return Op::String;
    default: return Op::None;
    }
}
Item ItemOfOp(Op op) {
    switch (op) {
    case Op::Real:
    case Op::Long: return {kRaw, 8};
    case Op::Int:
    case Op::Bool: return {kRaw, 4};
    case Op::String: return {kText, kTextBytes};
    default: return {kRaw, 0};
    }
}
bool Numeric(Op op) { return op == Op::Real || op == Op::Int || op == Op::Long; }

Op ArithmeticResult(uint32_t handler, Op l, Op r) {
    const bool add = handler == 12, mul = handler == 8, rem = handler == 10;
    if (!add && !mul) {
        // Their string operands are read as reals.
        if (l == Op::String) l = Op::Real;
        if (r == Op::String) r = Op::Real;
    }
    if (l == Op::String || r == Op::String) {
        if (add && l == Op::String && r == Op::String) return Op::String;
        if (add && r == Op::String && Numeric(l)) return l;
        if (mul && r == Op::String && (l == Op::Real || l == Op::Int)) return Op::String;
        return Op::None;
    }
    if (!Numeric(l) || !Numeric(r)) return Op::None;
    const bool wide = l == Op::Long || r == Op::Long;
    if (rem) {
        if (l == Op::Real) return r == Op::Long ? Op::Long : Op::Real;
        if (r == Op::Real) return Op::Real;
        return wide ? Op::Long : Op::Int;
    }
    if (l == Op::Real || r == Op::Real) return Op::Real;
    return wide ? Op::Long : Op::Int;
}

Op BitsResult(uint32_t handler, Op l, Op r) {
    if (l == Op::String) l = Op::Real;
    if (r == Op::String) r = Op::Real;
    const bool shift = handler == 19 || handler == 20, exclusive = handler == 16;
    if (shift) {
        if (!Numeric(l) || !Numeric(r)) return Op::None;
        if (l == Op::Real || r == Op::Real) return Op::Real;
        return l == Op::Int && r == Op::Int ? Op::Int : Op::Long;
    }
    if (l == Op::Bool && r == Op::Bool) return Op::Bool;
    if ((l == Op::Bool && r == Op::Real) || (l == Op::Real && r == Op::Bool)) return exclusive ? Op::None : Op::Real;
    if (!Numeric(l) || !Numeric(r)) return Op::None;
    if (l == Op::Real || r == Op::Real) return Op::Real;
    return l == Op::Int && r == Op::Int ? Op::Int : Op::Long;
}

// Whether an operator instruction runs its dynamic mode.
bool DynamicMode(uint32_t handler, uint32_t mode) {
    switch (handler) {
    case 12: return mode == 1 || mode == 2;               // add
    case 8: case 9: case 11: case 13: return mode == 1;   // mul, div, mod, sub
    case 14: case 15: case 16: case 19: case 20: return mode != 0;  // bits
    default: return false;                                // rem
    }
}

Flow Walk::Step(uint32_t at, uint32_t word, const uint8_t* operand, State& s, bool takesOnly) {
    const uint32_t handler = VMWord::Handler(word), t1 = VMWord::Type1(word), t2 = VMWord::Type2(word);
    const bool hasOperand = (word & VMWord::OperandBit) != 0;
    // Each case takes first, then (unless only the takes are asked for)
    // leaves its items and says where execution goes.
#define TAKE(x) \
    do {                          \
        if (!(x)) return Flow::Fault; \
    } while (0)
#define GIVE(x)                        \
    do {                               \
        if (takesOnly) return Flow::Next; \
        if (!(x)) return Flow::Fault;  \
    } while (0)
    // A variable reference's items: its index, its target, the -9 value or the -10 container and key.
    auto takeReference = [&] {
        if (!hasOperand) return true;
        const uint32_t op = VM_Read<uint32_t>(operand);
        if (!(op & kRefNoIndex) && !TakeRaw(s, 4)) return false;
        if (!(op & kRefImmediateTarget)) return TakeRaw(s, 4);
        if (op & kRefAddScriptBase) return true;
        const int32_t target = VMWord::Immediate(word);
        if (target == kTargetStack) return Take(s, kValue);
        if (target == kTargetKey) return Take(s, kValue) && Take(s, kValue);
        return true;
    };
    switch (handler) {
    case 0:  // push
        if (!hasOperand && t1 != VM_SHORT && t1 != VM_VARIABLE) return Flow::Next;
        switch (t1) {
        case VM_DOUBLE:
        case VM_LONG: GIVE(Push(s, kRaw, 8)); return Flow::Next;
        case VM_FLOAT:
        case VM_INT:
        case VM_BOOL:
        case VM_SHORT: GIVE(Push(s, kRaw, 4)); return Flow::Next;
        case VM_STRING:
        case VM_DEBUGSTRING: GIVE(Push(s, kText, kTextBytes)); return Flow::Next;
        case VM_VARIABLE:
            TAKE(takeReference());
            GIVE(Push(s, kValue, kValueBytes));
            return Flow::Next;
        default: return Flow::Next;
        }
    case 1:
    case 2:
    case 3: GIVE(Push(s, kValue, kValueBytes)); return Flow::Next;  // push.l, push.g, push.b
    case 4: GIVE(Push(s, kRaw, 4)); return Flow::Next;              // push.i
    case 5:                                                          // pop
        if (t1 == VM_SHORT) {
            if (!Rotate(word, s, takesOnly)) return Flow::Fault;
            return Flow::Next;
        }
        if (t1 == VM_INT) {
            if (t2 > VM_STRING || t2 == VM_FLOAT) return Flow::Stop;
            TAKE(Take(s, ItemOf(t2)));
            TAKE(takeReference());
            return Flow::Next;
        }
        if (t1 != VM_VARIABLE) return Flow::Stop;
        TAKE(takeReference());
        if (t2 == VM_DELETE) {
            GIVE(Push(s, kValue, kValueBytes));
            return Flow::Next;
        }
        if (t2 == VM_FLOAT || t2 == VM_DEBUGSTRING || (t2 > VM_STRING && t2 != VM_UNDEFINED)) return Flow::Stop;
        TAKE(Take(s, ItemOf(t2)));
        return Flow::Next;
    case 6: return Dup(word, s, takesOnly) ? Flow::Next : Flow::Fault;
    case 7:  // conv
        if (VMWord::Mode(word) & 3u) {
            TAKE(Take(s, ItemOf(t1)));
            GIVE(VMWord::Mode(word) & 1u ? Push(s, kRaw, 4) : Push(s, kValue, kValueBytes));
            return Flow::Next;
        }
        if (t1 > VM_STRING || t2 > VM_STRING) return Flow::Stop;
        TAKE(Take(s, ItemOf(t1)));
        GIVE(Push(s, ItemOf(t2).kind, ItemOf(t2).bytes));
        return Flow::Next;
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 19: case 20: {
        TAKE(Take(s, ItemOf(t1)));
        TAKE(Take(s, ItemOf(t2)));
        if (takesOnly) return Flow::Next;
        if (DynamicMode(handler, VMWord::Mode(word)) || t1 == VM_VARIABLE || t2 == VM_VARIABLE) {
            GIVE(Push(s, kValue, kValueBytes));
            return Flow::Next;
        }
        const Op result = handler >= 14 ? BitsResult(handler, OpOf(t2), OpOf(t1))
                                        : ArithmeticResult(handler, OpOf(t2), OpOf(t1));
        if (result == Op::None) return Flow::Stop;
        GIVE(Push(s, ItemOfOp(result).kind, ItemOfOp(result).bytes));
        return Flow::Next;
    }
    case 17:
    case 18: {  // neg, not
        const uint32_t mode = VMWord::Mode(word);
        if (mode == 1 || mode == 2) {
            TAKE(Take(s, ItemOf(t1)));
            GIVE(handler == 18 && mode == 1 ? Push(s, kRaw, 4) : Push(s, kValue, kValueBytes));
            return Flow::Next;
        }
        const Item item = ItemOf(t1);
        TAKE(Take(s, item));
        if (item.bytes == 0) return Flow::Next;
        // A text becomes a real value; everything else keeps its item.
        GIVE(item.kind == kText ? Push(s, kValue, kValueBytes) : Push(s, item.kind, item.bytes));
        return Flow::Next;
    }
    case 21:  // set
        TAKE(Take(s, ItemOf(t1)));
        TAKE(Take(s, ItemOf(t2)));
        GIVE(Push(s, kRaw, 4));
        return Flow::Next;
    case 22:
    case 23:
    case 24: {  // b, bt, bf
        if (handler != 22) TAKE(TakeRaw(s, 4));
        if (takesOnly) return Flow::Next;
        const int64_t target = static_cast<int64_t>(at) + 4 * static_cast<int64_t>(VMWord::BranchWords(word));
        if (!Reach(static_cast<uint32_t>(target), s)) return Flow::Fault;
        return handler == 22 ? Flow::Stop : Flow::Next;
    }
    case 25: {  // call
        const uint32_t n = word & 0xFFFF;
        if (t1 == VM_VARIABLE) {
            TAKE(TakeValues(s, n + 2));
            GIVE(Push(s, kValue, kValueBytes));
            return Flow::Next;
        }
        if (t1 != VM_INT) return Flow::Stop;
        const int32_t id = VM_Read<int32_t>(operand);
        const bool builtin = id >= 0 && id < g_BuiltinFunctionCount;
        if (!builtin && (id < FUNCTION_ID_SCRIPT_BASE)) return Flow::Stop;  // names nothing: the call raises
        if (id == FUNCTION_ID_EXTENSION_BASE - 1 && n == 0) {
            Fail(at, "calls a script by an id it does not pass", n);
            return Flow::Fault;
        }
        if (builtin && BuiltinNamed(id, "@@try_hook@@")) {
            TAKE(TakeValues(s, n));
            if (takesOnly) return Flow::Next;
            // The handler resumes with the stack as the try found it.
            const auto site = std::lower_bound(m_trySites.begin(), m_trySites.end(), at,
                                               [](const TrySite& t, uint32_t offset) { return t.at < offset; });
            if (site != m_trySites.end() && site->at == at) {
                Freeze();
                State resume = s;
                if (site->withValue && !Push(resume, kValue, kValueBytes)) return Flow::Fault;
                if (!Reach(static_cast<uint32_t>(site->target), resume)) return Flow::Fault;
            }
            m_tries.push_back({s.tries, s.depth});
            s.tries = static_cast<uint32_t>(m_tries.size() - 1);
            GIVE(Push(s, kValue, kValueBytes));
            return Flow::Next;
        }
        TAKE(TakeValues(s, n));
        if (takesOnly) return Flow::Next;
        if (builtin && BuiltinNamed(id, "@@try_unhook@@") && s.tries != 0) s.tries = m_tries[s.tries].outer;
        GIVE(Push(s, kValue, kValueBytes));
        return Flow::Next;
    }
    case 26: {  // pushenv: the target value (and, by value, the one below it) becomes a record
        TAKE(Take(s, kValue));
        if (!(word & 0x00800000u) && TakesHolder(at)) TAKE(Take(s, kValue));
        if (takesOnly) return Flow::Next;
        // With nothing to visit it branches past the body: onto its popenv,
        // which ends the record, or elsewhere with the record gone.
        const int64_t target = static_cast<int64_t>(at) + 4 * static_cast<int64_t>(VMWord::BranchWords(word));
        Freeze();
        State skip = s;
        if (target < m_length && VMWord::Handler(WordAt(m_code, static_cast<uint32_t>(target))) == 27 &&
            !Push(skip, kEnv, kEnvBytes))
            return Flow::Fault;
        if (!Reach(static_cast<uint32_t>(target), skip)) return Flow::Fault;
        GIVE(Push(s, kEnv, kEnvBytes));
        return Flow::Next;
    }
    case 27: {  // popenv
        if (((word >> 16) & 0xFF) == kLeaveBlock) {
            TAKE(Take(s, kEnv));
            return Flow::Next;
        }
        if (!Peek(s, kEnv, 0)) return Flow::Fault;
        if (takesOnly) return Flow::Next;
        const int64_t target = static_cast<int64_t>(at) + 4 * static_cast<int64_t>(VMWord::BranchWords(word));
        if (!Reach(static_cast<uint32_t>(target), s)) return Flow::Fault;
        TAKE(Take(s, kEnv));
        return Flow::Next;
    }
    case 28:  // ret
        if (t1 != VM_SHORT) TAKE(Take(s, t1 == VM_DEBUGSTRING ? Item{kText, kTextBytes} : ItemOf(t1)));
        return takesOnly ? Flow::Next : Flow::Stop;
    case 29: return takesOnly ? Flow::Next : Flow::Stop;  // exit
    default:                                               // 30, 31: popz and break
        if (VMWord::Opcode(word) != 0xFF) {
            TAKE(Take(s, ItemOf(t1)));
            return Flow::Next;
        }
        switch (word & 0xFFFF) {
        case 0x0000:  // a breakpoint without its entry: nothing
        case 0xFFF7:
        case 0xFFF8:
        case 0xFFF9: return Flow::Next;
        case 0xFFF5: GIVE(Push(s, kValue, kValueBytes)); return Flow::Next;  // pushref
        case 0xFFF6:                                                        // isnullish
            if (!Peek(s, kValue, 0)) return Flow::Fault;
            GIVE(Push(s, kRaw, 4));
            return Flow::Next;
        case 0xFFFA: GIVE(Push(s, kRaw, 4)); return Flow::Next;  // isstaticok
        case 0xFFFB: TAKE(TakeRaw(s, 4)); return Flow::Next;     // setowner
        case 0xFFFC:                                             // pushac
        case 0xFFFE:                                             // pushaf: the value is replaced by the element
            TAKE(TakeRaw(s, 4));
            if (!Peek(s, kValue, 0)) return Flow::Fault;
            return Flow::Next;
        case 0xFFFD:  // popaf
            TAKE(TakeRaw(s, 4));
            TAKE(Take(s, kValue));
            TAKE(Take(s, kValue));
            return Flow::Next;
        case 0xFFFF:  // chkindex
            if (!Peek(s, kRaw, 4)) return Flow::Fault;
            return Flow::Next;
        default: return Flow::Stop;
        }
    }
#undef TAKE
#undef GIVE
}

// ---------------------------------------------------------------------------
// The walk

bool Walk::Scan() {
    const uint32_t units = m_length / 4 + 1;
    m_mark.assign(units, kNotStart);
    m_branches.clear();
    m_trySites.clear();
    m_holders.clear();
    // The last four instruction starts, newest at recent[last & 3].
    uint32_t recent[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    uint32_t last = 0;
    uint32_t at = 0;
    while (at + 4 <= m_length) {
        const uint32_t word = WordAt(m_code, at);
        const uint32_t step = VM_InstructionLength(word);
        if (step > m_length - at) return Fail(at, "runs past the end of its code", step);
        m_mark[at / 4] = kStart;
        const uint32_t handler = VMWord::Handler(word);
        // Only these handlers read an operand or branch.
        if (handler >= 22 || (handler >= 1 && handler <= 3)) {
            if (const char* missing = VM_OperandMissing(word)) return Fail(at, missing, word);
            int64_t target;
            if (VM_BranchTarget(word, at, &target)) m_branches.push_back({at, target});
        }
        const uint32_t before[4] = {recent[last & 3], recent[(last + 3) & 3], recent[(last + 2) & 3],
                                    recent[(last + 1) & 3]};
        if (handler == 25 && VMWord::Type1(word) == VM_INT && (word & VMWord::OperandBit) &&
            BuiltinNamed(VM_Read<int32_t>(m_code + at + 4), "@@try_hook@@")) {
            // push finally, conv, push catch, conv, call: constants the walk follows.
            int32_t catchAt, finallyAt;
            auto constant = [&](uint32_t pushAt, uint32_t convAt, int32_t* value) {
                return ConstantValue(WordAt(m_code, pushAt), m_code + pushAt + 4, WordAt(m_code, convAt), value);
            };
            if ((word & 0xFFFF) != 2 || before[3] == UINT32_MAX || !constant(before[1], before[0], &catchAt) ||
                !constant(before[3], before[2], &finallyAt))
                return Fail(at, "opens a try block without constant handler offsets", word & 0xFFFF);
            const int64_t resume = catchAt >= 0 ? catchAt : finallyAt;
            if (resume < 0) return Fail(at, "opens a try block whose handler leads nowhere", resume);
            m_trySites.push_back({at, {before[0], before[1], before[2]}, resume, catchAt >= 0});
        }
        if (handler == 26 && !(word & 0x00800000u) && before[1] != UINT32_MAX &&
            HolderPattern(m_code, before[1], before[0]))
            m_holders.push_back(at);
        recent[++last & 3] = at;
        at += step;
    }
    m_end = at;
    if (m_end != m_length) return Fail(m_end, "ends inside an instruction", m_length - m_end);
    auto valid = [&](int64_t t) {
        return t >= 0 && t <= m_length && (t & 3) == 0 && (t == m_length || m_mark[t / 4] != kNotStart);
    };
    int32_t leaders = 0;
    auto lead = [&](int64_t t) {
        if (t < m_length && m_mark[t / 4] == kStart) m_mark[t / 4] = leaders++;
    };
    if (m_end > 0 && m_fromStart) lead(0);
    for (size_t e = 0; e < m_entryCount; ++e) {
        if (m_entries[e] >= m_end || !valid(m_entries[e]))
            return Fail(m_entries[e], "holds a child function that starts outside its code or inside an operand",
                        m_entries[e]);
        lead(m_entries[e]);
    }
    for (const Branch& b : m_branches) {
        if (!valid(b.target)) return Fail(b.at, "branches outside its code or into an operand", b.target);
        lead(b.target);
    }
    for (const TrySite& t : m_trySites) {
        if (!valid(t.target)) return Fail(t.at, "opens a try block whose handler lies outside its code", t.target);
        lead(t.target);
    }
    // A try's offsets are what its pushes give only when nothing branches
    // between them and the call.
    for (const TrySite& t : m_trySites)
        for (const uint32_t inside : {t.at, t.before[0], t.before[1], t.before[2]})
            if (IsLeader(inside)) return Fail(inside, "is a branch target inside the opening of a try block", t.at);
    m_states.assign(static_cast<size_t>(leaders), State{});
    m_reached.assign(static_cast<size_t>(leaders), 0);
    return true;
}

// The straight pass's instructions whose effect their word's top half
// (opcode and types) alone decides, whatever their operand or immediate.
// Besides: a variable's push (with its reference) and a call by id, which
// their operands decide.
enum StraightClass : uint8_t { kStraightNothing, kStraightRaw4, kStraightRaw8, kStraightText, kStraightValue,
                               kStraightVariable, kStraightCall, kStraightOther };
static_assert(kStraightOther < 8, "a class takes three bits of the walk's instruction kinds");

}  // namespace

uint8_t VM_StraightClassOf(uint32_t top) {
    const uint32_t word = top << 16;
    const uint32_t handler = VMWord::Handler(word), t1 = VMWord::Type1(word);
    const bool hasOperand = (word & VMWord::OperandBit) != 0;
    switch (handler) {
    case 0:
        if (t1 == VM_VARIABLE) return hasOperand ? kStraightVariable : kStraightOther;
        if (!hasOperand && t1 != VM_SHORT) return kStraightNothing;
        switch (t1) {
        case VM_DOUBLE:
        case VM_LONG: return kStraightRaw8;
        case VM_FLOAT:
        case VM_INT:
        case VM_BOOL:
        case VM_SHORT: return kStraightRaw4;
        case VM_STRING:
        case VM_DEBUGSTRING: return kStraightText;
        default: return kStraightNothing;
        }
    case 1:
    case 2:
    case 3: return VM_OperandMissing(word) != nullptr ? kStraightOther : kStraightValue;  // push.l, push.g, push.b
    case 4: return kStraightRaw4;                                                          // push.i
    case 25: return t1 == VM_INT && hasOperand ? kStraightCall : kStraightOther;
    default: return kStraightOther;  // a breakpoint's word among them
    }
}

namespace {

const uint8_t* StraightClasses() {
    static const uint8_t* classes = VM_TopHalfTable(&VM_StraightClassOf);
    return classes;
}

// The straight pass's stack as a pass keeps it in registers: the top node's
// kind and bytes (the bytes written back to m_nodes before a node goes on it
// or a step reads the nodes), the budget, the nodes made and shared, and
// whether the walk goes on (not after an instruction that stops it).
struct Walk::Straight {
    State s;
    Kind topKind;  // kNoRun on the empty stack: no raw run to grow
    uint32_t topBytes;
    uint64_t budget, made;
    uint32_t frozen;
    bool walking;
};

// The pass's faults are never reported (the full walk finds them again), so
// its pushes just fail.
[[gnu::always_inline]] inline bool Walk::StraightPush(Straight& t, Kind kind, uint32_t bytes) {
    if (t.budget == 0) return false;
    --t.budget;
    ++t.made;
    if (kind == kRaw && t.topKind == kRaw) {
        if (t.s.top < t.frozen) {
            m_nodes.push_back({m_nodes[t.s.top].below, t.topBytes, kRaw});
            t.s.top = static_cast<uint32_t>(m_nodes.size() - 1);
        }
        t.topBytes += bytes;
    } else {
        m_nodes[t.s.top].bytes = t.topBytes;
        m_nodes.push_back({t.s.top, bytes, kind});
        t.s.top = static_cast<uint32_t>(m_nodes.size() - 1);
        t.topKind = kind;
        t.topBytes = bytes;
    }
    t.s.depth += bytes;
    return t.s.depth <= kVMMaxCodeStack;
}

// The members as the nodes' own operations and Step use them, and back.
void Walk::StraightStore(const Straight& t) {
    m_nodes[t.s.top].bytes = t.topBytes;
    m_budget = t.budget;
    m_made = t.made;
}

void Walk::StraightLoad(Straight& t) {
    t.topKind = t.s.top != 0 ? m_nodes[t.s.top].kind : kNoRun;
    t.topBytes = m_nodes[t.s.top].bytes;
    t.budget = m_budget;
    t.made = m_made;
    t.frozen = m_frozen;
}

// An instruction RunStraight does not take inline; false when the code is
// not for this pass.
bool Walk::StraightOther(uint32_t at, uint32_t word, Straight& t) {
    // A breakpoint's word (of this class) leaves the answer to the full walk.
    if (word == kVMBreakWord) return false;
    const uint8_t* const code = m_code;
    const uint32_t handler = VMWord::Handler(word);
    if (handler >= 22 || (handler >= 1 && handler <= 3)) {
        if (VM_OperandMissing(word) != nullptr) return false;
        if (handler <= 27 && handler != 25) return false;  // b, bt, bf, pushenv, popenv
        if (handler == 25 && VMWord::Type1(word) == VM_INT && (word & VMWord::OperandBit) && !m_plainCalls &&
            BuiltinNamed(VM_Read<int32_t>(code + at + 4), "@@try_hook@@"))
            return false;
    }
    if (!t.walking) return true;
    const uint32_t t1 = VMWord::Type1(word);
    const bool hasOperand = (word & VMWord::OperandBit) != 0;
    StraightStore(t);
    m_at = at;
    if (m_plainCalls && handler == 25 && t1 == VM_INT && hasOperand) {
        // A call by id as the call of a function that exists takes its
        // arguments and leaves its result.
        if (!TakeValues(t.s, word & 0xFFFF)) return false;
        StraightLoad(t);
        return StraightPush(t, kValue, kValueBytes);
    }
    const Flow flow = Step(at, word, code + at + 4, t.s, false);
    StraightLoad(t);
    t.walking = flow == Flow::Next;
    return flow != Flow::Fault;
}

bool Walk::RunStraight() {
    const uint8_t* const code = m_code;
    const uint32_t length = m_length;
    // The item of each push class.
    static constexpr Kind kClassKind[] = {kRaw, kRaw, kRaw, kText, kValue};
    static constexpr uint8_t kClassBytes[] = {0, 4, 8, kTextBytes, kValueBytes};
    const uint8_t* const classes = StraightClasses();
    Straight t{State{}, kNoRun, 0, m_budget, m_made, m_frozen, true};
    // One instruction of class c; false when the code is not for this pass.
    // Only the copy handed to the other instructions leaves the registers.
    auto one = [&](uint32_t at, uint32_t c, auto wordOf) __attribute__((always_inline)) {
        if (c == kStraightNothing) return true;
        if (c <= kStraightValue) return !t.walking || StraightPush(t, kClassKind[c], kClassBytes[c]);
        const uint32_t word = wordOf();
        if (c == kStraightVariable && t.walking) {
            // A variable's push that takes no index and names its target in
            // the word (neither the -9 value nor the -10 key) takes nothing.
            const uint32_t ref = VM_Read<uint32_t>(code + at + 4);
            const int32_t target = VMWord::Immediate(word);
            if ((ref & (kRefNoIndex | kRefImmediateTarget)) == (kRefNoIndex | kRefImmediateTarget) &&
                ((ref & kRefAddScriptBase) || (target != kTargetStack && target != kTargetKey)))
                return StraightPush(t, kValue, kValueBytes);
        }
        // A call by id without arguments, as the call of a function that
        // exists, leaves its result.
        if (c == kStraightCall && m_plainCalls && (word & 0xFFFF) == 0)
            return !t.walking || StraightPush(t, kValue, kValueBytes);
        Straight copy = t;
        const bool ok = StraightOther(at, word, copy);
        t = copy;
        return ok;
    };
    auto byWord = [&](uint32_t at, uint32_t word) __attribute__((always_inline)) {
        return one(at, classes[word >> 16], [word] { return word; });
    };
    m_end = length;
    if (m_busy != nullptr) {
        // Only the instructions that do something, their classes as the
        // first walk found them.
        for (uint32_t w = 0, words = length / 256 + 1; w < words; ++w)
            for (uint64_t bits = m_busy[w]; bits != 0; bits &= bits - 1) {
                const uint32_t unit = 64 * w + static_cast<uint32_t>(__builtin_ctzll(bits));
                const uint32_t at = 4 * unit;
                if (!one(at, (m_kinds[unit] >> 4) & 7u, [code, at] { return VM_Read<uint32_t>(code + at); }))
                    return false;
            }
        return true;
    }
    if (m_starts != nullptr) {
        // The starts the first walk found: no instruction's length to wait
        // for before the next one is read.
        for (uint32_t w = 0, words = length / 256 + 1; w < words; ++w)
            for (uint64_t bits = m_starts[w]; bits != 0; bits &= bits - 1) {
                const uint32_t at = 256 * w + 4 * static_cast<uint32_t>(__builtin_ctzll(bits));
                if (!byWord(at, VM_Read<uint32_t>(code + at))) return false;
            }
        return true;
    }
    uint32_t at = 0;
    while (at + 4 <= length) {
        const uint32_t word = WordAt(code, at);
        const uint32_t step = VM_InstructionLength(word);
        if (step > length - at || !byWord(at, word)) return false;
        at += step;
    }
    return at == length;
}

// Stacks that met on one way share their nodes below where they differ, so
// a comparison usually stops after a few; each pair compared counts against
// the budget all the same.
bool Walk::Equal(const State& a, const State& b) {
    if (a.depth != b.depth) return false;
    for (uint32_t x = a.tries, y = b.tries; x != y; x = m_tries[x].outer, y = m_tries[y].outer)
        if (x == 0 || y == 0 || m_tries[x].floor != m_tries[y].floor) return false;
    for (uint32_t x = a.top, y = b.top; x != y; x = m_nodes[x].below, y = m_nodes[y].below) {
        if (x == 0 || y == 0) return false;
        if (m_budget == 0) return Fail(m_at, "uses the value stack beyond what the check follows", m_made);
        --m_budget;
        const Node &p = m_nodes[x], &q = m_nodes[y];
        if (p.kind != q.kind || p.bytes != q.bytes) return false;
    }
    return true;
}

bool Walk::Reach(uint32_t target, const State& s) {
    if (target >= m_end) {
        // The code's end: its call returns there, or it ends, with one stack.
        Freeze();
        if (m_probe == m_end && !m_probed) {
            m_probeState = s;
            m_probed = true;
        }
        if (!m_endReached) {
            m_endReached = true;
            m_endState = s;
            return true;
        }
        return Equal(m_endState, s) || Fail(m_end, "is reached with two different value stacks", m_at);
    }
    const int32_t index = m_mark[target / 4];
    if (index < 0) return Fail(m_at, "branches outside its code or into an operand", target);
    Freeze();
    if (!m_reached[static_cast<size_t>(index)]) {
        m_reached[static_cast<size_t>(index)] = 1;
        m_states[static_cast<size_t>(index)] = s;
        m_work.push_back(target);
        return true;
    }
    return Equal(m_states[static_cast<size_t>(index)], s) ||
           Fail(target, "is reached with two different value stacks", m_at);
}

bool Walk::Run(int64_t probe) {
    StartWalk();
    m_probe = probe;
    m_probed = false;
    if (probe < 0 && m_entryCount == 0 && m_fromStart) {
        if (RunStraight()) return true;
        m_fault = nullptr;
        StartWalk();
    }
    if (!Scan()) return false;
    m_work.clear();
    if (m_end == 0) return m_entryCount == 0 || Fail(0, "holds a child function but no instruction", m_entries[0]);
    if (m_fromStart && !Reach(0, State{})) return false;
    for (size_t e = 0; e < m_entryCount; ++e)
        if (!Reach(m_entries[e], State{})) return false;
    while (!m_work.empty() && !m_probed) {
        uint32_t at = m_work.back();
        m_work.pop_back();
        State s = m_states[static_cast<size_t>(m_mark[at / 4])];
        for (;;) {
            m_at = at;
            const uint32_t word = WordAt(m_code, at);
            const uint32_t next = at + VM_InstructionLength(word);
            if (at == probe) {
                Freeze();
                m_probeState = s;
                m_probed = Step(at, word, m_code + at + 4, m_probeState, true) != Flow::Fault;
                return m_probed;
            }
            const Flow flow = Step(at, word, m_code + at + 4, s, false);
            if (flow == Flow::Fault) return false;
            if (flow == Flow::Stop) break;
            if (next >= m_end) {
                if (!Reach(next, s)) return false;
                break;
            }
            if (IsLeader(next)) {
                if (!Reach(next, s)) return false;
                break;
            }
            at = next;
        }
    }
    return true;
}

void Walk::ItemsOf(const State& s, std::vector<uint8_t>* items) const {
    items->clear();
    for (uint32_t x = s.top; x != 0; x = m_nodes[x].below) {
        const Node& n = m_nodes[x];
        if (n.kind == kEnv) items->push_back(kVMEnvItem);
        else if (n.kind == kValue) items->push_back(VM_VARIABLE);
        else if (n.kind == kText) items->push_back(VM_STRING);
        else items->insert(items->end(), n.bytes / 4, static_cast<uint8_t>(VM_INT));
    }
    std::reverse(items->begin(), items->end());
}

}  // namespace

// ---------------------------------------------------------------------------
// The load check and the error release

namespace {

// Each thread's walk, made on its first check and freed when the thread ends
// (the load's workers live on; a thread that checks code once does not keep it).
Walk& ThreadWalk() {
    thread_local std::unique_ptr<Walk> walk = std::make_unique<Walk>();
    return *walk;
}

}  // namespace

bool VM_CheckStack(const uint8_t* code, uint32_t length, const char* name, char* message, size_t messageSize,
                   const uint32_t* entries, size_t entryCount, bool fromStart, const uint64_t* starts) {
    Walk* walk = &ThreadWalk();
    walk->Reset(code, length, entries, entryCount, fromStart, starts);
    if (walk->Run()) return true;
    VM_CheckMessage(message, messageSize, name, walk->m_fault, walk->m_faultAt, walk->m_faultValue);
    return false;
}

bool VM_StraightStackSound(const uint8_t* code, uint32_t length, const uint64_t* starts, const uint64_t* busy,
                           const uint16_t* kinds) {
    Walk& walk = ThreadWalk();
    walk.Reset(code, length, nullptr, 0, true, starts, busy, kinds);
    return walk.RunStraightWithPlainCalls();
}

bool VM_CallTakenPlain(const uint8_t* code, uint32_t at) {
    const uint32_t word = WordAt(code, at);
    const int32_t id = VM_Read<int32_t>(code + at + 4);
    const bool names = (id >= 0 && id < g_BuiltinFunctionCount) || id >= FUNCTION_ID_SCRIPT_BASE;
    return names && !(id == FUNCTION_ID_EXTENSION_BASE - 1 && (word & 0xFFFF) == 0) &&
           !BuiltinNamed(id, "@@try_hook@@");
}

bool VM_EnvTakesHolder(const uint8_t* code, int32_t pushAt, int32_t convAt) {
    return pushAt >= 0 && convAt >= 0 &&
           HolderPattern(code, static_cast<uint32_t>(pushAt), static_cast<uint32_t>(convAt));
}

bool VM_StackShape(const uint8_t* code, int32_t length, uint32_t entry, int32_t offset, std::vector<uint8_t>* items) {
    if (!code || length <= 0 || offset < 0 || offset > length) return false;
    Walk walk;
    // A child function's level starts at its entry; the parent's at 0.
    walk.Reset(code, static_cast<uint32_t>(length), &entry, entry != 0 ? 1 : 0, entry == 0);
    if (!walk.Run(offset) || !walk.m_probed) return false;
    walk.ItemsOf(walk.m_probeState, items);
    return true;
}

namespace {

// The stacks found under the instructions of the levels released together:
// a deep recursion repeats one code and offset level after level.
struct FoundShape {
    const uint8_t* code;
    uint32_t entry;
    int32_t offset;
    bool found;
    std::vector<uint8_t> items;
};

// Releases the items of one call level below the running instruction's
// operands that lie under the limit. bottom: where the level's items begin.
void ReleaseLevel(const VMBuffer* buffer, int32_t offset, uint8_t* bottom, const uint8_t* limit,
                  std::vector<FoundShape>* found) {
    if (!buffer) return;
    const FoundShape* shape = nullptr;
    for (const FoundShape& f : *found)
        if (f.code == buffer->m_bytecode && f.entry == buffer->m_entry && f.offset == offset) shape = &f;
    if (!shape) {
        FoundShape f{buffer->m_bytecode, buffer->m_entry, offset, false, {}};
        f.found = VM_StackShape(buffer->m_bytecode, static_cast<int32_t>(buffer->m_length), buffer->m_entry, offset,
                                &f.items);
        found->push_back(std::move(f));
        shape = &found->back();
    }
    if (!shape->found) return;
    const std::vector<uint8_t>& items = shape->items;
    uint8_t* at = bottom;
    for (const uint8_t item : items) {
        if (item == kVMEnvItem) return;  // its size is the run's: what lies above it cannot be found
        at -= g_VMSlotSize[item];
        if (at >= limit) continue;
        if (item == VM_VARIABLE) {
            RValue_Free(reinterpret_cast<RValue*>(at));
            RValue_SetUndefined(reinterpret_cast<RValue*>(at));
        } else if (item == VM_STRING) {
            if (RefString* text = VM_Read<RefString*>(at)) RefString_Release(text);
            VM_Write<RefString*>(at, nullptr);
        }
    }
}

}  // namespace

bool VM_ReleaseLeftovers(VMFrame* frame, uint8_t* sp, RValue* top) {
    uint8_t* const base = VM_LevelBase(frame);
    std::vector<uint8_t> items;
    if (sp >= base || !frame->m_buffer ||
        !VM_StackShape(frame->m_buffer->m_bytecode, static_cast<int32_t>(frame->m_buffer->m_length),
                       frame->m_buffer->m_entry, frame->m_current, &items))
        return false;
    bool taken = false;
    if (top && !items.empty() && (items.back() == VM_VARIABLE || items.back() == VM_STRING)) {
        sp += VM_TakeItem(items.back(), sp, top);
        items.pop_back();
        taken = true;
    }
    // From the top down: a with block's record tells its size by its first word.
    for (size_t i = items.size(); i-- > 0 && sp < base;) {
        const uint8_t item = items[i];
        if (item == kVMEnvItem) {
            CInstance *self = nullptr, *other = nullptr;
            bool again = false;
            sp = reinterpret_cast<uint8_t*>(VM_EnvPop(reinterpret_cast<VMEnvWord*>(sp), true, &self, &other, &again));
            continue;
        }
        if (item == VM_VARIABLE) {
            RValue_Free(reinterpret_cast<RValue*>(sp));
            RValue_SetUndefined(reinterpret_cast<RValue*>(sp));
        } else if (item == VM_STRING) {
            if (RefString* text = VM_Read<RefString*>(sp)) RefString_Release(text);
            VM_Write<RefString*>(sp, nullptr);
        }
        sp += g_VMSlotSize[item];
    }
    return taken;
}

void VM_ReleaseStackItems(VMFrame* frame, int32_t levels, const uint8_t* limit) {
    uint8_t* end = frame->m_stack + frame->m_stackLength;
    const VMBuffer* buffer = frame->m_buffer;
    int32_t offset = frame->m_current;
    uint8_t* base = frame->m_stackBase;
    std::vector<FoundShape> found;
    for (int32_t level = 0; level < levels; ++level) {
        uint8_t* bottom = base ? base : frame->m_entryRecord;
        ReleaseLevel(buffer, offset, bottom, limit, &found);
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
