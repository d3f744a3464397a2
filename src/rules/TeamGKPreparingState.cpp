/*
 * Runs the interval in which the defending team sets its goalkeeper, entered from waiting when the
 * opponent has picked a kicker, or from its own turn or shot after a foul. Enter starts the clock
 * and shows the controls, Execute watches the clock, and Exit hides what Enter showed. Both ways
 * out lead to waiting, and the opponent's reaction to GOALKEEPER_READY starts the kick.
 */
#include "rules/TeamGKPreparingState.h"

#include <memory>

#include "config/GameValues.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/DrawNode.h"
#include "hud/MatchHudLayer.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"
#include "rules/RulesSupport.h"
#include "rules/TeamWaitingState.h"
#include "scenes/MatchLayer.h"

void TeamGKPreparingState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resumeTimer();
    RulesSupport::setVisible(layer->kickButton, false);
    layer->hud->setMoves(0);
    Joystick* joystick = team->goalKeeper ? team->goalKeeper->getJoystick() : nullptr;
    if (!team->remote) {
        RulesSupport::setVisible(layer->confirmButton, true);
        RulesSupport::setVisible(joystick, true);
    }
    // The overlay darkens everything but the defended small box.
    const bool defendsLeft = team->getSide(layer->isFirstPeriod()) == Field::LEFT;
    // The node is named after the opposite side: a team defending the left gets
    // goalKeeperAreaRight.
    RulesSupport::setVisible(defendsLeft ? layer->goalKeeperAreaRight : layer->goalKeeperAreaLeft, true);
    // Set for a remote team too, although its joystick is not shown above.
    if (joystick) joystick->setIsPlayerOne(defendsLeft);
}

void TeamGKPreparingState::Execute(SoccerTeam* team) {
    if (!team) return;
    if (team->getTimer() >= GameValues::KICK_DURATION_MILLIS) {
        // Not confirmed in time: the goalkeeper counts as ready where it stands.
        RulesSupport::waitAndTell(team, field, Telegram::GOALKEEPER_READY);
        team->moves = 0;
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

void TeamGKPreparingState::Exit(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    // Hides both overlays, so the side need not be worked out again.
    RulesSupport::setVisible(layer->goalKeeperAreaRight, false);
    RulesSupport::setVisible(layer->goalKeeperAreaLeft, false);
    if (team->goalKeeper) RulesSupport::setVisible(team->goalKeeper->getJoystick(), false);
    RulesSupport::setVisible(layer->confirmButton, false);
}

// Unlike the timeout in Execute, this path sends nothing to the opponent; it just ends the placing
// for this team.
bool TeamGKPreparingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    if (telegram.type != Telegram::GOALKEEPER_READY) return false;
    team->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
    return true;
}
