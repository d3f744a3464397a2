#include "online/OnlineLink.h"

#include "online/OnlineLibraries.h"

namespace online {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char BEACON = 'H';  ///< "H<epoch>;<peer epoch seen>;<hello text>"
constexpr char FRAME = 'F';   ///< "F<epoch>;<peer epoch>;<numbered frame's bytes>"

/// Reads "A;B;" at `from` of `text` (two decimal numbers, each followed by ';'); `rest` is where what
/// follows starts. False when the text does not begin so.
bool parseEpochs(const std::string& text, size_t from, uint64_t& a, uint64_t& b, size_t& rest) {
    uint64_t* fields[2] = {&a, &b};
    size_t at = from;
    for (uint64_t* field : fields) {
        const size_t end = text.find(';', at);
        if (end == std::string::npos || end == at || end - at > 19) return false;
        *field = 0;
        for (size_t i = at; i < end; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            *field = *field * 10 + uint64_t(text[i] - '0');
        }
        at = end + 1;
    }
    rest = at;
    return true;
}

}  // namespace

std::unique_ptr<OnlineLink> OnlineLink::create(std::unique_ptr<Connection> connection, const Pairing& pairing,
                                               const KeyPair& own, const wire::Hello& hello, Timing timing,
                                               std::string& error) {
    std::array<unsigned char, KeyPair::PUBLIC_BYTES> peerKey{};
    if (!parsePublicKey(pairing.peerKey, peerKey)) {
        error = "the other player's key is not a key";
        return nullptr;
    }
    std::unique_ptr<OnlineLink> link(new OnlineLink());
    const std::string context = "flick.m." + pairing.matchId;
    if (!link->sealer_.init(own, peerKey, pairing.waited, context, 0, error, pairing.friendSecret))
        return nullptr;
    link->friendMatch_ = !pairing.friendSecret.empty();
    link->connection_ = std::move(connection);
    link->timing_ = timing;
    link->hello_ = hello;
    link->sendSubject_ = context + (pairing.waited ? ".1" : ".2");
    link->receiveSubject_ = context + (pairing.waited ? ".2" : ".1");
    return link;
}

OnlineLink::~OnlineLink() {
    stop(std::chrono::milliseconds(0));
    if (thread_.joinable()) thread_.join();
    if (connection_) connection_->setListener(nullptr, nullptr, nullptr);
    if (subscription_) {
        // Drained: no message callback runs any more once this returns.
        if (lib().natsSubscription_Drain(subscription_) == NATS_OK)
            lib().natsSubscription_WaitForDrainCompletion(subscription_, 2000);
        lib().natsSubscription_Destroy(subscription_);
    }
    if (connection_) lib().natsConnection_FlushTimeout(connection_->nats(), 1000);
}

void OnlineLink::start(Events events) {
    if (thread_.joinable() || stopped_) return;
    events_ = std::move(events);
    connection_->setListener(
        [this] {
            push({Incoming::Kind::SERVER_LOST, ""});
        },
        [this] {
            push({Incoming::Kind::SERVER_BACK, ""});
        },
        [this] {
            push({Incoming::Kind::SERVICE_LOST, ""});
        });
    const natsStatus status = lib().natsConnection_Subscribe(
        &subscription_, connection_->nats(), receiveSubject_.c_str(), &OnlineLink::onMessage, this);
    if (status != NATS_OK) {
        subscription_ = nullptr;
        const std::string message =
            std::string("the match's messages cannot be received: ") + lib().natsStatus_GetText(status);
        // Reported from the link's thread, as every event.
        thread_ = std::thread([this, message] { fail(wire::CloseReason::CONNECT_FAILED, message); });
        return;
    }
    // A picture is up to 1 MiB: let a few queue up before the library drops any.
    lib().natsSubscription_SetPendingLimits(subscription_, 65536, 64 * 1024 * 1024);
    lib().natsConnection_FlushTimeout(connection_->nats(), 2000);
    thread_ = std::thread([this] { run(); });
}

bool OnlineLink::send(const wire::Frame& frame, std::string* why) {
    std::string reason;
    if (!wire::canSend(frame.code, frame.text, reason)) {
        if (why) *why = reason;
        return false;
    }
    // A frame sent while no connection is up is dropped: the session keeps what it must send again.
    if (stopped_ || !connected_) return true;
    std::string plain = std::string(1, FRAME) + std::to_string(epoch_.load()) + ";" +
                        std::to_string(peerEpoch_.load()) + ";" + wire::encodeNumbered(frame);
    publish(plain);
    return true;
}

