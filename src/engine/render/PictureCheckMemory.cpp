/*
 * Keeps a process-wide table from picture path to file identity and verdict, and moves it to and
 * from a text file. use() sets the path and loads the old table, which has to come first because
 * with an empty path the other calls store and find nothing. recall() answers only when the
 * identity taken from the caller's stat equals the stored one. remember() and rememberDecoded()
 * change entries and raise a flag, and save() writes the table only when that flag is up. One
 * mutex is held for the whole of each public call.
 */
#include "engine/render/PictureCheckMemory.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/base/FileIO.h"

namespace engine {

namespace {

// Bumped whenever what inspectPictureFile checks changes, so that no older verdict is trusted.
constexpr int RULES = 2;
constexpr const char* HEADER = "flick checked pictures";

// The first five fields identify the file and are what sameFile compares; the others are the
// verdict.
struct Entry {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds since the epoch
    int width = 0, height = 0;
    int format = 0;
    int decoded = 0;  // 1: its pixels were decoded whole, checksums and all
};

// An empty path means remembering is off. `changed` is raised when an entry really differs from
// what was loaded, so an unchanged run writes nothing.
struct Memory {
    std::mutex mutex;
    std::string path, firstLine;
    std::unordered_map<std::string, Entry> entries;  // by the picture's path
    bool changed = false;
};

Memory& memory() {
    static Memory m;
    return m;
}

// Widened to 64 bits before multiplying: 1 s and 500000000 ns give 1500000000.
int64_t nanoseconds(const struct timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Entry entryFor(const struct stat& status) {
    Entry e;
    e.device = uint64_t(status.st_dev);
    e.inode = uint64_t(status.st_ino);
    e.size = uint64_t(status.st_size);
    e.modified = nanoseconds(status.st_mtim);
    e.changed = nanoseconds(status.st_ctim);
    return e;
}

bool sameFile(const Entry& a, const Entry& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed;
}

// Every line after the first: the file's identity, its verdict, then its path to the line's end. False
// on a line that is not one of these.
bool parseLine(const std::string& line, std::string& path, Entry& e) {
    int used = 0;
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = 0, changed = 0;
    // The closing %n is not counted in the 9 results. The blank before it skips the separator, so
    // `used` is the index of the path's first character, and a line without a path is refused.
    if (std::sscanf(line.c_str(), "%llu %llu %llu %lld %lld %d %d %d %d %n", &device, &inode, &size,
                    &modified, &changed, &e.width, &e.height, &e.format, &e.decoded, &used) != 9 ||
        used <= 0 || size_t(used) >= line.size())
        return false;
    if (e.width <= 0 || e.height <= 0 || (e.decoded != 0 && e.decoded != 1) ||
        (e.format != int(PictureFormat::PNG) && e.format != int(PictureFormat::JPEG)))
        return false;
    e.device = device;
    e.inode = inode;
    e.size = size;
    e.modified = modified;
    e.changed = changed;
    path = line.substr(size_t(used));
    return true;
}

// Creates the directory `path` and those above it that are missing.
bool makeDirectories(const std::string& path) {
    // For "/a/b" this makes "/a" at index 2 and "/a/b" at the end. Starting at 1 keeps the root's
    // own slash from giving an empty name.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also reported for a plain file of that name, so the last word is whether a
    // directory stands there now.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void PictureCheckMemory::use(const std::string& path, const std::string& version) {
    Memory& m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.path = path;
    m.entries.clear();
    m.changed = false;
    std::string ownVersion;
    // Line breaks are dropped because the first line is compared with a single line read back.
    for (char c : version)
        if (c != '\n') ownVersion += c;
    m.firstLine = std::string(HEADER) + " " + std::to_string(RULES) + " " + ownVersion;
    if (path.empty()) return;
    std::string bytes, problem;
    if (readRegularFile(path, bytes, problem) != FileRead::OK) return;
    std::istringstream in(bytes);
    std::string line;
    if (!std::getline(in, line) || line != m.firstLine) return;
    // Filled aside and swapped in only after the last line parses, so a bad line leaves the table
    // empty rather than half loaded.
    std::unordered_map<std::string, Entry> read;
    while (std::getline(in, line)) {
        std::string picture;
        Entry e;
        if (!parseLine(line, picture, e)) return;  // damaged: nothing of it is trusted
        read[picture] = e;
    }
    m.entries.swap(read);
}

bool PictureCheckMemory::save(std::string& error) {
    Memory& m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.path.empty() || !m.changed) return true;
    const size_t slash = m.path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(m.path.substr(0, slash))) {
        error = "cannot create the directory of '" + m.path + "': " + std::strerror(errno);
        return false;
    }
    std::string text = m.firstLine + "\n";
    char fields[160];
    for (const auto& [picture, e] : m.entries) {
        // A path with a line break could not be read back as one line: such a picture is not kept.
        if (picture.find('\n') != std::string::npos || picture.empty()) continue;
        // Five 64-bit numbers of up to 20 characters, four ints of up to 11 and nine blanks make
        // at most 153 characters, which fits with the terminator.
        std::snprintf(fields, sizeof fields,
                      "%" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %d %d %d %d ", e.device,
                      e.inode, e.size, e.modified, e.changed, e.width, e.height, e.format, e.decoded);
        text += fields + picture + "\n";
    }
    if (!writeFileAtomically(m.path, text, 0644, false, error)) return false;
    // Lowered only after the write succeeded, so a failed save can be tried again.
    m.changed = false;
    return true;
}

bool PictureCheckMemory::recall(const std::string& path, const struct stat& status, PictureFileInfo& info,
                                PictureFormat& format) {
    Memory& m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.path.empty()) return false;
    const auto it = m.entries.find(path);
    if (it == m.entries.end() || !sameFile(it->second, entryFor(status))) return false;
    info.width = it->second.width;
    info.height = it->second.height;
    format = PictureFormat(it->second.format);
    info.decodedBefore = it->second.decoded == 1;
    return true;
}

void PictureCheckMemory::remember(const std::string& path, const struct stat& status,
                                  const PictureFileInfo& info, PictureFormat format) {
    Memory& m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.path.empty()) return;
    Entry e = entryFor(status);
    e.width = info.width;
    e.height = info.height;
    e.format = int(format);
    // A new slot is all zeros and so differs from any sound picture. When identity and verdict are
    // equal the slot is left alone, which keeps its `decoded` mark; an altered file replaces it
    // and the mark falls back to 0.
    auto& slot = m.entries[path];
    if (!sameFile(slot, e) || slot.width != e.width || slot.height != e.height || slot.format != e.format) {
        slot = e;
        m.changed = true;
    }
}

void PictureCheckMemory::rememberDecoded(const std::string& path, const struct stat& status) {
    Memory& m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.path.empty()) return;
    const auto it = m.entries.find(path);
    // The mark is only added to an entry that remember() made for this same identity; otherwise
    // the call does nothing.
    if (it == m.entries.end() || !sameFile(it->second, entryFor(status)) || it->second.decoded == 1) return;
    it->second.decoded = 1;
    m.changed = true;
}

}  // namespace engine
