/*
 * Turns one touch on a single button child into either a tap that announces a telegram or a drag
 * that moves the button. The touch handlers share state: the start of a touch finds the button and
 * fixes the start point and clamping bounds, the moves decide once whether it has become a drag,
 * and the end acts on that decision. What a tap does depends on the game mode read at release.
 * Both endings clear the drag flag and restore the scale, so the next touch starts fresh.
 */
#include "rules/FloatingMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "config/GameModes.h"
#include "config/GameProperties.h"
#include "connected/ConnectedTeamStates.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "field/Field.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "pieces/BallSprite.h"
#include "pieces/GoalKeeper.h"
#include "pieces/SoccerTeam.h"
#include "rules/RulesSupport.h"
#include "rules/TeamGKPreparingState.h"
#include "scenes/BaseLayer.h"
#include "scenes/MatchLayer.h"

FloatingMenu::FloatingMenu(Telegram::MESSAGE_TYPE type, int tag, BaseLayer* layer, Field* field)
    : type(type), tag(tag), layer(layer), field(field) {
    engine::Menu::init();
    // This menu answers touches itself; the menu's own item handling stays off.
    setEnabled(false);
    enableTouch();
    autorelease();
}

FloatingMenu::~FloatingMenu() = default;

FloatingMenu* FloatingMenu::create(Telegram::MESSAGE_TYPE type, int tag, BaseLayer* layer, Field* field) {
    return new FloatingMenu(type, tag, layer, field);
}

void FloatingMenu::enableTouch() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan accepts goes no further, so listeners behind the button don't
    // react to it; one it declines passes on to them.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) {
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](engine::Touch* touch, engine::Event* event) {
        onTouchCancelled(touch, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool FloatingMenu::isTouchingMe(float x, float y) {
    if (!button || !button->isVisible()) return false;
    engine::Vec2 point(x, y);
    if (layer && GameModes::isConnected(RulesSupport::gameMode(layer))) {
        // Only x goes through the layer; y stays in screen points. Callers must therefore pass the
        // raw touch location, since a converted one would have its x converted twice.
        point.x = layer->convertToNodeSpace(engine::Vec2(x, y)).x;
    }
    return button->getBoundingBox().containsPoint(point);
}

void FloatingMenu::scaleIn() {
    // Computed from baseScale rather than the current scale, so repeated calls don't shrink the
    // button further.
    if (button) button->setScale(baseScale * SCALE_FACTOR_CLICK);
}

void FloatingMenu::scaleOut() {
    if (button) button->setScale(baseScale);
}

namespace {

/// A touch location (screen points) in the layer's node space; unchanged without a layer.
engine::Vec2 inLayer(const BaseLayer* layer, const engine::Touch* touch) {
    return layer ? layer->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

}  // namespace

bool FloatingMenu::onTouchBegan(engine::Touch* touch, engine::Event*) {
    button = getChildByTag(tag);
    if (!button) return false;
    // The button's centre stays at least half its size away from the visible edges.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Measured before scaleIn, so the bounds come from the unpressed size: a box 60 wide in a
    // visible width of 480 lets x run from 30 to 450.
    const engine::Rect box = button->getBoundingBox();
    maxX = visible.width - 0.5f * box.size.width;
    minX = 0.5f * box.size.width;
    maxY = visible.height - 0.5f * box.size.height;
    minY = 0.5f * box.size.height;

    const engine::Vec2 location = touch->getLocation();
    if (!isTouchingMe(location.x, location.y)) return false;
    scaleIn();
    touchStart = inLayer(layer, touch);
    return true;
}

void FloatingMenu::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!button) return;
    touchPosition = inLayer(layer, touch);
    // Once set, the flag holds until the touch ends or is cancelled, so sliding back to the start
    // doesn't turn a drag into a tap.
    if (!dragging) {
        dragDelta = touchStart - touchPosition;
        // With a pressed box 57 wide the limit is 19, so a slide of 12 across and 16 down, length
        // 20, starts a drag, and this same event already moves the button.
        dragDistance = static_cast<float>(std::sqrt(static_cast<double>(dragDelta.x) * dragDelta.x +
                                                    static_cast<double>(dragDelta.y) * dragDelta.y));
        // A short slide still counts as a tap; beyond a third of the width the button follows the finger.
        if (dragDistance > button->getBoundingBox().size.width / 3.0f) dragging = true;
        if (!dragging) return;
    }
    // The upper bound is applied last, so it wins if the button is larger than the visible area
    // and minX exceeds maxX.
    touchPosition.x = std::min(std::max(touchPosition.x, minX), maxX);
    touchPosition.y = std::min(std::max(touchPosition.y, minY), maxY);
    button->setPosition(touchPosition);
}

void FloatingMenu::onTouchEnded(engine::Touch*, engine::Event*) {
    if (!dragging) {
        const int mode = RulesSupport::gameMode(layer);
        if (mode == GAME_MODE_TRAINING) {
            if (layer) layer->onMenuButtonClick(type);
        } else if (GameModes::isConnected(mode)) {
            auto* match = dynamic_cast<MatchLayer*>(layer);
            // Without a match layer and both teams, a connected tap announces nothing; the same
            // holds for types other than the two handled below.
            if (match && match->team1 && match->team2) {
                if (type == Telegram::KICK) {
                    // team2 is the fallback and its own state isn't tested.
                    SoccerTeam* team = match->team1->getFSM()->IsInState<ConnectedMatchMyTeamPlayingState>()
                                           ? match->team1
                                           : match->team2;
                    MessageHandler::getInstance().sendMessageToAndroid(
                        PeerProtocol::CMD_KICK,
                        PeerProtocol::formatInt(SoccerTeam::playerToInt(team->player)));
                    if (dispatcher) dispatcher->BroadCastMessage(Telegram::KICK);
                } else if (type == Telegram::GOALKEEPER_READY) {
                    SoccerTeam* team = nullptr;
                    for (SoccerTeam* candidate : {match->team1, match->team2}) {
                        auto* machine = candidate->getFSM();
                        // The first match wins, so team1 is taken if both are preparing; if
                        // neither is, nothing is broadcast or sent.
                        if (!team && (machine->IsInState<TeamGKPreparingState>() ||
                                      machine->IsInState<ConnectedMatchGKPreparingState>())) {
                            team = candidate;
                        }
                    }
                    if (team && team->goalKeeper && field) {
                        // Read before the broadcast, whose handlers may change the match, so the
                        // peer gets the position as it was at the tap.
                        const b2Vec2 keeper = field->getPosInVexel(team->goalKeeper->getPosition());
                        if (dispatcher) dispatcher->BroadCastMessage(Telegram::GOALKEEPER_READY);
                        MessageHandler::getInstance().sendMessageToAndroid(
                            PeerProtocol::CMD_GOALKEEPER_READY,
                            PeerProtocol::goalkeeperReadyText(SoccerTeam::playerToInt(team->player), keeper));
                    }
                }
            }
        } else if (dispatcher) {
            dispatcher->BroadCastMessage(type);
        }
    }
    dragging = false;
    scaleOut();
}

void FloatingMenu::onTouchCancelled(engine::Touch*, engine::Event*) {
    // A cancelled touch announces nothing, and a button already dragged stays where it was last
    // placed.
    dragging = false;
    scaleOut();
}
