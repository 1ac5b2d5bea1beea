// `ModeSelectionState`, the screen over the main menu on which the player
// picks the mode to play: one page per unlocked mode (its title, animated
// panel and flickering name; the phantom page also tells of a bonus event),
// then a page that leads back to the menu. Left and right turn the pages
// with wrapping, select confirms the mode and leaves through the wipe for a
// round of it, quit goes back. The phantom and barrage pages change the
// room's backdrop, and the first showing of each flashes the screen. A step
// leaves the stack at most once, and the screen frees its containers and
// page turner when it goes.
//   ---- Building the pages
//   ---- Turning pages and the backdrop
//   ---- Step, events and drawing
//   ---- Handlers
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "screens/Screens.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(backgroundTile)
ZK_VARIABLE(checkeredSprites)
ZK_VARIABLE(suddenDeathSprite)
ZK_VARIABLE(saveData)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(lastSelectedMode)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mMenuVaraduv)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mPhantomModeHighlighted)
ZK_VARIABLE(mBarrageModeHighlighted)
ZK_VARIABLE(mBarrageModeBgIndex)
ZK_VARIABLE(mClassicPanel)
ZK_VARIABLE(mPhantomPanel)
ZK_VARIABLE(mBarragePanel)
ZK_VARIABLE(mNameDisplay)
ZK_VARIABLE(mMulAnimProgress)
ZK_VARIABLE(mArrowContainer)
ZK_VARIABLE(mArrows)
ZK_VARIABLE(mConfirmButton)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mPageY)
ZK_VARIABLE(mPages)
ZK_VARIABLE(mPageIndex)
ZK_VARIABLE(mText)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mAmplitude)
ZK_VARIABLE(mDrawArrows)
ZK_VARIABLE(elements)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(active)
ZK_VARIABLE(visible)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(ChangePage)
ZK_VARIABLE(UpdateBG)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnPageTurn)
ZK_VARIABLE(OnPageUpdate)
ZK_VARIABLE(PageTurned)
ZK_VARIABLE(PageUpdated)
ZK_VARIABLE(ReturnToMenu)
ZK_VARIABLE(Confirm)
ZK_VARIABLE(StartClassic)
ZK_VARIABLE(StartPhantom)
ZK_VARIABLE(StartBarrage)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(AddPage)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(GetPageCount)
ZK_VARIABLE(CompareCurrentPageTag)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(PopState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(ChangeState)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(irandom)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(make_colour_rgb)
ZK_FUNCTION(array_length)
ZK_FUNCTION(max)
ZK_FUNCTION(sin)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_change)
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(GamePlayState);
ZK_DECLARE_SCRIPT(CharNavigationArrow);
ZK_DECLARE_SCRIPT(ClassicModePanel);
ZK_DECLARE_SCRIPT(PhantomModePanel);
ZK_DECLARE_SCRIPT(BarrageModePanel);
ZK_DECLARE_SCRIPT(EventBonusDescription);
ZK_DECLARE_METHOD(ModeSelectionState, PageTurned);
ZK_DECLARE_METHOD(ModeSelectionState, PageUpdated);
ZK_DECLARE_METHOD(ModeSelectionState, ReturnToMenu);
ZK_DECLARE_METHOD(ModeSelectionState, Confirm);
ZK_DECLARE_METHOD(ModeSelectionState, StartClassic);
ZK_DECLARE_METHOD(ModeSelectionState, StartPhantom);
ZK_DECLARE_METHOD(ModeSelectionState, StartBarrage);

using zk::Value;

