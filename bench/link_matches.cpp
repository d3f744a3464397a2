// Two desktop programs playing each other over loopback, autoplayed, undrawn, paced to real time (two
// 20 s periods, the break, the final screen): how far the passive side's simulation had drifted each time
// the active side's positions arrived (the largest distance over the seven bodies, metres; median and
// maximum over every correction of every match), how many bodies were shown gliding to their corrected
// place (those more than 5 cm off), and how many bytes each program sent in a match. The
// matches run a few pairs at a time; FLICK_LINK_MATCHES changes how many (20 by default), and with
// FLICK_LINK_KEEP set the traces are kept.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FigureReporter.h"
#include "Spawn.h"

using namespace benchsupport;

namespace {

// Launches the desktop program twice per match, one copy listening and one connecting, and gathers
// figures from the traces both write. A batch of pairs is started first, then awaited pair by
// pair, and readTrace appends each finished program's values to two vectors that span all matches.
// Those become counters, which main looks up by name and prints. A failed start or exit ends the
// benchmark with an error.
constexpr int PAIRS_AT_ONCE = 5;

// Plain data that can be copied freely: destroying a Pair neither stops nor awaits its processes.
// A pid of -1 means not started yet.
struct Pair {
    std::string dir;
    pid_t server = -1, joiner = -1;
};

// Both programs of a match get the same seed and period. The name only picks the trace file, so it
// must differ between two programs sharing a directory.
std::vector<std::string> common(const std::string& dir, const std::string& name, int seed) {
    return {FLICK_PROGRAM,
            "--headless",
            "--no-draw",
            "--mute",
            "--autoplay",
            "--seed",
            std::to_string(seed),
            "--period",
            "20",
            "--trace",
            dir + "/" + name + ".trace"};
}

// Needs pair.dir to exist. The server has to come first, because the joiner's command line
// contains the port the server was given. Returns false when no port appears in time or the joiner
// has no valid pid.
bool startPair(Pair& pair, int seed) {
    const std::string portFile = pair.dir + "/port";
    // A port file left from an earlier start would otherwise be read at once as the new server's
    // port.
    std::remove(portFile.c_str());
    std::vector<std::string> server = common(pair.dir, "server", seed);
    // Port 0 lets the system choose a free port, so pairs running together do not collide.
    server.insert(server.end(), {"--listen", "127.0.0.1:0", "--port-file", portFile});
    pair.server = spawnQuiet(server);
    std::string port;
    // Waits at most 400 * 25 ms = 10 s. While the file is missing or empty, port stays empty and
    // the loop goes on.
    for (int i = 0; i < 400 && port.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(portFile);
        std::getline(in, port);
    }
    if (port.empty()) return false;
    std::vector<std::string> joiner = common(pair.dir, "joiner", seed);
    joiner.insert(joiner.end(), {"--connect", "127.0.0.1:" + port});
    pair.joiner = spawnQuiet(joiner);
    return pair.joiner > 0;
}

/// Reads the snap errors, the bodies shown gliding and the bytes sent from one program's trace.
void readTrace(const std::string& path, std::vector<double>& snaps, std::vector<double>& bytes,
               double& glides) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        double value = 0;
        size_t at = line.find("\"snap\":{\"max_error_m\":");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "\"snap\":{\"max_error_m\":%lf", &value) == 1)
            snaps.push_back(value);
        at = line.find("\"glides\":");
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "\"glides\":%lf", &value) == 1)
            glides += value;
        at = line.find("\"link\":\"sent\",\"bytes\":");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "\"link\":\"sent\",\"bytes\":%lf", &value) == 1)
            bytes.push_back(value);
    }
}

// Takes a copy because it sorts. For 4, 1, 3, 2 the result is (2 + 3) / 2 = 2.5; an empty list
// gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_TwoProcessMatches(benchmark::State& state) {
    const char* count = std::getenv("FLICK_LINK_MATCHES");
    const int matches = count ? std::max(1, std::atoi(count)) : 20;
    char base[] = "/tmp/flick-bench-link-XXXXXX";
    if (!mkdtemp(base)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::vector<double> snaps, bytes;
    double glides = 0;
    for (auto _ : state) {
        for (int first = 0; first < matches; first += PAIRS_AT_ONCE) {
            std::vector<Pair> pairs;
            for (int m = first; m < std::min(matches, first + PAIRS_AT_ONCE); ++m) {
                Pair pair;
                pair.dir = std::string(base) + "/match" + std::to_string(m);
                mkdir(pair.dir.c_str(), 0700);
                if (!startPair(pair, 100 + m)) {
                    state.SkipWithError("a pair of programs did not start");
                    return;
                }
                pairs.push_back(pair);
            }
            for (Pair& pair : pairs) {
                // Both programs are waited for, whichever failed.
                const bool serverOk = exitedCleanly(pair.server);
                const bool joinerOk = exitedCleanly(pair.joiner);
                const bool ok = serverOk && joinerOk;
                if (!ok) {
                    state.SkipWithError(("a match failed; see " + pair.dir).c_str());
                    return;
                }
                readTrace(pair.dir + "/server.trace", snaps, bytes, glides);
                readTrace(pair.dir + "/joiner.trace", snaps, bytes, glides);
            }
        }
    }
    // FLICK_LINK_KEEP keeps the matches' traces for a look at what was corrected.
    if (std::getenv("FLICK_LINK_KEEP"))
        std::fprintf(stderr, "traces kept in %s\n", base);
    else
        std::system(("rm -rf '" + std::string(base) + "'").c_str());
    state.counters["matches"] = matches;
    state.counters["snaps"] = double(snaps.size());
    state.counters["glides"] = glides;
    state.counters["snap_median_m"] = median(snaps);
    state.counters["snap_max_m"] = snaps.empty() ? 0 : *std::max_element(snaps.begin(), snaps.end());
    double total = 0;
    for (double b : bytes) total += b;
    state.counters["bytes_per_program"] = bytes.empty() ? 0 : total / double(bytes.size());
    state.counters["bytes_per_match"] = total / matches;
}

}  // namespace

// One iteration already plays all the matches, so the library must not repeat it to fill its
// minimum time.
BENCHMARK(BM_TwoProcessMatches)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        const std::string over = std::to_string(int(m("BM_TwoProcessMatches", "matches"))) +
                                 " two-program matches, " +
                                 std::to_string(int(m("BM_TwoProcessMatches", "snaps"))) + " corrections";
        printFigure("snap error median", m("BM_TwoProcessMatches", "snap_median_m"), "m", over);
        printFigure("snap error max", m("BM_TwoProcessMatches", "snap_max_m"), "m", over);
        printFigure("bodies shown gliding", m("BM_TwoProcessMatches", "glides"), "bodies",
                    over + "; a correction over 5 cm glides over 0.2 s");
        printFigure("bytes sent per match", m("BM_TwoProcessMatches", "bytes_per_match"), "bytes",
                    "both programs together; the two pictures included");
    });
    return runBenchmarks(argc, argv, reporter, 1);
}
