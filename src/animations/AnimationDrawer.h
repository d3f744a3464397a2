#pragma once
// Short messages over the game: the big "goal" lettering (blue letters dropping in, yellow copies
// blinking over them) and the centred warning texts (foul, own goal, period messages), all made of the
// engine's timed actions.
#include <array>
#include <string>
#include <vector>

class BaseLayer;

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class AnimationDrawer {
  public:
    explicit AnimationDrawer(BaseLayer* layer) : layer(layer) {}
    virtual ~AnimationDrawer();
    AnimationDrawer(const AnimationDrawer&) = delete;
    AnimationDrawer& operator=(const AnimationDrawer&) = delete;

    /// Creates the transparent letter sprites for the device language (Portuguese set or English set).
    void addGoalSprites();
    void addGoalSpritesEn();
    void addGoalSpritesPt();
    /// Plays the goal lettering of the device language; the letters must have been added.
    void goalAnimation();
    void goalAnimationEn();
    void goalAnimationPt();
    /// Shows `text` centred with its shadow; the foul and own-goal texts shake, others fade and grow.
    /// A warning still on screen gives way at once, so that two texts never cover each other. The two
    /// labels are kept and shown again, with their text and look set afresh, for the next warning.
    void warningAnimation(const std::string& text);
    /// The texts of the warnings on the layer now (not their shadows), in the layer's order.
    std::vector<std::string> shownWarnings() const;

    engine::Label* textLabel = nullptr;    ///< of the last warning; removed by its own actions
    engine::Label* shadowLabel = nullptr;  ///< its black shadow
    BaseLayer* layer;                      ///< not owned
    /// Blue G, O, A, L, ! then the yellow five; the A pair stays null in the Portuguese set. Children of
    /// the layer.
    std::array<engine::Sprite*, 10> letters{};

  private:
    /// Takes the warning still on screen (text and shadow) away; the labels stay kept.
    void removeShownWarning();
    /// `kept` ready to show `text` at `fontSize` points in white without outline, at scale 1, as a new
    /// label would be; a new label (kept instead) when there is none or another holds it too. Null when
    /// the font cannot be opened.
    static engine::Label* readyLabel(engine::Label*& kept, const std::string& text, float fontSize);

    engine::Label* shownText = nullptr;    ///< retained: the last warning's text, shown again for the next
    engine::Label* shownShadow = nullptr;  ///< retained: its shadow
};
