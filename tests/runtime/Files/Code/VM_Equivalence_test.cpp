// The same small scripts as bytecode (the assembler's text) and as compiled
// kit code, run on the same arguments: result kind and value, or the error's
// message, compared row by row. A row where the two forms are specified to
// differ states both outcomes.
#include "Code/Code_Main.h"
#include "Code/Code_Variable.h"
#include "Code/ZK_Kit.h"
#include "Function/Function_MathMethod.h"
#include "Instance/ScriptObject.h"
#include "Runner/Runner_FormCompiled.h"
#include "VM_ExecTestSupport.h"

#include <functional>

// function add_twice(a, b) { return a + b + b; }
ZK_SCRIPT(eq_add_twice) {
    fn.line(1);
    fn.ret(fn.arg(0) + fn.arg(1) + fn.arg(1));
}

// function diff_over(a, b) { return (a - b) / b; }
ZK_SCRIPT(eq_diff_over) {
    fn.line(1);
    fn.ret((fn.arg(0) - fn.arg(1)) / fn.arg(1));
}

// function less(a, b) { return a < b; }
ZK_SCRIPT(eq_less) {
    fn.line(1);
    fn.ret(fn.arg(0) < fn.arg(1) ? zk::Value(true) : zk::Value(false));
}

// function same(a, b) { return a == b; }
ZK_SCRIPT(eq_same) {
    fn.line(1);
    fn.ret(fn.arg(0) == fn.arg(1) ? zk::Value(true) : zk::Value(false));
}

// function sum_to(n) { var s = 0; for (var i = 0; i < n; i++) s += i; return s; }
ZK_SCRIPT(eq_sum_to) {
    zk::Value s = 0, i;
    fn.line(1);
    for (i = 0; i < fn.arg(0); ++i) s += i;
    fn.ret(s);
}

// function count_args(a, b, c) { return argument_count; }
ZK_SCRIPT(eq_count_args) {
    fn.line(1);
    fn.ret(fn.argCount());
}

// function catch_it(a) { try { throw a; } catch (e) { return e; } }
ZK_SCRIPT(eq_catch_it) {
    fn.line(1);
    try {
        zk::Throw(fn.arg(0));
    } catch (const zk::Exception& caught) {
        fn.ret(zk::Caught(caught));
    }
}

// function guarded_mod(a, b) { try { return a % b; } catch (e) { return "caught"; } }
ZK_SCRIPT(eq_guarded_mod) {
    fn.line(1);
    try {
        fn.ret(fn.arg(0) % fn.arg(1));
    } catch (const zk::Exception&) {
        fn.ret(ZK_STR("caught"));
    }
}

// function cow(a) { var b = a; b[0] = 99; return a[0] + b[0]; }
ZK_SCRIPT(eq_cow) {
    fn.line(1);
    zk::Value b = fn.arg(0);
    zk::Store(b, 0, 99);
    fn.ret(zk::At(fn.arg(0), 0) + zk::At(b, 0));
}

ZK_VARIABLE(eq_px)
ZK_VARIABLE(eq_total)

// function struct_sum(a) { var s = {}; s.eq_px = a; s.eq_px += 1; return s.eq_px * 2; }
ZK_SCRIPT(eq_struct_sum) {
    fn.line(1);
    zk::Value s = zk::NewStruct();
    zk::On(s)[var::eq_px] = fn.arg(0);
    zk::On(s)[var::eq_px] += zk::Value(1);
    fn.ret(zk::Value(zk::On(s)[var::eq_px]) * zk::Value(2));
}

// function with_set(a) { var s = {}; with (s) eq_total = a; return s.eq_total; }
ZK_SCRIPT(eq_with_set) {
    fn.line(1);
    zk::Value s = zk::NewStruct();
    ZK_WITH(s) { fn.self[var::eq_total] = fn.arg(0); }
    fn.ret(zk::Value(zk::On(s)[var::eq_total]));
}

