// Peak memory of whole headless matches of the desktop program, autoplayed to the final screen (two 20 s
// periods and the break): the most resident memory the process had (the kernel's high-water mark, what
// `/usr/bin/time -v` calls its maximum resident set size), drawn at 1280x720 and at 1920x1080, and
// with --no-draw. Each repetition plays the same seed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "FigureReporter.h"
#include "Spawn.h"

using namespace benchsupport;

namespace {

// Runs one match; its peak resident memory in MiB, or -1 when it failed.
double peakMiB(const std::vector<std::string>& extra) {
    const std::string trace = "/tmp/flick-bench-memory-" + std::to_string(getpid()) + ".trace";
    std::vector<std::string> args = {FLICK_PROGRAM, "--headless", "--autoplay", "--seed",  "3",
                                     "--period",    "20",         "--mute",     "--trace", trace};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = spawnQuiet(args);
    if (pid <= 0) return -1;
    int status = 0;
    struct rusage usage {};
    const bool ok = wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::remove(trace.c_str());
    return ok ? double(usage.ru_maxrss) / 1024.0 : -1;  // ru_maxrss is in KiB
}

void measure(benchmark::State& state, const std::vector<std::string>& extra) {
    double peak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        peak = peakMiB(extra);
        if (peak < 0) {
            state.SkipWithError("flick --autoplay failed");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["peak_MiB"] = peak;
}

void BM_PeakMemory720(benchmark::State& state) {
    measure(state, {"--size", "1280x720"});
}
void BM_PeakMemory1080(benchmark::State& state) {
    measure(state, {"--size", "1920x1080"});
}
void BM_PeakMemoryUndrawn(benchmark::State& state) {
    measure(state, {"--no-draw"});
}

}  // namespace

BENCHMARK(BM_PeakMemory720)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeakMemory1080)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeakMemoryUndrawn)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        printFigure("peak memory of a drawn match at 1280x720", m("BM_PeakMemory720", "peak_MiB"), "MiB",
                    "median maximum resident set; goal 80");
        printFigure("peak memory of a drawn match at 1920x1080", m("BM_PeakMemory1080", "peak_MiB"), "MiB",
                    "median maximum resident set; goal 120");
        printFigure("peak memory of an undrawn match", m("BM_PeakMemoryUndrawn", "peak_MiB"), "MiB",
                    "median maximum resident set, --no-draw");
    });
    return runBenchmarks(argc, argv, reporter, 3);
}
