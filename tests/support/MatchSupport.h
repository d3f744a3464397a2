#pragma once
// What the test harness and the benchmarks share to run a match headless without a test framework: the
// seed that gives chosen kick-off draws, and the match layer of the running scene.
#include <cstdint>
#include <initializer_list>

class PassAndPlayLayer;
namespace engine {
class Scene;
}

namespace matchsupport {

/// The smallest seed from `first` on whose draws (randomize(): 1 to 100), one per match started after
/// fixing it, are `draws` in order (throws std::runtime_error when none up to ten million is). The
/// kick-off draw is the first draw a new match makes. The seed source is left as it was.
uint64_t seedForDraws(std::initializer_list<int> draws, uint64_t first = 1);
/// The pass-and-play layer `scene` holds, or null.
PassAndPlayLayer* matchLayerOf(engine::Scene* scene);
/// The pass-and-play layer of the running scene, or null.
PassAndPlayLayer* runningMatchLayer();

}  // namespace matchsupport