// function cell(g, i, j) { return g[i][j]; }
ZK_SCRIPT(eq_cell) {
    fn.line(1);
    const auto i = static_cast<int32_t>(RValue_ToReal(&fn.arg(1)));
    const auto j = static_cast<int32_t>(RValue_ToReal(&fn.arg(2)));
    fn.ret(zk::At(zk::At(fn.arg(0), i), j));
}

// function plus_px(a) { return eq_px + a; }  (a method: self is its struct)
ZK_SCRIPT(eq_plus_px) {
    fn.line(1);
    fn.ret(zk::Value(fn.self[var::eq_px]) + fn.arg(0));
}

// function call_method(m, a) { return m(a); }
ZK_SCRIPT(eq_call_method) {
    fn.line(1);
    fn.ret(fn.callValue(fn.arg(0), fn.arg(1)));
}

namespace {

using vmtest::Outcome;

// try { body } catch (e) { handler }, the caught value in local.e.
std::string TryCatch(const std::string& body, const std::string& handler) {
    return "push.i -1|conv.i.v|push.i @catch|conv.i.v|call.i @@try_hook@@ 2|popz.v|" + body +
           "call.i @@try_unhook@@ 0|popz.v|b after|catch:|pop.v.v local.e|call.i @@finish_catch@@ 0|popz.v|" +
           handler + "after:|push.d 0|conv.d.v|ret.v";
}
const std::string kCatchIt = TryCatch("push.v arg.argument0|call.i @@throw@@ 1|popz.v|", "push.v local.e|ret.v|");
const std::string kGuardedMod =
    TryCatch("push.v arg.argument0|push.v arg.argument1|mod.v.v|ret.v|", "push.s \"caught\"|conv.s.v|ret.v|");

RValue R(double v) { RValue r; r.val = v; r.flags = 0; r.kind = KIND_NUMBER; return r; }
RValue S(const char* text) { RValue r; RValue_InitString(&r, text); return r; }
RValue U() { RValue r; RValue_SetUndefined(&r); return r; }
RValue B(bool v) { RValue r; r.val = v ? 1.0 : 0.0; r.flags = 0; r.kind = KIND_BOOL; return r; }

using Compiled = RValue& (*)(CInstance*, CInstance*, RValue&, int32_t, RValue**);

struct Script {
    const char* name;
    Compiled compiled;
    const char* bytecode;  // lines separated by "|"
};

const Script kScripts[] = {
    {"add_twice", zkc_Script_eq_add_twice, ".args 2|push.v arg.argument0|push.v arg.argument1|add.v.v|push.v arg.argument1|add.v.v|ret.v"},
    {"diff_over", zkc_Script_eq_diff_over, ".args 2|push.v arg.argument0|push.v arg.argument1|sub.v.v|push.v arg.argument1|div.v.v|ret.v"},
    {"less", zkc_Script_eq_less, ".args 2|push.v arg.argument0|push.v arg.argument1|set.v.v lt|conv.b.d|conv.d.v|ret.v"},
    {"same", zkc_Script_eq_same, ".args 2|push.v arg.argument0|push.v arg.argument1|set.v.v eq|conv.b.d|conv.d.v|ret.v"},
    {"sum_to", zkc_Script_eq_sum_to, ".args 1|push.d 0|pop.v.d local.s|push.d 0|pop.v.d local.i|top:|push.v local.i|"
                                     "push.v arg.argument0|set.v.v lt|bf done|push.v local.s|push.v local.i|add.v.v|"
                                     "pop.v.v local.s|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top|done:|"
                                     "push.v local.s|ret.v"},
    {"count_args", zkc_Script_eq_count_args, ".args 3|push.v builtin.argument_count|ret.v"},
    {"catch_it", zkc_Script_eq_catch_it, kCatchIt.c_str()},
    {"guarded_mod", zkc_Script_eq_guarded_mod, kGuardedMod.c_str()},
    {"cow", zkc_Script_eq_cow, ".args 1|push.v arg.argument0|pop.v.v local.b|push.d 99|push.i 0|pop.v.d local.b[]|"
                               "push.i 0|push.v arg.argument0[]|push.i 0|push.v local.b[]|add.v.v|ret.v"},
    {"struct_sum", zkc_Script_eq_struct_sum,
     ".args 1|call.i @@NewObject@@ 0|pop.v.v local.s|push.v arg.argument0|push.v local.s|pop.v.v stack.eq_px|"
     "push.v local.s|push.v stack.eq_px|push.d 1|add.d.v|push.v local.s|pop.v.v stack.eq_px|push.v local.s|"
     "push.v stack.eq_px|push.d 2|mul.d.v|ret.v"},
    {"with_set", zkc_Script_eq_with_set,
     ".args 1|call.i @@NewObject@@ 0|pop.v.v local.s|push.v local.s|pushenv end object|body:|push.v arg.argument0|"
     "pop.v.v self.eq_total|popenv body|end:|push.v local.s|push.v stack.eq_total|ret.v"},
    // The callee's self below it (undefined: the method's own self counts).
    {"call_method", zkc_Script_eq_call_method,
     ".args 3|push.v arg.argument1|push.v arg.argument2|push.v arg.argument0|callv.v 1|ret.v"},
    {"cell", zkc_Script_eq_cell,
     ".args 3|push.v arg.argument1|conv.v.i|push.v arg.argument0[]|push.v arg.argument2|conv.v.i|pushaf|ret.v"},
};

// An array value [first, second].
RValue Array2(double first, double second) {
    zk::Value a = zk::NewArray();
    zk::Store(a, 0, first);
    zk::Store(a, 1, second);
    RValue out;
    RValue_Copy(&out, &a);
    return out;
}

// [[a, b], [c, d]]
RValue Grid(double a, double b, double c, double d) {
    zk::Value rows = zk::NewArray();
    RValue first = Array2(a, b), second = Array2(c, d);
    zk::Store(rows, 0, zk::As(first));
    zk::Store(rows, 1, zk::As(second));
    RValue_Free(&first);
    RValue_Free(&second);
    RValue out;
    RValue_Copy(&out, &rows);
    return out;
}

struct Row {
    const char* script;
    std::vector<RValue> args;
    // Where the two forms are specified apart: the bytecode's outcome as
    // "kind text" ("" when the forms agree); the comment on the row gives the
    // compiled outcome.
    const char* bytecodeDiffers = "";
};

class Equivalence : public vmtest::Harness {
protected:
    Outcome RunCompiled(Compiled f, std::vector<RValue> args) {
        std::vector<RValue*> pointers;
        for (RValue& a : args) pointers.push_back(&a);
        RValue result;
        RValue_SetUndefined(&result);
        Outcome out;
        try {
            f(nullptr, nullptr, result, static_cast<int32_t>(args.size()), pointers.data());
            out = {vmtest::KindName(result), vmtest::TextOf(result)};
        } catch (const QBZKCException& e) {
            out = {"error", e.Message()};
        }
        RValue_Free(&result);
        return out;
    }
};

TEST_F(Equivalence, BytecodeAndCompiledCodeAgreeRowByRow) {
    std::map<std::string, int32_t> codes;
    // The bytecode form of plus_px, the first script (id 100000).
    Add("eq_bc_plus_px", ".args 1|push.v self.eq_px|push.v arg.argument0|add.v.v|ret.v", true);
    for (const Script& s : kScripts) codes[s.name] = Add(std::string("eq_") + s.name, s.bytecode);
    ASSERT_TRUE(LoadGame()) << Error();
    // The compiled forms' names take the slots the loader gave the bytecode's.
    for (zk::VariableName* name : {&var::eq_px, &var::eq_total}) {
        name->m_record.m_slot = Variable_FindSlot(nullptr, name->Name());
        ASSERT_GE(name->Slot(), 0) << name->Name();
    }
    const double nan = std::nan("");
    // Methods bound to a struct whose eq_px is 10: over the compiled form and
    // over the bytecode form (each form of call_method calls both).
    zk::Value holder = zk::NewStruct();
    zk::On(holder)[var::eq_px] = zk::Value(10);
    const zk::Value compiledMethod = zk::MakeMethod(zkc_Script_eq_plus_px, holder.pObj);
    zk::Value bytecodeMethod = zk::Value::Undefined();
    RValue methodArgs[2] = {holder, R(100000)};
    F_Method(bytecodeMethod, nullptr, nullptr, 2, methodArgs);
    auto copyOf = [](const RValue& value) {
        RValue out;
        RValue_Copy(&out, &value);
        return out;
    };
    const std::vector<Row> rows = {
        {"add_twice", {R(1.5), R(2)}},                 // reals
        {"add_twice", {S("a"), S("b")}},               // string building
        // (real, string): the add instruction reads the text as a number.
        {"add_twice", {R(1), S("b")}, "error unable to convert string \"b\" to float"},
        // The add instruction gives bools a real; value arithmetic keeps the left kind (bool 3).
        {"add_twice", {B(true), B(true)}, "real 3"},
        // The instruction names its operand; value arithmetic reports
        // "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)".
        {"add_twice", {U(), R(1)}, "error DoAdd :2: undefined value"},
        {"diff_over", {R(7), R(2)}},
        {"diff_over", {R(7), R(0)}},                   // real division by zero: infinity, no error
        {"diff_over", {S("7"), R(2)}},                 // a numeric string
        {"less", {R(0.1 + 0.2), R(0.3)}},              // equal within the tolerance: not less
        {"less", {S("abc"), S("abd")}},                // strings by their bytes
        {"same", {R(nan), R(nan)}},                    // NaN
        {"same", {R(0.1 + 0.2), R(0.3)}},
        {"same", {S("x"), S("x")}},
        {"same", {U(), U()}},
        {"sum_to", {R(100)}},                          // a loop with locals
        // The interpreter's entry pads the arguments to the declared count; compiled code counts what was given (1).
        {"count_args", {R(1)}, "real 3"},
        {"catch_it", {S("thrown")}},                   // a thrown value caught
        {"catch_it", {R(4)}},
        {"guarded_mod", {R(7.5), R(2)}},
        {"guarded_mod", {R(5), R(0)}},                 // a runtime error caught
        {"cow", {Array2(1, 2)}},                       // copy on write: the caller's array keeps its 1
        {"struct_sum", {R(4)}},                        // a struct's member written, read and added to
        {"struct_sum", {R(-0.5)}},
        {"with_set", {R(7)}},                          // with over a struct: self is the struct
        {"with_set", {S("text")}},
        // A method value with its bound self: bytecode calling compiled code
        // and compiled code calling bytecode, an error crossing back.
        {"call_method", {copyOf(compiledMethod), R(5)}},
        {"call_method", {copyOf(bytecodeMethod), R(5)}},
        {"call_method", {copyOf(bytecodeMethod), S("x")}},
        {"cell", {Grid(1, 2, 3, 4), R(1), R(0)}},      // 2-D read
        {"cell", {Grid(1, 2, 3, 4), R(0), R(1)}},
    };
    auto rowCopy = [](const std::vector<RValue>& args) {
        std::vector<RValue> copy(args.size());
        for (size_t i = 0; i < args.size(); ++i) RValue_Copy(&copy[i], &args[i]);
        return copy;
    };
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass runs the loop's debugging form.
        VM_SetDebugLoop(pass == 1);
        for (const Row& row : rows) {
            const Script* script = nullptr;
            for (const Script& s : kScripts)
                if (std::string(s.name) == row.script) script = &s;
            std::vector<RValue> compiledArgs = rowCopy(row.args);
            const Outcome compiled = RunCompiled(script->compiled, compiledArgs);
            for (RValue& a : compiledArgs) RValue_Free(&a);
            const Outcome bytecode = Run(codes[row.script], nullptr, rowCopy(row.args));
            if (*row.bytecodeDiffers) {
                const std::string got = bytecode.kind + " " + bytecode.text;
                EXPECT_EQ(got.substr(0, std::strlen(row.bytecodeDiffers)), row.bytecodeDiffers) << row.script;
                continue;
            }
            EXPECT_EQ(bytecode.kind, compiled.kind) << row.script << ": " << bytecode.text << " / " << compiled.text;
            EXPECT_EQ(bytecode.text, compiled.text) << row.script;
        }
    }
    VM_SetDebugLoop(false);
    for (const Row& row : rows)
        for (RValue a : row.args) RValue_Free(&a);
    // The last thrown value is held until the next throw.
    JS_ResetExceptionState();
}

}  // namespace

