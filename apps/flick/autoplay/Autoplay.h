#pragma once
// Plays both sides of a pass-and-play match the way two people sharing the device would. After every
// frame it reads what a player may see of the game (which side plays, where discs and ball are, which
// buttons show), straight from the running match, and answers only with touches, spread over the following
// frames as a finger moves: it drags back from a disc away from the ball and releases, sometimes presses the
// kick button, taps a kicker, steers the goalkeeper with the joystick and presses confirm, and now and then
// presses the back key and, on the host's pause screen, resume. When the match is over it presses quit on the
// host's final screen, which ends the run. Its chance comes from its own generator, seeded from --seed,
// so that a headless run with a seed is reproducible. In a connected match it plays this side's team
// only (team 1 on the listening side, team 2 on the joining one); the other program plays the other.
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

class DesktopGame;
class Runner;
struct Options;

namespace engine {
class Touch;
}  // namespace engine

class Autoplay {
  public:
    /// `game` is borrowed and must outlive the autoplay.
    Autoplay(const Options& options, DesktopGame& game);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    /// Adds the per-frame hook to the runner.
    void install(Runner& runner);
    /// Leaves team 1 or 2 to another player (the computer opponent): no touches for it.
    void leaveTeam(int team);

    /// Frames a headless autoplayed run lasts at most when --frames is not given: two periods, the
    /// break, and a generous margin for turns that end only at rest (a stuck match still ends).
    static int frameLimit(const Options& options);

    /// What the autoplayer looks at after a frame, read from the running scene and the host's screen
    /// (the same figures a dump shows, without building one). Reused from frame to frame.
    struct View {
        struct Piece {
            engine::Vec2 at;  ///< screen points
            bool awake = false;
            bool isKicker = false;
        };
        struct Team {
            int player = 1;
            std::string_view state;  ///< the current state's class name, empty for none
            int moves = 0;
            std::vector<Piece> pieces;
            engine::Vec2 keeper;
            bool joystickVisible = false;
        };
        enum class Screen { NONE, PAUSE, FINAL, DESCRIPTION, RESULT } screen = Screen::NONE;
        bool match = false;  ///< a two-sided match runs (both teams and the ball exist)
        bool matchEnded = false;
        bool paused = false;
        bool kickButtonVisible = false;
        bool kickAllowed = false;
        engine::Vec2 ball;
        bool ballAwake = false;
        Team teams[2];
    };

  private:
    /// One planned input: a touch phase at a point (screen points) or the back key.
    struct Input {
        enum class Kind { DOWN, MOVE, UP, BACK_KEY } kind = Kind::DOWN;
        engine::Vec2 at;
        int waitAfter = 0;  ///< frames without input after this one
    };

    void afterFrame(Runner& runner, int frame);
    void send(Runner& runner, const Input& input);
    /// Fills view_ from the running scene and the host's screen.
    void look();
    /// Plans what to do next from view_ after the frame just run; nothing when it is not our move.
    void decide();

    void planFlick(const engine::Vec2& piece, const engine::Vec2& ball, float spreadDegrees);
    void planTap(const engine::Vec2& at);
    void planJoystick(const View::Team& team, const engine::Vec2& ball);
    void planBackKey(int waitAfter);
    /// Taps the button `id` of the host screen shown; false when it has no such button.
    bool planHostButton(const char* id);

    /// A training drill runs: aims each flick at the drill's target, steers the keeper in drill four,
    /// presses kick and confirm (AutoplayTraining.cpp).
    void decideTraining();
    /// A flick of the disc at `from` towards `to` with a pull of `pull` points (clamped to what makes a
    /// flick: off the disc, at most the longest pull).
    void planPull(const engine::Vec2& from, const engine::Vec2& to, float pull, float discRadius,
                  float maxPull);

    /// True when (x, y) lies where the floating button (kick or confirm) may be, screen points.
    bool underButton(const engine::Vec2& at) const;
    engine::Vec2 buttonPoint() const;
    float uniform(float lo, float hi);
    int uniformInt(int lo, int hi);
    bool chance(float p);

    DesktopGame& game_;
    bool headless_;
    int localTeam_ = -1;  ///< the only team played (0 or 1) in a connected match; -1 plays both
    engine::Size size_;
    std::mt19937_64 random_;
    std::deque<Input> planned_;
    int waitFrames_ = 0;
    int restFrames_ = 0;     ///< frames in a row everything has rested
    int thinkFrames_ = 0;    ///< frames at rest before the next move
    int thinkingSide_ = -1;  ///< the side and stage thinkFrames_ was chosen for
    std::string thinkingState_;
    View view_;
    std::vector<const View::Piece*> candidates_;  ///< scratch for choosing a disc
    std::vector<const View::Piece*> free_;
    bool joystickShown_[2] = {false, false};
    engine::Vec2 joystickCentre_[2];
    bool joystickSteered_[2] = {false, false};
    int endedFrames_ = -1;            ///< frames since the match ended; -1 while it runs
    int screenFrames_ = 0;            ///< frames a host screen has been shown
    engine::Touch* touch_ = nullptr;  ///< window runs: the touch delivered straight to the game, retained
    /// What the training autoplay remembers between flicks: how far a pull sends the disc (and, pushed
    /// by it, the ball), learnt from the flicks made, and where the last flick started.
    struct TrainingMemory {
        float discTravelPerPull = 3.0f;  ///< points travelled per point of pull
        float ballTravelPerPull = 3.0f;
        bool measuring = false;  ///< a flick is under way; its travel is learnt once everything rests
        bool pushedBall = false;
        float pull = 0;
        engine::Vec2 discFrom, ballFrom;
        int flicksThisRound = 0;
        int round = -1;
        bool keeperSteered = false;
        int stillBall = 0;  ///< flicks in a row that left the ball where it was
    } training_;
};
