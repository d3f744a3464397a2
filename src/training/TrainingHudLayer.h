#pragma once
// The heads-up strip of the training drills: the base strip (pause button, sound switch, clock) with a
// reset button, the player's framed circular picture and name on a name plate, the score board and its
// row of five attempt slots (empty until a drill marks them a success or a failure).
#include <array>
#include <string>

#include "hud/BaseHudLayer.h"
#include "training/TrainingGameLayerScene.h"

namespace engine {
class Button;
class ClippingNode;
class Label;
class Sprite;
}  // namespace engine

class TrainingHudLayer : public BaseHudLayer {
  public:
    /// Host message code of the reset button (the player asks to restart the drill).

    /// A new, autoreleased HUD; null when the layer cannot initialise.
    static TrainingHudLayer* create();

    using BaseHudLayer::draw;
    /// The base strip, the name plate, the score board, the frame, the clock (moved up) and the slots.
    void draw(const engine::Rect& hudRect, int mode) override;
    /// The base buttons, then the reset button left of the sound switch.
    void addButtons(int mode) override;
    /// The picture frame at 18 % of the strip's width.
    void addPlayer();
    /// The five slots: an empty mark each, with its hidden success and failure marks above it.
    void addScores();
    /// The name, fitted between the frame and the score board.
    void setPlayerName(const std::string& name);
    /// The player's picture as a disc inside the frame; the default picture when `path` cannot be loaded.
    void setPlayerPicture(const std::string& path);
    /// SUCCESS shows or hides the success mark of slot `index` (0 to 4), any other value the failure
    /// mark. Other indices are ignored.
    void setScoreVisibility(TrainingGameLayerScene::ScoreUnitType unit, int index, bool visible);
    /// "success", "failure" or "empty": the mark slot `index` shows (a failure, added above, covers a
    /// success).
    std::string slotText(int index) const;

    engine::Sprite* scoreboard = nullptr;           ///< child
    engine::Sprite* pictureFrame = nullptr;         ///< child
    std::array<engine::Sprite*, 5> successMarks{};  ///< children, hidden until set
    std::array<engine::Sprite*, 5> failureMarks{};  ///< children, hidden until set
    std::array<engine::Sprite*, 5> emptyMarks{};    ///< children
    engine::Sprite* namePlate = nullptr;            ///< child
    engine::Label* nameLabel = nullptr;             ///< child, once a name is set
    engine::ClippingNode* pictureClip = nullptr;    ///< child, once a picture is set
    engine::Button* resetButton = nullptr;          ///< child
};
