// The global instance-id table and instance bookkeeping read outside the
// instance subsystem.
#pragma once
#include <cstdint>

class CInstance;

// The next instance id to be handed out; each new instance takes it and
// increments it.
extern int32_t Instance_NextId;

// Instance-id table: 512 buckets (id & 511), never grown. An insertion
// appends without looking for an entry of the same id; a lookup takes the
// first entry with the id.
constexpr int32_t INSTANCE_ID_BUCKETS = 512;
void Instance_AddToIdTable(CInstance* instance);
// Removes the entry of that instance (under its id); false when it has none.
bool Instance_RemoveFromIdTable(CInstance* instance);
// Entries in the table.
extern int32_t g_InstanceIdCount;
// Shutdown: deletes every instance of the table, in bucket order, and empties it.
void Instance_DeleteAll();
