// What one decision of the computer opponent costs at each level, in CPU time of the one thread that
// thinks: the candidate flicks it simulates on copies of the world (Box2D only, no drawing, no scene
// graph) and their scoring. The positions are taken from a plain headless match whenever everything
// rests and a team is to play, each in open play (where a decision also looks for a shot to announce)
// and as a shot of one disc; every level thinks about the same positions with the same seeds. Figures: the
// median and the longest decision per level, and the flicks it simulated per decision.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <type_traits>
#include <vector>

#include "BenchMatch.h"
#include "FigureReporter.h"
#include "cpu/ComputerPlayer.h"
#include "cpu/Planner.h"
#include "framework/State.h"
#include "pieces/SoccerTeam.h"
#include "rules/TeamPlayingState.h"
#include "scenes/PassAndPlayLayer.h"

using namespace benchsupport;

namespace {

constexpr size_t POSITIONS = 16;

template <typename A, typename B>
B secondParameter(int (*)(A, B));

double threadCpuMillis() {
    // The calling thread's CPU clock, in the time type clock_gettime fills.
    std::remove_pointer_t<decltype(secondParameter(&clock_gettime))> t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Positions at rest with a team in open play, from an untimed match.
const std::vector<cpu::Situation>& positions() {
    static const std::vector<cpu::Situation> list = [] {
        std::vector<cpu::Situation> found;
        BenchMatch match;
        int rest = 0;
        for (int frame = 0; frame < 30 * 600 && found.size() < POSITIONS; ++frame) {
            match.play();
            match.frameWithoutDrawing();
            PassAndPlayLayer* layer = match.layer();
            rest = layer->isGameSleeping() ? rest + 1 : 0;
            if (rest != 5) continue;
            for (int team = 1; team <= 2; ++team) {
                if (!(team == 1 ? layer->team1 : layer->team2)->getFSM()->IsInState<TeamPlayingState>())
                    continue;
                cpu::Situation s;
                if (!cpu::ComputerPlayer::situationFor(*layer, team, s)) continue;
                // The same position as an announced shot by its first disc: one flick at double force.
                cpu::Situation shot = s;
                shot.stage = cpu::Stage::KICK;
                shot.discs.resize(1);
                shot.mayAnnounceShot = false;
                found.push_back(std::move(s));
                found.push_back(std::move(shot));
            }
        }
        return found;
    }();
    return list;
}

struct Times {
    std::vector<double> millis;
    double rollouts = 0;
};
std::map<int, Times>& timesByLevel() {
    static std::map<int, Times> times;
    return times;
}

void BM_Decision(benchmark::State& state) {
    const cpu::Level level = cpu::Level::of(int(state.range(0)));
    const std::vector<cpu::Situation>& list = positions();
    if (list.empty()) {
        state.SkipWithError("no position to think about");
        return;
    }
    Times& times = timesByLevel()[level.number];
    size_t i = 0;
    double rollouts = 0;
    for (auto _ : state) {
        const cpu::Situation& s = list[i % list.size()];
        const double start = threadCpuMillis();
        const cpu::Decision d = cpu::decide(s, level, 1000 + i);
        times.millis.push_back(threadCpuMillis() - start);
        benchmark::DoNotOptimize(d.score);
        rollouts += d.rollouts;
        ++i;
    }
    times.rollouts += rollouts;
    state.counters["rollouts"] = rollouts / double(std::max<size_t>(1, i));
}

}  // namespace

BENCHMARK(BM_Decision)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(POSITIONS * 2);

int main(int argc, char** argv) {
    FigureReporter reporter;
    for (int level = 1; level <= 3; ++level) {
        reporter.addFigure([level](const FigureReporter::Medians&) {
            Times& t = timesByLevel()[level];
            if (t.millis.empty()) return;
            std::vector<double> sorted = t.millis;
            std::sort(sorted.begin(), sorted.end());
            const std::string what = "level " + std::to_string(level) + " decision";
            const std::string detail = std::to_string(sorted.size()) + " decisions on " +
                                       std::to_string(positions().size()) + " positions, thread CPU time";
            printFigure(what + " median", sorted[sorted.size() / 2], "ms", detail);
            printFigure(what + " max", sorted.back(), "ms", detail);
            printFigure(what + " rollouts", t.rollouts / double(sorted.size()), "flicks simulated", "mean");
        });
    }
    return runBenchmarks(argc, argv, reporter, 3);
}
