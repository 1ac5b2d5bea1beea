// Voices under control: the sound an id names, the gain and pitch chains, the
// emitter's voice list, and the hard and soft stop with the release of a voice.
#include "qbal/qbal_System.h"

namespace qbal {

// An id is a table number times 100000 plus a slot: 200007 is slot 7 of table 2. Table numbers
// outside 1 to 3 fall back to table 0 with the same slot. Negative ids, slots past the end and
// empty slots all give null, so callers must test the result.
SoundAsset* Audio_FindSound(int32_t id) {
    if (id < 0) return nullptr;
    int32_t table = id / 100000;
    const int32_t slot = id % 100000;
    if (table < 1 || table > 3) table = 0;
    const HookVector<SoundAsset*>& sounds = Audio().sounds[table];
    if (static_cast<size_t>(slot) >= sounds.size()) return nullptr;
    SoundAsset* sound = sounds[slot];
    // A table 3 sound that is closing counts as gone, so no new work starts on it.
    if (sound && table == 3 && sound->streamClosing) return nullptr;
    return sound;
}

SoundAsset* Audio_GetSound(int32_t soundId) { return Audio_FindSound(soundId); }

// The product of sound, emitter, group and voice gain; a missing sound or emitter counts as 1.
// Code that changes one factor passes this whole product to the source, not the factor alone.
float Audio_VoiceGain(const AudioVoice* voice) {
    const SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
    const float soundGain = sound ? sound->gain.Get() : 1.0f;
    const float emitterGain = voice->emitter ? voice->emitter->gain : 1.0f;
    return soundGain * emitterGain * Audio_GroupGain(sound) * voice->gain.Get();
}

// Like the gain chain but without a group factor.
float Audio_VoicePitch(const AudioVoice* voice) {
    const SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
    const float emitterPitch = voice->emitter ? voice->emitter->pitch : 1.0f;
    return (sound ? sound->pitch : 1.0f) * voice->pitch * emitterPitch;
}

// Reuses the first entry that is empty or holds an inactive voice, so the list grows only when all
// entries are in use. The voice's own emitter pointer is not set here.
void Emitter_AddVoice(AudioEmitter* emitter, AudioVoice* voice) {
    for (AudioVoice*& entry : emitter->voices)
        if (!entry || !entry->IsActive()) {
            entry = voice;
            return;
        }
    emitter->voices.push_back(voice);
}

void Emitter_RemoveVoice(AudioEmitter* emitter, AudioVoice* voice) {
    for (AudioVoice*& entry : emitter->voices)
        if (entry == voice) {
            // The entry is emptied rather than erased, so the list keeps its size and
            // Emitter_AddVoice can fill the gap later. The back pointer is cleared only if the
            // voice was found.
            entry = nullptr;
            voice->emitter = nullptr;
            return;
        }
}

namespace {
bool IsQueueId(uint32_t id) { return id >= static_cast<uint32_t>(kQueueIdBase) && id < kQueueIdBase + 100000u; }
}

// Returns a voice to the idle state and detaches it from its emitter and buffers. soundId is left
// in place, so searches by sound id can still meet a released voice and must check its state where
// that matters.
void Audio_ReleaseVoice(AudioVoice* voice) {
    voice->state.store(0, std::memory_order_release);
    voice->stopCountdown = 0;
    voice->stopIssued = 0;
    if (voice->emitter) Emitter_RemoveVoice(voice->emitter, voice);
    Audio_ReturnQueueBuffers(voice);
    qbalSourcei(voice->Source(), QBAL_BUFFER, 0);
}

// A hard stop ends the voice now: a mixer voice is stopped and released here, while a streamed one
// is handed to Ogg_Stop. A soft stop silences the voice and starts its countdown but leaves it
// active, so the release happens later.
void Audio_StopVoice(AudioVoice* voice, bool hard) {
    if (!voice) return;
    const bool queue = IsQueueId(voice->soundId);
    // A queue voice is let through even when inactive, so that a hard stop can still return the
    // buffers it holds.
    if (!voice->IsActive() && !queue) return;
    VoiceCompletionTracker* tracker = Audio().tracker;
    if (hard) {
        // A countdown above zero means a soft stop has already told the tracker, so this avoids
        // reporting the same voice twice. Queue voices are never registered with the tracker in
        // Audio_PlayRequest and are left out here too.
        if (!queue && voice->stopCountdown <= 0 && tracker) tracker->MarkStopped(voice->sourceSlot);
        voice->stopIssued = 1;
        SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
        if (!sound) return;
        if (sound->streamed || sound->compressed) {
            Ogg_Stop(voice->sourceSlot);
            return;
        }
        qbalSourceStop(voice->Source());
        if (int32_t error = qbalGetError())
            std::printf("Error stopping sound %d error code %d\n", static_cast<int32_t>(voice->soundId), error);
        Audio_ReleaseVoice(voice);
        return;
    }
    // A repeated soft stop changes nothing, so the countdown is not restarted.
    if (voice->stopCountdown != 0) return;
    voice->stopCountdown = 1;
    voice->gain.Set(0.0f, 0.0f);
    // With a priority this low, a voice that is fading out is the first choice when
    // Audio_AllocVoice has to take one over.
    voice->priority = -1.0e9f;
    qbalSourcef(voice->Source(), QBAL_GAIN, Audio_VoiceGain(voice));
    if (!queue && tracker) tracker->MarkStopped(voice->sourceSlot);
}

}  // namespace qbal

