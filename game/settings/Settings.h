// What the settings screens share: the names they use, texts and layout
// values, the two menus' background and language entries, the camera pages'
// preview shake and the caption the touch pages draw above a slider.
#pragma once
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(textManager)
ZK_VARIABLE(leaderboard)
ZK_VARIABLE(saveData)
ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mMenuVaraduv)
ZK_VARIABLE(mOptions)
ZK_VARIABLE(mStartY)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mText)
ZK_VARIABLE(mProgress)
ZK_VARIABLE(elements)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnValueChanged)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(IsSliding)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(AddMeterOption)
ZK_VARIABLE(SetOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(GetOptionByTag)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(CheckButtonPressed)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(PopState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(ChangeState)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_VARIABLE(width)
ZK_BUILTIN_VARIABLE(evt)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(sin)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_sprite_ext)
ZK_DECLARE_SCRIPT(update_basic_buttons);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_targeting_arcade);
ZK_DECLARE_SCRIPT(is_mode_unlocked);
ZK_DECLARE_SCRIPT(change_background_tile);
ZK_DECLARE_SCRIPT(change_background_tile_specific);
ZK_DECLARE_SCRIPT(background_get_random_unlocked);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(BlackScreenState);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_SCRIPT(ButtonModeState);
ZK_DECLARE_SCRIPT(Tutorial1State);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(DoTween);
// The settings screens, each constructed by its page's opener.
ZK_DECLARE_SCRIPT(SettingsState);
ZK_DECLARE_SCRIPT(DesktopSettingsState);
ZK_DECLARE_SCRIPT(AudioVolumeState);
ZK_DECLARE_SCRIPT(DesktopAudioVolumeState);
ZK_DECLARE_SCRIPT(CameraSettingsState);
ZK_DECLARE_SCRIPT(DesktopCameraSettingsState);
ZK_DECLARE_SCRIPT(GamePlaySettingsState);
ZK_DECLARE_SCRIPT(ScoreDisplayState);
ZK_DECLARE_SCRIPT(ScoreDisplayConfigState);
ZK_DECLARE_SCRIPT(DesktopScoreDisplayConfigState);

namespace settings {

// An option list's size: 160 wide, 80 high.
inline constexpr double kListWidth = 160, kListHeight = 80;
// The desktop pages' list, 50 above the view's middle.
inline constexpr double kDesktopListY = -50;
// Captions and values: light grey.
inline constexpr double kCaptionColour = 14935011;

inline zk::Value Manager() { return zk::global[var::gameStateManager]; }
inline zk::Value Record() { return zk::global[var::saveData]; }
// saveData.field (the record outlives the member: the global holds it).
inline zk::Member Saved(const zk::VariableName& field) {
    return zk::Member(zk::global[var::saveData].Get().pObj, field.Slot());
}
inline bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
inline bool Desktop(zk::Call& fn) { return static_cast<bool>(fn.call(zkc_Script_is_targeting_desktop)); }
inline zk::Value Text(zk::Call& fn, const char* key) { return fn.call(zkc_Script_get_text, zk::Value::String(key)); }
// The key's text followed by ": ON" or ": OFF".
zk::Value Switch(zk::Call& fn, const char* key, bool on);
// uiLayoutConfigManager.GetValue(key).
zk::Value Layout(zk::Call& fn, const char* key);
// The last state of the stack, and whether it is this screen.
zk::Value Top(zk::Call& fn);
bool OnTop(zk::Call& fn);
// element.offset[index] = value.
void SetOffset(const zk::Value& element, int32_t index, const zk::Value& value);
// A new struct of a constructor found by name, with the arguments; undefined
// (and one log line) when the game has no such constructor yet.
zk::Value NewNamed(zk::Call& fn, const char* name, std::initializer_list<zk::Value> args);
// The bus message handed to the sound-effect and menu music managers.
void PassToManagers(zk::Call& fn, const zk::Value& message);

// ---- The two menus' entries
// "background: " and the tile's name ("random" for -1).
zk::Value BackgroundLabel(zk::Call& fn);
// The next (the previous) menu background (-1, 0 … n − 1, -1 …), shown at
// once; posts 32.
void NextBackground(zk::Call& fn);
void PreviousBackground(zk::Call& fn);
// The next (the previous) locale, copied into the save record; posts 32.
void NextLanguage(zk::Call& fn);
void PreviousLanguage(zk::Call& fn);

// ---- The camera pages' preview
// Preview shake strength per unit of camShakeAmt, and the half-ranges.
inline constexpr double kPreviewIntensity = 0.0065, kShakeHalfWidth = 180, kShakeHalfHeight = 320;
// One preview shake lasts this long, restarted by every beat.
inline constexpr double kShakeSeconds = 0.175;
// The step of a running shake: the time left counts down with dt2; each
// step of it moves the preview to a new random offset, the last to 0.
void ShakeStep(zk::Call& fn);
// The preview's frame: 10 frames a second, looping.
zk::Value PreviewFrame(zk::Call& fn);

// ---- The touch pages' captions
// The key's text above the slider (`rise` up), wobbling half a pixel, its
// sines (10 and 5 radians a second) shifted by the phases.
void SliderCaption(zk::Call& fn, const zk::Value& slider, const char* key, double rise, double scale, double outline,
                   double phaseX = 0, double phaseY = 0);

// ---- Score display position and size
// The ranges the controls map onto: x offset, y offset and size.
struct Range {
    const zk::VariableName& field;
    double lo, hi;
    const char* key;
};
const Range (&ScoreRanges())[3];
// progress = map_range(lo, hi, 0, 1, value); value = map_range(0, 1, lo, hi, progress).
zk::Value ToProgress(zk::Call& fn, const Range& range, const zk::Value& value);
zk::Value FromProgress(zk::Call& fn, const Range& range, const zk::Value& progress);

}  // namespace settings
