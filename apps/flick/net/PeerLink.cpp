/*
 * Carries a session's frames over TCP, one connection at a time, for the listening and the joining
 * side alike. A single thread in run() polls the sockets: an accepted or dialled socket waits in
 * pending_ until its hello is read, then promote() makes it current_, and closeCurrent() ends it
 * so that another can follow. Other threads leave outgoing bytes and requests to drop or stop
 * under mutex_ and wake the thread through a pipe. A listenFd_ below zero marks the joining side,
 * which dials again by itself.
 */
#include "net/PeerLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

/// How long unsent frames may take to leave when the link is destroyed.
constexpr std::chrono::milliseconds LINGER{1000};
/// Pause between two attempts to reach a listening peer.
constexpr std::chrono::milliseconds RETRY_PAUSE{200};
/// How long one attempt waits for the peer's answer to the connection request. The system resends the
/// request meanwhile; a slow road (a second of round trip and more) must not cut the attempt short.
constexpr std::chrono::milliseconds DIAL_ATTEMPT{5000};
constexpr size_t READ_CHUNK = 64 * 1024;
/// Connections waiting for their hello at once; a new one beyond them closes the oldest.
constexpr size_t MAX_PENDING = 16;

std::string errorText(int error) {
    return std::strerror(error);
}

void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

// A moment already past gives 0 and not a negative number, which poll() would take as no time
// limit. Part of a millisecond is cut off, so 0.4 ms left also gives 0. The cap keeps the value
// within an int: 90 s left gives 60000.
int millisUntil(Clock::time_point when, Clock::time_point now) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
    return left < 0 ? 0 : int(std::min<int64_t>(left, 60000));
}

/// Writes what the socket takes now; false on an error.
bool writeOut(int fd, const std::string& bytes, size_t& written, std::atomic<uint64_t>& counter) {
    while (written < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error instead of
        // a signal that would end the program. The position outlives the call: if the socket takes
        // 700 of 1000 bytes and is then full, the result is true and the next call goes on at byte
        // 700.
        const ssize_t n =
            ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno == EINTR) continue;
            return false;
        }
        written += size_t(n);
        counter += uint64_t(n);
    }
    return true;
}

}  // namespace

// Binds at once and not in start(), so that a port in use is reported to the caller through
// `error`. Peers that connect before the thread runs wait in the system's queue until acceptAll()
// fetches them.
std::unique_ptr<PeerLink> PeerLink::listen(const std::string& host, int port, const wire::Hello& hello,
                                           std::string& error) {
    std::unique_ptr<PeerLink> link(new PeerLink());
    link->hello_ = hello;
    addrinfo hints{};
    // With no host given, the null name and AI_PASSIVE below mean every local IPv4 address; a
    // named host may be IPv4 or IPv6.
    hints.ai_family = host.empty() ? AF_INET : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        error = "cannot listen on '" + host + "': " + gai_strerror(rc);
        return nullptr;
    }
    int lastError = 0;
    for (addrinfo* a = found; a && link->listenFd_ < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        const int yes = 1;
        // Lets the port be bound again right after an earlier run, while its old connections are
        // still timing out in the system.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 8) != 0) {
            lastError = errno;
            ::close(fd);
            continue;
        }
        link->listenFd_ = fd;
    }
    freeaddrinfo(found);
    if (link->listenFd_ < 0) {
        error = "cannot listen on port " + service + ": " + errorText(lastError);
        return nullptr;
    }
    // Port 0 asks the system to choose a free one, so the port in use is read back from the
    // socket.
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    getsockname(link->listenFd_, reinterpret_cast<sockaddr*>(&bound), &size);
    link->localPort_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                   : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    // acceptAll() accepts until the call fails; on a blocking socket it would hang there once the
    // queue is empty.
    setNonBlocking(link->listenFd_);
    return link;
}

// Only notes where to dial. The first attempt is made by the thread, and the time in `retryFor`
// counts from start(), not from here.
std::unique_ptr<PeerLink> PeerLink::connect(const std::string& host, int port, const wire::Hello& hello,
                                            std::chrono::milliseconds retryFor) {
    std::unique_ptr<PeerLink> link(new PeerLink());
    link->hello_ = hello;
    link->connectHost_ = host;
    link->connectPort_ = port;
    link->retryFor_ = retryFor;
    return link;
}

