#pragma once
// Multiplies a node's scale by factors over a duration.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class ScaleBy : public ActionInterval {
  public:
    /// Multiplies the target's scale by the factors over `duration` seconds.
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float startX_ = 1.0f, startY_ = 1.0f;
    float factorX_ = 1.0f, factorY_ = 1.0f;
};

}  // namespace engine
