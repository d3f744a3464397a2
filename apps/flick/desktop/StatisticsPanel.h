#pragma once
// One of the desktop host's modal screens, drawn with the engine above the game: a dimmed screen, a
// translucent panel with a title, an optional table of both sides' figures and a row of buttons. While
// it is shown it claims every touch, so nothing reaches the game beneath; a touch that starts and ends
// on the same button presses it. The keyboard works it too: one button has the focus (a ring around
// it, the default one at first), Enter or Space presses it, Tab and the arrows move the focus.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Types.h"
#include "engine/input/EventKeyboard.h"
#include "engine/node/Node.h"

namespace engine {
class Event;
class Label;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class StatisticsPanel : public engine::Node {
  public:
    /// One line of the table: what is counted and the two sides' figures.
    struct Row {
        std::string label;
        int first = 0;
        int second = 0;
    };
    /// What the panel shows. Buttons are named by `id` (what a press reports) and labelled by `text`.
    struct Content {
        std::string title;
        std::string subtitle;                ///< a line under the title; may be empty
        std::vector<std::string> sideNames;  ///< the two column headings; empty for no table
        std::vector<Row> rows;
        std::vector<std::pair<std::string, std::string>> buttons;  ///< (id, text), left to right
        std::vector<std::string> lines;  ///< lines of text under the subtitle (a drill's description)
        int medal = 0;                   ///< 1 bronze, 2 silver, 3 gold: drawn under the text; 0 none
        std::string hints;               ///< the keys that work here, along the bottom of the screen
        size_t defaultButton = 0;        ///< the button Enter presses before the focus is moved
    };

    /// A panel filling `screen` (points, the visible size). Null when a font cannot be opened.
    static StatisticsPanel* create(const Content& content, const engine::Size& screen,
                                   const std::string& font);

    /// Called with a button's id when it is pressed.
    std::function<void(const std::string& id)> onButton;
    /// Called when the panel leaves the running scene (removed, or its scene popped or replaced).
    std::function<void()> onGone;
    void onExit() override;

    /// Where a button lies, in screen points (the panel sits at the origin); an empty rect when there is
    /// no such button.
    engine::Rect buttonRect(const std::string& id) const;
    /// A key pressed while the panel is shown: true when it acted on it (Enter, Space, Tab, arrows).
    bool key(engine::KeyCode code);
    /// The button Enter presses now ("" without buttons).
    std::string focusedButton() const;
    /// The panel for the dump: title and every button with its rect (the focused one marked).
    nlohmann::ordered_json describe() const;

    const Content& content() const { return content_; }
    /// Changes the line under the title in place (a countdown); nothing when the panel was built without
    /// one.
    void setSubtitle(const std::string& subtitle);

  private:
    StatisticsPanel() = default;
    bool build(const Content& content, const engine::Size& screen, const std::string& font);
    /// The index of the button containing `p` (screen points), or -1.
    int buttonAt(const engine::Vec2& p) const;
    void press(int index, bool pressed);
    /// Gives the focus to button `index` and puts the ring around it.
    void focus(int index);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    struct ButtonNode {
        std::string id;
        engine::Rect rect;             ///< screen points
        engine::Node* node = nullptr;  ///< child; scaled down while held
    };
    Content content_;
    std::vector<ButtonNode> buttons_;
    int held_ = -1;                      ///< the button the current touch began on
    int focused_ = -1;                   ///< the button Enter presses
    engine::Node* ring_ = nullptr;       ///< child: the outline around the focused button
    engine::Label* subtitle_ = nullptr;  ///< child; null without a subtitle
};
