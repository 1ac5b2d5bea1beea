/*
 * Implements two sessions that run entirely on this machine, one passing a lone player's input
 * through and one re-running frames to check that the simulation is deterministic, plus the holder
 * that forwards calls to the installed one. A session reports that it runs from Idle, and input is
 * refused before that. Within a frame, AddLocalInput gathers bytes, SynchronizeInput hands them
 * out and AdvanceFrame closes the frame and zeroes them. The game is reached through
 * RollbackCallbacks, which also allocates and frees the state buffers the sync test keeps between
 * frames. Preferences, where required, have to be accepted before StartGame succeeds.
 */
#include "multiplayer/Rollback_Session.h"

#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_Game.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// The callbacks: the layer's functions behind the session's view of the game.

int32_t RollbackCallbacks::SaveState(uint8_t** block, int32_t* length, int32_t** ids, int32_t* idBytes) {
    // SyncTestSession::Save treats zero as failure. After a success the caller holds both the
    // block and the ids and gives each back through FreeBuffer.
    return Rollback_SaveGameState(block, length, ids, idBytes);
}
int32_t RollbackCallbacks::CompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength) {
    return Rollback_CompressState(block, length, out, outLength);
}
int32_t RollbackCallbacks::LoadState(const uint8_t* block, int32_t length, const int32_t* ids) {
    return Rollback_LoadGameState(block, length, ids);
}
int32_t RollbackCallbacks::DecompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength) {
    return Rollback_DecompressState(block, length, out, outLength);
}
int32_t RollbackCallbacks::LogState(const char* fileName, const uint8_t* block, int32_t length) {
    return Rollback_LogGameState(fileName, block, length);
}
int32_t RollbackCallbacks::CompareStates(const uint8_t* base, int32_t baseLength, const uint8_t* other,
                                         int32_t otherLength) {
    return Rollback_CompareStates(base, baseLength, other, otherLength);
}
uint8_t* RollbackCallbacks::AllocBuffer(int32_t length) { return Rollback_AllocStateBuffer(length); }
void RollbackCallbacks::FreeBuffer(void* block) { Rollback_FreeStateBuffer(block); }
// The flags are dropped, and the layer's bool becomes 1 for a simulated frame and 0 otherwise.
int32_t RollbackCallbacks::AdvanceFrame(int32_t) { return Rollback_SimulateFrame() ? 1 : 0; }
int32_t RollbackCallbacks::OnEvent(const RollbackEvent* event) { return Rollback_OnEvent(event); }
bool RollbackCallbacks::PlayersReady() { return Rollback_PlayersReady(); }

RollbackCallbacks* Rollback_GetCallbacks() {
    // Never destroyed: a session still held at exit calls it from its own
    // destructor.
    static RollbackCallbacks* callbacks = new RollbackCallbacks();
    return callbacks;
}

// ---------------------------------------------------------------------------
// Events the sessions share.

RollbackEvent Rollback_ChatEvent(int32_t from, int32_t to, const char* text) {
    RollbackEvent event;
    event.code = ROLLBACK_EVENT_CHAT;
    event.u.chat.from = from;
    event.u.chat.to = to;
    // At most the area's 128 bytes; a shorter text ends with the area's
    // zeros, one of 128 fills it without a terminator (readers stop at the
    // area's end).
    if (text) std::memcpy(event.u.chat.text, text, strnlen(text, kRollbackChatBytes));
    return event;
}

// The event is written after the checks, so a refused call leaves it as it was. A negative length
// counts as empty, and bytes is not read then.
int32_t Rollback_PrefsEvent(bool required, bool running, int32_t player, const uint8_t* bytes, int32_t length,
                            RollbackEvent* event) {
    if (!required || running) return ROLLBACK_INVALID_REQUEST;
    if (length > kRollbackMaxPrefsBytes) return ROLLBACK_TOO_LONG;
    if (length < 0) length = 0;
    event->code = ROLLBACK_EVENT_PREFERENCES;
    event->u.prefs.player = player;
    event->u.prefs.length = length;
    if (length > 0) std::memcpy(event->u.prefs.bytes, bytes, static_cast<size_t>(length));
    return ROLLBACK_OK;
}

