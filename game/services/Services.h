// What the online services' units offer the rest of the game and the tests:
// the service types, the notices, and small helpers for answer maps.
#pragma once
#include "Code/ZK_Kit.h"

#include <cstring>

ZK_FUNCTION(extension_stubfunc_real)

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

// A Play services or Steam request with its arguments. This platform has
// neither service: each of their functions is the stub built-in, which
// answers 0 whatever it is given and never answers later.
template <class... A>
zk::Value PlatformStubCall(zk::Call& fn, const char* /*request*/, const A&... args) {
    return fn.call(fun::extension_stubfunc_real, args...);
}

}  // namespace services
