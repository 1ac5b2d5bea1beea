// Filter effects: the five biquads (high-pass, low-pass, peaking, high and low
// shelf) with the cookbook coefficient formulas, and the eight-band equaliser
// that runs other effects as its bands.
#include "qbal/qbal_Effects.h"

#include <cmath>
#include <cstring>

namespace qbal {

namespace {
constexpr double kTwoPiSingle = 6.2831854820251465;  // 2 pi rounded to single precision
constexpr double kNyquistLimit = 0.499;              // of the sample rate, for the coefficients

double FrequencyLimit(int32_t sampleRate) {
    const double half = sampleRate * 0.5;
    return 20000.0 < half ? 20000.0 : half;
}
}  // namespace

// ---------------------------------------------------------------- biquads
BiquadEffect::BiquadEffect(Kind kind, const double* params, const DeviceParams* device)
    : m_kind(kind), m_sampleRate(device ? device->sampleRate : 0) {
    SetBypass(params[0]);
    m_freq.store(ClampParam(params[1], 10.0, FrequencyLimit(m_sampleRate)), std::memory_order_relaxed);
    m_q.store(ClampParam(params[2], 1.0, 100.0), std::memory_order_relaxed);
    if (kind == kPeak || kind == kHighShelf || kind == kLowShelf)
        m_gain.store(ClampParam(params[3], 1e-6, kLargestDouble), std::memory_order_relaxed);
    ComputeCoefficients();
}

void BiquadEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0: SetBypass(value); return;
    case 1: m_freq.store(ClampParam(value, 10.0, FrequencyLimit(m_sampleRate)), std::memory_order_relaxed); break;
    case 2: m_q.store(ClampParam(value, 1.0, 100.0), std::memory_order_relaxed); break;
    case 3:
        if (m_kind == kHighPass || m_kind == kLowPass) return;
        m_gain.store(ClampParam(value, 1e-6, kLargestDouble), std::memory_order_relaxed);
        break;
    default: return;
    }
    ComputeCoefficients();
}

// The stored frequency is kept as set and used again when the rate rises.
void BiquadEffect::OnDeviceChange(const DeviceParams* device) {
    m_sampleRate = device ? device->sampleRate : 0;
    ComputeCoefficients();
}

void BiquadEffect::ComputeCoefficients() {
    const double fs = m_sampleRate;
    double f = m_freq.load(std::memory_order_relaxed);
    // The stored frequency may lie above half the rate (set before a device
    // change to a lower rate), and exactly at half the rate the single-precision
    // 2 pi puts w0 past pi: either way a pole leaves the unit circle and the
    // output grows without bound. The coefficients use a frequency just below.
    if (fs > 0 && f > fs * kNyquistLimit) f = fs * kNyquistLimit;
    const double q = m_q.load(std::memory_order_relaxed);
    const double w0 = (f * kTwoPiSingle) / fs;
    const double co = std::cos(w0), si = std::sin(w0);
    const double alpha = si / (2.0 * q);
    const double A = std::sqrt(m_gain.load(std::memory_order_relaxed));
    double a0 = 1, b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    switch (m_kind) {
    case kHighPass:
        a0 = 1 + alpha, b0 = (1 + co) / 2, b1 = -(1 + co), b2 = (1 + co) / 2, a1 = -2 * co, a2 = 1 - alpha;
        break;
    case kLowPass:
        a0 = 1 + alpha, b0 = (1 - co) / 2, b1 = 1 - co, b2 = (1 - co) / 2, a1 = -2 * co, a2 = 1 - alpha;
        break;
    case kPeak:
        a0 = 1 + alpha / A, b0 = 1 + alpha * A, b1 = -2 * co, b2 = 1 - alpha * A, a1 = -2 * co, a2 = 1 - alpha / A;
        break;
    case kLowShelf: {
        const double k = 2 * std::sqrt(A) * alpha;
        a0 = (A + 1) + (A - 1) * co + k;
        b0 = A * ((A + 1) - (A - 1) * co + k);
        b1 = 2 * A * ((A - 1) - (A + 1) * co);
        b2 = A * ((A + 1) - (A - 1) * co - k);
        a1 = -2 * ((A - 1) + (A + 1) * co);
        a2 = (A + 1) + (A - 1) * co - k;
        break;
    }
    case kHighShelf: {
        const double k = 2 * std::sqrt(A) * alpha;
        a0 = (A + 1) - (A - 1) * co + k;
        b0 = A * ((A + 1) + (A - 1) * co + k);
        b1 = -2 * A * ((A - 1) + (A + 1) * co);
        b2 = A * ((A + 1) + (A - 1) * co - k);
        a1 = 2 * ((A - 1) - (A + 1) * co);
        a2 = (A + 1) - (A - 1) * co - k;
        break;
    }
    }
    const double values[5] = {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    for (int i = 0; i < 5; ++i) m_coef[i].store(values[i], std::memory_order_relaxed);
}

void BiquadEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (frames <= 0 || channels <= 0) return;
    const int32_t n = channels < kEffectChannels ? channels : kEffectChannels;
    const bool bypassed = IsBypassed();
    for (int32_t f = 0; f < frames; ++f) {
        const double b0 = m_coef[0].load(std::memory_order_relaxed), b1 = m_coef[1].load(std::memory_order_relaxed),
                     b2 = m_coef[2].load(std::memory_order_relaxed), a1 = m_coef[3].load(std::memory_order_relaxed),
                     a2 = m_coef[4].load(std::memory_order_relaxed);
        float* frame = samples + static_cast<size_t>(f) * channels;
        for (int32_t i = 0; i < n; ++i) {
            const float x = frame[i];
            double y = b1 * m_x1[i];
            y = std::fma(b0, x, y);
            y = std::fma(b2, m_x2[i], y);
            y = std::fma(-a1, m_y1[i], y);
            y = std::fma(-a2, m_y2[i], y);
            const float out = static_cast<float>(y);
            m_x2[i] = m_x1[i];
            m_x1[i] = x;
            m_y2[i] = m_y1[i];
            m_y1[i] = out;
            if (!bypassed) frame[i] = out;
        }
    }
}

// ---------------------------------------------------------------- equaliser
EQEffect::EQEffect(const double* params) { SetBypass(params[0]); }

void EQEffect::SetBand(int32_t band, const EffectHandle& effect) {
    if (band < 0 || band > 7) return;
    m_bands[band] = effect;
}

void EQEffect::Process(float* samples, int32_t channels, int32_t frames) {
    // The dry copy holds whole frames, so a buffer wider than 8 channels keeps its stride.
    const int32_t stride = channels > 0 ? channels : 1;
    m_dry.Resize(stride, frames);
    if (channels > 0 && frames > 0 && m_dry.GetData())
        std::memcpy(m_dry.GetData(), samples, sizeof(float) * static_cast<size_t>(channels) * frames);
    for (std::weak_ptr<AudioEffect>& band : m_bands)
        if (EffectHandle effect = band.lock()) effect->Process(samples, channels, frames);
    if (frames <= 0 || channels <= 0 || !m_dry.GetData()) return;
    const float* dry = m_dry.GetData();
    for (int32_t f = 0; f < frames; ++f)
        if (IsBypassed()) {
            const size_t at = static_cast<size_t>(f) * channels;
            std::memcpy(samples + at, dry + at, sizeof(float) * channels);
        }
}

}  // namespace qbal
