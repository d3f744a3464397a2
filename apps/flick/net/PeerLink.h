#pragma once
// The direct TCP link to the other player's host, a FrameTransport run by its own network thread. The
// listening side binds at once (so that its port is known before the peer starts) and keeps accepting for
// its whole life: every new connection has `helloTimeout` to send a valid hello, and until then it stands
// aside, so a silent or foreign caller never blocks the real peer; the first connection with an agreeing
// hello becomes the current one (replacing an older one: the peer dialled again). The joining side dials
// until the peer answers, for `retryFor` before the first connection and for as long as it runs after it.
// Both send a hello first and compare the peer's; frames after the hello are numbered
// (wire::encodeNumbered). A hello that names another game (version, mode, period) on the first connection
// ends the link for both sides (`failed`, MISMATCH).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/FrameTransport.h"
#include "net/Wire.h"

class PeerLink : public FrameTransport {
  public:
    using Clock = std::chrono::steady_clock;
    /// How long a new connection may take to send its hello.
    static constexpr std::chrono::milliseconds HELLO_TIMEOUT{10000};

    /// Binds and listens on `host` (empty: every address) and `port` (0: a free one). Null, with `error`
    /// set, when that fails.
    static std::unique_ptr<PeerLink> listen(const std::string& host, int port, const wire::Hello& hello,
                                            std::string& error);
    /// A link that will connect to `host`:`port`, trying again until `retryFor` has passed.
    static std::unique_ptr<PeerLink> connect(const std::string& host, int port, const wire::Hello& hello,
                                             std::chrono::milliseconds retryFor);
    /// Stops (unsent frames get up to a second to leave) and ends the network thread.
    ~PeerLink() override;
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    /// The port listened on (the real one when 0 was asked for); 0 for a joining link.
    int localPort() const { return localPort_; }
    /// Before start(): how long a new connection may take to send its hello.
    void setHelloTimeout(std::chrono::milliseconds timeout) { helloTimeout_ = timeout; }

    void start(Events events) override;
    bool send(const wire::Frame& frame, std::string* why = nullptr) override;
    void dropConnection(wire::CloseReason reason, const std::string& message) override;
    void stop(std::chrono::milliseconds linger) override;
    uint64_t bytesSent() const override { return bytesSent_.load(); }

    /// Whether a connection is up now.
    bool isConnected() const { return connected_.load(); }
    /// The peer's hello on the current (or last) connection.
    wire::Hello peerHello() const;
    /// Waits up to `timeout` for everything queued on the current connection to have been written.
    bool flush(std::chrono::milliseconds timeout);

  private:
    /// A connection whose hello has not come yet (or, once current, the current one).
    struct Connection {
        int fd = -1;
        wire::Decoder decoder;
        std::string out;  ///< bytes still to write before the connection is current (its hello)
        size_t written = 0;
        Clock::time_point helloDeadline{};
    };

    PeerLink() = default;
    void run();
    void configureSocket(int fd);
    void wake();
    void drainWake();
    void acceptAll();
    void startDial();
    void finishDial(Clock::time_point now);
    /// Reads and writes a connection that has not said hello; true when it is still pending.
    bool servePending(Connection& connection, short revents);
    void promote(Connection& connection, const wire::Hello& peer);
    /// Writes and reads the current connection; false when it closed.
    bool serveCurrent(short revents);
    bool writeCurrent();
    void closeCurrent(wire::CloseReason reason, const std::string& message);
    void closePending(Connection& connection, const std::string& why);
    void lingerAndClose(int fd, Clock::time_point until);
    void fail(wire::CloseReason reason, const std::string& message);
    std::string where() const;

    wire::Hello hello_;
    std::string connectHost_;
    int connectPort_ = 0;
    std::chrono::milliseconds retryFor_{0};
    std::chrono::milliseconds helloTimeout_{HELLO_TIMEOUT};
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int localPort_ = 0;
    Events events_;
    std::thread thread_;

    // Owned by the network thread.
    std::vector<Connection> pending_;
    Connection current_;
    bool everConnected_ = false;
    bool finished_ = false;  ///< failed or stopped: no more events
    int dialFd_ = -1;
    Clock::time_point dialUntil_{};  ///< this attempt's end
    Clock::time_point nextDial_{};   ///< when the next attempt may start
    Clock::time_point giveUpAt_{};   ///< before the first connection: the end of retryFor
    std::string lastDialError_ = "no answer";
    std::string readBuffer_;

    mutable std::mutex mutex_;  ///< guards the fields below
    std::string outgoing_;      ///< bytes for the current connection
    size_t outWritten_ = 0;     ///< bytes of outgoing_ already written
    bool dropRequested_ = false;
    wire::CloseReason dropReason_ = wire::CloseReason::LOCAL;
    std::string dropMessage_;
    bool stopRequested_ = false;
    std::chrono::milliseconds stopLinger_{0};
    wire::Hello peerHello_;
    std::atomic<bool> connected_{false};
    std::atomic<uint64_t> bytesSent_{0};
};
