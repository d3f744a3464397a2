#pragma once
// A push button drawn from a normal, a pressed and an optional disabled picture (content size = the
// normal picture, anchor (0.5,0.5)). It claims touches that begin inside its bounds while it is visible
// (with all its ancestors) and enabled, swallows them, and reports the phases: BEGAN, MOVED, then ENDED
// when released inside its bounds or CANCELED otherwise (or when the system takes the touch away).
#include <functional>
#include <string>

#include "engine/node/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

class Button : public Node {
  public:
    using TouchEventType = engine::TouchEventType;
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    /// Null when the normal picture cannot be loaded; an empty or unloadable pressed (disabled) picture
    /// falls back to the normal one.
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "");
    ~Button() override;

    /// Swaps the pictures; false (nothing changed) when the normal one cannot be loaded.
    bool loadTextures(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage = "");
    bool loadTextureNormal(const std::string& image);
    bool loadTexturePressed(const std::string& image);
    bool loadTextureDisabled(const std::string& image);

    void addTouchEventListener(const TouchCallback& callback) { touchCallback_ = callback; }
    /// Called after ENDED, like a click.
    void addClickEventListener(const std::function<void(Ref*)>& callback) { clickCallback_ = callback; }

    /// A disabled button shows its disabled picture and ignores touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// Whether the button takes touches at all (enabled buttons do by default).
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    /// When on, the pressed button grows by the zoom scale (default 0.1, i.e. to 110 %).
    void setPressedActionEnabled(bool enabled) { pressedActionEnabled_ = enabled; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }
    void setSwallowTouches(bool swallow);
    /// True while a touch holds it down inside its bounds.
    bool isHighlighted() const { return highlighted_; }

    /// True when the world point lies inside the button's bounds.
    bool hitTest(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  protected:
    Button() = default;

  private:
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    void setHighlighted(bool highlighted);
    bool isShownOnScreen() const;
    void layoutPictures();

    Sprite* normal_ = nullptr;    // child
    Sprite* pressed_ = nullptr;   // child
    Sprite* disabled_ = nullptr;  // child
    EventListenerTouchOneByOne* listener_ = nullptr;
    TouchCallback touchCallback_;
    std::function<void(Ref*)> clickCallback_;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool highlighted_ = false;
    bool pressedActionEnabled_ = false;
    bool swallowTouches_ = true;
    float zoomScale_ = 0.1f;
    float scaleBeforePressX_ = 1.0f;
    float scaleBeforePressY_ = 1.0f;
};

}  // namespace engine
