// Track evaluation: the point lists of parametric tracks and their reads,
// the image-speed integral, and the evaluation of a track's child tracks
// into its node's values.
//   ---- Point lists
//   ---- Reading a channel
//   ---- The image-speed integral
//   ---- Evaluating a track's children
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Track.h"

#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_Structs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// Point lists

bool SequenceParamTrack::KeyframesChangedSince(int64_t stamp) {
    // Keyframes live in the store at the end of the link chain, so a linked track reports the
    // changes of the track it ends in. No store counts as unchanged.
    SequenceKeyframeStore* store = LinkChainEnd()->m_store;
    return store && store->IsChangedSince(stamp);
}

// Without a store the stamp is -1, which cannot raise the stamp RefreshStale keeps, because it
// takes the larger of the two.
int64_t SequenceParamTrack::KeyframesStamp() const {
    SequenceKeyframeStore* store = const_cast<SequenceParamTrack*>(this)->LinkChainEnd()->m_store;
    return store ? store->m_changeStamp : -1;
}

// The channel is ignored here, since real and audio effect data hold one number. Data of another
// type reads as 0.
float SequenceParamTrack::PlainValue(const SequenceKeyframeData* data, int32_t) const {
    if (data->m_type == SEQ_TRACK_REAL) return static_cast<const SequenceRealKeyframeData*>(data)->m_value;
    if (data->m_type == SEQ_TRACK_AUDIOEFFECT)
        return static_cast<const SequenceAudioEffectKeyframeData*>(data)->m_value;
    return 0.0f;
}

// Splits the packed colour into fractions. For 0xFF804020, channel 1 shifts by 0 and gives 0x20,
// or 32 / 255 = 0.125; channel 3 shifts by 16 and gives 0x80, about 0.502. Data that is not a
// colour goes to the base read.
float SequenceColourTrack::PlainValue(const SequenceKeyframeData* data, int32_t channel) const {
    if (data->m_type != SEQ_TRACK_COLOUR) return SequenceParamTrack::PlainValue(data, channel);
    const uint32_t colour = static_cast<const SequenceColourKeyframeData*>(data)->m_colour;
    // Channel 0 alpha, 1 red, 2 green, 3 blue of 0xAABBGGRR.
    static constexpr int32_t kShift[4] = {24, 0, 8, 16};
    // A channel outside 0 to 3 reads as alpha, which keeps the table index in range.
    const int32_t shift = kShift[channel >= 0 && channel < 4 ? channel : 0];
    return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
}

namespace {

// Only these three types may be cast to SequenceCurveKeyframeData, so AddKeyframePoints tests this
// before its cast.
bool IsCurveData(const SequenceKeyframeData* data) {
    return data->m_type == SEQ_TRACK_REAL || data->m_type == SEQ_TRACK_COLOUR || data->m_type == SEQ_TRACK_AUDIOEFFECT;
}

// Points of one keyframe for one channel; scale multiplies curve values and
// holdEnd shortens the holds (the colour track's lists end a frame earlier).
void AddKeyframePoints(SequenceParamTrack* track, std::vector<SequenceParamTrack::Point>* points,
                       const SequenceKeyframeStore* store, int32_t k, int32_t channel, float length, float scale,
                       float holdEnd) {
    SequenceKeyframe* key = store->At(k);
    SequenceKeyframeData* data = key->ChannelOrFirst(channel);
    // A keyframe without usable data adds no points; its neighbours are then joined directly in
    // the list.
    if (!data || !IsCurveData(data)) return;
    const auto* cd = static_cast<const SequenceCurveKeyframeData*>(data);
    const bool last = k + 1 == store->GetKeyframeCount();
    const SequenceKeyframe* next = last ? nullptr : store->At(k + 1);
    // A plain value gives one point at its frame and, if it is held, a second with the same value
    // where the hold stops. Interpolation between the two is flat, so any ramp starts only after
    // the second.
    if (!cd->HasCurve()) {
        // Goes through the virtual PlainValue, so colour tracks yield the byte for this channel.
        // It is already a fraction, which is why scale is not applied here.
        const float value = track->PlainValue(data, channel);
        points->push_back({key->m_frame, value});
        if (key->m_stretch && next) {
            // With keys at 10 and 20 and a holdEnd of 1, the points are at 10 and 19, and the next
            // key adds its own at 20. Keys one frame apart or less need no hold point.
            if (next->m_frame > key->m_frame + 1.0f) points->push_back({next->m_frame - holdEnd, value});
        } else if (key->m_stretch) {
            // The last stretched key holds to one frame past the track's length, and holdEnd plays
            // no part: with length 60 it ends at 61.
            if ((length + 1.0f) - key->m_frame > 1.0f) points->push_back({length + 1.0f, value});
        } else if (key->m_length > 1.0f) {
            // An unstretched key holds for its own length: frame 10, length 5 and holdEnd 0 put
            // the second point at 15. A length of 1 or less leaves the single point.
            points->push_back({key->m_frame + key->m_length - holdEnd, value});
        }
        return;
    }
    AnimationCurve* curve = cd->Curve();
    // A missing curve is logged and adds nothing, so the remaining keyframes still build.
    if (!curve) {
        LogConsole.Output("Could not find anim curve.\n");
        return;
    }
    // Curves run over whole frames, so a length of 12.7 is sampled over 12. A stretched key
    // replaces this with the distance to the next key or to the track's end.
    float duration = std::trunc(key->m_length);
    if (key->m_stretch && next) {
        // If the next key is not later, the key's own length stays in use, which keeps the
        // distance from being zero or negative.
        if (next->m_frame > key->m_frame) duration = std::trunc(next->m_frame - key->m_frame);
    } else if (key->m_stretch) {
        // Written as a negated test so that a length that is not a number is turned away too.
        if (!(length + 1.0f > 0.0f)) return;
        duration = std::trunc((length + 1.0f) - key->m_frame);
    }
    if (curve->m_channels.empty()) return;
    // A channel beyond the curve's last uses the last one, so a curve with a single channel drives
    // all four channels of a colour.
    const size_t c = static_cast<size_t>(channel) < curve->m_channels.size() ? static_cast<size_t>(channel)
                                                                             : curve->m_channels.size() - 1;
    AnimationCurveChannel* curveChannel = curve->m_channels[c];
    // The samples must be brought up to date before the loop below reads them.
    curveChannel->UpdateSamples();
    // Sample x is a fraction of the duration: a key at 10 lasting 20 frames puts x = 0.5 at frame
    // 20. Colour tracks pass a scale of 1 / 255, so a curve value of 255 becomes 1.
    for (const AnimationCurveChannel::Sample& s : curveChannel->m_samples)
        points->push_back({key->m_frame + s.x * duration, s.y * scale});
}

// Counts the points, notes whether their times never fall and starts the
// reads' hint afresh.
void FinishList(SequenceParamTrack::Channel* list) {
    // An empty list gets a count of 0, which tells it from a slot not built yet, marked by -1.
    // Equal neighbouring times are allowed; a falling time, or one that is not a number, sets hint
    // to -1, and ReadList then trusts neither the hint nor the segment's range.
    const std::vector<SequenceParamTrack::Point>& p = list->points;
    list->count = static_cast<int32_t>(p.size());
    list->hint = 0;
    for (size_t i = 1; i < p.size(); ++i)
        if (!(p[i - 1].time <= p[i].time)) list->hint = -1;
}

}  // namespace

