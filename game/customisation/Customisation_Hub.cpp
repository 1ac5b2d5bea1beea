// `CharactersState`, the customisation hub the main menu pushes: seven pages
// flipped with left and right (unlock and selection pages for characters,
// saw blades and backgrounds, then the page that returns to the menu). The
// pages are built from two page types and a set of functions per category;
// the hub routes "select" to the page on show, animates the page
// containers, forwards bus messages and refreshes the pages whenever a
// screen it pushed closes. A step leaves the hub at most once: after a push
// or pop, no further input is read that step.
//   ---- Categories
//   ---- Category functions
//   ---- Page turner hooks
//   ---- State events
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "customisation/Customisation_Hub.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(tickets)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mMenuVaraduv)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mCharacterUnlockPage)
ZK_VARIABLE(mCharacterSelectPage)
ZK_VARIABLE(mSawbladeUnlockPage)
ZK_VARIABLE(mVudirivuDelectPage)
ZK_VARIABLE(mBackgroundUnlockPage)
ZK_VARIABLE(mBackgroundSelectPage)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mPageY)
ZK_VARIABLE(mPages)
ZK_VARIABLE(mPageIndex)
ZK_VARIABLE(mGachapon)
ZK_VARIABLE(mHueOffset)
ZK_VARIABLE(mUnlockButton)
ZK_VARIABLE(mChangeButton)
ZK_VARIABLE(mItemDisplay)
ZK_VARIABLE(mItemName)
ZK_VARIABLE(mPageTitle)
ZK_VARIABLE(mPanelOffsetY)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mScaleX)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(evt)
ZK_VARIABLE(OnPageTurn)
ZK_VARIABLE(OnPageUpdate)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(Init)
ZK_VARIABLE(AddPage)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(GetPageCount)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(SetSprite)
ZK_VARIABLE(SetBackground)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(PopState)
ZK_VARIABLE(Unlock)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(string)
ZK_FUNCTION(sin)
ZK_FUNCTION(variable_struct_exists)
ZK_DECLARE_SCRIPT(GameState);
ZK_DECLARE_SCRIPT(ItemUnlockPage);
ZK_DECLARE_SCRIPT(ItemSelectPage);
ZK_DECLARE_SCRIPT(CharacterDisplay);
ZK_DECLARE_SCRIPT(BackgroundDisplay);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);

using zk::Value;

// ---- Categories

