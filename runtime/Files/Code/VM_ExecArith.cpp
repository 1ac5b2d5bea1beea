// The interpreter's operator instructions: arithmetic (add, sub, mul, div,
// rem, mod), bitwise and shifts (and, or, xor, shl, shr), unary (neg, not),
// comparison (set) and conversion (conv), in their typed mode (the dynamic
// modes are in VM_ExecDynamic.cpp); operands are read by their type nibbles
// and variable operands by their value's kind.
//   ---- Operands and results
//   ---- Arithmetic
//   ---- Bitwise and shifts
//   ---- Unary
//   ---- Comparison
//   ---- Conversion
#include "Code/VM_ExecInternal.h"

#include "Code/Code_MainArith.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Base/VM_ExecError.h"
#include "Instance/ScriptObject.h"
#include "Support/Support_Data_Structures.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// Operands and results

enum class Op : uint8_t { Real, Int, Long, Bool, String, None };

// The type says which field holds the operand: r for Real, l for Int, Long and Bool, s for String.
// A faulty item keeps type None, so it cannot pass for a number even before its fault is raised.
struct Operand {
    Op type = Op::None;
    bool variable = false;  // the item was a 16-byte value
    double r = 0;
    int64_t l = 0;          // int32, int64 and bool values
    RefString* s = nullptr; // owned reference
    const char* fault = nullptr;  // what makes the item no operand
};

