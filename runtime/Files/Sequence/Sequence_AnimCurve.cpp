// Animation curves: marking and change stamps, the sample builders and
// evaluation, the curve table, and the readers of the ACRV chunk and of the
// records embedded in sequences.
//   ---- Objects
//   ---- Samples and evaluation
//   ---- The curve table
//   ---- Reading records
#include "Sequence/Sequence_AnimCurve.h"

#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Sequence/Sequence_AnimCurveLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Objects

bool AnimationCurveChannel::Mark(uint32_t* bitmap, int32_t bitCount) {
    // A false from the base class ends the walk here, so the points are visited only when the base
    // accepts the mark.
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    for (CurvePoint* point : m_points) GC_MarkObject(point, false, this, nullptr);
    return true;
}

// One changed point is enough to stop the search: RebuildSamples reads all the points again and
// raises the channel's stamp to the newest of theirs, so later points need no look of their own.
void AnimationCurveChannel::RefreshChangeStamp() {
    for (CurvePoint* point : m_points) {
        if (point->IsChangedSince(m_changeStamp)) {
            RebuildSamples();
            return;
        }
    }
}

// Neither the samples nor the stamp change here. A caller that replaces the points of a channel
// already sampled has to clear m_samples as well, as the script setter does; BuildChannels need
// not, because its channel is new and has no samples yet.
void AnimationCurveChannel::SetPoints(std::vector<CurvePoint*> points) {
    m_points = std::move(points);
    for (CurvePoint* point : m_points) GC_WriteBarrier(this, point);
}

// The table holds plain pointers, so the slot has to be emptied before the memory goes. FreeCurve
// does nothing for a curve that has no slot, which lets this run after ClearWeakRefs or FreeAll
// has already taken the curve out.
AnimationCurve::~AnimationCurve() { AnimCurveManager::FreeCurve(this); }

bool AnimationCurve::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    for (AnimationCurveChannel* channel : m_channels) GC_MarkObject(channel, false, this, nullptr);
    return true;
}

void AnimationCurve::ClearWeakRefs() {
    AnimCurveManager::FreeCurve(this);
    CObjectBase::ClearWeakRefs();
}

// The starting stamp is copied first because m_changeStamp rises inside the loop. Comparing with
// the moving value could pass over a channel that changed after the old stamp but before a
// sibling's newer one.
void AnimationCurve::RefreshChangeStamp() {
    const int64_t since = m_changeStamp;
    for (AnimationCurveChannel* channel : m_channels)
        if (channel->IsChangedSince(since)) m_changeStamp = std::max(m_changeStamp, channel->m_changeStamp);
}

void AnimationCurve::SetChannels(std::vector<AnimationCurveChannel*> channels) {
    m_channels = std::move(channels);
    for (AnimationCurveChannel* channel : m_channels) GC_WriteBarrier(this, channel);
}

// ---------------------------------------------------------------------------
// Samples and evaluation

namespace {

struct Vec2 {
    float x, y;
};

// The catmull-rom builder's points, kept for the whole run; it only grows.
std::vector<Vec2> s_catmullScratch;

// The knot interval of centripetal parametrisation; coincident points give
// 0.1, not 0.
double KnotInterval(Vec2 a, Vec2 b) {
    // Widening before the subtraction keeps the difference of two close floats from being rounded
    // to float first.
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double squared = dx * dx + dy * dy;
    if (squared == 0.0) squared = 0.0001;
    // The fourth root of the squared distance is the square root of the distance: points 0.25
    // apart give 0.0625, and so an interval of 0.5.
    return std::pow(squared, 0.25);
}

// (wa * a + wb * b) / d per coordinate, in double, rounded to float.
Vec2 Blend(double wa, Vec2 a, double wb, Vec2 b, double d) {
    return {static_cast<float>((wa * a.x + wb * b.x) / d), static_cast<float>((wa * a.y + wb * b.y) / d)};
}

// The number of samples a type would make; computed wide so that no
// iteration count overflows it.
int64_t SampleCount(int32_t type, int64_t points, int64_t iterations) {
    // Each segment leaves out its end point and the last point is added once. Three points at 16
    // iterations make 2 * 16 + 1 = 33 samples here and 2 * 32 + 1 = 65 for bezier. With no
    // iterations only the last point remains.
    if (type == ANIMCURVE_CATMULL_ROM) return iterations > 0 ? (points - 1) * iterations + 1 : 1;
    if (type == ANIMCURVE_BEZIER) return iterations > 0 ? (points - 1) * 2 * iterations + 1 : 1;
    return points;
}

}  // namespace