// Rebuilds one channel's list from nothing. The keyframes come from the end of the link chain,
// while the list, the hold setting and the rebuild count belong to this track.
void SequenceParamTrack::BuildChannelPoints(int32_t channel, float length) {
    if (channel < 0) return;
    if (static_cast<size_t>(channel) >= m_channels.size()) m_channels.resize(static_cast<size_t>(channel) + 1);
    // Taken after the resize, which may move the slots and would leave an earlier reference
    // dangling.
    Channel& list = m_channels[static_cast<size_t>(channel)];
    list.points.clear();
    ++m_pointRebuilds;
    const SequenceKeyframeStore* store = LinkChainEnd()->m_store;
    const int32_t n = store ? store->GetKeyframeCount() : 0;
    // Keyframes are added in store order, with no sort afterwards; FinishList only records whether
    // the times came out in order.
    for (int32_t k = 0; k < n; ++k) AddKeyframePoints(this, &list.points, store, k, channel, length, 1.0f, m_holdEnd);
    FinishList(&list);
}

// The same steps as the base build, but curve values are divided by 255 so that they match the
// fractions PlainValue gives.
void SequenceColourTrack::BuildChannelPoints(int32_t channel, float length) {
    if (channel < 0) return;
    if (static_cast<size_t>(channel) >= m_channels.size()) m_channels.resize(static_cast<size_t>(channel) + 1);
    Channel& list = m_channels[static_cast<size_t>(channel)];
    list.points.clear();
    ++m_pointRebuilds;
    const SequenceKeyframeStore* store = LinkChainEnd()->m_store;
    const int32_t n = store ? store->GetKeyframeCount() : 0;
    for (int32_t k = 0; k < n; ++k)
        AddKeyframePoints(this, &list.points, store, k, channel, length, 1.0f / 255.0f, m_holdEnd);
    FinishList(&list);
}

// Rebuilds lists whose keyframes may have changed. The channel must not be negative, as it is used
// as an index here; EvaluateChannel turns negative ones away first.
void SequenceParamTrack::RefreshStale(int32_t channel, float length) {
    const auto slots = static_cast<int32_t>(m_channels.size());
    // An empty list counts as not built, so asking for it builds it again.
    const bool built = channel < slots && m_channels[static_cast<size_t>(channel)].count > 0;
    if (built) {
        const int64_t counter = Sequence_ChangeCounter();
        // If nothing has raised the global counter since the last check, the keyframes need not be
        // examined at all.
        if (m_checkedStamp >= counter) return;
        // The counter also moves for changes elsewhere, so the track's own keyframes are asked.
        // The check is noted either way, so the next call at the same counter returns early.
        const bool changed = KeyframesChangedSince(m_changeStamp);
        m_checkedStamp = counter;
        if (!changed) return;
    }
    // Every channel built before, the one asked for, and the slots beyond.
    const int32_t top = std::max(channel, slots - 1);
    // One stamp covers all the lists, so those already built must be rebuilt along with the one
    // asked for, or their stale points would pass as current. With one slot and channel 3 asked
    // for, channels 1, 2 and 3 are all built.
    for (int32_t c = 0; c <= top; ++c)
        if (c >= slots || c == channel || m_channels[static_cast<size_t>(c)].count != -1) BuildChannelPoints(c, length);
    // Raised only after the rebuild, and never lowered, even if the link chain now ends in a store
    // with an older stamp.
    m_changeStamp = std::max(m_changeStamp, KeyframesStamp());
}

// ---------------------------------------------------------------------------
// Reading a channel

namespace {
constexpr float kForever = std::numeric_limits<float>::infinity();
}  // namespace

// Reads a list as it stands, without refreshing it. A slot that is unbuilt or empty gives false
// and leaves the output as it was.
bool SequenceParamTrack::ReadPoints(int32_t channel, float head, float* out, Still* still, Segment* segment) {
    if (channel < 0 || static_cast<size_t>(channel) >= m_channels.size()) return false;
    Channel& list = m_channels[static_cast<size_t>(channel)];
    if (list.count <= 0) return false;
    return ReadList(list, head, out, still, segment);
}

