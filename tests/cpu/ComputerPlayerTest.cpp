// The computer opponent in a real headless match: its rollouts foresee what the match does with a flick,
// it finds the one kind of shot that beats a goalkeeper, it refuses a foul even when the foul would
// score, it touches only its own discs and only on its turn, and it puts its goalkeeper in the way.
#include <cmath>
#include <vector>

#include "cpu/ComputerPlayer.h"
#include "cpu/CpuMatchFixture.h"
#include "cpu/Rollout.h"
#include "field/Field.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"

namespace {

constexpr float PI = 3.14159265358979f;

float distance(const engine::Vec2& a, const engine::Vec2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The release that drags straight back from `from`, away from `towards`, by `pull` points.
engine::Vec2 dragAway(const engine::Vec2& from, const engine::Vec2& towards, float pull) {
    const float a = std::atan2(towards.y - from.y, towards.x - from.x);
    return engine::Vec2(from.x - std::cos(a) * pull, from.y - std::sin(a) * pull);
}

}  // namespace

class ComputerPlayerTest : public CpuMatchFixture {
  protected:
    cpu::Situation situation(int team) {
        cpu::Situation s;
        EXPECT_TRUE(cpu::ComputerPlayer::situationFor(*layer, team, s));
        return s;
    }
    engine::Vec2 at(const b2Body* body) const {
        return layer->getField()->getPosInDevice(body->GetPosition());
    }
    // Steps with the player until `done` holds or `frames` have run.
    template <typename Done>
    void playUntil(cpu::ComputerPlayer& player, int frames, Done done) {
        for (int i = 0; i < frames && !done(); ++i) stepWith(player);
    }
    // The places of the shot scenes: team 1's discs out of the way unless a scene puts one in it.
    const std::vector<engine::Vec2> farAway{{640, 560}, {640, 60}, {900, 306}};
};

TEST_F(ComputerPlayerTest, RolloutForeseesWhereTheMatchLeavesEveryBody) {
    startFirstPeriod();
    ASSERT_TRUE(layer->team2->getFSM()->IsInState<TeamPlayingState>());
    // At kick-off, then twice more from wherever the previous flick left things: straight at the ball,
    // a glancing blow, and one into the wall.
    struct Case {
        int index;
        float angleOffsetDegrees;
        float pull;
    } cases[] = {{1, 0.0f, 200.0f}, {0, 12.0f, 150.0f}, {2, 90.0f, 120.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A fresh turn each time, so that no turn ends (and pushes discs out of the goal boxes) at rest.
        layer->team2->getFSM()->ChangeState(std::make_unique<TeamPlayingState>(layer->getField()));
        step();
        const cpu::Situation s = situation(2);
        FieldPiece* disc = layer->team2->getButton(c.index);
        const engine::Vec2 from = at(disc->body);
        const engine::Vec2 ball = at(layer->ball->body);
        const float a = std::atan2(ball.y - from.y, ball.x - from.x) + c.angleOffsetDegrees * PI / 180.0f;
        const engine::Vec2 release(from.x - std::cos(a) * c.pull, from.y - std::sin(a) * c.pull);
        cpu::RolloutRules rules;
        rules.ownSide = s.ownSide;
        const cpu::Outcome predicted = cpu::simulate(s.snapshot, {2, c.index, release}, rules);
        ASSERT_TRUE(predicted.valid);

        drag(from, release);
        for (int i = 0; i < 600 && !layer->isGameSleeping(); ++i) step();
        ASSERT_TRUE(layer->isGameSleeping());
        for (size_t i = 0; i < s.snapshot.bodies.size(); ++i) {
            const cpu::BodyCopy& b = s.snapshot.bodies[i];
            if (b.role != cpu::Role::PIECE && b.role != cpu::Role::BALL) continue;
            const b2Body* real = b.role == cpu::Role::BALL
                                     ? layer->ball->body
                                     : (b.team == 1 ? layer->team1 : layer->team2)->getButton(b.index)->body;
            EXPECT_LT(distance(at(real), predicted.at[i]), 1.0f) << "body " << i;
        }
    }
}

TEST_F(ComputerPlayerTest, LevelThreeFindsTheShotPastTheGoalkeeper) {
    startFirstPeriod();
    const Field* field = layer->getField();
    const engine::Vec2 kicker(560, 250), ball(440, 330);
    // The goalkeeper stands on the line between ball and goal, as a defender puts it.
    const engine::Vec2 keeper = cpu::keeperGuardPoint(situation(2).snapshot.pitch, Field::LEFT, ball,
                                                      layer->team1->goalKeeper->getPosition());
    setUpShot(1, kicker, ball, keeper, farAway);
    // Few flicks of a sweep over every direction and three strengths score.
    const cpu::Situation s = situation(2);
    cpu::RolloutRules rules;
    rules.stage = cpu::Stage::KICK;
    rules.ownSide = s.ownSide;
    int goals = 0, tried = 0;
    for (float a = -180.0f; a < 180.0f; a += 1.0f)
        for (float pull : {field->maxPull, 0.75f * field->maxPull, 0.5f * field->maxPull}) {
            const engine::Vec2 release(kicker.x - std::cos(a * PI / 180) * pull,
                                       kicker.y - std::sin(a * PI / 180) * pull);
            goals += cpu::simulate(s.snapshot, {2, 1, release}, rules).result == cpu::Outcome::GOAL;
            ++tried;
        }
    ASSERT_GT(goals, 0);
    ASSERT_LT(goals * 20, tried);

    InjectingHand hand(*this);
    cpu::ComputerPlayer player(2, 3, 7, hand, true);
    playUntil(player, 300, [&] { return layer->team2->goals > 0; });
    EXPECT_EQ(layer->team2->goals, 1);
    EXPECT_EQ(player.lastDecision().kind, cpu::Decision::FLICK);
    EXPECT_EQ(player.lastDecision().predicted.result, cpu::Outcome::GOAL);
}

TEST_F(ComputerPlayerTest, RefusesAFoulEvenWhenItWouldScore) {
    startFirstPeriod();
    const Field* field = layer->getField();
    // An opposing disc pressed against the ball on the kicker's side; the goalkeeper at the bottom of
    // its box. Flicked straight, the kicker drives that disc into the ball and the ball into the goal.
    const engine::Vec2 kicker(560, 340), ball(330, 340);
    const engine::Vec2 blocker(ball.x + (field->pieceDiameter + field->ballDiameter) / 2 + 0.5f, ball.y);
    const engine::Rect& box = field->innerAreaRect[Field::LEFT];
    setUpShot(1, kicker, ball, engine::Vec2(box.getMidX(), box.getMinY() + field->keeperHeight / 2 + 4),
              {blocker, {640, 60}, {900, 306}});
    const cpu::Situation s = situation(2);
    cpu::RolloutRules rules;
    rules.stage = cpu::Stage::KICK;
    rules.ownSide = s.ownSide;
    const engine::Vec2 straight = dragAway(kicker, ball, field->maxPull);
    EXPECT_EQ(cpu::simulate(s.snapshot, {2, 1, straight}, rules).result, cpu::Outcome::FOUL);
    rules.judgeFouls = false;
    ASSERT_EQ(cpu::simulate(s.snapshot, {2, 1, straight}, rules).result, cpu::Outcome::GOAL);

    InjectingHand hand(*this);
    cpu::ComputerPlayer player(2, 3, 7, hand, true);
    playUntil(player, 200, [&] { return layer->team2->kicks > 0; });
    ASSERT_EQ(layer->team2->kicks, 1);
    EXPECT_NE(player.lastDecision().predicted.result, cpu::Outcome::FOUL);
    for (int i = 0; i < 300 && !layer->isGameSleeping(); ++i) stepWith(player);
    EXPECT_EQ(layer->team2->faults, 0);
}

TEST_F(ComputerPlayerTest, TouchesOnlyItsOwnDiscsOnItsOwnTurnAndShootsOnlyWhenItMay) {
    startFirstPeriod();
    // Both teams played by the computer, each through its own hand, which checks every touch it begins
    // against what the match shows at that moment.
    const engine::Size window = layer->winSize;
    const engine::Vec2 button(window.width - 0.09f * window.height, 0.09f * window.height);
    struct Count {
        int flicks = 0, kickPresses = 0;
    } counts[2];
    InjectingHand hands[2] = {InjectingHand(*this), InjectingHand(*this)};
    for (int t = 1; t <= 2; ++t) {
        hands[t - 1].check = [this, t, button, &counts](InjectingHand::Phase phase, const engine::Vec2& p) {
            if (phase != InjectingHand::Phase::DOWN) return;
            const MatchSnapshot d = seen();
            const std::string state = (t == 1 ? d.team1 : d.team2)->state;
            const bool itsMove = state == "TeamPlayingState" || state == "SelectKickPlayerState" ||
                                 state == "TeamKickState" || state == "FaultKickState";
            for (SoccerTeam* team : {layer->team1, layer->team2})
                for (FieldPiece* piece : team->pieces) {
                    if (!piece->getBoundingBox().containsPoint(p)) continue;
                    const int owner = team == layer->team1 ? 1 : 2;
                    EXPECT_EQ(owner, t)
                        << "team " << t << " touched a disc of team " << owner << " at frame " << frame;
                    EXPECT_TRUE(itsMove)
                        << "team " << t << " touched a disc in " << state << " at frame " << frame;
                    ++counts[t - 1].flicks;
                }
            if (distance(p, button) < 5.0f && d.kickButtonVisible) {
                ++counts[t - 1].kickPresses;
                EXPECT_EQ(state, "TeamPlayingState")
                    << "team " << t << " pressed the kick button at frame " << frame;
                EXPECT_TRUE(d.kickAllowed && layer->isGameSleeping())
                    << "team " << t << " pressed the kick button while it could not shoot, frame " << frame;
            }
        };
    }
    cpu::ComputerPlayer one(1, 1, 11, hands[0], true);
    cpu::ComputerPlayer two(2, 3, 11, hands[1], true);
    bool team1Played = false, team2Played = false;
    for (int i = 0; i < 30 * 20; ++i) {
        step();
        one.afterFrame(frame, layer);
        two.afterFrame(frame++, layer);
        team1Played = team1Played || layer->team1->touchStatistics() + layer->team1->kicks > 0;
        team2Played = team2Played || layer->team2->touchStatistics() + layer->team2->kicks > 0;
    }
    // Both had turns: each began flicks and the flicks counted for its own team.
    EXPECT_TRUE(team1Played);
    EXPECT_TRUE(team2Played);
    EXPECT_GT(counts[0].flicks, 0);
    EXPECT_GT(counts[1].flicks, 0);
    RecordProperty("kickPresses", counts[0].kickPresses + counts[1].kickPresses);
}

TEST_F(ComputerPlayerTest, AnnouncesAShotItCanScoreThenChoosesThatKickerAndShoots) {
    startFirstPeriod();
    Field* field = layer->getField();
    // Open play for team 2 with a shot on: the one that beats a goalkeeper on the line (above).
    layer->team1->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
    const std::vector<engine::Vec2> team1At = farAway;
    for (FieldPiece* piece : layer->team1->pieces) place(piece->body, team1At[size_t(piece->index)]);
    place(layer->team2->getButton(0)->body, {900, 120});
    place(layer->team2->getButton(1)->body, {560, 250});
    place(layer->team2->getButton(2)->body, {900, 480});
    place(layer->ball->body, {440, 330});
    layer->team2->getFSM()->ChangeState(std::make_unique<TeamPlayingState>(field));
    step(2);

    const engine::Size window = layer->winSize;
    const engine::Vec2 button(window.width - 0.09f * window.height, 0.09f * window.height);
    InjectingHand shooterHand(*this), keeperHand(*this);
    int presses = 0;
    shooterHand.check = [&](InjectingHand::Phase phase, const engine::Vec2& p) {
        if (phase != InjectingHand::Phase::DOWN || distance(p, button) > 5.0f) return;
        ++presses;
        const MatchSnapshot d = seen();
        EXPECT_EQ(d.team2->state, "TeamPlayingState");
        EXPECT_TRUE(d.kickButtonVisible);
        EXPECT_TRUE(d.kickAllowed);
        EXPECT_TRUE(layer->isGameSleeping());
    };
    cpu::ComputerPlayer shooter(2, 3, 5, shooterHand, true);
    cpu::ComputerPlayer defender(1, 1, 5, keeperHand, true);
    int kickerChosen = -1;
    for (int i = 0; i < 30 * 20 && layer->team2->kicks == 0; ++i) {
        step();
        shooter.afterFrame(frame, layer);
        defender.afterFrame(frame++, layer);
        if (layer->team2->kicker) kickerChosen = layer->team2->kicker->index;
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(kickerChosen, 1);  // the disc it found the shot with
    EXPECT_EQ(layer->team2->kicks, 1);
}

TEST_F(ComputerPlayerTest, PutsItsGoalkeeperBetweenBallAndGoalAndConfirms) {
    startFirstPeriod();
    Field* field = layer->getField();
    // Against an announced shot the ball stays where it lies; against a foul kick (its own discs sent
    // off) it will start from the centre spot.
    struct Case {
        const char* what;
        bool foulKick;
    } cases[] = {{"shot", false}, {"foul kick", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Vec2 ball(520, 470);
        layer->team1->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
        layer->team2->goalKeeper->resetPosition(Field::RIGHT);
        if (c.foulKick)
            for (FieldPiece* piece : layer->team2->pieces) place(piece->body, {-500, -500});
        place(layer->ball->body, ball);
        layer->team2->getFSM()->ChangeState(std::make_unique<TeamGKPreparingState>(field));
        step(2);
        GoalKeeper* keeper = layer->team2->goalKeeper;
        const engine::Vec2 target =
            cpu::keeperGuardPoint(situation(1).snapshot.pitch, Field::RIGHT,
                                  c.foulKick ? field->getBallStartingPos() : ball, keeper->getPosition());
        ASSERT_GT(distance(target, keeper->getPosition()), c.foulKick ? 0.0f : 20.0f);

        InjectingHand hand(*this);
        cpu::ComputerPlayer player(2, 2, 3, hand, true);
        int frames = 0;
        playUntil(player, 300, [&] {
            ++frames;
            return !layer->team2->getFSM()->IsInState<TeamGKPreparingState>();
        });
        EXPECT_TRUE(layer->team2->getFSM()->IsInState<TeamWaitingState>());
        EXPECT_LT(frames, 120);  // confirmed, long before the 10 s run out
        EXPECT_LT(distance(keeper->getPosition(), target), 2.0f);
    }
}

TEST_F(ComputerPlayerTest, APauseInTheMiddleOfADragLiftsTheFingerWithoutAFlick) {
    startFirstPeriod();
    std::vector<InjectingHand::Phase> phases;
    InjectingHand hand(*this);
    hand.check = [&](InjectingHand::Phase phase, const engine::Vec2&) { phases.push_back(phase); };
    cpu::ComputerPlayer player(2, 1, 4, hand, true);
    playUntil(player, 200, [&] { return phases.size() >= 2; });  // on the disc and pulling
    ASSERT_EQ(phases.size(), 2u);
    ASSERT_EQ(phases[0], InjectingHand::Phase::DOWN);
    step();
    ASSERT_NE(layer->team2->touchedPieceIndex, -1);

    // The host pauses the match and shows its screen over it.
    layer->pausePassAndPlay();
    for (int i = 0; i < 30; ++i) {
        step();
        player.afterFrame(frame++, layer, true);
    }
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(phases[2], InjectingHand::Phase::UP);
    EXPECT_EQ(layer->team2->moves, 0);
    EXPECT_EQ(layer->team2->touchStatistics(), 0);
}