// Truncates toward zero and saturates, because casting an out-of-range double to an integer is
// undefined in C++. The upper literal rounds to 2^63 as a double, so the >= also stops 2^63
// itself, which int64 cannot hold. NaN gives 0; 2.9 gives 2 and -2.9 gives -2.
int64_t T64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775807.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(x);
}
// The 32-bit counterpart: 3e9 gives 2147483647, not the wrapped low bits of the number.
int32_t T32(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

const char* TextOf(const RefString* s) { return s && s->m_text ? s->m_text : ""; }
// The top flag of m_size is masked off, so a constant string reports its byte count and not a huge
// length. A missing record or a missing text counts as empty.
uint32_t LengthOf(const RefString* s) { return s && s->m_text ? s->m_size & ~REFSTRING_CONST_BIT : 0; }

// The conversions of a string operand that report their failure: the
// operand's reference is dropped first, so a raised error leaks nothing.
std::string Consume(RefString** s) {
    // The text is copied before the release, since dropping the last reference may free the
    // storage that TextOf points into.
    std::string text = TextOf(*s);
    if (*s) RefString_Release(*s);
    *s = nullptr;
    return text;
}
// These three clear the caller's pointer through Consume before the conversion starts. The true
// asks the conversion to report an unreadable text itself, which may raise and not come back here.
double ConsumeReal(RefString** s, bool* failed) { return StringToReal(Consume(s).c_str(), true, failed); }
int64_t ConsumeInt64(RefString** s, bool* failed) { return StringToInt64(Consume(s).c_str(), true, failed); }
bool ConsumeBool(RefString** s, bool* failed) { return StringToBool(Consume(s).c_str(), true, failed); }
// A string operand of an arithmetic, bitwise or unary handler read as a
// real: a missing string (no record) fails without a report of its own, the
// handler raising its message.
double ConsumeOperandReal(RefString** s, bool* failed) {
    // Null has to be told apart here, because Consume turns it into an empty text and the
    // conversion would then report on that.
    if (*s) return ConsumeReal(s, failed);
    *failed = true;
    return 0.0;
}

// The messages a handler raises for its operands.
struct Names {
    const char* handler;  // "DoAdd"
    const char* rightTag; // ":1:" (or "::")
    const char* leftTag;  // ":2:"
};

// The right operand is the item on top of the stack and carries tag 1, the left one below it tag
// 2. An undefined value on top of an add therefore reads "DoAdd :1: undefined value".
void OperandError(VMFrame* frame, const Names& names, bool right, const char* what) {
    if (std::strcmp(names.handler, "DoMul") == 0) {
        // Multiplication names neither itself nor the side, and calls a left
        // array, like any other kind it cannot use, malformed.
        const bool malformed = std::strcmp(what, "Malformed variable") == 0 ||
                               (!right && std::strcmp(what, "illegal array use") == 0);
        VM_Error(frame, "%s", malformed ? "Variable is malformed" : what);
        return;
    }
    VM_Error(frame, "%s %s %s", names.handler, right ? names.rightTag : names.leftTag, what);
}

// Reads the item of a type at p; returns its size (a variable's 16 even
// when it cannot be an operand: the fault is kept for FinishOperands).
uint32_t ReadOperand(uint32_t type, uint8_t* p, Operand* op) {
    *op = Operand{};
    switch (type) {
    case VM_DOUBLE: op->type = Op::Real; op->r = VM_Read<double>(p); return 8;
    // A float is measured but left without a type: the 4 bytes are popped correctly, while the
    // arithmetic and bitwise handlers refuse the operand as unsupported.
    case VM_FLOAT: op->type = Op::None; op->r = VM_Read<float>(p); return 4;
    case VM_INT: op->type = Op::Int; op->l = VM_Read<int32_t>(p); return 4;
    case VM_LONG: op->type = Op::Long; op->l = VM_Read<int64_t>(p); return 8;
    case VM_BOOL: op->type = Op::Bool; op->l = VM_Read<int32_t>(p); return 4;
    // The reference moves from the stack slot into the operand without being counted again, so
    // whoever reads the item must consume or release it exactly once.
    case VM_STRING: op->type = Op::String; op->s = VM_Read<RefString*>(p); return 8;
    case VM_VARIABLE: {
        const auto* v = reinterpret_cast<const RValue*>(p);
        // Set before the kind is examined, so that an operand with a fault still counts as a
        // 16-byte value when the result's place is chosen.
        op->variable = true;
        switch (v->kind) {
        case KIND_NUMBER:
        // A bool held in a value is a plain number here, whereas a bool item of its own type
        // becomes Op::Bool, which arithmetic rejects and the bit operators treat separately.
        case KIND_BOOL: op->type = Op::Real; op->r = v->val; break;
        case KIND_INT32: op->type = Op::Int; op->l = v->v32; break;
        case KIND_INT64: op->type = Op::Long; op->l = v->v64; break;
        case KIND_STRING: op->type = Op::String; op->s = v->pRefString; break;
        case KIND_ARRAY: op->fault = "illegal array use"; break;
        case KIND_PTR: op->fault = "illegal pointer use"; break;
        case KIND_UNDEFINED: op->fault = "undefined value"; break;
        default: op->fault = "Malformed variable"; break;
        }
        return 16;
    }
    default: op->type = Op::None; return 0;
    }
}

// The side named when a string operand cannot be read as a real: division
// and remainder name a right variable's, the others neither.
const char* StringTag(const Names& names, bool right, const Operand& op) {
    const bool named = right && op.variable &&
                       (std::strcmp(names.handler, "DoDiv") == 0 || std::strcmp(names.handler, "DoRem") == 0);
    // A subtraction thus reports "DoSub :: Execution Engine - ..." for either side, and a division
    // with an unreadable text in a right-hand variable reports "DoDiv :1: ...".
    return named ? names.rightTag : "::";
}

// Raises the operands' faults and converts their strings to reals when
// asked, the top operand first. The handler owns both operands: before any
// error can be raised (a conversion's own included) their texts are copied
// out and their references dropped, so a raise that unwinds leaks neither.
// False after an error.
bool FinishOperands(Operand* right, Operand* left, bool stringsToReal, const Names& names, VMFrame* frame) {
    // Both faults are looked at before anything is raised. A fault on one side must also drop the
    // other side's string, even for add and mul, which otherwise keep their strings for the
    // caller.
    const bool fault = right->fault || left->fault;
    std::string texts[2];
    bool missing[2] = {false, false};
    Operand* ops[2] = {right, left};
    if (fault || stringsToReal)
        for (int i = 0; i < 2; ++i)
            if (ops[i]->type == Op::String) {
                // Noted before Consume, which returns an empty text for a missing string and for
                // an empty one alike.
                missing[i] = ops[i]->s == nullptr;
                texts[i] = Consume(&ops[i]->s);
            }
    bool ok = true;
    // The loop does not stop at the first error: when VM_Error returns, the second operand's fault
    // is raised as well, and only then does the caller learn of the failure.
    for (int i = 0; i < 2; ++i) {
        Operand* op = ops[i];
        if (op->fault) {
            OperandError(frame, names, i == 0, op->fault);
            ok = false;
        } else if (op->type == Op::String && stringsToReal) {
            // A missing string fails without the conversion's own report.
            bool failed = missing[i];
            // The conversion may raise by itself. By now the text is a local copy and the stack's
            // references are gone, so unwinding has nothing left to release.
            op->r = failed ? 0.0 : StringToReal(texts[i].c_str(), true, &failed);
            op->type = Op::Real;
            if (failed) {
                VM_Error(frame, "%s %s Execution Engine - Cannot operate on string type", names.handler,
                         StringTag(names, i == 0, *op));
                ok = false;
            }
        }
    }
    return ok;
}

// Writes the result where the deeper operand ended: a 16-byte value when
// either operand was a variable, else an item of the result's own type.
uint8_t* WriteResult(uint8_t* end, bool asValue, const Operand& result) {
    // The stack grows downward and end is the address just past the left operand, so the result's
    // last byte lands at end - 1. For two doubles end is sp + 16 and the result sits at sp + 8;
    // for a double on top of a value end is sp + 24 and the result value again starts at sp + 8.
    if (asValue) {
        auto* v = reinterpret_cast<RValue*>(end - 16);
        v->flags = 0;  // cleared, not kept: no stale attribute of the slot travels with a new number
        switch (result.type) {
        case Op::Real: v->val = result.r; v->kind = KIND_NUMBER; break;
        // The full 64 bits are cleared first, so the half that v32 does not cover holds no remains
        // of the operand that lay there.
        case Op::Int: v->v64 = 0; v->v32 = static_cast<int32_t>(result.l); v->kind = KIND_INT32; break;
        case Op::Long: v->v64 = result.l; v->kind = KIND_INT64; break;
        // Bool values store their truth as the real 1.0 or 0.0, which is why readers of this kind
        // take val and not an integer field.
        case Op::Bool: v->val = result.l ? 1.0 : 0.0; v->kind = KIND_BOOL; break;
        case Op::String: v->pRefString = result.s; v->kind = KIND_STRING; break;
        case Op::None: RValue_SetUndefined(v); break;
        }
        return end - 16;
    }
    switch (result.type) {
    case Op::Real: VM_Write<double>(end - 8, result.r); return end - 8;
    case Op::Long: VM_Write<int64_t>(end - 8, result.l); return end - 8;
    case Op::String: VM_Write<RefString*>(end - 8, result.s); return end - 8;
    case Op::Int:
    case Op::Bool: VM_Write<int32_t>(end - 4, static_cast<int32_t>(result.l)); return end - 4;
    case Op::None: return end;
    }
    return end;
}

// Joins two byte ranges into a new string whose reference belongs to the caller. A null pointer is
// accepted with length 0, since memcpy is then skipped. The terminator is written at la + lb, past
// the counted bytes.
RefString* NewString(const char* a, size_t la, const char* b, size_t lb) {
    RefString* s = RefString_Alloc(la + lb);
    char* text = RefString_Text(s);
    if (la) std::memcpy(text, a, la);
    if (lb) std::memcpy(text + la, b, lb);
    text[la + lb] = 0;
    return s;
}

Operand Real(double x) {
    Operand o;
    o.type = Op::Real;
    o.r = x;
    return o;
}
// Keeps the rule that an Int operand's l is a sign-extended 32-bit number: 2147483648 comes out as
// -2147483648. AsReal and the comparisons of l depend on this.
Operand Int(int64_t x) {
    Operand o;
    o.type = Op::Int;
    o.l = static_cast<int32_t>(static_cast<uint32_t>(x));
    return o;
}
Operand Long(int64_t x) {
    Operand o;
    o.type = Op::Long;
    o.l = x;
    return o;
}
// For any type but Real this converts l, so it is meant for operands already known to be numbers;
// a String or None would give 0.
double AsReal(const Operand& o) { return o.type == Op::Real ? o.r : static_cast<double>(o.l); }
bool IsInt(const Operand& o) { return o.type == Op::Int || o.type == Op::Long; }

// ---------------------------------------------------------------------------
// Arithmetic

enum class Arith { Add, Sub, Mul, Div, Rem, Mod };

struct ArithInfo {
    Names names;
    const char* unsupported;
    // Null for add, sub and mul: the zero flag that leads to this message is raised only for div,
    // rem and mod.
    const char* zero;
};

// Indexed by the numeric value of Arith, so the rows must stay in the order of that enumeration.
const ArithInfo kArith[] = {
    {{"DoAdd", ":1:", ":2:"}, "DoAdd :: Execution Error", nullptr},
    {{"DoSub", ":1:", ":2:"}, "DoSub:: Execution Error", nullptr},
    {{"DoMul", ":1:", ":2:"}, "DoMul :: Execution Error", nullptr},
    {{"DoDiv", ":1:", ":2:"}, "DoDiv :: Execution Error", "DoDiv :: Divide by zero"},
    {{"DoRem", ":1:", ":2:"}, "DoRem :: Execution Error", "DoRem :: Divide by zero"},
    {{"DoMod", ":1:", ":2:"}, "DoMod :: Execution Error", "DoMod :: Divide by zero"},
};

// Wrapping integer arithmetic in 32 or 64 bits.
int64_t IntOp(Arith a, int64_t l, int64_t r, bool wide, bool* zero) {
    // Addition, subtraction and multiplication run on unsigned copies, where overflow wraps by
    // definition; on signed integers it would be undefined.
    const uint64_t ul = static_cast<uint64_t>(l), ur = static_cast<uint64_t>(r);
    int64_t x = 0;
    switch (a) {
    case Arith::Add: x = static_cast<int64_t>(ul + ur); break;
    case Arith::Sub: x = static_cast<int64_t>(ul - ur); break;
    case Arith::Mul: x = static_cast<int64_t>(ul * ur); break;
    case Arith::Div:
    case Arith::Rem:
    case Arith::Mod:
        // The zero divisor is caught before the division, which would otherwise be undefined and
        // usually stop the process. The caller turns the flag into its message.
        if (r == 0) {
            *zero = true;
            return 0;
        }
        // Dividing the smallest int64 by -1 overflows and traps on common processors, so the
        // quotient is made by a wrapping negation and the remainder is known to be 0.
        if (r == -1) {
            x = a == Arith::Mod ? 0 : static_cast<int64_t>(0 - ul);
            break;
        }
        // Rem shares the quotient with Div; only Mod gives a remainder. With -7 and 2 the first
        // two give -3 and Mod gives -1, the sign following the left operand.
        x = a == Arith::Mod ? l % r : l / r;
        break;
    }
    // Narrow results keep the low 32 bits: 2147483647 + 1 becomes 2147483648 in the 64-bit sum and
    // leaves here as -2147483648.
    return wide ? x : static_cast<int32_t>(static_cast<uint32_t>(x));
}

// The repetition of mul, sized in 64 bits.
bool Repeat(int32_t n, const RefString* s, Operand* out, VMFrame* frame) {
    // Ownership differs by outcome: on failure this function has released s and raised the error,
    // on success s still belongs to the caller. A count of zero or less gives an empty string.
    const uint64_t length = LengthOf(s);
    const uint64_t total = n > 0 ? static_cast<uint64_t>(n) * length : 0;
    if (total > static_cast<uint64_t>(INT32_MAX)) {
        RefString_Release(const_cast<RefString*>(s));
        VM_Error(frame, "DoMul :: repeated string of %" PRIu64 " bytes is too long", total);
        return false;
    }
    RefString* r = RefString_Alloc(static_cast<size_t>(total));
    char* text = RefString_Text(r);
    // Three copies of a 2-byte text give a total of 6 and copies at 0, 2 and 4. An empty text has
    // total 0, so the loop does not start and the zero step cannot make it endless.
    for (uint64_t k = 0; k < total; k += length) std::memcpy(text + k, TextOf(s), length);
    text[total] = 0;
    out->type = Op::String;
    out->s = r;
    return true;
}

// The common path of the typed operators: read both items, settle faults and strings, compute by
// the pair of types, then write one result over the operands. Type1 describes the top item, which
// is the right operand; the left one begins rs bytes further up.
uint8_t* Arithmetic(Arith a, uint32_t word, uint8_t* sp, VMFrame* frame) {
    const ArithInfo& info = kArith[static_cast<int>(a)];
    // Add can join texts and mul can repeat one, so these two receive their strings untouched. The
    // other operators see only reals after FinishOperands.
    const bool keepStrings = a == Arith::Add || a == Arith::Mul;
    Operand right, left;
    const uint32_t rs = ReadOperand(VMWord::Type1(word), sp, &right);
    const uint32_t ls = ReadOperand(VMWord::Type2(word), sp + rs, &left);
    const bool ok = FinishOperands(&right, &left, !keepStrings, info.names, frame);
    uint8_t* end = sp + rs + ls;
    const bool asValue = right.variable || left.variable;
    if (!ok) return end - (asValue ? 16 : 8);
    Operand result;
    bool zero = false, supported = true;
    const Op lt = left.type, rt = right.type;
    if (lt == Op::String || rt == Op::String) {
        if (a == Arith::Add && lt == Op::String && rt == Op::String) {
            result.type = Op::String;
            // The join copies both texts, so the two references are still held here and are
            // dropped by the releases after this chain.
            result.s = VM_JoinTexts(left.s, right.s);
        } else if (a == Arith::Add && rt == Op::String && (lt == Op::Real || IsInt(left))) {
            // Only a number on the left and a text on the right gets here. A text on the left with
            // a number on the right falls through to the unsupported case.
            bool failed = false;
            if (lt == Op::Real) {
                const double x = ConsumeReal(&right.s, &failed);
                // The text's number is cut to a 32-bit integer before it is added: 1.5 plus a text
                // read as 2.7 gives 1.5 + 2 = 3.5. ConsumeReal has nulled right.s, so the release
                // further down skips it.
                result = Real(left.r + T32(x));
            } else {
                const int64_t x = ConsumeInt64(&right.s, &failed);
                // The left operand decides the width: an Int wraps the sum in 32 bits, a Long
                // keeps all 64.
                result = lt == Op::Int ? Int(IntOp(Arith::Add, left.l, static_cast<int32_t>(x), false, &zero))
                                       : Long(IntOp(Arith::Add, left.l, x, true, &zero));
            }
        } else if (a == Arith::Mul && rt == Op::String && (lt == Op::Real || lt == Op::Int)) {
            // A real count is truncated, so 2.9 repeats the text twice. An int64 count does not
            // reach this branch and is unsupported.
            supported = Repeat(lt == Op::Real ? T32(left.r) : static_cast<int32_t>(left.l), right.s, &result, frame);
            // Repeat has already released the text and raised its message, so leaving at once
            // avoids a second release and a second error.
            if (!supported) return end;
        } else {
            supported = false;
        }
        if (right.s) RefString_Release(right.s);
        if (left.s) RefString_Release(left.s);
    } else if ((lt == Op::Real || IsInt(left)) && (rt == Op::Real || IsInt(right))) {
        if (a == Arith::Rem) {
            // Quotients of truncated operands; the type as the pair gives it.
            if (lt == Op::Real && rt == Op::Real) {
                // A divisor below 1 in magnitude truncates to 0 and counts as zero, as does NaN; 7
                // by 0.5 is therefore a division by zero. Otherwise both sides lose their fraction
                // first: 7.9 by 2.9 is 7 / 2, giving 3.0.
                if (T32(std::fabs(right.r)) == 0) zero = true;
                else result = Real(static_cast<double>(IntOp(a, T64(left.r), T64(right.r), true, &zero)));
            } else if (lt == Op::Real) {
                if (right.l == 0) zero = true;
                else if (rt == Op::Int) result = Real(static_cast<double>(IntOp(a, T64(left.r), right.l, true, &zero)));
                else result = Long(IntOp(a, T64(left.r), right.l, true, &zero));
            } else if (rt == Op::Real) {
                // As for two reals, the magnitude test runs on the untruncated divisor. An Int on
                // the left then divides in 32 bits with the divisor saturated by T32, and a Long
                // in 64 bits.
                if (T32(std::fabs(right.r)) == 0) zero = true;
                else if (lt == Op::Int) result = Real(static_cast<double>(IntOp(a, left.l, T32(right.r), false, &zero)));
                else result = Real(static_cast<double>(IntOp(a, left.l, T64(right.r), true, &zero)));
            } else {
                const bool wide = lt == Op::Long || rt == Op::Long;
                result = wide ? Long(IntOp(a, left.l, right.l, true, &zero)) : Int(IntOp(a, left.l, right.l, false, &zero));
            }
        } else if (lt == Op::Real || rt == Op::Real) {
            const double l = AsReal(left), r = AsReal(right);
            switch (a) {
            case Arith::Add: result = Real(l + r); break;
            case Arith::Sub: result = Real(l - r); break;
            case Arith::Mul: result = Real(l * r); break;
            // Real division has no test for zero: IEEE rules apply, and 5.0 by 0.0 gives infinity.
            // Only a pair of integers goes through IntOp and can raise the zero message.
            case Arith::Div: result = Real(l / r); break;
            case Arith::Mod:
                // A divisor closer to zero than 1e-10 counts as zero, so 1e-12 raises the error. A
                // NaN divisor goes on to fmod and yields NaN.
                if (!std::isnan(r) && std::fabs(r) < 1e-10) zero = true;
                else result = Real(std::fmod(l, r));
                break;
            case Arith::Rem: break;
            }
        } else {
            // One int64 operand widens the whole operation. Two int32 operands stay in 32 bits and
            // wrap there, and a division of 7 by 2 gives 3, without a fraction.
            const bool wide = lt == Op::Long || rt == Op::Long;
            const int64_t x = IntOp(a, left.l, right.l, wide, &zero);
            result = wide ? Long(x) : Int(x);
        }
    } else {
        // Bool, float and unreadable item types end here, whatever stands on the other side.
        supported = false;
    }
    // Any strings have been released by this point, so an error that unwinds leaks nothing. If
    // VM_Error returns, both operands are popped and no result is left on the stack.
    if (!supported) {
        VM_Error(frame, "%s", info.unsupported);
        return end;
    }
    if (zero) {
        VM_Error(frame, "%s", info.zero);
        return end;
    }
    return WriteResult(end, asValue, result);
}

// ---------------------------------------------------------------------------
// Bitwise and shifts

enum class Bits { And, Or, Xor, Shl, Shr };

// Indexed by the numeric value of Bits, so the order of both must stay the same.
const Names kBitNames[] = {
    {"DoAnd", ":1:", ":2:"}, {"DoOr", ":1:", ":2:"}, {"DoXor", ":1:", ":2:"}, {"DoShl", "::", ":2:"},
    {"DoShr", ":1:", ":2:"},
};

// The shifts are handled before this is called, which leaves Xor as the only case for the default.
int64_t Logic(Bits b, int64_t l, int64_t r) {
    switch (b) {
    case Bits::And: return l & r;
    case Bits::Or: return l | r;
    default: return l ^ r;
    }
}

// Follows the same steps as Arithmetic, but asks FinishOperands to turn strings into reals for
// each operator, so no String operand remains once the types are compared.
uint8_t* Bitwise(Bits b, uint32_t word, uint8_t* sp, VMFrame* frame) {
    const Names& names = kBitNames[static_cast<int>(b)];
    Operand right, left;
    const uint32_t rs = ReadOperand(VMWord::Type1(word), sp, &right);
    const uint32_t ls = ReadOperand(VMWord::Type2(word), sp + rs, &left);
    const bool ok = FinishOperands(&right, &left, true, names, frame);
    uint8_t* end = sp + rs + ls;
    const bool asValue = right.variable || left.variable;
    if (!ok) return end;
    const Op lt = left.type, rt = right.type;
    Operand result;
    bool supported = true;
    if (b == Bits::Shl || b == Bits::Shr) {
        // Bit 15 of the word asks a right shift to clear the result's sign bit. The shift itself
        // stays arithmetic: in 32 bits -8 by 1 gives -4, and with the bit set 2147483644.
        const bool clearSign = (word & 0x8000u) != 0;
        auto shift64 = [&](int64_t v, int64_t count) {
            // The count is reduced to its low six bits, since shifting by the full width or more
            // is undefined. A count of 65 shifts by 1 and one of -1 by 63; the 32-bit form keeps
            // five bits in the same way.
            const uint32_t c = static_cast<uint32_t>(count) & 63;
            if (b == Bits::Shl) return static_cast<int64_t>(static_cast<uint64_t>(v) << c);
            const int64_t x = v >> c;
            return clearSign ? (x & INT64_MAX) : x;
        };
        auto shift32 = [&](int32_t v, int64_t count) {
            const uint32_t c = static_cast<uint32_t>(count) & 31;
            if (b == Bits::Shl) return static_cast<int32_t>(static_cast<uint32_t>(v) << c);
            const int32_t x = v >> c;
            return clearSign ? (x & INT32_MAX) : x;
        };
        if (lt == Op::Bool || rt == Op::Bool || lt == Op::None || rt == Op::None) {
            supported = false;
        } else if (lt == Op::Real) {
            const int64_t x = shift64(T64(left.r), rt == Op::Real ? T64(right.r) : right.l);
            // A right shift's 64-bit pattern is read as unsigned when it becomes a real, a left
            // shift's as signed.
            result = Real(b == Bits::Shr ? static_cast<double>(static_cast<uint64_t>(x)) : static_cast<double>(x));
        } else if (rt == Op::Real) {
            if (lt == Op::Int) {
                const int32_t x = shift32(static_cast<int32_t>(left.l), T64(right.r));
                // The unsigned reading in 32 bits: -8 shifted right by 1.0 has the pattern of -4
                // and comes out as 4294967292.0.
                result = Real(b == Bits::Shr ? static_cast<double>(static_cast<uint32_t>(x)) : static_cast<double>(x));
            } else {
                const int64_t x = shift64(left.l, T64(right.r));
                result = Real(b == Bits::Shr ? static_cast<double>(static_cast<uint64_t>(x)) : static_cast<double>(x));
            }
        } else if (lt == Op::Int && rt == Op::Int) {
            result = Int(shift32(static_cast<int32_t>(left.l), right.l));
        } else {
            // Reached with an int64 on at least one side. Even an int32 shifted by an int64 count
            // is widened first and gives an int64.
            result = Long(shift64(left.l, right.l));
        }
    } else if (lt == Op::Bool && rt == Op::Bool && !asValue) {
        // Two bool items combine by truth and not by bits: 2 and 1 are both true, so And gives
        // true although their bits share nothing.
        const bool l = left.l != 0, r = right.l != 0;
        result.type = Op::Bool;
        result.l = b == Bits::And ? (l && r) : b == Bits::Or ? (l || r) : (l != r);
    } else if ((lt == Op::Bool && rt == Op::Real) || (lt == Op::Real && rt == Op::Bool)) {
        if (b == Bits::Xor) {
            supported = false;
        } else {
            const Operand& real = lt == Op::Real ? left : right;
            const Operand& flag = lt == Op::Bool ? left : right;
            result = Real(static_cast<double>(b == Bits::And ? (T64(real.r) & flag.l) : (T64(real.r) | (flag.l == 1 ? 1 : 0))));
        }
    } else if (lt == Op::Bool || rt == Op::Bool || lt == Op::None || rt == Op::None) {
        supported = false;
    } else if (lt == Op::Real || rt == Op::Real) {
        // Reals are truncated to 64-bit integers, combined and turned back: 6.7 And 3 becomes 6 &
        // 3, giving 2.0.
        result = Real(static_cast<double>(Logic(b, lt == Op::Real ? T64(left.r) : left.l, rt == Op::Real ? T64(right.r) : right.l)));
    } else if (lt == Op::Int && rt == Op::Int) {
        result = Int(Logic(b, left.l, right.l));
    } else {
        result = Long(Logic(b, left.l, right.l));
    }
    if (!supported) {
        VM_Error(frame, "%s :: Execution Error", names.handler);
        return end;
    }
    return WriteResult(end, asValue, result);
}

}  // namespace

