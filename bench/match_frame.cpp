// What one match frame costs at 1280x720 headless, against the physics alone:
// - BM_MatchFrameNoDraw: a frame of a pass-and-play match without drawing (input, the match frame loop:
//   physics step, entity updates, ball and team machines, sprite-frame trim, foul rule; the match flow,
//   the actions and the autorelease drain), while a plain player flicks discs at the ball;
// - BM_BareWorldStep: a Box2D world holding copies of the same bodies and fixtures, given the same
//   impulses on the same frames, stepped alone with the same dt and iterations;
// - BM_FairWorldStep: the same bare world with what the game does to its bodies besides stepping them:
//   discs and ball below 1 m/s put to sleep and the discs' damping switched by speed after each step,
//   and the same resets (bodies put back by a goal or a foul) on the same frames. This is the floor a
//   match frame is held to: without the stop rule the bare world keeps several bodies awake that the
//   game has long put to sleep;
// - BM_MatchDraw: drawing one frame of the same match into the offscreen surface (also at 1920x1080);
// - BM_MatchWholeFrame: the director's whole frame (the two together).
// Each benchmark plays the same 30 s of a fresh match (fixed seed and kick-off), so the medians over
// the repetitions compare like with like. The figures at the end are ratios of medians of this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchMatch.h"
#include "FigureReporter.h"
#include "pieces/BallSprite.h"
#include "scenes/PassAndPlayLayer.h"

using namespace benchsupport;

namespace {

constexpr int FRAMES = 900;  // 30 s of play

// A body the game put somewhere else than the step took it (a reset after a goal or a foul).
struct RecordedReset {
    int frame = 0;
    size_t body = 0;  // index in the source world's body list
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 velocity{0.0f, 0.0f};
    bool awake = false;
};

struct Recording {
    std::vector<RecordedImpulse> flicks;
    std::vector<RecordedReset> resets;
};

// The flicks and resets of the 30 s the benchmarks play, recorded once from an untimed run of the same
// match. A body that moved further in a frame than its speed allows was put there by the game.
const Recording& recording() {
    static const Recording recorded = [] {
        Recording r;
        BenchMatch match;
        const int start = match.frames();
        std::vector<b2Body*> bodies;
        for (b2Body* b = match.world()->GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
        std::vector<b2Vec2> before(bodies.size());
        std::vector<float> speedBefore(bodies.size());
        for (int i = 0; i < FRAMES; ++i) {
            for (size_t j = 0; j < bodies.size(); ++j) {
                before[j] = bodies[j]->GetPosition();
                speedBefore[j] = bodies[j]->GetLinearVelocity().Length();
            }
            match.play();
            match.frameWithoutDrawing();
            for (size_t j = 0; j < bodies.size(); ++j) {
                b2Body* b = bodies[j];
                if (b->GetType() != b2_dynamicBody) continue;
                const float moved = (b->GetPosition() - before[j]).Length();
                const float reach =
                    std::max(speedBefore[j], b->GetLinearVelocity().Length()) * DT * 1.5f + 0.01f;
                if (moved > reach)
                    r.resets.push_back(
                        {i, j, b->GetPosition(), b->GetAngle(), b->GetLinearVelocity(), b->IsAwake()});
            }
        }
        for (RecordedImpulse flick : match.impulses()) {
            if (flick.frame < start) continue;
            flick.frame -= start;
            r.flicks.push_back(flick);
        }
        return r;
    }();
    return recorded;
}

void BM_MatchFrameNoDraw(benchmark::State& state) {
    BenchMatch match;
    const size_t before = match.impulses().size();
    for (auto _ : state) {
        match.play();
        match.frameWithoutDrawing();
    }
    // Only the flicks released in the timed frames.
    state.counters["flicks"] = double(match.impulses().size() - before);
}

void BM_BareWorldStep(benchmark::State& state) {
    const std::vector<RecordedImpulse>& flicks = recording().flicks;
    BenchMatch match;
    std::vector<b2Body*> pieces;
    std::unique_ptr<b2World> world = copyWorld(match.layer(), pieces);
    int frame = 0;
    size_t next = 0;
    for (auto _ : state) {
        while (next < flicks.size() && flicks[next].frame == frame) {
            const RecordedImpulse& flick = flicks[next++];
            pieces[size_t((flick.player - 1) * 3 + flick.index)]->ApplyLinearImpulseToCenter(flick.impulse,
                                                                                             true);
        }
        world->Step(DT, 5, 5);
        ++frame;
    }
    state.counters["flicks"] = double(next);
}

void BM_FairWorldStep(benchmark::State& state) {
    const Recording& r = recording();
    BenchMatch match;
    std::vector<b2Body*> pieces, bodies;
    std::unique_ptr<b2World> world = copyWorld(match.layer(), pieces, &bodies);
    b2Body* ball = nullptr;
    size_t index = 0;
    for (b2Body* b = match.world()->GetBodyList(); b; b = b->GetNext(), ++index)
        if (b == match.layer()->ball->body) ball = bodies[index];
    int frame = 0;
    size_t nextFlick = 0, nextReset = 0;
    int awake = 0;
    for (auto _ : state) {
        while (nextFlick < r.flicks.size() && r.flicks[nextFlick].frame == frame) {
            const RecordedImpulse& flick = r.flicks[nextFlick++];
            pieces[size_t((flick.player - 1) * 3 + flick.index)]->ApplyLinearImpulseToCenter(flick.impulse,
                                                                                             true);
        }
        world->Step(DT, 5, 5);
        // The discs' rule: stopped below the least speed, normal damping when fast, strong otherwise.
        for (b2Body* piece : pieces) {
            const float speed = piece->GetLinearVelocity().Length();
            if (speed < 1.0f) {
                piece->SetAwake(false);
            } else if (speed > 100.0f) {
                piece->SetLinearDamping(2.0f);
                piece->SetAngularDamping(5.0f);
            } else {
                piece->SetLinearDamping(5.0f);
                piece->SetAngularDamping(10.0f);
            }
        }
        if (ball && ball->GetLinearVelocity().Length() < 1.0f) ball->SetAwake(false);
        while (nextReset < r.resets.size() && r.resets[nextReset].frame == frame) {
            const RecordedReset& reset = r.resets[nextReset++];
            b2Body* body = bodies[reset.body];
            body->SetTransform(reset.position, reset.angle);
            body->SetLinearVelocity(reset.velocity);
            body->SetAngularVelocity(0.0f);
            body->SetAwake(reset.awake);
        }
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) awake += b->IsAwake() ? 1 : 0;
        ++frame;
    }
    state.counters["flicks"] = double(nextFlick);
    state.counters["resets"] = double(nextReset);
    state.counters["awake_bodies"] = frame > 0 ? double(awake) / frame : 0.0;
}

void BM_MatchDraw(benchmark::State& state) {
    BenchMatch match(600, 7, engine::Size(float(state.range(0)), float(state.range(1))));
    for (auto _ : state) {
        state.PauseTiming();
        match.play();
        match.frameWithoutDrawing();
        state.ResumeTiming();
        match.draw();
    }
}

void BM_MatchWholeFrame(benchmark::State& state) {
    BenchMatch match;
    for (auto _ : state) match.frame();
}

}  // namespace

