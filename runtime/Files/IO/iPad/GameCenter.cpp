// The Game Center extension class, served here by a local service in the
// save area's folder "gamecenter/": one local player (the login name, ids
// made from the device identifier), leaderboards with the dated bests each
// time scope needs, achievements, and saved games one file per name. Every
// answer is a social asynchronous event (subtype 70) posted during the call,
// so scripts see it in the next step. Its views (the dashboard, the
// leaderboards, one leaderboard, the achievements) show what the store holds
// in a window over the game until the player closes them; the closing is the
// answer that the view finished.
//
// The local player signs in whenever the game asks, unless the test setting
// ZENTRIK_GAMECENTER=signed-out is given: then every sign-in is declined, as
// by a player who closes the sign-in sheet, and the player stays signed out.
//
// Store files are JSON, written whole; a damaged one is reported once, moved
// aside and never written over.
//
// Sections: the store; the local player and answers; leaderboards;
// achievements; saved games; the methods (with the view's pages).
#include "IO/iPad/ExtensionClass.h"
#include "IO/iPad/GameCenter.h"

#include "Base/Debug_Console.h"
#include "IO/IO_DeviceIdentifier.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Json.h"
#include "Timing.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kSocialEvent = 70;
constexpr const char* kLeaderboardsFile = "gamecenter/leaderboards.json";
constexpr const char* kAchievementsFile = "gamecenter/achievements.json";
constexpr const char* kSavesFolder = "gamecenter/saves/";
// Saved-game names are kept short enough that their encoded file name fits.
constexpr size_t kMaxSaveName = 100;
constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kWeekSeconds = 7 * kDaySeconds;

// GameKit's code for a request of a player who has not signed in.
constexpr int32_t kErrorNotAuthenticated = 6;
// GameKit's code for a sign-in the player declined.
constexpr int32_t kErrorCancelled = 2;
constexpr int32_t kErrorStore = 3;

void Log(const std::string& text) { LogConsole.Output("QBGameCenter: %s\n", text.c_str()); }

int64_t Now() { return Timing_WallSeconds(); }
// The engine's date number of a time in seconds since 1970.
double EngineDate(int64_t seconds) { return (static_cast<double>(seconds) + 0.5) / 86400.0 + 25569.0; }

// ---------------------------------------------------------------------------
// The store

// An owned json-c tree.
struct Json {
    json_object* tree = nullptr;
    Json() = default;
    explicit Json(json_object* t) : tree(t) {}
    ~Json() { json_object_put(tree); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
};

std::string Text(json_object* tree) {
    const char* text = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
    return text != nullptr ? text : "{}";
}

std::string SavePath(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, name) != 0) return std::string();
    return path;
}

// Moves a damaged file aside (name.damaged, or .damaged.N when that is
// taken) so that nothing writes over it. False when it could not be moved.
bool SetAside(const char* name, const char* why) {
    const std::string path = SavePath(name);
    if (path.empty()) return false;
    std::string aside = path + ".damaged";
    for (int n = 1; std::filesystem::exists(aside) && n < 1000; ++n) aside = path + ".damaged." + std::to_string(n);
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error) {
        Log(std::string("store file ") + path + " is damaged (" + why + ") and could not be set aside: " +
            error.message());
        return false;
    }
    Log(std::string("store file ") + path + " is damaged (" + why + "); kept as " + aside);
    return true;
}

enum class Read { Missing, Ok, Damaged };

// Reads a store file's JSON object. A file that is not there yet (a first
// start) is missing without a word; one that cannot be read is reported by
// the read. A file that is no JSON object is set aside; *usable is cleared
// when it could not be (then it must not be written).
Read ReadStore(const char* name, Json* out, bool* usable) {
    *usable = true;
    std::error_code unknown;
    const std::string path = SavePath(name);
    if (!path.empty() && std::filesystem::symlink_status(path, unknown).type() == std::filesystem::file_type::not_found)
        return Read::Missing;
    uint32_t length = 0;
    void* bytes = LoadSave_ReadSaveFile(name, &length);
    if (bytes == nullptr) return Read::Missing;
    const std::string text(static_cast<const char*>(bytes), length);
    MemoryManager::Free(bytes);
    const char* error = nullptr;
    json_object* tree = text.find('\0') == std::string::npos ? JSON_Parse(text.c_str(), &error) : nullptr;
    if (tree == nullptr || !json_object_is_type(tree, json_type_object)) {
        json_object_put(tree);
        *usable = SetAside(name, error != nullptr ? error : "not a JSON object");
        return Read::Damaged;
    }
    out->tree = tree;
    return Read::Ok;
}

bool WriteStore(const char* name, json_object* tree) {
    const std::string text = Text(tree);
    return LoadSave_WriteFile(name, text.data(), static_cast<int32_t>(text.size())) == 1;
}

