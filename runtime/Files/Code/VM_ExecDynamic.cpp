// The dynamic modes of the operator instructions: both operands become
// script-object values and go through the script-object conversions (to a
// primitive, a number, an int32 word, a bool or a text); and the comparison
// kinds of the script-object runtime (relational, "in", abstract and strict
// equality).
#include "Code/VM_ExecInternal.h"

#include "Base/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Instance/ScriptObject.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A temporary that releases what it holds.
struct Temp {
    // Starts unset, so a function that returns before filling it releases an empty value.
    RValue v{.v64 = 0, .flags = 0, .kind = KIND_UNSET};
    Temp() = default;
    // A copy would hold the same reference and release it a second time.
    Temp(const Temp&) = delete;
    Temp& operator=(const Temp&) = delete;
    ~Temp() { RValue_Free(&v); }
};

// Copies the item of a type at p into a temporary (a variable's or a string's
// reference moves in); returns the room the item took. Types without an item
// leave the temporary unset, undefined for type 9.
uint32_t TakeTemp(uint32_t type, const uint8_t* p, RValue* out) {
    out->flags = 0;
    switch (type) {
    case VM_DOUBLE: out->val = VM_Read<double>(p); out->kind = KIND_NUMBER; return 8;
    case VM_FLOAT: out->val = VM_Read<float>(p); out->kind = KIND_NUMBER; return 4;
    case VM_INT: out->val = VM_Read<int32_t>(p); out->kind = KIND_NUMBER; return 4;
    case VM_LONG: out->val = static_cast<double>(VM_Read<int64_t>(p)); out->kind = KIND_NUMBER; return 8;
    case VM_BOOL: out->val = static_cast<double>(VM_Read<int32_t>(p)); out->kind = KIND_BOOL; return 4;
    // Moves all 16 bytes, flags included, without taking a new reference. The temporary now owns
    // what the stack item held, so the item must be treated as raw space from here on.
    case VM_VARIABLE: std::memcpy(out, p, 16); return 16;
    case VM_STRING: {
        RefString* text = VM_Read<RefString*>(p);
        // A null text pointer becomes an empty string value, so later code can rely on a string
        // kind.
        if (text) {
            out->pRefString = text;
            out->kind = KIND_STRING;
        } else {
            RValue_InitString(out, "");
        }
        return 8;
    }
    case VM_UNDEFINED: RValue_SetUndefined(out); return 0;
    default: out->v64 = 0; out->kind = KIND_UNSET; return 0;
    }
}

// Only the low 24 bits of the kind are compared; whatever the top byte carries does not matter.
bool Unset(const RValue& v) { return (v.kind & 0xFFFFFFu) == KIND_UNSET; }

// The conversions may answer with an integer kind or a double, so their results are read through
// this and not straight from val. Any kind other than the two integers is read as a double.
double Number(const RValue& v) {
    switch (KindOf(v)) {
    case KIND_INT32: return v.v32;
    case KIND_INT64: return static_cast<double>(v.v64);
    default: return v.val;
    }
}

// A conversion's answer: 0 goes on; 1 raises the message; others end quietly.
bool Converted(int32_t code, const char* message) {
    if (code == JS_OK) return true;
    if (code == JS_FAILED) JS_RuntimeError(message);
    return false;
}

// The end passed in is the address just past the consumed operands, and the result takes the 16
// bytes below it. Two int operands take 8 bytes, so the result then starts 8 bytes below the old
// sp. That is why operands must be moved into temporaries before anything is pushed.
uint8_t* PushReal(uint8_t* end, double x) {
    auto* v = reinterpret_cast<RValue*>(end - 16);
    v->val = x;
    v->kind = KIND_NUMBER;
    return end - 16;
}

// A failed operation (its error silenced, or raised without unwinding) still
// leaves its result's item, as the code after it reads one.
uint8_t* FailedValue(uint8_t* end) {
    RValue_SetUndefined(reinterpret_cast<RValue*>(end - 16));
    return end - 16;
}
// Truth results are 4-byte words, not 16-byte values. An operation must fail with the form it
// would have pushed on success, or the stack pointer would be off by 12 bytes for the code after
// it.
uint8_t* FailedTruth(uint8_t* end) {
    VM_Write<int32_t>(end - 4, 0);
    return end - 4;
}

// Builds one fixed NaN with a clear sign bit, so the stored bits do not depend on which operation
// produced it. The bits are copied by memcpy because a cast would convert the integer's value.
double QuietNaN() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}

