// Start-up: the creation code of the first room, `init`, and
// `make_persistent_managers`, which loads the save record and creates the
// global managers and the persistent objects in their fixed order; and the
// two empty script units.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(osInfo)
ZK_VARIABLE(lastSelectedMode)
ZK_VARIABLE(dynamicFont)
ZK_VARIABLE(saveData)
ZK_VARIABLE(buttonConfigManager)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(dtUpdater)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(textManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(sessionCount)
ZK_VARIABLE(zaDiruzivUduzadOvive)
ZK_VARIABLE(raVirarivAzIdarur)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(display)
ZK_VARIABLE(mResizeCallbacks)
ZK_VARIABLE(macros)
ZK_VARIABLE(LoadFromFile)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(LoadConfig)
ZK_VARIABLE(Load)
ZK_VARIABLE(mCallback)
ZK_FUNCTION(os_get_info)
ZK_FUNCTION(device_mouse_dbclick_enable)
ZK_FUNCTION(surface_depth_disable)
ZK_FUNCTION(audio_group_load)
ZK_FUNCTION(randomize)
ZK_FUNCTION(window_set_size)
ZK_FUNCTION(window_center)
ZK_FUNCTION(window_set_position)
ZK_FUNCTION(window_get_x)
ZK_FUNCTION(window_get_y)
ZK_FUNCTION(font_add_enable_aa)
ZK_FUNCTION(font_add)
ZK_FUNCTION(clamp)
ZK_FUNCTION(ds_list_add)

ZK_DECLARE_SCRIPT(is_targeting_arcade);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_targeting_steam);
ZK_DECLARE_SCRIPT(GameSaveData);
ZK_DECLARE_SCRIPT(HandleSaveDataVersionUpgrade);
ZK_DECLARE_SCRIPT(ButtonConfigManager);
ZK_DECLARE_SCRIPT(InputManager);
ZK_DECLARE_SCRIPT(SfxManager);
ZK_DECLARE_SCRIPT(TextManager);
ZK_DECLARE_SCRIPT(IngameMusicManager);
ZK_DECLARE_SCRIPT(TitleMusicManager);
ZK_DECLARE_SCRIPT(UILayoutConfigManager);
ZK_DECLARE_SCRIPT(init_character_names);
ZK_DECLARE_SCRIPT(init_vudirivud);
ZK_DECLARE_SCRIPT(haptics_init);
ZK_DECLARE_SCRIPT(set_tate_mode);

namespace {
zk::Value Save() { return zk::global[var::saveData]; }
void Create(zk::Call& fn, zk::ObjectId object) { fn.call(zkc_Script_instance_create, 0.0, 0.0, object); }
}  // namespace

// osInfo = os_get_info();
// lastSelectedMode = int64(0);
// device_mouse_dbclick_enable(false);
// surface_depth_disable(true);
// if (is_targeting_steam()) instance_create(0, 0, o_Steamworks);
// audio_group_load(audiogroup_music);
// make_persistent_managers();
// init_character_names();
// init_vudirivud();
// randomize();
// if (is_targeting_desktop()) {
//     window_set_size(1707, 960);
//     window_center();
//     window_set_position(window_get_x(), window_get_y() - 10);
//     dynamicFont = undefined;
//     if (is_targeting_steam()) {
//         font_add_enable_aa(false);
//         dynamicFont = font_add("Silver.ttf", 13, false, false, 32, 128);
//     }
// }
// if (saveData.display == 1) set_tate_mode(true);
ZK_ROOM_CREATION(init) {
    fn.line(1);
    zk::global[var::osInfo] = fn.call(fun::os_get_info);
    fn.line(2);
    zk::global[var::lastSelectedMode] = zk::Int64(0);
    fn.line(3);
    fn.call(fun::device_mouse_dbclick_enable, zk::Value::Bool(false));
    fn.line(4);
    fn.call(fun::surface_depth_disable, zk::Value::Bool(true));
    fn.line(5);
    if (fn.call(zkc_Script_is_targeting_steam)) Create(fn, obj::o_Steamworks);
    fn.line(6);
    fn.call(fun::audio_group_load, agrp::audiogroup_music);
    fn.line(7);
    fn.call(zkc_Script_make_persistent_managers);
    fn.line(8);
    fn.call(zkc_Script_init_character_names);
    fn.line(9);
    fn.call(zkc_Script_init_vudirivud);
    fn.line(10);
    fn.call(fun::randomize);
    fn.line(11);
    if (fn.call(zkc_Script_is_targeting_desktop)) {
        fn.line(12);
        fn.call(fun::window_set_size, 1707.0, 960.0);
        fn.line(13);
        fn.call(fun::window_center);
        fn.line(14);
        fn.call(fun::window_set_position, fn.call(fun::window_get_x), fn.call(fun::window_get_y) - 10);
        fn.line(15);
        zk::global[var::dynamicFont] = zk::Value::Undefined();
        fn.line(16);
        if (fn.call(zkc_Script_is_targeting_steam)) {
            fn.line(17);
            fn.call(fun::font_add_enable_aa, zk::Value::Bool(false));
            fn.line(18);
            zk::global[var::dynamicFont] = fn.call(fun::font_add, ZK_STR("Silver.ttf"), 13.0, zk::Value::Bool(false),
                                                   zk::Value::Bool(false), 32.0, 128.0);
        }
    }
    fn.line(21);
    if (zk::On(Save())[var::display].Get() == 1) fn.call(zkc_Script_set_tate_mode, zk::Value::Bool(true));
}

