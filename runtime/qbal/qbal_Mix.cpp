// The mixing pass: playing sources resampled into their buses with gain ramps,
// the buses summed into the output, the output converted for the device, and
// the play positions advanced afterwards.
//
// Sections: resampling, adding into a bus, the pass, advancing, output history.
#include "qbal/qbal_Bus.h"

#include <cmath>
#include <cstring>

namespace qbal {

// ---------------------------------------------------------------- resampling
uint32_t SourceStep(const MixerSource* s, const MixerBuffer* b, const ALCdevice_struct* device) {
    float step = 16384.0f * s->pitchFactor * s->pitch * static_cast<float>(b->frequency) /
                 static_cast<float>(device->frequency);
    if (!(step > 0.0f)) return 0;
    if (step >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(step);
}

namespace {
template <typename T>
inline float SampleToFloat(T v);
template <>
inline float SampleToFloat<uint8_t>(uint8_t v) {
    return (static_cast<float>(v) - 128.0f) / 128.0f;
}
template <>
inline float SampleToFloat<int16_t>(int16_t v) {
    return static_cast<float>(v) / 32768.0f;
}
template <>
inline float SampleToFloat<float>(float v) {
    return v;
}

// Wraps a position that ran into or past a loop's end back into the loop.
inline uint32_t WrapLoop(uint64_t position, uint32_t loopStart, uint32_t loopEnd) {
    uint64_t span = loopEnd > loopStart ? loopEnd - loopStart : 1;
    return static_cast<uint32_t>(loopStart + (position - loopEnd) % span);
}

template <int C, typename T>
int32_t MixFunction(float* scratch, int32_t frames, MixerBuffer* buffer, MixerSource* s, ALCdevice_struct* device) {
    const uint32_t step = SourceStep(s, buffer, device);
    uint64_t position = s->playPosition;
    uint32_t fraction = s->playFraction;
    MixerBuffer* cur = buffer;
    // After a step from `before`: back into the loop, or on through the queue;
    // false when the queue ran out.
    auto MoveOn = [&](uint64_t before) {
        const bool looping = s->looping && cur->loopEnd > cur->loopStart;
        if (looping && before < cur->loopEnd && position >= cur->loopEnd) {
            position = WrapLoop(position, cur->loopStart, cur->loopEnd);
            return true;
        }
        while (position >= cur->frameCount) {
            position -= cur->frameCount;
            cur = cur->queueNext;
            if (!cur) return false;
        }
        return true;
    };
    for (int32_t i = 0; i < frames;) {
        // A position at or past the end (an offset set to the frame count) moves on first.
        while (position >= cur->frameCount) {
            position -= cur->frameCount;
            cur = cur->queueNext;
            if (!cur) return i;
        }
        const T* data = reinterpret_cast<const T*>(cur->data);
        const bool looping = s->looping && cur->loopEnd > cur->loopStart;
        // A run of frames whose sample and the one after it both lie before
        // the loop's end (or the buffer's) needs none of the checks below.
        const uint64_t safeEnd = looping && position < cur->loopEnd ? cur->loopEnd : cur->frameCount;
        if (position + 1 < safeEnd) {
            const uint64_t room = safeEnd - 2 - position;
            const uint64_t last = step ? (((room + 1) << 14) - 1 - fraction) / step : UINT64_MAX;
            const int32_t run = last >= static_cast<uint64_t>(frames - i) ? frames - i : static_cast<int32_t>(last + 1);
            uint64_t before = position;
            for (int32_t k = 0; k < run; ++k, ++i) {
                const T* here = data + position * C;
                const float t = static_cast<float>(fraction) / 16384.0f;
                for (int c = 0; c < C; ++c) {
                    const float a = SampleToFloat<T>(here[c]);
                    const float b = SampleToFloat<T>(here[C + c]);
                    scratch[i * C + c] = a + t * (b - a);
                }
                fraction += step;
                before = position;
                position += fraction >> 14;
                fraction &= 0x3FFF;
            }
            if (!MoveOn(before)) return i - 1;  // the last frame's step ran off the end
            continue;
        }
        const T* here = data + position * C;
        const T* next;
        if (looping && position + 1 >= cur->loopEnd && position < cur->loopEnd) {
            next = data + static_cast<uint64_t>(cur->loopStart) * C;
        } else if (position + 1 < cur->frameCount) {
            next = here + C;
        } else if (cur->queueNext && cur->queueNext->frameCount > 0 && cur->queueNext->format == cur->format) {
            next = reinterpret_cast<const T*>(cur->queueNext->data);
        } else {
            next = here;
        }
        const float t = static_cast<float>(fraction) / 16384.0f;
        for (int c = 0; c < C; ++c) {
            const float a = SampleToFloat<T>(here[c]);
            const float b = SampleToFloat<T>(next[c]);
            scratch[i * C + c] = a + t * (b - a);
        }
        fraction += step;
        const uint64_t before = position;
        position += fraction >> 14;
        fraction &= 0x3FFF;
        if (!MoveOn(before)) return i;  // this frame's step ran off the end: not counted
        ++i;
    }
    return frames;
}

using MixFn = int32_t (*)(float*, int32_t, MixerBuffer*, MixerSource*, ALCdevice_struct*);
// Indexed by source channels (0..2) and bytes per sample (0..4).
const MixFn kMixFunctions[3][5] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, &MixFunction<1, uint8_t>, &MixFunction<1, int16_t>, nullptr, &MixFunction<1, float>},
    {nullptr, &MixFunction<2, uint8_t>, &MixFunction<2, int16_t>, nullptr, &MixFunction<2, float>},
};

// ---------------------------------------------------------------- adding into a bus
// How much of a stereo source's channel c reaches speaker k on a device of n channels.
float StereoFactor(int32_t outputChannels, int32_t speaker, int32_t c) {
    const bool left = c == 0;
    switch (outputChannels) {
    case 1: return 0.707f;
    case 2:
        return (left ? speaker == kSpeakerFL : speaker == kSpeakerFR) ? 1.0f : 0.0f;
    case 4:
        if (left) return (speaker == kSpeakerFL || speaker == kSpeakerBL) ? 1.0f : 0.0f;
        return (speaker == kSpeakerFR || speaker == kSpeakerBR) ? 1.0f : 0.0f;
    case 6:
    case 7:
    case 8:
        if (left ? (speaker == kSpeakerFL || speaker == kSpeakerBL) : (speaker == kSpeakerFR || speaker == kSpeakerBR))
            return 1.0f;
        if (speaker == kSpeakerFC) return 0.707f;
        if (outputChannels == 7 && speaker == kSpeakerBC) return 0.707f;
        if (outputChannels == 8 && speaker == (left ? kSpeakerSL : kSpeakerSR)) return 0.5f;
        return 0.0f;
    default: return 0.0f;
    }
}

void MixToBus(const ALCdevice_struct* device, int32_t sourceChannels, const float* scratch, int32_t outputChannels,
              float* bus, const float* previous, const float* gains, int32_t rampLength, int32_t frames) {
    const float rampStep = rampLength > 0 ? 1.0f / static_cast<float>(rampLength) : 0.0f;
    const int32_t ramped = rampLength < frames ? rampLength : frames;
    for (int32_t c = 0; c < sourceChannels; ++c) {
        for (int32_t j = 0; j < outputChannels && j < 9; ++j) {
            const float e = sourceChannels == 1 ? 1.0f : StereoFactor(outputChannels, device->speakers[j], c);
            const float start = previous[j] * e;
            const float target = gains[j] * e;
            const float delta = (target - start) * rampStep;
            float gain = start;
            int32_t f = 0;
            if (std::fabs(delta) > 1.1920929e-07f) {
                for (; f < ramped; ++f) {
                    bus[f * outputChannels + j] += scratch[f * sourceChannels + c] * gain;
                    gain += delta;
                }
                if (ramped == rampLength) gain = target;
            }
            if (std::fabs(gain) > 0.001f) {
                for (; f < frames; ++f) bus[f * outputChannels + j] += scratch[f * sourceChannels + c] * gain;
            }
        }
    }
}

// ---------------------------------------------------------------- output history
// Each record points at the history's own copy of its pass's output: the
// caller's block (a device buffer, a test's array) may be gone by the time
// the debug view reads it. The copies are kept per slot and only grow.
OutputRecord* g_History = nullptr;
int32_t g_HistoryCount = 0;
int32_t g_HistoryCapacity = 0;
int32_t g_HistoryLargest = 0;
struct HistoryBlock {
    void* data;
    size_t capacity;
};
HistoryBlock* g_HistoryBlocks = nullptr;

void History_Append(const OutputRecord& record) {
    if (g_HistoryCount == g_HistoryCapacity) {
        int32_t grown = g_HistoryCount * 3 / 2;
        if (grown < 2) grown = 2;
        auto* bigger = static_cast<OutputRecord*>(Hook_Alloc(sizeof(OutputRecord) * grown));
        auto* blocks = static_cast<HistoryBlock*>(Hook_Alloc(sizeof(HistoryBlock) * grown));
        if (!bigger || !blocks) {
            Hook_Free(bigger);
            Hook_Free(blocks);
            return;
        }
        if (g_History) std::memcpy(bigger, g_History, sizeof(OutputRecord) * g_HistoryCount);
        if (g_HistoryBlocks) std::memcpy(blocks, g_HistoryBlocks, sizeof(HistoryBlock) * g_HistoryCount);
        for (int32_t i = g_HistoryCount; i < grown; ++i) blocks[i] = {nullptr, 0};
        Hook_Free(g_History);
        Hook_Free(g_HistoryBlocks);
        g_History = bigger;
        g_HistoryBlocks = blocks;
        g_HistoryCapacity = grown;
    }
    HistoryBlock& block = g_HistoryBlocks[g_HistoryCount];
    const size_t size = static_cast<size_t>(record.frames) * record.channels * record.bytesPerSample;
    if (block.capacity < size) {
        void* data = Hook_Alloc(size);
        if (!data) return;
        Hook_Free(block.data);
        block = {data, size};
    }
    std::memcpy(block.data, record.output, size);
    OutputRecord& kept = g_History[g_HistoryCount++];
    kept = record;
    kept.output = block.data;
    if (g_HistoryCount > g_HistoryLargest) g_HistoryLargest = g_HistoryCount;
}
}  // namespace

