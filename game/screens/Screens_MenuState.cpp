// `MenuState`, the main menu: the hub from which the player starts a round
// and opens the customisation, the game service, the statistics, the
// settings and the credits (and, on the desktop target, quits). It owns the
// on-screen controls of the touch layout and hands them, with its mascot,
// to the screens it pushes. `UnlockIndicator`, the pulsing marker beside the
// customisation entry, follows at the end.
//   ---- Screens opened by name
//   ---- Construction and room start
//   ---- Step, events and drawing
//   ---- Entry handlers
//   ---- Unlock indicator
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(leaderboard)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(backgroundTile)
ZK_VARIABLE(dt2)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playedTutorial)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(unlockedModes)
ZK_VARIABLE(tickets)
ZK_VARIABLE(highscore)
ZK_VARIABLE(askedForRating)
ZK_VARIABLE(cloudSave)
ZK_VARIABLE(mCloudSaveLoaded)
ZK_VARIABLE(mSessionHighscore)
ZK_VARIABLE(mName)
ZK_VARIABLE(CONTAINER_X)
ZK_VARIABLE(CONTAINER_Y)
ZK_VARIABLE(mUIContainerY)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mUnlockIndicator)
ZK_VARIABLE(mMenuVaraduv)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mUIContainerTouchBehavior)
ZK_VARIABLE(mUIFlickerBehavior)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mPaused)
ZK_VARIABLE(mAchievementsReported)
ZK_VARIABLE(mRoomInitialized)
ZK_VARIABLE(mIndex)
ZK_VARIABLE(mText)
ZK_VARIABLE(mIsHighlighted)
ZK_VARIABLE(mDefaultColor)
ZK_VARIABLE(mHighlightColor)
ZK_VARIABLE(mOptionSep)
ZK_VARIABLE(elements)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(GetGameServicesName)
ZK_VARIABLE(IsCloudDataLoaded)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(UpdateLeaderboardOption)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(StartGame)
ZK_VARIABLE(OpenCustomisation)
ZK_VARIABLE(OpenGameService)
ZK_VARIABLE(OpenStats)
ZK_VARIABLE(OpenSettings)
ZK_VARIABLE(OpenCredits)
ZK_VARIABLE(QuitGame)
ZK_VARIABLE(EnterRound)
ZK_VARIABLE(UpdateVisibility)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Update)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(GetStringWidth)
ZK_VARIABLE(GetStringHeight)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(IsFlickering)
ZK_VARIABLE(StopFlickering)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(PopState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(ChangeState)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(evt)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_number)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(game_end)
ZK_FUNCTION(alarm_set)
ZK_FUNCTION(sin)
ZK_FUNCTION(cos)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_change)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(gpu_get_blendmode)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_global_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(MobileReview_Show)
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(GamePlayState);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(PhantomModeUnlockState);
ZK_DECLARE_SCRIPT(BarrageModeUnlockState);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(adjust_button_margin);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_mobile);
ZK_DECLARE_SCRIPT(should_unlock_mode);
ZK_DECLARE_SCRIPT(change_background_tile_specific);
ZK_DECLARE_SCRIPT(get_random_locked_character);
ZK_DECLARE_SCRIPT(get_random_locked_sawblade);
ZK_DECLARE_SCRIPT(get_random_locked_background);
ZK_DECLARE_SCRIPT(get_unlock_cost);
ZK_DECLARE_SCRIPT(get_sawblade_unlock_cost);
ZK_DECLARE_SCRIPT(get_background_unlock_cost);
ZK_DECLARE_SCRIPT(UnlockIndicator);
ZK_DECLARE_SCRIPT(ModeSelectionState);
ZK_DECLARE_SCRIPT(MenuVaraduv);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_METHOD(MenuState, EnterRound);
ZK_DECLARE_METHOD(MenuState, StartGame);
ZK_DECLARE_METHOD(MenuState, OpenCustomisation);
ZK_DECLARE_METHOD(MenuState, OpenGameService);
ZK_DECLARE_METHOD(MenuState, OpenStats);
ZK_DECLARE_METHOD(MenuState, OpenSettings);
ZK_DECLARE_METHOD(MenuState, OpenCredits);
ZK_DECLARE_METHOD(MenuState, QuitGame);

