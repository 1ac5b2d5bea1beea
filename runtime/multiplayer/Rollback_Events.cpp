// The events a session reports, the players' information and preferences.
#include "multiplayer/Rollback.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_Game.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Session.h"
#include "multiplayer/Rollback_State.h"

#include "Buffer/IBuffer.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_RollbackState.h"
#include "Sprite/Sprite_Class.h"
#include "Timing.h"

#include <cstring>

namespace {

// The number raised under EVENT_OTHER for session events of different codes; the code itself
// travels through Rollback_SetEventParam.
constexpr int32_t kRollbackEvent = 78;

void Leave() { Rollback_RequestLeave(); }

void SetStatus(int32_t player, const char* status) {
    // find instead of [] drops a status for an unknown player rather than creating an empty record
    // for it.
    auto it = g_RollbackGame.playerInfo.find(player);
    if (it != g_RollbackGame.playerInfo.end()) it->second.status = status;
}

// The text of an event's text area, never read past its end.
std::string Text(const char* area, size_t size) { return std::string(area, strnlen(area, size)); }

// Switches the game to running and brings it to a common start. A map entry of -1 marks a player
// without an instance yet, which the disconnect case tests for. A sync test enters slots 0 to
// players - 1, so 0 and 1 for two players.
void PlayerRunning() {
    RollbackGame& g = g_RollbackGame;
    Console_Output("Game is running! You are player %u.\n", static_cast<uint32_t>(g.localPlayer));
    if (!g.lateJoin) g.playerMap[g.localPlayer] = -1;
    const int32_t type = g.config.sessionType;
    if (type == ROLLBACK_SYNC_TEST)
        for (int32_t i = 0; i < g.players; ++i) g.playerMap[i] = -1;
    // These session types size their input tables here; with an assigned player number, the
    // ROLLBACK_EVENT_ASSIGNED case has its own call.
    if (type == ROLLBACK_SINGLE_PLAYER || type == ROLLBACK_SYNC_TEST) Rollback_ResizeInputTables(g.players);
    g.running = true;
    // currentFrame is the start frame given at a late join, so the runner's count has to be moved
    // to it and not begun at 0.
    Run_SetFrameNumber(g.currentFrame);
    // A late joiner enters a game in progress, so the reset of seed and images below must not
    // touch it.
    if (g.lateJoin) return;
    // A fixed seed gives the machines the same random sequence; with different seeds their
    // simulations would drift apart at the first random call.
    Random_SetSeed(0);
    if (!Run_Room) return;
    // The mask keeps three bits and the result must equal the managed one alone, so instances
    // already destroyed or about to be are left out.
    for (CInstance* instance = Run_Room->m_active.m_pFirst; instance; instance = instance->m_pNext)
        if ((instance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING | INSTANCE_MANAGED)) ==
            INSTANCE_MANAGED) {
            // As image_index = 0 does: wrapped frames still to be taken go too.
            instance->i_imageindex = 0.0f;
            instance->i_pendingFrames = 0.0f;
        }
}

}  // namespace

