// The interpreter: instruction tables run through assembled code entries,
// calls, returns and the value stack's growth, try handlers, damaged code,
// the conversion of code buffers, breakpoints, the listing and line tables.
#include "Code/VMBuffer.h"
#include "Code/Code_MainArray.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/VM_ExecInternal.h"
#include "Code/VM_Listing.h"
#include "Code/VM_StackBlockPool.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecGC.h"
#include "Debug/Profiler.h"
#include "Function/Function_MathMethod.h"
#include "Instance/ScriptObject.h"
#include "MainThread.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "VM_ExecTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

namespace {

using vmtest::Outcome;

// Argument values of a row.
RValue I(int32_t v) { RValue r; r.v64 = 0; r.v32 = v; r.flags = 0; r.kind = KIND_INT32; return r; }
RValue L(int64_t v) { RValue r; r.v64 = v; r.flags = 0; r.kind = KIND_INT64; return r; }
RValue R(double v) { RValue r; r.val = v; r.flags = 0; r.kind = KIND_NUMBER; return r; }
RValue B(bool v) { RValue r; r.val = v ? 1.0 : 0.0; r.flags = 0; r.kind = KIND_BOOL; return r; }
RValue S(const char* text) { RValue r; RValue_InitString(&r, text); return r; }
RValue U() { RValue r; RValue_SetUndefined(&r); return r; }
// A number as a decoded JSON map's handle carries it: marked above its kind.
RValue MarkedMap(double v) { RValue r = R(v); r.kind |= DS_MARK_MAP; return r; }
// A string value without a counted-string record.
RValue NoText() { RValue r; r.pRefString = nullptr; r.flags = 0; r.kind = KIND_STRING; return r; }

struct Row {
    const char* code;  // assembled; lines separated by "|"
    std::vector<RValue> args;
    const char* kind;  // "error" for a raised error whose message contains text
    const char* text;
};

std::string Lines(const char* code) {
    std::string text = code;
    for (char& c : text)
        if (c == '|') c = '\n';
    return text;
}

// A row run by the step loop and by the debugging loop (the general
// handlers): both give the same, and the expected outcome when kind is set.
struct LoopRow {
    std::string code;
    std::vector<RValue> args;
    const char* kind;  // "": only the two loops compared; "error": a message containing text
    const char* text;
};

class Interpreter : public vmtest::Harness {
protected:
    void RunTable(const std::vector<Row>& rows) {
        std::vector<int32_t> indices;
        for (const Row& row : rows) indices.push_back(Add("row" + std::to_string(indices.size()), Lines(row.code)));
        ASSERT_TRUE(LoadGame()) << Error();
        for (size_t i = 0; i < rows.size(); ++i) {
            const Outcome out = Run(indices[i], nullptr, rows[i].args);
            if (std::string(rows[i].kind) == "error") {
                EXPECT_EQ(out.kind, "error") << rows[i].code;
                EXPECT_NE(out.text.find(rows[i].text), std::string::npos) << rows[i].code << " gave " << out.text;
            } else {
                EXPECT_EQ(out.kind, rows[i].kind) << rows[i].code << " gave " << out.text;
                EXPECT_EQ(out.text, rows[i].text) << rows[i].code;
            }
        }
    }
    void CompareLoops(std::vector<LoopRow>& rows, const std::string& prefix) {
        std::vector<int32_t> indices;
        for (const LoopRow& row : rows)
            indices.push_back(Add(prefix + std::to_string(indices.size()), Lines(row.code.c_str())));
        ASSERT_TRUE(LoadGame()) << Error();
        // Structs share the "Object" prototype: no member an earlier game named is found there.
        JS_ForgetObjectPrototype();
        for (size_t i = 0; i < rows.size(); ++i) {
            std::vector<RValue> copies(rows[i].args.size());
            for (size_t k = 0; k < copies.size(); ++k) RValue_Copy(&copies[k], &rows[i].args[k]);
            // Each run releases the arguments it is given.
            const Outcome fast = Run(indices[i], nullptr, rows[i].args);
            VM_SetDebugLoop(true);
            const Outcome plain = Run(indices[i], nullptr, copies);
            VM_SetDebugLoop(false);
            EXPECT_EQ(fast.kind, plain.kind) << rows[i].code;
            EXPECT_EQ(fast.text, plain.text) << rows[i].code;
            if (*rows[i].kind == 0) continue;
            EXPECT_EQ(fast.kind, rows[i].kind) << rows[i].code << " gave " << fast.text;
            if (std::string(rows[i].kind) == "error")
                EXPECT_NE(fast.text.find(rows[i].text), std::string::npos) << fast.text;
            else
                EXPECT_EQ(fast.text, rows[i].text) << rows[i].code;
        }
    }
};

// Left operand pushed first; the suffixes are the top item's type, then the one below.
constexpr const char* kArgs2 = "push.v arg.argument0|push.v arg.argument1|";

TEST_F(Interpreter, ArithmeticByTypePair) {
    RunTable({
        {"push.v arg.argument0|push.v arg.argument1|add.v.v|ret.v", {I(2147483647), I(1)}, "int32", "-2147483648"},
        {"push.v arg.argument0|push.v arg.argument1|add.v.v|ret.v", {L(INT64_MAX), I(1)}, "int64", "-9223372036854775808"},
        {"push.d 2|push.s \"1.5\"|add.s.d|ret.d", {}, "real", "3"},
        {"push.i 1|push.s \"0x10\"|add.s.i|ret.i", {}, "real", "17"},
        {"push.s \"a\"|push.d 1|add.d.s|ret.d", {}, "error", "DoAdd :: Execution Error"},
        {"push.i 1|push.s \"x\"|add.s.i|ret.i", {}, "error", "unable to convert string \"x\" to int64"},
        {"push.s \"ab\"|push.s \"cd\"|add.s.s|conv.s.v|ret.v", {}, "string", "abcd"},
        {"push.v arg.argument0|push.v arg.argument1|add.v.v|ret.v", {B(true), B(true)}, "real", "2"},
        {"push.s \"5\"|push.i 2|sub.i.s|ret.d", {}, "real", "3"},
        {"push.s \"x\"|push.i 1|sub.i.s|ret.d", {}, "error", "unable to convert string \"x\" to float"},
        {"push.v arg.argument0|push.v arg.argument1|mul.v.v|ret.v", {I(3), S("ab")}, "string", "ababab"},
        {"push.v arg.argument0|push.v arg.argument1|mul.v.v|ret.v", {R(2.9), S("ab")}, "string", "abab"},
        {"push.v arg.argument0|push.v arg.argument1|mul.v.v|ret.v", {I(-3), S("ab")}, "string", ""},
        {"push.v arg.argument0|push.v arg.argument1|mul.v.v|ret.v", {S("ab"), I(3)}, "error", "DoMul :: Execution Error"},
        {"push.v arg.argument0|push.v arg.argument1|mul.v.v|ret.v", {I(1 << 30), S("abcd")}, "error", "DoMul ::"},
        // Multiplication's own operand messages: a left array is "malformed".
        {"push.d 5|push.i 0|pop.v.d local.arr[]|push.v local.arr|push.d 2|conv.d.v|mul.v.v|ret.v", {}, "error",
         "Variable is malformed"},
        {"push.i 7|push.i 2|div.i.i|ret.i", {}, "real", "3"},
        {"push.i -7|push.i 2|div.i.i|ret.i", {}, "real", "-3"},
        {"push.i 7|push.i 0|div.i.i|ret.i", {}, "error", "DoDiv :: Divide by zero"},
        {"push.d 7|push.d 0|div.d.d|ret.d", {}, "real", "inf"},
        {"push.v arg.argument0|push.v arg.argument1|div.v.v|ret.v", {L(INT64_MIN), L(-1)}, "int64", "-9223372036854775808"},
        {"push.d 7.9|push.d 2.5|rem.d.d|ret.d", {}, "real", "3"},
        {"push.i 7|push.d 0.5|rem.d.i|ret.d", {}, "error", "DoRem :: Divide by zero"},
        {"push.v arg.argument0|push.v arg.argument1|rem.v.v|ret.v", {R(7), L(2)}, "int64", "3"},
        {"push.d 7.5|push.i 2|mod.i.d|ret.d", {}, "real", "1.5"},
        {"push.i -7|push.i 3|mod.i.i|ret.i", {}, "real", "-1"},
        {"push.d 5|push.d 1e-11|mod.d.d|ret.d", {}, "error", "DoMod :: Divide by zero"},
        {"push.v arg.argument0|push.v arg.argument1|mod.v.v|ret.v", {L(5), L(0)}, "error", "DoMod :: Divide by zero"},
        {"push.v arg.argument0|push.v arg.argument1|add.v.v|ret.v", {U(), R(1)}, "error", "DoAdd :2: undefined value"},
        {"push.v arg.argument0|push.v arg.argument1|sub.v.v|ret.v", {R(1), U()}, "error", "DoSub :1: undefined value"},
        // A string without a record fails as the handler's own error.
        {"push.v arg.argument0|push.v arg.argument1|sub.v.v|ret.v", {R(1), NoText()}, "error",
         "DoSub :: Execution Engine - Cannot operate on string type"},
    });
}

TEST_F(Interpreter, BitwiseShiftsAndUnaryByTypePair) {
    RunTable({
        {"push.d 6.9|push.i 3|and.i.d|ret.d", {}, "real", "2"},
        {"push.i 6|push.i 3|and.i.i|ret.i", {}, "real", "2"},
        {"push.v arg.argument0|push.v arg.argument1|and.v.v|ret.v", {I(-1), L(0x100000000LL)}, "int64", "4294967296"},
        {"push.b 1|push.b 0|and.b.b|ret.b", {}, "bool", "0"},
        {"push.b 1|push.b 0|or.b.b|ret.b", {}, "bool", "1"},
        {"push.b 1|push.b 1|xor.b.b|ret.b", {}, "bool", "0"},
        {"push.d 5|push.b 1|and.b.d|ret.d", {}, "real", "1"},
        {"push.d 5|push.b 1|or.b.d|ret.d", {}, "real", "5"},
        {"push.d 5|push.b 1|xor.b.d|ret.d", {}, "error", "DoXor :: Execution Error"},
        {"push.i 5|push.b 1|and.b.i|ret.i", {}, "error", "DoAnd :: Execution Error"},
        {"push.s \"12\"|push.i 1|or.i.s|ret.d", {}, "real", "13"},
        {"push.i 1|push.i 33|shl.i.i|ret.i", {}, "real", "2"},
        {"push.v arg.argument0|push.i 65|shl.i.v|ret.v", {L(1)}, "int64", "2"},
        {"push.i 1|push.i -1|shl.i.i|ret.i", {}, "real", "-2147483648"},
        {"push.i -8|push.i 1|shr.i.i|ret.i", {}, "real", "-4"},
        {"push.v arg.argument0|push.i 1|shr.i.v unsigned|ret.v", {I(-8)}, "int32", "2147483644"},
        {"push.i -8|push.d 1|shr.d.i|ret.d", {}, "real", "4294967292"},
        {"push.d 1e30|push.i 0|shl.i.d|ret.d", {}, "real", "9.2233720368547758e+18"},
        {"push.v arg.argument0|neg.v|ret.v", {B(true)}, "bool", "-1"},
        {"push.v arg.argument0|not.v|ret.v", {B(true)}, "bool", "-2"},
        {"push.i -2147483648|neg.i|ret.i", {}, "real", "-2147483648"},
        {"push.s \"3\"|neg.s|ret.v", {}, "real", "-3"},
        {"push.d 2.5|not.d|ret.d", {}, "real", "-3"},
        {"push.d -0.5|not.d|ret.d", {}, "real", "-1"},
        {"push.b 7|not.b|ret.b", {}, "bool", "0"},
        {"push.v arg.argument0|neg.v|ret.v", {U()}, "error", "DoNeg :1: undefined value"},
        {"push.b -2147483648|neg.b|ret.b", {}, "bool", "1"},  // wraps to itself, no overflow
        // A string without a record fails as the handler's own error.
        {"push.v arg.argument0|push.i 1|or.i.v|ret.v", {NoText()}, "error",
         "DoOr :: Execution Engine - Cannot operate on string type"},
        {"push.v arg.argument0|neg.v|ret.v", {NoText()}, "error",
         "DoNeg :: Execution Engine - Cannot operate on string type"},
    });
}

// The dynamic modes (the number after the types) convert both operands as
// script-object values; the missing-operand errors name the operator.
// Both add modes join two texts by their counted lengths, also past a zero byte.
TEST_F(Interpreter, BothAddModesJoinTextsByTheirCountedLengths) {
    const int32_t typed = Add("typed", std::string(kArgs2) + "add.v.v|ret.v");
    const int32_t dynamic = Add("dynamic", std::string(kArgs2) + "add.v.v 1|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    for (const int32_t index : {typed, dynamic}) {
        RValue args[2];
        RefString* record = RefString_Alloc(3);
        std::memcpy(RefString_Text(record), "a\0b", 4);
        args[0].pRefString = record;
        args[0].flags = 0;
        args[0].kind = KIND_STRING;
        args[1] = S("c");
        vmtest::DetachedCode code(index);
        RValue result;
        RValue_SetUndefined(&result);
        VM_RunCode(&code, nullptr, nullptr, &result, nullptr, 2, args);
        ASSERT_EQ(KindOf(result), KIND_STRING) << (index == typed ? "typed" : "dynamic");
        EXPECT_EQ(result.pRefString->m_size & ~REFSTRING_CONST_BIT, 4u) << (index == typed ? "typed" : "dynamic");
        RValue_Free(&result);
        for (RValue& a : args) RValue_Free(&a);
    }
}

// A right variable string that reads as no number: division and remainder
// name the right side. The handler's message follows the conversion's own
// report when that returns: here, raised off the main thread, both are logged.
TEST(ArithmeticMessages, DivAndRemNameARightVariableStringThatIsNoNumber) {
    Thread_MarkMainThread();
    struct Case {
        VMHandler handler;
        uint32_t type1;
        const char* text;
    };
    const Case cases[] = {
        {&VM_DoDiv, VM_VARIABLE, "DoDiv :1: Execution Engine - Cannot operate on string type"},
        {&VM_DoRem, VM_VARIABLE, "DoRem :1: Execution Engine - Cannot operate on string type"},
        {&VM_DoDiv, VM_STRING, "DoDiv :: Execution Engine - Cannot operate on string type"},
        {&VM_DoSub, VM_VARIABLE, "DoSub :: Execution Engine - Cannot operate on string type"},
    };
    for (const Case& c : cases) {
        alignas(16) uint8_t stack[32] = {};
        RValue right = S("x");
        const uint32_t size = c.type1 == VM_VARIABLE ? 16 : 8;
        if (c.type1 == VM_VARIABLE) std::memcpy(stack, &right, 16);
        else std::memcpy(stack, &right.pRefString, 8);
        const double left = 1;
        std::memcpy(stack + size, &left, 8);
        testing::internal::CaptureStderr();
        std::thread([&] { c.handler(c.type1 << 16, stack, nullptr, nullptr); }).join();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("unable to convert string \"x\" to float"), std::string::npos) << log;
        EXPECT_NE(log.find(c.text), std::string::npos) << log;
    }
}

