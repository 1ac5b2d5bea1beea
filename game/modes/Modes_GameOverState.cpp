// `GameOverState`, the screen state that ends a round. Pushed by the play
// state over itself, it does not block: the round goes on moving beneath
// it. On entering it records the round in the save record by mode (totals,
// deaths, highscore, sudden deaths, tickets) and saves, announces the score
// for the leaderboards, and grows its texts and slides its option list into
// view; from then on it offers restart, the mode's leaderboards (a second
// page) and quit. Restart and quit leave through the cloud wipe. Its drawing
// is in Modes_GameOverDraw.cpp.
//   ---- Recording the round
//   ---- The options
//   ---- Leaving
//   ---- The screen's hooks
//   ---- Constructor
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "modes/Modes_GameOver.h"
#include "progression/Progression.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(GameOverState)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(leaderboard)
ZK_VARIABLE(dt2)
ZK_VARIABLE(evt)
ZK_VARIABLE(gameScore)
ZK_VARIABLE(mode)
ZK_VARIABLE(showall)
ZK_VARIABLE(index)
ZK_VARIABLE(mBlocking)
ZK_VARIABLE(height)
ZK_VARIABLE(offset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(elements)
ZK_VARIABLE(active)
ZK_VARIABLE(mDefaultColor)
ZK_VARIABLE(mHighlightColor)
ZK_VARIABLE(totalSaws)
ZK_VARIABLE(totalDeaths)
ZK_VARIABLE(highscore)
ZK_VARIABLE(suddenDeathCount)
ZK_VARIABLE(phantomTotalSaws)
ZK_VARIABLE(phantomTotalDeaths)
ZK_VARIABLE(phantomHighscore)
ZK_VARIABLE(phantomSuddenDeathCount)
ZK_VARIABLE(barrageTotalSaws)
ZK_VARIABLE(barrageTotalDeaths)
ZK_VARIABLE(barrageHighscore)
ZK_VARIABLE(tickets)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(adMode)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(SetOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(Init)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(FadeOut)
ZK_VARIABLE(OnRestartSelected)
ZK_VARIABLE(OnQuitSelected)
ZK_VARIABLE(OnBackSelected)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(DoConfetti)
ZK_VARIABLE(UpdateLeaderboardOption)
ZK_VARIABLE(OnTweenFinished)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(round)
ZK_FUNCTION(method)

ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(GamePlayState);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(SponsorState);
ZK_DECLARE_SCRIPT(SponsorAutoState);
ZK_DECLARE_SCRIPT(NotSignedInState);
ZK_DECLARE_SCRIPT(should_show_interstitial_ad);
ZK_DECLARE_SCRIPT(GameOverConfettiRenderer);
ZK_DECLARE_SCRIPT(change_background_tile);
ZK_DECLARE_SCRIPT(change_background_tile_specific);

using zk::Value;
using namespace gameover;

namespace {
// The option lists' size; they rest 30 below the view's centre (plus the
// layout's offset) once slid in, and start 10 below the view's bottom edge.
constexpr double kListWidth = 160;
constexpr double kListHeight = 60;
constexpr double kListRest = 30;
constexpr double kListBelow = 10;
constexpr int64_t kCentred = 1;
// The leaderboard option's colours: available, unavailable.
constexpr double kAvailableColour = 11255459;
constexpr double kAvailableHighlight = 2411485;
constexpr double kUnavailableColour = 6908272;
constexpr double kUnavailableHighlight = 4010395;
// A new highscore celebrated with confetti: this score or more.
constexpr double kConfettiScore = 5;
// The score's pulse on a music beat.
constexpr double kBeatPulse = 1.1;
// The leaderboard option's place in the standard page.
constexpr double kLeaderboardOption = 1;
// Which leaderboard event 63 asks for.
constexpr double kAllTime = 0;
constexpr double kDaily = 1;

Value Save() { return zk::global[var::saveData]; }
Value Manager() { return zk::global[var::gameStateManager]; }
bool Defined(const Value& v) { return v.Kind() != KIND_UNDEFINED && v.Kind() != KIND_UNSET; }

// The leaderboard service is there and its player signed in.
bool SignedIn(zk::Call& fn) {
    const Value board = zk::global[var::leaderboard];
    return Defined(board) && static_cast<bool>(fn.callOn(board, var::IsUserAutheticated));
}
Value LeaderboardOption(zk::Call& fn) {
    return fn.call(fun::ds_list_find_value, zk::On(fn.self[var::mUIContainer].Get())[var::elements],
                   kLeaderboardOption);
}
// The list of the page shown.
Value ShownList(zk::Call& fn) {
    return fn.self[var::mPageIndex].Get() == fn.self[var::PAGE_STANDARD].Get() ? fn.self[var::mUIContainer]
                                                                               : fn.self[var::mLeaderboardContainer];
}

// trigger_event(63, {showall: false, index, mode: mMode})
void ShowLeaderboard(zk::Call& fn, double which) {
    Post(fn, GameEvent::SHOW_LEADERBOARD,
         zk::Struct{{var::showall, Value::Bool(false)}, {var::index, which}, {var::mode, fn.self[var::mMode]}});
}

// The save record's members a round of a mode counts into; a mode without
// a sudden-death counter has none.
struct ModeRecord {
    const zk::VariableName* saws;
    const zk::VariableName* deaths;
    const zk::VariableName* highscore;
    const zk::VariableName* suddenDeaths;
};
const ModeRecord kModeRecords[] = {
    {&var::totalSaws, &var::totalDeaths, &var::highscore, &var::suddenDeathCount},
    {&var::phantomTotalSaws, &var::phantomTotalDeaths, &var::phantomHighscore, &var::phantomSuddenDeathCount},
    {&var::barrageTotalSaws, &var::barrageTotalDeaths, &var::barrageHighscore, nullptr},
};
const ModeRecord* RecordOf(const Value& mode) {
    for (int32_t m = 0; m < 3; ++m)
        if (mode == static_cast<double>(m)) return &kModeRecords[m];
    return nullptr;
}
}  // namespace

namespace gameover {
const zk::VariableName* HighscoreOf(const Value& mode) {
    const ModeRecord* record = RecordOf(mode);
    return record ? record->highscore : nullptr;
}
}  // namespace gameover

// ---- Recording the round

// For the round's mode: saws += mJumpOverCount; deaths += 1; a score above
// the highscore is stored and celebrated; a sudden death counts (classic
// and phantom only).
namespace {
void RecordRound(zk::Call& fn) {
    const ModeRecord* record = RecordOf(fn.self[var::mMode]);
    if (!record) return;
    const Value held = Save();
    const zk::Target save = zk::On(held);
    fn.line(40);
    save[*record->saws] = save[*record->saws].Get() + fn.self[var::mJumpOverCount];
    fn.line(41);
    save[*record->deaths] = save[*record->deaths].Get() + 1.0;
    fn.line(42);
    if (fn.self[var::mScore].Get() > save[*record->highscore].Get()) {
        save[*record->highscore] = fn.self[var::mScore].Get();
        fn.callOn(fn.self.AsValue(), var::DoConfetti);
    }
    fn.line(46);
    if (record->suddenDeaths && fn.self[var::mIsSuddenDeath].Get())
        save[*record->suddenDeaths] = save[*record->suddenDeaths].Get() + 1.0;
}
}  // namespace

// DoConfetti = function() {
//     if (mScore >= 5) { mConfettiRenderer = new GameOverConfettiRenderer(); mConfettiRenderer.Init(); }
// };
ZK_METHOD(GameOverState, DoConfetti) {
    fn.line(2);
    if (!(fn.self[var::mScore].Get() >= kConfettiScore)) return;
    fn.line(3);
    fn.self[var::mConfettiRenderer] = zk::New(fn, zkc_Script_GameOverConfettiRenderer_code);
    fn.callOn(fn.self[var::mConfettiRenderer].Get(), var::Init);
}

// ---- The options

// UpdateLeaderboardOption = function() {
//     var option = mUIContainer.elements[| 1], on = option.active;
//     var available = !is_undefined(leaderboard) && leaderboard.IsUserAutheticated() && on;
//     option.mDefaultColor = available ? 0xABBEA3 : 0x696970;
//     option.mHighlightColor = available ? 0x24CBDD : 0x3D319B;
// };
ZK_METHOD(GameOverState, UpdateLeaderboardOption) {
    fn.line(2);
    const Value option = LeaderboardOption(fn);
    const Value on = zk::On(option)[var::active];
    fn.line(3);
    const bool available = SignedIn(fn) && static_cast<bool>(on);
    fn.line(4);
    zk::On(option)[var::mDefaultColor] = available ? kAvailableColour : kUnavailableColour;
    fn.line(5);
    zk::On(option)[var::mHighlightColor] = available ? kAvailableHighlight : kUnavailableHighlight;
}

// The leaderboard option: the leaderboard page when signed in; otherwise
// the all-time leaderboard asked for (the controller answers with its
// prompt); an inactive option says the feature is coming.
ZK_METHOD(GameOverState, OnLeaderboardSelected) {
    fn.line(2);
    const bool on = static_cast<bool>(zk::On(LeaderboardOption(fn))[var::active].Get());
    if (SignedIn(fn) && on) {
        fn.line(3);
        Post(fn, GameEvent::OPTION_SELECTED);
        fn.line(4);
        fn.self[var::mPageIndex] = fn.self[var::PAGE_LEADERBOARDS].Get();
        fn.line(5);
        const Value list = fn.self[var::mLeaderboardContainer];
        zk::On(fn.self[var::mUIContainerTouchBehavior].Get())[var::mUIContainer] = list;
        fn.line(6);
        fn.callOn(list, var::SetOption, 0.0);
        fn.callOn(list, var::Update);
    } else if (on) {
        fn.line(8);
        ShowLeaderboard(fn, kAllTime);
    } else {
        fn.line(10);
        fn.callOn(Manager(), var::PushState,
                  zk::New(fn, zkc_Script_NotSignedInState_code, ZK_STR("work_in_progress")));
    }
}

// function() { trigger_event(63, {showall: false, index: 0, mode: mMode}); mPageIndex = PAGE_STANDARD; }
ZK_METHOD(GameOverState, OnAllTimeSelected) {
    fn.line(2);
    ShowLeaderboard(fn, kAllTime);
    fn.line(3);
    fn.self[var::mPageIndex] = fn.self[var::PAGE_STANDARD].Get();
}
// function() { trigger_event(63, {showall: false, index: 1, mode: mMode}); mPageIndex = PAGE_STANDARD; }
ZK_METHOD(GameOverState, OnDailySelected) {
    fn.line(2);
    ShowLeaderboard(fn, kDaily);
    fn.line(3);
    fn.self[var::mPageIndex] = fn.self[var::PAGE_STANDARD].Get();
}
// OnBackSelected = function() { trigger_event(33, noone); mPageIndex = PAGE_STANDARD; };
ZK_METHOD(GameOverState, OnBackSelected) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    fn.self[var::mPageIndex] = fn.self[var::PAGE_STANDARD].Get();
}

// ---- Leaving

// The wipe has covered the screen: a new tile (random, or the chosen one of
// the first background), this state off the stack, and a fresh round of the
// same mode in place of the old one, after an ad break when one is due.
ZK_METHOD(GameOverState, OnRestartCovered) {
    fn.line(2);
    const Value tile = zk::On(Save())[var::backgroundIndex];
    if (tile == -1.0) fn.call(zkc_Script_change_background_tile, Value::Undefined());
    else fn.call(zkc_Script_change_background_tile_specific, 0.0, tile);
    fn.line(4);
    fn.callOn(Manager(), var::PopState);
    fn.line(5);
    const Value mode = fn.self[var::mMode];
    const Value round = zk::FunctionRef(zkc_Script_GamePlayState_code);
    if (fn.call(zkc_Script_should_show_interstitial_ad)) {
        fn.line(6);
        fn.callOn(Save(), var::SaveToFile);
        fn.line(7);
        const zk::Code& sponsor = zk::On(Save())[var::adMode].Get() == 0.0 ? zkc_Script_SponsorState_code
                                                                           : zkc_Script_SponsorAutoState_code;
        fn.callOn(Manager(), var::ChangeState, zk::New(fn, sponsor, round, mode));
    } else {
        fn.line(10);
        fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_GamePlayState_code, mode));
    }
}

