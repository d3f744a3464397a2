#include "engine/base/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

// What cmake/FlickLazyLibrary.cmake writes for each library: its soname, its function names (one
// string, each name ended by a zero byte, found by offset) and then the table's addresses.
struct LazyTable {
    const char* soname;
    const char* names;
    const uint32_t* offsets;
    uint64_t count;

    void** slots() { return reinterpret_cast<void**>(reinterpret_cast<char*>(this) + sizeof(LazyTable)); }
};
static_assert(sizeof(LazyTable) == 32, "the generated tables put their addresses 32 bytes in");

struct Opened {
    std::once_flag once;
    void* handle = nullptr;
    std::string error;
};

#ifdef FLICK_LAZY_LIBRARIES
extern "C" LazyTable flick_lazy_sdl2;
extern "C" LazyTable flick_lazy_sdl2_ttf;
#endif

const char* const SONAMES[] = {FLICK_SDL_SONAME, FLICK_SDL_TTF_SONAME};

std::string loadFailure(const char* soname) {
    const char* why = dlerror();
    return std::string("the library ") + soname + " cannot be loaded (" + (why ? why : "not found") + ")";
}

void* openLibrary(const char* soname, std::string& error) {
    // Kept loaded for the program's life: what it made (windows, textures, fonts) may outlive any user.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) error = loadFailure(soname);
    return handle;
}

#ifdef FLICK_LAZY_LIBRARIES
LazyTable& tableOf(LazyLibraryId library) {
    return library == LazyLibraryId::SDL ? flick_lazy_sdl2 : flick_lazy_sdl2_ttf;
}

Opened& openedOf(const LazyTable& table) {
    static Opened sdl, text;
    return &table == &flick_lazy_sdl2 ? sdl : text;
}

void* handleOf(LazyTable& table, std::string& error) {
    Opened& opened = openedOf(table);
    std::call_once(opened.once, [&] { opened.handle = openLibrary(table.soname, opened.error); });
    if (!opened.handle) error = opened.error;
    return opened.handle;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "flick: %s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}
#endif

}  // namespace

#ifdef FLICK_LAZY_LIBRARIES
// Called by a function's stub on its first call: the real function, which the stub then jumps to. A
// library or function that cannot be found ends the program with a message naming it, as the system's
// loader would have at the start had the library been linked.
extern "C" __attribute__((visibility("hidden"))) void* flick_lazy_resolve(LazyTable* table, uint64_t index) {
    std::string error;
    void* handle = handleOf(*table, error);
    if (!handle) fail(error);
    const char* name = table->names + table->offsets[index];
    void* function = dlsym(handle, name);
    if (!function) fail(std::string("the library ") + table->soname + " has no function " + name);
    __atomic_store_n(&table->slots()[index], function, __ATOMIC_RELEASE);
    return function;
}
#endif

bool loadLazyLibrary(LazyLibraryId library, std::string& error) {
#ifdef FLICK_LAZY_LIBRARIES
    return handleOf(tableOf(library), error) != nullptr;
#else
    (void)library;
    (void)error;
    return true;
#endif
}

bool isLazyLibraryLoaded(LazyLibraryId library) {
    void* handle = dlopen(lazyLibraryName(library), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);  // the reference RTLD_NOLOAD took
    return true;
}

const char* lazyLibraryName(LazyLibraryId library) {
    return SONAMES[library == LazyLibraryId::SDL ? 0 : 1];
}

bool lazyLibrariesEnabled() {
#ifdef FLICK_LAZY_LIBRARIES
    return true;
#else
    return false;
#endif
}

void* openLazyFunction(const char* soname, const char* function, std::string& error) {
    void* handle = openLibrary(soname, error);
    if (!handle) return nullptr;
    void* found = dlsym(handle, function);
    if (!found) error = std::string("the library ") + soname + " has no function " + function;
    return found;
}

}  // namespace engine
