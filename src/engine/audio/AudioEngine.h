#pragma once
// Plays sound effects and one looped background music on SDL_mixer (MP3 and OGG). When no audio device
// can be opened, or while muted, it runs silently, but it always keeps a log of what was asked to play
// (path, kind, loop, pitch, pan, gain), which tests read. Headless runs play into SDL's silent output
// unless the environment variable SDL_AUDIODRIVER names a real one. Volumes are 0..1. Pitch is recorded;
// SDL_mixer plays every effect at its own pitch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
  public:
    enum class Kind { EFFECT, MUSIC };
    /// One request to play.
    struct PlayRecord {
        std::string path;  ///< as passed by the game
        Kind kind = Kind::EFFECT;
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        int id = 0;  ///< the effect id returned (0 for music)
    };

    static AudioEngine* getInstance();
    /// Stops everything and closes the device.
    static void destroyInstance();

    /// Silences all output (the log is still kept). Takes effect for sounds started afterwards and stops
    /// what is playing.
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    /// True when no device is open (no device found, or muted).
    bool isSilent() const;

    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    /// Starts an effect; returns its id (> 0), also when silent. `pan` -1 (left) .. 1 (right), `gain` 0..1.
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void stopEffect(unsigned int id);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    /// Pauses (resumes) effects and music together.
    void pauseAll();
    void resumeAll();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    const std::vector<PlayRecord>& getPlayLog() const { return log_; }
    void clearPlayLog() { log_.clear(); }

    ~AudioEngine();

  private:
    AudioEngine();
    bool ensureDevice();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<PlayRecord> log_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool muted_ = false;
    unsigned int nextEffectId_ = 1;
};

}  // namespace engine
