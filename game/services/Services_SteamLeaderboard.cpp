// `SteamLeaderboard`, the leaderboard service for Steam: scores uploaded,
// leaderboards shown in the game's own table screen from downloaded entries
// (the global list padded to a table of 301), achievements set once the
// statistics are ready (polled by `Update`).
//   ---- Answers
//   ---- Methods
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "services/Services.h"

// Requests go out to Steam through the methods, and the answers come back later through
// `OnAsyncEvent`, which sorts them by their `event_type`. An upload answer becomes a bus event,
// while a download answer is parsed, stored on the service and then announced. The two request ids
// and the two entry lists are shared with the table screen: its `OnEnter` writes the ids, and its
// `PopulateTable` reads the lists. An answer is therefore matched against ids this service does
// not set itself beyond their start value.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(statsReady)
ZK_VARIABLE(scoreRequestGlobalID)
ZK_VARIABLE(scoreRequestFriendsID)
ZK_VARIABLE(mScoreGlobalEntries)
ZK_VARIABLE(mScoreFriendsEntries)
ZK_VARIABLE(mLeaderboardIDs)
ZK_VARIABLE(entries)
ZK_VARIABLE(rank)
ZK_VARIABLE(name)
ZK_VARIABLE(score)
ZK_VARIABLE(userID)
ZK_VARIABLE(success)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(AutheticateUser)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(SubmitScore)
ZK_VARIABLE(ShowLeaderboard)
ZK_VARIABLE(ShowAllLeaderboards)
ZK_VARIABLE(ShowDefaultView)
ZK_VARIABLE(SubmitAchievement)
ZK_VARIABLE(Update)
ZK_VARIABLE(PushState)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(json_parse)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(is_array)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_push)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(method)
ZK_VARIABLE(SteamLeaderboard)

using zk::Value;

