#pragma once
// Playing with the keyboard alone. The keys become the touches a person makes: Tab (or Up/Down) chooses
// one of the discs that may be flicked (marked with a ring and an arrow), Left/Right turn the aim (at first
// towards the ball), holding Space pulls the disc back further the longer it is held (the game's pull
// circle shows it) and releasing Space flicks; K announces a shot, Enter (or Space) picks the chosen disc
// as the shooter; while a keeper is to be placed the arrows steer its joystick and Enter confirms. A
// press of the mouse hands play back to the mouse (the marks go).
#include <functional>

#include "engine/base/Types.h"
#include "engine/input/EventKeyboard.h"

class BaseLayer;
class FieldPiece;
class GoalKeeper;

namespace engine {
class DrawNode;
class EventDispatcher;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class MenuItemImage;
class Touch;
}  // namespace engine

class KeyboardPlay {
  public:
    /// The touch id of the keyboard's touches (the mouse's are 0, the computer's 1).
    static constexpr int TOUCH_ID = 2;

    KeyboardPlay();
    ~KeyboardPlay();
    KeyboardPlay(const KeyboardPlay&) = delete;
    KeyboardPlay& operator=(const KeyboardPlay&) = delete;

    /// True while a host screen covers the game (the keys are then its own).
    std::function<bool()> screenShown;
    /// True for a team (1 or 2) the computer plays: its discs are never chosen.
    std::function<bool(int team)> computerPlays;

    /// Listens for keys and for the mouse (once; later calls do nothing).
    void install(engine::EventDispatcher& dispatcher);
    /// After every frame: the pull grows while Space is held, the joystick follows the arrows, the marks
    /// follow the chosen disc.
    void afterFrame();
    /// The last input was the keyboard (the prompt then names the keys).
    bool active() const { return active_; }
    /// A key as the listener gets it (tests call it directly).
    void key(engine::KeyCode code, bool pressed);

  private:
    struct Target {
        BaseLayer* layer = nullptr;
        std::vector<FieldPiece*> discs;         ///< the discs that may be flicked or picked now
        bool picking = false;                   ///< a tap picks the shooter instead of a flick
        GoalKeeper* keeper = nullptr;           ///< a keeper to steer now
        engine::MenuItemImage* kick = nullptr;  ///< the shot button, when it shows
        engine::MenuItemImage* confirm = nullptr;
    };
    Target target() const;
    FieldPiece* chosen(const Target& t) const;
    void choose(const Target& t, int step);
    void resetAim(const Target& t);
    void tap(engine::MenuItemImage* button);
    void touch(int phase, const engine::Vec2& at);
    void drawMarks(const Target& t);
    void dropMarks();

    engine::EventDispatcher* dispatcher_ = nullptr;
    engine::EventListenerKeyboard* keys_ = nullptr;
    engine::EventListenerTouchOneByOne* mouse_ = nullptr;
    engine::Touch* touch_ = nullptr;     ///< the keyboard's touch while it is down
    engine::DrawNode* marks_ = nullptr;  ///< retained; on the running layer while shown
    bool active_ = false;
    int choice_ = 0;
    const FieldPiece* aimedAt_ = nullptr;  ///< the disc the aim was set for
    float aim_ = 0.0f;                     ///< radians; the way the disc goes
    bool pulling_ = false;
    float pull_ = 0.0f;  ///< share of the longest pull
    bool steering_ = false;
    int left_ = 0, right_ = 0, up_ = 0, down_ = 0;  ///< arrows held
};
