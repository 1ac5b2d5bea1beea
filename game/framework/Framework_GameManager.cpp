// The manager object `o_GameManager`: it owns the message bus, enters the
// first screen state, and through its events runs every frame of the game
// (input, frame time and pool reset; the state stack, the bus and input
// post-processing; room starts, the controller display check, gamepad
// events, and the states' drawing).
//   ---- Create and the first state
//   ---- The receiver
//   ---- Frame events
//   ---- The controller display check
//   ---- Drawing and the end
#include "content/Game_Assets.h"
#include "framework/Framework.h"

#include <cstdio>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(dtUpdater)
ZK_VARIABLE(saveData)
ZK_VARIABLE(tickets)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(dt)
ZK_VARIABLE(dtModifier)
ZK_VARIABLE(CollisionEventPool)
ZK_VARIABLE(Vec2EventPool)
ZK_VARIABLE(mMessageBus)
ZK_VARIABLE(mListeners)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mBlocking)
ZK_VARIABLE(mName)
ZK_VARIABLE(mAspect)
ZK_VARIABLE(display)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnDrawGUI)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(Subscribe)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Reset)
ZK_VARIABLE(DetectGamepads)
ZK_VARIABLE(Destroy)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(alarm)
ZK_BUILTIN_VARIABLE(async_load)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(string)
ZK_FUNCTION(show_debug_message)

ZK_DECLARE_SCRIPT(is_targeting_arcade);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(set_up_input);
ZK_DECLARE_SCRIPT(set_up_input_desktop);
ZK_DECLARE_SCRIPT(should_switch_to_mfi_controller_mode);
ZK_DECLARE_SCRIPT(should_undo_mfi_controller_mode);
ZK_DECLARE_SCRIPT(get_mfi_controller_screen_display_mode);
ZK_DECLARE_SCRIPT(set_tate_mode);
ZK_DECLARE_SCRIPT(SplashVideoState);
ZK_DECLARE_SCRIPT(PreSplashState);
ZK_DECLARE_SCRIPT(SplashState);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_SCRIPT(BlackScreenState);
ZK_DECLARE_SCRIPT(StartStateHandover);

namespace {
int64_t s_frame = 0;  // Begin Steps run: the engine frame a bus log line names
bool s_busLog = false;  // ZENTRIK_BUS_LOG as the manager found it at its creation

}  // namespace

int64_t framework::StepNumber() { return s_frame; }

namespace {
zk::Value States(zk::Call&) { return zk::On(zk::global[var::gameStateManager].Get())[var::mStates]; }
zk::Value Manager() { return zk::global[var::gameStateManager]; }
zk::Value Resizers() { return obj::o_ScreenResizer.AsValue(); }
}  // namespace

// ---- Create and the first state

// The first screen state: the splash video on the arcade target, the
// desktop's pre-splash, else the splash; under ZENTRIK_START_STATE the state
// that hands over to the named one.
static zk::Value FirstState(zk::Call& fn) {
    if (framework::StartStateSetting()[0] != '\0') return zk::New(fn, zkc_Script_StartStateHandover_code);
    if (fn.call(zkc_Script_is_targeting_arcade)) return zk::New(fn, zkc_Script_SplashVideoState_code);
    if (fn.call(zkc_Script_is_targeting_desktop)) return zk::New(fn, zkc_Script_PreSplashState_code);
    return zk::New(fn, zkc_Script_SplashState_code);
}

ZK_DECLARE_METHOD(o_GameManager, OnEvent);

// var manager = gameStateManager;
// if (is_targeting_desktop()) set_up_input_desktop(); else set_up_input();
// mMessageBus = new MessageBus();
// mListeners = ds_list_create();
// if (is_targeting_arcade()) manager.ChangeState(new SplashVideoState());
// else if (is_targeting_desktop()) manager.ChangeState(new PreSplashState());
// else manager.ChangeState(new SplashState());
// OnEvent = function(message) { ... };
// for (var i = 0; i < 91; i++) mMessageBus.Subscribe(id, i);
ZK_EVENT(o_GameManager, Create) {
    s_busLog = framework::BusLogOn();
    fn.line(1);
    zk::Value manager = Manager();
    fn.line(2);
    if (fn.call(zkc_Script_is_targeting_desktop)) fn.call(zkc_Script_set_up_input_desktop);
    else fn.call(zkc_Script_set_up_input);
    fn.line(3);
    fn.self[var::mMessageBus] = zk::New(fn, zkc_Script_MessageBus_code);
    fn.line(4);
    fn.self[var::mListeners] = fn.call(fun::ds_list_create);
    fn.line(5);
    fn.callOn(manager, var::ChangeState, FirstState(fn));
    fn.line(8);
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_GameManager_OnEvent);
    fn.line(9);
    zk::Value bus = fn.self[var::mMessageBus];
    for (zk::Value i = 0; i < static_cast<double>(kGameEventCount); ++i)
        fn.callOn(bus, var::Subscribe, fn.builtin(var::id), i);
}

// ---- The receiver