// ---------------------------------------------------------------------------
// With a compiled game bound: the file's bytecode runs where the compiled game
// has no function, both kinds of script share the script table, and statics
// and constructors meet across the two forms.

ZK_VARIABLE(eq_n)
ZK_FUNCTION(instanceof)

// function eq_counter() { static n = 0; n += 1; return n; }
ZK_SCRIPT(eq_counter) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_eq_counter_code);
    statics.init(var::eq_n, zk::Value(0));
    statics[var::eq_n] = zk::Value(statics[var::eq_n]) + zk::Value(1);
    fn.ret(zk::Value(statics[var::eq_n]));
}

// function EqPoint(x) constructor { eq_px = x * 2; }
ZK_CONSTRUCTOR(EqPoint) {
    fn.constructor();
    fn.line(1);
    fn.self[var::eq_px] = fn.arg(0) * zk::Value(2);
}

// function eq_make(ctor, x) { var p = new ctor(x); return p.eq_px; }
ZK_SCRIPT(eq_make) {
    fn.line(1);
    const zk::Value p = fn.call(fun::NewZKCObject, fn.arg(0), fn.arg(1));
    fn.ret(zk::Value(zk::On(p)[var::eq_px]));
}

// function eq_kind(ctor) { return instanceof(new ctor(1)); }
ZK_SCRIPT(eq_kind) {
    fn.line(1);
    const zk::Value p = fn.call(fun::NewZKCObject, fn.arg(0), zk::Value(1));
    fn.ret(fn.call(fun::instanceof, p));
}

