#include "host/SyncQueue.h"

#include <cerrno>
#include <utility>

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

void SyncQueue::push(std::unique_ptr<Command> command) {
    if (!command) return;
    lock();
    commands.push_back(std::move(command));
    unlock();
}

std::unique_ptr<Command> SyncQueue::pop() {
    lock();
    std::unique_ptr<Command> front;
    if (!commands.empty()) {
        front = std::move(commands.front());
        commands.pop_front();
    }
    unlock();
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
    unlock();
    // taken goes out of scope here, outside the lock, destroying the dropped commands.
}
