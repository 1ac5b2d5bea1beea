// The localisation screenshot walk: `o_LocalizationTest` takes over the
// screen stack and walks 33 screens; on each it switches the text manager
// through the twelve locales, sets the screen's texts again and saves one
// PNG per locale ("<step>_<code>.png" in the save area). At the end it puts
// back the high score and saw total it copied at creation, removes itself
// and restarts the game.
//
// Alarm 0 drives the walk: each entry of `func` is [set-up, refresh, advance]
// of one step; alarm 1 takes the capture two steps after a refresh. Screens
// are made by name, so a screen of later work that is not there yet is said
// once in the log and its step captures whatever the cleared stack shows.
//   ---- Helpers
//   ---- Set-ups
//   ---- Refreshes
//   ---- Events
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "tools/Tools.h"
#include "widgets/Widgets.h"

#include <initializer_list>
#include <string>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(textManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(WAIT_TIME)
ZK_VARIABLE(mIndex)
ZK_VARIABLE(mIndex2)
ZK_VARIABLE(storeHighscore)
ZK_VARIABLE(storeTotalSaws)
ZK_VARIABLE(NextState)
ZK_VARIABLE(func)
ZK_VARIABLE(gameoverElapsed)
ZK_VARIABLE(phantomUnlockElapsed)
ZK_VARIABLE(highscore)
ZK_VARIABLE(totalSaws)
ZK_VARIABLE(tickets)
ZK_VARIABLE(unlockCount)
ZK_VARIABLE(unlockedModes)
ZK_VARIABLE(unlockedCharacters)
ZK_VARIABLE(unlockedVudirivud)
ZK_VARIABLE(unlockedBackgrounds)
ZK_VARIABLE(display)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(scoreDisplay)
ZK_VARIABLE(checkeredSpriteNames)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(mPaused)
ZK_VARIABLE(mText)
ZK_VARIABLE(offset)
ZK_VARIABLE(mInstructionText)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(isDown)
ZK_BUILTIN_VARIABLE(alarm)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(ds_exists)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_push)
ZK_FUNCTION(string)
ZK_FUNCTION(screen_save)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(game_restart)

using zk::Value;

ZK_DECLARE_METHOD(o_LocalizationTest, SetUp);
ZK_DECLARE_METHOD(o_LocalizationTest, Refresh);
ZK_DECLARE_METHOD(o_LocalizationTest, NextState);

namespace {

constexpr int32_t kSteps = 33;
constexpr double kLocales = 12;
constexpr double kWaitTime = 10, kSponsorWaitTime = 60, kCaptureDelay = 2, kWaitCalls = 20;
const char* const kLocaleCodes[] = {"EN", "PT_BR", "DE", "ES", "FR", "IT", "RU", "ZH_CN", "ZH_TW", "JA", "KO", "VI"};

// ---- Helpers

Value Manager() { return zk::global[var::gameStateManager]; }
Value Record() { return zk::global[var::saveData]; }
Value Locale() { return zk::On(zk::global[var::textManager].Get())[var::mLocale]; }
Value Text(const zk::Call& fn, const char* key) { return fn.call(zkc_Script_get_text, Value::String(key)); }
bool Defined(const zk::Call& fn, const Value& v) { return static_cast<bool>(fn.call(fun::is_struct, v)); }

Value StackSize(const zk::Call& fn) { return fn.call(fun::ds_list_size, zk::On(Manager())[var::mStates].Get()); }
// S[k]: the k-th state from the bottom of the stack (undefined past the top).
Value StateAt(const zk::Call& fn, double k) {
    return fn.call(fun::ds_list_find_value, zk::On(Manager())[var::mStates].Get(), k);
}

// The member path from a struct; undefined as soon as a link is missing
// (a screen of later work that was skipped, or one without the member).
Value Path(const zk::Call& fn, Value at, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!Defined(fn, at) || !fn.call(fun::variable_struct_exists, at, Value::String(name))) return Value::Undefined();
        at = fn.call(fun::variable_struct_get, at, Value::String(name));
    }
    return at;
}

// Entry n of a widget list; undefined when the list or the entry is missing.
Value Element(const zk::Call& fn, const Value& list, double n) {
    if (fn.call(fun::is_undefined, list)) return Value::Undefined();
    if (!fn.call(fun::ds_exists, list, 2.0) || n >= fn.call(fun::ds_list_size, list).Real()) return Value::Undefined();
    return fn.call(fun::ds_list_find_value, list, n);
}

