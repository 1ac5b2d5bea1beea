// The ad service and the tracking authorisation, served locally. There is no
// ad network here: by default every function answers as the stubs of absent
// extensions do (0, or the empty text) and posts nothing, so the game shows
// its own banner for every ad. Under ZENTRIK_ADS_ANSWERS=<file> (a test
// setting; the format is in docs/ad-service-answers.md) the service answers
// from that file instead, and posts what a network's service posts, as
// social asynchronous events (subtype 70) keyed by "type": the consent
// information and form, loads, shows, the reward and the dismissal. A file
// that cannot be read or parsed is reported once and the stub answers stay.
// Each function logs its first call only: the game asks some every step.
//
// Sections: the answers file; the service; the methods.
#include "IO/iPad/ExtensionClass.h"

#include "Base/Debug_Console.h"
#include "JobManager.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSocialEvent = 70;

// ---------------------------------------------------------------------------
// The answers file

// What the file says; an outcome list left empty keeps that request's stub
// answer (0, nothing posted).
struct Answers {
    int32_t trackingAvailable = 0;
    int32_t trackingStatus = 0;
    int32_t consentStatus = 0;
    int32_t consentType = 0;
    std::vector<bool> interstitialLoads, interstitialShows, rewardedLoads, rewardedShows, rewards;
    int32_t dismissFrames = 1;
};

bool WholeNumber(const std::string& text, int32_t* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// A list of words, each `yes` (true) or `no` (false).
bool Outcomes(const std::string& text, const char* yes, const char* no, std::vector<bool>* out) {
    std::istringstream words(text);
    std::string word;
    out->clear();
    while (words >> word) {
        if (word == yes) out->push_back(true);
        else if (word == no) out->push_back(false);
        else return false;
    }
    return !out->empty();
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Reads the file; on a fault, *why says what and where, and nothing is kept.
std::optional<Answers> ReadAnswers(const char* path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot be read";
        return std::nullopt;
    }
    Answers answers;
    std::set<std::string> seen;
    std::string line;
    for (int32_t number = 1; std::getline(in, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.find('\0') != std::string::npos) {
            *why = where + "not text";
            return std::nullopt;
        }
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            *why = where + "no '='";
            return std::nullopt;
        }
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if (!seen.insert(key).second) {
            *why = where + "\"" + key + "\" given twice";
            return std::nullopt;
        }
        bool fits = false;
        if (key == "tracking_available") fits = WholeNumber(value, &answers.trackingAvailable);
        else if (key == "tracking_status") fits = WholeNumber(value, &answers.trackingStatus);
        else if (key == "consent_status") fits = WholeNumber(value, &answers.consentStatus);
        else if (key == "consent_type") fits = WholeNumber(value, &answers.consentType);
        else if (key == "interstitial_loads") fits = Outcomes(value, "ok", "fail", &answers.interstitialLoads);
        else if (key == "interstitial_shows") fits = Outcomes(value, "ok", "fail", &answers.interstitialShows);
        else if (key == "rewarded_loads") fits = Outcomes(value, "ok", "fail", &answers.rewardedLoads);
        else if (key == "rewarded_shows") fits = Outcomes(value, "ok", "fail", &answers.rewardedShows);
        else if (key == "rewards") fits = Outcomes(value, "yes", "no", &answers.rewards);
        else if (key == "dismiss_frames") fits = WholeNumber(value, &answers.dismissFrames) && answers.dismissFrames >= 0;
        else {
            *why = where + "unknown key \"" + key + "\"";
            return std::nullopt;
        }
        if (!fits) {
            *why = where + "\"" + value + "\" does not fit \"" + key + "\"";
            return std::nullopt;
        }
    }
    if (in.bad()) {
        *why = "cannot be read";
        return std::nullopt;
    }
    return answers;
}

// ---------------------------------------------------------------------------
// The service

// An answer map posted now.
void Post(const char* type, const char* error = nullptr) {
    const int32_t map = DS_NewMap();
    DS_MapPutString(map, "type", type);
    if (error != nullptr) {
        DS_MapPutNumber(map, "errorCode", 3);
        DS_MapPutString(map, "errorMessage", error);
    }
    PostAsyncEvent(map, kSocialEvent);
}

