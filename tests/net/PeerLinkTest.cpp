// Two links talking over loopback, and a raw socket playing a peer that breaks the rules or says nothing.
// Every wait is bounded; every connection stays on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/PeerLink.h"

using namespace std::chrono_literals;
using wire::CloseReason;

namespace {

// Upper bound for one wait. A wait that succeeds returns as soon as its condition holds, so the
// full five seconds are spent just when a test is about to fail.
constexpr auto WAIT = 5s;

/// What one link reported, filled on its network thread.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> connections;  ///< `first` of every connected event
    std::vector<wire::Frame> frames;
    int disconnects = 0;
    int failures = 0;
    CloseReason reason = CloseReason::LOCAL;
    std::string message;

    FrameTransport::Events events() {
        FrameTransport::Events e;
        e.connected = [this](bool first) { note([&] { connections.push_back(first); }); };
        e.received = [this](wire::Frame& frame) { note([&] { frames.push_back(frame); }); };
        e.disconnected = [this](CloseReason r, const std::string& m) {
            note([&] {
                ++disconnects;
                reason = r;
                message = m;
            });
        };
        e.failed = [this](CloseReason r, const std::string& m) {
            note([&] {
                ++failures;
                reason = r;
                message = m;
            });
        };
        return e;
    }
    /// Makes `change` under the lock and wakes the waiters.
    template <class Change>
    void note(Change change) {
        std::lock_guard<std::mutex> lock(mutex);
        change();
        changed.notify_all();
    }
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds within = WAIT) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, within, done);
    }
    bool waitConnected(size_t count = 1) {
        return waitFor([this, count] { return connections.size() >= count; });
    }
};

// Port 0 lets the system pick a free port, which the tests then read from localPort(). On failure
// the error is recorded here and null is returned, so callers still have to assert the result
// before using it.
std::unique_ptr<PeerLink> listenHere(const wire::Hello& hello) {
    std::string error;
    auto link = PeerLink::listen("127.0.0.1", 0, hello, error);
    EXPECT_TRUE(link) << error;
    return link;
}

/// A plain TCP client on loopback, for bytes no link would send.
int rawConnect(int port) {
    // The caller owns the returned descriptor and closes it; -1 means that nobody accepted the
    // connection, and then nothing is left open.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void rawSend(int fd, const std::string& bytes) {
    // ASSERT_EQ leaves just this helper, not the calling test, and needs a void function.
    // MSG_NOSIGNAL turns a write to a closed connection into a failed send instead of a SIGPIPE
    // that would end the test program.
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

wire::Frame numbered(int32_t code, const std::string& text, uint32_t seq) {
    wire::Frame frame;
    frame.code = code;
    frame.text = text;
    frame.seq = seq;
    return frame;
}

}  // namespace