void SetText(const zk::Call& fn, const Value& widget, const Value& text) {
    if (Defined(fn, widget)) zk::On(widget)[var::mText] = text;
}

// list ← keys: the texts of entries first, first + 1, … in turn.
void SetTexts(const zk::Call& fn, const Value& list, std::initializer_list<const char*> keys, double first = 0) {
    double n = first;
    for (const char* key : keys) SetText(fn, Element(fn, list, n++), Text(fn, key));
}

// The elements of page n of a screen's page turner.
Value PageElements(const zk::Call& fn, const Value& screen, double n) {
    return Path(fn, Element(fn, Path(fn, screen, {"mPages", "mPages"}), n), {"elements"});
}

// A screen made by its constructor's name: undefined, said in the log, when
// there is none yet, or when it lacks the member the step reads (a screen
// not finished yet).
template <typename... Args>
Value NewScreen(const zk::Call& fn, const char* name, const char* needs, const Args&... args) {
    const Value constructor = fn.call(fun::asset_get_index, Value::String(name));
    Value screen = Value::Undefined();
    if (constructor >= 0 && fn.call(fun::script_exists, constructor)) screen = fn.call(fun::NewZKCObject, constructor, args...);
    if (!Defined(fn, screen) || (needs && !fn.call(fun::variable_struct_exists, screen, Value::String(needs)))) {
        fn.call(fun::show_debug_message,
                ZK_STR("o_LocalizationTest: no screen named ") + Value::String(name) + ZK_STR(" yet"));
        return Value::Undefined();
    }
    return screen;
}

Value Push(const zk::Call& fn, const Value& screen) {
    if (Defined(fn, screen)) fn.callOn(Manager(), var::PushState, screen);
    return screen;
}
template <typename... Args>
Value PushNew(const zk::Call& fn, const char* name, const Args&... args) {
    return Push(fn, NewScreen(fn, name, nullptr, args...));
}

// *clear*: pops until the stack is empty (the first pop even on an empty one).
void Clear(const zk::Call& fn) {
    do fn.callOn(Manager(), var::PopState);
    while (StackSize(fn).Real() != 0);
}

Value Member(const zk::Call& fn, const Value& screen, const char* name) { return Path(fn, screen, {name}); }

// The four controls of a screen, in the order the screens take them.
#define ZK_CONTROLS_OF(screen)                                                                    \
    Member(fn, screen, "mLeftButton"), Member(fn, screen, "mRightButton"), Member(fn, screen, "mJumpButton"), \
        Member(fn, screen, "mMovementZone")

// *paused menu*: a menu marked paused, as it marks itself under a screen it opened.
Value PausedMenu(const zk::Call& fn) {
    const Value menu = NewScreen(fn, "MenuState", nullptr);
    if (Defined(fn, menu)) zk::On(menu)[var::mPaused] = Value::Bool(true);
    return Push(fn, menu);
}
// *settings*: the settings screen with the paused menu's controls.
Value Settings(const zk::Call& fn, const Value& menu) { return PushNew(fn, "SettingsState", ZK_CONTROLS_OF(menu)); }

// [0] with 1 to n appended.
Value OwnedUpTo(const zk::Call& fn, int32_t n) {
    Value list = zk::NewArray();
    zk::Store(list, 0, zk::Int64(0));
    for (int32_t i = 1; i <= n; ++i) fn.call(fun::array_push, list, static_cast<double>(i));
    return list;
}

// ---- Set-ups

// The customisation hub over the paused menu, turned to page `page`.
Value Hub(const zk::Call& fn, double page) {
    Clear(fn);
    const Value menu = PausedMenu(fn);
    const Value hub = PushNew(fn, "CharactersState", ZK_CONTROLS_OF(menu));
    if (page > 0 && Defined(fn, Member(fn, hub, "mPages"))) fn.callOn(Member(fn, hub, "mPages"), var::NextPage, page);
    return hub;
}

// Settings over the paused menu; returns the settings screen.
Value SettingsStack(const zk::Call& fn) {
    Clear(fn);
    return Settings(fn, PausedMenu(fn));
}

Value GamePlaySettingsStack(const zk::Call& fn) {
    const Value settings = SettingsStack(fn);
    PushNew(fn, "GamePlaySettingsState", ZK_CONTROLS_OF(settings));
    return settings;
}

