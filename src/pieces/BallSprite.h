#pragma once
// The match ball: a damped dynamic circle with a shadow that stops dead below its minimum speed, and the
// owner of the ball's state machine (the referee for goals, own goals and goal kicks).
#include <memory>
#include <string>

#include "framework/StateMachine.h"
#include "pieces/BaseEntity.h"

class BaseLayer;
class MatchLayer;
class Telegram;

class BallSprite : public BaseEntity {
  public:
    explicit BallSprite(Field* field);
    ~BallSprite() override;

    /// Constructs the ball and loads its picture; null (and no object left behind) when the picture
    /// cannot be loaded. Scales the sprite to the field's ball diameter and autoreleases it. `match` is
    /// the match layer the ball plays in (borrowed), null for a ball outside a match (training).
    static BallSprite* spriteWithImage(const std::string& path, Field* field, MatchLayer* match = nullptr);

    /// Creates the body in the layer's world and adds the shadow to the layer. The ball must already be
    /// a child of the layer.
    void initPhysics(BaseLayer* layer);

    /// Per frame: stops a ball slower than minSpeed, then the sprite and shadow follow the body.
    void update(float dt) override;
    /// The centre spot.
    void resetPosition();
    /// The field-side corner of the large box in front of the waiting team's goal; unchanged when
    /// neither team waits.
    void setGoalKickPosition();
    /// Radius of the body, metres.
    float getRadius() const;

    using BaseEntity::setPosition;
    void setPosition(const engine::Vec2& p) override;
    void setPositionInVexel(const engine::Vec2& p) override;
    void setPositionInDevice(const b2Vec2& p) override;
    /// Overlaps a field piece when the centres are closer than the two radii; never anything else.
    bool isConflictingWithMe(BaseEntity* other) override;

    /// Hands the telegram to the current ball state; returns whether it was handled.
    bool HandleMessage(const Telegram& telegram);

    StateMachine<BallSprite>* getFSM() const { return stateMachine.get(); }
    /// The match layer the ball was created for; null in training scenes.
    MatchLayer* getMatchLayer() const { return matchLayer; }

    b2CircleShape circle;                                    ///< radius in metres
    engine::Sprite* shadow = nullptr;                        ///< child of the layer; borrowed
    MatchLayer* matchLayer = nullptr;                        ///< given at creation; borrowed
    float minSpeed;                                          ///< metres per second
    std::unique_ptr<StateMachine<BallSprite>> stateMachine;  ///< empty until the layer sets the first state
    bool faultOccurred = false;  ///< set by foul handling, cleared by the stopped state
};
