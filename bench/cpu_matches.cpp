// How the computer opponent does in whole matches: seeded headless matches of the desktop program
// without drawing, each level against the autoplay player and against the levels below it, and the
// win/draw/loss table. The computer's team alternates with the seed (odd seeds team 1, even team 2), so
// neither end of the pitch is favoured; the matches run side by side. Options before the benchmark's
// own: --matches=N (50 a pairing), --period=SECONDS (30), --jobs=J (half the cores).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FigureReporter.h"
#include "Spawn.h"

using namespace benchsupport;

namespace {

int matches = 50;
int period = 30;
int jobs = 0;

struct Pairing {
    const char* name;
    std::vector<std::string> args;  ///< the computer's options; the other side is the rest
};
const Pairing PAIRINGS[] = {
    {"level 1 vs autoplay", {"--cpu", "1", "--autoplay"}},
    {"level 2 vs autoplay", {"--cpu", "2", "--autoplay"}},
    {"level 3 vs autoplay", {"--cpu", "3", "--autoplay"}},
    {"level 2 vs level 1", {"--cpu", "2", "--cpu2", "1"}},
    {"level 3 vs level 2", {"--cpu", "3", "--cpu2", "2"}},
    {"level 3 vs level 1", {"--cpu", "3", "--cpu2", "1"}},
};

struct Table {
    int wins = 0, draws = 0, losses = 0, goalsFor = 0, goalsAgainst = 0, failed = 0;
};
std::map<std::string, Table> tables;

std::string tracePath(int seed) {
    return "/tmp/flick-bench-cpu-" + std::to_string(getpid()) + "-" + std::to_string(seed) + ".trace";
}

pid_t start(const Pairing& pairing, int seed) {
    const int team = seed % 2 == 1 ? 1 : 2;
    std::vector<std::string> args = {FLICK_PROGRAM, "--headless",         "--no-draw", "--mute",
                                     "--seed",      std::to_string(seed), "--period",  std::to_string(period),
                                     "--cpu-team",  std::to_string(team), "--trace",   tracePath(seed)};
    args.insert(args.end(), pairing.args.begin(), pairing.args.end());
    return spawnQuiet(args);
}

// The goals of teams 1 and 2 from the host's last statistics call (values 2 and 8); false without one.
bool finalScore(const std::string& trace, int& goals1, int& goals2) {
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line))
        if (line.find("\"call\":\"showStatistics\"") != std::string::npos) last = line;
    const size_t at = last.find("\"values\":[");
    if (at == std::string::npos) return false;
    int v[8] = {};
    if (std::sscanf(last.c_str() + at + 10, "%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7]) != 8)
        return false;
    goals1 = v[1];
    goals2 = v[7];
    return true;
}

void BM_Matches(benchmark::State& state, const Pairing& pairing) {
    Table table;
    for (auto _ : state) {
        table = Table();
        std::map<pid_t, int> running;  // pid -> seed
        int next = 1;
        auto finish = [&](pid_t pid, int status) {
            const int seed = running[pid];
            running.erase(pid);
            int g1 = 0, g2 = 0;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !finalScore(tracePath(seed), g1, g2)) {
                ++table.failed;
            } else {
                const int mine = seed % 2 == 1 ? g1 : g2, theirs = seed % 2 == 1 ? g2 : g1;
                table.goalsFor += mine;
                table.goalsAgainst += theirs;
                (mine > theirs ? table.wins : mine == theirs ? table.draws : table.losses) += 1;
            }
            std::remove(tracePath(seed).c_str());
        };
        while (next <= matches || !running.empty()) {
            while (next <= matches && int(running.size()) < jobs) {
                const pid_t pid = start(pairing, next);
                if (pid < 0) {
                    ++table.failed;
                } else {
                    running[pid] = next;
                }
                ++next;
            }
            int status = 0;
            const pid_t done = waitpid(-1, &status, 0);
            if (done < 0) break;
            if (running.count(done)) finish(done, status);
        }
    }
    tables[pairing.name] = table;
    if (table.failed) state.SkipWithError("some matches gave no result");
    state.counters["wins"] = table.wins;
    state.counters["draws"] = table.draws;
    state.counters["losses"] = table.losses;
}

}  // namespace

int main(int argc, char** argv) {
    // Our options first; the rest go to Google Benchmark.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::sscanf(argv[i], "--matches=%d", &matches) == 1 ||
            std::sscanf(argv[i], "--period=%d", &period) == 1 ||
            std::sscanf(argv[i], "--jobs=%d", &jobs) == 1)
            continue;
        rest.push_back(argv[i]);
    }
    if (jobs <= 0) jobs = std::max(1, int(std::thread::hardware_concurrency() + 1) / 2);
    for (const Pairing& p : PAIRINGS)
        benchmark::RegisterBenchmark(("BM_Matches/" + std::string(p.name)).c_str(), BM_Matches, p)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->Repetitions(1);
    FigureReporter reporter;
    for (const Pairing& p : PAIRINGS) {
        reporter.addFigure([name = std::string(p.name)](const FigureReporter::Medians&) {
            const Table& t = tables[name];
            const std::string detail = std::to_string(t.wins) + " won, " + std::to_string(t.draws) +
                                       " drawn, " + std::to_string(t.losses) + " lost of " +
                                       std::to_string(matches) + " seeded matches of 2 x " +
                                       std::to_string(period) + " s; goals " + std::to_string(t.goalsFor) +
                                       ":" + std::to_string(t.goalsAgainst);
            printFigure("computer " + name + " wins", 100.0 * t.wins / std::max(1, matches), "%", detail);
        });
    }
    int count = int(rest.size());
    return runBenchmarks(count, rest.data(), reporter, 1);
}