namespace {
// Mode numbers, which are also the mode pages' indexes and tags.
constexpr double kClassic = 0, kPhantom = 1, kBarrage = 2;
// A mode page's size; the return page's and the confirm option's height.
constexpr double kPageSize = 160, kOptionHeight = 24;
// The pages sit this far above the layout's vertical offset.
constexpr double kPageRaise = 42;
// Within a page: the title, the panel and the name, by their offsets.
constexpr double kTitleY = -24, kTitleScale = 0.5, kPanelY = -10, kNameY = 38, kNameScale = 0.825;
// The confirm option sits this far below the layout's vertical offset.
constexpr double kConfirmBelow = 38;
// The arrows' container, its offset, and the arrows' height within it.
constexpr double kArrowBoxWidth = 160, kArrowBoxHeight = 200, kArrowBoxY = -16, kArrowY = -32;
// The arrows' nudge after a turn: its start, its ease rate, its reach.
constexpr double kNudgeStart = 0.95, kNudgeRate = 5, kNudgeReach = 120;
// A new page starts this far towards the side it came from and glides back.
constexpr double kTurnShift = 8, kGlideRate = 10;
// The pages' bob: 2 units, twice a radian a second.
constexpr double kBobPixels = 2, kBobRate = 2;
// The flash on a first showing: strength, fade and a light grey.
constexpr double kFlashStrength = 0.45, kFlashFade = 0.35, kFlashColour = 0xE3E3E3;
// The names' flicker: each channel drawn afresh from this range.
constexpr double kPaleLow = 150, kPaleHigh = 210;
// The name keys of the three modes.
constexpr const char* kModeNames[] = {"mode_classic", "mode_phantom", "mode_barrage"};

Value Manager() { return zk::global[var::gameStateManager]; }
bool Defined(const zk::Call& fn, const Value& value) { return !fn.call(fun::is_undefined, value); }
Value Layout(zk::Call& fn, const char* key) {
    return fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, Value::String(key));
}
Value OffsetX(zk::Call& fn) { return Layout(fn, "ModeSelectionStateOffsetX"); }
Value HAnchor(zk::Call& fn) { return Layout(fn, "ModeSelectionStateHAnchor"); }
// The checkered tiles of the background catalogue's first entry.
Value CheckeredTiles() { return zk::On(zk::At(zk::global[var::backgrounds].Get(), 0))[var::checkeredSprites]; }
Value PageList(zk::Call& fn) { return zk::On(fn.self[var::mPages].Get())[var::mPages]; }
Value PageIndex(zk::Call& fn) { return zk::On(fn.self[var::mPages].Get())[var::mPageIndex]; }
Value LastPage(zk::Call& fn) { return fn.callOn(fn.self[var::mPages].Get(), var::GetPageCount) - 1.0; }
void SetOffset(const Value& element, int32_t axis, const Value& value) {
    Value offset = zk::On(element)[var::offset];
    zk::Store(offset, axis, value);
    zk::On(element)[var::offset] = offset;
}
}  // namespace

// ---- Building the pages

