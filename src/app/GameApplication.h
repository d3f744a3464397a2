#pragma once
// The application object the engine calls: at launch it runs the empty InitialScene, which reads the
// host's settings record and pushes the game scene its gameMode names. One instance for the library's
// life; every scene reads the settings through it.
#include <memory>

#include "app/GameProperties.h"
#include "engine/Application.h"

namespace engine {
class Scene;
}

class GameApplication : public engine::Application {
  public:
    GameApplication();
    ~GameApplication() override;

    /// The single application object, or null before it exists.
    static GameApplication* getInstance();

    bool applicationDidFinishLaunching() override { return onLaunchFinished(); }
    void applicationDidEnterBackground() override { onEnterBackground(); }
    void applicationWillEnterForeground() override { onEnterForeground(); }

    /// Frame statistics off, frame interval 1/30 s, runs InitialScene::scene(). Returns true.
    virtual bool onLaunchFinished();
    /// Does nothing: the game neither stops its animation nor its sounds.
    virtual void onEnterBackground();
    /// Restarts the engine's frame loop.
    virtual void onEnterForeground();
    /// The device language as the engine reports it.
    engine::LanguageType getCurrentLanguage() override;

    /// Reads the host's record (through the host bridge) into gameProperties, replacing the old one.
    void loadGameProperties();
    /// A new scene for gameProperties, chosen by gameMode (and trainingId for training).
    engine::Scene* selectGameScene();

    /// Settings of the game being played; null until the first launch.
    std::unique_ptr<GameProperties> gameProperties;
};