void OnlineLink::dropConnection(wire::CloseReason reason, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        dropRequested_ = true;
        dropReason_ = reason;
        dropMessage_ = message;
    }
    wake_.notify_all();
}

void OnlineLink::stop(std::chrono::milliseconds linger) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (stopRequested_) return;
        stopRequested_ = true;
        stopLinger_ = linger;
    }
    stopped_ = true;
    wake_.notify_all();
}

void OnlineLink::onMessage(natsConnection*, natsSubscription*, natsMsg* message, void* self) {
    const char* data = lib().natsMsg_GetData(message);
    const int size = lib().natsMsg_GetDataLength(message);
    if (data && size > 0)
        static_cast<OnlineLink*>(self)->push({Incoming::Kind::MESSAGE, std::string(data, size_t(size))});
    lib().natsMsg_Destroy(message);
}

void OnlineLink::push(Incoming incoming) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (incoming.kind == Incoming::Kind::MESSAGE) {
            if (queuedBytes_ + incoming.bytes.size() > MAX_QUEUED_BYTES) {
                ++refused_;
                return;
            }
            queuedBytes_ += incoming.bytes.size();
        }
        queue_.push_back(std::move(incoming));
    }
    wake_.notify_all();
}

void OnlineLink::publish(const std::string& plain) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    const std::string sealed = sealer_.seal(plain);
    // Published while the server is being replaced, it waits in the client's buffer.
    lib().natsConnection_Publish(connection_->nats(), sendSubject_.c_str(), sealed.data(),
                                 int(sealed.size()));
    bytesSent_ += sealed.size();
}

void OnlineLink::publishBeacon() {
    publish(std::string(1, BEACON) + std::to_string(epoch_.load()) + ";" + std::to_string(peerEpoch_.load()) +
            ";" + hello_.text());
}

void OnlineLink::run() {
    const auto started = Clock::now();
    auto nextBeacon = started;
    while (!finished_) {
        std::deque<Incoming> batch;
        bool drop = false, stopping = false;
        wire::CloseReason dropReason = wire::CloseReason::LOCAL;
        std::string dropMessage;
        std::chrono::milliseconds linger{0};
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            wake_.wait_until(lock, nextBeacon,
                             [this] { return !queue_.empty() || dropRequested_ || stopRequested_; });
            batch.swap(queue_);
            queuedBytes_ = 0;
            drop = dropRequested_;
            dropRequested_ = false;
            dropReason = dropReason_;
            dropMessage = dropMessage_;
            stopping = stopRequested_;
            linger = stopLinger_;
        }
        if (stopping) {
            lib().natsConnection_FlushTimeout(connection_->nats(), std::max<int64_t>(1, linger.count()));
            finished_ = true;
            connected_ = false;
            return;
        }
        if (drop) endConnection(dropReason, dropMessage);
        for (Incoming& incoming : batch) {
            if (finished_ || stopped_) return;
            take(incoming);
        }
        if (finished_ || stopped_) return;
        const auto now = Clock::now();
        if (!everConnected_ && now - started > timing_.helloWithin) {
            // Messages came on the peer's subject but none opened: the two sides' keys differ.
            if (!anyOpened_ && refused_ > 0)
                fail(wire::CloseReason::CONNECT_FAILED,
                     friendMatch_ ? "the other player's messages do not open with this friend code's keys: "
                                    "someone may have tampered with the lobby; the match is not played"
                                  : "the other player's messages do not open: the keys exchanged in the "
                                    "lobby do not match; the match is not played");
            else
                fail(wire::CloseReason::CONNECT_FAILED, peerEpoch_ ? "the other player did not answer online"
                                                                   : "the other player never came online");
            return;
        }
        if (now >= nextBeacon) {
            if (!connected_ && serverUp_) publishBeacon();
            nextBeacon = now + timing_.beacon;
        }
    }
}