namespace {
// A number value and a double item, in either order, give a number value:
// the common cases, without the general reader.
template <typename F>
inline uint8_t* NumberPair(uint32_t w, uint8_t* sp, F op) {
    // The mask keeps the two type nibbles and the mode, so a word of a dynamic mode cannot match.
    // Null means "not this case": nothing has been written and the caller must go on to the
    // general path.
    const uint32_t pair = w & 0x00FF0F00u;
    if (pair == 0x00500000u) {  // a double on top of a value
        auto* l = reinterpret_cast<RValue*>(sp + 8);
        if (l->kind != KIND_NUMBER) return nullptr;
        // Result and left operand share the slot at sp + 8. The deeper operand is the first
        // argument of op, which matters for subtraction.
        l->val = op(l->val, VM_Read<double>(sp));
        return sp + 8;
    }
    if (pair == 0x00050000u) {  // a value on top of a double
        const auto* r = reinterpret_cast<const RValue*>(sp);
        if (r->kind != KIND_NUMBER) return nullptr;
        // The 16 bytes at sp + 8 overlap the end of the right value and the double at sp + 16. The
        // kind is therefore checked, and both numbers read, before the first write.
        auto* out = reinterpret_cast<RValue*>(sp + 8);
        out->val = op(VM_Read<double>(sp + 16), r->val);
        out->flags = 0;
        out->kind = KIND_NUMBER;
        return sp + 8;
    }
    return nullptr;
}
}  // namespace