namespace qbal {

int32_t Audio_FalloffDistanceModel() {
    // The position in this table is the falloffModel value, so the order must not change. The
    // value -1 returned for a number outside 0 to 8 tells the caller that no model applies.
    static const int32_t kModels[] = {QBAL_NONE,
                                      QBAL_INVERSE_DISTANCE,
                                      QBAL_INVERSE_DISTANCE_CLAMPED,
                                      QBAL_LINEAR_DISTANCE,
                                      QBAL_LINEAR_DISTANCE_CLAMPED,
                                      QBAL_EXPONENT_DISTANCE,
                                      QBAL_EXPONENT_DISTANCE_CLAMPED,
                                      QBAL_INVERSE_DISTANCE_CLAMPED_FADE,
                                      QBAL_EXPONENT_DISTANCE_CLAMPED_FADE};
    const int32_t model = Audio().falloffModel;
    if (model < 0 || model > 8) {
        std::printf("Audio falloff is an unknown model");
        return -1;
    }
    return kModels[model];
}

}  // namespace qbal

// Playing: the validity checks of a request, the choice of a voice, starting
// it, pause and resume, and the per-sound and per-voice queries and setters.
//
// Sections: voice lookup, play, pause, sound controls, track position, loop points, length.
namespace qbal {

// ---------------------------------------------------------------- voice lookup
namespace {
// Streamed and compressed sounds both play through the Ogg functions, so every split between
// stream and mixer below uses this test.
bool IsStream(const SoundAsset* sound) { return sound->streamed || sound->compressed; }

int32_t SourceState(const AudioVoice* voice) {
    int32_t state = 0;
    qbalGetSourcei(voice->Source(), QBAL_SOURCE_STATE, &state);
    return state;
}

SoundAsset* SoundOf(const AudioVoice* voice) { return Audio_FindSound(static_cast<int32_t>(voice->soundId)); }
}  // namespace

// A voice in a soft stop is skipped although it is still active. Its id therefore stops working as
// soon as the stop begins, and queries by voice id treat it as gone.
AudioVoice* Audio_FindVoice(int32_t voiceId) {
    for (AudioVoice* voice : Audio().voices)
        if (voice->IsActive() && voice->stopCountdown == 0 && voice->voiceId == static_cast<uint32_t>(voiceId))
            return voice;
    return nullptr;
}

// A mixer source can reach its end while the voice is still marked active, so its source is asked
// as well. A streamed voice is trusted to be live for as long as it is active.
bool Audio_VoiceLive(const AudioVoice* voice) {
    if (!voice->IsActive()) return false;
    const SoundAsset* sound = SoundOf(voice);
    if (!sound) return false;
    if (IsStream(sound)) return true;
    const int32_t state = SourceState(voice);
    return state == QBAL_PLAYING || state == QBAL_PAUSED;
}

// A streamed voice also counts as paused while its channel reports a pause
// that its source has not seen yet.
bool Audio_VoicePaused(const AudioVoice* voice) {
    if (!voice->IsActive()) return false;
    if (SourceState(voice) == QBAL_PAUSED) return true;
    return voice->streamed && Ogg_Status(voice->sourceSlot) == 2;
}

// ---------------------------------------------------------------- play
bool Audio_CheckPlayRequest(const PlayRequest& request) {
    // A true result means that the request is refused, and the reason has been printed.
    if (!request.sound) {
        std::printf("Error: No sound found for asset index %d\n", request.soundId);
        return true;
    }
    const int32_t groupId = request.sound->group;
    const AudioGroup* group = AudioGroup_Find(groupId);
    // Group 0 needs no loading and passes; any other group must exist and be in state 2.
    if (groupId != 0 && (!group || group->state != 2)) {
        std::printf("Error: Audio group for %s (%d) is not loaded\n", request.sound->name.c_str(), groupId);
        return true;
    }
    if (request.mode == 2 && !request.emitter) {
        std::printf("Error: No emitter found for index %d\n", request.emitterIndex);
        return true;
    }
    if (request.mode == 2 && !request.emitter->inUse) {
        std::printf("Error: Emitter %d is inactive\n", request.emitterIndex);
        return true;
    }
    return false;
}

// Tries in turn the queue's own voice, an idle or finished voice, a new voice below the limit, and
// last a takeover of a voice with lower priority. Null means that nothing could be freed or that
// the queue is already playing.
AudioVoice* Audio_AllocVoice(int32_t soundId, float priority) {
    AudioSystem& audio = Audio();
    SoundAsset* sound = Audio_FindSound(soundId);
    if (!sound) return nullptr;
    const bool stream = IsStream(sound);
    if (IsQueueId(static_cast<uint32_t>(soundId))) {
        const auto queueVoice = [&](AudioVoice* voice) -> AudioVoice* {
            // A queue may have one playing instance. Its voice is reused if it is inactive, its
            // sound is gone, or its mixer source is neither playing nor paused; otherwise the
            // request fails.
            if (!voice->IsActive() || !SoundOf(voice)) return voice;
            const int32_t state = SourceState(voice);
            if (!stream && state != QBAL_PLAYING && state != QBAL_PAUSED) return voice;
            std::printf("Warning: Can only play one instance of each audio queue.");
            return nullptr;
        };
        // The queue's own voice first: after a soft stop the ranges queued since wait on a
        // newer voice, while the older one, released, still carries the queue's id.
        AudioVoice* own = sound->queueVoice;
        // The id is compared because the remembered voice may have been given to another sound
        // since.
        if (own && own->soundId == static_cast<uint32_t>(soundId) && own->stopCountdown == 0) return queueVoice(own);
        for (AudioVoice* voice : audio.voices)
            if (voice->soundId == static_cast<uint32_t>(soundId) && voice->stopCountdown == 0) return queueVoice(voice);
    }
    for (AudioVoice* voice : audio.voices) {
        // An inactive queue voice can still hold buffers waiting to be played. Giving it to
        // another sound would lose them, so it is passed over until none are left.
        if (IsQueueId(voice->soundId)) {
            int32_t queued = 0;
            qbalGetSourcei(voice->Source(), QBAL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!voice->IsActive() && voice->stopCountdown == 0) return voice;
        // For a streamed voice the source state alone does not show that the sound has ended, so
        // it is not reclaimed here.
        if (voice->streamed) continue;
        const int32_t state = SourceState(voice);
        if (state == QBAL_STOPPED || state == QBAL_INITIAL) {
            // The source has run out but the voice was never cleaned up. Releasing it first takes
            // it off its old emitter and buffers before the new sound moves in.
            Audio_ReleaseVoice(voice);
            return voice;
        }
    }
    if (static_cast<int32_t>(audio.voices.size()) < audio.voiceLimit) {
        AudioVoice* voice = Hook_New<AudioVoice>();
        // The slot equals the voice's index in the list, so it must be read before the push: with
        // five voices present the new one gets slot 5.
        voice->sourceSlot = static_cast<int32_t>(audio.voices.size());
        audio.voices.push_back(voice);
        return voice;
    }
    AudioVoice* candidate = nullptr;
    for (AudioVoice* voice : audio.voices) {
        if (!voice->IsActive()) return voice;
        // A streamed voice is not given up for a sound that isn't a stream.
        if (voice->streamed && !stream) continue;
        // Only a strictly lower priority can be taken over, and the first of equals is kept. With
        // voices at 5, 3 and 3, a request at 4 takes the first 3, while a request at 3 takes none.
        if (voice->priority < priority && (!candidate || voice->priority < candidate->priority)) candidate = voice;
    }
    if (candidate) Audio_StopVoice(candidate, true);
    return candidate;
}

// Expects the voice to carry its sound id and listener mask already. On failure the voice is taken
// off its emitter and is not marked active.
bool Audio_StartVoice(SoundAsset* sound, AudioVoice* voice) {
    bool started = false;
    // Queue ids are tested before the sound kind, so a queue always plays from its mixer source.
    if (IsQueueId(voice->soundId)) {
        qbalSetListenerMask(voice->listenerMask);
        qbalSourcePlay(voice->Source());
        started = true;
    } else if (IsStream(sound)) {
        started = Ogg_PlaySound(sound, voice) != -1;
    } else if (sound->mixerBuffer > 0) {
        qbalBufferName(static_cast<uint32_t>(sound->mixerBuffer), sound->name.c_str());
        // The mask call names no source, so it is made directly before the play call it is meant
        // for.
        qbalSetListenerMask(voice->listenerMask);
        qbalSourcePlay(voice->Source());
        started = true;
    }
    if (!started) {
        if (voice->emitter) Emitter_RemoveVoice(voice->emitter, voice);
        // Emitter_RemoveVoice clears this pointer only if it finds the voice in the list, so it is
        // cleared here in either case.
        voice->emitter = nullptr;
        return false;
    }
    voice->stopIssued = 0;
    voice->streamed = IsStream(sound) ? 1 : 0;
    // Stored last and with release order, so a thread that reads the active state with acquire
    // order also sees the fields set above.
    voice->state.store(1, std::memory_order_release);
    return true;
}

// Returns the new voice's id, or -1 if the request is refused, no voice is free or the start
// fails.
int32_t Audio_PlayRequest(const PlayRequest& request) {
    if (Audio_CheckPlayRequest(request)) return -1;
    AudioVoice* voice = Audio_AllocVoice(request.soundId, request.priority);
    if (!voice) return -1;
    Audio_CheckError("Before playing sound");
    // Audio_StartVoice works from the voice's fields, so the request has to be applied to the
    // voice first.
    voice->Start(request);
    if (!Audio_StartVoice(request.sound, voice)) return -1;
    Audio_CheckError("After playing sound");
    // Registered only after a successful start, so a failed one leaves no entry behind in the
    // tracker.
    if (!IsQueueId(static_cast<uint32_t>(request.soundId)) && Audio().tracker)
        Audio().tracker->RegisterVoice(voice->sourceSlot, static_cast<int32_t>(voice->voiceId), request.soundId);
    return static_cast<int32_t>(voice->voiceId);
}

// ---------------------------------------------------------------- pause
void Audio_PauseVoice(AudioVoice* voice) {
    if (!voice || !voice->IsActive()) return;
    SoundAsset* sound = SoundOf(voice);
    if (!sound) return;
    if (IsStream(sound)) {
        Ogg_Pause(voice->sourceSlot);
        return;
    }
    // A source that has already ended or is paused is left alone.
    if (SourceState(voice) != QBAL_PLAYING) return;
    qbalSourcePause(voice->Source());
    if (int32_t error = qbalGetError())
        std::printf("Error pausing sound %d error code %d\n", static_cast<int32_t>(voice->soundId), error);
}

void Audio_ResumeVoice(AudioVoice* voice) {
    if (!voice || !voice->IsActive()) return;
    SoundAsset* sound = SoundOf(voice);
    if (!sound) return;
    if (IsStream(sound)) {
        Ogg_Resume(voice->sourceSlot, voice);
        return;
    }
    // Resuming uses the play call, which would start a stopped source again from the beginning;
    // the check limits it to paused ones.
    if (SourceState(voice) != QBAL_PAUSED) return;
    qbalSetListenerMask(voice->listenerMask);
    qbalSourcePlay(voice->Source());
    if (int32_t error = qbalGetError())
        std::printf("Error resuming sound %d error code %d\n", static_cast<int32_t>(voice->soundId), error);
}

// ---------------------------------------------------------------- sound controls
namespace {
// Splits the id space in two: ids from kVoiceIdBase up name one playing instance, lower ones name
// a sound and, in most calls below, all its voices.
bool IsVoiceId(int32_t id) { return id >= kVoiceIdBase; }

// Runs fn on every voice of the sound (any state), or on the voice the id names.
template <class Fn>
void ForTarget(int32_t id, Fn fn) {
    if (IsVoiceId(id)) {
        if (AudioVoice* voice = Audio_FindVoice(id)) fn(voice);
        return;
    }
    // Released voices keep their sound id, so fn can be given inactive ones and has to check for
    // that itself, as the stop, pause and resume functions do.
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id)) fn(voice);
}
}  // namespace

