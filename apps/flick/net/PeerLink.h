#pragma once
// One TCP connection to the other player's host, run by its own network thread. The listening side binds
// at once (so that its port is known before the peer starts) and accepts one peer; the joining side
// retries until the peer answers or its time is up. Both send a hello first and compare the peer's; only
// then is the link up. Frames sent before that are held and go out, in order, as soon as it is. Every
// received frame after the hello is handed to the owner on the network thread; the link closes exactly
// once, for the first reason that comes (a rule of the wire broken, the peer gone, a goodbye, a close
// here), and the owner is told why.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/FrameLink.h"
#include "net/Wire.h"

class PeerLink : public FrameLink {
  public:
    /// What the network thread tells the owner. Every callback runs on the network thread.
    using Events = FrameLink::Events;

    /// Binds and listens on `host` (empty: every address) and `port` (0: a free one). Null, with `error`
    /// set, when that fails.
    static std::unique_ptr<PeerLink> listen(const std::string& host, int port, const wire::Hello& hello,
                                            std::string& error);
    /// A link that will connect to `host`:`port`, trying again until `retryFor` has passed.
    static std::unique_ptr<PeerLink> connect(const std::string& host, int port, const wire::Hello& hello,
                                             std::chrono::milliseconds retryFor);
    /// Closes the link (unsent frames get up to a second to leave) and ends the network thread.
    ~PeerLink() override;
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    /// The port listened on (the real one when 0 was asked for); 0 for a joining link.
    int localPort() const override { return localPort_; }

    /// Starts the network thread: accept or connect, hello, then frames.
    void start(Events events) override;
    /// Queues one frame, from any thread: held until the link is up, dropped once it is closed. A frame
    /// that breaks the wire's limits is not sent and false is returned, with `why`.
    bool send(int32_t code, const std::string& text, std::string* why = nullptr) override;
    /// Sends a goodbye after everything queued, then closes. The peer hears it before the connection ends.
    void sayGoodbye() override;
    /// Closes at once (reason LOCAL) unless already closed.
    void close() override;
    /// Waits up to `timeout` for everything queued to have been written; true when it has.
    bool flush(std::chrono::milliseconds timeout) override;

    bool isUp() const override { return up_.load(); }
    bool isClosed() const override { return closed_.load(); }
    /// Bytes written to the peer so far (frames with their headers).
    uint64_t bytesSent() const override { return bytesSent_.load(); }

  private:
    PeerLink() = default;
    void run();
    bool establish();
    bool acceptPeer();
    bool connectPeer();
    void configureSocket();
    void exchange();
    /// Writes what can be written now; false on a write error.
    bool writeSome();
    void wake();
    void finish(wire::CloseReason reason, const std::string& message);

    wire::Hello hello_;
    std::string connectHost_;
    int connectPort_ = 0;
    std::chrono::milliseconds retryFor_{0};
    int listenFd_ = -1;
    int fd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int localPort_ = 0;
    Events events_;
    std::thread thread_;

    std::mutex mutex_;      ///< guards the fields below
    std::string held_;      ///< frames queued before the link is up
    std::string outgoing_;  ///< bytes to write once up
    size_t written_ = 0;    ///< bytes of outgoing_ already written
    bool goodbyeAfterQueue_ = false;
    bool closeRequested_ = false;
    std::atomic<bool> up_{false};
    std::atomic<bool> closed_{false};
    std::atomic<uint64_t> bytesSent_{0};
};
