// Sample compiled scripts: values, arguments, built-ins by index, method
// values, errors and the call stack. Each function shows its script above it.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Code/VM_ExecException.h"

ZK_FUNCTION(abs)
ZK_FUNCTION(array_length)
ZK_FUNCTION(debug_get_callstack)
ZK_FUNCTION(kit_no_such_function)
ZK_INTERNAL_FUNCTION(array_set_owner)

// function sample_rank(score) {
//     if (score >= 100) return "A";
//     if (score >= 50) return "B";
//     return "C";
// }
ZK_SCRIPT(sample_rank) {
    const zk::Value& score = fn.arg(0);
    fn.line(2);
    if (score >= 100) return fn.ret(ZK_STR("A"));
    fn.line(3);
    if (score >= 50) return fn.ret(ZK_STR("B"));
    fn.line(4);
    fn.ret(ZK_STR("C"));
}

// function sum_three(a, b, c) { return a + b + c; }
ZK_SCRIPT(sum_three) {
    fn.line(1);
    fn.ret(fn.arg(0) + fn.arg(1) + fn.arg(2));
}

// function greet(name) {
//     var text = "Hello, " + name;
//     text += "!";
//     return text;
// }
ZK_SCRIPT(greet) {
    zk::Value text;
    fn.line(2);
    text = ZK_STR("Hello, ") + fn.arg(0);
    fn.line(3);
    text += ZK_STR("!");
    fn.line(4);
    fn.ret(text);
}

// function count_arguments(a, b) {
//     var given = 0;
//     for (var i = 0; i < array_length(argument); i++) if (!is_undefined(argument[i])) given++;
//     return given * 100 + argument_count;
// }
ZK_SCRIPT(count_arguments) {
    auto arguments = fn.arguments(2);
    zk::Value given = 0;
    fn.line(3);
    for (int32_t i = 0; i < arguments.count(); ++i)
        if (arguments[i].Kind() != KIND_UNDEFINED) ++given;
    fn.line(4);
    fn.ret(given * 100 + fn.argCount());
}

// function squares(n) {
//     var list = [];
//     for (var i = 0; i < n; i++) list[i] = i * i;
//     return list;
// }
ZK_SCRIPT(squares) {
    zk::Value list, i;
    fn.line(2);
    list = zk::NewArray();
    fn.line(3);
    for (i = 0; i < fn.arg(0); ++i) {
        fn.line(3);
        zk::Store(list, i.Int(), i * i);
    }
    fn.line(4);
    fn.ret(list);
}

// function absolute_sum(list) {
//     var total = 0;
//     for (var i = 0; i < array_length(list); i++) total += abs(list[i]);
//     return total;
// }
ZK_SCRIPT(absolute_sum) {
    const zk::Value& list = fn.arg(0);
    zk::Value total, i;
    fn.line(2);
    total = 0;
    fn.line(3);
    for (i = 0; i < fn.call(fun::array_length, list); ++i) {
        fn.line(3);
        total += fn.call(fun::abs, zk::At(list, i.Int()));
    }
    fn.line(4);
    fn.ret(total);
}

// function double_it(x) { return x * 2; }
ZK_SCRIPT(double_it) {
    fn.line(1);
    fn.ret(fn.arg(0) * 2);
}

// function apply(f, x) { return f(x); }
ZK_SCRIPT(apply) {
    fn.line(1);
    fn.ret(fn.callValue(fn.arg(0), fn.arg(1)));
}

// function apply_double(x) { return apply(method(undefined, double_it), x); }
ZK_SCRIPT(apply_double) {
    fn.line(1);
    fn.ret(fn.call(zkc_Script_apply, zk::MakeMethod(zkc_Script_double_it), fn.arg(0)));
}

// function call_unknown() { return kit_no_such_function(1); }
ZK_SCRIPT(call_unknown) {
    fn.line(1);
    fn.ret(fn.call(fun::kit_no_such_function, 1));
}

