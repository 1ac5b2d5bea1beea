// `CreditsState`, the credits screen pushed over the main menu: the lines of
// "credits.txt" in file order (a leading "*" marks a heading) and then the
// testers of "testers.txt" in a new random order, scrolling up endlessly in
// a 180 × 215 column drawn at a third of a three-times surface, with one
// "back" option below. A file that does not open reads as empty; the screen
// leaves at most once a step, and it frees its surface, lists and option
// list when it leaves.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(dt)
ZK_VARIABLE(mMenuVaraduv)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mLines)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mStartY)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mIsElementsTweenedIn)
ZK_VARIABLE(mCreditSurface)
ZK_VARIABLE(mSurfaceHeight)
ZK_VARIABLE(mCreditsOffset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(width)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(GetGlobalLeft)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(PopState)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_shuffle)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(file_text_open_read)
ZK_FUNCTION(file_text_eof)
ZK_FUNCTION(file_text_readln)
ZK_FUNCTION(file_text_close)
ZK_FUNCTION(string_char_at)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(string_length)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(show_debug_message)
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_METHOD(CreditsState, Back);
ZK_DECLARE_METHOD(CreditsState, TweenedIn);

using zk::Value;

namespace {
// The column: three times supersampled, 180 wide, rows 12 apart, text at
// 0.35, outlines 3 surface pixels out; it scrolls 32 pixels a second.
constexpr double kFactor = 3, kColumnWidth = 180, kRowPitch = 12, kTextScale = 0.35, kOutlineOffset = 3;
constexpr double kScrollSpeed = 32, kColumnHeight = 215, kRestartGap = 10;
// The rows' colours (0xRRGGBB): headings yellow, the rest pale grey-violet.
constexpr double kHeadingColour = 0xF7E26B, kPlainColour = 0xCCC9DC;
// The rows' entry slide: from 24 to 12 in 0.2 s.
constexpr double kSlideFrom = 24, kSlideTo = 12, kSlideSeconds = 0.2;
// The back option's list and its depth below the layout's row.
constexpr double kListWidth = 160, kListHeight = 20, kBackRow = 72;
// The blend factors of the column: colour by source alpha, alpha saturated.
constexpr double bm_src_alpha = 5, bm_inv_src_alpha = 6, bm_src_alpha_sat = 11;

Value Manager() { return zk::global[var::gameStateManager]; }
Value Layout(zk::Call& fn, const char* key) {
    return fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, Value::String(key));
}
// Opens a bundle text file; a file that does not open is said once in the
// log and reads as empty (-1): the end-of-file test never ends for it.
Value OpenText(zk::Call& fn, const char* name) {
    const Value file = fn.call(fun::file_text_open_read, Value::String(name));
    if (file < 0.0)
        fn.call(fun::show_debug_message, ZK_STR("CreditsState: ") + Value::String(name) + ZK_STR(" did not open"));
    return file;
}
}  // namespace

