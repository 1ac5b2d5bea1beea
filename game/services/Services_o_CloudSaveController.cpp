// `o_CloudSaveController`, the persistent owner of the cloud-save back end
// (Game Center saved games). After a successful sign-in it fetches the cloud
// copy (when cloud saving is on) and merges it into the local record; every
// later synced save goes to the back end. It draws a small turning ring top
// left while a fetch runs, and after a cloud error an icon on the main menu
// whose corner, tapped on any screen, opens the error panel.
//   ---- Methods
//   ---- Bus listener
//   ---- Events
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "services/Services.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

// Turns messages from the event bus into calls on one back-end object, and the back end's answers
// into changes of the local record or of the few flags that Step and DrawEnd read. Create builds
// the back end and subscribes last; from then on OnEvent is the hub. A fetch is asked for there
// and its outcome comes back later as another bus event, so nothing waits for it. Sign-in and the
// record's cloudSave switch together gate syncing, saving and merging, while failures are taken in
// regardless. The error panel runs on its own path: Step starts it, tweens move mErrorT, and the
// closing tween's callback pops its state.
ZK_VARIABLE(saveData)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(cloudSave)
ZK_VARIABLE(mCloudSaveHandler)
ZK_VARIABLE(mAutheticated)
ZK_VARIABLE(mAnimElapsed)
ZK_VARIABLE(mShowLoading)
ZK_VARIABLE(mShowLoadingDuration)
ZK_VARIABLE(mShowingError)
ZK_VARIABLE(mClosingError)
ZK_VARIABLE(mErrorT)
ZK_VARIABLE(mHasError)
ZK_VARIABLE(mErrorMsg)
ZK_VARIABLE(mCloudSaveLoaded)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mName)
ZK_VARIABLE(ShowLoadingIndicator)
ZK_VARIABLE(ShowErrorMessage)
ZK_VARIABLE(HideErrorMessage)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(success)
ZK_VARIABLE(msg)
ZK_VARIABLE(FetchSaveData)
ZK_VARIABLE(SaveGame)
ZK_VARIABLE(GetSaveGame)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(async_load)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(point_in_rectangle)
ZK_FUNCTION(device_mouse_check_button_pressed)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(draw_sprite_ext)

ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(device_mouse_x_ext);
ZK_DECLARE_SCRIPT(device_mouse_y_ext);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(get_mfi_controller_screen_display_mode);

using zk::Value;

namespace {
// Looks the global up at each call, so callers work on whatever record is current at that moment.
Value Save() { return zk::global[var::saveData]; }
Value Handler(zk::Call& fn) { return fn.self[var::mCloudSaveHandler]; }
void Log(zk::Call& fn, const char* text) { fn.call(fun::show_debug_message, Value::String(text)); }
Value Manager() { return zk::global[var::gameStateManager]; }
// The error corner: the top-left 30 by 30 of the room, edges included.
constexpr double kCorner = 30;
constexpr int32_t kDevices = 10;
// The ring: eight dots on a circle of 6, half a turn a second, clockwise.
constexpr int32_t kDots = 8;
// Angles grow counter-clockwise on screen, so the negative rate is what makes the ring turn
// clockwise.
constexpr double kRadius = 6, kDegreesPerSecond = -180;
}  // namespace

// ---- Methods

// ShowLoadingIndicator = function() { mShowLoadingDuration = 1.0; mShowLoading = true; };
ZK_METHOD(o_CloudSaveController, ShowLoadingIndicator) {
    // The ring is drawn while either the flag or the remaining time holds, so it shows for at
    // least about a second. If the data arrives after 0.2 seconds, the flag drops but the ring
    // stays for the other 0.8.
    fn.self[var::mShowLoadingDuration] = 1.0;
    fn.self[var::mShowLoading] = Value::Bool(true);
}

