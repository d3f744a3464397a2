#include "engine/actions/RemoveSelf.h"

#include "engine/node/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* action = new RemoveSelf();
    action->cleanup_ = cleanup;
    action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}

void RemoveSelf::update(float) {
    // The removal may end this action (and free the node): nothing may touch target_ afterwards.
    if (Node* target = target_) target->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
