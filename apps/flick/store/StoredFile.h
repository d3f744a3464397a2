#pragma once
// One file the desktop program keeps between runs (the settings, the medals). It is read only when it is
// a regular file of at most 1 MiB, opened without blocking, so that a FIFO or a link to a device in its
// place is refused instead of hanging the program or filling its memory; it is replaced atomically
// (engine::writeFileAtomically, flushed to disk). A file that cannot be used is moved aside under a
// time-stamped name, and the few newest such copies are kept.
#include <string>

#include "engine/base/FileIO.h"

class StoredFile {
  public:
    /// Damaged copies kept beside the file; older ones are removed when a new one is made.
    static constexpr int KEPT_DAMAGED = 5;
    /// A temporary file of ours untouched this long (seconds) belongs to a write that never finished.
    static constexpr int STALE_SECONDS = 60;

    explicit StoredFile(std::string path);
    const std::string& path() const { return path_; }

    /// Reads the whole file into `text`; anything but OK and MISSING sets `reason`.
    engine::FileRead read(std::string& text, std::string& reason) const;

    /// Replaces the file with `text` (permissions `mode` less the umask), creating its directory when
    /// needed. False with `error` on failure; the old file is then untouched and no temporary file is left.
    bool write(const std::string& text, unsigned mode, std::string& error) const;

    /// Moves the file (or whatever stands at its name) aside to `<path>.damaged-<UTC time stamp>`, never
    /// over an earlier copy, and removes all but the KEPT_DAMAGED newest copies. The new name, or empty
    /// with `error` set.
    std::string keepDamaged(std::string& error) const;

    /// Removes what writes killed mid-way left beside the file: temporary files of ours untouched for
    /// STALE_SECONDS (a write under way elsewhere is younger and is left alone).
    void removeStaleTemporaries() const;

  private:
    std::string path_;
};