int32_t OutputHistory_Largest() { return g_HistoryLargest; }
const OutputRecord* OutputHistory_Records() { return g_History; }

std::vector<OutputCopy> OutputHistory_Snapshot() {
    std::vector<OutputCopy> out;
    MixerBusManager* manager = BusManager();
    if (!manager) return out;
    QBLock held(manager->Lock());  // the pass appends under the same lock
    for (int32_t i = 0; i < g_HistoryLargest && g_History; ++i) {
        const OutputRecord& r = g_History[i];
        OutputCopy copy;
        copy.frames = r.frames;
        copy.channels = r.channels;
        copy.bytesPerSample = r.bytesPerSample;
        if (r.output && r.frames > 0 && r.channels > 0 && r.bytesPerSample > 0) {
            const auto* bytes = static_cast<const uint8_t*>(r.output);
            copy.samples.assign(bytes, bytes + static_cast<size_t>(r.frames) * r.channels * r.bytesPerSample);
        }
        out.push_back(std::move(copy));
    }
    return out;
}

// ---------------------------------------------------------------- the pass
namespace {
// The pass's list of sources to mix: scratch the mixer keeps, grown when a
// pass has more sources than any before it, so a pass allocates nothing while
// it holds the bus lock (which also keeps two passes from sharing it).
MixerSource** g_PassList = nullptr;
int32_t g_PassListCapacity = 0;

MixerSource** PassList(int32_t count) {
    if (count > g_PassListCapacity) {
        int32_t grown = g_PassListCapacity * 2 > count ? g_PassListCapacity * 2 : count;
        if (grown < 16) grown = 16;
        auto** bigger = static_cast<MixerSource**>(Hook_Alloc(sizeof(MixerSource*) * grown));
        if (!bigger) return nullptr;
        Hook_Free(g_PassList);
        g_PassList = bigger;
        g_PassListCapacity = grown;
    }
    return g_PassList;
}

// A source format no mixing function handles, noted by the audio thread for
// the main thread to report once (channels in the high half, bytes low).
std::atomic<uint32_t> g_Unmixable{0};
std::atomic<bool> g_UnmixableReported{false};

void NoteUnmixable(int32_t channels, int32_t bytes) {
    uint32_t expected = 0;
    const uint32_t noted = (static_cast<uint32_t>(channels & 0xFFFF) << 16) | static_cast<uint32_t>(bytes & 0xFFFF);
    g_Unmixable.compare_exchange_strong(expected, noted | 0x80000000u);
}
}  // namespace

