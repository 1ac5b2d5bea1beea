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

// One playing sequence: the sequence it plays and its head.
class CSequenceInstance {
public:
    // Sets the paused flag (and pauses the sounds of its audio tracks) when
    // not paused yet; Play clears it and resumes them when paused.
    void Pause();
    void Play();
    // The script object scripts see the instance as, null for none.
    CObjectBase* GetObject();

    int32_t m_id = -1;  // its slot in the manager's table
    int32_t m_sequenceIndex = -1;
    float m_headPosition = 0.0f;
    float m_lastHeadPosition = 0.0f;
    float m_headDirection = 1.0f;
    float m_speedScale = 1.0f;
    bool m_paused = false;
    bool m_finished = false;
};

class SequenceManager {
public:
    // A new instance in the first free slot of the table (its id), null when
    // none can be made.
    static CSequenceInstance* NewInstance();
    // Takes the instance out of the table and releases it.
    static void FreeInstance(CSequenceInstance* instance);
    // The instance of an id, null when out of range or free.
    static CSequenceInstance* GetInstance(int32_t id);
    static CSequence* GetSequence(int32_t index) { return SequenceManager_GetSequence(index); }
    // Gives the instance's sequence that sequence's script attached to
    // the instance.
    static void AttachSequence(CSequenceInstance* instance, CSequence* sequence);
    // Calls the method the sequence defines for the event (create, destroy,
    // a step kind, clean up) with the instance as self; nothing without one.
    static void CallInstanceEvent(CSequenceInstance* instance, int32_t event, int32_t stepKind);
};
