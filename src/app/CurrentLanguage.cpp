/*
 * Answers from the application object when there is one, otherwise straight from the engine's
 * director.
 */
#include "app/CurrentLanguage.h"

#include "engine/Application.h"
#include "engine/Director.h"

engine::LanguageType currentLanguage() {
    if (engine::Application* application = engine::Application::getInstance()) {
        return application->getCurrentLanguage();
    }
    return engine::Director::getInstance()->getCurrentLanguage();
}
