// Keyframes, keyframe data and keyframe stores.
//   ---- Data objects and their script classes
//   ---- Keyframes
//   ---- Stores: insertion and change stamps
//   ---- Searches by head position
#include "Sequence/Sequence_Keyframe.h"

#include "Base/Code_Value.h"
#include "Instance/Instance_GC.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Struct.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Data objects and their script classes

namespace {

// The shared prototypes of the module's classes, made on first use.
constexpr int32_t kDataTypeSlots = SEQ_TRACK_AUDIOEFFECT + 1;
// Slots are indexed directly by type number, 0 to 19, so numbers without a data class leave gaps.
// A null slot means that the prototype has not been made yet.
struct SequencePrototypes {
    CObjectBase* data[kDataTypeSlots] = {};  // by data type; slot 0 the moments' class
    CObjectBase* keyframe = nullptr;
};
SequencePrototypes s_prototypes;

struct DataClass {
    const char* name;
    const char* prototype;
};

// Moments have no case here and take the general class in the default branch, as does any type not
// listed.
DataClass DataClassOf(int32_t type) {
    switch (type) {
    case SEQ_TRACK_GRAPHIC: return {"SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype"};
    case SEQ_TRACK_AUDIO: return {"SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype"};
    case SEQ_TRACK_REAL: return {"SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype"};
    case SEQ_TRACK_COLOUR: return {"SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype"};
    case SEQ_TRACK_BOOL: return {"SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype"};
    case SEQ_TRACK_STRING: return {"SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype"};
    case SEQ_TRACK_SEQUENCE: return {"SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype"};
    case SEQ_TRACK_SPRITEFRAMES:
        return {"SequenceSpriteFramesKeyframeData", "SequenceSpriteFramesKeyframeDataPrototype"};
    case SEQ_TRACK_INSTANCE: return {"SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype"};
    case SEQ_KEYS_MESSAGE:
        return {"SequenceMessageEventKeyframeData", "SequenceMessageEventKeyframeDataPrototype"};
    case SEQ_TRACK_TEXT: return {"SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype"};
    case SEQ_TRACK_PARTICLE: return {"SequenceParticleKeyframeData", "SequenceParticleKeyframeDataPrototype"};
    case SEQ_TRACK_AUDIOEFFECT:
        return {"SequenceAudioEffectKeyframeData", "SequenceAudioEffectKeyframeDataPrototype"};
    default: return {"SequenceKeyframeData", "SequenceKeyframeDataPrototype"};
    }
}

}  // namespace

SequenceKeyframeData::SequenceKeyframeData(int32_t type) : SequenceBaseObject(OBJECT_KIND_KEYFRAME_DATA), m_type(type) {
    const DataClass c = DataClassOf(type);
    // Moments and out-of-range types share slot 0, matching the general class DataClassOf gives
    // them. The range test also keeps a bad type from indexing outside the array.
    const size_t slot = type >= 0 && type < kDataTypeSlots && type != SEQ_KEYS_MOMENT ? static_cast<size_t>(type) : 0;
    int32_t rows = 0;
    const NativeMethodRow* table = SequenceStruct_DataRows(type, &rows);
    InitNativeStruct(&s_prototypes.data[slot], c.name, c.prototype, table, rows);
}

// Marks the curve held by pointer whether or not m_embedded is set. A curve named just by index is
// not marked here.
bool SequenceCurveKeyframeData::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    if (m_curve) GC_MarkObject(m_curve, false, this, nullptr);
    return true;
}

SequenceBaseObject* SequenceCurveKeyframeData::CurveChangeSource() const { return AnimCurve_Get(m_curveIndex); }

AnimationCurve* SequenceCurveKeyframeData::Curve() const {
    // With the flag set and no curve stored this gives null; it does not fall back to the index.
    return m_embedded ? m_curve : AnimCurve_Get(m_curveIndex);
}

// Changes the pointer alone; m_embedded stays as it is, and Curve() ignores the pointer until that
// flag is set. Null clears it.
void SequenceCurveKeyframeData::SetEmbeddedCurve(AnimationCurve* curve) {
    m_curve = curve;
    if (curve) GC_WriteBarrier(this, curve);
}

