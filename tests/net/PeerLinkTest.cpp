// Two links talking over loopback, and a raw socket playing a peer that breaks the rules. Every wait is
// bounded; every connection stays on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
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
    // Guards the fields below: the callbacks write under it and waitFor runs its condition under
    // it. The tests read fields without it after a wait, so the awaited report must be the last
    // one that writes what they read.
    std::mutex mutex;
    std::condition_variable changed;
    bool up = false;
    wire::Hello peerHello;
    std::vector<wire::Frame> frames;
    int closedCount = 0;
    CloseReason reason = CloseReason::LOCAL;
    std::string message;

    // The handlers capture this Recorder by pointer, so it must neither move nor go away while the
    // link can still call them.
    PeerLink::Events events() {
        PeerLink::Events e;
        e.up = [this](const wire::Hello& hello) {
            std::lock_guard<std::mutex> lock(mutex);
            up = true;
            peerHello = hello;
            changed.notify_all();
        };
        e.received = [this](wire::Frame& frame) {
            std::lock_guard<std::mutex> lock(mutex);
            // The handler gets a mutable reference to the link's frame; copying it leaves that
            // frame as it was and keeps the text past the callback.
            frames.push_back(frame);
            changed.notify_all();
        };
        e.closed = [this](CloseReason r, const std::string& m) {
            std::lock_guard<std::mutex> lock(mutex);
            // A counter instead of a flag, so that a second close report would show up where the
            // tests expect exactly 1.
            ++closedCount;
            reason = r;
            message = m;
            changed.notify_all();
        };
        return e;
    }
    // Runs done with the mutex held, so done may read the fields but must not lock. The condition
    // is checked before the first sleep, so a report that came before the call is not missed.
    // Returns false if done still does not hold after WAIT.
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, WAIT, done);
    }
    bool waitClosed() {
        return waitFor([this] { return closedCount > 0; });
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

}  // namespace

TEST(PeerLink, FramesQueuedBeforeTheLinkIsUpArriveInOrderExactlyOnce) {
    const wire::Hello hello{wire::PROTOCOL_VERSION, 0, 20};
    auto server = listenHere(hello);
    ASSERT_TRUE(server);
    ASSERT_GT(server->localPort(), 0);
    auto joiner = PeerLink::connect("127.0.0.1", server->localPort(), hello, 5s);
    // Held: neither side is up yet.
    ASSERT_TRUE(server->send(1, ""));
    // Code and text both follow from i, 200 with "0;" up to 249 with "49;", so a lost, doubled or
    // swapped frame shows up at its index.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(joiner->send(200 + i, std::to_string(i) + ";"));
    Recorder atServer, atJoiner;
    server->start(atServer.events());
    joiner->start(atJoiner.events());

    ASSERT_TRUE(atServer.waitFor([&] { return atServer.frames.size() == 50; }));
    ASSERT_TRUE(atJoiner.waitFor([&] { return atJoiner.frames.size() == 1; }));
    EXPECT_TRUE(atServer.up);
    EXPECT_EQ(atServer.peerHello.periodSeconds, 20);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(atServer.frames[size_t(i)].code, 200 + i);
        EXPECT_EQ(atServer.frames[size_t(i)].text, std::to_string(i) + ";");
    }
    EXPECT_EQ(atJoiner.frames[0].code, 1);

    // Sent once up, a picture-sized frame and a message behind it keep their order.
    const std::string picture(wire::MAX_PICTURE_BYTES, '\x89');
    // The picture is the byte 0x89 repeated, which is not valid UTF-8; it gets through because the
    // picture code is exempt from the text check. At the largest size allowed it takes long enough
    // to send that a message overtaking it would be noticed.
    ASSERT_TRUE(server->send(wire::CODE_PICTURE, picture));
    ASSERT_TRUE(server->send(330, "7.350000;"));
    ASSERT_TRUE(atJoiner.waitFor([&] { return atJoiner.frames.size() == 3; }));
    EXPECT_EQ(atJoiner.frames[1].text, picture);
    EXPECT_EQ(atJoiner.frames[2].text, "7.350000;");
    // Strictly greater, since headers and the other frames count as well as the picture's bytes.
    EXPECT_GT(server->bytesSent(), picture.size());

    // A frame past the limits is refused here and never reaches the wire.
    std::string why;
    // 5000 bytes is more than the 4092 a message text may have. The refusal must not close the
    // link: the goodbye below still gets through, and the joiner's count staying at 3 shows that
    // this frame was not sent.
    EXPECT_FALSE(server->send(200, std::string(5000, 'a'), &why));
    EXPECT_FALSE(why.empty());

    // A goodbye reaches the peer before the connection ends; each side closes once.
    server->sayGoodbye();
    ASSERT_TRUE(atJoiner.waitClosed());
    ASSERT_TRUE(atServer.waitClosed());
    EXPECT_EQ(atJoiner.reason, CloseReason::GOODBYE);
    EXPECT_EQ(atJoiner.message, "the other player left");
    EXPECT_EQ(atServer.reason, CloseReason::LOCAL);
    EXPECT_EQ(atJoiner.frames.size(), 3u);
    // Both links are destroyed before the counts are read, so a second close report from their
    // teardown would be caught.
    joiner.reset();
    server.reset();
    EXPECT_EQ(atJoiner.closedCount, 1);
    EXPECT_EQ(atServer.closedCount, 1);
}