// The old samples go first, so a channel over the limit or with too few points for its type ends
// up empty and Evaluate gives 0 for it. The stamp is raised in those cases too.
void AnimationCurveChannel::RebuildSamples() {
    ++m_rebuilds;
    m_samples.clear();
    const auto count = static_cast<int64_t>(m_points.size());
    // For a curved type without points this comes out negative. That passes the limit test, and
    // the builder then stops at its own minimum of two points.
    const int64_t wanted = SampleCount(m_type, count, m_iterations);
    if (wanted > ANIMCURVE_MAX_SAMPLES) {
        LogConsole.Output("Animation curve channel needs %lld samples (more than %lld) and is left without any\n",
                          static_cast<long long>(wanted), static_cast<long long>(ANIMCURVE_MAX_SAMPLES));
    } else if (m_type == ANIMCURVE_CATMULL_ROM) {
        SampleCatmullRom();
    } else if (m_type == ANIMCURVE_BEZIER) {
        SampleBezier();
    } else {
        // Linear channels, and those with an unknown type, use the points themselves as samples;
        // m_iterations plays no part.
        m_samples.reserve(m_points.size());
        for (const CurvePoint* point : m_points) m_samples.push_back({point->m_x, point->m_value});
    }
    for (const CurvePoint* point : m_points) m_changeStamp = std::max(m_changeStamp, point->m_changeStamp);
}