// ShowErrorMessage = function() {
//     mShowingError = true;
//     DoTween(self, EaseOutCubic, 0, 0.35, "mErrorT", 0, 1);
//     gameStateManager.PushState(new CloudErrorState());
// };
ZK_METHOD(o_CloudSaveController, ShowErrorMessage) {
    // Set before the state is pushed, so from the next step a press anywhere is read as a close
    // and cannot push a second panel.
    fn.self[var::mShowingError] = Value::Bool(true);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutCubic_code), 0.0, 0.35,
            ZK_STR("mErrorT"), 0.0, 1.0);
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_CloudErrorState_code));
}

// The closing tween has ended: the panel's state leaves the stack.
ZK_METHOD(o_CloudSaveController, OnErrorHidden) {
    // Both flags drop together with the pop, so the corner can open the panel again and the next
    // close is accepted.
    fn.self[var::mShowingError] = Value::Bool(false);
    fn.self[var::mClosingError] = Value::Bool(false);
    fn.callOn(Manager(), var::PopState);
}
// HideErrorMessage = function() {
//     DoTween(self, EaseOutCubic, 0, 0.25, "mErrorT", mErrorT, 0, function() { mShowingError = false; gameStateManager.PopState(); });
// };
// Asked again while it closes, it does nothing (mClosingError): one close
// pops once.
ZK_METHOD(o_CloudSaveController, HideErrorMessage) {
    if (fn.self[var::mClosingError].Get()) return;
    fn.self[var::mClosingError] = Value::Bool(true);
    // Starts from the present mErrorT, so a panel closed while still sliding in, say at 0.6, goes
    // from 0.6 to 0 without a jump. mShowingError stays true for these 0.25 seconds, which keeps
    // the corner and the icon off until the state is popped.
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutCubic_code), 0.0, 0.25,
            ZK_STR("mErrorT"), fn.self[var::mErrorT].Get(), 0.0, fn.method(zkc_Method_o_CloudSaveController_OnErrorHidden));
}

// Half a second after a successful sign-in: the fetch, when cloud saving is on.
ZK_METHOD(o_CloudSaveController, OnSignInSettled) {
    // The switch is read when the delay ends, not when the sign-in arrived, so a change made in
    // between counts.
    if (!zk::On(Save())[var::cloudSave].Get()) return;
    fn.callOn(Handler(fn), var::FetchSaveData);
    fn.callOn(fn.self.AsValue(), var::ShowLoadingIndicator);
}

// ---- Bus listener