// Each case logs, updates g_RollbackGame where needed and fills param. A case that breaks goes on
// to raise the script event with param; one that returns early raises none, as for running, time
// sync, an assignment out of range or a missing player layer. The result is 1 on every path.
int32_t Rollback_OnEvent(const RollbackEvent* event) {
    RollbackGame& g = g_RollbackGame;
    CObjectBase* param = Rollback_CreateStruct();
    const auto& u = event->u;
    switch (event->code) {
        case ROLLBACK_EVENT_CONNECTED:
            Console_Output("Connected to player %d.\n", u.connected.player);
            g.playerMap[u.connected.player] = -1;
            param->SetVarReal("player_id", u.connected.player, 0);
            break;
        case ROLLBACK_EVENT_SYNCHRONIZING:
            // Progress is logged for the first step alone: with a total of 5 it shows 20%. The
            // zero test avoids a division by zero.
            if (u.synchronizing.count == 1)
                Console_Output("Synchronizing with player %d, progress: %d%%\n", u.synchronizing.player,
                               u.synchronizing.total == 0 ? 0 : 100 / u.synchronizing.total);
            param->SetVarReal("player_id", u.synchronizing.player, 0);
            param->SetVarReal("count", u.synchronizing.count, 0);
            param->SetVarReal("total", u.synchronizing.total, 0);
            break;
        case ROLLBACK_EVENT_SYNCHRONIZED:
            Console_Output("Synchronized with player %d.\n", u.synchronized.player);
            param->SetVarReal("player_id", u.synchronized.player, 0);
            break;
        case ROLLBACK_EVENT_RUNNING:
            PlayerRunning();
            return 1;
        case ROLLBACK_EVENT_DISCONNECTED: {
            const int32_t player = u.disconnected.player;
            Console_Output("Disconnected from player %u.\n", static_cast<uint32_t>(player));
            auto it = g.playerMap.find(player);
            if (it != g.playerMap.end()) {
                // The instance id is taken from the map entry, so the destroy has to come before
                // the erase. The playerInfo record stays, which lets SetStatus below mark it and
                // scripts still ask for it.
                if (it->second != -1) Instance_DestroyTarget(nullptr, nullptr, it->second, true, false);
                g.playerMap.erase(player);
            }
            SetStatus(player, "DISCONNECTED");
            param->SetVarReal("player_id", player, 0);
            break;
        }
        case ROLLBACK_EVENT_TIMESYNC: {
            const double fps = FrameClock_GetFPS();
            // The lead in frames becomes a point in time on the Timing_Time clock: 3 frames at 60
            // fps are 50000 microseconds from now.
            g_RollbackWaitUntil =
                Timing_Time() + static_cast<int64_t>(static_cast<double>(u.timesync.frames) * 1000000.0 / fps);
            return 1;
        }
        case ROLLBACK_EVENT_INTERRUPTED:
            Console_Output("Connection to player %u interrupted, timeout: %d\n",
                           static_cast<uint32_t>(u.interrupted.player), u.interrupted.timeout);
            SetStatus(u.interrupted.player, "INTERRUPTED");
            param->SetVarReal("player_id", u.interrupted.player, 0);
            param->SetVarReal("timeout", u.interrupted.timeout, 0);
            break;
        case ROLLBACK_EVENT_RESUMED:
            Console_Output("Connection to player %u resumed.\n", static_cast<uint32_t>(u.resumed.player));
            SetStatus(u.resumed.player, "RESUMED");
            param->SetVarReal("player_id", u.resumed.player, 0);
            break;
        case ROLLBACK_EVENT_GAME_FULL:
            Console_Output("Game is full!\n");
            // The case still breaks after asking to leave, so scripts receive this event too, with
            // an empty struct.
            Leave();
            break;
        case ROLLBACK_EVENT_ASSIGNED:
            Console_Output("Server says you are player %d of total %d players.\n", u.assigned.player,
                           u.assigned.players);
            // A peer's numbers: a game has 1 to 4 players, and this machine is one of them.
            if (u.assigned.players < 1 || u.assigned.players > 4 || u.assigned.player < 0 ||
                u.assigned.player >= u.assigned.players) {
                // Refused before any game state changes. Player numbers count from 0, so player 1
                // of 2 passes and player 2 of 2 does not.
                Console_Output("Player %d of %d players is out of range, leaving the game.\n", u.assigned.player,
                               u.assigned.players);
                Leave();
                return 1;
            }
            Random_SetSeed(0);
            g.currentFrame = 0;
            // A start frame of 0 or more means joining a running game; a negative one is an
            // ordinary start and leaves currentFrame at 0. PlayerRunning later reads both values.
            if (u.assigned.startFrame >= 0) {
                g.lateJoin = true;
                g.currentFrame = u.assigned.startFrame;
            }
            g.localPlayer = u.assigned.player;
            g.players = u.assigned.players;
            g.connected = true;
            // The delay, latency and preferences kept in the game record are handed to the session
            // now that the player number is known. Preferences go along only when the
            // configuration enables them and some were stored.
            if (g_RollbackSessions) {
                g_RollbackSessions->SetFrameDelay(g.inputFrameDelay);
                g_RollbackSessions->SetExtraNetworkLatency(g.extraLatency);
                if (g.config.playerPrefs && g.defaultPrefs.present)
                    g_RollbackSessions->SetPreferences(g.defaultPrefs.data, static_cast<int32_t>(g.defaultPrefs.length));
            }
            // Must follow the assignment of g.players, which sets the size.
            Rollback_ResizeInputTables(g.players);
            param->SetVarReal("player_id", u.assigned.player, 0);
            param->SetVarReal("num_players", u.assigned.players, 0);
            break;
        case ROLLBACK_EVENT_CLIENT_UNSUPPORTED:
            Console_Output("Client version unsupported\n");
            Leave();
            break;
        case ROLLBACK_EVENT_PROTOCOL_UNSUPPORTED:
            Console_Output("Unsupported protocol version. Error: %s\n",
                           Text(u.protocol.text, sizeof(u.protocol.text)).c_str());
            Leave();
            break;
        case ROLLBACK_EVENT_GAME_ENDED:
            Console_Output("The game has ended. Error: %s\n", Text(u.ended.text, sizeof(u.ended.text)).c_str());
            // From here variable writes no longer go through the managed-instance check, since the
            // session that needed it is over.
            Rollback_SetWriteChecks(false);
            Leave();
            break;
        case ROLLBACK_EVENT_CHAT: {
            const std::string text = Text(u.chat.text, sizeof(u.chat.text));
            // -1 as the receiver stands for everyone, and scripts get that same value in "to".
            if (u.chat.to == -1)
                Console_Output("Received chat message from player %d to everyone: \"%s\".\n", u.chat.from,
                               text.c_str());
            else
                Console_Output("Received chat message from player %d to %d: \"%s\".\n", u.chat.from, u.chat.to,
                               text.c_str());
            param->SetVarString("message", text.c_str(), 0);
            param->SetVarReal("from", u.chat.from, 0);
            param->SetVarReal("to", u.chat.to, 0);
            break;
        }
        case ROLLBACK_EVENT_PREFERENCES: {
            const int32_t player = u.prefs.player;
            Console_Output("Preferences set for player %d.\n", player);
            PlayerPrefs prefs;
            // The length comes with the event and is held between 0 and the maximum before the
            // copy: a length of -1 becomes 0, where the cast to size_t would have made it
            // enormous.
            const int32_t length = std::max(0, std::min(u.prefs.length, kRollbackMaxPrefsBytes));
            prefs.length = static_cast<uint32_t>(length);
            prefs.present = 1;
            std::memcpy(prefs.data, u.prefs.bytes, static_cast<size_t>(length));
            g.receivedPrefs[player] = prefs;
            RValue value;
            RValue_SetUndefined(&value);
            // Bytes that cannot be decoded give undefined, so the event is still raised with a
            // "preferences" entry.
            Rollback_DeserializePrefs(prefs, &value);
            param->SetVarValue("preferences", &value, 0);
            RValue_Free(&value);
            param->SetVarReal("player_id", player, 0);
            break;
        }
        case ROLLBACK_EVENT_LATENCY_TOO_HIGH:
            Console_Output("Latency too high, not allowed to join game.\n");
            Leave();
            break;
        case ROLLBACK_EVENT_PLAYER_JOINED: {
            Console_Output("Player %d joined the game.\n", u.joined.player);
            // Without a layer name from the game record, a layer called "Instances" is looked for.
            // No current room counts as no layer and ends in the error below.
            const char* name = g.playerLayer.empty() ? "Instances" : g.playerLayer.c_str();
            CLayer* layer = Run_Room ? CLayerManager::GetLayerFromName(Run_Room, name) : nullptr;
            if (!layer) {
                RuntimeError_Printf(
                    "Could not get the layer to create players. You should pass layer name to the "
                    "rollback_define_player function or create Instances layer.");
                return 1;
            }
            // Called before the event is raised, so the handlers run after the player's object has
            // been requested.
            Rollback_CreatePlayerObject(layer, u.joined.player);
            break;
        }
        default:
            break;
    }
    // Code and struct have to be in place before the event is performed, because the handlers read
    // them while it runs.
    Rollback_SetEventParam(event->code, param);
    PerformEventOnAll(EVENT_OTHER, kRollbackEvent);
    return 1;
}

