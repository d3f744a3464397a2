/*
 * Plays a match without a window, with a fixed frame step and a fixed seed, so that runs can be
 * repeated and timed. The constructor sets up the shared director, audio engine, host bridge and
 * random seed, and the destructor undoes this, so two matches must not be alive at once. In
 * frame(), play() plans a flick or sends one touch of it, the director steps, and recordFlick()
 * notes the impulse once the release has gone in. copyWorld() stands apart: it rebuilds the
 * layer's physics world as a separate one.
 */
#include "BenchMatch.h"

#include <cmath>

#include "app/GameApplication.h"
#include "config/GameProperties.h"
#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/input/MenuItemImage.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Scheduler.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Renderer.h"
#include "field/Field.h"
#include "framework/State.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/FaultKickState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "scenes/PassAndPlayLayer.h"
#include "support/MatchSupport.h"

using namespace engine;

namespace benchsupport {

namespace {

// Gives "-" for a missing machine as well as for a machine with no current state, so stateKey()
// can join its four parts without checks of its own.
template <typename T>
std::string stateName(const StateMachine<T>* machine) {
    const State<T>* state = machine ? machine->getCurrentState() : nullptr;
    return state ? std::string(state->name) : std::string("-");
}

// Null when the director runs on another kind of backend; play() then sends no touches.
HeadlessBackend* headless() {
    return dynamic_cast<HeadlessBackend*>(Director::getInstance()->getBackend());
}

}  // namespace

std::unique_ptr<GameProperties> BenchHost::loadGameProperties() {
    auto record = std::make_unique<MatchProperties>();
    record->gameMode = GAME_MODE_PASS_AND_PLAY;
    record->time = periodSeconds_;
    record->firstPlayerName = "Home";
    record->secondPlayerName = "Away";
    record->firstTeamId = 1;
    record->firstUniformId = 1;
    record->secondTeamId = 2;
    record->secondUniformId = 2;
    return record;
}

BenchMatch::BenchMatch(int periodSeconds, uint64_t seed, Size size) : host_(periodSeconds) {
    Director::destroyInstance();
    Director* director = Director::getInstance();
    director->setBackend(std::make_unique<HeadlessBackend>(size));
    director->setAnimationInterval(DT);
    AudioEngine::getInstance()->setMuted(true);
    setHostBridge(&host_);
    impulses_.reserve(4096);  // recording a flick inside a measured frame allocates nothing
    application_ = std::make_unique<GameApplication>();
    application_->loadGameProperties();
    // The first seed from `seed` on whose kick-off draw (50) lets team 1 start.
    Random::setFixedSeed(matchsupport::seedForDraws({50}, seed));
    Scene* scene = PassAndPlayLayer::scene();
    director->runWithScene(scene);
    layer_ = matchsupport::matchLayerOf(scene);
    // Past the start delay: the first period runs.
    for (int i = 0; i < 45; ++i) frame();
}

// The director goes first, while the application and the host still exist. The bridge points at
// host_, a member that dies right after this body, so it must be cleared here or it would dangle.
BenchMatch::~BenchMatch() {
    Director::destroyInstance();
    AudioEngine::getInstance()->clearPlayLog();
    application_.reset();
    setHostBridge(nullptr);
    Random::clearFixedSeed();
}

b2World* BenchMatch::world() const {
    return layer_ ? layer_->getWorld() : nullptr;
}

std::string BenchMatch::stateKey() const {
    if (!layer_) return "";
    return stateName(layer_->getFSM()) + "/" + stateName(layer_->team1->getFSM()) + "/" +
           stateName(layer_->team2->getFSM()) + "/" + stateName(layer_->ball->getFSM());
}

void BenchMatch::frame() {
    play();
    Director::getInstance()->stepFrame();
    recordFlick();
    ++frames_;
}

// Leaves out play(), so a gesture moves on only if the caller calls play() first. Drawing is
// switched back on before returning, because the director is shared with frame().
void BenchMatch::frameWithoutDrawing() {
    Director* director = Director::getInstance();
    director->setDrawingEnabled(false);
    director->stepFrame();
    director->setDrawingEnabled(true);
    recordFlick();
    ++frames_;
}

void BenchMatch::draw() {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    renderer->clear(Color4B::BLACK);
    director->getRunningScene()->visit(*renderer, AffineTransform::IDENTITY);
}

// Must run after the director's step and before frames_ goes up: the piece has its force and
// direction by then, and the recorded frame number counts from 0. Setting flickPlayer_ to 0 at the
// end keeps a finished gesture, whose step stays at its end, from being recorded again in later
// frames.
void BenchMatch::recordFlick() {
    // The release went in with this frame's input: the piece keeps the force and direction of its flick.
    if (gestureStep_ == 0 || gestureStep_ != gesture_.size() || flickPlayer_ == 0) return;
    SoccerTeam* team = flickPlayer_ == 1 ? layer_->team1 : layer_->team2;
    FieldPiece* piece = team->getButton(flickIndex_);
    RecordedImpulse flick;
    flick.frame = frames_;
    flick.player = flickPlayer_;
    flick.index = flickIndex_;
    // The minus sign turns the impulse against the piece's stored direction. With force 3,
    // multiplier 2 and direction (1, 0) it is (-6, 0).
    flick.impulse = -(piece->force * flickMultiplier_) * piece->direction;
    impulses_.push_back(flick);
    flickPlayer_ = 0;
}

void BenchMatch::play() {
    HeadlessBackend* backend = headless();
    touchPending_ = false;
    if (!backend || !layer_) return;
    // A gesture under way comes before the pause and rest checks, so its release is sent even if
    // the match stops resting meanwhile. Its five points take five calls: a press, three moves and
    // a release.
    if (gestureStep_ < gesture_.size()) {
        touchPending_ = true;
        const Vec2 p = gesture_[gestureStep_++];
        if (gestureStep_ == 1) {
            backend->injectTouchDown(p.x, p.y);
        } else if (gestureStep_ == gesture_.size()) {
            backend->injectTouchUp(p.x, p.y);
        } else {
            backend->injectTouchMove(p.x, p.y);
        }
        return;
    }
    if (layer_->paused || !layer_->isGameSleeping()) {
        restFrames_ = 0;
        return;
    }
    // A short pause at rest, as a person looks before flicking.
    if (++restFrames_ < 8) return;

    // Team 1 is asked first, and the first team with a usable piece ends the search. If neither
    // has one, restFrames_ stays at 8 or more and the next resting frame tries again.
    for (SoccerTeam* team : {layer_->team1, layer_->team2}) {
        // Class checks, not state names: the player's own look at the match should cost next to nothing
        // in the frames it is timed with.
        const auto* machine = team->getFSM();
        FieldPiece* piece = nullptr;
        float multiplier = 1.0f;
        if (machine->IsInState<TeamPlayingState>()) {
            // Round robin over the pieces that stand on the pitch, away from the kick button.
            for (int tries = 0; tries < 3 && !piece; ++tries) {
                // The counter is shared by both teams and also moves past rejected pieces. From 4
                // the tries are pieces 1, 2 and 0.
                FieldPiece* candidate = team->getButton(nextPiece_++ % 3);
                const Vec2 at = candidate->getPosition();
                const Rect button = layer_->kickButton->getBoundingBox();
                if (at.x > 0 && at.y > 0 && !button.containsPoint(at)) piece = candidate;
            }
        } else if ((machine->IsInState<TeamKickState>() || machine->IsInState<FaultKickState>()) &&
                   team->kicker) {
            piece = team->kicker;
            // The multiplier enters only the recorded impulse; the gesture is as long as for an
            // ordinary flick.
            multiplier = 2.0f;
        }
        if (!piece) continue;
        const Vec2 from = piece->getPosition();
        Vec2 towards = layer_->ball->getPosition() - from;
        const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y);
        // A piece almost on top of the ball gives no usable direction, and dividing by a length
        // near zero would blow up the vector.
        if (length < 1.0f) continue;
        towards = towards * (1.0f / length);
        const float pull = 0.7f * layer_->getField()->maxPull;
        gesture_.clear();
        gestureStep_ = 0;
        // The finger starts on the piece and pulls away from the ball in four equal steps. With a
        // maxPull of 100 the points lie 0, 17.5, 35, 52.5 and 70 behind it. Nothing is sent yet;
        // the next play() presses.
        for (int i = 0; i <= 4; ++i) gesture_.push_back(from - towards * (pull * float(i) / 4.0f));
        flickPlayer_ = SoccerTeam::playerToInt(team->player);
        flickIndex_ = piece->index;
        flickMultiplier_ = multiplier;
        restFrames_ = 0;
        return;
    }
}

