#pragma once
// One flat disc of a team and its whole flick control: a dynamic circle with a stack of pictures
// (shadow, disc, coat, reflection, selection ring) and the pull visuals. Dragging away from the disc and
// releasing off it gives an impulse opposite to the drag. Training drills use pieces without a team.
#include <string>

#include "pieces/BaseEntity.h"
#include "pieces/SoccerTeam.h"

class BaseLayer;
class PullLine;

namespace engine {
class Action;
class DrawNode;
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class FieldPiece : public BaseEntity {
  public:
    /// Tag of the selection ring's endless rotation.
    static constexpr int RING_ACTION_TAG = 450;

    /// Listens to touches from construction on (enableTouch).
    FieldPiece(Field* field, int coatId);
    ~FieldPiece() override;

    /// Constructs a training piece and loads the disc picture; null when it cannot be loaded. Scales the
    /// disc to the field's piece diameter and autoreleases it.
    static FieldPiece* spriteWithImage(const std::string& path, int coatId, Field* field);
    /// The same for a piece of a team.
    static FieldPiece* spriteWithImage(const std::string& path, int coatId, SoccerTeam* team, Field* field);

    /// Disc to p; coat to p with the disc's rotation; reflection, shadow, ring, pull circle and arrow to p.
    using BaseEntity::setPosition;
    void setPosition(const engine::Vec2& p) override;
    void setPositionInVexel(const engine::Vec2& p) override;
    void setPositionInDevice(const b2Vec2& p) override;
    /// Another piece: d < 2 × its radius (never itself); the ball: d < both radii; else false. Metres.
    bool isConflictingWithMe(BaseEntity* other) override;

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    /// Pull visuals at the start of a drag.
    virtual void helpTouchBegan(engine::Touch* touch);
    /// Dashed line, arrow and circle while dragging.
    virtual void helpTouchMoved(engine::Touch* touch);
    /// The flick: sound, force from the drag length, impulse opposite to the drag.
    virtual void helpTouchEnded(engine::Touch* touch, float multiplier);

    /// Training piece: no team, pictures on this layer.
    void initPhysics(BaseLayer* layer);
    /// Piece of a team: pictures on the team's layer.
    void initPhysics(SoccerTeam* team);
    /// Body, fixture and pictures; team and layer must be set.
    void initPhysics();
    /// Registers a swallowing one-by-one touch listener with this piece's scene-graph priority.
    void enableTouch();

    /// Per frame: stop or damp the body, pictures follow, ring shown by the team's state.
    void update(float dt) override;
    /// Stops a body at or below minSpeed; true when the body is not awake.
    bool isSleeping();
    /// Radius of the body, metres.
    float getVexelRadius() const;
    /// Disc, reflection, shadow and coat, 0 to 255.
    void changeButtonOpacity(float opacity);
    /// The game takes the current touch away: no flick on release, visuals cleared now.
    void cancelTouch();
    /// The selection ring turns 360 degrees every 5 s, forever (tag RING_ACTION_TAG).
    void runRingAnimation();

    /// Its team's player; needs a team.
    SoccerTeam::PLAYERS myTeamId() const;
    /// Both pieces belong to the same player; both need a team.
    bool SameTeam(const FieldPiece* other) const;

    /// Force of a pull of `distance` points against the longest pull `maxDistance`, capped at
    /// GameValues::FIELD_PIECE_MAX_FORCE.
    static float calculateForce(float distance, float maxDistance);
    /// Whether the point (screen points) lies in the disc's bounding box.
    bool isTouchingMe(float x, float y);
    /// Sends the last flick to the other device (code 200).
    void sendImpulse();

    /// Redraws the pull line from `from` to `to` (screen points) as dashes.
    void drawDashedLine(const engine::Vec2& from, const engine::Vec2& to);
    /// Touch location in screen points (x through the team's layer node space when there is a team).
    engine::Vec2 convertPoint(engine::Touch* touch);

    bool isKicker = false;                ///< its team's chosen kicker
    int touches = 0;                      ///< flicks made (statistics)
    int index = 0;                        ///< 0 to 2 within its team, set by SoccerTeam::addMe
    b2CircleShape circle;                 ///< radius in metres
    SoccerTeam* team = nullptr;           ///< owning team; null for training pieces; not owned
    int coatId;                           ///< Resources::getFieldPieceCoat number
    PullLine* lineNode = nullptr;         ///< pull line; child of the layer
    engine::Sprite* pullArrow = nullptr;  ///< children of the layer, each with its own z order
    engine::Sprite* shadow = nullptr;
    engine::Sprite* reflection = nullptr;
    engine::Sprite* coat = nullptr;
    engine::Sprite* pullCircle = nullptr;
    engine::Sprite* selectionRing = nullptr;
    float force = 0;                         ///< force of the last flick, 0 to FIELD_PIECE_MAX_FORCE
    engine::Action* ringRotation = nullptr;  ///< run by the ring; borrowed
    engine::Action* ringRepeat = nullptr;    ///< the endless repetition, tag RING_ACTION_TAG; borrowed
    BaseLayer* layer = nullptr;              ///< the game layer holding all pictures; not owned
    float minSpeed;                          ///< metres per second
    float maxSpeed;                          ///< metres per second
    float forceMultiplier = 0;               ///< of the flick in progress; 0 when none
    b2Vec2 direction{0.0f, 0.0f};            ///< unit vector centre to release point of the last flick
    bool touchEnabled = true;                ///< drills and the match layer switch it
    bool touchCancelled = false;             ///< set by cancelTouch until the touch ends
    engine::EventListenerTouchOneByOne* touchListener = nullptr;  ///< owned by the event dispatcher

  private:
    /// Clears the pull line and hides the pull circle and arrow.
    void hidePullVisuals();
};
