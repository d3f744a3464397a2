#pragma once
// The desktop host's side of a match between two programs: it opens the peer link once the game scene
// runs, relays the core's messages for the peer (code 1 and codes 200 to 350) through the session and
// hands what the peer sends to the core's message entry, shares pause, resume and quit with the other
// host, swaps the players' pictures, and pauses the match while the connection is gone ("Reconnecting…"
// with the grace counting down and a give-up button), resuming it when the session is back. A session
// lost for good becomes a paused game with a message (headless: exit status 3). Everything but the relay
// into the core's queue happens on the game thread, after each frame.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/PeerLink.h"
#include "net/Session.h"
#include "run/Options.h"

class DesktopHost;
class HostScreens;
class Runner;

class PeerSession {
  public:
    /// Exit status of a headless run whose connection was lost, and of one refused by the other side.
    static constexpr int EXIT_CONNECTION_LOST = 3;
    static constexpr int EXIT_MISMATCH = 2;

    /// Everything borrowed must outlive the session.
    PeerSession(const Options& options, Runner& runner, HostScreens& screens, DesktopHost& host);
    /// Says goodbye when the link is up, then closes it.
    ~PeerSession();
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    /// Raises a control code through the host's message entry (game thread).
    std::function<void(int code)> raise;
    /// The host pops the game scene and reloads the start scene, which reads the settings again.
    std::function<void()> reload;
    /// Writes a trace line at the current frame.
    std::function<void(const nlohmann::ordered_json& fields)> trace;

    /// The listening side binds now, prints "listening on HOST:PORT" and writes the port file. False,
    /// with `error`, when it cannot.
    bool open(std::string& error);
    /// Carries the session over `transport` (already paired, for example by the online service) instead
    /// of listening or connecting; `where` names it in the waiting notice. Called before open().
    void useTransport(std::unique_ptr<FrameTransport> transport, const std::string& where);
    /// The core sent (code, text) to the host: the peer's codes go over the link (held until it is up).
    void relay(int code, const std::string& text);
    /// After every frame: opens the link once a game scene runs, then acts on what the link reported.
    void afterFrame(int frame);

    /// Bytes written to the peer so far.
    uint64_t bytesSent() const { return link_ ? link_->bytesSent() : 0; }
    /// How long a gap may last before the match is lost (default 30 s).
    static constexpr int DEFAULT_RECONNECT_GRACE_SECONDS = 30;
    /// How long a headless listener waits for its peer (default 120 s).
    static constexpr int DEFAULT_WAIT_SECONDS = 120;

  private:
    struct Event {
        enum class Kind { UP, FRAME, RELAYED, CLOSED, GAP, RESUMED } kind = Kind::FRAME;
        int32_t code = 0;
        std::string text;
        wire::CloseReason reason = wire::CloseReason::LOCAL;
    };
    void post(Event event);
    /// Network thread: a frame from the peer after the hello.
    void received(wire::Frame& frame);
    void handle(Event& event);
    void linkUp();
    /// This side's part of the match for the peer.
    std::string matchText() const;
    /// The peer's part: the match takes it (the listener's field, each side's team, uniform and name), and
    /// the game starts again with it when it differs from what this side launched with.
    void agreeMatch(const std::string& text);
    /// Sends what the core sent before the match was agreed.
    void releaseHeld();
    void sendPicture();
    void receivePicture(const std::string& bytes);
    void peerPause();
    void peerResume();
    void closed(wire::CloseReason reason, const std::string& message);
    void gapBegins(wire::CloseReason reason, const std::string& message);
    void gapEnds(size_t resent);
    /// The countdown of the reconnect screen, once a second while a gap lasts.
    void showCountdown();
    /// Sends a goodbye after everything queued and ends the session.
    void sayGoodbye();
    /// Decides, once the peer's last commands have run, whether the close ended a running match.
    void judgeClose();
    /// Ends the match as lost: `message` goes to the terminal and the trace, the notice shows `title`
    /// and under it the message's reason (after "...: "), or `subtitle` when given.
    void lose(const std::string& title, const std::string& message, int status,
              const std::string& subtitle = "");
    bool matchOver() const;
    /// Prints one warning for each kind of unexpected frame (a peer cannot flood the terminal).
    void warnOnce(const std::string& key, const std::string& message);
    std::string where() const;

    Options options_;
    Runner& runner_;
    HostScreens& screens_;
    DesktopHost& host_;
    std::unique_ptr<FrameTransport> link_;       ///< the TCP link, or one given by useTransport()
    std::unique_ptr<FrameTransport> givenLink_;  ///< given by useTransport(), taken by open()
    std::string givenWhere_;
    int localPort_ = 0;                 ///< the TCP link's port, when listening
    std::unique_ptr<Session> session_;  ///< runs over link_; the destructor ends link_'s thread first
    bool started_ = false;
    bool up_ = false;
    bool fromPeer_ = false;    ///< a pause or resume being raised because the peer asked for it
    bool finalShown_ = false;  ///< the final whistle's screen has been shown here
    bool quitting_ = false;    ///< this player pressed quit
    bool closedSeen_ = false;
    bool everUp_ = false;  ///< the session was established once
    bool agreed_ = false;  ///< both sides' parts of the match are known
    /// The core's messages for the peer, held until the match is agreed.
    std::vector<std::pair<int, std::string>> held_;
    int relaunchAfterRecord_ = -1;  ///< relaunching: the records read before the new launch
    bool inGap_ = false;            ///< the reconnect screen is up
    bool pausedBeforeGap_ = false;  ///< the match was paused by a player when the gap began
    int64_t countdownShown_ = -1;   ///< the seconds on the reconnect screen
    int64_t waitStartMillis_ = -1;  ///< the listener's wait for a peer began (steady clock)
    wire::CloseReason closeReason_ = wire::CloseReason::LOCAL;
    std::string closeMessage_;
    bool noticeNextFrame_ = false;  ///< the loss notice waits for the scene change asked for
    std::string noticeTitle_, noticeText_;
    int judgeFrames_ = -1;
    int quitAfterFrames_ = 0;  ///< headless: frames left before the run ends after a loss  ///< frames waited
                               ///< for the peer's last commands; -1 when not judging

    std::mutex mutex_;  ///< guards inbox_ and warned_
    std::deque<Event> inbox_;
    std::set<std::string> warned_;
};
