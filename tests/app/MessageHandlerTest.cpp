// The host channel's singleton: one instance whichever thread comes first, and messages reach the host.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/MessageHandler.h"
#include "support/RecordingHost.h"

namespace {

// Each thread writes its own array slot, so the slots need no lock, and they are read only after
// every thread is joined. One distinct address in the set means that all eight first calls got the
// same object.
TEST(MessageHandler, FirstCallsFromSeveralThreadsShareOneInstance) {
    std::array<MessageHandler*, 8> seen{};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &MessageHandler::getInstance(); });
    }
    for (std::thread& t : threads) t.join();
    const std::set<MessageHandler*> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_EQ(*distinct.begin(), &MessageHandler::getInstance());
    EXPECT_NE(MessageHandler::getInstance().queue, nullptr);
}

TEST(MessageHandler, SendGoesToTheInstalledHostAndIsSilentWithoutOne) {
    // Declared outside the block because the recorded calls end with the host; they are copied
    // here so that they can be compared afterwards.
    std::vector<std::pair<int, std::string>> sent;
    {
        // The inner block limits the host's lifetime, which is what separates the sends with a
        // host from the one without.
        RecordingHost host;
        MessageHandler::getInstance().sendMessageToAndroid(330, "1.000000;2.000000;");
        MessageHandler::getInstance().sendMessageToAndroid(10, "");
        for (const RecordingHost::Call& call : host.calls) {
            EXPECT_EQ(call.name, "sendMessage");
            sent.emplace_back(call.code, call.text);
        }
    }
    // The host is gone: the silent bridge takes the message and nothing happens.
    MessageHandler::getInstance().sendMessageToAndroid(1000, "false");

    const std::vector<std::pair<int, std::string>> expected{{330, "1.000000;2.000000;"}, {10, ""}};
    EXPECT_EQ(sent, expected);
}

}  // namespace
