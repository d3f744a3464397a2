#pragma once
// The road to the other player through the online service, once the lobby has paired the two: a
// FrameTransport, so the match's Session runs over it as over the direct TCP link. Each side publishes
// on the match's subject for its side (flick.m.<id>.1 for the side that waited, .2 for the one that
// joined) and listens on the other. Every message is sealed (see Seal.h) with a nonce of its own, a frame
// sent again by the session included; what does not open, or opens with a nonce already taken, is refused
// and counted, and changes nothing.
//
// There is no connection between the two programs, so the link makes one of its own: each side has a
// connection number (its epoch), and repeats a beacon "H<mine>;<the peer's last seen>;<hello>" until it
// has the peer's and the peer's beacon names its own epoch back. That is a connection, reported
// `connected`; its frames travel as "F<mine>;<the peer's>;<numbered frame>" and a frame of any other pair
// of epochs is an old connection's and dropped. A dropped connection (the session found it silent or a
// frame missing), a server lost under this side, or a new epoch from the peer ends the connection
// (`disconnected`); this side then takes a new epoch and beacons again, so the session resumes over the
// next one. Before the first connection the peer has `helloWithin` to answer; a hello of another game
// fails the link (MISMATCH), as does the loss of the online service for good.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/FrameTransport.h"
#include "online/Lobby.h"
#include "online/Seal.h"
#include "online/Server.h"

struct __natsSubscription;
struct __natsMsg;
struct __natsConnection;

namespace online {

class OnlineLink : public FrameTransport {
  public:
    struct Timing {
        std::chrono::milliseconds helloWithin{15000};  ///< the peer's first beacon must come within this
        std::chrono::milliseconds beacon{250};         ///< how often the beacon goes while not connected
    };
    /// Received messages waiting for the link's thread; past it new ones are dropped (the session sees
    /// the hole and resumes).
    static constexpr size_t MAX_QUEUED_BYTES = 64u * 1024 * 1024;

    /// The link of a paired match. It owns the connection; `own` is this side's key pair, whose public
    /// key the peer got in the lobby. Null with `error` when the peer's key is not usable.
    static std::unique_ptr<OnlineLink> create(std::unique_ptr<Connection> connection, const Pairing& pairing,
                                              const KeyPair& own, const wire::Hello& hello, Timing timing,
                                              std::string& error);
    ~OnlineLink() override;
    OnlineLink(const OnlineLink&) = delete;
    OnlineLink& operator=(const OnlineLink&) = delete;

    void start(Events events) override;
    bool send(const wire::Frame& frame, std::string* why = nullptr) override;
    void dropConnection(wire::CloseReason reason, const std::string& message) override;
    void stop(std::chrono::milliseconds linger) override;
    uint64_t bytesSent() const override { return bytesSent_.load(); }

    /// Whether a connection is up now.
    bool isConnected() const { return connected_.load(); }
    /// Messages on the peer's subject that did not open (forged, of another match) or were replays.
    uint64_t refusedCount() const { return refused_.load(); }
    /// The subject this side publishes on, and the one it listens on.
    const std::string& sendSubject() const { return sendSubject_; }
    const std::string& receiveSubject() const { return receiveSubject_; }
    Connection& connection() { return *connection_; }

  private:
    /// What the client library's threads hand to the link's thread.
    struct Incoming {
        enum class Kind { MESSAGE, SERVER_LOST, SERVER_BACK, SERVICE_LOST } kind = Kind::MESSAGE;
        std::string bytes;
    };

    OnlineLink() = default;
    static void onMessage(__natsConnection*, __natsSubscription*, __natsMsg* message, void* self);
    void push(Incoming incoming);
    void run();
    void take(Incoming& incoming);
    void takeBeacon(const std::string& plain);
    void takeFrame(const std::string& plain);
    /// Ends the current connection (if one is up) and starts the next epoch.
    void endConnection(wire::CloseReason reason, const std::string& message);
    void fail(wire::CloseReason reason, const std::string& message);
    void publishBeacon();
    /// Seals and publishes one message (takes sendMutex_).
    void publish(const std::string& plain);

    std::unique_ptr<Connection> connection_;
    Timing timing_;
    wire::Hello hello_;
    std::string sendSubject_, receiveSubject_;
    Events events_;
    __natsSubscription* subscription_ = nullptr;
    std::thread thread_;

    std::mutex sendMutex_;  ///< guards sealer_'s sending side and the publishing
    /// The sealing of every message both ways (its receiving side is the link thread's).
    Sealer sealer_;

    // Owned by the link's thread.
    bool everConnected_ = false;
    bool serverUp_ = true;
    bool finished_ = false;
    bool anyOpened_ = false;    ///< a message from the peer has opened
    bool friendMatch_ = false;  ///< the keys carry a friend code's secret

    std::atomic<uint64_t> epoch_{1};      ///< this side's connection number
    std::atomic<uint64_t> peerEpoch_{0};  ///< the peer's, as last heard (0: not yet)
    std::atomic<bool> connected_{false};

    std::mutex queueMutex_;  ///< guards the fields below
    std::condition_variable wake_;
    std::deque<Incoming> queue_;
    size_t queuedBytes_ = 0;
    bool dropRequested_ = false;
    wire::CloseReason dropReason_ = wire::CloseReason::LOCAL;
    std::string dropMessage_;
    bool stopRequested_ = false;
    std::chrono::milliseconds stopLinger_{0};

    std::atomic<bool> stopped_{false};  ///< stop() called: no event any more
    std::atomic<uint64_t> bytesSent_{0};
    std::atomic<uint64_t> refused_{0};
};

}  // namespace online
