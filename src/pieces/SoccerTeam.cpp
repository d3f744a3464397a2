/*
 * Runs one side of a match by passing each team-wide request on to its goalkeeper and pieces. The
 * constructor creates and retains them; once the layer is set, addMe puts them on it and numbers
 * the pieces, and getButton relies on those numbers. Whatever depends on the half goes through
 * getSide, so formation, foul kicks and score agree on which goal is defended. The kicker pointer
 * is shared state: several methods spare that piece, and resetKicker clears it along with the
 * pieces' own marks. The turn timer is a stored total plus the stretch now running.
 */
#include "pieces/SoccerTeam.h"

#include <cassert>

#include "config/GamePositions.h"
#include "config/GameValues.h"
#include "config/Resources.h"
#include "engine/base/Clock.h"
#include "framework/Telegram.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/BluetoothButtonSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "scenes/MatchLayer.h"

SoccerTeam::SoccerTeam(PLAYERS p, int coat, int uniform, bool isRemote, Field* f)
    : field(f),
      coatId(coat),
      uniformId(uniform),
      stateMachine(std::make_unique<StateMachine<SoccerTeam>>(this)),
      player(p),
      remote(isRemote) {
    Node::init();
    // The team keeps its goalkeeper and pieces alive from here on: they are added to the layer only
    // later by addMe, after at least one autorelease drain.
    goalKeeper = GoalKeeper::spriteWithImage(Resources::getGoalKeeper(uniformId), this, field);
    if (goalKeeper) goalKeeper->retain();

    const std::string picture = Resources::getFieldPieceUniform(uniformId);
    for (int i = 0; i < GameValues::NUM_FIELD_PIECES; ++i) {
        FieldPiece* piece = remote ? BluetoothButtonSprite::spriteWithImage(picture, coatId, this, field)
                                   : FieldPiece::spriteWithImage(picture, coatId, this, field);
        // A piece that could not be created is skipped, so the list may be shorter than
        // NUM_FIELD_PIECES and loops go by its size.
        if (!piece) continue;
        piece->setTag(coatId);
        piece->retain();
        pieces.push_back(piece);
    }
}

SoccerTeam::~SoccerTeam() {
    // Balances the retain in the constructor.
    for (FieldPiece* piece : pieces) piece->release();
    pieces.clear();
    if (goalKeeper) goalKeeper->release();
    goalKeeper = nullptr;
}

int SoccerTeam::addMe() {
    assert(layer && "addMe needs the team's layer");
    if (!layer) return GameValues::NUM_FIELD_PIECES;
    if (goalKeeper) {
        layer->addChild(goalKeeper);
        // The joystick uses this layer to convert the x of its touches.
        if (goalKeeper->getJoystick()) goalKeeper->getJoystick()->layer = layer;
    }
    for (size_t n = 0; n < pieces.size(); ++n) {
        pieces[n]->index = static_cast<int>(n);
        layer->addChild(pieces[n]);
    }
    // The configured number, even when fewer pieces were created.
    return GameValues::NUM_FIELD_PIECES;
}

void SoccerTeam::initPhysics() {
    if (goalKeeper) goalKeeper->initPhysics(this);
    for (FieldPiece* piece : pieces) piece->initPhysics(this);
}

void SoccerTeam::update(float dt) {
    if (goalKeeper) goalKeeper->update(dt);
    for (FieldPiece* piece : pieces) piece->update(dt);
}

bool SoccerTeam::HandleMessage(const Telegram& telegram) {
    return stateMachine ? stateMachine->HandleMessage(telegram) : false;
}

FieldPiece* SoccerTeam::getButton(int pieceIndex) const {
    // Searched by index instead of subscripted, so −1 or a number out of range simply finds
    // nothing.
    for (FieldPiece* piece : pieces) {
        if (piece->index == pieceIndex) return piece;
    }
    return nullptr;
}

int SoccerTeam::playerToInt(PLAYERS p) {
    return p == PLAYER_TWO ? 2 : 1;
}

SoccerTeam::PLAYERS SoccerTeam::intToPlayer(int n) {
    return n == 2 ? PLAYER_TWO : PLAYER_ONE;
}

Field::Side SoccerTeam::getSide(bool firstPeriod) const {
    // PLAYER_ONE defends the left goal in the first period; the sides change at half time.
    return (firstPeriod == (player == PLAYER_ONE)) ? Field::LEFT : Field::RIGHT;
}

void SoccerTeam::resetFormation(bool firstPeriod) {
    const Field::Side side = getSide(firstPeriod);
    const bool mirror = side == Field::RIGHT;
    const float xs[3] = {GamePositions::FIELD_PIECE_TOP_X, GamePositions::FIELD_PIECE_MIDDLE_X,
                         GamePositions::FIELD_PIECE_BOTTOM_X};
    const float ys[3] = {GamePositions::FIELD_PIECE_TOP_Y, GamePositions::FIELD_PIECE_MIDDLE_Y,
                         GamePositions::FIELD_PIECE_BOTTOM_Y};
    // Piece 0 goes to the top, 1 to the middle and 2 to the bottom. Only x is mirrored for the
    // right side. The second bound keeps i inside the two arrays of three.
    for (size_t i = 0; i < pieces.size() && i < 3; ++i) {
        const float x = GamePositions::getPosition(xs[i], mirror);
        pieces[i]->setPositionInVexel(field->getPosInPlayArea(x, ys[i]));
    }
    if (goalKeeper) {
        goalKeeper->resetPosition(side);
        goalKeeper->setMovingArea(field->getFieldAreaRect(Field::GOAL_INNER_AREA, side));
    }
}