// OnRestartSelected = function() {
//     trigger_event(28, noone);
//     gameStateManager.PushState(new TransitOutState(function() {...}));
// };
ZK_METHOD(GameOverState, OnRestartSelected) {
    fn.line(2);
    Post(fn, GameEvent::TRANSITION_STARTED);
    fn.line(3);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_GameOverState_OnRestartCovered)));
}

// The wipe has covered the screen: this state off the stack and the menu in
// place of the round, after an ad break when one is due.
ZK_METHOD(GameOverState, OnQuitCovered) {
    fn.line(2);
    fn.callOn(Manager(), var::PopState);
    fn.line(3);
    if (fn.call(zkc_Script_should_show_interstitial_ad)) {
        fn.line(4);
        fn.callOn(Save(), var::SaveToFile);
        fn.line(5);
        const zk::Code& sponsor = zk::On(Save())[var::adMode].Get() == 0.0 ? zkc_Script_SponsorState_code
                                                                           : zkc_Script_SponsorAutoState_code;
        fn.callOn(Manager(), var::ChangeState, zk::New(fn, sponsor, zk::FunctionRef(zkc_Script_MenuState_code)));
    } else {
        fn.line(8);
        fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_MenuState_code));
    }
}

// OnQuitSelected = function() {
//     trigger_event(28, noone); trigger_event(29, noone);
//     gameStateManager.PushState(new TransitOutState(function() {...}));
// };
ZK_METHOD(GameOverState, OnQuitSelected) {
    fn.line(2);
    Post(fn, GameEvent::TRANSITION_STARTED);
    fn.line(3);
    Post(fn, GameEvent::QUIT_TO_MENU);
    fn.line(4);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_GameOverState_OnQuitCovered)));
}