PeerLink::~PeerLink() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A stop already requested keeps its own linger time.
            if (!stopRequested_) {
                stopRequested_ = true;
                stopLinger_ = LINGER;
            }
        }
        wake();
        // The thread uses the descriptors closed below, so it must have ended first. Otherwise it
        // could go on with a number that the system has meanwhile given to another file.
        thread_.join();
    }
    for (Connection& c : pending_)
        if (c.fd >= 0) ::close(c.fd);
    for (int fd : {current_.fd, dialFd_, listenFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0) ::close(fd);
}

void PeerLink::start(Events events) {
    if (thread_.joinable()) return;
    events_ = std::move(events);
    // Both ends are non-blocking: wake() must not wait on a full pipe, and drainWake() reads until
    // nothing is left.
    if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        finished_ = true;
        if (events_.failed) events_.failed(wire::CloseReason::LOCAL, "no pipe for the network thread");
        return;
    }
    giveUpAt_ = Clock::now() + retryFor_;
    nextDial_ = Clock::now();
    thread_ = std::thread([this] { run(); });
}

// False means only that the frame breaks the wire's limits. A frame given while no connection is
// up, or after a stop, is dropped and still returns true.
bool PeerLink::send(const wire::Frame& frame, std::string* why) {
    std::string reason;
    if (!wire::canSend(frame.code, frame.text, reason)) {
        if (why) *why = reason;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!connected_ || stopRequested_) return true;
        // The whole frame is appended under the lock, so frames from several threads cannot mix
        // their bytes.
        outgoing_ += wire::encodeNumbered(frame);
    }
    wake();
    return true;
}

// Only records the request; run() closes the socket and reports it, so no event runs inside this
// call. Clearing connected_ also makes a second call return at once, which keeps the first reason.
void PeerLink::dropConnection(wire::CloseReason reason, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!connected_ || dropRequested_) return;
        dropRequested_ = true;
        dropReason_ = reason;
        dropMessage_ = message;
        // Nothing more goes on a connection being dropped.
        connected_ = false;
    }
    wake();
}

void PeerLink::stop(std::chrono::milliseconds linger) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopRequested_) return;
        stopRequested_ = true;
        stopLinger_ = linger;
    }
    wake();
}

wire::Hello PeerLink::peerHello() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peerHello_;
}

bool PeerLink::flush(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // An empty queue counts as flushed, even with no connection up. The bytes have then
            // been handed to the system, which does not mean that the peer has read them.
            if (outWritten_ == outgoing_.size()) return true;
            if (!connected_) return false;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void PeerLink::wake() {
    if (wakeFds_[1] < 0) return;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &byte, 1);
}

void PeerLink::drainWake() {
    char drain[64];
    while (::read(wakeFds_[0], drain, sizeof drain) > 0) {
    }
}

std::string PeerLink::where() const {
    return connectHost_ + ":" + std::to_string(connectPort_);
}

void PeerLink::configureSocket(int fd) {
    setNonBlocking(fd);
    const int yes = 1;
    // Small frames leave at once instead of being held back until earlier data is acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // The session sends a heartbeat after a quiet second and takes five silent seconds as a gap; the
    // system's own limits agree with it: keep-alive probes after two idle seconds, one a second, three
    // unanswered ones, and data unacknowledged for five seconds, end the connection. A shorter limit ends
    // connections on a lossy road that the session would have kept.
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &yes, sizeof yes);
    const int idle = 2, interval = 1, count = 3;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    const unsigned int userTimeoutMillis = 5000;
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMillis, sizeof userTimeoutMillis);
}

// The finished_ flag lets one `failed` event through at most and silences the events after it. It
// is set before the call, so the link already counts as finished while the event runs.
void PeerLink::fail(wire::CloseReason reason, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    connected_ = false;
    if (events_.failed) events_.failed(reason, message);
}

