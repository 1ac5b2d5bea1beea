/*
 * Drives one engine frame of a rollback game, from input through simulation to the draw.
 * Rollback_FrameCallback swaps in the game's random state, lets the session idle and calls
 * Rollback_RunFrame, which settles the start event and the players, hands the local input to the
 * session and goes on to Rollback_SimulateFrame. That function steps the game with the
 * synchronized inputs, handles a room change and advances the session. These functions share
 * g_RollbackGame and g_RollbackSessions. A leave sets flags, and the teardown waits for the next
 * callback. The write guard at the end relies on a lock count that the frame code raises.
 */
#include "multiplayer/Rollback_Game.h"

#include "multiplayer/Rollback.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Session.h"
#include "multiplayer/Rollback_State.h"

#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Base/Run_RollbackState.h"
#include "Timing.h"

#include <cstdio>
#include <cstring>
#include <vector>

uint8_t Rollback_SeedLocked = 0;
// A count rather than a flag, so that locks can nest: writes to managed instances are refused
// while it is above zero. The reason text belongs to the latest lock taken, and
// Rollback_RefuseWrite reads it only while the count is up.
int32_t g_ManagedObjectLock = 0;
char g_ManagedObjectLockReason[256] = "No error";
uint8_t g_RollbackWriteChecks = 0;

RollbackGame g_RollbackGame;
std::unique_ptr<RollbackSessionHolder> g_RollbackSessions;
int64_t g_RollbackWaitUntil = 0;

namespace {

constexpr int32_t kRollbackStartEvent = 77;
constexpr const char* kNoPlayerLayer =
    "Could not get the layer to create players. You should pass layer name to the rollback_define_player function or "
    "create Instances layer.";

int32_t* Context() { return Run_GetFrameCallbackContext(); }

// The managed-object lock for a scope, released on every way out.
class ManagedLock {
public:
    explicit ManagedLock(const char* reason) {
        std::snprintf(g_ManagedObjectLockReason, sizeof(g_ManagedObjectLockReason), "%s", reason);
        ++g_ManagedObjectLock;
    }
    ~ManagedLock() { --g_ManagedObjectLock; }
    ManagedLock(const ManagedLock&) = delete;
    ManagedLock& operator=(const ManagedLock&) = delete;
};

// The game random state is the live one while the simulation runs; the
// live generator's own state waits in the local record. The read-only seed
// follows the game state. On every way out the live state comes back.
class RandomSwap {
public:
    RandomSwap() { ToGame(); }
    ~RandomSwap() {
        // After an explicit ToLive the live state is already back. A second one here would store
        // live numbers in gameRandom and break the game's sequence.
        if (m_inGame) ToLive();
    }
    RandomSwap(const RandomSwap&) = delete;
    RandomSwap& operator=(const RandomSwap&) = delete;

    // Must not be called twice in a row: the save overwrites m_live, so the second call would put
    // the game state there and the live state would be lost.
    void ToGame() {
        Random_SaveState(&m_live);
        Random_RestoreState(&g_RollbackGame.gameRandom);
        Rollback_SeedLocked = 1;
        m_inGame = true;
    }
    void ToLive() {
        Rollback_SeedLocked = 0;
        // The generator now holds the game state as the simulation left it. It is stored before
        // the live state overwrites it, so the next ToGame continues the same sequence.
        Random_SaveState(&g_RollbackGame.gameRandom);
        Random_RestoreState(&m_live);
        m_inGame = false;
    }

private:
    RandomState m_live{};
    bool m_inGame = false;
};

// The start struct of the rollback start event.
void RunStartEvent(bool firstStart, bool lateJoin) {
    const RollbackGame& g = g_RollbackGame;
    CObjectBase* param = Rollback_CreateStruct();
    param->SetVarReal("num_players", g.players, 0);
    param->SetVarReal("player_id", g.localPlayer, 0);
    param->SetVarBool("first_start", firstStart ? 1u : 0u, 0);
    param->SetVarBool("late_join", lateJoin ? 1u : 0u, 0);
    // Set before the event is raised, so that the struct is in place for the handlers. It stays
    // rooted until the next Rollback_SetEventParam.
    Rollback_SetEventParam(0, param);
    PerformEventOnAll(EVENT_OTHER, kRollbackStartEvent);
}

bool SoloOrSyncTest() {
    const int32_t type = g_RollbackGame.config.sessionType;
    return type == ROLLBACK_SYNC_TEST || type == ROLLBACK_SINGLE_PLAYER;
}

}  // namespace

