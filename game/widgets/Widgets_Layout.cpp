// The screen layout, as far as start-up needs it: `o_ScreenResizer` with its
// layout flags and resize receivers (its `OnResize` tells the receivers,
// then every stacked state, when the aspect changes), `set_tate_mode`, and
// an empty `UILayoutConfigManager`.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mAspect)
ZK_VARIABLE(mTateMode)
ZK_VARIABLE(mIsLongScreen)
ZK_VARIABLE(mResizeCallbacks)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(dt)
ZK_VARIABLE(Update)
ZK_FUNCTION(is_undefined)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(display_get_width)
ZK_FUNCTION(display_get_height)

ZK_METHOD(o_ScreenResizer, OnResize) {
    zk::Value aspect = fn.call(fun::display_get_width) / fn.call(fun::display_get_height);
    if (aspect == fn.self[var::mAspect].Get()) return;
    fn.self[var::mAspect] = aspect;
    zk::Value callbacks = fn.self[var::mResizeCallbacks];
    zk::Value n = fn.call(fun::ds_list_size, callbacks);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, callbacks, i), var::OnResize);
    zk::Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    zk::Value k = fn.call(fun::ds_list_size, states);
    for (zk::Value i = 0; i < k; ++i) fn.callOn(fn.call(fun::ds_list_find_value, states, i), var::OnResize);
}

ZK_EVENT(o_ScreenResizer, Create) {  // stands in until "Screen layout"
    fn.self[var::mAspect] = 0;
    fn.self[var::mTateMode] = zk::Value::Bool(false);
    fn.self[var::mIsLongScreen] = zk::Value::Bool(false);
    fn.self[var::mResizeCallbacks] = fn.call(fun::ds_list_create);
    fn.self[var::OnResize] = fn.method(zkc_Method_o_ScreenResizer_OnResize);
}

// function set_tate_mode(tate) { o_ScreenResizer.mTateMode = tate; }
ZK_SCRIPT(set_tate_mode) {  // stands in until "Screen layout"
    zk::On(obj::o_ScreenResizer.AsValue())[var::mTateMode] = fn.arg(0);
}

ZK_METHOD(UILayoutConfigManager, OnResize) {}
ZK_CONSTRUCTOR(UILayoutConfigManager) {  // stands in until "Screen layout"
    fn.constructor({{var::OnResize, zkc_Method_UILayoutConfigManager_OnResize}});
}

// function update_basic_buttons(left, right, jump, zone) {
//     if (left == undefined) return;
//     left.Update(dt); right.Update(dt); zone.y = left.y; zone.Update(); jump.Update(dt);
// }
ZK_SCRIPT(update_basic_buttons) {  // stands in until "Screen layout"
    if (fn.call(fun::is_undefined, fn.arg(0))) return;
    fn.callOn(fn.arg(0), var::Update, zk::global[var::dt]);
    fn.callOn(fn.arg(1), var::Update, zk::global[var::dt]);
    zk::On(fn.arg(3))[var::y] = zk::On(fn.arg(0))[var::y].Get();
    fn.callOn(fn.arg(3), var::Update);
    fn.callOn(fn.arg(2), var::Update, zk::global[var::dt]);
}