void PeerLink::acceptAll() {
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (pending_.size() >= MAX_PENDING) {
            // The oldest caller still without a hello makes room: many silent callers cannot keep the
            // real peer out.
            ::close(pending_.front().fd);
            pending_.erase(pending_.begin());
        }
        configureSocket(fd);
        Connection c;
        c.fd = fd;
        // Our hello is queued without waiting for the peer's. Both sides do this, so neither waits
        // for the other to speak first.
        c.out = wire::encode(wire::CODE_HELLO, hello_.text());
        c.helloDeadline = Clock::now() + helloTimeout_;
        pending_.push_back(std::move(c));
    }
}

// The name is looked up again for each attempt, so a changed address is picked up. The loop ends
// at the first address whose connection request is under way; only an address that fails at once
// leads on to the next.
void PeerLink::startDial() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(connectPort_);
    const int rc = getaddrinfo(connectHost_.c_str(), service.c_str(), &hints, &found);
    const Clock::time_point now = Clock::now();
    // Set before the outcome is known, so a failed lookup or an immediate refusal also waits out
    // the pause.
    nextDial_ = now + RETRY_PAUSE;
    if (rc != 0) {
        lastDialError_ = gai_strerror(rc);
        return;
    }
    for (addrinfo* a = found; a && dialFd_ < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastDialError_ = errorText(errno);
            continue;
        }
        // On a non-blocking socket EINPROGRESS is the normal answer: the request is on its way,
        // and finishDial() learns how it ended.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            lastDialError_ = errorText(errno);
            ::close(fd);
            continue;
        }
        dialFd_ = fd;
        dialUntil_ = now + DIAL_ATTEMPT;
    }
    freeaddrinfo(found);
}

// Poll reports the socket when the attempt has succeeded and also when it has failed; SO_ERROR
// tells which. A connected socket joins pending_ exactly like an accepted one, so both sides share
// the hello check.
void PeerLink::finishDial(Clock::time_point now) {
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(dialFd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
        lastDialError_ = errorText(error);
        ::close(dialFd_);
        dialFd_ = -1;
        nextDial_ = now + RETRY_PAUSE;
        return;
    }
    const int fd = dialFd_;
    dialFd_ = -1;
    configureSocket(fd);
    Connection c;
    c.fd = fd;
    c.out = wire::encode(wire::CODE_HELLO, hello_.text());
    c.helloDeadline = now + helloTimeout_;
    pending_.push_back(std::move(c));
}

void PeerLink::closePending(Connection& connection, const std::string& why) {
    if (connection.fd >= 0) ::close(connection.fd);
    // The entry stays in the list with -1 as its mark, and run() removes it on its next pass.
    // Erasing it here would upset the loops over pending_ that call this.
    connection.fd = -1;
    if (listenFd_ < 0) {
        // The joining side tries again.
        lastDialError_ = why;
        nextDial_ = Clock::now() + RETRY_PAUSE;
    }
}

// Moves one connection's hello exchange on by a step. False means that the connection has left the
// waiting list, whether closed or promoted.
bool PeerLink::servePending(Connection& c, short revents) {
    if (revents & POLLOUT) {
        if (!writeOut(c.fd, c.out, c.written, bytesSent_)) {
            closePending(c, "write failed: " + errorText(errno));
            return false;
        }
    }
    // Hang-ups and errors go through recv() too, which returns the end of the stream or the error
    // itself.
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) return true;
    char chunk[4096];
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        closePending(c, "read failed: " + errorText(errno));
        return false;
    }
    if (n == 0) {
        closePending(c, "the other side closed the connection before its hello");
        return false;
    }
    c.decoder.feed(chunk, size_t(n));
    wire::Frame frame;
    // One frame is taken and no more. Bytes that came behind the hello stay in the decoder, and
    // promote() reads them under the numbered format.
    const wire::Decoder::Result result = c.decoder.next(frame);
    if (result == wire::Decoder::Result::NEED_MORE) return true;
    if (result == wire::Decoder::Result::CLOSE) {
        closePending(c, std::string("protocol error: ") + wire::reasonName(c.decoder.error()));
        return false;
    }
    wire::Hello peer;
    if (frame.code != wire::CODE_HELLO) {
        closePending(
            c, "protocol error: the first frame has code " + std::to_string(frame.code) + ", not a hello");
        return false;
    }
    if (!wire::Hello::parse(frame.text, peer)) {
        closePending(c, "protocol error: the hello '" + frame.text + "' is not version;mode;period");
        return false;
    }
    const std::string difference = wire::Hello::difference(hello_, peer);
    if (!difference.empty()) {
        // Before any connection has succeeded, a differing hello means that the two games cannot
        // play together, and the link gives up. Later it costs only this one connection, and the
        // session can still get its real peer back.
        if (!everConnected_) {
            // Our own hello still leaves, so that the peer sees the difference too.
            writeOut(c.fd, c.out, c.written, bytesSent_);
            lingerAndClose(c.fd, Clock::now() + LINGER);
            c.fd = -1;
            fail(wire::CloseReason::MISMATCH, difference);
            return false;
        }
        closePending(c, difference);
        return false;
    }
    promote(c, peer);
    return false;
}