// function eq_call_id(f, a) { return f(a); }  (f a function id)
ZK_SCRIPT(eq_call_id) {
    fn.line(1);
    fn.ret(fn.callValue(fn.arg(0), fn.arg(1)));
}

namespace {

class BoundEquivalence : public Equivalence {
protected:
    // The compiled functions take code indices 0.. (their entries in the
    // file's code table hold no bytecode); the bytecode entries follow.
    void Bind(std::initializer_list<zk::Code*> compiled) {
        for (zk::Code* code : compiled) {
            m_functions.push_back(code->m_entry);
            Pack::Code empty;
            empty.name = code->Name();
            const auto index = static_cast<int32_t>(m_game.code.size());
            m_game.code.push_back(empty);
            const uint32_t flag = code->IsConstructor() ? SCRIPT_CODE_CONSTRUCTOR : 0u;
            m_game.scripts.push_back({code->Name(), static_cast<int32_t>(static_cast<uint32_t>(index) | flag)});
        }
        m_descriptor.m_codeCount = static_cast<int32_t>(m_functions.size());
        m_descriptor.m_functions = m_functions.data();
        m_names = {&fun::NewZKCObject.m_record, &fun::instanceof.m_record, nullptr};
        m_descriptor.m_functionNames = m_names.data();
        g_pCompiledGame = &m_descriptor;
    }
    // Adds a bytecode script; flags may mark it a constructor.
    int32_t AddScript(const std::string& name, const std::string& text, uint32_t flags = 0) {
        const int32_t index = Add(name, text);
        m_game.scripts.push_back({name, static_cast<int32_t>(static_cast<uint32_t>(index) | flags)});
        return index;
    }
    static int32_t IdOf(const char* name) {
        int id = -1;
        FindFunctionId(name, &id);
        return id;
    }

