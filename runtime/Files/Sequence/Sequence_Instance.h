// One playing copy of a sequence: its head, speed and flags, the evaluated
// node tree of its tracks, and what it made outside the sequence (object
// instances, sound emitters and voices, particle systems), each found by the
// path of objects from the sequence down to the keyframe data concerned.
#pragma once
#include "Sequence/Sequence_Base.h"
#include "Sequence/Sequence_Map.h"
#include "Sequence/Sequence_PathMap.h"

#include <cstdint>
#include <vector>

class CSequence;
class CLayerSequenceElement;
class SequenceEvalNode;
class SequenceTrack;
class SequenceKeyframe;
struct SequenceInstanceKeyframeData;

// The current track path of a walk: the sequence, then per level the track
// (and for a nested sequence its keyframe, data and sequence). Pushes and
// pops pair up on every way out; PathScope does both.
namespace SequencePathStack {
void Push(const void* object);
void Pop();
bool Contains(const void* object);
const SeqTrackPath& Current();
int32_t Depth();
}  // namespace SequencePathStack

struct PathScope {
    explicit PathScope(const void* object) { SequencePathStack::Push(object); }
    ~PathScope() { SequencePathStack::Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;
};

struct SequenceAudioState {
    int32_t voice = -1;
    int32_t startDirection = 1;
    int32_t emitter = -1;
};

struct SequenceInstanceBinding {
    SequenceInstanceKeyframeData* data = nullptr;
    int32_t objectIndex = -1;  // an object still to instantiate
    int32_t instanceId = -1;
    bool created = false;  // made by the sequence, destroyed with the binding
};

class CSequenceInstance : public SequenceBaseObject {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Stops every voice and frees the emitters (the collector frees it).
    void ClearWeakRefs() override;

    // Pausing pauses the voices and detaches the bound instances; Play
    // resumes the paused voices.
    void Pause();
    void Play();
    // The script object scripts see the instance as: itself.
    CObjectBase* GetObject() { return this; }

    void SetInstancesAttached(bool attached);
    // Stops every voice (emitters are kept).
    void StopSounds();
    // What FreeInstance releases.
    void ReleaseInstances();
    void FreeEmitters();
    void FreeParticleSystems();

    // Binds an object instance to every instance-track keyframe under the
    // tracks (override: the keyframes naming object take the replacement,
    // below 10000 an object index, else an instance id).
    void SetupInstanceTracks(SequenceTrack* first, int32_t object, int32_t replacement, int32_t layer);
    // Makes an emitter for every audio-track keyframe that has a sound.
    void SetupAudioTracks(SequenceTrack* first);

    // The walk of a track list (see Sequence_Walk.cpp).
    void EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence, SequenceEvalNode** slot,
                        CObjectBase* parent, const float matrix[16], SequenceTrack* parentTrack, float head,
                        float previous, float direction, SequenceTrack* first, bool force);
    // True when the last walk of a sequence's track list (from first) found
    // only graphic tracks without modifiers or walked children (and
    // parameter tracks, passed over) and nothing in the module has changed
    // since: EvaluateLeaves then does that walk's work.
    bool LeavesOnly(const SequenceTrack* first) const {
        return m_leaves.stamp == Sequence_ChangeCounter() && m_leaves.first == first;
    }
    void EvaluateLeaves(CLayerSequenceElement* element, CSequence* sequence, float head, float previous,
                        float direction);
    // Says once per instance that a nested sequence already on the path is
    // not entered again.
    void ReportCycle(const CSequence* sequence);

    int32_t m_id = -1;  // its slot in the manager's table
    SequenceEvalNode* m_root = nullptr;
    int32_t m_sequenceIndex = -1;
    float m_headPosition = 0.0f;
    float m_lastHeadPosition = 0.0f;
    float m_headDirection = 1.0f;
    float m_speedScale = 1.0f;
    float m_volume = 1.0f;
    bool m_paused = false;
    bool m_finished = false;
    bool m_started = false;
    bool m_wrapped = false;
    bool m_cycleReported = false;
    int32_t m_elementIdCache = -1;
    SeqTrackPathMap<SequenceAudioState> m_audio{8};
    SeqTrackPathMap<SequenceInstanceBinding> m_instances{8};
    SeqIntMap<int32_t> m_particles{8};           // track id -> particle system (-1 none)
    SeqIntMap<const void*> m_particleKeys{8};    // track id -> data the system was made for
    // Within one walk: the element it serves, whether the head advances
    // (sprite messages are collected only then) and whether the element's
    // layer is offset.
    CLayerSequenceElement* m_element = nullptr;
    bool m_collecting = false;
    bool m_layerOffset = false;
    // The list LeavesOnly answers for, as of the change counter `stamp`.
    struct Leaves {
        int64_t stamp = -1;
        const SequenceTrack* first = nullptr;
    } m_leaves;
};

// Applies the sequence's playback mode to an inner head (one-shot clamps,
// loop wraps, ping-pong reflects and sets the direction).
void Sequence_WrapInnerHead(const CSequence* sequence, float* head, float* direction);
// The sequence instance's script properties.
struct NativeMethodRow;
const NativeMethodRow* SequenceInstance_Rows(int32_t* count);
void Sequence_ForgetInstancePrototype();