SequenceMomentKeyframeData::SequenceMomentKeyframeData() : SequenceKeyframeData(kType) {
    RValue none;
    // Clears the whole 64-bit payload before the real is written.
    none.v64 = 0;
    none.val = -1.0;
    none.flags = 0;
    none.kind = KIND_NUMBER;
    SetVarValue("event", &none, 0);
}

// Types that only group or mask other tracks have no data, so callers must be ready for null.
SequenceKeyframeData* SequenceKeyframeData_Create(int32_t type) {
    switch (type) {
    case SEQ_TRACK_GRAPHIC: return new SequenceGraphicKeyframeData();
    case SEQ_TRACK_AUDIO: return new SequenceAudioKeyframeData();
    case SEQ_TRACK_REAL: return new SequenceRealKeyframeData();
    case SEQ_TRACK_COLOUR: return new SequenceColourKeyframeData();
    case SEQ_TRACK_BOOL: return new SequenceBoolKeyframeData();
    case SEQ_TRACK_STRING: return new SequenceStringKeyframeData();
    case SEQ_TRACK_SEQUENCE: return new SequenceSequenceKeyframeData();
    case SEQ_TRACK_SPRITEFRAMES: return new SequenceSpriteFramesKeyframeData();
    case SEQ_TRACK_INSTANCE: return new SequenceInstanceKeyframeData();
    case SEQ_KEYS_MESSAGE: return new SequenceMessageEventKeyframeData();
    case SEQ_KEYS_MOMENT: return new SequenceMomentKeyframeData();
    case SEQ_TRACK_TEXT: return new SequenceTextKeyframeData();
    case SEQ_TRACK_PARTICLE: return new SequenceParticleKeyframeData();
    case SEQ_TRACK_AUDIOEFFECT: return new SequenceAudioEffectKeyframeData();
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Keyframes

SequenceKeyframe::SequenceKeyframe(int32_t type) : SequenceBaseObject(OBJECT_KIND_KEYFRAME), m_type(type) {
    // Keyframes of every data type share one prototype and one row table; m_type tells them apart.
    int32_t rows = 0;
    const NativeMethodRow* table = SequenceStruct_KeyframeRows(&rows);
    InitNativeStruct(&s_prototypes.keyframe, "SequenceKeyframe", "SequenceKeyframePrototype", table, rows);
}

// Keeps the channel data alive through the keyframe. A channel may hold null, which is passed
// over.
bool SequenceKeyframe::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    m_channels.ForEach([&](int32_t, SequenceKeyframeData* data) {
        if (data) GC_MarkObject(data, false, this, nullptr);
    });
    return true;
}

void SequenceKeyframe::RefreshChangeStamp() {
    // The starting stamp is kept apart so that each source is compared with the same moment while
    // m_changeStamp rises. From 10, sources stamped 14 and 12 give 14 in either order.
    const int64_t since = m_changeStamp;
    // A data object follows its own writes and, for curve data, its curve.
    const auto follow = [&](SequenceBaseObject* source) {
        if (source && source->IsChangedSince(since)) m_changeStamp = std::max(m_changeStamp, source->m_changeStamp);
    };
    m_channels.ForEach([&](int32_t, SequenceKeyframeData* data) {
        if (!data) return;
        follow(data);
        // Where the change source is the data itself it has just been followed. Real and
        // audio-effect data name a table curve instead, possibly null, which follow ignores.
        if (SequenceBaseObject* source = data->ChangeSource(); source != data) follow(source);
    });
}

// ---------------------------------------------------------------------------
// Stores: insertion and change stamps

SequenceKeyframeStore::SequenceKeyframeStore(int32_t type)
    : SequenceBaseObject(OBJECT_KIND_KEYFRAME_STORE), m_type(type) {
    // The store passes itself as an object value to be set up as a plain struct; unlike keyframes
    // and data it has no row table or shared prototype.
    RValue self;
    self.v64 = 0;
    self.pObj = this;
    self.flags = 0;
    self.kind = KIND_OBJECT;
    InitPlainStruct(&self);
    m_class = "SequenceKeyframeStore";
}

bool SequenceKeyframeStore::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    // Stops at m_count, because the slots from there to m_capacity are spare.
    for (int32_t i = 0; i < m_count; ++i)
        if (m_keys[static_cast<size_t>(i)]) GC_MarkObject(m_keys[static_cast<size_t>(i)], false, this, nullptr);
    return true;
}