namespace {

RollbackEvent Running() {
    RollbackEvent event;
    event.code = ROLLBACK_EVENT_RUNNING;
    return event;
}

// ORs input bytes into a record from an offset, never past its end.
void OrInto(uint8_t* record, int32_t offset, const uint8_t* bytes, int32_t length) {
    // An offset outside the record or null bytes makes the call a no-op.
    if (offset < 0 || offset >= kRollbackMaxInputBytes || !bytes) return;
    // With 30 bytes in the record, offset 28 and length 4 give n = 2, so the last two bytes are
    // dropped. A negative length gives a negative n and the loop does not run.
    const int32_t n = std::min(length, kRollbackMaxInputBytes - offset);
    for (int32_t i = 0; i < n; ++i) record[offset + i] |= bytes[i];
}

// Fills the whole destination even when it is longer than the record: for length 40, 30 bytes are
// copied and the last 10 are zeroed.
void CopyOut(uint8_t* destination, int32_t length, const uint8_t* record) {
    if (!destination || length <= 0) return;
    const int32_t n = std::min(length, kRollbackMaxInputBytes);
    std::memcpy(destination, record, static_cast<size_t>(n));
    if (length > n) std::memset(destination + n, 0, static_cast<size_t>(length - n));
}

}  // namespace

// ---------------------------------------------------------------------------
// The single-player session

SinglePlayerSession::SinglePlayerSession(RollbackCallbacks* callbacks, bool manualStart, bool prefsRequired)
    : m_callbacks(callbacks), m_manualStart(manualStart), m_prefsRequired(prefsRequired) {}

// Without manual start and required preferences the first Idle starts the game; otherwise it waits
// for an accepted StartGame. m_running is set after the event returns, so input offered from
// inside the event's handler is still refused.
int32_t SinglePlayerSession::Idle() {
    if (!m_running && ((!m_manualStart && !m_prefsRequired) || m_startRequested)) {
        const RollbackEvent event = Running();
        m_callbacks->OnEvent(&event);
        m_running = true;
    }
    return ROLLBACK_OK;
}

int32_t SinglePlayerSession::AddPlayer(const RollbackPlayer& player, int32_t* handle) {
    if (player.number != 1) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    if (handle) *handle = 0;
    return ROLLBACK_OK;
}

// The handle is ignored because the one player's bytes start at offset 0. Calls within a frame
// combine: 0x01 and then 0x04 leave 0x05.
int32_t SinglePlayerSession::AddLocalInput(int32_t, const uint8_t* bytes, int32_t length) {
    if (!m_running) return ROLLBACK_NOT_SYNCHRONIZED;
    OrInto(m_input, 0, bytes, length);
    return ROLLBACK_OK;
}

// Reading does not clear the record, so asking twice in one frame gives the same bytes;
// AdvanceFrame does the clearing.
int32_t SinglePlayerSession::SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* disconnectFlags) {
    CopyOut(bytes, length, m_input);
    if (disconnectFlags) *disconnectFlags = 0;
    return ROLLBACK_OK;
}

// The counter begins at -1, so the first completed frame is frame 0, which is what
// GetConfirmedFrame then answers.
int32_t SinglePlayerSession::AdvanceFrame() {
    ++m_frame;
    std::memset(m_input, 0, sizeof(m_input));
    return ROLLBACK_OK;
}

int32_t SinglePlayerSession::StartGame() {
    if (m_prefsRequired && !m_prefsSet) return ROLLBACK_INVALID_REQUEST;
    // Just a request: the running event comes from the next Idle, not from this call.
    m_startRequested = true;
    return ROLLBACK_OK;
}

// The message goes straight back to the game with sender 0, whether or not the session runs. The
// event lives on this stack frame, so a handler has to copy what it wants to keep.
int32_t SinglePlayerSession::SendChat(const char* text, int32_t receiver) {
    const RollbackEvent event = Rollback_ChatEvent(0, receiver, text);
    m_callbacks->OnEvent(&event);
    return ROLLBACK_OK;
}

