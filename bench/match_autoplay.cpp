// Whole headless matches of the desktop program, autoplayed to the final screen: how many seconds of play
// each simulates per second of wall time, the whole program timed (start-up included):
// - BM_AutoplayedMatch: two 20 s periods and the break, every frame drawn at 1280x720;
// - BM_UndrawnMatch: a match of the default length with --no-draw;
// - BM_StartUp: the program starting and running one undrawn frame (checking the assets' files, decoding
//   no picture), so that the undrawn match's figure can also be given without it;
// - BM_StartUpDrawn: the same with the frame drawn (pictures no earlier run decoded are decoded before it,
//   on every core, the others in the background; its one frame is the empty scene the program starts with);
// - BM_ProgramLoad: the program loading its shared libraries and printing its version, nothing more.
// Each repetition plays the same seed, so the medians compare like with like.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FigureReporter.h"
#include "Spawn.h"

using namespace benchsupport;

namespace {

// Runs flick headless with `extra` after the common options; returns the frames it ran (from the
// trace's last line), or -1 on failure.
int runFlick(const std::string& trace, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {FLICK_PROGRAM, "--headless", "--seed", "3", "--mute", "--trace", trace};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!exitedCleanly(spawnQuiet(args))) return -1;
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    int frame = -1;
    if (std::sscanf(last.c_str(), "{\"frame\":%d", &frame) != 1) return -1;
    return frame + 1;
}

void timeRuns(benchmark::State& state, const std::vector<std::string>& extra) {
    const std::string trace = "/tmp/flick-bench-match-" + std::to_string(getpid()) + ".trace";
    double played = 0, wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int frames = runFlick(trace, extra);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (frames < 0) {
            state.SkipWithError("flick --autoplay failed");
            break;
        }
        state.SetIterationTime(seconds);
        played += frames / 30.0;
        wall += seconds;
    }
    std::remove(trace.c_str());
    state.counters["play_seconds"] = played / double(state.iterations());
    state.counters["play_per_wall_second"] = wall > 0 ? played / wall : 0.0;
}

void BM_AutoplayedMatch(benchmark::State& state) {
    timeRuns(state, {"--autoplay", "--period", "20"});
}

void BM_UndrawnMatch(benchmark::State& state) {
    timeRuns(state, {"--autoplay", "--no-draw"});
}

void BM_StartUp(benchmark::State& state) {
    timeRuns(state, {"--no-draw", "--frames", "1"});
}

void BM_StartUpDrawn(benchmark::State& state) {
    timeRuns(state, {"--frames", "1"});
}

void BM_ProgramLoad(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!exitedCleanly(spawnQuiet({FLICK_PROGRAM, "--version"}))) {
            state.SkipWithError("flick --version failed");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace

BENCHMARK(BM_AutoplayedMatch)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_UndrawnMatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StartUpDrawn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ProgramLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        printFigure("autoplayed headless match", m("BM_AutoplayedMatch", "play_per_wall_second"),
                    "s of play per s of wall time",
                    "median; " + std::to_string(int(m("BM_AutoplayedMatch", "play_seconds"))) +
                        " s of play a match, drawn at 1280x720");
        const double play = m("BM_UndrawnMatch", "play_seconds");
        const double undrawn = m("BM_UndrawnMatch", ""), startUp = m("BM_StartUp", "");
        printFigure(
            "autoplayed headless match, not drawn", m("BM_UndrawnMatch", "play_per_wall_second"),
            "s of play per s of wall time",
            "median; " + std::to_string(int(play)) + " s of play, the whole program with its start-up");
        printFigure("start-up, not drawn (asset files checked, no picture decoded, one frame)", startUp / 1e6,
                    "ms", "median; goal 20 ms");
        printFigure(
            "start-up, drawn (pictures known from earlier runs decoded in the background, one frame drawn)",
            m("BM_StartUpDrawn", "") / 1e6, "ms", "median; goal 45 ms");
        printFigure("program load (shared libraries, --version)", m("BM_ProgramLoad", "") / 1e6, "ms",
                    "median; part of both start-ups");
        printFigure("autoplayed headless match, not drawn, without start-up",
                    undrawn > startUp ? play / ((undrawn - startUp) / 1e9) : 0.0,
                    "s of play per s of wall time", "from the medians of this run");
    });
    return runBenchmarks(argc, argv, reporter, 5);
}
