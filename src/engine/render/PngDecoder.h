#pragma once
// Decodes an 8-bit RGB or RGBA PNG file with libpng (loaded when first used, like the picture library)
// straight into the RGBA surface the picture keeps: no second surface, no conversion, no cleared buffer,
// and whether every pixel is opaque is seen on the way. A file a run before this one decoded whole, the
// very same file since, is decoded without its checksums (the chunks' CRCs and the data's Adler-32),
// which were checked then. Other kinds of PNG (palettes, grey, 16 bits, interlaced) are left to the
// picture library.
#include <sys/stat.h>

#include <atomic>
#include <string>

struct SDL_Surface;

namespace engine {

enum class PngDecodeResult {
    DECODED,      ///< `surface` holds the pixels
    UNSUPPORTED,  ///< a PNG of a kind this decoder leaves to the picture library (or libpng is missing)
    FAILED,       ///< not a PNG that can be decoded; `problem` says why
    CANCELLED     ///< `cancel` was raised while decoding
};

/// Decodes the PNG file at `path` into a new RGBA32 surface (owned by the caller) with `opaque` set.
/// Checksums are skipped when `trusted`. `cancel`, when given, is looked at every few rows; `status`
/// gets the file's status as opened.
PngDecodeResult decodePngFile(const std::string& path, bool trusted, const std::atomic<bool>* cancel,
                              SDL_Surface*& surface, bool& opaque, struct stat& status, std::string& problem);

}  // namespace engine
