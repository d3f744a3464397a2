#pragma once
// A picture file's size and soundness read from its bytes without decoding its pixels: a PNG's chunks
// are walked and each one's checksum compared, a JPEG's segments are walked up to its frame header and
// its end marker looked for. A program that never draws needs nothing more of a picture.
#include <string>

namespace engine {

/// What inspecting a picture file found.
struct PictureFileInfo {
    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    /// The very same file was decoded whole, checksums and all, in an earlier run (see PictureCheckMemory).
    bool decodedBefore = false;
};

/// The kind of picture file, from its first bytes.
enum class PictureFormat { PNG, JPEG, OTHER };

/// Reads the picture file at `path` (used as given). True with `info` when it is a sound PNG or JPEG;
/// false with `problem` saying what is wrong. `format` is set either way (OTHER: neither kind, which
/// only decoding can judge).
bool inspectPictureFile(const std::string& path, PictureFileInfo& info, PictureFormat& format,
                        std::string& problem);

/// The same for bytes in memory.
bool inspectPictureBytes(const unsigned char* bytes, size_t size, PictureFileInfo& info,
                         PictureFormat& format, std::string& problem);

}  // namespace engine
