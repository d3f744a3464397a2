#include "replay/FfmpegLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The libraries' run-time names (sonames), those of the FFmpeg the program was built against: their
// headers gave the types above. Each comes after the ones it needs.
constexpr const char* LIBRARIES[] = {FLICK_AVUTIL_SONAME, FLICK_SWRESAMPLE_SONAME, FLICK_SWSCALE_SONAME,
                                     FLICK_AVCODEC_SONAME, FLICK_AVFORMAT_SONAME};
constexpr size_t COUNT = sizeof LIBRARIES / sizeof *LIBRARIES;

struct Loaded {
    FfmpegLibrary library;
    bool ok = false;
    std::string failure;
};

Loaded open() {
    Loaded loaded;
    // The handles stay open for the program's life.
    void* handles[COUNT] = {};
    for (size_t i = 0; i < COUNT; ++i) {
        handles[i] = dlopen(LIBRARIES[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            loaded.failure =
                std::string("the FFmpeg libraries cannot be loaded (") + (why ? why : LIBRARIES[i]) + ")";
            return loaded;
        }
    }
    // A function is looked for in each library in turn.
    auto find = [&handles](const char* name) -> void* {
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name)) return symbol;
        return nullptr;
    };
    loaded.ok = true;
#define FLICK_FFMPEG_BIND(name)                                                             \
    if (loaded.ok) {                                                                        \
        loaded.library.name = reinterpret_cast<decltype(loaded.library.name)>(find(#name)); \
        if (!loaded.library.name) {                                                         \
            loaded.failure = "the FFmpeg libraries have no " #name;                         \
            loaded.ok = false;                                                              \
        }                                                                                   \
    }
    FLICK_FFMPEG_FUNCTIONS(FLICK_FFMPEG_BIND)
#undef FLICK_FFMPEG_BIND
    return loaded;
}

const Loaded& loadedOnce() {
    static const Loaded loaded = open();
    return loaded;
}

}  // namespace

const FfmpegLibrary* FfmpegLibrary::load(std::string& error) {
    const Loaded& loaded = loadedOnce();
    if (!loaded.ok) error = loaded.failure;
    return loaded.ok ? &loaded.library : nullptr;
}

const FfmpegLibrary& ffmpeg() {
    const Loaded& loaded = loadedOnce();
    if (!loaded.ok) {
        // A caller skipped the check its entry point makes: stop with the reason, not a null call.
        std::fprintf(stderr, "flick: %s\n", loaded.failure.c_str());
        std::abort();
    }
    return loaded.library;
}
