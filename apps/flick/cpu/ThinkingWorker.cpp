/*
 * Runs decide on a thread of its own, with one mutex guarding a single slot for the question and
 * one for the decision. ask overwrites the question and wakes run, which thinks with the mutex
 * released and publishes only if no newer number was handed out meanwhile.
 */
#include "cpu/ThinkingWorker.h"

namespace cpu {

// thread_ is declared last, so the mutex and the slots exist before run touches them.
ThinkingWorker::ThinkingWorker() : thread_([this] { run(); }) {}

ThinkingWorker::~ThinkingWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

uint64_t ThinkingWorker::ask(Situation situation, const Level& level, uint64_t seed) {
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        question_ = std::move(situation);
        level_ = level;
        seed_ = seed;
        id = ++asked_;
    }
    changed_.notify_all();
    return id;
}

std::optional<Decision> ThinkingWorker::answer(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answered_ != id) return std::nullopt;
    return decision_;
}

Decision ThinkingWorker::waitFor(uint64_t id) {
    std::unique_lock<std::mutex> lock(mutex_);
    // An answer to a newer question ends the wait as well; the caller then gets an empty decision
    // of kind NONE.
    changed_.wait(lock, [&] { return answered_ >= id || stopping_; });
    return answered_ == id ? decision_ : Decision();
}

void ThinkingWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || question_.has_value(); });
        if (stopping_) return;
        Situation situation = std::move(*question_);
        question_.reset();
        const Level level = level_;
        const uint64_t seed = seed_;
        const uint64_t id = asked_;
        lock.unlock();
        Decision decision = decide(situation, level, seed);
        lock.lock();
        // A newer question replaces this answer before anyone reads it.
        if (id == asked_) {
            decision_ = decision;
            answered_ = id;
            changed_.notify_all();
        }
    }
}

}  // namespace cpu
