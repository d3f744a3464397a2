/*
 * Plays effects and one music track through SDL_mixer, opening the sound device only when
 * something first needs it. Each play request is logged and reported through onPlay before the
 * device is considered, so the record is the same with or without sound. Effects are known to
 * callers by id, and ownerOf leads from an id to the mixer channel. Volumes are stored at once and
 * reach the mixer only while a device is open; the mixer pointer may be used only after
 * ensureDevice() has succeeded.
 */
#include "engine/audio/AudioEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/audio/MixerLibrary.h"
#include "engine/base/LazyLibrary.h"
#include "engine/cache/FileUtils.h"
#include "engine/node/Director.h"

namespace engine {

namespace {
AudioEngine* instance = nullptr;
// Both the number of channels the mixer allocates and the size of the per-channel arrays, so a
// valid channel is always a valid index.
constexpr int CHANNELS = 32;
// The mixer, once a device has been asked for (every call below is made with a device open).
const MixerLibrary* mixer = nullptr;

// Volumes outside 0..1 (or not numbers) are clamped (or silent).
float clampVolume(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
// Scales 0..1 to the mixer's 0..128: 0.5 gives 64.
int mixVolume(float volume) {
    return int(std::lround(clampVolume(volume) * MIX_MAX_VOLUME));
}
}  // namespace

struct AudioEngine::Impl {
    // Set by the first try to open a device and not cleared, so a failed opening is not repeated
    // with every sound.
    bool attempted = false;
    bool open = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks;
    // Effects asked to be preloaded while no device was open: loaded when one opens.
    std::vector<std::string> pendingPreloads;
    Mix_Music* music = nullptr;
    std::string musicPath;
    // What was asked for, not what the mixer does: it is also set when no device is open.
    bool musicPlaying = false;
    bool musicPaused = false;
    unsigned int ownerOf[CHANNELS] =
        {};  // channel -> effect id playing on it (0: none); no allocation per play
    // The clamped gain of the last effect on each channel, kept so that setEffectsVolume() can
    // rescale it.
    float gainOf[CHANNELS] = {};

