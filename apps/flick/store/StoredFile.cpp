/*
 * Keeps one file on disk through the engine's read and atomic-write functions, and tidies what
 * gathers around it. Only the path is held between calls, so each method works from the disk as it
 * finds it. Moving a damaged file aside and clearing stale temporaries both scan the file's
 * directory and pick entries by the shape of their names, which keeps unrelated files there from
 * being unlinked.
 */
#include "store/StoredFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* DAMAGED_INFIX = ".damaged-";
// 20261231T041626.123456Z: UTC to the microsecond, so that names sort as the damage happened.
constexpr size_t STAMP_LENGTH = 23;

// A bare name such as settings.json has no parent path, so "." stands in; an empty string could be
// neither created nor scanned.
std::string directoryOf(const std::string& path) {
    const fs::path file(path);
    return file.has_parent_path() ? file.parent_path().string() : ".";
}

std::string nameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// `name` is `base` + `infix` + a rest for which `restFits` holds.
template <typename Fits>
bool namedAfter(const std::string& name, const std::string& base, const char* infix, Fits restFits) {
    const std::string head = base + infix;
    // Strictly longer than the head, so a name that stops right after the infix does not match and
    // restFits never gets an empty rest.
    return name.size() > head.size() && name.compare(0, head.size(), head) == 0 &&
           restFits(name.substr(head.size()));
}

bool isTemporaryRest(const std::string& rest) {
    return rest.size() == engine::TEMPORARY_RANDOM_CHARS &&
           std::all_of(rest.begin(), rest.end(), isAlphanumeric);
}

// Checks the shape only: T at index 8, the point at 15, Z at 22 and digits elsewhere. The digits
// are not checked as a date, so month 99 would pass.
bool isStamp(const std::string& rest) {
    if (rest.size() != STAMP_LENGTH) return false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        const bool fits = i == 8    ? c == 'T'
                          : i == 15 ? c == '.'
                          : i == 22 ? c == 'Z'
                                    : (c >= '0' && c <= '9');
        if (!fits) return false;
    }
    return true;
}

// Every field is zero-padded to a fixed width; this makes order by name the order in time, and
// gives the length isStamp asks for: 8 + 1 + 6 + 1 + 6 + 1 = 23.
std::string stamp(std::chrono::system_clock::time_point when) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = std::time_t(micros / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%06dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(micros % 1000000));
    return text;
}

/// Renames without replacing what is at `to`; false with errno EEXIST when something is there.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors lead to the fallback; any other, EEXIST included, goes back to the
    // caller in errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: look first (only our own program names these copies).
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

StoredFile::StoredFile(std::string path) : path_(std::move(path)) {}

engine::FileRead StoredFile::read(std::string& text, std::string& reason) const {
    return engine::readRegularFile(path_, text, reason);
}

bool StoredFile::write(const std::string& text, unsigned mode, std::string& error) const {
    const std::string dir = directoryOf(path_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create '" + dir + "': " + ec.message();
        return false;
    }
    if (engine::writeFileAtomically(path_, text, mode, true, error)) return true;
    error = "cannot write '" + path_ + "': " + error;
    return false;
}

std::string StoredFile::keepDamaged(std::string& error) const {
    auto when = std::chrono::system_clock::now();
    std::string aside;
    bool moved = false;
    for (int attempt = 0; attempt < 1000 && !moved; ++attempt) {
        aside = path_ + DAMAGED_INFIX + stamp(when);
        moved = renameNoReplace(path_, aside);
        // Only a taken name is worth another try with a later stamp; an error such as ENOENT would
        // come back each time.
        if (!moved && errno != EEXIST) {
            error = std::strerror(errno);
            return "";
        }
        // Two copies in one microsecond: the next one along.
        when += std::chrono::microseconds(1);
    }
    if (!moved) {
        error = "no free name for a copy";
        return "";
    }
    // The newest copies stay; their names sort as they were made.
    const std::string base = nameOf(path_);
    std::vector<std::string> copies;
    std::error_code ec;
    // A directory that cannot be read ends the loop through ec: old copies may then stay, but the
    // move already made still counts as success.
    for (fs::directory_iterator it(directoryOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (namedAfter(name, base, DAMAGED_INFIX, isStamp)) copies.push_back(it->path().string());
    }
    std::sort(copies.begin(), copies.end());
    // With 7 copies and 5 kept, i = 0 and 1 are unlinked and 2 + 5 < 7 stops the loop. Written as
    // a sum because size() - KEPT_DAMAGED would wrap round when there are fewer than 5.
    for (size_t i = 0; i + KEPT_DAMAGED < copies.size(); ++i) ::unlink(copies[i].c_str());
    return aside;
}

void StoredFile::removeStaleTemporaries() const {
    // With an empty path directoryOf gives ".", and the current directory would be searched for
    // leftovers of a file that has no name.
    if (path_.empty()) return;
    const std::string base = nameOf(path_);
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    for (fs::directory_iterator it(directoryOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Also the single fixed name that earlier versions wrote the settings through.
        if (!namedAfter(name, base, engine::TEMPORARY_INFIX, isTemporaryRest) && name != base + ".tmp")
            continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        if (now - info.st_mtime >= STALE_SECONDS) ::unlink(it->path().c_str());
    }
}
