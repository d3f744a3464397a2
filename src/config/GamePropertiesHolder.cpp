/*
 * Cross-casts the engine's application object; null without one, or if it is no holder.
 */
#include "config/GamePropertiesHolder.h"

#include "engine/node/Application.h"

GamePropertiesHolder* GamePropertiesHolder::getInstance() {
    return dynamic_cast<GamePropertiesHolder*>(engine::Application::getInstance());
}
