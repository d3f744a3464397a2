#pragma once
// Plays sound effects and one looped background music on SDL_mixer (MP3 and OGG). When no audio device
// can be opened, or while muted, it runs silently, but it always keeps a log of what was asked to play
// (path, kind, loop, pitch, pan, gain), which tests read: the most recent requests in a ring of fixed
// size (playing allocates nothing once the ring is full), and an observer that hears every request. Headless
// runs play into SDL's silent output unless the environment variable SDL_AUDIODRIVER names a real one.
// Volumes are 0..1. Pitch is recorded; SDL_mixer plays every effect at its own pitch.
#include <cstdint>
#include <functional>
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

    /// The most recent requests, oldest first: a ring of the last CAPACITY, whose slots (and their path
    /// strings) are reused.
    class PlayLog {
      public:
        static constexpr size_t CAPACITY = 256;
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        /// The i-th kept request, 0 the oldest.
        const PlayRecord& operator[](size_t i) const { return ring_[(start_ + i) % CAPACITY]; }
        const PlayRecord& back() const { return (*this)[count_ - 1]; }
        /// Requests since the last clear, also those no longer kept.
        uint64_t total() const { return total_; }
        void clear();
        void add(const std::string& path, Kind kind, bool loop, float pitch, float pan, float gain, int id);

        class const_iterator {
          public:
            const_iterator(const PlayLog* log, size_t i) : log_(log), i_(i) {}
            const PlayRecord& operator*() const { return (*log_)[i_]; }
            const PlayRecord* operator->() const { return &(*log_)[i_]; }
            const_iterator& operator++() {
                ++i_;
                return *this;
            }
            bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
            bool operator==(const const_iterator& o) const { return i_ == o.i_; }

          private:
            const PlayLog* log_;
            size_t i_;
        };
        const_iterator begin() const { return const_iterator(this, 0); }
        const_iterator end() const { return const_iterator(this, count_); }

      private:
        std::vector<PlayRecord> ring_;  // CAPACITY slots once the first request comes
        size_t start_ = 0;
        size_t count_ = 0;
        uint64_t total_ = 0;
    };

    static AudioEngine* getInstance();
    /// The engine if one exists, else null (never creates one).
    static AudioEngine* getInstanceIfExists();
    /// Stops everything and closes the device.
    static void destroyInstance();

    /// Silences all output (the log is still kept). Takes effect for sounds started afterwards and stops
    /// what is playing.
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    /// True when no device is open (no device found, or muted).
    bool isSilent() const;
    /// Called once when no sound device can be opened (with the reason); the game then plays silently.
    std::function<void(const std::string& reason)> onNoDevice;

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
    /// The player's own volumes (0..1), applied on top of the game's: the game keeps setting its
    /// volumes, and what is heard is the product.
    void setMasterVolumes(float effects, float music);
    float getMasterEffectsVolume() const { return masterEffects_; }
    float getMasterMusicVolume() const { return masterMusic_; }

    const PlayLog& getPlayLog() const { return log_; }
    void clearPlayLog() { log_.clear(); }
    /// Called with every request as it is made (also when the ring has long moved on), e.g. to trace it.
    std::function<void(const PlayRecord&)> onPlay;

    ~AudioEngine();

  private:
    AudioEngine();
    bool ensureDevice();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    PlayLog log_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    float masterEffects_ = 1.0f;
    float masterMusic_ = 1.0f;
    bool muted_ = false;
    unsigned int nextEffectId_ = 1;
};

}  // namespace engine
