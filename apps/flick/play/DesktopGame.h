#pragma once
// The game inside the desktop program: makes the runner launch the core (start hook, application,
// empty start scene) with the desktop host installed, adds the host's script events (`host CODE [TEXT]`,
// `reload`, `dump`) and writes the trace (host calls, host events, scene changes, dumps).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/FrameTransport.h"
#include "run/Options.h"
#include "run/Runner.h"
#include "shell/Shell.h"
#include "store/GameSettings.h"
#include "trace/Trace.h"

class DesktopHost;
class HostScreens;
class PeerDelivery;
class KeyboardPlay;
class PromptLine;
class PeerSession;
class ReplayRecorder;
class Runner;

struct Replay;

namespace online {
class OnlineSearch;
}

class DesktopGame {
  public:
    explicit DesktopGame(const Options& options);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    /// Registers the host's script events and replaces the runner's launch with the game's. False, with
    /// `error` set, when the trace cannot be opened.
    bool install(Runner& runner, std::string& error);

    /// The host calls the message entry: control codes at once on the game thread, peer codes from the
    /// host's own thread (waiting until they are queued).
    void hostMessage(int code, const std::string& text);
    /// The same, for a call the host makes on its own (a script's, the peer link's), which a replay
    /// must make again; a call from one of the host's screens follows from the input and is not kept.
    void hostMessageFromOutside(int code, const std::string& text);
    /// The host reloads the empty start scene.
    void reload();
    /// Prepares the link to the other player's program that `link` asks for (--listen or --connect; the
    /// game mode and period as in the hello): the listening side binds at once, and the link opens once
    /// the next game scene runs. Replaces an earlier link. False, with `error`, when it cannot listen.
    /// The command line's link goes through here; so can a menu's Host and Join.
    bool openLink(const Options& link, std::string& error);
    /// Says goodbye to the other program (when connected) and drops the link.
    void closeLink();
    /// The command line's match goes over `link` (already paired online) instead of listening or
    /// connecting; `where` names it in the waiting notice. Called before install.
    void useLink(std::unique_ptr<FrameTransport> link, std::string where) {
        givenLink_ = std::move(link);
        givenWhere_ = std::move(where);
    }
    /// A window started with --online: the menu starts that search as its first page, instead of the
    /// program waiting for it before the window opens. Called before install.
    void searchAtStart(OnlineView::Search search, std::string code, std::string servers) {
        startSearch_ = search;
        startCode_ = std::move(code);
        startServers_ = std::move(servers);
    }
    /// Writes the running scene's dump to the trace.
    void dump();
    /// Ends the trace: flushes and closes it. False, with `error` set, when part of it was lost.
    bool finish(std::string& error);
    /// Plays a kept replay in the window, with the player's controls; Escape goes back to the menu's list of
    /// replays. False, with `error`, when the file cannot be read.
    bool watchReplay(const std::string& path, std::string& error);
    /// Starts `replay`'s game again from its beginning: the host's screens dismissed, the scene reloaded,
    /// the replay's seed and starting clock set.
    void restartReplay(const Replay& replay);
    /// Writes a line to the trace at the current frame.
    void note(const nlohmann::ordered_json& fields);
    /// Writes the program's resident memory to the trace.
    void traceMemory();
    /// Writes what a window's loop showed in one turn to the trace (not in dumps: it differs run to run).
    void traceWindowFrame(const Runner::WindowFrame& shown);
    /// What a dump holds: the running scene's state and the host screen shown over it.
    nlohmann::ordered_json describe();
    /// The host's screens over the game; null before the game is launched.
    HostScreens* screens() const { return screens_.get(); }

    /// The start menu and the way back to it; without one the program plays one game and ends.
    std::unique_ptr<Shell> shell;
    /// The state of a replay being watched, for the dump (when one is).
    std::function<nlohmann::ordered_json()> replayState;
    /// Records the game as a replay, when set (before install).
    std::unique_ptr<ReplayRecorder> recorder;
    /// The settings the game launches with instead of the command line's (a replay's).
    std::optional<GameSettings> settingsOverride;
    /// A drill opens with its description, its clock stopped until Play, as one chosen from the menu does
    /// (set for a replay of a game from the menu; a game with a menu always does).
    bool drillsOpenWithDescription = false;

  private:
    struct Watching;
    /// The teams (1 and 2) the computer plays in the running game.
    std::array<bool, 2> computerSides() const;
    std::unique_ptr<FrameTransport> givenLink_;
    std::string givenWhere_;
    /// The menu's online search under way, and searches cancelled that still end their work.
    std::unique_ptr<online::OnlineSearch> search_;
    std::vector<std::unique_ptr<online::OnlineSearch>> retiring_;
    OnlineView::Search startSearch_ = OnlineView::Search::NONE;
    std::string startCode_, startServers_;
    bool startSearch(const Shell::OnlineAsk& ask, std::string& error);
    /// After each frame: tells the menu how its online search goes.
    void followSearch();
    bool launch(std::string& error);
    void afterFrame(int frame);
    /// What every frame does, apart from a replay being watched.
    void afterOwnFrame(int frame);
    void stopWatching();
    uint64_t frame() const;

    Options options_;
    Trace trace_;
    std::unique_ptr<HostScreens> screens_;
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<PeerDelivery> peers_;
    std::unique_ptr<PeerSession> session_;    ///< the link to the other player's program, when there is one
    std::unique_ptr<PromptLine> prompt_;      ///< what to do now, over the pitch (a window or the menu)
    std::unique_ptr<KeyboardPlay> keyboard_;  ///< play with the keys, beside the mouse
    bool promptListening_ = false;
    Runner* runner_ = nullptr;
    std::string lastScene_;
    std::vector<std::pair<std::string, bool>> playedThisFrame_;  ///< sounds (path, music) not yet traced
    bool traceFailureReported_ = false;
    std::string recordError_;
    std::unique_ptr<Watching> watching_;  ///< a kept replay being watched from the menu  ///< why the replay
                                          ///< given with --record could not be written
    std::array<const void*, 4>
        lastStates_{};  ///< the game's current states after the last frame  ///< entries of the audio
                        ///< engine's play log already in the trace
};
