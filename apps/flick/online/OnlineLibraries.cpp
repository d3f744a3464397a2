/*
 * Resolves the NATS client and libsodium at run time through dlopen and dlsym, once per process,
 * into one table of function pointers. load() and lib() read the same stored result, so whichever
 * is called first does the loading, and a failure is remembered rather than retried. load() hands
 * that failure to its caller while lib() aborts on it, so load() has to succeed before code goes
 * through lib().
 */
#include "online/OnlineLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace online {

namespace {

struct Loaded {
    OnlineLibraries library;
    bool ok = false;
    std::string failure;
};

void* openLibrary(const char* soname, std::string& failure) {
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of at a
    // later call.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        failure = std::string("the online libraries cannot be loaded (") + (why ? why : soname) + ")";
    }
    return handle;
}

Loaded open() {
    Loaded loaded;
    // Kept loaded for the program's life: the client's own threads may run until it exits.
    void* nats = openLibrary(FLICK_NATS_SONAME, loaded.failure);
    // Not tried once the first library has failed, so the failure text keeps the first cause.
    void* sodium = nats ? openLibrary(FLICK_SODIUM_SONAME, loaded.failure) : nullptr;
    if (!nats || !sodium) return loaded;
    loaded.ok = true;
// Each expansion tests ok first, so the first missing symbol stops the binding and is the one
// reported. dlsym checks no signature: the pointer's type rests on the header's declaration alone.
#define FLICK_ONLINE_BIND(handle, name)                                                              \
    if (loaded.ok) {                                                                                 \
        loaded.library.name = reinterpret_cast<decltype(loaded.library.name)>(dlsym(handle, #name)); \
        if (!loaded.library.name) {                                                                  \
            loaded.failure = "the online libraries have no " #name;                                  \
            loaded.ok = false;                                                                       \
        }                                                                                            \
    }
#define FLICK_NATS_BIND(name) FLICK_ONLINE_BIND(nats, name)
#define FLICK_SODIUM_BIND(name) FLICK_ONLINE_BIND(sodium, name)
    FLICK_NATS_FUNCTIONS(FLICK_NATS_BIND)
    FLICK_SODIUM_FUNCTIONS(FLICK_SODIUM_BIND)
#undef FLICK_SODIUM_BIND
#undef FLICK_NATS_BIND
#undef FLICK_ONLINE_BIND
    return loaded;
}

const Loaded& loadedOnce() {
    // C++ initialises a local static once even when threads race here: the others wait for open()
    // to finish.
    static const Loaded loaded = open();
    return loaded;
}

}  // namespace

const OnlineLibraries* OnlineLibraries::load(std::string& error) {
    const Loaded& loaded = loadedOnce();
    if (!loaded.ok) error = loaded.failure;
    return loaded.ok ? &loaded.library : nullptr;
}

const OnlineLibraries& lib() {
    const Loaded& loaded = loadedOnce();
    if (!loaded.ok) {
        // A caller skipped the check its entry point makes: stop with the reason, not a null call.
        std::fprintf(stderr, "flick: %s\n", loaded.failure.c_str());
        std::abort();
    }
    return loaded.library;
}

}  // namespace online