uint8_t* VM_DoAdd(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) {
    // Two doubles: the common case, without the general reader.
    if ((w & 0x00FF0F00u) == 0) {
        VM_Write<double>(sp + 8, VM_Read<double>(sp + 8) + VM_Read<double>(sp));
        return sp + 8;
    }
    // This may run before the mode is tested because its pattern includes mode 0.
    if (uint8_t* top = NumberPair(w, sp, [](double a, double b) { return a + b; })) return top;
    if (const uint32_t mode = VMWord::Mode(w); mode == 1 || mode == 2)
        return VM_DynamicBinary(mode == 1 ? VMDynamicOp::Add : VMDynamicOp::NumericAdd, w, sp, f);
    if ((w & 0x00FF0F00u) == 0x00550000u) {
        auto* r = reinterpret_cast<RValue*>(sp);
        auto* l = reinterpret_cast<RValue*>(sp + 16);
        // The kinds must be checked since the type nibble only says "value". Two plain numbers
        // hold no references, so the right one can be dropped by moving the stack top alone.
        if (r->kind == KIND_NUMBER && l->kind == KIND_NUMBER) {
            l->val += r->val;
            l->flags = 0;
            return sp + 16;
        }
    }
    return Arithmetic(Arith::Add, w, sp, f);
}
uint8_t* VM_DoSub(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (uint8_t* top = NumberPair(w, sp, [](double a, double b) { return a - b; })) return top;
    if (VMWord::Mode(w) == 1) return VM_DynamicBinary(VMDynamicOp::Sub, w, sp, f);
    if ((w & 0x00FF0F00u) == 0x00550000u) {
        auto* r = reinterpret_cast<RValue*>(sp);
        auto* l = reinterpret_cast<RValue*>(sp + 16);
        if (r->kind == KIND_NUMBER && l->kind == KIND_NUMBER) {
            // The left operand lies deeper, at sp + 16, and takes the result in place: with 3 on
            // top of 10 the value becomes 7.
            l->val -= r->val;
            l->flags = 0;
            return sp + 16;
        }
    }
    return Arithmetic(Arith::Sub, w, sp, f);
}
uint8_t* VM_DoMul(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (uint8_t* top = NumberPair(w, sp, [](double a, double b) { return a * b; })) return top;
    if (VMWord::Mode(w) == 1) return VM_DynamicBinary(VMDynamicOp::Mul, w, sp, f);
    if ((w & 0x00FF0F00u) == 0x00550000u) {
        auto* r = reinterpret_cast<RValue*>(sp);
        auto* l = reinterpret_cast<RValue*>(sp + 16);
        if (r->kind == KIND_NUMBER && l->kind == KIND_NUMBER) {
            l->val *= r->val;
            l->flags = 0;
            return sp + 16;
        }
    }
    return Arithmetic(Arith::Mul, w, sp, f);
}
uint8_t* VM_DoDiv(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (VMWord::Mode(w) == 1) return VM_DynamicBinary(VMDynamicOp::Div, w, sp, f);
    return Arithmetic(Arith::Div, w, sp, f);
}
// This operator has no dynamic form, so the word's mode is not consulted.
uint8_t* VM_DoRem(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Arithmetic(Arith::Rem, w, sp, f); }
uint8_t* VM_DoMod(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (VMWord::Mode(w) == 1) return VM_DynamicBinary(VMDynamicOp::Mod, w, sp, f);
    return Arithmetic(Arith::Mod, w, sp, f);
}
namespace {
// Any mode but 0 is the dynamic one for the bit instructions.
inline uint8_t* Bits2(Bits b, VMDynamicOp op, uint32_t w, uint8_t* sp, VMFrame* f) {
    if (VMWord::Mode(w) != 0) return VM_DynamicBinary(op, w, sp, f);
    return Bitwise(b, w, sp, f);
}
}  // namespace
uint8_t* VM_DoAnd(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Bits2(Bits::And, VMDynamicOp::And, w, sp, f); }
uint8_t* VM_DoOr(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Bits2(Bits::Or, VMDynamicOp::Or, w, sp, f); }
uint8_t* VM_DoXor(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Bits2(Bits::Xor, VMDynamicOp::Xor, w, sp, f); }
uint8_t* VM_DoShl(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Bits2(Bits::Shl, VMDynamicOp::Shl, w, sp, f); }
uint8_t* VM_DoShr(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Bits2(Bits::Shr, VMDynamicOp::Shr, w, sp, f); }

