// What one match frame costs at 1280x720 headless, against the physics alone:
// - BM_MatchFrameNoDraw: a frame of a pass-and-play match without drawing (input, the match frame loop:
//   physics step, entity updates, ball and team machines, sprite-frame trim, foul rule; the match flow,
//   the actions and the autorelease drain), while a plain player flicks discs at the ball;
// - BM_BareWorldStep: a Box2D world holding copies of the same bodies and fixtures, given the same
//   impulses on the same frames, stepped alone with the same dt and iterations;
// - BM_MatchDraw: drawing one frame of the same match into the offscreen surface;
// - BM_MatchWholeFrame: the director's whole frame (the two together).
// Each benchmark plays the same 30 s of a fresh match (fixed seed and kick-off), so the medians over
// the repetitions compare like with like. The figures at the end are ratios of medians of this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchMatch.h"
#include "FigureReporter.h"

using namespace benchsupport;

namespace {

constexpr int FRAMES = 900;  // 30 s of play

// The flicks of the 30 s the benchmarks play, recorded once from an untimed run of the same match.
const std::vector<RecordedImpulse>& recordedFlicks() {
    static const std::vector<RecordedImpulse> flicks = [] {
        BenchMatch match;
        const int start = match.frames();
        for (int i = 0; i < FRAMES; ++i) {
            match.play();
            match.frameWithoutDrawing();
        }
        std::vector<RecordedImpulse> list;
        for (RecordedImpulse flick : match.impulses()) {
            if (flick.frame < start) continue;
            flick.frame -= start;
            list.push_back(flick);
        }
        return list;
    }();
    return flicks;
}

void BM_MatchFrameNoDraw(benchmark::State& state) {
    BenchMatch match;
    for (auto _ : state) {
        match.play();
        match.frameWithoutDrawing();
    }
    state.counters["flicks"] = double(match.impulses().size());
}

void BM_BareWorldStep(benchmark::State& state) {
    const std::vector<RecordedImpulse>& flicks = recordedFlicks();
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

void BM_MatchDraw(benchmark::State& state) {
    BenchMatch match;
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
BENCHMARK(BM_MatchDraw)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);
BENCHMARK(BM_MatchWholeFrame)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);

int main(int argc, char** argv) {
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        const double frame = m("BM_MatchFrameNoDraw", ""), bare = m("BM_BareWorldStep", "");
        printFigure("match frame without drawing", frame / 1000.0, "us", "median");
        printFigure("bare Box2D step, same bodies and impulses", bare / 1000.0, "us", "median");
        printFigure("match frame / bare physics step", frame / bare, "x", "ratio of medians, same run");
    });
    reporter.addFigure([](const FigureReporter::Medians& m) {
        const double draw = m("BM_MatchDraw", ""), frame = m("BM_MatchFrameNoDraw", "");
        printFigure("drawing one match frame at 1280x720", draw / 1000.0, "us", "median, offscreen software");
        printFigure("drawing / match frame without drawing", draw / frame, "x", "ratio of medians, same run");
        const double whole = m("BM_MatchWholeFrame", "");
        printFigure("whole frame (update and drawing)", whole / 1000.0, "us", "median");
        printFigure("whole frames per second of wall time", 1e9 / whole, "frames/s",
                    "from the median; the game runs 30");
    });
    return runBenchmarks(argc, argv, reporter);
}