void Rollback_DisplayEvent(const char*) {}

void Rollback_SetWriteChecks(bool on) {
    g_RollbackWriteChecks = on ? 1 : 0;
    g_Collision.rollback = on;
    if (on)
        Collision_ExcludeManaged();
    else
        Collision_IncludeManaged();
}

void Rollback_SetEventParam(int64_t id, CObjectBase* param) {
    RollbackGame& g = g_RollbackGame;
    // At most one struct is rooted through here: the former one loses its root before its pointer
    // is overwritten. A null param just clears the slot, as the reset does.
    if (g.eventParam) GC_RemoveRoot(g.eventParam);
    g.eventId = id;
    g.eventParam = param;
    if (param) GC_AddRoot(param);
}

// ---------------------------------------------------------------------------
// The frame

void Rollback_FrameCallback(int32_t* context) {
    RollbackGame& g = g_RollbackGame;
    // Game code can ask to leave in the middle of a step, so the session is destroyed here, before
    // the new frame touches it. The reset also removes the frame callback.
    if (g.leaveRequested) {
        Rollback_ResetGameState();
        Rollback_ClearInputTables();
        return;
    }
    if (!g_RollbackSessions) return;
    RandomSwap random;
    Run_BeginFrameBody(context);
    g_RollbackSessions->Idle();
    bool simulate = true;
    // A wait leaves out both the simulation and the draw, while Idle and the collect step still
    // run. With 5000 set, a frame at time 4999 is skipped; one at 5000 clears the value and
    // simulates at once.
    if (g_RollbackWaitUntil > 0) {
        if (Timing_Time() < g_RollbackWaitUntil)
            simulate = false;
        else
            g_RollbackWaitUntil = 0;
    }
    if (simulate) {
        Rollback_RunFrame();
        // Drawing uses the live generator, so random numbers taken there do not move the game's
        // sequence. The inner scope ends the lock before the game state is swapped back in.
        random.ToLive();
        {
            ManagedLock lock("Managed object can't be changed during the draw event");
            Run_DrawStep(context);
        }
        random.ToGame();
    }
    Run_CollectStep(context);
}

void Rollback_RunFrame() {
    RollbackGame& g = g_RollbackGame;
    Run_InputStep(Context());
    if (!g.running) {
        // Until the game runs, the step goes on without session inputs or frame counting, and
        // managed instances are read-only meanwhile.
        ManagedLock lock("Managed object can't be changed before the game has started");
        Run_StepCallback(Context());
        return;
    }
    if (!g.startEventSent) {
        g.startEventSent = true;
        RunStartEvent(true, g.lateJoin);
        // If a handler asked for another room, the frame ends here with playersPending still set,
        // so the player setup below is left to a later frame.
        if (NewRoom != -1) return;
    }
    if (g.playersPending) {
        g.playersPending = false;
        Rollback_CheckManagedReferences();
        if (!g.lateJoin) Rollback_CreatePlayerObjects();
    }
    if (g.localPlayer != -1 && g_RollbackSessions) {
        const std::vector<uint8_t>& bytes = Rollback_PackLocalInput();
        // A non-zero result means the session did not take the input. The frame is then not
        // simulated, and the next one packs the devices afresh.
        if (g_RollbackSessions->AddLocalInput(g.localPlayer, bytes.data(), static_cast<int32_t>(bytes.size())) != 0)
            return;
    }
    Rollback_SimulateFrame();
}