// Statistics over settings over the paused menu, turned `turns` pages on.
void StatsStack(const zk::Call& fn, int32_t turns) {
    const Value settings = SettingsStack(fn);
    const Value stats = PushNew(fn, "StatsState", ZK_CONTROLS_OF(settings));
    for (int32_t i = 0; i < turns; ++i)
        if (Defined(fn, Member(fn, stats, "mPages"))) fn.callOn(Member(fn, stats, "mPages"), var::NextPage, 1.0);
}

void SetRecord(const zk::VariableName& name, const Value& value) { zk::On(Record())[name] = value; }

void SetUpStep(zk::Call& fn, int32_t step) {
    switch (step) {
        case 0: Clear(fn); PushNew(fn, "MenuState"); break;
        case 1: {
            Clear(fn);
            const Value play = PushNew(fn, "GamePlayState");
            if (Defined(fn, play))
                PushNew(fn, "PauseState", Member(fn, play, "mScore"), Member(fn, play, "mPauseButton"),
                        ZK_CONTROLS_OF(play));
            break;
        }
        case 2: Clear(fn); PushNew(fn, "Tutorial1State"); break;
        case 3: Clear(fn); PushNew(fn, "Tutorial2State"); break;
        case 4: Clear(fn); PushNew(fn, "Tutorial3State"); break;
        case 5:
        case 6: Clear(fn); PushNew(fn, "Tutorial4State"); break;
        case 7: Clear(fn); PushNew(fn, "SponsorAutoState"); break;
        case 8:
            fn.self[var::WAIT_TIME] = kSponsorWaitTime;
            Clear(fn);
            Push(fn, NewScreen(fn, "SponsorState", "mUIContainer"));
            break;
        case 9:
        case 10:
            SetRecord(var::unlockedCharacters, OwnedUpTo(fn, step == 9 ? 0 : 42));
            SetRecord(var::tickets, Value(1000.0));
            SetRecord(var::unlockCount, Value(step == 9 ? 0.0 : 42.0));
            Hub(fn, 0);
            break;
        case 11: Hub(fn, 1); break;
        case 12:
        case 13:
            SetRecord(var::unlockedVudirivud, OwnedUpTo(fn, step == 12 ? 0 : 44));
            SetRecord(var::tickets, Value(1000.0));
            Hub(fn, 2);
            break;
        case 14: Hub(fn, 3); break;
        case 15:
        case 16:
            SetRecord(var::unlockedBackgrounds, OwnedUpTo(fn, step == 15 ? 0 : 21));
            SetRecord(var::tickets, Value(1000.0));
            Hub(fn, 4);
            break;
        case 17: Hub(fn, 5); break;
        case 18: Hub(fn, 6); break;
        case 19: {
            const Value hub = Hub(fn, 3);
            if (Defined(fn, hub))
                PushNew(fn, "NotEnoughTicketsState", Path(fn, hub, {"mSawbladeUnlockPage", "mGachapon"}),
                        ZK_CONTROLS_OF(hub));
            break;
        }
        case 20: {
            Clear(fn);
            const Value menu = PausedMenu(fn);
            PushNew(fn, "GooglePlayState", ZK_CONTROLS_OF(menu));
            break;
        }
        case 21: SettingsStack(fn); break;
        case 22: GamePlaySettingsStack(fn); break;
        case 23: {
            const Value settings = GamePlaySettingsStack(fn);
            PushNew(fn, "ScoreDisplayState", ZK_CONTROLS_OF(settings));
            break;
        }
        case 24: {
            const Value settings = GamePlaySettingsStack(fn);
            const Value display = PushNew(fn, "ScoreDisplayState", ZK_CONTROLS_OF(settings));
            PushNew(fn, "ScoreDisplayConfigState", Member(fn, settings, "mLeftButton"),
                    Member(fn, settings, "mRightButton"), Member(fn, settings, "mJumpButton"),
                    Member(fn, display, "mBGPreview"));
            break;
        }
        case 25: StatsStack(fn, 0); break;
        case 26: StatsStack(fn, 1); break;
        case 27:
            SetRecord(var::unlockedModes, Value(1.0));
            SetRecord(var::highscore, Value(0.0));
            SetRecord(var::totalSaws, Value(0.0));
            StatsStack(fn, 2);
            break;
        case 28:
            SetRecord(var::highscore, Value(0.0));
            SetRecord(var::totalSaws, Value(1000.0));
            StatsStack(fn, 2);
            break;
        case 29:
            SetRecord(var::unlockedModes, Value(3.0));
            SetRecord(var::highscore, Value(100.0));
            SetRecord(var::totalSaws, Value(1000.0));
            StatsStack(fn, 2);
            break;
        case 30: Clear(fn); PushNew(fn, "GamePlayState"); break;
        case 31: {  // the game-over screen of step 30 stays: its leaderboard is selected
            const Value options = Member(fn, StateAt(fn, 1), "mUIContainer");
            if (Defined(fn, options)) {
                fn.callOn(options, var::NextOption, 1.0);
                fn.callOn(options, var::SelectCurrentOption);
            }
            break;
        }
        case 32: Clear(fn); PushNew(fn, "PhantomModeUnlockState"); break;
        default: break;
    }
}

