/*
 * Checks the one-line text that tells players what to do now, by putting a match or a training
 * drill into a known state and comparing the text. The match tests start a period, force both
 * sides' states with setStates, then ask PromptLine for the prompt or for the reason a press is
 * refused. The drill tests start a level and change its fields directly. Many texts are compared
 * as a prefix, where rfind(text, 0) must give 0, so that a tail such as the seconds left may
 * follow.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "desktop/PromptLine.h"
#include "rules/FaultKickState.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "support/MatchHarness.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"
#include "training/TrainingFixture.h"

namespace {

using engine::LanguageType;

class PromptLineTest : public RunningMatch {
  protected:
    const std::array<std::string, 2> names{"Ana", "Bruno"};
    // One flag per side, in the order of names. True means the computer plays that side, so this
    // pair stands for two people.
    const std::array<bool, 2> people{false, false};
    // Reads the match as it stands, so a change made through setStates or moves shows in the next
    // call.
    std::string prompt(LanguageType language = LanguageType::ENGLISH) const {
        return PromptLine::promptFor(*layer, names, people, language);
    }
};

// Each step a player must act at has its line, naming the side that acts, in both languages.
TEST_F(PromptLineTest, EveryStepSaysWhoActsAndWhat) {
    startFirstPeriod();
    struct Case {
        const char* step;
        std::function<void()> set;
        const char* english;
        const char* portuguese;
    };
    // The first state goes to Ana's side and the second to Bruno's. Each row sets one acting side
    // against a waiting one, and the text must name the acting side.
    const Case cases[] = {
        {"playing", [this] { setStates<TeamPlayingState, TeamWaitingState>(); }, "Ana: 3 flicks left",
         "Ana: 3 toques"},
        {"choosing the shooter", [this] { setStates<TeamWaitingState, SelectKickPlayerState>(); },
         "Bruno: tap the disc that shoots", "Bruno: toque no disco que remata"},
        {"placing the keeper", [this] { setStates<TeamGKPreparingState, TeamWaitingState>(); },
         "Ana: steer your keeper, then confirm", "Ana: mova o guarda-redes e confirme"},
        {"shooting", [this] { setStates<TeamWaitingState, TeamKickState>(); }, "Bruno: one flick at goal",
         "Bruno: um toque à baliza"},
        {"free kick", [this] { setStates<FaultKickState, TeamWaitingState>(); },
         "Ana: free kick, one flick against the keeper", "Ana: livre, um toque contra o guarda-redes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.set();
        EXPECT_EQ(prompt().rfind(c.english, 0), 0u) << prompt();
        EXPECT_EQ(prompt(LanguageType::PORTUGUESE).rfind(c.portuguese, 0), 0u)
            << prompt(LanguageType::PORTUGUESE);
    }
    // Nobody to act: no line.
    setStates<TeamWaitingState, TeamWaitingState>();
    EXPECT_EQ(prompt(), "");
}

TEST_F(PromptLineTest, FlicksLeftCountDownAndTheLastSecondsAreCounted) {
    startFirstPeriod();
    setStates<TeamPlayingState, TeamWaitingState>();
    // moves counts the flicks already made out of three, so 2 leaves 3 - 2 = 1 and the singular
    // "flick".
    team1()->moves = 2;
    EXPECT_EQ(prompt().rfind("Ana: 1 flick left", 0), 0u) << prompt();
    // The side is still in TeamPlayingState but has no flick left, so the line is empty and not "0
    // flicks left".
    team1()->moves = 3;
    EXPECT_EQ(prompt(), "") << "the last flick is under way";
    team1()->moves = 0;
    EXPECT_EQ(prompt().find(" s left!"), std::string::npos) << prompt();
    // 26 of the turn's 30 seconds go by.
    for (int frame = 0; frame < 26 * 30 && team1()->getFSM()->IsInState<TeamPlayingState>(); ++frame) step();
    // The loop takes up to 26 * 30 = 780 steps, 30 to a second, and stops early if the side leaves
    // TeamPlayingState. This assert rules out the early stop, so the text below is read with 30 -
    // 26 = 4 seconds left.
    ASSERT_TRUE(team1()->getFSM()->IsInState<TeamPlayingState>());
    EXPECT_NE(prompt().find(" - 4 s left!"), std::string::npos) << prompt();
}

TEST_F(PromptLineTest, TheComputersSideIsPlayingWhileAPersonStillPlacesTheKeeper) {
    startFirstPeriod();
    const std::array<bool, 2> computer{false, true};
    setStates<TeamWaitingState, TeamPlayingState>();
    EXPECT_EQ(PromptLine::promptFor(*layer, names, computer, LanguageType::ENGLISH), "Bruno is playing");
    // Both sides have something to do here. The line goes to Ana, the person who must act, and not
    // to the computer's coming shot.
    setStates<TeamGKPreparingState, TeamKickState>();
    EXPECT_EQ(PromptLine::promptFor(*layer, names, computer, LanguageType::ENGLISH).rfind("Ana: steer", 0),
              0u);
}

TEST_F(PromptLineTest, APressOnTheOtherSidesDiscSaysWhoseMoveItIs) {
    startFirstPeriod();
    setStates<TeamPlayingState, TeamWaitingState>();
    // The points are read from the pieces, so the presses hit a disc wherever the line-up puts it.
    const engine::Vec2 theirs = team2()->pieces[1]->getPosition();
    const engine::Vec2 mine = team1()->pieces[1]->getPosition();
    EXPECT_EQ(PromptLine::refusalFor(*layer, theirs, names, LanguageType::ENGLISH), "It is Ana's move");
    EXPECT_EQ(PromptLine::refusalFor(*layer, theirs, names, LanguageType::PORTUGUESE), "É a vez de Ana");
    // An empty string means there is nothing to refuse.
    EXPECT_EQ(PromptLine::refusalFor(*layer, mine, names, LanguageType::ENGLISH), "") << "this press can act";
    EXPECT_EQ(PromptLine::refusalFor(*layer, engine::Vec2(640, 700), names, LanguageType::ENGLISH), "")
        << "a press on no disc";
    // Turns the roles round: the press on Ana's own disc, accepted above, is now refused because
    // Bruno's side is busy.
    setStates<TeamWaitingState, TeamGKPreparingState>();
    EXPECT_EQ(PromptLine::refusalFor(*layer, mine, names, LanguageType::ENGLISH),
              "Wait: Bruno is placing the keeper");
}

}  // namespace

namespace {

using engine::LanguageType;

class DrillPromptTest : public TrainingFixture {};

// Every drill says what it asks now, in both languages, and which of five shots it is; a finished
// drill says nothing.
TEST_F(DrillPromptTest, EachDrillSaysWhatToDoNow) {
    struct Case {
        const char* drill;
        std::function<TrainingGameLayerScene*()> start;
        const char* english;
        const char* portuguese;
    };
    // The number given to start goes up with the level, from 0 to 4. The two box drills have no
    // shot count in their text, while the other three open with it.
    const Case cases[] = {
        {"box to box", [this] { return start<LevelOne>(0); }, "Flick your disc into the dark box",
         "Lance o disco para a área escura"},
        {"small box", [this] { return start<LevelTwo>(1); }, "Push the ball into the dark small box",
         "Empurre a bola para a pequena área escura"},
        {"beat the keeper", [this] { return start<LevelThree>(2); }, "Shot 1 of 5: beat the keeper",
         "Remate 1 de 5: bata o guarda-redes"},
        {"in goal", [this] { return start<LevelFour>(3); }, "Shot 1 of 5: steer your keeper, then confirm",
         "Remate 1 de 5: mova o guarda-redes e confirme"},
        {"dribble", [this] { return start<LevelFive>(4); },
         "Shot 1 of 5: dribble the ball into the dark circle",
         "Remate 1 de 5: conduza a bola ao círculo escuro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drill);
        // Comes before each start, so that no row works on the drill of the row before it.
        restart();
        TrainingGameLayerScene* drill = c.start();
        ASSERT_NE(drill, nullptr);
        const std::string english = PromptLine::drillPromptFor(*drill, LanguageType::ENGLISH);
        const std::string portuguese = PromptLine::drillPromptFor(*drill, LanguageType::PORTUGUESE);
        EXPECT_EQ(english.rfind(c.english, 0), 0u) << english;
        EXPECT_EQ(portuguese.rfind(c.portuguese, 0), 0u) << portuguese;
        // Set after both texts are taken, since from here on the prompt is empty.
        drill->finished = true;
        EXPECT_EQ(PromptLine::drillPromptFor(*drill, LanguageType::ENGLISH), "");
    }
}

// The round counts up with the attempts and the keys are named after a key was used.
TEST_F(DrillPromptTest, TheShotCountsUpAndTheKeysAreNamed) {
    LevelThree* drill = start<LevelThree>(2);
    ASSERT_NE(drill, nullptr);
    // attempts counts the shots already taken, so the text shows attempts + 1: 3 gives "Shot 4 of
    // 5".
    drill->attempts = 3;
    EXPECT_EQ(PromptLine::drillPromptFor(*drill, LanguageType::ENGLISH).rfind("Shot 4 of 5:", 0), 0u);
    // The extra true asks for the wording that names the keys.
    const std::string keys = PromptLine::drillPromptFor(*drill, LanguageType::ENGLISH, true);
    EXPECT_NE(keys.find("hold Space"), std::string::npos) << keys;

    restart();
    LevelFour* goal = start<LevelFour>(3);
    ASSERT_NE(goal, nullptr);
    EXPECT_NE(PromptLine::drillPromptFor(*goal, LanguageType::ENGLISH, true).find("arrows, then Enter"),
              std::string::npos);
    // With the keeper no longer waiting to be confirmed the instruction gives way to an
    // announcement. attempts has not moved, so it is still shot 1.
    goal->waitingForConfirm = false;
    EXPECT_EQ(PromptLine::drillPromptFor(*goal, LanguageType::ENGLISH), "Shot 1 of 5: the shot comes");
}

}  // namespace