// OnEnter: the mode pages (barrage only when unlocked) and the return page,
// opened at the last chosen mode; the confirm option and the arrows.
ZK_METHOD(ModeSelectionState, OnEnter) {
    fn.line(2);
    const Value h = HAnchor(fn), x = OffsetX(fn);
    const Value pages = fn.self[var::mPages];
    const int32_t modes = fn.call(zkc_Script_is_mode_unlocked, kBarrage) ? 3 : 2;
    const zk::Code* panels[] = {&zkc_Script_ClassicModePanel_code, &zkc_Script_PhantomModePanel_code,
                                &zkc_Script_BarrageModePanel_code};
    const zk::VariableName* slots[] = {&var::mClassicPanel, &var::mPhantomPanel, &var::mBarragePanel};
    for (int32_t mode = 0; mode < modes; ++mode) {
        fn.line(4);
        const Value page = fn.callOn(pages, var::AddPage, kPageSize, kPageSize, h, zk::Int64(1),
                                     widgets::Array({x, fn.self[var::mPageY].Get()}),
                                     zk::FunctionRef(zkc_Script_UIContainer_code), static_cast<double>(mode));
        fn.line(5);
        const Value title = zk::New(fn, zkc_Script_TitleDisplay_code);
        zk::On(title)[var::hAnchor] = zk::Int64(0);
        zk::On(title)[var::vAnchor] = zk::Int64(0);
        zk::On(title)[var::offset] = widgets::Array({0.0, kTitleY});
        zk::On(title)[var::mScale] = kTitleScale;
        zk::On(title)[var::mText] = fn.call(zkc_Script_get_text, ZK_STR("game_mode"));
        fn.callOn(page, var::AddElement, title);
        fn.line(11);
        const Value panel = zk::New(fn, *panels[mode]);
        zk::On(panel)[var::hAnchor] = zk::Int64(1);
        zk::On(panel)[var::vAnchor] = zk::Int64(1);
        SetOffset(panel, 1, kPanelY);
        fn.self[*slots[mode]] = panel;
        fn.callOn(page, var::AddElement, panel);
        fn.line(16);
        const Value name = zk::New(fn, zkc_Script_NameDisplay_code);
        zk::On(name)[var::hAnchor] = zk::Int64(1);
        zk::On(name)[var::vAnchor] = zk::Int64(1);
        SetOffset(name, 1, kNameY);
        zk::On(name)[var::mText] = fn.call(zkc_Script_get_text, Value::String(kModeNames[mode]));
        Value amplitude = zk::On(name)[var::mAmplitude];
        zk::Store(amplitude, 1, 1.0);
        zk::On(name)[var::mAmplitude] = amplitude;
        zk::On(name)[var::mScale] = kNameScale;
        fn.self[var::mNameDisplay][mode] = name;
        fn.callOn(page, var::AddElement, name);
        if (mode == kPhantom) {
            fn.line(24);
            fn.callOn(page, var::AddElement, zk::New(fn, zkc_Script_EventBonusDescription_code, kPhantom));
        }
    }
    fn.line(26);
    const Value back = fn.callOn(pages, var::AddPage, kPageSize, kOptionHeight, h, zk::Int64(1),
                                 widgets::Array({x, fn.self[var::mPageY].Get()}),
                                 zk::FunctionRef(zkc_Script_SelectableOptionsContainer_code));
    fn.callOn(back, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("return_to_menu")),
              fn.method(zkc_Method_ModeSelectionState_ReturnToMenu));
    fn.line(29);
    fn.callOn(fn.self.AsValue(), var::ChangePage, zk::global[var::lastSelectedMode].Get());
    fn.line(30);
    fn.callOn(pages, var::Update);
    fn.line(31);
    const Value confirm = fn.self[var::mConfirmButton];
    fn.callOn(confirm, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("confirm")),
              fn.method(zkc_Method_ModeSelectionState_Confirm));
    zk::On(fn.call(fun::ds_list_find_value, zk::On(confirm)[var::elements], 0.0))[var::mDrawArrows] = Value::Bool(false);
    zk::On(confirm)[var::offset] = widgets::Array({x, Layout(fn, "ModeSelectionStateOffsetY") + kConfirmBelow});
    fn.callOn(confirm, var::Update);
    fn.line(36);
    const Value arrows = zk::New(fn, zkc_Script_UIContainer_code, kArrowBoxWidth, kArrowBoxHeight);
    fn.self[var::mArrowContainer] = arrows;
    zk::On(arrows)[var::hAnchor] = h;
    zk::On(arrows)[var::vAnchor] = zk::Int64(1);
    zk::On(arrows)[var::offset] = widgets::Array({x, kArrowBoxY});
    for (int32_t i = 0; i < 2; ++i) {
        fn.line(41);
        const Value arrow = zk::At(fn.self[var::mArrows].Get(), i);
        zk::On(arrow)[var::hAnchor] = zk::Int64(i == 0 ? 2 : 0);
        zk::On(arrow)[var::vAnchor] = zk::Int64(1);
        SetOffset(arrow, 1, kArrowY);
        fn.callOn(arrows, var::AddElement, arrow);
    }
    fn.line(46);
    fn.callOn(arrows, var::Update);
}

// ---- Turning pages and the backdrop

// ChangePage(direction): turn, restart the phantom figure, set the backdrop.
ZK_METHOD(ModeSelectionState, ChangePage) {
    const Value pages = fn.self[var::mPages];
    fn.line(2);
    fn.callOn(pages, var::NextPage, fn.arg(0));
    fn.line(3);
    zk::On(fn.self[var::mPhantomPanel].Get())[var::mElapsed] = 0.0;
    fn.line(4);
    fn.callOn(fn.self.AsValue(), var::UpdateBG, fn.callOn(pages, var::CompareCurrentPageTag, kPhantom),
              fn.callOn(pages, var::CompareCurrentPageTag, kBarrage));
}

