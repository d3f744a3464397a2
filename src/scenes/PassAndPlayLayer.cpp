#include "scenes/PassAndPlayLayer.h"

#include <utility>

#include "animations/AnimationDrawer.h"
#include "config/GameEvents.h"
#include "config/GameProperties.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/input/MenuItemImage.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/BallStoppedState.h"
#include "rules/Flow.h"
#include "rules/PreMatchState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/ContactListener.h"
#include "scenes/GameSnapshot.h"

namespace {

/// The side is taking a move of its own: an ordinary turn or a kick.
bool isMoving(const SoccerTeam* team) {
    const auto* machine = team ? team->getFSM() : nullptr;
    return machine && (machine->IsInState<TeamPlayingState>() || machine->IsInState<TeamKickState>());
}

}  // namespace

PassAndPlayLayer::PassAndPlayLayer() = default;

PassAndPlayLayer::~PassAndPlayLayer() {
    // The world outlives this part of the layer: it must not call a listener that is gone.
    if (world) world->SetContactListener(nullptr);
}

engine::Scene* PassAndPlayLayer::scene() {
    return engine::Scene::createWithLayer(new PassAndPlayLayer());
}

bool PassAndPlayLayer::init() {
    if (!MatchLayer::init()) return false;
    pausedByUser = false;

    contactListener = std::make_unique<ContactListener>(this);
    world->SetContactListener(contactListener.get());

    auto preMatch = std::make_unique<PreMatchState>(field.get());
    PreMatchState* first = preMatch.get();
    stateMachine->SetInitialState(std::move(preMatch));
    first->ConfigureState(ball, team1, team2);

    engine::EventDispatcher* events = getEventDispatcher();
    pauseListener = engine::EventListenerCustom::create(GameEvents::PAUSE,
                                                        [this](engine::EventCustom*) { pausePassAndPlay(); });
    resumeListener = engine::EventListenerCustom::create(GameEvents::RESUME,
                                                         [this](engine::EventCustom*) { resumeGame(); });
    restartListener = engine::EventListenerCustom::create(GameEvents::RESTART,
                                                          [this](engine::EventCustom*) { restartGame(); });
    for (engine::EventListenerCustom* listener : {pauseListener, resumeListener, restartListener})
        events->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void PassAndPlayLayer::initTeams() {
    const GameProperties& record = properties();

    team1 =
        new SoccerTeam(SoccerTeam::PLAYER_ONE, record.firstTeamId, record.firstUniformId, false, field.get());
    team1->autorelease();
    addTeam(team1, entityManager.get());
    team2 = new SoccerTeam(SoccerTeam::PLAYER_TWO, record.secondTeamId, record.secondUniformId, false,
                           field.get());
    team2->autorelease();
    addTeam(team2, entityManager.get());

    // Even odds: 1 to 50 lets the first side kick off, 51 to 100 the second. Team 1 always enters first.
    const int draw = randomize();
    if (draw > 50) {
        team2->startedFirstPeriod = true;
        team1->getFSM()->SetInitialState(std::make_unique<TeamWaitingState>(field.get()));
        team2->getFSM()->SetInitialState(std::make_unique<TeamPlayingState>(field.get()));
    } else {
        team1->startedFirstPeriod = true;
        team1->getFSM()->SetInitialState(std::make_unique<TeamPlayingState>(field.get()));
        team2->getFSM()->SetInitialState(std::make_unique<TeamWaitingState>(field.get()));
    }
}

void PassAndPlayLayer::initBall() {
    addBall(entityManager.get(), std::make_unique<BallStoppedState>(field.get()));
}

void PassAndPlayLayer::pushCollision(const Collision& pair) {
    if (foulCheckArmed) collisions.push(pair);
}

void PassAndPlayLayer::handleFault() {
    if (!foulCheckArmed) return;
    // Only the first contact since the queue was emptied can be a foul. When nobody is taking a move
    // (both sides wait, or one prepares its goalkeeper) the contact was not made by a flick: nothing is
    // charged or shown, and the pair stays at the head like any other contact that cannot be a foul.
    FieldPiece* offender = nullptr;
    FieldPiece* victim = nullptr;
    if (!foulAtHeadOfContacts(isMoving, offender, victim)) return;
    const bool offenderIsFirst = offender == collisions.front().first;

    foulCheckArmed = false;
    clearCollisions();
    setUpFoulKick(offender, victim);
    auto chargeOffender = [this, offender] {
        offender->team->faults += 1;
        if (ball) ball->faultOccurred = true;
    };
    if (!offenderIsFirst) chargeOffender();
    messageDispatcher->BroadCastMessage(Telegram::FAULT, offender);
    if (offenderIsFirst) chargeOffender();
    announceFoul();
}

void PassAndPlayLayer::pausePassAndPlay() {
    haltGame();
    pauseGame();
    pausedByUser = true;
    showStatisticsActivityFromJava();
    HandleMessage(Telegram(0, 0, Telegram::GAME_PAUSED));
}

void PassAndPlayLayer::resumeGame() {
    // The side whose turn it is counts its time again. A timer that is already running keeps its
    // stretch (a second resume gives no time back).
    auto resumeTimer = [](SoccerTeam* team) {
        if (team && team->timerPaused) team->resumeTimer();
    };
    if (team1 && team2) {
        if (team1->getFSM()->IsInState<TeamWaitingState>()) {
            if (!team2->getFSM()->IsInState<TeamWaitingState>()) resumeTimer(team2);
        } else {
            resumeTimer(team1);
        }
        if (kickButton && (team1->getFSM()->IsInState<TeamPlayingState>() ||
                           team2->getFSM()->IsInState<TeamPlayingState>()))
            kickButton->setVisible(true);
        if (confirmButton && (team1->getFSM()->IsInState<TeamGKPreparingState>() ||
                              team2->getFSM()->IsInState<TeamGKPreparingState>()))
            confirmButton->setVisible(true);
    }
    pausedByUser = false;
    HandleMessage(Telegram(0, 0, Telegram::GAME_RESUMED));
    MatchLayer::resumeGame();
}

void PassAndPlayLayer::restartGame() {
    if (engine::Scene* fresh = PassAndPlayLayer::scene())
        engine::Director::getInstance()->replaceScene(fresh);
}

void PassAndPlayLayer::resumeGameAnimationGoal(float) {
    if (pausedByUser) return;
    // A goal scored as the clock ran out: the period may have ended during the goal pause. After the final
    // whistle nothing runs again; during half-time music and touches come back but the simulation stays
    // stopped until the second period starts it.
    if (matchEnded) return;
    resumeGame();
    if (Flow::isBreakTime(stateMachine.get())) pauseGame();
}

void PassAndPlayLayer::fillSnapshot(GameSnapshot& out) const {
    MatchLayer::fillSnapshot(out);
    out.pausedByUser = pausedByUser;
}