void Audio_StopSound(int32_t id) {
    ForTarget(id, [&](AudioVoice* voice) {
        // By sound id, voices that already had a hard stop are skipped, which keeps a stream that
        // is still shutting down from getting a soft stop as well.
        if (IsVoiceId(id) || voice->stopIssued == 0) Audio_StopVoice(voice, false);
    });
}

void Audio_PauseSound(int32_t id) { ForTarget(id, &Audio_PauseVoice); }
void Audio_ResumeSound(int32_t id) { ForTarget(id, &Audio_ResumeVoice); }

void Audio_PauseAllVoices() {
    for (AudioVoice* voice : Audio().voices)
        if (voice->IsActive()) Audio_PauseVoice(voice);
}
void Audio_ResumeAllVoices() {
    for (AudioVoice* voice : Audio().voices)
        if (voice->IsActive()) Audio_ResumeVoice(voice);
}

// A paused voice counts as playing, because Audio_VoiceLive accepts both states. A voice in a soft
// stop does not.
bool Audio_IsPlaying(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        return voice && Audio_VoiceLive(voice);
    }
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id) && voice->IsActive() && voice->stopCountdown == 0 &&
            Audio_VoiceLive(voice))
            return true;
    return false;
}

bool Audio_IsPaused(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        return voice && Audio_VoicePaused(voice);
    }
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id) && Audio_VoicePaused(voice)) return true;
    return false;
}

