// The host's message entry: control codes act on the game at once, every other code becomes a queued
// command. Also the texts in the device's language, which the host sets on the director.
#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "app/NativeEntries.h"
#include "config/GameEvents.h"
#include "config/GlobalResources.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/HeadlessBackend.h"
#include "host/MessageHandler.h"

namespace {

// The command queue belongs to the MessageHandler singleton and outlives each test, while the
// director is destroyed after every one. The queue is therefore emptied on both sides of a test: a
// command left behind would shift the sizes and the pop order checked below.
class NativeMessage : public ::testing::Test {
  protected:
    void SetUp() override {
        director = engine::Director::getInstance();
        ASSERT_TRUE(director->setBackend(std::make_unique<engine::HeadlessBackend>()))
            << director->getLastError();
        MessageHandler::getInstance().queue->clear();
    }
    void TearDown() override {
        MessageHandler::getInstance().queue->clear();
        engine::Director::destroyInstance();
    }

    // Records every control event raised, by name, and what user data came with it.
    void listenToAll() {
        for (const std::string* name :
             {&GameEvents::READY, &GameEvents::OPPONENT_IMAGE_LOADED, &GameEvents::PAUSE, &GameEvents::RESUME,
              &GameEvents::RESTART, &GameEvents::NEXT_TRAINING}) {
            // The lambda copies the pointer `name`, which points at the GameEvents constant
            // itself, so it stays valid after the loop. It also holds `this`, so the listeners
            // must not outlive the fixture; TearDown destroys the director first.
            director->getEventDispatcher()->addCustomEventListener(
                *name, [this, name](engine::EventCustom* event) {
                    raised.push_back(*name);
                    userData.push_back(event->getUserData());
                });
        }
    }

