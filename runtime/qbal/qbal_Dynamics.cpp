// The bitcrusher (sample-and-hold plus quantiser), the peak compressor with
// its attack/release envelope, and the feedback delay with its delay line.
#include "qbal/qbal_Effects.h"

#include <cmath>

namespace qbal {

// ---------------------------------------------------------------- bitcrusher
BitcrusherEffect::BitcrusherEffect(const double* params) {
    SetBypass(params[0]);
    m_gain.Reset(ClampParam(params[1], 0.0, kLargestDouble));
    // Clamping comes before the cast so that the value fits an int32_t; the fraction is then cut
    // off, so 7.9 becomes 7.
    m_factor.store(static_cast<int32_t>(ClampParam(params[2], 1.0, 100.0)), std::memory_order_relaxed);
    m_resolution.store(static_cast<int32_t>(ClampParam(params[3], 2.0, 16.0)), std::memory_order_relaxed);
    m_mix.Reset(ClampParam(params[4], 0.0, 1.0));
}

// Indices follow the order of the constructor's params, and unknown ones are ignored. Gain and mix
// only receive a new target, which Process approaches through Next.
void BitcrusherEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0: SetBypass(value); break;
    case 1: m_gain.target.store(ClampParam(value, 0.0, kLargestDouble), std::memory_order_relaxed); break;
    case 2: m_factor.store(static_cast<int32_t>(ClampParam(value, 1.0, 100.0)), std::memory_order_relaxed); break;
    case 3: m_resolution.store(static_cast<int32_t>(ClampParam(value, 2.0, 16.0)), std::memory_order_relaxed); break;
    case 4: m_mix.SetTarget(ClampParam(value, 0.0, 1.0)); break;
    default: break;
    }
}

// Takes a new input value every m_factor frames, repeats it in between, and rounds it to the
// chosen bit depth. m_phase and m_held outlive the call, so a hold can span two buffers.
void BitcrusherEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (frames <= 0) return;
    const int32_t n = channels < kEffectChannels ? channels : kEffectChannels;
    for (int32_t f = 0; f < frames; ++f) {
        // Both smoothers step once per frame, bypassed or not, so a parameter change keeps its
        // pace.
        const double g = m_gain.Next();
        const double m = m_mix.Next();
        // Half the number of steps at this bit depth: 16 bits give 32768, 2 bits give 2.
        const double levels = std::ldexp(1.0, m_resolution.load(std::memory_order_relaxed) - 1);
        if (channels >= 1) {
            float* frame = samples + static_cast<size_t>(f) * channels;
            if (!IsBypassed()) {
                for (int32_t i = 0; i < n; ++i) {
                    const double x = frame[i];
                    // Only phase 0 looks at the input for the wet signal; with a factor of 4 that
                    // is frames 0, 4, 8 and so on.
                    const double v = m_phase == 0 ? ClampParam(g * x, -1.0, 1.0) : m_held[i];
                    // Positive values get one step fewer, as in signed integers. With 2 bits, 0.6
                    // is scaled by 1 and rounds to 1.0, while -0.6 is scaled by 2, rounds to -1
                    // and gives -0.5.
                    const double s = v > 0 ? levels - 1 : levels;
                    const double q = std::round(v * s) / s;
                    // The held value is already quantised, so rounding it again in later frames
                    // changes nothing unless the resolution changes during the hold.
                    m_held[i] = q;
                    const float d = static_cast<float>((1 - m) * x);
                    frame[i] = static_cast<float>(std::fma(q, m, static_cast<double>(d)));
                }
            } else if (m_phase == 0) {
                // Bypass still samples the input at phase 0, so that leaving it in mid-hold
                // resumes from a recent value. It is stored unrounded and gets quantised on first
                // use.
                for (int32_t i = 0; i < n; ++i) m_held[i] = ClampParam(g * frame[i], -1.0, 1.0);
            }
        }
        const int32_t factor = m_factor.load(std::memory_order_relaxed);
        // A factor of 3 gives phases 0, 1, 2, 0. The modulo also brings the phase back into range
        // when the factor shrinks: from phase 7, a factor of 3 leads to 8 % 3 = 2.
        m_phase = factor > 0 ? (m_phase + 1) % factor : 0;
    }
}

// ---------------------------------------------------------------- compressor
namespace {
// Share of the distance to the target that remains after one frame; after the given time about 37%
// (1/e) is left. At 48000 and 0.05 s it is exp(-1/2400), about 0.99958. A rate of 0 gives
// exp(-infinity) = 0, so the envelope jumps straight to its target.
double EnvelopeCoefficient(int32_t sampleRate, double time) { return std::exp(-1.0 / (sampleRate * time)); }
}  // namespace

