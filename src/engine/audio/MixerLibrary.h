#pragma once
// SDL_mixer, loaded when the first sound device opens rather than linked: a program that never opens
// one (muted, or stepping frames only) does not load the mixer and the many codec libraries it needs.
// The functions keep SDL_mixer's names and signatures.
#include <cstdint>
#include <string>

struct SDL_RWops;
struct Mix_Chunk;
struct _Mix_Music;  // SDL_mixer's Mix_Music

namespace engine {

struct MixerLibrary {
    int (*Init)(int flags);
    void (*Quit)();
    int (*OpenAudio)(int frequency, uint16_t format, int channels, int chunksize);
    void (*CloseAudio)();
    int (*AllocateChannels)(int numchans);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freesrc);
    void (*FreeChunk)(Mix_Chunk* chunk);
    _Mix_Music* (*LoadMUS)(const char* file);
    void (*FreeMusic)(_Mix_Music* music);
    Mix_Chunk* (*GetChunk)(int channel);
    int (*HaltChannel)(int channel);
    int (*HaltMusic)();
    void (*Pause)(int channel);
    void (*Resume)(int channel);
    void (*PauseMusic)();
    void (*ResumeMusic)();
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*PlayMusic)(_Mix_Music* music, int loops);
    int (*SetPanning)(int channel, uint8_t left, uint8_t right);
    int (*Volume)(int channel, int volume);
    int (*VolumeMusic)(int volume);

    /// The loaded library, or null with `error` saying why (it is looked for once).
    static const MixerLibrary* load(std::string& error);
};

}  // namespace engine
