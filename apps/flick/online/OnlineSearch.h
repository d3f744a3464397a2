#pragma once
// One search for an online match, off the caller's thread: it connects to the online service, pairs in
// the quick lobby or by a friend code, and makes the sealed link to the other player. The caller looks at
// its status whenever it likes (a window's frame loop does every frame) and may cancel it at any time:
// the ticket it put into the lobby is withdrawn, and nobody is paired with it after that.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/FrameTransport.h"
#include "online/Lobby.h"
#include "online/OnlineLink.h"
#include "online/Server.h"

namespace online {

struct SearchRequest {
    enum class Kind { QUICK, NEW_CODE, JOIN_CODE };
    Kind kind = Kind::QUICK;
    std::string code;  ///< the friend's code, for JOIN_CODE
    ServerSettings server;
    /// What this side puts into the lobby: the period and protocol version of its game, its name.
    int periodSeconds = 0;
    int gameMode = 0;
    std::string name;
    Lobby::Timing lobbyTiming;
    OnlineLink::Timing linkTiming;
};

class OnlineSearch {
  public:
    enum class Phase { CONNECTING, SEARCHING, CODE, PAIRED, FAILED, CANCELLED };
    /// Why a search failed, for a message in the player's language.
    enum class Problem {
        NONE,
        UNREACHABLE,   ///< no server answered
        AUTH,          ///< the user name or password was refused
        FULL,          ///< the server has no room for another connection
        NO_SUCH_CODE,  ///< no game waits under the friend's code
        CODE_TAKEN,    ///< someone else took the friend's game
        BAD_CODE,      ///< what was typed is no friend code
        OTHER_GAME,    ///< the friend's game has another period or version
        OTHER,
    };
    struct Status {
        Phase phase = Phase::CONNECTING;
        std::string code;  ///< the friend code this side offers, once made (CODE)
        Problem problem = Problem::NONE;
        std::string message;  ///< what went wrong, in English (never with the password)
        /// How long the search has lasted.
        std::chrono::milliseconds elapsed{0};
    };

    /// Starts searching at once. `changed` (may be empty) is told of every new phase, on the search's own
    /// thread.
    explicit OnlineSearch(SearchRequest request, std::function<void(const Status&)> changed = nullptr);
    /// Cancels the search (if it still runs) and waits for its thread.
    ~OnlineSearch();
    OnlineSearch(const OnlineSearch&) = delete;
    OnlineSearch& operator=(const OnlineSearch&) = delete;

    Status status() const;
    /// Asks the search to stop; it withdraws its ticket and ends as CANCELLED (unless it was paired or
    /// had failed already).
    void cancel();
    /// Whether the search's thread has finished (paired, failed or cancelled).
    bool finished() const { return finished_.load(); }
    /// Waits until finished, at most `within`; whether it finished.
    bool waitFinished(std::chrono::milliseconds within) const;

    /// Once PAIRED: the match found. The link is handed over once (null after).
    std::unique_ptr<FrameTransport> takeLink();
    const Pairing& pairing() const { return pairing_; }

  private:
    void run();
    void enter(Phase phase, Problem problem = Problem::NONE, const std::string& message = "");

    SearchRequest request_;
    std::function<void(const Status&)> changed_;
    std::chrono::steady_clock::time_point started_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;  ///< guards status_ and link_
    mutable std::condition_variable done_;
    Status status_;
    std::unique_ptr<FrameTransport> link_;
    Pairing pairing_;  ///< written by the search's thread before PAIRED, read only after
    std::thread thread_;
};

}  // namespace online
