// `FSM`: the state machine of the game's entities. A state is a name with
// enter, update and exit functions; an edge is a function that decides, once
// per update, whether to leave for a given state. A change is made in two
// halves: the exit at once, the enter at the next `Update`.
#include "framework/Framework.h"

ZK_VARIABLE(mState)
ZK_VARIABLE(mNextState)
ZK_VARIABLE(mInnerState)
ZK_VARIABLE(mEnterFunc)
ZK_VARIABLE(mUpdateFunc)
ZK_VARIABLE(mExitFunc)
ZK_VARIABLE(mEdgeFunc)
ZK_VARIABLE(mInstance)
ZK_VARIABLE(AddState)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(AddEdge)
ZK_VARIABLE(Update)
ZK_VARIABLE(Destroy)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(is_undefined)

namespace {
zk::Value Find(zk::Call& fn, const zk::VariableName& map, const zk::Value& key) {
    return fn.call(fun::ds_map_find_value, fn.self[map], key);
}
// One phase: the function of the current state in the map, called without arguments.
void RunPhase(zk::Call& fn, const zk::VariableName& map) { fn.callValue(Find(fn, map, fn.self[var::mState])); }
}  // namespace

// AddState = function(name, enter, update, exit) {
//     if (ds_map_size(mEnterFunc) == 0) { mState = name; mInnerState = int64(0); }
//     ds_map_set(mEnterFunc, name, enter);
//     ds_map_set(mUpdateFunc, name, update);
//     ds_map_set(mExitFunc, name, exit);
// };
ZK_METHOD(FSM, AddState) {
    fn.line(2);
    if (fn.call(fun::ds_map_size, fn.self[var::mEnterFunc]) == 0) {
        fn.self[var::mState] = fn.arg(0);
        fn.self[var::mInnerState] = zk::Int64(0);
    }
    fn.line(3);
    fn.call(fun::ds_map_set, fn.self[var::mEnterFunc], fn.arg(0), fn.arg(1));
    fn.line(4);
    fn.call(fun::ds_map_set, fn.self[var::mUpdateFunc], fn.arg(0), fn.arg(2));
    fn.line(5);
    fn.call(fun::ds_map_set, fn.self[var::mExitFunc], fn.arg(0), fn.arg(3));
}

// ChangeState = function(name) { mNextState = name; mInnerState = int64(2); };
ZK_METHOD(FSM, ChangeState) {
    fn.line(1);
    fn.self[var::mNextState] = fn.arg(0);
    fn.self[var::mInnerState] = zk::Int64(2);
}

// AddEdge = function(from, to, condition) {
//     if (is_undefined(ds_map_find_value(mEdgeFunc, from))) ds_map_set(mEdgeFunc, from, ds_map_create());
//     ds_map_set(ds_map_find_value(mEdgeFunc, from), to, condition);
// };
ZK_METHOD(FSM, AddEdge) {
    fn.line(2);
    if (fn.call(fun::is_undefined, Find(fn, var::mEdgeFunc, fn.arg(0))))
        fn.call(fun::ds_map_set, fn.self[var::mEdgeFunc], fn.arg(0), fn.call(fun::ds_map_create));
    fn.line(3);
    fn.call(fun::ds_map_set, Find(fn, var::mEdgeFunc, fn.arg(0)), fn.arg(1), fn.arg(2));
}

