// The host channel's singleton: one instance whichever thread comes first, and messages reach the host.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/HostBridge.h"
#include "app/MessageHandler.h"

namespace {

class RecordingBridge : public HostBridge {
  public:
    std::unique_ptr<GameProperties> loadGameProperties() override { return nullptr; }
    void sendMessage(int code, const std::string& text) override { messages.emplace_back(code, text); }
    void keyBackClicked() override {}
    void showStatistics(const std::array<int, 12>&, bool) override {}
    void showDescription(int) override {}
    void showResult(int, bool) override {}
    void achievementsPersistency(int, int, int) override {}

    std::vector<std::pair<int, std::string>> messages;
};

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
    RecordingBridge host;
    setHostBridge(&host);
    MessageHandler::getInstance().sendMessageToAndroid(330, "1.000000;2.000000;");
    MessageHandler::getInstance().sendMessageToAndroid(10, "");
    setHostBridge(nullptr);
    MessageHandler::getInstance().sendMessageToAndroid(1000, "false");  // the silent bridge drops it

    const std::vector<std::pair<int, std::string>> expected{{330, "1.000000;2.000000;"}, {10, ""}};
    EXPECT_EQ(host.messages, expected);
}

}  // namespace
