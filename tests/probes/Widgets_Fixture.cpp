// Test only: `WidgetsFixtureState`, a screen with one of each widget for the
// headless checks, built into the probe programs (not the shipped game) and
// reached only through the ZENTRIK_START_STATE setting. It
// logs the text manager's locale when entered, shows its caption in that
// locale, one outlined text in each of EN, DE, JA and KO, and the widgets in
// rows down the 180 x 320 view; a touch starting in the scroll box makes its
// image flicker, and the NEXT button turns the page.
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

ZK_VARIABLE(mRoot)
ZK_VARIABLE(mTurner)
ZK_VARIABLE(mScroll)
ZK_VARIABLE(mTouch)
ZK_VARIABLE(mFlicker)
ZK_VARIABLE(mName)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(mText)
ZK_VARIABLE(textManager)
ZK_VARIABLE(dt)
ZK_VARIABLE(evt)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(progress)
ZK_VARIABLE(edgeThreshold)
ZK_VARIABLE(targetOffsetY)
ZK_VARIABLE(OnClick)
ZK_VARIABLE(textScale)
ZK_VARIABLE(textAnchor)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(AddPage)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(TurnPage)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(gpu_set_blendmode)

namespace {
// The dark backdrop, and the darker band under the name display.
constexpr double kBackdrop = 0x3A2A22;
constexpr double kBand = 0x140C08;
// The locales of the outlined-text row: EN, DE, JA, KO.
constexpr double kRowLocales[] = {0, 2, 9, 10};

// A widget made by its constructor, anchored and offset, added to `parent`.
zk::Value Place(zk::Call& fn, const zk::Value& parent, const zk::Value& widget, int64_t hAnchor, int64_t vAnchor,
                double dx, double dy) {
    zk::On(widget)[var::hAnchor] = zk::Int64(hAnchor);
    zk::On(widget)[var::vAnchor] = zk::Int64(vAnchor);
    zk::On(widget)[var::offset] = widgets::Array({dx, dy});
    fn.callOn(parent, var::AddElement, widget);
    return widget;
}
}  // namespace

ZK_METHOD(WidgetsFixtureState, TurnPage) { fn.callOn(fn.self[var::mTurner].Get(), var::NextPage, 1.0); }

ZK_METHOD(WidgetsFixtureState, OnEnter) {
    const zk::Value locale = zk::On(zk::global[var::textManager].Get())[var::mLocale];
    fn.call(fun::show_debug_message, ZK_STR("widgets fixture: mLocale ") + fn.call(fun::string, locale));
    const zk::Value root = zk::New(fn, zkc_Script_UIContainer_code, 180.0, 320.0);
    fn.self[var::mRoot] = root;
    // The caption in the current locale.
    Place(fn, root,
          zk::New(fn, zkc_Script_UIText_code, fn.call(zkc_Script_get_text, ZK_STR("start_game")), 1.0, 1.0, 1.0,
                  zk::Value::Bool(true)),
          1, 0, 0, 14);
    Place(fn, root, zk::New(fn, zkc_Script_UITextExt_code, ZK_STR("ONE OF EACH WIDGET"), 0.5, 10.0, 170.0), 1, 0, 0,
          102);
    // The row of touch widgets.
    const zk::Value jump = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    Place(fn, root, jump, 0, 0, 30, 125);
    Place(fn, root, zk::New(fn, zkc_Script_UICheckbox_code, spr::s_CheckboxEmpty, spr::s_CheckboxTicked), 0, 0, 75,
          125);
    const zk::Value next = zk::New(fn, zkc_Script_UITextButton_code, fnt::fnt_main, ZK_STR("NEXT"), spr::s_ButtonRight,
                                   spr::s_ButtonRightDown);
    zk::On(next)[var::textScale] = 0.5;
    zk::On(next)[var::textAnchor] = widgets::Array({0.0, 25.0});  // the caption under the button
    zk::On(next)[var::OnClick] = fn.method(zkc_Method_WidgetsFixtureState_TurnPage);
    Place(fn, root, next, 0, 0, 115, 125);
    const zk::Value scroll = zk::New(fn, zkc_Script_UIVerticalScrollBox_code, 30.0, 30.0);
    zk::On(scroll)[var::edgeThreshold] = 20.0;
    Place(fn, root, scroll, 0, 0, 145, 110);
    zk::On(scroll)[var::targetOffsetY] = 110.0;
    const zk::Value image = Place(fn, scroll, zk::New(fn, zkc_Script_UIImage_code, spr::s_Tick), 1, 1, 0, 0);
    fn.self[var::mScroll] = scroll;
    fn.self[var::mTouch] = zk::New(fn, zkc_Script_UIContainerTouchBehavior_code, scroll);
    fn.self[var::mFlicker] = zk::New(fn, zkc_Script_UIFlickerBehavior_code, widgets::Array({image}));
    // The slider, the progress bar at a quarter and the prompt.
    Place(fn, root, zk::New(fn, zkc_Script_UISlider_code), 1, 0, 0, 160);
    const zk::Value bar = zk::New(fn, zkc_Script_UIProgressBar_code, spr::s_TimerFrame, spr::s_TimerFill);
    zk::On(bar)[var::progress] = 0.25;
    Place(fn, root, bar, 1, 0, 0, 185);
    Place(fn, root,
          zk::New(fn, zkc_Script_UIButtonPrompt_code, spr::s_GamepadButtons,
                  fn.call(zkc_Script_get_text, ZK_STR("jump"))),
          1, 0, 0, 294);
    // Two pages, each a label.
    const zk::Value turner = zk::New(fn, zkc_Script_UIPageTurner_code);
    fn.self[var::mTurner] = turner;
    for (const char* label : {"PAGE 1", "PAGE 2"}) {
        const zk::Value page =
            fn.callOn(turner, var::AddPage, 180.0, 24.0, zk::Int64(0), zk::Int64(0), widgets::Array({0.0, 203.0}));
        Place(fn, page, zk::New(fn, zkc_Script_UIText_code, zk::Value::String(label), 1.0), 1, 1, 0, 0);
    }
    // The name display, drawn over its band.
    const zk::Value name = zk::New(fn, zkc_Script_NameDisplay_code);
    zk::On(name)[var::mText] = fn.call(zkc_Script_get_text, ZK_STR("mode_classic"));
    zk::On(name)[var::hAnchor] = zk::Int64(1);
    zk::On(name)[var::offset] = widgets::Array({0.0, 262.0});
    fn.self[var::mName] = name;
}