// ---- Refreshes

// The hub's unlock page: its new-item label and its unlock button.
void UnlockPage(const zk::Call& fn, const char* page, CompiledScriptFunction lockedItem, const char* newKey) {
    const Value screen = StateAt(fn, 1);
    const bool left = fn.call(lockedItem).Real() >= 0;
    SetText(fn, Path(fn, screen, {page, "mNewItemLabel"}), Text(fn, left ? newKey : "out_of_order"));
    SetTexts(fn, Path(fn, screen, {page, "mUnlockButton", "elements"}), {"unlock"});
}

void SelectPage(const zk::Call& fn, double n, const char* title, const char* page) {
    const Value screen = StateAt(fn, 1);
    SetTexts(fn, PageElements(fn, screen, n), {title}, 3);
    SetTexts(fn, Path(fn, screen, {page, "mChangeButton", "elements"}), {"change_character"});
}

void StatsPageTwo(const zk::Call& fn, std::initializer_list<const char*> keys) {
    const Value elements = PageElements(fn, StateAt(fn, 2), 2);
    if (keys.size() == 1) {
        SetTexts(fn, elements, keys);
        return;
    }
    double n = 0;
    for (const char* key : keys) SetText(fn, Element(fn, elements, n), Text(fn, key)), n += 2;
}

