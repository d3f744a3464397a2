/*
 * Clears the target's visible flag on update, whatever the progress value, and does nothing
 * without a target.
 */
#include "engine/actions/Hide.h"

#include "engine/node/Node.h"

namespace engine {

Hide* Hide::create() {
    Hide* action = new Hide();
    action->autorelease();
    return action;
}

Hide* Hide::clone() const {
    return create();
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

}  // namespace engine
