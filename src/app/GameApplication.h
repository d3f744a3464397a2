#pragma once
// The application object the engine calls: at launch it runs the empty InitialScene, which reads the
// host's settings record and pushes the game scene its gameMode names. One instance for the library's
// life; every scene reads the settings it keeps as their GamePropertiesHolder.
#include <array>
#include <functional>
#include <memory>

#include "config/GamePropertiesHolder.h"
#include "engine/node/Application.h"

namespace engine {
class Scene;
}

class GameApplication : public engine::Application, public GamePropertiesHolder {
  public:
    /// Builds one game scene; null when its layer cannot initialise.
    using SceneFactory = std::function<engine::Scene*()>;
    /// Which scene each game mode starts. Modes without a row of their own start a pass-and-play match.
    struct SceneTable {
        SceneFactory passAndPlay;                    ///< mode 3 and every unlisted mode
        SceneFactory quickGame;                      ///< mode 0
        SceneFactory bluetooth;                      ///< mode 4
        std::array<SceneFactory, 5> trainingLevels;  ///< mode 2, trainingId 0 to 4
        SceneFactory training;                       ///< mode 2, any other trainingId
    };
    /// The scenes this build has. A row whose scene is not built yet falls back to a sound stand-in.
    static SceneTable defaultSceneTable();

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

    /// Reads the host's record (through the host bridge) into gameProperties, replacing the old one. A
    /// null record keeps the previous one; with none before, a default pass-and-play record is made.
    void loadGameProperties();
    /// A new scene for gameProperties, chosen by gameMode (and trainingId for training).
    engine::Scene* selectGameScene();

    /// The scene choice selectGameScene reads; a host or a test may replace rows.
    SceneTable sceneTable = defaultSceneTable();
};
