#pragma once
// The on-screen joystick that steers a goalkeeper while a shot or foul kick is defended: a background
// circle and a thumb. Its deflection, each component in −1 … 1, is read by the goalkeeper every frame.
#include "engine/base/Types.h"
#include "engine/node/Layer.h"

class Field;

namespace engine {
class Event;
class Sprite;
class Touch;
}  // namespace engine

class Joystick : public engine::Layer {
  public:
    /// Creates and initialises a joystick; null when init fails. Autoreleased.
    static Joystick* create();

    /// Background and thumb sized from the window height; touch enabled; velocity (0, 0).
    bool init() override;

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    /// Centre on the start position of the RIGHT goalkeeper when true, of the LEFT one when false.
    void setIsPlayerOne(bool flag);
    /// Deflection towards p (screen points): thumb kept within thumbRadius, full speed at backgroundRadius.
    void updateVelocity(const engine::Vec2& p);
    /// Thumb back to the centre, velocity (0, 0).
    void resetJoystick();
    /// Ends steering; returns whether it was active.
    bool handleLastTouch();
    /// Swallowing one-by-one touch listener with this layer's scene-graph priority.
    void enableTouch();
    /// Touch location in screen points (x through the layer's node space when a layer is set).
    engine::Vec2 touchPoint(engine::Touch* touch) const;

    Field* field = nullptr;                ///< the pitch; not owned
    engine::Sprite* background = nullptr;  ///< child
    engine::Sprite* thumb = nullptr;       ///< child
    bool active = false;                   ///< a touch is steering
    engine::Vec2 centre;                   ///< screen points
    engine::Vec2 velocity;                 ///< deflection, each component in −1 … 1
    float backgroundRadius = 0;            ///< points
    float thumbRadius = 0;                 ///< points
    engine::Node* layer = nullptr;         ///< the match layer, for converting touches; not owned
};
