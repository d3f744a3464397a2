#include "online/OnlineLink.h"

#include <nats/nats.h>

namespace online {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char BEACON = 'H';  ///< "H" + '1' when the peer's beacon has come here, else '0', + hello text
constexpr char ACK = 'A';     ///< "A" + the next sequence number expected
constexpr char AGAIN = 'R';   ///< "R" + the first sequence number lacking: send from there again

bool parseNumber(const std::string& text, size_t from, uint64_t& value) {
    if (from >= text.size() || text.size() - from > 20) return false;
    value = 0;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + uint64_t(text[i] - '0');
    }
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
    if (!link->frames_.init(own, peerKey, pairing.waited, context, 0, error) ||
        !link->controls_.init(own, peerKey, pairing.waited, context, 1, error))
        return nullptr;
    link->connection_ = std::move(connection);
    link->timing_ = timing;
    link->hello_ = hello;
    link->sendSubject_ = context + (pairing.waited ? ".1" : ".2");
    link->receiveSubject_ = context + (pairing.waited ? ".2" : ".1");
    return link;
}

OnlineLink::~OnlineLink() {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (subscription_) {
        // Drained: no message callback runs any more once this returns.
        if (natsSubscription_Drain(subscription_) == NATS_OK)
            natsSubscription_WaitForDrainCompletion(subscription_, 2000);
        natsSubscription_Destroy(subscription_);
    }
    if (connection_) {
        connection_->setListener(nullptr, nullptr, nullptr);
        natsConnection_FlushTimeout(connection_->nats(), 1000);
    }
}

void OnlineLink::start(Events events) {
    if (thread_.joinable() || closed_) return;
    events_ = std::move(events);
    lastHeard_ = Clock::now();
    connection_->setListener(
        [this] {
            connected_ = false;
            cutAt_ = Clock::now();
            if (events_.gap) events_.gap(true, "the online server was lost; reconnecting");
        },
        [this] {
            connected_ = true;
            askAgain_ = true;
            wake_.notify_all();
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - cutAt_.load());
            if (events_.gap)
                events_.gap(false, "reconnected to " + connection_->connectedUrl() + " after " +
                                       std::to_string(took.count()) + " ms");
        },
        [this] { finish(wire::CloseReason::READ_ERROR, "the online service was lost"); });
    const natsStatus status = natsConnection_Subscribe(&subscription_, connection_->nats(),
                                                       receiveSubject_.c_str(), &OnlineLink::onMessage, this);
    if (status != NATS_OK) {
        subscription_ = nullptr;
        finish(wire::CloseReason::CONNECT_FAILED,
               std::string("the match's messages cannot be received: ") + natsStatus_GetText(status));
        return;
    }
    // A picture is up to 1 MiB: let a few queue up before the library drops any.
    natsSubscription_SetPendingLimits(subscription_, 65536, 64 * 1024 * 1024);
    natsConnection_FlushTimeout(connection_->nats(), 2000);
    thread_ = std::thread([this] { run(); });
}

bool OnlineLink::send(int32_t code, const std::string& text, std::string* why) {
    std::string reason;
    if (!wire::canSend(code, text, reason)) {
        if (why) *why = reason;
        return false;
    }
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (closed_ || goodbyeQueued_) return true;
    if (!up_) {
        held_.push_back(wire::encode(code, text));
        return true;
    }
    publishFrame(wire::encode(code, text));
    return true;
}

void OnlineLink::sayGoodbye() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (closed_ || goodbyeQueued_) return;
    goodbyeQueued_ = true;
    if (up_) publishFrame(wire::encode(wire::CODE_GOODBYE, ""));
}

void OnlineLink::close() {
    finish(wire::CloseReason::LOCAL, "closed here");
}

