// What each team state does with every kind of telegram, and when its Execute ends or hands over the
// turn: one table per state, run on a real headless match with both teams and the ball.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "config/GameValues.h"
#include "engine/base/Clock.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/ProgressTimer.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldPiece.h"
#include "rules/FaultKickState.h"
#include "rules/SecondPeriodState.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "support/MatchHarness.h"

namespace {

using Type = Telegram::MESSAGE_TYPE;

// ignored() walks this list to build the rows where nothing happens, so a message type absent from
// here is tested only where a table names it outright. The order only sets the order of the rows.
const std::vector<Type> ALL_TYPES = {Telegram::TURN_ENDED,
                                     Telegram::KICK,
                                     Telegram::FAULT,
                                     Telegram::FAULT_FINISHED,
                                     Telegram::GOALKEEPER_READY,
                                     Telegram::GOAL,
                                     Telegram::OWN_GOAL,
                                     Telegram::GOAL_KICK,
                                     Telegram::KICKER_SELECTED,
                                     Telegram::FAULT_KICK_ENDED,
                                     Telegram::HELP,
                                     Telegram::FIRST_PERIOD_ENDED,
                                     Telegram::SECOND_PERIOD_ENDED,
                                     Telegram::GAME_PAUSED,
                                     Telegram::GAME_RESUMED};

/// One telegram to team 1 and what must follow.
struct Row {
    // FAULT is the one type that deliver() sends with extra data, a piece of the other team; the
    // rest carry a null pointer.
    Type type;
    // The value HandleMessage must return. It can be true with no change of state, as when a
    // playing team receives OWN_GOAL.
    bool handled;
    const std::type_info* after;  ///< class of team 1's state afterwards
    // False together with an unchanged class means the state was entered anew: a waiting team that
    // gets KICK is still waiting, but in a new TeamWaitingState object.
    bool sameObject;              ///< the state object is still the one that received the telegram
    int moves;                    ///< team 1's moves afterwards (they are 2 before)
};

// Used for trace and failure text only; the checks themselves compare typeid. A null state gives
// "none".
std::string className(const State<SoccerTeam>* state) {
    return state ? std::string(state->name) : std::string("none");
}

// Fixture for one-telegram tests: each test starts in the first period with all bodies stopped and
// team 1's second piece as kicker. A test then puts both teams into the wanted states and lets
// deliver() send the telegram straight to team 1, with no frame stepped in between.
class TeamStateTable : public RunningMatch {
  protected:
    void SetUp() override {
        RunningMatch::SetUp();
        startFirstPeriod();
        stopAllBodies();
        layer->pickOneKicker(team1()->pieces[1]);
    }

    /// Delivers `row.type` to team 1 (already in its state, with 2 moves used) and checks the outcome.
    void deliver(const Row& row) {
        SCOPED_TRACE(std::string("telegram ") + std::to_string(row.type) + " in " +
                     className(team1()->getFSM()->getCurrentState()));
        // Two is neither zero nor the full three moves of a turn, so a reset to 0 can be told from
        // a count left alone.
        team1()->moves = 2;
        // Kept only for its address. A change of state may destroy this object, so it must not be
        // dereferenced once HandleMessage has run.
        const State<SoccerTeam>* before = team1()->getFSM()->getCurrentState();
        const Telegram telegram(0, 0, row.type, row.type == Telegram::FAULT ? team2()->pieces[0] : nullptr);
        EXPECT_EQ(team1()->HandleMessage(telegram), row.handled);
        const State<SoccerTeam>* now = team1()->getFSM()->getCurrentState();
        // typeid of the dereferenced pointer gives the object's dynamic class and must match
        // exactly; a class derived from the expected one would fail.
        EXPECT_EQ(typeid(*now), *row.after) << "now " << className(now);
        EXPECT_EQ(now == before, row.sameObject);
        EXPECT_EQ(team1()->moves, row.moves);
    }