// The store file of a saved game: the name's bytes in hexadecimal, so no
// name can reach outside the folder.
std::string SaveFileName(const std::string& name) {
    static const char kHex[] = "0123456789abcdef";
    std::string file = kSavesFolder;
    for (unsigned char c : name) {
        file += kHex[c >> 4];
        file += kHex[c & 15];
    }
    return file + ".json";
}

// ---------------------------------------------------------------------------
// The local player and answers

std::string LoginName() {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0])
        return entry->pw_name;
    if (const char* user = std::getenv("USER"); user != nullptr && user[0]) return user;
    return "Player";
}

std::string DeviceName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost";
    return host;
}

// An answer map of one "type", posted when it goes out of scope is asked.
class Answer {
public:
    explicit Answer(const char* type) : m_map(DS_NewMap()) { DS_MapPutString(m_map, "type", type); }
    Answer& Set(const char* key, double value) {
        DS_MapPutNumber(m_map, key, value);
        return *this;
    }
    Answer& Set(const char* key, const std::string& value) {
        DS_MapPutString(m_map, key, value.c_str());
        return *this;
    }
    Answer& Success() { return Set("success", 1); }
    Answer& Failure(int32_t code, const std::string& message) {
        Set("success", 0);
        Set("error_code", code);
        return Set("error_message", message);
    }
    void Post() { PostAsyncEvent(m_map, kSocialEvent); }

private:
    int32_t m_map;
};

class GameCenter final : public ExtensionObject {
public:
    GameCenter() { Log("Registering GK listener."); }
    // A view of this service goes with it, unanswered.
    ~GameCenter() override { GameCenterView_Dismiss(); }
    const ExtensionClass& Class() const override { return kGameCenterClass; }

    double lastAsyncOpId = 0;
    bool authenticated = false;
    std::vector<std::string> conflicts;  // the saved games of the last fetch that found several
    bool accessPointActive = false;
    bool accessPointHighlights = false;
    int32_t accessPointLocation = 0;
    uint32_t accessPointView = 0;  // the serial of the view the access point opened, 0 none
};

GameCenter& Self(ExtensionObject* o) { return *static_cast<GameCenter*>(o); }

json_object* PlayerObject(const GameCenter& gc) {
    json_object* player = json_object_new_object();
    const std::string alias = gc.authenticated ? LoginName() : std::string();
    std::string id = gc.authenticated ? GetDeviceIdentifier() : "";
    json_object_object_add(player, "alias", json_object_new_string(alias.c_str()));
    json_object_object_add(player, "displayName", json_object_new_string(alias.c_str()));
    json_object_object_add(player, "gamePlayerID",
                           json_object_new_string(id.empty() ? "" : ("A:_" + id.substr(0, 20)).c_str()));
    json_object_object_add(player, "teamPlayerID",
                           json_object_new_string(id.empty() ? "" : ("T:_" + id.substr(20)).c_str()));
    json_object_object_add(player, "playerID", json_object_new_string(""));
    return player;
}

std::string PlayerJSON(const GameCenter& gc) {
    Json player(PlayerObject(gc));
    return Text(player.tree);
}

// Fails the answer when the player has not signed in; true when it may go on.
bool SignedIn(const GameCenter& gc, Answer& answer) {
    if (gc.authenticated) return true;
    answer.Failure(kErrorNotAuthenticated, "The requested operation could not be completed because local player "
                                          "has not been authenticated.");
    return false;
}

// ---------------------------------------------------------------------------
// Leaderboards

struct Score {
    int64_t value;
    uint64_t context;
    int64_t date;
};

std::vector<Score> Scores(json_object* board) {
    std::vector<Score> scores;
    if (board == nullptr || !json_object_is_type(board, json_type_array)) return scores;
    for (size_t i = 0; i < json_object_array_length(board); ++i) {
        json_object* entry = json_object_array_get_idx(board, i);
        json_object *value, *context, *date;
        if (!json_object_object_get_ex(entry, "score", &value) || !json_object_object_get_ex(entry, "context", &context) ||
            !json_object_object_get_ex(entry, "date", &date))
            continue;
        scores.push_back({json_object_get_int64(value), json_object_get_uint64(context), json_object_get_int64(date)});
    }
    return scores;
}

// The best score of a time scope (2 all time, 1 week, else today); false when none.
// A leaderboard in a group is named with the group's "grp." before its
// name, and without it outside the group: both names are the one board.
std::string BoardName(const std::string& id) { return id.compare(0, 4, "grp.") == 0 ? id.substr(4) : id; }

// The scores of a board kept under either of its names.
std::vector<Score> BoardScores(json_object* store, const std::string& id) {
    std::vector<Score> scores;
    if (store == nullptr || !json_object_is_type(store, json_type_object)) return scores;
    const std::string name = BoardName(id);
    json_object_object_foreach(store, key, value) {
        if (BoardName(key) != name) continue;
        const std::vector<Score> kept = Scores(value);
        scores.insert(scores.end(), kept.begin(), kept.end());
    }
    return scores;
}

