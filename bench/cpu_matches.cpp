// How the computer opponent does in whole matches: seeded headless matches of the desktop program
// without drawing, each level against the autoplay player and against the levels below it, and the
// win/draw/loss table. The computer's team alternates with the seed (odd seeds team 1, even team 2), so
// neither end of the pitch is favoured; the matches run side by side. Between two levels it also prints
// the share of the decided matches the higher level won. A match that gives no result is named with
// its seed and why (could not start, exit status, signal, no statistics, or killed after the time
// limit). The matches run a private copy of the program, so that a rebuild meanwhile cannot break them.
// Options before the benchmark's own: --matches=N (50 a pairing), --period=SECONDS (30), --jobs=J (half
// the cores), --timeout=SECONDS (a match's wall-clock limit, 600).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
int timeoutSeconds = 600;
std::string program = FLICK_PROGRAM;  ///< the copy the matches run

struct Pairing {
    const char* name;
    std::vector<std::string> args;  ///< the computer's options; the other side is the rest
    bool levels;                    ///< both sides are levels of the computer
};
const Pairing PAIRINGS[] = {
    {"level 1 vs autoplay", {"--cpu", "1", "--autoplay"}, false},
    {"level 2 vs autoplay", {"--cpu", "2", "--autoplay"}, false},
    {"level 3 vs autoplay", {"--cpu", "3", "--autoplay"}, false},
    {"level 2 vs level 1", {"--cpu", "2", "--cpu2", "1"}, true},
    {"level 3 vs level 2", {"--cpu", "3", "--cpu2", "2"}, true},
    {"level 3 vs level 1", {"--cpu", "3", "--cpu2", "1"}, true},
};

struct Table {
    int wins = 0, draws = 0, losses = 0, goalsFor = 0, goalsAgainst = 0, failed = 0;
    std::vector<std::string> failures;  ///< "seed N: why", one per match without a result
};
std::map<std::string, Table> tables;

std::string tracePath(int seed) {
    return "/tmp/flick-bench-cpu-" + std::to_string(getpid()) + "-" + std::to_string(seed) + ".trace";
}

pid_t start(const Pairing& pairing, int seed) {
    const int team = seed % 2 == 1 ? 1 : 2;
    std::vector<std::string> args = {program,      "--headless",         "--no-draw", "--mute",
                                     "--seed",     std::to_string(seed), "--period",  std::to_string(period),
                                     "--cpu-team", std::to_string(team), "--trace",   tracePath(seed)};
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
        struct Running {
            int seed;
            std::chrono::steady_clock::time_point started;
            bool killed = false;
        };
        std::map<pid_t, Running> running;
        int next = 1;
        auto fail = [&](int seed, const std::string& why) {
            ++table.failed;
            table.failures.push_back("seed " + std::to_string(seed) + ": " + why);
            std::fprintf(stderr, "%s: seed %d gave no result: %s\n", pairing.name, seed, why.c_str());
        };
        auto finish = [&](pid_t pid, int status) {
            const Running match = running[pid];
            running.erase(pid);
            const int seed = match.seed;
            int g1 = 0, g2 = 0;
            if (match.killed) {
                fail(seed, "still running after " + std::to_string(timeoutSeconds) + " s, killed");
            } else if (WIFSIGNALED(status)) {
                fail(seed, std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                               strsignal(WTERMSIG(status)) + ")");
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                fail(seed, "exit status " + std::to_string(WEXITSTATUS(status)));
            } else if (!finalScore(tracePath(seed), g1, g2)) {
                fail(seed, "no final statistics in its trace");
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
                    fail(next, "could not start " + program);
                } else {
                    running[pid] = {next, std::chrono::steady_clock::now()};
                }
                ++next;
            }
            if (running.empty()) continue;
            int status = 0;
            const pid_t done = waitpid(-1, &status, WNOHANG);
            if (done < 0) break;
            if (done > 0) {
                if (running.count(done)) finish(done, status);
                continue;
            }
            // None has ended: a match past the time limit is stopped (and reaped above once gone).
            const auto now = std::chrono::steady_clock::now();
            for (auto& [pid, match] : running)
                if (!match.killed && now - match.started > std::chrono::seconds(timeoutSeconds)) {
                    kill(pid, SIGKILL);
                    match.killed = true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
            std::sscanf(argv[i], "--jobs=%d", &jobs) == 1 ||
            std::sscanf(argv[i], "--timeout=%d", &timeoutSeconds) == 1)
            continue;
        rest.push_back(argv[i]);
    }
    if (jobs <= 0) jobs = std::max(1, int(std::thread::hardware_concurrency() + 1) / 2);
    if (timeoutSeconds <= 0) timeoutSeconds = 600;
    // A private copy of the program: a rebuild while the matches run replaces the build's file.
    const std::string copy = "/tmp/flick-bench-cpu-" + std::to_string(getpid()) + ".program";
    std::error_code copied;
    std::filesystem::copy_file(FLICK_PROGRAM, copy, std::filesystem::copy_options::overwrite_existing,
                               copied);
    if (!copied) program = copy;
    for (const Pairing& p : PAIRINGS)
        benchmark::RegisterBenchmark(("BM_Matches/" + std::string(p.name)).c_str(), BM_Matches, p)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->Repetitions(1);
    FigureReporter reporter;
    for (const Pairing& p : PAIRINGS) {
        reporter.addFigure([name = std::string(p.name), levels = p.levels](const FigureReporter::Medians&) {
            const Table& t = tables[name];
            std::string detail = std::to_string(t.wins) + " won, " + std::to_string(t.draws) + " drawn, " +
                                 std::to_string(t.losses) + " lost of " + std::to_string(matches) +
                                 " seeded matches of 2 x " + std::to_string(period) + " s; goals " +
                                 std::to_string(t.goalsFor) + ":" + std::to_string(t.goalsAgainst);
            if (t.failed) detail += "; " + std::to_string(t.failed) + " without a result";
            printFigure("computer " + name + " wins", 100.0 * t.wins / std::max(1, matches), "%", detail);
            if (levels)
                printFigure("computer " + name + " wins of the decided",
                            100.0 * t.wins / std::max(1, t.wins + t.losses), "%",
                            std::to_string(t.wins) + " of " + std::to_string(t.wins + t.losses) + " decided");
            for (const std::string& f : t.failures)
                std::printf("  %s without a result: %s\n", name.c_str(), f.c_str());
        });
    }
    int count = int(rest.size());
    const int status = runBenchmarks(count, rest.data(), reporter, 1);
    if (program != FLICK_PROGRAM) std::remove(program.c_str());
    return status;
}
