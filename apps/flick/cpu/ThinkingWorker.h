#pragma once
// The computer player's own thread: it takes one situation at a time, thinks about it (Planner) and
// keeps the decision until the game thread collects it. The game thread never waits unless it asks to
// (headless runs do, so that a decision lands on the same frame in every rerun).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "cpu/Planner.h"

namespace cpu {

class ThinkingWorker {
  public:
    ThinkingWorker();
    ~ThinkingWorker();
    ThinkingWorker(const ThinkingWorker&) = delete;
    ThinkingWorker& operator=(const ThinkingWorker&) = delete;

    /// Starts thinking about `situation`; a question still being thought about is dropped. Returns the
    /// question's number, which the answer carries.
    uint64_t ask(Situation situation, const Level& level, uint64_t seed);
    /// The answer to question `id` once it is there; does not wait.
    std::optional<Decision> answer(uint64_t id);
    /// Waits for the answer to question `id` (which must have been asked).
    Decision waitFor(uint64_t id);

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    uint64_t asked_ = 0;     ///< number of the latest question
    uint64_t answered_ = 0;  ///< number of the latest answer
    std::optional<Situation> question_;
    Level level_;
    uint64_t seed_ = 0;
    Decision decision_;
    std::thread thread_;
};

}  // namespace cpu
