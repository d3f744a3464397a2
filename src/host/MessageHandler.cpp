#include "host/MessageHandler.h"

#include "host/HostBridge.h"

MessageHandler::MessageHandler() : queue(std::make_unique<SyncQueue>()) {}

MessageHandler& MessageHandler::getInstance() {
    // Function-local static initialisation is thread-safe; the instance is deliberately leaked.
    static MessageHandler* const instance = new MessageHandler();
    return *instance;
}

void MessageHandler::sendMessageToAndroid(int code, const std::string& text) {
    hostBridge().sendMessage(code, text);
}