// ---------------------------------------------------------------------------
// Player information

void Rollback_CreatePlayerInfo(int32_t player, bool guest) {
    // [] creates the record or reuses an existing one, and the assignments below overwrite the
    // earlier name, status and user id. Player 2 starts out as "player 2".
    PlayerInfo& info = g_RollbackGame.playerInfo[player];
    info.playerId = player;
    info.name = "player " + std::to_string(player);
    info.avatarUrl.clear();
    info.status = "JOINED";
    info.guest = guest;
    info.userId.clear();
    // A renewed record's earlier sprite stays allocated.
    info.avatarSprite = Sprite_AddEmpty();
    Sprite_FillPlaceholder(info.avatarSprite);
}

// Answers null after raising an error when the number is outside 0 to players - 1, or when a game
// with several players has no record for it. The caller has to expect null if the error does not
// end the script.
CObjectBase* Rollback_GetPlayerInfo(int32_t player) {
    const RollbackGame& g = g_RollbackGame;
    if (player < 0 || player >= g.players) {
        RuntimeError_Printf("Info player_id %d is out of range.", player);
        return nullptr;
    }
    auto it = g.playerInfo.find(player);
    if (it == g.playerInfo.end() && !(g.players == 1 || g.config.sessionType == ROLLBACK_SYNC_TEST)) {
        RuntimeError_Printf("Failed to get user info for player_id %d.", player);
        return nullptr;
    }
    CObjectBase* result = Rollback_CreateStruct();
    // Reached just for a single player or a sync test, where a missing record is allowed. The
    // struct then holds a name alone, such as "local player 0", without the avatar and user
    // entries.
    if (it == g.playerInfo.end()) {
        const std::string name = "local player " + std::to_string(player);
        result->SetVarString("player_name", name.c_str(), 0);
        return result;
    }
    const PlayerInfo& info = it->second;
    result->SetVarString("player_name", info.name.c_str(), 0);
    result->SetVarString("player_avatar_url", info.avatarUrl.c_str(), 0);
    result->SetVarReal("player_avatar_sprite", info.avatarSprite, 0);
    result->SetVarString("player_type", info.guest ? "Guest" : "User", 0);
    result->SetVarString("player_user_id", info.userId.c_str(), 0);
    return result;
}

