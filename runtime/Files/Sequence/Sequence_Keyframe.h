// Keyframes, their per-channel data and the stores that keep them sorted by
// frame. There is one store and one keyframe class per data type, made from
// one template; they differ only in the data they hold and in whose change
// stamps a keyframe follows (real and audio-effect keyframes follow the
// curves their channels name, the others their data objects).
#pragma once
#include "Sequence/Sequence_Base.h"
#include "Sequence/Sequence_Map.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationCurve;

// Object kinds of the module.
constexpr int32_t OBJECT_KIND_SEQUENCE = 8;
constexpr int32_t OBJECT_KIND_SEQUENCE_INSTANCE = 9;
constexpr int32_t OBJECT_KIND_TRACK = 10;
constexpr int32_t OBJECT_KIND_KEYFRAME_STORE = 14;
constexpr int32_t OBJECT_KIND_KEYFRAME = 15;
constexpr int32_t OBJECT_KIND_KEYFRAME_DATA = 16;
constexpr int32_t OBJECT_KIND_EVAL_NODE = 18;

// Track types, which are also the keyframe data types; 15 and 16 are a
// sequence's message-event and moment keyframes.
enum SequenceTrackType : int32_t {
    SEQ_TRACK_GRAPHIC = 1,
    SEQ_TRACK_AUDIO = 2,
    SEQ_TRACK_REAL = 3,
    SEQ_TRACK_COLOUR = 4,
    SEQ_TRACK_BOOL = 5,
    SEQ_TRACK_STRING = 6,
    SEQ_TRACK_SEQUENCE = 7,
    SEQ_TRACK_CLIPMASK = 8,
    SEQ_TRACK_CLIPMASK_MASK = 9,
    SEQ_TRACK_CLIPMASK_SUBJECT = 10,
    SEQ_TRACK_GROUP = 11,
    SEQ_TRACK_SPRITEFRAMES = 13,
    SEQ_TRACK_INSTANCE = 14,
    SEQ_KEYS_MESSAGE = 15,
    SEQ_KEYS_MOMENT = 16,
    SEQ_TRACK_TEXT = 17,
    SEQ_TRACK_PARTICLE = 18,
    SEQ_TRACK_AUDIOEFFECT = 19,
};

// The largest finite float: the span of a stretched last keyframe.
constexpr float SEQ_SPAN_UNBOUNDED = 3.4028235e38f;

// ---------------------------------------------------------------------------
// Keyframe data

class SequenceKeyframeData : public SequenceBaseObject {
public:
    explicit SequenceKeyframeData(int32_t type);
    // The object whose change stamp a keyframe follows for this data.
    virtual SequenceBaseObject* ChangeSource() { return this; }

    int32_t m_type;
    int32_t m_channel = -1;
};

struct SequenceGraphicKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_GRAPHIC;
    SequenceGraphicKeyframeData() : SequenceKeyframeData(kType) {}
    int32_t m_spriteIndex = -1;
};
struct SequenceInstanceKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_INSTANCE;
    SequenceInstanceKeyframeData() : SequenceKeyframeData(kType) {}
    int32_t m_objectIndex = -1;
};
struct SequenceParticleKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_PARTICLE;
    SequenceParticleKeyframeData() : SequenceKeyframeData(kType) {}
    int32_t m_particleSystemIndex = -1;
};
struct SequenceSequenceKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_SEQUENCE;
    SequenceSequenceKeyframeData() : SequenceKeyframeData(kType) {}
    int32_t m_sequenceIndex = -1;
};
struct SequenceSpriteFramesKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_SPRITEFRAMES;
    SequenceSpriteFramesKeyframeData() : SequenceKeyframeData(kType) {}
    int32_t m_imageIndex = 0;
};
struct SequenceAudioKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_AUDIO;
    SequenceAudioKeyframeData() : SequenceKeyframeData(kType) {}
    int32_t m_soundIndex = -1;
    int32_t m_emitterIndex = -1;
    int32_t m_playbackMode = 0;
};
struct SequenceTextKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_TEXT;
    SequenceTextKeyframeData() : SequenceKeyframeData(kType) {}
    std::string m_text;
    bool m_wrap = false;
    int32_t m_alignment = 0;  // horizontal in bits 0-7, vertical from bit 8
    int32_t m_fontIndex = -1;
};
struct SequenceBoolKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_BOOL;
    SequenceBoolKeyframeData() : SequenceKeyframeData(kType) {}
    bool m_value = false;
};
struct SequenceStringKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_STRING;
    SequenceStringKeyframeData() : SequenceKeyframeData(kType) {}
    std::string m_value;
};

// Data whose value may come from an animation curve: embedded in the data,
// or the curve table's entry at the curve index (-1 none).
class SequenceCurveKeyframeData : public SequenceKeyframeData {
public:
    using SequenceKeyframeData::SequenceKeyframeData;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // The curve the channel index names (not the embedded one): real and
    // audio-effect keyframes follow it; null contributes nothing.
    SequenceBaseObject* CurveChangeSource() const;
    // The curve the values come from (the embedded one when flagged, else the
    // table's at the curve index), null when that names none.
    AnimationCurve* Curve() const;
    bool HasCurve() const { return m_embedded || m_curveIndex != -1; }
    // Sets the embedded curve through the write barrier.
    void SetEmbeddedCurve(AnimationCurve* curve);

