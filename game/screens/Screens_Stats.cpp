// The statistics screen, `StatsState`: six pages turned with "left" and
// "right": the rank ladder of the best score, one page per mode (its three
// counters, or what unlocks it), the totals, and a page whose one option
// returns to the menu. The figures are read once, on entry; the pages bob
// and slide in on each turn. "quit" leaves from any page. The screen acts
// on at most one leave per step, and releases its pages' lists on leaving.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens.h"
#include "widgets/Widgets.h"

#include <string>

// Fills a page turner with pages built from the save when the state is entered, then lets the
// turner call back into the state as pages turn and update. The constructor has to run first: it
// stores the buttons, the base height and the turner, with both callbacks bound to this state.
// OnEnter must add the menu page last, because the step logic finds it by that position. The
// pages' offset arrays are shared state: OnPageTurn sets where a slide starts, OnPageUpdate eases
// it, and OnResize puts it straight at its end.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(evt)
ZK_VARIABLE(highscore)
ZK_VARIABLE(totalSaws)
ZK_VARIABLE(totalDeaths)
ZK_VARIABLE(phantomHighscore)
ZK_VARIABLE(phantomTotalSaws)
ZK_VARIABLE(phantomTotalDeaths)
ZK_VARIABLE(barrageHighscore)
ZK_VARIABLE(barrageTotalSaws)
ZK_VARIABLE(barrageTotalDeaths)
ZK_VARIABLE(mMenuVaraduv)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mPageY)
ZK_VARIABLE(mPages)
ZK_VARIABLE(mPageIndex)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mUIContainerTouchBehavior)
ZK_VARIABLE(mUIFlickerBehavior)
ZK_VARIABLE(mText)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mScaleX)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnPageTurn)
ZK_VARIABLE(OnPageUpdate)
ZK_VARIABLE(OnReturnToMenu)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(AddPage)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(GetPageCount)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(PopState)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(sin)
ZK_FUNCTION(max)
ZK_DECLARE_SCRIPT(is_mode_unlocked);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);

using zk::Value;

namespace {
// Colours keep blue in the highest byte: 2411485 is 0x24CBDD, so red is 221, green 203 and blue
// 36.
constexpr double kLabelColour = 2411485;   // golden yellow
constexpr double kValueColour = 14935011;  // grey 227
Value Manager() { return zk::global[var::gameStateManager]; }
Value Save() { return zk::global[var::saveData]; }
// Asks the layout manager anew on each call instead of keeping the answer, so OnResize gets the
// values that hold after the resize.
Value Layout(zk::Call& fn, const char* name) {
    return fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, Value::String(name));
}
Value Text(zk::Call& fn, const char* key) { return fn.call(zkc_Script_get_text, Value::String(key)); }
// Builds a fresh array per call. Offsets are later written in place, element by element, so two
// pages given the same array could move together.
Value Pair(double a, double b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}
// The same for values already held as Value, such as a layout offset beside mPageY.
Value Pair(const Value& a, const Value& b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}
// The anchors name the point an element hangs from, and the offset is its distance from there;
// Place replaces the whole offset array.
void Place(const Value& element, double h, double v, double x, double y) {
    zk::On(element)[var::hAnchor] = h;
    zk::On(element)[var::vAnchor] = v;
    zk::On(element)[var::offset] = Pair(x, y);
}
// Whether this screen is still the top of the stack (no leave this step yet).
bool OnTop(zk::Call& fn) {
    // The count is tested before the lookup, so an empty stack gives false and index -1 is never
    // asked for. Otherwise the last entry is compared with this state itself.
    const Value states = zk::On(Manager())[var::mStates];
    const Value n = fn.call(fun::ds_list_size, states);
    return n > 0.0 && fn.call(fun::ds_list_find_value, states, n - 1.0) == fn.self.AsValue();
}

// Makes the heading but doesn't add it to a page; the caller does that with AddElement.
Value Heading(zk::Call& fn, const char* key, bool half) {
    const Value heading = zk::New(fn, zkc_Script_TitleDisplay_code);
    zk::On(heading)[var::mText] = Text(fn, key);
    if (half) zk::On(heading)[var::mScale] = 0.5;
    Place(heading, 0, 0, 0, -24);
    return heading;
}