bool Best(const std::vector<Score>& scores, int32_t timeScope, int64_t now, Score* best) {
    const int64_t since = timeScope == 2 ? INT64_MIN : now - (timeScope == 1 ? kWeekSeconds : kDaySeconds);
    bool found = false;
    for (const Score& s : scores) {
        if (s.date < since) continue;
        if (!found || s.value > best->value) *best = s;
        found = true;
    }
    return found;
}

// Keeps what the scopes can still ask for: this week's scores and the
// all-time best.
json_object* Pruned(const std::vector<Score>& scores, int64_t now) {
    Score top{};
    const bool any = Best(scores, 2, now, &top);
    json_object* board = json_object_new_array();
    bool topKept = false;
    for (const Score& s : scores) {
        const bool isTop = any && !topKept && s.value == top.value && s.date == top.date && s.context == top.context;
        if (!isTop && s.date < now - kWeekSeconds) continue;
        topKept |= isTop;
        json_object* entry = json_object_new_object();
        json_object_object_add(entry, "score", json_object_new_int64(s.value));
        json_object_object_add(entry, "context", json_object_new_uint64(s.context));
        json_object_object_add(entry, "date", json_object_new_int64(s.date));
        json_object_array_add(board, entry);
    }
    return board;
}

int64_t ToInt64(double v) {
    if (!(v == v)) return 0;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    if (v >= 9223372036854775807.0) return INT64_MAX;
    return static_cast<int64_t>(v);
}

