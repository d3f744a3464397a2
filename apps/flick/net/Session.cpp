/*
 * Keeps one numbered, resendable stream of frames going over a transport whose connections come
 * and go. send(), tick(), stop(), sendAndStop() and the transport's handlers follow one pattern:
 * take mutex_, change the state through the ...Locked members, which queue the owner's events in
 * pending_, then release the lock and call runEvents(). The phase goes from WAITING through
 * HANDSHAKE to UP; a break leads to GAP and back through HANDSHAKE, and nothing leaves LOST.
 * Outgoing frames wait in kept_ until an acknowledgement or a rejoin prunes them, while
 * lastReceived_ decides which incoming frame is accepted next.
 */
#include "net/Session.h"

#include <charconv>
#include <cstdio>
#include <random>

namespace {

constexpr size_t ID_DIGITS = 32;

/// 128 bits from the system's random source, never from the game's seedable generator (a session id must
/// not change the draws of a match, nor be guessable from its seed).
std::string newId() {
    std::random_device device;
    std::string id;
    while (id.size() < ID_DIGITS) {
        // Room for eight hex digits and the terminating zero. Each 32-bit draw gives eight digits,
        // so four draws fill an id.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", unsigned(device()));
        id += digits;
    }
    return id.substr(0, ID_DIGITS);
}

// Accepts just the form newId() produces. Uppercase digits fail, so an id has one spelling and can
// be compared as plain text.
bool isId(const std::string& text) {
    if (text.size() != ID_DIGITS) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

/// "ID;LAST" with LAST a decimal number of at most ten digits.
bool parseRejoin(const std::string& text, std::string& id, uint32_t& last) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) return false;
    id = text.substr(0, semicolon);
    const char* first = text.data() + semicolon + 1;
    const char* end = text.data() + text.size();
    // The digit limit alone does not keep the number in range: 4294967296 has ten digits but
    // overflows uint32_t, which from_chars reports as an error. The check against end refuses
    // trailing characters such as "12x". The id is already written when this fails, so callers
    // must not use it after a false.
    if (!isId(id) || first == end || end - first > 10) return false;
    auto result = std::from_chars(first, end, last);
    return result.ec == std::errc() && result.ptr == end;
}

int64_t millisBetween(Session::Clock::time_point from, Session::Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace

Session::Session(FrameTransport& transport, Role role, Settings settings,
                 std::function<Clock::time_point()> clock)
    : transport_(transport), role_(role), settings_(settings), clock_(std::move(clock)) {
    // An omitted clock arrives as an empty std::function, which would throw when called.
    if (!clock_) clock_ = [] { return Clock::now(); };
}

Session::~Session() = default;

void Session::start(Events events) {
    // Has to be stored before the transport starts: its handlers read events_ without a lock of
    // their own for it, and they may run at once. They also hold a bare pointer to this session,
    // so none may run after it is destroyed.
    events_ = std::move(events);
    FrameTransport::Events transportEvents;
    transportEvents.connected = [this](bool first) { onConnected(first); };
    transportEvents.received = [this](wire::Frame& frame) { onReceived(frame); };
    transportEvents.disconnected = [this](wire::CloseReason reason, const std::string& message) {
        onDisconnected(reason, message);
    };
    transportEvents.failed = [this](wire::CloseReason reason, const std::string& message) {
        onFailed(reason, message);
    };
    transport_.start(std::move(transportEvents));
}

bool Session::send(int32_t code, const std::string& text, std::string* why) {
    std::string reason;
    // Checked before a number is taken. A refused frame that had used one would leave a hole that
    // the peer treats as a lost frame.
    if (!wire::canSend(code, text, reason)) {
        if (why) *why = reason;
        return false;
    }
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::LOST) {
            reason = "the session is over";
        } else if (kept_.size() >= settings_.maxUnackedFrames ||
                   keptBytes_ + text.size() > settings_.maxUnackedBytes) {
            reason = "the other side has not acknowledged " + std::to_string(kept_.size()) + " frames (" +
                     std::to_string(keptBytes_) + " bytes)";
            loseLocked(wire::CloseReason::RESEND_FULL, reason, std::chrono::milliseconds(0));
        } else {
            const uint32_t seq = nextSeq_++;
            // Kept in every phase but LOST, so frames sent before the first handshake or during a
            // gap go out from resumeLocked(). Numbering, keeping and transmitting under one lock
            // hands frames to the transport in the order of their numbers.
            kept_.push_back({seq, code, text});
            keptBytes_ += text.size();
            if (phase_ == Phase::UP) transmitLocked(code, seq, text);
            kept = true;
        }
    }
    runEvents();
    if (!kept && why) *why = reason;
    return kept;
}