// Returns true when the frame got as far as advancing the session, false when it was given up on
// the way. The inputs must be synchronized before they are split, and split before the step, so
// that the step finds this frame's records.
bool Rollback_SimulateFrame() {
    RollbackGame& g = g_RollbackGame;
    if (!g_RollbackSessions) return false;
    std::vector<uint8_t>& block = Rollback_GetCurrentInputBlock();
    int32_t disconnected = 0;
    if (g_RollbackSessions->SynchronizeInput(block.data(), static_cast<int32_t>(block.size()), &disconnected) != 0)
        return false;
    Rollback_SplitInputs();
    Run_StepCallback(Context());
    // The step runs game code, so a leave or a vanished session is tested for before the session
    // is used again.
    if (g.leaveRequested || !g_RollbackSessions) return false;
    if (NewRoom != -1) {
        // The session has to agree to a room change first. On failure the request is dropped and
        // currentFrame stays: an attempt at frame 120 is followed by another at 120, and the step
        // must ask for the room anew.
        if (g_RollbackSessions->SyncOnFrame(1) != 0) {
            Console_Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                           static_cast<long>(g.currentFrame), NewRoom);
            NewRoom = -1;
            return false;
        }
        Console_Output("Success sync_on_frame: %ld, change room to %d.\n", static_cast<long>(g.currentFrame), NewRoom);
    }
    // Counted before the room switch, so that code run by the switch and in the new room sees the
    // new frame number.
    ++g.currentFrame;
    Run_SetFrameNumber(g.currentFrame);
    Run_SetConfirmedFrame(g_RollbackSessions->GetConfirmedFrame());
    if (NewRoom != -1) {
        if (Run_SwitchStep(Context())) return false;
        // The new room needs its own player objects, whose ids replace the old ones in playerMap.
        // The start event follows them, this time with first_start false.
        Rollback_CheckManagedReferences();
        Rollback_CreatePlayerObjects();
        RunStartEvent(false, false);
    }
    if (g_RollbackSessions) g_RollbackSessions->AdvanceFrame();
    return true;
}

void Rollback_RequestLeave() {
    g_RollbackGame.leaveRequested = true;
    g_RollbackGame.running = false;
}

void Rollback_ResetGameState() {
    Console_Output("Resetting the game state\n");
    RollbackGame& g = g_RollbackGame;
    // The session goes first, then the per-game fields. Settings such as playerObject, playerLayer
    // and inputFrameDelay are kept for the next game.
    g_RollbackSessions.reset();
    g.playersPending = true;
    g.players = 0;
    g.startEventSent = g.created = g.leaveRequested = g.connected = g.running = g.lateJoin = false;
    g.playerMap.clear();
    g.playerInfo.clear();
    g.localPlayer = -1;
    g.config.sessionType = ROLLBACK_NO_SESSION_TYPE;
    g.config.playerPrefs = false;
    g.defaultPrefs = PlayerPrefs{};
    g.receivedPrefs.clear();
    g.currentFrame = 0;
    Rollback_SetEventParam(0, nullptr);
    Run_SetFrameCallback(nullptr);
    Run_SetRollbackActive(false);
}

// ---------------------------------------------------------------------------
// Player instances

void Rollback_CreatePlayerObjects() {
    const RollbackGame& g = g_RollbackGame;
    Console_Output("Creating %d player objects in room.\n", static_cast<int32_t>(g.playerMap.size()));
    const char* name = g.playerLayer.empty() ? "Instances" : g.playerLayer.c_str();
    CLayer* layer = Run_Room ? CLayerManager::GetLayerFromName(Run_Room, name) : nullptr;
    if (!layer) {
        RuntimeError_Printf("%s", kNoPlayerLayer);
        return;
    }
    // The ids are copied first because making a player runs its create events, and game code there
    // must not disturb a walk over playerMap.
    std::vector<int32_t> players;
    for (const auto& entry : g.playerMap) players.push_back(entry.first);
    for (int32_t player : players) Rollback_CreatePlayerObject(layer, player);
}