ZK_METHOD(WidgetsFixtureState, OnExit) {
    fn.callOn(fn.self[var::mRoot].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mScroll].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mTurner].Get(), var::Cleanup);
}

ZK_METHOD(WidgetsFixtureState, OnUpdate) {
    fn.callOn(fn.self[var::mTouch].Get(), var::Update);
    fn.callOn(fn.self[var::mFlicker].Get(), var::Update);
    fn.callOn(fn.self[var::mRoot].Get(), var::Update, zk::global[var::dt].Get());
    fn.callOn(fn.self[var::mTurner].Get(), var::Update);
    fn.callOn(fn.self[var::mName].Get(), var::Update);
    fn.callOn(fn.self[var::mName].Get(), var::PostUpdate);
}

ZK_METHOD(WidgetsFixtureState, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, kBackdrop, 1.0);
    fn.callOn(fn.self[var::mRoot].Get(), var::Draw);
    fn.callOn(fn.self[var::mTurner].Get(), var::Draw);
    // One outlined text per locale of the row, each in its locale's font.
    const zk::Value manager = zk::global[var::textManager];
    const zk::Value saved = zk::On(manager)[var::mLocale];
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    double y = 38;
    for (double locale : kRowLocales) {
        zk::On(manager)[var::mLocale] = locale;
        fn.call(zkc_Script_draw_set_font_localized);
        fn.call(zkc_Script_draw_outline_text_localized, 90.0, y,
                fn.call(zkc_Script_get_text_ext, ZK_STR("start_game"), locale), 1.0, c_white);
        y += 16;
    }
    zk::On(manager)[var::mLocale] = saved;
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, 0.0, 240.0, 180.0, 46.0, 0.0, kBand, 1.0);
    fn.callOn(fn.self[var::mName].Get(), var::Draw);
    fn.call(fun::gpu_set_blendmode, 0.0);
}

// A touch that began in the scroll box (event 30) makes its image flicker.
ZK_METHOD(WidgetsFixtureState, OnEvent) {
    if (zk::On(fn.arg(0))[var::evt].Get() == zk::Event(GameEvent::CONTAINER_TOUCHED))
        fn.callOn(fn.self[var::mFlicker].Get(), var::Flicker);
}

ZK_CONSTRUCTOR(WidgetsFixtureState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_WidgetsFixtureState_OnEnter},
                                               {var::OnExit, zkc_Method_WidgetsFixtureState_OnExit},
                                               {var::OnUpdate, zkc_Method_WidgetsFixtureState_OnUpdate},
                                               {var::OnDraw, zkc_Method_WidgetsFixtureState_OnDraw},
                                               {var::OnEvent, zkc_Method_WidgetsFixtureState_OnEvent}});
}