// The question differs by id: a voice id asks whether that instance is still live, a sound id
// whether the sound is in its table, playing or not.
bool Audio_SoundExists(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        return voice && Audio_VoiceLive(voice);
    }
    return Audio_FindSound(id) != nullptr;
}

// Gives the voice's or the sound's own factor, not the product from Audio_VoiceGain. An unknown id
// reads as 0, whereas the pitch query below answers 1.
float Audio_GetSoundGain(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        return voice ? voice->gain.Get() : 0.0f;
    }
    SoundAsset* sound = Audio_FindSound(id);
    return sound ? sound->gain.Get() : 0.0f;
}

void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds) {
    gain = gain > 0.0f ? gain : 0.0f;
    const float time = static_cast<float>(milliseconds);
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        voice->gain.Set(time, gain);
        // Only an immediate change goes to the source here. With a fade time the new target is
        // merely stored in the gain, and nothing is sent from this function.
        if (milliseconds == 0 && voice->IsUsable()) qbalSourcef(voice->Source(), QBAL_GAIN, Audio_VoiceGain(voice));
        return;
    }
    SoundAsset* sound = Audio_FindSound(id);
    if (!sound) return;
    sound->gain.Set(time, gain);
    if (milliseconds != 0) return;
    // The sound's gain is a factor in each of its voices, so the product is computed again for
    // every usable one.
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id) && voice->IsUsable())
            qbalSourcef(voice->Source(), QBAL_GAIN, Audio_VoiceGain(voice));
}

