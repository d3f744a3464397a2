#pragma once
// The process-wide end of the host channel: sends (code, text) messages to the host and owns the queue of
// peer commands that the host's message entry fills. Created on first use from whichever thread comes first.
#include <memory>
#include <string>

#include "host/SyncQueue.h"

class ConnectedMatchLayer;

class MessageHandler {
  public:
    /// The one instance, created exactly once even when two threads ask at the same moment. It is never
    /// destroyed, so a host thread may still push while the process exits.
    static MessageHandler& getInstance();

    /// Hands the code and text to the host (codes 200 to 350 travel on to the peer device). Game thread.
    /// Silently does nothing when the host has no message method.
    void sendMessageToAndroid(int code, const std::string& text);

    /// The connected match layer now playing (borrowed); null until the first one initialises, replaced by
    /// every later one, never cleared. Game thread only.
    ConnectedMatchLayer* layer = nullptr;
    /// Pending peer commands, oldest first.
    const std::unique_ptr<SyncQueue> queue;

    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

  private:
    MessageHandler();
    ~MessageHandler() = default;
};
