// Test only: `LayoutFixtureState`, a settings-like screen for the headless
// checks of the screen layout, built into the probe programs and the layout
// benchmark (not the shipped game) and reached only through the
// ZENTRIK_START_STATE setting ("LayoutFixtureState 1" turns tate mode on): a
// swaying title, an option list with a meter (up and down move the
// highlight, left and right sweep the meter) and the rank staircase of a
// score of 57. Entering it lays the screen out anew at the next step, as
// the settings screens do; each resize is logged with the display, camera,
// port and GUI sizes, and the application surface's at the next drawing.
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

ZK_VARIABLE(mList)
ZK_VARIABLE(mTate)
ZK_VARIABLE(mResized)
ZK_VARIABLE(mAspect)
ZK_VARIABLE(mTitle)
ZK_VARIABLE(mRank)
ZK_VARIABLE(mText)
ZK_VARIABLE(mHAlign)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(textManager)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(AddMeterOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnEvent)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_BUILTIN_VARIABLE(view_wport)
ZK_BUILTIN_VARIABLE(view_hport)
ZK_BUILTIN_VARIABLE(application_surface)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(surface_get_width)
ZK_FUNCTION(surface_get_height)
ZK_FUNCTION(display_get_width)
ZK_FUNCTION(display_get_height)
ZK_FUNCTION(display_get_gui_width)
ZK_FUNCTION(display_get_gui_height)

namespace {
// The dark backdrop.
constexpr double kBackdrop = 0x3A2A22;
// The score whose ranks the staircase shows.
constexpr double kFixtureScore = 57;

zk::Value Size(zk::Call& fn, const zk::Value& w, const zk::Value& h) {
    return fn.call(fun::string, w) + ZK_STR("x") + fn.call(fun::string, h);
}
}  // namespace

ZK_METHOD(LayoutFixtureState, OnEnter) {
    const zk::Value locale = zk::On(zk::global[var::textManager].Get())[var::mLocale];
    fn.call(fun::show_debug_message, ZK_STR("layout fixture: mLocale ") + fn.call(fun::string, locale));
    fn.call(zkc_Script_set_tate_mode, zk::Value::Bool(fn.self[var::mTate].Get() == 1.0));
    zk::On(obj::o_ScreenResizer.AsValue())[var::mAspect] = 0.0;
    const zk::Value title = zk::New(fn, zkc_Script_TitleDisplay_code);
    zk::On(title)[var::mText] = fn.call(zkc_Script_get_text, ZK_STR("settings"));
    zk::On(title)[var::mHAlign] = 1.0;
    zk::On(title)[var::hAnchor] = zk::Int64(1);
    zk::On(title)[var::offset] = widgets::Array({0.0, 10.0});
    fn.self[var::mTitle] = title;
    const zk::Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, 160.0, 140.0);
    zk::On(list)[var::hAnchor] = zk::Int64(1);
    zk::On(list)[var::offset] = widgets::Array({0.0, 48.0});
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("start_game")));
    fn.callOn(list, var::AddMeterOption, fn.call(zkc_Script_get_text, ZK_STR("music")), 0.25);
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("credits")));
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("back")));
    fn.self[var::mList] = list;
    const zk::Value rank = zk::New(fn, zkc_Script_RankDisplay_code, kFixtureScore);
    zk::On(rank)[var::vAnchor] = zk::Int64(2);
    zk::On(rank)[var::offset] = widgets::Array({14.0, 20.0});
    fn.self[var::mRank] = rank;
}

ZK_METHOD(LayoutFixtureState, OnExit) { fn.callOn(fn.self[var::mList].Get(), var::Cleanup); }

ZK_METHOD(LayoutFixtureState, OnUpdate) {
    const zk::Value list = fn.self[var::mList];
    if (Pressed(fn, "up")) fn.callOn(list, var::NextOption, -1.0);
    if (Pressed(fn, "down")) fn.callOn(list, var::NextOption, 1.0);
    if (Pressed(fn, "select")) fn.callOn(list, var::SelectCurrentOption);
    fn.callOn(list, var::Update);
    for (const zk::VariableName* widget : {&var::mTitle, &var::mRank}) {
        fn.callOn(fn.self[*widget].Get(), var::Update);
        fn.callOn(fn.self[*widget].Get(), var::PostUpdate);
    }
}

ZK_METHOD(LayoutFixtureState, OnDraw) {
    if (fn.self[var::mResized].Get()) {
        const zk::Value surface = fn.builtin(var::application_surface);
        fn.call(fun::show_debug_message,
                ZK_STR("layout fixture: surface ") +
                    Size(fn, fn.call(fun::surface_get_width, surface), fn.call(fun::surface_get_height, surface)));
        fn.self[var::mResized] = zk::Value::Bool(false);
    }
    fn.call(zkc_Script_draw_fullscreen_quad, kBackdrop, 1.0);
    fn.callOn(fn.self[var::mRank].Get(), var::Draw);
    fn.callOn(fn.self[var::mList].Get(), var::Draw);
    fn.callOn(fn.self[var::mTitle].Get(), var::Draw);
}

// Laid out again for the new shape (the title and list centred in the
// height, the staircase kept at the bottom); the camera, port and GUI logged,
// and the surface at the next drawing, once the engine has resized it.
ZK_METHOD(LayoutFixtureState, OnResize) {
    const zk::Value offsetY = fn.call(zkc_Script_get_offset_y);
    zk::On(fn.self[var::mTitle].Get())[var::offset][1] = offsetY + 10.0;
    zk::On(fn.self[var::mList].Get())[var::offset][1] = offsetY + 48.0;
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    fn.call(fun::show_debug_message,
            ZK_STR("layout fixture: resize display ") +
                Size(fn, fn.call(fun::display_get_width), fn.call(fun::display_get_height)) + ZK_STR(" camera ") +
                Size(fn, fn.call(fun::camera_get_view_width, camera), fn.call(fun::camera_get_view_height, camera)) +
                ZK_STR(" port ") + Size(fn, fn.builtin(var::view_wport)[0], fn.builtin(var::view_hport)[0]) +
                ZK_STR(" gui ") + Size(fn, fn.call(fun::display_get_gui_width), fn.call(fun::display_get_gui_height)));
    fn.self[var::mResized] = zk::Value::Bool(true);
}

ZK_METHOD(LayoutFixtureState, OnEvent) {}

ZK_CONSTRUCTOR(LayoutFixtureState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_LayoutFixtureState_OnEnter},
                                               {var::OnExit, zkc_Method_LayoutFixtureState_OnExit},
                                               {var::OnUpdate, zkc_Method_LayoutFixtureState_OnUpdate},
                                               {var::OnDraw, zkc_Method_LayoutFixtureState_OnDraw},
                                               {var::OnResize, zkc_Method_LayoutFixtureState_OnResize},
                                               {var::OnEvent, zkc_Method_LayoutFixtureState_OnEvent}});
    fn.self[var::mTate] = fn.arg(0);
    fn.self[var::mResized] = zk::Value::Bool(false);
}
