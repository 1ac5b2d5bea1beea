// The audio system's life: start-up on the default output device, the
// per-frame tick, the device reopen, the change of the number of sources,
// suspend and resume, shutdown, and the error check after library calls.
//
// Sections: error check, start-up, tick, device reopen, channel count, suspend, shutdown.
#include "qbal/qbal_System.h"

#include "Platform_Report.h"

namespace qbal {

// ---------------------------------------------------------------- error check
int32_t Audio_CheckError(const char* text) {
    const int32_t error = qbalGetError();
    if (error == QBAL_NO_ERROR) return 0;
    if (text) std::printf("OpenAL error: %d (%s)\n", error, text);
    else std::printf("OpenAL error: %d\n", error);
    return error;
}

namespace {
void GenerateSources(AudioSystem& audio) {
    // Sized and zeroed first, because qbalGenSources writes its names straight into this array. A
    // voice's sourceSlot is an index into it, so an index below sourceCount is valid until the
    // names are cleared.
    audio.sourceNames.assign(static_cast<size_t>(audio.sourceCount), 0u);
    qbalGenSources(audio.sourceCount, audio.sourceNames.data());
    Audio_CheckError("Generating AL sources");
}

void HardStopAll(AudioSystem& audio) {
    for (AudioVoice* voice : audio.voices) Audio_StopVoice(voice, true);
}
}  // namespace

// ---------------------------------------------------------------- start-up
void Audio_Init() {
    AudioSystem& audio = Audio();
    QBAL_Init(nullptr, nullptr);
    Audio_CheckError("Initialising AL");
    // Sources played before the first tick start from now, not from an earlier run's tick.
    QBAL_SetTickTime(QBAL_Now());
    // The bus manager, listener and tracker are made only when absent, so one that already exists
    // is kept.
    if (!BusManager()) SetBusManager(Hook_New<MixerBusManager>());
    if (!audio.listener) audio.listener = Hook_New<AudioListener>();
    // With the voiceLimit of 127 that Audio_Shutdown restores, this makes 128 sources, and the
    // limit is then raised to 128 to match. Running this again from 128 would make 129.
    audio.sourceCount = audio.voiceLimit + 1;
    GenerateSources(audio);
    Ogg_Init(4, audio.sourceCount);
    audio.voiceLimit = audio.sourceCount;
    qbalDistanceModel(QBAL_INVERSE_DISTANCE);
    AudioListener& listener = *audio.listener;
    listener.position[0] = listener.position[1] = listener.position[2] = 0.0f;
    // The first three numbers are the forward direction (0, 0, 1), the last three the up direction
    // (0, 1, 0). They reach the mixer at the next AudioListener_Push.
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    std::memcpy(listener.orientation, orientation, sizeof(orientation));
    Audio_PrepareGroupZero();
    if (!audio.tracker) audio.tracker = Hook_New<VoiceCompletionTracker>();
    audio.running = true;
    Audio_CheckError("Audio_Init");
}

// ---------------------------------------------------------------- tick
void AudioListener_Push() {
    AudioListener* listener = Audio().listener;
    // Without a current context there is nothing to set the listener on, so the values wait in the
    // record.
    if (!listener || !qbalcGetCurrentContext()) return;
    qbalListener3f(QBAL_POSITION, listener->position[0], listener->position[1], listener->position[2]);
    // The error is read after each call, so the message names the property that failed.
    if (int32_t e = qbalGetError()) std::printf("Error setting listener position %d\n", e);
    qbalListener3f(QBAL_VELOCITY, listener->velocity[0], listener->velocity[1], listener->velocity[2]);
    if (int32_t e = qbalGetError()) std::printf("Error setting listener velocity %d\n", e);
    qbalListenerfv(QBAL_ORIENTATION, listener->orientation);
    if (int32_t e = qbalGetError()) std::printf("Error setting listener orientation %d\n", e);
}

void Audio_Tick() {
    AudioSystem& audio = Audio();
    // The return comes before the reopen request is taken, so a request made while suspended is
    // still pending at the first tick after the resume.
    if (audio.suspended || !audio.running) return;
    if (QBAL_TakeDeviceReopen()) Audio_ReopenDevice();
    int32_t unmixableChannels = 0, unmixableBytes = 0;
    if (QBAL_TakeUnmixableFormat(&unmixableChannels, &unmixableBytes))
        Platform_Log("no mixing function for %d source channels %d source bytes\n", unmixableChannels, unmixableBytes);
    // A device without a thread of its own (the file device) renders up to now.
    QBAL_PumpDevice();
    // Follows the pump, so finishes that reach the tracker during that rendering are collected in
    // this same tick.
    if (audio.tracker) audio.tracker->CollectFinished();
    QBAL_SetTickTime(QBAL_Now());
    if (QBAL_LastPassEnd() == kNoPassYet) QBAL_SetLastPassEnd(QBAL_TickTime());
    AudioGroupManager_Tick();
    AudioListener_Push();
    Audio_CheckError("Audio_Tick Start");
    Ogg_Update();
    GainFade_UpdateActive();
    for (AudioVoice* voice : audio.voices) {
        if (voice->stopCountdown != 0) {
            // A soft stop counts up here: a countdown of 1 becomes 2 on one tick and 3 on the
            // next, where the voice is stopped hard. A voice found at 3 or more only has its count
            // cleared.
            if (voice->stopCountdown >= 3) {
                voice->stopCountdown = 0;
            } else if (++voice->stopCountdown == 3) {
                Audio_StopVoice(voice, true);
            }
        } else if (voice->IsActive() && voice->sourceSlot >= 0) {
            // Sent each tick so that fades advanced just above are heard. Voices in a countdown
            // skip this, or a softly stopped voice would get its gain back.
            qbalSourcef(voice->Source(), QBAL_GAIN, Audio_VoiceGain(voice));
        }
    }
    for (size_t e = 0; e < audio.emitters.size(); ++e) {
        AudioEmitter* emitter = audio.emitters[e];
        if (!emitter || !emitter->inUse) continue;
        // A reference to the emitter's own slot, so the null written below empties it in place
        // without disturbing the loop.
        for (AudioVoice*& voice : emitter->voices) {
            if (!voice) continue;
            SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
            bool live = false;
            if (voice->IsActive() && sound) {
                // For streamed and compressed sounds an active voice is enough, and the source's
                // state is not asked.
                if (sound->streamed || sound->compressed) {
                    live = true;
                } else {
                    int32_t state = 0;
                    qbalGetSourcei(voice->Source(), QBAL_SOURCE_STATE, &state);
                    // Paused counts as live, so a paused voice keeps its emitter and still follows
                    // it.
                    live = state == QBAL_PLAYING || state == QBAL_PAUSED;
                }
            }
            if (live) {
                qbalSource3f(voice->Source(), QBAL_POSITION, emitter->x, emitter->y, emitter->z);
                qbalSource3f(voice->Source(), QBAL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
                if (int32_t error = qbalGetError()) std::printf("Error updating audio emitter %d\n", error);
            } else {
                // The voice is not deleted: it stays in audio.voices with state 0. The link is cut
                // on both sides, in the voice and in the emitter's slot.
                voice->state.store(0, std::memory_order_release);
                voice->stopCountdown = 0;
                voice->stopIssued = 0;
                voice->emitter = nullptr;
                voice = nullptr;
            }
        }
    }
    Audio_ProcessQueues();
    Audio_CheckError("Audio_Tick End");
}

// ---------------------------------------------------------------- device reopen
void Audio_ReopenDevice() {
    MixerContext* context = qbalcGetCurrentContext();
    if (context && context->device) {
        qbalcCloseDevice(context->device);
        // The context is kept and only its device is swapped. It holds null in between, so it does
        // not point at the closed device while the new one opens.
        qbalcSetContextsDevice(context, nullptr);
        qbalcSetContextsDevice(context, qbalcOpenDevice());
    }
    if (MixerBusManager* manager = BusManager()) {
        // Asked after the swap, so the buses hear about the format of the device now in use.
        DeviceParams params = Audio_GetDeviceFormat();
        manager->NotifyDeviceChange(&params);
    }
}

// ---------------------------------------------------------------- channel count
void Audio_SetChannelCount(int32_t n) {
    AudioSystem& audio = Audio();
    // Requests below 2, zero and negative ones included, are taken as 2, which gives a count of 4.
    const int32_t m = n > 2 ? n : 2;
    const int32_t count = m + (m % 4);
    // An unchanged count returns early because everything below cuts all playing sound.
    if (count == audio.sourceCount) return;
    std::printf("Audio setting channel count to %d\n", count);
    // Voices and streams stop while their source names still exist, since a voice finds its source
    // through sourceNames.
    HardStopAll(audio);
    Ogg_Shutdown();
    if (!audio.sourceNames.empty()) {
        // Buffers are detached before the sources that use them are deleted.
        for (uint32_t name : audio.sourceNames) qbalSourcei(name, QBAL_BUFFER, 0);
        qbalDeleteSources(static_cast<int32_t>(audio.sourceNames.size()), audio.sourceNames.data());
        audio.sourceNames.clear();
    }
    for (AudioVoice* voice : audio.voices) {
        // The emitter must drop its pointer before the voice is deleted, or the next tick would
        // follow it to freed memory.
        if (voice->emitter) Emitter_RemoveVoice(voice->emitter, voice);
        // A play queue's next range gets a new voice.
        for (SoundAsset* queue : audio.sounds[2])
            if (queue && queue->queueVoice == voice) queue->queueVoice = nullptr;
        Hook_Delete(voice);
    }
    audio.voices.clear();
    // The tracker's records are keyed by the old source names. Flushing reports them as stopped
    // and keeps them from being matched with new sources.
    if (audio.tracker) audio.tracker->FlushAll();
    audio.sourceCount = count;
    audio.voiceLimit = count - 1;
    GenerateSources(audio);
    Ogg_Init(4, count);
    audio.voiceLimit = count;
}

// ---------------------------------------------------------------- suspend
void Audio_LibSuspend() {
    std::printf("Suspending Audio...\n");
    // This is a flag and not a count, so one resume ends any number of suspends.
    Audio().suspended = true;
    Ogg_SuspendAll();
    std::printf("Audio Suspended\n");
}

void Audio_LibResume() {
    AudioSystem& audio = Audio();
    if (!audio.suspended) return;
    audio.suspended = false;
    Ogg_ResumeAll();
}

// ---------------------------------------------------------------- shutdown
void Audio_Shutdown() {
    AudioSystem& audio = Audio();
    if (!audio.running) {
        // Sounds and groups declared by a data file while the library never started.
        AudioGroups_DeleteAll();
        Sounds_DeleteAll();
        return;
    }
    HardStopAll(audio);
    Ogg_Shutdown();
    // Kept in a local because the context is made non-current below, before it is destroyed.
    MixerContext* context = qbalcGetCurrentContext();
    if (context && context->device) {
        qbalcCloseDevice(context->device);
        qbalcSetContextsDevice(context, nullptr);
    }
    Recorders_CloseAll();
    if (!audio.sourceNames.empty()) {
        qbalDeleteSources(static_cast<int32_t>(audio.sourceNames.size()), audio.sourceNames.data());
        Audio_CheckError("Deleting AL sources");
        audio.sourceNames.clear();
    }
    Hook_Delete(audio.listener);
    audio.listener = nullptr;
    AudioGroups_DeleteAll();
    // Voices may still point at these emitters, but the voice destructor only unregisters its gain
    // and does not follow that pointer.
    for (AudioEmitter* emitter : audio.emitters) Hook_Delete(emitter);
    audio.emitters.clear();
    Sounds_DeleteAll();
    audio.queueEvents.clear();
    // The audio system object lives until the program exits, so clearing alone could keep the
    // list's memory.
    audio.queueEvents.shrink_to_fit();
    for (AudioVoice* voice : audio.voices) Hook_Delete(voice);
    audio.voices.clear();
    qbalcMakeContextCurrent(nullptr);
    qbalcDestroyContext(context);
    QBAL_ForgetInit();
    Hook_Delete(BusManager());
    SetBusManager(nullptr);
    // Voice_SourcesFinished reaches the tracker through this pointer, so it goes only after the
    // device and context, and is nulled at once.
    Hook_Delete(audio.tracker);
    audio.tracker = nullptr;
    GainFade_ClearActive();
    QBAL_ResetLastPassEnd();
    // From here the tick does nothing, and a second shutdown takes the short path at the top.
    audio.running = false;
    // A later start-up begins as the first did (not one source more each time).
    audio.sourceCount = 128;
    audio.voiceLimit = 127;
    audio.falloffModel = 0;
    audio.defaultListenerMask = 1;
    // A restarted library starts unsuspended, whatever interruption the last one saw.
    audio.suspended = false;
    Ogg_ResumeAll();
}

}  // namespace qbal
