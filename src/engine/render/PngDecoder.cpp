/*
 * Decodes the common kinds of PNG straight into a 32-bit SDL surface, using a libpng loaded at run
 * time. decodePngFile opens the file and checks the signature, then decodeStream drives libpng row
 * by row. Errors inside libpng go through onError, which stores the message and jumps back to the
 * setjmp in decodeStream, where everything made so far is released. UNSUPPORTED is kept apart from
 * FAILED: it means that this decoder does not handle the file or has no usable library, not that
 * the picture is damaged.
 */
#include "engine/render/PngDecoder.h"

#include <SDL.h>
#include <dlfcn.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// The library's run-time name (its soname), as the distribution installs it.
constexpr const char* PNG_LIBRARY = "libpng16.so.16";

// Rows decoded between two looks at the cancel flag.
constexpr int ROWS_PER_LOOK = 32;

// The types come from png.h through decltype, which needs no linking against the library. The
// pointers may be called only when `ok` is true, since loading stops at the first name not found
// and leaves the later ones null.
struct PngLibrary {
    decltype(&::png_create_read_struct) create_read_struct = nullptr;
    decltype(&::png_create_info_struct) create_info_struct = nullptr;
    decltype(&::png_destroy_read_struct) destroy_read_struct = nullptr;
    decltype(&::png_set_longjmp_fn) set_longjmp_fn = nullptr;
    decltype(&::png_longjmp) longjmp_ = nullptr;
    decltype(&::png_get_error_ptr) get_error_ptr = nullptr;
    decltype(&::png_init_io) init_io = nullptr;
    decltype(&::png_set_sig_bytes) set_sig_bytes = nullptr;
    decltype(&::png_read_info) read_info = nullptr;
    decltype(&::png_get_IHDR) get_IHDR = nullptr;
    decltype(&::png_get_valid) get_valid = nullptr;
    decltype(&::png_set_filler) set_filler = nullptr;
    decltype(&::png_set_crc_action) set_crc_action = nullptr;
    decltype(&::png_set_option) set_option = nullptr;
    decltype(&::png_read_update_info) read_update_info = nullptr;
    decltype(&::png_get_rowbytes) get_rowbytes = nullptr;
    decltype(&::png_read_row) read_row = nullptr;
    decltype(&::png_read_end) read_end = nullptr;
    bool ok = false;
};

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

