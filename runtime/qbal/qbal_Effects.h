// The mixer's effect classes: the biquad filters and the eight-band equaliser,
// the bitcrusher, compressor and delay, the reverberator and the tremolo.
// Every effect computes in double precision and stores floats; parameter
// words are atomics so the engine's thread may set them while the mixing
// thread runs. Buffers wider than 8 channels are walked by their channel count
// and only their first 8 channels are processed.
#pragma once
#include "qbal/qbal_Bus.h"

#include <memory>

namespace qbal {

constexpr int32_t kEffectChannels = 8;

// ---------------------------------------------------------------- filters
// The five biquads share state and processing; they differ in their formulas.
class BiquadEffect : public AudioEffect {
public:
    enum Kind { kHighPass, kLowPass, kPeak, kHighShelf, kLowShelf };
    BiquadEffect(Kind kind, const double* params, const DeviceParams* device);
    void OnDeviceChange(const DeviceParams* device) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    double GetFrequency() const { return m_freq.load(std::memory_order_relaxed); }
    double GetQ() const { return m_q.load(std::memory_order_relaxed); }
    double GetGain() const { return m_gain.load(std::memory_order_relaxed); }
    // b0, b1, b2, a1, a2, each divided by a0.
    double Coefficient(int32_t i) const { return m_coef[i].load(std::memory_order_relaxed); }

private:
    void ComputeCoefficients();
    Kind m_kind;
    int32_t m_sampleRate = 0;
    std::atomic<double> m_freq{0.0}, m_q{1.0}, m_gain{1.0};
    std::atomic<double> m_coef[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    float m_x1[kEffectChannels] = {}, m_x2[kEffectChannels] = {};
    float m_y1[kEffectChannels] = {}, m_y2[kEffectChannels] = {};
};

class HPF2Effect : public BiquadEffect {
public:
    HPF2Effect(const double* params, const DeviceParams* device) : BiquadEffect(kHighPass, params, device) {}
};
class LPF2Effect : public BiquadEffect {
public:
    LPF2Effect(const double* params, const DeviceParams* device) : BiquadEffect(kLowPass, params, device) {}
};
class PeakEQEffect : public BiquadEffect {
public:
    PeakEQEffect(const double* params, const DeviceParams* device) : BiquadEffect(kPeak, params, device) {}
};
class HiShelfEffect : public BiquadEffect {
public:
    HiShelfEffect(const double* params, const DeviceParams* device) : BiquadEffect(kHighShelf, params, device) {}
};
class LoShelfEffect : public BiquadEffect {
public:
    LoShelfEffect(const double* params, const DeviceParams* device) : BiquadEffect(kLowShelf, params, device) {}
};

// Runs up to eight other effects (its bands, weakly held) in order; bypassed,
// it writes its input back while the bands keep their state current.
class EQEffect : public AudioEffect {
public:
    explicit EQEffect(const double* params);
    void Process(float* samples, int32_t channels, int32_t frames) override;
    // Called with the bus manager's lock held (the mixing thread reads the bands).
    void SetBand(int32_t band, const EffectHandle& effect);

private:
    std::weak_ptr<AudioEffect> m_bands[8];
    AudioBuffer m_dry;
};

// ---------------------------------------------------------------- bitcrusher, compressor, delay
class BitcrusherEffect : public AudioEffect {
public:
    explicit BitcrusherEffect(const double* params);
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    int32_t GetFactor() const { return m_factor.load(std::memory_order_relaxed); }
    int32_t GetResolution() const { return m_resolution.load(std::memory_order_relaxed); }

private:
    GainSmoother m_gain;
    std::atomic<int32_t> m_factor{1};
    std::atomic<int32_t> m_resolution{16};
    ParamRamp m_mix;
    double m_held[kEffectChannels] = {};
    int32_t m_phase = 0;
};

class CompressorEffect : public AudioEffect {
public:
    CompressorEffect(const double* params, const DeviceParams* device);
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    double GetThreshold() const { return m_threshold.load(std::memory_order_acquire); }
    double GetRatio() const { return m_ratio.load(std::memory_order_acquire); }
    double GetAttack() const { return m_attack.load(std::memory_order_acquire); }
    double GetRelease() const { return m_release.load(std::memory_order_acquire); }
    double GetEnvelope() const { return m_envelope; }

private:
    struct Envelope {
        double attackCoef;
        int32_t attackRate;
        double releaseCoef;
        int32_t releaseRate;
        double attackTime;
        double releaseTime;
    };
    GainSmoother m_inGain;
    std::atomic<double> m_threshold{1.0}, m_ratio{1.0}, m_attack{0.05}, m_release{0.25};
    GainSmoother m_outGain;
    double m_envelope = 0.0;
    Envelope m_coefs;
};

// An audio buffer with a write position per channel.
class DelayLine : public AudioBuffer {
public:
    ~DelayLine();
    void Resize(int32_t channels, int32_t frames) override;
    int32_t* Positions() { return m_positions; }

private:
    int32_t* m_positions = nullptr;
};

class DelayEffect : public AudioEffect {
public:
    DelayEffect(const double* params, const DeviceParams* device);
    void OnDeviceChange(const DeviceParams* device) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    double GetTime() const { return m_time.target.load(std::memory_order_relaxed); }
    int32_t LineFrames() const { return m_line.Frames(); }

private:
    ParamRamp m_time, m_feedback, m_mix;
    DelayLine m_line;
    int32_t m_sampleRate = 0;
};

// ---------------------------------------------------------------- reverb, tremolo
struct ReverbComb {
    std::atomic<double> damp1{0.0}, damp2{1.0}, feedback{0.0};
    double store = 0.0;
    float* buffer = nullptr;
    int32_t index = 0;
    int32_t length = 0;
};
struct ReverbAllPass {
    double feedback = 0.5;
    float* buffer = nullptr;
    int32_t index = 0;
    int32_t length = 0;
};

class Reverb1Effect : public AudioEffect {
public:
    explicit Reverb1Effect(const double* params);
    ~Reverb1Effect() override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    const ReverbComb& Comb(int32_t i) const { return m_combs[i]; }

private:
    std::atomic<double> m_size{0.7}, m_damp{0.0};
    ParamRamp m_mix;
    ReverbComb m_combs[64];
    ReverbAllPass m_allPasses[32];
};

// A table-driven low-frequency oscillator.
class TremoloLfo {
public:
    TremoloLfo();
    void SetRate(double rate);
    void SetSampleRate(int32_t rate);
    void SetOffset(double offset);
    void SetPhase(double phase, bool addOffset);
    void SetShape(int32_t shape);
    double GetPhase() const { return m_phase.load(std::memory_order_relaxed); }
    int32_t GetShape() const { return m_shape.load(std::memory_order_relaxed); }
    // The wave's value at the current phase; then the phase advances.
    double Next();

private:
    int32_t m_sampleRate = 48000;
    std::atomic<int32_t> m_shape{0};
    std::atomic<double> m_rate{1.0};
    std::atomic<double> m_phase{0.0};  // moved by offset changes while the mixer runs
    std::atomic<double> m_increment{0.0};
    std::atomic<double> m_offset{0.0};
};

class TremoloEffect : public AudioEffect {
public:
    TremoloEffect(const double* params, const DeviceParams* device);
    void OnDeviceChange(const DeviceParams* device) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    const TremoloLfo& Lfo(int32_t i) const { return m_lfos[i]; }

private:
    GainSmoother m_intensity;
    TremoloLfo m_lfos[kEffectChannels];
};

}  // namespace qbal
