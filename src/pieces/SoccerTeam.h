#pragma once
// One side of a match: three field pieces and a goalkeeper, the team's state machine (playing, waiting,
// choosing a kicker, kicking …), the turn timer, the score and the match statistics. A plain node added
// to the match layer; it draws nothing itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/node/Node.h"
#include "field/Field.h"
#include "framework/MessageDispatcher.h"
#include "framework/StateMachine.h"

class FieldPiece;
class GoalKeeper;
class MatchLayer;
class Telegram;

class SoccerTeam : public engine::Node {
  public:
    /// The two players. Wire numbers (playerToInt) are 1 and 2. PLAYER_ONE defends LEFT in the first
    /// period and RIGHT in the second; PLAYER_TWO the opposite.
    enum PLAYERS { PLAYER_ONE = 0, PLAYER_TWO = 1 };

    /// Creates the goalkeeper and the three pieces (BluetoothButtonSprite when remote) and retains them;
    /// the state machine starts empty.
    SoccerTeam(PLAYERS player, int coatId, int uniformId, bool remote, Field* field);
    ~SoccerTeam() override;

    /// Adds the goalkeeper and the pieces to `layer` (must be set), numbering the pieces 0 to 2.
    /// Returns GameValues::NUM_FIELD_PIECES.
    int addMe();
    /// Bodies of the goalkeeper, then of each piece in index order.
    void initPhysics();
    /// Per frame: the goalkeeper's update, then each piece's in index order.
    void update(float dt) override;
    /// Hands the telegram to the current team state; returns whether it was handled.
    bool HandleMessage(const Telegram& telegram);

    /// The piece with that index; null when none (−1 included).
    FieldPiece* getButton(int pieceIndex) const;
    /// 2 for PLAYER_TWO, 1 for anything else.
    static int playerToInt(PLAYERS p);
    /// PLAYER_TWO for 2, PLAYER_ONE for anything else.
    static PLAYERS intToPlayer(int n);
    /// The side this team defends in that period.
    Field::Side getSide(bool firstPeriod) const;

    /// Pieces to their formation for the period's side; goalkeeper to its box start and moving area.
    void resetFormation(bool firstPeriod);
    /// The piece nearest the ball goes one piece width from the ball's goal-kick spot of that box.
    void setGoalKickPosition(bool left);
    /// Stops the kicker and puts it on this side's foul-kick spot; the kicker must be set.
    void placeKickerForFault();
    /// Goalkeeper back to its start position for the period's side.
    void resetGoalKeeper(bool firstPeriod);
    /// goals + 1, shown on the HUD half of the period's side.
    void goalScore(bool firstPeriod);

    /// Every piece rests (stopping the slow ones); the goalkeeper is not consulted.
    bool isSleeping();
    /// Stops every piece but the kicker at once.
    void forceSleep();
    /// No kicker; no piece marked as kicker.
    void resetKicker();
    /// Goalkeeper and pieces, 0 to 255 (dims the waiting team).
    void setOpacity(int opacity);
    /// The node's own opacity, and the goalkeeper's and pieces' as setOpacity(int) sets them: a team
    /// dimmed through the node interface (an action, a Node pointer) dims its pieces too.
    void setOpacity(uint8_t opacity) override;
    /// Selection ring of every piece but the kicker, 0 to 255.
    void setNotTheKickerButtonsOpacity(int opacity);

    int touchStatistics() const;  ///< sum of the pieces' touches
    int kicksStatistics() const { return kicks; }
    int faultStatistics() const { return faults; }

    /// Turn time in milliseconds of the engine clock.
    int64_t getTimer() const;
    void pauseTimer();
    /// Starts a new running stretch from now (a running stretch is dropped).
    void resumeTimer();
    /// 0 ms, paused.
    void resetTimer();

    StateMachine<SoccerTeam>* getFSM() const { return stateMachine.get(); }

    Field* field = nullptr;  ///< the pitch; not owned
    int moves = 0;           ///< moves used in the current turn
    int goals = 0;
    std::vector<FieldPiece*> pieces;   ///< index order; retained by the team, children of the layer
    GoalKeeper* goalKeeper = nullptr;  ///< retained by the team, child of the layer
    int coatId;
    int uniformId;
    std::unique_ptr<StateMachine<SoccerTeam>> stateMachine;
    PLAYERS player;                           ///< also the team's id in telegrams
    PLAYERS opponentPlayer = PLAYER_ONE;      ///< receiver of this team's telegrams; set by the match layer
    MatchLayer* layer = nullptr;              ///< set by MatchLayer::addTeam; not owned
    int touchedPieceIndex = -1;               ///< piece being touched, −1 when none
    MessageDispatcher* dispatcher = nullptr;  ///< the layer's; set by MatchLayer::addTeam; not owned
    FieldPiece* kicker = nullptr;             ///< the chosen kicker, null when none
    int kicks = 0;                            ///< shots at goal taken
    int faults = 0;                           ///< fouls committed
    bool startedFirstPeriod = false;          ///< this side kicked off the first period
    bool remote;                              ///< played on the other device
    bool timerPaused = true;
    int64_t timerElapsed = 0;    ///< ms counted up to the last pause
    int64_t timerResumedAt = 0;  ///< engine clock reading at the last resume, ms
};
