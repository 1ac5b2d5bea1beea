// Sequence assets as the start-up readies them, sequence instances (the
// playback state of a sequence on a layer) and the sequence manager's table
// of them.
#pragma once
#include <cstdint>

// Readies every sequence before the first room; false stops the start-up.
bool Sequence_PrepareAll();

// The sequence assets: their count, one by index (null for none) and the
// first of exactly that name (null for none).
class CSequence;
class CObjectBase;
int32_t SequenceManager_Count();
CSequence* SequenceManager_GetSequence(int32_t index);
CSequence* SequenceManager_Find(const char* name);
// A script object that is a sequence, else null.
CSequence* Sequence_FromObject(void* object);
// A sequence's index in the asset table, its length in frames and the
// script object scripts see it as (null for none).
int32_t Sequence_GetIndex(const CSequence* sequence);
float Sequence_GetLength(const CSequence* sequence);
CObjectBase* Sequence_GetObject(CSequence* sequence);

// The events the sequence manager sends a sequence instance.
constexpr int32_t SEQUENCE_EVENT_CREATE = 0;
constexpr int32_t SEQUENCE_EVENT_DESTROY = 1;
constexpr int32_t SEQUENCE_EVENT_CLEANUP = 12;

class CSequenceInstance;
class CRoom;
class CLayerSequenceElement;
class SequenceTrack;

// The sequence manager: the instance table beside the sequence table, the
// per-step update of every playing instance, and the events it sends them.
class SequenceManager {
public:
    // A new instance in the first free slot of the table (its id), null when
    // none can be made. CreateInstance is the same.
    static CSequenceInstance* NewInstance();
    static CSequenceInstance* CreateInstance() { return NewInstance(); }
    // Takes the instance out of the table and releases what it owns (the
    // instances it made, its sounds, its particle systems).
    static void FreeInstance(CSequenceInstance* instance);
    // The instance of an id, null when out of range or free.
    static CSequenceInstance* GetInstance(int32_t id);
    static int32_t InstanceCapacity();
    static CSequence* GetSequence(int32_t index) { return SequenceManager_GetSequence(index); }
    // Gives the instance its sequence (the collector sees the link).
    static void AttachSequence(CSequenceInstance* instance, CSequence* sequence);
    // Calls the method the sequence defines for the event (create, destroy,
    // a step kind, clean up) with the instance as self; nothing without one.
    static void CallInstanceEvent(CSequenceInstance* instance, int32_t event, int32_t stepKind);
    // Every playing instance of the room's sequence elements calls the
    // sequence's method of an event (3: step kinds 0, 1, 2; 7: 75 async
    // system, 76 broadcast message); paused and finished ones do not.
    static void DispatchEvent(CRoom* room, int32_t type, int32_t subtype);
    // The step's update: every sequence element of the room advances and is
    // evaluated, then the messages and moments it crossed are dispatched.
    static void UpdateAll(CRoom* room);
    // One element: flags bit 0 evaluates at the current head without
    // advancing (drawing after a change).
    static void UpdateElement(CRoom* room, CLayerSequenceElement* element, int32_t flags);
    // Releases every instance (game end).
    static void FreeAll();
    // FreeAll, the sequence table and the curve table (runner shutdown).
    static void Shutdown();
    // Room records of version 3 and up list sequences the room plays: a
    // layer "Sequence" at depth 0 with one element per valid index.
    static void AddRoomSequenceElements(CRoom* room, const int32_t* indices, int32_t count);
};

#include "Sequence/Sequence_Instance.h"

// Room drawing: a sequence element of a layer.
void Room_SequenceDraw(CLayerSequenceElement* element);
