/*
 * Gives each test a nats-server of its own and opens connections to it. SetUp skips the test when
 * no binary is found, otherwise it builds the server from the virtual config() and starts it.
 * settings() and connect() fall back to that server's URL, so without URLs they need server_ to be
 * set.
 */
#pragma once
// A test with its own nats-server, and connections to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NatsServer.h"
#include "online/Lobby.h"
#include "online/Server.h"

class OnlineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!NatsServer::available(why)) GTEST_SKIP() << why;
        server_ = std::make_unique<NatsServer>(config());
        ASSERT_TRUE(server_->start(why)) << why;
    }
    virtual NatsServerConfig config() { return {}; }

    online::ServerSettings settings(const std::string& urls = "") const {
        online::ServerSettings s;
        std::string error;
        EXPECT_TRUE(online::parseServers(urls.empty() ? server_->url() : urls, s.servers, error)) << error;
        s.grace = std::chrono::seconds(10);
        return s;
    }
    std::unique_ptr<online::Connection> connect(const std::string& urls = "") const {
        online::Connection::Failure failure;
        std::string error;
        auto connection = online::Connection::open(settings(urls), failure, error);
        // A failed open is recorded without ending the test, and the null pointer is still
        // returned to the caller.
        EXPECT_TRUE(connection) << error;
        return connection;
    }
    /// Lobby timing scaled down so that a test waits little.
    static online::Lobby::Timing fast() {
        online::Lobby::Timing timing;
        timing.ttl = std::chrono::seconds(3);
        // A tenth of the ttl above, 300 ms against 3 s; keep that distance when changing either.
        timing.refresh = std::chrono::milliseconds(300);
        timing.answer = std::chrono::milliseconds(1000);
        timing.poll = std::chrono::milliseconds(30);
        timing.rescan = std::chrono::milliseconds(100);
        return timing;
    }

    std::unique_ptr<NatsServer> server_;
};
