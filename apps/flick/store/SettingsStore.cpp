/*
 * Converts the player's settings to and from JSON and keeps them in one file. Loading reads the
 * file, parses it and hands the object to fromJson, which checks the settings key by key, so one
 * bad value costs only that setting its stored value. A file that cannot be read or parsed as an
 * object is moved aside instead, and the defaults are used. Problems are gathered into one warning
 * text for the caller rather than printed. Saving writes the complete set again.
 */
#include "store/SettingsStore.h"

#include <cstdlib>

#include "store/GameSettings.h"
#include "store/PictureFile.h"
#include "store/StoredFile.h"

using Json = nlohmann::json;

// The key names here must match those fromJson looks up; a key spelled differently would be
// ignored on loading and its setting would fall back to the default without a warning.
nlohmann::ordered_json StoredSettings::toJson() const {
    nlohmann::ordered_json out;
    out["names"] = names;
    out["pictures"] = pictures;
    out["teams"] = teams;
    out["uniforms"] = uniforms;
    out["theme"] = theme;
    out["periodSeconds"] = periodSeconds;
    out["language"] = language;
    out["soundVolume"] = soundVolume;
    out["musicVolume"] = musicVolume;
    out["fullscreen"] = fullscreen;
    out["joinAddress"] = joinAddress;
    out["hostPort"] = hostPort;
    out["howToPlaySeen"] = howToPlaySeen;
    out["online"] = {{"servers", online.servers},
                     {"user", online.user},
                     {"password", online.password},
                     {"credentials", online.credentials},
                     {"ca", online.ca}};
    out["reconnectGraceSeconds"] = reconnectGraceSeconds;
    out["computerLevel"] = computerLevel;
    return out;
}

// Compares through the JSON form, so a new field takes part in the comparison once toJson writes
// it.
bool StoredSettings::operator==(const StoredSettings& o) const {
    return toJson() == o.toJson();
}

namespace {

// Problems are joined with semicolons into one line, as in: 'theme' needs ..., using the default;
// 'teams' needs ..., using the default.
void warn(std::string& warnings, const std::string& key, const std::string& what) {
    if (!warnings.empty()) warnings += "; ";
    warnings += "'" + key + "' " + what + ", using the default";
}

// An absent key leaves `out` at its default silently, while a wrong type or a value out of range
// leaves it there with a warning. Both limits are allowed values. The range is checked in the
// wider type before narrowing to int, so a large number is not cut down into range.
bool readInt(const Json& json, const char* key, int min, int max, int& out, std::string& warnings) {
    auto it = json.find(key);
    if (it == json.end()) return false;
    if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
        warn(warnings, key,
             "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return false;
    }
    out = int(it->get<long long>());
    return true;
}

// Both numbers are taken or neither: with a range of 0 to 9, [3, 99] keeps the default for both
// sides, not 3 for the first.
void readIntPair(const Json& json, const char* key, int min, int max, std::array<int, 2>& out,
                 std::string& warnings) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
        !(*it)[1].is_number_integer() || (*it)[0].get<long long>() < min || (*it)[0].get<long long>() > max ||
        (*it)[1].get<long long>() < min || (*it)[1].get<long long>() > max) {
        warn(warnings, key,
             "needs two whole numbers from " + std::to_string(min) + " to " + std::to_string(max));
        return;
    }
    out = {int((*it)[0].get<long long>()), int((*it)[1].get<long long>())};
}

// The limit counts bytes, not characters, so accented names reach it sooner. The type test comes
// first because get throws on a value that is not a string.
bool goodText(const Json& value, size_t maxBytes) {
    return value.is_string() && value.get<std::string>().size() <= maxBytes &&
           isValidUtf8(value.get<std::string>());
}

void readTextPair(const Json& json, const char* key, size_t maxBytes, std::array<std::string, 2>& out,
                  std::string& warnings) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_array() || it->size() != 2 || !goodText((*it)[0], maxBytes) ||
        !goodText((*it)[1], maxBytes)) {
        warn(warnings, key, "needs two texts");
        return;
    }
    out = {(*it)[0].get<std::string>(), (*it)[1].get<std::string>()};
}

void readBool(const Json& json, const char* key, bool& out, std::string& warnings) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_boolean()) {
        warn(warnings, key, "needs true or false");
        return;
    }
    out = it->get<bool>();
}

}  // namespace

