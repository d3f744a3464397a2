/*
 * Predicts where one flick leads by replaying it in a Box2D world rebuilt from a snapshot. The
 * release point becomes an impulse on the disc, and the world is then stepped frame by frame with
 * damping and sleep rules applied by hand. A contact listener notes the first collision for the
 * foul rule, while the loop notes the first goal area the ball enters. Those notes, or failing
 * them the ball's final position, are turned into one result. The snapshot is only read.
 */
#include "cpu/Rollout.h"

#include <cmath>

#include "config/GameValues.h"
#include "engine/node/Director.h"
#include "field/Field.h"
#include "pieces/FieldPiece.h"

namespace cpu {

namespace {

constexpr float DT = 1.0f / float(engine::Director::FRAMES_PER_SECOND);

// The body's index in the snapshot, kept in its user data by WorldSnapshot::build.
int indexOf(b2Body* body) {
    // The pointer holds the index plus one, so 1 means body 0, and a body with no user data (0)
    // comes out as -1, which PostSolve skips.
    return int(body->GetUserData().pointer) - 1;
}

// The first solved touching contact between two known bodies, as the foul rule reads it.
class FirstContact : public b2ContactListener {
  public:
    explicit FirstContact(const WorldSnapshot& snapshot) : snapshot_(snapshot) {}
    // Box2D calls this from within Step. Contacts with a Role::OTHER body are passed over without
    // using up the one record, so a disc that touches such a body first can still commit a foul
    // afterwards.
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
        if (recorded || !contact->IsTouching()) return;
        const int a = indexOf(contact->GetFixtureA()->GetBody());
        const int b = indexOf(contact->GetFixtureB()->GetBody());
        if (a < 0 || b < 0 || snapshot_.bodies[size_t(a)].role == Role::OTHER ||
            snapshot_.bodies[size_t(b)].role == Role::OTHER)
            return;
        first = a;
        second = b;
        recorded = true;
    }
    bool recorded = false;
    int first = -1;
    int second = -1;

  private:
    const WorldSnapshot& snapshot_;
};

}  // namespace

float stageMultiplier(Stage stage) {
    return stage == Stage::PLAY ? GameValues::DEFAULT_FORCE_MULTIPLIER : GameValues::KICK_FORCE_MULTIPLIER;
}

b2Vec2 flickImpulse(const engine::Vec2& centre, const engine::Vec2& release, float maxPull,
                    float multiplier) {
    const float dx = release.x - centre.x, dy = release.y - centre.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Without a direction there is nothing to normalise; this also keeps the divisions below from
    // dividing by zero.
    if (length <= 0.0f) return b2Vec2(0.0f, 0.0f);
    const float strength = FieldPiece::calculateForce(length, maxPull) * multiplier;
    // The disc flies opposite to the pull: with the centre at (100, 100) and the release at (100,
    // 60), the impulse points straight up.
    return b2Vec2(-strength * dx / length, -strength * dy / length);
}

bool releasesOffDisc(const engine::Vec2& centre, const engine::Vec2& release, float pieceDiameter) {
    // The test is a square, not a circle: for a diameter of 40, a release 15 right and 15 up is
    // about 21 away yet still counts as on the disc.
    const float half = pieceDiameter / 2.0f;
    return std::fabs(release.x - centre.x) > half || std::fabs(release.y - centre.y) > half;
}

