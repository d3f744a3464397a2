#pragma once
// Small helpers shared by the rule states: the game mode and period length of the running match, the
// period clock of the two period states, the steps the team states share, and showing or hiding
// optional nodes.
#include <cstdint>

#include "engine/base/Clock.h"
#include "framework/Telegram.h"

class BaseLayer;
class Field;
class MatchLayer;
class SoccerTeam;

namespace engine {
class Node;
}

namespace RulesSupport {

/// Opacity (0 to 255) of the pieces and goalkeeper of a team that waits while the other has the move, and
/// of a team that has it.
constexpr int WAITING_TEAM_OPACITY = 150;
constexpr int PLAYING_TEAM_OPACITY = 255;

/// Game mode of the settings record the layer plays (the application's when the layer has none yet);
/// -1 when there is no record.
int gameMode(const BaseLayer* layer);
/// The match property `time` (seconds per period); 0 when the record is not a match record.
int periodSeconds(const BaseLayer* layer);

/// The layer plays a match between two devices: a connected mode on a layer other than the
/// pass-and-play one. A connected mode played on the pass-and-play layer (as the launch does until the
/// connected match exists) plays by the local rules, so that its periods end and its second period starts.
bool isConnectedMatch(const BaseLayer* layer);

/// How a team hands the move over: its machine changes to a new TeamWaitingState, then the team tells
/// its opponent `message`.
void waitAndTell(SoccerTeam* team, Field* field, Telegram::MESSAGE_TYPE message);
/// The one flick of a shot or a foul kick is used, or its time (KICK_DURATION_MILLIS) is up.
bool shotSpent(const SoccerTeam* team);
/// GOAL and OWN_GOAL while the team shoots (an announced shot or a foul kick): after a goal it waits
/// and scores, after an own goal it plays; both times with moves 0 and the formation reset. True when
/// the telegram was one of the two.
bool goalDuringShot(SoccerTeam* team, Field* field, const Telegram& telegram);

/// Shows or hides `node` when there is one.
void setVisible(engine::Node* node, bool visible);

/// Starts a period clock from nothing: running, no second counted, last tick now.
template <typename PeriodState>
void restartPeriodClock(PeriodState& state) {
    state.clockPaused = false;
    state.lastTick = engine::Clock::nowMicros();
    state.elapsedSeconds = 0;
}

/// One frame of a period clock kept in a state's members: adds the time since `lastTick` to
/// `elapsedSeconds` (engine clock, microseconds) unless paused, and returns the whole seconds left,
/// below zero once the period is over. Paused, it returns the seconds left without counting.
template <typename PeriodState>
int advancePeriodClock(PeriodState& state) {
    if (!state.clockPaused) {
        const int64_t now = engine::Clock::nowMicros();
        state.elapsedSeconds += static_cast<float>(static_cast<double>(now - state.lastTick) / 1000000.0);
        state.lastTick = engine::Clock::nowMicros();
    }
    return state.periodSeconds - static_cast<int>(state.elapsedSeconds);
}

/// GAME_PAUSED stops a period clock, GAME_RESUMED starts it again without counting the paused
/// interval. True when the telegram was one of the two.
template <typename PeriodState>
bool pauseOrResumePeriodClock(PeriodState& state, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::GAME_PAUSED:
            state.clockPaused = true;
            return true;
        case Telegram::GAME_RESUMED:
            state.clockPaused = false;
            state.lastTick = engine::Clock::nowMicros();
            return true;
        default:
            return false;
    }
}

/// The match's game mode runs the period clock.
bool runsPeriodClock(const MatchLayer* match);
/// Shows the seconds left of the period on the match HUD, when there is one; values below zero (a
/// period waiting to end) show as 0:00.
void showPeriodTime(MatchLayer* match, int remaining);
/// A period whose time is up ends only between turns of play: a team plays and nothing moves. In a
/// match between two devices only the device whose own team plays ends it, and not during a goal pause. Teams
/// not configured are taken from the match.
bool periodMayEnd(MatchLayer* match, SoccerTeam* team1, SoccerTeam* team2);

/// One frame of a period state's Execute: in the modes with a period clock and while it is not paused,
/// advances the clock, shows the seconds left and answers whether the period ends now.
template <typename PeriodState>
bool periodClockRunsOut(PeriodState& state, MatchLayer* match) {
    if (!runsPeriodClock(match) || state.clockPaused) return false;
    const int remaining = advancePeriodClock(state);
    showPeriodTime(match, remaining);
    return remaining <= 0 && periodMayEnd(match, state.team1, state.team2);
}

}  // namespace RulesSupport
