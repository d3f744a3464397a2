#include "engine/render/ImageLibrary.h"

#include <dlfcn.h>

namespace engine {

namespace {

// The library's run-time name (its soname), as the distribution installs it.
constexpr const char* IMAGE_LIBRARY = "libSDL2_image-2.0.so.0";

struct Loaded {
    ImageLibrary library;
    bool ok = false;
    std::string failure;
};

template <typename Function>
bool bind(void* handle, const char* name, Function& function, std::string& failure) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) failure = std::string(IMAGE_LIBRARY) + " has no " + name;
    return function != nullptr;
}

Loaded open() {
    Loaded loaded;
    void* handle = dlopen(IMAGE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.failure =
            std::string("the picture library cannot be loaded (") + (why ? why : IMAGE_LIBRARY) + ")";
        return loaded;
    }
    // Kept loaded for the program's life: surfaces it decoded may outlive any one user.
    loaded.ok = bind(handle, "IMG_Init", loaded.library.Init, loaded.failure) &&
                bind(handle, "IMG_Load", loaded.library.Load, loaded.failure) &&
                bind(handle, "IMG_SavePNG_RW", loaded.library.SavePNG_RW, loaded.failure);
    // The decoders are set up here, once, so that threads decoding at once only use them.
    if (loaded.ok) loaded.library.Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return loaded;
}

}  // namespace

const ImageLibrary* ImageLibrary::load(std::string& error) {
    static const Loaded loaded = open();
    if (!loaded.ok) error = loaded.failure;
    return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace engine
