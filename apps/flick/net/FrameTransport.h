#pragma once
// What a Session needs of the road between two hosts: something that carries frames (a code, a text, and
// the session's sequence and acknowledgement numbers) over one connection at a time, tells when a
// connection is up or gone, and finds the next connection by itself (the joining side dials again, the
// listening side accepts again) until it is stopped. The direct TCP link is one transport; any other (a
// relay server, an in-memory pair in tests) carries the same session unchanged.
//
// The contract:
// - A transport checks its own handshake (the hello) before it reports `connected`; the session's frames
//   come after it. Within one connection, frames arrive in the order sent, each at most once; a frame
//   may be lost only together with everything after it on that connection (a transport that can lose a
//   frame in the middle lets the session notice the hole and ask for a new connection).
// - `seq` and `ack` travel with every frame as they are given; the transport never reads or changes them.
// - Events run on the transport's own thread(s), one at a time, never while the transport holds a lock
//   that its own operations take: the session may call send() and dropConnection() from inside them.
// - send(), dropConnection() and stop() return at once and never run an event before they return (the
//   session calls them under its lock); what they cause is reported later, from the transport's thread.
// - After stop() (or a `failed` event) no event comes any more. The destructor waits for the transport's
//   thread(s), so it must not run inside an event.
#include <chrono>
#include <functional>
#include <string>

#include "net/Wire.h"

class FrameTransport {
  public:
    struct Events {
        /// A new connection is up and its handshake agreed. `first` is true only for the first connection
        /// of this transport. An earlier connection, if one was still open, has been reported
        /// `disconnected` before.
        std::function<void(bool first)> connected;
        /// One frame from the current connection.
        std::function<void(wire::Frame& frame)> received;
        /// The current connection is gone; the transport goes on looking for the next one.
        std::function<void(wire::CloseReason reason, const std::string& message)> disconnected;
        /// The transport has given up for good (the peer was never reached, the two games differ, it was
        /// stopped before any connection, ...). Nothing follows.
        std::function<void(wire::CloseReason reason, const std::string& message)> failed;
    };

    virtual ~FrameTransport() = default;

    /// Starts looking for the first connection. Events may come before start() returns.
    virtual void start(Events events) = 0;
    /// Queues one frame for the current connection, from any thread. A frame sent while no connection is
    /// up is dropped: the session keeps what it must resend. False, with `why`, when the frame breaks the
    /// transport's limits (it is then not sent).
    virtual bool send(const wire::Frame& frame, std::string* why = nullptr) = 0;
    /// Ends the current connection at once (it fell silent, or broke the session's rules) and reports it
    /// `disconnected`; the transport then looks for the next one. Nothing when no connection is up.
    virtual void dropConnection(wire::CloseReason reason, const std::string& message) = 0;
    /// Gives frames already queued up to `linger` to leave, then closes everything for good (the closing
    /// happens on the transport's thread; the destructor waits for it).
    virtual void stop(std::chrono::milliseconds linger) = 0;
    /// Bytes written so far, frames with their headers (0 where the transport cannot tell).
    virtual uint64_t bytesSent() const { return 0; }
};