using zk::Value;

namespace {
// The option list's size, and the gap between its entries.
constexpr double kListWidth = 160, kListHeight = 150, kEntryGap = 32;
// The list's bob: 2 pixels, twice a radian a second.
constexpr double kBobPixels = 2, kBobRate = 2;
// The high score from which the platform's review prompt is asked for.
constexpr double kReviewScore = 35;
// The game-service entry's colours, available and not.
constexpr double kServiceColour = 11255459, kServiceHighlight = 2411485;
constexpr double kServiceGrey = 6908272, kServiceGreyHighlight = 4010395;
// The indicator beside the customisation entry's text.
constexpr double kIndicatorGap = 12;
// Steps of the leaderboard object's alarm after the achievement report.
constexpr double kReportAlarm = 10;
// The entries' text keys, in entry order (the service entry's is chosen apart).
constexpr const char* kEntryKeys[] = {"start_game", "customization", nullptr, "stats", "settings", "credits", "quit"};
constexpr int32_t kMobileEntries = 6, kDesktopEntries = 7;

bool Defined(const zk::Call& fn, const Value& value) { return !fn.call(fun::is_undefined, value); }
Value Manager() { return zk::global[var::gameStateManager]; }
Value SaveRecord() { return zk::global[var::saveData]; }
Value Save(const zk::VariableName& name) { return zk::On(zk::global[var::saveData].Get())[name]; }
bool Desktop(zk::Call& fn) { return static_cast<bool>(fn.call(zkc_Script_is_targeting_desktop)); }
Value Entry(zk::Call& fn, double index) {
    return fn.call(fun::ds_list_find_value, zk::On(fn.self[var::mUIContainer].Get())[var::elements], index);
}
Value Layout(zk::Call& fn, const char* key) {
    return fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, Value::String(key));
}

// ---- Screens opened by name
// Screens of later work are found by name, so the menu runs before they
// exist: a missing one is said in the log and yields undefined.
template <typename... Args>
Value NewScreen(zk::Call& fn, const char* name, const Args&... args) {
    const Value constructor = fn.call(fun::asset_get_index, Value::String(name));
    if (!(constructor >= 0) || !fn.call(fun::script_exists, constructor)) {
        fn.call(fun::show_debug_message, ZK_STR("MenuState: no screen named ") + Value::String(name) + ZK_STR(" yet"));
        return Value::Undefined();
    }
    return fn.call(fun::NewZKCObject, constructor, args...);
}
// Pushes the screen, the menu's list hidden beneath it; nothing when it is missing.
template <typename... Args>
void PushScreen(zk::Call& fn, const char* name, const Args&... args) {
    const Value screen = NewScreen(fn, name, args...);
    if (!Defined(fn, screen)) return;
    fn.self[var::mPaused] = Value::Bool(true);
    fn.callOn(Manager(), var::PushState, screen);
}
// The menu's controls and mascot, as the pushed screens take them.
#define ZK_MENU_CONTROLS                                                                                   \
    fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(), fn.self[var::mJumpButton].Get(), \
        fn.self[var::mMovementZone].Get()

// The game service's global is undefined, or not yet set, when there is none.
bool ServiceAvailable(zk::Call& fn) {
    if (!fn.call(fun::variable_global_exists, ZK_STR("leaderboard"))) return false;
    const Value service = zk::global[var::leaderboard];
    return Defined(fn, service) && static_cast<bool>(fn.callOn(service, var::IsUserAutheticated));
}
}  // namespace

// ---- Construction and room start