// The four messages for one operator. The table is indexed by the operator's enum value, so its
// rows must stay in the same order as VMDynamicOp.
struct BinaryTexts {
    const char* missingLeft;
    const char* missingRight;
    const char* leftFailed;
    const char* rightFailed;
};

// Index: VMDynamicOp.
const BinaryTexts kTexts[] = {
    {"could not find variable before '+' operator", "could not find variable after '+' operator",
     "Could not convert left-hand-side of add operator to a number",
     "Could not convert right-hand-side of add operator to a number"},
    {"could not find variable before '+'", "could not find variable after '+'",
     "Could not convert left-hand-side of add operator to a number # 2",
     "Could not convert right-hand-side of add operator to a number # 2"},
    {"could not find variable before '-'", "could not find variable after '-'",
     "Could not convert left-hand-side of subtraction operator to a number",
     "Could not convert right-hand-side of subtraction operator to a number"},
    {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
     "Could not convert left-hand-side of '*' operator to a number",
     "Could not convert right-hand-side of '*' operator to a number"},
    {"could not find lhs variable on div", "could not find lhs variable on div",
     "Could not convert left-hand-side of '/' operator to a number",
     "Could not convert right-hand-side of '/' operator to a number"},
    {"could not find lhs variable on mod", "could not find lhs variable on mod",
     "Could not convert left-hand-side of '%' operator to a number",
     "Could not convert right-hand-side of '%' operator to a number"},
    {"could not find variable before '&'", "could not find variable after '&'",
     "DoAnd - could not convert lhs expr to a number", "DoAnd - could not convert rhs expr to a number"},
    {"could not find variable before '|'", "could not find variable after '|'",
     "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"},
    {"could not find variable before '^'", "could not find variable after '^'",
     "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"},
    {"could not find variable before '<<'", "could not find variable after '<<'",
     "DoShl - could not convert lhs expr to a number", "DoShl - could not convert rhs expr to a number"},
    {"could not find variable before '>>'", "could not find variable after '>>'",
     "DoShr - could not convert lhs expr to a number", "DoShr - could not convert rhs expr to a number"},
};

double ModRule(double l, double r) {
    // The order of the tests matters: a zero divisor gives NaN even when the dividend is zero as
    // well. After that, an infinite divisor returns the dividend unchanged (5 mod infinity is 5),
    // and a zero dividend keeps its sign. Otherwise the result takes the dividend's sign, so -7
    // mod 3 is -1.
    if (std::isnan(l) || std::isnan(r) || std::isinf(l) || r == 0) return QuietNaN();
    if (std::isinf(r) || l == 0) return l;
    return std::fmod(l, r);
}

}  // namespace