// ---------------------------------------------------------------------------
// Unary

namespace {
// Works in place where the item keeps its size and returns sp unchanged. Only a string item is
// replaced by something larger.
uint8_t* Unary(bool neg, uint32_t word, uint8_t* sp, VMFrame* frame) {
    const char* handler = neg ? "DoNeg" : "DoNot";
    switch (VMWord::Type1(word)) {
    case VM_DOUBLE: {
        const double x = VM_Read<double>(sp);
        // Not truncates to a 64-bit integer and flips its bits: 5.7 becomes 5 and then -6.0.
        VM_Write<double>(sp, neg ? -x : static_cast<double>(~T64(x)));
        return sp;
    }
    case VM_FLOAT: {
        const float x = VM_Read<float>(sp);
        VM_Write<float>(sp, neg ? -x : static_cast<float>(~T32(x)));
        return sp;
    }
    case VM_INT: {
        const uint32_t x = VM_Read<uint32_t>(sp);
        // Subtracting from an unsigned zero negates with wrap-around, so the smallest int32 stays
        // itself instead of overflowing.
        VM_Write<uint32_t>(sp, neg ? 0u - x : ~x);
        return sp;
    }
    case VM_BOOL: {
        const int32_t x = VM_Read<int32_t>(sp);
        // Negated as a 32-bit integer that wraps.
        VM_Write<int32_t>(sp, neg ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : (x == 0 ? 1 : 0));
        return sp;
    }
    case VM_LONG: {
        const uint64_t x = VM_Read<uint64_t>(sp);
        VM_Write<uint64_t>(sp, neg ? 0u - x : ~x);
        return sp;
    }
    case VM_STRING: {
        RefString* s = VM_Read<RefString*>(sp);
        bool failed = false;
        // The reference is consumed before any error is raised, so unwinding leaks nothing.
        const double x = ConsumeOperandReal(&s, &failed);
        if (failed) VM_Error(frame, "%s :: Execution Engine - Cannot operate on string type", handler);
        RValue value;
        value.val = neg ? -x : static_cast<double>(~T64(x));
        value.flags = 0;
        value.kind = KIND_NUMBER;
        // The string item is popped by sp + 8 and a number value pushed in its place, so the item
        // on the stack changes both its type and its size here.
        return VM_PushValue(sp + 8, value);
    }
    case VM_VARIABLE: {
        auto* v = reinterpret_cast<RValue*>(sp);
        switch (v->kind) {
        case KIND_NUMBER:
        case KIND_BOOL: v->val = neg ? -v->val : static_cast<double>(~T64(v->val)); return sp;
        case KIND_INT32: v->v32 = static_cast<int32_t>(neg ? 0u - static_cast<uint32_t>(v->v32) : ~static_cast<uint32_t>(v->v32)); return sp;
        case KIND_INT64: v->v64 = static_cast<int64_t>(neg ? 0u - static_cast<uint64_t>(v->v64) : ~static_cast<uint64_t>(v->v64)); return sp;
        case KIND_STRING: {
            bool failed = false;
            RefString* text = v->pRefString;
            // The slot is made a plain number before the conversion, which releases the text and
            // may raise. Otherwise the stack would still hold a string value whose reference has
            // already been given up.
            v->val = 0;
            v->kind = KIND_NUMBER;
            const double x = ConsumeOperandReal(&text, &failed);
            v->val = neg ? -x : static_cast<double>(~T64(x));
            v->kind = KIND_NUMBER;
            if (failed) VM_Error(frame, "%s :: Execution Engine - Cannot operate on string type", handler);
            return sp;
        }
        // For these kinds the value stays on the stack as it was when VM_Error returns, so the
        // depth is unchanged.
        case KIND_ARRAY: VM_Error(frame, neg ? "DoNeg :1: illegal array use" : "DoNot :: illegal array use"); return sp;
        case KIND_PTR: VM_Error(frame, neg ? "DoNeg :1: illegal pointer use" : "DoNot :: Malformed variable"); return sp;
        case KIND_UNDEFINED: VM_Error(frame, neg ? "DoNeg :1: undefined value" : "DoNot :: Malformed variable"); return sp;
        case KIND_REF: VM_Error(frame, neg ? "DoNeg :1: illegal reference use" : "DoNot :: Malformed variable"); return sp;
        default: VM_Error(frame, neg ? "DoNeg :1: Malformed variable" : "DoNot :: Malformed variable"); return sp;
        }
    }
    default: return sp;
    }
}
}  // namespace