// Sets step `step`'s texts; false while the step is still waiting.
bool RefreshStep(zk::Call& fn, int32_t step) {
    switch (step) {
        case 0:
            SetTexts(fn, Path(fn, StateAt(fn, 0), {"mUIContainer", "elements"}),
                     {"start_game", "customization", "leaderboard", "stats", "settings", "credits"});
            break;
        case 1:
            SetTexts(fn, Path(fn, StateAt(fn, 1), {"mUIContainer", "elements"}), {"resume", "restart", "return_to_menu"});
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            const Value tutorial = StateAt(fn, 0);
            const std::string key = "tutorial_" + std::to_string(step - 1);
            if (Defined(fn, tutorial)) zk::On(tutorial)[var::mInstructionText] = Text(fn, key.c_str());
            if (step >= 5 && Defined(fn, Member(fn, tutorial, "mLeftButton")))
                zk::On(Member(fn, tutorial, "mLeftButton"))[var::isDown] = Value::Bool(true);
            break;
        }
        case 7:
            if (Defined(fn, StateAt(fn, 0))) zk::On(StateAt(fn, 0))[var::mElapsed] = 0.0;
            break;
        case 8: SetTexts(fn, Path(fn, StateAt(fn, 0), {"mUIContainer", "elements"}), {"play_ad"}); break;
        case 9:
        case 10: UnlockPage(fn, "mCharacterUnlockPage", zkc_Script_get_random_locked_character, "new_character"); break;
        case 11: SelectPage(fn, 1, "characters", "mCharacterSelectPage"); break;
        case 12:
        case 13: UnlockPage(fn, "mSawbladeUnlockPage", zkc_Script_get_random_locked_sawblade, "new_sawblade"); break;
        case 14: SelectPage(fn, 3, "vudirivud", "mVudirivuDelectPage"); break;
        case 15:
        case 16: UnlockPage(fn, "mBackgroundUnlockPage", zkc_Script_get_random_locked_background, "new_background"); break;
        case 17: SelectPage(fn, 5, "background_full", "mBackgroundSelectPage"); break;
        case 18: SetTexts(fn, PageElements(fn, StateAt(fn, 1), 6), {"return_to_menu"}); break;
        case 19: SetText(fn, Path(fn, StateAt(fn, 2), {"mText"}), Text(fn, "not_enough_tickets")); break;
        case 20:
            SetTexts(fn, Path(fn, StateAt(fn, 1), {"mOptions", "elements"}), {"leaderboard", "achievements", "back"});
            break;
        case 21: {
            const Value options = Path(fn, StateAt(fn, 1), {"mOptions", "elements"});
            SetTexts(fn, options, {"audio", "gameplay", "controls"});
            const Value record = Record();
            const Value mode = Text(fn, "mode") + ZK_STR(": ") +
                               Text(fn, zk::On(record)[var::display].Get() == 0.0 ? "phone" : "tablet");
            SetText(fn, Element(fn, options, 3), mode);
            const Value index = zk::On(record)[var::backgroundIndex];
            const Value name =
                index == -1.0 ? Text(fn, "random")
                              : zk::At(zk::On(zk::At(zk::global[var::backgrounds].Get(), 0))[var::checkeredSpriteNames].Get(),
                                       index.Int());
            SetText(fn, Element(fn, options, 4), Text(fn, "background") + ZK_STR(": ") + name);
            SetTexts(fn, options, {"cloud_save", "language", "feedback", "back"}, 5);
            break;
        }
        case 22:
            SetTexts(fn, Path(fn, StateAt(fn, 2), {"mOptions", "elements"}),
                     {"camera", "score_display", "timeup_display", "background_fx", "phantom_fx", "back"});
            break;
        case 23: {
            const Value options = Path(fn, StateAt(fn, 3), {"mOptions", "elements"});
            const bool on = static_cast<bool>(zk::On(Record())[var::scoreDisplay].Get());
            SetText(fn, Element(fn, options, 0), Text(fn, "visibility") + Value::String(on ? ": ON" : ": OFF"));
            SetTexts(fn, options, {"pos_size", "reset_displayscore", "back"}, 1);
            break;
        }
        case 24: break;
        case 25: SetTexts(fn, PageElements(fn, StateAt(fn, 2), 0), {"rank"}, 1); break;
        case 26: {
            const Value elements = PageElements(fn, StateAt(fn, 2), 1);
            double n = 0;
            for (const char* key : {"highscore", "total_saws", "total_rounds"}) SetText(fn, Element(fn, elements, n), Text(fn, key)), n += 2;
            break;
        }
        case 27: StatsPageTwo(fn, {"phantom_mode_requirement2"}); break;
        case 28: StatsPageTwo(fn, {"phantom_mode_requirement"}); break;
        case 29: StatsPageTwo(fn, {"highscore", "total_saws", "total_rounds"}); break;
        case 30:
            if (StackSize(fn).Real() < 2) return false;
            fn.self[var::gameoverElapsed] = fn.self[var::gameoverElapsed].Get() + Value(1.0);
            if (fn.self[var::gameoverElapsed].Get().Real() < kWaitCalls) return false;
            SetTexts(fn, Path(fn, StateAt(fn, 1), {"mUIContainer", "elements"}), {"restart", "leaderboard", "quit"});
            break;
        case 31:
            if (StackSize(fn).Real() < 2) return false;
            SetTexts(fn, Path(fn, StateAt(fn, 1), {"mLeaderboardContainer", "elements"}), {"all_time", "daily", "back"});
            break;
        case 32: {
            fn.self[var::phantomUnlockElapsed] = fn.self[var::phantomUnlockElapsed].Get() + Value(1.0);
            if (fn.self[var::phantomUnlockElapsed].Get().Real() < kWaitCalls) return false;
            const Value elements = Path(fn, StateAt(fn, 0), {"mUIContainer", "elements"});
            SetText(fn, Element(fn, elements, 0), Text(fn, "new_mode_unlock"));
            const Value description = Element(fn, elements, 1);
            SetText(fn, description, Text(fn, "phantom_mode_description"));
            SetText(fn, Element(fn, elements, 3), Text(fn, "mode_phantom"));
            if (Defined(fn, description) && fn.call(fun::variable_struct_exists, description, ZK_STR("offset"))) {
                const double locale = Locale().Real();
                Value offset = zk::On(description)[var::offset];
                zk::Store(offset, 1, Value(locale == 9 || locale == 10 ? 7.0 - 4.0 : 7.0));
                zk::On(description)[var::offset] = offset;
            }
            break;
        }
        default: break;
    }
    return true;
}

}  // namespace

