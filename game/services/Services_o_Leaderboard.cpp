// `o_Leaderboard`, the persistent owner of the leaderboard and achievement
// service: it makes the identifier tables, the achievement tracker with its
// 28 rules and the Game Center service (the global `leaderboard`), then
// serves the bus: sign-in requests, game over (both of the mode's
// leaderboards), the service's views and achievement reports; every message
// also goes to the tracker. Its social answers go to the service, and an
// alarm polls the service every 60 steps.
//   ---- Achievement rules
//   ---- Bus listener
//   ---- Events
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "services/Services.h"

#include <initializer_list>

// Turns bus messages into calls on the global service and into achievement checks. Create fills
// the identifier tables, gives the tracker each identifier with its rule, makes the service and
// subscribes last. From then on OnEvent acts on a message first and afterwards hands it to the
// tracker, if TrackerHears lets it through. The rules keep no state of their own: each works out 0
// or 100 from the message, the save record or both. OnEvent, the polling alarm and the async
// events do nothing while the global service is undefined.
ZK_VARIABLE(leaderboard)
ZK_VARIABLE(saveData)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mLeaderboardIDs)
ZK_VARIABLE(mPresentLeaderboardIDs)
ZK_VARIABLE(mAchievementIDs)
ZK_VARIABLE(mAchievementTracker)
ZK_VARIABLE(GetTotalVudirivud)
ZK_VARIABLE(GetTotalSkins)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(gameScore)
ZK_VARIABLE(mode)
ZK_VARIABLE(index)
ZK_VARIABLE(showall)
ZK_VARIABLE(achievementID)
ZK_VARIABLE(percent)
ZK_VARIABLE(array)
ZK_VARIABLE(charIndex)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(bgIndex)
ZK_VARIABLE(highscore)
ZK_VARIABLE(phantomHighscore)
ZK_VARIABLE(barrageHighscore)
ZK_VARIABLE(totalSaws)
ZK_VARIABLE(phantomTotalSaws)
ZK_VARIABLE(barrageTotalSaws)
ZK_VARIABLE(unlockedCharacters)
ZK_VARIABLE(unlockedVudirivud)
ZK_VARIABLE(unlockedBackgrounds)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(AutheticateUser)
ZK_VARIABLE(SubmitScore)
ZK_VARIABLE(ShowLeaderboard)
ZK_VARIABLE(ShowAllLeaderboards)
ZK_VARIABLE(ShowDefaultView)
ZK_VARIABLE(ShowAchievements)
ZK_VARIABLE(SubmitAchievement)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(Update)
ZK_VARIABLE(AddAchievement)
ZK_VARIABLE(PushState)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(alarm)
ZK_BUILTIN_VARIABLE(async_load)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_add)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(array_length)
ZK_FUNCTION(is_array)

ZK_DECLARE_SCRIPT(is_targeting_arcade);
ZK_DECLARE_SCRIPT(is_targeting_steam);

using zk::Value;

