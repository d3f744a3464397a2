// Small synthesis kit for the sound effects and the music: sample buffers at 44.1 kHz
// (floats, -1..1), oscillators, biquad filters, envelopes and a seeded noise source.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "AudioEncoder.h"

namespace assetgen {

using Samples = std::vector<float>;

inline size_t frames(double seconds) {
    return static_cast<size_t>(seconds * SAMPLE_RATE + 0.5);
}

class Noise {
  public:
    explicit Noise(uint32_t seed) : rng_(seed), dist_(-1.0f, 1.0f) {}
    float white() { return dist_(rng_); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  private:
    std::mt19937 rng_;
    std::uniform_real_distribution<float> dist_;
};

// Second-order filter after the Audio EQ Cookbook; frequencies in Hz.
class Biquad {
  public:
    static Biquad lowPass(double freq, double q = 0.707);
    static Biquad highPass(double freq, double q = 0.707);
    static Biquad bandPass(double freq, double q);
    float process(float x);
    // Re-tunes without clearing the state, for sweeps.
    void setBandPass(double freq, double q);
    void setLowPass(double freq, double q = 0.707);

  private:
    void set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Band-limited-enough sawtooth (polyBLEP) at phase p in [0, 1) with phase step dt.
float sawBlep(double p, double dt);
float squareBlep(double p, double dt);

// Gain over a note: linear attack, exponential decay with time constant `decay` (s).
double attackDecay(double t, double attack, double decay);

// Scales so that the largest magnitude is `peak`; a silent buffer is left alone.
void normalise(Samples& s, float peak);
// Short linear fades at both ends (seconds).
void fadeEdges(Samples& s, double in, double out);
// Adds `src` into `dst` from frame `at` times gain; grows `dst` as needed.
void mixInto(Samples& dst, const Samples& src, size_t at, float gain);

}  // namespace assetgen