bool QBAL_TakeUnmixableFormat(int32_t* channels, int32_t* bytes) {
    const uint32_t noted = g_Unmixable.load();
    if (noted == 0 || g_UnmixableReported.exchange(true)) return false;
    *channels = static_cast<int32_t>((noted >> 16) & 0x7FFF);
    *bytes = static_cast<int32_t>(noted & 0xFFFF);
    return true;
}

void MixSources(ALCdevice_struct* device, void* output, int32_t frames, int32_t panning) {
    const int32_t outputChannels = FormatChannels(device->format);
    const int32_t outputBytes = FormatBytes(device->format);
    MixerContext* context = qbalcGetCurrentContext();
    MixerBusManager* manager = BusManager();
    // Without a context, a main bus or a format it can write, the pass writes
    // silence: a platform buffer left as it came would play whatever it held.
    if (!context || !manager || !manager->GetMainBus() || (outputBytes != 2 && outputBytes != 4) ||
        frames <= 0) {
        if (output && frames > 0 && outputChannels > 0 && outputBytes > 0)
            std::memset(output, outputBytes == 1 ? 0x80 : 0, static_cast<size_t>(frames) * outputChannels * outputBytes);
        return;
    }
    QBLock busLock(manager->Lock());
    context->lock->Lock();

    int32_t count = 0;
    for (MixerSource* s = context->sourceHead; s; s = s->next)
        if (s->state == QBAL_PLAYING && s->buffer && (s->listenerMask & device->deviceMask)) ++count;
    MixerSource** list = PassList(count);
    int32_t n = 0;
    int32_t widest = 0;
    for (MixerSource* s = context->sourceHead; s && list; s = s->next)
        if (s->state == QBAL_PLAYING && s->buffer && (s->listenerMask & device->deviceMask)) {
            list[n++] = s;
            int32_t ch = FormatChannels(s->buffer->format);
            if (ch > widest) widest = ch;
        }
    manager->PrepareBuffers(widest, outputChannels, frames);
    float* scratch = manager->GetScratchBuffer().GetData();
    const int64_t lastEnd = QBAL_LastPassEnd();

    for (int32_t i = 0; i < n; ++i) {
        MixerSource* s = list[i];
        if (!s->bus) s->bus = manager->GetMainBus();
        float* target = s->bus->GetBuffer().GetData();
        int32_t toMix = frames;
        s->framesMixed = 0;
        if (s->playPosition == 0 && lastEnd != kNoPassYet) {
            double delay = static_cast<double>(s->startTime - lastEnd) / 1e9 * device->frequency;
            if (delay >= 1.0 && delay < frames) {
                int32_t d = static_cast<int32_t>(delay);
                target += static_cast<size_t>(d) * outputChannels;
                toMix = frames - d;
                s->framesMixed = toMix;
            }
        }
        bool started = false;
        if (s->justStarted) {
            s->appliedGain = s->gain;
            SourceParams first;
            ComputeSourceParams(s, context, device, &first, panning, s->gain);
            std::memcpy(s->mixGains, first.gains, sizeof(first.gains));
            s->mixPitch = first.pitchFactor;
            s->justStarted = 0;
            started = true;
        }
        SourceParams params;
        ComputeSourceParams(s, context, device, &params, panning, s->gain);
        const int32_t channels = FormatChannels(s->buffer->format);
        const int32_t bytes = FormatBytes(s->buffer->format);
        MixFn fn = (channels <= 2 && bytes <= 4) ? kMixFunctions[channels][bytes] : nullptr;
        if (!fn) {
            NoteUnmixable(channels, bytes);
            continue;
        }
        s->pitchFactor = params.pitchFactor;
        int32_t produced = fn(scratch, toMix, s->buffer, s, device);
        MixToBus(device, channels, scratch, outputChannels, target, s->mixGains, params.gains, started ? 0 : toMix,
                 toMix < produced ? toMix : produced);
        std::memcpy(s->mixGains, params.gains, sizeof(params.gains));
        s->mixPitch = params.pitchFactor;
        s->appliedGain = s->gain;
    }
    context->lock->Unlock();

    AudioBuffer& mix = manager->GetScratchBuffer();
    mix.Resize(outputChannels, frames);
    manager->MixBuses(mix.GetData(), outputChannels, frames);

    const float* mixed = mix.GetData();
    const int32_t samples = outputChannels * frames;
    if (outputBytes == 4) {
        std::memcpy(output, mixed, sizeof(float) * samples);
    } else {
        auto* out = static_cast<int16_t*>(output);
        for (int32_t i = 0; i < samples; ++i) {
            float v = mixed[i] * 32768.0f;
            v = v < 32767.0f ? v : 32767.0f;  // NaN ends here too
            v = v > -32768.0f ? v : -32768.0f;
            out[i] = static_cast<int16_t>(v);
        }
    }
    History_Append({output, frames, outputChannels, outputBytes});
    QBAL_SetLastPassEnd(QBAL_Now());
    device->passCount.fetch_add(1);
}