BENCHMARK(BM_MatchFrameNoDraw)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);
BENCHMARK(BM_BareWorldStep)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);
BENCHMARK(BM_FairWorldStep)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);
BENCHMARK(BM_MatchDraw)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(FRAMES)
    ->Args({1280, 720})
    ->Args({1920, 1080});
BENCHMARK(BM_MatchWholeFrame)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);

int main(int argc, char** argv) {
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        const double frame = m("BM_MatchFrameNoDraw", ""), bare = m("BM_BareWorldStep", "");
        const double fair = m("BM_FairWorldStep", "");
        printFigure("match frame without drawing", frame / 1000.0, "us", "median");
        printFigure("bare Box2D step, same bodies and impulses", bare / 1000.0, "us", "median");
        printFigure(
            "fair floor: bare step with the stop rule and the resets", fair / 1000.0, "us",
            "median; " + std::to_string(m("BM_FairWorldStep", "awake_bodies")) + " bodies awake a frame");
        printFigure("match frame / fair floor", frame / fair, "x", "ratio of medians, same run");
        printFigure("match frame / bare physics step", frame / bare, "x", "ratio of medians, same run");
    });
    reporter.addFigure([](const FigureReporter::Medians& m) {
        const double draw = m("BM_MatchDraw/1280/720", ""), frame = m("BM_MatchFrameNoDraw", "");
        printFigure("drawing one match frame at 1280x720", draw / 1000.0, "us", "median, offscreen software");
        printFigure("drawing one match frame at 1920x1080", m("BM_MatchDraw/1920/1080", "") / 1000.0, "us",
                    "median, offscreen software");
        printFigure("drawing / match frame without drawing", draw / frame, "x", "ratio of medians, same run");
        const double whole = m("BM_MatchWholeFrame", "");
        printFigure("whole frame (update and drawing)", whole / 1000.0, "us", "median");
        printFigure("whole frames per second of wall time", 1e9 / whole, "frames/s",
                    "from the median; the game runs 30");
    });
    return runBenchmarks(argc, argv, reporter);
}