// An answer map that waits a number of asynchronous phases (frames) before
// it is delivered, as a shown ad stays up until the player dismisses it.
struct DelayedAnswer final : HTTP_REQ_CONTEXT {
    DelayedAnswer(AsyncEventRecord* event, int32_t frames)
        : HTTP_REQ_CONTEXT(nullptr, 0, AsyncEvent_Process, AsyncEvent_Release, event, true), framesLeft(frames) {
        // The poll runs at every visit of the walk, more than once in a phase
        // when something behind is delivered: count each phase once.
        m_pPoll = [](HTTP_REQ_CONTEXT* record) {
            auto* self = static_cast<DelayedAnswer*>(record);
            const int64_t phase = Async_PhaseNumber();
            if (phase == self->lastPhase) return;
            self->lastPhase = phase;
            if (--self->framesLeft <= 0) self->m_state = ASYNC_STATE_COMPLETE;
        };
    }
    int32_t framesLeft;
    int64_t lastPhase = -1;
};

void PostLater(const char* type, int32_t frames) {
    if (frames <= 0) return Post(type);
    MutexLock lock(Async_HttpMutex());
    const int32_t map = DS_NewMap();
    DS_MapPutString(map, "type", type);
    new DelayedAnswer(new AsyncEventRecord{map, kSocialEvent, -1}, frames);
}

// The outcome of the nth request of a kind: the nth word, the last repeating.
bool Nth(const std::vector<bool>& outcomes, size_t n) { return outcomes[n < outcomes.size() ? n : outcomes.size() - 1]; }

class AdService final : public ExtensionObject {
public:
    AdService() {
        const char* path = std::getenv("ZENTRIK_ADS_ANSWERS");
        if (path == nullptr || path[0] == '\0') return;
        std::string why;
        answers = ReadAnswers(path, &why);
        if (!answers) LogConsole.Output("AdService: answers file %s %s; answering as the stubs\n", path, why.c_str());
    }
    const ExtensionClass& Class() const override { return kAdServiceClass; }

    // Logs a function's first call, with what it answers.
    void Called(const char* function, const std::string& answer) {
        if (logged.insert(function).second)
            LogConsole.Output("AdService: %s answers %s%s\n", function, answer.c_str(),
                              answers ? "" : " (no ad service here)");
    }

    // One kind of ad: its loads and shows as the file gives them.
    struct Kind {
        const char* loaded;
        const char* loadFailed;
        const char* fullyShown;
        const char* showFailed;
        const char* dismissed;
        bool ready = false;
        size_t loads = 0, shows = 0;
    };

    double Load(Kind& kind, const std::vector<bool>& outcomes) {
        if (!answers || outcomes.empty()) return 0;
        kind.ready = Nth(outcomes, kind.loads++);
        if (kind.ready) Post(kind.loaded);
        else Post(kind.loadFailed, "no ad to show");
        return 0;
    }

    // A show that succeeds is dismissed after the file's frames; a rewarded
    // ad earns its reward, when it does, just before.
    double Show(Kind& kind, const std::vector<bool>& outcomes, bool rewarded) {
        if (!answers || outcomes.empty()) return 0;
        const bool ok = Nth(outcomes, kind.shows++) && kind.ready;
        kind.ready = false;
        if (!ok) {
            Post(kind.showFailed, "the ad could not be shown");
            return 0;
        }
        Post(kind.fullyShown);
        if (rewarded && !answers->rewards.empty() && Nth(answers->rewards, kind.shows - 1))
            PostLater("AdMob_RewardedVideo_OnReward", answers->dismissFrames);
        PostLater(kind.dismissed, answers->dismissFrames);
        return 0;
    }

    // Posts an answer when the file is in use; the result is always 0 or "".
    void Answer(const char* type) {
        if (answers) Post(type);
    }

    std::optional<Answers> answers;
    std::set<std::string> logged;
    Kind interstitial{"AdMob_Interstitial_OnLoaded", "AdMob_Interstitial_OnLoadFailed",
                      "AdMob_Interstitial_OnFullyShown", "AdMob_Interstitial_OnShowFailed",
                      "AdMob_Interstitial_OnDismissed"};
    Kind rewarded{"AdMob_RewardedVideo_OnLoaded", "AdMob_RewardedVideo_OnLoadFailed",
                  "AdMob_RewardedVideo_OnFullyShown", "AdMob_RewardedVideo_OnShowFailed",
                  "AdMob_RewardedVideo_OnDismissed"};
};

// ---------------------------------------------------------------------------
// The methods

AdService& Self(ExtensionObject* o) { return *static_cast<AdService*>(o); }

using V = ExtensionValue;

// A numeric answer: logged on the first call.
V Number(ExtensionObject* o, const char* function, double value) {
    Self(o).Called(function, std::to_string(static_cast<int64_t>(value)));
    return V::Number(value);
}
V Empty(ExtensionObject* o, const char* function) {
    Self(o).Called(function, "\"\"");
    return V::Text("");
}
// A value of the answers file, or the stub's 0 without one.
double FromFile(ExtensionObject* o, int32_t Answers::*field) {
    return Self(o).answers ? (*Self(o).answers).*field : 0;
}