// Update = function() {
//     if (mInnerState == 0) { mInnerState = int64(1); mEnterFunc[? mState](); }
//     if (mInnerState == 1) {
//         mUpdateFunc[? mState]();
//         var edges = mEdgeFunc[? mState];
//         if (is_undefined(edges)) return;
//         var n = ds_map_size(edges), key = ds_map_find_first(edges);
//         for (var i = 0; i < n; i++) {
//             if (edges[? key]()) { ChangeState(key); break; }
//             key = ds_map_find_next(edges, key);
//         }
//     }
//     if (mInnerState == 2) { mExitFunc[? mState](); mInnerState = int64(0); mState = mNextState; }
// };
ZK_METHOD(FSM, Update) {
    fn.line(2);
    if (fn.self[var::mInnerState].Get() == 0) {
        fn.self[var::mInnerState] = zk::Int64(1);
        RunPhase(fn, var::mEnterFunc);
    }
    fn.line(3);
    if (fn.self[var::mInnerState].Get() == 1) {
        fn.line(4);
        RunPhase(fn, var::mUpdateFunc);
        fn.line(5);
        zk::Value edges = Find(fn, var::mEdgeFunc, fn.self[var::mState]);
        fn.line(6);
        if (fn.call(fun::is_undefined, edges)) return;
        fn.line(7);
        zk::Value n = fn.call(fun::ds_map_size, edges);
        zk::Value key = fn.call(fun::ds_map_find_first, edges);
        fn.line(8);
        for (zk::Value i = 0; i < n; ++i) {
            fn.line(9);
            if (fn.callValue(fn.call(fun::ds_map_find_value, edges, key))) {
                fn.callOn(fn.self.AsValue(), var::ChangeState, key);
                break;
            }
            fn.line(10);
            key = fn.call(fun::ds_map_find_next, edges, key);
        }
    }
    fn.line(13);
    if (fn.self[var::mInnerState].Get() == 2) {
        RunPhase(fn, var::mExitFunc);
        fn.self[var::mInnerState] = zk::Int64(0);
        fn.self[var::mState] = fn.self[var::mNextState];
    }
}

// Destroy = function() {
//     ds_map_destroy(mEnterFunc); ds_map_destroy(mUpdateFunc); ds_map_destroy(mExitFunc);
//     var n = ds_map_size(mEdgeFunc), key = ds_map_find_first(mEdgeFunc);
//     for (var i = 0; i < n; i++) { ds_map_destroy(mEdgeFunc[? key]); key = ds_map_find_next(mEdgeFunc, key); }
//     ds_map_destroy(mEdgeFunc);
// };
ZK_METHOD(FSM, Destroy) {
    fn.line(2);
    fn.call(fun::ds_map_destroy, fn.self[var::mEnterFunc]);
    fn.call(fun::ds_map_destroy, fn.self[var::mUpdateFunc]);
    fn.call(fun::ds_map_destroy, fn.self[var::mExitFunc]);
    fn.line(3);
    zk::Value n = fn.call(fun::ds_map_size, fn.self[var::mEdgeFunc]);
    zk::Value key = fn.call(fun::ds_map_find_first, fn.self[var::mEdgeFunc]);
    fn.line(4);
    for (zk::Value i = 0; i < n; ++i) {
        fn.call(fun::ds_map_destroy, Find(fn, var::mEdgeFunc, key));
        key = fn.call(fun::ds_map_find_next, fn.self[var::mEdgeFunc], key);
    }
    fn.line(5);
    fn.call(fun::ds_map_destroy, fn.self[var::mEdgeFunc]);
}

// function FSM(instance) constructor {
//     static ... (the five methods above)
//     mState = undefined; mNextState = undefined; mInnerState = int64(0);
//     mEnterFunc = ds_map_create(); mUpdateFunc = ds_map_create(); mExitFunc = ds_map_create();
//     mEdgeFunc = ds_map_create();
//     mInstance = instance;
// }
ZK_CONSTRUCTOR(FSM) {
    fn.constructor({{var::AddState, zkc_Method_FSM_AddState},
                    {var::ChangeState, zkc_Method_FSM_ChangeState},
                    {var::AddEdge, zkc_Method_FSM_AddEdge},
                    {var::Update, zkc_Method_FSM_Update},
                    {var::Destroy, zkc_Method_FSM_Destroy}});
    fn.line(2);
    fn.self[var::mState] = zk::Value::Undefined();
    fn.self[var::mNextState] = zk::Value::Undefined();
    fn.self[var::mInnerState] = zk::Int64(0);
    fn.line(3);
    fn.self[var::mEnterFunc] = fn.call(fun::ds_map_create);
    fn.self[var::mUpdateFunc] = fn.call(fun::ds_map_create);
    fn.self[var::mExitFunc] = fn.call(fun::ds_map_create);
    fn.line(4);
    fn.self[var::mEdgeFunc] = fn.call(fun::ds_map_create);
    fn.line(5);
    fn.self[var::mInstance] = fn.arg(0);
}
