/*
 * Shows one of up to three child pictures and turns touches into button callbacks. create()
 * registers a touch listener whose handlers update the highlight and then call the user's
 * callbacks. State changes end in layoutPictures(), which picks the visible picture from the
 * enabled and highlighted flags. Handlers hold a reference to the button while they run, because a
 * callback may remove it.
 */
#include "engine/input/Button.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"

namespace engine {

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage) {
    Button* button = new Button();
    if (!button->init() || !button->loadTextures(normalImage, pressedImage, disabledImage)) {
        delete button;
        return nullptr;
    }
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    button->listener_ = EventListenerTouchOneByOne::create();
    // This reference belongs to the button and is given up in the destructor; the dispatcher takes
    // its own. The handlers capture a plain pointer, as a retained one would form a cycle of
    // button, listener and handler.
    button->listener_->retain();
    button->listener_->setSwallowTouches(true);
    button->listener_->onTouchBegan = [button](Touch* t, Event* e) { return button->onTouchBegan(t, e); };
    button->listener_->onTouchMoved = [button](Touch* t, Event* e) { button->onTouchMoved(t, e); };
    button->listener_->onTouchEnded = [button](Touch* t, Event* e) { button->onTouchEnded(t, e); };
    button->listener_->onTouchCancelled = [button](Touch* t, Event* e) { button->onTouchCancelled(t, e); };
    button->getEventDispatcher()->addEventListenerWithSceneGraphPriority(button->listener_, button);
    button->autorelease();
    return button;
}

Button::~Button() {
    if (listener_) listener_->release();
}

bool Button::loadTextures(const std::string& normalImage, const std::string& pressedImage,
                          const std::string& disabledImage) {
    // The normal picture goes first because it alone can fail the call; at that point the other
    // two are still untouched.
    if (!loadTextureNormal(normalImage)) return false;
    loadTexturePressed(pressedImage);
    loadTextureDisabled(disabledImage);
    return true;
}

bool Button::loadTextureNormal(const std::string& image) {
    Sprite* sprite = Sprite::create(image);
    // The old picture is removed only after the new one has loaded, so a failure leaves the button
    // as it was.
    if (!sprite) return false;
    if (normal_) removeChild(normal_);
    normal_ = sprite;
    addChild(normal_);
    // The size must be set before layoutPictures(), which centres the pictures by it: a 100 x 40
    // picture puts all three at (50, 20).
    setContentSize(normal_->getContentSize());
    layoutPictures();
    return true;
}

bool Button::loadTexturePressed(const std::string& image) {
    Sprite* sprite = image.empty() ? nullptr : Sprite::create(image);
    if (pressed_) removeChild(pressed_);
    // An empty or unloadable name clears the pressed picture, and layoutPictures() then falls back
    // to the normal one.
    pressed_ = sprite;
    if (pressed_) addChild(pressed_);
    layoutPictures();
    return sprite != nullptr;
}

bool Button::loadTextureDisabled(const std::string& image) {
    Sprite* sprite = image.empty() ? nullptr : Sprite::create(image);
    if (disabled_) removeChild(disabled_);
    disabled_ = sprite;
    if (disabled_) addChild(disabled_);
    layoutPictures();
    return sprite != nullptr;
}

void Button::layoutPictures() {
    Vec2 centre(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    // The normal picture stands in whenever the state's own picture is absent. The loop below then
    // makes just the chosen sprite visible.
    Sprite* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && highlighted_ && pressed_)
        shown = pressed_;
    for (Sprite* sprite : {normal_, pressed_, disabled_}) {
        if (!sprite) continue;
        sprite->setPosition(centre);
        sprite->setVisible(sprite == shown);
    }
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Drops the highlight so that a button disabled in mid-press gets its scale back.
    if (!enabled) setHighlighted(false);
    // Still needed here, since setHighlighted() returns early when the highlight does not change.
    layoutPictures();
}

void Button::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Button::setHighlighted(bool highlighted) {
    // Without this return, a repeated highlight would save the already enlarged scale as the one
    // to restore. With scale 2 and zoom 0.1 the press gives 2.2, and the release must go back to
    // 2.
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    if (pressedActionEnabled_) {
        if (highlighted) {
            scaleBeforePressX_ = getScaleX();
            scaleBeforePressY_ = getScaleY();
            setScale(scaleBeforePressX_ * (1.0f + zoomScale_), scaleBeforePressY_ * (1.0f + zoomScale_));
        } else {
            setScale(scaleBeforePressX_, scaleBeforePressY_);
        }
    }
    layoutPictures();
}

bool Button::isShownOnScreen() const {
    // A hidden ancestor hides the button too, so the whole parent chain is checked.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool Button::hitTest(const Vec2& worldPoint) const {
    // Testing in the button's own coordinates lets a plain rectangle from (0, 0) to the content
    // size serve for a transformed button.
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
}

bool Button::onTouchBegan(Touch* touch, Event*) {
    // Returning false leaves the touch unclaimed, so it can go on to the next listener and this
    // button gets none of its later phases.
    if (!enabled_ || !touchEnabled_ || !isShownOnScreen() || !hitTest(touch->getLocation())) return false;
    RefPtr<Button> keep(this);  // a callback may remove the button
    setHighlighted(true);
    if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
    return true;
}

void Button::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Button> keep(this);
    // The highlight follows the finger out of the bounds and back in, while MOVED is reported
    // either way.
    setHighlighted(hitTest(touch->getLocation()));
    if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
}

void Button::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Button> keep(this);
    // Tested before the highlight is dropped, because that may shrink the button back and change
    // the answer. A button disabled during the touch ends with CANCELED.
    bool inside = hitTest(touch->getLocation()) && enabled_;
    setHighlighted(false);
    if (inside) {
        if (touchCallback_) touchCallback_(this, TouchEventType::ENDED);
        if (clickCallback_) clickCallback_(this);
    } else if (touchCallback_) {
        touchCallback_(this, TouchEventType::CANCELED);
    }
}

void Button::onTouchCancelled(Touch*, Event*) {
    RefPtr<Button> keep(this);
    setHighlighted(false);
    if (touchCallback_) touchCallback_(this, TouchEventType::CANCELED);
}

void Button::onEnter() {
    Node::onEnter();
}

void Button::onExit() {
    // Leaving the scene in mid-press must not leave the button enlarged or showing its pressed
    // picture.
    setHighlighted(false);
    Node::onExit();
}

// Nothing to draw here: the pictures are child sprites.
void Button::draw(Renderer&, const AffineTransform&) {}

}  // namespace engine
