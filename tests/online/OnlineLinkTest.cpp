#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <nats/nats.h>

#include "OnlineFixture.h"
#include "online/OnlineLink.h"
#include "online/Seal.h"

using online::OnlineLink;

namespace {

/// What one side's link reported.
struct Side {
    std::mutex mutex;
    std::condition_variable changed;
    bool up = false;
    bool closed = false;
    wire::CloseReason reason = wire::CloseReason::LOCAL;
    std::string message;
    std::vector<wire::Frame> frames;

    FrameLink::Events events() {
        FrameLink::Events e;
        e.up = [this](const wire::Hello&) { note([this] { up = true; }); };
        e.received = [this](wire::Frame& frame) { note([&] { frames.push_back(frame); }); };
        e.closed = [this](wire::CloseReason why, const std::string& text) {
            note([&] {
                closed = true;
                reason = why;
                message = text;
            });
        };
        return e;
    }
    template <class F>
    void note(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        f();
        changed.notify_all();
    }
    template <class P>
    bool waitFor(P predicate, std::chrono::milliseconds within = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, within, predicate);
    }
};

/// Every message on every subject, as a curious client of the same server sees them.
struct Eavesdropper {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> seen;  ///< subject, payload
    natsSubscription* subscription = nullptr;

    static void onMessage(natsConnection*, natsSubscription*, natsMsg* message, void* self) {
        auto* me = static_cast<Eavesdropper*>(self);
        std::lock_guard<std::mutex> lock(me->mutex);
        me->seen.emplace_back(natsMsg_GetSubject(message),
                              std::string(natsMsg_GetData(message), size_t(natsMsg_GetDataLength(message))));
        natsMsg_Destroy(message);
    }
};

}  // namespace

class OnlineLinkTest : public OnlineTest {
  protected:
    struct Match {
        std::unique_ptr<OnlineLink> waiter, joiner;
    };
    /// Two links of one match, as the lobby would have paired them, each on its own connection.
    Match pairUp(const std::string& waiterUrls = "", const std::string& joinerUrls = "",
                 int joinerPeriod = 20, OnlineLink::Timing timing = {}) {
        const online::KeyPair a = online::KeyPair::generate(), b = online::KeyPair::generate();
        online::Pairing atWaiter, atJoiner;
        atWaiter.matchId = atJoiner.matchId = online::Lobby::newMatchId();
        atWaiter.waited = true;
        atWaiter.peerKey = b.publicHex();
        atJoiner.peerKey = a.publicHex();
        wire::Hello hello;
        hello.gameMode = 0;
        hello.periodSeconds = 20;
        wire::Hello joinerHello = hello;
        joinerHello.periodSeconds = joinerPeriod;
        std::string error;
        Match match;
        match.waiter = OnlineLink::create(connect(waiterUrls), atWaiter, a, hello, timing, error);
        match.joiner = OnlineLink::create(connect(joinerUrls), atJoiner, b, joinerHello, timing, error);
        EXPECT_TRUE(match.waiter && match.joiner) << error;
        return match;
    }
};

TEST_F(OnlineLinkTest, FramesCrossInOrderOnceAndAGoodbyeEndsTheOtherSide) {
    Match match = pairUp();
    Side waiter, joiner;
    // Queued before the link is up: held, then sent first.
    match.joiner->send(1, "held");
    match.waiter->start(waiter.events());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the joiner listens later
    match.joiner->start(joiner.events());
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.up; }));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.up; }));
    const std::string picture(1024 * 1024, 'p');
    for (int i = 0; i < 200; ++i) match.waiter->send(200 + i % 100, "w" + std::to_string(i));
    ASSERT_TRUE(match.joiner->send(wire::CODE_PICTURE, picture));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() == 200; }));
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.frames.size() == 2; }));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(joiner.frames[size_t(i)].text, "w" + std::to_string(i));
    EXPECT_EQ(waiter.frames[0].text, "held");
    EXPECT_EQ(waiter.frames[1].text.size(), picture.size());
    EXPECT_TRUE(match.waiter->flush(std::chrono::seconds(3))) << "everything sent is acknowledged";

    match.waiter->sayGoodbye();
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.closed; }));
    EXPECT_EQ(joiner.reason, wire::CloseReason::GOODBYE);
    EXPECT_EQ(joiner.frames.size(), 200u);
}

