/*
 * Finds a seed for wanted kick-off draws by trying seeds one after another, and finds the match
 * layer by looking through a scene's children.
 */
#include "support/MatchSupport.h"

#include <stdexcept>

#include "engine/base/Random.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "scenes/BaseLayer.h"
#include "scenes/PassAndPlayLayer.h"

namespace matchsupport {

uint64_t seedForDraws(std::initializer_list<int> draws, uint64_t first) {
    const bool wasFixed = engine::Random::hasFixedSeed();
    for (uint64_t seed = first; seed < first + 10000000; ++seed) {
        engine::Random::setFixedSeed(seed);
        bool all = true;
        // Drawing stops at the first mismatch. That is harmless, because the next seed restarts
        // the sequence.
        for (int draw : draws) all = all && randomize() == draw;
        if (all) {
            if (!wasFixed) engine::Random::clearFixedSeed();
            return seed;
        }
    }
    throw std::runtime_error("no seed gives the kick-off draws asked for");
}

PassAndPlayLayer* runningMatchLayer() {
    engine::Director* director = engine::Director::getInstanceIfExists();
    return matchLayerOf(director ? director->getRunningScene() : nullptr);
}

PassAndPlayLayer* matchLayerOf(engine::Scene* scene) {
    if (!scene) return nullptr;
    // Looks at direct children only and returns the first match; a layer nested deeper is not
    // found.
    for (engine::Node* child : scene->getChildren())
        if (auto* match = dynamic_cast<PassAndPlayLayer*>(child)) return match;
    return nullptr;
}

}  // namespace matchsupport
