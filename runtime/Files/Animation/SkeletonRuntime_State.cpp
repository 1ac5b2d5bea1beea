// The skeleton runtime's animation: curves, timelines laid over a pose, and
// the animation state with tracks, mixes, mixing-from chains and events.
//   ---- Curves and timelines
//   ---- Mixes
//   ---- Tracks
//   ---- Applying
#include "Animation/SkeletonRuntime.h"

#include <algorithm>
#include <cmath>

namespace skel {

// ---- Curves and timelines

float Curve::Apply(float t) const {
    // A stepped key yields the fraction 0, so Value returns the key unblended until the next key's
    // time is reached.
    if (kind == STEPPED) return 0;
    if (kind == LINEAR) return t;
    // Bisection for the curve parameter whose x is t, then its y.
    auto at = [](float p1, float p2, float s) {
        // A cubic Bezier with its ends fixed at 0 and 1, so just the two control values enter.
        // With p1 = 0.25, p2 = 0.75 and s = 0.5 it gives 0.094 + 0.281 + 0.125 = 0.5.
        const float inv = 1 - s;
        return 3 * inv * inv * s * p1 + 3 * inv * s * s * p2 + s * s * s;
    };
    float low = 0, high = 1, s = t;
    // Each pass halves the interval, so 24 passes leave it 2^-24 wide, about as fine as a float
    // resolves near 1. The search relies on x rising with s, which holds while cx1 and cx2 lie in
    // 0..1.
    for (int32_t i = 0; i < 24; ++i) {
        s = (low + high) / 2;
        if (at(cx1, cx2, s) < t) low = s;
        else high = s;
    }
    return at(cy1, cy2, s);
}

namespace {
// The key at or before time, -1 before the first; and the fraction towards the next.
int32_t KeyAt(const Timeline& t, float time, float* pct) {
    // Needs the times in ascending order. upper_bound finds the first key later than time, so with
    // keys at 0, 1 and 2 a time of exactly 1 gives key 1; among equal times the last key wins.
    const auto it = std::upper_bound(t.times.begin(), t.times.end(), time);
    const int32_t k = static_cast<int32_t>(it - t.times.begin()) - 1;
    *pct = 0;
    // Before the first key and from the last key on, the fraction stays 0, so the last value is
    // held.
    if (k >= 0 && static_cast<size_t>(k) + 1 < t.times.size()) {
        const float span = t.times[static_cast<size_t>(k) + 1] - t.times[static_cast<size_t>(k)];
        const float f = span > 0 ? (time - t.times[static_cast<size_t>(k)]) / span : 0;
        *pct = t.curves[static_cast<size_t>(k)].Apply(std::clamp(f, 0.0f, 1.0f));
    }
    return k;
}

float Value(const Timeline& t, int32_t key, float pct, int32_t stride, int32_t component) {
    // Values lie flat, stride floats to a key: component 1 of key 3 with stride 2 is at index 7.
    const size_t at = static_cast<size_t>(key) * static_cast<size_t>(stride) + static_cast<size_t>(component);
    const float v = t.values[at];
    if (pct == 0 || static_cast<size_t>(key) + 1 >= t.times.size()) return v;
    return v + (t.values[at + static_cast<size_t>(stride)] - v) * pct;
}

void Mix(float& value, float target, float alpha) { value += (target - value) * alpha; }

// Blends one timeline into the pose as it stands, so what was applied earlier shows through when
// alpha is below 1. Event timelines are left to ApplyEntry, and before its first key a timeline
// changes nothing.
void ApplyTimeline(const Timeline& t, Skeleton& skeleton, float time, float alpha) {
    if (t.kind == TIMELINE_EVENT) return;
    float pct = 0;
    const int32_t k = KeyAt(t, time, &pct);
    if (k < 0) return;
    const size_t target = static_cast<size_t>(t.target);
    switch (t.kind) {
    case TIMELINE_ROTATE: {
        Bone& bone = skeleton.bones[target];
        const float v0 = t.values[static_cast<size_t>(k)];
        float v = v0;
        // Rotation can't go through Value, since angles must turn the short way: from 350 to 10
        // the remainder is 20, not -340, and half way gives 360.
        if (pct != 0 && static_cast<size_t>(k) + 1 < t.times.size())
            v = v0 + std::remainder(t.values[static_cast<size_t>(k) + 1] - v0, 360.0f) * pct;
        // The blend towards the pose's present angle takes the short way too. The result isn't
        // wrapped: a bone at 170 aiming for -170 ends at 190.
        const float diff = std::remainder(bone.data->rotation + v - bone.rotation, 360.0f);
        bone.rotation += diff * alpha;
        break;
    }
    case TIMELINE_TRANSLATE: {
        Bone& bone = skeleton.bones[target];
        // Translate keys are offsets from the bone's setup position, while the blend starts from
        // its present one.
        Mix(bone.x, bone.data->x + Value(t, k, pct, 2, 0), alpha);
        Mix(bone.y, bone.data->y + Value(t, k, pct, 2, 1), alpha);
        break;
    }
    case TIMELINE_SCALE: {
        Bone& bone = skeleton.bones[target];
        // Scale keys are factors on the setup scale: a setup of 2 and a key of 1.5 aim for 3.
        Mix(bone.scaleX, bone.data->scaleX * Value(t, k, pct, 2, 0), alpha);
        Mix(bone.scaleY, bone.data->scaleY * Value(t, k, pct, 2, 1), alpha);
        break;
    }
    case TIMELINE_SHEAR: {
        Bone& bone = skeleton.bones[target];
        Mix(bone.shearX, bone.data->shearX + Value(t, k, pct, 2, 0), alpha);
        Mix(bone.shearY, bone.data->shearY + Value(t, k, pct, 2, 1), alpha);
        break;
    }
    case TIMELINE_COLOR:
    case TIMELINE_DARK: {
        Slot& slot = skeleton.slots[target];
        Color& c = t.kind == TIMELINE_COLOR ? slot.color : slot.darkColor;
        // Colour keys are absolute, four floats each; no setup colour enters.
        Mix(c.r, Value(t, k, pct, 4, 0), alpha);
        Mix(c.g, Value(t, k, pct, 4, 1), alpha);
        Mix(c.b, Value(t, k, pct, 4, 2), alpha);
        Mix(c.a, Value(t, k, pct, 4, 3), alpha);
        if (t.kind == TIMELINE_DARK) slot.hasDarkColor = true;
        break;
    }
    case TIMELINE_ATTACHMENT: {
        // Switches take the side that weighs more in a mix.
        if (alpha < 0.5f) return;
        Slot& slot = skeleton.slots[target];
        const std::string& name = t.names[static_cast<size_t>(k)];
        // An empty name is a key of its own kind: it takes the attachment off the slot.
        slot.attachment = name.empty() ? nullptr : skeleton.GetAttachment(slot.data->index, name);
        break;
    }
    case TIMELINE_DRAW_ORDER: {
        if (alpha < 0.5f) return;
        // An empty order means the slots' own order. Otherwise order[i] is the index of the slot
        // drawn at place i, and the list must hold a valid index for every slot.
        const std::vector<int32_t>& order = t.drawOrders[static_cast<size_t>(k)];
        for (size_t i = 0; i < skeleton.slots.size(); ++i)
            skeleton.drawOrder[i] = &skeleton.slots[order.empty() ? i : static_cast<size_t>(order[i])];
        break;
    }
    default:
        break;
    }
}
}  // namespace

Animation* EmptyAnimation() {
    // One shared instance, so its address is the same on each call and can serve as a key in the
    // mix table. Having no timelines makes ApplyEntry treat it as a fade-out.
    static Animation s_empty{"<empty>", 0, {}};
    return &s_empty;
}

// ---- Mixes

bool AnimationStateData::SetMix(const std::string& from, const std::string& to, float duration) {
    const Animation* a = skeletonData->FindAnimation(from);
    const Animation* b = skeletonData->FindAnimation(to);
    if (!a || !b) return false;
    SetMix(a, b, duration);
    return true;
}

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration) {
    // The pair is ordered: the mix from A to B is held apart from the one from B to A. Setting a
    // pair again overwrites its value, so no pair is listed twice.
    for (auto& [pair, value] : mixes)
        if (pair.first == from && pair.second == to) {
            value = duration;
            return;
        }
    mixes.push_back({{from, to}, duration});
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
    for (const auto& [pair, value] : mixes)
        if (pair.first == from && pair.second == to) return value;
    return defaultMix;
}