// OnRoomStart = function() {
//     if (!instance_exists(o_CameraMan)) instance_create(0, 0, o_CameraMan);
//     if (mRoomInitialized) return;
//     mRoomInitialized = true;
//     if (!saveData.playedTutorial) trigger_event(59, -4);
//     var bg = layer_background_get_id(layer_get_id("Background"));
//     if (saveData.backgroundIndex != -1) change_background_tile_specific(0, saveData.backgroundIndex);
//     layer_background_change(bg, backgroundTile);
//     trigger_event(2, -4);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     (the entries added); mUIContainer.Update(); UpdateLeaderboardOption();
//     adjust_button_margin(mMovementZone, mJumpButton);
// };
ZK_METHOD(MenuState, OnRoomStart) {
    fn.line(2);
    if (!fn.call(fun::instance_exists, obj::o_CameraMan)) fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_CameraMan);
    fn.line(3);
    if (fn.self[var::mRoomInitialized].Get()) return;
    fn.line(4);
    fn.self[var::mRoomInitialized] = Value::Bool(true);
    fn.line(5);
    if (!Save(var::playedTutorial)) Post(fn, GameEvent::SIGN_IN_REQUESTED);
    fn.line(6);
    const Value background = fn.call(fun::layer_background_get_id, fn.call(fun::layer_get_id, ZK_STR("Background")));
    fn.line(7);
    if (Save(var::backgroundIndex) != -1.0)
        fn.call(zkc_Script_change_background_tile_specific, 0.0, Save(var::backgroundIndex));
    fn.line(8);
    fn.call(fun::layer_background_change, background, zk::global[var::backgroundTile].Get());
    fn.line(9);
    Post(fn, GameEvent::MENU_STARTED);
    fn.line(10);
    fn.call(zkc_Script_init_basic_buttons, ZK_MENU_CONTROLS);
    fn.line(11);
    const Value list = fn.self[var::mUIContainer];
    const CompiledScriptFunction handlers[] = {
        zkc_Method_MenuState_StartGame,    zkc_Method_MenuState_OpenCustomisation, zkc_Method_MenuState_OpenGameService,
        zkc_Method_MenuState_OpenStats,    zkc_Method_MenuState_OpenSettings,      zkc_Method_MenuState_OpenCredits,
        zkc_Method_MenuState_QuitGame};
    const int32_t count = Desktop(fn) ? kDesktopEntries : kMobileEntries;
    for (int32_t i = 0; i < count; ++i) {
        const Value text = kEntryKeys[i] ? fn.call(zkc_Script_get_text, Value::String(kEntryKeys[i]))
                                         : fn.callOn(fn.self.AsValue(), var::GetGameServicesName);
        fn.callOn(list, var::AddOption, text, fn.method(handlers[i]));
    }
    fn.line(12);
    fn.callOn(list, var::Update);
    fn.line(13);
    fn.callOn(fn.self.AsValue(), var::UpdateLeaderboardOption);
    fn.line(14);
    fn.call(zkc_Script_adjust_button_margin, fn.self[var::mMovementZone].Get(), fn.self[var::mJumpButton].Get());
}

// GetGameServicesName = function() { return get_text(is_targeting_desktop() ? "leaderboard" : "game_center"); };
ZK_METHOD(MenuState, GetGameServicesName) {
    fn.line(2);
    fn.ret(fn.call(zkc_Script_get_text, Desktop(fn) ? ZK_STR("leaderboard") : ZK_STR("game_center")));
}

// IsCloudDataLoaded = function() {
//     return instance_exists(o_CloudSaveController) ? o_CloudSaveController.mCloudSaveLoaded : false;
// };
ZK_METHOD(MenuState, IsCloudDataLoaded) {
    fn.line(2);
    if (fn.call(fun::instance_exists, obj::o_CloudSaveController))
        return fn.ret(zk::On(obj::o_CloudSaveController.AsValue())[var::mCloudSaveLoaded].Get());
    fn.ret(Value::Bool(false));
}

// OnEnter = function() { room_goto(rm_menu); };
ZK_METHOD(MenuState, OnEnter) {
    fn.line(2);
    fn.call(fun::room_goto, rm::rm_menu);
}

// UpdateLeaderboardOption = function() {
//     var entry = mUIContainer.elements[| 2];
//     entry.mDefaultColor = available ? 11255459 : 6908272;
//     entry.mHighlightColor = available ? 2411485 : 4010395;
// };
ZK_METHOD(MenuState, UpdateLeaderboardOption) {
    fn.line(2);
    const Value entry = Entry(fn, 2);
    if (!Defined(fn, entry)) return;
    fn.line(3);
    zk::On(entry)[var::mDefaultColor] = ServiceAvailable(fn) ? kServiceColour : kServiceGrey;
    fn.line(4);
    zk::On(entry)[var::mHighlightColor] = ServiceAvailable(fn) ? kServiceHighlight : kServiceGreyHighlight;
}