int32_t SinglePlayerSession::SetPreferences(const uint8_t* bytes, int32_t length) {
    RollbackEvent event;
    const int32_t code = Rollback_PrefsEvent(m_prefsRequired, m_running, 0, bytes, length, &event);
    if (code != ROLLBACK_OK) return code;
    m_callbacks->OnEvent(&event);
    m_prefsSet = true;
    return ROLLBACK_OK;
}

// ---------------------------------------------------------------------------
// The sync-test session

SyncTestSession::SyncTestSession(RollbackCallbacks* callbacks, int32_t players, int32_t inputSize, bool manualStart,
                                 bool prefsRequired)
    : m_callbacks(callbacks),
      m_players(players),
      m_inputSize(inputSize),
      m_manualStart(manualStart),
      m_prefsRequired(prefsRequired) {}

// The kept buffers are freed through m_callbacks, so the callbacks object has to outlive the
// session.
SyncTestSession::~SyncTestSession() { Release(&m_previous); }

// Resetting the struct makes a second Release harmless. AdvanceFrame relies on this when it
// releases m_previous and the destructor releases it again later.
void SyncTestSession::Release(Saved* saved) {
    if (saved->block) m_callbacks->FreeBuffer(saved->block);
    if (saved->ids) m_callbacks->FreeBuffer(saved->ids);
    *saved = Saved{};
}

bool SyncTestSession::Save(Saved* saved) {
    int32_t idBytes = 0;
    // A failed save may have filled one of the two pointers already, so both are released before
    // answering false.
    if (!m_callbacks->SaveState(&saved->block, &saved->length, &saved->ids, &idBytes)) {
        Release(saved);
        return false;
    }
    // The checksum covers the block alone; the ids take no part in the comparison.
    saved->checksum = static_cast<uint32_t>(
        crc32(0L, saved->block, static_cast<uInt>(saved->length > 0 ? saved->length : 0)));
    saved->frame = m_frame;
    return true;
}

int32_t SyncTestSession::Idle() {
    if (!m_running && ((!m_manualStart && !m_prefsRequired) || m_startRequested)) {
        const RollbackEvent event = Running();
        m_callbacks->OnEvent(&event);
        m_running = true;
    }
    return ROLLBACK_OK;
}

int32_t SyncTestSession::AddPlayer(const RollbackPlayer& player, int32_t* handle) {
    if (player.number < 1 || player.number > m_players) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    // The handle is the player's slot in the shared record: player 3 gets handle 2.
    if (handle) *handle = player.number - 1;
    return ROLLBACK_OK;
}

int32_t SyncTestSession::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) {
    if (!m_running) return ROLLBACK_NOT_SYNCHRONIZED;
    if (handle < 0 || handle >= m_players) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    // Each player owns m_inputSize bytes. With a size of 4, handle 2 writes bytes 8 to 11, and
    // cutting length to the size keeps it out of the next player's slot.
    OrInto(m_input, handle * m_inputSize, bytes, std::min(length, m_inputSize));
    return ROLLBACK_OK;
}

int32_t SyncTestSession::SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* disconnectFlags) {
    if (disconnectFlags) *disconnectFlags = 0;
    // In the second run this whole step is skipped, so m_replay still holds the bytes the first
    // run saw and the generator does not move on.
    if (!m_resimulating) {
        // The state this frame starts from, once, so the first frame too is
        // simulated twice.
        if (!m_previous.block && m_running) Save(&m_previous);
        // A copy is handed out because m_input may still be added to while the frame is simulated.
        std::memcpy(m_replay, m_input, sizeof(m_replay));
        if (m_randomInput && m_players > 1) {
            // Players 1 and up get bytes of the session's own generator, drawn
            // once per frame and replayed when the frame is simulated again.
            const int32_t end = std::min(m_players * m_inputSize, kRollbackMaxInputBytes);
            // Starting at m_inputSize leaves player 0's real bytes alone. With 4 players of 4
            // bytes, bytes 4 to 15 are overwritten, replacing what AddLocalInput put there for the
            // other players.
            for (int32_t i = m_inputSize; i < end; ++i) {
                // A 32-bit xorshift step. It maps a nonzero state to another nonzero state, so the
                // seed must not be zero, or every byte drawn would be zero.
                m_randomState ^= m_randomState << 13;
                m_randomState ^= m_randomState >> 17;
                m_randomState ^= m_randomState << 5;
                m_replay[i] = static_cast<uint8_t>(m_randomState >> 24);
            }
        }
    }
    // Bytes past the players' slots are left untouched: with 16 bytes of input, a 20-byte buffer
    // keeps its last 4.
    CopyOut(bytes, std::min(length, m_players * m_inputSize), m_replay);
    return ROLLBACK_OK;
}

