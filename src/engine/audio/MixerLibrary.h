#pragma once
// SDL_mixer, loaded when the first sound device opens rather than linked: a program that never opens
// one (muted, or stepping frames only) does not load the mixer and the many codec libraries it needs.
// The functions keep SDL_mixer's names and signatures.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

namespace engine {

struct MixerLibrary {
    int (*Init)(int flags);
    void (*Quit)();
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
    void (*CloseAudio)();
    int (*AllocateChannels)(int numchans);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freesrc);
    void (*FreeChunk)(Mix_Chunk* chunk);
    Mix_Music* (*LoadMUS)(const char* file);
    void (*FreeMusic)(Mix_Music* music);
    Mix_Chunk* (*GetChunk)(int channel);
    int (*HaltChannel)(int channel);
    int (*HaltMusic)();
    void (*Pause)(int channel);
    void (*Resume)(int channel);
    void (*PauseMusic)();
    void (*ResumeMusic)();
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*PlayMusic)(Mix_Music* music, int loops);
    int (*SetPanning)(int channel, Uint8 left, Uint8 right);
    int (*Volume)(int channel, int volume);
    int (*VolumeMusic)(int volume);

    /// The loaded library, or null with `error` saying why (it is looked for once).
    static const MixerLibrary* load(std::string& error);
};

}  // namespace engine