namespace {

Value Find(zk::Call& fn, const Value& map, const char* key) {
    return fn.call(fun::ds_map_find_value, map, Value::String(key));
}
void Log(zk::Call& fn, const Value& text) { fn.call(fun::show_debug_message, text); }
Value Entry(double rank, const char* name, double score) {
    // `PopulateTable` reads all four fields from a row, so a made-up row has to carry them too.
    return zk::Struct{{var::rank, rank}, {var::name, Value::String(name)}, {var::score, score}, {var::userID, 0.0}};
}

// ---- Answers

void OnUpload(zk::Call& fn, const Value& map) {
    // Each value is turned into text first, because `+` below has to join strings even where the
    // answer holds numbers.
    auto text = [&](const char* key) { return fn.call(fun::string, Find(fn, map, key)); };
    Log(fn, ZK_STR("leaderboard post ID:") + text("post_id") + ZK_STR(" to lb:") + text("lb_name") +
                ZK_STR(" with score:") + text("score") + ZK_STR(" updated=") + text("updated"));
    const bool ok = static_cast<bool>(Find(fn, map, "success"));
    Post(fn, GameEvent::SCORE_SUBMITTED, zk::Struct{{var::success, Value::Bool(ok)}});
    Log(fn, ok ? ZK_STR("- Succeeded") : ZK_STR("- Failed"));
}

// The downloaded entries of an answer; undefined when the text holds no
// object with an `entries` array (the answer is then left alone).
Value DownloadedEntries(zk::Call& fn, const Value& text) {
    if (KindOf(text) != KIND_STRING) return Value::Undefined();
    Value data = Value::Undefined();
    // Malformed JSON throws; catching it here turns a bad answer into undefined, which
    // `OnDownload` logs and drops.
    try {
        data = fn.call(fun::json_parse, text);
    } catch (const zk::Exception&) {
        return Value::Undefined();
    }
    // The struct test comes first, so the member lookup never runs on a parsed number or array.
    if (!fn.call(fun::is_struct, data) || !fn.call(fun::variable_struct_exists, data, ZK_STR("entries")))
        return Value::Undefined();
    const Value list = zk::On(data)[var::entries];
    // An empty array passes as a valid answer with no scores; undefined is kept for answers that
    // could not be read.
    return fn.call(fun::is_array, list) ? list : Value::Undefined();
}

void OnDownload(zk::Call& fn, const Value& map) {
    const Value id = Find(fn, map, "id");
    // The global id is tested first, so if both ids were equal the answer would count as global.
    const bool global = id == fn.self[var::scoreRequestGlobalID].Get();
    // Answers to any other request are dropped before their text is parsed.
    if (!global && id != fn.self[var::scoreRequestFriendsID].Get()) return;
    const Value list = DownloadedEntries(fn, Find(fn, map, "entries"));
    if (list.Kind() == KIND_UNDEFINED) {
        Log(fn, ZK_STR("SteamLeaderboard: a download answer held no entries and was ignored"));
        return;
    }
    if (global) fn.self[var::mScoreGlobalEntries] = list;
    else fn.self[var::mScoreFriendsEntries] = list;
    // The event carries no entries: listeners fetch them from the service, so the list must be
    // stored before this post.
    Post(fn, GameEvent::LEADERBOARD_DOWNLOADED, zk::NewStruct());
    // The table: 200 made-up rows, the first downloaded entry at rank 201
    // (none when nothing was downloaded), 100 made-up rows.
    Value table = zk::NewArray();
    // Ranks run from 1 to 200 while scores fall from 1000 to 801.
    for (int32_t i = 0; i < 200; ++i) fn.call(fun::array_push, table, Entry(i + 1, "test name", 1000 - i));
    if (fn.call(fun::array_length, list) > 0.0) {
        const Value first = zk::At(list, 0);
        // The rank is written into the downloaded entry itself, replacing the one Steam gave, so
        // that it follows row 200.
        if (fn.call(fun::is_struct, first)) zk::On(first)[var::rank] = 201.0;
        fn.call(fun::array_push, table, first);
    }
    // Ranks 202 to 301, each with score 10; with an empty download the table has 300 rows and
    // skips rank 201.
    for (int32_t i = 0; i < 100; ++i) fn.call(fun::array_push, table, Entry(202 + i, "test name", 10));
    fn.self[var::mScoreGlobalEntries] = table;
}

void PushTable(zk::Call& fn, const Value& ids) {
    const Value constructor = fn.call(fun::asset_get_index, ZK_STR("SteamLeaderboardState"));
    // An unknown name gives a negative index, and the second test rejects an index that is not a
    // script. Either way the request ends with a log line instead of a failed construction.
    if (!(constructor >= 0.0) || !fn.call(fun::script_exists, constructor)) {
        Log(fn, ZK_STR("SteamLeaderboard: no table screen in this build"));
        return;
    }
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState,
              fn.call(fun::NewZKCObject, constructor, ids));
}

}  // namespace

// ---- Methods

ZK_METHOD(SteamLeaderboard, Nothing) {}
ZK_METHOD(SteamLeaderboard, IsUserAutheticated) { fn.ret(services::PlatformStubCall(fn, "steam_is_user_logged_on")); }

ZK_METHOD(SteamLeaderboard, OnAsyncEvent) {
    // Answers of other types fall through both tests and are ignored.
    const Value type = Find(fn, fn.arg(0), "event_type");
    if (services::IsText(type, "leaderboard_upload")) OnUpload(fn, fn.arg(0));
    else if (services::IsText(type, "leaderboard_download")) OnDownload(fn, fn.arg(0));
}

