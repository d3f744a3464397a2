// The session over an in-memory transport whose connections the test cuts, restores and loses frames on,
// with a clock the test moves.
#include "net/Session.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/// Two ends of a road the test controls. Nothing moves until pump(): sends queue, events queue.
class MemoryRoad {
  public:
    class End : public FrameTransport {
      public:
        End(MemoryRoad& road, int side) : road_(road), side_(side) {}
        void start(Events events) override { events_ = std::move(events); }
        bool send(const wire::Frame& frame, std::string*) override {
            if (!road_.up || stopped) return true;
            ++sent;
            if (road_.loseNext > 0) {
                --road_.loseNext;
                return true;
            }
            wire::Frame copy = frame;
            const int generation = road_.generation;
            End* peer = road_.ends[1 - side_].get();
            road_.queue.push_back([peer, copy, generation, this]() mutable {
                if (road_.up && road_.generation == generation && !peer->stopped && peer->events_.received)
                    peer->events_.received(copy);
            });
            return true;
        }
        void dropConnection(wire::CloseReason reason, const std::string& message) override {
            if (!road_.up) return;
            road_.cut(reason, message);
        }
        void stop(std::chrono::milliseconds) override { stopped = true; }

        Events events_;
        bool stopped = false;
        int sent = 0;

      private:
        MemoryRoad& road_;
        int side_;
    };

    MemoryRoad() {
        ends[0] = std::make_unique<End>(*this, 0);
        ends[1] = std::make_unique<End>(*this, 1);
    }
    void connect() {
        up = true;
        ++generation;
        const bool first = !everUp;
        everUp = true;
        for (auto& end : ends) {
            End* e = end.get();
            queue.push_back([e, first] {
                if (!e->stopped && e->events_.connected) e->events_.connected(first);
            });
        }
    }
    void cut(wire::CloseReason reason = wire::CloseReason::PEER_CLOSED, const std::string& message = "cut") {
        if (!up) return;
        up = false;
        ++generation;
        for (auto& end : ends) {
            End* e = end.get();
            queue.push_back([e, reason, message] {
                if (!e->stopped && e->events_.disconnected) e->events_.disconnected(reason, message);
            });
        }
    }
    void pump() {
        while (!queue.empty()) {
            auto event = std::move(queue.front());
            queue.pop_front();
            event();
        }
    }

    std::unique_ptr<End> ends[2];
    std::deque<std::function<void()>> queue;
    bool up = false;
    bool everUp = false;
    int generation = 0;
    int loseNext = 0;  ///< frames to swallow without a trace (a transport that loses in the middle)
};

struct Side {
    std::unique_ptr<Session> session;
    std::vector<std::string> delivered;  ///< "code:text" in delivery order
    std::vector<std::string> log;        ///< up, gap, resumed N, lost REASON
};

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Session::Settings settings;
        settings.grace = 30s;
        settings.maxUnackedFrames = 64;
        make(listener, *road.ends[0], Session::Role::LISTENER, settings);
        make(joiner, *road.ends[1], Session::Role::JOINER, settings);
    }
    void make(Side& side, FrameTransport& end, Session::Role role, Session::Settings settings) {
        side.session = std::make_unique<Session>(end, role, settings, [this] { return now; });
        Session::Events events;
        events.up = [&side] { side.log.push_back("up"); };
        events.deliver = [&side](wire::Frame& frame) {
            side.delivered.push_back(std::to_string(frame.code) + ":" + frame.text);
        };
        events.gap = [&side](wire::CloseReason reason, const std::string&) {
            side.log.push_back(std::string("gap ") + wire::reasonName(reason));
        };
        events.resumed = [&side](size_t resent) { side.log.push_back("resumed " + std::to_string(resent)); };
        events.lost = [&side](wire::CloseReason reason, const std::string&) {
            side.log.push_back(std::string("lost ") + wire::reasonName(reason));
        };
        side.session->start(std::move(events));
    }
    void advance(std::chrono::milliseconds by) {
        // Time passes in steps of a frame, both sides ticking, the road carrying what they send.
        for (auto step = 0ms; step < by; step += 100ms) {
            now += 100ms;
            listener.session->tick();
            joiner.session->tick();
            road.pump();
        }
    }
    void establish() {
        road.connect();
        road.pump();
        ASSERT_TRUE(listener.session->isUp());
        ASSERT_TRUE(joiner.session->isUp());
    }
    static std::vector<std::string> texts(const std::string& prefix, int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }
    void sendMany(Side& side, int from, int to) {
        for (int i = from; i <= to; ++i) ASSERT_TRUE(side.session->send(200, "m" + std::to_string(i)));
    }
    static std::vector<std::string> expected(int from, int to) { return texts("200:m", from, to); }

    Session::Clock::time_point now{std::chrono::seconds(1000)};
    MemoryRoad road;
    Side listener, joiner;
};

