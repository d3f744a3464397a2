/*
 * Picks the source of the language per call; GameApplication itself asks the director, so both
 * branches agree.
 */
#include "config/CurrentLanguage.h"

#include "engine/node/Application.h"
#include "engine/node/Director.h"

engine::LanguageType currentLanguage() {
    if (engine::Application* application = engine::Application::getInstance()) {
        return application->getCurrentLanguage();
    }
    return engine::Director::getInstance()->getCurrentLanguage();
}
