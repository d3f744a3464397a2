// The host's message entry, kept apart from the start and reload entries so that it links without the
// application object and its scenes.
#include <memory>
#include <utility>

#include "app/NativeEntries.h"
#include "config/GameEvents.h"
#include "engine/input/EventDispatcher.h"
#include "engine/node/Director.h"
#include "host/Command.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"

namespace {

// The custom event a control code raises, or null when the code is not one of them.
const std::string* controlEvent(int code) {
    switch (code) {
        case HostCodes::Control::READY:
            return &GameEvents::READY;
        case HostCodes::Control::OPPONENT_PICTURE_LOADED:
            return &GameEvents::OPPONENT_IMAGE_LOADED;
        case HostCodes::Control::PAUSE:
            return &GameEvents::PAUSE;
        case HostCodes::Control::RESUME:
            return &GameEvents::RESUME;
        case HostCodes::Control::RESTART:
            return &GameEvents::RESTART;
        case HostCodes::Control::NEXT_TRAINING:
            return &GameEvents::NEXT_TRAINING;
        default:
            return nullptr;
    }
}

}  // namespace

void flickNativeMessage(int code, const std::string& text) {
    if (const std::string* event = controlEvent(code)) {
        // Every listener registered for the name hears it at once; the text is not read.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(*event);
        return;
    }
    if (code == HostCodes::Control::POP_SCENE) {
        // The game scene goes and the empty start scene below it shows again. A stray code with no game
        // scene above the start scene is ignored: popping the last scene would end the whole program.
        engine::Director* director = engine::Director::getInstance();
        if (director->getSceneStackDepth() > 1) director->popScene();
        return;
    }
    auto command = std::make_unique<Command>();
    command->code = code;
    command->text = text;  // cut into items when the game thread takes it
    MessageHandler::getInstance().queue->push(std::move(command));
}