uint8_t* VM_DynamicBinary(VMDynamicOp op, uint32_t word, uint8_t* sp, VMFrame*) {
    const BinaryTexts& texts = kTexts[static_cast<int>(op)];
    Temp right, left;
    // The right operand was pushed last and lies at sp; the left one starts where it ends, so the
    // right one's size must be known first. An int on the right and a double on the left put the
    // end at sp + 12.
    const uint32_t rs = TakeTemp(VMWord::Type1(word), sp, &right.v);
    const uint32_t ls = TakeTemp(VMWord::Type2(word), sp + rs, &left.v);
    uint8_t* end = sp + rs + ls;
    // The left side is tested first, so when both are missing the message names the left one.
    if (Unset(left.v)) {
        JS_ThrowReferenceError(texts.missingLeft);
        return FailedValue(end);
    }
    if (Unset(right.v)) {
        JS_ThrowReferenceError(texts.missingRight);
        return FailedValue(end);
    }
    // The numbers of both sides, left first.
    RValue ln{.val = 0, .flags = 0, .kind = KIND_NUMBER}, rn{.val = 0, .flags = 0, .kind = KIND_NUMBER};
    // A failed left conversion stops here: the right side is not converted and only one message is
    // raised. The operands are parameters because Add passes its primitives instead of the
    // original values.
    auto numbers = [&](const RValue& l, const RValue& r) {
        return Converted(JS_ToNumber(&ln, &l, false), texts.leftFailed) &&
               Converted(JS_ToNumber(&rn, &r, false), texts.rightFailed);
    };
    // The int32 words of both sides; shr takes its count unsigned and, in its
    // clear-sign form, both sides unsigned.
    auto words = [&](bool leftSigned, bool rightSigned) {
        return Converted(leftSigned ? JS_ToInt32(&ln, &left.v) : JS_ToUint32(&ln, &left.v), texts.leftFailed) &&
               Converted(rightSigned ? JS_ToInt32(&rn, &right.v) : JS_ToUint32(&rn, &right.v), texts.rightFailed);
    };
    switch (op) {
    case VMDynamicOp::Add: {
        // Both sides are reduced to primitives before the choice between joining and adding, so an
        // object that becomes a text also takes the joining path. One text is enough: 1 and "2"
        // are joined, not summed.
        Temp lp, rp;
        if (!Converted(F_JS_ToPrimitive(&lp.v, &left.v, JS_HINT_NUMBER),
                       "Could not convert left-hand-side of add operator to a primitive") ||
            !Converted(F_JS_ToPrimitive(&rp.v, &right.v, JS_HINT_NUMBER),
                       "Could not convert right-hand-side of add operator to a primitive"))
            return FailedValue(end);
        if (KindOf(lp.v) == KIND_STRING || KindOf(rp.v) == KIND_STRING) {
            Temp lt, rt;
            if (!Converted(JS_ToString(&lt.v, &lp.v), "Could not convert left-hand-side of add operator to a string") ||
                !Converted(JS_ToString(&rt.v, &rp.v), "Could not convert right-hand-side of add operator to a string"))
                return FailedValue(end);
            // Joined as the typed add joins: each text's counted length.
            auto record = [](const RValue& v) -> const RefString* {
                // A result that is not a string is handed to the join as null.
                return KindOf(v) == KIND_STRING ? v.pRefString : nullptr;
            };
            RefString* joined = VM_JoinTexts(record(lt.v), record(rt.v));
            auto* v = reinterpret_cast<RValue*>(end - 16);
            // The new text's reference passes to the stack item, while the temporaries release the
            // texts it was made from.
            v->pRefString = joined;
            v->kind = KIND_STRING;
            return end - 16;
        }
        // Converts the primitives already obtained, so an object's conversion to a primitive is
        // not run a second time.
        if (!numbers(lp.v, rp.v)) return FailedValue(end);
        return PushReal(end, Number(ln) + Number(rn));
    }
    case VMDynamicOp::NumericAdd:
        // Leaves out the test for texts, so texts are converted to numbers too: "1" and "2" give 3
        // here, where Add would join them.
        if (!numbers(left.v, right.v)) return FailedValue(end);
        return PushReal(end, Number(ln) + Number(rn));
    case VMDynamicOp::Sub:
        if (!numbers(left.v, right.v)) return FailedValue(end);
        return PushReal(end, Number(ln) - Number(rn));
    case VMDynamicOp::Mul:
        if (!numbers(left.v, right.v)) return FailedValue(end);
        return PushReal(end, Number(ln) * Number(rn));
    case VMDynamicOp::Div:
        if (!numbers(left.v, right.v)) return FailedValue(end);
        // A zero divisor needs no case of its own: floating-point division gives an infinity, or
        // NaN for 0 / 0.
        return PushReal(end, Number(ln) / Number(rn));
    case VMDynamicOp::Mod:
        if (!numbers(left.v, right.v)) return FailedValue(end);
        return PushReal(end, ModRule(Number(ln), Number(rn)));
    case VMDynamicOp::And:
    case VMDynamicOp::Or:
    case VMDynamicOp::Xor: {
        if (!words(true, true)) return FailedValue(end);
        // Both words are already within the int32 range, so these casts lose nothing. For 6 and 3,
        // And gives 2, Or gives 7 and Xor gives 5.
        const int32_t l = static_cast<int32_t>(Number(ln)), r = static_cast<int32_t>(Number(rn));
        const int32_t x = op == VMDynamicOp::And ? (l & r) : op == VMDynamicOp::Or ? (l | r) : (l ^ r);
        return PushReal(end, x);
    }
    case VMDynamicOp::Shl: {
        if (!words(true, true)) return FailedValue(end);
        // The shift is done on an unsigned word, where bits moved past the top are simply dropped,
        // and the result is then read as signed: 1 << 31 gives -2147483648.
        const uint32_t l = static_cast<uint32_t>(static_cast<int32_t>(Number(ln)));
        // The count goes through int64 because casting a negative double straight to unsigned is
        // undefined. Only its low five bits count: 33 shifts by 1 and -1 shifts by 31.
        return PushReal(end, static_cast<int32_t>(l << (static_cast<uint32_t>(static_cast<int64_t>(Number(rn))) & 31)));
    }
    case VMDynamicOp::Shr: {
        // Its result slot is pushed before the conversions.
        uint8_t* top = PushReal(end, 0);
        // This bit of the instruction word chooses the logical shift, which fills with zeros;
        // without it the left side's sign is carried down.
        const bool logical = (word & 0x8000u) != 0;
        // A failed conversion returns the item already pushed, so the failed result here is the
        // number 0, not undefined as for the other operators.
        if (!words(!logical, false)) return top;
        const uint32_t count = static_cast<uint32_t>(Number(rn)) & 31;
        // Overwrites the 0 pushed above, as both pushes start from the same end. For -8 shifted by
        // 1, the left word is 4294967288 and the result 2147483644; the signed form below gives
        // -4.
        if (logical) return PushReal(end, static_cast<uint32_t>(Number(ln)) >> count);
        return PushReal(end, static_cast<int32_t>(Number(ln)) >> count);
    }
    }
    // Reached only by an operator value that matches no case; the operands are still consumed and
    // a result item is left.
    return FailedValue(end);
}

