#pragma once
// What a match needs of its connection to the other player, whatever carries it (a TCP connection, or
// the online service): frames after both hellos agree, in order, each once; a goodbye; the close, once,
// with its reason. Every event runs on the link's own thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "net/Wire.h"

class FrameLink {
  public:
    struct Events {
        /// The hellos agree; `peerHello` is the other side's.
        std::function<void(const wire::Hello& peerHello)> up;
        /// A frame after the hello, goodbyes excepted (they close the link).
        std::function<void(wire::Frame& frame)> received;
        /// The link is closed, once; `message` says why in words.
        std::function<void(wire::CloseReason reason, const std::string& message)> closed;
        /// Optional: the way to the peer is interrupted (`interrupted` true) or back again, with words
        /// for the trace (which server, how long). A link that cannot be interrupted never calls it.
        std::function<void(bool interrupted, const std::string& detail)> gap;
    };

    virtual ~FrameLink() = default;
    /// Starts the link's thread: connect, hello, then frames.
    virtual void start(Events events) = 0;
    /// Queues one frame, from any thread: held until the link is up, dropped once it is closed. A frame
    /// that breaks the wire's limits is not sent and false is returned, with `why`.
    virtual bool send(int32_t code, const std::string& text, std::string* why = nullptr) = 0;
    /// Sends a goodbye after everything queued, then closes.
    virtual void sayGoodbye() = 0;
    /// Closes at once (reason LOCAL) unless already closed.
    virtual void close() = 0;
    /// Waits up to `timeout` for everything queued to have left; true when it has.
    virtual bool flush(std::chrono::milliseconds timeout) = 0;
    virtual bool isUp() const = 0;
    virtual bool isClosed() const = 0;
    /// Bytes sent to the peer so far.
    virtual uint64_t bytesSent() const = 0;
    /// The port listened on, for a link that listens; 0 otherwise.
    virtual int localPort() const { return 0; }
};