// ---- Tracks

float TrackEntry::AnimationTime() const {
    const float duration = animation ? animation->duration : 0;
    // Keeps fmod from dividing by a zero duration.
    if (duration <= 0) return 0;
    // With a duration of 2, a track time of 5 wraps to 1 when looping; without looping it is
    // clamped to 2, which holds the final pose.
    if (loop) return std::fmod(std::max(trackTime, 0.0f), duration);
    return std::clamp(trackTime, 0.0f, duration);
}

AnimationState::AnimationState(AnimationStateData* stateData) : data(stateData) {}

AnimationState::~AnimationState() {
    // The listener still receives the end and dispose notices from here, so it must remain
    // callable until the state is destroyed.
    for (TrackEntry*& entry : tracks) {
        DisposeEntry(entry);
        entry = nullptr;
    }
}

void AnimationState::Notify(EventType type, TrackEntry* entry, const Event* event) {
    if (listener) listener(this, type, entry, event);
}

// Frees the entry and its whole mixing-from chain, newest first. Both notices go out before the
// delete, so the listener can still read the entry; callers must drop their own pointer to it.
void AnimationState::DisposeEntry(TrackEntry* entry) {
    while (entry) {
        TrackEntry* from = entry->mixingFrom;
        Notify(EVENT_END, entry);
        Notify(EVENT_DISPOSE, entry);
        delete entry;
        entry = from;
    }
}

