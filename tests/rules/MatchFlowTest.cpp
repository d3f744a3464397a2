// The life of a match on a real headless pass-and-play layer: start delay, the period clock on the
// engine's clock, pauses, the end of a period only between turns, half time and the second period, and
// the end of the match.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animations/AnimationDrawer.h"
#include "animations/SchedulerAnimation.h"
#include "config/GameEvents.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/MenuItemImage.h"
#include "engine/node/Director.h"
#include "engine/node/Scheduler.h"
#include "engine/render/Label.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldPiece.h"
#include "rules/BallStoppedState.h"
#include "rules/BreakTimeState.h"
#include "rules/FirstPeriodState.h"
#include "rules/PreMatchState.h"
#include "rules/SecondPeriodState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "support/MatchHarness.h"

namespace {

class MatchFlow : public RunningMatch {
  protected:
    // These tests run minutes of game time: a small screen keeps the software drawing cheap.
    MatchFlow() { windowSize = engine::Size(640, 360); }

    std::string clockText() const { return layer->hud->timeLabel->getString(); }
    void toLayer(Telegram::MESSAGE_TYPE type) { layer->HandleMessage(Telegram(0, 0, type)); }
    bool animationPending(AnimationType type) const { return layer->animationScheduler->pending[type]; }

    /// Steps frame by frame until the layer's machine is in S; returns the seconds of game time it took
    /// (fails the test after `maxSeconds`).
    template <typename S>
    float secondsUntil(float maxSeconds) {
        const int64_t start = clockMillis();
        const int maxFrames = static_cast<int>(maxSeconds * 30.0f) + 1;
        for (int frame = 0; frame < maxFrames && !layerIsIn<S>(); ++frame) step();
        EXPECT_TRUE(layerIsIn<S>());
        return static_cast<float>(clockMillis() - start) / 1000.0f;
    }