namespace {

// ---- Achievement rules

// The achievements by number (the keys of mAchievementIDs).
constexpr const char* kAchievementIDs[] = {
    "grp.ultimate_being",        "grp.ultimate_phantom",         "grp.combo_3_vudirivud",
    "grp.combo_4_vudirivud",     "grp.combo_5_vudirivud",        "grp.sudden_death",
    "grp.total_100_vudirivud",   "grp.total_1000_vudirivud",     "grp.total_10000_vudirivud",
    "grp.unlocked_10_skins",     "grp.unlocked_25_skins",        "grp.unlocked_50_skins",
    "grp.swimming_with_the_fishes", "grp.lion_city_stroll",      "grp.a_festive_season",
    "grp.hoops_hero",            "grp.sweet_tooth",              "grp.stealthy_time",
    "grp.desert_rodent",         "grp.forest_guardian",          "grp.beach_ball_bonanza",
    "grp.controversial_food_topping", "grp.ultimate_barrage",    "grp.fast_food_combo",
    "grp.precious_drop_on_dry_land", "grp.playing_fetch",        "grp.night_of_horrors",
    "grp.boo_this_clown"};
// The count sizes kRules and bounds both loops in Create. A new achievement needs its identifier,
// a Rule method and a kRules entry at the same index, and its event must be listed in
// TrackerHears.
constexpr int kAchievementCount = 28;
static_assert(sizeof(kAchievementIDs) / sizeof(kAchievementIDs[0]) == kAchievementCount);

// A round started with this character, saw blade and background (an empty
// list takes any).
struct Outfit {
    // The numbers within one list are alternatives, but all three lists must accept the round.
    std::initializer_list<int> characters, saws, backgrounds;
};
bool OneOf(const Value& value, std::initializer_list<int> list) {
    // An empty list places no demand on the value, so it accepts whatever was chosen.
    if (list.size() == 0) return true;
    for (int n : list)
        if (value == static_cast<double>(n)) return true;
    return false;
}
const Outfit* OutfitOf(int k) {
    // The table starts at rule 12, so rule k sits at index k - 12: rule 23 is entry 11. Rule 22 is
    // a high score rule, and its dummy entry only keeps the later ones in step. The table has to
    // stay static, because the initializer lists merely refer to their numbers and callers keep a
    // pointer into it.
    static const Outfit outfits[] = {
        /*12*/ {{1}, {}, {11}},  /*13*/ {{30}, {}, {6}},      /*14*/ {{34}, {}, {9}},  /*15*/ {{25}, {4}, {}},
        /*16*/ {{}, {24, 26, 25}, {12}}, /*17*/ {{7}, {7}, {}}, /*18*/ {{27}, {}, {5}}, /*19*/ {{19}, {}, {8}},
        /*20*/ {{36}, {23}, {2}}, /*21*/ {{31}, {16}, {}},    /*22: not an outfit*/ {{-1}, {-1}, {-1}},
        /*23*/ {{24}, {16}, {}},  /*24*/ {{23}, {}, {5}},      /*25*/ {{37}, {3}, {13}},
        /*26*/ {{18, 33}, {18}, {14}}, /*27*/ {{35}, {29}, {}}};
    // Null means that k has no outfit, which Rule answers with 0.
    return k >= 12 && k <= 27 && k != 22 ? &outfits[k - 12] : nullptr;
}

// Looks the record up through the global on each call, so a rule sees the values as they stand
// when the message arrives.
Value Save(const zk::VariableName& name) { return zk::On(zk::global[var::saveData].Get())[name]; }
bool Is(const Value& evt, GameEvent id) { return evt == static_cast<double>(id); }

// The messages the achievement tracker is given: the report request and the
// events some rule answers to. On any other message every rule answers 0, so
// the tracker would run its 28 rules for nothing (200 times a step at play).
bool TrackerHears(const Value& evt) {
    // An event that a rule tests but that is absent here never reaches that rule, so this list has
    // to grow together with the events used in Rule. REPORT_ACHIEVEMENTS is the exception: no rule
    // answers to it, it is let through for the tracker itself.
    for (GameEvent id : {GameEvent::REPORT_ACHIEVEMENTS, GameEvent::ROUND_OVER, GameEvent::ITEM_UNLOCKED,
                         GameEvent::PRIZE_DISMISSED, GameEvent::SAWS_SCORED, GameEvent::TIME_UP, GameEvent::ROUND_STARTED})
        if (Is(evt, id)) return true;
    return false;
}

// Achievement k's rule: 100 when its condition holds for the message, else 0.
double Rule(zk::Call& fn, int k) {
    const Value& message = fn.arg(0);
    const Value evt = zk::On(message)[var::evt];
    // The high score rules are checked on an unlock as well as at the end of a round, and they
    // read the saved best, not the score in the message.
    const bool overOrUnlock = Is(evt, GameEvent::ROUND_OVER) || Is(evt, GameEvent::ITEM_UNLOCKED);
    const bool skinsChanged = Is(evt, GameEvent::PRIZE_DISMISSED) || Is(evt, GameEvent::ITEM_UNLOCKED);
    auto yes = [](bool b) { return b ? 100.0 : 0.0; };
    switch (k) {
    case 0: return yes(overOrUnlock && Save(var::highscore) >= 100.0);
    case 1: return yes(overOrUnlock && Save(var::phantomHighscore) >= 100.0);
    case 22: return yes(overOrUnlock && Save(var::barrageHighscore) >= 100.0);
    case 2:
    case 3:
    case 4: {
        // The event is tested before the parameters are read, since only this message is expected
        // to carry the array.
        if (!Is(evt, GameEvent::SAWS_SCORED)) return 0.0;
        const Value saws = zk::On(zk::On(message)[var::parameters].Get())[var::array];
        // Anything that is not an array counts as zero saws, so no combo rule holds.
        const int32_t n = fn.call(fun::is_array, saws) ? fn.call(fun::array_length, saws).Int() : 0;
        // Three and four must match exactly, while rule 4 takes five or more. Four saws at once
        // therefore satisfy rule 3 but neither rule 2 nor rule 4.
        return yes(k == 2 ? n == 3 : k == 3 ? n == 4 : n > 4);
    }
    case 5: return yes(Is(evt, GameEvent::TIME_UP));
    case 6:
    case 7:
    case 8: {
        if (!Is(evt, GameEvent::ROUND_OVER)) return 0.0;
        const double need = k == 6 ? 100 : k == 7 ? 1000 : 10000;
        // The total is a method of the object, so the rule has to run with the o_Leaderboard
        // instance as self; Create makes the rule methods from that instance.
        return yes(fn.callOn(fn.self.AsValue(), var::GetTotalVudirivud) >= need);
    }
    case 9:
    case 10:
    case 11: {
        if (!skinsChanged) return 0.0;
        const double need = k == 9 ? 10 : k == 10 ? 25 : 50;
        // Three is taken off the combined length of the unlocked lists before comparing. Rule 9
        // thus needs 13 entries (13 - 3 = 10), rule 10 needs 28 and rule 11 needs 53.
        return yes(fn.callOn(fn.self.AsValue(), var::GetTotalSkins) - 3.0 >= need);
    }
    default: {
        const Outfit* outfit = OutfitOf(k);
        // An unknown number or another event ends here, before the round's parameters are touched.
        if (!outfit || !Is(evt, GameEvent::ROUND_STARTED)) return 0.0;
        const Value params = zk::On(message)[var::parameters];
        // For rule 26 this means character 18 or 33, with saw blade 18, on background 14. Rule 12
        // asks for character 1 on background 11 and accepts any saw blade.
        return yes(OneOf(zk::On(params)[var::charIndex], outfit->characters) &&
                   OneOf(zk::On(params)[var::sawbladeIndex], outfit->saws) &&
                   OneOf(zk::On(params)[var::bgIndex], outfit->backgrounds));
    }
    }
}

}  // namespace

