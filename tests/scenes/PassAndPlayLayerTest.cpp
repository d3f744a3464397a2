// The pass-and-play match: the kick-off draw, the local foul rule with real flicks and contacts, the
// host's pause, resume and restart (through the message entry, as the host sends them), and the goal
// pause.
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimationDrawer.h"
#include "app/NativeEntries.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/Label.h"
#include "framework/Telegram.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldEntity.h"
#include "pieces/GoalKeeper.h"
#include "rules/BallMovingState.h"
#include "rules/BreakTimeState.h"
#include "rules/FirstPeriodState.h"
#include "rules/SecondPeriodState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/BaseLayer.h"
#include "support/MatchHarness.h"

using engine::Vec2;

namespace {

// Counts the play-log entries whose path equals `path` exactly. The log keeps growing until
// clearPlayLog(), so a test that wants an exact count clears it before the action it measures.
int playCount(const std::string& path) {
    int n = 0;
    for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog())
        if (record.path == path) ++n;
    return n;
}

struct DrawCase {
    int draw;
    bool team2KicksOff;
};

class KickOffTest : public MatchHarness, public ::testing::WithParamInterface<DrawCase> {
  protected:
    // The draw is set in the constructor, which GoogleTest runs before SetUp(), so it is in place
    // when the test body calls startMatch(). Setting it after the start would come too late for
    // the kick-off.
    KickOffTest() { kickOffDraw = GetParam().draw; }
};

// Checks one draw from both sides: the starter plays and carries the first-period mark, and the
// other side waits without it. Half time and restart tests elsewhere rely on the same split.
TEST_P(KickOffTest, TheDrawDecidesWhichSideKicksOff) {
    startMatch();
    const bool second = GetParam().team2KicksOff;
    SoccerTeam* starter = second ? layer->team2 : layer->team1;
    SoccerTeam* other = second ? layer->team1 : layer->team2;
    EXPECT_TRUE(starter->getFSM()->IsInState<TeamPlayingState>());
    EXPECT_TRUE(other->getFSM()->IsInState<TeamWaitingState>());
    EXPECT_TRUE(starter->startedFirstPeriod);
    EXPECT_FALSE(other->startedFirstPeriod);
    // A null previous state means that each side holds the first state it was given. A team that
    // began in another state and was then switched over would pass the checks above but fail here.
    EXPECT_EQ(starter->getFSM()->getPreviousState(), nullptr);
    EXPECT_EQ(other->getFSM()->getPreviousState(), nullptr);
}

// The values sit on both ends of each half: 1 and 50 give the kick-off to team 1, 51 and 100 to
// team 2. A limit shifted by one, such as `draw < 50`, would fail at draw50. The lambda builds
// that name from the number.
INSTANTIATE_TEST_SUITE_P(Draws, KickOffTest,
                         ::testing::Values(DrawCase{1, false}, DrawCase{50, false}, DrawCase{51, true},
                                           DrawCase{100, true}),
                         [](const auto& info) { return "draw" + std::to_string(info.param.draw); });

class PassAndPlayLayerTest : public MatchHarness {
  protected:
    // Every test of this fixture starts with team 1 playing and team 2 waiting, and many name team
    // 1 as the offender for that reason. If the ASSERT fails, GoogleTest skips the test body, so
    // the null team pointers are not used.
    void SetUp() override {
        MatchHarness::SetUp();
        startMatch();
        stepSeconds(1.5f);  // the first period runs, team 1 plays
        ASSERT_TRUE(layer->team1->getFSM()->IsInState<TeamPlayingState>());
        team1 = layer->team1;
        team2 = layer->team2;
    }

    /// Team 1's middle piece faces team 2's middle piece across open ground; the ball and everyone
    /// else stand aside. `ballBetween` puts the ball between the two.
    void lineUp(bool ballBetween) {
        // Both middle pieces get y = 306, so a flick along x meets the opponent head on; the other
        // pieces stand at 120 and 490, clear of that line.
        const float y[] = {120, 306, 490};
        for (int i = 0; i < 3; ++i) {
            team1->pieces[i]->setPositionInVexel(Vec2(i == 1 ? 420.0f : 300.0f, y[i]));
            team2->pieces[i]->setPositionInVexel(Vec2(i == 1 ? 640.0f : 900.0f, y[i]));
        }
        // 530 is halfway between the middle pieces at 420 and 640, so the flicked piece meets the
        // ball before the opponent. The other place, (640, 60), is 246 away from the line of
        // flight.
        layer->ball->setPositionInVexel(ballBetween ? Vec2(530, 306) : Vec2(640, 60));
        step();
    }