    /// Makes sure a team plays and everything rests, so that a period may end.
    void playAtRest() {
        stopAllBodies();
        if (!isIn<TeamPlayingState>(team1()) && !isIn<TeamPlayingState>(team2())) {
            setStates<TeamPlayingState, TeamWaitingState>();
        }
    }
};

class ShortMatch : public MatchFlow {
  protected:
    ShortMatch() { properties.time = 2; }
};

TEST_F(MatchFlow, FirstPeriodStartsAfterTheStartDelay) {
    EXPECT_TRUE(layerIsIn<PreMatchState>());
    stepSeconds(0.9f);
    EXPECT_TRUE(layerIsIn<PreMatchState>());
    EXPECT_LT(secondsUntil<FirstPeriodState>(0.3f), 0.3f);
    EXPECT_EQ(hostMessages(10).size(), 1u);
    EXPECT_TRUE(layer->isScheduled("updateFSM"));
    EXPECT_FALSE(layer->paused);
}

TEST_F(MatchFlow, ClockCountsDownOncePerSecondAndSkipsPauses) {
    startFirstPeriod();
    EXPECT_EQ(clockText(), "2:00");
    stepSeconds(1.1f);
    EXPECT_EQ(clockText(), "1:59");
    stepSeconds(9.0f);
    EXPECT_EQ(clockText(), "1:50");

    toLayer(Telegram::GAME_PAUSED);
    stepSeconds(30.0f);
    EXPECT_EQ(clockText(), "1:50");
    toLayer(Telegram::GAME_RESUMED);
    stepSeconds(0.5f);
    EXPECT_EQ(clockText(), "1:50");
    stepSeconds(0.6f);
    EXPECT_EQ(clockText(), "1:49");
}

TEST_F(MatchFlow, HostPauseStopsTheClockUntilTheHostResumes) {
    startFirstPeriod();
    stepSeconds(5.1f);
    ASSERT_EQ(clockText(), "1:55");
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    events->dispatchCustomEvent(GameEvents::PAUSE);
    EXPECT_EQ(host.count("showStatistics"), 1);
    stepSeconds(20.0f);
    EXPECT_EQ(clockText(), "1:55");
    events->dispatchCustomEvent(GameEvents::RESUME);
    stepSeconds(0.5f);
    EXPECT_EQ(clockText(), "1:55");
    stepSeconds(0.5f);
    EXPECT_EQ(clockText(), "1:54");
}

// A pause made in the second before the kick-off holds through it: the period begins with its clock and
// the turn timers stopped, and runs from the resume on.
TEST_F(MatchFlow, APauseBeforeTheKickOffHoldsUntilTheResume) {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    stepSeconds(0.5f);
    ASSERT_TRUE(layerIsIn<PreMatchState>());
    events->dispatchCustomEvent(GameEvents::PAUSE);
    secondsUntil<FirstPeriodState>(1.0f);
    stepSeconds(10.0f);
    EXPECT_TRUE(layer->paused);
    EXPECT_EQ(clockText(), "2:00");
    EXPECT_TRUE(team1()->timerPaused);
    EXPECT_TRUE(team2()->timerPaused);
    EXPECT_EQ(hostMessages(10).size(), 1u) << "the period has begun all the same";

    events->dispatchCustomEvent(GameEvents::RESUME);
    EXPECT_FALSE(layer->paused);
    EXPECT_NE(team1()->timerPaused, team2()->timerPaused) << "the side to play counts its time again";
    stepSeconds(1.1f);
    EXPECT_EQ(clockText(), "1:59");
}

// The kick-off's banner and whistle wait behind a pause made before it and play on the resume that
// starts the match, not behind the pause screen.
TEST_F(MatchFlow, APauseBeforeTheKickOffHoldsItsBannerAndWhistleUntilTheResume) {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    auto* audio = engine::AudioEngine::getInstance();
    auto whistles = [audio] {
        int count = 0;
        for (const auto& record : audio->getPlayLog())
            if (record.path == Resources::SOUND_WHISTLE) ++count;
        return count;
    };
    const std::string banner = GlobalResources::getResource(GlobalResources::TEXT_FIRST_PERIOD);
    stepSeconds(0.5f);
    audio->clearPlayLog();
    events->dispatchCustomEvent(GameEvents::PAUSE);
    secondsUntil<FirstPeriodState>(1.0f);
    stepSeconds(3.0f);
    EXPECT_EQ(whistles(), 0) << "the whistle sounded behind the pause screen";
    EXPECT_EQ(layer->animationDrawer->shownWarnings(), std::vector<std::string>{}) << "a banner behind it";

    events->dispatchCustomEvent(GameEvents::RESUME);
    step();
    EXPECT_EQ(whistles(), 1);
    EXPECT_EQ(layer->animationDrawer->shownWarnings(), std::vector<std::string>{banner});
    stepSeconds(1.0f);
    EXPECT_EQ(whistles(), 1) << "one kick-off whistle";
}

TEST_F(MatchFlow, OnlyTheMatchModesRunTheClock) {
    struct Case {
        int mode;
        bool counts;
    };
    for (const Case& c : {Case{GAME_MODE_PASS_AND_PLAY, true}, Case{GAME_MODE_BLUETOOTH, true},
                          Case{GAME_MODE_QUICK_GAME, true}, Case{1, false}}) {
        SCOPED_TRACE(c.mode);
        TearDown();
        properties.gameMode = c.mode;
        SetUp();
        startFirstPeriod();
        stepSeconds(3.1f);
        EXPECT_EQ(clockText(), c.counts ? "1:57" : "2:00");
    }
}

TEST_F(ShortMatch, PeriodEndsOnlyWhenATeamPlaysAndEverythingRests) {
    startFirstPeriod();
    stopAllBodies();
    layer->pickOneKicker(team1()->pieces[1]);
    setStates<TeamKickState, TeamWaitingState>();
    stepSeconds(3.0f);
    EXPECT_TRUE(layerIsIn<FirstPeriodState>()) << "ended during a shot";
    EXPECT_EQ(clockText(), "0:00");

    setStates<TeamPlayingState, TeamWaitingState>();
    FieldPiece* mover = team1()->pieces[0];
    mover->body->SetLinearVelocity(b2Vec2(0.0f, -6.0f));
    mover->body->SetAwake(true);
    step();
    EXPECT_TRUE(layerIsIn<FirstPeriodState>()) << "ended while a piece moves";
    int frames = 0;
    while (!layerIsIn<BreakTimeState>() && frames < 300) {
        const bool restedBefore = layer->isGameSleeping();
        step();
        ++frames;
        if (layerIsIn<BreakTimeState>()) {
            EXPECT_TRUE(layer->isGameSleeping());
        } else {
            EXPECT_FALSE(restedBefore) << "everything rested and a team played, yet the period went on";
        }
    }
    ASSERT_TRUE(layerIsIn<BreakTimeState>());
    EXPECT_EQ(clockText(), "0:00");
    EXPECT_TRUE(animationPending(ANIMATION_END_OF_PERIOD));
    EXPECT_TRUE(layer->paused);
}

// The first period may end while play is halted behind a goal (its 3.5 s pause): the frame loop that
// plays queued messages is stopped then, so the end-of-period whistle and banner play at once.
TEST_F(ShortMatch, APeriodEndingBehindAGoalPauseStillWhistles) {
    startFirstPeriod();
    playAtRest();
    step();  // the kick-off's banner and whistle
    layer->haltGame();
    engine::AudioEngine::getInstance()->clearPlayLog();
    secondsUntil<BreakTimeState>(5.0f);
    EXPECT_FALSE(animationPending(ANIMATION_END_OF_PERIOD));
    EXPECT_EQ(layer->animationDrawer->textLabel->getString(),
              GlobalResources::getResource(GlobalResources::TEXT_END_OF_PERIOD));
    int whistles = 0;
    for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog())
        if (record.path == Resources::SOUND_WHISTLE) ++whistles;
    EXPECT_EQ(whistles, 1);
}