TEST_F(Interpreter, DynamicModesConvertAsScriptObjectValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    constexpr const char* kBin = "push.v arg.argument0|push.v arg.argument1|";
    std::deque<std::string> texts;  // the rows' code, kept while they run
    auto row = [&](const char* op, std::vector<RValue> args, const char* kind, const char* text) {
        return Row{texts.emplace_back(std::string(kBin) + op + "|ret.v").c_str(), std::move(args), kind, text};
    };
    std::vector<Row> rows = {
        row("add.v.v 1", {S("a"), R(1)}, "string", "a1"),
        row("add.v.v 1", {B(true), R(1)}, "real", "2"),
        row("add.v.v 2", {S("0x10"), R(1)}, "real", "17"),
        row("add.v.v 1", {U(), R(1)}, "real", "1"),
        row("sub.v.v 1", {S("5"), I(2)}, "real", "3"),
        row("mul.v.v 1", {S("3"), S("4")}, "real", "12"),
        row("div.v.v 1", {R(1), R(0)}, "real", "inf"),
        row("mod.v.v 1", {R(5), R(0)}, "real", "nan"),
        row("mod.v.v 1", {R(-0.0), R(3)}, "real", "-0"),
        row("mod.v.v 1", {R(5), R(inf)}, "real", "5"),
        row("mod.v.v 1", {R(-7), R(3)}, "real", "-1"),
        row("and.v.v 1", {R(5.7), R(3)}, "real", "1"),
        row("or.v.v 1", {S("12"), I(1)}, "real", "13"),
        row("xor.v.v 1", {R(-1), R(1)}, "real", "-2"),
        row("shl.v.v 1", {R(1), R(33)}, "real", "2"),
        row("shr.v.v 1", {R(-8), R(1)}, "real", "-4"),
        {"push.v arg.argument0|push.v arg.argument1|shr.v.v 1 unsigned|ret.v", {R(-8), R(1)}, "real", "2147483644"},
        {"push.d 1|add.d.~ 1|ret.v", {}, "error", "could not find variable before '+' operator"},
        {"push.d 1|sub.~.d 1|ret.v", {}, "error", "could not find variable after '-'"},
        {"push.v arg.argument0|neg.v 1|ret.v", {R(nan)}, "real", "nan"},
        {"push.v arg.argument0|neg.v 2|ret.v", {S("12")}, "real", "12"},
        {"push.v arg.argument0|not.v 1|ret.b", {S("")}, "bool", "1"},
        {"push.v arg.argument0|not.v 1|ret.b", {S("a")}, "bool", "0"},
        {"push.v arg.argument0|not.v 2|ret.v", {R(5.7)}, "real", "-6"},
        {"push.v arg.argument0|conv.v.b 1|ret.b", {S("0")}, "bool", "1"},
        {"push.v arg.argument0|conv.v.d 2|ret.v", {S("0x10")}, "real", "16"},
        {"push.d 2|push.i 3|add.i.d 2|ret.v", {}, "real", "5"},
    };
    RunTable(rows);
}

TEST_F(Interpreter, ScriptObjectComparisonKinds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RunTable({
        {"push.v arg.argument0|push.v arg.argument1|set.v.v jslt|ret.b", {R(1), S("2")}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v jsgt|ret.b", {S("b"), S("a")}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v jsle|ret.b", {R(2), R(2)}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v jsge|ret.b", {R(nan), R(1)}, "bool", "0"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v jsle|ret.b", {R(nan), R(1)}, "bool", "0"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v in|ret.b", {R(6), R(1)}, "error",
         "right-hand side of in operator must be an object"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v aeq|ret.b", {S("1"), R(1)}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v ane|ret.b", {U(), R(0)}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v seq|ret.b", {S("1"), R(1)}, "bool", "0"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v sne|ret.b", {R(-0.0), R(0)}, "bool", "0"},
    });
}

// "in" names a member by the left operand's text.
TEST_F(Interpreter, InLooksUpTheMemberNamedByTheLeftText) {
    const int32_t in = Add("in", "push.v arg.argument0|push.v arg.argument1|set.v.v in|ret.b");
    ASSERT_TRUE(LoadGame()) << Error();
    RValue s;
    RValue_SetUndefined(&s);
    RValue_NewStruct(&s);
    s.pObj->SetVarReal("5", 1.0, 0);
    RValue s2;
    RValue_Copy(&s2, &s);
    EXPECT_EQ(Run(in, nullptr, {R(5), s}).text, "1");
    EXPECT_EQ(Run(in, nullptr, {R(6), s2}).text, "0");
}

TEST_F(Interpreter, ComparisonsWithToleranceNaNAndStrings) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    RunTable({
        {"push.d 0.1|push.d 0.2|add.d.d|push.d 0.3|set.d.d eq|ret.b", {}, "bool", "1"},
        {"push.v arg.argument0|push.i 1|set.i.v eq|ret.b", {S("abc")}, "bool", "0"},
        {"push.v arg.argument0|push.i 1|set.i.v ne|ret.b", {S("abc")}, "bool", "1"},
        {"push.v arg.argument0|push.i 1|set.i.v lt|ret.b", {S("abc")}, "error", "unable to convert string \"abc\" to int64"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v ne|ret.b", {R(nan), R(nan)}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v eq|ret.b", {R(nan), R(nan)}, "bool", "0"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v gt|ret.b", {R(nan), R(nan)}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v ne|ret.b", {R(nan), R(1)}, "bool", "0"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v eq|ret.b", {R(inf), R(inf)}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v eq|ret.b", {U(), U()}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v ne|ret.b", {U(), R(1)}, "bool", "1"},
        {"push.v arg.argument0|push.v arg.argument1|set.v.v lt|ret.b", {U(), R(1)}, "bool", "0"},
        {"push.s \"abc\"|push.s \"abd\"|set.s.s lt|ret.b", {}, "bool", "1"},
        {"push.s \"b\"|push.s \"b\"|set.s.s ge|ret.b", {}, "bool", "1"},
        // A value's kind is read without the marks above it.
        {"push.v arg.argument0|push.v arg.argument1|set.v.v eq|ret.b", {MarkedMap(5), R(5)}, "bool", "1"},
        // An operand of type 15 takes no item and compares as undefined.
        {"push.v arg.argument0|set.e.v eq|ret.b", {U()}, "bool", "1"},
    });
}

TEST_F(Interpreter, ConversionsByPair) {
    RunTable({
        {"push.d 2.7|conv.d.i|ret.i", {}, "real", "2"},
        {"push.d -2.7|conv.d.i|ret.i", {}, "real", "-2"},
        {"push.d 3e10|conv.d.i|ret.i", {}, "real", "2147483647"},
        {"push.d 1e30|conv.d.l|conv.l.v|ret.v", {}, "int64", "9223372036854775807"},
        {"push.f 1.5|conv.f.d|ret.d", {}, "real", "1"},
        {"push.f 1.5|conv.f.v|ret.v", {}, "real", "1.5"},
        {"push.d 0.5|conv.d.b|ret.b", {}, "bool", "0"},
        {"push.d 0.51|conv.d.b|ret.b", {}, "bool", "1"},
        {"push.i -1|conv.i.b|ret.b", {}, "bool", "0"},
        {"push.l 4294967297|conv.l.i|ret.i", {}, "real", "1"},
        {"push.i 42|conv.i.s|conv.s.v|ret.v", {}, "string", "42"},
        {"push.b 1|conv.b.s|conv.s.v|ret.v", {}, "string", "true"},
        {"push.s \"2.5\"|conv.s.d|ret.d", {}, "real", "2.5"},
        {"push.v arg.argument0|conv.v.i|ret.i", {U()}, "error", "DoConv :1: illegal undefined/null use"},
        {"push.v arg.argument0|conv.v.b|ret.b", {U()}, "bool", "0"},
        // A variable source gives its own error before a target of no item type.
        {"push.d 5|push.i 0|pop.v.d local.arr[]|push.v local.arr|conv.v.u|ret.v", {}, "error",
         "DoConv :1: illegal array use"},
    });
}

TEST_F(Interpreter, VariablesOfEveryTarget) {
    RunTable({
        // Locals, globals and their not-set messages.
        {"push.d 4|pop.v.d local.a|push.v local.a|push.l local.a|add.v.v|ret.v", {}, "real", "8"},
        {"push.l local.nothing|ret.v", {}, "error", "local variable nothing"},
        {"push.d 3|pop.v.d global.g|push.g global.g|ret.v", {}, "real", "3"},
        {"push.g global.missing|ret.v", {}, "error", "global variable name 'missing'"},
        // Arguments: beyond the count read undefined, and pop.v.i stores an int as a real.
        {"push.v arg.argument5|ret.v", {R(1)}, "undefined", ""},
        {"push.i 9|pop.v.i arg.argument0|push.v arg.argument0|ret.v", {R(1)}, "real", "9"},
        {"push.i 9|pop.v.i arg.argument5|push.v arg.argument0|ret.v", {R(1)}, "error", "Variable set failed"},
        // An element of a local array, and the not-set message of self.
        {"push.d 5|push.i 2|pop.v.d local.arr[]|push.i 2|push.v local.arr[]|ret.v", {}, "real", "5"},
        {"push.d 5|push.i 2|pop.v.d local.arr[]|push.i 5|push.v local.arr[]|ret.v", {}, "error",
         "Push :: Execution Error - Variable Index [5] out of range [3]"},
        {"push.d 5|push.i -1|pop.v.d local.arr[]|push.d 1|ret.d", {}, "error",
         "Pop :: Execution Error - Variable Index [-1] out of range"},
        {"push.i -1|chkindex|popz.i|push.d 1|ret.d", {}, "error", "Array index must be positive"},
        {"push.i 32000|chkindex|popz.i|push.d 1|ret.d", {}, "error", "Array index must be < 32000"},
        // popaf into an element array at a negative index.
        {"push.d 5|push.i 0|pop.v.d local.arr[]|push.d 7|conv.d.v|push.v local.arr|push.i 0|pushac|push.i -1|popaf|"
         "push.d 1|ret.d", {}, "error", "Variable Index [-1] out of range"},
        // pushac makes an element that is no array an empty one; popaf grows it with zeros.
        {"push.d 7|conv.d.v|push.d 5|push.i 0|pop.v.d local.arr[]|push.v local.arr|push.i 0|pushac|push.i 2|popaf|"
         "push.v local.arr|push.i 0|pushaf|push.i 0|pushaf|ret.v", {}, "real", "0"},
        {"push.d 5|push.i 2|pop.v.d local.arr[]|push.v local.arr|push.i 5|pushaf|ret.v", {}, "error",
         "Variable Index [5] out of range [3]"},
        // A -9 value: an id without an instance, a text naming none.
        {"push.d 5|conv.d.v|push.v stack.x|ret.v", {}, "error", "Unable to find instance for object index 5"},
        {"push.d 1|push.s \"a\"|conv.s.v|pop.v.d stack.x|push.d 1|ret.d", {}, "error", "cannot be resolved"},
        {"push.e -1|ret.i", {}, "real", "-1"},
        {"push.v arg.argument0|popz.v|push.d 1|ret.d", {U()}, "real", "1"},
        // Rotation: the top item goes below the next one.
        {"push.d 1|push.v arg.argument0|pop.e.v 2 0|sub.d.v|ret.v", {R(10)}, "real", "9"},
    });
}

// Member access by key, argument and scope cells, and the delete forms.
TEST_F(Interpreter, KeyedScopedAndDeletedVariables) {
    constexpr const char* kStruct = "call.i @@NewObject@@ 0|pop.v.v local.s|";
    std::deque<std::string> texts;  // the rows' code, kept while they run
    auto row = [&](std::string code, std::vector<RValue> args, const char* kind, const char* text) {
        return Row{texts.emplace_back(std::move(code)).c_str(), std::move(args), kind, text};
    };
    std::vector<Row> rows = {
        row("push.d 5|push.i 2|pop.v.d local.arr[]|push.d 2|conv.d.v|push.v local.arr|push.v key.x|ret.v", {},
            "real", "5"),
        row(std::string(kStruct) + "push.d 7|push.s \"m\"|conv.s.v|push.v local.s|pop.v.d key.x|"
            "push.s \"m\"|conv.s.v|push.v local.s|push.v key.x|ret.v", {}, "real", "7"),
        row(std::string(kStruct) + "push.s \"m\"|conv.s.v|push.v local.s|push.v key.x|ret.v", {}, "undefined", ""),
        row(std::string(kStruct) + "push.d 7|push.s \"m\"|conv.s.v|push.v local.s|pop.v.d key.x|"
            "push.s \"m\"|conv.s.v|push.v local.s|pop.v.~ key.x|popz.v|"
            "push.s \"m\"|conv.s.v|push.v local.s|push.v key.x|ret.v", {}, "undefined", ""),
        // A member the struct lacks is looked for along its prototypes, by key and by "in".
        row("push.s \"toString\"|conv.s.v|call.i @@NewObject@@ 0|push.v key.x|ret.v", {}, "struct", ""),
        row("push.s \"toString\"|conv.s.v|call.i @@NewObject@@ 0|set.v.v in|ret.b", {}, "bool", "1"),
        row(std::string(kStruct) + "push.s \"m\"|conv.s.v|push.v local.s|push.v key.x|popz.v|"
            "push.s \"m\"|conv.s.v|push.v local.s|set.v.v in|ret.b", {}, "bool", "0"),
        row(std::string(kStruct) + "push.d 7|push.s \"m\"|conv.s.v|push.v local.s|pop.v.d key.x|"
            "push.s \"m\"|conv.s.v|push.v local.s|set.v.v in|ret.b", {}, "bool", "1"),
        row("push.d 1|conv.d.v|push.v arg.argument0|push.v key.x|ret.v", {U()}, "error", "cannot be resolved"),
        // A container of another kind: the instances of the object index it gives.
        row("push.s \"k\"|conv.s.v|push.d 5|conv.d.v|push.v key.k|ret.v", {}, "error",
            "Unable to find instance for object index 5"),
        row("push.d 2|push.d 1|conv.d.v|push.d 1|conv.d.v|pop.v.d key.x|push.d 1|ret.d", {}, "error",
            "cannot be resolved"),
        row("push.v scope.0:1|ret.v", {R(1), R(2)}, "real", "2"),
        row("push.d 9|pop.v.d scope.0:0|push.v arg.argument0|ret.v", {R(1)}, "real", "9"),
        row("push.d 9|pop.v.d scope.1:0|push.d 1|ret.d", {}, "error", "Unable to find any instance for argument scope '0 / 1'"),
        row("pop.v.~ scope.0:0|ret.v", {R(1)}, "bool", "0"),
        row("push.d 1|pop.v.d local.a|pop.v.~ local.a|ret.v", {}, "bool", "0"),
        row("pop.v.~ local.never|ret.v", {}, "bool", "1"),
    };
    // Structs share the "Object" prototype, whose members earlier games named by their own slots.
    JS_ForgetObjectPrototype();
    RunTable(rows);
}

// A built-in's result no instruction gives: an unset value.
void GiveUnset(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = KIND_UNSET;
}