ZK_METHOD(o_CloudSaveController, OnEvent) {
    const Value handler = Handler(fn);
    // With no back end every event is dropped here, errors included.
    if (handler.Kind() == KIND_UNDEFINED) return;
    const Value& message = fn.arg(0);
    const Value evt = zk::On(message)[var::evt];
    const Value params = zk::On(message)[var::parameters];
    auto is = [&](GameEvent id) { return evt == static_cast<double>(id); };
    // Both halves are read anew for each event, so turning cloud saving off stops syncing and
    // saving from the next message on.
    const bool ready = static_cast<bool>(fn.self[var::mAutheticated].Get()) &&
                       static_cast<bool>(zk::On(Save())[var::cloudSave].Get());
    if (is(GameEvent::AUTHENTICATION_RESULT)) {
        if (zk::On(params)[var::success].Get()) {
            // The tween runs from x to the same x with no duration: it moves nothing and serves as
            // a half-second timer for its callback.
            const Value here = fn.builtin(var::x);
            fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseLinear_code), 0.5, 0.0,
                    ZK_STR("x"), here, here, fn.method(zkc_Method_o_CloudSaveController_OnSignInSettled));
            fn.self[var::mAutheticated] = Value::Bool(true);
            Log(fn, ">>>AUTHETICATION SUCCEEDED. Fetching data from cloud.");
        } else {
            Log(fn, ">>>ERROR: AUTHETICATION ERROR. Not ready to fetch data from cloud.");
        }
    } else if (is(GameEvent::CLOUD_SYNC_REQUESTED)) {
        if (!ready) return;
        Log(fn, ">>>GLOBAL_EVENTS.FETCH_CLOUD_SAVE_GAME");
        fn.callOn(handler, var::FetchSaveData);
        fn.callOn(fn.self.AsValue(), var::ShowLoadingIndicator);
    } else if (is(GameEvent::SAVE_WRITTEN)) {
        if (!ready) return;
        Log(fn, ">>>GLOBAL_EVENTS.SAVE_GAME");
        fn.callOn(handler, var::SaveGame, Save());
    } else if (is(GameEvent::CLOUD_DATA_LOADED)) {
        if (!ready) return;
        Log(fn, ">>>GLOBAL_EVENTS.LOAD_SAVE_GAME_FROM_CLOUD");
        const Value cloud = fn.callOn(handler, var::GetSaveGame);
        const Value record = Save();
        if (fn.call(fun::is_struct, cloud)) {
            // The cloud copy may have been written by an older version of the game, so it is
            // upgraded and sanitised first; the comparison and the merge below then work on two
            // records of the same form.
            fn.call(zkc_Script_HandleSaveDataVersionUpgrade, cloud);
            fn.call(zkc_Script_sanitise_savedata, cloud);
            if (fn.call(zkc_Script_should_overwritten_savedata, cloud, record)) {
                fn.call(zkc_Script_overwrite_savedata, cloud, record);
                // The merged record is sanitised once more before it reaches the file, since it
                // now holds values from both sides.
                fn.call(zkc_Script_sanitise_savedata, record);
                fn.callOn(record, var::SaveToFile, Value::Bool(false));
            }
        }
        fn.self[var::mShowLoading] = Value::Bool(false);
        fn.self[var::mCloudSaveLoaded] = Value::Bool(true);
    } else if (is(GameEvent::CLOUD_DATA_UNAVAILABLE)) {
        fn.self[var::mShowLoading] = Value::Bool(false);
    } else if (is(GameEvent::CLOUD_ERROR)) {
        fn.self[var::mShowLoading] = Value::Bool(false);
        fn.self[var::mHasError] = Value::Bool(true);
        fn.self[var::mErrorMsg] = zk::On(params)[var::msg].Get();
        // Cuts off the minimum display time as well, so on an error the ring vanishes at once
        // instead of running out its second.
        fn.self[var::mShowLoadingDuration] = 0.0;
    }
}

// ---- Events

ZK_EVENT(o_CloudSaveController, Create) {
    fn.self[var::mCloudSaveHandler] = Value::Undefined();
    fn.self[var::mAutheticated] = Value::Bool(false);
    fn.self[var::mAnimElapsed] = 0.0;
    fn.self[var::mShowLoading] = Value::Bool(false);
    fn.self[var::mShowLoadingDuration] = 0.0;
    fn.self[var::mShowingError] = Value::Bool(false);
    fn.self[var::mClosingError] = Value::Bool(false);
    fn.self[var::mErrorT] = 0.0;
    fn.self[var::mHasError] = Value::Bool(false);
    fn.self[var::mErrorMsg] = ZK_STR("");
    fn.self[var::mCloudSaveLoaded] = Value::Bool(false);
    fn.self[var::ShowLoadingIndicator] = fn.method(zkc_Method_o_CloudSaveController_ShowLoadingIndicator);
    fn.self[var::ShowErrorMessage] = fn.method(zkc_Method_o_CloudSaveController_ShowErrorMessage);
    fn.self[var::HideErrorMessage] = fn.method(zkc_Method_o_CloudSaveController_HideErrorMessage);
    fn.self[var::mCloudSaveHandler] = zk::New(fn, zkc_Script_IOSCloudSave_code);
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_CloudSaveController_OnEvent);
    // Comes last, so the back end, the flags and OnEvent are all in place before the bus can
    // deliver anything to this instance.
    fn.call(zkc_Script_message_bus_subscribe, fn.builtin(var::id));
}

