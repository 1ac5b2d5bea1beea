// The base of the sequence module's script-visible objects: change stamps
// over one module-wide change counter. An object's stamp is the counter value
// of its last change (or the newest stamp of a child it refreshed from); a
// cache is fresh while no stamp it depends on has moved past it.
#pragma once
#include "Instance/Instance_Object.h"

#include <cstdint>

namespace SequenceDetail {
extern int64_t g_changeCounter;
}  // namespace SequenceDetail
// The counter's current value (1 at start). It is 64 bits wide and never
// wraps; nothing outside the module sees it. Inline: every channel read of
// every playing track asks it.
inline int64_t Sequence_ChangeCounter() { return SequenceDetail::g_changeCounter; }
// The current value, after which the counter is one higher.
int64_t Sequence_NextChangeStamp();
// An edit no object's stamp records (a property of a track, a sequence or an
// evaluated node): the counter moves, so that every cache that depends on
// it is made again.
inline void Sequence_NoteEdit() { ++SequenceDetail::g_changeCounter; }

// A value on a point-list segment: v0 for a step or a flat piece, else the
// line from (t0, v0) to (t1, v1) at the head. Evaluation and the replay of
// an evaluation both use it, so that both give the same bits.
// The head's place on a segment from t0 to t1 (0 for an empty one) and the
// value there.
inline float Sequence_SegmentPlace(float t0, float t1, float head) {
    const float span = t1 - t0;
    return span > 0.0f ? (head - t0) / span : 0.0f;
}
inline float Sequence_LineValue(float v0, float v1, float place) { return v1 * place + (1.0f - place) * v0; }
inline float Sequence_SegmentValue(float t0, float v0, float t1, float v1, bool line, float head) {
    return line ? Sequence_LineValue(v0, v1, Sequence_SegmentPlace(t0, t1, head)) : v0;
}

class SequenceBaseObject : public CObjectBase {
public:
    // Registered with the object table and the collector; both stamps take
    // the counter's next value.
    explicit SequenceBaseObject(int32_t objectKind);

    // Raises the change stamp from the object's children; called only by
    // IsChangedSince.
    virtual void RefreshChangeStamp() {}
    // Refreshes at most once per counter value, then answers whether the
    // change stamp is past the given one.
    virtual bool IsChangedSince(int64_t stamp);
    // A new change stamp.
    virtual void Touch() { m_changeStamp = Sequence_NextChangeStamp(); }

    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;

    int64_t m_changeStamp;
    int64_t m_checkedStamp;
};