// A counter's label and value at the label's y (the value 18 below).
void AddCounter(zk::Call& fn, const Value& page, const char* key, const Value& value, double y) {
    const Value label = zk::New(fn, zkc_Script_UIText_code, Text(fn, key), 0.5, 1.0, 0.0, Value::Bool(true));
    Place(label, 1, 0, 0, y);
    zk::On(label)[var::mColor] = kLabelColour;
    const Value number = zk::New(fn, zkc_Script_UIText_code, value, 0.75, 1.0, 0.0, Value::Bool(false));
    // Callers space their counters 48 apart: labels at 20, 68 and 116 put the values at 38, 86 and
    // 134, which leaves 30 between a value and the next label.
    Place(number, 1, 0, 0, y + 18);
    zk::On(number)[var::mColor] = kValueColour;
    fn.callOn(page, var::AddElement, label);
    fn.callOn(page, var::AddElement, number);
}

// A mode page: its three counters when the mode is open, else what opens it.
void AddModePage(zk::Call& fn, const Value& page, double mode, const char* heading, const zk::VariableName& best,
                 const zk::VariableName& saws, const zk::VariableName& rounds) {
    // Made before the branch and added after it, so an open and a locked page both get their
    // heading.
    const Value title = Heading(fn, heading, true);
    const Value save = Save();
    if (fn.call(zkc_Script_is_mode_unlocked, mode)) {
        AddCounter(fn, page, "highscore", zk::On(save)[best].Get(), 20);
        AddCounter(fn, page, "total_saws", zk::On(save)[saws].Get(), 68);
        AddCounter(fn, page, "total_rounds", zk::On(save)[rounds].Get(), 116);
    } else {
        // The nearer requirement text once the classic counters come close.
        const Value classicBest = zk::On(save)[var::highscore], classicSaws = zk::On(save)[var::totalSaws];
        // Mode 1 is phantom; any other number takes the barrage limits and texts, so a further
        // mode would need its own case here.
        const bool phantom = mode == 1;
        // Both parts must hold. For phantom, a classic best of 30 with 1200 saws picks
        // "phantom_mode_requirement"; a best of 45 with the same saws, or a best of 30 with 900
        // saws, picks "phantom_mode_requirement2". Exactly 1000 saws counts, a best of exactly 40
        // doesn't.
        const bool near = phantom ? classicBest < 40.0 && classicSaws >= 1000.0
                                  : classicBest < 55.0 && classicSaws >= 2000.0;
        const char* key = phantom ? (near ? "phantom_mode_requirement" : "phantom_mode_requirement2")
                                  : (near ? "barrage_mode_requirement" : "barrage_mode_requirement2");
        const Value requirement =
            zk::New(fn, zkc_Script_UITextExt_code, Text(fn, key), 0.5, 32.0, 140.0, 1.0, 0.0, Value::Bool(true));
        Place(requirement, 1, 0, 0, 40);
        zk::On(requirement)[var::mColor] = kValueColour;
        fn.callOn(page, var::AddElement, requirement);
    }
    fn.callOn(page, var::AddElement, title);
}
}  // namespace