namespace {

// One category's unlock and selection pages: what differs between them.
struct Category {
    const zk::VariableName& unlockPage;
    const zk::VariableName& selectPage;
    const char* unlockTitle;
    CompiledScriptFunction cost;
    CompiledScriptFunction locked;
    const char* unlockScreen;
    const char* selectTitle;
    const zk::Code& display;
    const zk::VariableName& current;
    CompiledScriptFunction name;
    const char* selectScreen;
};
enum CategoryId { kCharacters, kSawblades, kBackgrounds };
const Category& CategoryOf(CategoryId id) {
    static const Category categories[] = {
        {var::mCharacterUnlockPage, var::mCharacterSelectPage, "new_character", zkc_Script_get_unlock_cost,
         zkc_Script_get_random_locked_character, "CharacterUnlockState", "characters", zkc_Script_CharacterDisplay_code,
         var::characterIndex, zkc_Script_get_character_display_name, "CharacterSelectState"},
        {var::mSawbladeUnlockPage, var::mVudirivuDelectPage, "new_sawblade", zkc_Script_get_sawblade_unlock_cost,
         zkc_Script_get_random_locked_sawblade, "SawbladeUnlockState", "vudirivud", zkc_Script_SawbladeDisplay_code,
         var::sawbladeIndex, zkc_Script_get_sawblade_display_name, "VudirivuDelectState"},
        {var::mBackgroundUnlockPage, var::mBackgroundSelectPage, "new_background", zkc_Script_get_background_unlock_cost,
         zkc_Script_get_random_locked_background, "BackgroundUnlockState", "background_full", zkc_Script_BackgroundDisplay_code,
         var::gameBackgroundIndex, zkc_Script_get_background_display_name, "BackgroundSelectState"},
    };
    return categories[id];
}

// The page containers' size; the return page's height.
constexpr double kPageWidth = 160, kPageHeight = 200, kReturnHeight = 24;
// The pages rest 42 above the layout's offset and bob 2 units, 2 radians a second.
constexpr double kPageRise = 42, kBobPixels = 2, kBobRate = 2;
// A turned page starts 8 units against the turn and slides back at rate 10.
constexpr double kTurnShift = 8, kSlideRate = 10;
// The page label and its arrows, below the page's middle.
constexpr double kLabelY = 108, kArrowY = 108.5, kArrowX = 20, kLabelScale = 0.25;
// The saw preview eases to 3 at rate 10; the background page's name and
// preview rest at 0.9, easing at rates 10 and 20.
constexpr double kSawRest = 3, kSawRate = 10, kBgRest = 0.9, kBgNameRate = 10, kBgDisplayRate = 20;
// The background page's layout: name 12 above the middle, button 24 below.
constexpr double kBgNameY = -12, kBgButtonY = 24;
// The saw preview sits 30 above the middle.
constexpr double kSawDisplayY = -30;
// The machines' hue shifts: saw blades and backgrounds.
constexpr double kSawHue = -0.45, kBackgroundHue = -0.625;
constexpr double kCentre = 1;
// The page indices of the page table in "select".
constexpr int32_t kReturnPage = 6;

Value Page(zk::Call& fn, const zk::VariableName& member) { return fn.self[member]; }
Value Current(const Category& c) { return zk::On(custom::SaveRecord())[c.current]; }
Value Controls(zk::Call& fn, int32_t i) {
    static const zk::VariableName* controls[] = {&var::mLeftButton, &var::mRightButton, &var::mJumpButton,
                                                 &var::mMovementZone};
    return fn.self[*controls[i]];
}

}  // namespace

// ---- Category functions

namespace {

// has-item: the category's locked-item test.
Value HasItem(zk::Call& fn, CategoryId id) { return Value::Bool(fn.call(CategoryOf(id).locked) >= 0.0); }

// unlock: the not-enough-tickets screen when the tickets fall short of the
// price, else the category's unlock screen; neither spends anything.
void Unlock(zk::Call& fn, CategoryId id) {
    const Category& c = CategoryOf(id);
    const Value machine = zk::On(Page(fn, c.unlockPage))[var::mGachapon];
    fn.line(2);
    if (zk::On(custom::SaveRecord())[var::tickets].Get() < fn.call(c.cost)) {
        custom::PushScreen(fn, custom::NewNamed(fn, "NotEnoughTicketsState", machine, Controls(fn, 0), Controls(fn, 1),
                                                Controls(fn, 2), Controls(fn, 3)));
        return;
    }
    fn.line(4);
    custom::PushScreen(fn, custom::NewNamed(fn, c.unlockScreen, machine, fn.self[var::mPages].Get(), Controls(fn, 0),
                                            Controls(fn, 1), Controls(fn, 2), Controls(fn, 3)));
}

// change: the category's selection screen with the page's preview and name;
// the change button hides, and on the background page the title follows
// the layout.
void Change(zk::Call& fn, CategoryId id) {
    const Category& c = CategoryOf(id);
    const Value page = Page(fn, c.selectPage);
    fn.line(2);
    if (!custom::PushScreen(fn, custom::NewNamed(fn, c.selectScreen, Controls(fn, 0), Controls(fn, 1), Controls(fn, 2),
                                                 Controls(fn, 3), zk::On(page)[var::mItemDisplay].Get(),
                                                 zk::On(page)[var::mItemName].Get())))
        return;
    fn.line(3);
    zk::On(zk::On(page)[var::mChangeButton].Get())[var::visible] = Value::Bool(false);
    if (id == kBackgrounds) {
        fn.line(4);
        zk::On(zk::On(page)[var::mPageTitle].Get())[var::visible] =
            custom::Layout(fn, "BackgroundSelectStateDrawLabel");
    }
}

// preview: the page's display pointed at the current choice.
void Preview(zk::Call& fn, CategoryId id) {
    const Category& c = CategoryOf(id);
    const Value display = zk::On(Page(fn, c.selectPage))[var::mItemDisplay];
    fn.line(2);
    fn.callOn(display, id == kBackgrounds ? var::SetBackground : var::SetSprite, Current(c));
}

}  // namespace

