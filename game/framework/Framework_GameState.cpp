// The screen state stack: `GameState`, the base of every screen, with its
// eleven no-op hooks, and `GameStateManager`, the one stack of states the
// manager object drives.
//   ---- GameState
//   ---- GameStateManager
#include "framework/Framework.h"

ZK_VARIABLE(mBlocking)
ZK_VARIABLE(mName)
ZK_VARIABLE(mStates)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnPreUpdate)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnPostUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnDrawGUI)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(Update)
ZK_VARIABLE(Cleanup)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_empty)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_set)
ZK_FUNCTION(ds_list_delete)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)

// ---- GameState

// function GameState() constructor {
//     static OnRoomStart = function() {};  ... (eleven hooks, each empty)
//     mBlocking = true;
//     mName = "";
// }
ZK_METHOD(GameState, OnRoomStart) {}
ZK_METHOD(GameState, OnEnter) {}
ZK_METHOD(GameState, OnPreUpdate) {}
ZK_METHOD(GameState, OnUpdate) {}
ZK_METHOD(GameState, OnPostUpdate) {}
ZK_METHOD(GameState, OnExit) {}
ZK_METHOD(GameState, OnPause) {}
ZK_METHOD(GameState, OnResume) {}
ZK_METHOD(GameState, OnDrawGUI) {}
ZK_METHOD(GameState, OnDraw) {}
ZK_METHOD(GameState, OnResize) {}

ZK_CONSTRUCTOR(GameState) {
    fn.constructor({{var::OnRoomStart, zkc_Method_GameState_OnRoomStart},
                    {var::OnEnter, zkc_Method_GameState_OnEnter},
                    {var::OnPreUpdate, zkc_Method_GameState_OnPreUpdate},
                    {var::OnUpdate, zkc_Method_GameState_OnUpdate},
                    {var::OnPostUpdate, zkc_Method_GameState_OnPostUpdate},
                    {var::OnExit, zkc_Method_GameState_OnExit},
                    {var::OnPause, zkc_Method_GameState_OnPause},
                    {var::OnResume, zkc_Method_GameState_OnResume},
                    {var::OnDrawGUI, zkc_Method_GameState_OnDrawGUI},
                    {var::OnDraw, zkc_Method_GameState_OnDraw},
                    {var::OnResize, zkc_Method_GameState_OnResize}});
    fn.line(13);
    fn.self[var::mBlocking] = zk::Value::Bool(true);
    fn.line(14);
    fn.self[var::mName] = ZK_STR("");
}

// ---- GameStateManager

namespace {
zk::Value StateAt(zk::Call& fn, const zk::Value& index) {
    return fn.call(fun::ds_list_find_value, fn.self[var::mStates], index);
}
zk::Value Size(zk::Call& fn) { return fn.call(fun::ds_list_size, fn.self[var::mStates]); }
}  // namespace

// OnRoomStart = function() {
//     if (ds_list_empty(mStates)) return;
//     var n = ds_list_size(mStates);
//     for (var i = 0; i < n; i++) mStates[| i].OnRoomStart();
// };
ZK_METHOD(GameStateManager, OnRoomStart) {
    fn.line(2);
    if (fn.call(fun::ds_list_empty, fn.self[var::mStates])) return;
    fn.line(3);
    zk::Value n = Size(fn);
    fn.line(4);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(StateAt(fn, i), var::OnRoomStart);
}

// ChangeState = function(state) {
//     if (ds_list_empty(mStates)) ds_list_add(mStates, state);
//     else {
//         var i = ds_list_size(mStates) - 1;
//         mStates[| i].OnExit();
//         ds_list_set(mStates, i, undefined);
//     }
//     var i = ds_list_size(mStates) - 1;
//     ds_list_set(mStates, i, state);
//     state.OnEnter();
// };
ZK_METHOD(GameStateManager, ChangeState) {
    fn.line(2);
    if (fn.call(fun::ds_list_empty, fn.self[var::mStates])) {
        fn.call(fun::ds_list_add, fn.self[var::mStates], fn.arg(0));
    } else {
        fn.line(4);
        zk::Value i = Size(fn) - 1;
        fn.line(5);
        fn.callOn(StateAt(fn, i), var::OnExit);
        fn.line(6);
        fn.call(fun::ds_list_set, fn.self[var::mStates], i, zk::Value::Undefined());
    }
    fn.line(8);
    zk::Value i = Size(fn) - 1;
    fn.line(9);
    fn.call(fun::ds_list_set, fn.self[var::mStates], i, fn.arg(0));
    fn.line(10);
    fn.callOn(fn.arg(0), var::OnEnter);
}