// The order of the AddPage calls is the order of the pages: rank, classic, phantom, barrage,
// totals, menu. A new page has to go in before the menu, which both the label loop below and
// OnUpdate take to be the last one.
ZK_METHOD(StatsState, OnEnter) {
    const Value h = Layout(fn, "ModeSelectionStateHAnchor"), x = Layout(fn, "ModeSelectionStateOffsetX");
    const Value pages = fn.self[var::mPages];
    const Value pageY = fn.self[var::mPageY];
    // Pair runs inside the lambda, so each page gets an offset array of its own although h, x and
    // pageY are the same for nearly all of them.
    auto addPage = [&](const Value& anchor, const Value& offsetX) {
        return fn.callOn(pages, var::AddPage, 160.0, 160.0, anchor, 1.0, Pair(offsetX, pageY));
    };
    const Value save = Save();
    // The rank page: the ladder of the best of the three high scores.
    const Value rank = addPage(h, x);
    // The ladder is built for one number, the largest of the three: 12, 30 and 7 give a ladder for
    // 30, whichever mode scored it.
    const Value best = fn.call(fun::max, zk::On(save)[var::highscore].Get(), zk::On(save)[var::phantomHighscore].Get(),
                               zk::On(save)[var::barrageHighscore].Get());
    const Value ladder = zk::New(fn, zkc_Script_RankDisplay_code, best);
    Place(ladder, 0, 2, 12, 12);
    fn.callOn(rank, var::AddElement, ladder);
    fn.callOn(rank, var::AddElement, Heading(fn, "rank", false));
    // The classic page.
    const Value classic = addPage(h, x);
    // Classic is built by hand because it has no unlock test; AddModePage would ask
    // is_mode_unlocked first.
    const Value classicTitle = Heading(fn, "mode_classic", true);
    AddCounter(fn, classic, "highscore", zk::On(save)[var::highscore].Get(), 20);
    AddCounter(fn, classic, "total_saws", zk::On(save)[var::totalSaws].Get(), 68);
    AddCounter(fn, classic, "total_rounds", zk::On(save)[var::totalDeaths].Get(), 116);
    fn.callOn(classic, var::AddElement, classicTitle);
    // The number is the mode handed to is_mode_unlocked, and the three names say which save fields
    // the counters read.
    AddModePage(fn, addPage(h, x), 1, "mode_phantom", var::phantomHighscore, var::phantomTotalSaws,
                var::phantomTotalDeaths);
    AddModePage(fn, addPage(h, x), 2, "mode_barrage", var::barrageHighscore, var::barrageTotalSaws,
                var::barrageTotalDeaths);
    // The totals page, centred until the first resize.
    const Value totals = addPage(1.0, 0.0);
    const Value totalsTitle = Heading(fn, "mode_all", true);
    // Sums the saved counters without asking whether phantom or barrage is unlocked, so this page
    // can count figures that a locked mode's page doesn't show.
    AddCounter(fn, totals, "total_saws",
               zk::On(save)[var::totalSaws].Get() + zk::On(save)[var::phantomTotalSaws].Get() +
                   zk::On(save)[var::barrageTotalSaws].Get(),
               20);
    AddCounter(fn, totals, "total_rounds",
               zk::On(save)[var::totalDeaths].Get() + zk::On(save)[var::phantomTotalDeaths].Get() +
                   zk::On(save)[var::barrageTotalDeaths].Get(),
               68);
    fn.callOn(totals, var::AddElement, totalsTitle);
    // Replaces the noone set by the constructor. It needs an existing page, so it can't be made
    // before this point, and OnUpdate calls it on every step from then on.
    fn.self[var::mUIContainerTouchBehavior] = zk::New(fn, zkc_Script_UIContainerTouchBehavior_code, totals);
    // The menu page: one option back to the menu.
    const Value menu = fn.callOn(pages, var::AddPage, 160.0, 24.0, h, 1.0, Pair(x, pageY),
                                 zk::FunctionRef(zkc_Script_SelectableOptionsContainer_code));
    // Hands over OnReturnToMenu as a callback, which makes choosing the option pop this state.
    fn.callOn(menu, var::AddOption, Text(fn, "return_to_menu"), fn.self[var::OnReturnToMenu].Get());
    // Every page but the menu: "PAGE i/N" and the two arrows.
    const int32_t n = fn.callOn(pages, var::GetPageCount).Int();
    // Stopping at i + 1 < n leaves out the last page and also covers a count of 0 or 1, where the
    // body doesn't run.
    for (int32_t i = 0; i + 1 < n; ++i) {
        const Value page = fn.call(fun::ds_list_find_value, zk::On(pages)[var::mPages].Get(), static_cast<double>(i));
        const std::string label = "PAGE " + std::to_string(i + 1) + "/" + std::to_string(n);
        const Value text =
            zk::New(fn, zkc_Script_UIText_code, Value::String(label.c_str()), 0.25, 1.0, 0.0, Value::Bool(false));
        Place(text, 1, 1, 0, 86);
        zk::On(text)[var::mOutlineOffset] = 1.0;
        const Value right = zk::New(fn, zkc_Script_UIImage_code, spr::s_PageArrow);
        Place(right, 1, 1, 20, 86.5);
        const Value left = zk::New(fn, zkc_Script_UIImage_code, spr::s_PageArrow);
        Place(left, 1, 1, -20, 86.5);
        // The left arrow is the same sprite mirrored by a negative horizontal scale.
        zk::On(left)[var::mScaleX] = -1.0;
        fn.callOn(page, var::AddElement, text);
        fn.callOn(page, var::AddElement, right);
        fn.callOn(page, var::AddElement, left);
    }
    // Runs the turner once over the full set of pages, ahead of the first OnUpdate.
    fn.callOn(pages, var::Update);
}