    // Loads an effect once and keeps it under the path as given. A failed load returns null and is
    // not remembered, so the next call tries again. Needs an open device.
    Mix_Chunk* chunk(const std::string& path) {
        auto it = chunks.find(path);
        if (it != chunks.end()) return it->second;
        Mix_Chunk* c = mixer->LoadWAV_RW(
            SDL_RWFromFile(FileUtils::getInstance()->fullPathForFilename(path).c_str(), "rb"), 1);
        if (c) chunks[path] = c;
        return c;
    }
    // Id 0 marks an unowned channel and is refused, otherwise it would match the first free one. A
    // result of 0 or more implies an open device, because owners are set only after a successful
    // play.
    int channelFor(unsigned int id) const {
        if (id == 0) return -1;
        for (int channel = 0; channel < CHANNELS; ++channel)
            if (ownerOf[channel] == id) return channel;
        return -1;
    }
};

AudioEngine* AudioEngine::getInstanceIfExists() {
    return instance;
}

AudioEngine* AudioEngine::getInstance() {
    if (!instance) instance = new AudioEngine();
    return instance;
}

void AudioEngine::destroyInstance() {
    delete instance;
    instance = nullptr;
}

AudioEngine::AudioEngine() : impl_(std::make_unique<Impl>()) {}

AudioEngine::~AudioEngine() {
    if (impl_->open) {
        // Playback is halted before the chunks and the music are freed, since the mixer reads
        // their memory while playing.
        mixer->HaltChannel(-1);
        mixer->HaltMusic();
        for (auto& entry : impl_->chunks) mixer->FreeChunk(entry.second);
        if (impl_->music) mixer->FreeMusic(impl_->music);
        mixer->CloseAudio();
        mixer->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioEngine::ensureDevice() {
    // Tested before attempted is set, so being muted does not use up the single try.
    if (muted_) return false;
    if (impl_->open) return true;
    if (impl_->attempted) return false;
    impl_->attempted = true;
    // Headless runs have nobody listening: they use SDL's silent output (no probing of sound cards and
    // no driver noise) unless SDL_AUDIODRIVER asks for a real one.
    std::string sdlFailure;
    // Loaded before the hint below, which is itself an SDL call and must come before the audio
    // subsystem starts.
    const bool sdl = loadLazyLibrary(LazyLibraryId::SDL, sdlFailure);
    Director* director = Director::getInstanceIfExists();
    if (sdl && director && director->isHeadless() && !std::getenv("SDL_AUDIODRIVER"))
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // Sound libraries probing for a card write their own complaints to standard error; they are held
    // back while the device opens, and a failure is told once, in one line, through onNoDevice.
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirected only when both descriptors are valid; otherwise standard error stays as it is.
    if (savedStderr >= 0 && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    std::string failure = sdlFailure;
    if (!sdl) {
        // `failure` says why SDL could not be loaded.
    } else if (!mixer && !(mixer = MixerLibrary::load(failure))) {
        // `failure` says why the library could not be loaded.
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = SDL_GetError();
    } else {
        mixer->Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        // Stereo at 44100 Hz with a buffer of 2048 sample frames, about 46 ms of sound.
        if (mixer->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            failure = SDL_GetError();
            // Undoes the two initialisations above in reverse order.
            mixer->Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    // Flushed while still pointing at /dev/null, so that buffered complaints do not come out after
    // the restore.
    std::fflush(stderr);
    if (savedStderr >= 0 && devNull >= 0) ::dup2(savedStderr, STDERR_FILENO);
    if (savedStderr >= 0) ::close(savedStderr);
    if (devNull >= 0) ::close(devNull);
    if (!failure.empty()) {
        if (onNoDevice) onNoDevice(failure);
        return false;
    }
    mixer->AllocateChannels(CHANNELS);
    // The mixer makes each channel's panning state the first time the channel plays: made here for
    // every channel at once (centred panning is no effect at all), so that playing allocates nothing.
    for (int channel = 0; channel < CHANNELS; ++channel) mixer->SetPanning(channel, 255, 255);
    impl_->open = true;
    // Volumes set before the device opened were only stored. The music volume is applied here,
    // that of an effect when it plays.
    mixer->VolumeMusic(mixVolume(musicVolume_ * masterMusic_));
    for (const std::string& path : impl_->pendingPreloads) impl_->chunk(path);
    impl_->pendingPreloads.clear();
    return true;
}

// Also true before the first sound, because the device is opened on demand.
bool AudioEngine::isSilent() const {
    return muted_ || !impl_->open;
}

// Muting halts what is playing but keeps the device open; unmuting does not start it again.
void AudioEngine::setMuted(bool muted) {
    muted_ = muted;
    if (muted && impl_->open) {
        mixer->HaltChannel(-1);
        mixer->HaltMusic();
    }
    // Effects preloaded while muted are loaded now, not with the first sound that plays.
    if (!muted && !impl_->pendingPreloads.empty()) ensureDevice();
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (ensureDevice()) {
        impl_->chunk(path);
    } else if (muted_) {
        // Kept for when the sound is turned on and a device opens.
        auto& pending = impl_->pendingPreloads;
        // Listed once however often it is requested.
        if (std::find(pending.begin(), pending.end(), path) == pending.end()) pending.push_back(path);
    }
}

// Drops the path from the waiting list too, or the next device opening would load it again.
void AudioEngine::unloadEffect(const std::string& path) {
    auto& pending = impl_->pendingPreloads;
    pending.erase(std::remove(pending.begin(), pending.end(), path), pending.end());
    auto it = impl_->chunks.find(path);
    if (it == impl_->chunks.end()) return;
    // Channels still holding this chunk must be halted before its memory is freed.
    for (int c = 0; c < CHANNELS; ++c)
        if (mixer->GetChunk(c) == it->second) mixer->HaltChannel(c);
    mixer->FreeChunk(it->second);
    impl_->chunks.erase(it);
}

// Keeps the ring's storage, so logging after a clear does not allocate it again.
void AudioEngine::PlayLog::clear() {
    start_ = count_ = 0;
    total_ = 0;
}

// Appends to a ring: while there is room the record goes after the newest, then it replaces the
// oldest. If the capacity were 4 and start_ 1, a record added to a full ring would take slot 1 and
// start_ would become 2. total_ goes on counting beyond the capacity.
void AudioEngine::PlayLog::add(const std::string& path, Kind kind, bool loop, float pitch, float pan,
                               float gain, int id) {
    if (ring_.empty()) {
        ring_.resize(CAPACITY);
        for (PlayRecord& record : ring_) record.path.reserve(96);
    }
    PlayRecord* slot;
    if (count_ < CAPACITY) {
        slot = &ring_[(start_ + count_) % CAPACITY];
        ++count_;
    } else {
        slot = &ring_[start_];
        start_ = (start_ + 1) % CAPACITY;
    }
    slot->path.assign(path);  // within the reserved capacity: no allocation for ordinary paths
    slot->kind = kind;
    slot->loop = loop;
    slot->pitch = pitch;
    slot->pan = pan;
    slot->gain = gain;
    slot->id = id;
    ++total_;
}

// Returns a fresh id even when nothing can be heard; the other calls then find no channel for it
// and do nothing.
unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    unsigned int id = nextEffectId_++;
    // After wrapping round the counter skips 0, which means no effect.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    log_.add(path, Kind::EFFECT, loop, pitch, pan, gain, int(id));
    if (onPlay) onPlay(log_.back());
    if (!ensureDevice()) return id;
    Mix_Chunk* chunk = impl_->chunk(path);
    if (!chunk) return id;
    // The first -1 asks for any free channel and the last sets no time limit; the loop count is -1
    // for endless and 0 for a single play.
    int channel = mixer->PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    // With all channels busy the effect is dropped.
    if (channel < 0 || channel >= CHANNELS) return id;
    impl_->ownerOf[channel] = id;
    impl_->gainOf[channel] = clampVolume(gain);
    mixer->Volume(channel, mixVolume(masterEffects_ * effectsVolume_ * impl_->gainOf[channel]));
    float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Panning only lowers the far side: 0 gives 255 and 255, while 0.5 gives 128 left and 255
    // right.
    mixer->SetPanning(channel, uint8_t(std::lround(255.0f * std::min(1.0f, 1.0f - p))),
                      uint8_t(std::lround(255.0f * std::min(1.0f, 1.0f + p))));
    return id;
}

void AudioEngine::stopEffect(unsigned int id) {
    int channel = impl_->channelFor(id);
    if (channel >= 0) {
        mixer->HaltChannel(channel);
        // Cleared so that the old id can no longer reach the channel.
        impl_->ownerOf[channel] = 0;
    }
}

void AudioEngine::pauseEffect(unsigned int id) {
    int channel = impl_->channelFor(id);
    if (channel >= 0) mixer->Pause(channel);
}

void AudioEngine::resumeEffect(unsigned int id) {
    int channel = impl_->channelFor(id);
    if (channel >= 0) mixer->Resume(channel);
}

void AudioEngine::stopAllEffects() {
    if (impl_->open) mixer->HaltChannel(-1);
    for (unsigned int& owner : impl_->ownerOf) owner = 0;
}

void AudioEngine::pauseAllEffects() {
    if (impl_->open) mixer->Pause(-1);
}

void AudioEngine::resumeAllEffects() {
    if (impl_->open) mixer->Resume(-1);
}

void AudioEngine::pauseAll() {
    pauseAllEffects();
    pauseBackgroundMusic();
}

// Resumes every channel, including effects paused singly with pauseEffect().
void AudioEngine::resumeAll() {
    resumeAllEffects();
    resumeBackgroundMusic();
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    if (!ensureDevice() || path == impl_->musicPath) return;
    // The new track is loaded before the old one is halted, so a failed load leaves the current
    // music playing.
    Mix_Music* music = mixer->LoadMUS(FileUtils::getInstance()->fullPathForFilename(path).c_str());
    if (!music) return;
    mixer->HaltMusic();
    if (impl_->music) mixer->FreeMusic(impl_->music);
    impl_->music = music;
    impl_->musicPath = path;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    log_.add(path, Kind::MUSIC, loop, 1.0f, 0.0f, 1.0f, 0);
    if (onPlay) onPlay(log_.back());
    impl_->musicPlaying = true;
    impl_->musicPaused = false;
    if (!ensureDevice()) return;
    preloadBackgroundMusic(path);
    // After a failed load the previous track is still held; the path check keeps it from being
    // played instead.
    if (impl_->music && impl_->musicPath == path) {
        mixer->VolumeMusic(mixVolume(musicVolume_ * masterMusic_));
        mixer->PlayMusic(impl_->music, loop ? -1 : 1);
    }
}

void AudioEngine::stopBackgroundMusic() {
    impl_->musicPlaying = false;
    impl_->musicPaused = false;
    if (impl_->open) mixer->HaltMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    // A pause without music is not recorded.
    if (impl_->musicPlaying) impl_->musicPaused = true;
    if (impl_->open) mixer->PauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    impl_->musicPaused = false;
    if (impl_->open) mixer->ResumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return impl_->musicPlaying && !impl_->musicPaused;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (impl_->open) mixer->VolumeMusic(mixVolume(musicVolume_ * masterMusic_));
}

void AudioEngine::setMasterVolumes(float effects, float music) {
    masterEffects_ = clampVolume(effects);
    masterMusic_ = clampVolume(music);
    // The setters are called with their own stored values to push the new products to the mixer.
    setBackgroundMusicVolume(musicVolume_);
    setEffectsVolume(effectsVolume_);
}

// Rescales all channels at once, so sounding effects follow the change and keep their own gain;
// unowned channels count as gain 1.
void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (!impl_->open) return;
    for (int c = 0; c < CHANNELS; ++c)
        mixer->Volume(
            c, mixVolume(masterEffects_ * effectsVolume_ * (impl_->ownerOf[c] ? impl_->gainOf[c] : 1.0f)));
}

}  // namespace engine