// PushState = function(state) {
//     if (!ds_list_empty(mStates)) mStates[| ds_list_size(mStates) - 1].OnPause();
//     ds_list_add(mStates, state);
//     state.OnEnter();
// };
ZK_METHOD(GameStateManager, PushState) {
    fn.line(2);
    if (!fn.call(fun::ds_list_empty, fn.self[var::mStates])) fn.callOn(StateAt(fn, Size(fn) - 1), var::OnPause);
    fn.line(3);
    fn.call(fun::ds_list_add, fn.self[var::mStates], fn.arg(0));
    fn.line(4);
    fn.callOn(fn.arg(0), var::OnEnter);
}

// PopState = function() {
//     if (!ds_list_empty(mStates)) {
//         var i = ds_list_size(mStates) - 1;
//         mStates[| i].OnExit();
//         ds_list_set(mStates, i, undefined);
//         ds_list_delete(mStates, i);
//     }
//     if (!ds_list_empty(mStates)) mStates[| ds_list_size(mStates) - 1].OnResume();
// };
ZK_METHOD(GameStateManager, PopState) {
    fn.line(2);
    if (!fn.call(fun::ds_list_empty, fn.self[var::mStates])) {
        fn.line(3);
        zk::Value i = Size(fn) - 1;
        fn.line(4);
        fn.callOn(StateAt(fn, i), var::OnExit);
        fn.line(5);
        fn.call(fun::ds_list_set, fn.self[var::mStates], i, zk::Value::Undefined());
        fn.line(6);
        fn.call(fun::ds_list_delete, fn.self[var::mStates], i);
    }
    fn.line(8);
    if (!fn.call(fun::ds_list_empty, fn.self[var::mStates])) fn.callOn(StateAt(fn, Size(fn) - 1), var::OnResume);
}

// Update = function(dt) {
//     var i = ds_list_size(mStates) - 1;
//     while (i >= 0 && i < ds_list_size(mStates)) {
//         var blocking = mStates[| i].mBlocking;
//         mStates[| i].OnUpdate(dt);
//         if (blocking) break;
//         i--;
//     }
// };
// A state that removes states below itself, or several at once, leaves the
// index past the list's end: the walk stops there.
// The update ends the carry of the clicks made in it (input::EndStateUpdate).
ZK_METHOD(GameStateManager, Update) {
    fn.line(2);
    zk::Value i = Size(fn) - 1;
    fn.line(3);
    while (i >= 0 && i < Size(fn)) {
        fn.line(4);
        zk::Value blocking = zk::On(StateAt(fn, i))[var::mBlocking];
        fn.line(5);
        fn.callOn(StateAt(fn, i), var::OnUpdate, fn.arg(0));
        fn.line(6);
        if (blocking) break;
        fn.line(7);
        --i;
    }
    input::EndStateUpdate();
}

// Cleanup = function() { ds_list_destroy(mStates); };
ZK_METHOD(GameStateManager, Cleanup) {
    fn.line(1);
    fn.call(fun::ds_list_destroy, fn.self[var::mStates]);
}

// function GameStateManager() constructor {
//     static ... (the six methods above)
//     mStates = ds_list_create();
// }
ZK_CONSTRUCTOR(GameStateManager) {
    fn.constructor({{var::OnRoomStart, zkc_Method_GameStateManager_OnRoomStart},
                    {var::ChangeState, zkc_Method_GameStateManager_ChangeState},
                    {var::PushState, zkc_Method_GameStateManager_PushState},
                    {var::PopState, zkc_Method_GameStateManager_PopState},
                    {var::Update, zkc_Method_GameStateManager_Update},
                    {var::Cleanup, zkc_Method_GameStateManager_Cleanup}});
    fn.line(2);
    fn.self[var::mStates] = fn.call(fun::ds_list_create);
}
