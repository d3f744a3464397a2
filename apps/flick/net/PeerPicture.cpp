/*
 * Recognises a PNG or JPEG by its leading bytes, reads its pixel size without decoding the image,
 * and keeps pictures as files in a cache directory. inspect works on memory alone, while store and
 * prune touch the disk. Names tie the cache together: fileName derives one from the content, store
 * writes under the name it is given, and prune looks only at names with the "peer-" prefix that
 * fileName produces. Nothing is held in memory between calls, so the directory itself is the only
 * shared state.
 */
#include "net/PeerPicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace peerpicture {

namespace {

// The caller must ensure that at + 3 is inside `b`. Each char goes through uint8_t first, since a
// negative char would otherwise spread its sign over the higher bytes.
uint32_t bigEndian32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

int bigEndian16(const std::string& b, size_t at) {
    return (int(uint8_t(b[at])) << 8) | int(uint8_t(b[at + 1]));
}

/// Whether `path` is a regular file holding exactly `bytes`.
bool sameBytes(const std::string& path, const std::string& bytes) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at `path` never counts as the stored
    // picture. Comparing sizes first spares reading a file that cannot match.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) != bytes.size())
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string held(bytes.size(), '\0');
    return in.read(held.data(), std::streamsize(held.size())) && held == bytes;
}

// Walks the segments after the two-byte start marker until a frame header gives the size. Width
// and height are set only on success.
bool jpegSize(const std::string& b, int& width, int& height) {
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (uint8_t(b[at]) != 0xFF) return false;
        const uint8_t marker = uint8_t(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
        const int length = bigEndian16(b, at + 2);
        if (length < 2) return false;
        // C4, C8 and CC lie inside the frame header range but mean other things, so they are
        // skipped like ordinary segments.
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            // Height occupies at + 5 and at + 6, width at + 7 and at + 8, hence nine bytes are
            // needed.
            if (at + 9 > b.size()) return false;
            height = bigEndian16(b, at + 5);
            width = bigEndian16(b, at + 7);
            return true;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next at 20. A length running past the end stops the loop, and the picture is
        // refused.
        at += 2 + size_t(length);
    }
    return false;
}

// Creates each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 avoids an empty first
// part.
bool makeDirectories(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also reported for a plain file, so the final path must still prove to be a
    // directory.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool inspect(const std::string& b, Info& info, std::string& why) {
    static const char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
    Info found;
    if (b.size() >= 24 && b.compare(0, 8, PNG_SIGNATURE, 8) == 0 && b.compare(12, 4, "IHDR") == 0) {
        found.extension = "png";
        const uint32_t w = bigEndian32(b, 16), h = bigEndian32(b, 20);
        // Clamped before the cast: a width of 0x80000000 would not fit an int, whereas 4097 is
        // reported below as too large.
        found.width = w > uint32_t(MAX_SIDE) ? MAX_SIDE + 1 : int(w);
        found.height = h > uint32_t(MAX_SIDE) ? MAX_SIDE + 1 : int(h);
    } else if (b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8) {
        found.extension = "jpg";
        if (!jpegSize(b, found.width, found.height)) {
            why = "a JPEG picture without a readable size";
            return false;
        }
    } else {
        why = "not a PNG or JPEG picture";
        return false;
    }
    if (found.width <= 0 || found.height <= 0) {
        why = "a picture without pixels";
        return false;
    }
    if (found.width > MAX_SIDE || found.height > MAX_SIDE) {
        why = "a picture larger than " + std::to_string(MAX_SIDE) + " pixels a side";
        return false;
    }
    // The caller's `info` stays untouched on every failure.
    info = found;
    return true;
}

std::string cacheDirectory() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/flick";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/flick";
    return "";
}

std::string fileName(const std::string& bytes, const std::string& extension) {
    // FNV-1a, 64 bits: a different picture gets a different name, so no cache keeps an old one.
    uint64_t hash = 1469598103934665603ULL;
    for (char c : bytes) {
        hash ^= uint8_t(c);
        hash *= 1099511628211ULL;
    }
    char name[64];
    std::snprintf(name, sizeof name, "peer-%016llx.%s", static_cast<unsigned long long>(hash),
                  extension.c_str());
    return name;
}

bool store(const std::string& directory, const std::string& name, const std::string& bytes,
           std::string& why) {
    if (directory.empty()) {
        why = "there is no cache directory (neither XDG_CACHE_HOME nor HOME is set)";
        return false;
    }
    if (!makeDirectories(directory)) {
        why = "cannot create '" + directory + "': " + std::strerror(errno);
        return false;
    }
    const std::string path = directory + "/" + name;
    if (sameBytes(path, bytes)) {
        // Stored once: the same picture again only counts as used now, for the oldest-first pruning.
        utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
        return true;
    }
    // The temporary file sits in the same directory because rename replaces the target atomically
    // only within one file system.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        why = "cannot write in '" + directory + "': " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write may be interrupted or take only part of the bytes, so the loop resumes from
        // `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // Synced before the rename, so the final name does not appear before its content has reached
    // the disk.
    const bool written = done == bytes.size() && fsync(fd) == 0;
    // Saved here because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        why = "cannot write '" + path + "': " + std::strerror(written ? errno : error);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

size_t prune(const std::string& directory, const std::string& keep, size_t maxFiles, uint64_t maxBytes) {
    namespace fs = std::filesystem;
    struct Cached {
        fs::path path;
        // The modification time, which store also refreshes for a picture it already holds.
        fs::file_time_type stored;
        uint64_t bytes;
        bool kept;
    };
    std::vector<Cached> cached;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("peer-", 0) != 0 || !it->is_regular_file(error) || it->is_symlink(error)) continue;
        Cached c{it->path(), it->last_write_time(error), uint64_t(it->file_size(error)), name == keep};
        // A file whose details cannot be read is left out, and the scan goes on.
        if (!error) cached.push_back(c);
        error.clear();
    }
    // The kept file first, then the newest: what is beyond the limits is the oldest.
    std::sort(cached.begin(), cached.end(), [](const Cached& a, const Cached& b) {
        if (a.kept != b.kept) return a.kept;
        return a.stored > b.stored;
    });
    size_t files = 0, removed = 0;
    uint64_t bytes = 0;
    for (const Cached& c : cached) {
        // The kept file sorts first and counts towards both limits: with maxFiles at 16 it leaves
        // room for 15 others. It stays even if it alone exceeds maxBytes.
        if (c.kept || (files < maxFiles && bytes + c.bytes <= maxBytes)) {
            ++files;
            bytes += c.bytes;
            continue;
        }
        if (fs::remove(c.path, error)) ++removed;
    }
    return removed;
}

}  // namespace peerpicture