// Tells whether the mapped players have a record and an avatar sprite larger than 1 by 1; a sprite
// of that size counts as not ready yet. A running game or an empty map answers true at once, so
// avatars cannot hold up a game already started.
bool Rollback_PlayersReady() {
    const RollbackGame& g = g_RollbackGame;
    if (g.running || g.playerMap.empty()) return true;
    for (const auto& entry : g.playerMap) {
        auto it = g.playerInfo.find(entry.first);
        if (it == g.playerInfo.end()) return false;
        const CSprite* sprite = Sprite_Data(it->second.avatarSprite);
        if (!sprite || (sprite->m_width == 1 && sprite->m_height == 1)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Preferences

bool Rollback_SerializePrefs(const RValue* value, PlayerPrefs* prefs) {
    // The buffer may grow past its first 64 bytes, so the limit is checked after writing. prefs is
    // filled in last: when the value cannot be written or is too large, it keeps its former
    // contents.
    CBuffer buffer(64, BUFFER_GROW, 1);
    RollbackSerializer writer(std::vector<CInstance*>{});
    if (!writer.WriteValue(&buffer, nullptr, value)) return false;
    const int32_t length = buffer.m_UsedSize;
    if (length > static_cast<int32_t>(sizeof(prefs->data))) return false;
    prefs->present = 1;
    prefs->length = static_cast<uint32_t>(length);
    std::memcpy(prefs->data, buffer.m_pData, static_cast<size_t>(length));
    return true;
}

void Rollback_DeserializePrefs(const PlayerPrefs& prefs, RValue* out) {
    // The stored length is capped to the array, so a record with a larger number cannot make the
    // copy read past data.
    const int32_t length = static_cast<int32_t>(std::min<uint32_t>(prefs.length, sizeof(prefs.data)));
    // An empty record still gets a one-byte buffer, so the size passed on is at least 1.
    CBuffer buffer(length > 0 ? length : 1, BUFFER_FIXED, 1);
    if (length > 0) std::memcpy(buffer.m_pData, prefs.data, static_cast<size_t>(length));
    // Both the reader here and the writer above get an empty instance list, so preferences are
    // handled apart from the instances of a game.
    RollbackDeserializer reader(std::vector<int32_t>{});
    if (!reader.ReadValue(&buffer, nullptr, nullptr, out)) RValue_SetUndefined(out);
}
