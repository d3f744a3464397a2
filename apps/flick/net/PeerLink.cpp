/*
 * Carries frames between two players over one TCP connection, served by a thread of its own.
 * listen or connect prepares the link, start launches run, and run obtains a socket through
 * acceptPeer or connectPeer, configures it and stays in exchange until the link ends. send,
 * sayGoodbye and close only change shared state under the mutex, then write a byte to a pipe that
 * ends the thread's poll. Frames sent before the peer's hello is accepted wait in held_ and then
 * follow our own hello. Events are called on the network thread, except when start itself fails.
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

#include <cerrno>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

/// How long unsent frames may take to leave when the link closes here.
constexpr std::chrono::milliseconds LINGER{1000};
/// Pause between two attempts to reach a listening peer.
constexpr std::chrono::milliseconds RETRY_PAUSE{200};
// Besides sizing one read, sixteen of these set the point at which writeSome trims its buffer.
constexpr size_t READ_CHUNK = 64 * 1024;

std::string errorText(int error) {
    return std::strerror(error);
}

void setNonBlocking(int fd) {
    // The flags are read first so that the others already set on the descriptor survive.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

int remainingMillis(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A passed deadline gives 0, because poll takes a negative number as waiting without end.
    return left < 0 ? 0 : int(left);
}

}  // namespace

std::unique_ptr<PeerLink> PeerLink::listen(const std::string& host, int port, const wire::Hello& hello,
                                           std::string& error) {
    std::unique_ptr<PeerLink> link(new PeerLink());
    link->hello_ = hello;
    addrinfo hints{};
    // An empty host listens on every local IPv4 interface, since a null name with AI_PASSIVE
    // yields the wildcard address. A named host may resolve to either family.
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
    // The first address that can be bound wins; the error is reported only when none could.
    for (addrinfo* a = found; a && link->listenFd_ < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        const int yes = 1;
        // Without this, a restart soon after a match could fail to bind while old connections on
        // the port are still in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1) != 0) {
            // errno is kept before close, which may overwrite it.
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
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    // With port 0 the system picks a free port, so the real number is read back from the socket.
    getsockname(link->listenFd_, reinterpret_cast<sockaddr*>(&bound), &size);
    link->localPort_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                   : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    // A caller may vanish between poll and accept; a blocking accept would then hang and miss a
    // close request.
    setNonBlocking(link->listenFd_);
    return link;
}

std::unique_ptr<PeerLink> PeerLink::connect(const std::string& host, int port, const wire::Hello& hello,
                                            std::chrono::milliseconds retryFor) {
    // Nothing is dialled here. connectPeer resolves and connects on the network thread, so a
    // failure arrives through the closed event and not as a null link.
    std::unique_ptr<PeerLink> link(new PeerLink());
    link->hello_ = hello;
    link->connectHost_ = host;
    link->connectPort_ = port;
    link->retryFor_ = retryFor;
    return link;
}

PeerLink::~PeerLink() {
    // The thread uses the descriptors closed below, so it is joined first; that can take about as
    // long as LINGER when frames are still unsent. The link must not be destroyed from within one
    // of its events, as these run on the very thread being joined.
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closeRequested_ = true;
        }
        wake();
        thread_.join();
    }
    for (int fd : {fd_, listenFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0) ::close(fd);
}

void PeerLink::start(Events events) {
    // A second start is ignored, which also keeps events_ from being replaced while the thread
    // uses it.
    if (thread_.joinable()) return;
    events_ = std::move(events);
    // Both ends are non-blocking: draining the pipe stops when it is empty, and waking never
    // stalls the caller.
    if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        closed_ = true;
        if (events_.closed) events_.closed(wire::CloseReason::LOCAL, "no pipe for the network thread");
        return;
    }
    thread_ = std::thread([this] { run(); });
}

bool PeerLink::send(int32_t code, const std::string& text, std::string* why) {
    std::string reason;
    if (!wire::canSend(code, text, reason)) {
        if (why) *why = reason;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // On a closing link the frame is dropped and the result is still true. False means that
        // the frame itself cannot be sent; true does not promise that it arrives.
        if (closed_ || goodbyeAfterQueue_ || closeRequested_) return true;
        (up_ ? outgoing_ : held_) += wire::encode(code, text);
    }
    wake();
    return true;
}

void PeerLink::sayGoodbye() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_ || goodbyeAfterQueue_) return;
        // The goodbye goes behind all queued frames, and the flag makes send drop whatever comes
        // later. Before the hellos are settled a goodbye has no place in the stream, so the link
        // is just closed.
        if (up_) {
            outgoing_ += wire::encode(wire::CODE_GOODBYE, "");
            goodbyeAfterQueue_ = true;
        } else {
            closeRequested_ = true;
        }
    }
    wake();
}

void PeerLink::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closeRequested_ = true;
    }
    wake();
}

bool PeerLink::flush(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Success means that the system has taken every byte, not that the peer has read them.
            // It is tested before closed_, so a link that closed with nothing left unsent still
            // returns true.
            if (held_.empty() && written_ == outgoing_.size()) return true;
            if (closed_) return false;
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

void PeerLink::finish(wire::CloseReason reason, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first reason counts, so the closed event is not raised twice from here.
        if (closed_) return;
        closed_ = true;
        up_ = false;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        // Set to -1 so that the destructor does not close the same number again, which by then
        // might belong to another descriptor.
        fd_ = -1;
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    // Called with the mutex released, so the handler may call send or flush without locking itself
    // out.
    if (events_.closed) events_.closed(reason, message);
}

void PeerLink::run() {
    // On failure the closed event has already been raised, so there is nothing left to report.
    if (!establish()) return;
    configureSocket();
    exchange();
}

bool PeerLink::establish() {
    return listenFd_ >= 0 ? acceptPeer() : connectPeer();
}

bool PeerLink::acceptPeer() {
    for (;;) {
        // The wait has no time limit; a caller or a byte in the wake pipe ends it.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            finish(wire::CloseReason::READ_ERROR, "waiting for the peer failed: " + errorText(errno));
            return false;
        }
        if (fds[1].revents) {
            char drain[64];
            // The pipe is emptied because poll would otherwise return at once on every later
            // round.
            while (::read(wakeFds_[0], drain, sizeof drain) > 0) {
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (closeRequested_) {
                closed_ = true;
            }
        }
        if (closed_) {
            if (events_.closed) events_.closed(wire::CloseReason::LOCAL, "closed before a peer connected");
            return false;
        }
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            // The caller may already be gone again; the link then goes on listening.
            if (fd < 0) continue;
            fd_ = fd;
            // One peer: later callers are refused.
            ::close(listenFd_);
            listenFd_ = -1;
            return true;
        }
    }
}

bool PeerLink::connectPeer() {
    const auto deadline = Clock::now() + retryFor_;
    std::string lastError = "no address";
    const std::string where = connectHost_ + ":" + std::to_string(connectPort_);
    // This is both the pause between rounds and the check for a close: it sleeps on the wake pipe,
    // so close cuts the pause short. A wake-up from send ends the pause too, but returns false and
    // the next round starts.
    auto stopRequested = [this](int waitMillis) {
        pollfd wakeFd{wakeFds_[0], POLLIN, 0};
        poll(&wakeFd, 1, waitMillis);
        char drain[64];
        while (::read(wakeFds_[0], drain, sizeof drain) > 0) {
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return closeRequested_;
    };
    for (;;) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(connectPort_);
        // The name is resolved anew in each round, so one that becomes known only later is still
        // found.
        const int rc = getaddrinfo(connectHost_.c_str(), service.c_str(), &hints, &found);
        if (rc != 0) lastError = gai_strerror(rc);
        for (addrinfo* a = rc == 0 ? found : nullptr; a && fd_ < 0; a = a->ai_next) {
            const int fd =
                socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0) {
                lastError = errorText(errno);
                continue;
            }
            // On a non-blocking socket EINPROGRESS is the normal answer: the connection is still
            // being made.
            if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
                lastError = errorText(errno);
                ::close(fd);
                continue;
            }
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFds_[0], POLLIN, 0}};
            // Each address gets at most a second: with 5000 ms left it waits 1000, with 300 left
            // 300, and with nothing left 1. The wake pipe is watched too, so a slow address does
            // not hold up a close.
            poll(fds, 2, std::max(1, std::min(1000, remainingMillis(deadline))));
            // Being writable only says that the attempt is over; SO_ERROR tells whether it
            // succeeded.
            int error = 0;
            socklen_t size = sizeof error;
            if ((fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) &&
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                fd_ = fd;
                break;
            }
            lastError = error ? errorText(error) : "no answer";
            ::close(fd);
        }
        if (found) freeaddrinfo(found);
        if (fd_ >= 0) return true;
        // The deadline is tested after a round, so even a retryFor_ of zero makes one attempt, and
        // once it has passed no pause is added.
        if (Clock::now() >= deadline ||
            stopRequested(int(std::min<int64_t>(RETRY_PAUSE.count(), remainingMillis(deadline))))) {
            bool local = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Either the deadline or a close request may have ended the loop; the flag decides
                // which reason is reported.
                local = closeRequested_;
            }
            // Whole seconds only: 1500 ms reads as "within 1 s".
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(retryFor_).count();
            if (local)
                finish(wire::CloseReason::LOCAL, "closed before the peer was reached");
            else
                finish(wire::CloseReason::CONNECT_FAILED, "cannot reach the other player at " + where +
                                                              " within " + std::to_string(seconds) + " s (" +
                                                              lastError + ")");
            return false;
        }
    }
}

void PeerLink::configureSocket() {
    // A socket from accept4 does not inherit non-blocking mode from the listening one, so it is
    // set here for both ways in.
    setNonBlocking(fd_);
    const int yes = 1;
    // Small frames leave at once instead of waiting for earlier data to be acknowledged.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // A peer that vanishes without closing (a cable pulled, a machine gone) is noticed within about two
    // seconds: keep-alive probes after one idle second, and unacknowledged data or probes time out.
    setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &yes, sizeof yes);
    const int idle = 1, interval = 1, count = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    const unsigned int userTimeoutMillis = 1000;
    setsockopt(fd_, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMillis, sizeof userTimeoutMillis);
}

bool PeerLink::writeSome() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (written_ < outgoing_.size()) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error return; otherwise
        // SIGPIPE would by default end the whole process.
        const ssize_t n = ::send(fd_, outgoing_.data() + written_, outgoing_.size() - written_,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            // The system's buffer is full; the rest stays queued until poll reports room again.
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            if (errno == EINTR) continue;
            return false;
        }
        written_ += size_t(n);
        bytesSent_ += uint64_t(n);
    }
    if (written_ == outgoing_.size()) {
        outgoing_.clear();
        written_ = 0;
    } else if (written_ > READ_CHUNK * 16) {
        // Erasing the front moves everything behind it, so it is done only once more than 64 KiB *
        // 16 = 1 MiB has been sent.
        outgoing_.erase(0, written_);
        written_ = 0;
    }
    return true;
}

void PeerLink::exchange() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The hello goes first; everything else waits for the peer's.
        outgoing_ = wire::encode(wire::CODE_HELLO, hello_.text());
        written_ = 0;
    }
    wire::Decoder decoder;
    bool helloSeen = false;
    std::string chunk(READ_CHUNK, '\0');
    Clock::time_point lingerUntil{};
    bool lingering = false;
    wire::CloseReason lingerReason = wire::CloseReason::LOCAL;
    std::string lingerMessage;

    for (;;) {
        bool pendingOut = false;
        bool goodbyeDone = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pendingOut = written_ < outgoing_.size();
            // A goodbye is done only when the queue, with the goodbye at its end, has been
            // written.
            goodbyeDone = goodbyeAfterQueue_ && !pendingOut;
            // Lingering begins once, so a close that comes during a mismatch neither extends the
            // time nor replaces the reason.
            if (closeRequested_ && !lingering) {
                lingering = true;
                lingerUntil = Clock::now() + LINGER;
                lingerReason = wire::CloseReason::LOCAL;
                lingerMessage = "closed here";
            }
        }
        if (goodbyeDone) {
            // Shutting down the sending side ends the stream behind the goodbye already queued in
            // the system.
            shutdown(fd_, SHUT_WR);
            finish(wire::CloseReason::LOCAL, "said goodbye");
            return;
        }
        if (lingering && (!pendingOut || Clock::now() >= lingerUntil)) {
            finish(lingerReason, lingerMessage);
            return;
        }
        // Room to write is asked for only while something is queued: an idle socket is nearly
        // always writable, and poll would spin.
        pollfd fds[2] = {{fd_, short(POLLIN | (pendingOut ? POLLOUT : 0)), 0}, {wakeFds_[0], POLLIN, 0}};
        const int timeout = lingering ? std::max(1, remainingMillis(lingerUntil)) : -1;
        if (poll(fds, 2, timeout) < 0) {
            if (errno == EINTR) continue;
            finish(wire::CloseReason::READ_ERROR, "poll failed: " + errorText(errno));
            return;
        }
        if (fds[1].revents) {
            char drain[64];
            while (::read(wakeFds_[0], drain, sizeof drain) > 0) {
            }
        }
        if ((fds[0].revents & POLLOUT) && !writeSome()) {
            // While closing, a failed write or read is reported under the reason for closing,
            // which came first.
            if (lingering) return finish(lingerReason, lingerMessage);
            finish(wire::CloseReason::WRITE_ERROR, "write failed: " + errorText(errno));
            return;
        }
        // Hang-ups and errors go on to recv, which delivers any remaining data before the end or
        // the error.
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            if (lingering) return finish(lingerReason, lingerMessage);
            finish(wire::CloseReason::READ_ERROR, "read failed: " + errorText(errno));
            return;
        }
        if (n == 0) {
            if (lingering) return finish(lingerReason, lingerMessage);
            // The decoder knows whether the stream stopped between two frames or in the middle of
            // one.
            const wire::CloseReason reason = decoder.endOfStream();
            finish(reason, reason == wire::CloseReason::SHORT_READ ? "the connection ended inside a frame"
                                                                   : "the other side closed the connection");
            return;
        }
        // TCP keeps no frame borders: one read may bring half a frame or several, so the loop
        // below takes frames until more bytes are needed.
        decoder.feed(chunk.data(), size_t(n));
        wire::Frame frame;
        for (;;) {
            const wire::Decoder::Result result = decoder.next(frame);
            if (result == wire::Decoder::Result::NEED_MORE) break;
            if (result == wire::Decoder::Result::CLOSE) {
                finish(decoder.error(), std::string("protocol error: ") + wire::reasonName(decoder.error()));
                return;
            }
            if (!helloSeen) {
                wire::Hello peer;
                if (frame.code != wire::CODE_HELLO) {
                    finish(wire::CloseReason::NO_HELLO, "protocol error: the first frame has code " +
                                                            std::to_string(frame.code) + ", not a hello");
                    return;
                }
                if (!wire::Hello::parse(frame.text, peer)) {
                    finish(wire::CloseReason::BAD_HELLO,
                           "protocol error: the hello '" + frame.text + "' is not version;mode;period");
                    return;
                }
                const std::string difference = wire::Hello::difference(hello_, peer);
                // up_ stays false on a mismatch, so frames in held_ never leave and the up event
                // is not raised.
                if (!difference.empty()) {
                    // Our own hello still leaves, so that the peer sees the difference too.
                    lingering = true;
                    lingerUntil = Clock::now() + LINGER;
                    lingerReason = wire::CloseReason::MISMATCH;
                    lingerMessage = difference;
                    break;
                }
                helloSeen = true;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Both steps happen under one lock: a frame sent at this moment lands either
                    // in held_ before the move or in outgoing_ behind it, and the order of sending
                    // holds.
                    up_ = true;
                    outgoing_ += held_;
                    held_.clear();
                }
                if (events_.up) events_.up(peer);
                continue;
            }
            if (lingering) continue;  // nothing more is taken in once closing
            // A goodbye lets the game tell a player who left on purpose from a connection that
            // broke off.
            if (frame.code == wire::CODE_GOODBYE) {
                finish(wire::CloseReason::GOODBYE, "the other player left");
                return;
            }
            if (events_.received) events_.received(frame);
        }
    }
}