    /// Team 1's middle piece is pulled back and released: it flies towards +x.
    void flickTeam1Middle(float pull = 120) {
        // The drag starts at the piece's position at this moment, so lineUp() has to come first.
        // With the default pull it ends 120 to the left of the piece's centre.
        const Vec2 c = team1->pieces[1]->getPosition();
        drag(c, c - Vec2(pull, 0));
    }

    /// Steps until a foul is charged; false after `frames` frames without one.
    bool stepUntilFoul(int frames) {
        // The count is read after each single frame, so the caller sees the match in the very
        // frame of the charge. The faults add up over the match, so a foul charged earlier would
        // make this return true after the first frame.
        for (int i = 0; i < frames; ++i) {
            step();
            if (team1->faults + team2->faults > 0) return true;
        }
        return false;
    }

    // Takes the queue by value because looking through it means popping it; the layer's own queue
    // keeps its contacts. A pair matches in either order.
    static bool hasPair(BaseLayer::CollisionQueue queue, const BaseEntity* a, const BaseEntity* b) {
        for (; !queue.empty(); queue.pop()) {
            const auto& pair = queue.front();
            if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) return true;
        }
        return false;
    }

    // Both point into the match that SetUp() started. After a restart the new match has teams of
    // its own, which must be read from the new layer.
    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
};

// Plays a real flick across open ground with the ball out of the way, so the first contact is
// between opponents. The checks up to the whistle look at the frame of the charge; the later ones
// make sure that nothing is charged again.
TEST_F(PassAndPlayLayerTest, HittingAnOpponentFirstIsChargedOnceWithAllItsConsequences) {
    lineUp(false);
    engine::AudioEngine::getInstance()->clearPlayLog();
    FieldPiece* offender = team1->pieces[1];
    FieldPiece* fouled = team2->pieces[1];
    flickTeam1Middle();

    ASSERT_TRUE(stepUntilFoul(60)) << "no foul charged";
    EXPECT_EQ(team1->faults, 1);
    EXPECT_EQ(team2->faults, 0);
    EXPECT_TRUE(fouled->isKicker);
    EXPECT_EQ(team2->kicker, fouled) << "the fouled piece takes the kick";
    EXPECT_EQ(team1->kicker, nullptr);
    // Every field piece except the kicker is parked at (-500, -500). They share one spot, and
    // Box2D does not simulate sleeping bodies, so sleep keeps them from pushing each other apart
    // there.
    for (SoccerTeam* team : {team1, team2})
        for (FieldPiece* piece : team->pieces) {
            if (piece == fouled) continue;
            EXPECT_NEAR(piece->getPositionX(), -500, 0.01f);
            EXPECT_NEAR(piece->getPositionY(), -500, 0.01f);
            EXPECT_FALSE(piece->body->IsAwake()) << "put to sleep";
        }
    EXPECT_FALSE(offender->body->IsAwake());
    EXPECT_TRUE(layer->ball->faultOccurred);
    EXPECT_TRUE(team1->getFSM()->IsInState<TeamGKPreparingState>()) << "FAULT reached the offending side";
    ASSERT_NE(layer->animationDrawer->textLabel, nullptr);
    EXPECT_EQ(layer->animationDrawer->textLabel->getString(), "FOUL");
    EXPECT_EQ(playCount(Resources::SOUND_WHISTLE), 1);

    // The fouled piece and the offender have already touched, so a contact left in the queue or
    // recorded again would show up in these 60 frames as a second fault or a second whistle.
    step(60);
    EXPECT_EQ(team1->faults, 1) << "charged once";
    EXPECT_EQ(team2->faults, 0);
    EXPECT_EQ(playCount(Resources::SOUND_WHISTLE), 1);
}