ZK_METHOD(StatsState, OnUpdate) {
    // This clock feeds the sine in OnPageUpdate, so it is advanced before the turner's Update
    // below.
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    const Value pages = fn.self[var::mPages];
    fn.callOn(pages, var::Update);
    widgets::ClickPageArrows(fn, pages);  // a desktop window's click on an arrow turns as the key
    fn.callOn(fn.self[var::mUIContainerTouchBehavior].Get(), var::Update);
    fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Update);
    // With both keys pressed in one step "left" wins, and the page turns by one at most.
    if (Pressed(fn, "left")) {
        Post(fn, GameEvent::PAGE_TURNED);
        fn.callOn(pages, var::NextPage, -1.0);
    } else if (Pressed(fn, "right")) {
        Post(fn, GameEvent::PAGE_TURNED);
        fn.callOn(pages, var::NextPage, 1.0);
    }
    const Value count = fn.callOn(pages, var::GetPageCount);
    bool left = false;
    // The index is read after the turn above, so "right" and "select" in the same step can reach
    // the menu page and choose its option at once. With six pages the menu is index 5.
    if (zk::On(pages)[var::mPageIndex].Get() == count - 1.0 && Pressed(fn, "select")) {
        const Value menu = fn.call(fun::ds_list_find_value, zk::On(pages)[var::mPages].Get(), count - 1.0);
        // Runs OnReturnToMenu, which pops this state; OnTop on the next line notices that from the
        // stack, as the call's result isn't used.
        fn.callOn(menu, var::SelectCurrentOption);
        left = !OnTop(fn);  // one leave per step: "quit" then does nothing
    }
    // Without the test, "select" and "quit" in one step would pop twice and take the state below
    // away as well.
    if (!left && Pressed(fn, "quit")) {
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    // The menu below is not updated this step, so the music's beats are
    // followed here on the leaving step too.
    screens::UpdateTitleMusic(fn);
}

// Releases the pages' element lists and the page turner's own lists.
ZK_METHOD(StatsState, OnExit) {
    const Value pages = fn.self[var::mPages];
    const Value list = zk::On(pages)[var::mPages];
    const Value n = fn.call(fun::ds_list_size, list);
    // The pages are cleaned up first, because the list walked here belongs to the turner and is
    // released by the turner's own Cleanup after the loop.
    for (Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, list, i), var::Cleanup);
    fn.callOn(pages, var::Cleanup);
}

// Nothing needs stopping here: the bob's clock moves in OnUpdate alone.
ZK_METHOD(StatsState, OnPause) {}
ZK_METHOD(StatsState, OnResume) {}

ZK_METHOD(StatsState, OnEvent) {
    const Value message = fn.arg(0);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
    const Value mascot = fn.self[var::mMenuVaraduv];
    // The mascot is an optional constructor argument, so it is undefined when the caller left it
    // out and must be tested before the call.
    if (!fn.call(fun::is_undefined, mascot)) fn.callOn(mascot, var::OnEvent, message);
    // A touched container makes the on-screen buttons flicker; the behavior was given those three
    // buttons by the constructor.
    if (zk::On(message)[var::evt].Get() == zk::Event(GameEvent::CONTAINER_TOUCHED))
        fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Flicker);
}

// The buttons come after the pages so that they lie on top, and are left out while the controller
// mode renders.
ZK_METHOD(StatsState, OnDraw) {
    fn.callOn(fn.self[var::mPages].Get(), var::Draw);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
}

// Every page takes the layout's anchor and offset again.
ZK_METHOD(StatsState, OnResize) {
    // The totals page, built with anchor 1 and offset 0, falls in line with the others here.
    const Value h = Layout(fn, "ModeSelectionStateHAnchor"), x = Layout(fn, "ModeSelectionStateOffsetX");
    const Value list = zk::On(fn.self[var::mPages].Get())[var::mPages];
    const Value n = fn.call(fun::ds_list_size, list);
    for (Value i = 0; i < n; ++i) {
        const Value page = fn.call(fun::ds_list_find_value, list, i);
        zk::On(page)[var::hAnchor] = h;
        // Writes the x part alone, which ends a slide in progress at once. The y part is set again
        // by OnPageUpdate from mPageY.
        zk::On(page)[var::offset][0] = x;
    }
}

