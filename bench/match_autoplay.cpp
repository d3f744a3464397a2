// A whole headless match of the desktop program, autoplayed (two 20 s periods, the break, the final
// screen), drawn at 1280x720 like any headless run: how many seconds of play it simulates per second of
// wall time. Each repetition plays the same seed, so the medians compare like with like.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FigureReporter.h"

extern char** environ;

using namespace benchsupport;

namespace {

// Runs one match; returns the frames it ran (from the trace's last line), or -1 on failure.
int playMatch(const std::string& trace) {
    std::vector<std::string> args = {FLICK_PROGRAM, "--headless", "--autoplay", "--seed",  "3",
                                     "--period",    "20",         "--mute",     "--trace", trace};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    int frame = -1;
    if (std::sscanf(last.c_str(), "{\"frame\":%d", &frame) != 1) return -1;
    return frame + 1;
}

void BM_AutoplayedMatch(benchmark::State& state) {
    const std::string trace = "/tmp/flick-bench-match-" + std::to_string(getpid()) + ".trace";
    double played = 0, wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int frames = playMatch(trace);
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

}  // namespace

BENCHMARK(BM_AutoplayedMatch)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        printFigure("autoplayed headless match", m("BM_AutoplayedMatch", "play_per_wall_second"),
                    "s of play per s of wall time",
                    "median; " + std::to_string(int(m("BM_AutoplayedMatch", "play_seconds"))) +
                        " s of play a match, drawn at 1280x720");
    });
    return runBenchmarks(argc, argv, reporter, 5);
}