uint64_t ToUint64(double v) {
    if (!(v == v)) return 0;
    if (v < 0) return static_cast<uint64_t>(ToInt64(v));
    if (v >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(v);
}

double Submit(GameCenter& gc, const char* id, double score, double context) {
    Answer answer("GameCenter_Leaderboard_Submit");
    if (SignedIn(gc, answer)) {
        Json store;
        bool usable = true;
        ReadStore(kLeaderboardsFile, &store, &usable);
        if (!usable) {
            answer.Failure(kErrorStore, "The leaderboard store cannot be written.");
        } else {
            if (store.tree == nullptr) store.tree = json_object_new_object();
            json_object* board = nullptr;
            json_object_object_get_ex(store.tree, id, &board);
            std::vector<Score> scores = Scores(board);
            const int64_t now = Now();
            scores.push_back({ToInt64(score), ToUint64(context), now});
            json_object_object_add(store.tree, id, Pruned(scores, now));
            if (WriteStore(kLeaderboardsFile, store.tree)) answer.Success();
            else answer.Failure(kErrorStore, "The leaderboard store could not be written.");
        }
    }
    answer.Post();
    return 1;
}

double Load(GameCenter& gc, const char* id, double timeScope, double rangeStart, double rangeEnd, double playerScope) {
    const double op = gc.lastAsyncOpId;
    gc.lastAsyncOpId += 1;
    Answer answer("GameCenter_Leaderboard_Load");
    answer.Set("leaderboard_id", std::string(id)).Set("id", op).Set("time_scope", timeScope);
    answer.Set("range_start", rangeStart).Set("range_end", rangeEnd).Set("player_scope", playerScope);
    answer.Set("leaderboard_title", std::string()).Set("leaderboard_group", std::string());
    // The local player's best of the scope, when there is one (a map keeps
    // the first value of a key, so each is put once). A board exists once it
    // holds a score; a failed load or one of a board that does not exist
    // answers the defaults (-1).
    Score best{};
    bool exists = false;
    bool found = false;
    bool listed = false;
    if (SignedIn(gc, answer)) {
        Json store;
        bool usable = true;
        ReadStore(kLeaderboardsFile, &store, &usable);
        const std::vector<Score> scores = BoardScores(store.tree, id);
        exists = !scores.empty();
        found = Best(scores, static_cast<int32_t>(ToInt64(timeScope)), Now(), &best);
        // Ranks count from 1; the range is its start and its length.
        const uint64_t start = ToUint64(rangeStart);
        const uint64_t length = ToUint64(rangeEnd);
        listed = found && length >= 1 && (start == 1 || (start == 0 && length >= 2));
        answer.Success();
    }
    // A classic board (type 0, no duration) of one player, the local one.
    answer.Set("leaderboard_type", exists ? 0 : -1).Set("leaderboard_start_date", -1);
    answer.Set("leaderboard_next_start_date", -1).Set("leaderboard_duration", exists ? 0 : -1);
    const std::string player = found ? PlayerJSON(gc) : std::string("{}");
    const std::string formatted = found ? std::to_string(best.value) : std::string();
    answer.Set("total_players_count", found ? 1 : exists ? 0 : -1);
    answer.Set("local_context", found ? static_cast<double>(best.context) : -1);
    answer.Set("local_date", found ? EngineDate(best.date) : -1);
    answer.Set("local_rank", found ? 1 : -1).Set("local_score", found ? static_cast<double>(best.value) : -1);
    answer.Set("local_formatted_score", formatted).Set("local_info", player);
    answer.Set("entries", listed ? 1 : 0);
    if (listed) {
        answer.Set("entry_context_0", static_cast<double>(best.context));
        answer.Set("entry_date_0", EngineDate(best.date));
        answer.Set("entry_rank_0", 1).Set("entry_score_0", static_cast<double>(best.value));
        answer.Set("entry_formatted_score_0", formatted).Set("entry_info_0", player);
    }
    answer.Post();
    return op;
}

// ---------------------------------------------------------------------------
// Achievements

double Report(GameCenter& gc, const char* id, double percent, double banner) {
    Answer answer("GameCenter_Achievement_Report");
    if (SignedIn(gc, answer)) {
        Json store;
        bool usable = true;
        ReadStore(kAchievementsFile, &store, &usable);
        if (!usable) {
            answer.Failure(kErrorStore, "The achievement store cannot be written.");
        } else {
            if (store.tree == nullptr) store.tree = json_object_new_object();
            json_object* entry = json_object_new_object();
            json_object_object_add(entry, "percentComplete", json_object_new_double(static_cast<float>(percent)));
            json_object_object_add(entry, "showsCompletionBanner", json_object_new_boolean(banner > 0.5));
            json_object_object_add(entry, "date", json_object_new_int64(Now()));
            json_object_object_add(store.tree, id, entry);
            if (WriteStore(kAchievementsFile, store.tree)) answer.Success();
            else answer.Failure(kErrorStore, "The achievement store could not be written.");
        }
    }
    answer.Post();
    return 1;
}

double LoadAchievements(GameCenter& gc) {
    Answer answer("GameCenter_Achievement_Load");
    if (SignedIn(gc, answer)) {
        Json store;
        bool usable = true;
        ReadStore(kAchievementsFile, &store, &usable);
        Json list(json_object_new_array());
        if (store.tree != nullptr) {
            const std::string player = PlayerJSON(gc);
            json_object_object_foreach(store.tree, key, value) {
                json_object *percent = nullptr, *banner = nullptr, *date = nullptr;
                json_object_object_get_ex(value, "percentComplete", &percent);
                json_object_object_get_ex(value, "showsCompletionBanner", &banner);
                json_object_object_get_ex(value, "date", &date);
                const double p = json_object_get_double(percent);
                json_object* a = json_object_new_object();
                json_object_object_add(a, "identifier", json_object_new_string(key));
                json_object_object_add(a, "percentComplete", json_object_new_double(p));
                json_object_object_add(a, "isCompleted", json_object_new_boolean(p >= 100.0));
                json_object_object_add(a, "showsCompletionBanner", json_object_new_boolean(json_object_get_boolean(banner)));
                json_object_object_add(a, "player", json_object_new_string(player.c_str()));
                json_object_object_add(a, "lastReportedDate", json_object_new_double(EngineDate(json_object_get_int64(date))));
                json_object_array_add(list.tree, a);
            }
        }
        answer.Set("data", Text(list.tree)).Success();
    }
    answer.Post();
    return 0;
}

double ResetAchievements(GameCenter& gc) {
    Answer answer("GameCenter_Achievement_ResetAll");
    if (SignedIn(gc, answer)) {
        Json store;
        bool usable = true;
        ReadStore(kAchievementsFile, &store, &usable);
        Json empty(json_object_new_object());
        if (usable && WriteStore(kAchievementsFile, empty.tree)) answer.Success();
        else answer.Failure(kErrorStore, "The achievement store could not be written.");
    }
    answer.Post();
    return 1;
}

// ---------------------------------------------------------------------------
// Saved games

struct SavedGame {
    std::string name, deviceName, data;
    int64_t modified = 0;
};

json_object* SavedGameDic(const SavedGame& game) {
    json_object* dic = json_object_new_object();
    json_object_object_add(dic, "deviceName", json_object_new_string(game.deviceName.c_str()));
    json_object_object_add(dic, "modificationDate", json_object_new_int64(game.modified));
    json_object_object_add(dic, "name", json_object_new_string(game.name.c_str()));
    return dic;
}

std::string SavedGameJSON(const SavedGame& game) {
    Json dic(SavedGameDic(game));
    return Text(dic.tree);
}

// A saved game from its store file; Missing, Ok or Damaged (set aside).
Read ReadSavedGame(const std::string& file, SavedGame* out) {
    Json store;
    bool usable = true;
    const Read read = ReadStore(file.c_str(), &store, &usable);
    if (read != Read::Ok) return read;
    json_object *name, *device, *modified, *data;
    if (!json_object_object_get_ex(store.tree, "name", &name) || !json_object_object_get_ex(store.tree, "data", &data) ||
        !json_object_is_type(name, json_type_string) || !json_object_is_type(data, json_type_string)) {
        SetAside(file.c_str(), "no name or data");
        return Read::Damaged;
    }
    out->name = json_object_get_string(name);
    out->data = json_object_get_string(data);
    // A device name that is no text (null included) is none.
    out->deviceName = json_object_object_get_ex(store.tree, "deviceName", &device) &&
                              json_object_is_type(device, json_type_string)
                          ? json_object_get_string(device)
                          : "";
    out->modified = json_object_object_get_ex(store.tree, "modificationDate", &modified) ? json_object_get_int64(modified) : 0;
    return Read::Ok;
}

// Every saved game in the folder, by name.
std::vector<SavedGame> AllSavedGames() {
    std::vector<SavedGame> games;
    const std::string folder = SavePath(kSavesFolder);
    std::error_code error;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        SavedGame game;
        if (ReadSavedGame(kSavesFolder + file, &game) == Read::Ok) games.push_back(game);
    }
    return games;
}