// function make_persistent_managers() {
//     saveData = new GameSaveData();
//     saveData.LoadFromFile();
//     saveData.sessionCount += 1;
//     if (saveData.zaDiruzivUduzadOvive) saveData.characterIndex = int64(43);
//     else if (saveData.raVirarivAzIdarur) saveData.characterIndex = int64(44);
//     saveData.characterIndex = clamp(saveData.characterIndex, -1, 44);
//     saveData.sawbladeIndex = clamp(saveData.sawbladeIndex, -2, 44);
//     saveData.gameBackgroundIndex = clamp(saveData.gameBackgroundIndex, -1, 21);
//     HandleSaveDataVersionUpgrade(saveData);
//     if (!is_targeting_desktop()) { buttonConfigManager = new ButtonConfigManager(); buttonConfigManager.LoadConfig(); }
//     gameStateManager = new GameStateManager();
//     dtUpdater = new DtUpdater();
//     inputManager = new InputManager();
//     sfxManager = new SfxManager();
//     textManager = new TextManager();
//     ingameMusicManager = new IngameMusicManager();
//     titleMusicManager = new TitleMusicManager();
//     instance_create(0, 0, o_DebugConsole);
//     instance_create(0, 0, o_PostProcessing);
//     instance_create(0, 0, o_ScreenResizer);
//     instance_create(0, 0, o_GameManager);
//     if (is_targeting_desktop()) instance_create(0, 0, o_DesktopButtonPromptHandler);
//     if (is_targeting_arcade() && saveData.sessionCount == 1) saveData.SaveToFile();
//     instance_create(0, 0, o_Leaderboard);
//     instance_create(0, 0, o_CloudSaveController);
//     instance_create(0, 0, o_DelayedFunctionCall).mCallback = function() {
//         instance_create(0, 0, o_AdController);
//     };
//     textManager.Load("gameText.csv");
//     haptics_init();
//     uiLayoutConfigManager = new UILayoutConfigManager();
//     with (o_ScreenResizer) {
//         ds_list_add(mResizeCallbacks, o_PostProcessing);
//         ds_list_add(mResizeCallbacks, uiLayoutConfigManager);
//     }
// }
// The ad controller comes a quarter of a second after the other managers.
ZK_METHOD(make_persistent_managers, CreateAdController) { Create(fn, obj::o_AdController); }