void Session::tick() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::LOST) return;
        const Clock::time_point now = clock_();
        // Covers the handshake too, since connectionOpen_ is set as soon as the transport
        // connects. The drop comes before the other two checks so that they see the new phase: no
        // heartbeat goes to a dropped connection, and the new gap starts its own grace.
        if (connectionOpen_ && now - lastHeard_ >= settings_.silence) {
            dropLocked(wire::CloseReason::SILENT, "nothing heard from the other side for " +
                                                      std::to_string(millisBetween(lastHeard_, now) / 1000) +
                                                      " s");
        }
        // Any transmitted frame moves lastSent_, so heartbeats fill only quiet stretches. They
        // carry the acknowledgement as well, which lets the peer prune its kept frames when this
        // side has nothing to say.
        if (phase_ == Phase::UP && now - lastSent_ >= settings_.heartbeat)
            transmitLocked(wire::CODE_HEARTBEAT, 0, "");
        // A reconnect still in its handshake counts as part of the gap. Before the session is
        // established no grace runs here, however long the first connection takes.
        if (established_ && phase_ != Phase::UP && now - gapSince_ >= settings_.grace) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(settings_.grace).count();
            loseLocked(wire::CloseReason::GRACE_OVER,
                       "no connection to the other player for " + std::to_string(seconds) + " s (" +
                           gapMessage_ + ")",
                       std::chrono::milliseconds(0));
        }
    }
    runEvents();
}

void Session::stop(wire::CloseReason reason, const std::string& message, std::chrono::milliseconds linger) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ != Phase::LOST) loseLocked(reason, message, linger);
    }
    runEvents();
}

void Session::sendAndStop(int32_t code, const std::string& text, wire::CloseReason reason,
                          const std::string& message, std::chrono::milliseconds linger) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::LOST) return;
        // The frame takes a number but is not put in kept_, because no resume can follow LOST.
        // Outside UP it is not sent at all; the session still ends.
        if (phase_ == Phase::UP) transmitLocked(code, nextSeq_++, text);
        loseLocked(reason, message, linger);
    }
    runEvents();
}

bool Session::isUp() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return phase_ == Phase::UP;
}

bool Session::inGap() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // True also while a reconnect is in its handshake, as frames do not flow again until
    // resumeLocked().
    return established_ && phase_ != Phase::UP && phase_ != Phase::LOST;
}

bool Session::isLost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return phase_ == Phase::LOST;
}

int64_t Session::graceLeftMillis() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!established_ || phase_ == Phase::UP || phase_ == Phase::LOST) return 0;
    const int64_t left = settings_.grace.count() - millisBetween(gapSince_, clock_());
    // The grace can run out before the next tick() notices: 30000 ms less 30250 ms elapsed would
    // be -250, reported as 0.
    return left < 0 ? 0 : left;
}

size_t Session::unacknowledged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_.size();
}

uint64_t Session::duplicatesDropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return duplicates_;
}

std::string Session::id() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return id_;
}

void Session::onConnected(bool) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::LOST) return;
        connectionOpen_ = true;
        // Both timers restart with the connection; otherwise the time spent without one would
        // count as silence and tick() could drop it immediately.
        lastHeard_ = lastSent_ = clock_();
        phase_ = Phase::HANDSHAKE;
        // The joiner speaks first and the listener waits for its frame. The choice rests on
        // established_: without an agreed id there is nothing to present, so a joiner whose
        // earlier connection broke before the answer sends a join again.
        if (role_ == Role::JOINER) {
            if (established_)
                transmitLocked(wire::CODE_REJOIN, 0, id_ + ";" + std::to_string(lastReceived_));
            else
                transmitLocked(wire::CODE_JOIN, 0, "");
        }
    }
    runEvents();
}

void Session::onReceived(wire::Frame& frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // After dropLocked() frames of the old connection may still arrive. They are ignored, so
        // nothing behind a hole is taken before the rejoin.
        if (phase_ == Phase::LOST || !connectionOpen_) return;
        lastHeard_ = clock_();
        if (phase_ == Phase::HANDSHAKE) {
            handshakeLocked(frame);
        } else if (acknowledgeLocked(frame.ack)) {
            if (frame.seq != 0) {
                numberedLocked(frame);
            } else if (frame.code != wire::CODE_HEARTBEAT) {
                dropLocked(wire::CloseReason::OUT_OF_ORDER,
                           "protocol error: code " + std::to_string(frame.code) + " came without a number");
            }
        }
    }
    runEvents();
}

