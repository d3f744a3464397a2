/*
 * Chooses a move by simulating flicks and scoring where each leaves the world. decide builds a
 * Thinker for one question; its run first looks for a shot worth announcing in open play, and
 * otherwise generates aims, refines the best, picks one that stands up to hand shake and returns
 * it with the level's error added. Each trial goes through tryAim: aim to release point, simulate,
 * scoreOutcome. Geometry is in screen points, converted from the snapshot's metres. One seeded
 * generator serves all draws, so their order matters for repeatable decisions.
 */
#include "cpu/Planner.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "config/Layout.h"

namespace cpu {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEGREE = PI / 180.0f;

// Scores of the outcomes that decide a move by themselves.
constexpr float GOAL_SCORE = 1000.0f;
// Outcomes that do not decide by themselves score between -300 (goal kick, ball on one's own goal)
// and 224 (ball at their goal, two guards), so a goal beats them, while a foul and an own goal
// rank below them.
constexpr float OWN_GOAL_SCORE = -2000.0f;
constexpr float FOUL_SCORE = -400.0f;
constexpr float GOAL_KICK_SCORE = -150.0f;
constexpr float KEEPER_CLEARS_SCORE = -20.0f;
// Weights of the position left behind.
constexpr float BALL_TO_GOAL_WEIGHT = 200.0f;
constexpr float DANGER_WEIGHT = 150.0f;
constexpr float DANGER_ZONE = 0.35f;  ///< fraction of the play area's width around one's own goal
constexpr float GUARD_WEIGHT = 12.0f;
// The finger stays this far inside the window, points.
constexpr float WINDOW_MARGIN = 2.0f;

float length(const engine::Vec2& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

engine::Vec2 unit(const engine::Vec2& v) {
    const float l = length(v);
    return l > 0.0f ? engine::Vec2(v.x / l, v.y / l) : engine::Vec2(1.0f, 0.0f);
}

engine::Vec2 centreOf(const engine::Rect& r) {
    return engine::Vec2(r.getMidX(), r.getMidY());
}

// Discs sent off for a foul kick wait outside the pitch.
bool onPitch(const PitchGeometry& pitch, const engine::Vec2& p) {
    return pitch.playArea.containsPoint(p);
}

// A drag is described by the direction the disc is to go (radians) and the pull length (points).
struct Aim {
    int index = -1;
    float angle = 0.0f;
    float pull = 0.0f;
};

struct Tried {
    Aim aim;
    engine::Vec2 release;
    Outcome outcome;
    float score = -1e9f;
};

// Holds the situation and level by reference, so both must outlive it; decide builds and runs one
// within a single expression.
class Thinker {
  public:
    Thinker(const Situation& s, const Level& level, uint64_t seed)
        : s_(s), level_(level), random_(seed ^ 0x5EEDC0FFEEULL) {
        ballIndex_ = s.snapshot.find(Role::BALL);
        if (ballIndex_ >= 0) ball_ = pitch().toPoints(s.snapshot.bodies[size_t(ballIndex_)].def.position);
        // ownSide must be 0 or 1, since 1 - ownSide is used as the opponent's index.
        ownGoal_ = centreOf(pitch().goalRect[s.ownSide]);
        theirGoal_ = centreOf(pitch().goalRect[1 - s.ownSide]);
    }

    Decision run() {
        Decision decision;
        // Without a ball or a disc to flick the decision goes back as constructed. This also
        // protects the division by the number of discs in candidates.
        if (ballIndex_ < 0 || s_.discs.empty()) return decision;
        if (s_.stage == Stage::PLAY && s_.mayAnnounceShot) {
            const int kicker = findShotToAnnounce();
            if (kicker >= 0) {
                decision.kind = Decision::ANNOUNCE_SHOT;
                decision.index = kicker;
                decision.rollouts = rollouts_;
                return decision;
            }
        }
        std::vector<Tried> tried;
        const RolloutRules rules = rulesFor(s_.stage);
        for (const Aim& aim : candidates(s_.stage, level_.candidates)) tryAim(s_.snapshot, aim, rules, tried);
        refine(s_.snapshot, rules, tried);
        if (tried.empty()) return decision;
        const Tried best = steadiest(tried, rules);
        decision.kind = Decision::FLICK;
        decision.index = best.aim.index;
        decision.aimedRelease = best.release;
        // Prediction and score belong to the aimed release; the shaken one below is not simulated,
        // so the real flick can end differently.
        decision.predicted = best.outcome;
        decision.score = best.score;
        decision.release = shake(best.aim);
        decision.rollouts = rollouts_;
        return decision;
    }

  private:
    const PitchGeometry& pitch() const { return s_.snapshot.pitch; }

    RolloutRules rulesFor(Stage stage) const {
        RolloutRules rules;
        rules.stage = stage;
        rules.ownSide = s_.ownSide;
        return rules;
    }

    engine::Vec2 discCentre(const WorldSnapshot& snapshot, int index) const {
        const int body = snapshot.find(Role::PIECE, s_.team, index);
        return body < 0 ? engine::Vec2() : pitch().toPoints(snapshot.bodies[size_t(body)].def.position);
    }

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
    float normal(float sigma) {
        return sigma > 0.0f ? std::normal_distribution<float>(0.0f, sigma)(random_) : 0.0f;
    }

    // The shortest pull that lifts the finger off the disc's bounding box in that direction.
    float minPull(float angle) const {
        // Distance from the centre to the edge of the square box along the angle, plus one point.
        // A disc 40 points wide needs 21 points along an axis, but about 29.3 on the diagonal: 20
        // / 0.707 + 1.
        const float c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
        return pitch().pieceDiameter / 2.0f / std::max(c, s) + 1.0f;
    }

    // Where the finger is lifted for `aim`; the pull is shortened so that the finger stays in the window.
    // False when it would have to be too short to flick.
    bool releaseFor(const engine::Vec2& centre, const Aim& aim, engine::Vec2& release) const {
        const engine::Vec2 back(-std::cos(aim.angle), -std::sin(aim.angle));
        float pull = std::min(aim.pull, pitch().maxPull);
        const float lo = WINDOW_MARGIN, hiX = pitch().window.width - WINDOW_MARGIN,
                    hiY = pitch().window.height - WINDOW_MARGIN;
        // Each limit is the distance along back to one window edge; a component near zero is
        // skipped, as dividing by it would give no useful limit. With centre.x 50 and angle 0,
        // back.x is -1 and the pull is at most (2 - 50) / -1 = 48.
        if (back.x > 1e-6f) pull = std::min(pull, (hiX - centre.x) / back.x);
        if (back.x < -1e-6f) pull = std::min(pull, (lo - centre.x) / back.x);
        if (back.y > 1e-6f) pull = std::min(pull, (hiY - centre.y) / back.y);
        if (back.y < -1e-6f) pull = std::min(pull, (lo - centre.y) / back.y);
        // Checked after shortening, so a disc close to an edge has no usable flick in directions
        // whose drag leads out of the window. release is left unchanged then.
        if (pull < minPull(aim.angle)) return false;
        release = engine::Vec2(centre.x + back.x * pull, centre.y + back.y * pull);
        return true;
    }

    // The direction that sends the disc onto the ball so that the ball leaves towards `target`.
    float angleToPlay(const engine::Vec2& centre, const engine::Vec2& target) const {
        const engine::Vec2 away = unit(target - ball_);
        // At contact the centres are half the sum of the diameters apart. With a 40-point disc, a
        // 20-point ball and a target straight to the right, the disc must arrive 30 points left of
        // the ball's centre. Obstacles on the way are not considered here; the simulation judges
        // them.
        const float reach = (pitch().pieceDiameter + pitch().ballDiameter) / 2.0f;
        const engine::Vec2 contact(ball_.x - away.x * reach, ball_.y - away.y * reach);
        const engine::Vec2 d = contact - centre;
        return std::atan2(d.y, d.x);
    }

    // Points across the opponent's goal mouth, the centre first.
    std::vector<engine::Vec2> goalTargets(int count) const {
        const engine::Rect& mouth = pitch().goalRect[1 - s_.ownSide];
        std::vector<engine::Vec2> targets{theirGoal_};
        for (int i = 1; int(targets.size()) < count; ++i) {
            // Integer division pairs the indices, so points alternate about the middle and move
            // outwards to 0.42 of the mouth's height, short of its ends at 0.5. For count 9 the
            // steps are 0.105, 0.21, 0.315 and 0.42; for count 3 just 0.42 on either side.
            const float f = 0.42f * float((i + 1) / 2) / float(std::max(1, count / 2));
            const float y = mouth.getMidY() + (i % 2 ? f : -f) * mouth.size.height;
            targets.emplace_back(mouth.getMidX(), y);
        }
        return targets;
    }

    std::vector<Aim> candidates(Stage stage, int total) {
        std::vector<Aim> aims;
        // An even split with at least three tries per disc, so many discs can exceed total. With
        // one disc and 14 tries in open play, 7 are aimed, 4 near the ball's direction and 3
        // random.
        const int perDisc = std::max(3, total / int(s_.discs.size()));
        const bool shot = stage != Stage::PLAY;
        const float max = pitch().maxPull;
        for (int index : s_.discs) {
            const engine::Vec2 centre = discCentre(s_.snapshot, index);
            // Aimed flicks: the ball towards points across the goal (or, in open play, also towards spots
            // up the pitch), at a few strengths.
            std::vector<engine::Vec2> targets = goalTargets(shot ? 9 : 3);
            if (!shot) {
                const engine::Vec2 forward = unit(theirGoal_ - ball_);
                const float w = pitch().playArea.size.width, h = pitch().playArea.size.height;
                targets.emplace_back(ball_.x + forward.x * 0.3f * w, ball_.y + 0.25f * h);
                targets.emplace_back(ball_.x + forward.x * 0.3f * w, ball_.y - 0.25f * h);
            }
            const float pulls[] = {1.0f, 0.8f, 0.6f, 0.4f};
            int made = 0;
            for (float pull : pulls)
                for (const engine::Vec2& target : targets) {
                    // Strong pulls come first, so a small budget is spent on them. The break
                    // leaves just the inner loop, but made no longer grows, so the remaining pulls
                    // add nothing.
                    if (made >= perDisc / 2) break;
                    aims.push_back({index, angleToPlay(centre, target), pull * max});
                    ++made;
                }
            // Near the ball's direction, any strength; then anywhere (walls included).
            const engine::Vec2 toBall = ball_ - centre;
            const float ballAngle = std::atan2(toBall.y, toBall.x);
            // Pulls above the maximum are capped in releaseFor, so some of these tries become
            // exact full-strength flicks.
            for (int near = 0; near < perDisc * 7 / 20 && made < perDisc; ++near, ++made)
                aims.push_back(
                    {index, ballAngle + uniform(-25.0f, 25.0f) * DEGREE, uniform(0.3f, 1.05f) * max});
            for (; made < perDisc; ++made)
                aims.push_back({index, uniform(-PI, PI), uniform(0.2f, 1.05f) * max});
        }
        return aims;
    }

    // Of the best flicks, the one that also does best when the hand shakes as this level's does.
    const Tried& steadiest(std::vector<Tried>& tried, const RolloutRules& rules) {
        std::sort(tried.begin(), tried.end(),
                  [](const Tried& a, const Tried& b) { return a.score > b.score; });
        if (level_.robustnessSamples <= 0) return tried.front();
        const size_t top = std::min<size_t>(6, tried.size());
        size_t best = 0;
        float bestMean = -1e9f;
        for (size_t i = 0; i < top; ++i) {
            // The mean includes the unshaken score. With three samples, a goal that survives one
            // shake while the others give 50 averages 525, and loses to one that survives two, at
            // 762.5.
            float sum = tried[i].score;
            int n = 1;
            for (int k = 0; k < level_.robustnessSamples; ++k) {
                Aim aim = tried[i].aim;
                aim.angle += normal(level_.aimNoiseDegrees * DEGREE);
                aim.pull *= 1.0f + normal(level_.pullNoise);
                std::vector<Tried> one;
                tryAim(s_.snapshot, aim, rules, one);
                // A shake that leaves no valid flick counts with the unshaken score, so it is not
                // punished.
                sum += one.empty() ? tried[i].score : one.front().score;
                ++n;
            }
            const float mean = sum / float(n);
            if (mean > bestMean) bestMean = mean, best = i;
        }
        return tried[best];
    }

    // An aim without a usable release, or with an invalid simulation, adds nothing to tried, so
    // callers must cope with an empty result. rollouts_ counts invalid simulations too.
    void tryAim(const WorldSnapshot& snapshot, const Aim& aim, const RolloutRules& rules,
                std::vector<Tried>& tried) {
        Tried t;
        t.aim = aim;
        if (!releaseFor(discCentre(snapshot, aim.index), aim, t.release)) return;
        t.outcome = simulate(snapshot, Flick{s_.team, aim.index, t.release}, rules);
        ++rollouts_;
        if (!t.outcome.valid) return;
        t.score = scoreOutcome(s_, t.outcome);
        tried.push_back(t);
    }

    // Further tries around the best flicks so far, each round closer.
    void refine(const WorldSnapshot& snapshot, const RolloutRules& rules, std::vector<Tried>& tried) {
        if (level_.refinements <= 0 || tried.empty()) return;
        const int rounds = 3;
        // 24 refinements give 8 tries a round, 120 give 40. Over the rounds the angle spread goes
        // from 4 to 2 to 1 degrees and the pull spread from 12 to 6 to 3 percent.
        const int perRound = std::max(1, level_.refinements / rounds);
        float angleSpread = 4.0f * DEGREE, pullSpread = 0.12f;
        for (int round = 0; round < rounds; ++round) {
            // Ranks a copy, because tryAim appends to tried during the loop. Good results of this
            // round can become starting points in the next.
            std::vector<Tried> ranked = tried;
            std::sort(ranked.begin(), ranked.end(),
                      [](const Tried& a, const Tried& b) { return a.score > b.score; });
            const size_t seeds = std::min<size_t>(3, ranked.size());
            for (int i = 0; i < perRound; ++i) {
                Aim aim = ranked[size_t(i) % seeds].aim;
                aim.angle += uniform(-angleSpread, angleSpread);
                aim.pull = std::clamp(aim.pull * (1.0f + uniform(-pullSpread, pullSpread)), 0.0f,
                                      pitch().maxPull * 1.05f);
                tryAim(snapshot, aim, rules, tried);
            }
            angleSpread *= 0.5f;
            pullSpread *= 0.5f;
        }
    }

    // The executed flick: the aimed one with the hand's shake.
    engine::Vec2 shake(const Aim& aimed) {
        const engine::Vec2 centre = discCentre(s_.snapshot, aimed.index);
        Aim aim = aimed;
        aim.angle += normal(level_.aimNoiseDegrees * DEGREE);
        aim.pull = std::max(0.0f, aim.pull * (1.0f + normal(level_.pullNoise)));
        // Noise can shorten the pull until the finger would still be on the disc, which releaseFor
        // refuses, so it is raised to just above the minimum.
        aim.pull = std::max(aim.pull, minPull(aim.angle) + 1.0f);
        engine::Vec2 release;
        if (releaseFor(centre, aim, release)) return release;
        // The aimed flick already passed releaseFor from this same disc centre when it was tried,
        // so the fallback always gives a release.
        releaseFor(centre, aimed, release);
        return release;
    }

    // The kicker of a shot that scores both against the goalkeeper where it stands and against one put
    // on the line between ball and goal; -1 when none does.
    int findShotToAnnounce() {
        // The keeper is moved in a copy, because the second check below needs it where it really
        // stands.
        WorldSnapshot guarded = s_.snapshot;
        const int opponent = s_.team == 1 ? 2 : 1;
        const int keeper = guarded.find(Role::GOAL_KEEPER, opponent);
        if (keeper >= 0) {
            BodyCopy& k = guarded.bodies[size_t(keeper)];
            const engine::Vec2 now = pitch().toPoints(k.def.position);
            k.def.position = pitch().toMetres(keeperGuardPoint(pitch(), 1 - s_.ownSide, ball_, now));
        }
        // The turn is still in open play, but the announced shot would be a kick, so it is
        // simulated under that stage's rules.
        const RolloutRules rules = rulesFor(Stage::KICK);
        std::vector<Tried> scoring;
        for (int index : s_.discs) {
            const engine::Vec2 centre = discCentre(guarded, index);
            const std::vector<engine::Vec2> targets = goalTargets(std::max(1, level_.shotCandidates / 2));
            int made = 0;
            for (const engine::Vec2& target : targets)
                for (float pull : {1.0f, 0.75f}) {
                    if (made++ >= level_.shotCandidates) break;
                    std::vector<Tried> one;
                    tryAim(guarded, {index, angleToPlay(centre, target), pull * pitch().maxPull}, rules, one);
                    if (!one.empty() && one.front().outcome.result == Outcome::GOAL)
                        scoring.push_back(one.front());
                }
        }
        // The best scoring shots (ball nearest the goal's middle first) checked against the keeper as it
        // stands.
        std::sort(scoring.begin(), scoring.end(), [this](const Tried& a, const Tried& b) {
            return std::fabs(a.release.y - theirGoal_.y) < std::fabs(b.release.y - theirGoal_.y);
        });
        // At most three shots are checked again, which bounds the extra simulations.
        for (size_t i = 0; i < scoring.size() && i < 3; ++i) {
            std::vector<Tried> one;
            tryAim(s_.snapshot, scoring[i].aim, rules, one);
            if (!one.empty() && one.front().outcome.result == Outcome::GOAL) return scoring[i].aim.index;
        }
        return -1;
    }

    const Situation& s_;
    const Level& level_;
    std::mt19937_64 random_;
    int ballIndex_ = -1;
    engine::Vec2 ball_;
    engine::Vec2 ownGoal_;
    engine::Vec2 theirGoal_;
    int rollouts_ = 0;
};

}  // namespace

// Numbers outside 1 to 3 fall to the nearest level. Higher levels try more flicks and shake less;
// level 1 skips refinement and the robustness check, since both counts are zero.
Level Level::of(int number) {
    Level level;
    if (number <= 1) {
        level.number = 1;
        level.candidates = 14;
        level.refinements = 0;
        level.aimNoiseDegrees = 10.0f;
        level.pullNoise = 0.2f;
        level.shotCandidates = 4;
        level.robustnessSamples = 0;
    } else if (number == 2) {
        level.number = 2;
        level.candidates = 60;
        level.refinements = 24;
        level.aimNoiseDegrees = 2.5f;
        level.pullNoise = 0.05f;
        level.shotCandidates = 10;
        level.robustnessSamples = 3;
    } else {
        level.number = 3;
        level.candidates = 300;
        level.refinements = 120;
        level.aimNoiseDegrees = 0.5f;
        level.pullNoise = 0.015f;
        level.shotCandidates = 24;
        level.robustnessSamples = 4;
    }
    return level;
}

engine::Vec2 keeperGuardPoint(const PitchGeometry& pitch, int side, const engine::Vec2& ball,
                              const engine::Vec2& keeper) {
    const engine::Rect& box = pitch.innerAreaRect[side];
    const float margin = box.size.width * Layout::RATIO__GOAL_INNER_AREA_WIDTH_TO_GOAL_INNER_AREA_PADDING;
    const float minX = box.getMinX() + pitch.keeperWidth / 2 + margin;
    const float maxX = box.getMaxX() - pitch.keeperWidth / 2 - margin;
    const float minY = box.getMinY() + pitch.keeperHeight / 2 + margin;
    const float maxY = box.getMaxY() - pitch.keeperHeight / 2 - margin;
    const engine::Vec2 goal = centreOf(pitch.goalRect[side]);
    // In a box too small for the keeper maxX falls below minX. std::clamp requires ordered bounds,
    // so the upper one is raised to minX; y is treated alike.
    const float x = std::clamp(keeper.x, minX, std::max(minX, maxX));
    float y = goal.y;
    // Takes the line from goal centre to ball at the keeper's x. With the goal at (0, 100), the
    // ball at (200, 180) and x = 20, y is 100 + 80 * 20 / 200 = 108. A ball at the goal's own x
    // would divide by nearly zero, so the goal's middle is kept.
    if (std::fabs(ball.x - goal.x) > 1e-3f) y = goal.y + (ball.y - goal.y) * (x - goal.x) / (ball.x - goal.x);
    return engine::Vec2(x, std::clamp(y, minY, std::max(minY, maxY)));
}

float scoreOutcome(const Situation& s, const Outcome& o) {
    switch (o.result) {
        case Outcome::GOAL:
            return GOAL_SCORE;
        case Outcome::OWN_GOAL:
            return OWN_GOAL_SCORE;
        case Outcome::FOUL:
            return FOUL_SCORE;
        default:
            break;
    }
    const PitchGeometry& pitch = s.snapshot.pitch;
    const float w = pitch.playArea.size.width;
    const engine::Vec2 ownGoal = centreOf(pitch.goalRect[s.ownSide]);
    const engine::Vec2 theirGoal = centreOf(pitch.goalRect[1 - s.ownSide]);
    float score = o.result == Outcome::GOAL_KICK       ? GOAL_KICK_SCORE
                  : o.result == Outcome::KEEPER_CLEARS ? KEEPER_CLEARS_SCORE
                                                       : 0.0f;
    // Worth 200 at the centre of their goal and falling linearly: half the play area's width away
    // gives 100, a full width or more gives 0.
    score += BALL_TO_GOAL_WEIGHT * (1.0f - std::min(1.0f, length(o.ball - theirGoal) / w));
    const float danger = length(o.ball - ownGoal) / w;
    // The penalty is zero at the zone's edge, so the score does not jump there. A ball 0.14 of the
    // width from one's own goal costs 150 * 0.21 / 0.35 = 90.
    if (danger < DANGER_ZONE) score -= DANGER_WEIGHT * (DANGER_ZONE - danger) / DANGER_ZONE;
    // Own discs nearer to one's own goal line than the ball stand in the way of a counter-attack.
    const float ownLine = ownGoal.x;
    int guards = 0;
    // o.at is read by the same index as the snapshot's bodies; the second bound covers an outcome
    // with fewer entries.
    for (size_t i = 0; i < s.snapshot.bodies.size() && i < o.at.size(); ++i) {
        const BodyCopy& b = s.snapshot.bodies[i];
        if (b.role != Role::PIECE || b.team != s.team) continue;
        if (!onPitch(pitch, o.at[i])) continue;
        if (std::fabs(o.at[i].x - ownLine) < std::fabs(o.ball.x - ownLine)) ++guards;
    }
    // Two guards earn the full 24 points, so further discs behind the ball add nothing.
    score += GUARD_WEIGHT * float(std::min(guards, 2));
    return score;
}

// Each call uses a fresh Thinker, so no random state or rollout count carries over to the next
// question.
Decision decide(const Situation& situation, const Level& level, uint64_t seed) {
    return Thinker(situation, level, seed).run();
}

}  // namespace cpu