float Audio_GetSoundPitch(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        return voice ? voice->pitch : 1.0f;
    }
    SoundAsset* sound = Audio_FindSound(id);
    return sound ? sound->pitch : 1.0f;
}

void Audio_SetSoundPitch(int32_t id, float pitch) {
    // Holds the pitch between 0.0039 and 256, so zero or a negative value becomes 0.0039. The
    // limit covers this factor alone, not the product with the emitter's and the sound's pitch.
    pitch = pitch < 256.0f ? pitch : 256.0f;
    pitch = pitch > 0.0039f ? pitch : 0.0039f;
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        voice->pitch = pitch;
        if (voice->sourceSlot >= 0) qbalSourcef(voice->Source(), QBAL_PITCH, Audio_VoicePitch(voice));
        return;
    }
    SoundAsset* sound = Audio_FindSound(id);
    if (!sound) return;
    sound->pitch = pitch;
    // Voices in a soft stop are left at their old pitch.
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id) && voice->IsActive() && voice->stopCountdown == 0)
            qbalSourcef(voice->Source(), QBAL_PITCH, Audio_VoicePitch(voice));
}

// Sounds have no mask of their own, so a sound id or an unknown voice answers with the default of
// 1.
uint32_t Audio_GetSoundListenerMask(int32_t id) {
    if (!IsVoiceId(id)) return 1;
    AudioVoice* voice = Audio_FindVoice(id);
    return voice ? voice->listenerMask : 1;
}