// ---- Step, events and drawing

// OnUpdate = function() {
//     (the achievement report, once: event 70 and o_Leaderboard's alarm 0 = 10)
//     if (!saveData.askedForRating && saveData.highscore >= 35 && is_mobile()) {
//         MobileReview_Show(); saveData.askedForRating = true; saveData.SaveToFile();
//     }
//     mElapsed += dt2;
//     mUIContainer.offset[1] = mUIContainerY + sin(mElapsed * 2) * 2;
//     UpdateLeaderboardOption();
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mUIContainer.Update();
//     if (mUIContainerTouchBehavior != undefined) mUIContainerTouchBehavior.Update();
//     if (mUIFlickerBehavior != undefined) mUIFlickerBehavior.Update();
//     if (inputManager.CheckButtonPressed("up")) mUIContainer.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mUIContainer.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) {
//         if (mUIContainer.mIndex != 0) trigger_event(32, -4);
//         mUIContainer.SelectCurrentOption();
//     }
//     titleMusicManager.Update();
// };
ZK_METHOD(MenuState, OnUpdate) {
    fn.line(2);
    if (!fn.self[var::mAchievementsReported].Get() && ServiceAvailable(fn) &&
        !(Save(var::cloudSave) && !fn.callOn(fn.self.AsValue(), var::IsCloudDataLoaded))) {
        fn.line(3);
        fn.self[var::mAchievementsReported] = Value::Bool(true);
        Post(fn, GameEvent::ITEM_UNLOCKED, zk::NewStruct());
        ZK_WITH(obj::o_Leaderboard.AsValue()) fn.call(fun::alarm_set, 0.0, kReportAlarm);
    }
    fn.line(6);
    if (!Save(var::askedForRating) && Save(var::highscore) >= kReviewScore && fn.call(zkc_Script_is_mobile)) {
        fn.line(7);
        fn.call(fun::MobileReview_Show);
        zk::On(SaveRecord())[var::askedForRating] = Value::Bool(true);
        fn.callOn(SaveRecord(), var::SaveToFile);
    }
    fn.line(10);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(11);
    const Value list = fn.self[var::mUIContainer];
    Value offset = zk::On(list)[var::offset];
    zk::Store(offset, 1,
              fn.self[var::mUIContainerY].Get() + fn.call(fun::sin, fn.self[var::mElapsed].Get() * kBobRate) * kBobPixels);
    zk::On(list)[var::offset] = offset;
    fn.line(12);
    fn.callOn(fn.self.AsValue(), var::UpdateLeaderboardOption);
    fn.line(13);
    fn.call(zkc_Script_update_basic_buttons, ZK_MENU_CONTROLS);
    fn.line(14);
    fn.callOn(list, var::Update);
    fn.line(15);
    if (Defined(fn, fn.self[var::mUIContainerTouchBehavior])) fn.callOn(fn.self[var::mUIContainerTouchBehavior].Get(), var::Update);
    fn.line(16);
    if (Defined(fn, fn.self[var::mUIFlickerBehavior])) fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Update);
    fn.line(17);
    if (Pressed(fn, "up"))
        fn.callOn(list, var::NextOption, -1.0);
    else if (Pressed(fn, "down"))
        fn.line(18), fn.callOn(list, var::NextOption, 1.0);
    fn.line(19);
    if (Pressed(fn, "select")) {
        fn.line(20);
        if (zk::On(list)[var::mIndex].Get() != 0.0) Post(fn, GameEvent::OPTION_SELECTED);
        fn.line(21);
        fn.callOn(list, var::SelectCurrentOption);
    }
    fn.line(23);
    // The music manager's beat tracking, once the manager has one.
    const Value music = zk::global[var::titleMusicManager];
    if (fn.call(fun::variable_struct_exists, music, ZK_STR("Update"))) fn.callOn(music, var::Update);
}

// OnExit = function() { mUnlockIndicator = undefined; };
ZK_METHOD(MenuState, OnExit) {
    fn.line(2);
    fn.self[var::mUnlockIndicator] = Value::Undefined();
}

