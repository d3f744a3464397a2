/*
 * Formats the frame number, a smoothed frame rate and the node count into a label that the
 * constructor makes once; without a label, draw() returns at once.
 */
#include "engine/render/StatsOverlay.h"

#include <cstdio>
#include <functional>

#include "engine/cache/FileUtils.h"
#include "engine/node/Node.h"
#include "engine/render/Label.h"

namespace engine {

namespace {
const char* FONT_CANDIDATES[] = {"fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// Counts the node itself plus all its descendants, so a scene with two childless children gives 3;
// node must not be null.
size_t countNodes(const Node* node) {
    size_t n = 1;
    for (const Node* child : node->getChildren()) n += countNodes(child);
    return n;
}
}  // namespace

StatsOverlay::StatsOverlay() {
    for (const char* font : FONT_CANDIDATES) {
        if (!FileUtils::getInstance()->isFileExist(font)) continue;
        label_ = Label::createWithTTF("", font, 14.0f);
        if (label_) {
            label_->retain();
            label_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
            label_->setPosition(4.0f, 4.0f);
            label_->enableOutline(Color4B::BLACK, 1);
            break;
        }
    }
}

StatsOverlay::~StatsOverlay() {
    if (label_) label_->release();
}

void StatsOverlay::draw(Renderer& renderer, uint64_t frames, float dt, Node* scene) {
    if (!label_) return;
    // The first call takes dt as it is; later ones move a tenth of the way towards it: 0.020
    // followed by 0.010 gives 0.019, shown as 52.6 fps.
    smoothedDt_ = smoothedDt_ <= 0.0f ? dt : smoothedDt_ * 0.9f + dt * 0.1f;
    char text[96];
    std::snprintf(text, sizeof text, "frame %llu  %.1f fps  %zu nodes",
                  static_cast<unsigned long long>(frames), smoothedDt_ > 0.0f ? 1.0f / smoothedDt_ : 0.0f,
                  scene ? countNodes(scene) : size_t(0));
    label_->setString(text);
    label_->visit(renderer, AffineTransform::IDENTITY);
}

}  // namespace engine