TEST_F(SessionTest, FramesSentBeforeTheSessionIsUpArriveInOrderOnceAndAcksEmptyTheResendBuffer) {
    sendMany(listener, 1, 3);
    sendMany(joiner, 1, 2);
    EXPECT_EQ(road.ends[0]->sent, 0);  // nothing goes before the session is agreed
    establish();
    sendMany(listener, 4, 5);
    road.pump();
    EXPECT_EQ(joiner.delivered, expected(1, 5));
    EXPECT_EQ(listener.delivered, expected(1, 2));
    EXPECT_EQ(listener.log, std::vector<std::string>{"up"});
    EXPECT_EQ(joiner.log, std::vector<std::string>{"up"});
    EXPECT_EQ(listener.session->id(), joiner.session->id());
    EXPECT_EQ(listener.session->id().size(), 32u);
    EXPECT_GT(listener.session->unacknowledged(), 0u);
    advance(1500ms);  // the heartbeats carry the acknowledgements
    EXPECT_EQ(listener.session->unacknowledged(), 0u);
    EXPECT_EQ(joiner.session->unacknowledged(), 0u);
}

TEST_F(SessionTest, ACutConnectionResumesAndEachSideGetsWhatItLackedInOrderNothingTwice) {
    establish();
    sendMany(listener, 1, 4);
    sendMany(joiner, 1, 2);
    road.pump();  // delivered, not yet acknowledged: they will be resent and must be dropped as duplicates
    sendMany(listener, 5, 6);
    road.cut();  // 5 and 6 are lost in flight
    road.pump();
    EXPECT_TRUE(listener.session->inGap());
    EXPECT_TRUE(joiner.session->inGap());
    sendMany(listener, 7, 8);  // during the gap
    sendMany(joiner, 3, 3);
    advance(3s);
    EXPECT_NEAR(double(listener.session->graceLeftMillis()), 27000.0, 200.0);
    road.connect();
    road.pump();
    EXPECT_TRUE(listener.session->isUp());
    EXPECT_TRUE(joiner.session->isUp());
    EXPECT_EQ(joiner.delivered, expected(1, 8));
    EXPECT_EQ(listener.delivered, expected(1, 3));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"up", "gap peer closed", "resumed 4"}));
    EXPECT_EQ(joiner.log, (std::vector<std::string>{"up", "gap peer closed", "resumed 1"}));
    EXPECT_EQ(joiner.session->duplicatesDropped(), 0u);

    // Delivered but unacknowledged frames go again after the next cut and are dropped there.
    sendMany(listener, 9, 10);
    road.pump();
    road.cut();
    road.pump();
    road.connect();
    road.pump();
    EXPECT_EQ(joiner.delivered, expected(1, 10));
    EXPECT_EQ(listener.session->unacknowledged(), 0u);  // the rejoin's LAST acknowledged them
}

TEST_F(SessionTest, DuplicatesAfterAResendAreDroppedWhenTheAckNeverArrived) {
    establish();
    sendMany(joiner, 1, 3);
    road.pump();
    // The listener's acknowledgement is lost with the connection, and the joiner resends all three to a
    // listener that already has them: the rejoin tells the joiner so, and nothing is delivered twice.
    road.cut();
    road.pump();
    road.connect();
    road.pump();
    EXPECT_EQ(listener.delivered, expected(1, 3));
    EXPECT_EQ(joiner.log.back(), "resumed 0");
}

TEST_F(SessionTest, AGapLongerThanTheGraceLosesTheSessionOnBothSides) {
    establish();
    road.cut();
    road.pump();
    advance(29900ms);
    EXPECT_FALSE(listener.session->isLost());
    advance(200ms);
    EXPECT_TRUE(listener.session->isLost());
    EXPECT_TRUE(joiner.session->isLost());
    EXPECT_EQ(listener.log.back(), "lost reconnect grace over");
    EXPECT_EQ(joiner.log.back(), "lost reconnect grace over");
    EXPECT_FALSE(joiner.session->send(200, "late"));
    // A connection that comes after the grace changes nothing.
    road.connect();
    road.pump();
    EXPECT_TRUE(listener.session->isLost());
}