PngLibrary openLibrary() {
    PngLibrary lib;
    // Kept loaded for the program's life.
    void* handle = dlopen(PNG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return lib;
    lib.ok =
        bind(handle, "png_create_read_struct", lib.create_read_struct) &&
        bind(handle, "png_create_info_struct", lib.create_info_struct) &&
        bind(handle, "png_destroy_read_struct", lib.destroy_read_struct) &&
        bind(handle, "png_set_longjmp_fn", lib.set_longjmp_fn) && bind(handle, "png_longjmp", lib.longjmp_) &&
        bind(handle, "png_get_error_ptr", lib.get_error_ptr) && bind(handle, "png_init_io", lib.init_io) &&
        bind(handle, "png_set_sig_bytes", lib.set_sig_bytes) &&
        bind(handle, "png_read_info", lib.read_info) && bind(handle, "png_get_IHDR", lib.get_IHDR) &&
        bind(handle, "png_get_valid", lib.get_valid) && bind(handle, "png_set_filler", lib.set_filler) &&
        bind(handle, "png_set_crc_action", lib.set_crc_action) &&
        bind(handle, "png_set_option", lib.set_option) &&
        bind(handle, "png_read_update_info", lib.read_update_info) &&
        bind(handle, "png_get_rowbytes", lib.get_rowbytes) && bind(handle, "png_read_row", lib.read_row) &&
        bind(handle, "png_read_end", lib.read_end);
    return lib;
}

// Loaded on the first call and once only, even when threads arrive together. A failed load is
// remembered too and not tried again.
const PngLibrary& library() {
    static const PngLibrary lib = openLibrary();
    return lib;
}

// What libpng reports goes here; its warnings are not printed.
struct ErrorText {
    char text[160];
};

// libpng requires that an error handler does not return, so this ends in a jump. The message is
// copied first, cut to 159 characters, because it may not outlive the jump.
void onError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(library().get_error_ptr(png));
    if (error) std::snprintf(error->text, sizeof error->text, "%s", message ? message : "libpng error");
    library().longjmp_(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

enum Outcome { OUT_DECODED, OUT_UNSUPPORTED, OUT_FAILED, OUT_CANCELLED };

// The part that libpng may leave through longjmp: nothing in it has a destructor, and what it makes is
// handed out through `rows` (allocated with SDL_malloc) for the caller to free or keep.
Outcome decodeStream(const PngLibrary& lib, std::FILE* file, bool trusted, const std::atomic<bool>* cancel,
                     ErrorText* error, unsigned char** rowsOut, int* widthOut, int* heightOut,
                     bool* opaqueOut) {
    // libpng compares the version string of the headers with its own and gives null when they are
    // incompatible, which ends as unsupported.
    png_structp png = lib.create_read_struct(PNG_LIBPNG_VER_STRING, error, onError, onWarning);
    if (!png) return OUT_UNSUPPORTED;
    png_infop info = lib.create_info_struct(png);
    // Volatile because both are locals that may change after setjmp; without it their values would
    // be indeterminate after a longjmp and the buffer could not be freed reliably.
    unsigned char* volatile pixels = nullptr;
    volatile Outcome outcome = OUT_FAILED;
    // The jump target has to be set before the first call that can report an error. With a null
    // `info` the test stops before setjmp and only the read struct is released.
    if (!info || setjmp(*lib.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        lib.destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (pixels) SDL_free(pixels);
        return info ? outcome : OUT_UNSUPPORTED;
    }
    // Mismatched chunk checksums are then used without a word and the zlib stream's Adler-32 is
    // not verified, which saves time on every byte. These settings must come before reading
    // starts.
    if (trusted) {
        lib.set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        lib.set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    }
    lib.init_io(png, file);
    // The caller has already consumed the 8 signature bytes, so libpng must not look for them
    // again.
    lib.set_sig_bytes(png, 8);
    lib.read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    lib.get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const bool rgba = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    // RGB with a tRNS chunk has a transparent colour, which a constant filler alpha would lose, so
    // it is left out.
    const bool rgb = colour == PNG_COLOR_TYPE_RGB && !lib.get_valid(png, info, PNG_INFO_tRNS);
    // Palette, grey, 16-bit and interlaced pictures end here as unsupported, before any pixel
    // memory is taken.
    if (depth != 8 || (!rgba && !rgb) || interlace != PNG_INTERLACE_NONE || width == 0 || height == 0 ||
        width > 16384 || height > 16384) {
        lib.destroy_read_struct(&png, &info, nullptr);
        return OUT_UNSUPPORTED;
    }
    // Adds an alpha byte after each RGB triple: 10 20 30 becomes 10 20 30 255, the same layout as
    // RGBA.
    if (rgb) lib.set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Applies the filler to the row description; asked earlier, the row size would still be that
    // of the untransformed file.
    lib.read_update_info(png, info);
    const size_t pitch = size_t(width) * 4;
    // Rows are written directly into the buffer, so libpng's row size must match exactly: 100
    // pixels need 400 bytes.
    if (lib.get_rowbytes(png, info) != pitch) {
        lib.destroy_read_struct(&png, &info, nullptr);
        return OUT_UNSUPPORTED;
    }
    // At the largest size this is 65536 * 16384 bytes, 1 GiB. SDL's allocator is used because the
    // surface later frees the buffer with SDL_free.
    pixels = static_cast<unsigned char*>(SDL_malloc(pitch * height));
    if (!pixels) {
        std::snprintf(error->text, sizeof error->text, "out of memory");
        lib.destroy_read_struct(&png, &info, nullptr);
        return OUT_FAILED;
    }
    bool opaque = true;
    for (png_uint_32 y = 0; y < height; ++y) {
        // Looks at rows 0, 32, 64 and so on, so a request made before decoding began stops it
        // before the first row. Relaxed order is enough, as no other data is read on the strength
        // of the flag.
        if (cancel && y % ROWS_PER_LOOK == 0 && cancel->load(std::memory_order_relaxed)) {
            outcome = OUT_CANCELLED;
            lib.destroy_read_struct(&png, &info, nullptr);
            SDL_free(pixels);
            return OUT_CANCELLED;
        }
        unsigned char* row = pixels + pitch * y;
        lib.read_row(png, row, nullptr);
        // Alpha sits at bytes 3, 7, 11 of a row. After the first value below 255 the remaining
        // rows are not scanned.
        if (opaque)
            for (size_t x = 3; x < pitch; x += 4)
                if (row[x] != 255) {
                    opaque = false;
                    break;
                }
    }
    // Reads on to the end chunk, so damage behind the last row is still reported. An error here
    // jumps back as well and frees the finished pixels.
    lib.read_end(png, nullptr);
    lib.destroy_read_struct(&png, &info, nullptr);
    *rowsOut = pixels;
    *widthOut = int(width);
    *heightOut = int(height);
    *opaqueOut = opaque;
    return OUT_DECODED;
}

}  // namespace

// `surface` is non-null only on DECODED, and `opaque` is set only then. `problem` is written only
// on FAILED.
PngDecodeResult decodePngFile(const std::string& path, bool trusted, const std::atomic<bool>* cancel,
                              SDL_Surface*& surface, bool& opaque, struct stat& status,
                              std::string& problem) {
    surface = nullptr;
    const PngLibrary& lib = library();
    if (!lib.ok) return PngDecodeResult::UNSUPPORTED;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        problem = std::strerror(errno);
        return PngDecodeResult::FAILED;
    }
    // Describes the open file the pixels come from; all zeros when it cannot be had.
    if (fstat(fileno(file), &status) != 0) status = {};
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, 8, file) != 8 || std::memcmp(signature, SIGNATURE, 8) != 0) {
        std::fclose(file);
        return PngDecodeResult::UNSUPPORTED;  // not a PNG: the picture library judges it
    }
    // Zeroed, so an empty text later tells that libpng left no message.
    ErrorText error{};
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    const Outcome outcome =
        decodeStream(lib, file, trusted, cancel, &error, &pixels, &width, &height, &opaque);
    std::fclose(file);
    switch (outcome) {
        case OUT_UNSUPPORTED:
            return PngDecodeResult::UNSUPPORTED;
        case OUT_CANCELLED:
            return PngDecodeResult::CANCELLED;
        case OUT_FAILED:
            problem = error.text[0] ? error.text : "the PNG file cannot be decoded";
            return PngDecodeResult::FAILED;
        case OUT_DECODED:
            break;
    }
    // The surface wraps the buffer without copying it. RGBA32 names the byte order R, G, B, A on
    // either endianness, which is how the rows were written.
    surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    // Without a surface nobody else owns the buffer, so it is freed here.
    if (!surface) {
        SDL_free(pixels);
        problem = SDL_GetError();
        return PngDecodeResult::FAILED;
    }
    // The surface owns the pixels from now on (freed with it, through SDL_free).
    surface->flags &= ~Uint32(SDL_PREALLOC);
    return PngDecodeResult::DECODED;
}

}  // namespace engine