uint8_t* VM_DoNeg(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (const uint32_t mode = VMWord::Mode(w); mode == 1 || mode == 2) return VM_DynamicUnary(true, w, sp, f);
    return Unary(true, w, sp, f);
}
uint8_t* VM_DoNot(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (const uint32_t mode = VMWord::Mode(w); mode == 1 || mode == 2) return VM_DynamicUnary(false, w, sp, f);
    return Unary(false, w, sp, f);
}

// ---------------------------------------------------------------------------
// Comparison

namespace {

// Arrays have an address type of their own because ordering them is an error, while equality with
// another array or an object still compares addresses.
enum class CmpType { Real, Int, String, Address, ArrayAddress, Undefined, Other };

struct CmpOperand {
    CmpType type = CmpType::Other;
    double r = 0;
    int64_t l = 0;
    // Keeps the bool origin of a number, which decides how a text on the other side is read and
    // what a NaN difference means.
    bool isBool = false;
    // Borrowed from owned or from value, so it must not be used after ReleaseCmp.
    const char* text = nullptr;
    RefString* owned = nullptr;  // released at the end
    RValue value{};              // a variable operand, released at the end
    bool hasValue = false;
};

uint32_t ReadCmp(uint32_t type, uint8_t* p, CmpOperand* op, bool right, VMFrame* frame, bool* ok) {
    switch (type) {
    case VM_DOUBLE: op->type = CmpType::Real; op->r = VM_Read<double>(p); return 8;
    // Unlike in the arithmetic handlers, a float item is a full operand in a comparison.
    case VM_FLOAT: op->type = CmpType::Real; op->r = VM_Read<float>(p); return 4;
    case VM_INT: op->type = CmpType::Int; op->l = VM_Read<int32_t>(p); return 4;
    case VM_LONG: op->type = CmpType::Int; op->l = VM_Read<int64_t>(p); return 8;
    case VM_BOOL: op->type = CmpType::Int; op->isBool = true; op->l = VM_Read<int32_t>(p); return 4;
    case VM_STRING:
        op->type = CmpType::String;
        op->owned = VM_Read<RefString*>(p);
        op->text = op->owned ? op->owned->m_text : nullptr;
        return 8;
    case VM_VARIABLE: {
        // The bits are moved without counting a new reference. The stack slot is abandoned
        // afterwards, and the one RValue_Free in ReleaseCmp settles the ownership.
        std::memcpy(&op->value, p, 16);
        op->hasValue = true;
        const RValue& v = op->value;
        switch (KindOf(v)) {
        case KIND_NUMBER: op->type = CmpType::Real; op->r = v.val; break;
        case KIND_BOOL: op->type = CmpType::Real; op->r = v.val; op->isBool = true; break;
        case KIND_STRING: op->type = CmpType::String; op->text = v.pRefString ? v.pRefString->m_text : nullptr; break;
        case KIND_INT32: op->type = CmpType::Int; op->l = v.v32; break;
        // A reference takes part in comparisons by its low 32 bits alone.
        case KIND_REF: op->type = CmpType::Int; op->l = static_cast<int32_t>(v.v64); break;
        case KIND_INT64: op->type = CmpType::Int; op->l = v.v64; break;
        case KIND_PTR:
        case KIND_OBJECT: op->type = CmpType::Address; op->l = v.v64; break;
        case KIND_ARRAY: op->type = CmpType::ArrayAddress; op->l = v.v64; break;
        case KIND_UNDEFINED: op->type = CmpType::Undefined; break;
        default:
            // The error may return. The caller then skips the comparison but still releases both
            // operands and writes a false result.
            VM_Error(frame, right ? "DoSet :1: Malformed variable" : "DoSet :2: Malformed variable");
            *ok = false;
            break;
        }
        return 16;
    }
    // This type stands for undefined without an item on the stack, hence the size 0: the other
    // operand lies directly at the same address.
    case VM_SHORT: op->type = CmpType::Undefined; return 0;
    default: op->type = CmpType::Other; return 0;
    }
}

// The pointers are not cleared, so each operand must pass through here once only. The early exits
// of VM_DoSet release and return for that reason.
void ReleaseCmp(CmpOperand* op) {
    if (op->owned) RefString_Release(op->owned);
    if (op->hasValue) RValue_Free(&op->value);
}

// The difference left - right of a pair of numbers and strings; false when
// the pair does not compare by difference.
bool Difference(const CmpOperand& l, const CmpOperand& r, bool report, double epsilon, double* d, bool* failed) {
    // A missing text reads as an empty one. The report flag is passed on, so the caller can first
    // try quietly and learn of a failure through failed.
    auto strReal = [&](const char* t) { return StringToReal(t ? t : "", report, failed); };
    auto strInt = [&](const char* t) { return static_cast<double>(StringToInt64(t ? t : "", report, failed)); };
    auto strBool = [&](const char* t) { return StringToBool(t ? t : "", report, failed) ? 1.0 : 0.0; };
    auto infMinusInf = [](double a, double b) { return std::isinf(a) && std::isinf(b) && a == b; };
    if (l.type == CmpType::Real && r.type == CmpType::Real) {
        *d = l.r - r.r;
        // Infinities of one sign give a NaN difference but count as equal, hence 0. Two NaNs get 2
        // * epsilon, which FromOrder takes as "greater" and so as unequal. With a single NaN and
        // no bool the difference stays NaN, and each comparison is false.
        if (std::isnan(*d)) {
            if (std::isinf(l.r) && std::isinf(r.r)) *d = 0;
            else if (std::isnan(l.r) && std::isnan(r.r)) *d = 2 * epsilon;
            else if (l.isBool || r.isBool) *d = 2 * epsilon;
        }
        return true;
    }
    if (l.type == CmpType::Real && r.type == CmpType::Int) {
        *d = l.r - static_cast<double>(r.l);
        if (std::isnan(*d) && r.isBool) *d = 2 * epsilon;
        return true;
    }
    if (l.type == CmpType::Int && r.type == CmpType::Real) {
        *d = static_cast<double>(l.l) - r.r;
        if (std::isnan(*d) && l.isBool) *d = 2 * epsilon;
        return true;
    }
    // Subtracted as integers before the conversion to double, so large neighbours stay distinct:
    // 9007199254740993 and 9007199254740992 differ by 1, though as doubles they would be the same.
    if (l.type == CmpType::Int && r.type == CmpType::Int) {
        *d = static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(l.l) - static_cast<uint64_t>(r.l)));
        return true;
    }
    // The number's type picks the reading of the text: a real reads a real, a bool item a bool,
    // another integer an int64. VM_DoSet repeats this choice when it reports a failure, so the two
    // must agree.
    if (r.type == CmpType::String && (l.type == CmpType::Real || l.type == CmpType::Int)) {
        if (l.type == CmpType::Real) {
            const double x = strReal(r.text);
            *d = infMinusInf(l.r, x) ? 0 : l.r - x;
        } else {
            *d = static_cast<double>(l.l) - (l.isBool ? strBool(r.text) : strInt(r.text));
        }
        return true;
    }
    if (l.type == CmpType::String && (r.type == CmpType::Real || r.type == CmpType::Int)) {
        if (r.type == CmpType::Real) {
            const double x = strReal(l.text);
            *d = infMinusInf(x, r.r) ? 0 : x - r.r;
        } else {
            *d = (r.isBool ? strBool(l.text) : strInt(l.text)) - static_cast<double>(r.l);
        }
        return true;
    }
    // Left over are pairs such as an address with a number or undefined with a text, for which the
    // caller lets only "not equal" hold.
    return false;
}