void PeerLink::promote(Connection& c, const wire::Hello& peer) {
    // The new connection wins, since the peer may have lost the old one before this side noticed.
    // Closing it first keeps the events in order: `disconnected` for the old, then `connected` for
    // the new.
    if (current_.fd >= 0) closeCurrent(wire::CloseReason::PEER_CLOSED, "the other side connected again");
    current_.fd = c.fd;
    c.fd = -1;
    current_.decoder = std::move(c.decoder);
    // The hello travels without sequence numbers; everything after it carries them.
    current_.decoder.setNumbered(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The rest of the hello goes before anything numbered.
        outgoing_ = c.out.substr(c.written);
        outWritten_ = 0;
        dropRequested_ = false;
        peerHello_ = peer;
        connected_ = true;
    }
    // Since connected_ is already set, the session can send from inside the `connected` event.
    const bool first = !everConnected_;
    everConnected_ = true;
    if (events_.connected && !finished_) events_.connected(first);
    // Frames that came right behind the hello.
    wire::Frame frame;
    for (;;) {
        const wire::Decoder::Result result = current_.decoder.next(frame);
        if (result == wire::Decoder::Result::NEED_MORE) break;
        if (result == wire::Decoder::Result::CLOSE) {
            closeCurrent(current_.decoder.error(),
                         std::string("protocol error: ") + wire::reasonName(current_.decoder.error()));
            return;
        }
        // The `connected` event or an earlier frame's event may have asked for a drop; the frames
        // still in the decoder are then not reported.
        if (!connected_) break;
        if (events_.received && !finished_) events_.received(frame);
    }
}

// Unsent bytes and a half-read frame are thrown away, as they mean nothing on the next connection;
// the session must resend what matters. All state is reset before the event, and the lock is
// released, because the event may call send(), which takes the same mutex.
void PeerLink::closeCurrent(wire::CloseReason reason, const std::string& message) {
    if (current_.fd < 0) return;
    ::close(current_.fd);
    current_.fd = -1;
    current_.decoder = wire::Decoder();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connected_ = false;
        outgoing_.clear();
        outWritten_ = 0;
        dropRequested_ = false;
    }
    if (listenFd_ < 0) nextDial_ = Clock::now();  // dial again at once
    if (events_.disconnected && !finished_) events_.disconnected(reason, message);
}

bool PeerLink::writeCurrent() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writeOut(current_.fd, outgoing_, outWritten_, bytesSent_)) return false;
    if (outWritten_ == outgoing_.size()) {
        outgoing_.clear();
        outWritten_ = 0;
    } else if (outWritten_ > READ_CHUNK * 16) {
        outgoing_.erase(0, outWritten_);
        outWritten_ = 0;
    }
    return true;
}

