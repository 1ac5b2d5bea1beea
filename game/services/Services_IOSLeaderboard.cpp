// `IOSLeaderboard`, the leaderboard and achievement service over the Game
// Center extension: each request is one extension call, and the answers
// (social asynchronous events the controller hands over) become bus events.
#include "framework/Framework.h"
#include "services/Services.h"

// Requests go straight out to the extension, and replies come back later through OnAsyncEvent,
// which sorts them by the map's type text and posts the matching bus event. Only the sign-in query
// answers its caller on the spot. The one piece of state is signInPrompted: OnAsyncEvent sets it,
// and AutheticateUser reads it to decide whether to ask again. The sign-in limit therefore works
// only while the controller keeps passing the asynchronous maps in.
ZK_VARIABLE(signInPrompted)
ZK_VARIABLE(success)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(AutheticateUser)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(SubmitScore)
ZK_VARIABLE(ShowLeaderboard)
ZK_VARIABLE(ShowAllLeaderboards)
ZK_VARIABLE(ShowDefaultView)
ZK_VARIABLE(ShowAchievements)
ZK_VARIABLE(SubmitAchievement)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(GameCenter_LocalPlayer_IsAuthenticated)
ZK_FUNCTION(GameCenter_LocalPlayer_Authenticate)
ZK_FUNCTION(GameCenter_Leaderboard_Submit)
ZK_FUNCTION(GameCenter_PresentView_Leaderboard)
ZK_FUNCTION(GameCenter_PresentView_Leaderboards)
ZK_FUNCTION(GameCenter_PresentView_Default)
ZK_FUNCTION(GameCenter_PresentView_Achievements)
ZK_FUNCTION(GameCenter_Achievement_Report)

using zk::Value;

namespace {
// trigger_event(evt, { success: map[? "success"] });
void PostSuccess(zk::Call& fn, GameEvent evt, const Value& map) {
    // The flag is passed on as found, neither converted nor checked; a map without the key yields
    // undefined, so listeners must be ready for that.
    Post(fn, evt, zk::Struct{{var::success, fn.call(fun::ds_map_find_value, map, ZK_STR("success"))}});
}
}  // namespace

ZK_METHOD(IOSLeaderboard, IsUserAutheticated) { fn.ret(fn.call(fun::GameCenter_LocalPlayer_IsAuthenticated)); }

// AutheticateUser = function() { if (!signInPrompted) GameCenter_LocalPlayer_Authenticate(); };
ZK_METHOD(IOSLeaderboard, AutheticateUser) {
    // Until this object has its own flag, the read finds the parent type's shared false, so the
    // first call goes through. Calls made before the answer arrives each send another request;
    // after it, the method does nothing.
    if (!fn.self[var::signInPrompted].Get()) fn.call(fun::GameCenter_LocalPlayer_Authenticate);
}

// OnAsyncEvent = function(map) { switch (map[? "type"]) { ... } };
ZK_METHOD(IOSLeaderboard, OnAsyncEvent) {
    const Value& map = fn.arg(0);
    const Value type = fn.call(fun::ds_map_find_value, map, ZK_STR("type"));
    if (services::IsText(type, "GameCenter_Authenticate")) {
        // Set on a failed answer too, so a player who declines is not asked again by this object.
        // The write lands on the instance and leaves the shared default as it was.
        fn.self[var::signInPrompted] = Value::Bool(true);
        PostSuccess(fn, GameEvent::AUTHENTICATION_RESULT, map);
    } else if (services::IsText(type, "GameCenter_Leaderboard_Submit")) {
        PostSuccess(fn, GameEvent::SCORE_SUBMITTED, map);
    } else if (services::IsText(type, "GameCenter_Achievement_Load")) {
        PostSuccess(fn, GameEvent::ACHIEVEMENTS_LOADED, map);
    } else if (services::IsText(type, "GameCenter_Achievement_Report")) {
        PostSuccess(fn, GameEvent::ACHIEVEMENT_REPORTED, map);
    } else if (services::IsText(type, "GameCenter_Achievement_ResetAll")) {
        // nothing
    } else if (services::IsText(type, "GameCenter_PresentView_DidFinish")) {
        // Closing a view has no outcome to report, so this event alone goes out without a struct.
        Post(fn, GameEvent::GAME_CENTER_VIEW_CLOSED);
    }
}

// SubmitScore = function(id, score) { GameCenter_Leaderboard_Submit(id, score, noone); };
ZK_METHOD(IOSLeaderboard, SubmitScore) { fn.call(fun::GameCenter_Leaderboard_Submit, fn.arg(0), fn.arg(1), noone); }
// ShowLeaderboard = function(id) { GameCenter_PresentView_Leaderboard(id, 2, 1); };
ZK_METHOD(IOSLeaderboard, ShowLeaderboard) { fn.call(fun::GameCenter_PresentView_Leaderboard, fn.arg(0), 2.0, 1.0); }
ZK_METHOD(IOSLeaderboard, ShowAllLeaderboards) { fn.call(fun::GameCenter_PresentView_Leaderboards); }
ZK_METHOD(IOSLeaderboard, ShowDefaultView) { fn.call(fun::GameCenter_PresentView_Default); }
ZK_METHOD(IOSLeaderboard, ShowAchievements) { fn.call(fun::GameCenter_PresentView_Achievements); }
// SubmitAchievement = function(id, percent) { GameCenter_Achievement_Report(id, percent, true); };
ZK_METHOD(IOSLeaderboard, SubmitAchievement) {
    fn.call(fun::GameCenter_Achievement_Report, fn.arg(0), fn.arg(1), Value::Bool(true));
}

// function IOSLeaderboard() : ILeaderboardManager() constructor { ... }
ZK_CONSTRUCTOR(IOSLeaderboard) {
    // The table binds this type's versions in place of the parent's empty methods. Update is not
    // in it, so a call to Update still reaches the parent's method that does nothing.
    fn.constructor(zkc_Script_ILeaderboardManager_code,
                   {{var::IsUserAutheticated, zkc_Method_IOSLeaderboard_IsUserAutheticated},
                    {var::AutheticateUser, zkc_Method_IOSLeaderboard_AutheticateUser},
                    {var::OnAsyncEvent, zkc_Method_IOSLeaderboard_OnAsyncEvent},
                    {var::SubmitScore, zkc_Method_IOSLeaderboard_SubmitScore},
                    {var::ShowLeaderboard, zkc_Method_IOSLeaderboard_ShowLeaderboard},
                    {var::ShowAllLeaderboards, zkc_Method_IOSLeaderboard_ShowAllLeaderboards},
                    {var::ShowDefaultView, zkc_Method_IOSLeaderboard_ShowDefaultView},
                    {var::ShowAchievements, zkc_Method_IOSLeaderboard_ShowAchievements},
                    {var::SubmitAchievement, zkc_Method_IOSLeaderboard_SubmitAchievement}});
}
