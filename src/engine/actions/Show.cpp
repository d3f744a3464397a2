/*
 * Sets the target's visible flag on update, whatever the progress value, and does nothing without
 * a target.
 */
#include "engine/actions/Show.h"

#include "engine/node/Node.h"

namespace engine {

Show* Show::create() {
    Show* action = new Show();
    action->autorelease();
    return action;
}

Show* Show::clone() const {
    return create();
}

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

}  // namespace engine
