// Heap allocations per frame of a pass-and-play match in play, every malloc, calloc, realloc and
// aligned allocation of the process counted (C libraries' included, operator new's through them). Frames are
// sorted by what happened in them:
// - state change: the layer's, a team's or the ball's state changed; told apart again by whether a banner
//   came with it (a foul's, a goal's), a touch (a flick's release), or neither;
// - show: the HUD's clock or moves text changed, or a banner or animation came or went on the layer
//   (a flick's release counts its move on the HUD, so its frame is one of these);
// - input: a touch phase was delivered, and nothing new was shown;
// - sound: a sound was played (a hit between bodies, mixed on SDL's dummy sound device), and nothing else
//   happened;
// - steady: none of these (bodies may move and collide, timers and rings turn).
// A steady frame should allocate nothing. Drawing a frame is counted apart.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "BenchMatch.h"
#include "FigureReporter.h"
#include "engine/audio/AudioEngine.h"
#include "hud/MatchHudLayer.h"
#include "scenes/PassAndPlayLayer.h"
#include "support/CountingMalloc.h"

// Every heap allocation of the process is counted, not only operator new: C code (SDL, its image and
// font libraries, libc) allocates through malloc and its relatives, which flickcountingmalloc defines.
using countingmalloc::allocations;
using countingmalloc::counting;

using namespace benchsupport;