CompressorEffect::CompressorEffect(const double* params, const DeviceParams* device) {
    const int32_t rate = device ? device->sampleRate : 0;
    // The times are kept beside their coefficients so that Process can notice a change. These
    // start values needn't match params: a different attack or release is picked up on the first
    // frame.
    m_coefs = {EnvelopeCoefficient(rate, 0.05), rate, EnvelopeCoefficient(rate, 0.25), rate, 0.05, 0.25};
    SetBypass(params[0]);
    // The lower bound of 0.001, or -60 dB, keeps the logarithm in Process finite, and a ratio of
    // at least 1 means the gain computed there never boosts.
    m_threshold.store(ClampParam(params[2], 0.001, 1.0), std::memory_order_release);
    m_ratio.store(ClampParam(params[3], 1.0, kLargestDouble), std::memory_order_release);
    m_attack.store(ClampParam(params[4], 0.001, 0.1), std::memory_order_release);
    m_release.store(ClampParam(params[5], 0.01, 1.0), std::memory_order_release);
    m_inGain.Reset(ClampParam(params[1], 0.0, kLargestDouble));
    m_outGain.Reset(ClampParam(params[6], 0.0, kLargestDouble));
}

// Stores attack and release times only; the coefficients belong to Process, which derives them on
// the mixing thread.
void CompressorEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0: SetBypass(value); break;
    case 1: m_inGain.target.store(ClampParam(value, 0.0, kLargestDouble), std::memory_order_relaxed); break;
    case 2: m_threshold.store(ClampParam(value, 0.001, 1.0), std::memory_order_release); break;
    case 3: m_ratio.store(ClampParam(value, 1.0, kLargestDouble), std::memory_order_release); break;
    case 4: m_attack.store(ClampParam(value, 0.001, 0.1), std::memory_order_release); break;
    case 5: m_release.store(ClampParam(value, 0.01, 1.0), std::memory_order_release); break;
    case 6: m_outGain.target.store(ClampParam(value, 0.0, kLargestDouble), std::memory_order_relaxed); break;
    default: break;
    }
}

// Follows the loudest channel's excess over the threshold in decibels, smooths it, and turns it
// into one gain for the frame. A shared gain keeps the balance between channels.
void CompressorEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (frames <= 0) return;
    const int32_t n = channels < kEffectChannels ? channels : kEffectChannels;
    double scaled[kEffectChannels];
    for (int32_t f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<size_t>(f) * (channels > 0 ? channels : 0);
        const double gi = m_inGain.Next();
        double peak = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            // Kept for the output step below, so the input gain affects both the detected level
            // and the sound.
            scaled[i] = gi * frame[i];
            const double level = std::fabs(scaled[i]);
            if (level > peak) peak = level;
        }
        const double threshold = m_threshold.load(std::memory_order_acquire);
        // Excess in dB: a peak of 1.0 against a threshold of 0.1 is 0 - (-20) = 20 dB over.
        const double raw = 20 * std::log10(peak) - 20 * std::log10(threshold);
        const double over = raw > 0 ? raw : 0.0;  // silence and NaN give 0
        const double attack = m_attack.load(std::memory_order_acquire);
        // Compares with the cached time so that the exponential is computed only after a change,
        // not on every frame.
        if (attack != m_coefs.attackTime) {
            m_coefs.attackCoef = EnvelopeCoefficient(m_coefs.attackRate, attack);
            m_coefs.attackTime = attack;
        }
        const double release = m_release.load(std::memory_order_acquire);
        if (release != m_coefs.releaseTime) {
            m_coefs.releaseCoef = EnvelopeCoefficient(m_coefs.releaseRate, release);
            m_coefs.releaseTime = release;
        }
        // Attack applies while the excess is above the envelope, release while it falls back or
        // stays level.
        const double k = over > m_envelope ? m_coefs.attackCoef : m_coefs.releaseCoef;
        // Equals over + k * (envelope - over). With k = 0.9, an envelope of 0 and an excess of 20,
        // the result is 2.
        m_envelope = std::fma(k, m_envelope - over, over);
        // By now the envelope is up to date, so the reduction fits the current signal as soon as
        // bypass ends.
        if (IsBypassed()) continue;
        // Zero or negative dB: an envelope of 20 at ratio 4 gives 5 - 20 = -15 dB, a factor of
        // about 0.178.
        const double reduction = m_envelope / m_ratio.load(std::memory_order_acquire) - m_envelope;
        const double r = std::pow(10.0, reduction / 20);
        const double go = m_outGain.Next();
        for (int32_t i = 0; i < n; ++i) frame[i] = static_cast<float>(go * (r * scaled[i]));
    }
}

// ---------------------------------------------------------------- delay
DelayLine::~DelayLine() { Hook_Free(m_positions); }

