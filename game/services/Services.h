// What the online services' units offer the rest of the game and the tests:
// the service types, the notices, and small helpers for answer maps.
#pragma once
#include "Code/ZK_Kit.h"

#include <cstring>

// Leaderboard and achievement services.
ZK_DECLARE_SCRIPT(ILeaderboardManager);
ZK_DECLARE_SCRIPT(IOSLeaderboard);
ZK_DECLARE_SCRIPT(GooglePlayLeaderboard);
ZK_DECLARE_SCRIPT(SteamLeaderboard);
ZK_DECLARE_SCRIPT(TestLeaderboard);
ZK_DECLARE_SCRIPT(AchievementTracker);
ZK_DECLARE_SCRIPT(AchievementProfile);
// Screens the controllers push.
ZK_DECLARE_SCRIPT(NotSignedInState);
ZK_DECLARE_SCRIPT(LeaderboardState);
ZK_DECLARE_SCRIPT(CloudErrorState);
// Cloud saves.
ZK_DECLARE_SCRIPT(ICloudSaveHandler);
ZK_DECLARE_SCRIPT(IOSCloudSave);
ZK_DECLARE_SCRIPT(GooglePlayCloudSave);
ZK_DECLARE_SCRIPT(TestCloudSave);
ZK_DECLARE_SCRIPT(should_overwritten_savedata);

namespace services {

// Whether a value is the text given (an answer's "type", a slot's name).
inline bool IsText(const zk::Value& value, const char* text) {
    return KindOf(value) == KIND_STRING && value.pRefString && value.pRefString->m_text &&
           std::strcmp(value.pRefString->m_text, text) == 0;
}

// The Play services and Steam functions: on this platform each is the stub
// built-in (0 or the empty text, no answer), so a request made through these
// only names what it would ask.
zk::Value PlayServicesCall(zk::Call& fn, const char* request);
zk::Value SteamCall(zk::Call& fn, const char* request);

}  // namespace services
