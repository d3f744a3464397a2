/*
 * Builds sounds sample by sample from filters, band-limited oscillators and an envelope, then
 * levels, fades and mixes the buffers. A Biquad remembers its last two inputs and outputs, and its
 * setters replace only coefficients, so it can be retuned mid-sound. Oscillators and envelope are
 * stateless: the caller advances phase and time.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

Biquad Biquad::lowPass(double freq, double q) {
    Biquad f;
    f.setLowPass(freq, q);
    return f;
}

void Biquad::setLowPass(double freq, double q) {
    // The cap keeps w below pi, so alpha stays positive for a positive q.
    double w = 2 * M_PI * std::min(freq, SAMPLE_RATE * 0.45) / SAMPLE_RATE, cw = std::cos(w),
           alpha = std::sin(w) / (2 * q);
    set((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

Biquad Biquad::highPass(double freq, double q) {
    Biquad f;
    double w = 2 * M_PI * freq / SAMPLE_RATE, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    f.set((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
    return f;
}

Biquad Biquad::bandPass(double freq, double q) {
    Biquad f;
    f.setBandPass(freq, q);
    return f;
}

void Biquad::setBandPass(double freq, double q) {
    double w = 2 * M_PI * std::min(freq, SAMPLE_RATE * 0.45) / SAMPLE_RATE, alpha = std::sin(w) / (2 * q);
    set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
}

float Biquad::process(float x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

// Smooths the jump within one step dt of the phase wrap. At p = 0 it returns -1, so sawBlep()
// gives -1 + 1 = 0, the middle of the jump.
static double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

float sawBlep(double p, double dt) {
    return static_cast<float>(2 * p - 1 - blep(p, dt));
}

float squareBlep(double p, double dt) {
    double v = p < 0.5 ? 1 : -1;
    v += blep(p, dt);
    // Half a cycle's shift moves the falling edge at p = 0.5 to the wrap, where blep() acts.
    v -= blep(std::fmod(p + 0.5, 1.0), dt);
    return static_cast<float>(v);
}

double attackDecay(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Silence has no peak to divide by.
    if (m <= 0) return;
    float g = peak / m;
    for (float& v : s) v *= g;
}

void fadeEdges(Samples& s, double in, double out) {
    // Clamped for sounds shorter than a fade; overlapping fades multiply.
    size_t a = std::min(s.size(), frames(in)), b = std::min(s.size(), frames(out));
    for (size_t i = 0; i < a; ++i) s[i] *= static_cast<float>(i) / a;
    for (size_t i = 0; i < b; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / b;
}

void mixInto(Samples& dst, const Samples& src, size_t at, float gain) {
    // An offset past the end leaves silence in the gap.
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

}  // namespace assetgen