void Audio_SetSoundListenerMask(int32_t id, uint32_t mask) {
    if (!IsVoiceId(id)) return;
    AudioVoice* voice = Audio_FindVoice(id);
    if (!voice) return;
    voice->listenerMask = mask;
    qbalSourceListenerMask(voice->Source(), mask);
    // A streamed voice has further state outside the source, which must be told of the new mask
    // too.
    if (voice->streamed) Stream_SetListenerMask(voice);
}

bool Audio_GetSoundLoop(int32_t id) {
    if (!IsVoiceId(id)) return false;
    AudioVoice* voice = Audio_FindVoice(id);
    return voice && voice->IsLooping();
}

void Audio_SetSoundLoop(int32_t id, bool loop) {
    if (!IsVoiceId(id)) return;
    AudioVoice* voice = Audio_FindVoice(id);
    // Looping is a property of one voice here; sound ids have already been turned away, and a
    // queue voice is refused.
    if (!voice || !SoundOf(voice) || IsQueueId(voice->soundId)) return;
    voice->SetLoop(loop);
}

// ---------------------------------------------------------------- track position
void Audio_SetTrackPosition(int32_t id, float seconds) {
    seconds = seconds > 0.0f ? seconds : 0.0f;
    if (IsQueueId(static_cast<uint32_t>(id))) {
        std::printf("Error: audio_sound_set_track_position not supported on sound queues.");
        return;
    }
    if (!IsVoiceId(id)) {
        SoundAsset* sound = Audio_FindSound(id);
        // For a sound id just the stored start position changes, and no playing voice moves. A
        // position at or past the end is ignored: with a length of 10, 9.5 is stored and 10 is
        // not. If the length is unknown, it comes back as 0 or -1 and nothing is stored.
        if (sound && seconds < Audio_GetSoundLength(id)) sound->startPosition = seconds;
        return;
    }
    AudioVoice* voice = Audio_FindVoice(id);
    if (!voice) return;
    SoundAsset* sound = SoundOf(voice);
    if (!sound) return;
    if (IsStream(sound)) {
        Ogg_SetPosition(voice->sourceSlot, seconds);
        return;
    }
    const int32_t state = SourceState(voice);
    // A mixer source is moved only while it is playing or paused; in other states the request is
    // dropped.
    if (state != QBAL_PLAYING && state != QBAL_PAUSED) return;
    qbalSourcef(voice->Source(), QBAL_SEC_OFFSET, seconds);
    if (int32_t error = qbalGetError()) std::printf("OpenAL error: %d (%s)\n", error, "Set track position failed");
}

