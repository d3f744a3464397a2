// Sound effects: whistles, crowd reactions, disc and ball contacts, net swishes. Each is
// synthesised, faded at its ends, normalised below full scale and written as a mono MP3.
#include <algorithm>
#include <cmath>

#include "AudioEncoder.h"
#include "Jobs.h"
#include "Synth.h"

namespace assetgen {

Samples renderMusic();  // MusicArt.cpp

namespace {

constexpr float EFFECT_PEAK = 0.79f;  // headroom for the MP3 decoder's overshoot

// A referee's pea whistle: a tone near 3 kHz that the rattling pea trills (fast frequency and
// amplitude wobble), with some breath noise; `length` seconds of blowing.
Samples whistle(double length, double pitch, uint32_t seed) {
    Noise noise(seed);
    const double attack = 0.025, release = 0.07;
    Samples s(frames(length + release));
    Biquad breath = Biquad::bandPass(pitch, 6);
    double phase = 0, trill = noise.uniform(0, 1);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double env = t < attack ? t / attack : (t < length ? 1.0 : std::max(0.0, 1 - (t - length) / release));
        // The pea's rate drifts a little.
        double rate = 27 + 3 * std::sin(t * 5.1);
        trill += rate / SAMPLE_RATE;
        double wob = std::sin(2 * M_PI * trill);
        double f = pitch * (1 + 0.035 * wob + 0.01 * std::sin(t * 9));
        phase += f / SAMPLE_RATE;
        double tone = std::sin(2 * M_PI * phase) + 0.18 * std::sin(4 * M_PI * phase) +
                      0.05 * std::sin(6 * M_PI * phase);
        double am = 0.72 + 0.28 * wob;
        double b = breath.process(noise.white()) * 0.9;
        s[i] = static_cast<float>(env * (tone * am + b * 0.35));
    }
    return s;
}

Samples silence(double seconds) {
    return Samples(frames(seconds), 0.0f);
}

Samples finish(Samples s, double fadeIn = 0.003, double fadeOut = 0.03) {
    normalise(s, EFFECT_PEAK);
    fadeEdges(s, fadeIn, fadeOut);
    return s;
}

Samples apito() {
    return finish(whistle(0.62, 2950, 1));
}

Samples endgame() {
    Samples out;
    size_t at = 0;
    const double lengths[] = {0.32, 0.32, 1.05};
    for (int i = 0; i < 3; ++i) {
        Samples w = whistle(lengths[i], 2950 - i * 20, 10 + i);
        mixInto(out, w, at, 1.0f);
        at += w.size() + frames(0.12);
    }
    mixInto(out, silence(0.05), out.size(), 0);
    return finish(out);
}

// A crowd: many voices (sawtooth pitches with vibrato, each shouting at its own moment), shaped by
// vowel formants, over a broadband roar. `rise` moves every voice's pitch over the sound (semitones),
// `f1`/`f2` the first two formants at the start and end, `env` the overall loudness over time.
template <typename Env>
Samples crowd(double length, int voices, double basePitch, double rise, double f1a, double f1b, double f2a,
              double f2b, Env env, uint32_t seed) {
    Noise noise(seed);
    Samples s(frames(length));
    struct Voice {
        double pitch, phase, start, len, vib;
    };
    std::vector<Voice> vs;
    for (int v = 0; v < voices; ++v) {
        vs.push_back({basePitch * std::pow(2.0, noise.uniform(-0.5, 0.6)), noise.uniform(0, 1),
                      noise.uniform(0, length * 0.3), noise.uniform(length * 0.45, length * 0.9),
                      noise.uniform(4.5, 7)});
    }
    Biquad fa = Biquad::bandPass(f1a, 3), fb = Biquad::bandPass(f2a, 4), roarLow = Biquad::lowPass(1800);
    Biquad roarHigh = Biquad::highPass(250);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double u = t / length;
        if (i % 64 == 0) {
            fa.setBandPass(f1a + (f1b - f1a) * u, 3);
            fb.setBandPass(f2a + (f2b - f2a) * u, 4);
        }
        double sum = 0;
        for (Voice& v : vs) {
            double vt = t - v.start;
            if (vt < 0 || vt > v.len) continue;
            double f = v.pitch * std::pow(2.0, (rise * u + 0.25 * std::sin(2 * M_PI * v.vib * t)) / 12);
            v.phase += f / SAMPLE_RATE;
            if (v.phase >= 1) v.phase -= 1;
            double ve = std::sin(M_PI * vt / v.len);
            sum += sawBlep(v.phase, f / SAMPLE_RATE) * ve;
        }
        sum /= std::sqrt(static_cast<double>(voices));
        double voiced = fa.process(static_cast<float>(sum)) + 0.7 * fb.process(static_cast<float>(sum));
        double roar = roarLow.process(roarHigh.process(noise.white()));
        s[i] = static_cast<float>(env(t) * (voiced * 1.6 + roar * 0.5));
    }
    return s;
}