bool FromOrder(uint32_t kind, double d, double e) {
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

// The same kinds for exact orderings (texts and addresses), where no tolerance applies.
bool FromSign(uint32_t kind, int c) {
    switch (kind) {
    case 1: return c < 0;
    case 2: return c <= 0;
    case 3: return c == 0;
    case 4: return c != 0;
    case 5: return c >= 0;
    case 6: return c > 0;
    default: return false;
    }
}

}  // namespace

uint8_t* VM_DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    // In this instruction the mode field holds the comparison kind and not a dynamic mode.
    const uint32_t kind = VMWord::Mode(word);
    const double e = g_MathEpsilon;
    // Two doubles: the common case.
    if ((word & 0x00FF0000u) == 0 && kind >= 1 && kind <= 6) {
        const double l = VM_Read<double>(sp + 8), r = VM_Read<double>(sp);
        double d = l - r;
        if (std::isnan(d)) d = std::isinf(l) && std::isinf(r) ? 0 : (std::isnan(l) && std::isnan(r) ? 2 * e : d);
        // The result is a 4-byte 0 or 1 ending where the left operand ended: two doubles take 16
        // bytes, so it lies at sp + 12.
        VM_Write<int32_t>(sp + 12, FromOrder(kind, d, e) ? 1 : 0);
        return sp + 12;
    }
    // Two number values, or a double on top of a number value.
    if (kind >= 1 && kind <= 6) {
        const uint32_t pair = word & 0x00FF0000u;
        // Only an address is formed here. The value behind it is read in the condition below,
        // after the type pair has been confirmed.
        const auto* l = reinterpret_cast<const RValue*>(pair == 0x00550000u ? sp + 16 : sp + 8);
        if ((pair == 0x00550000u && l->kind == KIND_NUMBER && reinterpret_cast<const RValue*>(sp)->kind == KIND_NUMBER) ||
            (pair == 0x00500000u && l->kind == KIND_NUMBER)) {
            const double r = pair == 0x00550000u ? reinterpret_cast<const RValue*>(sp)->val : VM_Read<double>(sp);
            const double lv = l->val;
            double d = lv - r;
            if (std::isnan(d)) d = std::isinf(lv) && std::isinf(r) ? 0 : (std::isnan(lv) && std::isnan(r) ? 2 * e : d);
            // Two values take 32 bytes, a double on a value 24. Both kinds are plain numbers at
            // this point, so nothing has to be released.
            uint8_t* end = pair == 0x00550000u ? sp + 32 : sp + 24;
            VM_Write<int32_t>(end - 4, FromOrder(kind, d, e) ? 1 : 0);
            return end - 4;
        }
    }
    // Kind 0 goes on to the general path, where no comparison is made: the operands are released
    // and the result is false.
    if (kind >= 7) return VM_ScriptCompare(kind, word, sp, frame);
    CmpOperand right, left;
    bool ok = true;
    const uint32_t rs = ReadCmp(VMWord::Type1(word), sp, &right, true, frame, &ok);
    const uint32_t ls = ReadCmp(VMWord::Type2(word), sp + rs, &left, false, frame, &ok);
    uint8_t* end = sp + rs + ls;
    bool result = false;
    if (ok && kind >= 1 && kind <= 6) {
        const bool ordering = kind != 3 && kind != 4;
        // Equality of arrays is allowed, an ordering is not. Both operands are released before the
        // error, because a raise that unwinds would not return to do it.
        if (ordering && (left.type == CmpType::ArrayAddress || right.type == CmpType::ArrayAddress)) {
            ReleaseCmp(&right);
            ReleaseCmp(&left);
            VM_Error(frame, "illegal array use");
            return end;
        }
        double d = 0;
        bool failed = false;
        if (left.type == CmpType::String && right.type == CmpType::String) {
            const char* a = left.text ? left.text : "";
            const char* b = right.text ? right.text : "";
            int c = std::strcmp(a, b);
            // A missing text equals an empty one. Against any other text c is 1, whichever side is
            // missing.
            if ((!left.text || !right.text) && (*a || *b)) c = 1;
            result = FromSign(kind, c);
        } else if ((left.type == CmpType::Address || left.type == CmpType::ArrayAddress) &&
                   (right.type == CmpType::Address || right.type == CmpType::ArrayAddress)) {
            // Compared and not subtracted, as a difference of two 64-bit addresses could overflow.
            result = FromSign(kind, left.l < right.l ? -1 : left.l > right.l ? 1 : 0);
        } else if (left.type == CmpType::Undefined && right.type == CmpType::Undefined) {
            result = FromSign(kind, 0);
        } else if (Difference(left, right, false, e, &d, &failed)) {
            // Difference was asked not to report, because testing a number for equality with an
            // unreadable text is no error. For an ordering it is one, so the conversion is
            // repeated with reporting on, after the texts are copied and the operands released.
            if (failed && ordering) {
                // The conversion's own report, once the operands are released.
                std::string l = left.text ? left.text : "", r = right.text ? right.text : "";
                const CmpType lt = left.type, rt = right.type;
                const bool lb = left.isBool, rb = right.isBool;
                ReleaseCmp(&right);
                ReleaseCmp(&left);
                // A conversion can fail only in a pair of one text and one number, so exactly one
                // side is the string and the other tells how it was read.
                const std::string& text = lt == CmpType::String ? l : r;
                const CmpType other = lt == CmpType::String ? rt : lt;
                const bool otherBool = lt == CmpType::String ? rb : lb;
                bool again = false;
                if (other == CmpType::Real) StringToReal(text.c_str(), true, &again);
                else if (otherBool) StringToBool(text.c_str(), true, &again);
                else StringToInt64(text.c_str(), true, &again);
                // Reached when the report returns: the comparison then counts as false.
                VM_Write<int32_t>(end - 4, 0);
                return end - 4;
            }
            // An unreadable text differs from any number, so "not equal" holds and "equal" does
            // not.
            result = failed ? kind == 4 : FromOrder(kind, d, e);
        } else {
            result = kind == 4;
        }
    }
    ReleaseCmp(&right);
    ReleaseCmp(&left);
    VM_Write<int32_t>(end - 4, result ? 1 : 0);
    return end - 4;
}

// ---------------------------------------------------------------------------
// Conversion

RefString* VM_JoinTexts(const RefString* a, const RefString* b) {
    // Uses the stored lengths and leaves the references of a and b to the caller. The result is a
    // new reference, even when both texts are empty.
    return NewString(TextOf(a), LengthOf(a), TextOf(b), LengthOf(b));
}