float Audio_GetTrackPosition(int32_t id) {
    AudioVoice* voice = nullptr;
    if (IsQueueId(static_cast<uint32_t>(id))) {
        // A queue is looked up by its sound id, since the caller holds the queue and not a voice.
        // Voices in a soft stop are skipped, so the answer comes from the voice that carries on.
        for (AudioVoice* v : Audio().voices)
            if (v->soundId == static_cast<uint32_t>(id) && v->stopCountdown == 0) {
                voice = v;
                break;
            }
    } else if (IsVoiceId(id)) {
        voice = Audio_FindVoice(id);
    } else {
        SoundAsset* sound = Audio_FindSound(id);
        return sound ? sound->startPosition : 0.0f;
    }
    if (!voice) return 0.0f;
    SoundAsset* sound = SoundOf(voice);
    if (!sound) return 0.0f;
    if (!IsStream(sound)) {
        float seconds = 0.0f;
        qbalGetSourcef(voice->Source(), QBAL_SEC_OFFSET, &seconds);
        return seconds;
    }
    // Once a hard stop has been issued the stream may be closing, so the position is given as 0
    // without asking for it.
    return voice->stopIssued ? 0.0f : Ogg_TrackPosition(sound, voice);
}

// ---------------------------------------------------------------- loop points
void Audio_SetLoopStart(int32_t id, double seconds) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice && SoundOf(voice) && !IsQueueId(voice->soundId)) voice->SetLoopStart(seconds);
        return;
    }
    SoundAsset* sound = Audio_FindSound(id);
    if (!sound || IsQueueId(static_cast<uint32_t>(id))) return;
    const double length = Sound_LengthSeconds(sound);
    // The start may not pass the loop end, or the sound's length if no end is set. With length 10
    // and loop end 4, a request for 6 becomes 4 and -1 becomes 0.
    const double limit = sound->loopEnd > 0.0 ? sound->loopEnd : length;
    const double lower = seconds > 0.0 ? seconds : 0.0;
    sound->loopStart = limit < lower ? limit : lower;
    // Voices receive the limited value rather than the one requested, so they agree with the
    // sound.
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id)) voice->SetLoopStart(sound->loopStart);
}

