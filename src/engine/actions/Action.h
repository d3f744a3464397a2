#pragma once
// Something a node does over time, run by the ActionManager once per frame after the scheduler. An action
// is started on one target with startWithTarget(), advanced with step(dt) until isDone(), then stopped.
// Actions are made by the dozen for a banner or an animation and dropped when done: their memory comes
// from the small-object pool.
#include "engine/base/Ref.h"
#include "engine/base/SmallObjectPool.h"

namespace engine {

class Node;

class Action : public Ref, public Pooled {
  public:
    static constexpr int INVALID_TAG = -1;

    /// A fresh copy, not started, autoreleased.
    virtual Action* clone() const = 0;
    /// Binds the action to `target` and resets its progress.
    virtual void startWithTarget(Node* target);
    /// Called when the action ends or is removed; the target is forgotten.
    virtual void stop();
    /// Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    /// Applies the progress `t` (0 start .. 1 end).
    virtual void update(float t);
    virtual bool isDone() const;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTarget(Node* target) { target_ = target; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

}  // namespace engine