// A stadium air horn: two detuned reedy tones, blown in two honks.
Samples airHorn(double length) {
    Samples s(frames(length));
    Biquad lp = Biquad::lowPass(2400, 0.9);
    double p1 = 0, p2 = 0, p3 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        auto honk = [&](double a, double b) {
            if (t < a || t > b) return 0.0;
            return std::min({1.0, (t - a) / 0.03, (b - t) / 0.06});
        };
        double env = honk(0.0, 0.38) + honk(0.5, 1.45);
        double f1 = 233, f2 = 293.7, f3 = 349.2;
        p1 += f1 / SAMPLE_RATE;
        p2 += f2 / SAMPLE_RATE;
        p3 += f3 / SAMPLE_RATE;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        p3 -= std::floor(p3);
        double v = squareBlep(p1, f1 / SAMPLE_RATE) * 0.5 + squareBlep(p2, f2 / SAMPLE_RATE) * 0.4 +
                   sawBlep(p3, f3 / SAMPLE_RATE) * 0.3;
        s[i] = static_cast<float>(lp.process(static_cast<float>(v)) * env);
    }
    return s;
}

// Applause: many short hand claps at random moments, `rate` claps a second following `env`.
template <typename Env>
Samples applause(double length, double rate, Env env, uint32_t seed) {
    Noise noise(seed);
    Samples s(frames(length));
    const size_t clapLen = frames(0.025);
    for (double t = 0; t < length;) {
        t += -std::log(1 - noise.uniform(0, 0.999)) / rate;
        size_t at = frames(t);
        if (at >= s.size()) break;
        Biquad bp = Biquad::bandPass(noise.uniform(900, 2600), noise.uniform(1.0, 2.5));
        double gain = env(t) * noise.uniform(0.4, 1.0);
        double decay = noise.uniform(0.004, 0.009);
        for (size_t i = 0; i < clapLen && at + i < s.size(); ++i) {
            double ct = static_cast<double>(i) / SAMPLE_RATE;
            s[at + i] +=
                static_cast<float>(bp.process(noise.white()) * attackDecay(ct, 0.0008, decay) * gain);
        }
    }
    return s;
}

Samples goal() {
    const double length = 4.2;
    Samples cheer = crowd(
        length, 56, 330, 3, 760, 700, 1700, 1900,
        [&](double t) {
            double rise = std::min(1.0, 0.35 + t / 0.3);
            double fall = t > length - 1.6 ? (length - t) / 1.6 : 1.0;
            return rise * fall * (0.85 + 0.15 * std::sin(t * 7.3));
        },
        42);
    normalise(cheer, 1.0f);
    Samples claps = applause(
        length, 260,
        [&](double t) { return std::min(1.0, t / 0.3) * (t > length - 1.8 ? (length - t) / 1.8 : 1.0); }, 43);
    normalise(claps, 1.0f);
    mixInto(cheer, claps, 0, 0.55f);
    Samples horn = airHorn(1.6);
    normalise(horn, 1.0f);
    mixInto(cheer, horn, frames(0.25), 0.6f);
    return finish(cheer, 0.01, 0.25);
}

// A crowd's disappointed "aww": voices fall in pitch and the vowel darkens, over a descending
// muted-brass line.
Samples negativeGoal() {
    const double length = 2.9;
    Samples aww = crowd(
        length, 40, 300, -7, 800, 380, 1250, 750,
        [&](double t) {
            double rise = std::min(1.0, t / 0.3);
            double fall = t > 0.9 ? std::exp(-(t - 0.9) / 0.7) : 1.0;
            return rise * fall;
        },
        77);
    normalise(aww, 1.0f);
    // Sad brass: G, F#, F then a long, wobbling E.
    const double notes[][3] = {
        {392.0, 0.0, 0.38}, {370.0, 0.42, 0.38}, {349.2, 0.84, 0.38}, {329.6, 1.26, 1.3}};
    Samples brass(frames(length));
    for (const auto& n : notes) {
        Biquad lp = Biquad::lowPass(1400, 1.2);
        double phase = 0;
        for (size_t i = frames(n[1]); i < frames(n[1] + n[2]) && i < brass.size(); ++i) {
            double t = static_cast<double>(i) / SAMPLE_RATE - n[1];
            double vib = n[2] > 1 ? 0.012 * std::sin(2 * M_PI * 5.5 * t) * std::min(1.0, t / 0.3) : 0;
            double f = n[0] * (1 + vib) * (1 - 0.01 * t);
            phase += f / SAMPLE_RATE;
            phase -= std::floor(phase);
            double env = std::min({1.0, t / 0.04, (n[2] - t) / 0.08});
            brass[i] += static_cast<float>(lp.process(sawBlep(phase, f / SAMPLE_RATE)) * env);
        }
    }
    normalise(brass, 1.0f);
    mixInto(aww, brass, 0, 0.4f);
    return finish(aww, 0.01, 0.3);
}