// OnPause = function() {
//     if (mUIFlickerBehavior != undefined && mUIFlickerBehavior.IsFlickering()) mUIFlickerBehavior.StopFlickering();
// };
ZK_METHOD(MenuState, OnPause) {
    fn.line(2);
    const Value flicker = fn.self[var::mUIFlickerBehavior];
    if (Defined(fn, flicker) && fn.callOn(flicker, var::IsFlickering)) fn.callOn(flicker, var::StopFlickering);
}

// OnResume = function() {
//     mPaused = false; mUIContainer.Update();
//     mUIContainerY = get_offset_y() + CONTAINER_Y; mUIContainer.offset = [CONTAINER_X, mUIContainerY];
//     mUIContainer.Update(0);
//     (every entry's mText read again); mUnlockIndicator.UpdateVisibility();
// };
ZK_METHOD(MenuState, OnResume) {
    fn.line(2);
    fn.self[var::mPaused] = Value::Bool(false);
    const Value list = fn.self[var::mUIContainer];
    fn.line(3);
    fn.callOn(list, var::Update);
    fn.line(4);
    fn.self[var::mUIContainerY] = fn.call(zkc_Script_get_offset_y) + fn.self[var::CONTAINER_Y].Get();
    fn.line(5);
    zk::On(list)[var::offset] = widgets::Array({fn.self[var::CONTAINER_X].Get(), fn.self[var::mUIContainerY].Get()});
    fn.line(6);
    fn.callOn(list, var::Update, 0.0);
    fn.line(7);
    const int32_t count = Desktop(fn) ? kDesktopEntries : kMobileEntries;
    for (int32_t i = 0; i < count; ++i) {
        const Value entry = Entry(fn, i);
        if (!Defined(fn, entry)) break;
        zk::On(entry)[var::mText] = kEntryKeys[i] ? fn.call(zkc_Script_get_text, Value::String(kEntryKeys[i]))
                                                  : fn.callOn(fn.self.AsValue(), var::GetGameServicesName);
    }
    fn.line(14);
    const Value indicator = fn.self[var::mUnlockIndicator];
    if (Defined(fn, indicator)) fn.callOn(indicator, var::UpdateVisibility);
}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuVaraduv != undefined) mMenuVaraduv.OnEvent(message);
//     if (message.evt == 30 && mUIFlickerBehavior != undefined) mUIFlickerBehavior.Flicker();
// };
ZK_METHOD(MenuState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(4);
    if (Defined(fn, fn.self[var::mMenuVaraduv])) fn.callOn(fn.self[var::mMenuVaraduv].Get(), var::OnEvent, fn.arg(0));
    fn.line(5);
    if (zk::On(fn.arg(0))[var::evt].Get() == zk::Event(GameEvent::CONTAINER_TOUCHED) &&
        Defined(fn, fn.self[var::mUIFlickerBehavior]))
        fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Flicker);
}

// OnDraw = function() {
//     if (mMenuVaraduv != undefined) mMenuVaraduv.Draw();
//     if (!mPaused) {
//         mUIContainer.Draw();
//         var entry = mUIContainer.elements[| 1];
//         if (!entry.mIsHighlighted)
//             mUnlockIndicator.Draw(entry.x + entry.GetStringWidth(get_text("customization")) * 0.5 + 12,
//                                   entry.y + entry.GetStringHeight("x") * 0.5 + 1);
//     }
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// };
ZK_METHOD(MenuState, OnDraw) {
    fn.line(2);
    if (Defined(fn, fn.self[var::mMenuVaraduv])) fn.callOn(fn.self[var::mMenuVaraduv].Get(), var::Draw);
    fn.line(3);
    if (!fn.self[var::mPaused].Get()) {
        fn.line(4);
        fn.callOn(fn.self[var::mUIContainer].Get(), var::Draw);
        fn.line(5);
        const Value entry = Entry(fn, 1);
        const Value indicator = fn.self[var::mUnlockIndicator];
        if (Defined(fn, entry) && Defined(fn, indicator) && !zk::On(entry)[var::mIsHighlighted].Get()) {
            fn.line(6);
            const Value width = fn.callOn(entry, var::GetStringWidth, fn.call(zkc_Script_get_text, ZK_STR("customization")));
            const Value height = fn.callOn(entry, var::GetStringHeight, ZK_STR("x"));
            fn.callOn(indicator, var::Draw, zk::On(entry)[var::x].Get() + width * 0.5 + kIndicatorGap,
                      zk::On(entry)[var::y].Get() + height * 0.5 + 1.0);
        }
    }
    fn.line(10);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
}

