/*
 * Builds the panel's whole node tree once from a Content, then answers input by moving the focus
 * ring, scaling the held button or swapping the subtitle. build() lays text out from the top
 * downwards and the button row from the bottom upwards, recording each button's rect in buttons_.
 * Touches are matched against those rects and keys act on focused_; both paths end in onButton
 * with the button's id. buttons_ follows the order of content_.buttons, which describe() relies on
 * to pair rects with captions.
 */
#include "desktop/StatisticsPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/MedalPicture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"

using namespace engine;

namespace {

const Color4F DIM(0.0f, 0.0f, 0.0f, 0.55f);
const Color4F PANEL(0.04f, 0.08f, 0.19f, 0.88f);
const Color4F GOLD(1.0f, 0.83f, 0.28f, 1.0f);
const Color4B GOLD_TEXT(255, 211, 72, 255);
const Color4B SOFT_TEXT(200, 210, 230, 255);

/// The fill of a button, by what it does.
Color4F buttonColour(const std::string& id) {
    // Ids are matched literally, so an id in neither list falls through to red.
    if (id == "resume" || id == "next" || id == "again" || id == "no" || id == "stay")
        return Color4F(0.13f, 0.58f, 0.26f, 1.0f);
    if (id == "restart" || id == "menu" || id == "howto") return Color4F(0.16f, 0.42f, 0.80f, 1.0f);
    return Color4F(0.78f, 0.18f, 0.16f, 1.0f);
}

/// A rectangle of `size` centred on the origin with corners rounded by `radius`, as a polygon.
std::vector<Vec2> roundedRect(const Size& size, float radius) {
    const float hw = size.width * 0.5f, hh = size.height * 0.5f;
    // A radius above half the shorter side would push the corner centres past each other; clamped,
    // the shape becomes a capsule at most.
    radius = std::min({radius, hw, hh});
    // Counter-clockwise from the top right, so that corner n is the one whose arc starts at n
    // quarter turns.
    const Vec2 centres[4] = {{hw - radius, hh - radius},
                             {-hw + radius, hh - radius},
                             {-hw + radius, -hh + radius},
                             {hw - radius, -hh + radius}};
    constexpr int STEPS = 6;
    constexpr float QUARTER = 1.5707963f;
    std::vector<Vec2> points;
    for (int corner = 0; corner < 4; ++corner) {
        // Both ends of the arc are included, giving 7 points a corner and 28 in all; the straight
        // sides come from joining the last point of one arc to the first of the next.
        for (int i = 0; i <= STEPS; ++i) {
            const float a = QUARTER * (float(corner) + float(i) / STEPS);
            points.emplace_back(centres[corner].x + radius * std::cos(a),
                                centres[corner].y + radius * std::sin(a));
        }
    }
    return points;
}

Label* text(Node* parent, const std::string& string, const std::string& font, float size, const Vec2& at,
            const Color4B& colour) {
    Label* label =
        Label::createWithTTF(string, font, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    // Null is passed on to build(), which gives up, so the parent never receives a null child.
    if (!label) return nullptr;
    label->setTextColor(colour);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

/// Shrinks labels that belong together (a panel's lines, a row of buttons) by one factor, the one the
/// widest of them needs to fit `width` points, so that they keep one size.
void fitTogether(const std::vector<Label*>& labels, float width) {
    // Starting at 1 means labels are never enlarged. With widths 300 and 500 and room for 400, the
    // factor is 0.8 and both labels take it.
    float scale = 1.0f;
    for (Label* label : labels) {
        const float w = label->getContentSize().width;
        if (w > width && w > 0) scale = std::min(scale, width / w);
    }
    for (Label* label : labels) label->setScale(scale);
}

/// Shrinks a label that is wider than `width` points so that it fits.
void fitWidth(Label* label, float width) {
    const float w = label->getContentSize().width;
    if (w > width && w > 0) label->setScale(width / w);
}

}  // namespace

StatisticsPanel* StatisticsPanel::create(const Content& content, const Size& screen,
                                         const std::string& font) {
    auto* panel = new StatisticsPanel();
    if (!panel->init() || !panel->build(content, screen, font)) {
        delete panel;
        return nullptr;
    }
    // Reached only after build() has succeeded, so the failure path above can delete the panel
    // outright.
    panel->autorelease();
    return panel;
}

bool StatisticsPanel::build(const Content& content, const Size& screen, const std::string& font) {
    // Kept because describe() and setSubtitle() read it after the panel is built.
    content_ = content;
    setContentSize(screen);
    const float W = screen.width, H = screen.height;
    // Rows are drawn only when there are exactly two headings.
    const bool table = content.sideNames.size() == 2;

    DrawNode* back = DrawNode::create();
    back->drawSolidRect(Vec2::ZERO, Vec2(W, H), DIM);
    const bool tall = table || !content.lines.empty() || content.medal > 0;
    // Half the screen's width but at least 420 points: 640 on a screen 1280 wide, 420 on one 800
    // wide. A panel with only a title, subtitle and buttons takes the lower height.
    const Size panelSize(std::max(0.5f * W, 420.0f), tall ? 0.78f * H : 0.42f * H);
    const Vec2 centre(0.5f * W, 0.5f * H);
    std::vector<Vec2> outline = roundedRect(panelSize, 0.04f * H);
    // roundedRect() works around the origin, so the outline is moved to the middle of the screen
    // before it is drawn.
    for (Vec2& p : outline) p = p + centre;
    back->drawPolygon(outline, PANEL, 3.0f, GOLD);
    addChild(back);

    const float top = centre.y + 0.5f * panelSize.height;
    const float bottom = centre.y - 0.5f * panelSize.height;
    const float left = centre.x - 0.5f * panelSize.width;
    const float right = centre.x + 0.5f * panelSize.width;

    // y is the centre of the last line placed. Each block lowers it before drawing, so an absent
    // block takes up no room.
    float y = top - 0.075f * H;
    Label* title = text(this, content.title, font, 0.075f * H, Vec2(centre.x, y), GOLD_TEXT);
    if (!title) return false;
    fitWidth(title, 0.92f * panelSize.width);
    if (!content.subtitle.empty()) {
        y -= 0.07f * H;
        subtitle_ = text(this, content.subtitle, font, 0.04f * H, Vec2(centre.x, y), Color4B::WHITE);
        if (!subtitle_) return false;
    }

    if (!content.lines.empty()) y -= 0.03f * H;
    std::vector<Label*> lines;
    for (const std::string& line : content.lines) {
        y -= 0.065f * H;
        Label* label = text(this, line, font, 0.036f * H, Vec2(centre.x, y), SOFT_TEXT);
        if (!label) return false;
        lines.push_back(label);
    }
    // Done after the loop because the longest line decides the size of them all.
    fitTogether(lines, 0.9f * panelSize.width);
    if (content.medal > 0) {
        const float r = 0.075f * H;
        // With r at 0.075 H, the medal's centre lies 0.06 H + 0.12 H = 0.18 H below the last line
        // of text.
        const Vec2 at(centre.x, y - 0.06f * H - 1.6f * r);
        DrawNode* medal = DrawNode::create();
        drawMedal(medal, at, r, content.medal);
        addChild(medal);
        // The medal carries its place, 1 for gold (medal 3), not the medal's own number.
        const std::string place = std::to_string(4 - content.medal);
        if (!text(this, place, font, 0.06f * H, at, Color4B(60, 40, 10, 255))) return false;
    }

    if (table) {
        // The columns are centred 20% in from each edge and names are 34% wide, so the left one
        // spans 3% to 37% of the panel and the right one 63% to 97%. The 26% between them is left
        // for the row labels.
        const float firstX = left + 0.2f * panelSize.width;
        const float secondX = right - 0.2f * panelSize.width;
        const float nameWidth = 0.34f * panelSize.width;
        y -= 0.085f * H;
        for (int side = 0; side < 2; ++side) {
            Label* name = text(this, content.sideNames[size_t(side)], font, 0.042f * H,
                               Vec2(side == 0 ? firstX : secondX, y), GOLD_TEXT);
            if (!name) return false;
            // Long names are clipped to their column.
            name->setDimensions(nameWidth, 0.06f * H);
        }
        DrawNode* rule = DrawNode::create(2.0f);
        rule->drawLine(Vec2(left + 0.06f * panelSize.width, y - 0.04f * H),
                       Vec2(right - 0.06f * panelSize.width, y - 0.04f * H), Color4F(1, 1, 1, 0.35f));
        addChild(rule);
        // Together with the step in the loop, this puts the first row 0.09 H below the names and
        // 0.05 H below the rule.
        y -= 0.02f * H;
        for (const Row& row : content.rows) {
            y -= 0.07f * H;
            if (!text(this, row.label, font, 0.04f * H, Vec2(centre.x, y), SOFT_TEXT)) return false;
            if (!text(this, std::to_string(row.first), font, 0.05f * H, Vec2(firstX, y), Color4B::WHITE))
                return false;
            if (!text(this, std::to_string(row.second), font, 0.05f * H, Vec2(secondX, y), Color4B::WHITE))
                return false;
        }
    }

    // The buttons share one row along the bottom of the panel.
    const size_t count = content.buttons.size();
    if (count > 0) {
        const float gap = 0.03f * panelSize.width;
        // The gaps include one at each end. Three buttons could each have 29.3% of the panel and
        // are held to 26%; four get (100% - 5 x 3%) / 4 = 21.25%.
        const float width =
            std::min(0.26f * panelSize.width, (panelSize.width - gap * float(count + 1)) / float(count));
        const Size size(width, 0.1f * H);
        const float rowWidth = width * float(count) + gap * float(count - 1);
        // x is the centre of the current button. Two buttons of 26% with a 3% gap make a row of
        // 55%, so their centres lie 14.5% either side of the middle.
        float x = centre.x - 0.5f * rowWidth + 0.5f * width;
        const float by = bottom + 0.06f * H + 0.5f * size.height;
        std::vector<Label*> captions;
        for (const auto& [id, label] : content.buttons) {
            // The node sits at the button's centre with shape and caption drawn around its origin,
            // so press() shrinks both towards the middle.
            Node* node = Node::create();
            node->setPosition(x, by);
            DrawNode* shape = DrawNode::create();
            shape->drawPolygon(roundedRect(size, 0.3f * size.height), buttonColour(id), 2.0f,
                               Color4F(1, 1, 1, 0.8f));
            node->addChild(shape);
            Label* caption = text(node, label, font, 0.045f * H, Vec2::ZERO, Color4B::WHITE);
            if (!caption) return false;
            captions.push_back(caption);
            addChild(node);
            buttons_.push_back(
                {id, Rect(x - 0.5f * width, by - 0.5f * size.height, width, size.height), node});
            x += width + gap;
        }
        fitTogether(captions, 0.9f * width);
        // The focus is drawn as a ring outside the button, so that it shows without colour as well.
        const float inset = -0.12f * size.height;
        // The inset is negative, so the ring is larger than the button: at 72 points high it
        // reaches 8.64 beyond each side. All buttons share one size, so a single ring serves them
        // all and focus() just moves it.
        DrawNode* ring = DrawNode::create();
        ring->drawPolygon(
            roundedRect(Size(size.width - 2 * inset, size.height - 2 * inset), 0.36f * size.height),
            Color4F(0, 0, 0, 0), 3.0f, Color4F(1, 1, 1, 1));
        addChild(ring);
        ring_ = ring;
        // Must follow the assignment of ring_, or the ring would stay at the origin. A default
        // beyond the row falls back to the last button; count is above zero here, so count - 1
        // cannot wrap.
        focus(int(std::min(content.defaultButton, count - 1)));
    }

    // Placed on the dimmed screen beneath the panel, whose lower edge is at 0.11 H or higher.
    if (!content.hints.empty() &&
        !text(this, content.hints, font, 0.032f * H, Vec2(0.5f * W, 0.045f * H), Color4B(200, 210, 230, 255)))
        return false;

    auto* listener = EventListenerTouchOneByOne::create();
    // Works with onTouchBegan() returning true: a claimed touch is swallowed and does not go on to
    // later listeners.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event* event) {
        // The keys the panel uses reach nothing beneath it (a menu page, the keyboard player).
        if (isVisible() && key(code)) event->stopPropagation();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

bool StatisticsPanel::key(KeyCode code) {
    // Without buttons no key is used, so they all travel on to whatever lies beneath.
    if (buttons_.empty()) return false;
    const int n = int(buttons_.size());
    switch (code) {
        case KeyCode::ENTER:
        case KeyCode::SPACE:
            if (focused_ >= 0 && onButton) {
                // The press may remove the panel: the id is copied first.
                const std::string id = buttons_[size_t(focused_)].id;
                onButton(id);
            }
            // Enter and Space count as used even when no onButton is set, so they still do not
            // reach the game.
            return true;
        case KeyCode::TAB:
        case KeyCode::RIGHT_ARROW:
        case KeyCode::DOWN_ARROW:
            focus((focused_ + 1) % n);
            return true;
        case KeyCode::LEFT_ARROW:
        case KeyCode::UP_ARROW:
            // Adding n keeps the left operand from going negative, where C++'s remainder would be
            // negative too: from button 0 of 3, (0 + 3 - 1) % 3 gives 2.
            focus((focused_ + n - 1) % n);
            return true;
        default:
            return false;
    }
}

void StatisticsPanel::focus(int index) {
    // An index out of range leaves the focus and the ring as they were.
    if (index < 0 || index >= int(buttons_.size())) return;
    focused_ = index;
    if (ring_) ring_->setPosition(buttons_[size_t(index)].node->getPosition());
}

std::string StatisticsPanel::focusedButton() const {
    return focused_ >= 0 ? buttons_[size_t(focused_)].id : std::string();
}

void StatisticsPanel::onExit() {
    Node::onExit();
    // The callback is moved into a local first, so it can assign or clear onGone without
    // destroying the function that is running.
    if (onGone) {
        // Called once: whoever listens forgets the panel now.
        std::function<void()> gone = std::move(onGone);
        onGone = nullptr;
        gone();
    }
}

Rect StatisticsPanel::buttonRect(const std::string& id) const {
    // The first match wins, so ids need to be unique within a panel.
    for (const ButtonNode& b : buttons_)
        if (b.id == id) return b.rect;
    return Rect();
}

nlohmann::ordered_json StatisticsPanel::describe() const {
    // The ordered type keeps keys as inserted. Optional parts are left out when empty, while
    // sides, rows and buttons are present in every dump.
    nlohmann::ordered_json out;
    out["title"] = content_.title;
    if (!content_.subtitle.empty()) out["subtitle"] = content_.subtitle;
    if (!content_.lines.empty()) out["lines"] = content_.lines;
    if (content_.medal > 0) out["medal"] = content_.medal;
    // The table as drawn: column headings left to right, then each row's label and two figures.
    out["sides"] = content_.sideNames;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    // A row labelled "Goals" with 2 and 1 becomes the array ["Goals", 2, 1].
    for (const Row& row : content_.rows) rows.push_back({row.label, row.first, row.second});
    out["rows"] = rows;
    // Created as an object so that a panel without buttons gives {} and not null.
    nlohmann::ordered_json buttons = nlohmann::ordered_json::object();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const ButtonNode& b = buttons_[i];
        // Centre and size in screen points: what a script presses; and the caption shown.
        buttons[b.id] = {{"x", b.rect.getMidX()},
                         {"y", b.rect.getMidY()},
                         {"width", b.rect.size.width},
                         {"height", b.rect.size.height}};
        if (i < content_.buttons.size()) buttons[b.id]["label"] = content_.buttons[i].second;
    }
    out["buttons"] = buttons;
    if (focused_ >= 0) out["focus"] = buttons_[size_t(focused_)].id;
    return out;
}

int StatisticsPanel::buttonAt(const Vec2& p) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].rect.containsPoint(p)) return int(i);
    return -1;
}