// ---- Events

// Set-up of the current step: the stack as the step shows it, locale 0.
ZK_METHOD(o_LocalizationTest, SetUp) {
    SetUpStep(fn, fn.self[var::mIndex].Get().Int());
    zk::On(zk::global[var::textManager].Get())[var::mLocale] = 0.0;
    fn.self[var::mIndex2] = 1.0;
}

// Refresh before a capture: the texts in the current locale, the capture in
// two steps. A waiting step returns at once and is called again.
ZK_METHOD(o_LocalizationTest, Refresh) {
    const int32_t step = fn.self[var::mIndex].Get().Int();
    if (!RefreshStep(fn, step)) return;
    fn.builtin(var::alarm)[1] = Value(kCaptureDelay);
    fn.self[var::mIndex2] = 2.0;
    if (step == 8 && Locale().Real() > 0) fn.self[var::WAIT_TIME] = kWaitTime;
}

// The advance: the next locale, or the next step after the twelfth.
ZK_METHOD(o_LocalizationTest, NextState) {
    const Value manager = zk::global[var::textManager];
    const double locale = static_cast<double>((Locale().Int() + 1) % static_cast<int32_t>(kLocales));
    zk::On(manager)[var::mLocale] = locale;
    if (locale == 0) {
        fn.self[var::mIndex] = fn.self[var::mIndex].Get() + Value(1.0);
        fn.self[var::mIndex2] = 0.0;
    } else {
        fn.self[var::mIndex2] = 1.0;
    }
}

ZK_EVENT(o_LocalizationTest, Create) {
    fn.self[var::WAIT_TIME] = kWaitTime;
    fn.builtin(var::alarm)[0] = Value(1.0);
    fn.self[var::mIndex] = 0.0;
    fn.self[var::mIndex2] = 0.0;
    fn.self[var::storeHighscore] = zk::On(Record())[var::highscore].Get();
    fn.self[var::storeTotalSaws] = zk::On(Record())[var::totalSaws].Get();
    fn.self[var::NextState] = fn.method(zkc_Method_o_LocalizationTest_NextState);
    // Every step's set-up and refresh read the step number, so the entries
    // share one bound method of each kind.
    Value steps = zk::NewArray();
    const Value setUp = fn.method(zkc_Method_o_LocalizationTest_SetUp);
    const Value refresh = fn.method(zkc_Method_o_LocalizationTest_Refresh);
    for (int32_t k = 0; k < kSteps; ++k) {
        if (k == 30) fn.self[var::gameoverElapsed] = 0.0;
        if (k == 32) fn.self[var::phantomUnlockElapsed] = 0.0;
        Value entry = zk::NewArray();
        zk::Store(entry, 0, setUp);
        zk::Store(entry, 1, refresh);
        zk::Store(entry, 2, fn.self[var::NextState].Get());
        zk::Store(steps, k, entry);
    }
    fn.self[var::func] = steps;
}

// The driver: runs entries until one leaves the walk waiting for an alarm;
// past the last step the walk ends.
ZK_EVENT(o_LocalizationTest, Alarm(0)) {
    for (;;) {
        const Value entry = zk::At(zk::At(fn.self[var::func].Get(), fn.self[var::mIndex].Get().Int()),
                                   fn.self[var::mIndex2].Get().Int());
        fn.callValue(entry);
        if (fn.self[var::mIndex].Get().Real() >= fn.call(fun::array_length, fn.self[var::func].Get()).Real()) {
            zk::On(Record())[var::highscore] = fn.self[var::storeHighscore].Get();
            zk::On(Record())[var::totalSaws] = fn.self[var::storeTotalSaws].Get();
            fn.call(fun::instance_destroy);
            fn.call(fun::game_restart);
            return;
        }
        if (fn.self[var::mIndex2].Get() != 0.0) break;
    }
    fn.builtin(var::alarm)[0] = fn.self[var::WAIT_TIME].Get();
}

// The capture: "<step>_<locale code>.png" of the on-screen image.
ZK_EVENT(o_LocalizationTest, Alarm(1)) {
    const int32_t locale = Locale().Int();
    const Value code = Value::String(locale >= 0 && locale < 12 ? kLocaleCodes[locale] : "");
    fn.call(fun::screen_save,
            fn.call(fun::string, fn.self[var::mIndex].Get()) + ZK_STR("_") + code + ZK_STR(".png"));
}