TrackEntry* AnimationState::GetCurrent(int32_t track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return nullptr;
    return tracks[static_cast<size_t>(track)];
}

TrackEntry* AnimationState::Start(int32_t track, Animation* animation, bool loop) {
    // Bounds how far one call can grow the track list: index 1000 makes 1001 slots.
    if (track < 0 || track > 1000) return nullptr;
    if (static_cast<size_t>(track) >= tracks.size()) tracks.resize(static_cast<size_t>(track) + 1, nullptr);
    auto* entry = new TrackEntry();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    TrackEntry* current = tracks[static_cast<size_t>(track)];
    // The running entry isn't freed but becomes the source of the new one's mix. If it was still
    // mixing, its own chain comes along, so starting C during a mix from A to B gives C, B, A.
    if (current) {
        Notify(EVENT_INTERRUPT, current);
        entry->mixingFrom = current;
        entry->mixDuration = data->GetMix(current->animation, animation);
    }
    // Stored before the start notice, so that GetCurrent already returns the new entry inside the
    // listener.
    tracks[static_cast<size_t>(track)] = entry;
    Notify(EVENT_START, entry);
    return entry;
}

TrackEntry* AnimationState::SetAnimation(int32_t track, Animation* animation, bool loop) {
    if (!animation) return nullptr;
    TrackEntry* entry = Start(track, animation, loop);
    // Without a mix time there is nothing to fade, so the old chain goes now instead of at the
    // next Update. The listener thus sees interrupt, start, end, dispose.
    if (entry && entry->mixingFrom && entry->mixDuration <= 0) {
        DisposeEntry(entry->mixingFrom);
        entry->mixingFrom = nullptr;
    }
    return entry;
}

TrackEntry* AnimationState::SetEmptyAnimation(int32_t track, float mixDuration) {
    TrackEntry* entry = Start(track, EmptyAnimation(), false);
    if (!entry) return nullptr;
    // Replaces the duration Start took from the mix table.
    entry->mixDuration = mixDuration;
    if (entry->mixingFrom && mixDuration <= 0) {
        DisposeEntry(entry->mixingFrom);
        entry->mixingFrom = nullptr;
    }
    return entry;
}

void AnimationState::ClearTrack(int32_t track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return;
    TrackEntry* entry = tracks[static_cast<size_t>(track)];
    // The slot is emptied before the notices, so GetCurrent returns null for this track while the
    // listener hears of the disposal.
    tracks[static_cast<size_t>(track)] = nullptr;
    DisposeEntry(entry);
}

