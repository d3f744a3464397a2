#pragma once
// The hand-over of peer commands from the host's thread to the game thread: any thread may push, the game
// thread alone counts and pops, once per frame, without ever waiting for data. An unnamed POSIX semaphore
// with value 1 serves purely as the lock.
//
// Scenes that do not play a connected match never read the queue, so it is bounded: beyond `capacity()`
// commands the oldest are dropped (with one warning until the queue is cleared or drains). A connected
// layer calls clear() when its match starts, so that commands queued before it (for no one) are never
// executed in it.
#include <semaphore.h>

#include <deque>
#include <memory>

#include "host/Command.h"

class SyncQueue {
  public:
    SyncQueue();
    /// Destroys the commands still queued, then the semaphore.
    virtual ~SyncQueue();

    SyncQueue(const SyncQueue&) = delete;
    SyncQueue& operator=(const SyncQueue&) = delete;

    /// Commands kept by default while nobody reads them.
    static constexpr int DEFAULT_CAPACITY = 4096;

    /// Appends a complete command at the back. Safe from any thread; a null command is ignored. A full
    /// queue first drops its oldest command.
    void push(std::unique_ptr<Command> command);
    /// Removes and returns the oldest command, its text cut into items. The consumer asks size() first; on
    /// an empty queue this is a misuse and returns null.
    std::unique_ptr<Command> pop();
    /// A copy of the oldest command, left in the queue; null when the queue is empty. For a consumer that
    /// pops only once it has handed the command on.
    std::unique_ptr<Command> peek();
    int size();
    /// Drops every pending command. The commands are destroyed after the lock is released.
    void clear();

    /// The most commands the queue holds (at least 1); lowering it drops the oldest beyond it.
    void setCapacity(int capacity);
    int capacity();
    /// Commands dropped because the queue was full, since it was created.
    long droppedCount();
    /// The memory the queued commands hold (Command::cost summed), in bytes.
    size_t queuedBytes();

  private:
    void lock();
    void unlock();

    /// Drops the oldest commands beyond the capacity into `dropped`; called with the lock held.
    void trimLocked(std::deque<std::unique_ptr<Command>>& dropped);

    std::deque<std::unique_ptr<Command>> commands;
    sem_t semaphore;
    int capacity_ = DEFAULT_CAPACITY;
    size_t bytes_ = 0;  ///< cost of the commands queued
    long dropped_ = 0;
    bool warned_ = false;  ///< the overflow has been reported since the queue last had room
};