    /// Rows for every kind not handled by the state: nothing happens.
    std::vector<Row> ignored(const std::vector<Type>& handledTypes, const std::type_info& state) {
        // Takes ALL_TYPES minus the listed types. Playing lists 4 of the 15, which leaves 11 rows
        // expecting an unhandled telegram, the same state object and the 2 moves set by deliver().
        // The rows keep the address of `state`; that is valid because typeid results live until
        // the program ends.
        std::vector<Row> rows;
        for (Type type : ALL_TYPES) {
            bool listed = false;
            for (Type handledType : handledTypes) listed = listed || handledType == type;
            if (!listed) rows.push_back({type, false, &state, true, 2});
        }
        return rows;
    }
};

TEST_F(TeamStateTable, Playing) {
    // KICK has no row here although it is in the handled list below: its outcome depends on
    // kickAllowed, so the second loop tests it both ways.
    std::vector<Row> rows = {
        {Telegram::FAULT, true, &typeid(TeamGKPreparingState), false, 0},
        {Telegram::OWN_GOAL, true, &typeid(TeamPlayingState), true, 0},
        {Telegram::GOAL_KICK, true, &typeid(TeamWaitingState), false, 0},
    };
    for (const Row& row : ignored({Telegram::KICK, Telegram::FAULT, Telegram::OWN_GOAL, Telegram::GOAL_KICK},
                                  typeid(TeamPlayingState))) {
        rows.push_back(row);
    }
    for (const Row& row : rows) {
        // Both teams are set again for each row, because the row before may have moved team 1 to
        // another state.
        setStates<TeamPlayingState, TeamWaitingState>();
        deliver(row);
    }

    // KICK starts choosing the kicker only while everything rests.
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "kick allowed" : "kick not allowed");
        setStates<TeamPlayingState, TeamWaitingState>();
        // Set after the states are entered and with no Update before the telegram, since an Update
        // in the playing state works the flag out again from whether the bodies rest. A refused
        // KICK still counts as handled and keeps the same state object.
        layer->kickAllowed = allowed;
        deliver({Telegram::KICK, true, allowed ? &typeid(SelectKickPlayerState) : &typeid(TeamPlayingState),
                 !allowed, 2});
    }
}

TEST_F(TeamStateTable, PlayingOwnGoalKeepsTheTurnWithThreeMovesAndTheTimerRunning) {
    setStates<TeamPlayingState, TeamWaitingState>();
    // Gives the turn timer 4 s to hold before the own goal, so that a restart would show as a
    // value near zero.
    engine::Clock::advanceMillis(4000);
    // A value that differs from the full count, so the check below proves that the own goal
    // refreshed the display.
    layer->hud->setMoves(1);
    deliver({Telegram::OWN_GOAL, true, &typeid(TeamPlayingState), true, 0});
    EXPECT_EQ(layer->hud->moves, GameValues::MAX_MOVES_PER_TURN);
    EXPECT_GE(team1()->getTimer(), 4000);
    engine::Clock::advanceMillis(1000);
    // 4000 ms before the own goal plus 1000 ms after it. A timer restarted by the goal would show
    // about 1000, and one stopped by it about 4000.
    EXPECT_GE(team1()->getTimer(), 5000);
}

