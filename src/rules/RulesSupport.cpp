/*
 * Gives the rule states their shared decisions: which mode and period length apply, when a period
 * may end, and how a team passes the move on. The helpers keep nothing between calls: they read
 * the layer, the teams and the settings record, while the period states hold the clock values. A
 * period state's frame goes through runsPeriodClock, showPeriodTime and, once no time is left,
 * periodMayEnd.
 */
#include "rules/RulesSupport.h"

#include <memory>

#include "config/GameModes.h"
#include "config/GameProperties.h"
#include "config/GamePropertiesHolder.h"
#include "config/GameValues.h"
#include "engine/node/Node.h"
#include "hud/MatchHudLayer.h"
#include "pieces/SoccerTeam.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "rules/Turns.h"
#include "scenes/BaseLayer.h"
#include "scenes/MatchLayer.h"
#include "scenes/PassAndPlayLayer.h"

namespace {

// The layer's own holder comes first; the shared instance is asked only when the layer is null or
// has no holder.
const GameProperties* propertiesOf(const BaseLayer* layer) {
    const GamePropertiesHolder* application = layer ? layer->application : nullptr;
    if (!application) application = GamePropertiesHolder::getInstance();
    return application ? application->gameProperties.get() : nullptr;
}

}  // namespace

namespace RulesSupport {

int gameMode(const BaseLayer* layer) {
    return GameModes::of(layer ? layer->application : nullptr);
}

int periodSeconds(const BaseLayer* layer) {
    // The cast also gives null for a missing record. With the resulting 0, the first clock frame
    // already finds 0 - 0 = 0 seconds left.
    const auto* match = dynamic_cast<const MatchProperties*>(propertiesOf(layer));
    return match ? match->time : 0;
}

bool isConnectedMatch(const BaseLayer* layer) {
    return GameModes::isConnected(gameMode(layer)) && !dynamic_cast<const PassAndPlayLayer*>(layer);
}

bool runsPeriodClock(const MatchLayer* match) {
    return GameModes::hasPeriodClock(gameMode(match));
}

void showPeriodTime(MatchLayer* match, int remaining) {
    if (match && match->hud) match->hud->setTime(remaining);
}

// False only postpones the end: periodClockRunsOut asks again on later frames for as long as the
// time left is zero or less.
bool periodMayEnd(MatchLayer* match, SoccerTeam* team1, SoccerTeam* team2) {
    if (!match) return false;
    const bool connected = isConnectedMatch(match);
    // Between two devices the period waits for the end of a goal pause: the other device is halted by
    // the same goal and would only hear of the period's end 3.5 s later, starting its half-time (and its
    // second period) that much after this one.
    if (connected && match->paused) return false;
    bool aTeamPlays = false;
    for (SoccerTeam* team : {team1 ? team1 : match->getTeam1(), team2 ? team2 : match->getTeam2()}) {
        if (!team) continue;
        aTeamPlays = aTeamPlays || (connected ? Turns::isPlayingConnected(team) : Turns::isPlaying(team));
    }
    return aTeamPlays && match->isGameSleeping();
}

void waitAndTell(SoccerTeam* team, Field* field, Telegram::MESSAGE_TYPE message) {
    // The state left here is what TeamWaitingState later tests on GOALKEEPER_READY: a team that
    // came from SelectKickPlayerState goes on to TeamKickState.
    team->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
    team->dispatcher->DispatchMessage(team->player, team->opponentPlayer, message);
}

bool shotSpent(const SoccerTeam* team) {
    return team->getTimer() >= GameValues::KICK_DURATION_MILLIS ||
           team->moves >= GameValues::MAX_MOVES_PER_PENAULTY;
}

bool goalDuringShot(SoccerTeam* team, Field* field, const Telegram& telegram) {
    MatchLayer* layer = team->layer;
    switch (telegram.type) {
        case Telegram::GOAL:
            // The scorer waits because the conceding side has the next turn; TeamWaitingState
            // answers GOAL with the opposite change, to playing.
            team->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
            team->moves = 0;
            team->goalScore(layer->isFirstPeriod());
            team->resetFormation(layer->isFirstPeriod());
            return true;
        case Telegram::OWN_GOAL:
            team->getFSM()->ChangeState(std::make_unique<TeamPlayingState>(field));
            team->moves = 0;
            team->resetFormation(layer->isFirstPeriod());
            return true;
        default:
            return false;
    }
}

void setVisible(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace RulesSupport