// UpdateBG(isPhantom = false, isBarrage = false): the phantom page shows the
// chosen background's sudden-death art, the barrage page its own checkered
// tile, every other page the menu's tile; the first showing of each of the
// two flashes the screen.
ZK_METHOD(ModeSelectionState, UpdateBG) {
    fn.line(2);
    const Value tile = zk::global[var::backgroundTile];
    const Value background = fn.call(fun::layer_background_get_id, fn.call(fun::layer_get_id, ZK_STR("Background")));
    const bool phantom = static_cast<bool>(widgets::ArgOr(fn, 0, Value::Bool(false)));
    const bool barrage = static_cast<bool>(widgets::ArgOr(fn, 1, Value::Bool(false)));
    if (phantom || barrage) {
        fn.line(phantom ? 5 : 9);
        const zk::VariableName& seen = phantom ? var::mPhantomModeHighlighted : var::mBarrageModeHighlighted;
        if (!fn.self[seen].Get()) {
            fn.self[seen] = Value::Bool(true);
            Post(fn, phantom ? GameEvent::PHANTOM_MODE_HIGHLIGHTED : GameEvent::BARRAGE_MODE_HIGHLIGHTED);
            fn.call(zkc_Script_camera_flash, kFlashStrength, kFlashFade, kFlashColour);
        }
    }
    if (phantom) {
        fn.line(7);
        const Value record = fn.call(fun::max, 0.0, zk::On(zk::global[var::saveData].Get())[var::backgroundIndex]);
        fn.call(fun::layer_background_change, background,
                zk::On(zk::At(zk::global[var::backgrounds].Get(), record.Int()))[var::suddenDeathSprite].Get());
    } else if (barrage) {
        fn.line(11);
        fn.call(fun::layer_background_change, background, zk::At(CheckeredTiles(), fn.self[var::mBarrageModeBgIndex].Get().Int()));
    } else {
        fn.line(13);
        fn.call(fun::layer_background_change, background, tile);
    }
}

// The turned-to page starts 8 units towards the side it came from.
ZK_METHOD(ModeSelectionState, PageTurned) {
    fn.line(2);
    const Value page = fn.call(fun::ds_list_find_value, PageList(fn), PageIndex(fn));
    SetOffset(page, 0, OffsetX(fn) - fn.arg(0) * kTurnShift);
}

// Every page every step: it glides back to its place and bobs with the rest.
ZK_METHOD(ModeSelectionState, PageUpdated) {
    const Value page = fn.arg(0);
    fn.line(2);
    const Value ox = zk::On(page)[var::offset][0];
    SetOffset(page, 0, ox + (OffsetX(fn) - ox) * zk::global[var::dt2].Get() * kGlideRate);
    fn.line(3);
    SetOffset(page, 1,
              fn.self[var::mPageY].Get() + fn.call(fun::sin, fn.self[var::mElapsed].Get() * kBobRate) * kBobPixels);
}

// ---- Step, events and drawing

// OnUpdate: music, animation, controls and pages; a turn on left or right;
// then at most one leave: back on the return page, quit, or confirm on a
// mode page.
ZK_METHOD(ModeSelectionState, OnUpdate) {
    const Value step = zk::global[var::dt2];
    fn.line(2);
    screens::UpdateTitleMusic(fn);
    fn.line(3);
    fn.self[var::mMulAnimProgress] += (1.0 - fn.self[var::mMulAnimProgress].Get()) * step * kNudgeRate;
    fn.self[var::mElapsed] += step;
    fn.line(4);
    const Value names = fn.self[var::mNameDisplay];
    for (int32_t i = 0; i < 3; ++i) {
        const Value name = zk::At(names, i);
        if (!Defined(fn, name)) continue;
        const Value red = fn.call(fun::irandom_range, kPaleLow, kPaleHigh);
        const Value green = fn.call(fun::irandom_range, kPaleLow, kPaleHigh);
        const Value blue = fn.call(fun::irandom_range, kPaleLow, kPaleHigh);
        zk::On(name)[var::mColor] = fn.call(fun::make_colour_rgb, red, green, blue);
    }
    fn.line(6);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(7);
    fn.callOn(fn.self[var::mPages].Get(), var::Update);
    fn.line(8);
    const Value last = LastPage(fn);
    const Value confirm = fn.self[var::mConfirmButton];
    zk::On(confirm)[var::active] = Value::Bool(PageIndex(fn) != last);
    zk::On(confirm)[var::visible] = Value::Bool(PageIndex(fn) != last);
    fn.line(10);
    for (double direction : {-1.0, 1.0}) {
        if (!Pressed(fn, direction < 0 ? "left" : "right")) continue;
        fn.self[var::mMulAnimProgress] = kNudgeStart;
        Post(fn, GameEvent::PAGE_TURNED);
        fn.callOn(fn.self.AsValue(), var::ChangePage, direction);
        break;
    }
    fn.line(16);
    const Value nudge = kNudgeReach * (1.0 - fn.self[var::mMulAnimProgress].Get());
    for (int32_t i = 0; i < 2; ++i) SetOffset(zk::At(fn.self[var::mArrows].Get(), i), 0, nudge);
    fn.line(17);
    const Value arrows = fn.self[var::mArrowContainer];
    fn.callOn(arrows, var::Update);
    zk::On(arrows)[var::visible] = Value::Bool(PageIndex(fn) != last);
    fn.line(19);
    if (PageIndex(fn) == last && Pressed(fn, "select")) {
        fn.callOn(fn.call(fun::ds_list_find_value, PageList(fn), last), var::SelectCurrentOption);
        return;  // the screen has left; "quit" must not take the menu too
    }
    fn.line(22);
    if (Pressed(fn, "quit")) {
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
        return;  // nor may a confirm start a round from a screen that has gone
    }
    fn.line(27);
    fn.callOn(confirm, var::Update);
    fn.line(28);
    if (Pressed(fn, "select") && PageIndex(fn) != last) fn.callOn(confirm, var::SelectCurrentOption);
}

