#pragma once
// Reading files that may be anything (a FIFO, a device, a link to /dev/zero) without blocking or reading
// for ever, and replacing files atomically: the new bytes go to a temporary file of a fresh name beside
// the target (created exclusively, never through a link), then it is renamed over the target, so a reader
// sees the old file or the new one and never a part of either, and a failed write leaves nothing behind.
#include <cstddef>
#include <string>

namespace engine {

/// The most a small file (the program's stored settings and records) may hold, in bytes.
constexpr size_t SMALL_FILE_LIMIT = size_t(1) << 20;
/// Temporary files of `path` are named `path` + TEMPORARY_INFIX + TEMPORARY_RANDOM_CHARS letters or digits.
constexpr const char* TEMPORARY_INFIX = ".tmp-";
constexpr size_t TEMPORARY_RANDOM_CHARS = 6;

enum class FileRead {
    OK,           ///< the file is open, or its bytes read
    MISSING,      ///< nothing at the path (or a link to nothing)
    NOT_REGULAR,  ///< a directory, FIFO, device or socket, or a link to one
    TOO_LARGE,    ///< more bytes than the limit
    UNREADABLE,   ///< there, but it cannot be opened or read
};

/// Opens `path` for reading only when it is a regular file (a link to one is followed), without
/// blocking on the way. The descriptor (close-on-exec, and still non-blocking: a file of the kernel's
/// that looks regular but waits for data is not waited on either), or -1 with `result` saying why and
/// `problem` giving it in words ("it is a directory", "it is not a regular file", the system's reason).
int openRegularFile(const std::string& path, FileRead& result, std::string& problem);

/// The whole regular file at `path` in `bytes` when it holds at most `limit` bytes. Anything but OK and
/// MISSING sets `problem` ("it is larger than 1 MiB" among the reasons above).
FileRead readRegularFile(const std::string& path, std::string& bytes, std::string& problem,
                         size_t limit = SMALL_FILE_LIMIT);

/// Replaces (or creates) `path` with `bytes`; its directory must exist. The file gets `mode`
/// less the umask. `durable`: the file and the rename are flushed to the disk before it returns. False
/// with `error` when any step fails (the system's reason, after the step when it is not the writing
/// itself; the path is not repeated); the temporary file is then removed and `path` is as it was.
bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode, bool durable,
                         std::string& error);

}  // namespace engine
