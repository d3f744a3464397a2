/*
 * Turns a one-finger drag on an on-screen disc into a velocity that other code reads. A touch is
 * converted by touchPoint, tested against the background circle, and then passed to
 * updateVelocity, which sets both the velocity and the thumb's position. The active flag ties a
 * gesture together: it is set when a touch is accepted and cleared, after recentring, when the
 * touch ends or is cancelled. The field must be assigned before setIsPlayerOne, since that call
 * places the centre from which every deflection is measured.
 */
#include "pieces/Joystick.h"

#include <cmath>

#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/render/Sprite.h"
#include "field/Field.h"

Joystick* Joystick::create() {
    auto* joystick = new Joystick();
    if (!joystick->init()) {
        joystick->release();
        return nullptr;
    }
    joystick->autorelease();
    return joystick;
}

bool Joystick::init() {
    if (!engine::Layer::init()) return false;
    velocity = engine::Vec2();
    // Sized from the whole window height, not from the pitch.
    const float windowHeight = engine::Director::getInstance()->getWinSize().height;
    background = engine::Sprite::create(Resources::JOYSTICK_AREA);
    thumb = engine::Sprite::create(Resources::JOYSTICK_STICK);
    // Both heights are divisors in the scales below, so an empty picture is refused here.
    if (!background || !thumb || background->getContentSize().height <= 0.0f ||
        thumb->getContentSize().height <= 0.0f)
        return false;
    background->setScale(windowHeight * Layout::HEIGHT_RATIO__DEVICE_TO_JOYSTICK_BACKGROUND /
                         background->getContentSize().height);
    addChild(background, 0);
    thumb->setScale(windowHeight * Layout::HEIGHT_RATIO__DEVICE_TO_JOYSTICK_BUTTON /
                    thumb->getContentSize().height);
    addChild(thumb, 1);
    // Measured after scaling, because touches are compared in scaled size: a height of 200 at
    // scale 0.5 gives a radius of 50.
    backgroundRadius = background->getContentSize().height * background->getScaleY() / 2.0f;
    thumbRadius = thumb->getContentSize().height * thumb->getScaleY() / 2.0f;
    enableTouch();
    return true;
}

void Joystick::enableTouch() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

engine::Vec2 Joystick::touchPoint(engine::Touch* touch) const {
    engine::Vec2 p = touch->getLocation();
    if (layer) p.x = layer->convertToNodeSpace(p).x;
    return p;
}

bool Joystick::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = touchPoint(touch);
    // A touch exactly on the rim of the background still steers.
    if ((p - centre).length() > backgroundRadius || !isVisible()) return false;
    active = true;
    updateVelocity(p);
    return true;
}

void Joystick::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (active && isVisible()) updateVelocity(touchPoint(touch));
}

void Joystick::onTouchEnded(engine::Touch*, engine::Event*) {
    handleLastTouch();
}

void Joystick::onTouchCancelled(engine::Touch*, engine::Event*) {
    // A cancelled touch must recentre too, or the last velocity would stay in force with no finger
    // down.
    handleLastTouch();
}

void Joystick::setIsPlayerOne(bool flag) {
    if (!field) return;
    centre = field->getGoalKeeperStartingPos(flag ? Field::RIGHT : Field::LEFT);
    if (background) background->setPosition(centre);
    if (thumb) thumb->setPosition(centre);
}

// With radii of 100 (background) and 40 (thumb), a finger at (30, 40) from the centre is 50 away:
// velocity is (0.3, 0.4) and the thumb is held at (24, 32). At (0, 250) the velocity is capped at
// (0, 1).
void Joystick::updateVelocity(const engine::Vec2& point) {
    engine::Vec2 d = point - centre;
    engine::Vec2 p = point;
    const float dist = d.length();
    const float angle = std::atan2(d.y, d.x);
    const engine::Vec2 unit(std::cos(angle), std::sin(angle));
    // Full speed at the rim of the background; the thumb stays within its own radius of the centre.
    if (dist > backgroundRadius) d = unit * backgroundRadius;
    if (dist > thumbRadius) p = centre + unit * thumbRadius;
    velocity = backgroundRadius > 0.0f ? d / backgroundRadius : engine::Vec2();
    if (thumb) thumb->setPosition(p);
}

void Joystick::resetJoystick() {
    updateVelocity(centre);
}

bool Joystick::handleLastTouch() {
    const bool wasActive = active;
    // A second call finds active false and changes nothing.
    if (active) {
        resetJoystick();
        active = false;
    }
    return wasActive;
}