// ---- The screen's hooks

ZK_METHOD(GameOverState, OnRoomStart) {}
ZK_METHOD(GameOverState, OnPause) {}
ZK_METHOD(GameOverState, OnResume) {}

// The score label's tween has started: the play screen's border fades.
// function() { with (o_ScreenBorder) FadeOut(); }
ZK_METHOD(GameOverState, OnLabelsShown) {
    fn.line(2);
    ZK_WITH(obj::o_ScreenBorder.AsValue()) fn.callValue(fn.self[var::FadeOut].Get());
}

// OnTweenFinished = function() { mIsElementsTweenedIn = true; };
ZK_METHOD(GameOverState, OnTweenFinished) {
    fn.line(2);
    fn.self[var::mIsElementsTweenedIn] = Value::Bool(true);
}

// OnEnter = function() {
//     DoTween(self, EaseOutBack, 1.0, 0.25, "mScoreLabelScale", 0, 0.5, undefined, function() {...});
//     ... (the score, the rank label, the rank, the option list, the tickets)
//     mUIContainer.AddOption(get_text("restart"), method(self, OnRestartSelected));
//     mUIContainer.AddOption(get_text("leaderboard"), function() {...});
//     mUIContainer.AddOption(get_text("quit"), OnQuitSelected);
//     mUIContainer.Update(); mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     UpdateLeaderboardOption();
//     mLeaderboardContainer.AddOption(get_text("all_time"), function() {...});
//     mLeaderboardContainer.AddOption(get_text("daily"), function() {...});
//     mLeaderboardContainer.AddOption(get_text("back"), method(self, OnBackSelected));
//     mLeaderboardContainer.Update();
//     if (mScore > 0 && !is_cheats_enabled()) trigger_event(61, {gameScore: mScore, mode: mMode});
//     (the round recorded by mode)
//     saveData.tickets = (round(saveData.tickets * 10) + round(get_rewarded_tickets(mScore, mMode) * 10)) / 10;
//     saveData.SaveToFile();
// };
ZK_METHOD(GameOverState, OnEnter) {
    const Value self = fn.self.AsValue();
    const Value ease = zk::FunctionRef(zkc_Script_EaseOutBack_code);
    const Value none = Value::Undefined();
    fn.line(2);
    fn.call(zkc_Script_DoTween, self, ease, 1.0, 0.25, ZK_STR("mScoreLabelScale"), 0.0, 0.5, none,
            fn.method(zkc_Method_GameOverState_OnLabelsShown));
    fn.line(3);
    fn.call(zkc_Script_DoTween, self, ease, 1.2, 0.25, ZK_STR("mScoreScale"), 0.0, 2.5);
    fn.line(4);
    fn.call(zkc_Script_DoTween, self, ease, 1.4, 0.25, ZK_STR("mRankLabelScale"), 0.0, 0.5);
    fn.line(5);
    fn.call(zkc_Script_DoTween, self, ease, 1.6, 0.25, ZK_STR("mRankScale"), 0.0, 0.6);
    fn.line(6);
    const Value rest = kListRest + fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue,
                                             ZK_STR("GameOverStateStateOffsetY"));
    fn.line(7);
    fn.call(zkc_Script_DoTween, self, ease, 1.4, 0.45, ZK_STR("mUIContainerY"), fn.self[var::mUIContainerY].Get(),
            rest, fn.method(zkc_Method_GameOverState_OnTweenFinished));
    fn.line(8);
    fn.call(zkc_Script_DoTween, self, ease, 1.8, 0.25, ZK_STR("mTicketScale"), 0.0, 0.25);

    const Value list = fn.self[var::mUIContainer];
    fn.line(10);
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("restart")),
              fn.call(fun::method, self, zk::On(self)[var::OnRestartSelected].Get()));
    fn.line(11);
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("leaderboard")),
              fn.method(zkc_Method_GameOverState_OnLeaderboardSelected));
    fn.line(12);
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("quit")),
              zk::On(self)[var::OnQuitSelected].Get());
    fn.line(13);
    fn.callOn(list, var::Update);
    fn.callOn(fn.self[var::mUIContainerTouchBehavior].Get(), var::Update);
    fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Update);
    fn.line(14);
    fn.callOn(self, var::UpdateLeaderboardOption);

    const Value boards = fn.self[var::mLeaderboardContainer];
    fn.line(15);
    fn.callOn(boards, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("all_time")),
              fn.method(zkc_Method_GameOverState_OnAllTimeSelected));
    fn.line(16);
    fn.callOn(boards, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("daily")),
              fn.method(zkc_Method_GameOverState_OnDailySelected));
    fn.line(17);
    fn.callOn(boards, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("back")),
              fn.call(fun::method, self, zk::On(self)[var::OnBackSelected].Get()));
    fn.line(18);
    fn.callOn(boards, var::Update);

    fn.line(19);
    if (fn.self[var::mScore].Get() > 0.0 && !fn.call(zkc_Script_is_cheats_enabled))
        Post(fn, GameEvent::ROUND_OVER,
             zk::Struct{{var::gameScore, fn.self[var::mScore]}, {var::mode, fn.self[var::mMode]}});
    RecordRound(fn);
    fn.line(50);
    const Value reward = fn.call(zkc_Script_get_rewarded_tickets, fn.self[var::mScore].Get(), fn.self[var::mMode].Get());
    const Value held = fn.call(fun::round, zk::On(Save())[var::tickets].Get() * 10.0);
    zk::On(Save())[var::tickets] = (held + fn.call(fun::round, reward * 10.0)) / 10.0;
    fn.line(51);
    fn.callOn(Save(), var::SaveToFile);
}