ZK_METHOD(CharactersState, CharacterHasItem) { fn.ret(HasItem(fn, kCharacters)); }
ZK_METHOD(CharactersState, SawbladeHasItem) { fn.ret(HasItem(fn, kSawblades)); }
ZK_METHOD(CharactersState, BackgroundHasItem) { fn.ret(HasItem(fn, kBackgrounds)); }
ZK_METHOD(CharactersState, CharacterUnlock) { Unlock(fn, kCharacters); }
ZK_METHOD(CharactersState, SawbladeUnlock) { Unlock(fn, kSawblades); }
ZK_METHOD(CharactersState, BackgroundUnlock) { Unlock(fn, kBackgrounds); }
ZK_METHOD(CharactersState, CharacterCost) { fn.ret(fn.call(zkc_Script_get_unlock_cost)); }
ZK_METHOD(CharactersState, SawbladeCost) { fn.ret(fn.call(zkc_Script_get_sawblade_unlock_cost)); }
ZK_METHOD(CharactersState, BackgroundCost) { fn.ret(fn.call(zkc_Script_get_background_unlock_cost)); }
ZK_METHOD(CharactersState, CharacterName) {
    fn.ret(fn.call(zkc_Script_get_character_display_name, Current(CategoryOf(kCharacters))));
}
ZK_METHOD(CharactersState, SawbladeName) {
    fn.ret(fn.call(zkc_Script_get_sawblade_display_name, Current(CategoryOf(kSawblades))));
}
ZK_METHOD(CharactersState, BackgroundName) {
    fn.ret(fn.call(zkc_Script_get_background_display_name, Current(CategoryOf(kBackgrounds))));
}
ZK_METHOD(CharactersState, CharacterChange) { Change(fn, kCharacters); }
ZK_METHOD(CharactersState, SawbladeChange) { Change(fn, kSawblades); }
ZK_METHOD(CharactersState, BackgroundChange) { Change(fn, kBackgrounds); }
ZK_METHOD(CharactersState, CharacterPreview) { Preview(fn, kCharacters); }
ZK_METHOD(CharactersState, SawbladePreview) { Preview(fn, kSawblades); }
ZK_METHOD(CharactersState, BackgroundPreview) { Preview(fn, kBackgrounds); }
ZK_METHOD(CharactersState, NoExtraUpdate) {}
// The saw preview eases back to 3 after each beat's reset to 3.5: a pulse.
ZK_METHOD(CharactersState, SawbladeExtraUpdate) {
    fn.line(2);
    const Value display = zk::On(fn.self[var::mVudirivuDelectPage].Get())[var::mItemDisplay];
    const Value scale = zk::On(display)[var::mScale];
    zk::On(display)[var::mScale] = scale + kSawRate * zk::global[var::dt2].Get() * (kSawRest - scale);
}
// The return page's option: the hub leaves.
ZK_METHOD(CharactersState, ReturnToMenu) {
    fn.line(2);
    fn.callOn(custom::Manager(), var::PopState);
}

namespace {
struct CategoryFunctions {
    CompiledScriptFunction hasItem, unlock, cost, name, change, preview, extra;
};
const CategoryFunctions& FunctionsOf(CategoryId id) {
    static const CategoryFunctions functions[] = {
        {zkc_Method_CharactersState_CharacterHasItem, zkc_Method_CharactersState_CharacterUnlock,
         zkc_Method_CharactersState_CharacterCost, zkc_Method_CharactersState_CharacterName,
         zkc_Method_CharactersState_CharacterChange, zkc_Method_CharactersState_CharacterPreview,
         zkc_Method_CharactersState_NoExtraUpdate},
        {zkc_Method_CharactersState_SawbladeHasItem, zkc_Method_CharactersState_SawbladeUnlock,
         zkc_Method_CharactersState_SawbladeCost, zkc_Method_CharactersState_SawbladeName,
         zkc_Method_CharactersState_SawbladeChange, zkc_Method_CharactersState_SawbladePreview,
         zkc_Method_CharactersState_SawbladeExtraUpdate},
        {zkc_Method_CharactersState_BackgroundHasItem, zkc_Method_CharactersState_BackgroundUnlock,
         zkc_Method_CharactersState_BackgroundCost, zkc_Method_CharactersState_BackgroundName,
         zkc_Method_CharactersState_BackgroundChange, zkc_Method_CharactersState_BackgroundPreview,
         zkc_Method_CharactersState_NoExtraUpdate},
    };
    return functions[id];
}

// The six pages in the order the hub updates and resumes them.
const zk::VariableName* const kPageOrder[] = {&var::mCharacterUnlockPage, &var::mSawbladeUnlockPage,
                                              &var::mBackgroundUnlockPage, &var::mCharacterSelectPage,
                                              &var::mVudirivuDelectPage, &var::mBackgroundSelectPage};
}  // namespace

