/*
 * Sizes a node to the window at init and manages its one key listener. The layer keeps its own
 * reference to that listener, and a null pointer means that keys are off.
 */
#include "engine/node/Layer.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/node/Director.h"

namespace engine {

Layer* Layer::create() {
    Layer* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    // Read once here; a later change of window size does not reach the layer by itself.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    if (keyboardListener_) {
        // The layer may outlive the director, and asking for one here must not create it.
        if (Director* director = Director::getInstanceIfExists())
            director->getEventDispatcher()->removeEventListener(keyboardListener_);
        keyboardListener_->release();
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    // Repeating the current state does nothing, so a second listener is not registered.
    if (enabled == (keyboardListener_ != nullptr)) return;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (enabled) {
        keyboardListener_ = EventListenerKeyboard::create();
        keyboardListener_->retain();
        // The lambdas hold a bare pointer to the layer and call virtual handlers, so the listener
        // must be unregistered before the layer goes.
        keyboardListener_->onKeyPressed = [this](KeyCode key, Event* event) { onKeyPressed(key, event); };
        keyboardListener_->onKeyReleased = [this](KeyCode key, Event* event) { onKeyReleased(key, event); };
        dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
    } else {
        dispatcher->removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
    }
}

void Layer::onKeyPressed(KeyCode, Event*) {}
void Layer::onKeyReleased(KeyCode, Event*) {}

}  // namespace engine