namespace {

constexpr int FRAMES = 1800;  // a minute of play

struct Tally {
    long allocations = 0;
    long frames = 0;
    long worst = 0;
    void add(long n) {
        allocations += n;
        ++frames;
        worst = std::max(worst, n);
    }
    double perFrame() const { return frames ? double(allocations) / double(frames) : 0.0; }
};

void BM_FrameAllocations(benchmark::State& state) {
    Tally steady, input, sound, show, change, text, changeAlone, changeWithBanner, changeWithTouch;
    for (auto _ : state) {
        state.PauseTiming();
        BenchMatch match(60);
        // Sounds go to SDL's dummy device, as in a headless run, so that a play reaches the mixer.
        engine::AudioEngine::getInstance()->setMuted(false);
        state.ResumeTiming();
        for (int i = 0; i < FRAMES; ++i) {
            match.play();
            const std::string before = match.stateKey();
            MatchHudLayer* hud = match.layer()->getHud();
            const std::string shownBefore = hud->getTimeText() + "/" + hud->getMovesText();
            const size_t childrenBefore = match.layer()->getChildren().size();
            const uint64_t soundsBefore = engine::AudioEngine::getInstance()->getPlayLog().total();
            const size_t flicksBefore = match.impulses().size();
            const bool touching = match.touchPending();
            allocations = 0;
            counting = true;
            match.frameWithoutDrawing();
            counting = false;
            const long n = allocations;
            if (match.stateKey() != before) {
                change.add(n);
                // A foul's or a goal's banner comes with its state change; a flick's release starts the
                // ball moving and turns its piece's ring.
                if (match.layer()->getChildren().size() != childrenBefore)
                    changeWithBanner.add(n);
                else if (touching)
                    changeWithTouch.add(n);
                else
                    changeAlone.add(n);
            } else if (hud->getTimeText() + "/" + hud->getMovesText() != shownBefore ||
                       match.layer()->getChildren().size() != childrenBefore) {
                show.add(n);
                if (match.layer()->getChildren().size() == childrenBefore) text.add(n);
            } else if (touching || match.impulses().size() != flicksBefore) {
                input.add(n);
            } else if (engine::AudioEngine::getInstance()->getPlayLog().total() != soundsBefore) {
                sound.add(n);
            } else {
                steady.add(n);
            }
        }
    }
    state.counters["steady_frames"] = double(steady.frames);
    state.counters["allocs_per_steady_frame"] = steady.perFrame();
    state.counters["worst_steady_frame"] = double(steady.worst);
    state.counters["allocs_per_input_frame"] = input.perFrame();
    state.counters["allocs_per_sound_frame"] = sound.perFrame();
    state.counters["input_frames"] = double(input.frames);
    state.counters["sound_frames"] = double(sound.frames);
    // Whether the sounds reached an open mixer device (0: they were only recorded).
    state.counters["sound_device_open"] = engine::AudioEngine::getInstance()->isSilent() ? 0.0 : 1.0;
    engine::AudioEngine::getInstance()->setMuted(true);
    state.counters["allocs_per_show_frame"] = show.perFrame();
    state.counters["allocs_per_text_frame"] = text.perFrame();
    state.counters["worst_text_frame"] = double(text.worst);
    state.counters["text_frames"] = double(text.frames);
    state.counters["allocs_per_state_change"] = change.perFrame();
    state.counters["state_changes"] = double(change.frames);
    state.counters["allocs_per_state_change_alone"] = changeAlone.perFrame();
    state.counters["worst_state_change_alone"] = double(changeAlone.worst);
    state.counters["state_changes_alone"] = double(changeAlone.frames);
    state.counters["allocs_per_state_change_with_touch"] = changeWithTouch.perFrame();
    state.counters["state_changes_with_touch"] = double(changeWithTouch.frames);
    state.counters["allocs_per_state_change_with_banner"] = changeWithBanner.perFrame();
    state.counters["state_changes_with_banner"] = double(changeWithBanner.frames);
}

void BM_DrawAllocations(benchmark::State& state) {
    BenchMatch match(60);
    long total = 0, worst = 0, frames = 0, steadyFrames = 0, steadyTotal = 0, steadyWorst = 0, none = 0;
    long laterFrames = 0, laterTotal = 0, laterWorst = 0, laterAllocating = 0;
    for (auto _ : state) {
        match.play();
        match.frameWithoutDrawing();
        // A frame that shows nothing new: no new HUD text, no node come or gone on the layer.
        MatchHudLayer* hud = match.layer()->getHud();
        const std::string shown = hud->getTimeText() + "/" + hud->getMovesText();
        const size_t children = match.layer()->getChildren().size();
        allocations = 0;
        counting = true;
        match.draw();
        counting = false;
        const long n = allocations;
        total += n;
        worst = std::max(worst, n);
        ++frames;
        if (n == 0) ++none;
        static std::string lastShown;
        static size_t lastChildren = 0;
        // The first frames make the pictures drawing keeps; from the tenth on a frame shows steady play,
        // or new HUD text, or a banner come or gone.
        if (frames > 10) {
            ++laterFrames;
            laterTotal += n;
            laterWorst = std::max(laterWorst, n);
            if (n > 0) ++laterAllocating;
        }
        if (frames > 10 && shown == lastShown && children == lastChildren) {
            ++steadyFrames;
            steadyTotal += n;
            steadyWorst = std::max(steadyWorst, n);
        }
        lastShown = shown;
        lastChildren = children;
    }
    state.counters["allocs_per_draw"] = double(total) / double(frames);
    state.counters["worst_draw"] = double(worst);
    state.counters["steady_draws"] = double(steadyFrames);
    state.counters["draws_without_allocation"] = double(none) / double(frames);
    state.counters["allocs_per_steady_draw"] =
        steadyFrames ? double(steadyTotal) / double(steadyFrames) : 0.0;
    state.counters["worst_steady_draw"] = double(steadyWorst);
    state.counters["later_draws"] = double(laterFrames);
    state.counters["allocs_per_later_draw"] = laterFrames ? double(laterTotal) / double(laterFrames) : 0.0;
    state.counters["worst_later_draw"] = double(laterWorst);
    state.counters["later_draws_allocating"] = double(laterAllocating);
}

}  // namespace

BENCHMARK(BM_FrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);
// Past the end of the first period (a minute of play), so that its banner is drawn too.
BENCHMARK(BM_DrawAllocations)->Unit(benchmark::kMicrosecond)->Iterations(1900);