// OnEnter = function() {
//     instance_create(0, 0, o_CameraMan);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     var testers = ds_list_create(), file = file_text_open_read("testers.txt");
//     while (!file_text_eof(file)) ds_list_add(testers, file_text_readln(file));
//     ds_list_shuffle(testers); file_text_close(file);
//     file = file_text_open_read("credits.txt");
//     while (!file_text_eof(file)) {
//         var line = file_text_readln(file);
//         if (string_char_at(line, 1) == "*") {
//             ds_list_add(mColor, zk_color(0xF7E26B)); line = string_copy(line, 2, string_length(line) - 1);
//         } else ds_list_add(mColor, zk_color(0xCCC9DC));
//         ds_list_add(mLines, line);
//     }
//     file_text_close(file);
//     for (var i = 0; i < ds_list_size(testers); i++) { ds_list_add(mLines, testers[| i]); ds_list_add(mColor, zk_color(0xCCC9DC)); }
//     ds_list_destroy(testers);
//     DoTween(self, EaseOutBack, 0, 0.2, "mStartY", 24, 12, function() { mIsElementsTweenedIn = true; });
//     mUIContainer.AddOption(get_text("back"), Back); mUIContainer.Update();
// };
// An existing camera object is reused rather than a second one made.
ZK_METHOD(CreditsState, OnEnter) {
    fn.line(2);
    if (!fn.call(fun::instance_exists, obj::o_CameraMan)) fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_CameraMan);
    fn.line(3);
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(4);
    const Value testers = fn.call(fun::ds_list_create);
    Value file = OpenText(fn, "testers.txt");
    fn.line(5);
    if (file >= 0.0) {
        while (!fn.call(fun::file_text_eof, file)) fn.call(fun::ds_list_add, testers, fn.call(fun::file_text_readln, file));
        fn.line(6);
        fn.call(fun::file_text_close, file);
    }
    fn.call(fun::ds_list_shuffle, testers);
    fn.line(7);
    file = OpenText(fn, "credits.txt");
    const Value lines = fn.self[var::mLines], colours = fn.self[var::mColor];
    const Value plain = fn.call(zkc_Script_zk_color, kPlainColour);
    fn.line(8);
    while (file >= 0.0 && !fn.call(fun::file_text_eof, file)) {
        fn.line(9);
        Value line = fn.call(fun::file_text_readln, file);
        fn.line(10);
        if (fn.call(fun::string_char_at, line, 1.0) == ZK_STR("*")) {
            fn.line(11);
            fn.call(fun::ds_list_add, colours, fn.call(zkc_Script_zk_color, kHeadingColour));
            line = fn.call(fun::string_copy, line, 2.0, fn.call(fun::string_length, line) - 1.0);
        } else {
            fn.line(12);
            fn.call(fun::ds_list_add, colours, plain);
        }
        fn.line(13);
        fn.call(fun::ds_list_add, lines, line);
    }
    fn.line(15);
    if (file >= 0.0) fn.call(fun::file_text_close, file);
    fn.line(16);
    const Value count = fn.call(fun::ds_list_size, testers);
    for (Value i = 0.0; i < count; i += 1.0) {
        fn.call(fun::ds_list_add, lines, fn.call(fun::ds_list_find_value, testers, i));
        fn.call(fun::ds_list_add, colours, plain);
    }
    fn.line(17);
    fn.call(fun::ds_list_destroy, testers);
    fn.line(18);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, kSlideSeconds,
            ZK_STR("mStartY"), kSlideFrom, kSlideTo, fn.method(zkc_Method_CreditsState_TweenedIn));
    fn.line(19);
    const Value list = fn.self[var::mUIContainer];
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("back")), fn.method(zkc_Method_CreditsState_Back));
    fn.callOn(list, var::Update);
}

ZK_METHOD(CreditsState, TweenedIn) { fn.self[var::mIsElementsTweenedIn] = Value::Bool(true); }

// OnUpdate = function() {
//     mCreditsOffset -= dt * 32;
//     if (mCreditsOffset < -(ds_list_size(mLines) + 1) * 12) mCreditsOffset = mSurfaceHeight - 10;
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mUIContainer.Update();
//     if (inputManager.CheckButtonPressed("select") && mIsElementsTweenedIn) mUIContainer.SelectCurrentOption();
//     if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     titleMusicManager.Update();
// };
// Back through the option skips "quit" in the same step, which would take
// the menu off the stack too; the title music is updated either way.
ZK_METHOD(CreditsState, OnUpdate) {
    fn.line(2);
    fn.self[var::mCreditsOffset] -= zk::global[var::dt].Get() * kScrollSpeed;
    fn.line(3);
    if (fn.self[var::mCreditsOffset].Get() < -(fn.call(fun::ds_list_size, fn.self[var::mLines].Get()) + 1.0) * kRowPitch)
        fn.self[var::mCreditsOffset] = fn.self[var::mSurfaceHeight].Get() - kRestartGap;
    fn.line(4);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(5);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Update);
    fn.line(6);
    const bool selected = Pressed(fn, "select") && fn.self[var::mIsElementsTweenedIn].Get();
    if (selected) fn.callOn(fn.self[var::mUIContainer].Get(), var::SelectCurrentOption);
    fn.line(7);
    if (!selected && Pressed(fn, "quit")) {
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(8);
    const Value music = zk::global[var::titleMusicManager];
    if (fn.call(fun::variable_struct_exists, music, ZK_STR("Update"))) fn.callOn(music, var::Update);
}

// Back = function() { trigger_event(33, undefined); gameStateManager.PopState(); };
ZK_METHOD(CreditsState, Back) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED, Value::Undefined());
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
}

// The surface, the two lists and the option list go with the screen.
ZK_METHOD(CreditsState, OnExit) {
    if (fn.call(fun::surface_exists, fn.self[var::mCreditSurface].Get()))
        fn.call(fun::surface_free, fn.self[var::mCreditSurface].Get());
    fn.self[var::mCreditSurface] = noone;
    fn.call(fun::ds_list_destroy, fn.self[var::mLines].Get());
    fn.call(fun::ds_list_destroy, fn.self[var::mColor].Get());
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
}

ZK_METHOD(CreditsState, Nothing) {}

// OnEvent = function(message) { sfxManager.OnEvent(message); if (mMenuVaraduv != undefined) mMenuVaraduv.OnEvent(message); };
ZK_METHOD(CreditsState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    const Value mascot = fn.self[var::mMenuVaraduv];
    if (!fn.call(fun::is_undefined, mascot)) fn.callOn(mascot, var::OnEvent, fn.arg(0));
}

