/*
 * Passes messages one at a time to a thread of its own and holds each caller until its message is
 * handled.
 */
#include "desktop/PeerDelivery.h"

#include "app/NativeEntries.h"

PeerDelivery::PeerDelivery() : thread_([this] { run(); }) {}

PeerDelivery::~PeerDelivery() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PeerDelivery::deliver(int code, const std::string& text) {
    Message message{code, text};
    std::unique_lock<std::mutex> lock(mutex_);
    // The queue points into this stack frame, which stays valid because the wait below lasts until
    // done is set.
    pending_.push_back(&message);
    changed_.notify_all();
    changed_.wait(lock, [&] { return message.done; });
}

void PeerDelivery::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) return;
        Message* message = pending_.front();
        pending_.pop_front();
        // Unlocked during the call, so other threads can queue messages meanwhile.
        lock.unlock();
        flickNativeMessage(message->code, message->text);
        lock.lock();
        message->done = true;
        changed_.notify_all();
    }
}