// function set_owner(owner, fail) {
//     @@array_set_owner@@(owner);
//     if (fail > 0) kit_no_such_function();
// }
ZK_SCRIPT(set_owner) {
    fn.line(2);
    fn.call(fun::array_set_owner, fn.arg(0));
    fn.line(3);
    if (fn.arg(1) > 0) fn.call(fun::kit_no_such_function);
}

// function owner_after_calls(owner, inner) {
//     @@array_set_owner@@(owner);
//     set_owner(inner, 0);
//     try { set_owner(inner, 1); } catch (e) {}
//     return <the array owner now>;
// }
ZK_SCRIPT(owner_after_calls) {
    fn.line(2);
    fn.call(fun::array_set_owner, fn.arg(0));
    fn.line(3);
    fn.call(zkc_Script_set_owner, fn.arg(1), 0);
    fn.line(4);
    try {
        fn.call(zkc_Script_set_owner, fn.arg(1), 1);
    } catch (const QBZKCException&) {
    }
    fn.line(5);
    fn.ret(static_cast<double>(g_CurrentArrayOwner));
}

// function fail_deep(depth) {
//     if (depth > 0) return fail_deep(depth - 1);
//     return kit_no_such_function();
// }
ZK_SCRIPT(fail_deep) {
    fn.line(2);
    if (fn.arg(0) > 0) return fn.ret(fn.call(zkc_Script_fail_deep, fn.arg(0) - 1));
    fn.line(3);
    fn.ret(fn.call(fun::kit_no_such_function));
}

// function recurse(depth) { return depth == 0 ? 0 : recurse(depth - 1) + 1; }
// (without end for a negative depth)
ZK_SCRIPT(recurse) {
    fn.line(1);
    if (fn.arg(0) == 0) return fn.ret(0);
    fn.ret(fn.call(zkc_Script_recurse, fn.arg(0) - 1) + 1);
}

// function catch_deep() {
//     try { fail_deep(2); }
//     catch (e) { return debug_get_callstack(); }
// }
ZK_SCRIPT(catch_deep) {
    fn.line(2);
    try {
        fn.call(zkc_Script_fail_deep, 2);
    } catch (const QBZKCException&) {
        fn.line(3);
        fn.ret(fn.call(fun::debug_get_callstack));
    }
}

// function report_stack(depth, maximum) {
//     if (depth > 0) return report_stack(depth - 1, maximum);
//     return debug_get_callstack(maximum);
// }
ZK_SCRIPT(report_stack) {
    fn.line(2);
    if (fn.arg(0) > 0) return fn.ret(fn.call(zkc_Script_report_stack, fn.arg(0) - 1, fn.arg(1)));
    fn.line(3);
    fn.ret(fn.call(fun::debug_get_callstack, fn.arg(1)));
}

// function number_facts(a, b) {
//     return [a - b, a * b, a / b, a % b, -a, 10 - a, a < b, 100 <= a];
// }
ZK_SCRIPT(number_facts) {
    const zk::Value& a = fn.arg(0);
    const zk::Value& b = fn.arg(1);
    fn.line(2);
    zk::Value facts = zk::NewArray();
    zk::Store(facts, 0, a - b);
    zk::Store(facts, 1, a * b);
    zk::Store(facts, 2, a / b);
    zk::Store(facts, 3, a % b);
    zk::Store(facts, 4, -a);
    zk::Store(facts, 5, 10 - a);
    zk::Store(facts, 6, zk::Value::Bool(a < b));
    zk::Store(facts, 7, zk::Value::Bool(100 <= a));
    fn.ret(facts);
}

// function make_doubler() {
//     return function(x) { return x * 2; };
// }
ZK_ANONYMOUS(zkc_Script_make_doubler, 31) {
    fn.line(2);
    fn.ret(fn.arg(0) * 2);
}

ZK_SCRIPT(make_doubler) {
    fn.line(2);
    fn.ret(fn.method(zkc_Anon_31_zkc_Script_make_doubler));
}
