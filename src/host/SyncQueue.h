#pragma once
// The hand-over of peer commands from the host's thread to the game thread: any thread may push, the game
// thread alone counts and pops, once per frame, without ever waiting for data. An unnamed POSIX semaphore
// with value 1 serves purely as the lock; the queue has no capacity limit.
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

    /// Appends a complete command at the back. Safe from any thread; a null command is ignored.
    void push(std::unique_ptr<Command> command);
    /// Removes and returns the oldest command. The consumer asks size() first; on an empty queue this is a
    /// misuse and returns null.
    std::unique_ptr<Command> pop();
    int size();
    /// Drops every pending command. The commands are destroyed after the lock is released.
    void clear();

  private:
    void lock();
    void unlock();

    std::deque<std::unique_ptr<Command>> commands;
    sem_t semaphore;
};