const ExtensionMethod kMethods[] = {
    {"AdService_TrackingAvailable", "", 'd',
     [](ExtensionObject* o, const V*) {
         return Number(o, "AdService_TrackingAvailable", FromFile(o, &Answers::trackingAvailable));
     }},
    {"AdService_TrackingStatus", "", 'd',
     [](ExtensionObject* o, const V*) {
         return Number(o, "AdService_TrackingStatus", FromFile(o, &Answers::trackingStatus));
     }},
    // The player is never asked here: the status stays as the file gives it.
    {"AdService_RequestTracking", "", '*',
     [](ExtensionObject* o, const V*) { return Empty(o, "AdService_RequestTracking"); }},
    {"AdService_Initialise", "", 'd',
     [](ExtensionObject* o, const V*) {
         Self(o).Answer("AdMob_OnInitialized");
         return Number(o, "AdService_Initialise", 0);
     }},
    {"AdService_RequestConsentInfo:", "d", '*',
     [](ExtensionObject* o, const V*) {
         Self(o).Answer("AdMob_Consent_OnRequestInfoUpdated");
         return Empty(o, "AdService_RequestConsentInfo");
     }},
    {"AdService_ConsentStatus", "", 'd',
     [](ExtensionObject* o, const V*) {
         return Number(o, "AdService_ConsentStatus", FromFile(o, &Answers::consentStatus));
     }},
    {"AdService_ConsentType", "", 'd',
     [](ExtensionObject* o, const V*) { return Number(o, "AdService_ConsentType", FromFile(o, &Answers::consentType)); }},
    {"AdService_LoadConsentForm", "", '*',
     [](ExtensionObject* o, const V*) {
         Self(o).Answer("AdMob_Consent_OnLoaded");
         return Empty(o, "AdService_LoadConsentForm");
     }},
    {"AdService_ShowConsentForm", "", '*',
     [](ExtensionObject* o, const V*) {
         Self(o).Answer("AdMob_Consent_OnShown");
         return Empty(o, "AdService_ShowConsentForm");
     }},
    {"AdService_SetInterstitialUnit:", "*", 'd',
     [](ExtensionObject* o, const V*) { return Number(o, "AdService_SetInterstitialUnit", 0); }},
    {"AdService_SetRewardedUnit:", "*", 'd',
     [](ExtensionObject* o, const V*) { return Number(o, "AdService_SetRewardedUnit", 0); }},
    {"AdService_LoadInterstitial", "", 'd',
     [](ExtensionObject* o, const V*) {
         AdService& s = Self(o);
         s.Load(s.interstitial, s.answers ? s.answers->interstitialLoads : std::vector<bool>());
         return Number(o, "AdService_LoadInterstitial", 0);
     }},
    {"AdService_LoadRewarded", "", 'd',
     [](ExtensionObject* o, const V*) {
         AdService& s = Self(o);
         s.Load(s.rewarded, s.answers ? s.answers->rewardedLoads : std::vector<bool>());
         return Number(o, "AdService_LoadRewarded", 0);
     }},
    {"AdService_InterstitialReady", "", 'd',
     [](ExtensionObject* o, const V*) {
         return Number(o, "AdService_InterstitialReady", Self(o).interstitial.ready ? 1 : 0);
     }},
    {"AdService_RewardedReady", "", 'd',
     [](ExtensionObject* o, const V*) { return Number(o, "AdService_RewardedReady", Self(o).rewarded.ready ? 1 : 0); }},
    {"AdService_ShowInterstitial", "", 'd',
     [](ExtensionObject* o, const V*) {
         AdService& s = Self(o);
         s.Show(s.interstitial, s.answers ? s.answers->interstitialShows : std::vector<bool>(), false);
         return Number(o, "AdService_ShowInterstitial", 0);
     }},
    {"AdService_ShowRewarded", "", 'd',
     [](ExtensionObject* o, const V*) {
         AdService& s = Self(o);
         s.Show(s.rewarded, s.answers ? s.answers->rewardedShows : std::vector<bool>(), true);
         return Number(o, "AdService_ShowRewarded", 0);
     }},
    {"AdService_UseTestAds", "", '*', [](ExtensionObject* o, const V*) { return Empty(o, "AdService_UseTestAds"); }},
};

}  // namespace

const ExtensionClass kAdServiceClass = {"AdService", nullptr, kMethods,
                                        static_cast<int32_t>(sizeof kMethods / sizeof kMethods[0]),
                                        []() -> ExtensionObject* { return new AdService(); }};
