#pragma once
// The pictures found sound by inspectPictureFile, remembered between runs in one small file: a picture
// whose file is the very same (device, inode, size, modification and change times to the nanosecond)
// is not read and checked again, its size comes from the memory. Any write to a file changes its change
// time, so a file altered since is checked again. A memory file that is damaged, of another program
// version or of other checking rules is ignored as a whole (and replaced when saved). A picture whose
// pixels were also decoded whole is marked so: a later run may decode it when it is first drawn, without
// its checksums, instead of before the game starts.
#include <sys/stat.h>

#include <string>

#include "engine/render/PictureFile.h"

namespace engine {

class PictureCheckMemory {
  public:
    /// Remembers in the file at `path` for a program of `version` from now on (an empty path: nothing
    /// is remembered). Reads what the file holds.
    static void use(const std::string& path, const std::string& version);
    /// Writes what was learnt since use() when anything was. False with `error` when it cannot; the
    /// program runs on either way.
    static bool save(std::string& error);

    /// The remembered size and kind of the file at `path` with `status`, when it was found sound, and
    /// whether its pixels were decoded whole (`info.decodedBefore`).
    static bool recall(const std::string& path, const struct stat& status, PictureFileInfo& info,
                       PictureFormat& format);
    /// Notes that the file at `path` with `status` was found sound.
    static void remember(const std::string& path, const struct stat& status, const PictureFileInfo& info,
                         PictureFormat format);
    /// Notes that the pixels of the file at `path` with `status`, found sound before, were decoded whole
    /// with every checksum checked.
    static void rememberDecoded(const std::string& path, const struct stat& status);
};

}  // namespace engine
