#pragma once
// The computer player's finger: the touches it makes, in screen points (origin bottom-left, y up). The
// desktop program delivers them as a mouse or an injected touch would be; tests check them on the way.
#include "engine/base/Types.h"

namespace cpu {

class Hand {
  public:
    virtual ~Hand() = default;
    virtual void down(const engine::Vec2& at) = 0;
    virtual void move(const engine::Vec2& at) = 0;
    virtual void up(const engine::Vec2& at) = 0;
};

}  // namespace cpu
