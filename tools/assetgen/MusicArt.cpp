// The match music: 16 bars at 120 beats a minute (32 s) of pad chords, bass, a plucked arpeggio,
// a short tune and drums. Notes are mixed into a circular buffer, so tails that run past the end
// sound at the start again and the track loops without a seam.
#include <algorithm>
#include <cmath>

#include "Synth.h"

namespace assetgen {
namespace {

constexpr double BPM = 120;
constexpr double BEAT = 60 / BPM;
constexpr int BARS = 16;
constexpr double LENGTH = BARS * 4 * BEAT;

double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

class Loop {
  public:
    Loop() : left_(frames(LENGTH), 0.0f), right_(frames(LENGTH), 0.0f) {}
    // Adds a mono note at time t (s) with pan -1 (left) .. 1 (right), wrapping around the end.
    void add(const Samples& note, double t, float gain, float pan) {
        size_t n = left_.size();
        size_t at = frames(t) % n;
        float gl = gain * std::sqrt((1 - pan) / 2), gr = gain * std::sqrt((1 + pan) / 2);
        for (size_t i = 0; i < note.size(); ++i) {
            size_t k = (at + i) % n;
            left_[k] += note[i] * gl;
            right_[k] += note[i] * gr;
        }
    }
    Samples interleaved(float peak) const {
        Samples out(left_.size() * 2);
        float m = 0;
        for (size_t i = 0; i < left_.size(); ++i)
            m = std::max({m, std::fabs(left_[i]), std::fabs(right_[i])});
        float g = m > 0 ? peak / m : 1;
        for (size_t i = 0; i < left_.size(); ++i) {
            out[2 * i] = left_[i] * g;
            out[2 * i + 1] = right_[i] * g;
        }
        return out;
    }

  private:
    Samples left_, right_;
};

// Warm pad voice: two detuned saws through a soft low-pass, slow attack and release.
Samples pad(int note, double length) {
    double f = midiHz(note);
    Samples s(frames(length + 0.4));
    Biquad lp = Biquad::lowPass(1600, 0.6);
    double p1 = 0, p2 = 0.37;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double env = std::min(1.0, t / 0.12) * (t < length ? 1.0 : std::exp(-(t - length) / 0.12));
        double f1 = f * 1.003, f2 = f * 0.997;
        p1 += f1 / SAMPLE_RATE;
        p2 += f2 / SAMPLE_RATE;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        s[i] = static_cast<float>(
            lp.process(0.5f * (sawBlep(p1, f1 / SAMPLE_RATE) + sawBlep(p2, f2 / SAMPLE_RATE))) * env);
    }
    return s;
}

// Round bass: a square with a closing filter and a plucked envelope.
Samples bass(int note, double length) {
    double f = midiHz(note);
    Samples s(frames(length + 0.05));
    Biquad lp = Biquad::lowPass(900, 1.0);
    double p = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        if (i % 32 == 0) lp.setLowPass(250 + 1100 * std::exp(-t / 0.06), 1.0);
        p += f / SAMPLE_RATE;
        p -= std::floor(p);
        double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.35) *
                     (t < length ? 1.0 : std::max(0.0, 1 - (t - length) / 0.05));
        s[i] = static_cast<float>(
            (lp.process(squareBlep(p, f / SAMPLE_RATE)) * 0.8 + std::sin(2 * M_PI * p) * 0.5) * env);
    }
    return s;
}

// Bell-like pluck: a sine with a bright, quickly fading overtone.
Samples pluck(int note, double decay) {
    double f = midiHz(note);
    Samples s(frames(decay * 5));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = std::sin(2 * M_PI * f * t) + 0.35 * std::sin(2 * M_PI * 2 * f * t) * std::exp(-t / 0.05) +
                   0.12 * std::sin(2 * M_PI * 3 * f * t) * std::exp(-t / 0.02);
        s[i] = static_cast<float>(v * attackDecay(t, 0.002, decay));
    }
    return s;
}

// Soft lead: triangle-ish with gentle vibrato.
Samples lead(int note, double length) {
    double f = midiHz(note);
    Samples s(frames(length + 0.15));
    double p = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double ff = f * (1 + 0.004 * std::sin(2 * M_PI * 5 * t) * std::min(1.0, t / 0.25));
        p += ff / SAMPLE_RATE;
        p -= std::floor(p);
        double tri = 4 * std::fabs(p - 0.5) - 1;
        double env = std::min(1.0, t / 0.02) *
                     (t < length ? (1 - 0.3 * t / length) : 0.7 * std::exp(-(t - length) / 0.05));
        s[i] = static_cast<float>((tri * 0.8 + std::sin(2 * M_PI * p) * 0.4) * env);
    }
    return s;
}