TEST_F(OnlineLinkTest, DifferentGamesAreRefusedOnBothSides) {
    Match match = pairUp("", "", 30);
    Side waiter, joiner;
    match.waiter->start(waiter.events());
    match.joiner->start(joiner.events());
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.closed; }));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.closed; }));
    EXPECT_EQ(waiter.reason, wire::CloseReason::MISMATCH);
    EXPECT_EQ(joiner.reason, wire::CloseReason::MISMATCH);
    EXPECT_NE(waiter.message.find("period"), std::string::npos) << waiter.message;
}

TEST_F(OnlineLinkTest, APeerThatFallsSilentIsGoneAndOneThatNeverCameIsToldApart) {
    OnlineLink::Timing timing;
    timing.silence = std::chrono::milliseconds(1500);
    timing.helloWithin = std::chrono::milliseconds(1500);
    {
        Match match = pairUp("", "", 20, timing);
        Side waiter, joiner;
        match.waiter->start(waiter.events());
        match.joiner->start(joiner.events());
        ASSERT_TRUE(waiter.waitFor([&] { return waiter.up; }));
        match.joiner.reset();  // gone without a goodbye, as a killed program
        ASSERT_TRUE(waiter.waitFor([&] { return waiter.closed; }, std::chrono::seconds(5)));
        EXPECT_EQ(waiter.reason, wire::CloseReason::PEER_CLOSED);
        EXPECT_EQ(waiter.message, "the other player is silent");
    }
    Match lonely = pairUp("", "", 20, timing);
    Side waiter;
    lonely.waiter->start(waiter.events());
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.closed; }, std::chrono::seconds(5)));
    EXPECT_EQ(waiter.reason, wire::CloseReason::CONNECT_FAILED);
}

TEST_F(OnlineLinkTest, AClientSubscribedToEverythingSeesOnlySealedFramesAndItsInjectionsAreRefused) {
    auto spyConnection = connect();
    Eavesdropper spy;
    ASSERT_EQ(natsConnection_Subscribe(&spy.subscription, spyConnection->nats(), ">",
                                       &Eavesdropper::onMessage, &spy),
              NATS_OK);
    natsConnection_Flush(spyConnection->nats());

    Match match = pairUp();
    Side waiter, joiner;
    match.waiter->start(waiter.events());
    match.joiner->start(joiner.events());
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.up; }));
    const std::string secret = "200;1;SECRET-FLICK;0.75";
    for (int i = 0; i < 20; ++i) match.waiter->send(200, secret);
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() == 20; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<std::pair<std::string, std::string>> captured;
    {
        std::lock_guard<std::mutex> lock(spy.mutex);
        captured = spy.seen;
    }
    size_t onMatch = 0;
    for (const auto& [subject, payload] : captured) {
        if (subject.rfind("flick.m.", 0) != 0) continue;
        ++onMatch;
        EXPECT_EQ(payload.find("SECRET"), std::string::npos) << subject;
        EXPECT_EQ(payload.find("200;"), std::string::npos) << subject;
    }
    EXPECT_GE(onMatch, 20u);

    // Injected on the waiter's subject: captured frames again (replays), flipped bits, plain text, and
    // frames sealed by a stranger with keys of its own.
    const online::KeyPair stranger = online::KeyPair::generate(), other = online::KeyPair::generate();
    online::Sealer forger;
    std::string error;
    ASSERT_TRUE(forger.init(stranger, other.publicKey, true, "flick.m.x", 0, error));
    const std::string subject = match.waiter->sendSubject();
    std::vector<std::string> injected;
    for (const auto& [s, payload] : captured)
        if (s == subject) {
            injected.push_back(payload);
            std::string flipped = payload;
            flipped.back() ^= 1;
            injected.push_back(flipped);
        }
    injected.push_back(wire::encode(200, secret));
    injected.push_back(std::string(64, '\0'));
    for (int i = 0; i < 5; ++i) injected.push_back(forger.seal(wire::encode(200, "forged")));
    for (const std::string& bytes : injected)
        natsConnection_Publish(spyConnection->nats(), subject.c_str(), bytes.data(), int(bytes.size()));
    natsConnection_Flush(spyConnection->nats());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    match.waiter->send(201, "after");
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() == 21; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(joiner.mutex);
    EXPECT_EQ(joiner.frames.size(), 21u) << "nothing injected was taken";
    EXPECT_EQ(joiner.frames.back().text, "after");
    EXPECT_FALSE(joiner.closed) << joiner.message;
    EXPECT_GE(match.joiner->refusedCount(), 8u);
    natsSubscription_Unsubscribe(spy.subscription);
    natsSubscription_Destroy(spy.subscription);
}

class OnlineClusterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!NatsServer::available(why)) GTEST_SKIP() << why;
        ASSERT_TRUE(cluster_.start(why)) << why;
    }
    NatsCluster cluster_;
};

TEST_F(OnlineClusterTest, ALinkWhoseNodeIsKilledMovesToAnotherNodeAndLosesAndRepeatsNothing) {
    auto open = [&](const std::string& urls) {
        online::ServerSettings s;
        std::string error;
        EXPECT_TRUE(online::parseServers(urls, s.servers, error));
        s.grace = std::chrono::seconds(10);
        online::Connection::Failure failure;
        auto connection = online::Connection::open(s, failure, error);
        EXPECT_TRUE(connection) << error;
        return connection;
    };
    const online::KeyPair a = online::KeyPair::generate(), b = online::KeyPair::generate();
    online::Pairing atWaiter, atJoiner;
    atWaiter.matchId = atJoiner.matchId = online::Lobby::newMatchId();
    atWaiter.waited = true;
    atWaiter.peerKey = b.publicHex();
    atJoiner.peerKey = a.publicHex();
    wire::Hello hello;
    hello.periodSeconds = 20;
    std::string error;
    // The waiter is on node 1 first (then 2, 3); the joiner on node 2.
    auto waiterLink = OnlineLink::create(open(cluster_.urls()), atWaiter, a, hello, {}, error);
    auto joinerLink = OnlineLink::create(open(cluster_.node(1).url()), atJoiner, b, hello, {}, error);
    ASSERT_TRUE(waiterLink && joinerLink) << error;
    ASSERT_NE(waiterLink->connection().connectedUrl().find(std::to_string(cluster_.node(0).port())),
              std::string::npos);
    Side waiter, joiner;
    waiterLink->start(waiter.events());
    joinerLink->start(joiner.events());
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.up; }));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.up; }));

    // Both send all along, at about match pace and faster; node 1 dies in the middle.
    constexpr int FRAMES = 300;
    std::thread waiterSends([&] {
        for (int i = 0; i < FRAMES; ++i) {
            waiterLink->send(200, std::to_string(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::thread joinerSends([&] {
        for (int i = 0; i < FRAMES; ++i) {
            joinerLink->send(200, std::to_string(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    cluster_.node(0).kill();
    waiterSends.join();
    joinerSends.join();
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() >= FRAMES; }, std::chrono::seconds(20)))
        << joiner.frames.size();
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.frames.size() >= FRAMES; }, std::chrono::seconds(20)))
        << waiter.frames.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (Side* side : {&waiter, &joiner}) {
        std::lock_guard<std::mutex> lock(side->mutex);
        EXPECT_FALSE(side->closed) << side->message;
        ASSERT_EQ(side->frames.size(), size_t(FRAMES));
        for (int i = 0; i < FRAMES; ++i) ASSERT_EQ(side->frames[size_t(i)].text, std::to_string(i));
    }
    const std::string now = waiterLink->connection().connectedUrl();
    EXPECT_EQ(now.find(std::to_string(cluster_.node(0).port())), std::string::npos) << now;
    std::printf("after the kill: waiter on %s, %llu frames sent again\n", now.c_str(),
                static_cast<unsigned long long>(waiterLink->resentCount() + joinerLink->resentCount()));
}