bool WriteSavedGame(const std::string& name, const std::string& data, SavedGame* out) {
    out->name = name;
    out->data = data;
    out->deviceName = DeviceName();
    out->modified = Now();
    Json store(json_object_new_object());
    json_object_object_add(store.tree, "name", json_object_new_string(name.c_str()));
    json_object_object_add(store.tree, "deviceName", json_object_new_string(out->deviceName.c_str()));
    json_object_object_add(store.tree, "modificationDate", json_object_new_int64(out->modified));
    json_object_object_add(store.tree, "data", json_object_new_string_len(data.data(), static_cast<int>(data.size())));
    return WriteStore(SaveFileName(name).c_str(), store.tree);
}

// Whether the saved game of the name may be written: a damaged file in its
// place that could not be set aside stays as it is.
bool SaveWritable(const std::string& name) {
    SavedGame existing;
    Json store;
    bool usable = true;
    ReadStore(SaveFileName(name).c_str(), &store, &usable);
    return usable;
}

double Fetch(GameCenter& gc) {
    gc.conflicts.clear();
    Answer answer("GameCenter_SavedGames_Fetch");
    std::vector<SavedGame> games;
    if (SignedIn(gc, answer)) {
        games = AllSavedGames();
        answer.Success();
    }
    Json slots(json_object_new_array());
    for (const SavedGame& game : games) json_object_array_add(slots.tree, SavedGameDic(game));
    answer.Set("slots", Text(slots.tree)).Post();
    if (games.size() >= 2) {
        Answer conflict("GameCenter_SavedGames_HasConflict");
        Json texts(json_object_new_array());
        for (const SavedGame& game : games) {
            gc.conflicts.push_back(game.name);
            json_object_array_add(texts.tree, json_object_new_string(SavedGameJSON(game).c_str()));
        }
        conflict.Set("conflict_ind", 0).Set("slots", Text(texts.tree)).Post();
    }
    return 1;
}

double Save(GameCenter& gc, const char* name, const char* data) {
    Answer answer("GameCenter_SavedGames_Save");
    answer.Set("name", std::string(name));
    if (SignedIn(gc, answer)) {
        SavedGame game;
        if (std::string(name).size() > kMaxSaveName)
            answer.Failure(kErrorStore, "The saved game's name is too long.");
        else if (!SaveWritable(name) || !WriteSavedGame(name, data, &game))
            answer.Failure(kErrorStore, "The saved game could not be written.");
        else
            answer.Set("slot", SavedGameJSON(game)).Success();
    }
    answer.Post();
    return 1;
}

double Delete(GameCenter& gc, const char* name) {
    Answer answer("GameCenter_SavedGames_Delete");
    answer.Set("name", std::string(name));
    if (SignedIn(gc, answer)) {
        if (std::string(name).size() <= kMaxSaveName) LoadSave_DeleteFile(SaveFileName(name).c_str());
        answer.Success();
    }
    answer.Post();
    return 1;
}

double GetData(GameCenter& gc, const char* name) {
    Answer answer("GameCenter_SavedGames_GetData");
    answer.Set("name", std::string(name));
    if (!SignedIn(gc, answer)) {
        answer.Post();
        return 1;
    }
    if (std::string(name).size() > kMaxSaveName) return 1;
    SavedGame game;
    const Read read = ReadSavedGame(SaveFileName(name), &game);
    // No saved game of that name: nothing is posted.
    if (read == Read::Missing) return 1;
    if (read == Read::Damaged) answer.Failure(kErrorStore, "The saved game is damaged.");
    else answer.Set("data", game.data).Success();
    answer.Post();
    return 1;
}

