// A flick in a running pass-and-play match: the disc leaves opposite to the drag, the real frame loop
// damps it and stops it dead below 1 m/s, its pictures follow the body, and the turn counts the move.
#include <gtest/gtest.h>

#include "config/GameValues.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "support/MatchHarness.h"

namespace {

class RoadOfAFlickTest : public MatchHarness {};

TEST_F(RoadOfAFlickTest, FlickedDiscTravelsStopsAndCountsAMove) {
    startMatch();
    SoccerTeam* team = layer->team1;
    for (int i = 0; i < 300 && !team->getFSM()->IsInState<TeamPlayingState>(); ++i) step();
    ASSERT_TRUE(team->getFSM()->IsInState<TeamPlayingState>());
    ASSERT_TRUE(layer->team2->getFSM()->IsInState<TeamWaitingState>());

    // The top piece, pulled straight down by 100 points, goes up the pitch (away from the ball).
    FieldPiece* piece = team->pieces[0];
    const engine::Vec2 start = piece->getPosition();
    touchDown(start.x, start.y);
    step();
    touchMove(start.x, start.y - 100);
    step();
    touchUp(start.x, start.y - 100);
    step();
    EXPECT_EQ(team->moves, 1);
    EXPECT_EQ(layer->getHud()->moves, GameValues::MAX_MOVES_PER_TURN - 1);
    EXPECT_TRUE(piece->body->IsAwake());
    EXPECT_GT(piece->body->GetLinearVelocity().y, 0.0f);

    int frames = 0;
    while (piece->body->IsAwake() && frames < 300) {
        step();
        ++frames;
    }
    EXPECT_LT(frames, 300) << "the disc never came to rest";
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_GT(piece->getPositionY(), start.y + 50);
    EXPECT_NEAR(piece->getPositionX(), start.x, 1.0f);
    EXPECT_EQ(piece->shadow->getPosition(), piece->getPosition());
    EXPECT_EQ(piece->coat->getPosition(), piece->getPosition());
    EXPECT_EQ(piece->touches, 1);
    EXPECT_TRUE(team->getFSM()->IsInState<TeamPlayingState>());
}

}  // namespace
