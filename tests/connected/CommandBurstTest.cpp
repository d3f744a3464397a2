// A burst of peer commands pushed through the native message entry from another thread, as a phone
// host's connection thread does, is drained by the connected frame loop one command a frame, in order,
// with none lost and none run twice. The thread sanitizer run covers this test.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ConnectedFixture.h"
#include "app/NativeEntries.h"
#include "connected/QuickGameLayer.h"
#include "engine/node/Scene.h"
#include "host/Command.h"
#include "host/PeerProtocol.h"

namespace {

/// Records the sequence number of every command with code 999 it executes.
class CountingLayer : public QuickGameLayer {
  public:
    void executeCommand(Command* command) override {
        if (command && command->code == 999 && !command->items.empty())
            executed.push_back(PeerProtocol::readInt(command->items[0]));
        QuickGameLayer::executeCommand(command);
    }
    std::vector<int> executed;
};

class CommandBurst : public ConnectedFixture {};

TEST_F(CommandBurst, TenThousandCommandsFromAnotherThreadRunOneAFrameInOrder) {
    constexpr int COMMANDS = 10000;
    host.giveConnectedMatch(GAME_MODE_QUICK_GAME, false);
    application = std::make_unique<GameApplication>();
    application->loadGameProperties();
    auto* counting = new CountingLayer();
    engine::Scene* scene = engine::Scene::createWithLayer(counting);
    ASSERT_NE(scene, nullptr);
    runScene(scene);

    std::atomic<bool> sent{false};
    std::thread peer([&sent] {
        for (int i = 0; i < COMMANDS; ++i) flickNativeMessage(999, std::to_string(i) + ";burst");
        sent = true;
    });
    // The frame loop runs while the peer is still sending; each frame takes at most one command. How
    // fast the peer pushes depends on the scheduler, so the loop runs until the peer is done and the
    // queue is empty (a lost command then shows as a short count, not as a hang).
    int frames = 0;
    size_t before = 0;
    while (counting->executed.size() < size_t(COMMANDS) && !(sent && queued() == 0)) {
        counting->update(1.0f / 30.0f);
        ++frames;
        ASSERT_LE(counting->executed.size() - before, 1u) << "frame " << frames;
        before = counting->executed.size();
    }
    peer.join();
    counting->update(1.0f / 30.0f);

    ASSERT_EQ(counting->executed.size(), size_t(COMMANDS));
    for (int i = 0; i < COMMANDS; ++i) ASSERT_EQ(counting->executed[size_t(i)], i) << "position " << i;
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(counting->rejectedCommands, 0);
}

}  // namespace
