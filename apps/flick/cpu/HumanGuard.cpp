#include "cpu/HumanGuard.h"

#include <cmath>
#include <string>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "framework/State.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"
#include "scenes/MatchLayer.h"

namespace cpu {

namespace {

// Served before every scene-graph listener (negative fixed priorities come first).
constexpr int PRIORITY = -100;

std::string stateOf(const SoccerTeam& team) {
    const State<SoccerTeam>* state = team.getFSM() ? team.getFSM()->getCurrentState() : nullptr;
    return state ? std::string(state->name) : std::string();
}

// The node's bounding box in screen points.
bool onNode(const engine::Node* node, const engine::Vec2& at) {
    return node && node->isVisible() && node->boundingBoxInWorldContains(at);
}

}  // namespace

HumanGuard::HumanGuard(int computerTouchId) : computerTouchId_(computerTouchId) {}

HumanGuard::~HumanGuard() {
    // The listener is kept alive by its own reference: one the dispatcher no longer holds (cleared, or
    // gone with the director) is only released, never handed back to it.
    if (!listener_) return;
    if (dispatcher_ && listener_->isRegistered()) dispatcher_->removeEventListener(listener_);
    listener_->release();
}

void HumanGuard::install(engine::EventDispatcher& dispatcher) {
    if (listener_) return;
    dispatcher_ = &dispatcher;
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // A taken touch ends here: its moves and its release reach nobody.
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return takes(touch->getId(), touch->getLocation());
    };
    listener_->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener_->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    listener_->onTouchCancelled = [](engine::Touch*, engine::Event*) {};
    listener_->retain();
    dispatcher.addEventListenerWithFixedPriority(listener_, PRIORITY);
}

bool HumanGuard::takes(int touchId, const engine::Vec2& at) const {
    // The computer's own touch must pass, or its flicks would be swallowed along with the
    // person's. An unset callback counts as no: without match or computerPlays nothing is taken.
    if (touchId == computerTouchId_ || (screenShown && screenShown())) return false;
    const MatchLayer* layer = match ? match() : nullptr;
    if (!layer) return false;
    for (int t = 1; t <= 2; ++t) {
        if (!computerPlays || !computerPlays(t)) continue;
        const SoccerTeam* team = t == 1 ? layer->team1 : layer->team2;
        if (!team) continue;
        for (const FieldPiece* piece : team->pieces)
            if (onNode(piece, at)) return true;
        const std::string state = stateOf(*team);
        if ((state == "TeamPlayingState" || state == "SelectKickPlayerState") &&
            onNode(layer->kickButton, at))
            return true;
        if (state == "TeamGKPreparingState") {
            if (onNode(layer->confirmButton, at)) return true;
            const Joystick* joystick = team->goalKeeper ? team->goalKeeper->joystick : nullptr;
            // Tested as a circle, so a touch in a corner of the joystick's bounding square is not
            // taken here.
            if (joystick && joystick->isVisible() &&
                std::hypot(at.x - joystick->centre.x, at.y - joystick->centre.y) <=
                    joystick->backgroundRadius)
                return true;
        }
    }
    return false;
}

}  // namespace cpu