TEST_F(SessionTest, HeartbeatsKeepAQuietLinkUpAndSilenceOpensAGap) {
    establish();
    advance(20s);  // nobody sends anything but heartbeats
    EXPECT_TRUE(listener.session->isUp());
    EXPECT_TRUE(joiner.session->isUp());
    EXPECT_GE(road.ends[1]->sent, 19);
    // A connection that carries nothing any more (a half-open TCP connection) is noticed within 5 s.
    road.loseNext = 1000;
    advance(4800ms);
    EXPECT_TRUE(joiner.session->isUp());
    advance(400ms);
    EXPECT_TRUE(joiner.session->inGap());
    EXPECT_EQ(joiner.log.back(), "gap silent");
    road.loseNext = 0;
    road.connect();
    road.pump();
    EXPECT_TRUE(joiner.session->isUp());
    EXPECT_TRUE(listener.session->isUp());
}

TEST_F(SessionTest, AFrameLostInTheMiddleIsNoticedAndTheRejoinFillsTheHole) {
    establish();
    sendMany(listener, 1, 1);
    road.loseNext = 1;
    sendMany(listener, 2, 4);
    road.pump();
    EXPECT_EQ(joiner.delivered, expected(1, 1));  // 3 after 1: the joiner drops the connection
    EXPECT_TRUE(joiner.session->inGap());
    road.connect();
    road.pump();
    EXPECT_EQ(joiner.delivered, expected(1, 4));
}

TEST_F(SessionTest, AListenerRefusesAStrangersRejoinAndASecondJoinAndWaitsForItsPeer) {
    establish();
    road.cut();
    road.pump();
    // A stranger reaches the listener's transport: a wrong id, then a fresh join.
    for (std::string first : {std::string("rejoin"), std::string("join")}) {
        road.connect();
        road.queue.clear();  // the joiner does not see this connection
        road.ends[0]->events_.connected(false);
        wire::Frame frame;
        frame.code = first == "join" ? wire::CODE_JOIN : wire::CODE_REJOIN;
        frame.text = first == "join" ? "" : std::string(32, 'a') + ";0";
        road.ends[0]->events_.received(frame);
        road.pump();
        EXPECT_FALSE(road.up) << first;  // dropped
        EXPECT_TRUE(listener.session->inGap()) << first;
    }
    road.connect();
    road.pump();
    EXPECT_TRUE(listener.session->isUp());
    EXPECT_EQ(listener.log, (std::vector<std::string>{"up", "gap peer closed", "resumed 0"}));
}

TEST_F(SessionTest, ANonsensicalAcknowledgementOrAnUnnumberedCommandDropsTheConnection) {
    struct Case {
        const char* name;
        wire::Frame frame;
    };
    std::vector<Case> cases = {
        {"ack of a frame never sent", {200, "x", 1, 99}},
        {"unnumbered command", {200, "x", 0, 0}},
        {"join after the session is up", {wire::CODE_JOIN, "", 0, 0}},
    };
    establish();
    for (Case& c : cases) {
        road.ends[0]->events_.received(c.frame);
        road.pump();
        EXPECT_TRUE(listener.session->inGap()) << c.name;
        EXPECT_TRUE(listener.delivered.empty()) << c.name;
        road.connect();
        road.pump();
        ASSERT_TRUE(listener.session->isUp()) << c.name;
    }
}

TEST_F(SessionTest, AResendBufferPastItsBoundEndsTheSessionWithItsReason) {
    establish();
    road.cut();
    road.pump();
    for (int i = 1; i <= 64; ++i) ASSERT_TRUE(listener.session->send(200, "m" + std::to_string(i)));
    std::string why;
    EXPECT_FALSE(listener.session->send(200, "one too many", &why));
    EXPECT_NE(why.find("not acknowledged 64 frames"), std::string::npos) << why;
    EXPECT_EQ(listener.log.back(), "lost resend buffer full");
}

TEST_F(SessionTest, ALastFrameSentWithTheStopReachesThePeerAndNoGapComesBetween) {
    establish();
    joiner.session->sendAndStop(wire::CODE_GOODBYE, "", wire::CloseReason::LOCAL, "bye", 0ms);
    road.pump();
    EXPECT_EQ(listener.delivered, std::vector<std::string>{std::to_string(wire::CODE_GOODBYE) + ":"});
    // The peer closes on the goodbye, and the transport reports it before it has taken in the stop.
    road.ends[1]->events_.disconnected(wire::CloseReason::PEER_CLOSED, "closed on the goodbye");
    EXPECT_EQ(joiner.log, (std::vector<std::string>{"up", "lost closed here"}));
    EXPECT_TRUE(road.ends[1]->stopped);
}

TEST_F(SessionTest, StoppingHereReportsTheReasonOnceAndStopsTheTransport) {
    establish();
    listener.session->stop(wire::CloseReason::GAVE_UP, "given up", 0ms);
    listener.session->stop(wire::CloseReason::LOCAL, "again", 0ms);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"up", "lost gave up"}));
    EXPECT_TRUE(road.ends[0]->stopped);
}

}  // namespace
