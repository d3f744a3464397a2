#pragma once
// SDL_image, loaded when the first picture is decoded or encoded rather than linked: a program that never
// draws (it reads a picture's size from its header) does not load it and the image format libraries it
// needs. The functions keep SDL_image's names and types; its errors are SDL's (SDL_GetError).
#include <SDL_image.h>

#include <string>

namespace engine {

struct ImageLibrary {
    decltype(&::IMG_Init) Init = nullptr;
    decltype(&::IMG_Load) Load = nullptr;
    decltype(&::IMG_SavePNG_RW) SavePNG_RW = nullptr;

    /// The loaded library, set up for PNG and JPEG, or null with `error` saying why. It is looked for
    /// once; any thread may ask.
    static const ImageLibrary* load(std::string& error);
};

}  // namespace engine