// A rule method receives only the message, so its number has to be built into the function itself.
// The number is pasted into the method's name, which is why the uses below are written out with
// literal digits and not made in a loop.
#define ZK_ACHIEVEMENT_RULE(k) \
    ZK_METHOD(o_Leaderboard, Rule##k) { fn.ret(Rule(fn, k)); }
ZK_ACHIEVEMENT_RULE(0)
ZK_ACHIEVEMENT_RULE(1)
ZK_ACHIEVEMENT_RULE(2)
ZK_ACHIEVEMENT_RULE(3)
ZK_ACHIEVEMENT_RULE(4)
ZK_ACHIEVEMENT_RULE(5)
ZK_ACHIEVEMENT_RULE(6)
ZK_ACHIEVEMENT_RULE(7)
ZK_ACHIEVEMENT_RULE(8)
ZK_ACHIEVEMENT_RULE(9)
ZK_ACHIEVEMENT_RULE(10)
ZK_ACHIEVEMENT_RULE(11)
ZK_ACHIEVEMENT_RULE(12)
ZK_ACHIEVEMENT_RULE(13)
ZK_ACHIEVEMENT_RULE(14)
ZK_ACHIEVEMENT_RULE(15)
ZK_ACHIEVEMENT_RULE(16)
ZK_ACHIEVEMENT_RULE(17)
ZK_ACHIEVEMENT_RULE(18)
ZK_ACHIEVEMENT_RULE(19)
ZK_ACHIEVEMENT_RULE(20)
ZK_ACHIEVEMENT_RULE(21)
ZK_ACHIEVEMENT_RULE(22)
ZK_ACHIEVEMENT_RULE(23)
ZK_ACHIEVEMENT_RULE(24)
ZK_ACHIEVEMENT_RULE(25)
ZK_ACHIEVEMENT_RULE(26)
ZK_ACHIEVEMENT_RULE(27)
#undef ZK_ACHIEVEMENT_RULE

namespace {
// Position k must hold Rule k, because Create pairs it with identifier k. The compiler rejects an
// extra entry, but a missing one would only leave an empty slot at the end.
constexpr CompiledScriptFunction kRules[kAchievementCount] = {
    zkc_Method_o_Leaderboard_Rule0,  zkc_Method_o_Leaderboard_Rule1,  zkc_Method_o_Leaderboard_Rule2,
    zkc_Method_o_Leaderboard_Rule3,  zkc_Method_o_Leaderboard_Rule4,  zkc_Method_o_Leaderboard_Rule5,
    zkc_Method_o_Leaderboard_Rule6,  zkc_Method_o_Leaderboard_Rule7,  zkc_Method_o_Leaderboard_Rule8,
    zkc_Method_o_Leaderboard_Rule9,  zkc_Method_o_Leaderboard_Rule10, zkc_Method_o_Leaderboard_Rule11,
    zkc_Method_o_Leaderboard_Rule12, zkc_Method_o_Leaderboard_Rule13, zkc_Method_o_Leaderboard_Rule14,
    zkc_Method_o_Leaderboard_Rule15, zkc_Method_o_Leaderboard_Rule16, zkc_Method_o_Leaderboard_Rule17,
    zkc_Method_o_Leaderboard_Rule18, zkc_Method_o_Leaderboard_Rule19, zkc_Method_o_Leaderboard_Rule20,
    zkc_Method_o_Leaderboard_Rule21, zkc_Method_o_Leaderboard_Rule22, zkc_Method_o_Leaderboard_Rule23,
    zkc_Method_o_Leaderboard_Rule24, zkc_Method_o_Leaderboard_Rule25, zkc_Method_o_Leaderboard_Rule26,
    zkc_Method_o_Leaderboard_Rule27};

// [[a, b], [c, d], [e, f]]
Value Table(const char* const (&ids)[3][2]) {
    // The row is chosen by game mode and the column by leaderboard index, so both identifier
    // tables must keep the same layout.
    Value rows = zk::NewArray();
    for (int32_t m = 0; m < 3; ++m) {
        Value row = zk::NewArray();
        zk::Store(row, 0, Value::String(ids[m][0]));
        zk::Store(row, 1, Value::String(ids[m][1]));
        zk::Store(rows, m, row);
    }
    return rows;
}
// These are the identifiers scores are submitted under: the all-time board in column 0, the daily
// one in column 1.
constexpr const char* kLeaderboardIDs[3][2] = {
    {"grp.vudirivud_all_time_highscore", "grp.vudirivud_daily_highscores"},
    {"grp.phantom_all_time_highscore", "grp.phantom_daily_highscores"},
    {"grp.barrage_all_time_highscores", "grp.barrage_daily_highscores"}};
// Used only to open a single leaderboard on screen; submitting always goes through the table
// above.
constexpr const char* kPresentLeaderboardIDs[3][2] = {
    {"vudirivud_all_time_highscore", "vudirivud_daily_highscores"},
    {"phantom_all_time_highscore", "phantom_daily_highscores"},
    {"grp.barrage_all_time_highscores", "grp.barrage_daily_highscores"}};

// A value that is not an array counts as empty, so a list absent from the save record adds 0 to
// the skin total.
double Length(zk::Call& fn, const Value& list) {
    return fn.call(fun::is_array, list) ? fn.call(fun::array_length, list).Real() : 0.0;
}
}  // namespace

// GetTotalVudirivud = function() { return saveData.totalSaws + saveData.phantomTotalSaws + saveData.barrageTotalSaws; };
ZK_METHOD(o_Leaderboard, GetTotalVudirivud) {
    fn.ret(Save(var::totalSaws) + Save(var::phantomTotalSaws) + Save(var::barrageTotalSaws));
}
// GetTotalSkins = function() { return the lengths of the three unlocked lists; };
ZK_METHOD(o_Leaderboard, GetTotalSkins) {
    fn.ret(Length(fn, Save(var::unlockedCharacters)) + Length(fn, Save(var::unlockedVudirivud)) +
           Length(fn, Save(var::unlockedBackgrounds)));
}

// ---- Bus listener

namespace {
// The result can be undefined, so a caller has to test it before calling a method on it.
Value Service() { return zk::global[var::leaderboard]; }
void Push(zk::Call& fn, const zk::Code& state) {
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, zk::New(fn, state));
}
// A view of the service over a waiting screen, or the notice when signed out.
void ShowView(zk::Call& fn, bool signedIn, const zk::VariableName& method, const Value& argument = Value::Undefined(),
              bool withArgument = false) {
    // Signed out, only the notice is pushed and the service is not called.
    if (!signedIn) return Push(fn, zkc_Script_NotSignedInState_code);
    // The waiting screen goes onto the stack before the service is asked for its view, so it is
    // already in place whatever the service does during the call.
    Push(fn, zkc_Script_LeaderboardState_code);
    // The flag separates a call without arguments from a call that passes undefined.
    if (withArgument) fn.callOn(Service(), method, argument);
    else fn.callOn(Service(), method);
}
}  // namespace