// Finds the segment around the head, then its value and, on request, the range over which that
// answer lasts. The list must hold at least one point, which ReadPoints has checked.
bool SequenceParamTrack::ReadList(Channel& list, float head, float* out, Still* still, Segment* segment) const {
    const Point* p = list.points.data();
    const auto n = static_cast<int32_t>(list.points.size());
    // The last point at or before the head (-1 before the first).
    int32_t lo;
    if (head < p[0].time) {
        // Before the first point the first value is given, as if it had been held from the start.
        lo = -1;
    } else if (head > p[n - 1].time) {
        lo = n - 1;
    } else {
        // In a list whose times never fall the segment of the last read
        // usually still holds the head (heads move little between steps).
        // The segment after it holds the head when the head has just moved
        // on (playing forward).
        const bool sorted = list.hint >= 0;
        lo = list.hint;
        // The next point must lie strictly after the head, so among points at the same time the
        // last one wins. With times 0, 10, 10 and 20 and the head at 10, index 2 holds, and a jump
        // at 10 shows its new value.
        const auto holds = [&](int32_t i) { return i < n && p[i].time <= head && (i + 1 == n || p[i + 1].time > head); };
        if (sorted && !holds(lo) && holds(lo + 1)) list.hint = ++lo;
        if (!(sorted && holds(lo))) {
            // Halves the span while keeping low at a point not after the head. The head has been
            // compared with both ends already, so index 0 is a valid start.
            int32_t low = 0, high = n;
            while (high - low > 1) {
                const int32_t mid = (low + high) / 2;
                if (p[mid].time <= head)
                    low = mid;
                else
                    high = mid;
            }
            lo = low;
            // An unsorted list keeps its -1, since a stored index would make it look sorted to the
            // next read.
            if (sorted) list.hint = low;
        }
    }
    const Point a = p[lo < 0 ? 0 : lo];
    // Both before the first point and from the last one on there is no second point to blend with,
    // so b repeats a and the value is constant.
    const bool last = lo < 0 || lo + 1 == n;
    const Point b = last ? a : p[lo + 1];
    // A step, or a flat segment, gives its first value exactly.
    const bool line = !last && m_interpolation != 0 && a.value != b.value;
    *out = line ? Sequence_LineValue(a.value, b.value, Sequence_SegmentPlace(a.time, b.time, head)) : a.value;
    // Plain reads stop here and skip the work on ranges.
    if (!still && !segment) return true;
    // Before the first point any list holds; elsewhere only one whose times
    // never fall is known to.
    const bool known = lo < 0 || list.hint >= 0;
    // For points (0, 1), (10, 1) and (20, 5), a head at 4 gives value 1 over 0 to 10. A head at 15
    // gives the line from 10 to 20 with value 3.
    const float from = lo < 0 ? -kForever : a.time;
    const float to = lo < 0 ? a.time : last ? kForever : b.time;
    if (still) {
        // A constant stretch cuts the caller's range down to the part shared by all its reads. A
        // moving value, or a list with unordered times, leaves no such range.
        if (known && !line) still->Narrow(from, to);
        else still->Clear();
    }
    if (segment) *segment = {from, to, a.time, a.value, b.time, b.value, line, known};
    return true;
}

bool SequenceParamTrack::EvaluateChannel(int32_t channel, float* out, float head, float length) {
    if (!out || channel < 0) return false;
    // Must come before the read, as ReadPoints neither builds nor updates lists.
    Refresh(channel, length);
    return ReadPoints(channel, head, out);
}

bool SequenceParamTrack::Evaluate(int32_t channel, float* out, float head, float length) {
    // A disabled track, or one without keyframes of its own, has no value; the caller's output is
    // not touched.
    if (HasModifier(SEQ_MODIFIER_DISABLED) || !m_store || m_store->GetKeyframeCount() == 0) return false;
    // The qualified call avoids virtual dispatch for real tracks. Other types need the virtual
    // call, because audio effect tracks read their points differently.
    if (m_type == SEQ_TRACK_REAL) return SequenceParamTrack::EvaluateChannel(channel, out, head, length);
    return EvaluateChannel(channel, out, head, length);
}

// Cuts off the fraction instead of rounding: 0.5 becomes 127.5 and then 127. Values above 1 stop
// at 255, and negative ones, or one that is not a number, give 0.
uint32_t SequenceColourTrack::ByteOf(float value) {
    const float scaled = value * 255.0f;
    return scaled > 0.0f ? std::min(static_cast<uint32_t>(scaled), 255u) : 0u;
}

// Reads four channels and packs them. If segments is given it must have room for four, in the
// order alpha, red, green, blue. The still range ends up as the part that all four channels share.
bool SequenceColourTrack::EvaluateColour(uint32_t* out, float head, float length, Still* still, Segment* segments) {
    if (HasModifier(SEQ_MODIFIER_DISABLED) || !m_store || m_store->GetKeyframeCount() == 0) return false;
    uint32_t bytes[4];  // alpha, red, green, blue
    for (int32_t c = 0; c < 4; ++c) {
        float value;
        // One channel without points fails the whole colour. The output is written only after the
        // loop, so it keeps its former value.
        if (!ReadChannel(c, &value, head, length, still, segments ? &segments[c] : nullptr)) return false;
        // Bytes 255, 32, 64 and 128 for alpha, red, green and blue pack to 0xFF804020.
        bytes[c] = ByteOf(value);
    }
    *out = bytes[0] << 24 | bytes[3] << 16 | bytes[2] << 8 | bytes[1];
    return true;
}

// The channel is the row in the parameter table, taken from the bus for a bus track and otherwise
// from the track's effect. With no effect yet, or no such row, there is no default, and
// EvaluateChannel then gives no value.
bool SequenceAudioEffectTrack::ParamDefault(int32_t channel, float* value, bool* integer) const {
    int32_t rows = 0;
    const AudioParamDesc* table = nullptr;
    if (m_subType == SEQ_PROP_AUDIO_BUS)
        table = AudioBus::GetParamTable(&rows);
    else if (m_effect)
        table = m_effect->GetParamTable(&rows);
    if (!table || channel < 0 || channel >= rows) return false;
    *value = static_cast<float>(table[channel].defaultValue);
    *integer = table[channel].integer != 0;
    return true;
}

