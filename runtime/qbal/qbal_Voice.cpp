// The voice record: the id counter, filling a voice from a play request and
// pushing it to its source, the loop accessors, and the completion tracker
// that turns finished voices into playback-ended records.
//
// Sections: audio system, voice, loop accessors, completion tracker.
#include "qbal/qbal_Audio.h"

namespace qbal {

// ---------------------------------------------------------------- audio system
AudioSystem& Audio() {
    // Built on the first call and kept until the program exits, so its values outlast
    // Audio_Shutdown, which has to reset them by hand.
    static AudioSystem system;
    return system;
}

namespace {
std::atomic<uint32_t> g_NextVoiceId{kVoiceIdBase + 1};
}
// fetch_add returns the value before the addition, so the first id is kVoiceIdBase + 1. Being
// atomic, it gives two threads different ids.
uint32_t Voice_NextId() { return g_NextVoiceId.fetch_add(1); }

void AudioEmitter_SetBus(AudioEmitter* emitter, MixerBus* bus) {
    emitter->bus = bus;
    // Voices already holding a source are moved to the new bus here; later ones pick it up from
    // the emitter in ApplyToSource.
    for (AudioVoice* voice : emitter->voices)
        if (voice && voice->sourceSlot >= 0) qbalSourceBus(voice->Source(), bus);
}

void Voice_SourcesFinished(const uint32_t* names, int32_t count) {
    if (VoiceCompletionTracker* tracker = Audio().tracker) tracker->SourcesFinished(names, count);
}

int32_t Audio_PopVoiceEnd(VoiceEndRecord* out) {
    VoiceCompletionTracker* tracker = Audio().tracker;
    // The result is 0 when a record was written and 1 when there was none, the reverse of what Pop
    // returns.
    if (!out || !tracker) return 1;
    return tracker->Pop(out) ? 0 : 1;
}

// ---------------------------------------------------------------- voice
AudioVoice::AudioVoice() : listenerMask(Audio().defaultListenerMask) { gain.Init(1.0f); }
// Unregistered so that later fade updates do not reach a deleted voice.
AudioVoice::~AudioVoice() { gain.Unregister(); }

uint32_t AudioVoice::Source() const {
    const AudioSystem& audio = Audio();
    // Gives 0 for a voice without a slot, and for every voice once sourceNames has been cleared.
    if (sourceSlot < 0 || static_cast<size_t>(sourceSlot) >= audio.sourceNames.size()) return 0;
    return audio.sourceNames[sourceSlot];
}

// The voice needs its sourceSlot before this call, because ApplyToSource looks the source up
// through it. That call comes last since it reads the fields filled in here.
void AudioVoice::Start(const PlayRequest& request) {
    stopCountdown = 0;
    // Each start takes a new id, so an id from an earlier play of this record no longer matches
    // it.
    voiceId = Voice_NextId();
    soundId = static_cast<uint32_t>(request.soundId);
    priority = request.priority;
    const bool queue = request.soundId >= kQueueIdBase && request.soundId < kQueueIdBase + 100000;
    // Ids from kQueueIdBase to kQueueIdBase + 99999 are play queues, whose loop request is
    // ignored.
    loop = queue ? 0 : request.loop;
    gain.Set(0.0f, request.gain);
    startOffset = request.startOffset;
    pitch = request.pitch;
    listenerMask = request.listenerMask;
    emitter = request.emitter;
    loopStart = request.sound ? request.sound->loopStart : 0.0;
    loopEnd = request.sound ? request.sound->loopEnd : 0.0;
    if (request.mode == 2 && request.emitter) Emitter_AddVoice(request.emitter, this);
    ApplyToSource(request);
}

void AudioVoice::ApplyToSource(const PlayRequest& request) {
    const uint32_t source = Source();
    const SoundAsset* sound = request.sound;
    const bool queue = request.soundId >= kQueueIdBase && request.soundId < kQueueIdBase + 100000;
    if (sound && (sound->streamed || sound->compressed)) {
        // Looping stays off on the source here; SetLoop likewise sends a streamed voice's loop
        // flag to the stream instead.
        qbalSourcei(source, QBAL_LOOPING, 0);
    } else if (!queue && sound) {
        qbalSourcei(source, QBAL_BUFFER, sound->mixerBuffer > 0 ? sound->mixerBuffer : 0);
        // A start offset of -1 means none was given. With a startPosition of 2.5, -1 starts at 2.5
        // seconds while 0 starts at the beginning.
        const float offset = startOffset == -1.0f ? sound->startPosition : startOffset;
        qbalSourcef(source, QBAL_SEC_OFFSET, offset);
        qbalSourcei(source, QBAL_LOOPING, request.loop ? 1 : 0);
        qbalSourced(source, QBAL_LOOP_START, loopStart);
        qbalSourced(source, QBAL_LOOP_END, loopEnd);
    }
    qbalSourcef(source, QBAL_GAIN, Audio_VoiceGain(this));
    qbalSourcef(source, QBAL_PITCH, Audio_VoicePitch(this));
    MixerBusManager* manager = BusManager();
    // An emitter's bus is used as it is, even when null; the main bus serves only voices without
    // an emitter.
    MixerBus* bus = emitter ? emitter->bus : (manager ? manager->GetMainBus() : nullptr);
    qbalSourceBus(source, bus);
    qbalSetListenerMask(listenerMask);
    switch (request.mode) {
    case 0:
        qbalSourcef(source, QBAL_MAX_DISTANCE, Audio().defaultMaxDistance);
        // Position zero relative to the listener keeps the sound on the listener wherever it
        // moves.
        qbalSourcei(source, QBAL_SOURCE_RELATIVE, 1);
        qbalSource3f(source, QBAL_POSITION, 0, 0, 0);
        qbalSource3f(source, QBAL_VELOCITY, 0, 0, 0);
        break;
    case 1:
        qbalSourcef(source, QBAL_MAX_DISTANCE, request.falloffMaximum);
        qbalSourcei(source, QBAL_SOURCE_RELATIVE, 0);
        // Set once: Audio_Tick moves only voices held in an emitter's list, and Start adds a voice
        // there only in mode 2.
        qbalSource3f(source, QBAL_POSITION, request.x, request.y, request.z);
        qbalSource3f(source, QBAL_VELOCITY, 0, 0, 0);
        qbalSourcef(source, QBAL_REFERENCE_DISTANCE, request.falloffReference);
        qbalSourcef(source, QBAL_ROLLOFF_FACTOR, request.falloffFactor);
        qbalSourcei(source, QBAL_DISTANCE_MODEL, Audio_FalloffDistanceModel());
        break;
    case 2:
        if (!request.emitter) break;
        qbalSourcef(source, QBAL_MAX_DISTANCE, request.emitter->falloffMaximum);
        qbalSourcei(source, QBAL_SOURCE_RELATIVE, 0);
        // These are starting values. Audio_Tick sends the emitter's position and velocity again
        // each tick, but not its falloff.
        qbalSource3f(source, QBAL_POSITION, request.emitter->x, request.emitter->y, request.emitter->z);
        qbalSource3f(source, QBAL_VELOCITY, request.emitter->vx, request.emitter->vy, request.emitter->vz);
        qbalSourcef(source, QBAL_REFERENCE_DISTANCE, request.emitter->falloffReference);
        qbalSourcef(source, QBAL_ROLLOFF_FACTOR, request.emitter->falloffFactor);
        qbalSourcei(source, QBAL_DISTANCE_MODEL, Audio_FalloffDistanceModel());
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- loop accessors
bool AudioVoice::IsLooping() const { return IsUsable() && loop != 0; }

void AudioVoice::SetLoop(bool flag) {
    if (!IsUsable()) return;
    loop = flag ? 1 : 0;
    if (streamed) Stream_SetLoop(this, flag);
    else qbalSourcei(Source(), QBAL_LOOPING, loop);
}

double AudioVoice::GetLoopStart() const { return IsUsable() ? loopStart : 0.0; }
double AudioVoice::GetLoopEnd() const { return IsUsable() ? loopEnd : 0.0; }

void AudioVoice::SetLoopStart(double seconds) {
    if (!IsUsable()) return;
    // The start is held between 0 and the loop end, or the sound's length when no end is set. With
    // an end at 8, a request for 10 gives 8 and one for -3 gives 0.
    const double limit = loopEnd > 0.0 ? loopEnd : Sound_LengthSeconds(Audio_GetSound(static_cast<int32_t>(soundId)));
    const double lower = seconds > 0.0 ? seconds : 0.0;
    loopStart = limit < lower ? limit : lower;
    if (streamed) Stream_SetLoopPoints(this);
    else qbalSourced(Source(), QBAL_LOOP_START, loopStart);
}

void AudioVoice::SetLoopEnd(double seconds) {
    if (!IsUsable()) return;
    // A positive end is held between the loop start and the sound's length: with a start of 2 and
    // a length of 10, 1 gives 2 and 12 gives 10. Zero or less gives 0, which SetLoopStart reads as
    // no end set.
    const double lower = seconds > 0.0 ? loopStart : 0.0;
    const double length = Sound_LengthSeconds(Audio_GetSound(static_cast<int32_t>(soundId)));
    const double wanted = lower > seconds ? lower : seconds;
    loopEnd = length < wanted ? length : wanted;
    if (streamed) Stream_SetLoopPoints(this);
    else qbalSourced(Source(), QBAL_LOOP_END, loopEnd);
}

// ---------------------------------------------------------------- completion tracker
VoiceCompletionTracker::VoiceCompletionTracker() = default;

void VoiceCompletionTracker::RegisterVoice(int32_t sourceSlot, int32_t voiceId, int32_t soundId) {
    const AudioSystem& audio = Audio();
    if (sourceSlot < 0 || static_cast<size_t>(sourceSlot) >= audio.sourceNames.size()) return;
    QBLock held(m_lock);
    // One source can have several records waiting, oldest first, when it is started again before
    // its earlier end was collected.
    m_records[audio.sourceNames[sourceSlot]].push_back({voiceId, soundId, 0});
}

void VoiceCompletionTracker::MarkStopped(int32_t sourceSlot) {
    const AudioSystem& audio = Audio();
    if (sourceSlot < 0 || static_cast<size_t>(sourceSlot) >= audio.sourceNames.size()) return;
    const uint32_t name = audio.sourceNames[sourceSlot];
    QBLock held(m_lock);
    auto& records = m_records[name];
    size_t pending = 0;
    // Each name in m_finished will use up one record. When as many are pending as there are
    // records, every playback has already been reported as ended, and a stop adds nothing.
    for (uint32_t n : m_finished) pending += n == name;
    if (records.empty() || pending >= records.size()) return;
    // The newest record is the playback being stopped. With two records and one finish pending,
    // the first is reported as ended by itself and the second as stopped.
    records.back().stopped = 1;
    m_finished.push_back(name);
}

void VoiceCompletionTracker::SourcesFinished(const uint32_t* names, int32_t count) {
    if (count <= 0) return;
    QBLock held(m_lock);
    for (int32_t i = 0; i < count; ++i) {
        auto it = m_records.find(names[i]);
        // Sources that were never registered are skipped, and find leaves no empty entry behind
        // for them.
        if (it == m_records.end()) continue;
        size_t pending = 0;
        for (uint32_t n : m_finished) pending += n == names[i];
        // Holds finishes to the number of records, so a source with one record that is named twice
        // is queued once.
        if (pending < it->second.size()) m_finished.push_back(names[i]);
    }
}

void VoiceCompletionTracker::CollectFinished() {
    QBLock held(m_lock);
    while (!m_finished.empty()) {
        const uint32_t name = m_finished.front();
        m_finished.pop_front();
        auto& records = m_records[name];
        if (records.empty()) continue;
        // The oldest finish takes the oldest record of its source, so ends come out in the order
        // the playbacks started on that source.
        m_output.push_back(records.front());
        records.pop_front();
    }
}

void VoiceCompletionTracker::FlushAll() {
    QBLock held(m_lock);
    for (auto& entry : m_records)
        for (VoiceEndRecord record : entry.second) {
            // Marks a copy. Records whose finish was queued but not yet collected are reported as
            // stopped too.
            record.stopped = 1;
            m_output.push_back(record);
        }
    m_records.clear();
    // Cleared together with the records, or a leftover name would end a later voice that gets the
    // same source name.
    m_finished.clear();
}

bool VoiceCompletionTracker::Pop(VoiceEndRecord* out) {
    if (m_output.empty()) return false;
    *out = m_output.front();
    m_output.pop_front();
    return true;
}

}  // namespace qbal