// A waiting team answers GOALKEEPER_READY by the state it was in before: from waiting it takes a
// foul kick, from selecting it takes the shot, and from playing it stays as it is. The table
// therefore records that earlier state with each row.
TEST_F(TeamStateTable, Waiting) {
    // Previous state before entering waiting, for the GOALKEEPER_READY rows.
    enum class Before { PLAYING, WAITING, SELECTING };
    struct WaitingRow {
        Before before;
        Row row;
    };
    // KICK and FAULT both lead from waiting to a new waiting state. That second entry makes the
    // previous state TeamWaitingState, which is the situation the GOALKEEPER_READY row for the
    // foul kick starts from. KICKER_SELECTED is the one change of state here that keeps the 2
    // moves.
    std::vector<WaitingRow> rows = {
        {Before::PLAYING, {Telegram::TURN_ENDED, true, &typeid(TeamPlayingState), false, 0}},
        {Before::PLAYING, {Telegram::KICK, true, &typeid(TeamWaitingState), false, 0}},
        {Before::PLAYING, {Telegram::FAULT, true, &typeid(TeamWaitingState), false, 0}},
        {Before::WAITING, {Telegram::GOALKEEPER_READY, true, &typeid(FaultKickState), false, 0}},
        {Before::SELECTING, {Telegram::GOALKEEPER_READY, true, &typeid(TeamKickState), false, 0}},
        {Before::PLAYING, {Telegram::GOALKEEPER_READY, true, &typeid(TeamWaitingState), true, 2}},
        {Before::PLAYING, {Telegram::GOAL, true, &typeid(TeamPlayingState), false, 0}},
        {Before::PLAYING, {Telegram::OWN_GOAL, true, &typeid(TeamWaitingState), true, 2}},
        {Before::PLAYING, {Telegram::GOAL_KICK, true, &typeid(TeamPlayingState), false, 0}},
        {Before::PLAYING, {Telegram::KICKER_SELECTED, true, &typeid(TeamGKPreparingState), false, 2}},
        {Before::PLAYING, {Telegram::FAULT_KICK_ENDED, true, &typeid(TeamWaitingState), true, 2}},
    };
    for (const Row& row :
         ignored({Telegram::TURN_ENDED, Telegram::KICK, Telegram::FAULT, Telegram::GOALKEEPER_READY,
                  Telegram::GOAL, Telegram::OWN_GOAL, Telegram::GOAL_KICK, Telegram::KICKER_SELECTED,
                  Telegram::FAULT_KICK_ENDED},
                 typeid(TeamWaitingState))) {
        rows.push_back({Before::PLAYING, row});
    }
    for (const WaitingRow& waiting : rows) {
        change<TeamPlayingState>(team2());
        switch (waiting.before) {
            case Before::PLAYING:
                change<TeamPlayingState>(team1());
                break;
            case Before::WAITING:
                change<TeamWaitingState>(team1());
                break;
            case Before::SELECTING:
                change<SelectKickPlayerState>(team1());
                break;
        }
        // This last change makes the state chosen in the switch the previous one. For
        // Before::WAITING the team enters waiting twice in a row on purpose.
        change<TeamWaitingState>(team1());
        // Picked after the state changes, so that none of them can clear the kicker before the
        // telegram arrives.
        layer->pickOneKicker(team1()->pieces[1]);
        deliver(waiting.row);
        if (waiting.row.type == Telegram::KICK || waiting.row.type == Telegram::FAULT) {
            // Entering waiting again is what later tells a fouled team from a shooter.
            EXPECT_TRUE(team1()->getFSM()->WasInState<TeamWaitingState>());
        }
    }
}

// The other half of an own goal: the playing team keeps its turn and resets its moves, while the
// waiting team gets the point and goes on waiting.
TEST_F(TeamStateTable, WaitingTeamScoresOnTheOpponentsOwnGoal) {
    setStates<TeamWaitingState, TeamPlayingState>();
    const int goals = team1()->goals;
    team1()->HandleMessage(Telegram(0, 0, Telegram::OWN_GOAL));
    EXPECT_EQ(team1()->goals, goals + 1);
    EXPECT_EQ(layer->hud->leftScore, goals + 1);  // team 1 defends the left goal in the first period
}

// GOAL_KICK both hands the turn to the waiting team and moves one of its pieces. The test accepts
// any piece on the spot, as the choice of piece is not part of the rule.
TEST_F(TeamStateTable, WaitingTeamTakesTheGoalKickNextToItsBox) {
    setStates<TeamWaitingState, TeamPlayingState>();
    team1()->HandleMessage(Telegram(0, 0, Telegram::GOAL_KICK));
    ASSERT_TRUE(isIn<TeamPlayingState>(team1()));
    const engine::Rect box = field()->outerAreaRect[Field::LEFT];
    bool onSpot = false;
    for (FieldPiece* piece : team1()->pieces) {
        const float w = piece->getBoundingBox().size.width;
        // The spot lies one piece width inside the box's right edge, on the box's upper y bound.
        // The width is taken from each piece's own bounding box.
        onSpot = onSpot || near(piece->getPosition(), engine::Vec2(box.getMaxX() - w, box.getMaxY()), 1.0f);
    }
    EXPECT_TRUE(onSpot) << "no piece of team 1 stands at the corner of its large box";
}

