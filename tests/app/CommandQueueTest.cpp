// Splitting peer texts into items, and the command queue shared by the host's thread and the game thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/Command.h"
#include "host/SyncQueue.h"

namespace {

using Items = std::vector<std::string>;

// A delimiter ends an item instead of separating two, so a trailing one adds no empty item after
// it: "a;" gives {"a"}, ";a" gives an empty item and then "a", and the empty text gives no items
// at all. Blanks and line breaks stay inside the items, so code that reads numbers from them must
// cope with " 1 ".
TEST(Split, CutsAtEveryDelimiterLikeReadingLines) {
    struct Case {
        const char* text;
        Items expected;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {";", {""}},
        {"a;", {"a"}},
        {";a", {"", "a"}},
        {"a;;b;", {"a", "", "b"}},
        {";;", {"", ""}},
        {"1;2", {"1", "2"}},
        {" 1 ; 2 ", {" 1 ", " 2 "}},
        {"0;1;0.500000;-0.250000;12.000000;2.000000;",
         {"0", "1", "0.500000", "-0.250000", "12.000000", "2.000000"}},
        {"a\nb;c", {"a\nb", "c"}},
    };
    // The text is printed in quotes so that the empty case and the ones with blanks can be told
    // apart in a failure message.
    for (const Case& c : cases) EXPECT_EQ(split(c.text, ';'), c.expected) << '"' << c.text << '"';
}

// The overload appends without clearing, so a caller that reuses one vector for several texts has
// to empty it in between. Comparing addresses, not contents, proves that the result is a reference
// to the argument and not a copy.
TEST(Split, AppendingOverloadKeepsWhatWasThereAndReturnsTheSameVector) {
    Items elems{"kept"};
    Items& result = split("x;y;", ';', elems);
    EXPECT_EQ(&result, &elems);
    EXPECT_EQ(elems, (Items{"kept", "x", "y"}));
}

// Builds a command owned by the caller; passing the result to push() hands that ownership to the
// queue. Leaving out the items gives a command with an empty list, which is enough for tests that
// look only at codes.
std::unique_ptr<Command> makeCommand(int code, Items items = {}) {
    auto command = std::make_unique<Command>();
    command->code = code;
    command->items = std::move(items);
    return command;
}

TEST(SyncQueue, PopsInArrivalOrderAndCounts) {
    SyncQueue queue;
    EXPECT_EQ(queue.size(), 0);
    queue.push(makeCommand(200, {"1", "0"}));
    queue.push(makeCommand(320, {"2"}));
    queue.push(makeCommand(330));
    EXPECT_EQ(queue.size(), 3);

    // The pointer is asserted before use because pop() reports an empty queue by returning null,
    // and the next lines dereference it.
    std::unique_ptr<Command> first = queue.pop();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->code, 200);
    EXPECT_EQ(first->items, (Items{"1", "0"}));
    EXPECT_EQ(queue.size(), 2);
    EXPECT_EQ(queue.pop()->code, 320);
    EXPECT_EQ(queue.pop()->code, 330);
    EXPECT_EQ(queue.size(), 0);
}

// Null is the sign for an empty queue, so a stored null command would look to the reader like the
// end of the queue. Ignoring it in push() keeps size() equal to the number of real commands that
// can be popped.
TEST(SyncQueue, PopOnEmptyQueueReturnsNullAndNullPushIsIgnored) {
    SyncQueue queue;
    EXPECT_EQ(queue.pop(), nullptr);
    queue.push(nullptr);
    EXPECT_EQ(queue.size(), 0);
}

TEST(SyncQueue, ClearDropsEverythingAndTheQueueStaysUsable) {
    SyncQueue queue;
    for (int i = 0; i < 5; ++i) queue.push(makeCommand(i));
    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_EQ(queue.pop(), nullptr);
    queue.push(makeCommand(42));
    EXPECT_EQ(queue.size(), 1);
    // 42 comes out first, so none of the codes 0 to 4 pushed before clear() is left in front of
    // it.
    EXPECT_EQ(queue.pop()->code, 42);
}

