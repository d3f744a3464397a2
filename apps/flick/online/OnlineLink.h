#pragma once
// The link to the other player through the online service, once the lobby has paired the two: each
// side publishes its sealed frames on the match's subject for its side (flick.m.<id>.1 for the side
// that waited, .2 for the one that joined) and listens on the other. Every message is sealed (see
// Seal.h); what does not open is refused and counted, and changes nothing.
//
// Frames carry a sequence number each. The receiver acknowledges what it has taken, asks for frames
// again from the first one it lacks (after a gap, or after its server was replaced by another node of the
// cluster), and the sender keeps what is not yet acknowledged (bounded) to send again. The start is a
// hello beacon repeated until each side has the other's, because the other may not listen yet.
// A peer that stays silent (no frame, no heartbeat) for `silence` while this side is connected is gone.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/FrameLink.h"
#include "online/Lobby.h"
#include "online/Seal.h"
#include "online/Server.h"

struct __natsSubscription;
struct __natsMsg;

namespace online {

class OnlineLink : public FrameLink {
  public:
    struct Timing {
        std::chrono::milliseconds heartbeat{1000};     ///< a heartbeat when nothing else left for this long
        std::chrono::milliseconds silence{5000};       ///< a silent peer is gone after this long
        std::chrono::milliseconds helloWithin{15000};  ///< the other side's hello must come within this
        std::chrono::milliseconds beacon{250};         ///< how often the hello is repeated until both have it
    };
    /// Unacknowledged frames kept for sending again; past it the link closes.
    static constexpr size_t MAX_UNACKNOWLEDGED_BYTES = 16 * 1024 * 1024;

    /// The link of a paired match. It owns the connection; `own` is this side's key pair, whose public
    /// key the peer got in the lobby. False-y (null) with `error` when the peer's key is not usable.
    static std::unique_ptr<OnlineLink> create(std::unique_ptr<Connection> connection, const Pairing& pairing,
                                              const KeyPair& own, const wire::Hello& hello, Timing timing,
                                              std::string& error);
    ~OnlineLink() override;

    void start(Events events) override;
    bool send(int32_t code, const std::string& text, std::string* why = nullptr) override;
    void sayGoodbye() override;
    void close() override;
    bool flush(std::chrono::milliseconds timeout) override;
    bool isUp() const override { return up_.load(); }
    bool isClosed() const override { return closed_.load(); }
    uint64_t bytesSent() const override { return bytesSent_.load(); }

    /// Messages on the peer's subject that did not open (forged, of another match) or were replays.
    uint64_t refusedCount() const { return refused_.load(); }
    /// Frames sent again after the peer asked for them.
    uint64_t resentCount() const { return resent_.load(); }
    /// The subject this side publishes on, and the one it listens on.
    const std::string& sendSubject() const { return sendSubject_; }
    const std::string& receiveSubject() const { return receiveSubject_; }
    Connection& connection() { return *connection_; }

  private:
    OnlineLink() = default;
    static void onMessage(struct __natsConnection*, __natsSubscription*, __natsMsg* message, void* self);
    void receive(const char* data, int size);
    void receiveControl(const std::string& plain);
    void takeFrame(const std::string& plain);
    void becomeUp();
    void run();
    /// Seals and publishes a frame (caller holds sendMutex_).
    void publishFrame(const std::string& plain);
    void publishControl(const std::string& plain);
    void publishRaw(const std::string& bytes);
    void finish(wire::CloseReason reason, const std::string& message);

    std::unique_ptr<Connection> connection_;
    Timing timing_;
    wire::Hello hello_;
    std::string sendSubject_, receiveSubject_;
    Events events_;
    __natsSubscription* subscription_ = nullptr;
    std::thread thread_;

    /// Sealing of numbered frames, and of control messages (beacons, acknowledgements, requests to send
    /// again) in a number space of their own.
    Sealer frames_, controls_;

    std::mutex sendMutex_;  ///< guards frames_' sending side, controls_' sending side and the fields below
    std::deque<std::pair<uint64_t, std::string>> unacknowledged_;  ///< sealed frames by sequence
    size_t unacknowledgedBytes_ = 0;
    std::deque<std::string> held_;  ///< frames queued before the link is up
    bool goodbyeQueued_ = false;
    std::chrono::steady_clock::time_point lastSent_{};

    std::mutex receiveMutex_;  ///< guards the receiving sides of both sealers and the fields below
    wire::Decoder decoder_;
    bool peerHello_ = false;  ///< the peer's hello beacon has come
    bool peerHasOurs_ = false;
    std::chrono::steady_clock::time_point lastHeard_{};
    std::chrono::steady_clock::time_point lastResendAsk_{};
    bool ackDue_ = false;

    std::mutex stateMutex_;  ///< guards closing and the wake-up of the link's thread
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> up_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> connected_{true};
    std::atomic<std::chrono::steady_clock::time_point> cutAt_{};
    std::atomic<bool> askAgain_{false};  ///< reconnected: ask the peer for what may have been lost
    std::atomic<uint64_t> bytesSent_{0};
    std::atomic<uint64_t> refused_{0};
    std::atomic<uint64_t> resent_{0};
};

}  // namespace online