Samples kick() {
    Samples s(frames(0.35));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double f = 45 + 95 * std::exp(-t / 0.04);
        phase += f / SAMPLE_RATE;
        s[i] = static_cast<float>(std::sin(2 * M_PI * phase) * attackDecay(t, 0.001, 0.12));
    }
    return s;
}

Samples snare(Noise& noise) {
    Samples s(frames(0.25));
    Biquad bp = Biquad::bandPass(2200, 0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double tone = std::sin(2 * M_PI * 190 * t) * attackDecay(t, 0.001, 0.04);
        double rattle = bp.process(noise.white()) * attackDecay(t, 0.001, 0.07);
        s[i] = static_cast<float>(tone * 0.6 + rattle * 1.4);
    }
    return s;
}

Samples hat(Noise& noise, double decay) {
    Samples s(frames(decay * 5));
    Biquad hp = Biquad::highPass(7500, 0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        s[i] = static_cast<float>(hp.process(noise.white()) * attackDecay(t, 0.0005, decay));
    }
    return s;
}

struct Chord {
    int root;              // bass note (MIDI)
    std::vector<int> pad;  // chord tones (MIDI)
};

}  // namespace

Samples renderMusic() {
    // C G Am F twice, then F G Em Am F G C G, which leads back to the top.
    const Chord C{36, {60, 64, 67, 72}}, G{43, {59, 62, 67, 71}}, Am{45, {57, 60, 64, 69}},
        F{41, {57, 60, 65, 69}}, Em{40, {59, 64, 67, 71}};
    const Chord bars[BARS] = {C, G, Am, F, C, G, Am, F, F, G, Em, Am, F, G, C, G};
    Loop loop;
    Noise noise(2024);
    const double bar = 4 * BEAT, eighth = BEAT / 2, sixteenth = BEAT / 4;
    for (int b = 0; b < BARS; ++b) {
        const Chord& ch = bars[b];
        double t0 = b * bar;
        for (size_t k = 0; k < ch.pad.size(); ++k)
            loop.add(pad(ch.pad[k], bar - 0.05), t0, 0.10f, k % 2 ? 0.35f : -0.35f);
        // Bass: root, root, octave, root on eighths with a passing fifth.
        const int pattern[8] = {0, 0, 12, 0, 7, 0, 12, 7};
        for (int e = 0; e < 8; ++e)
            loop.add(bass(ch.root + pattern[e], eighth * 0.85), t0 + e * eighth, 0.32f, 0.0f);
        // Arpeggio on sixteenths, up and down the chord an octave higher.
        const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int s = 0; s < 16; ++s) {
            int note = ch.pad[order[s % 8]] + 12;
            float accent = (s % 4 == 0) ? 1.0f : 0.7f;
            loop.add(pluck(note, 0.12), t0 + s * sixteenth, 0.07f * accent, 0.45f);
        }
        // Drums.
        loop.add(kick(), t0, 0.55f, 0.0f);
        loop.add(kick(), t0 + 2 * BEAT, 0.55f, 0.0f);
        loop.add(kick(), t0 + 2.5 * BEAT, 0.35f, 0.0f);
        loop.add(snare(noise), t0 + BEAT, 0.30f, 0.05f);
        loop.add(snare(noise), t0 + 3 * BEAT, 0.30f, 0.05f);
        for (int e = 0; e < 8; ++e) {
            bool open = (b % 2 == 1) && e == 7;
            loop.add(hat(noise, open ? 0.09 : 0.018), t0 + e * eighth, e % 2 ? 0.10f : 0.14f, -0.3f);
        }
    }
    // A short tune over the second half (bars 9 to 16): note, start (in eighths from bar 9), length
    // (eighths).
    const int tune[][3] = {{69, 0, 3},  {67, 3, 1},  {65, 4, 2},  {64, 6, 2},  {62, 8, 3},
                           {64, 11, 1}, {67, 12, 4}, {71, 16, 3}, {69, 19, 1}, {67, 20, 4},
                           {64, 24, 4}, {65, 32, 3}, {67, 35, 1}, {69, 36, 4}, {71, 40, 3},
                           {72, 43, 1}, {74, 44, 4}, {72, 48, 6}, {71, 56, 4}, {67, 60, 4}};
    for (const auto& n : tune)
        loop.add(lead(n[0] + 12, n[2] * eighth * 0.92), 8 * bar + n[1] * eighth, 0.12f, -0.1f);
    return loop.interleaved(0.8f);
}

}  // namespace assetgen