// A queue nobody reads keeps the newest commands up to its capacity and warns once per overflow; once it
// has been cleared (a connected match starting) a new overflow warns again.
TEST(SyncQueue, FullQueueDropsTheOldestAndWarnsOnce) {
    SyncQueue queue;
    EXPECT_EQ(queue.capacity(), SyncQueue::DEFAULT_CAPACITY);
    // With room for three, pushing 1 to 6 makes 4, 5 and 6 evict 1, 2 and 3: three remain and
    // three are counted as dropped.
    queue.setCapacity(3);
    // Capturing has to start before the pushes, because the warning is written to stderr while
    // push() runs.
    testing::internal::CaptureStderr();
    for (int code = 1; code <= 6; ++code) queue.push(makeCommand(code, {std::to_string(code)}));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(queue.droppedCount(), 3);
    size_t first = log.find("oldest are dropped");
    EXPECT_NE(first, std::string::npos) << log;
    // The second search starts just behind the first hit, so finding nothing there means that the
    // three drops shared a single warning.
    EXPECT_EQ(log.find("oldest are dropped", first + 1), std::string::npos) << log;

    // peek() hands out an owned command while the queue keeps its own, so code 4 is still the
    // first one popped in the loop below.
    std::unique_ptr<Command> peeked = queue.peek();
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked->code, 4);
    EXPECT_EQ(peeked->items, Items{"4"});
    EXPECT_EQ(queue.size(), 3) << "peek leaves the command queued";
    for (int code : {4, 5, 6}) EXPECT_EQ(queue.pop()->code, code);

    queue.push(makeCommand(7));
    queue.clear();
    testing::internal::CaptureStderr();
    // The capacity of three survives clear(), so of 8 to 12 the first two are dropped and 10 is
    // the oldest left.
    for (int code = 8; code <= 12; ++code) queue.push(makeCommand(code));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("oldest are dropped"), std::string::npos)
        << "a new overflow after clear() warns again";
    EXPECT_EQ(queue.pop()->code, 10);

    // Lowering the capacity drops what no longer fits, oldest first.
    queue.setCapacity(1);
    // After 10 was popped the queue holds 11 and 12; a capacity of one leaves only the newer, 12.
    EXPECT_EQ(queue.size(), 1);
    EXPECT_EQ(queue.pop()->code, 12);
    EXPECT_EQ(queue.peek(), nullptr);
}

// Several host threads push while the game thread counts and pops once per "frame"; every command must
// come out exactly once, and each producer's commands in the order it pushed them.
TEST(SyncQueue, ConcurrentPushesLoseAndDuplicateNothing) {
    constexpr int producers = 4;
    constexpr int perProducer = 5000;
    SyncQueue queue;
    // Room for everything: this is about the lock, not about the bound on unread commands.
    queue.setCapacity(producers * perProducer);
    // Counts the producers still pushing. Each one decrements it after its last push, so once it
    // reads zero every command has been handed to the queue.
    std::atomic<int> running{producers};

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, &running, p] {
            for (int i = 0; i < perProducer; ++i) {
                // The code carries both producer and index, which makes it unique over all
                // threads: producer 2 at index 17 pushes 10017, and the reader gets back 10017 /
                // 5000 = 2 and 10017 % 5000 = 17.
                queue.push(makeCommand(p * perProducer + i, {std::to_string(p), std::to_string(i)}));
            }
            running.fetch_sub(1);
        });
    }

    // Starting at -1 lets index 0 pass the "greater than the last one" check.
    std::vector<int> lastSeen(producers, -1);
    std::set<int> codes;
    int popped = 0;
    bool ordered = true;
    bool itemsMatch = true;
    auto drain = [&] {
        // Only this thread pops and the capacity is never reached, so a size above zero cannot
        // fall to zero before the pop() that follows.
        while (queue.size() > 0) {
            std::unique_ptr<Command> command = queue.pop();
            // A failed assertion in the lambda leaves only drain(), not the whole test, so the
            // checks at the end still run.
            ASSERT_NE(command, nullptr) << "size() > 0 but pop() found the queue empty";
            const int p = command->code / perProducer;
            const int i = command->code % perProducer;
            itemsMatch = itemsMatch && command->items == Items{std::to_string(p), std::to_string(i)};
            ordered = ordered && i > lastSeen[p];
            lastSeen[p] = i;
            codes.insert(command->code);
            ++popped;
        }
    };
    while (running.load() > 0) drain();
    for (std::thread& t : threads) t.join();
    // Commands pushed after the last look at an empty queue, but before the counter reached zero,
    // are still waiting; this pass collects them.
    drain();

    EXPECT_EQ(popped, producers * perProducer);
    // The set drops duplicates, so only together with the popped count does its size prove that no
    // command was lost and none came out twice.
    EXPECT_EQ(codes.size(), static_cast<size_t>(producers * perProducer));
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(itemsMatch);
}

// Clearing from the game thread while producers push: whatever is not cleared must still come out once.
TEST(SyncQueue, ClearWhileProducersPushKeepsTheRestIntact) {
    constexpr int perProducer = 3000;
    SyncQueue queue;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < perProducer; ++i) queue.push(makeCommand(i));
        // Set after the last push. The loop below reads this flag before the size, so when it sees
        // true and then an empty queue, nothing more can arrive.
        done = true;
    });
    int popped = 0;
    int last = -1;
    bool ordered = true;
    int round = 0;
    while (!done.load() || queue.size() > 0) {
        // Every seventh pass clears instead of popping, so clears fall among the pushes at points
        // that differ from run to run.
        if (++round % 7 == 0) {
            queue.clear();
            continue;
        }
        if (queue.size() > 0) {
            std::unique_ptr<Command> command = queue.pop();
            ASSERT_NE(command, nullptr);
            // Clearing leaves gaps in the sequence, so the codes need only rise; expecting the
            // next number would fail after the first clear that removed something.
            ordered = ordered && command->code > last;
            last = command->code;
            ++popped;
        }
    }
    producer.join();
    EXPECT_TRUE(ordered);
    // How many commands the clears removed depends on thread timing, so only the upper bound can
    // be checked.
    EXPECT_LE(popped, perProducer);
    EXPECT_EQ(queue.size(), 0);
}

}  // namespace
