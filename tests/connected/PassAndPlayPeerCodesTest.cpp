// A match on one device tells no peer anything: its flicks and its kicker choice send no peer codes.
#include <gtest/gtest.h>

#include "rules/SelectKickPlayerState.h"
#include "rules/TeamPlayingState.h"
#include "support/MatchHarness.h"

namespace {

class PassAndPlayPeerCodes : public MatchHarness {};

TEST_F(PassAndPlayPeerCodes, FlicksAndTheKickerChoiceStayOnThisDevice) {
    startMatch();
    startFirstPeriod();
    stopAllBodies();
    ASSERT_TRUE(isIn<TeamPlayingState>(team1()));
    const engine::Vec2 at = team1()->getButton(0)->getPosition();
    drag(at, at - engine::Vec2(80.0f, 0.0f));
    ASSERT_EQ(team1()->moves, 1) << "the flick was made";
    stepUntilRest();
    change<SelectKickPlayerState>(team1());
    const engine::Vec2 kicker = team1()->getButton(1)->getPosition();
    tap(kicker.x, kicker.y);
    ASSERT_EQ(team1()->kicker, team1()->getButton(1)) << "the kicker was chosen";
    for (int code = 200; code <= 350; ++code) EXPECT_TRUE(hostMessages(code).empty()) << "code " << code;
}

}  // namespace
