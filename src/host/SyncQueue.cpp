/*
 * Holds peer commands first in, first out, between the threads that push and take them. A
 * semaphore starting at 1 serves as the lock for the deque and its counters; it is not recursive,
 * so code holding it must not call another locking method. Slow work, such as cutting text,
 * logging and destroying dropped commands, waits until after unlock.
 */
#include "host/SyncQueue.h"

#include <cerrno>
#include <string>
#include <utility>

#include "engine/base/Log.h"

SyncQueue::SyncQueue() {
    // pshared 0: shared between the threads of this process only.
    sem_init(&semaphore, 0, 1);
}

SyncQueue::~SyncQueue() {
    commands.clear();
    sem_destroy(&semaphore);
}

void SyncQueue::lock() {
    // A signal delivered to the waiting thread interrupts the wait; it has not taken the lock then.
    while (sem_wait(&semaphore) != 0 && errno == EINTR) {
    }
}

void SyncQueue::unlock() {
    sem_post(&semaphore);
}

// The caller holds the lock and destroys `dropped` after releasing it. With capacity 3 and 5
// queued, the two oldest move out.
void SyncQueue::trimLocked(std::deque<std::unique_ptr<Command>>& dropped) {
    while (static_cast<int>(commands.size()) > capacity_) {
        bytes_ -= commands.front()->cost();
        dropped.push_back(std::move(commands.front()));
        commands.pop_front();
        ++dropped_;
    }
}

void SyncQueue::push(std::unique_ptr<Command> command) {
    if (!command) return;
    std::deque<std::unique_ptr<Command>> dropped;
    const size_t cost = command->cost();
    lock();
    commands.push_back(std::move(command));
    bytes_ += cost;
    trimLocked(dropped);
    // One warning per overflow spell: warned_ stays set until a pop leaves the queue empty or
    // clear() runs.
    const bool warn = !dropped.empty() && !warned_;
    if (!dropped.empty()) warned_ = true;
    const int limit = capacity_;
    unlock();
    if (warn) {
        engine::logLine(engine::LogPriority::WARN, "queue",
                        "the peer-command queue holds its most (" + std::to_string(limit) +
                            " commands): the oldest are dropped");
    }
}

std::unique_ptr<Command> SyncQueue::peek() {
    lock();
    std::unique_ptr<Command> copy;
    if (!commands.empty()) copy = std::make_unique<Command>(*commands.front());
    unlock();
    if (copy) copy->cutText();
    return copy;
}

std::unique_ptr<Command> SyncQueue::pop() {
    lock();
    std::unique_ptr<Command> front;
    if (!commands.empty()) {
        front = std::move(commands.front());
        commands.pop_front();
        // Subtract before cutText(), which changes cost(); the sum must lose exactly what push
        // added.
        bytes_ -= front->cost();
    }
    if (commands.empty()) warned_ = false;
    unlock();
    if (front) front->cutText();
    return front;
}

int SyncQueue::size() {
    lock();
    const int count = static_cast<int>(commands.size());
    unlock();
    return count;
}

void SyncQueue::clear() {
    std::deque<std::unique_ptr<Command>> taken;
    lock();
    taken.swap(commands);
    bytes_ = 0;
    warned_ = false;
    unlock();
    // taken goes out of scope here, outside the lock, destroying the dropped commands.
}

void SyncQueue::setCapacity(int capacity) {
    std::deque<std::unique_ptr<Command>> dropped;
    lock();
    // Zero or negative becomes 1, so a pushed command is never trimmed by its own push.
    capacity_ = capacity < 1 ? 1 : capacity;
    trimLocked(dropped);
    unlock();
}

int SyncQueue::capacity() {
    lock();
    const int value = capacity_;
    unlock();
    return value;
}

long SyncQueue::droppedCount() {
    lock();
    const long value = dropped_;
    unlock();
    return value;
}

size_t SyncQueue::queuedBytes() {
    lock();
    const size_t value = bytes_;
    unlock();
    return value;
}
