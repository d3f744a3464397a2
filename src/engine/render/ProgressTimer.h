#pragma once
// Shows part of a sprite by a percentage: RADIAL reveals a pie wedge that grows clockwise from 12
// o'clock about the midpoint (counter-clockwise when reversed); BAR reveals a rectangle that grows from
// the midpoint along the bar change rate. The sprite's own colour, opacity and picture are used.
#include <vector>

#include "engine/node/ContentChange.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
  public:
    enum class Type { RADIAL, BAR };

    /// Retains `sprite`; null when `sprite` is null. Starts RADIAL at 0 %.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type type) {
        markContentChanged();
        type_ = type;
    }
    Type getType() const { return type_; }
    /// 0..100 (clamped).
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setReverseDirection(bool reverse) {
        markContentChanged();
        reverse_ = reverse;
    }
    bool isReverseDirection() const { return reverse_; }
    /// Centre of the radial wedge, or start of the bar, as a fraction of the sprite (default (0.5,0.5)).
    void setMidpoint(const Vec2& midpoint) {
        markContentChanged();
        midpoint_ = midpoint;
    }
    const Vec2& getMidpoint() const { return midpoint_; }
    /// BAR only: (1,0) grows horizontally, (0,1) vertically, (1,1) both.
    void setBarChangeRate(const Vec2& rate) {
        markContentChanged();
        barChangeRate_ = rate;
    }
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  protected:
    ProgressTimer() = default;

  private:
    Sprite* sprite_ = nullptr;  // retained
    Type type_ = Type::RADIAL;
    float percentage_ = 0.0f;
    bool reverse_ = false;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.0f, 1.0f};
    // Rebuilt by every draw; kept so that drawing allocates nothing once they have grown.
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> points_;
};

}  // namespace engine