void Rollback_CreatePlayerObject(CLayer* layer, int32_t player) {
    RollbackGame& g = g_RollbackGame;
    Console_Output("Creating player object for player %d.\n", player);
    if (g.playerObject == -1) {
        Console_Output(
            "If player objects are created manually, make sure they are managed or multiplayer may not work "
            "correctly.\n");
        return;
    }
    if (!Object_Exists(g.playerObject)) {
        Console_Output("Could not find the provided player object: %d.\n", g.playerObject);
        return;
    }
    if (!Run_Room) return;
    CInstance* instance = Run_Room->CreateInstanceOnLayer(layer, g.playerObject, 0.0f, 0.0f);
    if (!(instance->m_Instflags & INSTANCE_MANAGED)) {
        RuntimeError_Printf("Player objects must be managed when running multiplayer games.");
        return;
    }
    // Recorded before the create events run, so the map already leads to the instance while they
    // do.
    g.playerMap[player] = instance->i_id;
    CObjectBase* object = reinterpret_cast<CObjectBase*>(instance);
    auto info = g.playerInfo.find(player);
    if (info != g.playerInfo.end()) {
        object->SetVarString("player_name", info->second.name.c_str(), 0);
    } else if (SoloOrSyncTest()) {
        // Solo and sync-test games can do without player info: player 0 is then named "local
        // player 0". In other session types missing info is an error, and the create events are
        // not run.
        const std::string name = "local player " + std::to_string(player);
        object->SetVarString("player_name", name.c_str(), 0);
    } else {
        RuntimeError_Printf("Failed to get user info for player_id %d.", player);
        return;
    }
    // The player variables are filled in before the pre-create and create events below, so that
    // the object's own code can already read them.
    object->SetVarReal("player_id", player, 0);
    object->SetVarBool("player_local", player == g.localPlayer ? 1u : 0u, 0);
    const bool known = info != g.playerInfo.end();
    object->SetVarString("player_avatar_url", known ? info->second.avatarUrl.c_str() : "", 0);
    object->SetVarReal("player_avatar_sprite", known ? info->second.avatarSprite : -1, 0);
    object->SetVarString("player_type", known && info->second.guest ? "Guest" : "User", 0);
    object->SetVarString("player_user_id", known ? info->second.userId.c_str() : "", 0);
    // Stays undefined when no preferences were received for this player, which game code can tell
    // from a received value.
    RValue prefs;
    RValue_SetUndefined(&prefs);
    auto received = g.receivedPrefs.find(player);
    if (received != g.receivedPrefs.end() && received->second.present) Rollback_DeserializePrefs(received->second, &prefs);
    object->SetVarValue("player_prefs", &prefs, 0);
    RValue_Free(&prefs);
    PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
    PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
    instance->m_Instflags |= INSTANCE_CREATED;
}

// ---------------------------------------------------------------------------
// The write guard of managed instances

bool Rollback_RefuseWrite(CInstance* instance, int32_t slot, const RValue* value) {
    // True means the write must be dropped. Unmanaged instances are never held back. For managed
    // ones a raised lock refuses any value; without a lock, only a reference to an existing
    // unmanaged instance is refused.
    if (!(instance->m_Instflags & INSTANCE_MANAGED)) return false;
    const char* objectName = Object_GetName(instance->i_objectindex);
    if (g_ManagedObjectLock > 0) {
        RuntimeError_Printf("Writing to variable '%s' in managed object '%s' which is read-only. %s",
                            Variable_GetName(-1, slot), objectName, g_ManagedObjectLockReason);
        return true;
    }
    if (!Rollback_IsInstanceRef(*value)) return false;
    // The instance id sits in the low 32 bits of the reference. A negative id or one that finds no
    // instance is let through.
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(value->v64));
    CInstance* target = id >= 0 ? Instance_FindById(id) : nullptr;
    if (!target || (target->m_Instflags & INSTANCE_MANAGED)) return false;
    RuntimeError_Printf("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                        Object_GetName(target->i_objectindex), Variable_GetName(-1, slot), objectName);
    return true;
}
