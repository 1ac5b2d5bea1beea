// Rollback sessions: the interface a session offers the layer, the callbacks
// through which a session reaches the game, the holder of the current
// session, and the two sessions of this platform: a single-player session
// and a local sync-test session that simulates every frame twice.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// Result codes of the session methods (the holder answers 1 with no session).
enum RollbackCode : int32_t {
    ROLLBACK_OK = 0,
    ROLLBACK_NO_SESSION = 1,
    ROLLBACK_PLAYER_OUT_OF_RANGE = 3,
    ROLLBACK_UNSUPPORTED = 5,
    ROLLBACK_NOT_SYNCHRONIZED = 6,
    ROLLBACK_INVALID_REQUEST = 11,
    ROLLBACK_TOO_LONG = 14,
};

// All players' inputs of one frame share one record of this many bytes.
constexpr int32_t kRollbackMaxInputBytes = 30;
// The longest preference encoding a session carries.
constexpr int32_t kRollbackMaxPrefsBytes = 800;
// The chat text area of an event.
constexpr int32_t kRollbackChatBytes = 128;

struct RollbackPlayer {
    int32_t type = 0;    // 0 local, 1 remote
    int32_t number = 1;  // counted from 1
};

// The codes of the events a session reports.
enum RollbackEventCode : int32_t {
    ROLLBACK_EVENT_CONNECTED = 1000,
    ROLLBACK_EVENT_SYNCHRONIZING = 1001,
    ROLLBACK_EVENT_SYNCHRONIZED = 1002,
    ROLLBACK_EVENT_RUNNING = 1003,
    ROLLBACK_EVENT_DISCONNECTED = 1004,
    ROLLBACK_EVENT_TIMESYNC = 1005,
    ROLLBACK_EVENT_INTERRUPTED = 1006,
    ROLLBACK_EVENT_RESUMED = 1007,
    ROLLBACK_EVENT_GAME_FULL = 1008,
    ROLLBACK_EVENT_ASSIGNED = 1009,
    ROLLBACK_EVENT_CLIENT_UNSUPPORTED = 1010,
    ROLLBACK_EVENT_PROTOCOL_UNSUPPORTED = 1011,
    ROLLBACK_EVENT_GAME_ENDED = 1012,
    ROLLBACK_EVENT_CHAT = 1013,
    ROLLBACK_EVENT_PREFERENCES = 1014,
    ROLLBACK_EVENT_LATENCY_TOO_HIGH = 1015,
    ROLLBACK_EVENT_PLAYER_JOINED = 1016,
};

// What a session reports, little-endian as a session lays it out; fields
// not used by a code are not read.
struct RollbackEvent {
    int32_t code = 0;
    union {
        struct { int32_t player; } connected, synchronized, disconnected, resumed, joined;  // 1000 1002 1004 1007 1016
        struct { int32_t player, count, total; } synchronizing;                             // 1001
        struct { int32_t frames; } timesync;                                                 // 1005
        struct { int32_t player, timeout; } interrupted;                                     // 1006
        struct { int32_t player, players, startFrame; } assigned;                            // 1009
        struct { uint8_t pad; char text[255]; } protocol;                                    // 1011
        struct { char text[256]; } ended;                                                    // 1012
        struct { int32_t from, to; char text[kRollbackChatBytes]; } chat;                    // 1013
        struct { int32_t player, length; uint8_t bytes[kRollbackMaxPrefsBytes]; } prefs;     // 1014
    } u{};
};

// The game as a session sees it.
class RollbackCallbacks {
public:
    virtual ~RollbackCallbacks() = default;
    virtual int32_t SaveState(uint8_t** block, int32_t* length, int32_t** ids, int32_t* idBytes);
    virtual int32_t CompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength);
    virtual int32_t LoadState(const uint8_t* block, int32_t length, const int32_t* ids);
    virtual int32_t DecompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength);
    virtual int32_t LogState(const char* fileName, const uint8_t* block, int32_t length);
    virtual int32_t CompareStates(const uint8_t* base, int32_t baseLength, const uint8_t* other, int32_t otherLength);
    virtual uint8_t* AllocBuffer(int32_t length);
    virtual void FreeBuffer(void* block);
    virtual int32_t AdvanceFrame(int32_t flags);
    virtual int32_t OnEvent(const RollbackEvent* event);
    virtual bool PlayersReady();
};
// The one callbacks object of the layer.
RollbackCallbacks* Rollback_GetCallbacks();

