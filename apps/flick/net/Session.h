#pragma once
// A match's conversation with the other host that outlives its connections. Every frame the owner sends
// is numbered and kept until the peer acknowledges it (every frame carries the highest number received in
// order); a connection that breaks, or falls silent, opens a gap: the transport finds a new connection,
// the joining side presents the session's id and the last number it received, the listening side answers
// with its own, and each resends, in order, what the other lacks. Received frames reach the owner in
// order and exactly once. Only when a gap outlasts the grace is the session lost.
//
// The session's frames on any transport (seq 0, never resent):
//   CODE_JOIN ""          joiner, first connection
//   CODE_SESSION "ID"     listener's answer: ID is 32 lowercase hex digits (128 random bits)
//   CODE_REJOIN "ID;LAST" joiner on every later connection; the listener answers with its own LAST
//   CODE_HEARTBEAT ""     when nothing else was sent for `heartbeat`
// A listener takes nothing but a join (first) or a rejoin with its id (later) as a connection's first
// frame, and drops the connection otherwise; it stays in its gap meanwhile.
//
// Thread use: every operation may be called from any thread; events run on the thread that caused them
// (the transport's for frames and connections, the caller of tick() for timers), never under the
// session's lock, one at a time.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/FrameTransport.h"

class Session {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Role { LISTENER, JOINER };

    struct Settings {
        std::chrono::milliseconds grace{30000};      ///< how long a gap may last before the session is lost
        std::chrono::milliseconds heartbeat{1000};   ///< a heartbeat goes when nothing was sent for this long
        std::chrono::milliseconds silence{5000};     ///< a connection silent for this long is dropped: a gap
        size_t maxUnackedFrames = 8192;              ///< frames kept for resending
        size_t maxUnackedBytes = 16u * 1024 * 1024;  ///< their texts' bytes
    };

    struct Events {
        /// The session is established (first connection, join answered).
        std::function<void()> up;
        /// One numbered frame from the peer, in order, exactly once. Runs on the transport's thread.
        std::function<void(wire::Frame& frame)> deliver;
        /// A gap begins: the connection is gone, the grace runs from now.
        std::function<void(wire::CloseReason reason, const std::string& message)> gap;
        /// The gap is over: `resent` frames went again to the peer.
        std::function<void(size_t resent)> resumed;
        /// The session is over for good, once: grace over, the peer never reached, a rule broken, stopped.
        std::function<void(wire::CloseReason reason, const std::string& message)> lost;
    };

    /// `transport` is borrowed and must outlive the session. `clock` is read for every timer (tests give
    /// their own).
    Session(FrameTransport& transport, Role role, Settings settings,
            std::function<Clock::time_point()> clock = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Starts the transport. Events may come before this returns.
    void start(Events events);
    /// Numbers one frame, keeps it for resending and sends it now when a connection is up (else at the
    /// resume). False, with `why`, when the transport's limits refuse it, or the session is lost.
    bool send(int32_t code, const std::string& text, std::string* why = nullptr);
    /// Heartbeat, silence and grace; call it often (every frame). `now` as given by the clock.
    void tick();
    /// Ends the session here: what is queued gets up to `linger` to leave. `lost` comes with `reason`
    /// unless the session was lost already.
    void stop(wire::CloseReason reason, const std::string& message, std::chrono::milliseconds linger);

    /// Sends one last numbered frame (a goodbye) and stops, at once: no gap can come between the two.
    void sendAndStop(int32_t code, const std::string& text, wire::CloseReason reason,
                     const std::string& message, std::chrono::milliseconds linger);

    bool isUp() const;   ///< established and not in a gap
    bool inGap() const;  ///< established, connection gone, grace running
    bool isLost() const;
    /// Milliseconds of grace left in a gap (0 outside one).
    int64_t graceLeftMillis() const;
    /// Frames sent and not yet acknowledged.
    size_t unacknowledged() const;
    /// Numbered frames received twice (after a resume) and dropped.
    uint64_t duplicatesDropped() const;
    /// The session's id once established (empty before).
    std::string id() const;

  private:
    enum class Phase { WAITING, HANDSHAKE, UP, GAP, LOST };
    struct Kept {
        uint32_t seq;
        int32_t code;
        std::string text;
    };
    void onConnected(bool first);
    void onReceived(wire::Frame& frame);
    void onDisconnected(wire::CloseReason reason, const std::string& message);
    void onFailed(wire::CloseReason reason, const std::string& message);
    // The ...Locked members run with mutex_ held; events they raise wait in pending_ until runEvents().
    void handshakeLocked(wire::Frame& frame);
    void numberedLocked(wire::Frame& frame);
    /// False (the connection dropped) when `ack` names a frame never sent.
    bool acknowledgeLocked(uint32_t ack);
    /// Takes the peer's last number of a rejoin: prunes, resends the rest in order, and is up again.
    void resumeLocked(uint32_t peerLast, bool first);
    void transmitLocked(int32_t code, uint32_t seq, const std::string& text);
    void beginGapLocked(wire::CloseReason reason, const std::string& message);
    void loseLocked(wire::CloseReason reason, const std::string& message, std::chrono::milliseconds linger);
    void dropLocked(wire::CloseReason reason, const std::string& message);
    /// Runs the pending events in order, outside mutex_, one at a time.
    void runEvents();

    FrameTransport& transport_;
    const Role role_;
    const Settings settings_;
    std::function<Clock::time_point()> clock_;
    Events events_;

    mutable std::mutex mutex_;  ///< guards everything below
    Phase phase_ = Phase::WAITING;
    bool established_ = false;     ///< a session id is agreed
    bool connectionOpen_ = false;  ///< the transport has a connection up
    std::string id_;
    uint32_t nextSeq_ = 1;       ///< the number of the next frame sent
    uint32_t lastReceived_ = 0;  ///< the highest number received in order
    std::deque<Kept> kept_;      ///< sent, unacknowledged, in order
    size_t keptBytes_ = 0;
    Clock::time_point lastSent_{};
    Clock::time_point lastHeard_{};
    Clock::time_point gapSince_{};
    std::string gapMessage_;  ///< why the gap began
    uint64_t duplicates_ = 0;
    std::deque<std::function<void()>> pending_;  ///< events raised, not yet run

    std::recursive_mutex eventMutex_;  ///< held while events run (an event may cause another)
};
