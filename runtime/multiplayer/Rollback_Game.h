// The rollback game: the layer's one game-state record, the frame callback
// that takes over the engine's frame once a game is created (random-state
// swaps, the managed-object lock around the draw), one simulated frame, the
// player instances, the reset; the events a session reports, the players'
// information and their preferences.
#pragma once
#include "Base/Random.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CObjectBase;
class CLayer;
struct RValue;
struct RollbackEvent;
class RollbackSessionHolder;

enum RollbackSessionType : int32_t {
    ROLLBACK_SINGLE_PLAYER = 0,
    ROLLBACK_SYNC_TEST = 1,
    ROLLBACK_MULTIPLAYER = 2,
    ROLLBACK_NO_SESSION_TYPE = 3,
};

struct RollbackSessionConfig {
    int32_t sessionType = ROLLBACK_NO_SESSION_TYPE;
    bool displayEvents = true;
    bool randomInput = true;
    bool manualStart = false;
    bool lateJoinAllowed = false;
    bool playerPrefs = false;
};

struct PlayerInfo {
    int32_t playerId = 0;
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;
    bool guest = false;
    std::string userId;
};

// One player's preferences: an encoded value of at most 800 bytes.
struct PlayerPrefs {
    uint32_t length = 0;
    uint8_t present = 0;
    uint8_t data[800] = {};
};

struct RollbackGame {
    bool playersPending = true;
    bool startEventSent = false;
    bool created = false;
    bool leaveRequested = false;
    bool connected = false;
    bool running = false;
    bool lateJoin = false;
    int32_t players = 0;
    std::map<int32_t, int32_t> playerMap;  // player id -> instance id (-1 until made)
    std::map<int32_t, PlayerInfo> playerInfo;
    int32_t localPlayer = -1;
    int32_t inputFrameDelay = -1;
    int32_t extraLatency = 0;
    int32_t playerObject = -1;
    std::string playerLayer;
    RollbackSessionConfig config;
    PlayerPrefs defaultPrefs;
    std::map<int32_t, PlayerPrefs> receivedPrefs;
    int64_t currentFrame = 0;
    int64_t eventId = 0;
    CObjectBase* eventParam = nullptr;  // kept alive as a collector root
    RandomState gameRandom{};
};

extern RollbackGame g_RollbackGame;
// The session holder, null without a game.
extern std::unique_ptr<RollbackSessionHolder> g_RollbackSessions;
// Microseconds of the time base until which nothing is simulated (0: none).
extern int64_t g_RollbackWaitUntil;

// ---- the frame loop
void Rollback_FrameCallback(int32_t* context);
void Rollback_RunFrame();
bool Rollback_SimulateFrame();
void Rollback_ResetGameState();
void Rollback_RequestLeave();
void Rollback_CreatePlayerObjects();
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player);
// A game created or joined (on) or left (off): variable writes check
// managed instances, and collisions leave them to their own walk.
void Rollback_SetWriteChecks(bool on);
// Shows a rollback message where the target can; nothing on this platform.
void Rollback_DisplayEvent(const char* text);
// Makes the struct the event parameter (a collector root while it is).
void Rollback_SetEventParam(int64_t id, CObjectBase* param);

// ---- events, player information, preferences
int32_t Rollback_OnEvent(const RollbackEvent* event);
void Rollback_CreatePlayerInfo(int32_t player, bool guest);
CObjectBase* Rollback_GetPlayerInfo(int32_t player);
bool Rollback_PlayersReady();
// False when the encoding is longer than the record holds (nothing stored).
bool Rollback_SerializePrefs(const RValue* value, PlayerPrefs* prefs);
void Rollback_DeserializePrefs(const PlayerPrefs& prefs, RValue* out);

// ---- built-ins
void Rollback_InitVariables();
// The API host rollback_api_server names (a setting; nothing calls it here).
extern std::string g_RollbackApiHost;