// ---- Page turner hooks

// OnPageTurn = function(direction) {
//     mPages.mPages[| mPages.mPageIndex].offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX") - 8 * direction;
// };
ZK_METHOD(CharactersState, OnPageTurn) {
    fn.line(2);
    const Value pages = fn.self[var::mPages];
    const Value page = fn.call(fun::ds_list_find_value, zk::On(pages)[var::mPages], zk::On(pages)[var::mPageIndex]);
    custom::SetOffset(page, 0, custom::Layout(fn, "ModeSelectionStateOffsetX") - kTurnShift * fn.arg(0));
}

// OnPageUpdate = function(page) {
//     page.offset[0] += (offX - page.offset[0]) * dt2 * 10;
//     page.offset[1] = mPageY + sin(mElapsed * 2) * 2;
// };
ZK_METHOD(CharactersState, OnPageUpdate) {
    const Value page = fn.arg(0);
    fn.line(2);
    const Value x = custom::OffsetOf(page, 0);
    custom::SetOffset(page, 0,
                      x + (custom::Layout(fn, "ModeSelectionStateOffsetX") - x) * zk::global[var::dt2].Get() * kSlideRate);
    fn.line(3);
    custom::SetOffset(page, 1,
                      fn.self[var::mPageY].Get() + fn.call(fun::sin, fn.self[var::mElapsed].Get() * kBobRate) * kBobPixels);
}

// ---- State events