bool PeerLink::serveCurrent(short revents) {
    if ((revents & POLLOUT) && !writeCurrent()) {
        closeCurrent(wire::CloseReason::WRITE_ERROR, "write failed: " + errorText(errno));
        return false;
    }
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) return true;
    // The buffer is a member, so its 64 KiB are allocated once and not for each read.
    std::string& chunk = readBuffer_;
    if (chunk.size() != READ_CHUNK) chunk.assign(READ_CHUNK, '\0');
    const ssize_t n = ::recv(current_.fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        closeCurrent(wire::CloseReason::READ_ERROR, "read failed: " + errorText(errno));
        return false;
    }
    if (n == 0) {
        // The decoder knows whether a frame was begun: an end between frames is an ordinary close,
        // one inside a frame is a short read.
        const wire::CloseReason reason = current_.decoder.endOfStream();
        closeCurrent(reason, reason == wire::CloseReason::SHORT_READ
                                 ? "the connection ended inside a frame"
                                 : "the other side closed the connection");
        return false;
    }
    current_.decoder.feed(chunk.data(), size_t(n));
    wire::Frame frame;
    for (;;) {
        const wire::Decoder::Result result = current_.decoder.next(frame);
        if (result == wire::Decoder::Result::NEED_MORE) return true;
        if (result == wire::Decoder::Result::CLOSE) {
            closeCurrent(current_.decoder.error(),
                         std::string("protocol error: ") + wire::reasonName(current_.decoder.error()));
            return false;
        }
        if (events_.received && !finished_) events_.received(frame);
        // The session may have dropped the connection from inside the event.
        if (!connected_) return true;
    }
}

