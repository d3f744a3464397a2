#include "store/Achievements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

/// Characters, not bytes: the names may carry accents.
size_t utf8Length(const std::string& text) {
    size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

constexpr int FILE_VERSION = 1;

std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return "";
    return value;
}

/// Writes all of `data` to `fd`; false on any short or failed write.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

Achievements::Achievements(std::string path) : path_(std::move(path)) {}

std::string Achievements::defaultPath() {
    std::string base = absoluteEnv("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = absoluteEnv("HOME");
        if (home.empty()) return "";
        base = home + "/.local/share";
    }
    return base + "/flick/achievements.json";
}

const char* Achievements::medalName(int medal) {
    switch (medal) {
        case 3:
            return "gold";
        case 2:
            return "silver";
        case 1:
            return "bronze";
        default:
            return "none";
    }
}

Achievements::Table Achievements::read(bool& damaged) {
    damaged = false;
    Table table;
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return table;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        damaged = true;
        return table;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    // {"version":1,"medals":[{"drill":0,"theme":1,"medal":3}, ...]}
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("medals") || !doc["medals"].is_array()) {
        damaged = true;
        return table;
    }
    for (const nlohmann::json& entry : doc["medals"]) {
        if (!entry.is_object() || !entry.contains("drill") || !entry.contains("theme") ||
            !entry.contains("medal") || !entry["drill"].is_number_integer() ||
            !entry["theme"].is_number_integer() || !entry["medal"].is_number_integer()) {
            damaged = true;
            return Table();
        }
        const int medal = entry["medal"].get<int>();
        if (medal < 1 || medal > 3) {
            damaged = true;
            return Table();
        }
        int& best = table[{entry["drill"].get<int>(), entry["theme"].get<int>()}];
        if (medal > best) best = medal;
    }
    return table;
}

Achievements::Table Achievements::table() {
    bool damaged = false;
    Table result = read(damaged);
    if (damaged) {
        // Kept aside for the player to look at; the game goes on with an empty record.
        const std::string aside = path_ + ".bad";
        std::error_code ec;
        std::filesystem::rename(path_, aside, ec);
        if (ec)
            std::fprintf(stderr,
                         "flick: warning: the achievements file '%s' is damaged and cannot be moved aside "
                         "(%s); starting with no medals\n",
                         path_.c_str(), ec.message().c_str());
        else
            std::fprintf(stderr,
                         "flick: warning: the achievements file '%s' is damaged; moved it to '%s' and "
                         "starting with no medals\n",
                         path_.c_str(), aside.c_str());
    }
    return result;
}

std::optional<int> Achievements::medal(int trainingId, int theme) {
    const Table t = table();
    const auto it = t.find({trainingId, theme});
    if (it == t.end()) return std::nullopt;
    return it->second;
}

bool Achievements::record(int trainingId, int medal, int theme, std::string& error) {
    if (medal < 1 || medal > 3) {
        error = "medal " + std::to_string(medal) + " is not 1, 2 or 3";
        return false;
    }
    Table t = table();
    int& best = t[{trainingId, theme}];
    if (medal <= best) return true;  // the better medal is already on file
    best = medal;
    return write(t, error);
}

bool Achievements::write(const Table& table, std::string& error) {
    if (path_.empty()) {
        error = "no data directory (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    const std::filesystem::path file(path_);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create '" + file.parent_path().string() + "': " + ec.message();
        return false;
    }

    nlohmann::ordered_json doc;
    doc["version"] = FILE_VERSION;
    doc["medals"] = nlohmann::ordered_json::array();
    for (const auto& [key, medal] : table)
        doc["medals"].push_back({{"drill", key.first}, {"theme", key.second}, {"medal", medal}});
    const std::string data = doc.dump(2) + "\n";

    // A new file beside the old one, made durable, then renamed over it: readers see the old file or
    // the new one, never a part of either.
    std::string temp = path_ + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside '" + path_ + "': " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        error = "cannot write '" + temp + "': " + std::strerror(savedErrno);
        return false;
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        error = "cannot replace '" + path_ + "': " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is made durable through the directory.
    const std::string dir = file.has_parent_path() ? file.parent_path().string() : ".";
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::string Achievements::format(const Table& table, const std::function<std::string(int drill)>& drillName) {
    if (table.empty()) return "no medals yet\n";
    // Drills and fields as the menu numbers them, the names in one column.
    std::vector<std::pair<std::string, std::string>> rows;
    size_t width = 0;
    for (const auto& [key, medal] : table) {
        std::string name = drillName ? drillName(key.first) : "Drill " + std::to_string(key.first + 1);
        width = std::max(width, utf8Length(name));
        rows.emplace_back(std::move(name),
                          "Field " + std::to_string(key.second + 1) + "  " + medalName(medal));
    }
    std::string out;
    for (const auto& [name, rest] : rows)
        out += name + std::string(width - utf8Length(name) + 2, ' ') + rest + "\n";
    return out;
}