// Values are scaled to 0..1 before the knot intervals are measured, so that a large value range
// does not outweigh x in the distances, and are scaled back when a sample is stored.
void AnimationCurveChannel::SampleCatmullRom() {
    const size_t n = m_points.size();
    if (n < 2) {
        LogConsole.Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    float ymin = m_points[0]->m_value, ymax = ymin;
    for (const CurvePoint* point : m_points) {
        ymin = std::min(ymin, point->m_value);
        ymax = std::max(ymax, point->m_value);
    }
    // The floor of 1 avoids a division by zero on a flat curve. Values from 2 to 10 give a range
    // of 8, so 6 becomes 0.5 and returns as 0.5 * 8 + 2 = 6; values from 0 to 0.5 keep their size.
    const float range = std::max(ymax - ymin, 1.0f);
    // The points normalised, with the first and the last repeated at the ends.
    std::vector<Vec2>& q = s_catmullScratch;
    // The buffer may still hold the tail of a longer channel, so the loops below are bounded by n
    // and not by its size.
    if (q.size() < n + 2) q.resize(n + 2);
    for (size_t i = 0; i < n; ++i) q[i + 1] = {m_points[i]->m_x, (m_points[i]->m_value - ymin) / range};
    // The repeated end points give the first and last segments their outer neighbours. Being
    // coincident they get the interval 0.1, which keeps the divisors t1 and t3 - t2 above zero.
    q[0] = q[1];
    q[n + 1] = q[n];
    const int32_t iterations = m_iterations;
    m_samples.reserve(static_cast<size_t>(SampleCount(ANIMCURVE_CATMULL_ROM, static_cast<int64_t>(n), iterations)));
    // Segment s runs from point s to point s + 1, which are k1 and k2 after the shift by one; k0
    // and k3 only shape the bend.
    for (size_t s = 0; s + 1 < n; ++s) {
        const Vec2 k0 = q[s], k1 = q[s + 1], k2 = q[s + 2], k3 = q[s + 3];
        const double t1 = KnotInterval(k0, k1);
        const double t2 = t1 + KnotInterval(k1, k2);
        const double t3 = t2 + KnotInterval(k2, k3);
        // Evaluate searches the samples by x and needs them in rising order, while the spline may
        // overshoot sideways. Each segment therefore starts its running maximum at its own first
        // point.
        float previousX = k1.x;
        for (int32_t j = 0; j < iterations; ++j) {
            // t goes from t1 up to, but not including, t2, since the next segment or the final
            // push supplies the end. At j = 0 the blends below all reduce to k1, so the curve
            // passes through its control points.
            const double t = t1 + j * (t2 - t1) / iterations;
            // The point is found by repeated interpolation: three blends over the neighbouring
            // knots, two over wider spans, then one over t1..t2. The knot of k0 is 0, which is why
            // plain t and t1 appear here.
            const Vec2 e1 = Blend(t1 - t, k0, t, k1, t1);
            const Vec2 e2 = Blend(t2 - t, k1, t - t1, k2, t2 - t1);
            const Vec2 e3 = Blend(t3 - t, k2, t - t2, k3, t3 - t2);
            const Vec2 f1 = Blend(t2 - t, e1, t, e2, t2);
            const Vec2 f2 = Blend(t3 - t, e2, t - t1, e3, t3 - t1);
            const Vec2 g = Blend(t2 - t, f1, t - t1, f2, t2 - t1);
            // x never goes back within a segment, nor past its end.
            previousX = std::min(std::max(previousX, g.x), k2.x);
            m_samples.push_back({previousX, g.y * range + ymin});
        }
    }
    // The last point is stored unscaled from the channel, so the end value is exact. With
    // iterations of 0 or less it is the only sample, and the curve is constant.
    m_samples.push_back({m_points[n - 1]->m_x, m_points[n - 1]->m_value});
}

// Each segment is a cubic from p to q. Its inner control points are p plus p's out-handle and q
// plus q's in-handle, so the first point's in-handle and the last point's out-handle have no
// effect.
void AnimationCurveChannel::SampleBezier() {
    const size_t n = m_points.size();
    if (n < 2) {
        LogConsole.Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        return;
    }
    if (m_iterations >= 1) {
        // A bezier segment gets two samples per iteration: 16 iterations step f through 0, 1/32
        // and so on to 31/32.
        const int32_t m = 2 * m_iterations;
        m_samples.reserve(static_cast<size_t>(SampleCount(ANIMCURVE_BEZIER, static_cast<int64_t>(n), m_iterations)));
        for (size_t s = 0; s + 1 < n; ++s) {
            const CurvePoint& p = *m_points[s];
            const CurvePoint& q = *m_points[s + 1];
            const Vec2 c0{p.m_x, p.m_value};
            const Vec2 c1{p.m_x + p.m_outHandle[0], p.m_value + p.m_outHandle[1]};
            const Vec2 c2{q.m_x + q.m_inHandle[0], q.m_value + q.m_inHandle[1]};
            const Vec2 c3{q.m_x, q.m_value};
            for (int32_t j = 0; j < m; ++j) {
                const float f = static_cast<float>(j) / static_cast<float>(m);
                const float g = 1.0f - f;
                // These are the cubic Bernstein weights, which add up to 1. At f = 0 only w0 is
                // left and the sample is p itself; at f = 0.5 they are 0.125, 0.375, 0.375 and
                // 0.125.
                const float w0 = g * g * g, w1 = 3.0f * g * g * f, w2 = 3.0f * g * f * f, w3 = f * f * f;
                m_samples.push_back({c0.x * w0 + c1.x * w1 + c2.x * w2 + c3.x * w3,
                                     c0.y * w0 + c1.y * w1 + c2.y * w2 + c3.y * w3});
            }
        }
    }
    m_samples.push_back({m_points[n - 1]->m_x, m_points[n - 1]->m_value});
}

// The checks run from cheap to costly: no samples at all, then a counter that has not moved since
// the last scan, then a walk over the points. Setters that change the type, iterations or points
// clear the samples and so force the first case.
void AnimationCurveChannel::UpdateSamples() {
    const int64_t counter = Sequence_ChangeCounter();
    if (m_samples.empty()) {
        RebuildSamples();
        m_changeStamp = counter;
        return;
    }
    if (m_checkedStamp >= counter) return;
    // Noted before the scan, so that further evaluations at the same counter value return above
    // without touching the points.
    m_checkedStamp = counter;
    for (CurvePoint* point : m_points) {
        if (point->IsChangedSince(m_changeStamp)) {
            RebuildSamples();
            m_changeStamp = counter;
            return;
        }
    }
}

float AnimationCurveChannel::Evaluate(float x) {
    UpdateSamples();
    const size_t m = m_samples.size();
    if (m == 0) return 0.0f;
    if (m == 1) return m_samples[0].y;
    if (x <= 0.0f)
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    // The search narrows to neighbours lo and hi and ends when mid falls on lo, so lo + 1 is a
    // valid index. With samples at 0, 0.25, 0.5, 0.75 and 1 and x = 0.6, lo becomes 2, then hi
    // becomes 3, and the segment from 0.5 to 0.75 is used.
    size_t lo = 0, hi = m - 1, mid = hi / 2;
    while (mid != lo) {
        if (m_samples[mid].x > x)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    const Sample a = m_samples[lo], b = m_samples[lo + 1];
    // Two samples at the same x form a step with no slope to follow; returning the earlier one
    // avoids dividing by zero.
    if (a.x == b.x) return a.y;
    // In the example of x = 0.6 this is 0.1 / 0.25 = 0.4, so the result lies four tenths of the
    // way from a.y to b.y.
    const float t = (x - a.x) / (b.x - a.x);
    return a.y + (b.y - a.y) * t;
}

// ---------------------------------------------------------------------------
// The curve table

namespace {

struct CurveTable {
    // Occupied slots only; slots.size() also counts the empty ones.
    int32_t count = 0;
    std::vector<AnimationCurve*> slots;  // capacity = size
};
CurveTable s_curves;

// The slot must exist and be empty: a curve standing there would be overwritten while still
// counted. The root added here is what FreeCurve and FreeAll take back.
void PlaceCurve(AnimationCurve* curve, int32_t slot) {
    s_curves.slots[static_cast<size_t>(slot)] = curve;
    curve->m_index = slot;
    ++s_curves.count;
    GC_AddRoot(curve);
}

}  // namespace

// A count of 5 gives 8, and 4 gives 4.
size_t DoubledCapacity(size_t count) {
    size_t capacity = count == 0 ? 0 : 1;
    while (capacity < count) capacity *= 2;
    return capacity;
}

AnimationCurve* AnimCurveManager::AddCurve() {
    auto free = std::find(s_curves.slots.begin(), s_curves.slots.end(), nullptr);
    if (free == s_curves.slots.end()) {
        const size_t capacity = s_curves.slots.size();
        // A full table of 4 grows to 8 and the new curve takes slot 4. Existing curves keep their
        // slots, so indices already handed out stay valid.
        s_curves.slots.resize(capacity == 0 ? 1 : capacity * 2, nullptr);
        // resize may move the storage, which invalidates the iterator found above; it is made
        // again from the old size.
        free = s_curves.slots.begin() + static_cast<std::ptrdiff_t>(capacity);
    }
    auto* curve = new AnimationCurve();
    PlaceCurve(curve, static_cast<int32_t>(free - s_curves.slots.begin()));
    return curve;
}

// The curve is looked up by address and not through m_index, so null or a curve outside the table
// is ignored and the count drops once per curve. Nothing is deleted here, and the other curves
// keep their indices.
void AnimCurveManager::FreeCurve(AnimationCurve* curve) {
    if (!curve) return;
    auto at = std::find(s_curves.slots.begin(), s_curves.slots.end(), curve);
    if (at == s_curves.slots.end()) return;
    *at = nullptr;
    --s_curves.count;
    curve->m_index = -1;
    GC_RemoveRoot(curve);
}

bool AnimCurveManager::ContainsCurve(const AnimationCurve* curve) {
    return curve && std::find(s_curves.slots.begin(), s_curves.slots.end(), curve) != s_curves.slots.end();
}

void AnimCurveManager::FreeAll() {
    for (AnimationCurve* curve : s_curves.slots) {
        if (!curve) continue;
        // The curves outlive the table, so each must stop claiming a slot. When one is destroyed
        // later, FreeCurve no longer finds it and leaves the count alone.
        curve->m_index = -1;
        GC_RemoveRoot(curve);
    }
    s_curves.slots.clear();
    s_curves.slots.shrink_to_fit();
    s_curves.count = 0;
}

int32_t AnimCurveManager::Capacity() { return static_cast<int32_t>(s_curves.slots.size()); }

bool AnimCurve_Exists(int32_t index) { return AnimCurve_Get(index) != nullptr; }

AnimationCurve* AnimCurve_Get(int32_t index) {
    // The upper bound is the capacity, so an index of an empty slot passes and yields its null.
    if (index < 0 || index >= AnimCurveManager::Capacity()) return nullptr;
    return s_curves.slots[static_cast<size_t>(index)];
}

// The text belongs to the curve and lasts only until it is renamed or destroyed.
const char* AnimCurve_GetName(int32_t index) {
    const AnimationCurve* curve = AnimCurve_Get(index);
    return curve && curve->m_named ? curve->m_name.c_str() : nullptr;
}

// Testing m_named keeps a curve that was never named from matching a search for empty text.
int32_t AnimCurve_Find(const char* name) {
    if (!name) return -1;
    for (const AnimationCurve* curve : s_curves.slots)
        if (curve && curve->m_named && curve->m_name == name) return curve->m_index;
    return -1;
}

// The list is not cleared first; what the caller has in it stays in front.
void AnimCurve_GetIds(std::vector<int32_t>* ids) {
    for (const AnimationCurve* curve : s_curves.slots)
        if (curve) ids->push_back(curve->m_index);
}

// ---------------------------------------------------------------------------
// Reading records

namespace {

namespace Acrv = FormLayout::AnimCurveRecord;

// One channel as read, before any object is made.
struct StagedChannel {
    // The name and the points refer straight into the file image, which must stay in place until
    // BuildChannels has copied them.
    const char* name;
    int32_t type;
    int32_t iterations;
    const uint8_t* points;
    uint32_t pointCount;
};
struct StagedCurve {
    const char* name = nullptr;
    std::vector<StagedChannel> channels;
};

// A text of the image: its offset inside it and its terminator too.
bool TextInImage(uint32_t offset, const char** text) {
    // No name counts as success with a null text, so callers can tell it from a damaged offset,
    // which returns false.
    if (offset == 0) {
        *text = nullptr;
        return true;
    }
    if (offset >= g_GameFileSize) return false;
    // The search for the terminator stops at the end of the image, so a text running off the end
    // is reported as damage instead of being read past it.
    const void* end = std::memchr(g_pGameFileBase + offset, 0, g_GameFileSize - offset);
    *text = end ? reinterpret_cast<const char*>(g_pGameFileBase + offset) : nullptr;
    return end != nullptr;
}

// Reads the channels at *cursor up to end; what names the record in the
// message of any damage.
bool StageChannels(const uint8_t** cursor, const uint8_t* end, uint32_t channelCount, const std::string& what,
                   StagedCurve* curve) {
    using FormView::U32;
    // Reading goes on in a copy, and the caller's cursor moves only once all the channels have
    // passed.
    const uint8_t* at = *cursor;
    // This comes before the reserve, so a damaged count cannot ask for a huge allocation. Each
    // channel takes at least its 16-byte header.
    if (!FormView::CountFits(channelCount, Acrv::ChannelSize, static_cast<uint64_t>(end - at))) {
        GameFile_Error("Damaged game file: %s lists %u channels, more than the file holds", what.c_str(), channelCount);
        return false;
    }
    curve->channels.reserve(channelCount);
    for (uint32_t c = 0; c < channelCount; ++c) {
        // The count check above looked at headers alone. Points of earlier channels may have used
        // up the room since, so each header is tested again.
        if (end - at < static_cast<std::ptrdiff_t>(Acrv::ChannelSize)) {
            GameFile_Error("Damaged game file: %s: channel %u lies outside the file", what.c_str(), c);
            return false;
        }
        StagedChannel channel{};
        if (!TextInImage(U32(at + Acrv::ChannelName), &channel.name)) {
            GameFile_Error("Damaged game file: %s: the name of channel %u lies outside the file", what.c_str(), c);
            return false;
        }
        channel.type = FormView::I32(at + Acrv::ChannelType);
        channel.iterations = FormView::I32(at + Acrv::ChannelIterations);
        channel.pointCount = U32(at + Acrv::ChannelPointCount);
        at += Acrv::ChannelSize;
        if (!FormView::CountFits(channel.pointCount, Acrv::PointSize, static_cast<uint64_t>(end - at))) {
            GameFile_Error("Damaged game file: %s: channel %u lists %u points, more than the file holds",
                           what.c_str(), c, channel.pointCount);
            return false;
        }
        channel.points = at;
        // Widened before multiplying so that a large count does not wrap in 32 bits; 3 points
        // advance the cursor by 72 bytes.
        at += static_cast<size_t>(channel.pointCount) * Acrv::PointSize;
        curve->channels.push_back(channel);
    }
    *cursor = at;
    return true;
}

// Staging has checked the ranges, so nothing here can fail. Samples are not built; the first
// Evaluate finds none and makes them.
void BuildChannels(const StagedCurve& staged, AnimationCurve* curve) {
    using FormView::F32;
    std::vector<AnimationCurveChannel*> channels;
    channels.reserve(staged.channels.size());
    for (const StagedChannel& s : staged.channels) {
        auto* channel = new AnimationCurveChannel();
        if (s.name) {
            channel->m_name = s.name;
            channel->m_named = true;
        }
        channel->m_type = s.type;
        channel->m_iterations = s.iterations;
        std::vector<CurvePoint*> points;
        points.reserve(s.pointCount);
        for (uint32_t p = 0; p < s.pointCount; ++p) {
            const uint8_t* at = s.points + static_cast<size_t>(p) * Acrv::PointSize;
            auto* point = new CurvePoint();
            // The six floats fill the 24 bytes of a point record in order: x, value, in-handle,
            // out-handle.
            point->m_x = F32(at);
            point->m_value = F32(at + 4);
            point->m_inHandle[0] = F32(at + 8);
            point->m_inHandle[1] = F32(at + 12);
            point->m_outHandle[0] = F32(at + 16);
            point->m_outHandle[1] = F32(at + 20);
            point->Touch();
            points.push_back(point);
        }
        channel->SetPoints(std::move(points));
        channels.push_back(channel);
    }
    curve->SetChannels(std::move(channels));
}

}  // namespace

bool AnimCurve_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    using FormView::U32;
    // The size test must come first: it allows the count to be read and keeps size - Offsets from
    // wrapping below zero.
    if (size < Acrv::Offsets || !FormView::CountFits(U32(body + Acrv::Count), 4, size - Acrv::Offsets)) {
        GameFile_Error("Damaged game file: the animation curve count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body + Acrv::Count);
    const uint8_t* end = fileBase + g_GameFileSize;
    // Every record is read and checked before any curve is made.
    std::vector<StagedCurve> staged(count);
    // Needed because an unnamed curve without channels stages exactly like a position that has no
    // record.
    std::vector<bool> present(count, false);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + Acrv::Offsets + 4 * i);
        if (offset == 0) continue;
        const std::string what = "animation curve " + std::to_string(i);
        // The record's fixed part has to lie inside the file before its name and channel count are
        // read.
        if (!FormView::Fits(offset, Acrv::CurveSize, g_GameFileSize)) {
            GameFile_Error("Damaged game file: %s lies outside the file", what.c_str());
            return false;
        }
        const uint8_t* record = fileBase + offset;
        if (!TextInImage(U32(record + Acrv::CurveName), &staged[i].name)) {
            GameFile_Error("Damaged game file: the name of %s lies outside the file", what.c_str());
            return false;
        }
        const uint8_t* cursor = record + Acrv::CurveSize;
        if (!StageChannels(&cursor, end, U32(record + Acrv::CurveChannelCount), what, &staged[i])) return false;
        present[i] = true;
    }
    // Curves already in the table and not from an earlier chunk (those the
    // sprites' sequence blocks own, read before this chunk) stay in it, in
    // the slots after the chunk's: no script has seen their indices yet.
    std::vector<AnimationCurve*> kept;
    // Collected before the slots are overwritten below, since the table may hold the only pointer
    // to these curves.
    for (AnimationCurve* curve : s_curves.slots)
        if (curve && !curve->m_fromDataFile) kept.push_back(curve);
    for (AnimationCurve* curve : s_curves.slots)
        if (curve && curve->m_fromDataFile) {
            // Curves of an earlier chunk lose their slot and their root. One still referenced
            // elsewhere lives on with index -1.
            curve->m_index = -1;
            GC_RemoveRoot(curve);
        }
    // The curve of position i sits in slot i; empty positions stay free. The
    // capacity is what doubling from 1 gives for the chunk's count.
    s_curves.slots.assign(DoubledCapacity(count), nullptr);
    // Both loops below go through PlaceCurve, which counts each curve again from zero.
    s_curves.count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!present[i]) continue;
        auto* curve = new AnimationCurve();
        if (staged[i].name) {
            curve->m_name = staged[i].name;
            curve->m_named = true;
        }
        BuildChannels(staged[i], curve);
        // Marks the curve for replacement when another chunk is loaded.
        curve->m_fromDataFile = true;
        PlaceCurve(curve, static_cast<int32_t>(i));
    }
    // Kept curves start after the last position of the chunk and do not fill its gaps. With a
    // count of 5 and two kept curves they take slots 5 and 6 of 8; with a count of 4 the table is
    // full and first doubles to 8.
    size_t slot = count;
    for (AnimationCurve* curve : kept) {
        if (slot == s_curves.slots.size()) s_curves.slots.resize(slot == 0 ? 1 : slot * 2, nullptr);
        PlaceCurve(curve, static_cast<int32_t>(slot++));
    }
    return true;
}

// The curve is made only after its whole record has been checked, so damage leaves both the table
// and the caller's cursor as they were. Without addToTable the curve has index -1 and is not made
// a root here, so the caller must keep it reachable.
AnimationCurve* AnimCurve_ReadRecord(const uint8_t** cursor, const uint8_t* end, bool addToTable) {
    const uint8_t* at = *cursor;
    if (end - at < static_cast<std::ptrdiff_t>(Acrv::EmbeddedSize)) {
        GameFile_Error("Damaged game file: an embedded animation curve lies outside the file");
        return nullptr;
    }
    StagedCurve staged;
    const uint32_t channels = FormView::U32(at + Acrv::EmbeddedChannelCount);
    at += Acrv::EmbeddedSize;
    if (!StageChannels(&at, end, channels, "an embedded animation curve", &staged)) return nullptr;
    AnimationCurve* curve = addToTable ? AnimCurveManager::AddCurve() : new AnimationCurve();
    BuildChannels(staged, curve);
    *cursor = at;
    return curve;
}
