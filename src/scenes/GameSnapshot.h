#pragma once
// A plain copy of what a running game layer shows and decides, taken in one go for the desktop
// program's dump and for tests: the layer's flow, and for a match the teams, the ball and the HUD, for a
// drill its counters. Positions are screen points. The core fills it; the host decides how to write it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class BallSprite;
class MatchHudLayer;
class SoccerTeam;

struct PieceSnapshot {
    int index = 0;
    float x = 0.0f;
    float y = 0.0f;
    bool awake = false;
    bool isKicker = false;
    int touches = 0;
};

struct GoalKeeperSnapshot {
    float x = 0.0f;
    float y = 0.0f;
    bool awake = false;
    bool joystickVisible = false;
};

struct TeamSnapshot {
    int player = 0;     ///< 1 or 2
    std::string state;  ///< name of the current state; empty without one
    int goals = 0;
    int moves = 0;
    int kicks = 0;
    int faults = 0;
    int touches = 0;  ///< sum of the pieces' touches
    int kicker = -1;  ///< index of the kicker; -1 when none
    int touchedPiece = -1;
    int64_t timerMillis = 0;
    bool timerPaused = true;
    std::vector<PieceSnapshot> pieces;
    std::optional<GoalKeeperSnapshot> goalKeeper;  ///< empty for a team without one
};

struct BallSnapshot {
    std::string state;  ///< name of the current state; empty without one
    float x = 0.0f;
    float y = 0.0f;
    bool awake = false;
    bool faultOccurred = false;
};

struct MatchHudSnapshot {
    std::string clock;
    std::string moves;
    std::string period;
    std::string leftScore;
    std::string rightScore;
    bool sidesSwapped = false;  ///< the second side stands on the left (second period)
    std::string leftName;
    std::string rightName;
    std::string leftPicture;  ///< file of the player picture shown on each side
    std::string rightPicture;
    bool leftTurnTimerVisible = false;
    bool rightTurnTimerVisible = false;
    float turnTimerPercent = 0.0f;  ///< of the visible turn timer; 0 when neither shows
};

struct MatchSnapshot {
    bool foulCheckArmed = false;
    bool kickAllowed = false;
    size_t collisions = 0;
    bool kickButtonVisible = false;
    bool confirmButtonVisible = false;
    std::optional<TeamSnapshot> team1;
    std::optional<TeamSnapshot> team2;
    std::optional<BallSnapshot> ball;
    std::optional<MatchHudSnapshot> hud;
};

/// Where a drill's piece, ball or keeper stands (screen points) and whether its body moves.
struct EntityPlace {
    float x = 0;
    float y = 0;
    bool moving = false;
};

struct TrainingSnapshot {
    int drill = -1;  ///< trainingId; -1 without a training record
    bool isHome = true;
    int clockSeconds = 0;
    std::string phase;               ///< "running", "goal animation" or "finished"
    std::vector<std::string> slots;  ///< the HUD's attempt slots, first to last
    // The drill's own counters; a drill fills those it keeps.
    std::optional<int> attempts;
    std::optional<int> goals;
    std::optional<int> conceded;
    std::optional<bool> inPosition;
    std::optional<bool> shotArmed;
    std::optional<bool> kickButtonVisible;
    std::optional<bool> waitingForConfirm;
    std::optional<EntityPlace> piece;  ///< missing when the drill has none (or its picture failed)
    std::optional<EntityPlace> ball;
    std::optional<EntityPlace> keeper;
};

/// A match between two devices.
struct ConnectedSnapshot {
    bool goalKickPending = false;
    bool goalPending = false;
    bool ownGoalPending = false;
    int rejectedCommands = 0;             ///< peer commands refused as malformed
    int snaps = 0;                        ///< position corrections (330) applied
    float lastSnapMaxErrorMetres = 0.0f;  ///< largest body error before the last of them
    std::optional<bool> readyReceived;    ///< the Bluetooth layer's handshake and pause flags
    std::optional<bool> pauseReceived;
    std::optional<bool> waitingForResume;
};

struct GameSnapshot {
    std::string layerState;  ///< name of the match-flow state; empty without one
    bool paused = false;
    bool startDelayElapsed = false;
    bool matchEnded = false;
    int breakSeconds = 0;
    int theme = 0;
    std::vector<std::string> warnings;           ///< the warning texts on screen (foul, period banners)
    std::optional<MatchSnapshot> match;          ///< a match layer
    std::optional<bool> pausedByUser;            ///< the pass-and-play layer
    std::optional<TrainingSnapshot> training;    ///< a training drill
    std::optional<ConnectedSnapshot> connected;  ///< a match between two devices
};

/// The team's figures, pieces and goalkeeper.
TeamSnapshot snapshotOf(const SoccerTeam& team);
/// The ball's state, place and motion.
BallSnapshot snapshotOf(const BallSprite& ball);
/// The match HUD's texts and turn timers.
MatchHudSnapshot snapshotOf(const MatchHudLayer& hud);