// OnResize = function() {
//     CONTAINER_X = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mUIContainer.offset[0] = CONTAINER_X;
// };
ZK_METHOD(MenuState, OnResize) {
    fn.line(2);
    fn.self[var::CONTAINER_X] = Layout(fn, "MenuStateContainerX");
    fn.line(3);
    const Value list = fn.self[var::mUIContainer];
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    fn.line(4);
    Value offset = zk::On(list)[var::offset];
    zk::Store(offset, 0, fn.self[var::CONTAINER_X].Get());
    zk::On(list)[var::offset] = offset;
}

// ---- Entry handlers

// The start entry: the announcement of a mode that has just become
// unlockable, else the mode selection when more than classic is unlocked,
// else straight to the first tutorial step or a classic round behind the wipe.
ZK_METHOD(MenuState, StartGame) {
    fn.line(2);
    if (fn.call(fun::instance_exists, obj::o_Leaderboard))
        zk::On(obj::o_Leaderboard.AsValue())[var::mSessionHighscore] = 0.0;
    fn.line(3);
    for (double mode : {1.0, 2.0}) {
        if (!fn.call(zkc_Script_should_unlock_mode, mode)) continue;
        fn.line(mode == 1.0 ? 4 : 6);
        const Value announcement = mode == 1.0 ? zk::New(fn, zkc_Script_PhantomModeUnlockState_code)
                                               : zk::New(fn, zkc_Script_BarrageModeUnlockState_code);
        fn.callOn(Manager(), var::ChangeState, announcement);
        return;
    }
    fn.line(8);
    if (Save(var::unlockedModes) != 1.0) {
        fn.line(9);
        Post(fn, GameEvent::OPTION_SELECTED);
        fn.self[var::mPaused] = Value::Bool(true);
        fn.callOn(Manager(), var::PushState,
                  zk::New(fn, zkc_Script_ModeSelectionState_code, ZK_MENU_CONTROLS, fn.self[var::mMenuVaraduv].Get()));
        return;
    }
    fn.line(12);
    Post(fn, GameEvent::TRANSITION_STARTED);
    Post(fn, GameEvent::LEAVING_MENUS);
    fn.line(13);
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_MenuState_EnterRound)));
}

// The start entry's continuation under the wipe: the menu leaves and the
// round, or the first tutorial step for a new player, takes its place.
ZK_METHOD(MenuState, EnterRound) {
    fn.line(2);
    fn.callOn(Manager(), var::PopState);
    fn.line(3);
    if (Save(var::playedTutorial)) {
        fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_GamePlayState_code));
        return;
    }
    fn.line(4);
    const Value tutorial = NewScreen(fn, "Tutorial1State");
    fn.callOn(Manager(), var::ChangeState,
              Defined(fn, tutorial) ? tutorial : zk::New(fn, zkc_Script_GamePlayState_code));
}

ZK_METHOD(MenuState, OpenCustomisation) {
    fn.line(2);
    PushScreen(fn, "CharactersState", ZK_MENU_CONTROLS, fn.self[var::mMenuVaraduv].Get());
}

// The game service decides between its view and its sign-in prompt (its
// page of leaderboards and achievements is the localisation walk's only).
ZK_METHOD(MenuState, OpenGameService) {
    fn.line(2);
    Post(fn, GameEvent::SHOW_GAME_CENTER, zk::NewStruct());
}

ZK_METHOD(MenuState, OpenStats) {
    fn.line(2);
    PushScreen(fn, "StatsState", ZK_MENU_CONTROLS, fn.self[var::mMenuVaraduv].Get());
}