// The page just turned to starts 8 px off to the side it came from.
ZK_METHOD(StatsState, OnPageTurn) {
    const Value pages = fn.self[var::mPages];
    const Value page =
        fn.call(fun::ds_list_find_value, zk::On(pages)[var::mPages].Get(), zk::On(pages)[var::mPageIndex].Get());
    // The argument is the direction of the turn. With a layout offset of 100, a turn by 1 starts
    // the page at 92 and a turn by -1 at 108; OnPageUpdate then brings it to 100.
    zk::On(page)[var::offset][0] = Layout(fn, "ModeSelectionStateOffsetX") - fn.arg(0) * 8.0;
}

// Eases the page towards its place and bobs it.
ZK_METHOD(StatsState, OnPageUpdate) {
    const Value page = fn.arg(0);
    const Value target = Layout(fn, "ModeSelectionStateOffsetX");
    const Value current = zk::On(page)[var::offset][0];
    // Covers a share of the remaining distance each step, so the slide slows as it nears its end:
    // from 92 towards 100 with dt2 at 0.02, the page moves 8 * 0.02 * 10 = 1.6 to 93.6.
    zk::On(page)[var::offset][0] = current + (target - current) * zk::global[var::dt2].Get() * 10.0;
    // Set from the base height each time, not added to the last y, so the bob can't drift: it
    // stays within 2 px of mPageY.
    zk::On(page)[var::offset][1] =
        fn.self[var::mPageY].Get() + fn.call(fun::sin, fn.self[var::mElapsed].Get() * 2.0) * 2.0;
}

// Reached through the menu page's option, inside OnUpdate's SelectCurrentOption call, so the state
// is already popped when that call returns.
ZK_METHOD(StatsState, OnReturnToMenu) {
    Post(fn, GameEvent::BACK_SELECTED);
    fn.callOn(Manager(), var::PopState);
}

// StatsState(leftButton, rightButton, jumpButton, movementZone[, mascot])
ZK_CONSTRUCTOR(StatsState) {
    // The table ties each callback name to its method; a new callback has to be entered here as
    // well as defined above.
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_StatsState_OnEnter},
                                               {var::OnUpdate, zkc_Method_StatsState_OnUpdate},
                                               {var::OnExit, zkc_Method_StatsState_OnExit},
                                               {var::OnPause, zkc_Method_StatsState_OnPause},
                                               {var::OnResume, zkc_Method_StatsState_OnResume},
                                               {var::OnEvent, zkc_Method_StatsState_OnEvent},
                                               {var::OnDraw, zkc_Method_StatsState_OnDraw},
                                               {var::OnResize, zkc_Method_StatsState_OnResize},
                                               {var::OnPageTurn, zkc_Method_StatsState_OnPageTurn},
                                               {var::OnPageUpdate, zkc_Method_StatsState_OnPageUpdate},
                                               {var::OnReturnToMenu, zkc_Method_StatsState_OnReturnToMenu}});
    // Undefined when the caller passes four arguments; OnEvent checks for that.
    fn.self[var::mMenuVaraduv] = fn.arg(4);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.self[var::mElapsed] = 0.0;
    // Read once here, and OnResize doesn't ask for it again, so the base height stays as it was at
    // construction.
    fn.self[var::mPageY] = Layout(fn, "StatsStateOffsetY") - 42.0;
    const Value pages = zk::New(fn, zkc_Script_UIPageTurner_code);
    // Both callbacks are bound to this state, so that inside them fn.self is the screen with its
    // mPages, mPageY and mElapsed, not the turner that calls them.
    zk::On(pages)[var::OnPageTurn] = fn.method(zkc_Method_StatsState_OnPageTurn);
    zk::On(pages)[var::OnPageUpdate] = fn.method(zkc_Method_StatsState_OnPageUpdate);
    fn.self[var::mPages] = pages;
    // A placeholder until OnEnter has a page to build the behavior on; OnUpdate must not run
    // before that.
    fn.self[var::mUIContainerTouchBehavior] = noone;
    Value buttons = zk::NewArray();
    zk::Store(buttons, 0, fn.self[var::mLeftButton].Get());
    zk::Store(buttons, 1, fn.self[var::mRightButton].Get());
    zk::Store(buttons, 2, fn.self[var::mJumpButton].Get());
    fn.self[var::mUIFlickerBehavior] = zk::New(fn, zkc_Script_UIFlickerBehavior_code, buttons);
}
