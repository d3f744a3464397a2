#pragma once
// A team's goalkeeper: a very heavy rectangular body in the small box in front of its goal. It is never
// flicked; while its joystick is steered it slides inside its moving area, otherwise it stands still.
#include <string>

#include "engine/base/Types.h"
#include "field/Field.h"
#include "pieces/BaseEntity.h"

class BaseLayer;
class Joystick;
class SoccerTeam;

class GoalKeeper : public BaseEntity {
  public:
    /// Creates its (hidden) joystick.
    explicit GoalKeeper(Field* field);
    ~GoalKeeper() override;

    /// Constructs and loads the picture; null when it cannot be loaded. Scales the sprite to exactly
    /// keeperWidth × keeperHeight, autoreleases it and sets the moving area to the whole play area.
    static GoalKeeper* spriteWithImage(const std::string& path, Field* field);
    /// The same, with its team.
    static GoalKeeper* spriteWithImage(const std::string& path, SoccerTeam* team, Field* field);

    /// The goalkeeper and its shadow go to p, screen points.
    using BaseEntity::setPosition;
    void setPosition(const engine::Vec2& p) override;
    void setPositionInVexel(const engine::Vec2& p) override;
    void setPositionInDevice(const b2Vec2& p) override;
    /// Always false.
    bool isConflictingWithMe(BaseEntity* other) override;

    /// team = the argument, then initPhysics on that team's layer.
    virtual void initPhysics(SoccerTeam* team);
    /// Body, fixture, shadow; adds the joystick to the layer at z 10. Training drills call it directly.
    virtual void initPhysics(BaseLayer* layer);

    /// Per frame: stopped unless steered; steered, moves up to GOAL_KEEPER_MAX_SPEED points per frame.
    void update(float dt) override;
    /// The centre of that side's small box.
    void resetPosition(Field::Side side);
    /// Allowed centre positions: r (screen points) shrunk so the whole goalkeeper stays inside with a
    /// margin of 5 % of r's width.
    void setMovingArea(const engine::Rect& r);
    /// Moves the body to where the sprite is.
    void updateBody();
    /// Goalkeeper and shadow, 0 to 255.
    void changeButtonOpacity(float opacity);

    Joystick* getJoystick() const { return joystick; }

    SoccerTeam* team = nullptr;        ///< owning team; null in training drills; not owned
    engine::Rect movingArea;           ///< allowed positions of the centre, screen points
    b2PolygonShape box;                ///< half-extents in metres
    engine::Sprite* shadow = nullptr;  ///< child of the layer; borrowed
    Joystick* joystick = nullptr;      ///< retained by the goalkeeper for its life; also a child of the layer
};