void StatisticsPanel::press(int index, bool pressed) {
    // Accepts -1, so the touch handlers can pass held_ without checking it. The stored rect is not
    // scaled, so the area that counts as a hit stays the same while a button is held.
    if (index < 0 || size_t(index) >= buttons_.size()) return;
    buttons_[size_t(index)].node->setScale(pressed ? 0.95f : 1.0f);
}

bool StatisticsPanel::onTouchBegan(Touch* touch, Event*) {
    // A hidden panel does not claim the touch, which leaves it to other listeners.
    if (!isVisible()) return false;
    // Modal: every touch is claimed, whether or not it lands on a button.
    held_ = buttonAt(touch->getLocation());
    press(held_, true);
    return true;
}

void StatisticsPanel::onTouchEnded(Touch* touch, Event*) {
    // The held index is copied, then the button is restored and held_ cleared, so the touch is
    // finished with before onButton runs. A touch that began between buttons has -1 here and
    // reports nothing.
    const int held = held_;
    press(held_, false);
    held_ = -1;
    if (held >= 0 && buttonAt(touch->getLocation()) == held && onButton) onButton(buttons_[size_t(held)].id);
}

void StatisticsPanel::onTouchCancelled(Touch*, Event*) {
    // The button gets its size back without being reported as pressed.
    press(held_, false);
    held_ = -1;
}

void StatisticsPanel::setSubtitle(const std::string& subtitle) {
    // Cheap to call every frame: an unchanged text does not reach the label.
    if (!subtitle_ || subtitle == content_.subtitle) return;
    // Kept in step with the label, so describe() reports the text now shown and the comparison
    // above works next time.
    content_.subtitle = subtitle;
    subtitle_->setString(subtitle);
}