void Audio_SetLoopEnd(int32_t id, double seconds) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice && SoundOf(voice) && !IsQueueId(voice->soundId)) voice->SetLoopEnd(seconds);
        return;
    }
    SoundAsset* sound = Audio_FindSound(id);
    if (!sound || IsQueueId(static_cast<uint32_t>(id))) return;
    const double length = Sound_LengthSeconds(sound);
    // Zero or less removes the loop end, since 0 stands for no end set, and so skips the lower
    // limit. Otherwise the end is kept between loop start and length: with start 2 and length 10,
    // a request for 1 becomes 2, 12 becomes 10 and 0 stays 0.
    const double lower = seconds > 0.0 ? sound->loopStart : 0.0;
    const double wanted = lower > seconds ? lower : seconds;
    sound->loopEnd = length < wanted ? length : wanted;
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id)) voice->SetLoopEnd(sound->loopEnd);
}

double Audio_GetLoopStart(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        return voice ? voice->GetLoopStart() : 0.0;
    }
    SoundAsset* sound = Audio_FindSound(id);
    return sound ? sound->loopStart : 0.0;
}

double Audio_GetLoopEnd(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        return voice ? voice->GetLoopEnd() : 0.0;
    }
    SoundAsset* sound = Audio_FindSound(id);
    return sound ? sound->loopEnd : 0.0;
}

// ---------------------------------------------------------------- length
float Audio_GetSoundLength(int32_t id) {
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (!voice) return -1.0f;
        // A voice has no length of its own, so the question is passed on to its sound.
        id = static_cast<int32_t>(voice->soundId);
    }
    SoundAsset* sound = Audio_FindSound(id);
    if (!sound) return -1.0f;
    // The length is kept after the first measurement. Zero and negative values don't count as
    // known, so those sounds are measured again at each call.
    if (sound->length > 0.0f) return sound->length;
    if (IsStream(sound)) {
        Ogg_EnsureSoundInfo(sound);
        return sound->length;
    }
    if (sound->mixerBuffer <= 0) return sound->length;
    const uint32_t buffer = static_cast<uint32_t>(sound->mixerBuffer);
    int32_t size = 0, bits = 0, channels = 0, frequency = 0;
    qbalGetBufferi(buffer, QBAL_SIZE, &size);
    qbalGetBufferi(buffer, QBAL_BITS, &bits);
    qbalGetBufferi(buffer, QBAL_CHANNELS, &channels);
    qbalGetBufferi(buffer, QBAL_FREQUENCY, &frequency);
    // A failed query gives -1 and leaves the stored length alone.
    if (qbalGetError() != QBAL_NO_ERROR) return -1.0f;
    const int32_t bytes = bits / 8;
    // For 176400 bytes of 16-bit stereo this gives 176400 / 2 / 2 = 44100 frames, which at 44100
    // Hz is 1 second. Zero channels or fewer than 8 bits give 0 frames instead of a division by
    // zero.
    const int32_t frames = channels != 0 && bytes != 0 ? (size / channels) / bytes : 0;
    sound->length = frequency != 0 ? static_cast<float>(frames) / static_cast<float>(frequency) : 0.0f;
    return sound->length;
}

// Audio_GetSoundLength needs an id, so the tables are searched for the pointer and the id is
// rebuilt from its place: table 1, slot 3 gives 100003. This way a length not measured yet is
// filled in. A sound found in no table keeps its stored length.
float Sound_LengthSeconds(SoundAsset* sound) {
    // An unknown length limits no loop point.
    constexpr float kUnknown = std::numeric_limits<float>::max();
    if (!sound) return kUnknown;
    float length = sound->length;
    for (int32_t table = 0; table < 4; ++table) {
        const auto& sounds = Audio().sounds[table];
        for (size_t slot = 0; slot < sounds.size(); ++slot)
            if (sounds[slot] == sound) length = Audio_GetSoundLength(table * 100000 + static_cast<int32_t>(slot));
    }
    // A length of 0 or -1 means unknown and becomes the largest float, so the loop point setters
    // don't cut their values down to it.
    return length > 0.0f ? length : kUnknown;
}

}  // namespace qbal
