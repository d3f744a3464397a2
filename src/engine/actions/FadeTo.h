#pragma once
// Changes a node's opacity; the last step sets the end opacity exactly.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class FadeTo : public ActionInterval {
  public:
    /// Changes the opacity to `opacity` (0..255) in `duration` seconds.
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    uint8_t start_ = 255;
    uint8_t end_ = 255;
};

}  // namespace engine
