/*
 * Gives the local player a limited time to place the goalkeeper before the opponent's kick. Enter
 * restarts the turn clock and shows the controls, and Execute watches that clock. If it runs out,
 * Execute tells the peer and broadcasts GOALKEEPER_READY, which OnMessage answers by putting the
 * team to sleep until the kick. Exit hides the controls again.
 */
#include "connected/ConnectedTeamStates.h"

#include "config/GameValues.h"
#include "connected/ConnectedRules.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/DrawNode.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

using namespace ConnectedRules;

namespace {

/// This team committed the foul that its goalkeeper now faces (it came from its own move or shot).
bool fouled(const SoccerTeam* team) {
    return was<ConnectedMatchMyTeamPlayingState>(team) || was<ConnectedMatchTeamKickState>(team);
}

}  // namespace

void ConnectedMatchGKPreparingState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resumeTimer();
    team->moves = 0;
    Joystick* joystick = team->goalKeeper ? team->goalKeeper->getJoystick() : nullptr;
    RulesSupport::setVisible(joystick, true);
    RulesSupport::setVisible(layer->confirmButton, true);
    RulesSupport::setVisible(layer->kickButton, false);
    if (layer->hud) layer->hud->setMoves(0);
    // The overlay darkens everything but the defended small box.
    const bool defendsLeft = team->getSide(layer->isFirstPeriod()) == Field::LEFT;
    // The sides cross over: a team defending the left goal gets goalKeeperAreaRight.
    RulesSupport::setVisible(defendsLeft ? layer->goalKeeperAreaRight : layer->goalKeeperAreaLeft, true);
    if (joystick) joystick->setIsPlayerOne(defendsLeft);
}

void ConnectedMatchGKPreparingState::Execute(SoccerTeam* team) {
    if (!team) return;
    MatchLayer* layer = team->layer;
    if (team->getTimer() >= GameValues::KICK_DURATION_MILLIS) {
        // Not confirmed in time: the goalkeeper counts as ready where it stands.
        b2Vec2 keeper(0.0f, 0.0f);
        // With no goalkeeper or no field the message still goes out, carrying (0, 0).
        if (team->goalKeeper && layer->field)
            keeper = layer->field->getPosInVexel(team->goalKeeper->getPosition());
        // Sent before the broadcast, because the broadcast makes this team leave the state.
        MessageHandler::getInstance().sendMessageToAndroid(
            PeerProtocol::CMD_GOALKEEPER_READY,
            PeerProtocol::goalkeeperReadyText(SoccerTeam::playerToInt(team->player), keeper));
        // This state hears it too and goes to sleep.
        broadcast(team, Telegram::GOALKEEPER_READY);
        if (layer->hud) layer->hud->setMoves(GameValues::MAX_MOVES_PER_PENAULTY);
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

void ConnectedMatchGKPreparingState::Exit(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    // Both overlays are hidden, so the defended side need not be worked out again.
    RulesSupport::setVisible(layer->goalKeeperAreaRight, false);
    RulesSupport::setVisible(layer->goalKeeperAreaLeft, false);
    if (team->goalKeeper) RulesSupport::setVisible(team->goalKeeper->getJoystick(), false);
    RulesSupport::setVisible(layer->confirmButton, false);
    // After this team's own foul the kicker belongs to the opponent. layFoulKick placed it when
    // the foul was charged; this repeats it just before the kick.
    if (fouled(team)) {
        // The fouled side's kicker goes to the foul spot.
        SoccerTeam* kicking = team->opponentPlayer == SoccerTeam::PLAYER_ONE ? layer->team1 : layer->team2;
        if (kicking && kicking->kicker) kicking->placeKickerForFault();
    }
}

bool ConnectedMatchGKPreparingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    if (telegram.type != Telegram::GOALKEEPER_READY) return false;
    if (fouled(team)) {
        // Stopped first, so no leftover speed carries the ball off the spot it is reset to.
        stopBall(team->layer->ball);
        if (team->layer->ball) team->layer->ball->resetPosition();
    }
    // layPeerTurnEnd reads this reason when the peer's 320 arrives. WAITING_FOR_KICK makes it only
    // move pieces out of the goal boxes, whereas TURN_PASSED with positions still awaited would
    // lay a goal kick.
    teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                              ConnectedMatchMyTeamSleepingState::WAITING_FOR_KICK);
    return true;
}
