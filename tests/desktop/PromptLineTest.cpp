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

namespace {

using engine::LanguageType;

class PromptLineTest : public RunningMatch {
  protected:
    const std::array<std::string, 2> names{"Ana", "Bruno"};
    const std::array<bool, 2> people{false, false};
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
    team1()->moves = 2;
    EXPECT_EQ(prompt().rfind("Ana: 1 flick left", 0), 0u) << prompt();
    team1()->moves = 3;
    EXPECT_EQ(prompt(), "") << "the last flick is under way";
    team1()->moves = 0;
    EXPECT_EQ(prompt().find(" s left!"), std::string::npos) << prompt();
    // 26 of the turn's 30 seconds go by.
    for (int frame = 0; frame < 26 * 30 && team1()->getFSM()->IsInState<TeamPlayingState>(); ++frame) step();
    ASSERT_TRUE(team1()->getFSM()->IsInState<TeamPlayingState>());
    EXPECT_NE(prompt().find(" - 4 s left!"), std::string::npos) << prompt();
}

TEST_F(PromptLineTest, TheComputersSideIsPlayingWhileAPersonStillPlacesTheKeeper) {
    startFirstPeriod();
    const std::array<bool, 2> computer{false, true};
    setStates<TeamWaitingState, TeamPlayingState>();
    EXPECT_EQ(PromptLine::promptFor(*layer, names, computer, LanguageType::ENGLISH), "Bruno is playing");
    setStates<TeamGKPreparingState, TeamKickState>();
    EXPECT_EQ(PromptLine::promptFor(*layer, names, computer, LanguageType::ENGLISH).rfind("Ana: steer", 0),
              0u);
}

TEST_F(PromptLineTest, APressOnTheOtherSidesDiscSaysWhoseMoveItIs) {
    startFirstPeriod();
    setStates<TeamPlayingState, TeamWaitingState>();
    const engine::Vec2 theirs = team2()->pieces[1]->getPosition();
    const engine::Vec2 mine = team1()->pieces[1]->getPosition();
    EXPECT_EQ(PromptLine::refusalFor(*layer, theirs, names, LanguageType::ENGLISH), "It is Ana's move");
    EXPECT_EQ(PromptLine::refusalFor(*layer, theirs, names, LanguageType::PORTUGUESE), "É a vez de Ana");
    EXPECT_EQ(PromptLine::refusalFor(*layer, mine, names, LanguageType::ENGLISH), "") << "this press can act";
    EXPECT_EQ(PromptLine::refusalFor(*layer, engine::Vec2(640, 700), names, LanguageType::ENGLISH), "")
        << "a press on no disc";
    setStates<TeamWaitingState, TeamGKPreparingState>();
    EXPECT_EQ(PromptLine::refusalFor(*layer, mine, names, LanguageType::ENGLISH),
              "Wait: Bruno is placing the keeper");
}

}  // namespace
