// Saved rollback frames: what a save collects and writes, what a load puts
// back into the room, the dumps and the comparison a sync test asks for, and
// the two small services the rollback layer shares (plain structs for the
// values it hands to scripts, settings from the command line).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class CObjectBase;
class IBuffer;

// ---- services

// A new empty plain struct (class "Object"); the collector owns it.
CObjectBase* Rollback_CreateStruct();
// The text after the first "=" of the first command-line argument (the
// program itself skipped) that begins with the key and has one; "" for none.
std::string Rollback_GetCommandLineValue(const char* key);

// ---- the instance section

// Collects the managed instances of the current room that are neither
// destroyed nor pending destruction, makes the id list (count, then ids) and
// writes the count and one record each. False when a record failed.
bool Rollback_SaveManagedInstances(IBuffer* buffer, std::vector<int32_t>* ids);
// Reads the count and the records into the current room: listed instances
// that still exist are overwritten in place, the others created anew, and
// managed instances the list does not name destroyed (Clean Up only). With no
// list every record makes a new instance. False when reading failed.
bool Rollback_LoadManagedInstances(IBuffer* buffer, const std::vector<int32_t>* ids);
// Reads the count and the records into new detached instances (in no room,
// id table, object list or collector root) for the summary and the diff; the
// caller deletes them with Rollback_DeleteDetached. False when reading failed
// (the instances read so far are deleted).
bool Rollback_ReadStateInstances(IBuffer* buffer, std::vector<CInstance*>* instances);
void Rollback_DeleteDetached(std::vector<CInstance*>* instances);
// After a rollback game changed rooms: a console warning for each variable
// of a persistent managed instance (or of what it holds) that refers to an
// instance not in the room.
void Rollback_CheckManagedReferences();

// ---- the session's state callbacks

// The state of the current frame as a new block (Rollback_FreeStateBuffer)
// and its id list; 1, or 0 when an instance failed to write.
int32_t Rollback_SaveGameState(uint8_t** block, int32_t* length, int32_t** ids, int32_t* idBytes);
// Puts a saved state back: the frame number, the managed instances, the
// previous inputs and the random generator. Without an id list (a state not
// saved here) the stored room is entered first and its managed instances are
// rebuilt from the records. 1, or 0 when restoring failed.
int32_t Rollback_LoadGameState(const uint8_t* block, int32_t length, const int32_t* ids);
int32_t Rollback_CompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength);
int32_t Rollback_DecompressState(const uint8_t* block, int32_t length, uint8_t** out, int32_t* outLength);
// The summary and every byte of the block on the console; 0.
int32_t Rollback_LogGameState(const char* fileName, const uint8_t* block, int32_t length);
void Rollback_PrintStateSummary(const uint8_t* block, int32_t length);
// The difference report of two states of one frame; 1.
int32_t Rollback_CompareStates(const uint8_t* base, int32_t baseLength, const uint8_t* other, int32_t otherLength);
uint8_t* Rollback_AllocStateBuffer(int32_t length);
void Rollback_FreeStateBuffer(void* block);

// The inputs of all players for the frame just simulated, player 0 first
// (Rollback_Input.cpp).
std::vector<uint8_t>& Rollback_GetPreviousInputBlock();