void Session::onDisconnected(wire::CloseReason reason, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // dropLocked() has already cleared connectionOpen_ when this side ended the connection, so
        // a later report of the same end does not open a second gap.
        if (!connectionOpen_ || phase_ == Phase::LOST) return;
        connectionOpen_ = false;
        if (!established_)
            phase_ = Phase::WAITING;
        else if (phase_ == Phase::UP)
            beginGapLocked(reason, message);
        else
            phase_ = Phase::GAP;  // a reconnect that failed: the gap and its grace go on
    }
    runEvents();
}

void Session::onFailed(wire::CloseReason reason, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connectionOpen_ = false;
        if (phase_ != Phase::LOST) loseLocked(reason, message, std::chrono::milliseconds(0));
    }
    runEvents();
}

// Judges frames until the two sides agree on the session. Refusals drop the connection but leave
// id_, kept_ and lastReceived_ alone, so a stranger's attempt does not end an established match.
void Session::handshakeLocked(wire::Frame& frame) {
    auto refuse = [this](const std::string& why) { dropLocked(wire::CloseReason::BAD_SESSION, why); };
    if (frame.seq != 0) return refuse("protocol error: a numbered frame before the session was agreed");
    if (role_ == Role::LISTENER) {
        if (frame.code == wire::CODE_JOIN) {
            if (established_) return refuse("a second player tried to join a match that has one");
            id_ = newId();
            established_ = true;
            // The answer must leave before resumeLocked() sends kept frames, because the joiner
            // accepts nothing but the id as its first frame. The rejoin answer below has the same
            // order for the same reason.
            transmitLocked(wire::CODE_SESSION, 0, id_);
            resumeLocked(0, true);
            return;
        }
        std::string id;
        uint32_t last = 0;
        if (frame.code == wire::CODE_REJOIN) {
            if (!parseRejoin(frame.text, id, last))
                return refuse("protocol error: a rejoin that is not ID;LAST");
            if (!established_ || id != id_) return refuse("a rejoin for another match");
            transmitLocked(wire::CODE_REJOIN, 0, id_ + ";" + std::to_string(lastReceived_));
            resumeLocked(last, false);
            return;
        }
        return refuse("protocol error: the first frame has code " + std::to_string(frame.code) +
                      ", not a join or a rejoin");
    }
    if (!established_) {
        if (frame.code != wire::CODE_SESSION || !isId(frame.text))
            return refuse("protocol error: the answer to the join is not a session id");
        id_ = frame.text;
        established_ = true;
        resumeLocked(0, true);
        return;
    }
    std::string id;
    uint32_t last = 0;
    if (frame.code != wire::CODE_REJOIN || !parseRejoin(frame.text, id, last) || id != id_)
        return refuse("protocol error: the answer to the rejoin does not name this match");
    resumeLocked(last, false);
}

// Example: frames up to 9 were sent and 5 to 9 are kept. A peerLast of 7 prunes 5, 6 and 7 and
// resends 8 and 9; 4 resends all five; 3 loses the session, as frame 4 is gone; 10 was never sent
// and drops the connection. With nothing kept, firstKept is nextSeq_, so only 9 passes. On a first
// connection peerLast is 0 and nothing is pruned.
void Session::resumeLocked(uint32_t peerLast, bool first) {
    const uint32_t highestSent = nextSeq_ - 1;
    const uint32_t firstKept = kept_.empty() ? nextSeq_ : kept_.front().seq;
    if (peerLast > highestSent) {
        dropLocked(wire::CloseReason::OUT_OF_ORDER, "protocol error: the other side claims frame " +
                                                        std::to_string(peerLast) + " of " +
                                                        std::to_string(highestSent) + " sent");
        return;
    }
    if (peerLast + 1 < firstKept) {
        // Acknowledged frames are forgotten: a peer that lacks one again cannot be brought back.
        loseLocked(wire::CloseReason::OUT_OF_ORDER,
                   "the other side lacks frame " + std::to_string(peerLast + 1) + ", which was acknowledged",
                   std::chrono::milliseconds(0));
        return;
    }
    while (!kept_.empty() && kept_.front().seq <= peerLast) {
        keptBytes_ -= kept_.front().text.size();
        kept_.pop_front();
    }
    phase_ = Phase::UP;
    // The lock is held throughout, so a send() from another thread cannot slip a newer frame
    // between the old ones.
    for (const Kept& frame : kept_) transmitLocked(frame.code, frame.seq, frame.text);
    const size_t resent = kept_.size();
    if (first) {
        if (events_.up) pending_.push_back([this] { events_.up(); });
    } else if (events_.resumed) {
        pending_.push_back([this, resent] { events_.resumed(resent); });
    }
}