double ResolveConflict(GameCenter& gc, double index, const char* data) {
    Answer answer("GameCenter_SavedGames_ResolveConflict");
    answer.Set("conflict_ind", index);
    if (SignedIn(gc, answer)) {
        const int64_t i = ToInt64(index);
        SavedGame game;
        if (i < 0 || static_cast<size_t>(i) >= gc.conflicts.size())
            answer.Failure(kErrorStore, "There is no such conflict.");
        else if (!SaveWritable(gc.conflicts[static_cast<size_t>(i)]) ||
                 !WriteSavedGame(gc.conflicts[static_cast<size_t>(i)], data, &game))
            answer.Failure(kErrorStore, "The saved game could not be written.");
        else
            answer.Success();
    }
    answer.Post();
    return 1;
}

// ---------------------------------------------------------------------------
// The methods

// The view's pages: what the store holds, as the player reads it.

// "grp.vudirivud_all_time_highscore" reads "Vudirivud All Time Highscore".
std::string BoardTitle(const std::string& id) {
    std::string name = BoardName(id);
    bool wordStart = true;
    for (char& c : name) {
        if (c == '_' || c == '.') c = ' ';
        if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        wordStart = c == ' ';
    }
    return name;
}

const char* ScopeName(int32_t timeScope) {
    return timeScope == 2 ? "All Time" : timeScope == 1 ? "This Week" : "Today";
}

constexpr const char* kSignInFirst = "Sign in to Game Center to see this.";

// Every leaderboard of the store with its scores, in the store's order.
std::vector<std::pair<std::string, std::vector<Score>>> Boards() {
    std::vector<std::pair<std::string, std::vector<Score>>> boards;
    Json store;
    bool usable = true;
    if (ReadStore(kLeaderboardsFile, &store, &usable) != Read::Ok) return boards;
    json_object_object_foreach(store.tree, key, value) boards.emplace_back(key, Scores(value));
    return boards;
}

GameCenterViewSection LeaderboardsSection(const GameCenter& gc) {
    GameCenterViewSection section{"Leaderboards", {}, gc.authenticated ? "No scores yet." : kSignInFirst};
    if (!gc.authenticated) return section;
    const int64_t now = Now();
    for (const auto& [id, scores] : Boards()) {
        Score best{}, today{};
        if (!Best(scores, 2, now, &best)) continue;
        std::string value = "best " + std::to_string(best.value);
        value += Best(scores, 0, now, &today) ? ", today " + std::to_string(today.value) : ", none today";
        section.rows.push_back({BoardTitle(id), value});
    }
    return section;
}

GameCenterViewSection LeaderboardSection(const GameCenter& gc, const std::string& id, int32_t timeScope,
                                         int32_t playerScope) {
    GameCenterViewSection section{std::string(ScopeName(timeScope)) + (playerScope == 1 ? " - Friends" : " - Everyone"),
                                  {},
                                  gc.authenticated ? "No scores yet." : kSignInFirst};
    if (!gc.authenticated) return section;
    Json store;
    bool usable = true;
    if (ReadStore(kLeaderboardsFile, &store, &usable) != Read::Ok) return section;
    Score best{};
    if (Best(BoardScores(store.tree, id), timeScope, Now(), &best))
        section.rows.push_back({"1.  " + LoginName(), std::to_string(best.value)});
    return section;
}

// The achievements reported, or only the one of that identifier.
GameCenterViewSection AchievementsSection(const GameCenter& gc, const char* only = nullptr) {
    GameCenterViewSection section{"Achievements", {}, gc.authenticated ? "No achievements yet." : kSignInFirst};
    if (!gc.authenticated) return section;
    Json store;
    bool usable = true;
    if (ReadStore(kAchievementsFile, &store, &usable) != Read::Ok) return section;
    int32_t completed = 0;
    json_object_object_foreach(store.tree, key, value) {
        if (only != nullptr && std::string(key) != only) continue;
        json_object* percent = nullptr;
        json_object_object_get_ex(value, "percentComplete", &percent);
        const double p = json_object_get_double(percent);
        completed += p >= 100.0 ? 1 : 0;
        section.rows.push_back(
            {BoardTitle(key), p >= 100.0 ? std::string("Completed") : std::to_string(static_cast<int>(p)) + "%"});
    }
    if (only == nullptr && !section.rows.empty())
        section.heading += " (" + std::to_string(completed) + " completed)";
    return section;
}

void ViewClosed() { Answer("GameCenter_PresentView_DidFinish").Success().Post(); }

// Opens the view on the page; 1, or 0 when a view is open already. Closing
// it runs onClose (none: nothing is answered).
double PresentView(const GameCenter& gc, std::string title, std::vector<GameCenterViewSection> sections,
                   void (*onClose)() = ViewClosed) {
    GameCenterViewPage page;
    page.title = std::move(title);
    page.player = gc.authenticated ? "Signed in as " + LoginName() : std::string("Not signed in");
    page.sections = std::move(sections);
    return GameCenterView_Open(std::move(page), onClose) ? 1 : 0;
}

