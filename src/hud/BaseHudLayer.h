#pragma once
// The heads-up strip at the top of every game screen: background band and shadow, pause button, sound
// switch, and the period clock (icon and minutes:seconds text). Match and training HUDs fill the middle.
#include <string>

#include "engine/base/Types.h"
#include "engine/node/Layer.h"

namespace engine {
class Button;
class Label;
class Sprite;
}  // namespace engine

class BaseHudLayer : public engine::Layer {
  public:
    /// Host message code of the sound switch; the text is "false" (all sound off) or "true".

    using engine::Layer::draw;

    /// Builds the strip in `hudRect` (screen points), then addButtons(mode).
    virtual void draw(const engine::Rect& hudRect, int mode);
    /// Pause button (the host's back handling) and the sound switch (all volumes, host code 1000).
    virtual void addButtons(int mode);
    /// Clock icon and "0:00" text side by side about the middle, 15 % of the band below its top.
    void addTime(float spacing, float iconHeight, float fontSize);
    /// Shows seconds as "%d:%02d"; negative values show 0:00.
    void setTime(int seconds);
    /// What the sound switch does when touched: shows the other button, sets both volumes (maxima or 0)
    /// and tells the host.
    void switchSound(bool on);
    /// The clock text as shown ("" before addTime).
    std::string getTimeText() const;

    engine::Rect hudRect;                      ///< screen points
    engine::Sprite* timeIcon = nullptr;        ///< child
    engine::Label* timeLabel = nullptr;        ///< child
    engine::Button* pauseButton = nullptr;     ///< child
    engine::Button* soundOnButton = nullptr;   ///< child; shown while the effects volume is not 0
    engine::Button* soundOffButton = nullptr;  ///< child; same place, shown while it is 0
    float buttonSize = 0;                      ///< height of the HUD buttons, points
    int seconds = 0;                           ///< the time setTime last showed (negative values as 0)
    int shownSeconds_ = -1;                    ///< what the clock label shows, -1 before the first setTime
};
