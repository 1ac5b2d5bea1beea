// Tracks: a base track, typed tracks that own a keyframe store, parametric
// tracks (real, colour, audio effect) that also keep per-channel point lists,
// and audio tracks with an effect bus. Every track has a run-wide id and
// stands in the track-id map while it lives; a link modifier makes a track
// show and evaluate the keyframes of the end of its link chain.
#pragma once
#include "Sequence/Sequence_Keyframe.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimationCurve;
class AudioBus;
class AudioEffectStruct;

// Modifier kinds.
constexpr int32_t SEQ_MODIFIER_LINK = 0;
constexpr int32_t SEQ_MODIFIER_HIDDEN = 1;
constexpr int32_t SEQ_MODIFIER_DISABLED = 2;

// Track property numbers (subType) the evaluation acts on.
enum SequenceTrackProperty : int32_t {
    SEQ_PROP_GAIN = 5,
    SEQ_PROP_PITCH = 6,
    SEQ_PROP_FALLOFF = 7,
    SEQ_PROP_ROTATION = 8,
    SEQ_PROP_BLEND_ADD = 9,
    SEQ_PROP_BLEND_MULTIPLY = 10,
    SEQ_PROP_MASK = 12,
    SEQ_PROP_SUBJECT = 13,
    SEQ_PROP_POSITION = 14,
    SEQ_PROP_SCALE = 15,
    SEQ_PROP_ORIGIN = 16,
    SEQ_PROP_IMAGE_SPEED = 17,
    SEQ_PROP_IMAGE_INDEX = 18,
    SEQ_PROP_FRAME_SIZE = 20,
    SEQ_PROP_CHARACTER_SPACING = 21,
    SEQ_PROP_LINE_SPACING = 22,
    SEQ_PROP_PARAGRAPH_SPACING = 23,
    SEQ_PROP_TEXT_THICKNESS = 24,
    SEQ_PROP_TEXT_CORE_COLOUR = 25,
    SEQ_PROP_TEXT_GLOW_START = 26,
    SEQ_PROP_TEXT_GLOW_END = 27,
    SEQ_PROP_TEXT_GLOW_COLOUR = 28,
    SEQ_PROP_TEXT_OUTLINE_DIST = 29,
    SEQ_PROP_TEXT_OUTLINE_COLOUR = 30,
    SEQ_PROP_TEXT_SHADOW_SOFTNESS = 31,
    SEQ_PROP_TEXT_SHADOW_OFFSET = 32,
    SEQ_PROP_TEXT_SHADOW_COLOUR = 33,
    SEQ_PROP_AUDIO_BUS = 34,
    SEQ_PROP_AUDIO_BITCRUSHER = 35,
    SEQ_PROP_AUDIO_TREMOLO = 45,
};

// The track type of a data-file type name (its two-letter prefix already
// skipped), 0 for a name of no type; and the property number of a name.
int32_t SequenceTrack_TypeOfName(const char* name);
const char* SequenceTrack_NameOfType(int32_t type);
int32_t SequenceTrack_PropertyOfName(const char* name);

struct TrackModifier {
    int32_t kind = 0;
    int32_t targetId = -1;  // a link's target track id
};

class SequenceTrack : public SequenceBaseObject {
public:
    // A track of the type, with a new id, in the track-id map; typed tracks
    // make their keyframe store.
    explicit SequenceTrack(int32_t type);
    ~SequenceTrack() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void ClearWeakRefs() override;

    // Attaches the script class of the track's type.
    virtual void InitPrototype();
    SequenceKeyframeStore* GetOwnKeyframes() const { return m_store; }

    // The target of the link modifier: the cached one, else the track with
    // that id (cached once found), else null.
    SequenceTrack* GetLinkedTrack();
    // The end of the link chain: the last track reached by following links,
    // the track itself without a link. A chain that comes back on itself
    // ends at the track itself (logged once per track).
    SequenceTrack* LinkChainEnd() { return m_modifiers ? FollowLinks() : this; }
    // The keyframe count of the end of the link chain's own store.
    int32_t GetKeyframeCount();
    // The image index of a sprite-frames track at a head position (its own
    // store), -1 when no keyframe covers the head.
    float GetFrameAt(float head) const;

    bool HasModifier(int32_t kind) const { return m_modifiers && m_modifiers->Contains(kind); }
    void AddModifier(int32_t kind, int32_t targetId);
    // Puts the child at the head of the children list.
    void AddChild(SequenceTrack* child);
    void AddOwnedCurve(AnimationCurve* curve);

    int32_t m_id;
    int32_t m_type;
    std::string m_name;
    bool m_named = false;
    int32_t m_subType = 0;
    int32_t m_traits = 0;
    bool m_isCreationTrack = false;
    std::vector<AnimationCurve*> m_ownedCurves;
    SequenceTrack* m_parent = nullptr;
    SequenceTrack* m_childHead = nullptr;
    SequenceTrack* m_childTail = nullptr;
    SequenceTrack* m_prev = nullptr;
    SequenceTrack* m_next = nullptr;
    std::unique_ptr<SeqIntMap<TrackModifier>> m_modifiers;  // null without modifiers
    SequenceKeyframeStore* m_store = nullptr;
    SequenceTrack* m_linkTarget = nullptr;  // cached; marked, so it stays valid
    bool m_loopLogged = false;

private:
    // LinkChainEnd for a track with modifiers.
    SequenceTrack* FollowLinks();
    // Leaves the id map and releases the owned curves, once.
    void Release();
    bool m_released = false;
};