// OnEvent = function(message) {
//     var n = ds_list_size(mListeners);
//     for (var i = 0; i < n; i++) mListeners[| i].OnEvent(message);
//     var states = gameStateManager.mStates;
//     var k = ds_list_size(states);
//     if (k > 0) for (var i = k - 1; i >= 0; i--) {
//         var blocking = states[| i].mBlocking;
//         states[| i].OnEvent(message);
//         if (blocking) break;
//     }
// };
// A state without a receiver of its own (the outline tool's) is passed over.
ZK_METHOD(o_GameManager, OnEvent) {
    if (s_busLog) {
        const zk::Value& message = fn.arg(0);
        zk::Value line = ZK_STR("bus: frame ") + fn.call(fun::string, static_cast<double>(s_frame)) + ZK_STR(" event ") +
                         fn.call(fun::string, zk::On(message)[var::evt]) + ZK_STR(" ") +
                         fn.call(fun::string, zk::On(message)[var::parameters]);
        fn.call(fun::show_debug_message, line);
    }
    fn.line(2);
    zk::Value n = fn.call(fun::ds_list_size, fn.self[var::mListeners]);
    fn.line(3);
    for (zk::Value i = 0; i < n; ++i)
        fn.callOn(fn.call(fun::ds_list_find_value, fn.self[var::mListeners], i), var::OnEvent, fn.arg(0));
    fn.line(4);
    zk::Value states = States(fn);
    fn.line(5);
    zk::Value k = fn.call(fun::ds_list_size, states);
    fn.line(6);
    if (k > 0) {
        for (zk::Value i = k - 1; i >= 0; --i) {
            fn.line(7);
            zk::Value state = fn.call(fun::ds_list_find_value, states, i);
            zk::Value blocking = zk::On(state)[var::mBlocking];
            fn.line(8);
            if (!Unset(zk::On(state)[var::OnEvent])) fn.callOn(state, var::OnEvent, fn.arg(0));
            fn.line(9);
            if (blocking) break;
        }
    }
}

// ---- Frame events

// inputManager.Update();
// dtUpdater.Update();
// if (instance_exists(o_HitPause)) dt = 0;
// CollisionEventPool.Reset();
// Vec2EventPool.Reset();
ZK_EVENT(o_GameManager, BeginStep) {
    ++s_frame;
    fn.line(1);
    fn.callOn(zk::global[var::inputManager].Get(), var::Update);
    fn.line(2);
    fn.callOn(zk::global[var::dtUpdater].Get(), var::Update);
    fn.line(3);
    if (fn.call(fun::instance_exists, obj::o_HitPause)) zk::global[var::dt] = 0;
    fn.line(4);
    fn.callOn(zk::global[var::CollisionEventPool].Get(), var::Reset);
    fn.line(5);
    fn.callOn(zk::global[var::Vec2EventPool].Get(), var::Reset);
}

// gameStateManager.Update(dt);
// mMessageBus.Update();
// inputManager.PostUpdate();
ZK_EVENT(o_GameManager, Step) {
    fn.line(1);
    fn.callOn(Manager(), var::Update, zk::global[var::dt].Get());
    fn.line(2);
    fn.callOn(fn.self[var::mMessageBus].Get(), var::Update);
    fn.line(3);
    fn.callOn(zk::global[var::inputManager].Get(), var::PostUpdate);
    if (const int32_t writes = framework::SaveLoopSetting(); writes > 0) {
        const zk::Value save = zk::global[var::saveData];
        for (int32_t i = 0; i < writes; ++i) {
            zk::On(save)[var::tickets] = zk::On(save)[var::tickets].Get() + zk::Value(1.0);
            fn.callOn(save, var::SaveToFile, zk::Value::Bool(false));
            fn.call(fun::show_debug_message, ZK_STR("saved ") + fn.call(fun::string, zk::On(save)[var::tickets].Get()));
        }
    }
}

// with (o_ScreenResizer) { mAspect = 0; OnResize(); }
// dtModifier = 1;
// gameStateManager.OnRoomStart();
// if (!is_targeting_desktop()) alarm[0] = 1;
ZK_EVENT(o_GameManager, RoomStart) {
    fn.line(1);
    for (zk::Self resizer : zk::With(fn, Resizers())) {
        resizer[var::mAspect] = 0;
        fn.callOn(resizer.AsValue(), var::OnResize);
    }
    fn.line(2);
    zk::global[var::dtModifier] = 1;
    fn.line(3);
    fn.callOn(Manager(), var::OnRoomStart);
    fn.line(4);
    if (!fn.call(zkc_Script_is_targeting_desktop)) fn.self[var::alarm][0] = 1;
}

// ---- The controller display check

namespace {
// Every state popped (as many as the stack holds now), the menu anew, a
// black screen over it.
void RestartMenu(zk::Call& fn) {
    zk::Value m = fn.call(fun::ds_list_size, States(fn));
    for (zk::Value i = 0; i < m; ++i) fn.callOn(Manager(), var::PopState);
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_MenuState_code));
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_BlackScreenState_code));
    zk::On(Resizers())[var::mAspect] = 0;
}
void CoverPlay(zk::Call& fn) {
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_BlackScreenState_code));
    zk::On(Resizers())[var::mAspect] = 0;
}
}  // namespace