// The error corner opens the panel; while it is open (and not closing) any
// press closes it.
ZK_EVENT(o_CloudSaveController, Step) {
    // Read once, so the press that opens the panel cannot also close it in the same step.
    const bool showing = static_cast<bool>(fn.self[var::mShowingError].Get());
    if (fn.self[var::mHasError].Get() && !showing) {
        for (int32_t i = 0; i < kDevices; ++i) {
            const Value mx = fn.call(zkc_Script_device_mouse_x_ext, Value(i));
            const Value my = fn.call(zkc_Script_device_mouse_y_ext, Value(i));
            if (fn.call(fun::point_in_rectangle, mx, my, 0.0, 0.0, kCorner, kCorner) &&
                fn.call(fun::device_mouse_check_button_pressed, Value(i), 1.0)) {
                fn.callOn(fn.self.AsValue(), var::ShowErrorMessage);
                // Leaving at the first hit means two fingers landing in the corner together push
                // one state, not two.
                return;
            }
        }
    } else if (showing) {
        for (int32_t i = 0; i < kDevices; ++i) {
            if (fn.call(fun::device_mouse_check_button_pressed, Value(i), 1.0)) {
                fn.callOn(fn.self.AsValue(), var::HideErrorMessage);
                return;
            }
        }
    }
}

ZK_EVENT(o_CloudSaveController, AsyncSocial) {
    const Value handler = Handler(fn);
    // async_load is valid only during this event, so the back end has to take what it needs from
    // the map before it returns.
    if (handler.Kind() != KIND_UNDEFINED) fn.callOn(handler, var::OnAsyncEvent, fn.builtin(var::async_load).Get());
}

// The loading ring on every screen; the error icon on the main menu.
ZK_EVENT(o_CloudSaveController, DrawEnd) {
    if (fn.self[var::mShowLoading].Get() || fn.self[var::mShowLoadingDuration].Get() > 0.0) {
        const Value dt = zk::global[var::dt2];
        fn.self[var::mAnimElapsed] += dt;
        // Time is counted here, while drawing, and so passes only while the ring is visible. In a
        // long fetch the remainder falls below zero and the flag alone keeps the ring up.
        fn.self[var::mShowLoadingDuration] -= dt;
        const double offset = fn.call(zkc_Script_is_rendering_in_mfi_controller_mode) &&
                                      fn.call(zkc_Script_get_mfi_controller_screen_display_mode) == 1.0
                                  ? 10.0
                                  : 0.0;
        const Value cx = fn.call(zkc_Script_get_screen_left) + (15.0 + offset);
        const Value cy = fn.call(zkc_Script_get_screen_top) + (15.0 + offset);
        const Value turned = fn.self[var::mAnimElapsed].Get() * kDegreesPerSecond;
        for (int32_t i = 0; i < kDots; ++i) {
            // Dots sit 45 degrees apart. After half a second the ring has turned by -90, so dot 2
            // is at -90 + 90 = 0, six units right of the centre.
            const Value angle = turned + static_cast<double>(i) * (360.0 / kDots);
            fn.call(fun::draw_sprite_ext, spr::s_LoadingDot, 0.0, cx + fn.call(fun::lengthdir_x, kRadius, angle),
                    cy + fn.call(fun::lengthdir_y, kRadius, angle), 1.0, 1.0, 0.0, c_white, 1.0);
        }
    }
    const Value states = zk::On(Manager())[var::mStates];
    const int32_t n = fn.call(fun::ds_list_size, states).Int();
    // An empty stack has no top; without this the lookup below would ask for index -1.
    if (n <= 0) return;
    const Value top = fn.call(fun::ds_list_find_value, states, Value(n - 1));
    // The last entry is the top of the stack, so the icon shows only while the menu itself is
    // uppermost, not when another state covers it.
    if (services::IsText(zk::On(top)[var::mName].Get(), "MenuState") && fn.self[var::mHasError].Get() &&
        !fn.self[var::mShowingError].Get())
        fn.call(fun::draw_sprite_ext, spr::s_CloudErrorIcon, 0.0, 8.0, 8.0, 1.0, 1.0, 0.0, c_white, 1.0);
}
