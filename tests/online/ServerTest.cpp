/*
 * Covers the way to a server: parsing the typed address list, then opening a connection that
 * succeeds or fails for a stated reason. Failures are checked both by their code and by a fragment
 * of the message, so rewording a message can break these tests. The guarded fixture starts its
 * server with a login and a small connection limit to provoke the refusals.
 */
#include <chrono>

#include "OnlineFixture.h"

using online::Connection;

TEST(ServerList, SplitsCheckedAddressesAndNamesTheBadOne) {
    struct Case {
        std::string list;
        std::vector<std::string> servers;  ///< empty: refused
        std::string named;                 ///< part of the error when refused
    } cases[] = {
        {"nats://a.example:4222", {"nats://a.example:4222"}, ""},
        {"a:1, tls://b:2,nats://[::1]:3", {"nats://a:1", "tls://b:2", "nats://[::1]:3"}, ""},
        {"a:1,,b:2", {}, "empty"},
        {"", {}, "empty"},
        {"http://a:1", {}, "http://a:1"},
        {"nats://a:1/x y", {}, "nats://a:1/x y"},
        {"nats://user:pw@a:1", {}, "user:pw@a:1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> servers;
        std::string error;
        const bool ok = online::parseServers(c.list, servers, error);
        EXPECT_EQ(ok, !c.servers.empty()) << c.list;
        if (ok) {
            EXPECT_EQ(servers, c.servers) << c.list;
        } else {
            EXPECT_NE(error.find(c.named), std::string::npos) << c.list << ": " << error;
        }
    }
}

TEST(ServerConnection, NoServerAnsweringIsToldWithinFiveSeconds) {
    online::ServerSettings settings;
    // Two dead addresses, so the five seconds must cover the whole list and not each server in
    // turn.
    settings.servers = {"nats://127.0.0.1:" + std::to_string(NatsServer::freePort()),
                        "nats://127.0.0.1:" + std::to_string(NatsServer::freePort())};
    const auto started = std::chrono::steady_clock::now();
    Connection::Failure failure;
    std::string error;
    EXPECT_FALSE(Connection::open(settings, failure, error));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(failure, Connection::Failure::UNREACHABLE);
    EXPECT_NE(error.find("no online server answers"), std::string::npos) << error;
}

class GuardedServerTest : public OnlineTest {
  protected:
    // Two connections are allowed, so the test can fill the server with two clients and have a
    // third refused.
    NatsServerConfig config() override {
        NatsServerConfig config;
        config.user = "flick";
        config.password = "right-horse-battery";
        config.maxConnections = 2;
        return config;
    }
};

TEST_F(GuardedServerTest, AWrongPasswordAndAFullServerEachHaveTheirOwnMessage) {
    online::ServerSettings s = settings();
    s.user = "flick";
    s.password = "wrong";
    Connection::Failure failure;
    std::string error;
    EXPECT_FALSE(Connection::open(s, failure, error));
    EXPECT_EQ(failure, Connection::Failure::AUTH);
    EXPECT_NE(error.find("refused the user name or password"), std::string::npos) << error;
    // This works because the message has no other reason to contain the word "wrong"; keep that in
    // mind when changing its text or the password.
    EXPECT_EQ(error.find("wrong"), std::string::npos) << "the password is never shown";

    s.password = "right-horse-battery";
    // Both connections are held in variables until the end. Dropping either would free its place,
    // and the third attempt could then succeed instead of reporting FULL.
    auto first = Connection::open(s, failure, error);
    auto second = Connection::open(s, failure, error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_FALSE(Connection::open(s, failure, error));
    EXPECT_EQ(failure, Connection::Failure::FULL);
    EXPECT_NE(error.find("full"), std::string::npos) << error;
}