    bool m_embedded = false;
    int32_t m_curveIndex = -1;
    AnimationCurve* m_curve = nullptr;
};
struct SequenceColourKeyframeData : SequenceCurveKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_COLOUR;
    SequenceColourKeyframeData() : SequenceCurveKeyframeData(kType) {}
    uint32_t m_colour = 0xFFFFFFFFu;  // 0xAABBGGRR
};
struct SequenceRealKeyframeData : SequenceCurveKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_REAL;
    SequenceRealKeyframeData() : SequenceCurveKeyframeData(kType) {}
    SequenceBaseObject* ChangeSource() override { return CurveChangeSource(); }
    float m_value = 0.0f;
};
struct SequenceAudioEffectKeyframeData : SequenceCurveKeyframeData {
    static constexpr int32_t kType = SEQ_TRACK_AUDIOEFFECT;
    SequenceAudioEffectKeyframeData() : SequenceCurveKeyframeData(kType) {}
    SequenceBaseObject* ChangeSource() override { return CurveChangeSource(); }
    float m_value = 0.0f;
};
struct SequenceMessageEventKeyframeData : SequenceKeyframeData {
    static constexpr int32_t kType = SEQ_KEYS_MESSAGE;
    SequenceMessageEventKeyframeData() : SequenceKeyframeData(kType) {}
    std::vector<std::string> m_events;
    std::vector<bool> m_eventPresent;  // false: the file gave no text
};
// A moment: its member "event" holds the method its function becomes at
// preparation (or a script's), the real -1 before or without one; the
// function's name is kept until preparation.
class SequenceMomentKeyframeData : public SequenceKeyframeData {
public:
    static constexpr int32_t kType = SEQ_KEYS_MOMENT;
    SequenceMomentKeyframeData();

    std::string m_functionName;
    bool m_hasFunctionName = false;
};

// ---------------------------------------------------------------------------
// Keyframes and stores

using KeyframeChannelMap = SeqIntMap<SequenceKeyframeData*>;

class SequenceKeyframe : public SequenceBaseObject {
public:
    explicit SequenceKeyframe(int32_t type);
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Raises the stamp from the channels' change sources changed since it.
    void RefreshChangeStamp() override;
    // The data of the occupied slot with the lowest slot number, null for none.
    SequenceKeyframeData* FirstChannel() const { return m_channels.First(); }
    // The data of a channel, else the first channel's.
    SequenceKeyframeData* ChannelOrFirst(int32_t channel) {
        SequenceKeyframeData** at = m_channels.Find(channel);
        return at && *at ? *at : FirstChannel();
    }

    int32_t m_type;
    float m_frame = 0.0f;
    float m_length = 0.0f;
    bool m_stretch = false;
    bool m_disabled = false;
    KeyframeChannelMap m_channels;
};

class SequenceKeyframeStore : public SequenceBaseObject {
public:
    explicit SequenceKeyframeStore(int32_t type);
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void RefreshChangeStamp() override;

    // Adds a keyframe holding the channels at its place in frame order;
    // false (nothing changes) when a keyframe has exactly that frame.
    bool AddKeyframe(bool stretch, bool disabled, KeyframeChannelMap channels, float frame, float length);
    int32_t GetKeyframeCount() const { return m_count; }
    SequenceKeyframe* At(int32_t index) const { return m_keys[static_cast<size_t>(index)]; }

    // The span a keyframe covers: its length, or up to the next keyframe's
    // frame when stretched (unbounded for the last).
    float Span(int32_t index) const;
    bool Covers(int32_t index, float head) const;
    // The keyframe covering the head, -1 for none; a head exactly at the
    // sequence length still finds a last keyframe ending there.
    int32_t FindKeyframeAt(float head, float length) const;
    // The keyframes a head crossed moving from one position to another
    // during one step, as up to two index ranges (the second after a wrap or
    // a bounce); every output -1 when none.
    bool GetKeyframeIndexRange(int32_t mode, int32_t first[2], int32_t last[2], int32_t boundary, int32_t wrapped,
                               float stepInverse, float length, float previous, float current,
                               float direction) const;
    // One range between two positions; start is where the traversal begins.
    bool FindKeyframesBetween(int32_t* start, int32_t* end, int32_t boundary, float from, float to, float direction,
                              float length) const;
    // Replaces the whole list, in the order given (the script setter).
    void SetKeyframes(std::vector<SequenceKeyframe*> keys);
    // A new empty keyframe of the store's type.
    virtual SequenceKeyframe* NewKeyframe() const = 0;

    int32_t m_type;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    std::vector<SequenceKeyframe*> m_keys;  // m_capacity slots, the first m_count in use
};

// The keyframe and the store of one data type D: typed access to the data.
template <class D>
class SequenceKeyframeOf final : public SequenceKeyframe {
public:
    SequenceKeyframeOf() : SequenceKeyframe(D::kType) {}
    D* Data(int32_t channel) { return static_cast<D*>(m_channels.Get(channel)); }
    D* FirstData() const { return static_cast<D*>(FirstChannel()); }
};
template <class D>
class SequenceKeyframeStoreOf final : public SequenceKeyframeStore {
public:
    SequenceKeyframeStoreOf() : SequenceKeyframeStore(D::kType) {}
    SequenceKeyframe* NewKeyframe() const override { return new SequenceKeyframeOf<D>(); }
    SequenceKeyframeOf<D>* Key(int32_t index) const { return static_cast<SequenceKeyframeOf<D>*>(At(index)); }
};

// The store and keyframe of a data type.
SequenceKeyframeStore* SequenceKeyframeStore_Create(int32_t type);
SequenceKeyframe* SequenceKeyframe_Create(int32_t type);
// A new data object of a type, null for a type without data.
SequenceKeyframeData* SequenceKeyframeData_Create(int32_t type);

// Forgets the module's shared prototypes (collector shutdown).
void Sequence_ForgetPrototypes();
void Sequence_ForgetKeyframePrototypes();