double PresentDefault(const GameCenter& gc) {
    return PresentView(gc, "Game Center", {LeaderboardsSection(gc), AchievementsSection(gc)});
}
double PresentLeaderboards(const GameCenter& gc) { return PresentView(gc, "Leaderboards", {LeaderboardsSection(gc)}); }
double PresentAchievements(const GameCenter& gc, const char* only = nullptr) {
    return PresentView(gc, "Achievements", {AchievementsSection(gc, only)});
}
// The access point's view: the leaderboards for state 0, the achievements for
// state 1, else the default page; its completion handler is empty, so closing
// it answers nothing.
double PresentAccessPoint(GameCenter& gc, double state) {
    const int64_t n = ToInt64(state);
    double opened = 0;
    if (n == 0) opened = PresentView(gc, "Leaderboards", {LeaderboardsSection(gc)}, nullptr);
    else if (n == 1) opened = PresentView(gc, "Achievements", {AchievementsSection(gc)}, nullptr);
    else opened = PresentView(gc, "Game Center", {LeaderboardsSection(gc), AchievementsSection(gc)}, nullptr);
    if (opened != 0) gc.accessPointView = GameCenterView_Serial();
    return 1;
}

bool PresentingAccessPoint(const GameCenter& gc) {
    return gc.accessPointView != 0 && GameCenterView_Serial() == gc.accessPointView;
}

double PresentLeaderboard(const GameCenter& gc, const char* id, double timeScope, double playerScope) {
    return PresentView(gc, BoardTitle(id),
                       {LeaderboardSection(gc, id, static_cast<int32_t>(ToInt64(timeScope)),
                                           static_cast<int32_t>(ToInt64(playerScope)))});
}

// ZENTRIK_GAMECENTER=signed-out: the player declines every sign-in.
bool SignInDeclined() {
    const char* setting = std::getenv("ZENTRIK_GAMECENTER");
    return setting != nullptr && std::string(setting) == "signed-out";
}

double Authenticate(GameCenter& gc) {
    if (SignInDeclined()) {
        gc.authenticated = false;
        Log("local player not signed in (sign-in declined)");
        Answer("GameCenter_Authenticate")
            .Set("authentication_state", std::string("unknown"))
            .Failure(kErrorCancelled, "The requested operation has been cancelled or disabled by the user.")
            .Post();
        return 1;
    }
    gc.authenticated = true;
    Log("local player " + LoginName() + " authenticated");
    Answer("GameCenter_Authenticate").Set("authentication_state", std::string("authenticated")).Success().Post();
    return 1;
}

using V = ExtensionValue;
V N(double v) { return V::Number(v); }

