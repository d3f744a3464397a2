#pragma once
// The player's settings that stay between runs of the desktop program, kept as JSON in
// $XDG_CONFIG_HOME/flick/settings.json (~/.config/flick/settings.json without it), as a StoredFile (written
// atomically, read only as a regular file of at most 1 MiB). Reading is tolerant: a file that cannot be
// read as JSON is moved aside with a warning, a value of the wrong kind or out of range keeps its default
// with a warning, a picture that fails the picture check is named in a warning, and unknown keys are
// ignored.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "config/GameValues.h"
struct StoredSettings {
    static constexpr int THEMES = 3;   ///< field themes 0..2
    static constexpr int CRESTS = 12;  ///< team coats and uniforms 0..11

    std::array<std::string, 2> names;     ///< empty: the default name in the current language
    std::array<std::string, 2> pictures;  ///< picture files; empty: the default picture
    std::array<int, 2> teams{1, 2};
    std::array<int, 2> uniforms{1, 2};
    int theme = 0;
    int periodSeconds = GameValues::DEFAULT_PERIOD_SECONDS;
    std::string language;   ///< "en", "pt", or empty for the desktop's locale
    int soundVolume = 100;  ///< effects, percent
    int musicVolume = 100;  ///< music, percent
    bool fullscreen = false;
    std::string joinAddress;         ///< the last HOST:PORT joined
    int hostPort = 7777;             ///< the port a hosted match listens on
    bool howToPlaySeen = false;      ///< the how-to-play screen has been shown once
    int reconnectGraceSeconds = 30;  ///< how long a connected match waits for a lost connection to return
    static constexpr int MAX_RECONNECT_GRACE = 3600;
    int computerLevel = 1;  ///< the level last chosen for a match against the computer (1 to 3)
    /// Online play ("online" in the file): the servers "URL[,URL...]", and a user with a password or a
    /// NATS credentials file for them, and the certificate authority that signs a tls:// server's
    /// certificate when it is not one the system trusts. The file is private to the user (mode 600); the
    /// password is never printed.
    struct Online {
        std::string servers;
        std::string user;
        std::string password;
        std::string credentials;
        std::string ca;
    } online;

    nlohmann::ordered_json toJson() const;
    /// The values of `json` over the defaults; each value that is missing keeps its default silently,
    /// each one of the wrong kind or out of range keeps it with a line added to `warnings`.
    static StoredSettings fromJson(const nlohmann::json& json, std::string& warnings);

    bool operator==(const StoredSettings& other) const;
};

class SettingsStore {
  public:
    /// The settings file of this user, or empty when neither XDG_CONFIG_HOME nor HOME is set.
    static std::string defaultPath();

    /// `path` empty: nothing is read or written (load gives defaults, save succeeds without effect).
    explicit SettingsStore(std::string path);

    const std::string& path() const { return path_; }

    /// The stored settings; defaults when there is no file yet. A damaged file (not JSON, not a regular
    /// file, too large) gives the defaults and a `warning` naming the file and where it was moved; a
    /// readable file with bad values gives a warning for those values, and one for a picture that fails
    /// the picture check (the path is kept; applyStoredSettings gives the game the default instead).
    /// `keptAs` (when given) is set to where a damaged file was moved, and left empty otherwise.
    StoredSettings load(std::string& warning, std::string* keptAs = nullptr) const;
    /// Writes atomically, creating the directory when needed. False with `error` on failure; the old
    /// file is then untouched.
    bool save(const StoredSettings& settings, std::string& error) const;
    /// Removes the temporary files that saves killed mid-way left beside the file.
    void removeStaleTemporaries() const;

  private:
    std::string path_;
};
