// `TestLeaderboard`, an offline leaderboard service: one second after it is
// made it reports a successful sign-in; scores succeed at once, a shown
// leaderboard closes at once, achievements are dropped.
#include "framework/Framework.h"
#include "services/Services.h"
#include "tween/Tween.h"

ZK_VARIABLE(signInPrompted)
ZK_VARIABLE(success)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(AutheticateUser)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(SubmitScore)
ZK_VARIABLE(ShowLeaderboard)
ZK_VARIABLE(ShowAllLeaderboards)
ZK_VARIABLE(SubmitAchievement)
ZK_VARIABLE(TestLeaderboard)
ZK_FUNCTION(method)

ZK_DECLARE_SCRIPT(DoTween);

using zk::Value;

ZK_METHOD(TestLeaderboard, Nothing) {}
ZK_METHOD(TestLeaderboard, IsUserAutheticated) { fn.ret(fn.self[var::signInPrompted].Get()); }
// SubmitScore = function(id, score) { trigger_event(62, { success: true }); };
ZK_METHOD(TestLeaderboard, SubmitScore) {
    Post(fn, GameEvent::SCORE_SUBMITTED, zk::Struct{{var::success, Value::Bool(true)}});
}
// ShowLeaderboard = function(id) { trigger_event(72, -4); };
ZK_METHOD(TestLeaderboard, ShowLeaderboard) { Post(fn, GameEvent::GAME_CENTER_VIEW_CLOSED); }
// The construction tween's end: trigger_event(60, { success: true });
ZK_METHOD(TestLeaderboard, OnSignedIn) {
    Post(fn, GameEvent::AUTHENTICATION_RESULT, zk::Struct{{var::success, Value::Bool(true)}});
}

// function TestLeaderboard() : ILeaderboardManager() constructor {
//     ...
//     DoTween(self, EaseLinear, 1, 0, "signInPrompted", 0, 1, function() { trigger_event(60, { success: true }); });
// }
ZK_CONSTRUCTOR(TestLeaderboard) {
    fn.constructor(zkc_Script_ILeaderboardManager_code,
                   {{var::IsUserAutheticated, zkc_Method_TestLeaderboard_IsUserAutheticated},
                    {var::AutheticateUser, zkc_Method_TestLeaderboard_Nothing},
                    {var::OnAsyncEvent, zkc_Method_TestLeaderboard_Nothing},
                    {var::SubmitScore, zkc_Method_TestLeaderboard_SubmitScore},
                    {var::ShowLeaderboard, zkc_Method_TestLeaderboard_ShowLeaderboard},
                    {var::ShowAllLeaderboards, zkc_Method_TestLeaderboard_ShowLeaderboard},
                    {var::SubmitAchievement, zkc_Method_TestLeaderboard_Nothing}});
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseLinear_code), 1.0, 0.0,
            ZK_STR("signInPrompted"), 0.0, 1.0, fn.method(zkc_Method_TestLeaderboard_OnSignedIn), Value::Undefined());
}

// The unit's global code: global.TestLeaderboard = method(undefined, TestLeaderboard);
ZK_GLOBAL_SCRIPT(TestLeaderboard) {
    zk::global[var::TestLeaderboard] =
        fn.call(fun::method, Value::Undefined(), zk::FunctionRef(zkc_Script_TestLeaderboard_code));
}