TEST_F(TeamStateTable, WaitingAfterTheFoulKickPutsBallAndPiecesBack) {
    setStates<TeamWaitingState, TeamPlayingState>();
    // The piece and the ball are first moved well away from their places, so the checks below can
    // pass only if the telegram puts them back.
    team1()->pieces[0]->setPositionInVexel(engine::Vec2(-500, -500));
    placeBall(engine::Vec2(100, 100));
    team1()->HandleMessage(Telegram(0, 0, Telegram::FAULT_KICK_ENDED));
    EXPECT_TRUE(near(ballPosition(), field()->getBallStartingPos()));
    // (0.2, 0.2) is this piece's place in the first-period formation, as fractions of the play
    // area.
    EXPECT_TRUE(near(team1()->pieces[0]->getPosition(), field()->getPosInPlayArea(0.2f, 0.2f), 1.0f));
}

// An empty handled list makes ignored() return a row for all 15 types. This state is left through
// its Execute, when a kicker is chosen or the time runs out, and not through a telegram.
TEST_F(TeamStateTable, SelectingTheKickerHandlesNothing) {
    for (const Row& row : ignored({}, typeid(SelectKickPlayerState))) {
        setStates<SelectKickPlayerState, TeamWaitingState>();
        deliver(row);
    }
}

// The goalkeeper's side reacts to GOALKEEPER_READY alone. It goes back to waiting with its moves
// at 0, which leaves the shot to the other team.
TEST_F(TeamStateTable, PreparingTheGoalkeeper) {
    std::vector<Row> rows = {{Telegram::GOALKEEPER_READY, true, &typeid(TeamWaitingState), false, 0}};
    for (const Row& row : ignored({Telegram::GOALKEEPER_READY}, typeid(TeamGKPreparingState)))
        rows.push_back(row);
    for (const Row& row : rows) {
        setStates<TeamGKPreparingState, TeamWaitingState>();
        deliver(row);
    }
}

TEST_F(TeamStateTable, Kicking) {
    const std::vector<Type> handled = {Telegram::FAULT, Telegram::GOAL, Telegram::OWN_GOAL,
                                       Telegram::GOAL_KICK};
    // FAULT keeps the 2 moves here, while the same telegram to a playing team sets them to 0.
    // After an own goal the shooter goes to playing; after a goal or a goal kick it waits.
    std::vector<Row> rows = {
        {Telegram::FAULT, true, &typeid(TeamGKPreparingState), false, 2},
        {Telegram::GOAL, true, &typeid(TeamWaitingState), false, 0},
        {Telegram::OWN_GOAL, true, &typeid(TeamPlayingState), false, 0},
        {Telegram::GOAL_KICK, true, &typeid(TeamWaitingState), false, 0},
    };
    for (const Row& row : ignored(handled, typeid(TeamKickState))) rows.push_back(row);
    for (const Row& row : rows) {
        setStates<TeamKickState, TeamWaitingState>();
        // Read afresh for each row, because the GOAL row raises the total for the rows after it.
        const int goals = team1()->goals;
        deliver(row);
        EXPECT_EQ(team1()->goals, goals + (row.type == Telegram::GOAL ? 1 : 0));
        if (row.handled) {
            EXPECT_EQ(team1()->kicker, nullptr) << "leaving the shot clears the kicker";
        }
        // A handled telegram has just cleared the kicker, so one is picked again before the next
        // row enters the shot.
        layer->pickOneKicker(team1()->pieces[1]);
    }
}