TEST(PeerLink, NumberedFramesArriveInOrderWithTheirNumbersAndOversizedOnesAreRefused) {
    const wire::Hello hello{wire::PROTOCOL_VERSION, 0, 20};
    auto server = listenHere(hello);
    ASSERT_TRUE(server);
    ASSERT_GT(server->localPort(), 0);
    auto joiner = PeerLink::connect("127.0.0.1", server->localPort(), hello, 5s);
    Recorder atServer, atJoiner;
    server->start(atServer.events());
    joiner->start(atJoiner.events());
    ASSERT_TRUE(atServer.waitConnected());
    ASSERT_TRUE(atJoiner.waitConnected());
    EXPECT_EQ(atServer.connections, std::vector<bool>{true});
    EXPECT_EQ(server->peerHello().periodSeconds, 20);

    for (uint32_t i = 0; i < 50; ++i) {
        wire::Frame frame = numbered(200 + int32_t(i), std::to_string(i) + ";", i + 1);
        frame.ack = 1000 + i;
        ASSERT_TRUE(joiner->send(frame));
    }
    // A picture-sized frame and a message behind it keep their order.
    const std::string picture(wire::MAX_PICTURE_BYTES, '\x89');
    ASSERT_TRUE(server->send(numbered(wire::CODE_PICTURE, picture, 1)));
    ASSERT_TRUE(server->send(numbered(330, "7.350000;", 2)));
    ASSERT_TRUE(atServer.waitFor([&] { return atServer.frames.size() == 50; }));
    ASSERT_TRUE(atJoiner.waitFor([&] { return atJoiner.frames.size() == 2; }));
    for (uint32_t i = 0; i < 50; ++i) {
        const wire::Frame& frame = atServer.frames[i];
        EXPECT_EQ(frame.code, 200 + int32_t(i));
        EXPECT_EQ(frame.text, std::to_string(i) + ";");
        EXPECT_EQ(frame.seq, i + 1);
        EXPECT_EQ(frame.ack, 1000 + i);
    }
    EXPECT_EQ(atJoiner.frames[0].text, picture);
    EXPECT_EQ(atJoiner.frames[1].text, "7.350000;");
    // The count moves on when the sending thread's write returns, which can be after the joiner has read
    // the bytes.
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (server->bytesSent() <= picture.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_GT(server->bytesSent(), picture.size());

    std::string why;
    EXPECT_FALSE(server->send(numbered(200, std::string(5000, 'a'), 3), &why));
    EXPECT_FALSE(why.empty());
    joiner.reset();  // its thread ends before the recorders it reports to
    server.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, DifferentGamesRefuseEachOtherOnBothSides) {
    auto server = listenHere({wire::PROTOCOL_VERSION, 0, 20});
    ASSERT_TRUE(server);
    auto joiner = PeerLink::connect("127.0.0.1", server->localPort(), {wire::PROTOCOL_VERSION, 0, 30}, 5s);
    Recorder atServer, atJoiner;
    server->start(atServer.events());
    joiner->start(atJoiner.events());
    ASSERT_TRUE(atServer.waitFor([&] { return atServer.failures > 0; }));
    ASSERT_TRUE(atJoiner.waitFor([&] { return atJoiner.failures > 0; }));
    EXPECT_EQ(atServer.reason, CloseReason::MISMATCH);
    EXPECT_EQ(atJoiner.reason, CloseReason::MISMATCH);
    EXPECT_EQ(atServer.message, "the period is 20 s here and 30 s on the other side");
    EXPECT_EQ(atJoiner.message, "the period is 30 s here and 20 s on the other side");
    EXPECT_TRUE(atServer.connections.empty());
    joiner.reset();  // its thread ends before the recorders it reports to
    server.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, APeerBreakingTheRulesAfterItsHelloEndsTheConnectionForThatReason) {
    const wire::Hello hello{wire::PROTOCOL_VERSION, 4, 20};
    struct Case {
        const char* name;
        std::string bytes;  ///< sent after the peer's own hello
        CloseReason reason;
        bool closeAfter;  ///< the peer then closes its end
    };
    auto header = [](uint32_t length, int32_t code) {
        std::string out;
        for (uint32_t v : {length, uint32_t(code), 1u, 0u})
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
        return out;
    };
    const std::vector<Case> cases = {
        {"negative code", header(12, -7), CloseReason::NEGATIVE_CODE, false},
        {"too short for its numbers", header(8, 200), CloseReason::LENGTH_TOO_SHORT, false},
        {"too long a message", header(5000 + 8, 330), CloseReason::MESSAGE_TOO_LONG, false},
        {"text not UTF-8", header(13, 200) + "\xFF", CloseReason::NOT_UTF8, false},
        {"cut inside a frame", wire::encodeNumbered(numbered(200, "1;0;0.1;", 1)).substr(0, 9),
         CloseReason::SHORT_READ, true},
        {"closed between frames", wire::encodeNumbered(numbered(320, "1", 1)), CloseReason::PEER_CLOSED,
         true},
    };
    auto server = listenHere(hello);
    ASSERT_TRUE(server);
    Recorder events;
    server->start(events.events());
    int disconnects = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = rawConnect(server->localPort());
        ASSERT_GE(fd, 0);
        rawSend(fd, wire::encode(9000, hello.text()) + c.bytes);
        if (c.closeAfter) shutdown(fd, SHUT_WR);
        ASSERT_TRUE(events.waitFor([&] { return events.disconnects > disconnects; }));
        ++disconnects;
        EXPECT_EQ(events.reason, c.reason) << events.message;
        close(fd);
    }
    // The listener went on listening through all of them.
    EXPECT_EQ(events.connections.size(), cases.size());
    EXPECT_EQ(events.failures, 0);
    server.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, ASilentOrForeignCallerIsClosedAndNeverBlocksTheRealPeer) {
    const wire::Hello hello{wire::PROTOCOL_VERSION, 4, 20};
    auto server = listenHere(hello);
    ASSERT_TRUE(server);
    server->setHelloTimeout(400ms);
    Recorder atServer;
    server->start(atServer.events());
    const int silent = rawConnect(server->localPort());
    const int foreign = rawConnect(server->localPort());
    const int badHello = rawConnect(server->localPort());
    ASSERT_GE(silent, 0);
    rawSend(foreign, wire::encode(200, "1;0;"));
    rawSend(badHello, wire::encode(9000, "hi"));

    // The real peer comes while the silent one still waits, and is taken at once.
    auto joiner = PeerLink::connect("127.0.0.1", server->localPort(), hello, 5s);
    Recorder atJoiner;
    const auto start = std::chrono::steady_clock::now();
    joiner->start(atJoiner.events());
    ASSERT_TRUE(atServer.waitConnected());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
    ASSERT_TRUE(atJoiner.waitConnected());

    // Each of the three is closed by the listener: reading gives the end of the stream (after the
    // listener's own hello), for the silent one once its time is up.
    for (int fd : {foreign, badHello, silent}) {
        pollfd p{fd, POLLIN, 0};
        std::string got;
        char buffer[256];
        for (;;) {
            ASSERT_GT(poll(&p, 1, 3000), 0);
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        EXPECT_EQ(got, wire::encode(9000, hello.text()));
        close(fd);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    {
        // The link's thread may still report: its recorder is read under its lock.
        std::lock_guard<std::mutex> lock(atServer.mutex);
        EXPECT_EQ(atServer.connections.size(), 1u);
        EXPECT_EQ(atServer.disconnects, 0) << "the real peer's connection was closed: " << atServer.message;
    }
    joiner.reset();  // its thread ends before the recorders it reports to
    server.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, ACrowdOfSilentCallersCannotKeepTheRealPeerOut) {
    const wire::Hello hello{wire::PROTOCOL_VERSION, 0, 20};
    auto server = listenHere(hello);
    ASSERT_TRUE(server);
    Recorder atServer;
    server->start(atServer.events());
    std::vector<int> silent;
    for (int i = 0; i < 40; ++i) silent.push_back(rawConnect(server->localPort()));
    std::this_thread::sleep_for(100ms);
    auto joiner = PeerLink::connect("127.0.0.1", server->localPort(), hello, 5s);
    Recorder atJoiner;
    const auto start = std::chrono::steady_clock::now();
    joiner->start(atJoiner.events());
    ASSERT_TRUE(atServer.waitConnected());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    for (int fd : silent) close(fd);
    joiner.reset();  // its thread ends before the recorders it reports to
    server.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, ADroppedConnectionIsDialledAgainAndBothSidesSeeTheNewOne) {
    const wire::Hello hello{wire::PROTOCOL_VERSION, 0, 20};
    auto server = listenHere(hello);
    ASSERT_TRUE(server);
    auto joiner = PeerLink::connect("127.0.0.1", server->localPort(), hello, 5s);
    Recorder atServer, atJoiner;
    server->start(atServer.events());
    joiner->start(atJoiner.events());
    ASSERT_TRUE(atServer.waitConnected());
    ASSERT_TRUE(atJoiner.waitConnected());
    server->dropConnection(CloseReason::SILENT, "quiet");
    ASSERT_TRUE(atServer.waitFor([&] { return atServer.disconnects == 1; }));
    EXPECT_EQ(atServer.reason, CloseReason::SILENT);
    ASSERT_TRUE(atJoiner.waitFor([&] { return atJoiner.disconnects == 1; }));
    EXPECT_EQ(atJoiner.reason, CloseReason::PEER_CLOSED);
    ASSERT_TRUE(atServer.waitConnected(2));
    ASSERT_TRUE(atJoiner.waitConnected(2));
    EXPECT_EQ(atJoiner.connections, (std::vector<bool>{true, false}));
    ASSERT_TRUE(joiner->send(numbered(200, "after", 7)));
    ASSERT_TRUE(atServer.waitFor([&] { return atServer.frames.size() == 1; }));
    EXPECT_EQ(atServer.frames[0].seq, 7u);
    joiner.reset();  // its thread ends before the recorders it reports to
    server.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, AJoinerWaitsOutASlowAnswerToItsConnectionRequestWhileFramesAreSent) {
    // A listening socket whose one-place queue is taken: the joiner's connection request goes unanswered
    // and the system sends it again a second later, as on a road of a second's round trip.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const int port = ntohs(address.sin_port);
    const int filler = rawConnect(port);
    ASSERT_GE(filler, 0);

    const wire::Hello hello{wire::PROTOCOL_VERSION, 4, 20};
    auto joiner = PeerLink::connect("127.0.0.1", port, hello, 10s);
    Recorder atJoiner;
    const auto start = std::chrono::steady_clock::now();
    joiner->start(atJoiner.events());
    // The start handshake's probes, every 100 ms, go on meanwhile.
    for (int i = 0; i < 8; ++i) {
        joiner->send(numbered(1, "", uint32_t(i + 1)));
        std::this_thread::sleep_for(100ms);
    }
    // Room in the queue: the repeated request gets through; this side answers as a listening peer.
    close(accept(listener, nullptr, nullptr));
    pollfd p{listener, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 5000), 0) << "the joiner gave up its connection request";
    const int fd = accept(listener, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    rawSend(fd, wire::encode(wire::CODE_HELLO, hello.text()));
    ASSERT_TRUE(atJoiner.waitConnected());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 800ms);
    EXPECT_EQ(atJoiner.failures, 0);
    close(fd);
    close(filler);
    close(listener);
    joiner.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, AJoinerThatFindsNobodyGivesUpWhenItsTimeIsUp) {
    // A port that was just free: nobody listens there any more.
    int port = 0;
    {
        auto probe = listenHere({});
        ASSERT_TRUE(probe);
        port = probe->localPort();
    }
    auto joiner = PeerLink::connect("127.0.0.1", port, {}, 600ms);
    Recorder events;
    const auto start = std::chrono::steady_clock::now();
    joiner->start(events.events());
    ASSERT_TRUE(events.waitFor([&] { return events.failures > 0; }));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(events.reason, CloseReason::CONNECT_FAILED);
    EXPECT_NE(events.message.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << events.message;
    EXPECT_GE(took, 500ms);
    joiner.reset();  // its thread ends before the recorders it reports to
}

TEST(PeerLink, StoppingEndsAWaitingListenerAtOnceAndReportsNothingMore) {
    auto server = listenHere({});
    ASSERT_TRUE(server);
    Recorder events;
    server->start(events.events());
    server->stop(0ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(server->send(numbered(200, "x", 1)));
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(events.failures + events.disconnects, 0);
}