// The same scheme one level up: the store takes the latest stamp among its changed keyframes, so a
// change in channel data can reach the store through its keyframe.
void SequenceKeyframeStore::RefreshChangeStamp() {
    const int64_t since = m_changeStamp;
    for (int32_t i = 0; i < m_count; ++i) {
        SequenceKeyframe* key = m_keys[static_cast<size_t>(i)];
        if (key && key->IsChangedSince(since)) m_changeStamp = std::max(m_changeStamp, key->m_changeStamp);
    }
}

bool SequenceKeyframeStore::AddKeyframe(bool stretch, bool disabled, KeyframeChannelMap channels, float frame,
                                        float length) {
    // Runs before anything is modified, so a refusal leaves the store untouched. The match is
    // exact: frames 10 and 10.001 can both exist.
    for (int32_t i = 0; i < m_count; ++i)
        if (m_keys[static_cast<size_t>(i)]->m_frame == frame) return false;
    // Capacity goes 0, 1, 2, 4, 8 and so on. Growing first guarantees a slot at index m_count for
    // the shift below, and new slots start null.
    if (m_count >= m_capacity) {
        m_capacity = m_capacity == 0 ? 1 : m_capacity * 2;
        m_keys.resize(static_cast<size_t>(m_capacity), nullptr);
    }
    // Finds the first keyframe with a later frame, which keeps the list ascending as the binary
    // searches need. Adding 15 to 0, 10, 20 gives place 2.
    int32_t at = 0;
    while (at < m_count && !(m_keys[static_cast<size_t>(at)]->m_frame > frame)) ++at;
    // Runs from the end down so that no pointer is overwritten before it has been copied. The slot
    // at the insertion place keeps its old content until the new keyframe is stored.
    for (int32_t i = m_count; i > at; --i) m_keys[static_cast<size_t>(i)] = m_keys[static_cast<size_t>(i - 1)];
    ++m_count;
    // The virtual call makes the keyframe class that matches this store's data type.
    SequenceKeyframe* key = NewKeyframe();
    key->m_frame = frame;
    key->m_length = length;
    key->m_stretch = stretch;
    key->m_disabled = disabled;
    key->m_channels = std::move(channels);
    // The data objects may be older than the keyframe now pointing to them, so each new link is
    // reported to the collector.
    key->m_channels.ForEach([&](int32_t, SequenceKeyframeData* data) {
        if (data) GC_WriteBarrier(key, data);
    });
    m_keys[static_cast<size_t>(at)] = key;
    GC_WriteBarrier(this, key);
    // Stamps both levels, so that code watching either the keyframe or the store sees the
    // addition.
    key->Touch();
    Touch();
    return true;
}

// Neither sorts nor looks for equal frames: the searches need ascending frames, so the caller has
// to supply them in that order.
void SequenceKeyframeStore::SetKeyframes(std::vector<SequenceKeyframe*> keys) {
    // The count is taken before the vector is moved from.
    m_count = static_cast<int32_t>(keys.size());
    m_keys = std::move(keys);
    m_capacity = static_cast<int32_t>(m_keys.size());
    for (SequenceKeyframe* key : m_keys)
        if (key) GC_WriteBarrier(this, key);
}

// ---------------------------------------------------------------------------
// Searches by head position

float SequenceKeyframeStore::Span(int32_t index) const {
    // A stretched keyframe ignores its own length: with frames 10 and 25 the first spans 15
    // whatever m_length says. The last one's huge span is finite, and adding an ordinary frame to
    // it rounds back to the same value.
    const SequenceKeyframe* key = At(index);
    if (!key->m_stretch) return key->m_length;
    if (index + 1 < m_count) return At(index + 1)->m_frame - key->m_frame;
    return SEQ_SPAN_UNBOUNDED;
}