// OnEvent = function(message) { if (is_undefined(leaderboard)) return; switch (message.evt) {...}
//                               mAchievementTracker.OnEvent(message); };
ZK_METHOD(o_Leaderboard, OnEvent) {
    const Value board = Service();
    // Leaving here also skips the tracker, so no achievement is checked while there is no service.
    if (board.Kind() == KIND_UNDEFINED) return;
    const Value& message = fn.arg(0);
    const Value params = zk::On(message)[var::parameters];
    const Value evt = zk::On(message)[var::evt];
    if (Is(evt, GameEvent::SIGN_IN_REQUESTED)) {
        // A request made when the user is already signed in is ignored.
        if (!fn.callOn(board, var::IsUserAutheticated)) fn.callOn(board, var::AutheticateUser);
    } else if (Is(evt, GameEvent::ROUND_OVER)) {
        // Signed out, neither the score nor the report request is sent, but the tracker still gets
        // the ROUND_OVER message below.
        if (fn.callOn(board, var::IsUserAutheticated)) {
            // Mode 1, for example, picks the phantom row, and the same score then goes to its
            // all-time and its daily board.
            const Value row = zk::At(fn.self[var::mLeaderboardIDs].Get(), zk::On(params)[var::mode].Get().Int());
            const Value score = zk::On(params)[var::gameScore];
            fn.callOn(board, var::SubmitScore, zk::At(row, 0), score);
            fn.callOn(board, var::SubmitScore, zk::At(row, 1), score);
            // No branch here handles this request; when it comes back over the bus it passes
            // straight to the tracker.
            Post(fn, GameEvent::REPORT_ACHIEVEMENTS, zk::NewStruct());
        }
    } else if (Is(evt, GameEvent::SHOW_LEADERBOARD)) {
        const bool signedIn = static_cast<bool>(fn.callOn(board, var::IsUserAutheticated));
        // The sign-in test comes first, so a signed-out user takes this branch whatever was asked
        // for, and ShowView then shows the notice.
        if (!signedIn || zk::On(params)[var::showall].Get()) {
            ShowView(fn, signedIn, var::ShowAllLeaderboards);
        } else {
            const Value present = fn.self[var::mPresentLeaderboardIDs];
            // The presentation table stays undefined on arcade targets, where the submission
            // identifiers serve for showing too.
            const Value table = present.Kind() != KIND_UNDEFINED ? present : fn.self[var::mLeaderboardIDs].Get();
            const Value row = zk::At(table, zk::On(params)[var::mode].Get().Int());
            // Mode 2 with index 1 opens the barrage daily board.
            ShowView(fn, true, var::ShowLeaderboard, zk::At(row, zk::On(params)[var::index].Get().Int()), true);
        }
    } else if (Is(evt, GameEvent::SHOW_ACHIEVEMENTS)) {
        ShowView(fn, static_cast<bool>(fn.callOn(board, var::IsUserAutheticated)), var::ShowAchievements);
    } else if (Is(evt, GameEvent::SHOW_GAME_CENTER)) {
        ShowView(fn, static_cast<bool>(fn.callOn(board, var::IsUserAutheticated)), var::ShowDefaultView);
    } else if (Is(evt, GameEvent::AUTHENTICATION_RESULT)) {
        // the answer is the screens' and the cloud controller's
    } else if (Is(evt, GameEvent::ACHIEVEMENT_PROGRESS)) {
        fn.callOn(board, var::SubmitAchievement, zk::On(params)[var::achievementID].Get(),
                  zk::On(params)[var::percent].Get());
    }
    // Runs after any branch above, and also for messages without one: ROUND_STARTED, SAWS_SCORED
    // and TIME_UP matter only to the rules.
    if (TrackerHears(evt)) fn.callOn(fn.self[var::mAchievementTracker].Get(), var::OnEvent, message);
}

