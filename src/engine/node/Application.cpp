/*
 * Keeps the single application pointer in step with construction and destruction, and takes the
 * language from the Director, creating one if needed.
 */
#include "engine/node/Application.h"

#include "engine/node/Director.h"

namespace engine {

Application* Application::instance_ = nullptr;

Application::Application() {
    instance_ = this;
}

Application::~Application() {
    if (instance_ == this) instance_ = nullptr;
}

Application* Application::getInstance() {
    return instance_;
}

LanguageType Application::getCurrentLanguage() {
    return Director::getInstance()->getCurrentLanguage();
}

}  // namespace engine
