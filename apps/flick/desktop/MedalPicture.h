#pragma once
// The medal picture the desktop screens share: a disc in the metal of its rank hanging from a ribbon.
#include "engine/base/Types.h"

namespace engine {
class DrawNode;
}

/// Draws the medal of `rank` (3 gold, 2 silver, 1 bronze) with its disc of `radius` centred on `centre`;
/// the ribbon reaches 1.9 radii above the centre and 0.9 radii to each side. Any other rank draws an
/// empty ring of the same size: no medal won yet.
void drawMedal(engine::DrawNode* node, const engine::Vec2& centre, float radius, int rank);

/// The height of a medal picture of `radius`, from the bottom of the disc to the top of the ribbon.
inline float medalHeight(float radius) {
    return 2.9f * radius;
}