TEST_F(ShortMatch, HalfTimeShowsItsMessageAfterFiveSecondsAndLastsTen) {
    startFirstPeriod();
    playAtRest();
    secondsUntil<BreakTimeState>(5.0f);
    SoccerTeam* starter = team1()->startedFirstPeriod ? team1() : team2();
    SoccerTeam* other = starter == team1() ? team2() : team1();
    EXPECT_TRUE(isIn<TeamWaitingState>(team1()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    EXPECT_FALSE(layer->kickButton->isVisible());

    const int64_t breakStart = clockMillis();
    int64_t halfTimeAt = -1;
    while (!layerIsIn<SecondPeriodState>() && clockMillis() - breakStart < 12000) {
        step();
        if (halfTimeAt < 0 && animationPending(ANIMATION_HALF_TIME)) halfTimeAt = clockMillis() - breakStart;
    }
    ASSERT_TRUE(layerIsIn<SecondPeriodState>());
    const int64_t secondAt = clockMillis() - breakStart;
    EXPECT_GE(halfTimeAt, 4900);
    EXPECT_LE(halfTimeAt, 5200);
    EXPECT_GE(secondAt, 9900);
    EXPECT_LE(secondAt, 10200);

    // The side that did not kick off starts the second period; the other keeps waiting.
    EXPECT_TRUE(isIn<TeamPlayingState>(other));
    EXPECT_TRUE(isIn<TeamWaitingState>(starter));
    EXPECT_TRUE(ball()->getFSM()->IsInState<BallStoppedState>());
    EXPECT_FALSE(layer->paused);
}

TEST_F(ShortMatch, SecondPeriodSwapsSidesFormationsAndHud) {
    startFirstPeriod();
    team1()->goalScore(true);
    team1()->goalScore(true);
    ASSERT_EQ(layer->hud->leftScore, 2);
    playAtRest();
    secondsUntil<BreakTimeState>(5.0f);
    secondsUntil<SecondPeriodState>(11.0f);

    EXPECT_EQ(layer->hud->period, 2);
    EXPECT_EQ(layer->hud->rightScore, 2);
    EXPECT_EQ(layer->hud->leftScore, 0);
    EXPECT_EQ(clockText(), "0:02");
    // Team 1 now stands on the right half, team 2 on the left (second-period formations).
    EXPECT_TRUE(near(team1()->pieces[0]->getPosition(), field()->getPosInPlayArea(0.8f, 0.2f), 1.0f));
    EXPECT_TRUE(near(team2()->pieces[1]->getPosition(), field()->getPosInPlayArea(0.375f, 0.5f), 1.0f));
    EXPECT_TRUE(near(ballPosition(), field()->getBallStartingPos()));
    for (SoccerTeam* team : {team1(), team2()}) {
        for (FieldPiece* piece : team->pieces) EXPECT_TRUE(piece->touchEnabled);
    }
}

// A pause made during half-time holds through the start of the second period, as one before the
// kick-off does: nothing runs behind the pause screen, and the resume starts the period, its banner
// and its whistle.
TEST_F(ShortMatch, APauseAtHalfTimeHoldsTheSecondPeriodUntilTheResume) {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    auto* audio = engine::AudioEngine::getInstance();
    startFirstPeriod();
    playAtRest();
    secondsUntil<BreakTimeState>(5.0f);
    stepSeconds(2.0f);
    events->dispatchCustomEvent(GameEvents::PAUSE);
    audio->clearPlayLog();
    secondsUntil<SecondPeriodState>(11.0f);
    stepSeconds(3.0f);
    EXPECT_TRUE(layer->paused) << "the second period runs behind the pause screen";
    EXPECT_EQ(clockText(), "0:02");
    EXPECT_TRUE(team1()->timerPaused);
    EXPECT_TRUE(team2()->timerPaused);
    EXPECT_TRUE(audio->getPlayLog().empty()) << "a sound behind the pause screen";

    events->dispatchCustomEvent(GameEvents::RESUME);
    step();
    EXPECT_FALSE(layer->paused);
    EXPECT_NE(team1()->timerPaused, team2()->timerPaused) << "the side to play counts its time again";
    EXPECT_EQ(layer->animationDrawer->shownWarnings(),
              std::vector<std::string>{GlobalResources::getResource(GlobalResources::TEXT_SECOND_PERIOD)});
    stepSeconds(1.1f);
    EXPECT_EQ(clockText(), "0:01");
}

TEST_F(ShortMatch, MatchEndsOnceWhenTheSecondPeriodRunsOut) {
    startFirstPeriod();
    playAtRest();
    secondsUntil<BreakTimeState>(5.0f);
    secondsUntil<SecondPeriodState>(11.0f);
    playAtRest();
    int frames = 0;
    while (!layer->matchEnded && frames < 150) {
        step();
        ++frames;
    }
    ASSERT_TRUE(layer->matchEnded);
    EXPECT_TRUE(layerIsIn<SecondPeriodState>());
    EXPECT_TRUE(layer->paused);
    EXPECT_FALSE(layer->isScheduled("updateFSM"));
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isUpdateScheduled(
        static_cast<engine::Node*>(layer)));
    EXPECT_EQ(clockText(), "0:00");
    // The frame loop has stopped, yet the final whistle sounds and its banner shows.
    EXPECT_FALSE(animationPending(ANIMATION_END_OF_PERIOD));
    EXPECT_EQ(layer->animationDrawer->textLabel->getString(),
              GlobalResources::getResource(GlobalResources::TEXT_END_OF_PERIOD));
    EXPECT_EQ(engine::AudioEngine::getInstance()->getPlayLog().back().path, Resources::SOUND_WHISTLE);
    EXPECT_EQ(host.count("keyBackClicked"), 1);

    stepSeconds(2.0f);
    toLayer(Telegram::SECOND_PERIOD_ENDED);
    EXPECT_EQ(host.count("keyBackClicked"), 1) << "the end dialog was asked for twice";
    EXPECT_TRUE(layerIsIn<SecondPeriodState>());
}

TEST_F(MatchFlow, TelegramsEachPeriodStateAnswers) {
    struct Case {
        Telegram::MESSAGE_TYPE type;
        bool first, second;
    };
    const Case cases[] = {
        {Telegram::FIRST_PERIOD_ENDED, true, false},
        {Telegram::SECOND_PERIOD_ENDED, false, true},
        {Telegram::GAME_PAUSED, true, true},
        {Telegram::GAME_RESUMED, true, true},
        {Telegram::GOAL, false, false},
        {Telegram::TURN_ENDED, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FirstPeriodState first(field());
        SecondPeriodState second(field());
        EXPECT_EQ(first.OnMessage(layer, Telegram(0, 0, c.type)), c.first);
        EXPECT_EQ(second.OnMessage(layer, Telegram(0, 0, c.type)), c.second);
        EXPECT_FALSE(PreMatchState(field()).OnMessage(layer, Telegram(0, 0, c.type)));
        EXPECT_FALSE(BreakTimeState(field()).OnMessage(layer, Telegram(0, 0, c.type)));
    }
}

TEST_F(MatchFlow, PeerEndOfThePeriodEndsItAtOnceWithoutTellingThePeerAgain) {
    startFirstPeriod();
    stepSeconds(2.0f);
    layer->HandleMessage(Telegram(-1, -1, Telegram::FIRST_PERIOD_ENDED));
    EXPECT_TRUE(layerIsIn<BreakTimeState>());
    EXPECT_EQ(clockText(), "0:00");
    EXPECT_TRUE(hostMessages(340).empty());
}

class ConnectedModeOnTheLocalLayer : public MatchFlow {
  protected:
    ConnectedModeOnTheLocalLayer() {
        properties.gameMode = GAME_MODE_BLUETOOTH;
        properties.time = 2;
    }
};

TEST_F(ConnectedModeOnTheLocalLayer, PlaysByTheLocalRulesAndNeverSticks) {
    // Until the connected match exists, a connected mode runs on the pass-and-play layer: its periods
    // must still end, and its second period must start with a team playing.
    startFirstPeriod();
    playAtRest();
    secondsUntil<BreakTimeState>(5.0f);
    EXPECT_TRUE(hostMessages(340).empty());
    EXPECT_TRUE(isIn<TeamWaitingState>(team1()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    secondsUntil<SecondPeriodState>(11.0f);
    EXPECT_TRUE(isIn<TeamPlayingState>(team1()) || isIn<TeamPlayingState>(team2()));
    playAtRest();
    for (int frame = 0; frame < 150 && !layer->matchEnded; ++frame) step();
    EXPECT_TRUE(layer->matchEnded);
    EXPECT_TRUE(hostMessages(350).empty());
}

}  // namespace
