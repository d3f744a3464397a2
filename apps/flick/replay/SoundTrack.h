#pragma once
// The sound of a replay's video: the effects the game asks for and its looped music, mixed at the frames
// they started in, at the volumes the game plays them at (its sound button turning them off included),
// into stereo samples a frame at a time. Sounds are decoded once, from the game's own sound files,
// through the FFmpeg libraries.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

class SoundTrack {
  public:
    static constexpr int RATE = 48000;
    static constexpr int CHANNELS = 2;

    /// `fps`: the frames a second the samples are cut into.
    explicit SoundTrack(int fps);
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    /// The game asked for a sound (what the audio engine reports); it starts with the frame being run.
    void played(const engine::AudioEngine::PlayRecord& record);
    /// A frame has run: appends its samples (interleaved left, right; RATE / fps of each) to `out`, the
    /// volumes as the audio engine holds them now.
    void frame(std::vector<float>& out);
    /// A frame has run that the video leaves out: the sounds go on without being heard.
    void skipFrame();
    /// A sound file that could not be decoded, once each (the track goes on without it).
    std::vector<std::string> problems;

  private:
    struct Sound {
        std::vector<float> samples;  ///< interleaved stereo at RATE
        size_t frames() const { return samples.size() / CHANNELS; }
    };
    struct Voice {
        const Sound* sound = nullptr;
        size_t at = 0;  ///< the next sample frame
        float gain = 1.0f, left = 1.0f, right = 1.0f;
        bool loop = false;
    };
    /// The decoded sound at the game's `path`, or null (and a problem noted) when it cannot be decoded.
    const Sound* sound(const std::string& path);
    /// Mixes `count` sample frames of `voice` at `volume` into `out` (null: only moves on). False once it
    /// has ended.
    static bool mix(Voice& voice, float volume, float* out, size_t count);

    size_t perFrame_;
    std::map<std::string, std::unique_ptr<Sound>> sounds_;
    std::vector<Voice> voices_;
    Voice music_;
};