bool SequenceKeyframeStore::Covers(int32_t index, float head) const {
    const SequenceKeyframe* key = At(index);
    // The end is exclusive, so of two touching keyframes just the later covers the shared frame.
    // Frame 10 with length 5 covers 10 up to but not including 15, and a zero length covers
    // nothing.
    return key->m_frame <= head && head < key->m_frame + Span(index);
}

// Binary search over ascending frames. With frames 0, 10, 20 of length 5, head 12 hits index 1 at
// once; head 17 narrows to index 1, whose span ended at 15, and gives -1.
int32_t SequenceKeyframeStore::FindKeyframeAt(float head, float length) const {
    if (m_count == 0) return -1;
    int32_t lo = 0, hi = m_count, mid = m_count / 2;
    while (mid != lo) {
        if (Covers(mid, head)) return mid;
        if (At(mid)->m_frame > head)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    // The loop stops before testing index 0 as a midpoint, so that keyframe, or a lone one, is
    // tested here.
    if (Covers(lo, head)) return lo;
    // Covers excludes the end, so a head resting on the sequence length would otherwise lose its
    // last keyframe. Frame 50 with length 10 is still found at head 60 when the length is 60.
    if (lo == m_count - 1 && At(lo)->m_frame + Span(lo) == length && head == length) return lo;
    return -1;
}

// Finds keyframes overlapping the interval, not just those starting in it: moving 10 to 12
// includes one at frame 5 with length 10. On false the outputs are left unwritten.
bool SequenceKeyframeStore::FindKeyframesBetween(int32_t* start, int32_t* end, int32_t boundary, float from, float to,
                                                 float direction, float length) const {
    const int32_t n = m_count;
    if (n == 0) return false;
    const float lo = std::min(from, to), hi = std::max(from, to);
    // The side the head leaves is closed and the side it reaches is open. Going forward 10 to 12
    // and then 12 to 14, a keyframe starting at 12 belongs to the second step. With boundary set,
    // reaching 0 or the sequence length closes that side too, so keyframes there are not missed.
    const bool lowClosed = direction > 0.0f || (lo == 0.0f && boundary);
    const bool highClosed = direction <= 0.0f || (hi == length && boundary);
    const SequenceKeyframe* first = At(0);
    // Besides leaving early, this ensures that keyframe 0 passes the test of the upper search
    // below, which never tests index 0 itself when there are several.
    if (highClosed ? first->m_frame > hi : first->m_frame >= hi) return false;
    const SequenceKeyframe* last = At(n - 1);
    const auto endsBefore = [&](const SequenceKeyframe* key) {
        const float keyEnd = key->m_frame + key->m_length;
        // A keyframe ending exactly on a closed low side still counts; this is how a zero-length
        // keyframe at 12 is caught by a step from 12 to 14.
        return keyEnd < lo || (keyEnd == lo && !lowClosed);
    };
    if (!last->m_stretch && endsBefore(last)) return false;
    // The last keyframe satisfying a test on its frame (0 when none).
    const auto search = [&](auto test) {
        // Needs a test that holds for a leading run of frames and fails after it. For frames 0,
        // 10, 20, 30 and f <= 25, mid goes 2, 3, 2 and the result is 2.
        int32_t low = 0, high = n, mid = n / 2;
        for (;;) {
            if (test(At(mid)->m_frame))
                low = mid;
            else
                high = mid;
            mid = (low + high) / 2;
            if (mid == low) return low;
        }
    };
    // Starts from the last keyframe beginning at or before the low side, since it may still be
    // running, and moves on by one if it has ended.
    int32_t s = n == 1 ? 0 : search([&](float f) { return f <= lo; });
    if (endsBefore(At(s))) ++s;
    const int32_t t = n == 1 ? 0 : highClosed ? search([&](float f) { return f <= hi; })
                                              : search([&](float f) { return f < hi; });
    // The interval lies in a gap. With frames 0 and 20 of length 5, moving 10 to 12 gives s = 1
    // and t = 0.
    if (t < s) return false;
    // Moving backward swaps the ends, so a caller must step from start down to end; indices 1 to 3
    // come out as 3 and 1.
    if (from <= to) {
        *start = s;
        *end = t;
    } else {
        *start = t;
        *end = s;
    }
    return true;
}

// The declaration calls e, f and g previous, current and direction. Mode 0 searches one straight
// interval, mode 1 splits it at a wrap and mode 2 at a bounce.
bool SequenceKeyframeStore::GetKeyframeIndexRange(int32_t mode, int32_t first[2], int32_t last[2], int32_t boundary,
                                                  int32_t wrapped, float stepInverse, float length, float e, float f,
                                                  float g) const {
    // Unsuccessful searches write nothing, so these -1 values are what a caller sees for an unused
    // range.
    first[0] = first[1] = last[0] = last[1] = -1;
    if (mode == 0) return FindKeyframesBetween(&first[0], &last[0], boundary, e, f, g, length);
    if (mode == 1) {
        bool found = false;
        if (g > 0.0f) {
            // A forward step is plain unless the head fell back or wrapped is set. The flag
            // matters when a whole lap lands ahead of the start, as from 10 round to 12. With
            // length 60, going 55 to 5 splits into 55 to 60 and 0 to 5.
            if (f >= e && !wrapped) return FindKeyframesBetween(&first[0], &last[0], boundary, e, f, g, length);
            // A step that reached the length with boundary set already counted the keyframes
            // there; searching from it again would repeat them.
            if (!(e == length && boundary))
                found = FindKeyframesBetween(&first[0], &last[0], boundary, e, length, g, length);
            // The search stands left of the || so that it runs even when the first range was
            // found.
            found = FindKeyframesBetween(&first[1], &last[1], boundary, 0.0f, f, g, length) || found;
        } else {
            // The mirror case: backward from 5 to 55 becomes 5 to 0, then 60 down to 55.
            if (f <= e && !wrapped) return FindKeyframesBetween(&first[0], &last[0], boundary, e, f, g, length);
            if (!(e == 0.0f && boundary))
                found = FindKeyframesBetween(&first[0], &last[0], boundary, e, 0.0f, g, length);
            found = FindKeyframesBetween(&first[1], &last[1], boundary, length, f, g, length) || found;
        }
        return found;
    }
    if (mode == 2) {
        // Just under one full step, to absorb rounding. A head that moved less than this has spent
        // part of the step bouncing: with stepInverse 1, going 0.25 to 0.75 means 0.25 down to 0
        // and then up to 0.75. A stepInverse of zero or less turns the distance test off.
        const float r = stepInverse > 0.0f ? 0.99f / stepInverse : 0.0f;
        bool found = false;
        if (g > 0.0f) {
            // Boundary 0 switches off both end exceptions, so the length passed with it has no
            // effect.
            if (f >= e && !wrapped && f - e >= r) return FindKeyframesBetween(&first[0], &last[0], 0, e, f, g, -1.0f);
            // Here g is already the direction after the bounce, so the leg down to 0 is searched
            // with its sign reversed.
            if (!(e <= 0.0f && boundary))
                found = FindKeyframesBetween(&first[0], &last[0], 0, e, 0.0f, -g, -1.0f);
            found = FindKeyframesBetween(&first[1], &last[1], boundary, 0.0f, f, g, length) || found;
        } else {
            // The mirror case at the far end: up from e to the length, then back down to f.
            if (f <= e && !wrapped && e - f >= r) return FindKeyframesBetween(&first[0], &last[0], 0, e, f, g, -1.0f);
            if (!(e >= length && boundary))
                found = FindKeyframesBetween(&first[0], &last[0], 0, e, length, -g, -1.0f);
            found = FindKeyframesBetween(&first[1], &last[1], boundary, length, f, g, length) || found;
        }
        return found;
    }
    // An unknown mode finds nothing and leaves the ranges at -1.
    return false;
}

// ---------------------------------------------------------------------------
// Factories

SequenceKeyframeStore* SequenceKeyframeStore_Create(int32_t type) {
    // The template takes the type number from the data class's kType. A new data type needs a case
    // here and in the keyframe and data factories, plus its name in DataClassOf.
    switch (type) {
    case SEQ_TRACK_GRAPHIC: return new SequenceKeyframeStoreOf<SequenceGraphicKeyframeData>();
    case SEQ_TRACK_AUDIO: return new SequenceKeyframeStoreOf<SequenceAudioKeyframeData>();
    case SEQ_TRACK_REAL: return new SequenceKeyframeStoreOf<SequenceRealKeyframeData>();
    case SEQ_TRACK_COLOUR: return new SequenceKeyframeStoreOf<SequenceColourKeyframeData>();
    case SEQ_TRACK_BOOL: return new SequenceKeyframeStoreOf<SequenceBoolKeyframeData>();
    case SEQ_TRACK_STRING: return new SequenceKeyframeStoreOf<SequenceStringKeyframeData>();
    case SEQ_TRACK_SEQUENCE: return new SequenceKeyframeStoreOf<SequenceSequenceKeyframeData>();
    case SEQ_TRACK_SPRITEFRAMES: return new SequenceKeyframeStoreOf<SequenceSpriteFramesKeyframeData>();
    case SEQ_TRACK_INSTANCE: return new SequenceKeyframeStoreOf<SequenceInstanceKeyframeData>();
    case SEQ_KEYS_MESSAGE: return new SequenceKeyframeStoreOf<SequenceMessageEventKeyframeData>();
    case SEQ_KEYS_MOMENT: return new SequenceKeyframeStoreOf<SequenceMomentKeyframeData>();
    case SEQ_TRACK_TEXT: return new SequenceKeyframeStoreOf<SequenceTextKeyframeData>();
    case SEQ_TRACK_PARTICLE: return new SequenceKeyframeStoreOf<SequenceParticleKeyframeData>();
    case SEQ_TRACK_AUDIOEFFECT: return new SequenceKeyframeStoreOf<SequenceAudioEffectKeyframeData>();
    default: return nullptr;
    }
}

// Makes the same class as the matching store's NewKeyframe, for use without a store; it is not
// added to any list, and a type without data gives null.
SequenceKeyframe* SequenceKeyframe_Create(int32_t type) {
    switch (type) {
    case SEQ_TRACK_GRAPHIC: return new SequenceKeyframeOf<SequenceGraphicKeyframeData>();
    case SEQ_TRACK_AUDIO: return new SequenceKeyframeOf<SequenceAudioKeyframeData>();
    case SEQ_TRACK_REAL: return new SequenceKeyframeOf<SequenceRealKeyframeData>();
    case SEQ_TRACK_COLOUR: return new SequenceKeyframeOf<SequenceColourKeyframeData>();
    case SEQ_TRACK_BOOL: return new SequenceKeyframeOf<SequenceBoolKeyframeData>();
    case SEQ_TRACK_STRING: return new SequenceKeyframeOf<SequenceStringKeyframeData>();
    case SEQ_TRACK_SEQUENCE: return new SequenceKeyframeOf<SequenceSequenceKeyframeData>();
    case SEQ_TRACK_SPRITEFRAMES: return new SequenceKeyframeOf<SequenceSpriteFramesKeyframeData>();
    case SEQ_TRACK_INSTANCE: return new SequenceKeyframeOf<SequenceInstanceKeyframeData>();
    case SEQ_KEYS_MESSAGE: return new SequenceKeyframeOf<SequenceMessageEventKeyframeData>();
    case SEQ_KEYS_MOMENT: return new SequenceKeyframeOf<SequenceMomentKeyframeData>();
    case SEQ_TRACK_TEXT: return new SequenceKeyframeOf<SequenceTextKeyframeData>();
    case SEQ_TRACK_PARTICLE: return new SequenceKeyframeOf<SequenceParticleKeyframeData>();
    case SEQ_TRACK_AUDIOEFFECT: return new SequenceKeyframeOf<SequenceAudioEffectKeyframeData>();
    default: return nullptr;
    }
}

// Drops the pointers without freeing the objects; the next keyframe or data constructor then finds
// its slot empty again.
void Sequence_ForgetKeyframePrototypes() { s_prototypes = SequencePrototypes{}; }
