/*
 * Fills a table of function pointers from the SDL_mixer shared library at run time, so the program
 * starts without it. The first load() opens the library and looks up the functions one by one; the
 * outcome, good or bad, stays in function statics and answers later calls. Callers get the table
 * only when every lookup succeeded.
 */
#include "engine/audio/MixerLibrary.h"

#include <dlfcn.h>

namespace engine {

namespace {

// The library's run-time name (its soname), as the distribution installs it.
constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";

// Function is deduced from the table's field, and dlsym returns an untyped address, so nothing
// checks the signature: a field declared wrongly still binds and misbehaves when called.
template <typename Function>
bool bind(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) error = std::string(MIXER_LIBRARY) + " has no " + name;
    return function != nullptr;
}

}  // namespace

const MixerLibrary* MixerLibrary::load(std::string& error) {
    static MixerLibrary library{};
    static bool tried = false, loaded = false;
    static std::string failure;
    if (!tried) {
        // Set before the attempt, so a failure is final too: later calls repeat the stored reason
        // without another dlopen.
        tried = true;
        if (void* handle = dlopen(MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
            // The && chain stops at the first missing function, so failure names that one and the
            // fields after it stay null.
            loaded = bind(handle, "Mix_Init", library.Init, failure) &&
                     bind(handle, "Mix_Quit", library.Quit, failure) &&
                     bind(handle, "Mix_OpenAudio", library.OpenAudio, failure) &&
                     bind(handle, "Mix_CloseAudio", library.CloseAudio, failure) &&
                     bind(handle, "Mix_AllocateChannels", library.AllocateChannels, failure) &&
                     bind(handle, "Mix_LoadWAV_RW", library.LoadWAV_RW, failure) &&
                     bind(handle, "Mix_FreeChunk", library.FreeChunk, failure) &&
                     bind(handle, "Mix_LoadMUS", library.LoadMUS, failure) &&
                     bind(handle, "Mix_FreeMusic", library.FreeMusic, failure) &&
                     bind(handle, "Mix_GetChunk", library.GetChunk, failure) &&
                     bind(handle, "Mix_HaltChannel", library.HaltChannel, failure) &&
                     bind(handle, "Mix_HaltMusic", library.HaltMusic, failure) &&
                     bind(handle, "Mix_Pause", library.Pause, failure) &&
                     bind(handle, "Mix_Resume", library.Resume, failure) &&
                     bind(handle, "Mix_PauseMusic", library.PauseMusic, failure) &&
                     bind(handle, "Mix_ResumeMusic", library.ResumeMusic, failure) &&
                     bind(handle, "Mix_PlayChannelTimed", library.PlayChannelTimed, failure) &&
                     bind(handle, "Mix_PlayMusic", library.PlayMusic, failure) &&
                     bind(handle, "Mix_SetPanning", library.SetPanning, failure) &&
                     bind(handle, "Mix_Volume", library.Volume, failure) &&
                     bind(handle, "Mix_VolumeMusic", library.VolumeMusic, failure);
            // Kept loaded for the program's life (the mixer's own threads may still run at exit).
        } else {
            // dlerror() clears its message when read and may return null, hence the single call
            // and the fallback to the library's name.
            const char* why = dlerror();
            failure = std::string("the sound library cannot be loaded (") + (why ? why : MIXER_LIBRARY) + ")";
        }
    }
    // On success the caller's error is left untouched.
    if (!loaded) error = failure;
    return loaded ? &library : nullptr;
}

}  // namespace engine
