/*
 * Ties a quick game's course to four custom events and keeps one flag, pausedByUser, that records
 * a pause made by the user. init() leaves the state machine in PreMatchStateQuickGame and READY
 * moves it on to FirstPeriodState, while PAUSE and RESUME set and clear the flag as they halt and
 * resume the game. As long as the flag is set, resumeGameAnimationGoal() does nothing, and the
 * flag is also written into the snapshot.
 */
#include "connected/QuickGameLayer.h"

#include <memory>

#include "config/GameEvents.h"
#include "config/GameProperties.h"
#include "connected/PreMatchStateQuickGame.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/node/Scene.h"
#include "hud/MatchHudLayer.h"
#include "rules/FirstPeriodState.h"
#include "scenes/GameSnapshot.h"

engine::Scene* QuickGameLayer::scene() {
    return engine::Scene::createWithLayer(new QuickGameLayer());
}

bool QuickGameLayer::init() {
    if (!ConnectedMatchLayer::init()) return false;
    pausedByUser = false;

    engine::EventDispatcher* events = getEventDispatcher();
    auto listen = [this, events](const std::string& name, std::function<void()> action) {
        events->addEventListenerWithSceneGraphPriority(
            engine::EventListenerCustom::create(name, [action](engine::EventCustom*) { action(); }), this);
    };
    listen(GameEvents::READY, [this] { startMatch(); });
    listen(GameEvents::OPPONENT_IMAGE_LOADED, [this] { onImageDownloaded(); });
    listen(GameEvents::PAUSE, [this] {
        haltGame();
        pausedByUser = true;
        HandleMessage(Telegram(0, 0, Telegram::GAME_PAUSED));
        showStatisticsActivityFromJava();
    });
    listen(GameEvents::RESUME, [this] {
        // Cleared before resumeGame(), so code reached from there already sees the match as no
        // longer paused by the user.
        pausedByUser = false;
        resumeGame();
        HandleMessage(Telegram(0, 0, Telegram::GAME_RESUMED));
    });

    auto preMatch = std::make_unique<PreMatchStateQuickGame>(field.get());
    preMatch->ConfigureState(ball, team1, team2);
    stateMachine->SetInitialState(std::move(preMatch));
    return true;
}

void QuickGameLayer::startMatch() {
    // Only the first READY starts the match: a repeated one must not restart it.
    if (!stateMachine->IsInState<PreMatchStateQuickGame>()) return;
    auto firstPeriod = std::make_unique<FirstPeriodState>(field.get());
    // The raw pointer is taken before the move, because the state machine owns the state
    // afterwards; it is needed to configure the state once the change has been made.
    FirstPeriodState* first = firstPeriod.get();
    stateMachine->ChangeState(std::move(firstPeriod));
    first->ConfigureState(ball, team1, team2);
}

void QuickGameLayer::resumeGameAnimationGoal(float dt) {
    if (pausedByUser) return;
    ConnectedMatchLayer::resumeGameAnimationGoal(dt);
}

void QuickGameLayer::onImageDownloaded() {
    // A picture can arrive while there is no HUD; the event is then dropped.
    if (!hud) return;
    const GameProperties& record = properties();
    if (isFirstPeriod()) {
        hud->setPlayerPicture(record.firstPlayerPicturePath, Field::LEFT);
        hud->setPlayerPicture(record.secondPlayerPicturePath, Field::RIGHT);
    } else {
        hud->setPlayerPicture(record.firstPlayerPicturePath, Field::RIGHT);
        hud->setPlayerPicture(record.secondPlayerPicturePath, Field::LEFT);
    }
}

void QuickGameLayer::fillSnapshot(GameSnapshot& out) const {
    ConnectedMatchLayer::fillSnapshot(out);
    out.pausedByUser = pausedByUser;
}