// if (is_targeting_desktop()) exit;
// alarm[0] = 60;
// var states = gameStateManager.mStates, n = ds_list_size(states);
// if (n <= 0) exit;
// var bottom = states[| 0], top = states[| n - 1];
// if (bottom.mName == "MenuState" && top.mName != "TransitInState" && top.mName != "TransitOutState") {
//     if (should_switch_to_mfi_controller_mode()) {
//         set_tate_mode(get_mfi_controller_screen_display_mode());
//         trigger_event(GameEvent.OPTION_SELECTED, noone);
//         (pop every state; the menu anew; a black screen over it; o_ScreenResizer.mAspect = 0)
//     } else if (should_undo_mfi_controller_mode()) {
//         set_tate_mode(saveData.display);
//         trigger_event(GameEvent.BACK_SELECTED, noone);
//         (the same)
//     }
// } else if (bottom.mName == "GamePlayState") {
//     (the same two tests, both posting OPTION_SELECTED; a black screen pushed over play)
// }
ZK_EVENT(o_GameManager, Alarm(0)) {
    fn.line(1);
    if (fn.call(zkc_Script_is_targeting_desktop)) return;
    fn.line(2);
    fn.self[var::alarm][0] = 60;
    fn.line(3);
    zk::Value states = States(fn);
    zk::Value n = fn.call(fun::ds_list_size, states);
    fn.line(4);
    if (!(n > 0)) return;
    fn.line(5);
    zk::Value bottomName = zk::On(fn.call(fun::ds_list_find_value, states, 0.0))[var::mName];
    zk::Value topName = zk::On(fn.call(fun::ds_list_find_value, states, n - 1))[var::mName];
    fn.line(6);
    if (bottomName == ZK_STR("MenuState") && topName != ZK_STR("TransitInState") && topName != ZK_STR("TransitOutState")) {
        fn.line(7);
        if (fn.call(zkc_Script_should_switch_to_mfi_controller_mode)) {
            fn.line(8);
            fn.call(zkc_Script_set_tate_mode, fn.call(zkc_Script_get_mfi_controller_screen_display_mode));
            fn.line(9);
            Post(fn, GameEvent::OPTION_SELECTED);
            fn.line(10);
            RestartMenu(fn);
        } else if (fn.call(zkc_Script_should_undo_mfi_controller_mode)) {
            fn.line(12);
            fn.call(zkc_Script_set_tate_mode, zk::On(zk::global[var::saveData].Get())[var::display].Get());
            fn.line(13);
            Post(fn, GameEvent::BACK_SELECTED);
            fn.line(14);
            RestartMenu(fn);
        }
    } else if (bottomName == ZK_STR("GamePlayState")) {
        fn.line(17);
        if (fn.call(zkc_Script_should_switch_to_mfi_controller_mode)) {
            fn.call(zkc_Script_set_tate_mode, fn.call(zkc_Script_get_mfi_controller_screen_display_mode));
            Post(fn, GameEvent::OPTION_SELECTED);
            CoverPlay(fn);
        } else if (fn.call(zkc_Script_should_undo_mfi_controller_mode)) {
            fn.call(zkc_Script_set_tate_mode, zk::On(zk::global[var::saveData].Get())[var::display].Get());
            Post(fn, GameEvent::OPTION_SELECTED);
            CoverPlay(fn);
        }
    }
}

// System event: inputManager.DetectGamepads(async_load);
ZK_EVENT(o_GameManager, AsyncSystem) {
    fn.line(1);
    fn.callOn(zk::global[var::inputManager].Get(), var::DetectGamepads, fn.builtin(var::async_load).Get());
}

// ---- Drawing and the end

// var states = gameStateManager.mStates, n = ds_list_size(states);
// for (var i = 0; i < n; i++) states[| i].OnDraw();
// with (o_DesktopButtonPromptHandler) Draw();
ZK_EVENT(o_GameManager, Draw) {
    fn.line(1);
    zk::Value states = States(fn);
    zk::Value n = fn.call(fun::ds_list_size, states);
    fn.line(2);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, states, i), var::OnDraw);
    fn.line(3);
    for (zk::Self handler : zk::With(fn, obj::o_DesktopButtonPromptHandler.AsValue()))
        fn.callOn(handler.AsValue(), var::Draw);
}

// var states = gameStateManager.mStates, n = ds_list_size(states);
// for (var i = 0; i < n; i++) states[| i].OnDrawGUI();
ZK_EVENT(o_GameManager, DrawGui) {
    fn.line(1);
    zk::Value states = States(fn);
    zk::Value n = fn.call(fun::ds_list_size, states);
    fn.line(2);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, states, i), var::OnDrawGUI);
}

// inputManager.Destroy();
// ds_list_destroy(mListeners);
ZK_EVENT(o_GameManager, Destroy) {
    fn.line(1);
    fn.callOn(zk::global[var::inputManager].Get(), var::Destroy);
    fn.line(2);
    fn.call(fun::ds_list_destroy, fn.self[var::mListeners]);
}
