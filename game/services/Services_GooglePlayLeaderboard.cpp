// `GooglePlayLeaderboard`, the leaderboard service over the Play games
// services: its own sign-in flag from the authentication query and the
// sign-in answer, scores, the service's views and achievement unlocks.
#include "framework/Framework.h"
#include "services/Services.h"

// Sends leaderboard, achievement and sign-in requests to Play games services and turns the answers
// into bus events. Requests return nothing to the caller; their results come back later as maps
// whose "type" repeats the request name, and OnAsyncEvent sorts them. Signing in takes up to two
// rounds: a query whether the player is already authenticated, then a sign-in request if not.
// signInPrompted stops further queries once that exchange has ended, and isSignedIn holds the
// result.
ZK_VARIABLE(GooglePlayLeaderboard)
ZK_VARIABLE(signInPrompted)
ZK_VARIABLE(isSignedIn)
ZK_VARIABLE(success)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(AutheticateUser)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(SubmitScore)
ZK_VARIABLE(ShowLeaderboard)
ZK_VARIABLE(ShowAllLeaderboards)
ZK_VARIABLE(ShowAchievements)
ZK_VARIABLE(SubmitAchievement)
ZK_FUNCTION(ds_map_find_value)

using zk::Value;

namespace {
Value Find(zk::Call& fn, const Value& map, const char* key) {
    // The key is wrapped as a runtime string for the lookup; a missing key gives undefined, as
    // ds_map_find_value does.
    return fn.call(fun::ds_map_find_value, map, Value::String(key));
}
void PostSignIn(zk::Call& fn, bool ok) {
    Post(fn, GameEvent::AUTHENTICATION_RESULT, zk::Struct{{var::success, Value::Bool(ok)}});
}
}  // namespace

// Returns the stored flag without asking the service, so it can change only when an answer is
// handled.
ZK_METHOD(GooglePlayLeaderboard, IsUserAutheticated) { fn.ret(fn.self[var::isSignedIn].Get()); }
ZK_METHOD(GooglePlayLeaderboard, AutheticateUser) {
    // Does nothing once a sign-in exchange has finished, even one that ended in refusal, so the
    // player is not asked over and over.
    if (!fn.self[var::signInPrompted].Get()) services::PlatformStubCall(fn, "GooglePlayServices_IsAuthenticated");
}

ZK_METHOD(GooglePlayLeaderboard, OnAsyncEvent) {
    const Value& map = fn.arg(0);
    const Value type = Find(fn, map, "type");
    if (services::IsText(type, "GooglePlayServices_IsAuthenticated")) {
        // A failed query leaves signInPrompted alone and posts nothing, so a later AutheticateUser
        // call can try again.
        if (!Find(fn, map, "success")) return;
        if (Find(fn, map, "isAuthenticated")) {
            PostSignIn(fn, true);
            fn.self[var::signInPrompted] = Value::Bool(true);
            fn.self[var::isSignedIn] = Value::Bool(true);
        } else {
            // The query worked but the player is not signed in. No result is posted yet; the
            // answer to this request will bring it.
            services::PlatformStubCall(fn, "GooglePlayServices_SignIn");
        }
    } else if (services::IsText(type, "GooglePlayServices_SignIn")) {
        // Set whether or not the sign-in succeeds, since the player has now been asked.
        fn.self[var::signInPrompted] = Value::Bool(true);
        // Both values are needed: a request that succeeded with isAuthenticated false still counts
        // as not signed in.
        if (Find(fn, map, "success") && Find(fn, map, "isAuthenticated")) {
            // Set before the post, so a listener that calls IsUserAutheticated during the event
            // gets true.
            fn.self[var::isSignedIn] = Value::Bool(true);
            PostSignIn(fn, true);
        } else {
            PostSignIn(fn, false);
        }
    } else if (services::IsText(type, "GooglePlayServices_Leaderboard_SubmitScore")) {
        const Value ok = Find(fn, map, "success");
        // Only an accepted score is announced; a failed submission posts no event, so listeners
        // should not wait for one.
        if (ok) Post(fn, GameEvent::SCORE_SUBMITTED, zk::Struct{{var::success, ok}});
    }
}

ZK_METHOD(GooglePlayLeaderboard, SubmitScore) {
    // The two arguments are passed through in order and unchecked. The outcome arrives in
    // OnAsyncEvent under the same request name.
    services::PlatformStubCall(fn, "GooglePlayServices_Leaderboard_SubmitScore", fn.arg(0), fn.arg(1), ZK_STR(""));
}
ZK_METHOD(GooglePlayLeaderboard, ShowLeaderboard) { services::PlatformStubCall(fn, "GooglePlayServices_Leaderboard_Show", fn.arg(0)); }
ZK_METHOD(GooglePlayLeaderboard, ShowAllLeaderboards) { services::PlatformStubCall(fn, "GooglePlayServices_Leaderboard_ShowAll"); }
ZK_METHOD(GooglePlayLeaderboard, ShowAchievements) { services::PlatformStubCall(fn, "GooglePlayServices_Achievements_Show"); }
ZK_METHOD(GooglePlayLeaderboard, SubmitAchievement) { services::PlatformStubCall(fn, "GooglePlayServices_Achievements_Unlock", fn.arg(0)); }

ZK_CONSTRUCTOR(GooglePlayLeaderboard) {
    fn.constructor(zkc_Script_ILeaderboardManager_code,
                   {{var::IsUserAutheticated, zkc_Method_GooglePlayLeaderboard_IsUserAutheticated},
                    {var::AutheticateUser, zkc_Method_GooglePlayLeaderboard_AutheticateUser},
                    {var::OnAsyncEvent, zkc_Method_GooglePlayLeaderboard_OnAsyncEvent},
                    {var::SubmitScore, zkc_Method_GooglePlayLeaderboard_SubmitScore},
                    {var::ShowLeaderboard, zkc_Method_GooglePlayLeaderboard_ShowLeaderboard},
                    {var::ShowAllLeaderboards, zkc_Method_GooglePlayLeaderboard_ShowAllLeaderboards},
                    {var::ShowAchievements, zkc_Method_GooglePlayLeaderboard_ShowAchievements},
                    {var::SubmitAchievement, zkc_Method_GooglePlayLeaderboard_SubmitAchievement}});
    // Counts as signed out until an answer says otherwise.
    fn.self[var::isSignedIn] = Value::Bool(false);
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(GooglePlayLeaderboard) {
    fn.line(1);
    zk::global[var::GooglePlayLeaderboard] = zk::MakeMethod(zkc_Script_GooglePlayLeaderboard);
}