// OnEnter = function() { (the six category pages, the return page, the labels and arrows); mPages.Update(); };
ZK_METHOD(CharactersState, OnEnter) {
    fn.line(2);
    const Value hA = custom::Layout(fn, "ModeSelectionStateHAnchor");
    const Value offX = custom::Layout(fn, "ModeSelectionStateOffsetX");
    const Value pages = fn.self[var::mPages];
    const auto addPage = [&](double height) {
        return fn.callOn(pages, var::AddPage, kPageWidth, height, hA, kCentre,
                         widgets::Array({offX, fn.self[var::mPageY].Get()}));
    };
    for (CategoryId id : {kCharacters, kSawblades, kBackgrounds}) {
        const Category& c = CategoryOf(id);
        const CategoryFunctions& f = FunctionsOf(id);
        fn.line(4);
        const Value unlock = zk::New(fn, zkc_Script_ItemUnlockPage_code, addPage(kPageHeight));
        fn.self[c.unlockPage] = unlock;
        fn.callOn(unlock, var::Init, fn.method(f.hasItem), custom::Text(fn, c.unlockTitle), fn.method(f.unlock),
                  fn.method(f.cost));
        fn.line(5);
        if (id != kCharacters)
            zk::On(zk::On(unlock)[var::mGachapon].Get())[var::mHueOffset] = id == kSawblades ? kSawHue : kBackgroundHue;
        fn.line(6);
        const Value select = zk::New(fn, zkc_Script_ItemSelectPage_code, addPage(kPageHeight));
        fn.self[c.selectPage] = select;
        fn.callOn(select, var::Init, zk::FunctionRef(c.display), custom::Text(fn, c.selectTitle), fn.method(f.name),
                  custom::Text(fn, "change_character"), fn.method(f.change), fn.method(f.preview), fn.method(f.extra));
        const Value display = zk::On(select)[var::mItemDisplay];
        if (id == kSawblades) {
            fn.line(7);
            custom::SetOffset(display, 1, kSawDisplayY);
        } else if (id == kBackgrounds) {
            fn.line(8);
            const Value name = zk::On(select)[var::mItemName];
            const Value button = zk::On(select)[var::mChangeButton];
            custom::SetOffset(name, 1, kBgNameY);
            zk::On(name)[var::mScale] = kBgRest;
            zk::On(button)[var::vAnchor] = kCentre;
            custom::SetOffset(button, 1, kBgButtonY);
            zk::On(display)[var::mScale] = kBgRest;
            zk::On(display)[var::mPanelOffsetY] = custom::Layout(fn, "CharacterStateOffsetY");
        }
    }
    fn.line(10);
    const Value back = fn.callOn(pages, var::AddPage, kPageWidth, kReturnHeight, hA, kCentre,
                                 widgets::Array({offX, fn.self[var::mPageY].Get()}),
                                 zk::FunctionRef(zkc_Script_SelectableOptionsContainer_code));
    fn.callOn(back, var::AddOption, custom::Text(fn, "return_to_menu"), fn.method(zkc_Method_CharactersState_ReturnToMenu));
    fn.line(11);
    const Value n = fn.callOn(pages, var::GetPageCount);
    for (Value i = 0; i < n - 1.0; ++i) {
        const Value page = fn.call(fun::ds_list_find_value, zk::On(pages)[var::mPages], i);
        fn.line(12);
        const Value label = zk::New(fn, zkc_Script_UIText_code,
                                    ZK_STR("PAGE ") + fn.call(fun::string, i + 1.0) + ZK_STR("/") + fn.call(fun::string, n),
                                    kLabelScale, kCentre, 0.0);
        zk::On(label)[var::hAnchor] = kCentre;
        zk::On(label)[var::vAnchor] = kCentre;
        zk::On(label)[var::offset] = widgets::Array({0.0, kLabelY});
        zk::On(label)[var::mOutlineOffset] = 1.0;
        fn.callOn(page, var::AddElement, label);
        fn.line(13);
        for (double side : {1.0, -1.0}) {
            const Value arrow = zk::New(fn, zkc_Script_UIImage_code, spr::s_PageArrow);
            zk::On(arrow)[var::hAnchor] = kCentre;
            zk::On(arrow)[var::vAnchor] = kCentre;
            zk::On(arrow)[var::offset] = widgets::Array({kArrowX * side, kArrowY});
            zk::On(arrow)[var::mScaleX] = side;
            fn.callOn(page, var::AddElement, arrow);
        }
    }
    fn.line(16);
    fn.callOn(pages, var::Update);
}

