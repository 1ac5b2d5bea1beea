// `ILeaderboardManager`, the leaderboard and achievement service as the game
// sees it: every method does nothing and answers undefined until a service
// type overrides it, and `signInPrompted` is shared by the type (false) until
// a service sets its own.
#include "services/Services.h"

ZK_VARIABLE(signInPrompted)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(AutheticateUser)
ZK_VARIABLE(OnAsyncEvent)
ZK_VARIABLE(SubmitScore)
ZK_VARIABLE(ShowLeaderboard)
ZK_VARIABLE(ShowAllLeaderboards)
ZK_VARIABLE(ShowDefaultView)
ZK_VARIABLE(ShowAchievements)
ZK_VARIABLE(SubmitAchievement)
ZK_VARIABLE(Update)

ZK_METHOD(ILeaderboardManager, Nothing) {}

// function ILeaderboardManager() constructor {
//     static signInPrompted = false;
//     static IsUserAutheticated = function() {}; ... static Update = function() {};
// }
ZK_CONSTRUCTOR(ILeaderboardManager) {
    fn.constructor({{var::IsUserAutheticated, zkc_Method_ILeaderboardManager_Nothing},
                    {var::AutheticateUser, zkc_Method_ILeaderboardManager_Nothing},
                    {var::OnAsyncEvent, zkc_Method_ILeaderboardManager_Nothing},
                    {var::SubmitScore, zkc_Method_ILeaderboardManager_Nothing},
                    {var::ShowLeaderboard, zkc_Method_ILeaderboardManager_Nothing},
                    {var::ShowAllLeaderboards, zkc_Method_ILeaderboardManager_Nothing},
                    {var::ShowDefaultView, zkc_Method_ILeaderboardManager_Nothing},
                    {var::ShowAchievements, zkc_Method_ILeaderboardManager_Nothing},
                    {var::SubmitAchievement, zkc_Method_ILeaderboardManager_Nothing},
                    {var::Update, zkc_Method_ILeaderboardManager_Nothing}});
    zk::StaticsOf(zkc_Script_ILeaderboardManager_code).init(var::signInPrompted, zk::Value::Bool(false));
}