void OnlineLink::take(Incoming& incoming) {
    switch (incoming.kind) {
        case Incoming::Kind::SERVER_LOST:
            serverUp_ = false;
            endConnection(wire::CloseReason::READ_ERROR, "the online server was lost; reconnecting");
            return;
        case Incoming::Kind::SERVER_BACK:
            serverUp_ = true;
            // What crossed while the server was away may be lost: the next connection starts afresh.
            endConnection(wire::CloseReason::READ_ERROR, "reconnected to " + connection_->connectedUrl());
            publishBeacon();
            return;
        case Incoming::Kind::SERVICE_LOST:
            fail(wire::CloseReason::READ_ERROR, "the online service was lost");
            return;
        case Incoming::Kind::MESSAGE:
            break;
    }
    std::string plain;
    // Every message has a nonce of its own: a later one is taken even when some between were lost.
    switch (sealer_.open(incoming.bytes, plain, true)) {
        case Sealer::Opened::OK:
            break;
        case Sealer::Opened::FORGED:
        case Sealer::Opened::REPLAYED:
        case Sealer::Opened::GAP:
            ++refused_;
            return;
    }
    anyOpened_ = true;
    if (plain.empty()) return;
    if (plain[0] == BEACON) takeBeacon(plain);
    if (plain[0] == FRAME) takeFrame(plain);
}

void OnlineLink::takeBeacon(const std::string& plain) {
    uint64_t theirs = 0, seen = 0;
    size_t rest = 0;
    if (!parseEpochs(plain, 1, theirs, seen, rest) || theirs == 0) return;
    wire::Hello peer;
    const std::string text = plain.substr(rest);
    if (!wire::Hello::parse(text, peer)) {
        if (!everConnected_)
            fail(wire::CloseReason::BAD_HELLO,
                 "protocol error: the hello '" + text + "' is not version;mode;period");
        return;
    }
    const std::string difference = wire::Hello::difference(hello_, peer);
    if (!difference.empty()) {
        if (everConnected_) return;  // the peer of this match said otherwise before: not its beacon
        // One more beacon, so that the peer sees the difference too.
        publishBeacon();
        fail(wire::CloseReason::MISMATCH, difference);
        return;
    }
    if (theirs != peerEpoch_) {
        // The peer begins a new connection: the current one is over.
        if (connected_)
            endConnection(wire::CloseReason::PEER_CLOSED, "the other player's connection was renewed");
        peerEpoch_ = theirs;
        if (!connected_ && seen != epoch_) publishBeacon();  // it learns this side's epoch at once
    }
    if (connected_) {
        // The peer beacons still: it has not seen this side's answer yet.
        if (seen != epoch_) publishBeacon();
        return;
    }
    if (seen != epoch_ || !serverUp_) return;
    // Both sides know each other's epoch: a connection. This side's beacon goes before any frame, so the
    // peer is connected too before the session's first frame reaches it.
    publishBeacon();
    connected_ = true;
    const bool first = !everConnected_;
    everConnected_ = true;
    if (events_.connected && !stopped_) events_.connected(first);
}

void OnlineLink::takeFrame(const std::string& plain) {
    uint64_t theirs = 0, mine = 0;
    size_t rest = 0;
    if (!parseEpochs(plain, 1, theirs, mine, rest)) return;
    // A frame of another connection (an older one, or one this side has not taken yet) is dropped.
    if (!connected_ || theirs != peerEpoch_ || mine != epoch_) return;
    wire::Decoder decoder;
    decoder.setNumbered(true);
    decoder.feed(plain.data() + rest, plain.size() - rest);
    wire::Frame frame;
    const wire::Decoder::Result result = decoder.next(frame);
    if (result != wire::Decoder::Result::FRAME) {
        const wire::CloseReason reason =
            result == wire::Decoder::Result::CLOSE ? decoder.error() : wire::CloseReason::SHORT_READ;
        endConnection(reason, std::string("protocol error: ") + wire::reasonName(reason));
        return;
    }
    if (frame.code == wire::CODE_HELLO) {
        endConnection(wire::CloseReason::BAD_HELLO, "protocol error: a second hello");
        return;
    }
    if (events_.received && !stopped_) events_.received(frame);
}

void OnlineLink::endConnection(wire::CloseReason reason, const std::string& message) {
    const bool was = connected_.exchange(false);
    if (!was) return;
    ++epoch_;
    if (serverUp_) publishBeacon();
    if (events_.disconnected && !stopped_) events_.disconnected(reason, message);
}

void OnlineLink::fail(wire::CloseReason reason, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    connected_ = false;
    if (events_.failed && !stopped_) events_.failed(reason, message);
}

}  // namespace online