// ---------------------------------------------------------------- advancing
void AdvanceSources(ALCdevice_struct* device, int32_t frames) {
    MixerContext* context = qbalcGetCurrentContext();
    if (!context) return;
    uint32_t finishedSmall[16];
    uint32_t* finished = finishedSmall;
    int32_t finishedCount = 0, finishedCapacity = 16;
    {
        QBLock held(*context->lock);
        for (MixerSource* s = context->sourceHead; s; s = s->next) {
            if (s->state != QBAL_PLAYING || !s->buffer) continue;
            // A source played after this pass mixed has not been heard yet: it
            // starts with the next pass instead of skipping this one's frames.
            // A source outside the device's mask is never mixed (so keeps the
            // byte): it runs on unheard and ends when its data does.
            if (s->justStarted && (s->listenerMask & device->deviceMask)) continue;
            MixerBuffer* b = s->buffer;
            const int32_t mixed = s->framesMixed > 0 ? s->framesMixed : frames;
            const uint64_t total = static_cast<uint64_t>(mixed) * SourceStep(s, b, device) + s->playFraction;
            const uint64_t before = s->playPosition;
            uint64_t position = before + (total >> 14);
            s->playFraction = static_cast<uint32_t>(total & 0x3FFF);
            bool stopped = false;
            bool wrapped = false;
            for (;;) {
                b = s->buffer;
                if (!wrapped && s->looping && b->loopEnd > b->loopStart && position >= b->loopEnd &&
                    before < b->loopEnd) {
                    position = WrapLoop(position, b->loopStart, b->loopEnd);
                    wrapped = true;
                } else if (position >= b->frameCount) {
                    position -= b->frameCount;
                    if (s->queueHead && b->queueNext) {
                        s->buffer = b->queueNext;
                        ++s->buffersProcessed;
                    } else {
                        if (s->queueHead) ++s->buffersProcessed;
                        s->state = QBAL_STOPPED;
                        position = 0;
                        s->playFraction = 0;
                        stopped = true;
                        break;
                    }
                } else {
                    break;
                }
            }
            s->playPosition = static_cast<uint32_t>(position);
            s->framesMixed = 0;
            if (stopped) {
                if (finishedCount == finishedCapacity) {
                    auto* grown = static_cast<uint32_t*>(Hook_Alloc(sizeof(uint32_t) * finishedCapacity * 2));
                    std::memcpy(grown, finished, sizeof(uint32_t) * finishedCount);
                    if (finished != finishedSmall) Hook_Free(finished);
                    finished = grown;
                    finishedCapacity *= 2;
                }
                finished[finishedCount++] = s->id;
            }
        }
    }
    g_HistoryCount = 0;
    if (finishedCount > 0) Voice_SourcesFinished(finished, finishedCount);
    if (finished != finishedSmall) Hook_Free(finished);
}

}  // namespace qbal