int main(int argc, char** argv) {
    // Sounds reach a real mixer device: SDL's dummy driver, which mixes as a sound card's would (also
    // when the benchmark is run on its own, outside scripts/run-bench.sh).
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    FigureReporter reporter;
    reporter.addFigure([](const FigureReporter::Medians& m) {
        printFigure("heap allocations per steady frame", m("BM_FrameAllocations", "allocs_per_steady_frame"),
                    "allocations",
                    "no touch, sound, state change, new HUD text or banner; worst " +
                        std::to_string(long(m("BM_FrameAllocations", "worst_steady_frame"))) + ", over " +
                        std::to_string(long(m("BM_FrameAllocations", "steady_frames"))) + " frames");
        printFigure("heap allocations per frame with a touch",
                    m("BM_FrameAllocations", "allocs_per_input_frame"), "allocations",
                    "mean over " + std::to_string(long(m("BM_FrameAllocations", "input_frames"))) +
                        " frames without new HUD text");
        printFigure("heap allocations per frame with a sound",
                    m("BM_FrameAllocations", "allocs_per_sound_frame"), "allocations",
                    "mean over " + std::to_string(long(m("BM_FrameAllocations", "sound_frames"))) +
                        " frames with only a sound, " +
                        (m("BM_FrameAllocations", "sound_device_open") > 0.5
                             ? "mixed on an open sound device (SDL's dummy driver)"
                             : "NO sound device open: the sounds were only recorded"));
        printFigure("heap allocations per frame with a new HUD text or banner",
                    m("BM_FrameAllocations", "allocs_per_show_frame"), "allocations", "mean");
        printFigure("heap allocations per frame with only a new HUD text",
                    m("BM_FrameAllocations", "allocs_per_text_frame"), "allocations",
                    "mean over " + std::to_string(long(m("BM_FrameAllocations", "text_frames"))) +
                        " frames whose clock or moves text changed and no node came or went; worst " +
                        std::to_string(long(m("BM_FrameAllocations", "worst_text_frame"))));
        auto over = [&m](const char* frames) {
            return "mean over " + std::to_string(long(m("BM_FrameAllocations", frames))) + " frames";
        };
        printFigure("heap allocations per state change", m("BM_FrameAllocations", "allocs_per_state_change"),
                    "allocations", over("state_changes") + ", all kinds below");
        printFigure("heap allocations per state change alone",
                    m("BM_FrameAllocations", "allocs_per_state_change_alone"), "allocations",
                    over("state_changes_alone") + " without a touch or banner; worst " +
                        std::to_string(long(m("BM_FrameAllocations", "worst_state_change_alone"))) +
                        " (a turn's end changes both teams' states)");
        printFigure("heap allocations per state change by a touch",
                    m("BM_FrameAllocations", "allocs_per_state_change_with_touch"), "allocations",
                    over("state_changes_with_touch") + " (a flick's release: the ball moves, a ring turns)");
        printFigure(
            "heap allocations per state change with a banner",
            m("BM_FrameAllocations", "allocs_per_state_change_with_banner"), "allocations",
            over("state_changes_with_banner") + " (a foul's or goal's banner: its label and actions)");
        printFigure("heap allocations per drawn frame", m("BM_DrawAllocations", "allocs_per_draw"),
                    "allocations",
                    "mean over every drawn frame, the first ones making the kept pictures; worst " +
                        std::to_string(long(m("BM_DrawAllocations", "worst_draw"))));
        printFigure("heap allocations per drawn frame after warm-up",
                    m("BM_DrawAllocations", "allocs_per_later_draw"), "allocations",
                    "mean over " + std::to_string(long(m("BM_DrawAllocations", "later_draws"))) +
                        " drawn frames from the eleventh on, new HUD text and banners included; worst " +
                        std::to_string(long(m("BM_DrawAllocations", "worst_later_draw"))) + ", " +
                        std::to_string(long(m("BM_DrawAllocations", "later_draws_allocating"))) +
                        " frames allocating");
        printFigure("heap allocations per steady drawn frame",
                    m("BM_DrawAllocations", "allocs_per_steady_draw"), "allocations",
                    "mean over " + std::to_string(long(m("BM_DrawAllocations", "steady_draws"))) +
                        " drawn frames from the eleventh on without new HUD text or banner; worst " +
                        std::to_string(long(m("BM_DrawAllocations", "worst_steady_draw"))));
        printFigure("drawn frames without any allocation",
                    100.0 * m("BM_DrawAllocations", "draws_without_allocation"), "%", "of all drawn frames");
    });
    return runBenchmarks(argc, argv, reporter, 3);
}