TEST_F(TeamStateTable, FoulKick) {
    // Unlike an ordinary shot, a foul kick does not handle FAULT. That type falls into the ignored
    // rows, so a foul during a foul kick changes nothing.
    const std::vector<Type> handled = {Telegram::GOAL, Telegram::OWN_GOAL, Telegram::GOAL_KICK};
    std::vector<Row> rows = {
        {Telegram::GOAL, true, &typeid(TeamWaitingState), false, 0},
        {Telegram::OWN_GOAL, true, &typeid(TeamPlayingState), false, 0},
        {Telegram::GOAL_KICK, true, &typeid(TeamWaitingState), false, 0},
    };
    for (const Row& row : ignored(handled, typeid(FaultKickState))) rows.push_back(row);
    for (const Row& row : rows) {
        layer->pickOneKicker(team1()->pieces[1]);
        setStates<FaultKickState, TeamWaitingState>();
        const int goals = team1()->goals;
        deliver(row);
        EXPECT_EQ(team1()->goals, goals + (row.type == Telegram::GOAL ? 1 : 0));
    }
}

// ---- Execute: when a state ends the turn or hands over ------------------------------------------------

/// One Execute of team 1's state after some time and moves, with the bodies moving or at rest.
struct ExecuteRow {
    const char* what;
    int moves;
    // Time spent in the state before Execute runs. run() advances the clock after the states are
    // entered, so it counts from the start of the turn or shot.
    int64_t elapsedMillis;
    // Gives team 1's first piece a speed; the kicker is the second piece.
    bool moving;
    const std::type_info* team1After;
    const std::type_info* team2After;
};

// Fixture for time and rest rules: run() enters a pair of states, sets moves, clock and motion,
// updates team 1's state machine once and checks where both teams end. No frame is stepped, so
// physics cannot slow the moving piece before the check.
class TeamStateExecute : public TeamStateTable {
  protected:
    template <typename S1, typename S2>
    void run(const std::vector<ExecuteRow>& rows, bool withKicker = false) {
        for (const ExecuteRow& row : rows) {
            SCOPED_TRACE(row.what);
            // A row with `moving` set leaves a piece with speed, which would otherwise carry over
            // into the next row.
            stopAllBodies();
            layer->pickOneKicker(team1()->pieces[1]);
            setStates<S1, S2>();
            // The states are entered with a kicker in place, and it is removed only afterwards.
            // Rows without one therefore differ just in what Execute sees.
            if (!withKicker) team1()->resetKicker();
            // Set after the states are entered, because entering a state can put the moves back to
            // 0.
            team1()->moves = row.moves;
            engine::Clock::advanceMillis(row.elapsedMillis);
            FieldPiece* mover = team1()->pieces[0];
            if (row.moving) {
                mover->body->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
                mover->body->SetAwake(true);
            }
            team1()->getFSM()->Update();
            // Both states are read after the update, since ending a turn replaces the state
            // objects of both teams.
            const auto& state1 = *team1()->getFSM()->getCurrentState();
            const auto& state2 = *team2()->getFSM()->getCurrentState();
            EXPECT_EQ(typeid(state1), *row.team1After) << state1.name;
            EXPECT_EQ(typeid(state2), *row.team2After) << state2.name;
            if (*row.team1After == typeid(TeamWaitingState)) {
                EXPECT_EQ(team1()->moves, 0);
            }
        }
    }
};

TEST_F(TeamStateExecute, Playing) {
    // The first three rows use 1 s of the 30 s turn, so the moves alone decide them; in the last
    // two the moves are not used up and the time decides. Exactly 30000 ms already counts as time
    // up. Either way a moving body holds the turn back until everything rests.
    run<TeamPlayingState, TeamWaitingState>({
        {"moves left, time left", 2, 1000, false, &typeid(TeamPlayingState), &typeid(TeamWaitingState)},
        {"third move spent, at rest", 3, 1000, false, &typeid(TeamWaitingState), &typeid(TeamPlayingState)},
        {"third move spent, still moving", 3, 1000, true, &typeid(TeamPlayingState),
         &typeid(TeamWaitingState)},
        {"time up, at rest", 1, 30000, false, &typeid(TeamWaitingState), &typeid(TeamPlayingState)},
        {"time up, still moving", 1, 31000, true, &typeid(TeamPlayingState), &typeid(TeamWaitingState)},
    });
}

TEST_F(TeamStateExecute, PlayingAllowsTheKickOnlyAtRest) {
    for (bool moving : {false, true}) {
        stopAllBodies();
        setStates<TeamPlayingState, TeamWaitingState>();
        if (moving) {
            team1()->pieces[0]->body->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
            team1()->pieces[0]->body->SetAwake(true);
        }
        // One Update works the flag out from the motion of the bodies, which is what the KICK
        // telegram is later checked against.
        team1()->getFSM()->Update();
        EXPECT_EQ(layer->kickAllowed, !moving);
    }
}