// OnUpdate = function() {
//     if (mIsElementsTweenedIn && !is_undefined(mConfettiRenderer)) mConfettiRenderer.Update();
//     UpdateLeaderboardOption();
//     mScoreScaleAdditional += (1 - mScoreScaleAdditional) * dt2;
//     mElapsed += dt2;
//     mUIContainer.offset[1] = mUIContainerY; mLeaderboardContainer.offset[1] = mUIContainerY;
//     (the shown page's list).Update();
//     mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     if (mIsElementsTweenedIn) { up / down / select on the shown list }
//     with (o_ScreenBorder) Update();
// };
ZK_METHOD(GameOverState, OnUpdate) {
    fn.line(2);
    const Value confetti = fn.self[var::mConfettiRenderer];
    if (fn.self[var::mIsElementsTweenedIn].Get() && Defined(confetti)) fn.callOn(confetti, var::Update);
    fn.line(3);
    fn.callOn(fn.self.AsValue(), var::UpdateLeaderboardOption);
    fn.line(4);
    const Value step = zk::global[var::dt2];
    fn.self[var::mScoreScaleAdditional] += (1.0 - fn.self[var::mScoreScaleAdditional].Get()) * step;
    fn.line(5);
    fn.self[var::mElapsed] += step;
    fn.line(6);
    const Value y = fn.self[var::mUIContainerY];
    zk::On(fn.self[var::mUIContainer].Get())[var::offset][1] = y;
    zk::On(fn.self[var::mLeaderboardContainer].Get())[var::offset][1] = y;
    fn.line(7);
    const Value shown = ShownList(fn);
    fn.callOn(shown, var::Update);
    fn.line(8);
    fn.callOn(fn.self[var::mUIContainerTouchBehavior].Get(), var::Update);
    fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Update);
    fn.line(9);
    if (fn.self[var::mIsElementsTweenedIn].Get()) {
        fn.line(10);
        if (Pressed(fn, ZK_STR("up"))) fn.callOn(shown, var::NextOption, -1.0);
        else if (Pressed(fn, ZK_STR("down"))) fn.callOn(shown, var::NextOption, 1.0);
        fn.line(12);
        if (Pressed(fn, ZK_STR("select"))) fn.callOn(shown, var::SelectCurrentOption);
    }
    fn.line(14);
    ZK_WITH(obj::o_ScreenBorder.AsValue()) fn.callValue(fn.self[var::Update].Get());
}

