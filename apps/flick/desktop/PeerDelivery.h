#pragma once
// The host's own thread for peer messages. A phone host calls the message entry for peer codes from its
// connection thread; the desktop program does the same through this thread, so the core's queue is fed
// from outside the game thread as it is in play. deliver() waits until the entry has returned, so a
// script's messages arrive in order and a run stays reproducible.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class PeerDelivery {
  public:
    PeerDelivery();
    /// Delivers what is still pending, then ends the thread.
    ~PeerDelivery();
    PeerDelivery(const PeerDelivery&) = delete;
    PeerDelivery& operator=(const PeerDelivery&) = delete;

    /// Calls flickNativeMessage(code, text) on the host thread and returns once it has.
    void deliver(int code, const std::string& text);

  private:
    struct Message {
        int code;
        std::string text;
        bool done = false;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Message*> pending_;
    bool stopping_ = false;
    std::thread thread_;
};