int32_t SyncTestSession::AdvanceFrame() {
    // Returning early keeps the second run from saving, counting or clearing the frame again, and
    // from nesting another re-run.
    if (m_resimulating) return ROLLBACK_OK;  // the second run of the frame
    Saved first;
    // The live state here is the end of the first run, while m_previous holds the state the frame
    // started from.
    if (Save(&first)) {
        // A mark set during frame 5 exempts frames 5 and 6 from the second run; frame 7 is
        // compared again. The initial mark of -2 matches no frame, since counting starts at 0.
        const bool skipped = m_frame == m_syncFrame || m_frame == m_syncFrame + 1;
        // When there is no starting state, the frame is exempt or loading fails, nothing is
        // compared and the first run's state becomes the next frame's starting point.
        if (m_previous.block && !skipped &&
            m_callbacks->LoadState(m_previous.block, m_previous.length, m_previous.ids)) {
            m_resimulating = true;
            try {
                m_callbacks->AdvanceFrame(0);
            } catch (...) {
                // An error left the second run half done: the next frame
                // starts a fresh pair of states.
                m_resimulating = false;
                Release(&first);
                Release(&m_previous);
                throw;
            }
            m_resimulating = false;
            Saved second;
            if (Save(&second)) {
                if (second.checksum != first.checksum) {
                    ++m_mismatches;
                    m_callbacks->LogState("", first.block, first.length);
                    m_callbacks->LogState("", second.block, second.length);
                    m_callbacks->CompareStates(first.block, first.length, second.block, second.length);
                }
                // The live state is the second run's.
                Release(&first);
                // Saved has no destructor, so this assignment hands the raw pointers over.
                // Releasing second as well would free buffers that m_previous is about to keep.
                first = second;
            }
        }
        // The old starting state has to go before the overwrite, or its buffers would leak.
        Release(&m_previous);
        m_previous = first;
    } else {
        // Without this frame's state the one kept is two frames back: the
        // next frame starts a fresh pair instead of comparing across both.
        Release(&m_previous);
    }
    ++m_frame;
    std::memset(m_input, 0, sizeof(m_input));
    return ROLLBACK_OK;
}

int32_t SyncTestSession::SyncOnFrame(int32_t) {
    // There is room for one mark, so a later call replaces the earlier one. The argument is not
    // used.
    m_syncFrame = m_frame;
    return ROLLBACK_OK;
}

int32_t SyncTestSession::StartGame() {
    if (m_prefsRequired && !m_prefsSet) return ROLLBACK_INVALID_REQUEST;
    m_startRequested = true;
    return ROLLBACK_OK;
}

int32_t SyncTestSession::SendChat(const char* text, int32_t receiver) {
    const RollbackEvent event = Rollback_ChatEvent(0, receiver, text);
    m_callbacks->OnEvent(&event);
    return ROLLBACK_OK;
}

int32_t SyncTestSession::SetPreferences(const uint8_t* bytes, int32_t length) {
    return SetPlayerPreferences(bytes, length, 0);
}

int32_t SyncTestSession::SetPlayerPreferences(const uint8_t* bytes, int32_t length, int32_t player) {
    RollbackEvent event;
    const int32_t code = Rollback_PrefsEvent(m_prefsRequired, m_running, player, bytes, length, &event);
    if (code != ROLLBACK_OK) return code;
    m_callbacks->OnEvent(&event);
    // One flag serves the whole session: preferences accepted for one player are enough for
    // StartGame.
    m_prefsSet = true;
    return ROLLBACK_OK;
}

