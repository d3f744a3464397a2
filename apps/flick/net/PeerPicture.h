#pragma once
// The other player's picture as it arrives over the link: what kind of picture the bytes claim to be,
// and where the host keeps it (the user's cache directory), written so that a reader never sees half a
// file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace peerpicture {

/// The largest width or height accepted, in pixels (a player picture is a small square).
constexpr int MAX_SIDE = 4096;

struct Info {
    std::string extension;  ///< "png" or "jpg"
    int width = 0;          ///< pixels
    int height = 0;
};

/// Reads the signature and the size from a PNG or JPEG file's bytes. False, with `why`, for anything
/// else, a header that cannot be read, or a side larger than MAX_SIDE.
bool inspect(const std::string& bytes, Info& info, std::string& why);

/// $XDG_CACHE_HOME/flick when that is an absolute path, else $HOME/.cache/flick; empty when there is no
/// home either.
std::string cacheDirectory();

/// A file name for these bytes that changes with their content: "peer-<hash>.<extension>".
std::string fileName(const std::string& bytes, const std::string& extension);

/// Creates `directory` (and its parents) if needed and writes `bytes` to directory/name through a
/// temporary file, synced and renamed. A file already there with the same bytes is kept (and marked as
/// used now) instead of written again. False, with `why`, when it cannot.
bool store(const std::string& directory, const std::string& name, const std::string& bytes, std::string& why);

/// The most received pictures the cache keeps, and their most bytes together.
constexpr size_t MAX_CACHED_FILES = 16;
constexpr uint64_t MAX_CACHED_BYTES = 32u * 1024 * 1024;

/// Removes the least recently stored "peer-" files of `directory` beyond `maxFiles` or `maxBytes`, oldest
/// first; `keep` (a file name) stays whatever its age. Returns how many were removed.
size_t prune(const std::string& directory, const std::string& keep, size_t maxFiles = MAX_CACHED_FILES,
             uint64_t maxBytes = MAX_CACHED_BYTES);

}  // namespace peerpicture