// Differs from the base read before the first point, where the parameter's default takes part, and
// in rounding interpolated whole-number parameters down.
bool SequenceAudioEffectTrack::EvaluateChannel(int32_t channel, float* out, float head, float length) {
    if (!out || channel < 0) return false;
    float reference = 0.0f;
    bool integer = false;
    if (!ParamDefault(channel, &reference, &integer)) return false;
    Refresh(channel, length);
    if (static_cast<size_t>(channel) >= m_channels.size()) return false;
    const Channel& list = m_channels[static_cast<size_t>(channel)];
    if (list.count <= 0) return false;
    const std::vector<Point>& p = list.points;
    // Channel 0 steps from point to point whatever the track's interpolation is.
    const bool interpolate = m_interpolation != 0 && channel != 0;
    const auto lerp = [&](Point a, Point b) {
        const float t = (head - a.time) / (b.time - a.time);
        const float v = a.value + (b.value - a.value) * t;
        return integer ? std::floor(v) : v;
    };
    // The default acts as a point at frame 0. With default 2, a first point of 8 at frame 10 and
    // the head at 5, t is 0.5 and the value is 5. Without interpolation the default holds until
    // the first point.
    if (head < p.front().time) {
        if (!interpolate) {
            *out = reference;
            return true;
        }
        // A first point on frame 0 leaves a span of no length, and lerp would divide by zero.
        if (p.front().time == 0.0f) return false;
        // A first point before frame 0 makes the span from 0 negative: t is
        // 0, the default.
        if (p.front().time < 0.0f) {
            *out = integer ? std::floor(reference) : reference;
            return true;
        }
        *out = lerp({0.0f, reference}, p.front());
        return true;
    }
    if (head > p.back().time) {
        *out = p.back().value;
        return true;
    }
    size_t lo = 0, hi = p.size();
    // This search keeps no hint. It ends on the last point at or before the head when the times
    // are in order.
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (p[mid].time <= head)
            lo = mid;
        else
            hi = mid;
    }
    if (interpolate && lo + 1 < p.size()) {
        // Two points at one time would divide by zero in lerp, so the read gives no value.
        if (p[lo + 1].time == p[lo].time) return false;
        *out = lerp(p[lo], p[lo + 1]);
    } else {
        *out = p[lo].value;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The image-speed integral

bool SequenceParamTrack::IntegrateChannel(int32_t channel, float* out, float from, float to) {
    // Sums the channel's value over the frames from one time to another. It uses the list as it
    // stands, so an earlier read of this track's channel must have built it.
    if (!out || HasModifier(SEQ_MODIFIER_DISABLED) || !m_store || m_store->GetKeyframeCount() == 0) return false;
    if (channel < 0 || static_cast<size_t>(channel) >= m_channels.size()) return false;
    const std::vector<Point>& p = m_channels[static_cast<size_t>(channel)].points;
    if (m_channels[static_cast<size_t>(channel)].count <= 0) return false;
    // A span that is empty or runs backwards advances nothing and still counts as a result.
    if (!(to - from > 0.0f)) {
        *out = 0.0f;
        return true;
    }
    if (p.size() == 1) {
        *out = (to - from) * p[0].value;
        return true;
    }
    double sum = 0.0;
    // The part before the first point takes the first value, as ReadList does, and stops at the
    // end of the span if that comes sooner.
    const double before = std::min(p.front().time, to) - from;
    if (before > 0.0) sum += before * p.front().value;
    for (size_t j = 0; j + 1 < p.size(); ++j) {
        const Point a = p[j], b = p[j + 1];
        if (!(a.time < to && b.time > from)) continue;
        // Each segment is clipped to the span asked for, so partly covered ones count only for
        // their share.
        const double x0 = std::max(from, a.time), x1 = std::min(b.time, to);
        if (!(x1 > x0)) continue;
        if (m_interpolation == 1 && b.time > a.time) {
            // The mean of a line's two ends times its width is its exact area. For points (0, 1)
            // and (10, 3) from 5 to 15, the ends are 2 and 3, so this part gives 5 * 2.5 = 12.5.
            const auto at = [&](double x) { return a.value + (b.value - a.value) * (x - a.time) / (b.time - a.time); };
            sum += (x1 - x0) * (at(x0) + at(x1)) / 2.0;
        } else {
            sum += (x1 - x0) * a.value;
        }
    }
    // The last value carries on to the end of the span: in the same example, 5 frames of 3 add 15,
    // for 27.5 in all. A total below zero is then given as 0.
    const double after = to - std::max(from, p.back().time);
    if (after > 0.0) sum += after * p.back().value;
    *out = static_cast<float>(std::max(sum, 0.0));
    return true;
}

// ---------------------------------------------------------------------------
// Evaluating a track's children

namespace {

// The types that are cast to SequenceParamTrack in this section; bool and string tracks must not
// reach those casts.
bool IsParametric(int32_t type) {
    return type == SEQ_TRACK_REAL || type == SEQ_TRACK_COLOUR || type == SEQ_TRACK_AUDIOEFFECT;
}

// A number from one channel of the end of a child's link chain. A colour
// track gives its packed colour as the number; bool and string tracks give
// nothing. Real and colour reads narrow still; other reads clear it.
bool EvalNumber(SequenceTrack* end, int32_t channel, float* out, float head, float length,
                SequenceParamTrack::Still* still) {
    if (end->m_type == SEQ_TRACK_COLOUR) {
        uint32_t colour;
        if (!static_cast<SequenceColourTrack*>(end)->EvaluateColour(&colour, head, length, still)) return false;
        *out = static_cast<float>(colour);
        return true;
    }
    if (!IsParametric(end->m_type)) return false;
    auto* track = static_cast<SequenceParamTrack*>(end);
    // A real track evaluates as the base class does, without the virtual
    // calls.
    if (end->m_type == SEQ_TRACK_REAL) {
        if (track->HasModifier(SEQ_MODIFIER_DISABLED) || !track->m_store || track->m_store->GetKeyframeCount() == 0)
            return false;
        return track->ReadChannel(channel, out, head, length, still);
    }
    // Audio effect reads report no range, so nothing may be assumed to hold beyond this head.
    if (still) still->Clear();
    return track->Evaluate(channel, out, head, length);
}

// A packed colour from channel 0; a real value is read as a colour number.
bool EvalColour(SequenceTrack* end, uint32_t* out, float head, float length, SequenceParamTrack::Still* still) {
    if (end->m_type == SEQ_TRACK_COLOUR)
        return static_cast<SequenceColourTrack*>(end)->EvaluateColour(out, head, length, still);
    float value;
    // The number goes through a signed 64-bit integer on its way to 32 bits, so a negative one
    // wraps round: -1 becomes 0xFFFFFFFF.
    if (!EvalNumber(end, 0, &value, head, length, still)) return false;
    *out = static_cast<uint32_t>(static_cast<int64_t>(value));
    return true;
}

// Each byte / 255, from a table made once.
struct ByteFractions {
    float of[256];
    ByteFractions() {
        for (int32_t b = 0; b < 256; ++b) of[b] = static_cast<float>(b) / 255.0f;
    }
};
const ByteFractions s_bytes;

// Writes red, green, blue, alpha from the lowest byte up: 0xFF804020 gives about 0.125, 0.251,
// 0.502 and 1.
void UnpackColour(uint32_t colour, float rgba[4]) {
    rgba[0] = s_bytes.of[colour & 0xFFu];
    rgba[1] = s_bytes.of[(colour >> 8) & 0xFFu];
    rgba[2] = s_bytes.of[(colour >> 16) & 0xFFu];
    rgba[3] = s_bytes.of[colour >> 24];
}

int32_t EffectTypeOf(int32_t property) {
    static constexpr int32_t kTypes[] = {
        AUDIO_EFFECT_BITCRUSHER, AUDIO_EFFECT_COMPRESSOR, AUDIO_EFFECT_DELAY, AUDIO_EFFECT_GAIN,
        AUDIO_EFFECT_HISHELF,    AUDIO_EFFECT_HPF2,       AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_LPF2,
        AUDIO_EFFECT_PEAKEQ,     AUDIO_EFFECT_REVERB1,    AUDIO_EFFECT_TREMOLO,
    };
    // The table follows the numbering of the properties, so 35 takes the first entry and 45 the
    // last. There is no range check; only the effect rows of the switch below call this.
    return kTypes[property - SEQ_PROP_AUDIO_BITCRUSHER];
}

// Each parameter i of a bus or effect takes channel i of the child; a
// channel without a value keeps the current value.
template <class Target>
void DriveParams(Target* target, SequenceTrack* end, float head, float length) {
    // Works on a list of the current values, so a channel that fails to evaluate writes back the
    // number it already had.
    std::vector<double> params = target->GetParams();
    for (size_t i = 0; i < params.size(); ++i) {
        float value;
        if (IsParametric(end->m_type) &&
            static_cast<SequenceParamTrack*>(end)->Evaluate(static_cast<int32_t>(i), &value, head, length))
            params[i] = value;
        target->SetParam(static_cast<int32_t>(i), params[i]);
    }
}

}  // namespace

namespace {

// Makes a plan from the reads of an evaluation, in their order.
struct PlanMaker {
    // May be null when no plan is wanted. Add is then not reached, because record tests plannable
    // first.
    SequenceEvalPlan* plan;
    const unsigned char* base;  // the values written
    // Held values fill their array from the front. Plain lines fill theirs from the front and
    // colour lines from the back, and as all reads together stay within kMaxOps, the two ends
    // cannot meet.
    int32_t ops = 0, heldOps = 0, lineOps = 0, colourOps = 0;
    // The range in which every recorded segment still applies: segments 0 to 10 and 4 to 20 leave
    // 4 to 10.
    float from = -kForever, to = kForever;

    // The read of a channel that wrote the field from the segment; false
    // when a replay cannot give it.
    bool Add(const float* field, const SequenceParamTrack::Segment& s, bool colourByte, SequenceParamTrack* track,
             int32_t channel) {
        // The field is kept as a byte distance from the start of the values, so a plan holds no
        // pointer into them.
        const auto offset = static_cast<uint16_t>(reinterpret_cast<const unsigned char*>(field) - base);
        // A value written twice would need the writes in their order.
        for (int32_t i = 0; i < ops; ++i)
            if (plan->reads[i].offset == offset) return false;
        return AddChecked(offset, s, colourByte, track, channel);
    }
    // Add of a field no read before it wrote.
    bool AddChecked(uint16_t offset, const SequenceParamTrack::Segment& s, bool colourByte, SequenceParamTrack* track,
                    int32_t channel) {
        // A segment from unordered times cannot be relied on away from this head, and a full plan
        // has no room. Either makes the evaluation impossible to replay.
        if (!s.known || ops == SequenceEvalPlan::kMaxOps) return false;
        plan->reads[ops++] = {track, channel, offset, colourByte};
        from = std::max(from, s.from);
        to = std::min(to, s.to);
        // A constant colour byte is cut to a byte and turned back into a fraction once, here, so
        // the replay matches UnpackColour: 0.5 becomes 127 / 255.
        if (!s.line)
            plan->held[heldOps++] = {colourByte ? s_bytes.of[SequenceColourTrack::ByteOf(s.v0)] : s.v0, offset};
        else if (!colourByte)
            plan->lines[lineOps++] = {s.t0, s.t1, s.v0, s.v1, offset, true};
        else
            plan->lines[SequenceEvalPlan::kMaxOps - ++colourOps] = {s.t0, s.t1, s.v0, s.v1, offset, true};
        return true;
    }

    // The plan of every read added, the evaluation having left its values,
    // its still range and the applied bits it keeps.
    void Finish(const SequenceParamTrack::Still& still, const SequenceEvalValues* v, uint64_t keepApplied) {
        plan->count = ops;
        plan->from = from;
        plan->to = to;
        plan->stillFrom = still.from;
        plan->stillTo = still.to;
        plan->setMask = v->setMask;
        plan->flags = v->flags;
        plan->keepApplied = keepApplied;
        plan->heldCount = static_cast<int8_t>(heldOps);
        plan->lineCount = static_cast<int8_t>(lineOps);
        plan->colourCount = static_cast<int8_t>(colourOps);
        // Each loop works out a line's place only where its segment differs
        // from that of the line before it.
        const auto places = [this](int32_t first, int32_t end) {
            // The first line of each group keeps its true flag, so a replay works out a place
            // before using one. For x and y that both run from 10 to 20, y reuses the place of x.
            for (int32_t i = first + 1; i < end; ++i) {
                SequenceEvalPlan::Line& l = plan->lines[i];
                l.newPlace = !(l.t0 == plan->lines[i - 1].t0 && l.t1 == plan->lines[i - 1].t1);
            }
        };
        places(0, lineOps);
        places(SequenceEvalPlan::kMaxOps - colourOps, SequenceEvalPlan::kMaxOps);
    }
};

}  // namespace

// Repeats the recorded reads at another head without walking the children, and remakes the plan
// from the segments it finds. On failure some values are already written, and a count of -1 marks
// the plan as unusable.
bool SequenceEvalPlan::Reread(SequenceEvalValues* v, float head, float length) {
    // An evaluation starts the origin from 0, so a reread must do so too before any read writes
    // it.
    v->originX = v->originY = 0.0f;
    v->setMask = setMask;
    v->flags = flags;
    v->appliedMask &= keepApplied;
    auto* base = reinterpret_cast<unsigned char*>(v);
    SequenceParamTrack::Still still{-kForever, kForever};
    PlanMaker maker{this, base};
    const int32_t n = count;
    for (int32_t i = 0; i < n; ++i) {
        const Read r = reads[i];  // the maker writes the same entry again (its field is written once)
        float value;
        SequenceParamTrack::Segment segment;
        if (!r.track->ReadChannel(r.channel, &value, head, length, &still, &segment)) {
            count = -1;
            return false;
        }
        // Colour channels take the same path through a byte as in an evaluation, so both give the
        // same fraction.
        if (r.colourByte) value = s_bytes.of[SequenceColourTrack::ByteOf(value)];
        std::memcpy(base + r.offset, &value, sizeof value);
        // The fields were found to be distinct when the plan was first made, so the search for
        // duplicates is skipped.
        if (!maker.AddChecked(r.offset, segment, r.colourByte, r.track, r.channel)) {
            count = -1;
            return false;
        }
    }
    maker.Finish(still, v, keepApplied);
    v->stillFrom = still.from;
    v->stillTo = still.to;
    return true;
}

// Rebuilds the values from the plan alone, with no keyframe reads. The head must lie within the
// plan's from and to, since outside them some segment no longer applies.
void SequenceEvalPlan::Replay(SequenceEvalValues* v, float head) const {
    v->originX = v->originY = 0.0f;
    v->setMask = setMask;
    v->flags = flags;
    v->appliedMask &= keepApplied;
    auto* base = reinterpret_cast<unsigned char*>(v);
    // Copies the bytes, as the target is known only by its offset and not by a typed pointer.
    const auto put = [base](uint16_t offset, float value) { std::memcpy(base + offset, &value, sizeof value); };
    // The counts are read once: the stores go through the values' bytes.
    const int32_t heldEnd = heldCount, lineEnd = lineCount, colourFirst = kMaxOps - colourCount;
    for (int32_t i = 0; i < heldEnd; ++i) put(held[i].offset, held[i].value);
    // Lines on one segment share their place, worked out once for each run
    // with its complement (Sequence_LineValue's terms, in its order).
    float place = 0.0f, rest = 1.0f;
    const auto at = [&](const Line& l) {
        if (l.newPlace) {
            place = Sequence_SegmentPlace(l.t0, l.t1, head);
            rest = 1.0f - place;
        }
        return l.v1 * place + rest * l.v0;
    };
    for (int32_t i = 0; i < lineEnd; ++i) put(lines[i].offset, at(lines[i]));
    // Colour lines sit at the back of the array and begin with a fresh place of their own, so they
    // do not depend on the plain lines before them.
    for (int32_t i = colourFirst; i < kMaxOps; ++i)
        put(lines[i].offset, s_bytes.of[SequenceColourTrack::ByteOf(at(lines[i]))]);
    v->stillFrom = stillFrom;
    v->stillTo = stillTo;
}

void SequenceTrack_EvaluateChildren(SequenceTrack* track, SequenceEvalValues* v, uint64_t inheritMask, float head,
                                    float length, SequenceEvalPlan* plan) {
    // The origin is not inherited: it starts from 0 here, and its bit is dropped from the mask
    // below.
    v->originX = v->originY = 0.0f;
    v->setMask = 0;
    v->flags = 0;
    // The range where the values hold matters only to the walk, which keeps
    // a plan; an evaluation without one leaves it empty and reads no ranges.
    SequenceParamTrack::Still still{-kForever, kForever};
    SequenceParamTrack::Still* const held = plan ? &still : nullptr;
    // Narrowed to 32 bits, so applied bits of properties 32 and up do not carry over to the next
    // evaluation.
    const uint64_t m = static_cast<uint32_t>(inheritMask) & ~(uint32_t{1} << SEQ_PROP_ORIGIN);
    v->appliedMask &= m;
    // The replay being made: plannable until a read it cannot give.
    bool plannable = plan != nullptr;
    PlanMaker maker{plan, reinterpret_cast<const unsigned char*>(v)};
    // Gathers the bits that ordinary tracks clear, so that a replay can clear the same ones with a
    // single mask.
    uint64_t cleared = 0;
    const auto record = [&](const float* field, const SequenceParamTrack::Segment& s, bool colourByte,
                            SequenceParamTrack* source, int32_t channel) {
        // Once a read cannot be replayed, plannable stays false and later reads are no longer
        // recorded.
        if (plannable && !maker.Add(field, s, colourByte, source, channel)) plannable = false;
    };
    for (SequenceTrack* child = track->m_childHead; child; child = child->m_next) {
        const int32_t type = child->m_type;
        if (type != SEQ_TRACK_REAL && type != SEQ_TRACK_COLOUR && type != SEQ_TRACK_BOOL && type != SEQ_TRACK_STRING &&
            type != SEQ_TRACK_AUDIOEFFECT)
            continue;
        if (child->HasModifier(SEQ_MODIFIER_DISABLED)) continue;
        const int32_t property = child->m_subType;
        // A property outside 0 to 63 gets no bit, which avoids an invalid shift and makes the mask
        // steps below do nothing.
        const uint64_t bit = property >= 0 && property < 64 ? uint64_t{1} << property : 0;
        if (child->m_isCreationTrack) {
            // What it applies depends on what it applied before.
            still.Clear();
            plannable = false;
            // A creation track whose property was applied earlier is passed over until that bit is
            // cleared.
            if (v->appliedMask & bit) continue;
            // Marked as applied only if no child before it set the property in this evaluation, as
            // it would then not supply the value.
            if (!(v->setMask & bit)) v->appliedMask |= bit;
        } else {
            // An ordinary track on the property clears the bit, so a creation track may apply
            // again afterwards.
            v->appliedMask &= ~bit;
            cleared |= bit;
        }
        // The applied bits above change even for property numbers that are dropped here.
        if (property < SEQ_PROP_GAIN || property > SEQ_PROP_AUDIO_TREMOLO || property == 11 || property == 12 ||
            property == 13 || property == 19)
            continue;
        // The column's track type: real only, colour only, audio effect
        // only, or any of the five.
        const bool anyOfFive = property == SEQ_PROP_ROTATION || property == SEQ_PROP_BLEND_ADD ||
                               property == SEQ_PROP_BLEND_MULTIPLY ||
                               (property >= SEQ_PROP_POSITION && property <= SEQ_PROP_ORIGIN);
        const bool colourRow = property == SEQ_PROP_TEXT_CORE_COLOUR || property == SEQ_PROP_TEXT_GLOW_COLOUR ||
                               property == SEQ_PROP_TEXT_OUTLINE_COLOUR || property == SEQ_PROP_TEXT_SHADOW_COLOUR;
        const bool audioRow = property >= SEQ_PROP_AUDIO_BUS;
        const int32_t wanted = colourRow ? SEQ_TRACK_COLOUR : audioRow ? SEQ_TRACK_AUDIOEFFECT : SEQ_TRACK_REAL;
        if (!anyOfFive && type != wanted) continue;
        // An effect row makes and pushes its effect before this check.
        const bool effectRow = property > SEQ_PROP_AUDIO_BUS;
        // A creation track does not override what an earlier child has set. This is settled before
        // an effect row sets the bit itself, so a newly made effect still gets its parameters.
        const bool skipCreation = child->m_isCreationTrack && (v->setMask & bit);
        if (skipCreation && !effectRow) continue;
        // Values come from the end of the link chain, while the property, the creation flag and
        // the disabled test above belong to the child.
        SequenceTrack* end = child->LinkChainEnd();
        float a = 0.0f;
        // A real track's channel is read with its segment, for the replay.
        const auto number = [&](int32_t channel, float* field) __attribute__((always_inline)) {
            if (end->m_type != SEQ_TRACK_REAL) {
                plannable = false;
                if (EvalNumber(end, channel, &a, head, length, held)) *field = a;
                return;
            }
            auto* real = static_cast<SequenceParamTrack*>(end);
            // A real track with nothing to give leaves the field alone and records nothing, so the
            // plan stays usable.
            if (real->HasModifier(SEQ_MODIFIER_DISABLED) || !real->m_store || real->m_store->GetKeyframeCount() == 0)
                return;
            SequenceParamTrack::Segment segment;
            if (!real->ReadChannel(channel, &a, head, length, held, plannable ? &segment : nullptr)) return;
            *field = a;
            record(field, segment, false, real, channel);
        };
        const auto one = [&](float* field) { number(0, field); };
        const auto two = [&](float* x, float* y) {
            number(0, x);
            number(1, y);
        };
        const auto colour = [&](uint32_t* packed, float* alpha) {
            // A plan writes one float for each read, which cannot express a packed colour together
            // with its alpha.
            plannable = false;
            uint32_t c;
            if (!EvalColour(end, &c, head, length, held)) return;
            *packed = c;
            *alpha = static_cast<float>(c >> 24) / 255.0f;
        };
        SequenceTextEffects& text = v->text;
        switch (property) {
        case SEQ_PROP_GAIN: one(&v->gain); break;
        case SEQ_PROP_PITCH: one(&v->pitch); break;
        case SEQ_PROP_FALLOFF: one(&v->falloff); break;
        case SEQ_PROP_ROTATION: one(&v->rotation); break;
        case SEQ_PROP_BLEND_ADD:
        case SEQ_PROP_BLEND_MULTIPLY: {
            // The starting colour is what a failed read leaves: 0 adds nothing, and all ones
            // multiply by 1. It is unpacked into the target in either case.
            uint32_t c = property == SEQ_PROP_BLEND_ADD ? 0u : 0xFFFFFFFFu;
            float* target = property == SEQ_PROP_BLEND_ADD ? v->colourAdd : v->colourMultiply;
            SequenceParamTrack::Segment segments[4];
            if (end->m_type != SEQ_TRACK_COLOUR) {
                plannable = false;
                EvalColour(end, &c, head, length, held);
            } else if (static_cast<SequenceColourTrack*>(end)->EvaluateColour(&c, head, length, held,
                                                                               plannable ? segments : nullptr)) {
                // Channels alpha, red, green and blue land in red, green,
                // blue, alpha order.
                static constexpr int32_t kSlot[4] = {3, 0, 1, 2};
                for (int32_t channel = 0; channel < 4; ++channel)
                    record(&target[kSlot[channel]], segments[channel], true, static_cast<SequenceColourTrack*>(end),
                           channel);
            } else {
                // The neutral colour came from no segment, so a replay could not write it.
                plannable = false;
            }
            UnpackColour(c, target);
            break;
        }
        case SEQ_PROP_POSITION: two(&v->posX, &v->posY); break;
        case SEQ_PROP_SCALE: two(&v->scaleX, &v->scaleY); break;
        case SEQ_PROP_ORIGIN: two(&v->originX, &v->originY); break;
        case SEQ_PROP_IMAGE_SPEED: {
            one(&v->imageSpeed);
            still.Clear();  // the frames advanced grow with the head
            plannable = false;
            v->flags |= SEQ_EVAL_IMAGE_SPEED_SET;
            // A negative count stands for no integral and stays unless one is worked out below.
            v->speedAdvancedFrames = -1.0f;
            if (track->m_type != SEQ_TRACK_GRAPHIC && track->m_type != SEQ_TRACK_INSTANCE) break;
            const SequenceKeyframeStore* store = track->LinkChainEnd()->m_store;
            // The frames are counted from the start of the parent's own keyframe under the head,
            // not from the start of the sequence. No such keyframe leaves -1.
            const int32_t k = store ? store->FindKeyframeAt(head, length) : -1;
            if (k < 0 || !IsParametric(child->m_type)) break;
            float advanced;
            // Relies on the speed read above having built the points; this call does not refresh
            // them.
            if (static_cast<SequenceParamTrack*>(child)->IntegrateChannel(0, &advanced, store->At(k)->m_frame, head))
                v->speedAdvancedFrames = advanced;
            break;
        }
        case SEQ_PROP_IMAGE_INDEX:
            one(&v->imageIndex);
            v->flags |= SEQ_EVAL_IMAGE_INDEX_SET;
            break;
        case SEQ_PROP_FRAME_SIZE: two(&v->frameSizeX, &v->frameSizeY); break;
        case SEQ_PROP_CHARACTER_SPACING: one(&v->characterSpacing); break;
        case SEQ_PROP_LINE_SPACING: one(&v->lineSpacing); break;
        case SEQ_PROP_PARAGRAPH_SPACING: one(&v->paragraphSpacing); break;
        case SEQ_PROP_TEXT_THICKNESS: one(&text.thickness); break;
        case SEQ_PROP_TEXT_CORE_COLOUR: colour(&text.coreColour, &text.coreAlpha); break;
        case SEQ_PROP_TEXT_GLOW_START: one(&text.glowStart); break;
        case SEQ_PROP_TEXT_GLOW_END: one(&text.glowEnd); break;
        case SEQ_PROP_TEXT_GLOW_COLOUR: colour(&text.glowColour, &text.glowAlpha); break;
        case SEQ_PROP_TEXT_OUTLINE_DIST: one(&text.outlineDist); break;
        case SEQ_PROP_TEXT_OUTLINE_COLOUR: colour(&text.outlineColour, &text.outlineAlpha); break;
        case SEQ_PROP_TEXT_SHADOW_SOFTNESS: one(&text.shadowSoftness); break;
        case SEQ_PROP_TEXT_SHADOW_OFFSET: two(&text.shadowOffsetX, &text.shadowOffsetY); break;
        case SEQ_PROP_TEXT_SHADOW_COLOUR: colour(&text.shadowColour, &text.shadowAlpha); break;
        case SEQ_PROP_AUDIO_BUS: {
            still.Clear();
            plannable = false;
            if (track->m_type != SEQ_TRACK_AUDIO) break;
            auto* audio = static_cast<SequenceAudioTrack*>(track);
            if (audio->EnsureBus()) DriveParams(audio->m_bus, end, head, length);
            break;
        }
        default: {
            // 35 to 45: the child's own effect, pushed onto the parent's bus
            // when made; a full bus raises its error after the effect is kept.
            still.Clear();
            plannable = false;
            // The type check above lets only audio effect tracks through to these rows, which the
            // cast needs.
            auto* effectTrack = static_cast<SequenceAudioEffectTrack*>(child);
            // Made on first use and kept on the track, so later evaluations only set its
            // parameters.
            if (!effectTrack->m_effect) {
                auto* effect = static_cast<AudioEffectStruct*>(Audio_CreateEffect(EffectTypeOf(property), nullptr));
                if (!effect) break;
                effectTrack->m_effect = effect;
                // The collector must be told that the track now refers to the effect.
                GC_WriteBarrier(effectTrack, effect);
                v->setMask |= bit;
                if (track->m_type == SEQ_TRACK_AUDIO) static_cast<SequenceAudioTrack*>(track)->PushEffect(effect);
            }
            // The effect exists and is on the bus by now; only its parameters are left to the
            // child that set the property first.
            if (skipCreation) continue;
            DriveParams(effectTrack->m_effect, end, head, length);
            break;
        }
        }
        // Set even when the read gave no value, so a later creation track on the same property
        // still gives way.
        v->setMask |= bit;
    }
    // Creation tracks may have added bits outside the inherited mask during the walk; those are
    // dropped here.
    v->appliedMask &= m;
    if (!plan) {
        // An empty range tells readers that the values are not known to hold anywhere else.
        v->stillFrom = v->stillTo = 0.0f;
        return;
    }
    v->stillFrom = still.from;
    v->stillTo = still.to;
    if (plannable)
        maker.Finish(still, v, m & ~cleared);
    else
        plan->count = -1;
}