// Starts from the defaults and overwrites what passes its check. Keys it does not know are
// ignored, and `warnings` is added to, not cleared.
StoredSettings StoredSettings::fromJson(const Json& json, std::string& warnings) {
    StoredSettings s;
    if (!json.is_object()) {
        warn(warnings, "settings", "is not an object");
        return s;
    }
    readTextPair(json, "names", 64, s.names, warnings);
    readTextPair(json, "pictures", 4096, s.pictures, warnings);
    // Team and uniform numbers count from 0, so the highest allowed is one less than the number of
    // crests; the theme works the same way.
    readIntPair(json, "teams", 0, CRESTS - 1, s.teams, warnings);
    readIntPair(json, "uniforms", 0, CRESTS - 1, s.uniforms, warnings);
    readInt(json, "theme", 0, THEMES - 1, s.theme, warnings);
    readInt(json, "periodSeconds", GameValues::MIN_PERIOD_SECONDS, GameValues::MAX_PERIOD_SECONDS,
            s.periodSeconds, warnings);
    // An empty language is accepted without a warning: it means none was chosen, and the locale
    // decides.
    if (auto it = json.find("language"); it != json.end()) {
        if (it->is_string() && (*it == "en" || *it == "pt" || *it == ""))
            s.language = it->get<std::string>();
        else
            warn(warnings, "language", "needs \"en\" or \"pt\"");
    }
    readInt(json, "soundVolume", 0, 100, s.soundVolume, warnings);
    readInt(json, "musicVolume", 0, 100, s.musicVolume, warnings);
    readBool(json, "fullscreen", s.fullscreen, warnings);
    if (auto it = json.find("joinAddress"); it != json.end()) {
        if (goodText(*it, 300))
            s.joinAddress = it->get<std::string>();
        else
            warn(warnings, "joinAddress", "needs a text");
    }
    readInt(json, "hostPort", 1, 65535, s.hostPort, warnings);
    readBool(json, "howToPlaySeen", s.howToPlaySeen, warnings);
    if (auto it = json.find("online"); it != json.end()) {
        if (!it->is_object()) {
            warn(warnings, "online", "needs an object");
        } else {
            // Each key is paired with a pointer to the field it fills, so the five texts share one
            // check. A bad one is reported with its full name, such as 'online.user', and the
            // others are still read.
            for (auto [key, field] :
                 {std::make_pair("servers", &s.online.servers), std::make_pair("user", &s.online.user),
                  std::make_pair("password", &s.online.password),
                  std::make_pair("credentials", &s.online.credentials), std::make_pair("ca", &s.online.ca)}) {
                auto value = it->find(key);
                if (value == it->end()) continue;
                if (goodText(*value, 1000))
                    *field = value->get<std::string>();
                else
                    warn(warnings, std::string("online.") + key, "needs a text");
            }
        }
    }
    readInt(json, "reconnectGraceSeconds", 0, MAX_RECONNECT_GRACE, s.reconnectGraceSeconds, warnings);
    readInt(json, "computerLevel", 1, 3, s.computerLevel, warnings);
    return s;
}

// Without an absolute path in either variable the result is empty, which load and save take as
// having no settings file.
std::string SettingsStore::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored, as if unset.
    if (config && config[0] == '/') return std::string(config) + "/flick/settings.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/flick/settings.json";
    return "";
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

// An empty `warning` on return means nothing was wrong. `keptAs` is optional and gets a name only
// when a damaged file was really moved aside, not for a single bad value, where the file stays in
// place.
StoredSettings SettingsStore::load(std::string& warning, std::string* keptAs) const {
    warning.clear();
    if (keptAs) keptAs->clear();
    if (path_.empty()) return {};
    const StoredFile file(path_);
    std::string text, reason;
    const engine::FileRead read = file.read(text, reason);
    if (read == engine::FileRead::MISSING) return {};  // no file yet
    // The text is parsed only after a successful read; otherwise a null value stands in, and the
    // read result alone leads into the branch below.
    const Json json = read == engine::FileRead::OK ? Json::parse(text, nullptr, false) : Json();
    if (read != engine::FileRead::OK || json.is_discarded() || !json.is_object()) {
        // Kept for the player to look at; the next save writes a sound file in its place.
        std::string error;
        const std::string aside = file.keepDamaged(error);
        if (!aside.empty() && keptAs) *keptAs = aside;
        warning =
            "the settings file '" + path_ + "' is damaged" + (reason.empty() ? "" : " (" + reason + ")") +
            (aside.empty() ? " and could not be moved aside (" + error + ")" : "; moved to '" + aside + "'") +
            "; using the default settings";
        return {};
    }
    std::string problems;
    StoredSettings settings = StoredSettings::fromJson(json, problems);
    // A picture named in the file passes the check a --pictures file passes; one that fails it is kept
    // (it may come back) and the game shows the default picture instead.
    for (const std::string& picture : settings.pictures) {
        // An empty path stands for the default picture and is not a problem. A failing one only
        // adds to the warning; the path stays in the settings, so the next save writes it again.
        const std::string problem = picture.empty() ? "" : pictureFileProblem(picture);
        if (problem.empty()) continue;
        if (!problems.empty()) problems += "; ";
        problems += "the picture '" + picture + "' in 'pictures': " + problem + ", using the default picture";
    }
    if (!problems.empty()) warning = "the settings file '" + path_ + "': " + problems;
    return settings;
}

bool SettingsStore::save(const StoredSettings& settings, std::string& error) const {
    // With nowhere to save, this counts as success, so the caller gets no error and the settings
    // last only for this run.
    if (path_.empty()) return true;
    // The mode keeps the file to its owner, since it holds the online password and credentials;
    // the medals file is written with 0644.
    return StoredFile(path_).write(settings.toJson().dump(2) + "\n", 0600, error);
}

void SettingsStore::removeStaleTemporaries() const {
    StoredFile(path_).removeStaleTemporaries();
}