TEST(PeerLink, DifferentGamesRefuseEachOtherOnBothSides) {
    auto server = listenHere({wire::PROTOCOL_VERSION, 0, 20});
    ASSERT_TRUE(server);
    auto joiner = PeerLink::connect("127.0.0.1", server->localPort(), {wire::PROTOCOL_VERSION, 0, 30}, 5s);
    // Accepted though the link will be refused: true means that the frame was taken for sending,
    // not that it arrived.
    ASSERT_TRUE(joiner->send(1, ""));
    Recorder atServer, atJoiner;
    server->start(atServer.events());
    joiner->start(atJoiner.events());
    ASSERT_TRUE(atServer.waitClosed());
    ASSERT_TRUE(atJoiner.waitClosed());
    EXPECT_EQ(atServer.reason, CloseReason::MISMATCH);
    EXPECT_EQ(atJoiner.reason, CloseReason::MISMATCH);
    // Each side words the difference from its own view, so the same mismatch reads 20 then 30 at
    // the server and 30 then 20 at the joiner.
    EXPECT_EQ(atServer.message, "the period is 20 s here and 30 s on the other side");
    EXPECT_EQ(atJoiner.message, "the period is 30 s here and 20 s on the other side");
    // Neither was ever up, so the held message never left.
    EXPECT_FALSE(atServer.up);
    EXPECT_TRUE(atServer.frames.empty());
}

TEST(PeerLink, APeerBreakingTheRulesClosesTheLinkForThatReason) {
    const wire::Hello hello{wire::PROTOCOL_VERSION, 4, 20};
    struct Case {
        const char* name;
        std::string bytes;  ///< sent after the peer's own hello, unless sendHello is false
        bool sendHello;
        CloseReason reason;
        bool closeAfter;  ///< the peer then closes its end
    };
    // The length counts the four code bytes plus the text, so header(4, -7) is a complete frame
    // without text, its code sent as FF FF FF F9. header(5000, 330) announces a body that is not
    // sent, so the link has to close on the header alone.
    auto header = [](uint32_t length, int32_t code) {
        std::string out;
        for (uint32_t v : {length, uint32_t(code)})
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
        return out;
    };
    // The UTF-8 case spells out its size of 9 because the bytes contain zeros, which would end a
    // plain C string. The cut case keeps 9 of 16 bytes: the whole header and one character of
    // text.
    const std::vector<Case> cases = {
        {"first frame not a hello", wire::encode(200, "1;0;"), false, CloseReason::NO_HELLO, false},
        {"hello that is not three numbers", wire::encode(9000, "hi"), false, CloseReason::BAD_HELLO, false},
        {"negative code", header(4, -7), true, CloseReason::NEGATIVE_CODE, false},
        {"too long a message", header(5000, 330), true, CloseReason::MESSAGE_TOO_LONG, false},
        {"text not UTF-8", wire::encode(200, "a") + std::string("\x00\x00\x00\x05\x00\x00\x00\xC8\xFF", 9),
         true, CloseReason::NOT_UTF8, false},
        {"cut inside a frame", wire::encode(200, "1;0;0.1;").substr(0, 9), true, CloseReason::SHORT_READ,
         true},
        {"closed between frames", wire::encode(320, "1"), true, CloseReason::PEER_CLOSED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = listenHere(hello);
        ASSERT_TRUE(server);
        Recorder events;
        server->start(events.events());
        const int fd = rawConnect(server->localPort());
        ASSERT_GE(fd, 0);
        // The hello comes from the same values as the server's, so it matches and the close must
        // be due to the bytes behind it. Both go in one send, before the link can react to either.
        rawSend(fd, (c.sendHello ? wire::encode(9000, hello.text()) : std::string()) + c.bytes);
        // Ends just the sending direction, which the link sees as the end of the stream. In the
        // other cases the socket stays open until the link has closed, so a disconnect cannot be
        // mistaken for the expected reason.
        if (c.closeAfter) shutdown(fd, SHUT_WR);
        ASSERT_TRUE(events.waitClosed());
        EXPECT_EQ(events.reason, c.reason) << events.message;
        close(fd);
    }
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
    ASSERT_TRUE(events.waitClosed());
    // Loopback refuses a connection to an unused port at once, so a joiner that gave up on the
    // first refusal would finish far below the 500 ms checked here. That bound sits a little under
    // the 600 ms allowed, to leave room for timing.
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(events.reason, CloseReason::CONNECT_FAILED);
    EXPECT_NE(events.message.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << events.message;
    EXPECT_GE(took, 500ms);
}

TEST(PeerLink, ClosingHereEndsAWaitingListenerAtOnce) {
    auto server = listenHere({});
    ASSERT_TRUE(server);
    Recorder events;
    server->start(events.events());
    server->close();
    ASSERT_TRUE(events.waitClosed());
    EXPECT_EQ(events.reason, CloseReason::LOCAL);
    // Closed links take no more frames and report nothing more.
    EXPECT_TRUE(server->send(200, "x"));
    // Destroying a link that has already closed must not report the close again.
    server.reset();
    EXPECT_EQ(events.closedCount, 1);
}
