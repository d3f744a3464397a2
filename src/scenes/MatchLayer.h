#pragma once
// The abstract layer of a two-sided match: HUD, kick and confirm buttons, the two teams and the ball,
// the match frame loop, and the operations the rules need around a stoppage (halt and resume, foul-kick
// set-up, pushing pieces out of the goal boxes, the goalkeeper's clearance, the host's statistics).
#include <memory>

#include "framework/State.h"
#include "scenes/BaseLayer.h"

class BallSprite;
class FieldPiece;
class MatchHudLayer;

namespace engine {
class MenuItemImage;
}  // namespace engine

class MatchLayer : public BaseLayer {
  public:
    MatchLayer();
    ~MatchLayer() override;

    /// Animation queue; unless paused: physics step (5, 5), entity updates, ball then team machines,
    /// sprite-frame trim, and the foul rule while armed.
    void update(float dt) override;
    /// HUD, buttons, goal letters, teams (initTeams), formations, ball (initBall).
    bool init() override;
    /// Both teams rest and the ball's body is not awake.
    bool isGameSleeping() override;
    SoccerTeam* getTeam1() override { return team1; }
    SoccerTeam* getTeam2() override { return team2; }
    /// The host's showStatistics with the thirteen values of both teams and whether the match runs.
    void showStatisticsActivityFromJava() override;
    /// Also stops the 1 s timeGame timer; the frame loop keeps running the animation queue.
    void pauseGame() override;
    /// Also schedules timeGame every 1 s and update every frame.
    void unPauseGame() override;

    /// Freezes the match behind a host dialog: cancels a drag, pauses both turn timers, disables touches,
    /// hides both buttons, pauses the music, unschedules update, pauseGame.
    virtual void haltGame();
    /// Touches on, music resumed, unPauseGame.
    virtual void resumeGame();
    /// The goalkeeper's clearance: a random impulse on the ball along the field's length.
    virtual void applyGKShoot(float dt);
    /// The clearance's impulse on the ball, away from the goal it lies at: `u` (0 to 1) of the most it
    /// may turn off the field's length (45 degrees), up or `downwards`.
    void shootClearance(float u, bool downwards);
    /// 1 s timer while the match runs; does nothing here.
    virtual void timeGame(float dt);
    /// Creates team1 and team2 with their first states and adds them (addTeam).
    virtual void initTeams() = 0;
    /// Creates the ball with its first state (addBall).
    virtual void initBall() = 0;
    /// The foul rule, every frame while foulCheckArmed.
    virtual void handleFault() = 0;
    /// One-shot timer 3.5 s after a goal or own goal; resumes play.
    virtual void resumeGameAnimationGoal(float dt);
    /// A local flick was released: moveStarted = true (the connected layer also clears its outcome flags).
    virtual void onLocalMoveStarted();
    /// Half-time of a match between two devices: both teams wait in the connected waiting state. Only the
    /// connected layer has those states; nothing happens here.
    virtual void startConnectedHalfTime() {}
    /// Start of the second period of a match between two devices: the ball and the teams take their
    /// connected roles, reversed from the first period. Only the connected layer has them; nothing here.
    virtual void startConnectedSecondPeriod() {}

    /// Gives the team this layer and the dispatcher, adds and builds its pieces, adds it as a child and
    /// registers it with the entity manager.
    void addTeam(SoccerTeam* team, EntityManager* manager);
    /// Creates the ball on the centre spot with `firstState` as its current state and hands it to the
    /// entity manager.
    void addBall(EntityManager* manager, std::unique_ptr<State<BallSprite>> firstState);
    /// Marks the piece as its side's kicker.
    void pickOneKicker(FieldPiece* piece);
    /// Every piece but the kickers goes to (−500, −500) screen points.
    void positioningButtonsForFault();
    /// The first recorded contact is a foul when it joins field pieces of the two sides and one of them
    /// is taking a move (`isMoving`): then its offender and victim, else false (a head pair that is not
    /// a foul stays, so nothing later in the same move is charged).
    bool foulAtHeadOfContacts(bool (*isMoving)(const SoccerTeam*), FieldPiece*& offender,
                              FieldPiece*& victim) const;
    /// The foul kick's set-up: the victim kicks, the offender's side has no kicker, every other piece
    /// is parked and both teams rest.
    void setUpFoulKick(FieldPiece* offender, FieldPiece* victim);
    /// The FOUL warning and the whistle.
    void announceFoul();
    /// touchEnabled of every piece of both teams.
    void setPhysicsEnabledAllButtons(bool enabled);
    /// Empties the recorded contacts.
    void clearCollisions();
    /// True unless the match-flow state is exactly SecondPeriodState.
    bool isFirstPeriod() const;
    /// Pushes pieces out of both large goal boxes.
    void verifyAndAdjustButtonsInInnerArea();
    void moveLeftInnerAreaButton(FieldPiece* piece);
    void moveRightInnerAreaButton(FieldPiece* piece);

    /// Adds the match section: foul check, buttons, both teams, the ball and the HUD.
    void fillSnapshot(GameSnapshot& out) const override;

    MatchHudLayer* getHud() const { return hud; }
    BallSprite* getBall() const { return ball; }

    MatchHudLayer* hud = nullptr;                    ///< child
    FloatingMenu* kickMenu = nullptr;                ///< child; type KICK, tag 1
    FloatingMenu* confirmMenu = nullptr;             ///< child; type GOALKEEPER_READY, tag 2
    engine::MenuItemImage* kickButton = nullptr;     ///< child of kickMenu
    engine::MenuItemImage* confirmButton = nullptr;  ///< child of confirmMenu; hidden at start
    SoccerTeam* team1 = nullptr;                     ///< child; PLAYER_ONE
    SoccerTeam* team2 = nullptr;                     ///< child; PLAYER_TWO
    BallSprite* ball = nullptr;                      ///< child
    bool kickAllowed = true;                         ///< the kick button may start a shot
    bool foulCheckArmed = true;                      ///< contacts recorded and the foul rule runs
};
