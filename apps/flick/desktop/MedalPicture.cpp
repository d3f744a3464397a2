/*
 * Draws a medal from plain shapes, back to front, or a faint ring for a rank outside 1 to 3.
 */
#include "desktop/MedalPicture.h"

#include <vector>

#include "engine/render/DrawNode.h"

using namespace engine;

void drawMedal(DrawNode* node, const Vec2& at, float r, int rank) {
    if (rank < 1 || rank > 3) {
        const Color4F ring(1.0f, 1.0f, 1.0f, 0.45f);
        // Three thin circles at 0.82, 0.78 and 0.74 of the radius together read as one band.
        for (float w : {0.0f, 0.04f, 0.08f}) node->drawCircle(at, r * (0.82f - w), 0.0f, 40, false, ring);
        return;
    }
    const Color4F metal = rank == 3   ? Color4F(1.0f, 0.8f, 0.2f, 1.0f)
                          : rank == 2 ? Color4F(0.78f, 0.8f, 0.84f, 1.0f)
                                      : Color4F(0.8f, 0.5f, 0.25f, 1.0f);
    const Color4F ribbon(0.75f, 0.12f, 0.14f, 1.0f);
    const std::vector<Vec2> left = {at + Vec2(-0.9f * r, 1.9f * r), at + Vec2(-0.2f * r, 1.9f * r),
                                    at + Vec2(0.2f * r, 0.5f * r), at + Vec2(-0.4f * r, 0.5f * r)};
    const std::vector<Vec2> right = {at + Vec2(0.2f * r, 1.9f * r), at + Vec2(0.9f * r, 1.9f * r),
                                     at + Vec2(0.4f * r, 0.5f * r), at + Vec2(-0.2f * r, 0.5f * r)};
    // The ribbon has to come before the disc, which covers its lower ends half a radius above the
    // centre.
    node->drawPolygon(left, ribbon, 0.0f, ribbon);
    node->drawPolygon(right, Color4F(0.6f, 0.08f, 0.1f, 1.0f), 0.0f, ribbon);
    // The darker full disc stays visible as a rim 0.18 radii wide.
    node->drawSolidCircle(at, r, 0.0f, 48, Color4F(metal.r * 0.7f, metal.g * 0.7f, metal.b * 0.7f, 1.0f));
    node->drawSolidCircle(at, 0.82f * r, 0.0f, 48, metal);
}