// Carries four operations. With neg set, mode 2 only converts to a number and other modes negate;
// with neg clear, mode 1 is the logical not and other modes are the bitwise not. The logical not
// leaves a 4-byte truth and the other three a 16-byte value, so each exit has to use the matching
// failure form.
uint8_t* VM_DynamicUnary(bool neg, uint32_t word, uint8_t* sp, VMFrame*) {
    const uint32_t mode = VMWord::Mode(word);
    Temp operand;
    uint8_t* end = sp + TakeTemp(VMWord::Type1(word), sp, &operand.v);
    RValue x{.val = 0, .flags = 0, .kind = KIND_NUMBER};
    if (neg) {
        if (Unset(operand.v)) {
            JS_ThrowReferenceError(mode == 1 ? "could not find lhs variable in unary-"
                                             : "could not find lhs variable in unary - #2");
            return FailedValue(end);
        }
        if (!Converted(JS_ToNumber(&x, &operand.v, false), "Unary - could not convert expr to a number"))
            return FailedValue(end);
        const double n = Number(x);
        // NaN is replaced by the fixed pattern because negating it would flip its sign bit.
        // Negating 0 gives -0.
        return PushReal(end, mode == 2 ? n : (std::isnan(n) ? QuietNaN() : -n));
    }
    if (mode == 1) {
        if (Unset(operand.v)) {
            JS_ThrowReferenceError("could not find lhs variable in logical not");
            return FailedTruth(end);
        }
        // The conversion to a bool has no failure code, so a missing operand is the only error on
        // this path.
        const bool truth = JS_ToBoolean(&operand.v);
        VM_Write<int32_t>(end - 4, truth ? 0 : 1);
        return end - 4;
    }
    if (Unset(operand.v)) {
        JS_ThrowReferenceError("could not find lhs variable in binary not");
        return FailedValue(end);
    }
    if (!Converted(JS_ToInt32(&x, &operand.v), "Unary ~ could not convert expr to a number")) return FailedValue(end);
    // The operand is cut to an int32 word first, then inverted: 5 gives -6.
    return PushReal(end, ~static_cast<int32_t>(Number(x)));
}

// The low bit of the mode chooses the result: set, a 4-byte truth; clear, a 16-byte number. The
// source is moved off the stack first, as the result is written over its space.
uint8_t* VM_DynamicConv(uint32_t word, uint8_t* sp, VMFrame*) {
    Temp source;
    uint8_t* end = sp + TakeTemp(VMWord::Type1(word), sp, &source.v);
    if (Unset(source.v)) {
        JS_ThrowReferenceError("could not find lhs variable on conv");
        // The mode is consulted even on failure, because the code that follows reads an item of
        // the width this instruction promises.
        return VMWord::Mode(word) & 1u ? FailedTruth(end) : FailedValue(end);
    }
    if (VMWord::Mode(word) & 1u) {
        const bool truth = JS_ToBoolean(&source.v);
        VM_Write<int32_t>(end - 4, truth ? 1 : 0);
        return end - 4;
    }
    RValue x{.val = 0, .flags = 0, .kind = KIND_NUMBER};
    if (!Converted(JS_ToNumber(&x, &source.v, false), "DoConv - could not convert expr to a number"))
        return FailedValue(end);
    return PushReal(end, Number(x));
}

