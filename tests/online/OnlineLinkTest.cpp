/*
 * Tests a match Session carried by an OnlineLink over real servers: delivery in order and once,
 * refusals, lost peers, dropped connections, injected messages, a killed cluster node and a
 * swapped key. A Side owns a link, its session and a ticking thread; session events are recorded
 * in its fields, and the test thread waits on them with waitFor. Pair supplies the keys and
 * pairings a lobby would have agreed, and Eavesdropper records what other clients can see. A
 * side's link must exist before its start(), and teardown goes ticker, link, session.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <nats/nats.h>

#include "OnlineFixture.h"
#include "net/Session.h"
#include "online/OnlineLink.h"
#include "online/Seal.h"

using online::OnlineLink;

namespace {

/// One side of a match: its online link with the match's session over it, ticked as a game would.
struct Side {
    std::unique_ptr<OnlineLink> link;
    std::unique_ptr<Session> session;
    // note() holds this while a handler writes the recorded fields, waitFor() while its predicate
    // reads them, and texts() while it copies.
    std::mutex mutex;
    std::condition_variable changed;
    bool up = false;
    int gaps = 0;
    int resumes = 0;
    bool lost = false;
    wire::CloseReason reason = wire::CloseReason::LOCAL;
    std::string message;
    std::vector<wire::Frame> frames;
    std::atomic<bool> ticking{false};
    std::thread ticker;

    void start(Session::Role role, Session::Settings settings = {}) {
        session = std::make_unique<Session>(*link, role, settings);
        Session::Events e;
        e.up = [this] { note([this] { up = true; }); };
        e.deliver = [this](wire::Frame& frame) { note([&] { frames.push_back(frame); }); };
        e.gap = [this](wire::CloseReason, const std::string&) { note([this] { ++gaps; }); };
        e.resumed = [this](size_t) { note([this] { ++resumes; }); };
        e.lost = [this](wire::CloseReason why, const std::string& text) {
            note([&] {
                lost = true;
                reason = why;
                message = text;
            });
        };
        session->start(std::move(e));
        // Set before the thread exists, or its loop could find false at the first check and never
        // tick.
        ticking = true;
        ticker = std::thread([this] {
            while (ticking) {
                session->tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        });
    }
    /// Ends the side as a killed program would: no goodbye, nothing more sent.
    void kill() {
        // The ticker is joined first because it uses the session, which uses the link. Unlike the
        // destructor, this never calls the session's stop(), so the peer is left to find out by
        // itself.
        ticking = false;
        if (ticker.joinable()) ticker.join();
        link.reset();  // the transport's thread ends before the session it reports to
        session.reset();
    }
    ~Side() {
        ticking = false;
        if (ticker.joinable()) ticker.join();
        // The session is null after kill(), and also on a side that was never started.
        if (session) session->stop(wire::CloseReason::LOCAL, "test over", std::chrono::milliseconds(0));
        link.reset();
        session.reset();
    }
    // Runs one recording step under the mutex and wakes the waiting test. The mutex is not
    // recursive, so the step must not call texts() or waitFor().
    template <class F>
    void note(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        f();
        changed.notify_all();
    }
    // The predicate runs with the mutex held: it may read the fields directly but must not call
    // texts(). A condition no handler announces, such as unacknowledged() reaching 0, is looked at
    // again only on the next event or when the time is up, and that last look decides the result.
    template <class P>
    bool waitFor(P predicate, std::chrono::milliseconds within = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, within, predicate);
    }
    /// The texts received so far.
    std::vector<std::string> texts() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const wire::Frame& frame : frames) out.push_back(frame.text);
        return out;
    }
};

/// Every message on every subject, as a curious client of the same server sees them.
/// A client of its own that records every message on the subjects it listens to; it stops listening
/// before its connection closes.
struct Eavesdropper {
    std::unique_ptr<online::Connection> connection;
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> seen;  ///< subject, payload
    natsSubscription* subscription = nullptr;

    Eavesdropper() = default;
    // The address of this object is handed to the subscription as its callback argument, so it
    // must not be copied or moved.
    Eavesdropper(const Eavesdropper&) = delete;
    Eavesdropper& operator=(const Eavesdropper&) = delete;
    ~Eavesdropper() {
        if (!subscription) return;
        natsSubscription_Unsubscribe(subscription);
        natsSubscription_Destroy(subscription);
    }
    /// Listens to `subject` on `client`; true once the server has the subscription.
    bool listen(std::unique_ptr<online::Connection> client, const char* subject) {
        connection = std::move(client);
        if (!connection ||
            natsConnection_Subscribe(&subscription, connection->nats(), subject, &onMessage, this) != NATS_OK)
            return false;
        // The flush is a round trip to the server. Without it, messages published on other
        // connections right after listen() could pass before the subscription is in place.
        return natsConnection_Flush(connection->nats()) == NATS_OK;
    }
    std::vector<std::pair<std::string, std::string>> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }

    // Called on a thread of the NATS client, hence the lock. The payload is copied by pointer and
    // length because sealed bytes may include zeros, and the callback owns the message, so it has
    // to destroy it.
    static void onMessage(natsConnection*, natsSubscription*, natsMsg* message, void* self) {
        auto* me = static_cast<Eavesdropper*>(self);
        std::lock_guard<std::mutex> lock(me->mutex);
        me->seen.emplace_back(natsMsg_GetSubject(message),
                              std::string(natsMsg_GetData(message), size_t(natsMsg_GetDataLength(message))));
        natsMsg_Destroy(message);
    }
};

// Both ends of one match: the same match id, each end holding the other's public key, and only the
// waiter's marked as waited. Key pair a belongs to the waiter and b to the joiner.
struct Pair {
    online::KeyPair a = online::KeyPair::generate(), b = online::KeyPair::generate();
    online::Pairing atWaiter, atJoiner;
    Pair() {
        atWaiter.matchId = atJoiner.matchId = online::Lobby::newMatchId();
        atWaiter.waited = true;
        atWaiter.peerKey = b.publicHex();
        atJoiner.peerKey = a.publicHex();
    }
};

// numbered(3) gives "0", "1", "2". Comparing a side's texts with it catches a lost, repeated or
// reordered frame in a single check.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(std::to_string(i));
    return out;
}

}  // namespace

class OnlineLinkTest : public OnlineTest {
  protected:
    /// Two links of one match, as the lobby would have paired them, each on its own connection.
    void pairUp(Side& waiter, Side& joiner, const std::string& waiterUrls = "",
                const std::string& joinerUrls = "", int joinerPeriod = 20, OnlineLink::Timing timing = {}) {
        Pair pair;
        wire::Hello hello;
        hello.periodSeconds = 20;
        // The two hellos differ in the period alone, and only when a test passes something other
        // than 20.
        wire::Hello joinerHello = hello;
        joinerHello.periodSeconds = joinerPeriod;
        std::string error;
        waiter.link = OnlineLink::create(connect(waiterUrls), pair.atWaiter, pair.a, hello, timing, error);
        joiner.link =
            OnlineLink::create(connect(joinerUrls), pair.atJoiner, pair.b, joinerHello, timing, error);
        ASSERT_TRUE(waiter.link && joiner.link) << error;
    }
};

TEST_F(OnlineLinkTest, TheSessionCrossesInOrderOnceWithAPictureAndAGoodbye) {
    Side waiter, joiner;
    pairUp(waiter, joiner);
    waiter.start(Session::Role::LISTENER);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the joiner listens later
    joiner.start(Session::Role::JOINER);
    // Sent before the session is up: numbered and kept, sent once it is.
    ASSERT_TRUE(joiner.session->send(200, "early"));
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.up; }));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.up; }));
    // 1048576 bytes, which leaves 51424 below the max_payload of 1100000 written to the server's
    // configuration.
    const std::string picture(1024 * 1024, 'p');
    // The codes run from 200 to 299 and start over, while the text keeps counting: frame 150 has
    // code 250 and text "150".
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(waiter.session->send(200 + i % 100, std::to_string(i)));
    ASSERT_TRUE(joiner.session->send(wire::CODE_PICTURE, picture));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() == 200; }));
    // The early frame and the picture, in the order they were sent.
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.frames.size() == 2; }));
    EXPECT_EQ(joiner.texts(), numbered(200));
    EXPECT_EQ(waiter.texts()[0], "early");
    EXPECT_EQ(waiter.texts()[1].size(), picture.size());
    // Every frame acknowledged (heartbeats carry the acknowledgements).
    ASSERT_TRUE(
        waiter.waitFor([&] { return waiter.session->unacknowledged() == 0; }, std::chrono::seconds(5)));

    waiter.session->sendAndStop(wire::CODE_GOODBYE, "", wire::CloseReason::LOCAL, "said goodbye",
                                std::chrono::seconds(1));
    // The 200 numbered frames and the goodbye, which is delivered as a frame like the others.
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() == 201; }));
    EXPECT_EQ(joiner.frames.back().code, wire::CODE_GOODBYE);
    EXPECT_EQ(joiner.gaps, 0);
}

TEST_F(OnlineLinkTest, DifferentGamesAreRefusedOnBothSides) {
    Side waiter, joiner;
    // The joiner announces a period of 30 against the waiter's 20.
    pairUp(waiter, joiner, "", "", 30);
    waiter.start(Session::Role::LISTENER);
    joiner.start(Session::Role::JOINER);
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.lost; }));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.lost; }));
    EXPECT_EQ(waiter.reason, wire::CloseReason::MISMATCH);
    EXPECT_EQ(joiner.reason, wire::CloseReason::MISMATCH);
    EXPECT_NE(waiter.message.find("period"), std::string::npos) << waiter.message;
    // The mismatch has to be found before either session reports itself up.
    EXPECT_FALSE(waiter.up || joiner.up);
}

TEST_F(OnlineLinkTest, AKilledPeerIsAGapThenLostAfterTheGraceAndOneThatNeverCameIsToldApart) {
    OnlineLink::Timing timing;
    timing.helloWithin = std::chrono::milliseconds(1500);
    Session::Settings settings;
    // With 1 s of silence and then 1.5 s of grace, the loss is due roughly 2.5 s after the kill,
    // inside the 8 s waited for it.
    settings.silence = std::chrono::milliseconds(1000);
    settings.grace = std::chrono::milliseconds(1500);
    {
        // This pair lives in a scope of its own, so both sides are torn down before the second
        // case begins.
        Side waiter, joiner;
        pairUp(waiter, joiner, "", "", 20, timing);
        waiter.start(Session::Role::LISTENER, settings);
        joiner.start(Session::Role::JOINER, settings);
        ASSERT_TRUE(waiter.waitFor([&] { return waiter.up; }));
        joiner.kill();
        ASSERT_TRUE(waiter.waitFor([&] { return waiter.lost; }, std::chrono::seconds(8)));
        EXPECT_EQ(waiter.gaps, 1);
        EXPECT_EQ(waiter.reason, wire::CloseReason::GRACE_OVER) << waiter.message;
    }
    // The absent side gets a link but no session is ever started on it. The waiter therefore never
    // comes up, and must report a failed connect with no gap instead of a grace that ran out.
    Side waiter, absent;
    pairUp(waiter, absent, "", "", 20, timing);
    waiter.start(Session::Role::LISTENER, settings);
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.lost; }, std::chrono::seconds(5)));
    EXPECT_EQ(waiter.reason, wire::CloseReason::CONNECT_FAILED) << waiter.message;
    EXPECT_EQ(waiter.gaps, 0);
}

TEST_F(OnlineLinkTest, ADroppedConnectionResumesWithTheSessionsResendSealedAfreshAndNothingLostOrTwice) {
    Eavesdropper spy;
    // Listening starts before the pair exists, so the first messages of the match are recorded
    // too. The closing > matches whatever follows the prefix.
    ASSERT_TRUE(spy.listen(connect(), "flick.m.>"));
    Side waiter, joiner;
    pairUp(waiter, joiner);
    waiter.start(Session::Role::LISTENER);
    joiner.start(Session::Role::JOINER);
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.up; }));
    constexpr int FRAMES = 300;
    std::thread sends([&] {
        for (int i = 0; i < FRAMES; ++i) {
            waiter.session->send(200, std::to_string(i));
            // Sending goes on straight after each drop, so frames 101 and 201 onwards are handed
            // to the session while its link may still be down.
            if (i == 100 || i == 200)
                waiter.link->dropConnection(wire::CloseReason::SILENT, "dropped by the test");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    sends.join();
    // At least, not exactly: a repeated frame could take the count past 300 between two looks. The
    // comparison with numbered() below then shows it.
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() >= FRAMES; }, std::chrono::seconds(15)))
        << joiner.frames.size();
    // Time for a late duplicate to arrive before the texts are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(joiner.texts(), numbered(FRAMES));
    // Two drops call for two resumes or more, and the joiner has to go through them as well
    // although only the waiter's connection was dropped.
    EXPECT_GE(waiter.resumes, 2);
    EXPECT_GE(joiner.resumes, 2);
    EXPECT_FALSE(waiter.lost || joiner.lost) << waiter.message << joiner.message;
    const auto seen = spy.copy();
    std::set<std::string> distinct;
    // Equal payloads fall together in the set, so its size matches only if no two messages were
    // the same, in either direction.
    for (const auto& [subject, payload] : seen) distinct.insert(payload);
    EXPECT_EQ(distinct.size(), seen.size()) << "every message, a resent frame too, is sealed afresh";
}

TEST_F(OnlineLinkTest, AClientSubscribedToEverythingSeesOnlySealedFramesAndItsInjectionsAreRefused) {
    Eavesdropper spy;
    ASSERT_TRUE(spy.listen(connect(), ">"));

    Side waiter, joiner;
    pairUp(waiter, joiner);
    waiter.start(Session::Role::LISTENER);
    joiner.start(Session::Role::JOINER);
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.up; }));
    const std::string secret = "200;1;SECRET-FLICK;0.75";
    for (int i = 0; i < 20; ++i) waiter.session->send(200, secret);
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() == 20; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto captured = spy.copy();
    size_t onMatch = 0;
    for (const auto& [subject, payload] : captured) {
        // rfind with position 0 can match only at the start, so this skips subjects without the
        // match prefix, which a subscription to everything also brings in.
        if (subject.rfind("flick.m.", 0) != 0) continue;
        ++onMatch;
        EXPECT_EQ(payload.find("SECRET"), std::string::npos) << subject;
        // The text sent begins with these characters, so finding them would mean that it crossed
        // unsealed.
        EXPECT_EQ(payload.find("200;"), std::string::npos) << subject;
    }
    EXPECT_GE(onMatch, 20u);

    // Injected on the waiter's subject: captured messages again (replays), flipped bits, plain frames,
    // and messages sealed by a stranger with keys of its own.
    const online::KeyPair stranger = online::KeyPair::generate(), other = online::KeyPair::generate();
    online::Sealer forger;
    std::string error;
    // Neither key belongs to the match, so what the forger seals is well formed but cannot be
    // opened with the match's keys.
    ASSERT_TRUE(forger.init(stranger, other.publicKey, true, "flick.m.x", 0, error));
    const std::string subject = waiter.link->sendSubject();
    std::vector<std::string> injected;
    for (const auto& [s, payload] : captured)
        if (s == subject) {
            injected.push_back(payload);
            std::string flipped = payload;
            flipped.back() ^= 1;
            injected.push_back(flipped);
        }
    // Carries 21, one past the 20 frames sent, so that its number alone would not give a reason to
    // turn it down.
    wire::Frame plain{200, secret, 21, 0};
    injected.push_back(wire::encodeNumbered(plain));
    injected.push_back(std::string(64, '\0'));
    for (int i = 0; i < 5; ++i) injected.push_back(forger.seal("F1;1;" + wire::encodeNumbered(plain)));
    // Taken just before the injection, so that only refusals from here on count. With 22 captured
    // messages on the subject, the list holds 44 copies, 1 plain frame, 1 block of zeros and 5
    // forgeries, and the count has to rise by exactly 51.
    const uint64_t refusedBefore = joiner.link->refusedCount();
    for (const std::string& bytes : injected)
        natsConnection_Publish(spy.connection->nats(), subject.c_str(), bytes.data(), int(bytes.size()));
    // Gets the injected messages to the server before the wait begins.
    natsConnection_Flush(spy.connection->nats());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // A genuine frame after the injections shows that the link still delivers, and as frame 21 it
    // leaves no room for an injected one.
    waiter.session->send(201, "after");
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.frames.size() == 21; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The frames are read directly from here on, so the lock is taken by hand; calling texts() or
    // waitFor() below it would deadlock.
    std::lock_guard<std::mutex> lock(joiner.mutex);
    EXPECT_EQ(joiner.frames.size(), 21u) << "nothing injected was taken";
    EXPECT_EQ(joiner.frames.back().text, "after");
    EXPECT_FALSE(joiner.lost) << joiner.message;
    EXPECT_EQ(joiner.gaps, 0) << "refused messages change nothing";
    EXPECT_EQ(joiner.link->refusedCount() - refusedBefore, injected.size());
}

// Stands apart from OnlineTest, whose SetUp would start a single server that these tests do not
// need.
class OnlineClusterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!NatsServer::available(why)) GTEST_SKIP() << why;
        ASSERT_TRUE(cluster_.start(why)) << why;
    }
    NatsCluster cluster_;
};

TEST_F(OnlineClusterTest, ASessionWhoseNodeIsKilledResumesOnAnotherNodeAndLosesAndRepeatsNothing) {
    // Does the work of OnlineTest::connect(), which this fixture does not inherit, with the same
    // 10 s of grace.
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
    Pair pair;
    wire::Hello hello;
    hello.periodSeconds = 20;
    std::string error;
    Side waiter, joiner;
    // The waiter is on node 1 first (then 2, 3); the joiner on node 2.
    waiter.link = OnlineLink::create(open(cluster_.urls()), pair.atWaiter, pair.a, hello, {}, error);
    joiner.link = OnlineLink::create(open(cluster_.node(1).url()), pair.atJoiner, pair.b, hello, {}, error);
    ASSERT_TRUE(waiter.link && joiner.link) << error;
    // The test rests on this: if the waiter were on another node, killing node 0 would not cut its
    // connection.
    ASSERT_NE(waiter.link->connection().connectedUrl().find(std::to_string(cluster_.node(0).port())),
              std::string::npos);
    waiter.start(Session::Role::LISTENER);
    joiner.start(Session::Role::JOINER);
    ASSERT_TRUE(waiter.waitFor([&] { return waiter.up; }));
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.up; }));

    // Both send all along, at about match pace and faster; node 1 dies in the middle.
    constexpr int FRAMES = 300;
    auto sender = [&](Side& side) {
        // The thread refers to the side itself, which is sound because both threads are joined
        // before the sides go out of scope.
        return std::thread([&side] {
            for (int i = 0; i < FRAMES; ++i) {
                side.session->send(200, std::to_string(i));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    };
    std::thread waiterSends = sender(waiter), joinerSends = sender(joiner);
    // At 10 ms a frame, 300 frames take at least 3 s, so the node dies around frame 100 with some
    // 200 still to be sent by each side.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    cluster_.node(0).kill();
    waiterSends.join();
    joinerSends.join();
    for (Side* side : {&joiner, &waiter})
        ASSERT_TRUE(side->waitFor([&] { return side->frames.size() >= FRAMES; }, std::chrono::seconds(20)))
            << side->frames.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (Side* side : {&waiter, &joiner}) {
        EXPECT_FALSE(side->lost) << side->message;
        EXPECT_EQ(side->texts(), numbered(FRAMES));
    }
    EXPECT_GE(waiter.gaps, 1) << "the lost server is a gap of the session";
    // Each gap was closed by a resume, so none is still open at the end.
    EXPECT_EQ(waiter.gaps, waiter.resumes);
    const std::string now = waiter.link->connection().connectedUrl();
    EXPECT_EQ(now.find(std::to_string(cluster_.node(0).port())), std::string::npos) << now;
}

// A game user who can write the lobby swaps the public key the waiter reads for one of its own and sits
// in the middle as the joiner. In a friend match the code's secret is part of the keys: without the code
// nothing it sends opens, and the waiter refuses the match saying why. With the code it would connect,
// which shows that the secret is what stops it.
TEST_F(OnlineLinkTest, AKeySwappedInTheLobbyOfAFriendMatchIsRefusedWithoutTheCode) {
    online::FriendSecret code;
    ASSERT_TRUE(online::FriendSecret::derive("K7M3QP", code));
    // The secret is raw bytes, so it is copied by length; a zero byte would cut it short if it
    // were read as a C string.
    const std::string secret(reinterpret_cast<const char*>(code.secret.data()), code.secret.size());
    OnlineLink::Timing timing;
    // Shorter than the 10 s that waitFor() allows by default, so the refusal comes before the test
    // gives up.
    timing.helloWithin = std::chrono::seconds(3);
    for (const bool attackerKnowsCode : {false, true}) {
        SCOPED_TRACE(attackerKnowsCode ? "the one in the middle knows the code" : "it does not");
        online::KeyPair waiterKeys = online::KeyPair::generate(), attackerKeys = online::KeyPair::generate();
        online::Pairing atWaiter, atAttacker;
        atWaiter.matchId = atAttacker.matchId = online::Lobby::newMatchId();
        atWaiter.waited = true;
        atWaiter.peerKey = attackerKeys.publicHex();  // swapped in the claim
        // Only the waiter is given the code itself. The other end gets at most the secret derived
        // from it, and only in the second round.
        atWaiter.friendCode = "K7M3QP";
        atWaiter.friendSecret = secret;
        atAttacker.peerKey = waiterKeys.publicHex();  // read from the ticket
        if (attackerKnowsCode) atAttacker.friendSecret = secret;
        wire::Hello hello;
        hello.periodSeconds = 20;
        std::string error;
        Side waiter, attacker;
        waiter.link = OnlineLink::create(connect(), atWaiter, waiterKeys, hello, timing, error);
        attacker.link = OnlineLink::create(connect(), atAttacker, attackerKeys, hello, timing, error);
        ASSERT_TRUE(waiter.link && attacker.link) << error;
        waiter.start(Session::Role::LISTENER);
        attacker.start(Session::Role::JOINER);
        if (attackerKnowsCode) {
            EXPECT_TRUE(waiter.waitFor([&] { return waiter.up; }));
            // The second round is done once the waiter is up; the checks below are for the round
            // without the secret.
            continue;
        }
        ASSERT_TRUE(waiter.waitFor([&] { return waiter.lost; }));
        EXPECT_FALSE(waiter.up);
        // A peer that never came gives the same reason, so the message and the count of refused
        // messages have to tell the two cases apart.
        EXPECT_EQ(waiter.reason, wire::CloseReason::CONNECT_FAILED);
        EXPECT_NE(waiter.message.find("do not open with this friend code"), std::string::npos)
            << waiter.message;
        EXPECT_NE(waiter.message.find("tampered"), std::string::npos) << waiter.message;
        // Above zero means that messages did arrive and were turned down, so the waiter did not
        // simply wait in vain.
        EXPECT_GT(waiter.link->refusedCount(), 0u);
    }
}
