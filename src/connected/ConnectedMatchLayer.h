#pragma once
// The match layer of a match between two devices. It picks the team played here by isServer, gives the
// teams and the ball their connected first states, installs the connected contact listener, runs the
// connected frame loop (one peer command a frame, all positions sent once a local move rests), executes
// the peer's commands and applies the connected foul rule, which tells the peer what it decided.
// BluetoothLayer and QuickGameLayer add the start handshake and the pause handling.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connected/SnapGlides.h"
#include "host/PeerProtocol.h"
#include "scenes/MatchLayer.h"

class BluetoothContactListener;
struct Command;

class ConnectedMatchLayer : public MatchLayer {
  public:
    /// How far this device's bodies were from the peer's positions when a 330 arrived, measured before
    /// they are snapped: the distance of each body in the 330's order (team 1's pieces, team 2's, the
    /// ball; metres), the largest of them over the `bodies` bodies present, and how many of them are
    /// shown gliding to their new place (those further than SnapGlides::MIN_METRES).
    struct SnapMeasurement {
        float maxErrorMetres = 0.0f;
        int bodies = 0;
        std::array<float, PeerProtocol::POSITION_BODIES> errorMetres{};
        int glides = 0;
    };

    ConnectedMatchLayer();
    ~ConnectedMatchLayer() override;

    /// Told of every accepted 330 before its positions are applied (the desktop host traces it). Game
    /// thread; empty by default.
    static std::function<void(const SnapMeasurement&)> snapObserver;

    /// MatchLayer::init, pending flags cleared, this layer registered with the MessageHandler, stale peer
    /// commands dropped, the connected contact listener installed.
    bool init() override;
    /// The server plays team 1 (its first state MyTeamPlaying, team 2 waits); the other device plays
    /// team 2 (it sleeps, team 1 sleeps as the remote team). Team 1 kicks off either way.
    void initTeams() override;
    /// The server's ball starts stopped (it referees), the other device's asleep.
    void initBall() override;
    /// The match frame loop, then positions once a local move rests, then at most one peer command (none
    /// during half-time: they wait for the second period).
    void update(float dt) override;
    void onMenuButtonClick(int) override {}
    /// Both turn timers resume, the buttons the current team states need are shown, then the base resume.
    void resumeGame() override;
    /// The clearance; outside half time it is watched like a move (ConnectedMatchBallMovingState).
    void applyGKShoot(float dt) override;
    /// The connected foul rule: a head contact charged only when a team of this device is moving.
    void handleFault() override;
    /// A local flick: moveStarted, and the outcome of the previous move is forgotten.
    void onLocalMoveStarted() override;
    /// Team 1, then team 2, to ConnectedMatchTeamWaitingState.
    void startConnectedHalfTime() override;
    /// Not the server: ball stopped, team 1 waits, team 2 plays. The server: ball asleep, team 1 sleeps
    /// (TURN_PASSED), team 2 sleeps as the remote team.
    void startConnectedSecondPeriod() override;

    /// Sends code 330 with the body positions of team 1's pieces 0 to 2, team 2's, then the ball (metres).
    virtual void sendAllPositions();
    /// 3.5 s after a goal; resumes play.
    void resumeGameAnimationGoal(float dt) override;
    /// Runs one peer command by its code; a malformed command is refused without effect and logged, an
    /// unknown code is ignored.
    virtual void executeCommand(Command* command);
    virtual void moveButton(Command* command);
    virtual void updateAllPositions(Command* command);
    virtual void finishTurn(Command* command);
    virtual void foul(Command* command);
    virtual void goalkeeperReady(Command* command);
    virtual void finishFoul(Command* command);
    virtual void kick(Command* command);
    virtual void kickerSelected(Command* command);
    virtual void scoreGoal(Command* command);
    virtual void scoreOwnGoal(Command* command);
    virtual void finishPeriod(Command* command);
    virtual void finishGame(Command* command);

    /// Charges the foul the peer decided; values are the four integers of a 310 (the third is not used).
    void handleBlueToothFault(const std::array<int, 4>& values);
    /// The clearance's impulse drawn from `laidPositions`, the 330 text of the rest it was laid at.
    void shootAgreedClearance(const std::string& laidPositions);
    /// Half a second after the peer's laid clearance arrived: the same clearance, shot here.
    void replayPeerClearance(float dt);
    /// When the received ball stands on the clearance spot of the goal the peer's acting team defends and
    /// this device's ball rests in that goalkeeper area: lays the clearance as the peer did; true then.
    bool layPeerClearance(const b2Vec2& receivedBall);
    /// The goalkeeper's clearance has been laid and waits to be shot (applyGKShoot is scheduled).
    bool clearancePending() const { return isScheduled("applyGKShoot"); }
    /// Before a 320 of the peer is obeyed: lays what the peer laid before it sent it (pieces moved out of
    /// the goal boxes after a turn or a shot; the goal kick after a move that ended in a goal mouth).
    void layPeerTurnEnd();
    /// Lays a charged foul's kick: the fouled piece `kicker` on its spot, the ball at rest on the centre.
    void layFoulKick(FieldPiece* kicker);
    /// Records a contact while the foul check is armed.
    void pushCollision(const Collision& pair);

    /// Why the command cannot run on this layer (items missing, no piece with that index, a float that is
    /// not finite or too far out), or nothing when it can.
    std::optional<std::string> rejectReason(const Command& command) const;
    /// The team a wire number names: team 2 for 2, team 1 for anything else.
    SoccerTeam* teamOfWire(int wire) const;

    /// Adds the pending flags, the refused commands and the last snap to the snapshot.
    void fillSnapshot(GameSnapshot& out) const override;

    bool goalKickPending = false;  ///< the ball entered a goal mouth in an ordinary turn; goal kick at rest
    bool goalPending = false;      ///< a goal was seen during the current move; announced at rest
    bool ownGoalPending = false;   ///< an own goal was seen during the current move; announced at rest

    int rejectedCommands = 0;  ///< peer commands refused as malformed
    int snapsMeasured = 0;     ///< 330s applied
    int glidesStarted = 0;     ///< bodies shown gliding after a 330
    /// The peer's team that chose its shooter (211): its next flick is the shot, counted in its kicks
    /// when it is replayed here, as the shooting device counts it when it is flicked.
    SoccerTeam* peerShooter = nullptr;
    /// A flick of the peer was replayed and neither its positions (330) nor a goal came yet.
    bool awaitingPositions = false;
    std::string lastPositionsSent;       ///< the text of the last 330 this device sent
    std::string peerClearancePositions;  ///< the 330 text the peer laid its clearance at
    SnapGlides glides;                   ///< pictures catching up after a 330
    SnapMeasurement lastSnap;            ///< the most recent of them
    std::unique_ptr<BluetoothContactListener> contactListener;  ///< installed on the world
};
