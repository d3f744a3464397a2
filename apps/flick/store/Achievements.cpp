/*
 * Reads, updates and prints a table of best medals kept as a small JSON file. Nothing is cached: a
 * lookup or a record goes through table(), which reads the file afresh and has a damaged one moved
 * aside before handing back an empty table. Recording therefore is read, compare, then rewrite of
 * the whole table, and the rewrite is skipped when the medal on file is at least as good.
 * Formatting works on a table passed in and touches no file.
 */
#include "store/Achievements.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/StoredFile.h"

namespace {

/// Characters, not bytes: the names may carry accents.
size_t utf8Length(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so "é", two bytes, counts as one.
    size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

constexpr int FILE_VERSION = 1;

// A relative value counts as unset, which lets defaultPath go on from XDG_DATA_HOME to HOME and
// then to an empty path.
std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return "";
    return value;
}

/// The whole number at `key` of `entry` when it fits an int.
bool intValue(const nlohmann::json& entry, const char* key, int& out) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return false;
    // The parser holds non-negative numbers as unsigned. Checking them in that type first matters
    // because 18446744073709551615 read as a signed 64-bit value would turn into -1 and pass the
    // range check below.
    if (it->is_number_unsigned()) {
        const uint64_t value = it->get<uint64_t>();
        if (value > uint64_t(std::numeric_limits<int>::max())) return false;
        out = int(value);
        return true;
    }
    const int64_t value = it->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = int(value);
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

// A missing file is not damage. `reason` is filled by the file read alone, so damage found in the
// JSON itself leaves it empty and the warning in table() then has no bracketed part.
Achievements::Table Achievements::read(bool& damaged, std::string& reason) {
    damaged = false;
    reason.clear();
    Table table;
    std::string text;
    const engine::FileRead result = StoredFile(path_).read(text, reason);
    if (result == engine::FileRead::MISSING) return table;
    if (result != engine::FileRead::OK) {
        damaged = true;
        return table;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // {"version":1,"medals":[{"drill":0,"theme":1,"medal":3}, ...]}
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("medals") || !doc["medals"].is_array()) {
        damaged = true;
        return table;
    }
    for (const nlohmann::json& entry : doc["medals"]) {
        int drill = 0, theme = 0, medal = 0;
        // A number beyond an int is refused, not cut down to one (4294967298 is no silver medal).
        if (!entry.is_object() || !intValue(entry, "drill", drill) || !intValue(entry, "theme", theme) ||
            !intValue(entry, "medal", medal) || medal < 1 || medal > 3) {
            // One bad entry drops the whole table, including the entries already read.
            damaged = true;
            return Table();
        }
        // A new key starts at 0, below any medal. If a drill and theme appear twice, say with 1
        // and then 3, the higher one stays.
        int& best = table[{drill, theme}];
        if (medal > best) best = medal;
    }
    return table;
}

Achievements::Table Achievements::table() {
    bool damaged = false;
    std::string reason;
    Table result = read(damaged, reason);
    if (damaged) {
        // Kept aside for the player to look at; the game goes on with an empty record.
        const std::string why = reason.empty() ? "" : " (" + reason + ")";
        std::string error;
        // An empty result means the move failed, and `error` then says why.
        const std::string aside = StoredFile(path_).keepDamaged(error);
        if (aside.empty())
            std::fprintf(stderr,
                         "flick: warning: the achievements file '%s' is damaged%s and cannot be moved aside "
                         "(%s); starting with no medals\n",
                         path_.c_str(), why.c_str(), error.c_str());
        else
            std::fprintf(stderr,
                         "flick: warning: the achievements file '%s' is damaged%s; moved it to '%s' and "
                         "starting with no medals\n",
                         path_.c_str(), why.c_str(), aside.c_str());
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
    // Going through table() moves a damaged file aside before the write below puts a new one in
    // its place.
    Table t = table();
    // With no medal on file this creates a 0, so any accepted medal is better and gets written.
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
    nlohmann::ordered_json doc;
    doc["version"] = FILE_VERSION;
    doc["medals"] = nlohmann::ordered_json::array();
    // The map is ordered by drill and then theme, so the entries in the file come out in that
    // order too.
    for (const auto& [key, medal] : table)
        doc["medals"].push_back({{"drill", key.first}, {"theme", key.second}, {"medal", medal}});
    return StoredFile(path_).write(doc.dump(2) + "\n", 0644, error);
}

void Achievements::removeStaleTemporaries() const {
    if (!path_.empty()) StoredFile(path_).removeStaleTemporaries();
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
    // Padding is computed in characters plus a gap of two: with a widest name of 10, a name of 7
    // gets 5 spaces.
    for (const auto& [name, rest] : rows)
        out += name + std::string(width - utf8Length(name) + 2, ' ') + rest + "\n";
    return out;
}
