/*
 * Keeps at most one glide per node: start() records the gap between picture and node, advance()
 * shrinks it and drops the glides that have run out.
 */
#include "connected/SnapGlides.h"

#include <algorithm>

#include "engine/node/Node.h"

engine::Vec2 SnapGlides::offsetAt(const Glide& glide) {
    const float u = std::min(1.0f, glide.elapsed / SECONDS);
    // Smooth start and end: the picture leaves gently and settles without a visible stop.
    const float done = u * u * (3.0f - 2.0f * u);
    return glide.offset * (1.0f - done);
}

void SnapGlides::start(engine::Node* node, const engine::Vec2& from) {
    if (!node) return;
    // The current draw offset is added so that a second correction during a glide does not make
    // the picture jump.
    engine::Vec2 drawnAt = from + node->getDrawOffset();
    glides_.erase(std::remove_if(glides_.begin(), glides_.end(),
                                 [node](const Glide& glide) { return glide.node == node; }),
                  glides_.end());
    Glide glide;
    glide.node = node;
    // A node moved from x 10 to 16 with no earlier offset gives -6; after 0.1 s, u is 0.5 and -3
    // is left.
    glide.offset = drawnAt - node->getPosition();
    glides_.push_back(glide);
    node->setDrawOffset(glide.offset);
}

void SnapGlides::advance(float dt) {
    for (Glide& glide : glides_) {
        glide.elapsed += std::max(0.0f, dt);
        // Set before the erase below, because the step that ends a glide must still write the zero
        // offset.
        glide.node->setDrawOffset(offsetAt(glide));
    }
    glides_.erase(std::remove_if(glides_.begin(), glides_.end(),
                                 [](const Glide& glide) { return glide.elapsed >= SECONDS; }),
                  glides_.end());
}

void SnapGlides::finishAll() {
    for (const Glide& glide : glides_) glide.node->setDrawOffset(engine::Vec2());
    glides_.clear();
}