ZK_METHOD(MenuState, OpenSettings) {
    fn.line(2);
    if (Desktop(fn))
        PushScreen(fn, "DesktopSettingsState", 0.0, fn.self[var::mMenuVaraduv].Get());
    else
        fn.line(3), PushScreen(fn, "SettingsState", ZK_MENU_CONTROLS);
}

ZK_METHOD(MenuState, OpenCredits) {
    fn.line(2);
    PushScreen(fn, "CreditsState", ZK_MENU_CONTROLS, fn.self[var::mMenuVaraduv].Get());
}

ZK_METHOD(MenuState, QuitGame) {
    fn.line(2);
    fn.call(fun::game_end);
}

ZK_METHOD(MenuState, Nothing) {}

// function MenuState() : GameState() constructor
ZK_CONSTRUCTOR(MenuState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnRoomStart, zkc_Method_MenuState_OnRoomStart},
                    {var::GetGameServicesName, zkc_Method_MenuState_GetGameServicesName},
                    {var::IsCloudDataLoaded, zkc_Method_MenuState_IsCloudDataLoaded},
                    {var::OnEnter, zkc_Method_MenuState_OnEnter},
                    {var::UpdateLeaderboardOption, zkc_Method_MenuState_UpdateLeaderboardOption},
                    {var::OnUpdate, zkc_Method_MenuState_OnUpdate},
                    {var::OnExit, zkc_Method_MenuState_OnExit},
                    {var::OnPause, zkc_Method_MenuState_OnPause},
                    {var::OnResume, zkc_Method_MenuState_OnResume},
                    {var::OnEvent, zkc_Method_MenuState_OnEvent},
                    {var::OnDraw, zkc_Method_MenuState_OnDraw},
                    {var::OnResize, zkc_Method_MenuState_OnResize},
                    {var::StartGame, zkc_Method_MenuState_StartGame},
                    {var::EnterRound, zkc_Method_MenuState_EnterRound},
                    {var::OpenCustomisation, zkc_Method_MenuState_OpenCustomisation},
                    {var::OpenGameService, zkc_Method_MenuState_OpenGameService},
                    {var::OpenStats, zkc_Method_MenuState_OpenStats},
                    {var::OpenSettings, zkc_Method_MenuState_OpenSettings},
                    {var::OpenCredits, zkc_Method_MenuState_OpenCredits},
                    {var::QuitGame, zkc_Method_MenuState_QuitGame}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("MenuState");
    fn.line(3);
    fn.self[var::CONTAINER_Y] = Layout(fn, "MenuStateContainerY");
    fn.self[var::CONTAINER_X] = Layout(fn, "MenuStateContainerX");
    fn.line(4);
    fn.self[var::mUIContainerY] = fn.call(zkc_Script_get_offset_y) + fn.self[var::CONTAINER_Y].Get();
    fn.line(5);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::vAnchor] = zk::Int64(0);
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    zk::On(list)[var::offset] = widgets::Array({fn.self[var::CONTAINER_X].Get(), fn.self[var::mUIContainerY].Get()});
    zk::On(list)[var::mOptionSep] = kEntryGap;
    fn.self[var::mUIContainer] = list;
    fn.line(10);
    const Value indicator = zk::New(fn, zkc_Script_UnlockIndicator_code);
    fn.self[var::mUnlockIndicator] = indicator;
    fn.callOn(indicator, var::UpdateVisibility);
    fn.line(11);
    fn.self[var::mMenuVaraduv] = Value::Undefined();
    if (Desktop(fn)) fn.self[var::mMenuVaraduv] = zk::New(fn, zkc_Script_MenuVaraduv_code);
    fn.line(12);
    fn.self[var::mLeftButton] = Value::Undefined();
    fn.self[var::mRightButton] = Value::Undefined();
    fn.self[var::mJumpButton] = Value::Undefined();
    fn.self[var::mMovementZone] = Value::Undefined();
    fn.self[var::mUIContainerTouchBehavior] = Value::Undefined();
    fn.self[var::mUIFlickerBehavior] = Value::Undefined();
    fn.line(13);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mPaused] = Value::Bool(false);
    fn.self[var::mAchievementsReported] = Value::Bool(false);
    fn.self[var::mRoomInitialized] = Value::Bool(false);
    if (Desktop(fn)) return;
    fn.line(15);
    const Value left = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    const Value right = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    const Value jump = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    fn.self[var::mLeftButton] = left;
    fn.self[var::mRightButton] = right;
    fn.self[var::mJumpButton] = jump;
    fn.line(18);
    fn.self[var::mMovementZone] = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
    fn.line(19);
    fn.self[var::mUIContainerTouchBehavior] = zk::New(fn, zkc_Script_UIContainerTouchBehavior_code, list);
    fn.line(20);
    fn.self[var::mUIFlickerBehavior] = zk::New(fn, zkc_Script_UIFlickerBehavior_code, widgets::Array({left, right, jump}));
}