TEST_F(TeamStateExecute, SelectingTheKicker) {
    // With a kicker chosen, neither motion nor a used-up clock holds back the handover: the
    // shooter waits and the other team prepares its goalkeeper.
    run<SelectKickPlayerState, TeamWaitingState>(
        {
            {"kicker chosen in time", 0, 3000, false, &typeid(TeamWaitingState),
             &typeid(TeamGKPreparingState)},
            // A kicker first seen after the time ran out still takes the shot.
            {"kicker chosen, time used up", 0, 10000, false, &typeid(TeamWaitingState),
             &typeid(TeamGKPreparingState)},
            {"kicker chosen while moving", 0, 3000, true, &typeid(TeamWaitingState),
             &typeid(TeamGKPreparingState)},
        },
        true);
    // Without a kicker the 10 s limit decides, and it is inclusive: 9999 ms changes nothing, while
    // 10000 ms ends the turn and the opponent plays on with no shot taken.
    run<SelectKickPlayerState, TeamWaitingState>({
        {"no kicker, time left", 0, 9999, false, &typeid(SelectKickPlayerState), &typeid(TeamWaitingState)},
        {"no kicker, time up", 0, 10000, false, &typeid(TeamWaitingState), &typeid(TeamPlayingState)},
    });
}

TEST_F(TeamStateExecute, PreparingTheGoalkeeperRunsOutAfterTenSeconds) {
    // Team 2 is the shooter waiting for the goalkeeper: it starts its shot when the time runs out.
    for (int64_t elapsed : {int64_t(9999), int64_t(10000)}) {
        stopAllBodies();
        // Selecting and then waiting gives team 2 the history of a shooter. Had it been waiting
        // before, the end of the goalkeeper's time would start a foul kick instead of
        // TeamKickState.
        change<SelectKickPlayerState>(team2());
        change<TeamWaitingState>(team2());
        change<TeamGKPreparingState>(team1());
        engine::Clock::advanceMillis(elapsed);
        team1()->getFSM()->Update();
        // The limit is inclusive, so with a limit of 10000 ms the first pass expects no change and
        // the second expects both teams to move on.
        const bool over = elapsed >= GameValues::KICK_DURATION_MILLIS;
        EXPECT_EQ(isIn<TeamWaitingState>(team1()), over);
        EXPECT_EQ(isIn<TeamKickState>(team2()), over);
    }
}

TEST_F(TeamStateExecute, Kicking) {
    // A shot ends once its flick is made or its 10 s are used up, but in both cases only at rest.
    // At 12 s with a piece still moving the team therefore stays in TeamKickState.
    run<TeamKickState, TeamWaitingState>(
        {
            {"before the flick", 0, 2000, false, &typeid(TeamKickState), &typeid(TeamWaitingState)},
            {"flick made, still moving", 1, 2000, true, &typeid(TeamKickState), &typeid(TeamWaitingState)},
            {"flick made, at rest", 1, 2000, false, &typeid(TeamWaitingState), &typeid(TeamPlayingState)},
            {"time up, at rest", 0, 10000, false, &typeid(TeamWaitingState), &typeid(TeamPlayingState)},
            {"time up, moving", 0, 12000, true, &typeid(TeamKickState), &typeid(TeamWaitingState)},
        },
        true);
}

// Follows the same rules as an ordinary shot, with one more effect at the end: the opponent's
// pieces and the ball are put back before it plays.
TEST_F(TeamStateExecute, FoulKickEndsWithTheOpponentResetAndPlaying) {
    run<FaultKickState, TeamWaitingState>(
        {
            {"before the flick", 0, 2000, false, &typeid(FaultKickState), &typeid(TeamWaitingState)},
            {"flick made, still moving", 1, 2000, true, &typeid(FaultKickState), &typeid(TeamWaitingState)},
            {"flick made, at rest", 1, 2000, false, &typeid(TeamWaitingState), &typeid(TeamPlayingState)},
            {"time up, at rest", 0, 10000, false, &typeid(TeamWaitingState), &typeid(TeamPlayingState)},
        },
        true);
    // FAULT_KICK_ENDED reached team 2 before TURN_ENDED: the ball is back on the centre spot.
    EXPECT_TRUE(near(ballPosition(), field()->getBallStartingPos()));
}