ZK_SCRIPT(make_persistent_managers) {
    fn.line(2);
    zk::global[var::saveData] = zk::New(fn, zkc_Script_GameSaveData_code);
    fn.line(3);
    fn.callOn(Save(), var::LoadFromFile);
    fn.line(4);
    zk::On(Save())[var::sessionCount] += 1;
    fn.line(5);
    if (zk::On(Save())[var::zaDiruzivUduzadOvive].Get()) zk::On(Save())[var::characterIndex] = zk::Int64(43);
    else if (zk::On(Save())[var::raVirarivAzIdarur].Get()) zk::On(Save())[var::characterIndex] = zk::Int64(44);
    fn.line(7);
    zk::On(Save())[var::characterIndex] = fn.call(fun::clamp, zk::On(Save())[var::characterIndex], -1.0, 44.0);
    fn.line(8);
    zk::On(Save())[var::sawbladeIndex] = fn.call(fun::clamp, zk::On(Save())[var::sawbladeIndex], -2.0, 44.0);
    fn.line(9);
    zk::On(Save())[var::gameBackgroundIndex] = fn.call(fun::clamp, zk::On(Save())[var::gameBackgroundIndex], -1.0, 21.0);
    fn.line(10);
    fn.call(zkc_Script_HandleSaveDataVersionUpgrade, Save());
    fn.line(11);
    if (!fn.call(zkc_Script_is_targeting_desktop)) {
        zk::global[var::buttonConfigManager] = zk::New(fn, zkc_Script_ButtonConfigManager_code);
        fn.callOn(zk::global[var::buttonConfigManager].Get(), var::LoadConfig);
    }
    fn.line(12);
    zk::global[var::gameStateManager] = zk::New(fn, zkc_Script_GameStateManager_code);
    fn.line(13);
    zk::global[var::dtUpdater] = zk::New(fn, zkc_Script_DtUpdater_code);
    fn.line(14);
    zk::global[var::inputManager] = zk::New(fn, zkc_Script_InputManager_code);
    fn.line(15);
    zk::global[var::sfxManager] = zk::New(fn, zkc_Script_SfxManager_code);
    fn.line(16);
    zk::global[var::textManager] = zk::New(fn, zkc_Script_TextManager_code);
    fn.line(17);
    zk::global[var::ingameMusicManager] = zk::New(fn, zkc_Script_IngameMusicManager_code);
    fn.line(18);
    zk::global[var::titleMusicManager] = zk::New(fn, zkc_Script_TitleMusicManager_code);
    fn.line(19);
    Create(fn, obj::o_DebugConsole);
    fn.line(20);
    Create(fn, obj::o_PostProcessing);
    fn.line(21);
    Create(fn, obj::o_ScreenResizer);
    fn.line(22);
    Create(fn, obj::o_GameManager);
    fn.line(23);
    if (fn.call(zkc_Script_is_targeting_desktop)) Create(fn, obj::o_DesktopButtonPromptHandler);
    fn.line(24);
    if (fn.call(zkc_Script_is_targeting_arcade) && zk::On(Save())[var::sessionCount].Get() == 1)
        fn.callOn(Save(), var::SaveToFile);
    fn.line(25);
    Create(fn, obj::o_Leaderboard);
    fn.line(26);
    Create(fn, obj::o_CloudSaveController);
    zk::On(fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_DelayedFunctionCall))[var::mCallback] =
        zk::MakeMethod(zkc_Method_make_persistent_managers_CreateAdController);
    fn.line(27);
    fn.callOn(zk::global[var::textManager].Get(), var::Load, ZK_STR("gameText.csv"));
    fn.line(28);
    fn.call(zkc_Script_haptics_init);
    fn.line(29);
    zk::global[var::uiLayoutConfigManager] = zk::New(fn, zkc_Script_UILayoutConfigManager_code);
    fn.line(30);
    for (zk::Self resizer : zk::With(fn, obj::o_ScreenResizer.AsValue())) {
        fn.line(31);
        fn.call(fun::ds_list_add, resizer[var::mResizeCallbacks], obj::o_PostProcessing);
        fn.line(32);
        fn.call(fun::ds_list_add, resizer[var::mResizeCallbacks], zk::global[var::uiLayoutConfigManager]);
    }
}

// The empty units: function __macros__() {} and function macros() {}, the
// latter kept in the global `macros`.
ZK_SCRIPT(__macros__) {}
ZK_SCRIPT(macros) {}
ZK_GLOBAL_SCRIPT(macros) {
    fn.line(1);
    zk::global[var::macros] = fn.method(zkc_Script_macros);
}