// OnEvent = function(message) {
//     if (message.evt == 54) mScoreScaleAdditional = 1.1;
//     else if (message.evt == 30) mUIFlickerBehavior.Flicker();
// };
ZK_METHOD(GameOverState, OnEvent) {
    fn.line(2);
    const Value id = zk::On(fn.arg(0))[var::evt];
    if (id == zk::Event(GameEvent::BEAT)) {
        fn.self[var::mScoreScaleAdditional] = kBeatPulse;
    } else if (id == zk::Event(GameEvent::CONTAINER_TOUCHED)) {
        fn.line(3);
        fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Flicker);
    }
}

// OnExit = function() {
//     mUIContainer.Cleanup(); mLeaderboardContainer.Cleanup();
//     mUIContainer = undefined; mUIContainerTouchBehavior = undefined;
// };
ZK_METHOD(GameOverState, OnExit) {
    fn.line(2);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mLeaderboardContainer].Get(), var::Cleanup);
    fn.line(3);
    fn.self[var::mUIContainer] = Value::Undefined();
    fn.self[var::mUIContainerTouchBehavior] = Value::Undefined();
}

// ---- Constructor

namespace {
// The list centred on both axes, `y` below the view's centre.
void PlaceList(const Value& list, const Value& y) {
    zk::On(list)[var::vAnchor] = zk::Int64(kCentred);
    zk::On(list)[var::hAnchor] = zk::Int64(kCentred);
    zk::On(list)[var::offset] = widgets::Array({0.0, y});
}
}  // namespace