void SoccerTeam::setGoalKickPosition(bool left) {
    if (pieces.empty()) return;
    BallSprite* ball = layer ? layer->getBall() : nullptr;
    // Piece 0 takes the kick when there is no ball body to measure from, or when no piece with a
    // body is closer than the starting limit of 1000.
    FieldPiece* chosen = pieces[0];
    if (ball && ball->body) {
        const engine::Vec2 b = field->getPosInDevice(ball->body->GetPosition());
        float best = 1000.0f;
        for (FieldPiece* piece : pieces) {
            if (!piece->body) continue;
            // Both points are converted to device coordinates first, so the distance compares like
            // with like. Distances of 120, 80 and 80 choose piece 1.
            const float d = Field::calculateDistance(b, field->getPosInDevice(piece->body->GetPosition()));
            // Only a strictly nearer piece takes over: on a tie the lower index keeps the kick.
            if (d < best) {
                best = d;
                chosen = piece;
            }
        }
    }
    const float w = chosen->getBoundingBox().size.width;
    if (left) {
        const engine::Rect& box = field->outerAreaRect[Field::LEFT];
        // One piece width in from the box edge that faces the pitch: an edge at x = 100 and a
        // width of 20 give x = 80. The right box mirrors this from its minimum x, and takes its
        // minimum y where the left one takes its maximum.
        chosen->setPositionInVexel(engine::Vec2(box.getMaxX() - w, box.getMaxY()));
    } else {
        const engine::Rect& box = field->outerAreaRect[Field::RIGHT];
        chosen->setPositionInVexel(engine::Vec2(box.getMinX() + w, box.getMinY()));
    }
}

void SoccerTeam::placeKickerForFault() {
    assert(kicker && "placeKickerForFault needs a kicker");
    if (!kicker) return;
    // Stopped before it is moved, so that it does not leave the new spot with its old speed.
    kicker->stopBody();
    const bool firstPeriod = layer ? layer->isFirstPeriod() : true;
    kicker->setPositionInVexel(field->getFaultKickPos(getSide(firstPeriod)));
}

void SoccerTeam::resetGoalKeeper(bool firstPeriod) {
    if (goalKeeper) goalKeeper->resetPosition(getSide(firstPeriod));
}

void SoccerTeam::goalScore(bool firstPeriod) {
    // The goal counts even when there is no HUD to show it.
    goals += 1;
    if (layer && layer->getHud()) layer->getHud()->setScore(getSide(firstPeriod), goals);
}

bool SoccerTeam::isSleeping() {
    // Ends at the first piece still awake, so later pieces are not asked in that call. A team
    // without pieces counts as asleep.
    for (FieldPiece* piece : pieces) {
        if (!piece->isSleeping()) return false;
    }
    return true;
}

void SoccerTeam::forceSleep() {
    for (FieldPiece* piece : pieces) {
        // With no kicker chosen, every piece is stopped.
        if (piece != kicker) piece->stopBody();
    }
}

void SoccerTeam::resetKicker() {
    kicker = nullptr;
    for (FieldPiece* piece : pieces) piece->isKicker = false;
}

void SoccerTeam::setOpacity(int opacity) {
    if (goalKeeper) goalKeeper->changeButtonOpacity(static_cast<float>(opacity));
    for (FieldPiece* piece : pieces) piece->changeButtonOpacity(static_cast<float>(opacity));
}

void SoccerTeam::setOpacity(uint8_t opacity) {
    engine::Node::setOpacity(opacity);
    // The cast selects the int overload; without it this method would call itself without end.
    setOpacity(static_cast<int>(opacity));
}

void SoccerTeam::setNotTheKickerButtonsOpacity(int opacity) {
    // Clamped before narrowing: 300 becomes 255, where a bare cast would wrap it to 44.
    const auto value = static_cast<uint8_t>(engine::clampf(static_cast<float>(opacity), 0.0f, 255.0f));
    for (FieldPiece* piece : pieces) {
        // Called for every piece on every frame: a ring already at the value is left alone.
        if (piece != kicker && piece->selectionRing && piece->selectionRing->getOpacity() != value)
            piece->selectionRing->setOpacity(value);
    }
}

int SoccerTeam::touchStatistics() const {
    int sum = 0;
    for (const FieldPiece* piece : pieces) sum += piece->touches;
    return sum;
}

int64_t SoccerTeam::getTimer() const {
    if (timerPaused) return timerElapsed;
    // With 2000 ms stored, a resume at 10000 and the clock at 10500, the result is 2500.
    return timerElapsed + (engine::Clock::nowMillis() - timerResumedAt);
}

void SoccerTeam::pauseTimer() {
    // Must come before the flag is set: once paused, getTimer returns only the stored total and
    // the running stretch would be lost. Pausing twice adds nothing.
    timerElapsed = getTimer();
    timerPaused = true;
}

void SoccerTeam::resumeTimer() {
    // The stored total is kept, but time since an earlier resume is not added; call pauseTimer
    // first to keep it.
    timerPaused = false;
    timerResumedAt = engine::Clock::nowMillis();
}

void SoccerTeam::resetTimer() {
    // timerResumedAt may stay stale, since it is not read while paused and resumeTimer overwrites
    // it.
    timerElapsed = 0;
    timerPaused = true;
}