// The foul rule judges the pair at the head of the queue. Here that pair is piece and ball, and it
// stays there, so a contact with the opponent later in the same move waits behind it and is not
// charged.
TEST_F(PassAndPlayLayerTest, TouchingTheBallFirstMeansNoFoulForTheRestOfTheMove) {
    lineUp(true);
    FieldPiece* piece = team1->pieces[1];
    flickTeam1Middle(200);
    step(90);
    EXPECT_EQ(team1->faults, 0);
    EXPECT_EQ(team2->faults, 0);
    ASSERT_FALSE(layer->collisions.empty());
    const auto head = layer->collisions.front();
    EXPECT_TRUE((head.first == piece && head.second == layer->ball) ||
                (head.first == layer->ball && head.second == piece));
    // Without this check the test would also pass if the flick fell short. Either the piece or the
    // ball it pushed may be what reached the opponent.
    EXPECT_TRUE(hasPair(layer->collisions, piece, team2->pieces[1]) ||
                hasPair(layer->collisions, layer->ball, team2->pieces[1]))
        << "the move did reach the opponent";
}

struct PairCase {
    const char* name;
    bool offenderFirst;  // the playing side's piece is the first entity of the pair
};

// Inherits the started match and adds only the parameter, so the SetUp() of PassAndPlayLayerTest
// runs for each order of the pair.
class FoulPairTest : public PassAndPlayLayerTest, public ::testing::WithParamInterface<PairCase> {};

// Queues the pair by hand and calls handleFault() directly, with no flick and no frame in between.
// Which entity comes first in a contact says nothing about who moved, so the offender has to be
// found from the side whose turn it is.
TEST_P(FoulPairTest, TheSideThatPlaysIsChargedWhicheverWayBox2DOrdersThePair) {
    FieldPiece* mine = team1->pieces[0];
    FieldPiece* theirs = team2->pieces[2];
    // A contact left from the start of the match would sit at the head and be judged in place of
    // the pair pushed below.
    layer->clearCollisions();
    if (GetParam().offenderFirst)
        layer->pushCollision({mine, theirs});
    else
        layer->pushCollision({theirs, mine});
    layer->handleFault();
    EXPECT_EQ(team1->faults, 1);
    EXPECT_EQ(team2->faults, 0);
    EXPECT_EQ(team2->kicker, theirs);
    EXPECT_TRUE(layer->ball->faultOccurred);
    // A charged foul empties the queue, whereas a head pair that is no foul stays in it, as the
    // next test shows.
    EXPECT_TRUE(layer->collisions.empty());
    EXPECT_TRUE(team1->getFSM()->IsInState<TeamGKPreparingState>());
}

