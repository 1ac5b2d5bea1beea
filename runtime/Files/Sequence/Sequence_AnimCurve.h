// Animation curves: named channels of control points that map x in [0, 1] to
// a value. A channel is sampled into straight segments once (linear,
// catmull-rom or bezier) and evaluated by a binary search over the samples;
// the samples are rebuilt only when a point, the type or the iterations
// changed. Curves come from the ACRV chunk, from records embedded in
// sequences and from scripts; the curve table names them by index.
#pragma once
#include "Sequence/Sequence_Base.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t OBJECT_KIND_ANIMCURVE = 11;
constexpr int32_t OBJECT_KIND_ANIMCURVE_CHANNEL = 12;
constexpr int32_t OBJECT_KIND_CURVE_POINT = 13;

// Channel types (any other value samples as linear).
constexpr int32_t ANIMCURVE_LINEAR = 0;
constexpr int32_t ANIMCURVE_CATMULL_ROM = 1;
constexpr int32_t ANIMCURVE_BEZIER = 2;
constexpr int32_t ANIMCURVE_DEFAULT_ITERATIONS = 16;
// A channel that would need more samples than this keeps none.
constexpr int64_t ANIMCURVE_MAX_SAMPLES = int64_t{1} << 20;

class CurvePoint : public SequenceBaseObject {
public:
    CurvePoint();

    float m_x = 0.0f;
    float m_value = 0.0f;
    float m_inHandle[2] = {};   // added to the point: the control point before it
    float m_outHandle[2] = {};  // added to the point: the control point after it
};

class AnimationCurveChannel : public SequenceBaseObject {
public:
    struct Sample {
        float x, y;
    };

    AnimationCurveChannel();
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Rebuilds the samples when a point changed since the channel's stamp.
    void RefreshChangeStamp() override;

    // The value at x (clamped to [0, 1]); the samples are brought up to date
    // first. No sample gives 0, one sample its y.
    float Evaluate(float x);
    // The freshness step every use of the samples takes first.
    void UpdateSamples();
    // Empties and refills the samples for the channel's type.
    void RebuildSamples();
    // The points in the order given, each through the write barrier.
    void SetPoints(std::vector<CurvePoint*> points);

    std::string m_name;
    bool m_named = false;
    int32_t m_type = ANIMCURVE_LINEAR;
    int32_t m_iterations = ANIMCURVE_DEFAULT_ITERATIONS;
    std::vector<CurvePoint*> m_points;
    std::vector<Sample> m_samples;
    // How often the samples were rebuilt (the debug overlay and tests read it).
    int64_t m_rebuilds = 0;

private:
    void SampleCatmullRom();
    void SampleBezier();
};

class AnimationCurve : public SequenceBaseObject {
public:
    AnimationCurve();
    ~AnimationCurve() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void ClearWeakRefs() override;
    // Raises the stamp to the newest stamp of the channels changed since it.
    void RefreshChangeStamp() override;
    // The channels in order, each through the write barrier.
    void SetChannels(std::vector<AnimationCurveChannel*> channels);

    int32_t m_index = -1;  // the slot in the curve table, -1 outside it
    std::string m_name;
    bool m_named = false;
    std::vector<AnimationCurveChannel*> m_channels;
    bool m_fromDataFile = false;
};

// The table of curves: a curve's index is its slot; an empty slot is null.
// Curves in the table are collector roots.
class AnimCurveManager {
public:
    // A new empty curve in the first empty slot (the table doubles when full).
    static AnimationCurve* AddCurve();
    // Takes the curve out of the table and releases it to the collector.
    static void FreeCurve(AnimationCurve* curve);
    // True when the curve stands in the table.
    static bool ContainsCurve(const AnimationCurve* curve);
    // Empties the table (game end, a new data file).
    static void FreeAll();
    static int32_t Capacity();
};

// The capacity a table doubling from 1 reaches for count entries: the
// smallest power of two at least count, 0 for none. The curve and sequence
// tables read from the data file take it.
size_t DoubledCapacity(size_t count);

// The ACRV chunk: every curve record in the slot of its position, then the
// curves already in the table that no earlier chunk made (the sprites'
// owned curves) in the slots after them. Damage fails the load with one
// message naming the curve position.
bool AnimCurve_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// One curve record embedded in a sequence at *cursor (advanced past it), read
// into a new curve (in the table when addToTable is set); null on damage
// (reported through GameFile_Error).
AnimationCurve* AnimCurve_ReadRecord(const uint8_t** cursor, const uint8_t* end, bool addToTable);
bool AnimCurve_Exists(int32_t index);
// The curve of a slot, null outside the table or for an empty slot.
AnimationCurve* AnimCurve_Get(int32_t index);
// The name, null for none.
const char* AnimCurve_GetName(int32_t index);
// The first curve in slot order with exactly that name, -1 for none.
int32_t AnimCurve_Find(const char* name);
// Appends the index of every curve in slot order.
void AnimCurve_GetIds(std::vector<int32_t>* ids);

// Shutdown of the collector: the classes' shared prototypes are forgotten.
void AnimCurve_ForgetPrototypes();