const ExtensionMethod kMethods[] = {
    {"GameCenter_PresentView_Default", "", 'd', [](ExtensionObject* o, const V*) { return N(PresentDefault(Self(o))); }},
    {"GameCenter_PresentView_Leaderboards", "", 'd',
     [](ExtensionObject* o, const V*) { return N(PresentLeaderboards(Self(o))); }},
    {"GameCenter_PresentView_Achievements", "", 'd',
     [](ExtensionObject* o, const V*) { return N(PresentAchievements(Self(o))); }},
    {"GameCenter_PresentView_Achievement:", "*", 'd',
     [](ExtensionObject* o, const V* a) { return N(PresentAchievements(Self(o), a[0].text)); }},
    {"GameCenter_PresentView_Leaderboard:leaderboardTimeScope:playerScope:", "*dd", 'd',
     [](ExtensionObject* o, const V* a) { return N(PresentLeaderboard(Self(o), a[0].text, a[1].d, a[2].d)); }},
    {"GameCenter_LocalPlayer_Authenticate", "", 'd', [](ExtensionObject* o, const V*) { return N(Authenticate(Self(o))); }},
    {"GameCenter_LocalPlayer_IsAuthenticated", "", 'd',
     [](ExtensionObject* o, const V*) { return N(Self(o).authenticated ? 1 : 0); }},
    {"GameCenter_LocalPlayer_IsUnderage", "", 'd', [](ExtensionObject*, const V*) { return N(0); }},
    {"GameCenter_LocalPlayer_IsMultiplayerGamingRestricted", "", 'd', [](ExtensionObject*, const V*) { return N(0); }},
    {"GameCenter_LocalPlayer_IsPersonalizedCommunicationRestricted", "", 'd',
     [](ExtensionObject*, const V*) { return N(0); }},
    {"GameCenter_LocalPlayer_GetInfo", "", '*',
     [](ExtensionObject* o, const V*) { return V::Text(o->KeepText(PlayerJSON(Self(o)))); }},
    {"GameCenter_SavedGames_Fetch", "", 'd', [](ExtensionObject* o, const V*) { return N(Fetch(Self(o))); }},
    {"GameCenter_SavedGames_Save:data:", "**", 'd',
     [](ExtensionObject* o, const V* a) { return N(Save(Self(o), a[0].text, a[1].text)); }},
    {"GameCenter_SavedGames_Delete:", "*", 'd', [](ExtensionObject* o, const V* a) { return N(Delete(Self(o), a[0].text)); }},
    {"GameCenter_SavedGames_GetData:", "*", 'd',
     [](ExtensionObject* o, const V* a) { return N(GetData(Self(o), a[0].text)); }},
    {"GameCenter_SavedGames_ResolveConflict:data:", "d*", 'd',
     [](ExtensionObject* o, const V* a) { return N(ResolveConflict(Self(o), a[0].d, a[1].text)); }},
    {"GameCenter_Leaderboard_Submit:score:dcontext:", "*dd", 'd',
     [](ExtensionObject* o, const V* a) { return N(Submit(Self(o), a[0].text, a[1].d, a[2].d)); }},
    {"GameCenter_Leaderboard_LoadGeneric:timeScope:rangeStart:rangeEnd:playerScope:", "*dddd", 'd',
     [](ExtensionObject* o, const V* a) { return N(Load(Self(o), a[0].text, a[1].d, a[2].d, a[3].d, a[4].d)); }},
    {"GameCenter_Leaderboard_LoadGlobal:timeScope:rangeStart:rangeEnd:", "*ddd", 'd',
     [](ExtensionObject* o, const V* a) { return N(Load(Self(o), a[0].text, a[1].d, a[2].d, a[3].d, 0)); }},
    {"GameCenter_Leaderboard_LoadFriendsOnly:timeScope:rangeStart:rangeEnd:", "*ddd", 'd',
     [](ExtensionObject* o, const V* a) { return N(Load(Self(o), a[0].text, a[1].d, a[2].d, a[3].d, 1)); }},
    {"GameCenter_Achievement_Report:percentComplete:showCompletionBanner:", "*dd", 'd',
     [](ExtensionObject* o, const V* a) { return N(Report(Self(o), a[0].text, a[1].d, a[2].d)); }},
    {"GameCenter_Achievement_ResetAll", "", 'd', [](ExtensionObject* o, const V*) { return N(ResetAchievements(Self(o))); }},
    {"GameCenter_Achievement_Load", "", 'd', [](ExtensionObject* o, const V*) { return N(LoadAchievements(Self(o))); }},
    {"GameCenter_AccessPoint_SetActive:", "d", 'd',
     [](ExtensionObject* o, const V* a) {
         Self(o).accessPointActive = a[0].d > 0.5;
         return N(1);
     }},
    {"GameCenter_AccessPoint_GetActive", "", 'd',
     [](ExtensionObject* o, const V*) { return N(Self(o).accessPointActive ? 1 : 0); }},
    {"GameCenter_AccessPoint_SetLocation:", "d", 'd',
     [](ExtensionObject* o, const V* a) {
         const int64_t n = ToInt64(a[0].d);
         Self(o).accessPointLocation = n >= 1 && n <= 3 ? static_cast<int32_t>(n) : 0;
         return N(1);
     }},
    {"GameCenter_AccessPoint_GetLocation", "", 'd',
     [](ExtensionObject* o, const V*) { return N(Self(o).accessPointLocation); }},
    {"GameCenter_AccessPoint_IsPresentingGameCenter", "", 'd',
     [](ExtensionObject* o, const V*) { return N(PresentingAccessPoint(Self(o)) ? 1 : 0); }},
    {"GameCenter_AccessPoint_IsVisible", "", 'd', [](ExtensionObject*, const V*) { return N(0); }},
    {"GameCenter_AccessPoint_SetShowHighlights:", "d", 'd',
     [](ExtensionObject* o, const V* a) {
         Self(o).accessPointHighlights = a[0].d > 0.5;
         return N(1);
     }},
    {"GameCenter_AccessPoint_GetShowHighlights", "", 'd',
     [](ExtensionObject* o, const V*) { return N(Self(o).accessPointHighlights ? 1 : 0); }},
    // Nothing is drawn: every part of the frame is 0.
    {"GameCenter_AccessPoint_GetCoordinate:", "d", 'd', [](ExtensionObject*, const V*) { return N(0); }},
    {"GameCenter_AccessPoint_PresentWithState:", "d", 'd',
     [](ExtensionObject* o, const V* a) { return N(PresentAccessPoint(Self(o), a[0].d)); }},
    {"GameCenter_AccessPoint_Present", "", 'd', [](ExtensionObject* o, const V*) { return N(PresentAccessPoint(Self(o), -1)); }},
    {"RegisterCallbacks:a2:a3:a4:", "dddd", 'd',
     [](ExtensionObject*, const V*) {
         Log("RegisterCallbacks is never to be called on this platform");
         return N(1);
     }},
};

}  // namespace

const ExtensionClass kGameCenterClass = {"GameCenter", nullptr, kMethods,
                                         static_cast<int32_t>(sizeof kMethods / sizeof kMethods[0]),
                                         []() -> ExtensionObject* { return new GameCenter(); }};

std::string GameCenter_SavedGameFile(const std::string& name) { return SaveFileName(name); }