Outcome simulate(const WorldSnapshot& snapshot, const Flick& flick, const RolloutRules& rules) {
    Outcome outcome;
    const int mover = snapshot.find(Role::PIECE, flick.team, flick.index);
    const int ballIndex = snapshot.find(Role::BALL);
    if (mover < 0 || ballIndex < 0) return outcome;
    const PitchGeometry& pitch = snapshot.pitch;
    const engine::Vec2 centre = pitch.toPoints(snapshot.bodies[size_t(mover)].def.position);
    if (!releasesOffDisc(centre, flick.release, pitch.pieceDiameter)) return outcome;
    // The early returns above leave this unset, so an unknown disc, a missing ball or a release on
    // the disc costs no simulation.
    outcome.valid = true;

    std::vector<b2Body*> bodies;
    std::unique_ptr<b2World> world = snapshot.build(bodies);
    FirstContact contacts(snapshot);
    world->SetContactListener(&contacts);
    b2Body* disc = bodies[size_t(mover)];
    b2Body* ball = bodies[size_t(ballIndex)];
    // Applied at the centre of mass, the impulse adds no spin; the last argument wakes the disc.
    disc->ApplyLinearImpulse(flickImpulse(centre, flick.release, pitch.maxPull, stageMultiplier(rules.stage)),
                             disc->GetWorldCenter(), true);

    const int ownSide = rules.ownSide;
    const engine::Rect& ownGoal = pitch.goalRect[ownSide];
    const engine::Rect& theirGoal = pitch.goalRect[1 - ownSide];
    // At most one of these is ever set, and it stays set: the first goal area entered decides,
    // even if the ball rolls out again.
    bool goalPending = false, ownGoalPending = false, goalKickPending = false;
    const float minSpeed = GameValues::FIELD_PIECE_MIN_SPEED;
    bool foul = false;

    for (int frame = 0; frame < rules.maxFrames; ++frame) {
        world->Step(DT, GameValues::MATCH_VELOCITY_ITERATIONS, GameValues::MATCH_POSITION_ITERATIONS);
        outcome.frames = frame + 1;
        // The entities' per-frame rules, ball first, then each team's goalkeeper and discs.
        if (ball->GetLinearVelocity().Length() < minSpeed) ball->SetAwake(false);
        bool moving = ball->IsAwake();
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Role role = snapshot.bodies[i].role;
            b2Body* body = bodies[i];
            if (role == Role::GOAL_KEEPER) {
                // Sleep clears the velocity, so a struck goalkeeper does not slide on into the
                // next step.
                body->SetAwake(false);
            } else if (role == Role::PIECE) {
                const float speed = body->GetLinearVelocity().Length();
                if (speed < minSpeed) {
                    body->SetAwake(false);
                } else if (speed > GameValues::FIELD_PIECE_MAX_SPEED) {
                    // The maximum speed is no cap here but a threshold: above it the normal
                    // damping applies, below it the strong one, from the next step on.
                    body->SetLinearDamping(GameValues::NORMAL_LINEAR_DAMPING);
                    body->SetAngularDamping(GameValues::NORMAL_ANGULAR_DAMPING);
                } else {
                    body->SetLinearDamping(GameValues::STRONG_LINEAR_DAMPING);
                    body->SetAngularDamping(GameValues::STRONG_ANGULAR_DAMPING);
                }
                if (body->IsAwake()) moving = true;
            }
        }
        // The foul rule: the first contact since the release, between discs of the two teams, while the
        // moving team plays or shoots (a foul kick is not charged).
        if (rules.judgeFouls && contacts.recorded && rules.stage != Stage::FAULT_KICK) {
            const BodyCopy& a = snapshot.bodies[size_t(contacts.first)];
            const BodyCopy& b = snapshot.bodies[size_t(contacts.second)];
            if (a.role == Role::PIECE && b.role == Role::PIECE && a.team != b.team) {
                // Stopping here leaves the reported positions at the moment of the foul, not at
                // rest.
                foul = true;
                break;
            }
        }
        if (!moving) break;
        const engine::Vec2 at = pitch.toPoints(ball->GetPosition());
        if (!goalPending && !ownGoalPending && !goalKickPending) {
            if (Field::isPosInsideRect(at, ownGoal)) {
                ownGoalPending = true;
            } else if (Field::isPosInsideRect(at, theirGoal)) {
                // Open play cannot score directly: the same ball in the opponent's goal is a goal
                // kick in PLAY but a goal in a kick stage.
                if (rules.stage == Stage::PLAY)
                    goalKickPending = true;
                else
                    goalPending = true;
            }
        }
    }

    outcome.at.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) outcome.at[i] = pitch.toPoints(bodies[i]->GetPosition());
    outcome.ball = outcome.at[size_t(ballIndex)];
    // The listener is a local destroyed before the world, which must not keep a pointer to it.
    world->SetContactListener(nullptr);

    if (foul) {
        outcome.result = Outcome::FOUL;
    } else if (goalPending) {
        outcome.result = Outcome::GOAL;
    } else if (ownGoalPending) {
        // An own goal in a foul kick is dropped: nobody is playing or shooting then.
        outcome.result = rules.stage == Stage::FAULT_KICK ? Outcome::NOTHING : Outcome::OWN_GOAL;
    } else if (goalKickPending) {
        outcome.result = Outcome::GOAL_KICK;
    } else if (Field::isPosInsideRectWidhtBorder(outcome.ball, pitch.innerAreaRect[Field::LEFT])) {
        // Reached only when no goal area was entered: a ball ending in the left inner area is
        // cleared by the mover's keeper if the mover defends left, otherwise it is the opponent's
        // goal kick.
        outcome.result = ownSide == Field::LEFT ? Outcome::KEEPER_CLEARS : Outcome::GOAL_KICK;
    } else if (Field::isPosInsideRectWidhtBorder(outcome.ball, pitch.innerAreaRect[Field::RIGHT])) {
        outcome.result = ownSide == Field::RIGHT ? Outcome::KEEPER_CLEARS : Outcome::GOAL_KICK;
    }
    return outcome;
}

}  // namespace cpu