void AnimationState::Update(float delta) {
    for (TrackEntry* entry : tracks) {
        if (!entry) continue;
        // The track time isn't wrapped for loops: ApplyEntry needs the running total to count the
        // passes.
        entry->trackTime += delta * entry->timeScale;
        for (TrackEntry* from = entry->mixingFrom; from; from = from->mixingFrom)
            from->trackTime += delta * from->timeScale;
        if (entry->mixingFrom) {
            // Mix time runs on plain delta, unscaled, and just for the track's current entry. A
            // mix interrupted half way therefore stays at that half while it fades out as part of
            // the chain.
            entry->mixTime += delta;
            if (entry->mixTime >= entry->mixDuration) {
                DisposeEntry(entry->mixingFrom);
                entry->mixingFrom = nullptr;
            }
        }
    }
}

// ---- Applying

// A mix lays the entry over its mixing-from chain by the share of the mix
// done; towards an empty animation the chain fades back to the setup pose.
void AnimationState::ApplyEntry(Skeleton& skeleton, TrackEntry* entry, float alpha, bool fireEvents) {
    const bool empty = !entry->animation || entry->animation->timelines.empty();
    if (entry->mixingFrom) {
        const float mix = entry->mixDuration > 0 ? std::min(1.0f, entry->mixTime / entry->mixDuration) : 1.0f;
        // The chain is applied first, since the entry blends over its result. At 0.1 of a 0.4 mix
        // the share is 0.25: a normal entry lies at 0.25 over a chain at full alpha, while an
        // empty one leaves the chain at 0.75. Entries being mixed out fire no events.
        ApplyEntry(skeleton, entry->mixingFrom, empty ? alpha * (1 - mix) : alpha, false);
        alpha *= mix;
    }
    const float time = entry->AnimationTime();
    if (!empty)
        for (const Timeline& t : entry->animation->timelines) ApplyTimeline(t, skeleton, time, alpha);

    // Copied and stored before any listener runs, as a listener may dispose of the entry. Events
    // are due in the window after last up to and including now, so none is sent twice as time
    // moves on.
    const float last = entry->trackLast, now = entry->trackTime;
    entry->trackLast = now;
    if (!fireEvents || !entry->animation || now < last) return;
    const float duration = entry->animation->duration;
    std::vector<const Event*> fired;
    for (const Timeline& t : entry->animation->timelines) {
        if (t.kind != TIMELINE_EVENT) continue;
        if (!entry->loop || duration <= 0) {
            for (const Event& e : t.events)
                if (e.time > last && e.time <= now && e.time <= std::max(duration, 0.0f)) fired.push_back(&e);
            continue;
        }
        // Each pass of the loop since the last application; at most a few
        // hundred, however far the time jumped.
        const double first = std::floor(std::max(last, 0.0f) / duration), final = std::floor(now / duration);
        // With a duration of 2, last = 3.5 and now = 4.5, passes 1 and 2 are tried; an event at
        // 0.25 falls at 2.25, outside the window, and at 4.25, inside it.
        for (double n = first; n <= final && n - first < 256; ++n)
            for (const Event& e : t.events) {
                const double at = e.time + n * duration;
                if (at > last && at <= now) fired.push_back(&e);
            }
    }
    // A listener may replace the entry (a script setting an animation in its
    // event): then the notices stop.
    const int32_t track = entry->trackIndex;
    for (const Event* e : fired) {
        if (GetCurrent(track) != entry) return;
        Notify(EVENT_EVENT, entry, e);
    }
    // Checked again after the last event, because the lines below read the entry, which that
    // event's listener may have freed.
    if (GetCurrent(track) != entry) return;
    // A loop reports completion at most once per application, even when several passes ended.
    // Without looping it is reported just when the time crosses the duration.
    if (duration > 0 && (entry->loop ? std::floor(now / duration) > std::floor(std::max(last, 0.0f) / duration)
                                     : (last < duration && now >= duration)))
        Notify(EVENT_COMPLETE, entry);
}

void AnimationState::Apply(Skeleton& skeleton) {
    // Timelines blend from the present pose, so without this reset partly weighted tracks would
    // build on the previous frame's bones.
    skeleton.SetBonesToSetupPose();
    // Higher tracks are laid over lower ones. Counting by index matters, as a listener may start a
    // track and so reallocate the vector.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]) ApplyEntry(skeleton, tracks[i], 1.0f, true);
}

}  // namespace skel
