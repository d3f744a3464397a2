// The five training drills of the desktop program, each autoplayed headless to its result screen and
// drawn at 1280x720: how many seconds of drill play it simulates per second of wall time. Each
// repetition plays the same seed, so the medians compare like with like.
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

// Plays drill `drill` to its end; returns the frames it ran (from the trace's last line), or -1 on
// failure. Medals go to a data directory of the benchmark's own.
int playDrill(int drill, const std::string& trace, const std::string& data) {
    std::vector<std::string> args = {
        FLICK_PROGRAM, "--headless", "--mode", "training", "--drill", std::to_string(drill),
        "--autoplay",  "--seed",     "3",      "--mute",   "--trace", trace};
    if (!exitedCleanly(spawnQuiet(args, {"XDG_DATA_HOME=" + data}))) return -1;
    std::ifstream in(trace);
    std::string line, last;
    bool ended = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        last = line;
        if (line.find("\"call\":\"showResult\"") != std::string::npos) ended = true;
    }
    int frame = -1;
    if (!ended || std::sscanf(last.c_str(), "{\"frame\":%d", &frame) != 1) return -1;
    return frame + 1;
}

void BM_AutoplayedDrills(benchmark::State& state) {
    const std::string base = "/tmp/flick-bench-drills-" + std::to_string(getpid());
    const std::string trace = base + ".trace";
    double played = 0, wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        for (int drill = 0; drill < 5 && frames >= 0; ++drill) {
            const int f = playDrill(drill, trace, base + "-data");
            frames = f < 0 ? -1 : frames + f;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (frames < 0) {
            state.SkipWithError("flick --mode training --autoplay failed or did not end a drill");
            break;
        }
        state.SetIterationTime(seconds);
        played += frames / 30.0;
        wall += seconds;
    }
    std::remove(trace.c_str());
    std::remove((base + "-data/flick/achievements.json").c_str());
    std::remove((base + "-data/flick").c_str());
    std::remove((base + "-data").c_str());
    state.counters["play_seconds"] = played / double(state.iterations());
    state.counters["play_per_wall_second"] = wall > 0 ? played / wall : 0.0;
}

}  // namespace

BENCHMARK(BM_AutoplayedDrills)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        printFigure("autoplayed training drills", m("BM_AutoplayedDrills", "play_per_wall_second"),
                    "s of play per s of wall time",
                    "median; " + std::to_string(int(m("BM_AutoplayedDrills", "play_seconds"))) +
                        " s of play for the five drills, drawn at 1280x720");
    });
    return runBenchmarks(argc, argv, reporter, 5);
}