INSTANTIATE_TEST_SUITE_P(Orders, FoulPairTest,
                         ::testing::Values(PairCase{"OffenderFirst", true},
                                           PairCase{"OffenderSecond", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassAndPlayLayerTest, HeadPairsThatCannotBeFoulsStayAndBlockLaterContacts) {
    struct Case {
        const char* name;
        BaseEntity* first;
        BaseEntity* second;
    };
    const Case cases[] = {
        {"own piece", team1->pieces[0], team1->pieces[1]},
        {"ball", team1->pieces[0], layer->ball},
        {"wall", layer->fieldEntity, team1->pieces[0]},
        {"goalkeeper", team1->pieces[0], team2->goalKeeper},
    };
    // Each round queues a harmless pair and then a punishable one, and runs one frame. A size of 2
    // with the first pair still in front shows that the check neither dropped the head nor looked
    // past it. The size is asserted because front() on an empty queue is undefined.
    for (const Case& c : cases) {
        layer->clearCollisions();
        layer->pushCollision({c.first, c.second});
        layer->pushCollision({team1->pieces[0], team2->pieces[0]});  // would be a foul at the head
        step();
        EXPECT_EQ(team1->faults, 0) << c.name;
        ASSERT_EQ(layer->collisions.size(), 2u) << c.name;
        EXPECT_EQ(layer->collisions.front().first, c.first) << c.name;
        EXPECT_TRUE(layer->foulCheckArmed) << c.name;
    }
}

TEST_F(PassAndPlayLayerTest, OpposingPiecesTouchingWhileNobodyMovesAreIgnoredSilently) {
    // Both sides wait (as they do around a goalkeeper's preparation).
    team1->getFSM()->SetInitialState(std::make_unique<TeamWaitingState>(layer->field.get()));
    // Team 2 has been waiting since team 1 kicked off, so only team 1 had to be put into the
    // waiting state by hand.
    ASSERT_TRUE(team2->getFSM()->IsInState<TeamWaitingState>());
    step(60);
    engine::AudioEngine::getInstance()->clearPlayLog();

    // The queue is cleared after the 60 frames, not before, so that the pair pushed next is
    // certain to be the head.
    layer->clearCollisions();
    layer->pushCollision({team1->pieces[0], team2->pieces[0]});
    step(10);

    EXPECT_EQ(team1->faults + team2->faults, 0);
    EXPECT_EQ(playCount(Resources::SOUND_WHISTLE), 0) << "no whistle";
    // The banner's labels are kept and shown again: the first period's may still show, a foul's not.
    for (const std::string& shown : layer->animationDrawer->shownWarnings())
        EXPECT_NE(shown, GlobalResources::getResource(GlobalResources::TEXT_FOUL)) << "no FOUL banner";
    EXPECT_FALSE(team2->pieces[0]->isKicker);
    EXPECT_TRUE(layer->foulCheckArmed);
    ASSERT_FALSE(layer->collisions.empty()) << "the pair stays at the head";
    EXPECT_EQ(layer->collisions.front().first, team1->pieces[0]);
}

// The flag is tested when a contact is pushed, not when it is judged: a contact that arrives while
// the check is off is lost and does not turn up once the check is armed again.
TEST_F(PassAndPlayLayerTest, ContactsAreRecordedOnlyWhileTheFoulCheckIsArmed) {
    layer->foulCheckArmed = false;
    layer->pushCollision({team1->pieces[0], team2->pieces[0]});
    EXPECT_TRUE(layer->collisions.empty());
    layer->foulCheckArmed = true;
    layer->pushCollision({team1->pieces[0], team2->pieces[0]});
    EXPECT_EQ(layer->collisions.size(), 1u);
}

TEST_F(PassAndPlayLayerTest, HostPauseHaltsTheMatchShowsTheStatisticsAndResumeGivesTheTurnBack) {
    step(15);
    flickNativeMessage(100, "");  // pause
    EXPECT_TRUE(layer->pausedByUser);
    EXPECT_TRUE(layer->paused);
    EXPECT_FALSE(layer->kickButton->isVisible());
    EXPECT_TRUE(team1->timerPaused);
    EXPECT_EQ(host.count("showStatistics"), 1);
    // The turn timer counts up, so after the pause it must equal this value, and after the resume
    // it must exceed it. The HUD clock is compared as text.
    const int64_t turnTime = team1->getTimer();
    const std::string clock = layer->hud->getTimeText();

    step(90);
    EXPECT_EQ(team1->getTimer(), turnTime) << "the turn timer stands";
    EXPECT_EQ(layer->hud->getTimeText(), clock) << "the match clock stands";

    flickNativeMessage(101, "");  // resume
    EXPECT_FALSE(layer->pausedByUser);
    EXPECT_FALSE(layer->paused);
    EXPECT_TRUE(layer->kickButton->isVisible()) << "team 1 plays: its kick button is back";
    EXPECT_FALSE(team1->timerPaused);
    EXPECT_TRUE(team2->timerPaused) << "the waiting side's timer stays";
    step(30);
    EXPECT_GT(team1->getTimer(), turnTime);

    // A second resume gives no time back.
    const int64_t running = team1->getTimer();
    flickNativeMessage(101, "");
    // No frame runs between the two readings, so equality is allowed; a smaller value would mean
    // that the repeated resume had set the turn timer back.
    EXPECT_GE(team1->getTimer(), running);
}

TEST_F(PassAndPlayLayerTest, AGoalPauseEndsByItselfUnlessTheHostPausedMeanwhile) {
    // As the ball's referee does it after a goal.
    auto goalPause = [this] { BallMovingState::haltForGoal(layer); };

    goalPause();
    stepSeconds(BallMovingState::GOAL_PAUSE_SECONDS + 0.1f);
    EXPECT_FALSE(layer->paused) << "the goal pause ended by itself";
    EXPECT_FALSE(team1->timerPaused);

    // The host's pause comes one second into the goal pause and a full pause length follows, so
    // the goal pause's end passes a second before the checks. The host's resume then has to
    // restart play on its own.
    goalPause();
    stepSeconds(1.0f);
    flickNativeMessage(100, "");
    stepSeconds(BallMovingState::GOAL_PAUSE_SECONDS);  // past the pause's end
    EXPECT_TRUE(layer->paused) << "no resume while the host's pause lasts";
    EXPECT_TRUE(layer->pausedByUser);
    EXPECT_TRUE(team1->timerPaused);

    flickNativeMessage(101, "");
    EXPECT_FALSE(layer->paused);
    EXPECT_FALSE(team1->timerPaused) << "the side whose turn it is counts again";
    EXPECT_TRUE(team2->timerPaused);
}

TEST_F(PassAndPlayLayerTest, AGoalPauseThatRunsIntoHalfTimeOrTheFinalWhistleLeavesPlayStopped) {
    auto goalPause = [this] { BallMovingState::haltForGoal(layer); };

    // The first period ends during the goal pause.
    goalPause();
    stepSeconds(1.0f);
    // The period is ended by calling its state directly, so the test need not play out the clock.
    // The cast also proves that the first period is still the layer's current state.
    auto* first = dynamic_cast<FirstPeriodState*>(layer->getFSM()->getCurrentState());
    ASSERT_NE(first, nullptr);
    first->treatFirstPeriodEnded(layer);
    ASSERT_TRUE(layer->getFSM()->IsInState<BreakTimeState>());
    stepSeconds(BallMovingState::GOAL_PAUSE_SECONDS);  // past the pause's end
    EXPECT_TRUE(layer->paused) << "half-time keeps the simulation stopped after the goal pause";
    EXPECT_TRUE(layer->getFSM()->IsInState<BreakTimeState>());

    // The break has already run for GOAL_PAUSE_SECONDS, and these eight seconds complete its ten
    // ticks. A shorter goal pause constant would leave the break unfinished here.
    stepSeconds(8.0f);  // the break lasts ten ticks of one second
    ASSERT_TRUE(layer->getFSM()->IsInState<SecondPeriodState>());
    EXPECT_FALSE(layer->paused) << "the second period starts the simulation";

    // The match ends during the goal pause.
    goalPause();
    stepSeconds(1.0f);
    // Delivers the end of the second period straight to the layer, one second into the goal pause,
    // so that the goal pause's end falls after the final whistle.
    layer->HandleMessage(Telegram(-1, -1, Telegram::SECOND_PERIOD_ENDED));
    ASSERT_TRUE(layer->matchEnded);
    stepSeconds(BallMovingState::GOAL_PAUSE_SECONDS);  // past the pause's end
    EXPECT_TRUE(layer->paused) << "nothing runs again after the final whistle";
    EXPECT_FALSE(layer->isScheduled("update"));
}

TEST_F(PassAndPlayLayerTest, RestartBuildsAFreshMatchWithTheSameSettingsAndANewDraw) {
    ASSERT_TRUE(team1->startedFirstPeriod);
    // The next draw, the restart's, lets team 2 kick off.
    engine::Random::setFixedSeed(matchsupport::seedForDraws({kickOffDraw, 51}));
    // Uses up the first of the two draws the seed was picked for, so the restart takes the second,
    // 51, the lowest draw that gives team 2 the kick-off.
    randomize();
    // The goal count and the HUD score are set separately, so both are marked before the restart
    // and both are checked for zero afterwards.
    team1->goals = 2;
    layer->hud->setScore(Field::LEFT, 2);
    stepSeconds(2.0f);
    const int loads = host.loads;
    // Kept only to compare addresses; after the restart everything is read through `fresh`.
    PassAndPlayLayer* old = layer;

    flickNativeMessage(102, "");  // restart
    step();
    PassAndPlayLayer* fresh = matchsupport::runningMatchLayer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(fresh->team2->startedFirstPeriod) << "the kick-off is drawn again";
    EXPECT_EQ(host.loads, loads) << "the settings record is not read again";
    EXPECT_TRUE(fresh->team2->getFSM()->IsInState<TeamPlayingState>()) << "the new draw decides";
    EXPECT_EQ(fresh->team1->goals, 0);
    EXPECT_EQ(fresh->hud->getLeftScoreText(), "0");
    EXPECT_EQ(fresh->hud->getLeftNameText(), "Ana");
    EXPECT_EQ(fresh->hud->getRightNameText(), "Bruno");
    EXPECT_EQ(fresh->team1->coatId, 1);
    EXPECT_EQ(fresh->team2->uniformId, 4);
    stepSeconds(2.0f);
    // The old match had run for at least 3.5 seconds by the restart, 1.5 in SetUp() and 2 here, so
    // a clock carried over from it would show less than this.
    EXPECT_EQ(fresh->hud->getTimeText(), "1:59") << "the same period length";
}

}  // namespace