// SubmitScore = function(id, score) { if (steam_upload_score(id, score) == -1) show_debug_message(...); };
ZK_METHOD(SteamLeaderboard, SubmitScore) {
    if (services::PlatformStubCall(fn, "steam_upload_score", fn.arg(0), fn.arg(1)) == -1.0) Log(fn, ZK_STR(">>steam_upload_score failed"));
}
ZK_METHOD(SteamLeaderboard, ShowLeaderboard) {
    // `PushTable` hands the screen a list, so the single id is wrapped in an array.
    Value ids = zk::NewArray();
    zk::Store(ids, 0, fn.arg(0));
    PushTable(fn, ids);
}
// The all-time leaderboard of every mode, from the controller's table.
ZK_METHOD(SteamLeaderboard, ShowAllLeaderboards) {
    Value ids = zk::NewArray();
    // Without the controller instance there is no table to read; the ids stay empty and the screen
    // is still pushed.
    if (fn.call(fun::instance_exists, obj::o_Leaderboard)) {
        const Value rows = zk::On(obj::o_Leaderboard.AsValue())[var::mLeaderboardIDs];
        const int32_t n = fn.call(fun::array_length, rows).Int();
        // Column 0 of each row is kept, in row order. The screen's `OnEnter` requests scores for
        // the first id of the list, so the order decides which leaderboard appears.
        for (int32_t i = 0; i < n; ++i) zk::Store(ids, i, zk::At(zk::At(rows, i), 0));
    }
    PushTable(fn, ids);
}
// The call goes by name through the instance, so a replaced `ShowAllLeaderboards` would be used
// here as well.
ZK_METHOD(SteamLeaderboard, ShowDefaultView) { fn.callOn(fn.self.AsValue(), var::ShowAllLeaderboards); }
ZK_METHOD(SteamLeaderboard, SubmitAchievement) {
    // An achievement sent before the statistics are ready is dropped, not queued; the caller has
    // to send it again.
    if (fn.self[var::statsReady].Get()) services::PlatformStubCall(fn, "steam_set_achievement", fn.arg(0));
}
// Update = function() { if (!statsReady) { statsReady = steam_stats_ready(); trigger_event(60, { success: true }); } };
ZK_METHOD(SteamLeaderboard, Update) {
    // Once the flag is true, neither the poll nor the event below is repeated.
    if (fn.self[var::statsReady].Get()) return;
    fn.self[var::statsReady] = services::PlatformStubCall(fn, "steam_stats_ready");
    Post(fn, GameEvent::AUTHENTICATION_RESULT, zk::Struct{{var::success, Value::Bool(true)}});
}

ZK_CONSTRUCTOR(SteamLeaderboard) {
    fn.constructor(zkc_Script_ILeaderboardManager_code,
                   {{var::IsUserAutheticated, zkc_Method_SteamLeaderboard_IsUserAutheticated},
                    {var::AutheticateUser, zkc_Method_SteamLeaderboard_Nothing},
                    {var::OnAsyncEvent, zkc_Method_SteamLeaderboard_OnAsyncEvent},
                    {var::SubmitScore, zkc_Method_SteamLeaderboard_SubmitScore},
                    {var::ShowLeaderboard, zkc_Method_SteamLeaderboard_ShowLeaderboard},
                    {var::ShowAllLeaderboards, zkc_Method_SteamLeaderboard_ShowAllLeaderboards},
                    {var::ShowDefaultView, zkc_Method_SteamLeaderboard_ShowDefaultView},
                    {var::SubmitAchievement, zkc_Method_SteamLeaderboard_SubmitAchievement},
                    {var::Update, zkc_Method_SteamLeaderboard_Update}});
    const zk::Statics type = zk::StaticsOf(zkc_Script_SteamLeaderboard_code);
    // The start values go into the constructor's statics, not straight onto the new instance.
    type.init(var::statsReady, Value::Bool(false));
    type.init(var::scoreRequestGlobalID, 0.0);
    type.init(var::scoreRequestFriendsID, 0.0);
    type.init(var::mScoreGlobalEntries, zk::NewArray());
    type.init(var::mScoreFriendsEntries, zk::NewArray());
}

// The unit's global code: global.SteamLeaderboard = method(undefined, SteamLeaderboard);
ZK_GLOBAL_SCRIPT(SteamLeaderboard) {
    // Binding to undefined leaves the function without a fixed `self`.
    zk::global[var::SteamLeaderboard] =
        fn.call(fun::method, Value::Undefined(), zk::FunctionRef(zkc_Script_SteamLeaderboard_code));
}
