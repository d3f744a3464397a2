#pragma once
// The HUD of a match: crests and scores around the versus sign, the clock, moves left and period, and
// on each side a circular player picture with a radial turn timer and the player's name. At half time
// the two halves change places.
#include <string>

#include "field/Field.h"
#include "hud/BaseHudLayer.h"

namespace engine {
class ClippingNode;
class ProgressTimer;
}  // namespace engine

class MatchHudLayer : public BaseHudLayer {
  public:
    /// A new, initialised, autoreleased HUD; null when init fails.
    static MatchHudLayer* create();

    /// The base strip, then name plate, scoreboard, clock, info row, frames, names and scores.
    using BaseHudLayer::draw;
    void draw(const engine::Rect& hudRect, int mode) override;

    void setPeriod(int value);  ///< "%d"
    void setMoves(int value);   ///< "%d", no range check
    /// RIGHT writes the right half, any other side the left.
    void setScore(Field::Side side, int value);
    void setPlayerName(const std::string& name, Field::Side side);
    /// Circular picture of the half standing on `side` (after swapTeams too); an unloadable path (empty
    /// included) shows the default picture.
    void setPlayerPicture(const std::string& path, Field::Side side);
    /// The file of the picture shown on `side`: the path given to setPlayerPicture, or the default
    /// picture's when that one did not load; "" before any picture.
    std::string getPicturePath(Field::Side side) const;
    /// Crest of that half: coat over uniform. `theme` is not used.
    void setTeam(int theme, Field::Side side, int coatId, int uniformId);
    /// Shows the turn timer of `side` at fraction (0 to 1) and hides the other one.
    void setTurnTime(Field::Side side, float fraction);
    /// Exchanges scores, crests, pictures and names of the two halves.
    void swapTeams();
    /// True while the second side stands on the left (after an odd number of swapTeams).
    bool sidesSwapped() const { return swapped; }

    void addMovesAndPeriod(float spacing, float iconHeight, float fontSize);
    void addScore();
    void addPlayerFrames();
    void addNames();
    /// Creates the crest sprites into `uniform` and `coat`. `theme` is not read.
    void addTeam(engine::Sprite*& uniform, engine::Sprite*& coat, int theme, int uniformId, int coatId);
    /// The scoreboard's bounding box (after scaling), layer points.
    engine::Rect scoreboardBox() const;

    /// The texts as shown, for the desktop program's dump and tests ("" before draw).
    std::string getMovesText() const;
    std::string getPeriodText() const;
    std::string getLeftScoreText() const;
    std::string getRightScoreText() const;
    std::string getLeftNameText() const;
    std::string getRightNameText() const;

    engine::Sprite* namePlate = nullptr;  ///< scaled at the end of draw
    engine::Sprite* scoreboard = nullptr;
    int period = 1;
    bool swapped = false;  ///< see sidesSwapped()
    engine::Label* periodLabel = nullptr;
    int moves = 3;
    engine::Label* movesLabel = nullptr;
    int leftScore = 0;
    engine::Label* leftScoreLabel = nullptr;
    int rightScore = 0;
    engine::Label* rightScoreLabel = nullptr;
    engine::Sprite* leftCoat = nullptr;
    engine::Sprite* leftUniform = nullptr;
    engine::Sprite* rightCoat = nullptr;
    engine::Sprite* rightUniform = nullptr;
    engine::ClippingNode* leftPictureClip = nullptr;
    engine::ProgressTimer* leftTurnTimer = nullptr;
    engine::Sprite* leftTimerBackground = nullptr;
    engine::ClippingNode* rightPictureClip = nullptr;
    engine::ProgressTimer* rightTurnTimer = nullptr;
    engine::Sprite* rightTimerBackground = nullptr;
    std::string leftPicturePath;   ///< the picture inside leftPictureClip
    std::string rightPicturePath;  ///< the picture inside rightPictureClip
    std::string leftPlayerName;
    engine::Label* leftNameLabel = nullptr;
    std::string rightPlayerName;
    engine::Label* rightNameLabel = nullptr;
};