// The bar shows elapsed time as a share of the current state's limit, 30 s for an ordinary turn
// and 10 s for the others, on the side the timed team defends. For example, 6 s of 30 s gives 20,
// and 12 s of 10 s is held at 100.
TEST_F(TeamStateExecute, TurnTimeBarShowsTheTimeUsedOnTheTeamsSide) {
    struct Case {
        const char* what;
        bool secondPeriod;
        bool team1;  ///< the timed team is team 1 (else team 2)
        int kind;    ///< 0 playing, 1 selecting, 2 preparing, 3 kicking, 4 foul kick
        int64_t elapsedMillis;
        bool moving;
        Field::Side side;
        float percentage;
    };
    // The second-period case has to stay last: the layer is never put back into the first period,
    // so a case after it would find the teams on swapped sides.
    const Case cases[] = {
        {"ordinary turn, half of 30 s", false, true, 0, 15000, false, Field::LEFT, 50.0f},
        {"choosing the kicker, a quarter of 10 s", false, true, 1, 2500, false, Field::LEFT, 25.0f},
        {"goalkeeper, 4 of 10 s", false, false, 2, 4000, false, Field::RIGHT, 40.0f},
        {"shot, half of 10 s", false, false, 3, 5000, false, Field::RIGHT, 50.0f},
        {"foul kick past its time while moving: full", false, true, 4, 12000, true, Field::LEFT, 100.0f},
        {"second period: team 1 on the right", true, true, 0, 6000, false, Field::RIGHT, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.secondPeriod && !layerIsIn<SecondPeriodState>()) {
            auto second = std::make_unique<SecondPeriodState>(field());
            // The new state gets the ball and both teams before ChangeState enters it. Going
            // straight from the first period skips half time, and the check above keeps it from
            // being entered twice.
            second->ConfigureState(ball(), team1(), team2());
            layer->getFSM()->ChangeState(std::move(second));
        }
        stopAllBodies();
        SoccerTeam* team = c.team1 ? team1() : team2();
        SoccerTeam* other = c.team1 ? team2() : team1();
        change<TeamWaitingState>(other);
        layer->pickOneKicker(team->pieces[1]);
        switch (c.kind) {
            case 0:
                change<TeamPlayingState>(team);
                break;
            case 1:
                change<SelectKickPlayerState>(team);
                // With a kicker still set, the Update below would hand over to the goalkeeper at
                // once, and there would be no selection time to show.
                team->resetKicker();
                break;
            case 2:
                change<TeamGKPreparingState>(team);
                break;
            case 3:
                change<TeamKickState>(team);
                break;
            default:
                change<FaultKickState>(team);
                break;
        }
        engine::Clock::advanceMillis(c.elapsedMillis);
        if (c.moving) {
            // Motion keeps the foul kick going past its 10 s. At rest the Update would end it and
            // pass the turn to the other team.
            team->pieces[0]->body->SetLinearVelocity(b2Vec2(0.0f, -5.0f));
            team->pieces[0]->body->SetAwake(true);
        }
        team->getFSM()->Update();
        const bool left = c.side == Field::LEFT;
        // Only the timed team's side may show a bar, so the two visibility checks are opposites.
        EXPECT_EQ(layer->hud->leftTurnTimer->isVisible(), left);
        EXPECT_EQ(layer->hud->rightTurnTimer->isVisible(), !left);
        // The tolerance is in percentage points: half a point is 150 ms of a 30 s turn and 50 ms
        // of a 10 s one.
        EXPECT_NEAR((left ? layer->hud->leftTurnTimer : layer->hud->rightTurnTimer)->getPercentage(),
                    c.percentage, 0.5f);
    }
}

}  // namespace