// function GameOverState(score, jumpedOver, suddenDeath, left, right, jump, mode) : GameState() constructor {
//     mMode = mode; mScore = score; mJumpOverCount = jumpedOver; mIsSuddenDeath = suddenDeath;
//     mBlocking = false; mElapsed = 0;
//     mScoreLabelScale = 0; mScoreScale = 0; mScoreScaleAdditional = 1;
//     mRankLabelScale = 0; mRankScale = 0; mTicketScale = 0;
//     PAGE_STANDARD = 0; PAGE_LEADERBOARDS = 1; mPageIndex = PAGE_STANDARD;
//     mUIContainer = new SelectableOptionsContainer(160, 60);
//     mUIContainerY = (get_screen_bottom() - get_screen_top()) / 2 + mUIContainer.height / 2 + 10;
//     mUIContainer.vAnchor = 1; mUIContainer.hAnchor = 1; mUIContainer.offset = [0, mUIContainerY];
//     mLeaderboardContainer = (the same, with its own offset array);
//     mUIContainerTouchBehavior = new UIContainerTouchBehavior(mUIContainer);
//     mUIFlickerBehavior = new UIFlickerBehavior([left, right, jump]);
//     mIsElementsTweenedIn = false; mConfettiRenderer = undefined;
//     (the methods, on the shared static struct)
// }
ZK_CONSTRUCTOR(GameOverState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnRestartSelected, zkc_Method_GameOverState_OnRestartSelected},
                    {var::OnQuitSelected, zkc_Method_GameOverState_OnQuitSelected},
                    {var::OnBackSelected, zkc_Method_GameOverState_OnBackSelected},
                    {var::OnRoomStart, zkc_Method_GameOverState_OnRoomStart},
                    {var::OnEnter, zkc_Method_GameOverState_OnEnter},
                    {var::DoConfetti, zkc_Method_GameOverState_DoConfetti},
                    {var::UpdateLeaderboardOption, zkc_Method_GameOverState_UpdateLeaderboardOption},
                    {var::OnTweenFinished, zkc_Method_GameOverState_OnTweenFinished},
                    {var::OnUpdate, zkc_Method_GameOverState_OnUpdate},
                    {var::OnExit, zkc_Method_GameOverState_OnExit},
                    {var::OnPause, zkc_Method_GameOverState_OnPause},
                    {var::OnResume, zkc_Method_GameOverState_OnResume},
                    {var::OnEvent, zkc_Method_GameOverState_OnEvent},
                    {var::OnDraw, zkc_Method_GameOverState_OnDraw}});
    fn.line(2);
    fn.self[var::mMode] = fn.arg(6);
    fn.self[var::mScore] = fn.arg(0);
    fn.self[var::mJumpOverCount] = fn.arg(1);
    fn.self[var::mIsSuddenDeath] = fn.arg(2);
    fn.line(3);
    fn.self[var::mBlocking] = Value::Bool(false);
    fn.self[var::mElapsed] = 0.0;
    fn.line(4);
    fn.self[var::mScoreLabelScale] = 0.0;
    fn.self[var::mScoreScale] = 0.0;
    fn.self[var::mScoreScaleAdditional] = 1.0;
    fn.line(5);
    fn.self[var::mRankLabelScale] = 0.0;
    fn.self[var::mRankScale] = 0.0;
    fn.self[var::mTicketScale] = 0.0;
    fn.line(6);
    fn.self[var::PAGE_STANDARD] = 0.0;
    fn.self[var::PAGE_LEADERBOARDS] = 1.0;
    fn.self[var::mPageIndex] = fn.self[var::PAGE_STANDARD].Get();
    fn.line(7);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    fn.self[var::mUIContainer] = list;
    fn.line(8);
    fn.self[var::mUIContainerY] = (fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top)) / 2.0 +
                                  zk::On(list)[var::height].Get() / 2.0 + kListBelow;
    fn.line(9);
    PlaceList(list, fn.self[var::mUIContainerY]);
    fn.line(10);
    const Value boards = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    PlaceList(boards, fn.self[var::mUIContainerY]);
    fn.self[var::mLeaderboardContainer] = boards;
    fn.line(11);
    fn.self[var::mUIContainerTouchBehavior] = zk::New(fn, zkc_Script_UIContainerTouchBehavior_code, list);
    fn.line(12);
    fn.self[var::mUIFlickerBehavior] =
        zk::New(fn, zkc_Script_UIFlickerBehavior_code, widgets::Array({fn.arg(3), fn.arg(4), fn.arg(5)}));
    fn.line(13);
    fn.self[var::mIsElementsTweenedIn] = Value::Bool(false);
    fn.self[var::mConfettiRenderer] = Value::Undefined();
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(GameOverState) {
    fn.line(1);
    zk::global[var::GameOverState] =
        fn.call(fun::method, Value::Undefined(), zk::FunctionRef(zkc_Script_GameOverState_code));
}
