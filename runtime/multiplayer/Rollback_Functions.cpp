// The rollback built-in functions and read-only variables.
#include "multiplayer/Rollback.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_Game.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Session.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Object.h"
#include "Base/Run_RollbackState.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdlib>
#include <cstring>

namespace {

// A variable that is set but empty counts as not set. The result is a bare host name; GetApiServer
// puts the scheme in front.
std::string DefaultApiHost() {
    const char* host = std::getenv("ZENTRIK_ROLLBACK_API_HOST");
    return host && *host ? host : "api.zentrik.invalid";
}

RollbackGame& G() { return g_RollbackGame; }

// Refuses a configuration call once the game is created.
bool Refused(const char* message) {
    // True means that the error has been reported and the caller must simply return. F_CreateGame
    // and F_JoinGame set the flag as they begin, before any argument is checked.
    if (!G().created) return false;
    RuntimeError_Printf("%s", message);
    return true;
}

// Only a struct defines inputs; any other value, instances and methods
// included, is passed over.
bool IsStruct(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && value.pObj->m_objectKind == OBJECT_KIND_STRUCT;
}

// An argument that was passed but is unset counts as left out, so callers fall back to their
// default in both cases.
bool Given(int argc, const RValue* args, int index) {
    return argc > index && KindOf(args[index]) != KIND_UNSET;
}

// The old content is released before the fields are overwritten, or what it held would be lost. A
// null object is allowed and gives a value of object kind with no object behind it, which the
// getters below use as their empty answer.
void SetObject(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// Keeps frame numbers as 64-bit integers rather than turning them into reals.
void SetInt64(RValue& result, int64_t value) {
    RValue_Free(&result);
    result.v64 = value;
    result.flags = 0;
    result.kind = KIND_INT64;
}

// The encoding of a preferences value, or an error when it does not fit.
bool EncodePrefs(const char* function, const RValue* value, PlayerPrefs* prefs) {
    // On false the error has already been raised, so callers return without a message of their
    // own.
    if (Rollback_SerializePrefs(value, prefs)) return true;
    RuntimeError_Printf("%s: the preferences encode to more than %d bytes.", function, kRollbackMaxPrefsBytes);
    return false;
}

void DecodeInto(RValue& result, const PlayerPrefs& prefs) {
    RValue value;
    // Starts out undefined so that the decoder is handed a valid value to fill.
    RValue_SetUndefined(&value);
    Rollback_DeserializePrefs(prefs, &value);
    RValue_Free(&result);
    result = value;
}

// ---------------------------------------------------------------------------
// Configuration

void F_UseManualStart(RValue&, CInstance*, CInstance*, int, RValue*) {
    if (Refused("rollback_use_manual_start must be called before rollback_create_game and rollback_join_game."))
        return;
    // The flag is passed on only when F_CreateGame starts the session, which is why a later call
    // is refused.
    G().config.manualStart = true;
}

void F_UseLateJoin(RValue&, CInstance*, CInstance*, int, RValue*) {
    if (Refused("rollback_use_late_join must be called before rollback_create_game and rollback_join_game.")) return;
    G().config.lateJoinAllowed = true;
}

void F_Chat(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Only a multiplayer session has a connection to wait for; the other types go straight on.
    if (G().config.sessionType == ROLLBACK_MULTIPLAYER && !G().connected) {
        RuntimeError_Printf(
            "Could not call rollback_chat before fully connected to the game. Try waiting for the rollback_game_info "
            "event.");
        return;
    }
    // No session of this platform carries chat: the arguments are read only.
    QBGetString(argc, args, 0);
    if (argc > 1) QBGetInt32(argc, args, 1);
}

void F_UsePlayerPrefs(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (Refused("rollback_use_player_prefs must be called before rollback_create_game and rollback_join_game."))
        return;
    PlayerPrefs prefs;
    // The encoding comes before the switch is turned on, so preferences that are too large leave
    // the configuration unchanged. Without an argument, preferences are enabled and the earlier
    // default stays.
    if (Given(argc, args, 0) && !EncodePrefs("rollback_use_player_prefs", &args[0], &prefs)) return;
    G().config.playerPrefs = true;
    if (Given(argc, args, 0)) G().defaultPrefs = prefs;
}

void F_SetPlayerPrefs(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    RollbackGame& g = G();
    // The calls have a fixed order: preferences are enabled first, then set, and set no later than
    // the start of the game.
    if (!g.config.playerPrefs) {
        RuntimeError_Printf("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
        return;
    }
    if (g.running) {
        RuntimeError_Printf("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    RValue undefined;
    RValue_SetUndefined(&undefined);
    PlayerPrefs prefs;
    // A call without an argument encodes undefined instead of failing.
    if (!EncodePrefs("rollback_set_player_prefs", argc > 0 ? &args[0] : &undefined, &prefs)) return;
    const bool multiplayer = g.config.sessionType == ROLLBACK_MULTIPLAYER;
    // With a session that can take them, the preferences go there at once and the stored default
    // stays as it was. Otherwise they become the default, which SetDefaultPrefs hands over when a
    // game is created.
    if (g_RollbackSessions && (!multiplayer || g.connected)) {
        if (g_RollbackSessions->SetPreferences(prefs.data, static_cast<int32_t>(prefs.length)) != 0)
            RuntimeError_Printf("rollback_set_player_prefs failed to set the preferences.");
        return;
    }
    g.defaultPrefs = prefs;
}

void F_GetPlayerPrefs(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RollbackGame& g = G();
    if (!g.config.playerPrefs) {
        RuntimeError_Printf("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
        return;
    }
    // Without an argument the question is about the local player.
    const int32_t player = Given(argc, args, 0) ? QBGetInt32(argc, args, 0) : g.localPlayer;
    // Before a multiplayer connection exists, the local player's own default is the best answer
    // there is. Other players, and the other session types, are looked up in what has been
    // received.
    if (g.config.sessionType == ROLLBACK_MULTIPLAYER && !g.connected && player == g.localPlayer &&
        g.defaultPrefs.present) {
        DecodeInto(result, g.defaultPrefs);
        return;
    }
    auto it = g.receivedPrefs.find(player);
    if (it != g.receivedPrefs.end() && it->second.present) {
        DecodeInto(result, it->second);
        return;
    }
    // Nothing is known for this player, so the answer is undefined and no error is raised.
    RValue_Free(&result);
    RValue_SetUndefined(&result);
}

void F_DefinePlayer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t object = QBGetInt32(argc, args, 0);
    // After creation a repeated call with the same object still passes, and it may change the
    // layer; only a different object is refused.
    if (G().created && object != G().playerObject) {
        RuntimeError_Printf("rollback_define_player must be called before rollback_create_game and rollback_join_game.");
        return;
    }
    G().playerObject = object;
    // A second argument that is not a string is ignored and the earlier layer stays.
    if (argc > 1 && KindOf(args[1]) == KIND_STRING) G().playerLayer = QBGetString(argc, args, 1);
}

void F_DefineInput(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (Refused("rollback_define_input must be called before rollback_create_game and rollback_join_game.")) return;
    if (argc > 0 && IsStruct(args[0])) Rollback_DefineInputs(args[0].pObj);
}

void F_DefineMockInput(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (Refused("rollback_define_mock_input must be called before rollback_create_game and rollback_join_game."))
        return;
    // The first argument is converted only when the second is a struct; otherwise the call does
    // nothing.
    if (argc > 1 && IsStruct(args[1])) Rollback_DefineMockInputs(QBGetInt32(argc, args, 0), args[1].pObj);
}

void F_DefineInputFrameDelay(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // There is no check for a created game here: the value is kept, and a session that already
    // exists learns of it at once. The extra latency works the same way.
    G().inputFrameDelay = QBGetInt32(argc, args, 0);
    if (g_RollbackSessions) g_RollbackSessions->SetFrameDelay(G().inputFrameDelay);
}

void F_DefineExtraNetworkLatency(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    G().extraLatency = QBGetInt32(argc, args, 0);
    if (g_RollbackSessions) g_RollbackSessions->SetExtraNetworkLatency(G().extraLatency);
}

// ---------------------------------------------------------------------------
// The game

void SetDefaultPrefs(int32_t player, bool perPlayer) {
    // The session must exist, since it is used without a check; F_CreateGame calls this only after
    // starting it and adding the player. A sync test sets the preferences for each player by
    // number, single player sets them once for the session.
    const PlayerPrefs& prefs = G().defaultPrefs;
    if (!prefs.present) return;
    const int32_t length = static_cast<int32_t>(prefs.length);
    const int32_t code = perPlayer ? g_RollbackSessions->SetPlayerPreferences(prefs.data, length, player)
                                   : g_RollbackSessions->SetPreferences(prefs.data, length);
    if (code != 0) RuntimeError_Printf("rollback_create_game failed to set the default player preferences.");
}

// The steps depend on each other: the locks come first, then the player count and session type,
// then the inputs whose size is tested against the record, and only then the session and its
// players. Each error returns before a session is started, but the game already counts as created
// by then.
void F_CreateGame(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    RollbackGame& g = G();
    // The write checks stay on until F_LeaveGame turns them off.
    Rollback_SetWriteChecks(true);
    g.created = true;
    Rollback_SeedLocked = 1;
    // A struct's method or constructor has a struct as self: no instance flags to read.
    if (self && self->m_objectKind == OBJECT_KIND_INSTANCE && !(self->m_Instflags & INSTANCE_MANAGED))
        Console_Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    // A host on the command line replaces the one taken from the environment.
    const std::string host = Rollback_GetCommandLineValue("api_env");
    if (!host.empty()) g_RollbackApiHost = host;
    g.players = QBGetInt32(argc, args, 0);
    if (g.players < 1 || g.players > 4) {
        RuntimeError_Printf("rollback_create_game, number of players set to %d but must be in the range 1 to 4.",
                            g.players);
        return;
    }
    int32_t type = ROLLBACK_SYNC_TEST;
    // The second argument selects the sync test and defaults to it. A call with (2) or (2, true)
    // is a sync test, (1, false) is single player and (2, false) is multiplayer, which ends in the
    // error below.
    if (argc >= 2 && !QBGetBool(argc, args, 1)) type = g.players == 1 ? ROLLBACK_SINGLE_PLAYER : ROLLBACK_MULTIPLAYER;
    g.config.sessionType = type;
    if (argc > 2) QBGetString(argc, args, 2);
    // This has to run before the input size is asked for, because the size depends on which inputs
    // are defined.
    Rollback_DefaultInputs();
    if (type == ROLLBACK_MULTIPLAYER) {
        RuntimeError_Printf("Multiplayer rollback is only supported in the lumenweb target.");
        return;
    }
    // All players' inputs of a frame share one record of the session.
    const int32_t size = Rollback_GetInputSize();
    // The product counts, not the single size: four players with 8 bytes each need 32 bytes in the
    // record.
    if (size * g.players > kRollbackMaxInputBytes) {
        RuntimeError_Printf(
            "rollback_create_game: %d players with inputs of %d bytes each need more than the %d bytes of one "
            "frame's input record.",
            g.players, size, kRollbackMaxInputBytes);
        return;
    }
    // The holder is made once and used again by later calls.
    if (!g_RollbackSessions) g_RollbackSessions = std::make_unique<RollbackSessionHolder>();
    RollbackCallbacks* callbacks = Rollback_GetCallbacks();
    if (type == ROLLBACK_SINGLE_PLAYER) {
        Console_Output("Starting in single player mode.\n");
        if (g.config.displayEvents) Rollback_DisplayEvent("Starting in single player mode.");
        g_RollbackSessions->StartSinglePlayer(callbacks, g.config.manualStart, g.config.playerPrefs);
        Run_SetFrameCallback(Rollback_FrameCallback);
        g.localPlayer = 0;
        Rollback_CreatePlayerInfo(0, false);
        int32_t handle = 0;
        // The session numbers players from 1 while the game counts from 0, so player 0 is added as
        // number 1.
        g_RollbackSessions->AddPlayer(RollbackPlayer{0, 1}, &handle);
        SetDefaultPrefs(0, false);
        return;
    }
    Console_Output("Starting in local synctest mode, all events will fire twice.\n");
    if (g.config.displayEvents) Rollback_DisplayEvent("Starting in local synctest mode, all events will fire twice.");
    // The size passed here is that of one player's input; the number of players goes beside it.
    g_RollbackSessions->StartSyncTest(callbacks, "zentrik", g.players, size, g.config.manualStart,
                                      g.config.playerPrefs);
    // F_UseRandomInput may have run before there was a session to tell, so the stored choice is
    // passed on now.
    g_RollbackSessions->SetRandomInput(g.config.randomInput);
    Run_SetFrameCallback(Rollback_FrameCallback);
    // Only the sync test marks rollback as active; the single player branch above leaves it alone.
    Run_SetRollbackActive(true);
    g.localPlayer = 0;
    for (int32_t i = 0; i < g.players; ++i) {
        Rollback_CreatePlayerInfo(i, i != 0);
        int32_t handle = 0;
        // With three players this adds the numbers 1, 2 and 3. The first field is 0 for player 0,
        // the local one, and 1 for the others.
        g_RollbackSessions->AddPlayer(RollbackPlayer{i == 0 ? 0 : 1, i + 1}, &handle);
        SetDefaultPrefs(i, true);
    }
}

// Joining cannot succeed here, yet it sets the same locks as creating a game, so configuration
// calls are refused afterwards. The script gets false and a console warning, not an error.
void F_JoinGame(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Rollback_SetWriteChecks(true);
    G().created = true;
    Rollback_SeedLocked = 1;
    Result_SetBool(result, false);
    Console_Output("Warning: You can only join multiplayer games in the lumenweb target.\n");
}

void F_StartGame(RValue&, CInstance*, CInstance*, int, RValue*) {
    // Without a session, or once the game runs, the call does nothing, so repeating it does no
    // harm.
    if (g_RollbackSessions && !G().running) g_RollbackSessions->StartGame();
}

void F_LeaveGame(RValue&, CInstance*, CInstance*, int, RValue*) {
    // The write checks end at once, while leaving itself is only requested here.
    Rollback_SetWriteChecks(false);
    Rollback_RequestLeave();
}

// The player id of rollback_get_input and rollback_get_info: the argument,
// else the calling instance's player_id; -1 after an error.
bool PlayerArgument(CInstance* self, int argc, RValue* args, const char* function, int32_t* player) {
    // An explicit argument wins and the calling instance is not looked at. On false the error has
    // been reported and the output keeps the value the caller gave it.
    if (Given(argc, args, 0)) {
        *player = QBGetInt32(argc, args, 0);
        return true;
    }
    // The lookup works on any object that is self, a struct included. Without a self there is no
    // cell, which leads to the same error as a missing variable.
    RValue* cell = self ? reinterpret_cast<CObjectBase*>(self)->FindVariable("player_id") : nullptr;
    if (!cell) {
        RuntimeError_Printf("Could not find player_id on this instance, you need to pass it in to %s().", function);
        return false;
    }
    *player = static_cast<int32_t>(RValue_ToReal(cell));
    return true;
}

void F_GetInput(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The result is set to the empty object first, so each early return below leaves a defined
    // value. It is replaced only when an input is found.
    SetObject(result, nullptr);
    if (!G().running) {
        RuntimeError_Printf("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    int32_t player = 0;
    if (!PlayerArgument(self, argc, args, "rollback_get_input", &player)) return;
    CObjectBase* input = Rollback_GetPlayerInput(player, G().config.sessionType == ROLLBACK_SYNC_TEST);
    if (input) SetObject(result, input);
}

void F_GetInfo(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // Follows the same pattern as F_GetInput: empty object first, replaced only when the player
    // has an info struct.
    SetObject(result, nullptr);
    if (!G().running) {
        RuntimeError_Printf("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    int32_t player = 0;
    if (!PlayerArgument(self, argc, args, "rollback_get_info", &player)) return;
    CObjectBase* info = Rollback_GetPlayerInfo(player);
    if (info) SetObject(result, info);
}

void F_UseRandomInput(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Kept for a session created later and passed to one that already exists.
    G().config.randomInput = QBGetBool(argc, args, 0);
    if (g_RollbackSessions) g_RollbackSessions->SetRandomInput(G().config.randomInput);
}

void F_DisplayEvents(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A call without arguments turns the display on.
    G().config.displayEvents = argc > 0 ? QBGetBool(argc, args, 0) : true;
}

void F_SyncOnFrame(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The session reports success as 0, which becomes true here. Without a session the call is not
    // made and the answer is false.
    Result_SetBool(result, g_RollbackSessions && g_RollbackSessions->SyncOnFrame(0) == 0);
}

// ---------------------------------------------------------------------------
// Variables

bool GetCurrentFrame(CInstance*, int32_t, RValue* out) {
    // Loading a state sets this field back, so after a rollback scripts read the restored frame.
    SetInt64(*out, G().currentFrame);
    return true;
}
bool GetConfirmedFrame(CInstance*, int32_t, RValue* out) {
    // Without a session no frame is confirmed, which is reported as -1.
    SetInt64(*out, g_RollbackSessions ? static_cast<int64_t>(g_RollbackSessions->GetConfirmedFrame()) : -1);
    return true;
}
bool GetEventId(CInstance*, int32_t, RValue* out) {
    SetInt64(*out, G().eventId);
    return true;
}
bool GetEventParam(CInstance*, int32_t, RValue* out) {
    // Without a parameter this gives the empty object, not undefined.
    SetObject(*out, G().eventParam);
    return true;
}
bool GetGameRunning(CInstance*, int32_t, RValue* out) {
    Result_SetBool(*out, G().running);
    return true;
}
bool GetApiServer(CInstance*, int32_t, RValue* out) {
    // The command line is read again on each access, so its host applies even before F_CreateGame
    // has copied it to the global.
    const std::string given = Rollback_GetCommandLineValue("api_env");
    const std::string text = "https://" + (given.empty() ? g_RollbackApiHost : given);
    RValue_Free(out);
    RValue_InitString(out, text.c_str());
    return true;
}

}  // namespace

// Set during static initialisation, so the environment is read once, before the game's own code
// runs.
std::string g_RollbackApiHost = DefaultApiHost();

// The number beside each handler is not what guards its arguments. F_CreateGame is registered with
// 1 but looks at up to three, testing argc before each optional one.
void Rollback_InitFunctions() {
    RegisterBuiltinFunction("rollback_use_manual_start", F_UseManualStart, 0);
    RegisterBuiltinFunction("rollback_use_late_join", F_UseLateJoin, 0);
    RegisterBuiltinFunction("rollback_chat", F_Chat, 2);
    RegisterBuiltinFunction("rollback_use_player_prefs", F_UsePlayerPrefs, 1);
    RegisterBuiltinFunction("rollback_set_player_prefs", F_SetPlayerPrefs, 1);
    RegisterBuiltinFunction("rollback_get_player_prefs", F_GetPlayerPrefs, 1);
    RegisterBuiltinFunction("rollback_define_player", F_DefinePlayer, 1);
    RegisterBuiltinFunction("rollback_define_input", F_DefineInput, 1);
    RegisterBuiltinFunction("rollback_define_mock_input", F_DefineMockInput, 1);
    RegisterBuiltinFunction("rollback_define_input_frame_delay", F_DefineInputFrameDelay, 1);
    RegisterBuiltinFunction("rollback_define_extra_network_latency", F_DefineExtraNetworkLatency, 1);
    RegisterBuiltinFunction("rollback_create_game", F_CreateGame, 1);
    RegisterBuiltinFunction("rollback_join_game", F_JoinGame, 1);
    RegisterBuiltinFunction("rollback_start_game", F_StartGame, 1);
    RegisterBuiltinFunction("rollback_leave_game", F_LeaveGame, 1);
    RegisterBuiltinFunction("rollback_get_input", F_GetInput, 1);
    RegisterBuiltinFunction("rollback_get_info", F_GetInfo, 1);
    RegisterBuiltinFunction("rollback_use_random_input", F_UseRandomInput, 1);
    RegisterBuiltinFunction("rollback_display_events", F_DisplayEvents, 1);
    RegisterBuiltinFunction("rollback_sync_on_frame", F_SyncOnFrame, 1);
}

// The null stands where a setter would go, so these names have only a getter.
void Rollback_InitVariables() {
    Variable_BuiltIn_Add("rollback_current_frame", GetCurrentFrame, nullptr, false);
    Variable_BuiltIn_Add("rollback_confirmed_frame", GetConfirmedFrame, nullptr, false);
    Variable_BuiltIn_Add("rollback_event_id", GetEventId, nullptr, false);
    Variable_BuiltIn_Add("rollback_event_param", GetEventParam, nullptr, false);
    Variable_BuiltIn_Add("rollback_game_running", GetGameRunning, nullptr, false);
    Variable_BuiltIn_Add("rollback_api_server", GetApiServer, nullptr, false);
}