// The containers, the page turner and the pages go with the screen.
ZK_METHOD(ModeSelectionState, OnExit) {
    fn.line(2);
    fn.callOn(fn.self[var::mArrowContainer].Get(), var::Cleanup);
    fn.self[var::mArrowContainer] = Value::Undefined();
    const Value list = PageList(fn);
    const Value n = fn.call(fun::ds_list_size, list);
    for (Value i = 0.0; i < n; i += 1.0) fn.callOn(fn.call(fun::ds_list_find_value, list, i), var::Cleanup);
    fn.callOn(fn.self[var::mPages].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mConfirmButton].Get(), var::Cleanup);
}

ZK_METHOD(ModeSelectionState, Nothing) {}

// OnEvent: the sound, the menu music, the mascot and the classic and
// phantom panels hear the bus through this screen; the barrage panel never.
ZK_METHOD(ModeSelectionState, OnEvent) {
    const Value message = fn.arg(0);
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.line(3);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
    fn.line(4);
    const Value mascot = fn.self[var::mMenuVaraduv];
    if (Defined(fn, mascot)) fn.callOn(mascot, var::OnEvent, message);
    fn.line(5);
    for (const zk::VariableName* panel : {&var::mClassicPanel, &var::mPhantomPanel}) {
        const Value p = fn.self[*panel];
        if (Defined(fn, p)) fn.callOn(p, var::OnEvent, message);
    }
}

ZK_METHOD(ModeSelectionState, OnDraw) {
    fn.line(2);
    fn.callOn(fn.self[var::mPages].Get(), var::Draw);
    fn.line(3);
    fn.callOn(fn.self[var::mConfirmButton].Get(), var::Draw);
    fn.line(4);
    fn.callOn(fn.self[var::mArrowContainer].Get(), var::Draw);
}

// OnResize: the horizontal placement follows the layout; the vertical stays.
ZK_METHOD(ModeSelectionState, OnResize) {
    fn.line(2);
    const Value h = HAnchor(fn), x = OffsetX(fn);
    fn.line(3);
    for (const zk::VariableName* name : {&var::mConfirmButton, &var::mArrowContainer}) {
        const Value element = fn.self[*name];
        if (!Defined(fn, element)) continue;
        zk::On(element)[var::hAnchor] = h;
        SetOffset(element, 0, x);
    }
    fn.line(7);
    const Value list = PageList(fn);
    const Value n = fn.call(fun::ds_list_size, list);
    for (Value i = 0.0; i < n; i += 1.0) {
        const Value page = fn.call(fun::ds_list_find_value, list, i);
        SetOffset(page, 0, x);
        zk::On(page)[var::hAnchor] = h;
    }
}

// ---- Handlers

// The return option: back to the menu, which is asked next time for classic.
ZK_METHOD(ModeSelectionState, ReturnToMenu) {
    fn.line(2);
    zk::global[var::lastSelectedMode] = zk::Int64(0);
    fn.line(3);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(4);
    fn.callOn(Manager(), var::PopState);
}

// The confirm option: the mode of the page, remembered, and the wipe towards its round.
ZK_METHOD(ModeSelectionState, Confirm) {
    fn.line(2);
    Post(fn, GameEvent::TRANSITION_STARTED);
    Post(fn, GameEvent::LEAVING_MENUS);
    fn.line(3);
    const Value mode = PageIndex(fn);
    zk::global[var::lastSelectedMode] = mode;
    fn.line(4);
    const CompiledScriptFunction starts[] = {zkc_Method_ModeSelectionState_StartClassic,
                                             zkc_Method_ModeSelectionState_StartPhantom,
                                             zkc_Method_ModeSelectionState_StartBarrage};
    for (int32_t m = 0; m < 3; ++m) {
        if (mode != static_cast<double>(m)) continue;
        fn.line(5);
        fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_TransitOutState_code, fn.method(starts[m])));
    }
}