// The range test precedes the cast to int32, which would be undefined for large numbers; NaN fails
// it too and takes the "%g" way.
RefString* VM_RealText(double r) {
    char text[64];
    // A whole number under a million in magnitude: "%g" gives its digits
    // (six at most, so nothing is rounded), "-0" for minus zero.
    if (r > -1e6 && r < 1e6 && r == static_cast<double>(static_cast<int32_t>(r))) {
        const int32_t n = static_cast<int32_t>(r);
        char* const end = text + sizeof text;
        char* p = end;
        // The magnitude is taken in unsigned arithmetic and its digits are written backwards from
        // the end of the buffer: 120 stores 0, 2 and 1. The do loop runs at least once, so zero
        // gives "0".
        uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
        do {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        // The sign bit is tested instead of n < 0, since minus zero has become a plain 0 in n.
        if (std::signbit(r)) *--p = '-';
        return NewString(p, static_cast<size_t>(end - p), nullptr, 0);
    }
    // "%g" keeps six significant digits: 1234567.0 becomes "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", r);
    return NewString(text, std::strlen(text), nullptr, 0);
}

uint8_t* VM_ConvIntToVariable(uint32_t, uint8_t* sp, const uint8_t*, VMFrame*) {
    // A 4-byte item grows into a 16-byte value with the same end, so the top moves down by 12. The
    // value covers the integer's bytes, which is why the integer is read before flags and kind are
    // written.
    auto* value = reinterpret_cast<RValue*>(sp - 12);
    value->val = static_cast<double>(VM_Read<int32_t>(sp));
    value->flags = 0;
    value->kind = KIND_NUMBER;
    return sp - 12;
}

uint8_t* VM_DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const uint32_t mode = VMWord::Mode(word);
    uint32_t source = VMWord::Type1(word);
    const uint32_t target = VMWord::Type2(word);
    if (mode & 3u) return VM_DynamicConv(word, sp, frame);
    if (source >= 7) {
        VM_Error(frame, "DoConv :: Execution Error");
        return sp;
    }
    // The source, as a real, an integer, a bool or a string.
    double r = 0;
    int64_t l = 0;
    RefString* s = nullptr;
    bool isBool = false;
    // Taken from the word's own type now, because source is changed below to describe what a value
    // contains, while the stack still holds 16 bytes.
    uint32_t size = g_VMSlotSize[source];
    switch (source) {
    case VM_DOUBLE: r = VM_Read<double>(sp); break;
    case VM_FLOAT: r = VM_Read<float>(sp); break;
    case VM_INT: l = VM_Read<int32_t>(sp); break;
    case VM_LONG: l = VM_Read<int64_t>(sp); break;
    case VM_BOOL: l = VM_Read<int32_t>(sp) != 0; break;
    case VM_STRING: s = VM_Read<RefString*>(sp); break;
    case VM_VARIABLE: {
        const auto* v = reinterpret_cast<const RValue*>(sp);
        switch (v->kind) {
        case KIND_NUMBER:
        // From here on the value's content is handled like an item of the matching type, so the
        // target cases need no knowledge of value kinds.
        case KIND_BOOL: source = VM_DOUBLE; r = v->val; isBool = v->kind == KIND_BOOL; break;
        case KIND_STRING: source = VM_STRING; s = v->pRefString; break;
        case KIND_PTR:
        case KIND_OBJECT:
        case KIND_INT64: source = VM_LONG; l = v->v64; break;
        case KIND_INT32:
        case KIND_REF: source = VM_INT; l = v->v32; break;
        case KIND_UNDEFINED:
        case KIND_NULL:
            // Undefined and null convert to a bool only. The result takes the last 4 of the
            // value's 16 bytes, hence sp + 12.
            if (target != VM_BOOL) {
                VM_Error(frame, "DoConv :1: illegal undefined/null use");
                return sp;
            }
            VM_Write<int32_t>(sp + 12, v->v32 != 0 ? 1 : 0);
            return sp + 12;
        case KIND_ARRAY: VM_Error(frame, "DoConv :1: illegal array use"); return sp;
        case KIND_UNSET: VM_Error(frame, "DoConv :1: Could not find variable"); return sp;
        default: VM_Error(frame, "DoConv :1: Malformed variable"); return sp;
        }
        break;
    }
    default: break;
    }
    // A target of no item type fails once a variable source has given its own errors.
    if (target >= 7) {
        VM_Error(frame, "DoConv :: Execution Error");
        return sp;
    }
    uint8_t* end = sp + size;
    // Taken from the word since source may have changed. Only the conversion to double uses it: a
    // float item loses its fraction there, 2.9 becoming 2.0.
    const bool fromFloat = VMWord::Type1(word) == VM_FLOAT;
    // Strings read as the target asks.
    if (source == VM_STRING && target != VM_STRING && target != VM_VARIABLE) {
        // The reference is consumed here and source is renamed to the number obtained, so the
        // cases below see no string unless the target is a string or a value.
        bool failed = false;
        if (target == VM_DOUBLE || target == VM_FLOAT) {
            r = ConsumeReal(&s, &failed);
            source = VM_DOUBLE;
        } else if (target == VM_BOOL) {
            l = ConsumeBool(&s, &failed) ? 1 : 0;
            source = VM_BOOL;
        } else {
            l = ConsumeInt64(&s, &failed);
            source = VM_LONG;
        }
    }
    const bool real = source == VM_DOUBLE || source == VM_FLOAT;
    switch (target) {
    case VM_DOUBLE: {
        double x = real ? (fromFloat ? static_cast<double>(T32(r)) : r) : source == VM_BOOL ? (l ? 1.0 : 0.0) : static_cast<double>(l);
        VM_Write<double>(end - 8, x);
        return end - 8;
    }
    case VM_FLOAT: {
        const float x = real ? static_cast<float>(r) : static_cast<float>(source == VM_BOOL ? (l ? 1 : 0) : l);
        VM_Write<float>(end - 4, x);
        return end - 4;
    }
    case VM_INT: {
        // Reals saturate while integers keep their low 32 bits: 3e9 gives 2147483647, but the
        // int64 4294967297 gives 1.
        const int32_t x = real ? T32(r) : static_cast<int32_t>(static_cast<uint32_t>(source == VM_BOOL ? (l != 0) : l));
        VM_Write<int32_t>(end - 4, x);
        return end - 4;
    }
    case VM_LONG: {
        const int64_t x = real ? T64(r) : source == VM_BOOL ? (l != 0) : l;
        VM_Write<int64_t>(end - 8, x);
        return end - 8;
    }
    case VM_BOOL: {
        // A real is true only above 0.5 and an integer only above 0, so 0.5 and -1 are both false.
        // A bool item is true for any nonzero number.
        const bool x = real ? r > 0.5 : (source == VM_BOOL ? l != 0 : l > 0);
        VM_Write<int32_t>(end - 4, x ? 1 : 0);
        return end - 4;
    }
    case VM_VARIABLE: {
        // Built in a local and copied at the end, because the destination can overlap the item
        // being converted.
        RValue v;
        v.flags = 0;
        if (source == VM_STRING) {
            // The item's reference moves into the value without a new count. A null string is
            // replaced by a new empty one, so the value does not carry a null pointer.
            v.pRefString = s ? s : RefString_Alloc(0);
            if (!s) RefString_Text(v.pRefString)[0] = 0;
            v.kind = KIND_STRING;
        } else if (real) {
            // A bool held in a value arrives here as a real and becomes a plain number; only a
            // bool item keeps its kind, in the case further down.
            v.val = r;
            v.kind = KIND_NUMBER;
        } else if (source == VM_LONG) {
            v.v64 = l;
            v.kind = KIND_INT64;
        } else if (source == VM_BOOL) {
            v.val = l ? 1.0 : 0.0;
            v.kind = KIND_BOOL;
        } else {
            // An int32 becomes a real number value, the same result as VM_ConvIntToVariable gives.
            v.val = static_cast<double>(l);
            v.kind = KIND_NUMBER;
        }
        (void)isBool;
        std::memcpy(end - 16, &v, 16);
        return end - 16;
    }
    case VM_STRING: {
        if (source == VM_STRING) {
            // The reference is moved, not copied. From a value the 16 bytes shrink to an 8-byte
            // item at the same end.
            VM_Write<RefString*>(end - 8, s);
            return end - 8;
        }
        if (real) {
            VM_Write<RefString*>(end - 8, VM_RealText(r));
            return end - 8;
        }
        char text[64];
        if (source == VM_BOOL) std::snprintf(text, sizeof text, "%s", l ? "true" : "false");
        else if (source == VM_LONG) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(l));
        else std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(l));
        VM_Write<RefString*>(end - 8, NewString(text, std::strlen(text), nullptr, 0));
        return end - 8;
    }
    default: return end;
    }
}