class RollbackSession {
public:
    virtual ~RollbackSession() = default;
    virtual int32_t Idle() = 0;
    virtual int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) = 0;
    virtual int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) = 0;
    virtual int32_t SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() = 0;
    virtual int32_t SetFrameDelay(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetRandomInput(bool) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SyncOnFrame(int32_t) { return ROLLBACK_OK; }
    virtual int32_t StartGame() = 0;
    virtual int32_t SendChat(const char* text, int32_t receiver) = 0;
    virtual int32_t SetPreferences(const uint8_t* bytes, int32_t length) = 0;
    virtual int32_t SetPlayerPreferences(const uint8_t*, int32_t, int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetExtraNetworkLatency(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t GetConfirmedFrame() = 0;
    virtual void GetNetworkStats(void*) {}
};

// The chat event of a session: at most 128 bytes of the text (the area holds
// no terminator after a text of 128 bytes or more).
RollbackEvent Rollback_ChatEvent(int32_t from, int32_t to, const char* text);
// The preferences event of a player, or the code refusing it (11 when
// preferences are not required or the game runs, 14 above 800 bytes).
int32_t Rollback_PrefsEvent(bool required, bool running, int32_t player, const uint8_t* bytes, int32_t length,
                            RollbackEvent* event);

class SinglePlayerSession final : public RollbackSession {
public:
    SinglePlayerSession(RollbackCallbacks* callbacks, bool manualStart, bool prefsRequired);
    int32_t Idle() override;
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) override;
    int32_t SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetFrameDelay(int32_t) override { return ROLLBACK_UNSUPPORTED; }
    int32_t SyncOnFrame(int32_t) override { return ROLLBACK_OK; }
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t receiver) override;
    int32_t SetPreferences(const uint8_t* bytes, int32_t length) override;
    int32_t GetConfirmedFrame() override { return m_frame; }

private:
    RollbackCallbacks* m_callbacks;
    bool m_running = false;
    int32_t m_frame = -1;
    uint8_t m_input[kRollbackMaxInputBytes] = {};
    bool m_manualStart;
    bool m_prefsRequired;
    bool m_prefsSet = false;
    bool m_startRequested = false;
};

// Every player simulated here; every frame saved, loaded again, simulated a
// second time with the same inputs and compared by checksum.
class SyncTestSession final : public RollbackSession {
public:
    SyncTestSession(RollbackCallbacks* callbacks, int32_t players, int32_t inputSize, bool manualStart,
                    bool prefsRequired);
    ~SyncTestSession() override;
    int32_t Idle() override;
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) override;
    int32_t SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomInput(bool on) override {
        m_randomInput = on;
        return ROLLBACK_OK;
    }
    int32_t SyncOnFrame(int32_t) override;
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t receiver) override;
    int32_t SetPreferences(const uint8_t* bytes, int32_t length) override;
    int32_t SetPlayerPreferences(const uint8_t* bytes, int32_t length, int32_t player) override;
    int32_t GetConfirmedFrame() override;

    // Frames compared and found different so far (for tests and benchmarks).
    int32_t Mismatches() const { return m_mismatches; }

private:
    struct Saved {
        uint8_t* block = nullptr;
        int32_t length = 0;
        int32_t* ids = nullptr;
        uint32_t checksum = 0;
        int64_t frame = -1;
    };
    void Release(Saved* saved);
    bool Save(Saved* saved);

    RollbackCallbacks* m_callbacks;
    int32_t m_players;
    int32_t m_inputSize;
    bool m_manualStart, m_prefsRequired;
    bool m_prefsSet = false, m_startRequested = false, m_running = false, m_randomInput = true;
    bool m_resimulating = false;
    int32_t m_frame = 0;
    int64_t m_syncFrame = -2;  // the frame a SyncOnFrame marked
    uint8_t m_input[kRollbackMaxInputBytes] = {};
    uint8_t m_replay[kRollbackMaxInputBytes] = {};  // the inputs of the saved frame
    uint32_t m_randomState = 0x2545F491u;            // the random input's own generator
    Saved m_previous;
    int32_t m_mismatches = 0;
};

// The layer's one holder of the current session.
class RollbackSessionHolder {
public:
    int32_t StartSinglePlayer(RollbackCallbacks* callbacks, bool manualStart, bool prefsRequired);
    int32_t StartSyncTest(RollbackCallbacks* callbacks, const char* game, int32_t players, int32_t inputSize,
                          bool manualStart, bool prefsRequired);
    // Installs a session made elsewhere (tests), replacing the current one.
    void Install(std::unique_ptr<RollbackSession> session);
    RollbackSession* Session() const { return m_session.get(); }

    int32_t Idle();
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle);
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length);
    int32_t SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* disconnectFlags);
    int32_t AdvanceFrame();
    int32_t SetFrameDelay(int32_t frames);
    int32_t SetRandomInput(bool on);
    int32_t SyncOnFrame(int32_t flag);
    int32_t StartGame();
    int32_t SetPreferences(const uint8_t* bytes, int32_t length);
    int32_t SetPlayerPreferences(const uint8_t* bytes, int32_t length, int32_t player);
    int32_t SetExtraNetworkLatency(int32_t milliseconds);
    int32_t GetConfirmedFrame();

private:
    std::unique_ptr<RollbackSession> m_session;
    // A replaced session whose call may still be running (a script started
    // a new game from inside it); deleted at the next Idle.
    std::unique_ptr<RollbackSession> m_retired;
    uint8_t m_stats[64] = {};
};