bool OnlineLink::flush(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(sendMutex_);
            if (held_.empty() && unacknowledged_.empty()) return true;
            if (closed_) return false;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void OnlineLink::publishRaw(const std::string& bytes) {
    // Published while the server is being replaced, it waits in the client's buffer.
    natsConnection_Publish(connection_->nats(), sendSubject_.c_str(), bytes.data(), int(bytes.size()));
    bytesSent_ += bytes.size();
    lastSent_ = Clock::now();
}

void OnlineLink::publishFrame(const std::string& plain) {
    const uint64_t sequence = frames_.sentCount();
    std::string sealed = frames_.seal(plain);
    publishRaw(sealed);
    unacknowledgedBytes_ += sealed.size();
    unacknowledged_.emplace_back(sequence, std::move(sealed));
}

void OnlineLink::publishControl(const std::string& plain) {
    publishRaw(controls_.seal(plain));
}

void OnlineLink::onMessage(natsConnection*, natsSubscription*, natsMsg* message, void* self) {
    static_cast<OnlineLink*>(self)->receive(natsMsg_GetData(message), natsMsg_GetDataLength(message));
    natsMsg_Destroy(message);
}

void OnlineLink::receive(const char* data, int size) {
    if (closed_ || !data || size <= 0) return;
    const std::string_view sealed(data, size_t(size));
    std::string plain;
    std::lock_guard<std::mutex> lock(receiveMutex_);
    // A control message first (its own nonces); then a numbered frame.
    const Sealer::Opened control = controls_.open(sealed, plain, true);
    if (control == Sealer::Opened::OK) {
        lastHeard_ = Clock::now();
        receiveControl(plain);
        return;
    }
    if (control == Sealer::Opened::REPLAYED) return;  // an old control message: nothing to do
    // Numbered frames wait for the peer's hello (it is asked for again later).
    if (!up_ && !peerHello_) return;
    switch (frames_.open(sealed, plain)) {
        case Sealer::Opened::OK:
            lastHeard_ = Clock::now();
            takeFrame(plain);
            return;
        case Sealer::Opened::REPLAYED:
            return;  // sent again, or replayed by someone else: already taken
        case Sealer::Opened::GAP:
            lastHeard_ = Clock::now();
            if (Clock::now() - lastResendAsk_ > std::chrono::milliseconds(200)) {
                lastResendAsk_ = Clock::now();
                askAgain_ = true;
                wake_.notify_all();
            }
            return;
        case Sealer::Opened::FORGED:
            ++refused_;
            return;
    }
}

void OnlineLink::receiveControl(const std::string& plain) {
    if (plain.empty()) return;
    if (plain[0] == BEACON && plain.size() >= 2) {
        if (up_) return;
        wire::Hello peer;
        if (!wire::Hello::parse(plain.substr(2), peer)) {
            finish(wire::CloseReason::BAD_HELLO,
                   "protocol error: the hello '" + plain.substr(2) + "' is not version;mode;period");
            return;
        }
        const std::string difference = wire::Hello::difference(hello_, peer);
        if (!difference.empty()) {
            // One more beacon, so that the peer sees the difference too.
            {
                std::lock_guard<std::mutex> lock(sendMutex_);
                publishControl(std::string(1, BEACON) + "1" + hello_.text());
            }
            finish(wire::CloseReason::MISMATCH, difference);
            return;
        }
        peerHello_ = true;
        if (plain[1] == '1') peerHasOurs_ = true;
        if (peerHasOurs_) becomeUp();
        return;
    }
    uint64_t number = 0;
    if (!parseNumber(plain, 1, number)) return;
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (plain[0] == ACK || plain[0] == AGAIN) {
        while (!unacknowledged_.empty() && unacknowledged_.front().first < number) {
            unacknowledgedBytes_ -= unacknowledged_.front().second.size();
            unacknowledged_.pop_front();
        }
    }
    if (plain[0] == AGAIN) {
        for (const auto& [sequence, sealed] : unacknowledged_) {
            publishRaw(sealed);
            ++resent_;
        }
    }
}

void OnlineLink::takeFrame(const std::string& plain) {
    ackDue_ = true;
    // A numbered frame means the peer is up, so it has this side's hello.
    if (!up_ && peerHello_) becomeUp();
    if (!up_) return;
    if (plain.empty()) return;  // a heartbeat
    decoder_.feed(plain.data(), plain.size());
    wire::Frame frame;
    for (;;) {
        const wire::Decoder::Result result = decoder_.next(frame);
        if (result == wire::Decoder::Result::NEED_MORE) break;
        if (result == wire::Decoder::Result::CLOSE) {
            finish(decoder_.error(), std::string("protocol error: ") + wire::reasonName(decoder_.error()));
            return;
        }
        if (frame.code == wire::CODE_HELLO) {
            finish(wire::CloseReason::BAD_HELLO, "protocol error: a second hello");
            return;
        }
        if (frame.code == wire::CODE_GOODBYE) {
            {
                // Acknowledged at once, so that the peer's last frames are known to have come.
                std::lock_guard<std::mutex> lock(sendMutex_);
                publishControl(std::string(1, ACK) + std::to_string(frames_.receivedCount()));
            }
            natsConnection_FlushTimeout(connection_->nats(), 500);
            finish(wire::CloseReason::GOODBYE, "the other player left");
            return;
        }
        if (events_.received) events_.received(frame);
        if (closed_) return;
    }
}

void OnlineLink::becomeUp() {
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        if (up_ || closed_) return;
        up_ = true;
        // A first numbered frame at once (a heartbeat) tells the peer that this side is up.
        publishFrame("");
        for (const std::string& frame : held_) publishFrame(frame);
        held_.clear();
        if (goodbyeQueued_) publishFrame(wire::encode(wire::CODE_GOODBYE, ""));
    }
    if (events_.up) events_.up(hello_);
}