void PeerLink::lingerAndClose(int fd, Clock::time_point until) {
    // Half-close, then read until the peer closes too: closing with unread bytes would reset the
    // connection and could destroy what the peer has not read yet.
    shutdown(fd, SHUT_WR);
    char drain[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The time left is worked out anew on each round, so a peer that keeps sending cannot
        // stretch the wait beyond `until`.
        const int left = millisUntil(until, Clock::now());
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        const ssize_t n = ::recv(fd, drain, sizeof drain, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    ::close(fd);
}

// Each pass takes the requests, deals with deadlines, dials if needed, then polls and serves what
// is ready. It returns after a stop is carried out or the link has failed; sockets still open then
// are closed by the destructor.
void PeerLink::run() {
    Clock::time_point stopUntil{};
    bool stopping = false;
    for (;;) {
        const Clock::time_point now = Clock::now();
        bool drop = false, stop = false, pendingOut = false;
        wire::CloseReason dropReason = wire::CloseReason::LOCAL;
        std::string dropMessage;
        std::chrono::milliseconds linger{0};
        {
            // The requests are copied and acted on after the lock is released: closeCurrent()
            // takes the same mutex and would otherwise wait for itself.
            std::lock_guard<std::mutex> lock(mutex_);
            drop = dropRequested_;
            dropReason = dropReason_;
            dropMessage = dropMessage_;
            stop = stopRequested_;
            linger = stopLinger_;
            pendingOut = outWritten_ < outgoing_.size();
        }
        if (stop && !stopping) {
            stopping = true;
            stopUntil = now + linger;
            finished_ = true;  // no event after a stop
        }
        // The request may be older than the socket's own end; the check on the descriptor keeps it
        // from being acted on with no connection open.
        if (drop && current_.fd >= 0 && !stopping) closeCurrent(dropReason, dropMessage);
        // A stop is complete when the queue is empty, the linger time is over or the connection is
        // gone. Until then the passes go on as usual to write out the rest, with events silenced
        // by finished_.
        if (stopping && (!pendingOut || now >= stopUntil || current_.fd < 0)) {
            if (current_.fd >= 0) {
                // At least 100 ms are left for the peer to close. With stop(0 ms) the linger ends
                // at `now`, and the wait still lasts until 100 ms later.
                lingerAndClose(current_.fd, std::max(stopUntil, now + std::chrono::milliseconds(100)));
                current_.fd = -1;
            }
            connected_ = false;
            return;
        }
        // Pending connections whose hello is late are closed.
        for (Connection& c : pending_)
            if (c.fd >= 0 && now >= c.helloDeadline)
                closePending(
                    c, "no hello within " +
                           std::to_string(
                               std::chrono::duration_cast<std::chrono::seconds>(helloTimeout_).count()) +
                           " s");
        pending_.erase(
            std::remove_if(pending_.begin(), pending_.end(), [](const Connection& c) { return c.fd < 0; }),
            pending_.end());
        if (finished_ && !stopping) return;
        // The joining side dials when it has nothing else.
        if (!stopping && listenFd_ < 0 && current_.fd < 0 && pending_.empty() && dialFd_ < 0) {
            // The limit holds only until the first connection; after that the joining side dials
            // until it is stopped. It is tested between attempts, so one under way may run past
            // it: with 3 s allowed, a dial begun at 2.9 s can last until 7.9 s.
            if (!everConnected_ && now >= giveUpAt_) {
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(retryFor_).count();
                fail(wire::CloseReason::CONNECT_FAILED, "cannot reach the other player at " + where() +
                                                            " within " + std::to_string(seconds) + " s (" +
                                                            lastDialError_ + ")");
                return;
            }
            if (now >= nextDial_) startDial();
        }
        if (dialFd_ >= 0 && now >= dialUntil_) {
            ::close(dialFd_);
            dialFd_ = -1;
            lastDialError_ = "no answer";
            // This attempt has already waited its 5 s, so the next needs no pause, unlike a
            // refusal, which can come back at once.
            nextDial_ = now;
        }

        // The list is rebuilt on each pass, and the noted positions tell where each kind of socket
        // begins. A kind with no socket takes no room, so its position may belong to the next
        // kind; the tests after poll() make sure that the entry is the right one.
        std::vector<pollfd> fds;
        fds.push_back({wakeFds_[0], POLLIN, 0});
        const size_t listenAt = fds.size();
        if (listenFd_ >= 0 && !stopping) fds.push_back({listenFd_, POLLIN, 0});
        const size_t dialAt = fds.size();
        if (dialFd_ >= 0) fds.push_back({dialFd_, POLLOUT, 0});
        const size_t pendingAt = fds.size();
        for (Connection& c : pending_)
            fds.push_back({c.fd, short(POLLIN | (c.written < c.out.size() ? POLLOUT : 0)), 0});
        const size_t currentAt = fds.size();
        // Writability is asked for only while bytes wait, since an idle socket is nearly always
        // writable and poll() would return without pause. A frame queued after the copy above is
        // not missed: send() also writes to the pipe, and the next pass sees it.
        if (current_.fd >= 0) fds.push_back({current_.fd, short(POLLIN | (pendingOut ? POLLOUT : 0)), 0});

        // The sleep ends at the nearest deadline that applies, or after 60 s; requests from other
        // threads cut it short through the pipe.
        Clock::time_point wakeAt = now + std::chrono::seconds(60);
        for (const Connection& c : pending_) wakeAt = std::min(wakeAt, c.helloDeadline);
        if (dialFd_ >= 0) wakeAt = std::min(wakeAt, dialUntil_);
        if (listenFd_ < 0 && current_.fd < 0 && pending_.empty() && dialFd_ < 0)
            wakeAt = std::min(wakeAt, everConnected_ ? nextDial_ : std::min(nextDial_, giveUpAt_));
        if (stopping) wakeAt = std::min(wakeAt, stopUntil);
        // At least 1 ms: the rounding in millisUntil() would otherwise give 0 just before a
        // deadline and make the loop spin until it is reached.
        const int timeout = std::max(1, millisUntil(wakeAt, now));
        if (poll(fds.data(), nfds_t(fds.size()), timeout) < 0) {
            if (errno == EINTR) continue;
            fail(wire::CloseReason::READ_ERROR, "poll failed: " + errorText(errno));
            return;
        }
        if (fds[0].revents) drainWake();
        if (listenFd_ >= 0 && !stopping && (fds[listenAt].revents & POLLIN)) acceptAll();
        if (dialFd_ >= 0 && fds.size() > dialAt && fds[dialAt].fd == dialFd_ &&
            (fds[dialAt].revents & (POLLOUT | POLLERR | POLLHUP)))
            finishDial(Clock::now());
        if (current_.fd >= 0 && fds.size() > currentAt && fds[currentAt].fd == current_.fd &&
            fds[currentAt].revents)
            serveCurrent(fds[currentAt].revents);
        // Pending connections last: one may become current and would then be served twice.
        const size_t pendingCount = currentAt - pendingAt;
        // Only entries that were in the list when poll() was called are looked at. acceptAll() may
        // have removed the oldest and shifted the others, so the descriptors are compared; an
        // entry that no longer matches is reported again by the next poll.
        for (size_t i = 0; i < pendingCount && i < pending_.size() && !finished_; ++i) {
            Connection& c = pending_[i];
            if (c.fd >= 0 && fds[pendingAt + i].fd == c.fd && fds[pendingAt + i].revents)
                servePending(c, fds[pendingAt + i].revents);
        }
        if (finished_ && !stopping) return;
    }
}