// ---- Events

ZK_EVENT(o_Leaderboard, Create) {
    fn.self[var::mLeaderboardIDs] = zk::NewArray();
    // Undefined is what OnEvent tests to fall back on mLeaderboardIDs, so it must not become an
    // empty array.
    fn.self[var::mPresentLeaderboardIDs] = Value::Undefined();
    // Starts the polling; from then on alarm 1 sets itself again each time.
    fn.self[var::alarm][1] = 60.0;
    fn.self[var::GetTotalVudirivud] = fn.method(zkc_Method_o_Leaderboard_GetTotalVudirivud);
    fn.self[var::GetTotalSkins] = fn.method(zkc_Method_o_Leaderboard_GetTotalSkins);
    // The map is held by a handle and is not garbage collected, so CleanUp has to destroy it.
    const Value ids = fn.call(fun::ds_map_create);
    fn.self[var::mAchievementIDs] = ids;
    for (int k = 0; k < kAchievementCount; ++k)
        fn.call(fun::ds_map_add, ids, zk::Int64(k), Value::String(kAchievementIDs[k]));
    const Value tracker = zk::New(fn, zkc_Script_AchievementTracker_code);
    fn.self[var::mAchievementTracker] = tracker;
    // The same k selects the identifier and the rule, and this is the only link between the two.
    for (int k = 0; k < kAchievementCount; ++k)
        fn.callOn(tracker, var::AddAchievement, fn.call(fun::ds_map_find_value, ids, zk::Int64(k)),
                  fn.method(kRules[k]));
    fn.self[var::mLeaderboardIDs] = Table(kLeaderboardIDs);
    if (!fn.call(zkc_Script_is_targeting_arcade)) fn.self[var::mPresentLeaderboardIDs] = Table(kPresentLeaderboardIDs);
    // From this point the handlers find a service to work with, so the tables and the tracker are
    // made before it.
    zk::global[var::leaderboard] = zk::New(fn, zkc_Script_IOSLeaderboard_code);
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_Leaderboard_OnEvent);
    // Subscribing comes last, so that the first message delivered finds OnEvent and everything it
    // reads in place.
    fn.call(zkc_Script_message_bus_subscribe, fn.builtin(var::id));
}

