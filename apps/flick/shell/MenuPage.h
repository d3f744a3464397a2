#pragma once
// One page of the desktop program's menus, drawn with the engine: a title, a column of rows and a line
// of key hints, with an optional illustration (a preview of the selected row, or a page's picture).
// Rows are actions (Enter or a click), choices (Left/Right, or a click on the row's left or right half
// beside the label, step through values; a click on the label only selects) or text fields (Enter or a click
// starts typing at the end of the text; typing, BackSpace and Delete act at the caret, which Left/Right,
// Home/End and a click on the text move; Enter keeps the text, Escape drops it). Up/Down move the selection;
// Escape leaves the page; a page of a longer list turns with Page Up/Down, Left/Right or the mouse wheel. The
// page only reports what the player did; the owner changes what it shows by building a new page.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Types.h"
#include "engine/input/EventKeyboard.h"
#include "engine/node/Node.h"

namespace engine {
class DrawNode;
class Event;
class Label;
class Touch;
}  // namespace engine

struct MenuRow {
    enum class Kind { ACTION, CHOICE, TEXT };
    std::string id;
    std::string label;
    std::string value;  ///< shown at the right: the choice, or the field's text
    Kind kind = Kind::ACTION;
    bool enabled = true;
    /// Drawn beside the list while this row is selected (a crest, a theme, a picture); may be empty.
    std::function<engine::Node*(const engine::Size& box)> preview;
    /// Medal marks drawn at the row's right, one per entry (3 gold, 2 silver, 1 bronze, 0 none yet).
    std::vector<int> medals = {};
    /// A choice that is also an action: Enter or a click on its label activates it, Left/Right or a
    /// click on its value step the value.
    bool activates = false;
};

struct MenuContent {
    std::string title;
    std::vector<std::string> lines;  ///< text above the rows (how to play, a question)
    std::vector<MenuRow> rows;
    std::string hints;  ///< the key hints along the bottom
    /// Drawn at the right of the page whatever is selected; may be empty.
    std::function<engine::Node*(const engine::Size& box)> illustration;
    /// The rows are laid out as if there were at least this many (the pages of one list look alike).
    size_t layoutRows = 0;
    /// Rows with long labels: as wide as the page allows.
    bool wide = false;
};

class MenuPage : public engine::Node {
  public:
    /// Longest text a field takes, in bytes.
    static constexpr size_t MAX_TEXT = 64;

    /// A page filling `screen` with `selected` as the selected row (clamped to an enabled row). Null when
    /// the font cannot be opened.
    static MenuPage* create(const MenuContent& content, const engine::Size& screen, const std::string& font,
                            int selected = 0);

    std::function<void(const std::string& id)> onActivate;
    /// A choice row stepped by +1 or -1.
    std::function<void(const std::string& id, int step)> onStep;
    /// A text field was confirmed with this text (valid UTF-8, at most MAX_TEXT bytes).
    std::function<void(const std::string& id, const std::string& text)> onText;
    std::function<void()> onBack;
    /// A list in pages: Page Up / Page Down, the mouse wheel, and Left / Right on a row that is not a
    /// choice ask for the page before (-1) or after (+1). Unset, those do nothing.
    std::function<void(int step)> onPage;

    int selected() const { return selected_; }
    bool editing() const { return editing_; }
    /// While a field is typed into: its text and the caret's place in it (a byte offset).
    const std::string& typed() const { return typed_; }
    size_t caret() const { return caret_; }
    /// Where a row lies, in screen points; empty for an unknown id.
    engine::Rect rowRect(const std::string& id) const;
    /// Where a row's label and its medal marks are drawn, in screen points; empty for an unknown id (and
    /// the marks' rect for a row without them).
    engine::Rect labelRect(const std::string& id) const;
    engine::Rect medalsRect(const std::string& id) const;
    /// Where a row's value is drawn; empty for an unknown id or a row without a value.
    engine::Rect valueRect(const std::string& id) const;
    /// For the dump: title, selected row, whether a field is being typed into, rows with their values and
    /// rects.
    nlohmann::ordered_json describe() const;

    /// Keyboard input (also what the page's key listener calls).
    void key(engine::KeyCode code, const std::string& text = "");

  private:
    MenuPage() = default;
    bool build(const MenuContent& content, const engine::Size& screen, const std::string& font, int selected);
    void select(int index);
    void move(int step);
    void refreshRow(int index);
    void fitRow(int index);
    void finishEditing(bool keep);
    /// Puts the caret at the character boundary nearest to `x` (screen points) in the edited value.
    void placeCaret(float x);
    int rowAt(const engine::Vec2& point) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    struct RowNode {
        engine::Rect rect;
        engine::DrawNode* background = nullptr;  ///< child; shows the selection
        engine::Label* label = nullptr;          ///< child
        engine::Label* valueLabel = nullptr;     ///< child, may be null
        engine::Rect medals;                     ///< where the medal marks lie; empty without them
    };
    MenuContent content_;
    std::string font_;
    engine::Size screen_;
    std::vector<RowNode> rows_;
    engine::Node* preview_ = nullptr;  ///< child, the selected row's preview
    engine::Rect previewBox_;
    int selected_ = 0;
    int held_ = -1;
    bool editing_ = false;
    std::string typed_;
    size_t caret_ = 0;  ///< byte offset of the caret in typed_, always at a character boundary
};

/// Drops the last UTF-8 character of `text` (nothing when empty).
void dropLastCharacter(std::string& text);
/// The byte offset of the UTF-8 character boundary before / after `at` in `text` (`at` itself at the
/// start / end).
size_t previousCharacter(const std::string& text, size_t at);
size_t nextCharacter(const std::string& text, size_t at);