// During the first run of frame 5 this answers 4, and during its second run 5. Frame 0 answers 0
// in both.
int32_t SyncTestSession::GetConfirmedFrame() { return m_resimulating ? m_frame : std::max(0, m_frame - 1); }

// ---------------------------------------------------------------------------
// The holder

int32_t RollbackSessionHolder::StartSinglePlayer(RollbackCallbacks* callbacks, bool manualStart, bool prefsRequired) {
    Install(std::make_unique<SinglePlayerSession>(callbacks, manualStart, prefsRequired));
    return ROLLBACK_OK;
}

int32_t RollbackSessionHolder::StartSyncTest(RollbackCallbacks* callbacks, const char*, int32_t players,
                                             int32_t inputSize, bool manualStart, bool prefsRequired) {
    Install(std::make_unique<SyncTestSession>(callbacks, players, inputSize, manualStart, prefsRequired));
    return ROLLBACK_OK;
}

void RollbackSessionHolder::Install(std::unique_ptr<RollbackSession> session) {
    // The new session first, then the old one goes (once no call of it can
    // be running).
    m_retired = std::move(m_session);
    m_session = std::move(session);
}

int32_t RollbackSessionHolder::Idle() {
    // Freed before the session is called, at a point where the replaced session's own call should
    // have returned.
    m_retired.reset();
    if (!m_session) return ROLLBACK_NO_SESSION;
    const int32_t code = m_session->Idle();
    // The event handler may have installed another session during Idle, so m_session is read
    // again. The stats then come from the new session while the code is still the old one's.
    if (m_session) m_session->GetNetworkStats(m_stats);
    return code;
}

// Reads m_session at each call, so a replacement takes effect with the next forwarded call.
#define ROLLBACK_FORWARD(call) return m_session ? m_session->call : ROLLBACK_NO_SESSION
int32_t RollbackSessionHolder::AddPlayer(const RollbackPlayer& player, int32_t* handle) {
    ROLLBACK_FORWARD(AddPlayer(player, handle));
}
int32_t RollbackSessionHolder::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) {
    ROLLBACK_FORWARD(AddLocalInput(handle, bytes, length));
}
int32_t RollbackSessionHolder::SynchronizeInput(uint8_t* bytes, int32_t length, int32_t* disconnectFlags) {
    ROLLBACK_FORWARD(SynchronizeInput(bytes, length, disconnectFlags));
}
int32_t RollbackSessionHolder::AdvanceFrame() { ROLLBACK_FORWARD(AdvanceFrame()); }
int32_t RollbackSessionHolder::SetFrameDelay(int32_t frames) { ROLLBACK_FORWARD(SetFrameDelay(frames)); }
int32_t RollbackSessionHolder::SetRandomInput(bool on) { ROLLBACK_FORWARD(SetRandomInput(on)); }
int32_t RollbackSessionHolder::SyncOnFrame(int32_t flag) { ROLLBACK_FORWARD(SyncOnFrame(flag)); }
int32_t RollbackSessionHolder::StartGame() { ROLLBACK_FORWARD(StartGame()); }
int32_t RollbackSessionHolder::SetPreferences(const uint8_t* bytes, int32_t length) {
    ROLLBACK_FORWARD(SetPreferences(bytes, length));
}
int32_t RollbackSessionHolder::SetPlayerPreferences(const uint8_t* bytes, int32_t length, int32_t player) {
    ROLLBACK_FORWARD(SetPlayerPreferences(bytes, length, player));
}
int32_t RollbackSessionHolder::SetExtraNetworkLatency(int32_t milliseconds) {
    ROLLBACK_FORWARD(SetExtraNetworkLatency(milliseconds));
}
#undef ROLLBACK_FORWARD
// Answers -1 without a session, because ROLLBACK_NO_SESSION is 1 and would read as a frame number.
int32_t RollbackSessionHolder::GetConfirmedFrame() { return m_session ? m_session->GetConfirmedFrame() : -1; }