// Write positions survive a resize unless more channels are needed, in which case they all restart
// at 0. At least one channel and one frame are requested.
void DelayLine::Resize(int32_t channels, int32_t frames) {
    if (channels < 1) channels = 1;
    // Has to be tested before the base class resizes, since that call may change the capacity
    // being compared.
    if (!m_positions || m_capacityChannels < channels) {
        Hook_Free(m_positions);
        m_positions = static_cast<int32_t*>(Hook_Alloc(sizeof(int32_t) * channels));
        // If the allocation fails the pointer stays null, and DelayEffect::Process then leaves the
        // samples as they are.
        if (m_positions)
            for (int32_t c = 0; c < channels; ++c) m_positions[c] = 0;
    }
    AudioBuffer::Resize(channels, frames < 1 ? 1 : frames);
}

DelayEffect::DelayEffect(const double* params, const DeviceParams* device) {
    SetBypass(params[0]);
    m_time.Reset(ClampParam(params[1], 0.0, 5.0));
    m_feedback.Reset(ClampParam(params[2], 0.0, 1.0));
    m_mix.Reset(ClampParam(params[3], 0.0, 1.0));
    const DeviceParams none = {0, 0};
    // Without a device the line shrinks to one channel and one frame at rate 0, so the effect
    // still has a valid state until a device change arrives.
    OnDeviceChange(device ? device : &none);
}

void DelayEffect::OnDeviceChange(const DeviceParams* device) {
    // Room for the longest time, 5 seconds, plus one frame: 240001 at 48000. The longest delay,
    // 240000 frames, then reads the slot after the write position, the oldest one kept.
    const int32_t frames = static_cast<int32_t>(static_cast<float>(device->sampleRate) * 5.0f) + 1;
    m_line.Resize(device->channels, frames);
    m_sampleRate = device->sampleRate;
}

void DelayEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0: SetBypass(value); break;
    case 1: m_time.SetTarget(ClampParam(value, 0.0, 5.0)); break;
    case 2: m_feedback.SetTarget(ClampParam(value, 0.0, 1.0)); break;
    case 3: m_mix.SetTarget(ClampParam(value, 0.0, 1.0)); break;
    default: break;
    }
}

// Reads the delayed sample for each channel, then writes input plus feedback one slot further on.
// The read must come first, because at the longest delay it uses the very slot about to be
// overwritten.
void DelayEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (frames <= 0) return;
    // A line made for fewer channels (an effect that left the table misses
    // device changes) processes only the channels it has positions for.
    const int32_t lineChannels = m_line.Channels();
    const int32_t n = channels < lineChannels ? channels : lineChannels;
    const int32_t length = m_line.Frames();
    int32_t* positions = m_line.Positions();
    float* line = m_line.GetData();
    const bool ready = positions && line && length > 0;
    for (int32_t f = 0; f < frames; ++f) {
        // The ramps step before the readiness test, so parameters reach their targets even while
        // no sample is processed.
        const double t = m_time.Next();
        const double fb = m_feedback.Next();
        const double m = m_mix.Next();
        if (channels < 1 || !ready) continue;
        // Bypass only removes the echo from the output; the line is still fed, so echoes are there
        // when bypass ends.
        const double w = IsBypassed() ? 0.0 : m;
        float* frame = samples + static_cast<size_t>(f) * channels;
        const double d = t * m_sampleRate;
        const int32_t D = static_cast<int32_t>(d);
        // Delays may fall between frames: d = 100.25 gives D = 100 and frac = 0.25, hence 0.75 *
        // y0 + 0.25 * y1, with y1 one frame older.
        const double frac = d - D;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t p = positions[j];
            // p is the slot written on the previous frame, so a delay of 0 returns the previous
            // frame. Negative indices wrap: with length 10, p = 2 and D = 5, r0 goes from -3 to 7
            // and r1 from -4 to 6.
            int32_t r0 = p - D, r1 = p - D - 1;
            while (r0 < 0) r0 += length;
            while (r1 < 0) r1 += length;
            const float y0 = line[j + static_cast<size_t>(r0) * lineChannels];
            const float y1 = line[j + static_cast<size_t>(r1) * lineChannels];
            const float diff = y1 - y0;
            const float delayed = static_cast<float>(std::fma(static_cast<double>(diff), frac, static_cast<double>(y0)));
            const float x = frame[j];
            const int32_t next = p + 1 < length ? p + 1 : 0;
            positions[j] = next;
            line[j + static_cast<size_t>(next) * lineChannels] = static_cast<float>(delayed * fb + x);
            const float e = static_cast<float>((1 - w) * x);
            frame[j] = static_cast<float>(delayed * w + e);
        }
    }
}

}  // namespace qbal