// An unset -9 value is a reference error (thrown, so a try could catch it), not a plain runtime error.
TEST_F(Interpreter, AnUnsetStackTargetThrowsAReferenceError) {
    const int32_t code = Add("unset_target", "push.d 0|conv.d.v|call.i $PRINT 1|push.v stack.x|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    ReplaceBuiltinFunction("$PRINT", &GiveUnset);
    const Outcome out = Run(code);
    JS_ResetExceptionState();
    EXPECT_EQ(out.kind, "error");
    EXPECT_NE(out.text.find("Unable to find a handler for exception"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("cannot be resolved"), std::string::npos) << out.text;
}

// Statics of a code without a script record: a struct of the code's own,
// named as the code, not members of its function object.
TEST_F(Interpreter, StaticsOfACodeWithoutAScriptLieInAStructNamedAsTheCode) {
    const int32_t index = Add("statics", "isstaticok|popz.i|setstatic|push.d 3|pop.v.d static.s|push.d 4|"
                                         "pop.v.d static.s|push.v static.s|isstaticok|conv.i.v|add.v.v|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    vmtest::DetachedCode code(index);
    RValue result;
    RValue_SetUndefined(&result);
    VM_RunCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    EXPECT_EQ(vmtest::TextOf(result), "5");
    RValue_Free(&result);
    ASSERT_NE(code.m_pStatic, nullptr);
    EXPECT_STREQ(code.m_pStatic->m_class, code.m_name);
    EXPECT_NE(code.m_pStatic->FindOwnVar(99999), nullptr);
    EXPECT_EQ(CCode::GetMethodObject(&code)->FindOwnVar(99999), nullptr);
}

// A debug string without a debug string table is null, not the game string of its index.
TEST_F(Interpreter, ADebugStringWithoutADebugTableIsNull) {
    const int32_t code = Add("debug_string", "push.s \"abc\"|popz.s|push.ds \"abc\"|conv.s.v|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    const char* const* strings = g_VMDebugStrings;
    const uint32_t count = g_VMDebugStringCount;
    g_VMDebugStrings = nullptr;
    g_VMDebugStringCount = 0;
    const Outcome out = Run(code);
    g_VMDebugStrings = strings;
    g_VMDebugStringCount = count;
    EXPECT_EQ(out.kind, "string");
    EXPECT_EQ(out.text, "");
}

// A variable's read runs with no owner on the collector's context stack.
const CObjectBase* g_contextSeen = nullptr;
int32_t g_depthSeen = 0;
bool RecordContext(CInstance*, int32_t, RValue* out) {
    g_contextSeen = GCContext_Top();
    g_depthSeen = GCContext_GetDepth();
    RValue_SetUndefined(out);
    return true;
}
TEST_F(Interpreter, AVariablesReadPushesANullContext) {
    const int32_t slot = g_BuiltinVariableFirstGlobal;
    const int32_t code = Add("read", std::string("push.v builtin.") + g_BuiltinVariables[slot].m_name + "|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    const PFUNC_BuiltInVarGet getter = g_BuiltinVariables[slot].m_getter;
    g_BuiltinVariables[slot].m_getter = &RecordContext;
    const bool enabled = g_GC.m_enabled;
    g_GC.m_enabled = true;
    const int32_t depth = GCContext_GetDepth();
    GCContext_Push(g_pGlobal);
    g_contextSeen = g_pGlobal;
    g_depthSeen = 0;
    Run(code);
    GCContext_SetDepth(depth);
    g_GC.m_enabled = enabled;
    g_BuiltinVariables[slot].m_getter = getter;
    EXPECT_EQ(g_contextSeen, nullptr);
    EXPECT_GT(g_depthSeen, depth + 1);
}

// A user slot declared global sends the built-in and local-or-self targets to the global variable;
// a local-or-self read still reads the local.
TEST_F(Interpreter, DeclaredGlobalsAreReachedThroughTheSelfTargets) {
    const int32_t code = Add("gv", "push.d 3|pop.v.d builtin.gv|push.d 4|pop.v.d localself.gw|"
                                   "push.g global.gv|push.g global.gw|add.v.v|ret.v");
    const int32_t read = Add("gr", "push.d 4|pop.v.d localself.gw|push.d 3|pop.v.d local.gw|push.v localself.gw|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    if (!g_GlobalSetFlags) Variable_Global_Init();
    for (const char* name : {"gv", "gw"}) g_GlobalSetFlags[Variable_FindSlotByName(name) - VARIABLE_SLOT_USER] = 1;
    EXPECT_EQ(Run(code).text, "7");
    EXPECT_EQ(Run(read).text, "3");
}

TEST_F(Interpreter, DupCopiesAndSwaps) {
    RunTable({
        {"push.i 7|push.i 5|dup.i 1|sub.i.i|conv.i.d|pop.v.d local.a|sub.i.i|conv.i.d|push.v local.a|add.v.d|ret.v", {},
         "real", "4"},
        {"push.v arg.argument0|dup.v 0|add.v.v|ret.v", {S("ab")}, "string", "abab"},
        {"push.s \"x\"|dup.s 0|add.s.s|conv.s.v|ret.v", {}, "string", "xx"},
        // Swap a = 1 top item with b = 2 below: 1, 2, 3 (top first) becomes 2, 3, 1.
        {"push.i 3|push.i 2|push.i 1|dup.i 1 2|conv.i.d|pop.v.d local.t|popz.i|popz.i|push.v local.t|ret.v", {}, "real",
         "2"},
        {"push.d 1|push.d 2|dup.d 1 1|ret.d", {}, "error", "currently unhandled by DoDup swap mode"},
    });
}

TEST_F(Interpreter, BranchesLoopsAndRecursion) {
    // sum = 0; for (i = 0; i < 100; i++) sum += i;
    const int32_t loop = Add("loop", R"(
        push.d 0
        pop.v.d local.sum
        push.d 0
        pop.v.d local.i
    top:
        push.v local.i
        push.d 100
        set.d.v lt
        bf done
        push.v local.sum
        push.v local.i
        add.v.v
        pop.v.v local.sum
        push.v local.i
        push.d 1
        add.d.v
        pop.v.v local.i
        b top
    done:
        push.v local.sum
        ret.v)");
    // fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2)
    const int32_t fib = Add("fib", R"(
        .args 1
        push.v arg.argument0
        push.d 2
        set.d.v lt
        bf recurse
        push.v arg.argument0
        ret.v
    recurse:
        push.v arg.argument0
        push.d 1
        sub.d.v
        call.i fib 1
        push.v arg.argument0
        push.d 2
        sub.d.v
        call.i fib 1
        add.v.v
        ret.v)", true);
    // depth(n) = n == 0 ? 0 : depth(n - 1) + 1, padded with twelve declared parameters.
    const int32_t deep = Add("deep", R"(
        .args 12
        push.v arg.argument0
        push.d 0
        set.d.v eq
        bf down
        push.d 0
        conv.d.v
        ret.v
    down:
        push.v arg.argument0
        push.d 1
        sub.d.v
        call.i deep 1
        push.d 1
        add.d.v
        ret.v)", true);
    ASSERT_TRUE(LoadGame()) << Error();
    EXPECT_EQ(Run(loop).text, "4950");
    EXPECT_EQ(Run(fib, nullptr, {R(15)}).text, "610");
    // Each call takes its record and 12 values: the stack grows many times over.
    EXPECT_EQ(Run(deep, nullptr, {R(3000)}).text, "3000");
}

// A script that calls itself without end stops with the runtime error naming
// it, whichever way its calls nest: inside the frame (the value stack grows)
// or through a built-in (each call an entry of the interpreter on the C
// stack). A try around the recursion catches the error; after each the count
// of open calls is as before, and a recursion just short of the bound runs.
TEST_F(Interpreter, AnEndlessRecursionStopsWithARuntimeErrorNamingTheScript) {
    Add("s_forever", "call.i s_forever 0|ret.v", true);
    Add("s_through", "push.i 100001|conv.i.v|call.i script_execute 1|ret.v", true);
    Add("s_count", ".args 1|push.v arg.argument0|push.d 0|set.d.v eq|bf down|push.d 0|conv.d.v|ret.v|down:|"
                   "push.v arg.argument0|push.d 1|sub.d.v|call.i s_count 1|push.d 1|add.d.v|ret.v", true);
    const int32_t forever = Add("forever", "call.i s_forever 0|ret.v");
    const int32_t through = Add("through", "call.i s_through 0|ret.v");
    const int32_t caught = Add("caught", "push.i -1|conv.i.v|push.i @handler|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                         "call.i s_forever 0|popz.v|call.i @@try_unhook@@ 0|popz.v|push.d 0|ret.d|"
                                         "handler:|pop.v.v local.e|call.i @@finish_catch@@ 0|popz.v|push.v local.e|"
                                         "push.v stack.message|ret.v");
    const int32_t count = Add("count", "push.v arg.argument0|call.i s_count 1|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    const struct {
        int32_t code;
        const char* kind;
        std::string text;
    } rows[] = {
        {forever, "error", "Stopped s_forever: script calls nest too deep (10000 open)"},
        {through, "error", "Stopped s_through: script calls nest too deep ("},
        {caught, "string", "Stopped s_forever: script calls nest too deep (10000 open)"},
    };
    for (const auto& row : rows) {
        const Outcome out = Run(row.code);
        EXPECT_EQ(out.kind, row.kind) << out.text;
        EXPECT_EQ(out.text.rfind(row.text, 0), 0u) << out.text;
        EXPECT_EQ(g_ScriptCallDepth, 0);
    }
    // The entry and 9998 calls open at the deepest.
    EXPECT_EQ(Run(count, nullptr, {R(9997)}).text, "9997");
}

TEST_F(Interpreter, CallsToBuiltinsScriptsAndValues) {
    const int32_t twice = Add("twice", ".args 3|push.v arg.argument0|push.v arg.argument0|add.v.v|"
                                       "push.v arg.argument2|popz.v|ret.v", true);
    (void)twice;
    Add("gives_real", "push.d 5|ret.d", true);
    Add("gives_text", "push.s \"x\"|ret.s", true);
    Add("runs_off", "push.i 1|popz.i", true);
    const int32_t rows[] = {
        // A built-in: max(3, 9, 4).
        Add("r0", Lines("push.d 4|conv.d.v|push.d 9|conv.d.v|push.d 3|conv.d.v|call.i max 3|ret.v")),
        // A script with fewer arguments than it declares: the rest read undefined.
        Add("r1", Lines("push.s \"ab\"|conv.s.v|call.i twice 1|ret.v")),
        // A value call of the script's id, with an undefined self.
        Add("r2", Lines("push.s \"xy\"|conv.s.v|push.v arg.argument0|push.i 100000|conv.i.v|callv.v 1|ret.v")),
        // A value call of something that is not a function.
        Add("r3", Lines("push.v arg.argument1|push.v arg.argument0|callv.v 0|ret.v")),
        // Assigning to an argument reaches the caller's value.
        Add("r4", Lines("push.d 5|pop.v.d arg.argument0|push.v arg.argument0|ret.v")),
        // A script's result is a value whatever its return's type, also when
        // it runs off its end (the real 0).
        Add("r5", Lines("call.i gives_real 0|call.i runs_off 0|add.v.v|ret.v")),
        Add("r6", Lines("call.i gives_text 0|push.s \"y\"|conv.s.v|add.v.v|ret.v")),
        // The bad value call of r3 after the diagnostic commands that ignore
        // bad references and that raise them again.
        Add("r7", Lines("push.s \"VMBadRefsIgnore\"|conv.s.v|call.i debug_event 1|popz.v|"
                        "push.v arg.argument1|push.v arg.argument0|callv.v 0|ret.v")),
        Add("r8", Lines("push.s \"VMBadRefsCrash\"|conv.s.v|call.i debug_event 1|popz.v|"
                        "push.v arg.argument1|push.v arg.argument0|callv.v 0|ret.v")),
    };
    ASSERT_TRUE(LoadGame()) << Error();
    EXPECT_EQ(Run(rows[5]).text, "5");
    EXPECT_EQ(Run(rows[6]).text, "xy");
    EXPECT_EQ(Run(rows[0]).text, "9");
    EXPECT_EQ(Run(rows[1]).text, "abab");
    EXPECT_EQ(Run(rows[2], nullptr, {U()}).text, "xyxy");
    Outcome bad = Run(rows[3], nullptr, {S("text"), U()});
    EXPECT_EQ(bad.kind, "error");
    EXPECT_NE(bad.text.find("Invalid callv target #2"), std::string::npos) << bad.text;
    EXPECT_NE(Run(rows[7], nullptr, {S("text"), U()}).kind, "error");
    EXPECT_TRUE(g_VM.lenientTargets);
    bad = Run(rows[8], nullptr, {S("text"), U()});
    EXPECT_NE(bad.text.find("Invalid callv target #2"), std::string::npos) << bad.text;
    EXPECT_FALSE(g_VM.lenientTargets);
    // A built-in called on an instance reference that names no instance.
    int max = -1;
    ASSERT_TRUE(FindFunctionId("max", &max));
    RValue nobody;
    nobody.v64 = static_cast<int64_t>((uint64_t{0x04000001u} << 32) | 100999u);
    nobody.flags = 0;
    nobody.kind = KIND_REF;
    bad = Run(rows[3], nullptr, {I(max), nobody});
    EXPECT_EQ(bad.kind, "error");
    EXPECT_NE(bad.text.find("Unable to get object for index 100999"), std::string::npos) << bad.text;
    RValue args[1] = {R(1)};
    vmtest::DetachedCode code(rows[4]);
    VM_RunCode(&code, nullptr, nullptr, nullptr, nullptr, 1, args);
    EXPECT_EQ(args[0].val, 5.0);
}

// The outermost code's result when it ends without a return (by running off
// its end or by exit): the value on top of what it leaves, when that is a
// value or a text; with nothing there (or a bare number, whose type the code
// does not keep) the caller's result stays as it was. Both loops.
TEST_F(Interpreter, TheOutermostCodeGivesWhatItLeavesOnTopWithoutAReturn) {
    const struct {
        const char* code;
        const char* kind;
        const char* text;
    } rows[] = {
        {"push.d 5|conv.d.v", "real", "5"},
        {"push.d 5|conv.d.v|exit.i", "real", "5"},
        {"push.s \"a\"|conv.s.v|push.d 1|conv.d.v", "real", "1"},
        {"push.d 1|conv.d.v|push.s \"t\"", "string", "t"},
        {"exit.i", "string", "preset"},
        {"push.d 5|popz.d", "string", "preset"},
        {"push.d 5", "string", "preset"},
    };
    std::vector<int32_t> codes;
    for (const auto& row : rows) codes.push_back(Add("leaves", row.code));
    ASSERT_TRUE(LoadGame()) << Error();
    for (const bool debugLoop : {false, true}) {
        VM_SetDebugLoop(debugLoop);
        for (size_t i = 0; i < codes.size(); ++i) {
            CCode code(codes[i] | static_cast<int32_t>(CODE_INDEX_DETACHED_BIT), false);
            RValue result = S("preset");
            VM_RunCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
            EXPECT_EQ(vmtest::KindName(result), rows[i].kind) << rows[i].code << (debugLoop ? " (debugging loop)" : "");
            EXPECT_EQ(vmtest::TextOf(result), rows[i].text) << rows[i].code;
            RValue_Free(&result);
        }
    }
    VM_SetDebugLoop(false);
}

// A function bound to a struct with bound arguments: they come before the
// call's own, and self is the struct.
TEST_F(Interpreter, BoundArgumentsPrecedeTheCallsOwn) {
    Add("join3", ".args 3|push.v arg.argument0|push.v arg.argument1|add.v.v|push.v arg.argument2|add.v.v|"
                 "push.v self.tag|add.v.v|ret.v", true);
    Add("count", "push.v builtin.argument_count|ret.v", true);
    const int32_t call = Add("call", "push.s \"c\"|conv.s.v|push.v arg.argument1|push.v arg.argument0|callv.v 1|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    RValue s;
    RValue_SetUndefined(&s);
    RValue_NewStruct(&s);
    s.pObj->SetVarString("tag", "!", 0);
    RValue methodArgs[2] = {s, R(100000)};
    RValue function;
    RValue_SetUndefined(&function);
    F_Method(function, nullptr, nullptr, 2, methodArgs);
    ASSERT_EQ(KindOf(function), static_cast<uint32_t>(KIND_OBJECT));
    // "[[BoundArgs]]" holds an object whose slot 1 holds the arguments.
    CObjectBase* holder = VM_CreateLocals(2);
    CObjectBase* bound = VM_CreateLocals(2);
    RValue_InitString(bound->GetOwnVar(0), "a");
    RValue_InitString(bound->GetOwnVar(1), "b");
    RValue* link = holder->GetOwnVar(1);
    link->pObj = bound;
    link->flags = 0;
    link->kind = KIND_OBJECT;
    function.pObj->SetVarObject("[[BoundArgs]]", holder, 0);
    RValue other;
    RValue_SetUndefined(&other);
    RValue_NewStruct(&other);
    EXPECT_EQ(Run(call, nullptr, {function, other}).text, "abc!");
    // A native function bound the same way sees the bound arguments first.
    CMethodObject* native = JS_CreateNativeFunction(
        [](RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
            std::string text;
            for (int i = 0; i < argc; ++i) text += KindOf(args[i]) == KIND_STRING ? args[i].pRefString->m_text : "?";
            RValue_Free(&result);
            RValue_InitString(&result, text.c_str());
        },
        0, false);
    native->m_boundSelf = s;
    native->SetVarObject("[[BoundArgs]]", holder, 0);
    RValue nativeValue;
    nativeValue.pObj = native;
    nativeValue.flags = 0;
    nativeValue.kind = KIND_OBJECT;
    RValue again;
    RValue_SetUndefined(&again);
    RValue_NewStruct(&again);
    EXPECT_EQ(Run(call, nullptr, {nativeValue, again}).text, "abc");
    // Bound, it calls on its bound self whatever the self value names: a
    // reference to no instance is not looked at.
    RValue nativeAgain;
    RValue_Copy(&nativeAgain, &nativeValue);
    RValue nobody;
    nobody.v64 = RefType_Encode(REFTYPE_INSTANCE, 987654u);
    nobody.flags = 0;
    nobody.kind = KIND_REF;
    const Outcome onNobody = Run(call, nullptr, {nativeAgain, nobody});
    EXPECT_EQ(onNobody.kind, "string") << onNobody.text;
    EXPECT_EQ(onNobody.text, "abc");
    // Many bound arguments grow the value stack before they are written.
    RValue counter;
    RValue_SetUndefined(&counter);
    RValue countArgs[2] = {s, R(100001)};
    F_Method(counter, nullptr, nullptr, 2, countArgs);
    CObjectBase* manyHolder = VM_CreateLocals(2);
    CObjectBase* many = VM_CreateLocals(3000);
    for (int32_t i = 0; i < 3000; ++i) *many->GetOwnVar(i) = R(i);
    RValue* manyLink = manyHolder->GetOwnVar(1);
    manyLink->pObj = many;
    manyLink->flags = 0;
    manyLink->kind = KIND_OBJECT;
    counter.pObj->SetVarObject("[[BoundArgs]]", manyHolder, 0);
    RValue third;
    RValue_SetUndefined(&third);
    RValue_NewStruct(&third);
    EXPECT_EQ(Run(call, nullptr, {counter, third}).text, "3001");
}

// A built-in called from bytecode is one profiler scope: one node beneath
// the code, called once.
TEST_F(Interpreter, ABuiltinCalledFromBytecodeIsOneProfilerScope) {
    const int32_t code = Add("calls_abs", "push.d -2|conv.d.v|call.i abs 1|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    const std::string dump = ::testing::TempDir() + "vm_builtin_profile.txt";
    Profiler::Init(dump.c_str(), 0);
    Profiler::BeginFrame();
    Profiler::Push(kProfileCode, 0);
    const Outcome out = Run(code);
    Profiler::Pop();
    const int32_t nodes = Profiler::NodeCount();
    Profiler::EndFrame();
    Profiler::Free();
    std::remove(dump.c_str());
    EXPECT_EQ(out.text, "2");
    EXPECT_EQ(nodes, 3);  // the root, the code, the built-in beneath it
}

// The slot of "length" a value call pads its arguments by belongs to the
// running game: after the shutdown's release of the globals, a game whose
// variable table puts "length" elsewhere is padded by its own slot.
TEST_F(Interpreter, AValueCallPadsByTheLengthSlotOfTheGameNowLoaded) {
    Add("count", "push.v builtin.argument_count|ret.v", true);
    const int32_t call = Add("call", "push.v arg.argument1|push.v arg.argument0|callv.v 0|ret.v");
    auto counted = [&] {
        RValue methodArgs[2] = {U(), R(100000)};
        RValue function;
        RValue_SetUndefined(&function);
        F_Method(function, nullptr, nullptr, 2, methodArgs);
        function.pObj->SetVarNumber("length", 2, 0);
        return Run(call, nullptr, {function, U()}).text;
    };
    ASSERT_TRUE(LoadGame()) << Error();
    EXPECT_EQ(counted(), "2");
    // The shutdown's steps (the scripts' code lies in the old image).
    GC_ReleaseGlobals();
    Script_Free();
    // The next game names two variables of its own before any other.
    Add("names", "push.v self.first_name|push.v self.second_name|popz.v|popz.v|push.d 0|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    EXPECT_EQ(counted(), "2");
}

// While a constructor runs its self's prototype is the code's function
// object; the return puts the old one back.
TEST_F(Interpreter, AConstructorSeesItsPrototypeWhileItRuns) {
    const int32_t ctor = Add("ctor", "push.v self.y|ret.v");
    m_game.scripts.push_back({"ctor", static_cast<int32_t>(static_cast<uint32_t>(ctor) | 0x80000000u)});
    const int32_t outer = Add("outer", "call.i ctor 0|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    Script_Class* script = Script_GetByIndex(0);
    ASSERT_TRUE(script && script->IsConstructor() && script->GetCode());
    CCode::GetMethodObject(script->GetCode())->SetVarReal("y", 5.0, 0);
    RValue s;
    RValue_SetUndefined(&s);
    RValue_NewStruct(&s);
    CObjectBase* before = s.pObj->m_prototype;
    EXPECT_EQ(Run(outer, reinterpret_cast<CInstance*>(s.pObj)).text, "5");
    EXPECT_EQ(s.pObj->m_prototype, before);
}

// A built-in's runtime error ends the call: the arguments on the value stack
// are released, whether the error leaves the code or a try in it catches it.
TEST_F(Interpreter, ABuiltinsErrorReleasesItsArguments) {
    const int32_t uncaught = Add("uncaught", "push.v arg.argument0|push.v arg.argument0|call.i abs 2|ret.v");
    const int32_t caught = Add("caught", R"(
        push.i -1
        conv.i.v
        push.i @handler
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        push.v arg.argument0
        call.i abs 1
        popz.v
        call.i @@try_unhook@@ 0
        popz.v
        push.d 0
        ret.d
    handler:
        popz.v
        call.i @@finish_catch@@ 0
        popz.v
        push.d 1
        ret.d)");
    ASSERT_TRUE(LoadGame()) << Error();
    RValue text = S("not a number");
    RefString* string = text.pRefString;
    for (const int32_t code : {uncaught, caught}) {
        RValue argument;
        RValue_Copy(&argument, &text);
        const Outcome out = Run(code, nullptr, {argument});
        EXPECT_EQ(out.kind, code == caught ? "real" : "error") << out.text;
        EXPECT_EQ(string->m_refCount, 1) << (code == caught ? "caught" : "uncaught");
    }
    RValue_Free(&text);
    JS_ResetExceptionState();
}

// An error ends the code with values still on the value stack under the
// failing instruction's operands: they are released whether the error leaves
// the code (from the failing call and the calls around it) or a try in it
// catches it; what the code pushed before the try stays.
TEST_F(Interpreter, AnErrorReleasesTheValuesPushedBelowIt) {
    // argument0 a text, argument1 undefined: "undefined + 1" fails.
    const std::string fail = "push.v arg.argument1|push.d 1|add.d.v|";
    const std::string hook = "push.i -1|conv.i.v|push.i @catch|conv.i.v|call.i @@try_hook@@ 2|popz.v|";
    const std::string caught = "call.i @@try_unhook@@ 0|popz.v|b after|catch:|popz.v|call.i @@finish_catch@@ 0|popz.v|";
    Add("failing", ".args 2|push.v arg.argument1|" + fail + "ret.v", true);
    struct Case {
        const char* what;
        int32_t code;
        const char* kind;
    };
    const Case cases[] = {
        {"uncaught, two values below", Add("two", "push.v arg.argument0|push.v arg.argument0|" + fail + "ret.v"), "error"},
        {"uncaught, a dup below", Add("dup", "push.v arg.argument0|dup.v 0|" + fail + "ret.v"), "error"},
        {"uncaught, a real and a value below",
         Add("mixed", "push.v arg.argument0|push.d 2|push.v arg.argument0|conv.v.s|" + fail + "ret.v"), "error"},
        {"uncaught, a text negated into a value below a value",
         Add("negated", "push.s \"5\"|neg.s|push.v arg.argument0|" + fail + "ret.v"), "error"},
        {"uncaught in a called script",
         Add("caller", "push.v arg.argument0|push.v arg.argument1|push.v arg.argument0|call.i failing 2|add.v.v|ret.v"),
         "error"},
        {"caught", Add("caught", hook + "push.v arg.argument0|push.v arg.argument0|" + fail + "popz.v|popz.v|popz.v|" +
                                     caught + "after:|push.d 1|conv.d.v|ret.v"),
         "real"},
        {"caught, the value before the try kept",
         Add("kept", "push.v arg.argument0|" + hook + "push.v arg.argument0|" + fail + "popz.v|popz.v|" + caught +
                         "after:|ret.v"),
         "string"},
    };
    ASSERT_TRUE(LoadGame()) << Error();
    RValue text = S("pushed");
    RefString* string = text.pRefString;
    for (const bool debugLoop : {false, true}) {
        VM_SetDebugLoop(debugLoop);
        for (const Case& c : cases) {
            RValue argument;
            RValue_Copy(&argument, &text);
            const Outcome out = Run(c.code, nullptr, {argument, U()});
            EXPECT_EQ(out.kind, c.kind) << c.what << ": " << out.text;
            EXPECT_EQ(string->m_refCount, 1) << c.what << (debugLoop ? " (debugging loop)" : "");
        }
    }
    VM_SetDebugLoop(false);
    RValue_Free(&text);
    JS_ResetExceptionState();
}

// A store that fails (to an instance that does not exist) gives back the
// value it was to store, raised or silenced, also the thrown text a catch
// stores so.
TEST_F(Interpreter, AStoreThatFailsReleasesItsValue) {
    const int32_t plain = Add("store", "push.v arg.argument0|pop.v.v -1537.e|push.d 0|ret.d");
    const int32_t caught = Add("catch_store", "push.i -1|conv.i.v|push.i @catch|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                              "push.v arg.argument0|call.i @@throw@@ 1|popz.v|call.i @@try_unhook@@ 0|"
                                              "popz.v|push.d 0|ret.d|catch:|pop.v.v -1537.e|push.d 1|ret.d");
    // popaf without a pointer to the array's element.
    const int32_t element = Add("element_store", "push.v arg.argument0|push.d 1|conv.d.v|push.i 0|popaf|push.d 0|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    RValue text = S("thrown");
    RefString* string = text.pRefString;
    for (const bool silent : {false, true}) {
        for (const int32_t code : {plain, caught, element}) {
            RValue argument;
            RValue_Copy(&argument, &text);
            g_SilentErrors = silent ? 1 : 0;
            const Outcome out = Run(code, nullptr, {argument});
            g_SilentErrors = 0;
            g_EvaluationFailed = 0;
            JS_ResetExceptionState();
            EXPECT_EQ(out.kind, silent ? "undefined" : "error") << out.text;
            EXPECT_NE(out.text.find(silent ? "" : code == element ? "Array setup incorrect" : "Variable set failed e"),
                      std::string::npos) << out.text;
            EXPECT_EQ(string->m_refCount, 1) << (code == caught ? "caught" : "plain") << (silent ? ", silenced" : "");
        }
    }
    RValue_Free(&text);
}

// A script that assigns to its arguments and then returns or throws: the
// caller's values come back to it with the assignments on every way out,
// and no value is released twice or kept. The callers: a native one, one
// calling a function object with fewer arguments than its "length", the
// built-ins script_execute, array_foreach and array_reduce called from
// bytecode (with the throw caught there or not), and an accessor's setter.
TEST_F(Interpreter, AssignedArgumentsComeBackToTheCallerOnEveryWayOut) {
    const std::string ret = "push.d 0|conv.d.v|ret.v";
    const std::string raise = "push.s \"boom\"|conv.s.v|call.i @@throw@@ 1|popz.v|" + ret;
    // argument0 = argument1, and the padding (declared, not passed) too.
    const std::string assign =
        ".args 3|push.v arg.argument1|pop.v.v arg.argument0|push.v arg.argument1|pop.v.v arg.argument2|";
    // Every argument becomes a text of the script's own.
    const std::string renameAll = ".args 3|push.s \"new\"|conv.s.v|pop.v.v arg.argument0|push.s \"new\"|conv.s.v|"
                                  "pop.v.v arg.argument1|push.s \"new\"|conv.s.v|pop.v.v arg.argument2|";
    // Scripts 100000 to 100003.
    const int32_t assignReturns = Add("assign_returns", assign + ret, true);
    const int32_t assignThrows = Add("assign_throws", assign + raise, true);
    Add("fresh_returns", renameAll + ret, true);
    Add("fresh_throws", renameAll + raise, true);
    const std::string hook = "push.i -1|conv.i.v|push.i @handler|conv.i.v|call.i @@try_hook@@ 2|popz.v|";
    const std::string unhook = "call.i @@try_unhook@@ 0|popz.v|" + ret + "|handler:|popz.v|call.i @@finish_catch@@ 0|"
                               "popz.v|" + ret;
    // script_execute(argument1, argument0)
    const std::string execute = "push.v arg.argument0|push.v arg.argument1|call.i script_execute 2|popz.v|";
    // array_foreach(argument0, argument1), array_reduce(argument0, argument1, argument2)
    const std::string foreach = "push.v arg.argument1|push.v arg.argument0|call.i array_foreach 2|popz.v|";
    const std::string reduce =
        "push.v arg.argument2|push.v arg.argument1|push.v arg.argument0|call.i array_reduce 3|popz.v|";
    const int32_t executes = Add("executes", execute + ret);
    const int32_t executesCaught = Add("executes_caught", hook + execute + unhook);
    const int32_t walks = Add("walks", foreach + ret);
    const int32_t walksCaught = Add("walks_caught", hook + foreach + unhook);
    const int32_t reduces = Add("reduces", reduce + ret);
    ASSERT_TRUE(LoadGame()) << Error();
    auto method = [](int32_t id) {
        RValue function;
        RValue_SetUndefined(&function);
        RValue methodArgs[2] = {U(), R(id)};
        F_Method(function, nullptr, nullptr, 2, methodArgs);
        return function;
    };

    // The texts are held here, old twice: a value released once too often
    // shows in its count, and is not freed under the later cases.
    RValue old = S("old"), fresh = S("new");
    RValue kept;
    RValue_Copy(&kept, &old);
    // The caller passes (old, new): afterwards both cells hold new (and
    // count in it), and old is back to the two holds here.
    // As function objects they declare three parameters, one more than passed.
    RValue assignFunctions[2] = {method(100000), method(100001)};
    for (RValue& f : assignFunctions) f.pObj->SetVarNumber("length", 3, 0);
    struct Direct {
        const char* what;
        std::function<void(RValue*)> call;
        bool throws;
    };
    const Direct direct[] = {
        {"native, returning",
         [&](RValue* args) {
             vmtest::DetachedCode code(assignReturns);
             VM_RunCode(&code, nullptr, nullptr, nullptr, nullptr, 2, args);
         },
         false},
        {"native, throwing",
         [&](RValue* args) {
             vmtest::DetachedCode code(assignThrows);
             VM_RunCode(&code, nullptr, nullptr, nullptr, nullptr, 2, args);
         },
         true},
        {"function object, returning",
         [&](RValue* args) {
             RValue result = U();
             JS_CallFunctionObject(nullptr, nullptr, &result, static_cast<CMethodObject*>(assignFunctions[0].pObj), 2,
                                   args);
             RValue_Free(&result);
         },
         false},
        {"function object, throwing",
         [&](RValue* args) {
             RValue result = U();
             JS_CallFunctionObject(nullptr, nullptr, &result, static_cast<CMethodObject*>(assignFunctions[1].pObj), 2,
                                   args);
         },
         true},
    };
    for (const Direct& d : direct) {
        RValue args[2];
        RValue_Copy(&args[0], &old);
        RValue_Copy(&args[1], &fresh);
        bool threw = false;
        try {
            d.call(args);
        } catch (const QBZKCException&) {
            threw = true;
        }
        JS_ResetExceptionState();
        EXPECT_EQ(threw, d.throws) << d.what;
        EXPECT_EQ(args[0].pRefString, fresh.pRefString) << d.what;
        EXPECT_EQ(args[1].pRefString, fresh.pRefString) << d.what;
        EXPECT_EQ(old.pRefString->m_refCount, 2) << d.what;
        EXPECT_EQ(fresh.pRefString->m_refCount, 3) << d.what;
        RValue_Free(&args[0]);
        RValue_Free(&args[1]);
    }

    // Bytecode calling through built-ins: the caller's values are whole
    // afterwards (old held here and by the array's cell).
    RValue array;
    RValue_SetUndefined(&array);
    array.pArray = Array_New(1);
    array.kind = KIND_ARRAY;
    RValue_Copy(&array.pArray->m_pArray[0], &old);
    auto copy = [](const RValue& v) {
        RValue c;
        RValue_Copy(&c, &v);
        return c;
    };
    // The code is given (old or the array, the script's id[, old]).
    struct Through {
        const char* what;
        int32_t code;
        bool array;
        int32_t script;
        bool thirdOld;
        const char* kind;
    };
    const Through through[] = {
        {"script_execute, returning", executes, false, 100002, false, "real"},
        {"script_execute, throwing", executes, false, 100003, false, "error"},
        {"script_execute, throwing into a catch", executesCaught, false, 100003, false, "real"},
        {"array_foreach, returning", walks, true, 100002, false, "real"},
        {"array_foreach, throwing", walks, true, 100003, false, "error"},
        {"array_foreach, throwing into a catch", walksCaught, true, 100003, false, "real"},
        {"array_reduce from old, returning", reduces, true, 100002, true, "real"},
        {"array_reduce from old, throwing", reduces, true, 100003, true, "error"},
    };
    for (const Through& t : through) {
        std::vector<RValue> args = {copy(t.array ? array : old), R(t.script)};
        if (t.thirdOld) args.push_back(copy(old));
        const Outcome out = Run(t.code, nullptr, args);
        JS_ResetExceptionState();
        EXPECT_EQ(out.kind, t.kind) << t.what << ": " << out.text;
        EXPECT_EQ(old.pRefString->m_refCount, 3) << t.what;
        EXPECT_EQ(array.pArray->m_pArray[0].pRefString, old.pRefString) << t.what;
    }

    // A setter that assigns to its argument leaves the value put untouched.
    CObjectBase* pair = CObjectBase::Alloc(2, KIND_UNSET, OBJECT_KIND_ACCESSOR, true);
    RValue accessor;
    accessor.pObj = pair;
    accessor.flags = 0;
    accessor.kind = KIND_OBJECT;
    RValue setters[2] = {method(100002), method(100003)};
    for (RValue& setter : setters) {
        pair->m_slots[1] = setter;
        pair->m_slots[1].kind = KIND_ACCESSOR;
        RValue value = copy(old);
        try {
            Call_Cpp_Builtin(nullptr, &value, &accessor);
        } catch (const QBZKCException&) {
        }
        JS_ResetExceptionState();
        EXPECT_EQ(value.pRefString, old.pRefString);
        EXPECT_EQ(old.pRefString->m_refCount, 4) << (&setter == &setters[0] ? "returning" : "throwing");
        RValue_Free(&value);
    }
    // The array goes with the collector: its cell is emptied here.
    RValue_Free(&array.pArray->m_pArray[0]);
    RValue_SetUndefined(&array.pArray->m_pArray[0]);
    RValue_Free(&array);
    RValue_Free(&kept);
    EXPECT_EQ(old.pRefString->m_refCount, 1);
    EXPECT_EQ(fresh.pRefString->m_refCount, 1);
    RValue_Free(&old);
    RValue_Free(&fresh);
}

TEST_F(Interpreter, TryCatchInsideBytecodeAndAcrossTheEntry) {
    // try { throw "boom" } catch (e) { return e + "!" }
    const int32_t caught = Add("caught", R"(
        push.i -1
        conv.i.v
        push.i @handler
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        push.s "boom"
        conv.s.v
        call.i @@throw@@ 1
        popz.v
        call.i @@try_unhook@@ 0
        popz.v
        push.d 0
        ret.d
    handler:
        pop.v.v local.e
        call.i @@finish_catch@@ 0
        popz.v
        push.v local.e
        push.s "!"
        conv.s.v
        add.v.v
        ret.v)");
    // A throw inside a called script reaches the caller's handler.
    const int32_t thrower = Add("thrower", R"(
        push.s "deep"
        conv.s.v
        call.i @@throw@@ 1
        ret.v)", true);
    const int32_t across = Add("across", R"(
        push.i -1
        conv.i.v
        push.i @handler
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        call.i thrower 0
        ret.v
    handler:
        call.i @@finish_catch@@ 0
        popz.v
        ret.v)");
    // Also through the built-ins between two entries (script_execute, an
    // array callback): the outer catch gets the thrown value itself.
    const std::string hook = "push.i -1|conv.i.v|push.i @handler|conv.i.v|call.i @@try_hook@@ 2|popz.v|";
    const std::string handler = "ret.v|handler:|call.i @@finish_catch@@ 0|popz.v|ret.v";
    const int32_t throughExecute =
        Add("through_execute", hook + "push.i 100000|conv.i.v|call.i script_execute 1|" + handler);
    const int32_t throughCallback =
        Add("through_callback", hook + "push.i 100000|conv.i.v|push.d 1|conv.d.v|call.i array_create 1|"
                                       "call.i array_foreach 2|" + handler);
    // An error without a handler in bytecode goes on to the native caller.
    const int32_t uncaught = Add("uncaught", "push.i 1|push.i 0|div.i.i|ret.i");
    (void)thrower;
    ASSERT_TRUE(LoadGame()) << Error();
    EXPECT_EQ(Run(caught).text, "boom!");
    EXPECT_EQ(Run(across).text, "deep");
    for (const int32_t code : {throughExecute, throughCallback}) {
        const Outcome out = Run(code);
        EXPECT_EQ(out.kind, "string") << out.text;
        EXPECT_EQ(out.text, "deep");
    }
    JS_ResetExceptionState();
    const Outcome error = Run(uncaught);
    EXPECT_EQ(error.kind, "error");
    EXPECT_NE(error.text.find("DoDiv :: Divide by zero"), std::string::npos) << error.text;
}

TEST_F(Interpreter, AnErrorReportNamesTheBytecodesSourceLine) {
    const int32_t code = Add("zkc_Script_fails", "push.i 1|push.i 0|div.i.i|ret.i");
    ASSERT_TRUE(LoadGame()) << Error();
    // Line records: the division (offset 8) at position 6, inside the text's second line.
    const char* source = "a = 1;\nb = a / 0;\n";
    uint32_t records[4] = {0, 0, 8, 9};
    vmtest::DetachedCode object(code);
    object.m_source = source;
    object.m_pDebugLines = new VMBuffer();
    object.m_pDebugLines->m_bytecode = reinterpret_cast<uint8_t*>(records);
    object.m_pDebugLines->m_length = sizeof records;
    std::string first, longMessage;
    double line = -1;
    try {
        VM_RunCode(&object, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    } catch (const QBZKCException& e) {
        CObjectBase* report = e.GetValue().pObj;
        ASSERT_NE(report, nullptr);
        const RValue* trace = report->FindVariable("stacktrace");
        ASSERT_NE(trace, nullptr);
        RValue element;
        RValue_SetUndefined(&element);
        RValue_ArrayGet(&element, const_cast<RValue*>(trace), nullptr, 0, false, false);
        first = vmtest::TextOf(element);
        RValue_Free(&element);
        longMessage = vmtest::TextOf(*report->FindVariable("longMessage"));
        line = report->FindVariable("line")->val;
    }
    EXPECT_EQ(first, "zkc_Script_fails (line 2)");
    // The report names the running bytecode's line and its text after the
    // header, and the exception carries the line.
    const std::string place = "\n at zkc_Script_fails (line 2) - b = a / 0;\n";
    ASSERT_GE(longMessage.size(), place.size()) << longMessage;
    EXPECT_EQ(longMessage.substr(longMessage.size() - place.size()), place) << longMessage;
    EXPECT_EQ(line, 2);
}

// "@@CopyStatic@@" makes another script's static struct the prototype of the
// running script's, the other named by its id or by its index in the table;
// a script whose static struct was never made gives nothing to link to (and
// gets none made).
TEST_F(Interpreter, CopyStaticTakesAScriptIdOrAnIndex) {
    Add("base", "exit.i", true);
    const int32_t byIndex = Add("byIndex", "push.i 0|conv.i.v|call.i @@CopyStatic@@ 1|popz.v|exit.i", true);
    const int32_t byId = Add("byId", "push.i 100000|conv.i.v|call.i @@CopyStatic@@ 1|popz.v|exit.i", true);
    Add("bare", "exit.i", true);
    const int32_t toBare = Add("toBare", "push.i 100003|conv.i.v|call.i @@CopyStatic@@ 1|popz.v|exit.i", true);
    ASSERT_TRUE(LoadGame()) << Error();
    CObjectBase* base = Script_GetByIndex(0)->GetStatic();
    Run(byIndex);
    Run(byId);
    EXPECT_EQ(Script_GetByIndex(1)->GetStatic()->m_prototype, base);
    EXPECT_EQ(Script_GetByIndex(2)->GetStatic()->m_prototype, base);
    Run(toBare);
    EXPECT_EQ(Script_GetByIndex(3)->m_pStatic, nullptr);
    ASSERT_NE(Script_GetByIndex(4)->m_pStatic, nullptr);
    EXPECT_EQ(Script_GetByIndex(4)->m_pStatic->m_prototype, JS_CreateObjectPrototype());
}

// While a catch block runs, its frame is the handler frame; the end of the
// catch clears it.
std::vector<const VMFrame*> g_handlerFrames;
void RecordHandlerFrame(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_handlerFrames.push_back(g_JSHandlerFrame);
    g_handlerFrames.push_back(VM_GetCurrentFrame());
}

TEST_F(Interpreter, TheCatchRunsWithItsFrameAsTheHandlerFrame) {
    const int32_t code = Add("catches", "push.i -1|conv.i.v|push.i @handler|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                        "push.s \"x\"|conv.s.v|call.i @@throw@@ 1|popz.v|push.d 0|ret.d|"
                                        "handler:|call.i $PRINT 1|popz.v|call.i @@finish_catch@@ 0|popz.v|"
                                        "push.d 0|conv.d.v|call.i $PRINT 1|popz.v|push.d 1|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    ReplaceBuiltinFunction("$PRINT", &RecordHandlerFrame);
    g_handlerFrames.clear();
    EXPECT_EQ(Run(code).text, "1");
    ASSERT_EQ(g_handlerFrames.size(), 4u);
    EXPECT_NE(g_handlerFrames[0], nullptr);
    EXPECT_EQ(g_handlerFrames[0], g_handlerFrames[1]);
    EXPECT_EQ(g_handlerFrames[2], nullptr);
    JS_ResetExceptionState();
}

TEST_F(Interpreter, WithOverAStructRunsItsBodyWithTheStructAsSelf) {
    // with (s) { x = 5; } return s.x;   and   with (noone) { ... } skips the body.
    const int32_t withStruct = Add("with_struct", R"(
        push.v arg.argument0
        pushenv end object
    body:
        push.d 5
        pop.v.d self.x
        popenv body
    end:
        push.v arg.argument0
        push.v stack.x
        ret.v)");
    const int32_t withNoone = Add("with_noone", R"(
        push.d 1
        pop.v.d local.ran
        push.i -4
        conv.i.v
        pushenv end
    body:
        push.d 2
        pop.v.d local.ran
        popenv body
    end:
        push.v local.ran
        ret.v)");
    ASSERT_TRUE(LoadGame()) << Error();
    RValue s;
    RValue_SetUndefined(&s);
    RValue_NewStruct(&s);
    EXPECT_EQ(Run(withStruct, nullptr, {s}).text, "5");
    EXPECT_EQ(Run(withNoone).text, "1");
}

TEST_F(Interpreter, LargeArgumentListsAndLongDupsStayInsideTheirBlocks) {
    const int32_t many = Add("many", ".args 8191|push.v arg.argument0|ret.v", true);
    const int32_t caller = Add("caller", "push.d 7|conv.d.v|call.i many 1|ret.v");
    // Doubling dups up to one of 32768 items (512 KB).
    std::string doubling = "push.d 1|conv.d.v";
    for (int32_t k = 1; k <= 32768; k *= 2) doubling += "|dup.v " + std::to_string(k - 1);
    const int32_t dup = Add("dup", doubling + "|ret.v");
    const int32_t count = Add("count", "push.v builtin.argument_count|ret.v");
    (void)many;
    ASSERT_TRUE(LoadGame()) << Error();
    EXPECT_EQ(Run(caller).text, "7");
    std::vector<RValue> args(5000);
    for (int32_t i = 0; i < 5000; ++i) args[static_cast<size_t>(i)] = R(i);
    EXPECT_EQ(Run(count, nullptr, args).text, "5000");
    EXPECT_EQ(Run(dup).text, "1");
}

TEST_F(Interpreter, DamagedOperandsFailTheLoad) {
    struct Case {
        std::vector<uint32_t> words;
        const char* message;
    } cases[] = {
        {{0xB6000010u}, "branches outside its code"},                        // b +16 words in a 4-byte code
        {{0xC0000000u, 0, 0, 0xB67FFFFEu}, "branches outside its code or into an operand"},  // into push.d's operand
        {{0xC0060000u, 99}, "names a string past the string table"},
        {{0xD9020000u, 99999}, "calls a function id that names nothing"},
        {{0xD9020000u, static_cast<uint32_t>(-5)}, "calls a function id that names nothing"},
        // Two faults: the first by address is reported, except that a walk
        // running past the end outranks any other.
        {{0xC0060000u, 99, 0xB6000010u}, "names a string past the string table"},
        {{0xB6000010u, 0xC0060000u, 99}, "branches outside its code"},
        {{0xC0060000u, 99, 0xC0000000u}, "instruction at 8 runs past its 12 bytes"},
        // A branching handler branches whatever its branch and operand bits say.
        {{0x96010000u}, "branches outside its code"},        // b without the branch bit
        {{0x9A000010u}, "branches outside its code"},        // pushenv without it
        {{0x9B000010u}, "branches outside its code"},        // popenv without it
        {{0xF6000010u, 0, 0}, "branches outside its code"},  // b with the operand bit
        // An operand the handler reads must be there.
        {{0x83050000u}, "reads an operand it does not have"},  // push.b without its operand
        {{0xC3080000u}, "reads an operand it does not have"},  // push.b whose type has no operand bytes
        {{0x99020000u}, "reads an operand it does not have"},  // call.i without its id
        {{0xFFFFFFF5u}, "reads an operand it does not have"},  // pushref without its operand
        // The value stack.
        {{0x86057FFFu}, "copies more of the value stack than the code put on it"},  // dup.v 32767 with nothing pushed
        // push.d 1, conv.d.v, dup.v 1100 (of one value), dup.v 2047 15
        {{0xC0000000u, 0, 0x3FF00000u, 0x07500000u, 0x8605044Cu, 0x8605FFFFu}, "copies more of the value stack"},
        {{0xC0000000u, 0, 0x3FF00000u, 0x07500000u, 0x8605FFFFu}, "moves more of the value stack"},  // the swap alone
        {{0x9E050000u}, "takes more from the value stack than the code put on it"},  // popz.v with nothing pushed
        {{0xC0000000u, 0, 0, 0x9E050000u}, "takes an item of another kind"},        // a real dropped as a value
        // The pushes straight code is walked with: what each leaves and takes.
        {{0x84000001u, 0x9E050000u}, "takes an item of another kind"},               // push.i, popz.v
        {{0xC1050000u, 0xA0000000u, 0x9E020000u}, "takes an item of another kind"},  // push.l, popz.i
        {{0xC0050000u, 0x20000000u}, "takes more from the value stack"},              // push.v taking its index
        {{0xC005FFF7u, 0xA0000000u}, "takes more from the value stack"},              // push.v of the -9 value
        {{0xC005FFF6u, 0xA0000000u}, "takes more from the value stack"},              // push.v of the -10 key
        {{0xC00F0001u, 0x9E050000u}, "takes an item of another kind"},               // push.e, popz.v
        {{0x800F0001u, 0x9E050000u}, "takes an item of another kind"},               // the same without the operand bit
        {{0x84000001u, 0x055FFF00u}, "moves the value stack's top below"},          // pop.e.v 0 -1
        // push.i 1, bf past push.i 2: exit is reached with and without it.
        {{0x84000001u, 0xB8000002u, 0x84000002u, 0x9D000000u}, "is reached with two different value stacks"},
        {{0xD9020000u, 499999}, "calls a script by an id it does not pass"},  // call by value's id, no values
    };
    auto codeOf = [](const char* name, const std::vector<uint32_t>& words) {
        Pack::Code code;
        code.name = name;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) code.bytecode.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return code;
    };
    auto check = [&](const std::vector<Pack::Code>& codes, const char* message, const char* name) {
        Pack::Game game;
        game.code = codes;
        EXPECT_FALSE(Load(formtest::Write(game))) << message;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
        EXPECT_NE(Error().find(name), std::string::npos) << Error();
    };
    // Alone, and amid sound codes (codes are walked several at a time).
    const Pack::Code sound = codeOf("sound", {0, 0, 0});
    for (const Case& c : cases) {
        check({codeOf("damaged", c.words)}, c.message, "code damaged");
        check({sound, sound, codeOf("damaged", c.words), sound, sound}, c.message, "code damaged");
    }
    // Two damaged codes walked together: the earlier one's fault, except that
    // a walk running past the end outranks any other.
    check({sound, codeOf("first", {0xC0060000u, 99}), codeOf("second", {0xB6000010u}), sound},
          "names a string past the string table", "code first");
    check({sound, codeOf("first", {0xC0060000u, 99}), codeOf("second", {0xC0000000u}), sound},
          "runs past its 4 bytes", "code second");
}

// What the value stack holds along every way through a code, try handlers
// and with blocks included, must be what each instruction reads.
TEST_F(Interpreter, CodeWhoseValueStackDoesNotAddUpFailsTheLoad) {
    const std::string hook = "push.i -1|conv.i.v|push.i @c|conv.i.v|call.i @@try_hook@@ 2|popz.v|";
    // Doubling dups to 65536 values (1 MiB), then seven of 32768 values more.
    std::string deep = "push.d 1|conv.d.v";
    for (int32_t k = 1; k <= 32768; k *= 2) deep += "|dup.v " + std::to_string(k - 1);
    for (int32_t k = 0; k < 7; ++k) deep += "|dup.v 32767";
    const struct {
        std::string code;
        const char* message;
    } rows[] = {
        {"push.v self.x|push.v self.y|call.i @@try_hook@@ 2|popz.v|exit.i", "without constant handler offsets"},
        // The opening's fault outranks a stack fault before it.
        {"popz.v|push.v self.x|push.v self.y|call.i @@try_hook@@ 2|popz.v|exit.i", "without constant handler offsets"},
        {"push.i -1|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|exit.i", "whose handler leads nowhere"},
        // The catch finds the try's stack and the thrown value: one value.
        {hook + "exit.i|c:|popz.v|popz.v|exit.i", "takes more from the value stack than the code put on it"},
        // What the stack held at the try stays while the try is open.
        {"push.d 1|conv.d.v|" + hook + "popz.v|exit.i|c:|popz.v|exit.i", "takes what its open try block keeps"},
        {"push.i -1|conv.i.v|l:|push.i @c|conv.i.v|call.i @@try_hook@@ 2|popz.v|b l|c:|exit.i",
         "is a branch target inside the opening of a try block"},
        // A with block's record is no value.
        {"push.i -3|conv.i.v|pushenv done|body:|popz.v|popenv body|done:|exit.i", "takes an item of another kind"},
        {"popenv leave|exit.i", "takes more from the value stack than the code put on it"},
        {deep + "|exit.i", "grows the value stack past its bound"},
    };
    auto codeOf = [](const std::string& text) {
        Pack::Game game;
        int32_t index = -1;
        std::string error;
        EXPECT_TRUE(Pack::Assemble(Lines(text.c_str()), "damaged", &game, &index, &error)) << error;
        return game;
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(Load(formtest::Write(codeOf(row.code)))) << row.code;
        EXPECT_NE(Error().find(row.message), std::string::npos) << row.code << "\n" << Error();
        EXPECT_NE(Error().find("Damaged game file: code damaged"), std::string::npos) << Error();
    }
}

// Code that did not pass the load check (a debugger's, or bytes changed after
// it) is still held to the items its level holds: dup and the rotation raise
// the interpreter's error instead of reaching outside them.
TEST_F(Interpreter, UncheckedDupsAndRotationsStayInsideTheirLevel) {
    const int32_t code = Add("changed", "exit.i|exit.i|exit.i|exit.i");
    ASSERT_TRUE(LoadGame()) << Error();
    FormCodeEntry entry;
    ASSERT_TRUE(Form_GetCodeEntry(code, &entry));
    const struct {
        std::vector<uint32_t> words;
        const char* kind;
        const char* text;
    } rows[] = {
        {{0x86057FFFu}, "error", "the value stack ran out at offset 0"},           // dup.v 32767, nothing pushed
        {{0x84000001u, 0x86020001u}, "error", "the value stack ran out at offset 4"},  // dup.i 1, one int pushed
        {{0x84000001u, 0x8602FFFFu}, "error", "the value stack ran out at offset 4"},  // swap of 17 ints
        {{0x84000001u, 0x052F0002u}, "error", "the value stack ran out at offset 4"},  // pop.e.i 2 0
        {{0x84000001u, 0x052F0400u}, "error", "the value stack ran out at offset 4"},  // pop.e.i 0 4
        {{0x84000001u, 0x052FFF00u}, "error", "the value stack ran out at offset 4"},  // pop.e.i 0 -1
        {{0x84000007u, 0x86020000u, 0x0C220000u, 0x9C020000u}, "real", "14"},       // dup.i 0, add.i.i, ret.i
        {{0x84000007u, 0x84000001u, 0x052F0100u, 0x9C020000u}, "real", "7"},        // pop.e.i 0 1 drops the 1
    };
    for (const auto& row : rows) {
        for (size_t i = 0; i < 4; ++i) {
            const uint32_t word = i < row.words.size() ? row.words[i] : 0x9D000000u;  // exit after the row
            std::memcpy(entry.m_bytecode + 4 * i, &word, 4);
        }
        const Outcome out = Run(code);
        EXPECT_EQ(out.kind, row.kind) << row.words[0] << " gave " << out.text;
        EXPECT_NE(out.text.find(row.text), std::string::npos) << out.text;
    }
}

// The load's code walk marks each instruction start with the walk's own mark
// and reuses its marks from walk to walk; when the mark comes round again,
// the starts an earlier code left are no starts of a later one. A fresh
// thread starts from the first mark: its 256th walk meets the first walk's.
TEST(CodeBuffers, AWalkFindsNoStartsAnEarlierWalkLeft) {
    auto bytes = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> b;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return b;
    };
    // push.e 1; push.l with its operand (an item); exit: a start at word 1.
    const std::vector<uint8_t> earlier = bytes({0x000F0001u, 0x4105FFFFu, 0xA0000000u, 0x1D000000u});
    // push.v self (its operand at word 1); popz.v twice: the second takes
    // from an empty stack, unless word 1 were a start that pushes.
    const std::vector<uint8_t> later = bytes({0x4005FFFFu, 0xA0000000u, 0x1E050000u, 0x1E050000u});
    const std::vector<uint8_t> between = bytes({0x1D000000u});
    std::vector<uint64_t> firstStarts, lastStarts;
    bool firstStraight = false, lastStraight = true;
    std::thread([&] {
        for (int walk = 1; walk <= 256; ++walk) {
            const std::vector<uint8_t>& code = walk == 1 ? earlier : walk == 256 ? later : between;
            const VMCodeSpan span{code.data(), static_cast<uint32_t>(code.size()), 0};
            uint64_t operands[2] = {0, 0};
            VMCodeWalk walks[kVMWalkLanes];
            std::vector<uint32_t> calls[kVMWalkLanes];
            std::vector<uint64_t> starts[kVMWalkLanes];
            VM_WalkCodes(&span, 1, operands, 0, walks, calls, starts);
            if (walk == 1) {
                firstStarts = starts[0];
                firstStraight = walks[0].straight;
            } else if (walk == 256) {
                lastStarts = starts[0];
                lastStraight = walks[0].straight;
            }
        }
    }).join();
    EXPECT_EQ(firstStarts, std::vector<uint64_t>{0b1011u});
    EXPECT_TRUE(firstStraight);
    EXPECT_EQ(lastStarts, std::vector<uint64_t>{0b1101u});
    EXPECT_FALSE(lastStraight);
}

TEST(CodeBuffers, ConversionSharesFormsAndChoosesFastPaths) {
    // push.i 1; call.i <id> 0 (four times); a branch; the breakpoint word.
    auto word = [](uint32_t w, std::vector<uint8_t>* b) {
        for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    std::vector<uint8_t> bytes;
    word(0x84000001u, &bytes);
    for (uint32_t id : {0u, 99999u, 100000u, 499999u}) {
        word(0xD9420000u, &bytes);
        word(id, &bytes);
    }
    word(0xFFFF0000u, &bytes);
    auto* code = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size(), __FILE__, __LINE__, false));
    std::memcpy(code, bytes.data(), bytes.size());
    const int32_t before = VM_ConvertedFormCount();
    {
        VMBuffer a, b;
        for (VMBuffer* buffer : {&a, &b}) {
            buffer->m_bytecode = code;
            buffer->m_length = static_cast<uint32_t>(bytes.size());
        }
        a.Convert();
        b.Convert();
        EXPECT_EQ(a.m_handlers, b.m_handlers);
        EXPECT_EQ(VM_ConvertedFormCount(), before + 1);
        // Offset map: instructions at units 0, 1, 3, 5, 7, 9; operands read -1.
        const int32_t expected[] = {0, 1, -1, 2, -1, 3, -1, 4, -1, 5};
        for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(a.m_offsetMap[i], expected[i]) << i;
        // Only ids of built-ins take the built-in path: 99999 names nothing.
        EXPECT_EQ(a.m_handlers[1], g_BuiltinFunctionCount > 0 ? &VM_CallBuiltinFast : &VM_DoCall);
        EXPECT_EQ(a.m_handlers[2], &VM_DoCall);
        EXPECT_EQ(a.m_handlers[3], &VM_CallScriptFast);
        EXPECT_EQ(a.m_handlers[4], &VM_DoCall);
        b.Release();
        EXPECT_NE(a.m_handlers, nullptr);
        EXPECT_EQ(VM_ConvertedFormCount(), before + 1);
        a.Release();
        EXPECT_EQ(VM_ConvertedFormCount(), before);
        b.m_bytecode = nullptr;
    }
    VMBuffer empty;
    empty.Convert();
    EXPECT_NE(empty.m_handlers, nullptr);
    empty.Convert();
}

TEST_F(Interpreter, BreakpointsRestoreTheCodeExactly) {
    const int32_t code = Add("bp", "push.d 2|push.d 3|add.d.d|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    vmtest::DetachedCode object(code);
    uint8_t* bytes = object.m_pBytecode->m_bytecode;
    const std::vector<uint8_t> original(bytes, bytes + object.m_pBytecode->m_length);
    VM_AddBreakpoint(bytes + 12, 0, nullptr);
    VM_AddBreakpoint(bytes + 12, 0, nullptr);
    VM_AddBreakpoint(bytes + 24, 0, nullptr);
    VM_InsertBreakpoints();
    EXPECT_NE(std::memcmp(bytes, original.data(), original.size()), 0);
    // Without a debug server a breakpoint only runs the instruction it covers.
    EXPECT_EQ(Run(code).text, "5");
    VM_RemoveBreakpoints();
    EXPECT_EQ(std::memcmp(bytes, original.data(), original.size()), 0);
    VM_ClearBreakpoints();
}

// The table holds 256 breakpoints; one more is ignored.
TEST_F(Interpreter, TheBreakpointTableHoldsAllItsSlots) {
    std::vector<uint32_t> words(257);
    for (size_t i = 0; i < words.size(); ++i) words[i] = 0x1000u + static_cast<uint32_t>(i);
    auto* at = reinterpret_cast<uint8_t*>(words.data());
    for (size_t i = 0; i < words.size(); ++i) VM_AddBreakpoint(at + 4 * i, 0, nullptr);
    uint32_t saved = 0;
    EXPECT_TRUE(VM_BreakpointSavedWord(at + 4 * 255, &saved));
    EXPECT_EQ(saved, 0x1000u + 255);
    EXPECT_FALSE(VM_BreakpointSavedWord(at + 4 * 256, &saved));
    VM_ClearBreakpoints();
}

// Code first converted while a break word stands over an instruction with an
// operand: every instruction after it gets the handler (a fused run's too)
// and the decoded run it gets without the break word, and the code gives the
// same result.
TEST_F(Interpreter, ABreakWordOverAnOperandLeavesTheLaterRunsInLine) {
    const int32_t code = Add("bp_runs", "push.d 2|pop.v.d local.a|push.d 3|pop.v.d local.b|push.v local.a|"
                                        "push.v local.b|add.v.v|pop.v.v local.c|push.v local.c|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    vmtest::DetachedCode object(code);
    VMBuffer* buffer = object.m_pBytecode;
    const int32_t forms = VM_ConvertedFormCount();
    const auto converted = [buffer] {
        buffer->Convert();
        std::vector<std::pair<VMHandler, uint8_t>> steps;
        for (int32_t i = 0; i < 10; ++i) steps.emplace_back(buffer->m_handlers[i], buffer->m_steps[i].run);
        return steps;
    };
    const auto plain = converted();
    // The run d = a + b, fused: its own handler in place of the push's.
    EXPECT_EQ(plain[4].second, kVMRunLocalLocal);
    EXPECT_NE(plain[4].first, &VM_PushLocalFast);
    buffer->Release();
    ASSERT_EQ(VM_ConvertedFormCount(), forms);
    VM_AddBreakpoint(buffer->m_bytecode, 0, nullptr);  // over push.d 2 and its 8-byte operand
    VM_InsertBreakpoints();
    const auto broken = converted();
    for (int32_t i = 1; i < 10; ++i) {
        EXPECT_EQ(broken[i].first, plain[i].first) << i;
        EXPECT_EQ(broken[i].second, plain[i].second) << i;
    }
    EXPECT_EQ(Run(code).text, "5");
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();
    buffer->Release();
}

// Stepping in the debugging loop: each stop records where it is and asks
// for the next step of a list.
struct Stepper {
    static inline std::vector<std::string> stops;
    static inline std::vector<int32_t> next;
    static void Hook() {
        const VMFrame* frame = g_VM.frame;
        stops.push_back(std::string(frame->m_name ? frame->m_name : "") + "@" + std::to_string(frame->m_current));
        const int32_t kind = next.empty() ? -1 : next.front();
        if (!next.empty()) next.erase(next.begin());
        if (kind >= 0) VM_BeginStep(kind);
    }
};

TEST_F(Interpreter, SteppingStopsWhereTheStepKindSays) {
    Add("inner", "push.d 3|conv.d.v|ret.v", true);
    const int32_t outer = Add("outer", "push.d 1|call.i inner 0|popz.v|push.d 5|popz.d|ret.d");
    const int32_t lines = Add("lines", "push.d 1|push.d 2|add.d.d|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    VM_SetDebugLoop(true);
    g_VMStopHook = Stepper::Hook;
    // Into the call, then out of it: back in the caller after the call.
    Stepper::stops.clear();
    Stepper::next = {0, 2};
    VM_RequestStop();
    EXPECT_EQ(Run(outer).text, "1");
    EXPECT_EQ(Stepper::stops, (std::vector<std::string>{"outer@0", "inner@0", "outer@20"}));
    // Over source lines: a stop at each new line.
    Stepper::stops.clear();
    Stepper::next = {1, 1};
    VM_RequestStop();
    // Line records {offset, source position}: lines 1, 2 and 3.
    uint32_t records[6] = {0, 0, 12, 2, 28, 4};
    vmtest::DetachedCode object(lines);
    object.m_source = "a\nb\nc";
    object.m_pDebugLines = new VMBuffer();
    object.m_pDebugLines->m_bytecode = reinterpret_cast<uint8_t*>(records);
    object.m_pDebugLines->m_length = sizeof records;
    object.m_name = "lines";
    RValue result;
    RValue_SetUndefined(&result);
    VM_RunCode(&object, nullptr, nullptr, &result, nullptr, 0, nullptr);
    EXPECT_EQ(result.val, 3.0);
    EXPECT_EQ(Stepper::stops, (std::vector<std::string>{"lines@0", "lines@12", "lines@28"}));
    EXPECT_EQ(VM_StepKind(), -1);
    g_VMStopHook = nullptr;
    VM_SetDebugLoop(false);
}

// A script call makes its locals when it first needs them: a callee with
// none leaves the caller's locals as they were, one that writes its own
// gets fresh ones at each depth, and one that only reads an unset local
// fails as it would with an empty locals struct.
TEST_F(Interpreter, ScriptCallsMakeTheirLocalsWhenFirstNeeded) {
    Add("no_locals", ".args 1|push.v arg.argument0|push.d 1|add.d.v|ret.v", true);
    Add("own_locals", ".args 1|push.v arg.argument0|pop.v.v local.a|push.v local.a|push.d 10|add.d.v|ret.v", true);
    // depth(n): var a = n; if (n > 0) a += depth(n - 1); return a;
    Add("depth", ".args 1|push.v arg.argument0|pop.v.v local.a|push.v local.a|push.d 0|set.d.v gt|bf out|"
                 "push.v local.a|push.d 1|sub.d.v|call.i depth 1|push.v local.a|add.v.v|pop.v.v local.a|out:|"
                 "push.v local.a|ret.v", true);
    Add("reads_unset", "push.v local.never|ret.v", true);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"push.d 5|pop.v.d local.a|push.d 1|conv.d.v|call.i no_locals 1|push.v local.a|add.v.v|ret.v", "7"},
        {"push.d 5|pop.v.d local.a|push.d 1|conv.d.v|call.i own_locals 1|push.v local.a|add.v.v|ret.v", "16"},
        {"push.d 30|conv.d.v|call.i depth 1|ret.v", "465"},
        {"call.i reads_unset 0|ret.v", "error"},
    };
    std::vector<int32_t> indices;
    for (const auto& row : rows) indices.push_back(Add("caller" + std::to_string(indices.size()), Lines(row.first.c_str())));
    ASSERT_TRUE(LoadGame()) << Error();
    for (bool debug : {false, true}) {
        VM_SetDebugLoop(debug);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Outcome out = Run(indices[i]);
            if (rows[i].second == "error") {
                EXPECT_EQ(out.kind, "error") << rows[i].first;
                EXPECT_NE(out.text.find("never"), std::string::npos) << out.text;
            } else {
                EXPECT_EQ(out.text, rows[i].second) << rows[i].first << (debug ? " (debugging loop)" : "");
            }
        }
    }
    VM_SetDebugLoop(false);
}

TEST_F(Interpreter, TheDebuggingLoopGivesTheSameResults) {
    VM_SetDebugLoop(true);
    RunTable({
        {"push.i 7|conv.i.v|push.d 1|pop.v.d local.x|push.v local.x|add.v.v|ret.v", {}, "real", "8"},
        {"push.d 4|conv.d.v|push.d 9|conv.d.v|call.i max 2|ret.v", {}, "real", "9"},
    });
    VM_SetDebugLoop(false);
}

// Runs of four instructions done by one handler give what their own
// handlers give: plain reals take the fused path, anything else (texts,
// int64, undefined, NaN, unset locals, a branch into the run) the general
// one; the argument pushes' own path gives what the general push gives, and
// so do the struct member reads of a local's struct.
TEST_F(Interpreter, FusedRunsGiveWhatTheirInstructionsGive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string args = "push.v arg.argument0|pop.v.v local.a|push.v arg.argument1|pop.v.v local.b|";
    const std::string branch = "|push.d 0|ret.d|yes:|push.d 1|ret.d";
    // A new struct in local o whose member m holds argument 0.
    const std::string kMember = "call.i @@NewObject@@ 0|pop.v.v local.o|push.v arg.argument0|push.v local.o|pop.v.v stack.m|";
    std::vector<LoopRow> rows = {
        {"push.d 0|pop.v.d local.s|push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 5|set.d.v lt|bf done|"
         "push.v local.s|push.v local.i|add.v.v|pop.v.v local.s|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top|"
         "done:|push.v local.s|ret.v", {}, "real", "10"},
        {args + "push.v local.a|push.v local.b|sub.v.v|pop.v.v local.c|push.v local.c|ret.v", {R(7.5), R(2)}, "real", "5.5"},
        {args + "push.v local.a|push.v local.b|add.v.v|pop.v.v local.c|push.v local.c|ret.v", {S("ab"), S("cd")}, "string", "abcd"},
        {args + "push.v local.a|push.d 1|add.d.v|pop.v.v local.a|push.v local.a|ret.v", {L(5), R(0)}, "", ""},
        {args + "push.v local.a|push.d 0.5|sub.d.v|pop.v.v local.b|push.v local.b|ret.v", {R(3), U()}, "real", "2.5"},
        {args + "push.v local.a|push.v local.b|add.v.v|pop.v.v local.c|push.v local.c|ret.v", {U(), R(1)}, "", ""},
        {args + "push.v local.a|push.v local.b|set.v.v eq|bt yes" + branch, {R(1), R(1 + 1e-9)}, "real", "1"},
        {args + "push.v local.a|push.v local.b|set.v.v gt|bt yes" + branch, {R(nan), R(nan)}, "real", "1"},
        {args + "push.v local.a|push.v local.b|set.v.v lt|bf yes" + branch, {R(nan), R(1)}, "real", "1"},
        {args + "push.v local.a|push.v local.b|set.v.v gt|bt yes" + branch, {S("b"), S("a")}, "real", "1"},
        {args + "push.v local.a|push.d 2|set.d.v le|bt yes" + branch, {R(2), U()}, "real", "1"},
        {args + "push.v local.a|push.d 2|set.d.v ne|bt yes" + branch, {R(2), U()}, "real", "0"},
        {args + "push.v local.a|push.d 2|set.d.v ge|bf yes" + branch, {I(1), U()}, "real", "1"},
        {"push.v local.q|push.d 1|add.d.v|pop.v.v local.q|push.v local.q|ret.v", {}, "error", ""},
        {"push.d 2|pop.v.d local.a|push.d 10|conv.d.v|b mid|push.v local.a|mid:|push.d 1|add.d.v|pop.v.v local.a|"
         "push.v local.a|ret.v", {}, "real", "11"},
        {"push.v arg.argument1|push.v arg.argument0|add.v.v|ret.v", {S("x"), S("y")}, "string", "yx"},
        // Two texts added into a local holding a real, a text (the second
        // operand's own record), an array (the general store), the first
        // operand itself; a text and a real.
        {args + "push.d 1|pop.v.d local.c|push.v local.a|push.v local.b|add.v.v|pop.v.v local.c|push.v local.c|ret.v",
         {S("ab"), S("cd")}, "string", "abcd"},
        {args + "push.v local.b|pop.v.v local.c|push.v local.a|push.v local.b|add.v.v|pop.v.v local.c|push.v local.c|"
         "push.v local.b|add.v.v|ret.v", {S("ab"), S("cd")}, "string", "abcdcd"},
        {args + "push.d 1|conv.d.v|push.i 0|pop.v.v local.c[]|push.v local.a|push.v local.b|add.v.v|pop.v.v local.c|"
         "push.v local.c|ret.v", {S("ab"), S("cd")}, "string", "abcd"},
        {args + "push.v local.a|push.v local.b|add.v.v|pop.v.v local.a|push.v local.a|push.v local.a|add.v.v|"
         "pop.v.v local.a|push.v local.a|ret.v", {S("ab"), S("c")}, "string", "abcabc"},
        {args + "push.v local.a|push.v local.b|add.v.v|pop.v.v local.c|push.v local.c|ret.v", {S("ab"), R(2)}, "", ""},
        // Reals to texts and back to values, stored over a text: whole
        // numbers, minus zero, a half, a million; a text is no real.
        {args + "push.v local.a|conv.v.s|conv.s.v|pop.v.v local.t|push.v local.t|push.v local.b|conv.v.s|conv.s.v|"
         "pop.v.v local.t|push.v local.t|add.v.v|ret.v", {R(-7), R(-0.0)}, "string", "-7-0"},
        {args + "push.v local.a|conv.v.s|conv.s.v|pop.v.v local.t|push.v local.t|push.v local.b|conv.v.s|conv.s.v|"
         "pop.v.v local.t|push.v local.t|add.v.v|ret.v", {R(2.5), R(1e6)}, "string", "2.51e+06"},
        {args + "push.v local.a|conv.v.s|conv.s.v|pop.v.v local.t|push.v local.t|ret.v", {S("x"), U()}, "string", "x"},
        {args + "push.v local.a|pop.v.v local.r|push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 3|set.d.v lt|bf done|"
         "push.v local.r|push.v local.b|add.v.v|pop.v.v local.r|push.v local.i|conv.v.s|conv.s.v|pop.v.v local.t|"
         "push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top|done:|push.v local.r|push.v local.t|add.v.v|ret.v",
         {S("a"), S("b")}, "string", "abbb2"},
        {args + "push.v local.a|conv.v.s|conv.s.v|pop.v.v local.t|push.v local.t|ret.v", {B(true), U()}, "", ""},
        {"push.v arg.argument2|ret.v", {R(1)}, "undefined", ""},
        // A loop's step and its branch back run the loop's test in one dispatch:
        // a bound that is no real (the test's own handlers), a test that is no
        // fused run, a test whose exit is the code's end.
        {"push.d 0|pop.v.d local.i|push.v arg.argument0|pop.v.v local.n|top:|push.v local.i|push.v local.n|"
         "set.v.v lt|bf done|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top|done:|push.v local.i|ret.v",
         {S("3")}, "", ""},
        {"push.d 0|pop.v.d local.i|push.v arg.argument0|pop.v.v local.n|top:|push.v local.i|push.v local.n|"
         "set.v.v lt|bf done|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top|done:|push.v local.i|ret.v",
         {R(4)}, "real", "4"},
        {"push.d 0|pop.v.d local.i|top:|push.i 3|conv.i.v|push.v local.i|set.v.v gt|bf done|push.v local.i|push.d 1|"
         "add.d.v|pop.v.v local.i|b top|done:|push.v local.i|ret.v", {}, "real", "3"},
        {"push.d 0|pop.v.d global.fused_i|push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 2|set.d.v lt|bf end|"
         "push.v local.i|push.d 1|add.d.v|pop.v.v local.i|push.v local.i|pop.v.v global.fused_i|b top|end:",
         {}, "", ""},
        // A local's own step by a real tested against a real in one run:
        // counting down, and counters that are no real (a text, an integer).
        {"push.d 5.5|pop.v.d local.i|top:|push.v local.i|push.d 0|set.d.v gt|bf done|push.v local.i|push.d 2|sub.d.v|"
         "pop.v.v local.i|b top|done:|push.v local.i|ret.v", {}, "real", "-0.5"},
        {"push.v arg.argument0|pop.v.v local.i|top:|push.v local.i|push.d 3|set.d.v lt|bf done|push.v local.i|push.d 1|"
         "add.d.v|pop.v.v local.i|b top|done:|push.v local.i|ret.v", {S("1")}, "", ""},
        {"push.v arg.argument0|pop.v.v local.i|top:|push.v local.i|push.d 3|set.d.v lt|bf done|push.v local.i|push.d 1|"
         "add.d.v|pop.v.v local.i|b top|done:|push.v local.i|ret.v", {I(1)}, "", ""},
        // A member of the struct a local holds, pushed and added in one
        // dispatch when both are plain; otherwise the general member read:
        // a text, undefined, a member never set, a holder that is no struct,
        // a holder never set, a member that is a nested struct.
        {kMember + "push.v local.o|push.v stack.m|ret.v", {R(2.5), U()}, "real", "2.5"},
        {kMember + "push.v local.o|push.v stack.m|ret.v", {S("ab"), U()}, "string", "ab"},
        {kMember + "push.v local.o|push.v stack.m|ret.v", {U(), U()}, "undefined", ""},
        {kMember + "push.v local.o|push.v stack.never|ret.v", {R(1), U()}, "error", ""},
        {"push.v arg.argument0|pop.v.v local.o|push.v local.o|push.v stack.m|ret.v", {R(1)}, "error", ""},
        {"push.v local.o|push.v stack.m|ret.v", {}, "error", ""},
        {kMember + "push.v local.o|push.v local.o|pop.v.v stack.n|push.v local.o|push.v stack.n|push.v stack.m|ret.v",
         {R(4), U()}, "real", "4"},
        {kMember + "push.d 1|pop.v.d local.s|push.v local.s|push.v local.o|push.v stack.m|sub.v.v|pop.v.v local.t|"
         "push.v local.t|ret.v", {R(0.25), U()}, "real", "0.75"},
        {kMember + "push.d 0|pop.v.d local.s|push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 4|set.d.v lt|bf done|"
         "push.v local.s|push.v local.o|push.v stack.m|add.v.v|pop.v.v local.s|push.v local.i|push.d 1|add.d.v|"
         "pop.v.v local.i|b top|done:|push.v local.s|ret.v", {R(1.5), U()}, "real", "6"},
        {kMember + "push.d 1|pop.v.d local.s|push.v local.s|push.v local.o|push.v stack.m|add.v.v|pop.v.v local.s|"
         "push.v local.s|ret.v", {S("x"), U()}, "", ""},
        {kMember + "push.v arg.argument1|pop.v.v local.s|push.v local.s|push.v local.o|push.v stack.m|add.v.v|"
         "pop.v.v local.s|push.v local.s|ret.v", {R(1), S("y")}, "", ""},
        {kMember + "push.d 2|pop.v.d local.s|push.v local.s|push.v local.o|push.v stack.never|add.v.v|"
         "pop.v.v local.s|push.v local.s|ret.v", {R(1), U()}, "error", ""},
    };
    CompareLoops(rows, "fused");
}

// The loop's inline steps for local array elements, the index conversion,
// numbered arguments, constants pushed as values, dropped results, script
// calls and returns give what the general handlers give in the debugging
// loop: plain values inline, everything else (texts, holders that are no
// array, bad or non-real indexes, shared arrays, missing arguments) through
// the handlers with their errors.
TEST_F(Interpreter, InlineElementsArgumentsAndCallsGiveWhatTheirHandlersGive) {
    const std::string three = "push.d 10|conv.d.v|push.i 0|pop.v.v local.arr[]|push.d 11|conv.d.v|push.i 1|"
                              "pop.v.v local.arr[]|push.d 12|conv.d.v|push.i 2|pop.v.v local.arr[]|";
    const std::string at = three + "push.v arg.argument0|conv.v.i|push.v local.arr[]|ret.v";
    std::vector<LoopRow> rows = {
        // Written past the end (growing), then read, in a loop.
        {"push.d 0|pop.v.d local.s|push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 5|set.d.v lt|bf done|"
         "push.v local.i|push.v local.i|conv.v.i|pop.v.v local.arr[]|push.v local.s|push.v local.i|conv.v.i|"
         "push.v local.arr[]|add.v.v|pop.v.v local.s|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top|done:|"
         "push.v local.s|ret.v", {}, "real", "10"},
        {at, {R(2.7)}, "real", "12"},
        {at, {R(-0.5)}, "real", "10"},
        {at, {S("1")}, "real", "11"},
        {at, {R(std::nan(""))}, "real", "10"},
        {at, {R(3)}, "error", ""},
        {at, {R(1e10)}, "error", ""},
        {at, {U()}, "error", ""},
        // A negative index stores nothing and is reported.
        {three + "push.d 1|conv.d.v|push.i -1|pop.v.v local.arr[]|push.i 0|push.v local.arr[]|ret.v", {}, "error",
         "Variable Index [-1] out of range [3]"},
        {three + "push.d 1|conv.d.v|push.i 6|pop.v.v local.arr[]|push.i 4|push.v local.arr[]|ret.v", {}, "real", "0"},
        // A text element read and overwritten by a number.
        {three + "push.v arg.argument0|push.i 1|pop.v.v local.arr[]|push.i 1|push.v local.arr[]|ret.v", {S("t")},
         "string", "t"},
        {three + "push.v arg.argument0|push.i 1|pop.v.v local.arr[]|push.d 5|conv.d.v|push.i 1|pop.v.v local.arr[]|"
                 "push.i 1|push.v local.arr[]|ret.v", {S("t")}, "real", "5"},
        // Holders that are no array, or none.
        {"push.d 3|pop.v.d local.x|push.i 0|push.v local.x[]|ret.v", {}, "error", ""},
        {"push.i 0|push.v local.none[]|ret.v", {}, "error", ""},
        {"push.d 3|pop.v.d local.x|push.d 1|conv.d.v|push.i 0|pop.v.v local.x[]|push.i 0|push.v local.x[]|ret.v", {},
         "real", "1"},
        // An array two locals hold, written through one of them.
        {three + "push.v local.arr|pop.v.v local.b|push.d 99|conv.d.v|push.i 0|pop.v.v local.b[]|push.i 0|"
                 "push.v local.arr[]|push.i 0|push.v local.b[]|add.v.v|ret.v", {}, "", ""},
        {"push.v arg.argument0|push.v arg.argument1|add.v.v|ret.v", {R(1), R(2)}, "real", "3"},
        {"push.v arg.argument0|push.v arg.argument1|sub.v.v|ret.v", {R(5), R(2)}, "real", "3"},
        {"push.v arg.argument0|push.v arg.argument1|sub.v.v|ret.v", {B(true), R(2)}, "", ""},
        {"push.d 1|conv.d.v|push.v arg.argument3|add.v.v|ret.v", {R(1)}, "error", ""},
        {"push.v arg.argument1|ret.v", {R(1)}, "undefined", ""},
        {"push.s \"ab\"|conv.s.v|popz.v|push.d -2.5|conv.d.v|popz.v|push.d 1|ret.d", {}, "real", "1"},
        // Calls in a loop, a call short of arguments, a callee's error.
        {"push.d 0|pop.v.d local.s|push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 4|set.d.v lt|bf done|"
         "push.v local.i|push.d 2|conv.d.v|push.d 1|conv.d.v|call.i inline_sum3 3|push.v local.s|add.v.v|"
         "pop.v.v local.s|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top|done:|push.v local.s|ret.v", {},
         "real", "18"},
        {"push.d 1|conv.d.v|call.i inline_sum3 1|ret.v", {}, "error", ""},
        {"push.s \"a\"|conv.s.v|push.d 2|conv.d.v|push.d 1|conv.d.v|call.i inline_sum3 3|ret.v", {}, "error", ""},
        {"call.i ds_list_create 0|pop.v.v local.l|push.d 7|conv.d.v|push.v local.l|call.i ds_list_add 2|popz.v|"
         "push.v local.l|call.i ds_list_size 1|ret.v", {}, "real", "1"},
        // Calls inside calls, more arguments than declared, a callee that
        // makes locals, a text returned, an error two calls deep.
        {"push.d 5|conv.d.v|push.d 4|conv.d.v|call.i inline_mid 2|ret.v", {}, "real", "10"},
        {"push.d 3|conv.d.v|push.d 2|conv.d.v|push.d 1|conv.d.v|push.d 9|conv.d.v|call.i inline_sum3 4|ret.v", {},
         "real", "12"},
        {"push.v arg.argument0|call.i inline_keep 1|push.v arg.argument0|call.i inline_keep 1|add.v.v|ret.v", {S("ab")},
         "string", "abab"},
        {"push.s \"x\"|conv.s.v|push.d 4|conv.d.v|call.i inline_mid 2|ret.v", {}, "error", "unable to convert"},
    };
    Add("inline_sum3", ".args 3|push.v arg.argument0|push.v arg.argument1|add.v.v|push.v arg.argument2|add.v.v|ret.v",
        true);
    Add("inline_mid", ".args 2|push.v arg.argument0|push.v arg.argument1|push.d 1|conv.d.v|call.i inline_sum3 3|ret.v",
        true);
    Add("inline_keep", ".args 1|push.v arg.argument0|pop.v.v local.t|push.v local.t|ret.v", true);
    CompareLoops(rows, "inline");
}

// The loop's inline runs count their jumps as their handlers do: a jump
// limit that runs out on a loop's branch back, its test's exit or a test
// inside its body ends the code with the same error at the same place as in
// the debugging loop; a breakpoint word standing in a run leaves the result.
TEST_F(Interpreter, InlineRunsSpendJumpsAndMeetBreakpointsAsTheirInstructions) {
    const char* loop =
        "push.d 0|pop.v.d local.s|push.d 0|pop.v.d local.c|push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 6|"
        "set.d.v lt|bf done|push.v local.s|push.v local.i|add.v.v|pop.v.v local.s|push.v local.s|push.v local.i|"
        "set.v.v gt|bt skip|push.v local.c|push.d 1|add.d.v|pop.v.v local.c|skip:|push.v local.i|push.d 1|add.d.v|"
        "pop.v.v local.i|b top|done:|push.v local.s|push.v local.c|add.v.v|ret.v";
    const int32_t code = Add("limited", Lines(loop));
    ASSERT_TRUE(LoadGame()) << Error();
    for (uint64_t jumps = 1; jumps <= 14; ++jumps) {
        VM_LimitJumps(jumps);
        const Outcome fused = Run(code);
        VM_LimitJumps(jumps);
        VM_SetDebugLoop(true);
        const Outcome plain = Run(code);
        VM_SetDebugLoop(false);
        VM_LimitJumps(0);
        EXPECT_EQ(fused.kind, plain.kind) << jumps;
        EXPECT_EQ(fused.text, plain.text) << jumps;
    }
    EXPECT_EQ(Run(code).text, "17");
    // Break words over the second instruction of each run of the body.
    vmtest::DetachedCode object(code);
    uint8_t* bytes = object.m_pBytecode->m_bytecode;
    for (int32_t at : {68, 96, 124, 148, 180}) VM_AddBreakpoint(bytes + at, 0, nullptr);
    VM_InsertBreakpoints();
    EXPECT_EQ(Run(code).text, "17");
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();
    EXPECT_EQ(Run(code).text, "17");
}

// A run bounded by time or memory as well (a debugger's watch) ends with the
// interpreter's error naming the bound it went past; within its bounds it
// gives its value, and the jumps handed out in chunks end where the plain
// jump limit ends them.
TEST_F(Interpreter, ARunBoundedByTimeOrMemoryStopsAtItsBound) {
    const int32_t forever = Add("forever", "top:|b top");
    const int32_t filling = Add("filling", "call.i ds_list_create 0|pop.v.v local.l|top:|push.d 64|conv.d.v|"
                                           "call.i array_create 1|push.v local.l|call.i ds_list_add 2|popz.v|b top");
    const int32_t counted = Add("counted", "push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 1|add.d.v|"
                                           "pop.v.v local.i|push.v local.i|push.d 600|set.d.v lt|bt top|"
                                           "push.v local.i|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    const struct {
        int32_t code;
        uint64_t jumps;
        double seconds;
        int64_t bytes;
        const char* kind;
        const char* text;
    } rows[] = {
        {forever, 100000, 1e-9, 0, "error", "Stopped forever: the code went on past its limit of time"},
        {filling, 100000, 0, int64_t{1} << 20, "error", "Stopped filling: the code went on past its limit of memory"},
        {forever, 100000, 3600, int64_t{1} << 30, "error", "Stopped forever: the code went on past its limit of jumps"},
        {counted, 100000, 3600, int64_t{1} << 30, "real", "600"},
    };
    for (const auto& row : rows) {
        VM_LimitJumps(row.jumps);
        VM_LimitRun(row.seconds, row.bytes);
        const Outcome out = Run(row.code);
        VM_LimitRun(0, 0);
        VM_LimitJumps(0);
        EXPECT_EQ(out.kind, row.kind) << row.text;
        EXPECT_EQ(out.text, row.text);
    }
    // The counted loop takes 599 jumps: a limit on either side of it, across
    // chunk ends, ends it alike with and without the other bounds.
    for (uint64_t jumps : {255u, 256u, 257u, 599u, 600u, 601u}) {
        VM_LimitJumps(jumps);
        const Outcome plain = Run(counted);
        VM_LimitJumps(jumps);
        VM_LimitRun(3600, int64_t{1} << 30);
        const Outcome bounded = Run(counted);
        VM_LimitRun(0, 0);
        VM_LimitJumps(0);
        EXPECT_EQ(bounded.kind, plain.kind) << jumps;
        EXPECT_EQ(bounded.text, plain.text) << jumps;
    }
}

// An operator that fails on one operand raises its error and leaves neither
// operand's text behind (the handler owns both), also with break words in the
// code, when every step goes through its handler.
TEST_F(Interpreter, HandlerStepsWithBreakWordsReleaseFailedOperands) {
    const struct {
        const char* code;
        std::vector<RValue> args;
        const char* error;
    } rows[] = {
        {"push.v arg.argument0|push.v arg.argument1|sub.v.v|ret.v", {S("ab"), S("cd")}, "unable to convert string \"cd\""},
        {"push.v arg.argument0|push.v arg.argument1|add.v.v|ret.v", {S("ab"), U()}, "DoAdd :1: undefined value"},
        {"push.v arg.argument0|push.v arg.argument1|and.v.v|ret.v", {S("ab"), S("cd")}, "unable to convert string \"cd\""},
        {"push.v arg.argument0|push.v arg.argument1|mul.v.v|ret.v", {S("ab"), S("cd")}, "DoMul :: Execution Error"},
    };
    std::vector<int32_t> codes;
    for (const auto& row : rows) codes.push_back(Add("breaks" + std::to_string(codes.size()), row.code));
    ASSERT_TRUE(LoadGame()) << Error();
    for (size_t i = 0; i < codes.size(); ++i) {
        vmtest::DetachedCode object(codes[i]);
        // A break word over the return, which the failing operator never reaches.
        VM_AddBreakpoint(object.m_pBytecode->m_bytecode + 20, 0, nullptr);
        VM_InsertBreakpoints();
        const Outcome out = Run(codes[i], nullptr, rows[i].args);
        VM_RemoveBreakpoints();
        VM_ClearBreakpoints();
        EXPECT_EQ(out.kind, "error") << rows[i].code;
        EXPECT_NE(out.text.find(rows[i].error), std::string::npos) << out.text;
    }
}

class Capture : public CConsole {
public:
    int IsEnabled() override { return 1; }
    void Output(const char* format, ...) override {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines.emplace_back(text);
    }
    std::vector<std::string> lines;
};

TEST_F(Interpreter, ListingNamesEveryOperand) {
    const int32_t code = Add("listing", "push.b 1|push.s \"hi\"|b end|end:|call.i max 0|exit.i");
    ASSERT_TRUE(LoadGame()) << Error();
    vmtest::DetachedCode object(code);
    Capture out;
    VM_ListCode(object.m_pBytecode, &out);
    // An id below 100000 that names no built-in.
    const uint32_t unknown[2] = {0xD9020000u, 99999};
    EXPECT_EQ(VM_ListInstruction(reinterpret_cast<const uint8_t*>(unknown), 0, &out), 8u);
    // A debug string names the debugger's table, not the game's.
    const char* const debugStrings[] = {"watched"};
    g_VMDebugStrings = debugStrings;
    g_VMDebugStringCount = 1;
    const uint32_t debugString[2] = {0xC0070000u, 0};
    EXPECT_EQ(VM_ListInstruction(reinterpret_cast<const uint8_t*>(debugString), 0, &out), 8u);
    g_VMDebugStrings = nullptr;
    g_VMDebugStringCount = 0;
    ASSERT_EQ(out.lines.size(), 7u);
    const char* tails[] = {"push.b    true\n", "push.s    \"hi\"\n", "b         0x00000014\n", "call.i    max\n",
                           "exit.i    \n", "call.i    <unknown>\n", "push.ds    \"watched\"\n"};
    for (size_t i = 0; i < 7; ++i) {
        const std::string& line = out.lines[i];
        const std::string tail = tails[i];
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    }
    // The address and offset take 22 characters, the byte field 25.
    EXPECT_EQ(out.lines[0].find("push"), 47u) << out.lines[0];
}

// A listing assembles back to the same bytes: variables, built-ins and
// strings by name, the rest as the listed bytes.
TEST_F(Interpreter, AListingAssemblesBackToTheSameBytes) {
    const char* program = "push.d 1.5|pop.v.d local.a|push.s \"hi there\"|conv.s.v|push.v local.a|call.i max 2|"
                          "pop.v.v global.g|loop:|push.v global.g|push.d 2|set.d.v lt|bt loop|call.i callee 0|"
                          "popz.v|push.i 7|push.i 123456|add.i.i|push.l 5|popz.l|push.v self.x|popz.v|"
                          "push.i 1|push.v *.x|popz.v|push.v scope.0:1|popz.v|ret.i";
    auto build = [&](const std::string& text) {
        m_game = Pack::Game{};
        Add("callee", "push.d 1|conv.d.v|ret.v", true);
        return Add("roundtrip", text);
    };
    const int32_t first = build(program);
    ASSERT_TRUE(LoadGame()) << Error();
    std::vector<uint8_t> original;
    std::string listing;
    {
        vmtest::DetachedCode object(first);
        original.assign(object.m_pBytecode->m_bytecode, object.m_pBytecode->m_bytecode + object.m_pBytecode->m_length);
        Capture out;
        VM_ListCode(object.m_pBytecode, &out);
        for (const std::string& line : out.lines) listing += line;
    }
    Script_Free();
    FreeBuiltinFunctions();
    const int32_t second = build(listing);
    // The names came back as references, not only as bytes.
    std::vector<std::string> names;
    for (const Pack::Variable& v : m_game.variables) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "g", "x"}));
    ASSERT_EQ(m_game.functions.size(), 1u);
    EXPECT_EQ(m_game.functions[0].name, "max");
    EXPECT_NE(std::find(m_game.strings.begin(), m_game.strings.end(), "hi there"), m_game.strings.end());
    ASSERT_TRUE(LoadGame()) << Error();
    vmtest::DetachedCode again(second);
    const std::vector<uint8_t> bytes(again.m_pBytecode->m_bytecode,
                                     again.m_pBytecode->m_bytecode + again.m_pBytecode->m_length);
    EXPECT_EQ(bytes, original) << listing;
}

// The text conv gives a real: whole numbers under a million are written
// without the C library, and must read as its "%g" to the digit.
TEST(RealText, EveryRealReadsAsThePrintfForm) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {0, -0.0, 999999, -999999, 999999.5, -999999.5, 1e6, -1e6, 999999.4, 0.5, -0.5,
                                  1.5, -2.5, 123456.5, 99999.99, 1e15, -1e15, 2147483648.0, -2147483649.0,
                                  4294967296.0, 1e-5, 0.1, 1e300, -1e-300, 5e-324, inf, -inf, nan, -nan};
    for (int32_t n = -1100; n <= 1100; ++n) values.push_back(n);
    for (int32_t p = 10; p <= 10000000; p *= 10) {
        for (const int32_t n : {p - 1, p, p + 1}) {
            values.push_back(n);
            values.push_back(-n);
        }
    }
    for (const double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        RefString* text = VM_RealText(v);
        EXPECT_STREQ(text->m_text, expected) << v;
        RefString_Release(text);
    }
}

TEST(LineTables, LinesFilesAndTexts) {
    const char* text = "a\nb\n #line sprite.gml 40\nc\nd";
    struct Case {
        uint32_t position;
        int32_t line;
        const char* file;
    } cases[] = {
        {0, 1, nullptr},             // the first line
        {1, 2, nullptr},             // a newline belongs to the line after it
        {2, 2, nullptr},
        {3, 40, "sprite.gml"},       // the directive line takes its own number
        {24, 41, "sprite.gml"},      // and the next line counts on
        {26, 42, "sprite.gml"},
        {100, -1, nullptr},          // past the end
    };
    for (const Case& c : cases) {
        VMDebugEntry entry{0, c.position};
        char* file = nullptr;
        EXPECT_EQ(VM_GetSourceLine(&entry, text, &file), c.line) << c.position;
        EXPECT_STREQ(file, c.file) << c.position;
        VM_Free(file);
    }
    VMDebugEntry beyond{0, 1000};
    EXPECT_STREQ(VM_GetSourceLineText(&beyond, text), "d");
    VMDebugEntry second{0, 2};
    EXPECT_STREQ(VM_GetSourceLineText(&second, text), "b");
    EXPECT_STREQ(VM_GetSourceLineText(nullptr, text), "<unknown source line>");
    const char* plain = "#line x 5\nno newline";
    VMDebugEntry first{0, 3};
    EXPECT_EQ(VM_GetSourceLine(&first, plain, nullptr), 1);  // a directive at byte 0 is an ordinary line

    // A directive's name ends at any white space: a form feed too.
    const char* spaced = "x\n #line a\f7\ny";
    for (const auto& [position, line] : {std::pair{2u, 7}, std::pair{13u, 8}}) {
        VMDebugEntry entry{0, position};
        char* file = nullptr;
        EXPECT_EQ(VM_GetSourceLine(&entry, spaced, &file), line) << position;
        EXPECT_STREQ(file, "a") << position;
        VM_Free(file);
    }

    // A text that ends inside a UTF-8 sequence: the walks stop at its end.
    // (An exact heap copy, so a read past it shows.)
    const char truncated[] = "a\n\xF0";
    auto copy = std::make_unique<char[]>(sizeof truncated);
    std::memcpy(copy.get(), truncated, sizeof truncated);
    VMDebugEntry past{0, 5};
    EXPECT_STREQ(VM_GetSourceLineText(&past, copy.get()), "\xF0");
}

TEST(StackBlockPool, BlocksComeBackToTheFreeList) {
    const int64_t freeBefore = VM_StackBlockPool_FreeBlocks();
    uint8_t* block = VM_StackBlockPool_Take();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kVMStackBlockBytes, 0u);
    VM_StackBlockPool_Give(block);
    EXPECT_GE(VM_StackBlockPool_FreeBlocks(), freeBefore);
    VM_StackBlockPool_Check();
}

}  // namespace