// Alarm 0: trigger_event(69, {});
ZK_EVENT(o_Leaderboard, Alarm(0)) { Post(fn, GameEvent::REPORT_ACHIEVEMENTS, zk::NewStruct()); }
// Alarm 1: if (!is_undefined(leaderboard)) { leaderboard.Update(); alarm[1] = 60; }
ZK_EVENT(o_Leaderboard, Alarm(1)) {
    const Value board = Service();
    // The alarm is not set again on this path, so polling stops once the service is found
    // undefined.
    if (board.Kind() == KIND_UNDEFINED) return;
    fn.callOn(board, var::Update);
    // An alarm fires once and then stays off, so the next poll has to be scheduled here.
    fn.self[var::alarm][1] = 60.0;
}
ZK_EVENT(o_Leaderboard, AsyncSocial) {
    // async_load is valid only while the async event runs, so the answer is passed on at once and
    // not kept.
    const Value board = Service();
    if (board.Kind() != KIND_UNDEFINED) fn.callOn(board, var::OnAsyncEvent, fn.builtin(var::async_load).Get());
}
ZK_EVENT(o_Leaderboard, AsyncSteam) {
    // On other targets the Steam event is dropped; on Steam its answer enters the service by the
    // same method as the social one.
    if (!fn.call(zkc_Script_is_targeting_steam)) return;
    const Value board = Service();
    if (board.Kind() != KIND_UNDEFINED) fn.callOn(board, var::OnAsyncEvent, fn.builtin(var::async_load).Get());
}
ZK_EVENT(o_Leaderboard, CleanUp) { fn.call(fun::ds_map_destroy, fn.self[var::mAchievementIDs].Get()); }