namespace {
// Steps 7 to 9 of the hub's step: page turning, "select" on the page on
// show, "quit". True when the hub left the top of the stack.
bool HandleInput(zk::Call& fn) {
    const Value pages = fn.self[var::mPages];
    if (Pressed(fn, "left")) {
        Post(fn, GameEvent::PAGE_TURNED);
        fn.callOn(pages, var::NextPage, -1.0);
    } else if (Pressed(fn, "right")) {
        Post(fn, GameEvent::PAGE_TURNED);
        fn.callOn(pages, var::NextPage, 1.0);
    }
    if (Pressed(fn, "select")) {
        const int32_t index = zk::On(pages)[var::mPageIndex].Get().Int();
        if (index == kReturnPage) {
            Post(fn, GameEvent::BACK_SELECTED);
            fn.callOn(fn.call(fun::ds_list_find_value, zk::On(pages)[var::mPages], index), var::SelectCurrentOption);
        } else if (index % 2 == 0) {
            const Value button = zk::On(fn.self[CategoryOf(CategoryId(index / 2)).unlockPage].Get())[var::mUnlockButton];
            if (zk::On(button)[var::visible].Get()) fn.callOn(button, var::SelectCurrentOption);
        } else {
            const Value page = fn.self[CategoryOf(CategoryId(index / 2)).selectPage];
            fn.callOn(zk::On(page)[var::mChangeButton].Get(), var::SelectCurrentOption);
        }
        if (!custom::IsTopState(fn)) return true;
    }
    if (Pressed(fn, "quit")) {
        fn.callOn(custom::Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
        return true;
    }
    return false;
}
}  // namespace

// OnUpdate = function() {
//     (the background page's name and preview ease back to 0.9);
//     (the six pages' OnUpdate); mElapsed += dt2;
//     if (instance_exists(o_ScreenCapture)) init_basic_buttons(...);
//     update_basic_buttons(...); mPages.Update();
//     (left/right turn the page; select acts on the page on show; quit leaves);
//     titleMusicManager.Update();
// };
// In a desktop window a click on an arrow of the page on show is a press of
// "left" or "right", so it turns the page as the key does.
ZK_METHOD(CharactersState, OnUpdate) {
    const Value dt = zk::global[var::dt2];
    fn.line(2);
    const Value bgPage = fn.self[var::mBackgroundSelectPage];
    const Value name = zk::On(bgPage)[var::mItemName];
    const Value nameScale = zk::On(name)[var::mScale];
    zk::On(name)[var::mScale] = nameScale + dt * kBgNameRate * (kBgRest - nameScale);
    const Value display = zk::On(bgPage)[var::mItemDisplay];
    const Value displayScale = zk::On(display)[var::mScale];
    zk::On(display)[var::mScale] = displayScale + (kBgRest - displayScale) * kBgDisplayRate * dt;
    fn.line(3);
    for (const zk::VariableName* page : kPageOrder) fn.callOn(fn.self[*page].Get(), var::OnUpdate);
    fn.line(4);
    fn.self[var::mElapsed] += dt;
    fn.line(5);
    if (fn.call(fun::instance_exists, obj::o_ScreenCapture))
        fn.call(zkc_Script_init_basic_buttons, Controls(fn, 0), Controls(fn, 1), Controls(fn, 2), Controls(fn, 3));
    fn.line(6);
    fn.call(zkc_Script_update_basic_buttons, Controls(fn, 0), Controls(fn, 1), Controls(fn, 2), Controls(fn, 3));
    fn.line(7);
    fn.callOn(fn.self[var::mPages].Get(), var::Update);
    widgets::ClickPageArrows(fn, fn.self[var::mPages].Get());
    fn.line(8);
    HandleInput(fn);
    fn.line(9);
    const Value music = zk::global[var::titleMusicManager];
    if (fn.call(fun::variable_struct_exists, music, ZK_STR("Update"))) fn.callOn(music, var::Update);
}

// OnExit = function() { (the unlock pages dropped; the selection pages' OnExit, then dropped) }
// The page turner's lists, the pages' containers, their buttons' lists and
// the machines' surfaces go with the hub.
ZK_METHOD(CharactersState, OnExit) {
    fn.line(2);
    for (const zk::VariableName* page : {&var::mCharacterUnlockPage, &var::mSawbladeUnlockPage, &var::mBackgroundUnlockPage}) {
        if (fn.self[*page].Get() == noone) continue;
        fn.callOn(zk::On(fn.self[*page].Get())[var::mUnlockButton].Get(), var::Cleanup);
        fn.callOn(zk::On(fn.self[*page].Get())[var::mGachapon].Get(), var::Cleanup);
        fn.self[*page] = Value::Undefined();
    }
    fn.line(3);
    for (const zk::VariableName* page : {&var::mCharacterSelectPage, &var::mVudirivuDelectPage, &var::mBackgroundSelectPage}) {
        if (fn.self[*page].Get() == noone) continue;
        fn.callOn(fn.self[*page].Get(), var::OnExit);
        fn.callOn(zk::On(fn.self[*page].Get())[var::mChangeButton].Get(), var::Cleanup);
        fn.self[*page] = Value::Undefined();
    }
    fn.line(4);
    const Value pages = fn.self[var::mPages];
    const Value list = zk::On(pages)[var::mPages];
    const Value n = fn.call(fun::ds_list_size, list);
    for (Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, list, i), var::Cleanup);
    fn.callOn(pages, var::Cleanup);
}