// OnDraw: the rows on the surface at three times their size, then the
// surface at a third through the credits shader, centred on the back option.
ZK_METHOD(CreditsState, OnDraw) {
    fn.line(2);
    if (!fn.call(fun::surface_exists, fn.self[var::mCreditSurface].Get()))
        fn.self[var::mCreditSurface] = fn.call(fun::surface_create, kColumnWidth * kFactor,
                                               fn.self[var::mSurfaceHeight].Get() * kFactor);
    const Value surface = fn.self[var::mCreditSurface];
    fn.line(3);
    fn.call(fun::surface_set_target, surface);
    fn.call(fun::draw_clear_alpha, 0.0, 0.0);
    fn.line(4);
    fn.call(fun::draw_set_font, fnt::fnt_main);
    fn.call(fun::draw_set_halign, fa_center);
    fn.call(fun::draw_set_valign, fa_top);
    fn.line(5);
    const Value lines = fn.self[var::mLines], colours = fn.self[var::mColor];
    const Value n = fn.call(fun::ds_list_size, lines);
    const Value startY = fn.self[var::mStartY], scroll = fn.self[var::mCreditsOffset];
    for (Value i = 0.0; i < n; i += 1.0) {
        fn.line(6);
        fn.call(zkc_Script_draw_outline_text, kColumnWidth / 2 * kFactor, (startY + i * kRowPitch + scroll) * kFactor,
                fn.call(fun::ds_list_find_value, lines, i), kTextScale * kFactor,
                fn.call(fun::ds_list_find_value, colours, i), kOutlineOffset);
    }
    fn.line(8);
    fn.call(fun::surface_reset_target);
    fn.line(9);
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
    fn.line(10);
    fn.call(fun::shader_set, shd::sh_Credits);
    fn.line(11);
    const Value list = fn.self[var::mUIContainer];
    const Value cx = fn.callOn(list, var::GetGlobalLeft) + zk::On(list)[var::width].Get() * 0.5;
    fn.call(fun::draw_surface_ext, surface, cx - kColumnWidth / 2, fn.call(zkc_Script_get_offset_y), 1.0 / kFactor,
            1.0 / kFactor, 0.0, c_white, 1.0);
    fn.line(12);
    fn.call(fun::shader_reset);
    fn.line(13);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    fn.line(14);
    fn.callOn(list, var::Draw);
}

// OnResize = function() {
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
// };
ZK_METHOD(CreditsState, OnResize) {
    fn.line(2);
    const Value list = fn.self[var::mUIContainer];
    zk::On(list)[var::hAnchor] = Layout(fn, "ModeSelectionStateHAnchor");
    fn.line(3);
    Value offset = zk::On(list)[var::offset];
    zk::Store(offset, 0, Layout(fn, "ModeSelectionStateOffsetX"));
    zk::On(list)[var::offset] = offset;
}

// function CreditsState(left, right, jump, zone, mascot) : GameState() constructor
ZK_CONSTRUCTOR(CreditsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_CreditsState_OnEnter},
                                               {var::OnUpdate, zkc_Method_CreditsState_OnUpdate},
                                               {var::OnExit, zkc_Method_CreditsState_OnExit},
                                               {var::OnPause, zkc_Method_CreditsState_Nothing},
                                               {var::OnResume, zkc_Method_CreditsState_Nothing},
                                               {var::OnEvent, zkc_Method_CreditsState_OnEvent},
                                               {var::OnDraw, zkc_Method_CreditsState_OnDraw},
                                               {var::OnResize, zkc_Method_CreditsState_OnResize}});
    fn.line(2);
    fn.self[var::mMenuVaraduv] = fn.arg(4);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(7);
    fn.self[var::mLines] = fn.call(fun::ds_list_create);
    fn.self[var::mColor] = fn.call(fun::ds_list_create);
    fn.self[var::mStartY] = 0.0;
    fn.line(10);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::vAnchor] = zk::Int64(1);
    zk::On(list)[var::hAnchor] = Layout(fn, "ModeSelectionStateHAnchor");
    zk::On(list)[var::offset] =
        widgets::Array({Layout(fn, "ModeSelectionStateOffsetX"), kBackRow + Layout(fn, "CreditsStateOffsetY")});
    fn.self[var::mUIContainer] = list;
    fn.line(14);
    fn.self[var::mIsElementsTweenedIn] = Value::Bool(false);
    fn.self[var::mCreditSurface] = noone;
    fn.self[var::mSurfaceHeight] = kColumnHeight;
    fn.self[var::mCreditsOffset] = kColumnHeight - kRestartGap;
}