    engine::Director* director = nullptr;
    std::vector<std::string> raised;
    std::vector<void*> userData;
};

TEST_F(NativeMessage, ControlCodesRaiseTheirEventAtOnceAndQueueNothing) {
    listenToAll();
    const std::pair<int, const std::string*> cases[] = {
        {1, &GameEvents::READY},     {20, &GameEvents::OPPONENT_IMAGE_LOADED},
        {100, &GameEvents::PAUSE},   {101, &GameEvents::RESUME},
        {102, &GameEvents::RESTART}, {103, &GameEvents::NEXT_TRAINING},
    };
    for (const auto& [code, name] : cases) {
        // Cleared for each code, so that comparing the whole vector shows that one event came and
        // no other. `userData` is left to grow over all six codes and is checked once after the
        // loop.
        raised.clear();
        flickNativeMessage(code, "ignored;text");
        EXPECT_EQ(raised, std::vector<std::string>{*name}) << "code " << code;
    }
    for (void* data : userData) EXPECT_EQ(data, nullptr);
    EXPECT_EQ(MessageHandler::getInstance().queue->size(), 0);
}

TEST_F(NativeMessage, OtherCodesAreSplitAndQueuedInArrivalOrder) {
    listenToAll();
    flickNativeMessage(2000, "12;34");
    // The closing semicolon ends the sixth item and does not open a seventh. An empty item in the
    // middle is kept, though: "a;;b;" below gives "a", "" and "b".
    flickNativeMessage(200, "1;2;0.500000;-0.250000;30.000000;1.000000;");
    flickNativeMessage(340, "");
    flickNativeMessage(0, "a;;b;");
    // Checked before anything is popped: a queued code must not raise a control event on arrival.
    EXPECT_TRUE(raised.empty());

    SyncQueue& queue = *MessageHandler::getInstance().queue;
    ASSERT_EQ(queue.size(), 4);
    std::unique_ptr<Command> unknown = queue.pop();
    EXPECT_EQ(unknown->code, 2000);
    EXPECT_EQ(unknown->items, (std::vector<std::string>{"12", "34"}));
    std::unique_ptr<Command> move = queue.pop();
    EXPECT_EQ(move->code, 200);
    EXPECT_EQ(move->items.size(), 6u);
    std::unique_ptr<Command> finishPeriod = queue.pop();
    EXPECT_EQ(finishPeriod->code, 340);
    EXPECT_TRUE(finishPeriod->items.empty());
    EXPECT_EQ(queue.pop()->items, (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(NativeMessage, AQueuedCommandCostsItsBytesNotAnItemPerSemicolon) {
    // The peer's largest legal text made of delimiters only: 4096 items once cut.
    const std::string semicolons(4092, ';');
    SyncQueue& queue = *MessageHandler::getInstance().queue;
    // `uordblks` is the number of bytes in use on the heap, so the difference between the two
    // readings is what the 500 waiting commands hold.
    const struct mallinfo2 before = mallinfo2();
    constexpr int COMMANDS = 500;
    for (int i = 0; i < COMMANDS; ++i) flickNativeMessage(200, semicolons);
    const struct mallinfo2 after = mallinfo2();
    ASSERT_EQ(queue.size(), COMMANDS);
    const size_t perCommand = queue.queuedBytes() / COMMANDS;
    // With 4092 semicolons the bound is 8184 bytes plus the fixed cost. One std::string of 32
    // bytes (64-bit libstdc++) per semicolon would take about 131,000 bytes and fail. The lower
    // bound shows that the text itself is counted.
    EXPECT_LE(perCommand, 2 * semicolons.size() + Command::FIXED_COST);
    EXPECT_GE(perCommand, semicolons.size());
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // What the heap really holds agrees (the sanitizers bring their own allocator).
    const double heapPerCommand = double(after.uordblks - before.uordblks) / COMMANDS;
    EXPECT_LE(heapPerCommand, 2.0 * double(semicolons.size()) + double(Command::FIXED_COST));
#else
    (void)before;
    (void)after;
#endif
    // Taken, it has its items; the queue's count of bytes goes back to nothing.
    std::unique_ptr<Command> first = queue.pop();
    EXPECT_EQ(first->items.size(), semicolons.size());
    EXPECT_TRUE(first->text.empty());
    // Peeking splits the head command too, although it stays in the queue. clear() then has to
    // bring the byte count to zero from a mix of one peeked command and 498 that were not looked
    // at.
    EXPECT_EQ(queue.peek()->items.size(), semicolons.size());
    queue.clear();
    EXPECT_EQ(queue.queuedBytes(), 0u);
    flickNativeMessage(320, "1");
    EXPECT_GT(queue.queuedBytes(), 0u);
    // The returned command is dropped at once; the count must fall when a command leaves the
    // queue.
    queue.pop();
    EXPECT_EQ(queue.queuedBytes(), 0u);
}

TEST_F(NativeMessage, PopSceneCodeShowsTheSceneBelowAndIsIgnoredWithNothingAbove) {
    engine::Scene* start = engine::Scene::create();
    engine::Scene* game = engine::Scene::create();
    director->runWithScene(start);
    director->pushScene(game);
    // The pushed scene becomes the running one during a frame, which is why each scene change in
    // this test is followed by stepFrame before it is checked.
    director->stepFrame();
    ASSERT_EQ(director->getRunningScene(), game);

    flickNativeMessage(120, "");
    director->stepFrame();
    EXPECT_EQ(director->getRunningScene(), start);
    EXPECT_EQ(director->getSceneStackDepth(), 1u);

    // A second pop would end the program; the stray code does nothing instead.
    flickNativeMessage(120, "");
    // A frame is run here as well, so that a pop or an end that was merely scheduled would show.
    director->stepFrame();
    EXPECT_EQ(director->getRunningScene(), start);
    EXPECT_FALSE(director->isEnded());
    EXPECT_EQ(MessageHandler::getInstance().queue->size(), 0);
}

TEST_F(NativeMessage, TextsFollowTheDeviceLanguage) {
    const std::pair<engine::LanguageType, const char*> cases[] = {
        {engine::LanguageType::PORTUGUESE, "FALTA"},
        {engine::LanguageType::ENGLISH, "FOUL"},
        {engine::LanguageType::FRENCH, "FOUL"},
        {engine::LanguageType::JAPANESE, "FOUL"},
    };
    // Portuguese has its own text; the three other languages tried, including two that are not
    // English, get the English one.
    for (const auto& [language, foul] : cases) {
        director->setCurrentLanguage(language);
        EXPECT_EQ(GlobalResources::getResource(GlobalResources::TEXT_FOUL), foul);
    }
    // The loop ended on Japanese, so the language has to be set again for the Portuguese texts
    // below.
    director->setCurrentLanguage(engine::LanguageType::PORTUGUESE);
    EXPECT_EQ(GlobalResources::getResource(GlobalResources::TEXT_EXTRA_TIME), "PRORROGAÇÃO");
    // A resource number without a text gives a fixed placeholder and not an empty string.
    EXPECT_EQ(GlobalResources::getResource(static_cast<GlobalResources::Resource>(7)), "NAO ENCONTRADO");
}

}  // namespace