// Acknowledgements are cumulative: one for 7 releases every kept frame up to 7, and a repeated or
// older one releases nothing. With nextSeq_ at 10, 9 is the highest valid value.
bool Session::acknowledgeLocked(uint32_t ack) {
    if (ack >= nextSeq_) {
        dropLocked(wire::CloseReason::OUT_OF_ORDER, "protocol error: frame " + std::to_string(ack) +
                                                        " acknowledged, " + std::to_string(nextSeq_ - 1) +
                                                        " sent");
        return false;
    }
    while (!kept_.empty() && kept_.front().seq <= ack) {
        keptBytes_ -= kept_.front().text.size();
        kept_.pop_front();
    }
    return true;
}

void Session::numberedLocked(wire::Frame& frame) {
    // With lastReceived_ at 7, frame 7 is counted as a duplicate, 8 is delivered and 9 drops the
    // connection. The drop leaves lastReceived_ at 7, so the rejoin asks for everything from 8 on.
    if (frame.seq <= lastReceived_) {
        ++duplicates_;
        return;
    }
    if (frame.seq != lastReceived_ + 1) {
        // A hole: a frame of this connection was lost. A new connection's rejoin fills it.
        dropLocked(wire::CloseReason::OUT_OF_ORDER,
                   "frame " + std::to_string(frame.seq) + " came after " + std::to_string(lastReceived_));
        return;
    }
    // From here outgoing frames acknowledge this one, possibly before deliver has run. An
    // acknowledgement means received, not handled by the owner.
    lastReceived_ = frame.seq;
    if (events_.deliver) {
        // The frame is moved out, so the caller must not read it afterwards. The lambda is mutable
        // because deliver takes a non-const reference.
        pending_.push_back([this, delivered = std::move(frame)]() mutable { events_.deliver(delivered); });
    }
}

void Session::transmitLocked(int32_t code, uint32_t seq, const std::string& text) {
    wire::Frame frame;
    frame.code = code;
    frame.seq = seq;
    frame.ack = lastReceived_;
    frame.text = text;
    lastSent_ = clock_();
    // Runs under mutex_, which is not recursive: a transport that called a handler of this session
    // from inside send(), on the same thread, would lock it twice. The same holds for
    // dropConnection() and stop().
    transport_.send(frame);
}

void Session::beginGapLocked(wire::CloseReason reason, const std::string& message) {
    phase_ = Phase::GAP;
    gapSince_ = clock_();
    gapMessage_ = message;
    if (events_.gap) pending_.push_back([this, reason, message] { events_.gap(reason, message); });
}

// Ends the connection, not the session. Only a drop from UP starts a gap; one during a reconnect's
// handshake keeps gapSince_, so a refusal 20 s into a 30 s grace leaves 10 s, not a fresh 30.
void Session::dropLocked(wire::CloseReason reason, const std::string& message) {
    if (!connectionOpen_) return;
    connectionOpen_ = false;
    transport_.dropConnection(reason, message);
    if (!established_)
        phase_ = Phase::WAITING;
    else if (phase_ == Phase::UP)
        beginGapLocked(reason, message);
    else
        phase_ = Phase::GAP;
}

// Does not check for LOST itself. Callers do so beforehand, which is what keeps the lost event
// from being raised twice.
void Session::loseLocked(wire::CloseReason reason, const std::string& message,
                         std::chrono::milliseconds linger) {
    phase_ = Phase::LOST;
    connectionOpen_ = false;
    transport_.stop(linger);
    if (events_.lost) pending_.push_back([this, reason, message] { events_.lost(reason, message); });
}

void Session::runEvents() {
    // Taken before mutex_, so callers must have released mutex_ already. Other threads wait here
    // while an event runs, even if they raised none; a handler must therefore not wait for a
    // thread that is inside send() or tick().
    std::lock_guard<std::recursive_mutex> running(eventMutex_);
    for (;;) {
        std::function<void()> event;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty()) return;
            event = std::move(pending_.front());
            // Removed before it runs, because an event that calls send() or stop() enters
            // runEvents() again on the same thread. That inner call then drains the later events
            // before the outer one returns.
            pending_.pop_front();
        }
        event();
    }
}