// ---- Unlock indicator

// UpdateVisibility = function() {
//     if (!saveData.playedTutorial) { visible = false; return; }
//     visible = (get_random_locked_character() != -1 && saveData.tickets >= get_unlock_cost())
//            || (get_random_locked_sawblade() != -1 && saveData.tickets >= get_sawblade_unlock_cost())
//            || (get_random_locked_background() != -1 && saveData.tickets >= get_background_unlock_cost());
// };
ZK_METHOD(UnlockIndicator, UpdateVisibility) {
    fn.line(2);
    if (!Save(var::playedTutorial)) {
        fn.self[var::visible] = Value::Bool(false);
        return;
    }
    fn.line(3);
    const Value tickets = Save(var::tickets);
    const bool visible =
        (fn.call(zkc_Script_get_random_locked_character) != -1.0 && tickets >= fn.call(zkc_Script_get_unlock_cost)) ||
        (fn.call(zkc_Script_get_random_locked_sawblade) != -1.0 &&
         tickets >= fn.call(zkc_Script_get_sawblade_unlock_cost)) ||
        (fn.call(zkc_Script_get_random_locked_background) != -1.0 &&
         tickets >= fn.call(zkc_Script_get_background_unlock_cost));
    fn.self[var::visible] = Value::Bool(visible);
}

// Draw = function(x, y) {
//     if (!visible) return;
//     mElapsed += dt2;
//     var dx = sin(mElapsed * 20) * 0.25, dy = cos(mElapsed * 20.1) * 0.25;
//     draw_sprite(s_UnlockIndicator, 0, x + dx, y + dy);
//     var mode = gpu_get_blendmode(); gpu_set_blendmode(bm_add);
//     draw_sprite_ext(s_UnlockIndicator, 0, x + dx, y + dy, 1, 1, 0, c_white, sin(mElapsed * 6) * 0.25 + 0.25);
//     gpu_set_blendmode(mode);
// };
ZK_METHOD(UnlockIndicator, Draw) {
    fn.line(2);
    if (!fn.self[var::visible].Get()) return;
    fn.line(3);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    const Value elapsed = fn.self[var::mElapsed];
    fn.line(4);
    const Value x = fn.arg(0) + fn.call(fun::sin, elapsed * 20.0) * 0.25;
    const Value y = fn.arg(1) + fn.call(fun::cos, elapsed * 20.1) * 0.25;
    fn.line(5);
    fn.call(fun::draw_sprite, spr::s_UnlockIndicator, 0.0, x, y);
    fn.line(6);
    const Value mode = fn.call(fun::gpu_get_blendmode);
    fn.call(fun::gpu_set_blendmode, bm_add);
    fn.line(7);
    fn.call(fun::draw_sprite_ext, spr::s_UnlockIndicator, 0.0, x, y, 1.0, 1.0, 0.0, c_white,
            fn.call(fun::sin, elapsed * 6.0) * 0.25 + 0.25);
    fn.line(8);
    fn.call(fun::gpu_set_blendmode, mode);
}

// function UnlockIndicator() constructor { visible = false; mElapsed = 0; }
ZK_CONSTRUCTOR(UnlockIndicator) {
    fn.constructor({{var::UpdateVisibility, zkc_Method_UnlockIndicator_UpdateVisibility},
                    {var::Draw, zkc_Method_UnlockIndicator_Draw}});
    fn.line(2);
    fn.self[var::visible] = Value::Bool(false);
    fn.self[var::mElapsed] = 0.0;
}