// Joints, applied forces and existing contacts are not carried over. The layer's six pieces must
// still exist, since their bodies are compared by address to fill pieceBodies; an entry stays null
// if its body is not in the world.
std::unique_ptr<b2World> copyWorld(PassAndPlayLayer* layer, std::vector<b2Body*>& pieceBodies,
                                   std::vector<b2Body*>* allBodies) {
    b2World* source = layer->getWorld();
    auto copy = std::make_unique<b2World>(source->GetGravity());
    copy->SetAllowSleeping(source->GetAllowSleeping());
    copy->SetContinuousPhysics(source->GetContinuousPhysics());
    pieceBodies.assign(6, nullptr);
    if (allBodies) allBodies->clear();
    // Box2D puts new bodies at the head of its list, so the copy's own list runs in the opposite
    // order. allBodies keeps the order of the source.
    for (b2Body* body = source->GetBodyList(); body; body = body->GetNext()) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearVelocity = body->GetLinearVelocity();
        def.angularVelocity = body->GetAngularVelocity();
        def.linearDamping = body->GetLinearDamping();
        def.angularDamping = body->GetAngularDamping();
        def.allowSleep = body->IsSleepingAllowed();
        def.awake = body->IsAwake();
        def.fixedRotation = body->IsFixedRotation();
        def.bullet = body->IsBullet();
        def.gravityScale = body->GetGravityScale();
        b2Body* made = copy->CreateBody(&def);
        if (allBodies) allBodies->push_back(made);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            b2FixtureDef fd;
            // The shape is only borrowed here: CreateFixture clones it, so the copy does not
            // depend on the source's fixtures afterwards.
            fd.shape = fixture->GetShape();
            fd.density = fixture->GetDensity();
            fd.friction = fixture->GetFriction();
            fd.restitution = fixture->GetRestitution();
            fd.isSensor = fixture->IsSensor();
            fd.filter = fixture->GetFilterData();
            made->CreateFixture(&fd);
        }
        // Team 1 fills entries 0 to 2 and team 2 entries 3 to 5; piece 1 of team 2 lands at 1 * 3
        // + 1 = 4.
        for (int team = 0; team < 2; ++team) {
            SoccerTeam* side = team == 0 ? layer->team1 : layer->team2;
            for (int i = 0; i < 3; ++i)
                if (side->getButton(i)->body == body) pieceBodies[size_t(team * 3 + i)] = made;
        }
    }
    return copy;
}

}  // namespace benchsupport
