// The audio debug view's snapshot of the mixer's sources, taken under the
// context's lock.
#include "qbal/qbal_System.h"

#include <string>

namespace qbal {

// Walks the current context's linked list of sources while holding its lock, and returns one entry
// per source in list order. With no current context, or one without a lock, the result is empty.
std::vector<SourceDebugInfo> Audio_SnapshotSources() {
    std::vector<SourceDebugInfo> out;
    MixerContext* context = qbalcGetCurrentContext();
    if (!context || !context->lock) return out;
    QBLock held(*context->lock);
    for (const MixerSource* s = context->sourceHead; s; s = s->next) {
        SourceDebugInfo info;
        info.sourceId = s->id;
        const MixerBuffer* buffer = s->buffer;
        info.bufferId = buffer ? static_cast<int32_t>(buffer->id) : -1;
        info.bufferName = buffer && buffer->name && buffer->name[0] ? buffer->name : "none";
        info.buffersProcessed = s->buffersProcessed;
        info.buffersQueued = s->buffersQueued;
        info.gain = static_cast<int32_t>(s->gain * 65535.0f);
        info.position = s->playPosition;
        // Frames over rate: position 22050 in a 44100 Hz buffer gives 0.5. Testing the frequency
        // first avoids dividing by zero.
        info.seconds = buffer && buffer->frequency > 0 ? static_cast<float>(s->playPosition) / buffer->frequency : 0.0f;
        const int32_t state = s->state - QBAL_INITIAL;
        // A state outside 0 to 3 leaves the entry's default in place.
        if (state >= 0 && state <= 3) info.state = state;
        out.push_back(info);
    }
    return out;
}

}  // namespace qbal