// Kinds 7 to 10 are the relational tests, 11 is "in", 12 and 13 are abstract equality and its
// negation, 14 and 15 the strict pair. Each path consumes both operands and leaves a 4-byte truth.
// A failed comparison leaves 0, also for the negated kinds, and so does a kind outside this range.
uint8_t* VM_ScriptCompare(uint32_t kind, uint32_t word, uint8_t* sp, VMFrame*) {
    Temp right, left;
    const uint32_t rs = TakeTemp(VMWord::Type1(word), sp, &right.v);
    const uint32_t ls = TakeTemp(VMWord::Type2(word), sp + rs, &left.v);
    uint8_t* end = sp + rs + ls;
    bool result = false;
    if (kind >= 7 && kind <= 10) {
        if (Unset(left.v) || Unset(right.v)) {
            JS_ThrowReferenceError("could not find lhs variable on assignment");
            return FailedTruth(end);
        }
        RValue answer{.val = 0, .flags = 0, .kind = KIND_NUMBER};
        // All four relations come from one less-than test. Kind 7 asks left < right and kind 10
        // negates it, giving >=. Kind 8 asks right < left, which is >, and kind 9 negates that,
        // giving <=. For 3 and 5, kind 9 asks 5 < 3, gets no and answers true.
        const bool swapped = kind == 8 || kind == 9;
        const int32_t code = swapped ? JS_LessThan(&answer, &right.v, &left.v, false)
                                     : JS_LessThan(&answer, &left.v, &right.v, true);
        if (code != JS_OK) return FailedTruth(end);
        // An undefined answer means the sides have no order, as with NaN. The result then stays
        // false for all four kinds; without this test the negated kinds 9 and 10 would turn it
        // into true.
        if (KindOf(answer) != KIND_UNDEFINED) {
            const bool yes = Number(answer) != 0;
            result = (kind == 7 || kind == 8) ? yes : !yes;
        }
    } else if (kind == 11) {
        if (Unset(right.v)) {
            JS_ThrowReferenceError("could not find variable after 'in'");
            return FailedTruth(end);
        }
        // An object kind with a null pointer is refused here too, since the property lookup below
        // passes the pointer on.
        if (KindOf(right.v) != KIND_OBJECT || !right.v.pObj) {
            JS_RuntimeError("right-hand side of in operator must be an object");
            return FailedTruth(end);
        }
        if (Unset(left.v)) {
            JS_ThrowReferenceError("could not find variable before 'in'");
            return FailedTruth(end);
        }
        Temp name;
        // Every outcome other than a string value raises the message, unlike Converted, which
        // stays silent for codes other than JS_FAILED.
        if (JS_ToString(&name.v, &left.v) != JS_OK || KindOf(name.v) != KIND_STRING) {
            JS_RuntimeError("could not convert left-hand side of in operator to a string");
            return FailedTruth(end);
        }
        // Members of plain structs by name, then the property protocol for
        // a member the struct lacks or holds unset.
        Temp member;
        if (!JS_GetByKey(&right.v, &name.v, &member.v) || Unset(member.v))
            JS_GetProperty(right.v.pObj, &member.v,
                           name.v.pRefString && name.v.pRefString->m_text ? name.v.pRefString->m_text : "");
        // Presence is judged by unset alone, so a member that exists and holds undefined is still
        // found.
        result = !Unset(member.v);
    } else if (kind == 12 || kind == 13) {
        if (Unset(left.v)) {
            JS_ThrowReferenceError("could not find variable before comparison");
            return FailedTruth(end);
        }
        if (Unset(right.v)) {
            JS_ThrowReferenceError("could not find variable after comparison");
            return FailedTruth(end);
        }
        RValue answer{.val = 0, .flags = 0, .kind = KIND_NUMBER};
        if (JS_LooseEquals(&answer, &left.v, &right.v) != JS_OK) return FailedTruth(end);
        // Comparing with the kind inverts the answer for 13: equal sides give true == false, hence
        // 0.
        result = (Number(answer) != 0) == (kind == 12);
    } else if (kind == 14 || kind == 15) {
        const char* op = kind == 14 ? "'==='" : "'!=='";
        // The longest message built here has 36 characters, so it fits with its terminator; a
        // longer wording needs a larger buffer.
        char text[64];
        if (Unset(left.v)) {
            std::snprintf(text, sizeof text, "could not find variable before %s", op);
            JS_ThrowReferenceError(text);
            return FailedTruth(end);
        }
        if (Unset(right.v)) {
            std::snprintf(text, sizeof text, "could not find variable after %s", op);
            JS_ThrowReferenceError(text);
            return FailedTruth(end);
        }
        // Strict equality answers directly, with no code to check, so past the two missing-operand
        // tests this path cannot end in a failed result.
        result = JS_StrictEquals(&left.v, &right.v) == (kind == 14);
    }
    VM_Write<int32_t>(end - 4, result ? 1 : 0);
    return end - 4;
}