// OnResume = function() { (the six pages' OnResume) };
ZK_METHOD(CharactersState, OnResume) {
    fn.line(2);
    for (const zk::VariableName* page : kPageOrder) fn.callOn(fn.self[*page].Get(), var::OnResume);
}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuVaraduv != undefined) mMenuVaraduv.OnEvent(message);
//     if (message.evt == 54) mVudirivuDelectPage.mItemDisplay.OnBeat();
//     mBackgroundSelectPage.mItemDisplay.OnEvent(message);
// };
ZK_METHOD(CharactersState, OnEvent) {
    const Value message = fn.arg(0);
    fn.line(2);
    custom::ForwardToSound(fn, message);
    fn.line(3);
    if (custom::Defined(fn, fn.self[var::mMenuVaraduv])) fn.callOn(fn.self[var::mMenuVaraduv].Get(), var::OnEvent, message);
    fn.line(4);
    if (zk::On(message)[var::evt].Get() == zk::Event(GameEvent::BEAT)) {
        fn.callOn(zk::On(fn.self[var::mVudirivuDelectPage].Get())[var::mItemDisplay].Get(), var::OnBeat);
    }
    fn.line(5);
    fn.callOn(zk::On(fn.self[var::mBackgroundSelectPage].Get())[var::mItemDisplay].Get(), var::OnEvent, message);
}

// OnDraw = function() {
//     mPages.Draw();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// };
ZK_METHOD(CharactersState, OnDraw) {
    fn.line(2);
    fn.callOn(fn.self[var::mPages].Get(), var::Draw);
    fn.line(3);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, Controls(fn, 0), Controls(fn, 1), Controls(fn, 2));
}

// OnResize = function() { (every page container: offset[0] = offX, hAnchor = hA) };
ZK_METHOD(CharactersState, OnResize) {
    fn.line(2);
    const Value hA = custom::Layout(fn, "ModeSelectionStateHAnchor");
    const Value offX = custom::Layout(fn, "ModeSelectionStateOffsetX");
    const Value list = zk::On(fn.self[var::mPages].Get())[var::mPages];
    const Value n = fn.call(fun::ds_list_size, list);
    fn.line(3);
    for (Value i = 0; i < n; ++i) {
        const Value page = fn.call(fun::ds_list_find_value, list, i);
        custom::SetOffset(page, 0, offX);
        zk::On(page)[var::hAnchor] = hA;
    }
}

// function CharactersState(left, right, jump, zone, mascot) : GameState() constructor {
//     mMenuVaraduv = mascot; mLeftButton = left; ...; (the six pages -4); mElapsed = 0;
//     mPageY = uiLayoutConfigManager.GetValue("CharacterStateOffsetY") - 42;
//     mPages = new UIPageTurner(); mPages.OnPageTurn = OnPageTurn; mPages.OnPageUpdate = OnPageUpdate;
// }
ZK_CONSTRUCTOR(CharactersState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_CharactersState_OnEnter},
                                               {var::OnUpdate, zkc_Method_CharactersState_OnUpdate},
                                               {var::OnExit, zkc_Method_CharactersState_OnExit},
                                               {var::OnResume, zkc_Method_CharactersState_OnResume},
                                               {var::OnEvent, zkc_Method_CharactersState_OnEvent},
                                               {var::OnDraw, zkc_Method_CharactersState_OnDraw},
                                               {var::OnResize, zkc_Method_CharactersState_OnResize}});
    fn.line(2);
    fn.self[var::mMenuVaraduv] = fn.arg(4);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(4);
    for (const zk::VariableName* page : kPageOrder) fn.self[*page] = noone;
    fn.self[var::mElapsed] = 0.0;
    fn.line(5);
    fn.self[var::mPageY] = custom::Layout(fn, "CharacterStateOffsetY") - kPageRise;
    fn.line(6);
    const Value pages = zk::New(fn, zkc_Script_UIPageTurner_code);
    fn.self[var::mPages] = pages;
    fn.line(7);
    zk::On(pages)[var::OnPageTurn] = fn.method(zkc_Method_CharactersState_OnPageTurn);
    zk::On(pages)[var::OnPageUpdate] = fn.method(zkc_Method_CharactersState_OnPageUpdate);
}