namespace {
// Under the wipe: this screen and the menu leave, a round of the mode takes their place.
void StartRound(zk::Call& fn, double mode) {
    fn.line(2);
    fn.callOn(Manager(), var::PopState);
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
    fn.line(4);
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_GamePlayState_code, mode));
}
}  // namespace

ZK_METHOD(ModeSelectionState, StartClassic) { StartRound(fn, kClassic); }
ZK_METHOD(ModeSelectionState, StartPhantom) { StartRound(fn, kPhantom); }
ZK_METHOD(ModeSelectionState, StartBarrage) { StartRound(fn, kBarrage); }

// function ModeSelectionState(left, right, jump, zone, mascot) : GameState() constructor
ZK_CONSTRUCTOR(ModeSelectionState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_ModeSelectionState_OnEnter},
                                               {var::ChangePage, zkc_Method_ModeSelectionState_ChangePage},
                                               {var::UpdateBG, zkc_Method_ModeSelectionState_UpdateBG},
                                               {var::OnUpdate, zkc_Method_ModeSelectionState_OnUpdate},
                                               {var::OnExit, zkc_Method_ModeSelectionState_OnExit},
                                               {var::OnPause, zkc_Method_ModeSelectionState_Nothing},
                                               {var::OnResume, zkc_Method_ModeSelectionState_Nothing},
                                               {var::OnEvent, zkc_Method_ModeSelectionState_OnEvent},
                                               {var::OnDraw, zkc_Method_ModeSelectionState_OnDraw},
                                               {var::OnResize, zkc_Method_ModeSelectionState_OnResize},
                                               {var::PageTurned, zkc_Method_ModeSelectionState_PageTurned},
                                               {var::PageUpdated, zkc_Method_ModeSelectionState_PageUpdated},
                                               {var::ReturnToMenu, zkc_Method_ModeSelectionState_ReturnToMenu},
                                               {var::Confirm, zkc_Method_ModeSelectionState_Confirm},
                                               {var::StartClassic, zkc_Method_ModeSelectionState_StartClassic},
                                               {var::StartPhantom, zkc_Method_ModeSelectionState_StartPhantom},
                                               {var::StartBarrage, zkc_Method_ModeSelectionState_StartBarrage}});
    fn.line(2);
    fn.self[var::mMenuVaraduv] = fn.arg(4);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(7);
    fn.self[var::mPhantomModeHighlighted] = Value::Bool(false);
    fn.self[var::mBarrageModeHighlighted] = Value::Bool(false);
    fn.line(9);
    // The barrage backdrop is never the tile the menu shows.
    const Value tiles = CheckeredTiles();
    const Value top = fn.call(fun::array_length, tiles) - 1.0;
    Value index = fn.call(fun::irandom, top);
    while (zk::At(tiles, index.Int()) == zk::global[var::backgroundTile].Get()) index = fn.call(fun::irandom, top);
    fn.self[var::mBarrageModeBgIndex] = index;
    fn.line(12);
    fn.self[var::mClassicPanel] = Value::Undefined();
    fn.self[var::mPhantomPanel] = Value::Undefined();
    fn.self[var::mBarragePanel] = Value::Undefined();
    fn.self[var::mNameDisplay] = widgets::Array({Value::Undefined(), Value::Undefined(), Value::Undefined()});
    fn.self[var::mMulAnimProgress] = 1.0;
    fn.self[var::mArrowContainer] = noone;
    fn.self[var::mArrows] = widgets::Array({zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(false)),
                                            zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(true))});
    fn.line(19);
    const Value confirm = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kPageSize, kOptionHeight);
    zk::On(confirm)[var::hAnchor] = HAnchor(fn);
    zk::On(confirm)[var::vAnchor] = zk::Int64(1);
    fn.self[var::mConfirmButton] = confirm;
    fn.line(23);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mPageY] = Layout(fn, "ModeSelectionStateOffsetY") - kPageRaise;
    fn.line(25);
    const Value pages = zk::New(fn, zkc_Script_UIPageTurner_code);
    zk::On(pages)[var::OnPageTurn] = fn.method(zkc_Method_ModeSelectionState_PageTurned);
    zk::On(pages)[var::OnPageUpdate] = fn.method(zkc_Method_ModeSelectionState_PageUpdated);
    fn.self[var::mPages] = pages;
}