// A flicked disc: a finger snap on hard plastic, a quick hollow body note, a little slide noise.
Samples flick() {
    Noise noise(5);
    Samples s(frames(0.2));
    Biquad click = Biquad::highPass(2500), slide = Biquad::bandPass(900, 1.2);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double body = std::sin(2 * M_PI * (230 * t - 300 * t * t)) * attackDecay(t, 0.001, 0.035);
        double mode = std::sin(2 * M_PI * 1250 * t) * attackDecay(t, 0.0005, 0.012);
        double c = click.process(noise.white()) * attackDecay(t, 0.0003, 0.004);
        double sl = slide.process(noise.white()) * attackDecay(t, 0.01, 0.05) * 0.5;
        s[i] = static_cast<float>(body * 0.9 + mode * 0.35 + c * 0.8 + sl);
    }
    return finish(s, 0.0005, 0.04);
}

// Two plastic discs knocking together: a bright, quickly damped cluster of modes.
Samples plasticClick() {
    Noise noise(6);
    Samples s(frames(0.13));
    Biquad hp = Biquad::highPass(1800);
    const double modes[][3] = {
        {2130, 0.018, 1.0}, {3420, 0.012, 0.7}, {5230, 0.007, 0.45}, {1180, 0.025, 0.4}};
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        for (const auto& m : modes) v += std::sin(2 * M_PI * m[0] * t) * attackDecay(t, 0.0003, m[1]) * m[2];
        v += hp.process(noise.white()) * attackDecay(t, 0.0002, 0.003);
        s[i] = static_cast<float>(v);
    }
    return finish(s, 0.0003, 0.03);
}

// A ball struck by a disc: a hollow knock (a falling body note and the ball's ringing shell) with
// a short leather slap on top; kept above 150 Hz so that small speakers play it.
Samples thud(double pitch, double decay, double slapFreq, uint32_t seed) {
    Noise noise(seed);
    Samples s(frames(decay * 5 + 0.03));
    Biquad slap = Biquad::bandPass(slapFreq, 1.5), shell = Biquad::bandPass(pitch * 3.1, 8);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double f = pitch * (0.75 + 0.25 * std::exp(-t / 0.02));
        phase += f / SAMPLE_RATE;
        double body = std::sin(2 * M_PI * phase) * attackDecay(t, 0.0015, decay);
        double ring = shell.process(noise.white() * static_cast<float>(attackDecay(t, 0.0005, 0.006))) * 6;
        double sl = slap.process(noise.white()) * attackDecay(t, 0.0005, 0.007);
        s[i] = static_cast<float>(body + ring * 0.6 + sl * 0.9);
    }
    return finish(s, 0.0005, 0.03);
}

// The ball in the net: a rustling swish that sweeps down in brightness.
Samples swish(double length, double from, double to, uint32_t seed) {
    Noise noise(seed);
    Samples s(frames(length));
    Biquad bp = Biquad::bandPass(from, 1.4);
    double rustle = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double u = t / length;
        if (i % 32 == 0) bp.setBandPass(from * std::pow(to / from, u), 1.4);
        rustle += (noise.white() * 0.5 - rustle) * 0.002;
        double env =
            std::min(1.0, t / 0.03) * std::exp(-t / (length * 0.35)) * (0.7 + 0.6 * std::fabs(rustle) * 8);
        s[i] = static_cast<float>(bp.process(noise.white()) * env);
    }
    return finish(s, 0.002, 0.06);
}

void mp3Job(std::vector<Job>& jobs, const std::string& name, Samples (*make)()) {
    jobs.push_back(
        {"sounds/" + name + ".mp3", [make](const Context&, const std::string& p) { writeMp3(p, make()); }});
}

}  // namespace

void addSoundJobs(std::vector<Job>& jobs) {
    mp3Job(jobs, "goal", goal);
    mp3Job(jobs, "negative_goal", negativeGoal);
    mp3Job(jobs, "apito", apito);
    mp3Job(jobs, "endgame", endgame);
    mp3Job(jobs, "button_release", flick);
    mp3Job(jobs, "button_hit_button", plasticClick);
    mp3Job(jobs, "ballkick1", [] { return thud(200, 0.035, 1500, 21); });
    mp3Job(jobs, "ballkick2", [] { return thud(175, 0.045, 1250, 22); });
    mp3Job(jobs, "ballkick3", [] { return thud(230, 0.03, 1800, 23); });
    mp3Job(jobs, "ballgoal1", [] { return swish(0.45, 3800, 1200, 31); });
    mp3Job(jobs, "ballgoal2", [] { return swish(0.6, 3000, 900, 32); });
    jobs.push_back({"sounds/background-music.ogg",
                    [](const Context&, const std::string& p) { writeOgg(p, renderMusic(), 0.45f); }});
}

}  // namespace assetgen
