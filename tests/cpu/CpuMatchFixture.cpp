/*
 * Runs a headless pass-and-play match in which tests arrange a scene and let computer players act
 * on it. Each frame the match steps first and the player then looks at the result, answering with
 * touches that its hand injects into the backend. Scenes are set by moving the physics bodies
 * directly, so frames must run before the sprites show the new places.
 */
#include "cpu/CpuMatchFixture.h"

#include "engine/node/Scene.h"
#include "engine/render/HeadlessBackend.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/SoccerTeam.h"
#include "rules/TeamKickState.h"
#include "rules/TeamWaitingState.h"

void CpuMatchFixture::SetUp() {
    MatchHarness::SetUp();
    // Starting again from default properties drops whatever the base set-up left in them; the
    // settings and the draw are in place before the match starts.
    properties = MatchProperties();
    properties.gameMode = GAME_MODE_PASS_AND_PLAY;
    properties.time = 600;
    properties.firstPlayerName = "Ana";
    properties.secondPlayerName = "Bia";
    kickOffDraw = 51;  // team 2 kicks off
    startMatch();
}

MatchSnapshot CpuMatchFixture::seen() const {
    GameSnapshot out;
    layer->fillSnapshot(out);
    // Without a match in the snapshot the caller gets a default MatchSnapshot, not an error.
    return out.match.value_or(MatchSnapshot());
}

void CpuMatchFixture::stepWith(cpu::ComputerPlayer& player) {
    step();
    player.afterFrame(frame++, layer);
}

// Takes screen points and converts them to world units. Both velocities are cleared and the body
// is put to sleep, so it stays put until something wakes it.
void CpuMatchFixture::place(b2Body* body, const engine::Vec2& at) {
    body->SetTransform(layer->getField()->getPosInVexel(at), 0.0f);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
    body->SetAwake(false);
}

void CpuMatchFixture::setUpShot(int kicker, const engine::Vec2& kickerAt, const engine::Vec2& ballAt,
                                const engine::Vec2& keeperAt, const std::vector<engine::Vec2>& team1At) {
    Field* field = layer->getField();
    // States and kicker come first and the bodies last, so the given places win over any the state
    // changes leave.
    layer->team1->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
    layer->team2->getFSM()->ChangeState(std::make_unique<TeamKickState>(field));
    layer->pickOneKicker(layer->team2->getButton(kicker));
    for (FieldPiece* piece : layer->team2->pieces)
        place(piece->body, piece->index == kicker ? kickerAt : engine::Vec2(-500, -500));
    // A list shorter than the team leaves the remaining discs where they stand.
    for (FieldPiece* piece : layer->team1->pieces)
        if (size_t(piece->index) < team1At.size()) place(piece->body, team1At[size_t(piece->index)]);
    place(layer->ball->body, ballAt);
    layer->team1->goalKeeper->setPositionInVexel(keeperAt);
    step(2);  // the sprites follow the bodies
}

// The check runs before the injection, so it sees the match as it was when the player decided to
// touch.
void CpuMatchFixture::InjectingHand::down(const engine::Vec2& at) {
    if (check) check(Phase::DOWN, at);
    fixture_.backend().injectTouchDown(at.x, at.y);
}
void CpuMatchFixture::InjectingHand::move(const engine::Vec2& at) {
    if (check) check(Phase::MOVE, at);
    fixture_.backend().injectTouchMove(at.x, at.y);
}
void CpuMatchFixture::InjectingHand::up(const engine::Vec2& at) {
    if (check) check(Phase::UP, at);
    fixture_.backend().injectTouchUp(at.x, at.y);
}
