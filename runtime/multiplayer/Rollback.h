// The rollback layer's state that the rest of the runtime reads.
#pragma once
#include <cstdint>

// While set, scripts may not re-seed the random generator: the layer owns
// its state during the simulation (set by rollback_create_game and around
// each simulated frame, cleared around the draw).
extern uint8_t Rollback_SeedLocked;

// The managed-object lock: while above zero, managed instances may not be
// written, created, destroyed or changed; the reason is appended to the
// refusal messages. The runtime core knows the same two words as the
// read-only phase and the status text.
extern int32_t g_ManagedObjectLock;
extern char g_ManagedObjectLockReason[256];
inline int32_t& g_RollbackReadOnlyPhase = g_ManagedObjectLock;
inline char (&g_RollbackStatusText)[256] = g_ManagedObjectLockReason;

// Set from rollback_create_game and rollback_join_game until the game is
// left or its session ends: variable writes check managed instances.
extern uint8_t g_RollbackWriteChecks;
inline uint8_t& g_RollbackRunning = g_RollbackWriteChecks;

class CInstance;
struct RValue;

// The write guard for a variable of a managed instance, called while write
// checks are on: under the lock the write is refused with the lock's reason;
// otherwise a reference to an existing unmanaged instance is refused. True
// when the write must not happen (the error raised, or raised and silenced).
bool Rollback_RefuseWrite(CInstance* instance, int32_t slot, const RValue* value);