// Real, colour and audio-effect tracks: per-channel point lists built from
// the keyframes and read by binary search.
class SequenceParamTrack : public SequenceTrack {
public:
    struct Point {
        float time, value;
    };
    struct Channel {
        std::vector<Point> points;
        int32_t count = -1;  // -1: never built
        // The segment the last read found, where a read starts; -1 when the
        // list's times fall somewhere (every read searches).
        int32_t hint = 0;
    };
    // The head range [from, to) over which every read so far gives the same
    // value; reads narrow it.
    struct Still {
        float from, to;
        void Narrow(float a, float b) {
            from = a > from ? a : from;
            to = b < to ? b : to;
        }
        void Clear() { to = from; }
    };

    using SequenceTrack::SequenceTrack;

    // The value of one channel at the head, from its point list (rebuilt
    // first when stale); false when the channel has no point.
    virtual bool EvaluateChannel(int32_t channel, float* out, float head, float length);
    // The piece of a point list a read found: at heads in [from, to) the
    // value is v0 (a step or a flat piece) or on the line from (t0, v0) to
    // (t1, v1). Not known when the list's times fall somewhere.
    struct Segment {
        float from, to;
        float t0, v0, t1, v1;
        bool line;
        bool known;
        float Value(float head) const { return Sequence_SegmentValue(t0, v0, t1, v1, line, head); }
    };
    // EvaluateChannel of a real or colour track (no virtual call), narrowing
    // still to the range where the value holds and giving the segment read.
    bool ReadChannel(int32_t channel, float* out, float head, float length, Still* still,
                     Segment* segment = nullptr) {
        if (static_cast<size_t>(channel) < m_channels.size()) {
            Channel& list = m_channels[static_cast<size_t>(channel)];
            if (list.count > 0 && m_checkedStamp >= Sequence_ChangeCounter())
                return ReadList(list, head, out, still, segment);
        }
        Refresh(channel, length);
        return ReadPoints(channel, head, out, still, segment);
    }
    // False for a disabled track or one without keyframes, else
    // EvaluateChannel.
    virtual bool Evaluate(int32_t channel, float* out, float head, float length);
    virtual void BuildChannelPoints(int32_t channel, float length);
    bool KeyframesChangedSince(int64_t stamp);
    int64_t KeyframesStamp() const;
    // The integral of a channel's point list over [from, to].
    bool IntegrateChannel(int32_t channel, float* out, float from, float to);
    // A keyframe's value for a channel (data without a curve).
    virtual float PlainValue(const SequenceKeyframeData* data, int32_t channel) const;

    int32_t m_interpolation = 0;
    std::vector<Channel> m_channels;
    int64_t m_pointRebuilds = 0;  // how often a channel's list was rebuilt

protected:
    // Makes the channel's list fresh; false when there is nowhere to read.
    void Refresh(int32_t channel, float length) {
        // A built channel is fresh while nothing in the module changed.
        if (static_cast<size_t>(channel) < m_channels.size() && m_channels[static_cast<size_t>(channel)].count > 0 &&
            m_checkedStamp >= Sequence_ChangeCounter())
            return;
        RefreshStale(channel, length);
    }
    void RefreshStale(int32_t channel, float length);
    bool ReadPoints(int32_t channel, float head, float* out, Still* still = nullptr, Segment* segment = nullptr);
    // ReadPoints of a list with points.
    bool ReadList(Channel& list, float head, float* out, Still* still, Segment* segment) const;
    float m_holdEnd = 0.0f;  // the colour track ends its holds one frame earlier
};

class SequenceRealTrack : public SequenceParamTrack {
public:
    SequenceRealTrack();
};

class SequenceColourTrack : public SequenceParamTrack {
public:
    SequenceColourTrack();
    // Channels 0 alpha, 1 red, 2 green, 3 blue packed as 0xAABBGGRR; false
    // (nothing written) when any channel yields nothing.
    // segments, when given, takes the four channels' segments.
    bool EvaluateColour(uint32_t* out, float head, float length, Still* still = nullptr,
                        Segment* segments = nullptr);
    // A channel value as its colour byte.
    static uint32_t ByteOf(float value);
    float PlainValue(const SequenceKeyframeData* data, int32_t channel) const override;
    void BuildChannelPoints(int32_t channel, float length) override;
};

class SequenceAudioEffectTrack : public SequenceParamTrack {
public:
    SequenceAudioEffectTrack();
    ~SequenceAudioEffectTrack() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    bool EvaluateChannel(int32_t channel, float* out, float head, float length) override;
    // The parameter table of the bus (subType 34) or of the track's effect.
    bool ParamDefault(int32_t channel, float* value, bool* integer) const;

    AudioEffectStruct* m_effect = nullptr;
};

class SequenceAudioTrack : public SequenceTrack {
public:
    SequenceAudioTrack();
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Makes the bus when there is none; false with audio off.
    bool EnsureBus();
    // Puts the effect into the highest free slot (7 down to 0); a full bus
    // raises a runtime error and changes nothing.
    void PushEffect(AudioEffectStruct* effect);
    // Makes the bus's slots match the audio-effect children (the last child
    // in slot 7); a ninth raises a runtime error.
    void AssignEffects();

    AudioBus* m_bus = nullptr;
};

class SequenceClipMaskTrack : public SequenceTrack {
public:
    SequenceClipMaskTrack() : SequenceTrack(SEQ_TRACK_CLIPMASK) { InitPrototype(); }
    void InitPrototype() override;
};

// A new track of a type (its constructor), null for a type of no row.
SequenceTrack* SequenceTrack_Create(int32_t type);
// The live track with an id, null for none.
SequenceTrack* SequenceTrack_FindById(int32_t id);
// The next track id (tests read where a run's ids stand).
int32_t SequenceTrack_NextId();
void Sequence_ForgetTrackPrototypes();
