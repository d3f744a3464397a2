#pragma once
// The application object the game derives from: the host (desktop program, mobile host, tests) calls
// these hooks at launch and when the application goes to or comes back from the background. There is
// one instance; constructing it registers it.
#include "engine/base/LanguageType.h"

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();

    /// The single application, or null before one is constructed.
    static Application* getInstance();

    /// Launching has finished: the Director is ready; build and run the first scene. False aborts.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The application goes to the background.
    virtual void applicationDidEnterBackground() {}
    /// The application comes back to the foreground.
    virtual void applicationWillEnterForeground() {}
    /// The device language, as the host reported it to the Director.
    virtual LanguageType getCurrentLanguage();

  private:
    static Application* instance_;
};

}  // namespace engine