    std::vector<CompiledFunctionEntry> m_functions;
    std::vector<CompiledFunctionName*> m_names;
    CompiledGameDescriptor m_descriptor{};
};

TEST_F(BoundEquivalence, StaticsAndConstructorsAgreeAcrossTheForms) {
    Bind({&zkc_Script_eq_counter_code, &zkc_Script_EqPoint_code, &zkc_Script_eq_make_code, &zkc_Script_eq_kind_code,
          &zkc_Script_eq_call_id_code});
    std::map<std::string, int32_t> codes;
    codes["counter"] = AddScript("bc_counter", "isstaticok|bt ready|push.d 0|pop.v.d static.eq_n|setstatic|ready:|"
                                               "push.v static.eq_n|push.d 1|add.d.v|pop.v.v static.eq_n|"
                                               "push.v static.eq_n|ret.v");
    AddScript("bc_point", ".args 1|push.v arg.argument0|push.d 2|mul.d.v|pop.v.v self.eq_px|push.d 0|conv.d.v|ret.v",
              SCRIPT_CODE_CONSTRUCTOR);
    codes["make"] = AddScript("bc_make", ".args 2|push.v arg.argument1|push.v arg.argument0|call.i @@NewZKCObject@@ 2|"
                                         "pop.v.v local.p|push.v local.p|push.v stack.eq_px|ret.v");
    codes["kind"] = AddScript("bc_kind", ".args 1|push.d 1|conv.d.v|push.v arg.argument0|call.i @@NewZKCObject@@ 2|"
                                         "call.i instanceof 1|ret.v");
    codes["call_id"] = AddScript("bc_call_id", ".args 2|push.v arg.argument1|push.i 0|conv.i.v|push.v arg.argument0|"
                                               "callv.v 1|ret.v");
    // Bytecode calling a compiled script by name, and its error crossing back.
    codes["by_name"] = AddScript("bc_by_name", ".args 1|push.d 5|conv.d.v|push.v arg.argument0|"
                                               "call.i zkc_Script_eq_make 2|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    for (zk::VariableName* name : {&var::eq_px, &var::eq_n}) {
        name->m_record.m_slot = Variable_FindSlot(nullptr, name->Name());
        ASSERT_GE(name->Slot(), 0) << name->Name();
    }
    // The loader gave the compiled entries their functions and the others their bytecode.
    for (const char* name : {"zkc_Script_eq_counter", "zkc_Script_EqPoint", "bc_counter", "bc_point"}) {
        Script_Class* script = Script_GetByIndex(IdOf(name) - FUNCTION_ID_SCRIPT_BASE);
        ASSERT_NE(script, nullptr) << name;
        EXPECT_EQ(script->GetCode() != nullptr, name[0] == 'b') << name;
    }
    // A constructor's code object has the script's bit 31 as its flag and is
    // not on the global list; other code objects are.
    for (const char* name : {"bc_counter", "bc_point"}) {
        const CCode* code = Script_GetByIndex(IdOf(name) - FUNCTION_ID_SCRIPT_BASE)->GetCode();
        const bool constructor = std::string(name) == "bc_point";
        EXPECT_EQ((code->m_flags & 0x80000000u) != 0, constructor) << name;
        bool listed = false;
        for (const CCode* at = g_pFirstCode; at; at = at->m_pNext) listed |= at == code;
        EXPECT_EQ(listed, !constructor) << name;
    }
    const double compiledPoint = IdOf("zkc_Script_EqPoint"), bytecodePoint = IdOf("bc_point");
    const double compiledCounter = IdOf("zkc_Script_eq_counter"), bytecodeCounter = IdOf("bc_counter");
    struct BoundRow {
        const char* script;
        std::vector<RValue> args;
        Compiled compiled;
        std::string expected;  // "kind text" (an error's kind alone), both forms, on the first pass
        std::vector<RValue> bytecodeArgs = {};  // when the bytecode form is given others
    };
    const std::vector<BoundRow> rows = {
        // A static set on the first call only, kept between calls.
        {"counter", {}, zkc_Script_eq_counter, "real 1"},
        {"counter", {}, zkc_Script_eq_counter, "real 2"},
        // new over a compiled and over a bytecode constructor, from either form.
        {"make", {R(compiledPoint), R(4)}, zkc_Script_eq_make, "real 8"},
        {"make", {R(bytecodePoint), R(4)}, zkc_Script_eq_make, "real 8"},
        {"make", {R(bytecodePoint), S("x")}, zkc_Script_eq_make, "error"},
        {"kind", {R(compiledPoint)}, zkc_Script_eq_kind, "string EqPoint"},
        {"kind", {R(bytecodePoint)}, zkc_Script_eq_kind, "string bc_point"},
        // Each form calls the other's counter by its id; each counter has its own static.
        {"call_id", {R(bytecodeCounter), U()}, zkc_Script_eq_call_id, "real 3", {R(compiledCounter), U()}},
        {"by_name", {R(bytecodePoint)}, zkc_Script_eq_make, "real 10"},
        {"by_name", {R(compiledPoint)}, zkc_Script_eq_make, "real 10"},
        // An error in the compiled script crossing back into the bytecode.
        {"by_name", {S("nope")}, zkc_Script_eq_make, "error"},
        {"by_name", {R(bytecodeCounter)}, zkc_Script_eq_make, "error"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        VM_SetDebugLoop(pass == 1);
        for (const BoundRow& row : rows) {
            const std::vector<RValue>& given = row.bytecodeArgs.empty() ? row.args : row.bytecodeArgs;
            std::vector<RValue> compiledArgs(row.args.size()), bytecodeArgs(given.size());
            for (size_t i = 0; i < row.args.size(); ++i) RValue_Copy(&compiledArgs[i], &row.args[i]);
            for (size_t i = 0; i < given.size(); ++i) RValue_Copy(&bytecodeArgs[i], &given[i]);
            // by_name's compiled side is eq_make itself, given the same constructor and 5.
            if (std::string(row.script) == "by_name") compiledArgs.push_back(R(5));
            const Outcome compiled = RunCompiled(row.compiled, compiledArgs);
            for (RValue& a : compiledArgs) RValue_Free(&a);
            const Outcome bytecode = Run(codes[row.script], nullptr, bytecodeArgs);
            // The counters go on counting on the second pass.
            const bool counts = std::string(row.script) == "counter" || std::string(row.script) == "call_id";
            const std::string expected = pass == 0 || !counts ? row.expected : "";
            for (const Outcome* out : {&compiled, &bytecode}) {
                const std::string got = out->kind + (out->kind == "error" ? "" : " " + out->text);
                if (!expected.empty()) {
                    EXPECT_EQ(got, expected) << row.script << (out == &compiled ? " compiled" : " bytecode") << ": "
                                             << out->text;
                }
            }
            EXPECT_EQ(bytecode.kind, compiled.kind) << row.script;
            EXPECT_EQ(bytecode.text, compiled.text) << row.script;
        }
    }
    VM_SetDebugLoop(false);
    for (const BoundRow& row : rows) {
        for (RValue a : row.args) RValue_Free(&a);
        for (RValue a : row.bytecodeArgs) RValue_Free(&a);
    }
    JS_ResetExceptionState();
}

// Bytecode beside a compiled game is checked at load like any other.
TEST_F(BoundEquivalence, DamagedBytecodeBesideACompiledGameFailsTheLoad) {
    Bind({&zkc_Script_eq_counter_code});
    Add("bad", "b far|push.d 0|ret.d|far:");
    // The branch now points two words past the end of its code.
    Pack::Code& bad = m_game.code.back();
    bad.bytecode[0] = static_cast<uint8_t>(bad.bytecode[0] + 2);
    EXPECT_FALSE(LoadGame());
    EXPECT_NE(Error().find("bad"), std::string::npos) << Error();
}

}  // namespace
