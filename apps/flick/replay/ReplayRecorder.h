#pragma once
// Records the game as it is played: the input the engine delivers (touches and keys, from the mouse,
// the computer opponent, the autoplayer or a script alike), the host's own calls of the message entry,
// the peer commands the connected match runs, and a checksum of the bodies every few frames. A run
// without a menu is one replay from its launch; with a menu each game is one, from its start to the
// moment it is left. The replay is written when it ends and when the program closes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "replay/ReplayFile.h"
#include "store/GameSettings.h"

class ReplayRecorder {
  public:
    /// `file`: where every replay goes (the last one wins), if anywhere; `library`: also into the
    /// player's replay folder.
    ReplayRecorder(std::optional<std::string> file, bool library, engine::Size size);
    /// Stops observing (it does not write: call finish()).
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// A seed for the run when none is given: 8 bytes from the system.
    static uint64_t freshSeed();

    /// Starts a replay of a game launched with `settings`, the random generator fixed at `seed` and the
    /// manual game clock at `clockMillis` just before the game's first frame, which is the next frame to
    /// run (or this one's next when called between frames). A replay being recorded is ended first.
    void begin(const GameSettings& settings, uint64_t seed, int64_t clockMillis);
    /// A game started from the menu: fixes a new seed and a whole-second game clock, then begins.
    void beginGame(const GameSettings& settings);
    bool recording() const { return recording_; }
    /// Ends every replay once the game it records is left (games from the menu).
    bool perGame = false;

    /// The host called the message entry on its own (not through a screen the input already drives).
    void hostMessage(int code, const std::string& text);
    /// The host acted on its screens itself (see HostScreens::hostCall).
    void screenCall(const std::string& call, const std::string& first, const std::string& second);
    /// The host reloaded the empty start scene (within a replay of a whole run).
    void reload();
    /// After every frame: the checksum, and the end of a game that was left.
    void afterFrame();
    /// Ends the replay being recorded and writes it. False with `error` when it cannot be written.
    bool finish(std::string& error);

    /// Told of each replay written (its path) and of failures to write one.
    std::function<void(const std::string& path)> written;
    std::function<void(const std::string& message)> warn;

  private:
    int relativeFrame() const;
    void add(ReplayEvent event);
    bool write(std::string& error);

    std::optional<std::string> file_;
    bool library_ = false;
    engine::Size size_;
    Replay replay_;
    bool recording_ = false;
    uint64_t origin_ = 0;     ///< the director's frame count at the game's first frame
    bool gameSeen_ = false;   ///< a game layer has run in this replay
    int lastGameFrame_ = -1;  ///< the last frame a game layer ran in (games from the menu)
    int leftScore_ = 0, rightScore_ = 0;
    uint64_t lastState_ = 0;
};