void OnlineLink::run() {
    const auto started = Clock::now();
    std::unique_lock<std::mutex> state(stateMutex_);
    while (!stop_ && !closed_) {
        wake_.wait_for(state, timing_.beacon);
        if (stop_ || closed_) break;
        state.unlock();
        const auto now = Clock::now();
        bool heard = false;
        Clock::time_point lastHeard;
        bool ackDue = false;
        bool overflowing = false;
        uint64_t expected = 0;
        {
            std::lock_guard<std::mutex> lock(receiveMutex_);
            heard = peerHello_;
            lastHeard = lastHeard_;
            if (!connected_) lastHeard_ = now;  // silence is not counted while this side is cut off
            ackDue = ackDue_;
            ackDue_ = false;
            expected = frames_.receivedCount();
        }
        {
            std::lock_guard<std::mutex> lock(sendMutex_);
            if (!up_) publishControl(std::string(1, BEACON) + (heard ? "1" : "0") + hello_.text());
            if (askAgain_.exchange(false))
                publishControl(std::string(1, AGAIN) + std::to_string(expected));
            else if (ackDue)
                publishControl(std::string(1, ACK) + std::to_string(expected));
            if (up_ && now - lastSent_ >= timing_.heartbeat) publishFrame("");
            overflowing = unacknowledgedBytes_ > MAX_UNACKNOWLEDGED_BYTES;
        }
        if (overflowing) {
            finish(wire::CloseReason::WRITE_ERROR, "the other player does not take frames any more");
        } else if (!up_ && now - started > timing_.helloWithin) {
            finish(wire::CloseReason::CONNECT_FAILED, "the other player did not answer online");
        } else if (up_ && connected_ && now - lastHeard > timing_.silence) {
            finish(wire::CloseReason::PEER_CLOSED, "the other player is silent");
        }
        state.lock();
    }
}

void OnlineLink::finish(wire::CloseReason reason, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (closed_.exchange(true)) return;
        up_ = false;
    }
    wake_.notify_all();
    if (events_.closed) events_.closed(reason, message);
}

}  // namespace online
