/*
 * Lays out one menu page from a MenuContent and turns keys, touches and the wheel into callbacks
 * carrying a row's id. build places the texts and rows once; after that select, refreshRow and
 * fitRow only redraw what a changed selection or edit touches. Keyboard and touch input meet in
 * key, which works in two modes, moving through rows or typing into a text row. The content itself
 * is not altered here: a new value goes out through onStep or onText, and the row keeps showing
 * its old one on this page.
 */
#include "shell/MenuPage.h"

#include <algorithm>
#include <cmath>

#include "desktop/MedalPicture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerMouse.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "store/GameSettings.h"

using namespace engine;

namespace {

const Color4F ROW(0.04f, 0.08f, 0.19f, 0.82f);
const Color4F ROW_SELECTED(0.95f, 0.74f, 0.18f, 0.95f);
const Color4F ROW_EDITING(0.16f, 0.42f, 0.80f, 0.95f);
const Color4F ROW_BORDER(1.0f, 1.0f, 1.0f, 0.35f);
const Color4B TITLE(255, 211, 72, 255);
const Color4B TEXT(255, 255, 255, 255);
const Color4B TEXT_ON_GOLD(20, 24, 40, 255);
const Color4B DISABLED(140, 146, 160, 255);
const Color4B HINTS(200, 210, 230, 255);

// The least row pitch, as a share of the screen's height: a long page (the settings) still fits above
// the key hints.
constexpr float MIN_PITCH = 0.045f;

// Corner points run counter-clockwise from the top right, six to a corner, 24 in all. The radius
// is held to half the shorter side, since the corner centres would otherwise cross and the outline
// fold over itself.
std::vector<Vec2> roundedRect(const Rect& r, float radius) {
    radius = std::min({radius, r.size.width * 0.5f, r.size.height * 0.5f});
    const Vec2 centres[4] = {{r.getMaxX() - radius, r.getMaxY() - radius},
                             {r.getMinX() + radius, r.getMaxY() - radius},
                             {r.getMinX() + radius, r.getMinY() + radius},
                             {r.getMaxX() - radius, r.getMinY() + radius}};
    constexpr int STEPS = 5;
    constexpr float QUARTER = 1.5707963f;
    std::vector<Vec2> points;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= STEPS; ++i) {
            // Each corner starts where the previous one ended in angle: corner 1, the top left,
            // sweeps from 90 to 180 degrees.
            const float a = QUARTER * (float(corner) + float(i) / STEPS);
            points.emplace_back(centres[corner].x + radius * std::cos(a),
                                centres[corner].y + radius * std::sin(a));
        }
    return points;
}

// The new label belongs to `parent`. Null means the text could not be created, and build gives up
// on the page in that case.
Label* label(Node* parent, const std::string& text, const std::string& font, float size, const Vec2& at,
             const Vec2& anchor, const Color4B& colour) {
    Label* l =
        Label::createWithTTF(text, font, size, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::CENTER);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setTextColor(colour);
    l->setPosition(at);
    parent->addChild(l);
    return l;
}

std::string shownValue(const MenuRow& row) {
    if (row.kind == MenuRow::Kind::CHOICE) return "<  " + row.value + "  >";
    return row.value;
}

}  // namespace

// Works on byte offsets, not character counts. In "aé", three bytes long, going back from 3 lands
// on the second byte of "é" and moves on to its start, 1. An offset past the end counts as the
// end.
size_t previousCharacter(const std::string& text, size_t at) {
    at = std::min(at, text.size());
    if (at == 0) return 0;
    --at;
    // Continuation bytes belong to the character that starts before them.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

// Counterpart of previousCharacter: steps over the lead byte, then over its continuation bytes. At
// the end it stays there, which is why Delete and Right need no check of their own.
size_t nextCharacter(const std::string& text, size_t at) {
    if (at >= text.size()) return text.size();
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

void dropLastCharacter(std::string& text) {
    text.erase(previousCharacter(text, text.size()));
}

// Returns null when the page cannot be built. Otherwise the page is autoreleased, so the caller
// has to add it to a parent or retain it to keep it.
MenuPage* MenuPage::create(const MenuContent& content, const Size& screen, const std::string& font,
                           int selected) {
    auto* page = new MenuPage();
    if (!page->init() || !page->build(content, screen, font, selected)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// Works from the top down, since the height the text takes decides the room for the rows. Each
// failing return comes before the listeners are registered, so a page that create deletes has
// none.
bool MenuPage::build(const MenuContent& content, const Size& screen, const std::string& font, int selected) {
    content_ = content;
    font_ = font;
    screen_ = screen;
    setContentSize(screen);
    const float W = screen.width, H = screen.height;
    // A picture, or a preview on at least one row, takes the right side of the page; text and rows
    // then keep to the left.
    const bool aside = content.illustration || std::any_of(content.rows.begin(), content.rows.end(),
                                                           [](const MenuRow& r) { return bool(r.preview); });

    if (!label(this, content.title, font, 0.085f * H, Vec2(0.5f * W, 0.9f * H), Vec2(0.5f, 0.5f), TITLE))
        return false;
    const size_t n = content.rows.size();
    // `layoutRows` reserves room for rows that are not there: 4 rows with a layoutRows of 10 are
    // spaced as 10 would be, so related pages can share one spacing.
    const size_t laidOut = std::max(n, content.layoutRows);
    const float bottom = 0.1f * H;
    const float textLeft = 0.07f * W;
    float y = 0.81f * H;
    // The text above the rows gets smaller until the rows fit between it and the key hints.
    std::vector<Label*> lines;
    // Each pass sets the text 8% smaller and measures again. With H = 1000 and 10 rows the text
    // must end at 550 or higher (100 + 10 * 45). From a size of 38 the loop gives up after eight
    // reductions, at about 19.5, even if the rows still do not fit.
    for (float lineSize = content.lines.size() > 3 ? 0.033f * H : 0.038f * H;; lineSize *= 0.92f) {
        // The labels of the pass before are already children of the page; left in place they would
        // show beneath the smaller ones.
        for (Label* l : lines) l->removeFromParent();
        lines.clear();
        y = 0.81f * H;
        for (const std::string& line : content.lines) {
            // Hung from its top-left corner, so that wrapped lines push the next paragraph down.
            Label* l = label(this, line, font, lineSize, Vec2(textLeft, y), Vec2(0.0f, 1.0f), TEXT);
            if (!l) return false;
            lines.push_back(l);
            // Beside a picture the text ends at 0.59 W (0.07 + 0.52), just short of the picture
            // box at 0.62 W. The height must be read after this call, because wrapping changes it.
            l->setDimensions(aside ? 0.52f * W : 0.86f * W, 0.0f);
            y -= std::max(l->getContentSize().height, lineSize) + 0.018f * H;
        }
        if (!content.lines.empty()) y -= 0.01f * H;
        if (y - MIN_PITCH * H * float(laidOut) >= bottom || lineSize < 0.02f * H) break;
    }

    // With H = 1000, y = 800 and 10 rows the pitch is 70; 4 rows would give 175 and are held to
    // 88. The minimum wins over the fit. Without rows the division is skipped, as `laidOut` may be
    // zero.
    const float pitch =
        n ? std::max(MIN_PITCH * H, std::min(0.088f * H, (y - bottom) / float(laidOut))) : 0.0f;
    const float rowHeight = pitch * 0.86f;
    const bool medals = std::any_of(content.rows.begin(), content.rows.end(),
                                    [](const MenuRow& r) { return !r.medals.empty(); });
    // Rows with medal marks need the room for a long name beside them.
    const float rowWidth = aside ? 0.5f * W : medals || content.wide ? 0.8f * W : 0.46f * W;
    const float rowLeft = aside ? textLeft : 0.5f * (W - rowWidth);
    const float fontSize = std::min(0.045f * H, rowHeight * 0.62f);
    for (size_t i = 0; i < n; ++i) {
        const MenuRow& row = content.rows[i];
        // Row 0 is at the top and y points up, so the row's own height is taken off to get the
        // rectangle's bottom edge.
        const Rect rect(rowLeft, y - pitch * float(i) - rowHeight, rowWidth, rowHeight);
        RowNode node;
        node.rect = rect;
        DrawNode* back = DrawNode::create();
        addChild(back);
        node.background = back;
        const Color4B colour = row.enabled ? TEXT : DISABLED;
        node.label = label(this, row.label, font, fontSize,
                           Vec2(rect.getMinX() + 0.04f * rowWidth, rect.getMidY()), Vec2(0.0f, 0.5f), colour);
        if (!node.label) return false;
        // CHOICE and TEXT rows get a value label even when the value is empty, because typing
        // needs a label to appear in.
        if (row.kind != MenuRow::Kind::ACTION || !row.value.empty()) {
            Label* value =
                label(this, shownValue(row), font, fontSize,
                      Vec2(rect.getMaxX() - 0.04f * rowWidth, rect.getMidY()), Vec2(1.0f, 0.5f), colour);
            if (!value) return false;
            node.valueLabel = value;
        }
        if (!row.medals.empty()) {
            // Marks side by side from the row's right end, each a medal hanging from its ribbon.
            const float r = 0.3f * rowHeight;
            const float step = 2.3f * r;
            const float right = rect.getMaxX() - 0.04f * rowWidth;
            // With r = 10 and three marks the width is 64 and the centres lie 9, 32 and 55 from
            // the left, which leaves the same 9 at both ends.
            const float width = step * float(row.medals.size()) - 0.5f * r;
            node.medals = Rect(right - width, rect.getMidY() - 0.5f * medalHeight(r), width, medalHeight(r));
            DrawNode* marks = DrawNode::create(1.5f);
            for (size_t m = 0; m < row.medals.size(); ++m) {
                const Vec2 at(node.medals.getMinX() + 0.9f * r + step * float(m), node.medals.getMinY() + r);
                drawMedal(marks, at, r, row.medals[m]);
            }
            addChild(marks);
        }
        rows_.push_back(node);
    }
    // Must be set before the first select below, which sizes and places a row's preview by it.
    previewBox_ = Rect(0.62f * W, 0.16f * H, 0.33f * W, 0.58f * H);
    if (content.illustration) {
        if (Node* picture = content.illustration(previewBox_.size)) {
            picture->setPosition(previewBox_.origin);
            addChild(picture);
        }
    }
    if (!content.hints.empty() &&
        !label(this, content.hints, font, 0.03f * H, Vec2(0.5f * W, 0.045f * H), Vec2(0.5f, 0.5f), HINTS))
        return false;

    // No row is selected yet, so the first select has no previous row to redraw; refreshRow
    // ignores -1.
    selected_ = -1;
    // An index outside the rows is pulled in (12 of 10 rows becomes 9), then moved down to the
    // next enabled row. If none follows, row 0 is taken even when it is disabled; Enter checks for
    // that itself.
    int first = std::clamp(selected, 0, std::max(0, int(n) - 1));
    while (first < int(n) && !content.rows[size_t(first)].enabled) ++first;
    if (first >= int(n)) first = 0;
    select(n ? first : -1);
    // select has drawn only the selected row; the backgrounds of the others are still empty.
    for (size_t i = 0; i < n; ++i) refreshRow(int(i));

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event* event) {
        if (!isVisible()) return;
        // The page has the keyboard: nothing beneath it (a paused game) sees the keys.
        event->stopPropagation();
        auto* keyEvent = dynamic_cast<EventKeyboard*>(event);
        key(code, keyEvent ? keyEvent->getText() : std::string());
    };
    // Releases are held back as well, or a game beneath would get the release of a key whose press
    // it never saw.
    keys->onKeyReleased = [this](KeyCode, Event* event) {
        if (isVisible()) event->stopPropagation();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touches->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touches->onTouchCancelled = [this](Touch*, Event*) { held_ = -1; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    auto* wheel = EventListenerMouse::create();
    wheel->onScroll = [this](int notches, Event* event) {
        if (!isVisible()) return;
        event->stopPropagation();
        // Scrolling down shows what comes after; one page a turn, whatever the notches.
        if (onPage && !editing_ && notches != 0) onPage(notches < 0 ? +1 : -1);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, this);
    return true;
}

// Redraws one row from the current selection and edit state, so those must be updated before the
// call. An index outside the rows is ignored, which lets select pass -1 freely.
void MenuPage::refreshRow(int index) {
    if (index < 0 || size_t(index) >= rows_.size()) return;
    RowNode& node = rows_[size_t(index)];
    const MenuRow& row = content_.rows[size_t(index)];
    DrawNode* back = node.background;
    back->clear();
    const bool isSelected = index == selected_;
    const Color4F fill = isSelected ? (editing_ ? ROW_EDITING : ROW_SELECTED) : ROW;
    back->drawPolygon(roundedRect(node.rect, 0.3f * node.rect.size.height), fill, 2.0f, ROW_BORDER);
    const Color4B colour = !row.enabled ? DISABLED : (isSelected && !editing_ ? TEXT_ON_GOLD : TEXT);
    node.label->setTextColor(colour);
    if (node.valueLabel) {
        // The caret is drawn where the next character goes.
        const bool typing = isSelected && editing_;
        // The caret is part of the label's string: "Ana" with the caret at 1 reads "A|na".
        // placeCaret has to allow for the width of that bar.
        node.valueLabel->setString(typing ? typed_.substr(0, caret_) + "|" + typed_.substr(caret_)
                                          : shownValue(row));
        node.valueLabel->setTextColor(colour);
    }
    // Has to follow setString, because the scale depends on the width of the text now shown.
    fitRow(index);
}

// Needs a valid index; refreshRow has checked it. In a row 1000 wide, margins leave 920 inside. A
// value 600 wide is scaled down to 460, and the label gets 440 after the gap of 20, less what
// medals take.
void MenuPage::fitRow(int index) {
    // A text too long for its row is narrowed to fit: the value to at most half the row, the label to
    // what the value and the medal marks leave.
    RowNode& node = rows_[size_t(index)];
    const float margin = 0.04f * node.rect.size.width;
    const float gap = 0.5f * margin;
    const float inside = node.rect.size.width - 2.0f * margin;
    auto fit = [](Label* label, float width) {
        // The content size does not include the scale, so fitting a row again starts from the full
        // width and does not shrink it further.
        const float w = label->getContentSize().width;
        label->setScale(w > width && w > 0.0f ? width / w : 1.0f);
        return std::min(w, width);
    };
    float left = inside;
    if (node.valueLabel) left -= fit(node.valueLabel, 0.5f * inside) + gap;
    if (node.medals.size.width > 0.0f) left -= node.medals.size.width + gap;
    fit(node.label, std::max(left, 0.0f));
}

// Moves the selection without asking whether the row is enabled; the callers see to that.
// `selected_` changes before both redraws, so the old row loses its highlight and the new one
// gains it.
void MenuPage::select(int index) {
    const int previous = selected_;
    selected_ = index;
    refreshRow(previous);
    refreshRow(index);
    if (preview_) {
        // The page's child list owns the preview and `preview_` only points to it, so the pointer
        // is cleared along with the removal. A row without a preview leaves the box empty.
        preview_->removeFromParent();
        preview_ = nullptr;
    }
    if (index >= 0 && size_t(index) < content_.rows.size() && content_.rows[size_t(index)].preview) {
        if (Node* preview = content_.rows[size_t(index)].preview(previewBox_.size)) {
            preview->setPosition(previewBox_.origin);
            addChild(preview);
            preview_ = preview;
        }
    }
}

// Wraps at both ends: from row 0 of 10, a step of -1 gives (0 - 1 + 10) % 10 = 9. Disabled rows
// are passed over, and after n tries with none enabled the selection stays where it was.
void MenuPage::move(int step) {
    const int n = int(content_.rows.size());
    if (n == 0) return;
    int at = selected_;
    for (int tries = 0; tries < n; ++tries) {
        at = (at + step + n) % n;
        if (content_.rows[size_t(at)].enabled) {
            select(at);
            return;
        }
    }
}

// Leaves typing mode and, with `keep`, hands the text to onText. The text is copied and the edit
// state cleared first, so the callback finds a page that is no longer editing.
void MenuPage::finishEditing(bool keep) {
    editing_ = false;
    const std::string text = typed_;
    typed_.clear();
    caret_ = 0;
    refreshRow(selected_);
    if (keep && onText) onText(content_.rows[size_t(selected_)].id, text);
}

// Single entry for keys, also used by onTouchEnded to act as Enter. While editing, the first
// switch returns in every case, so no key reaches the menu handling below.
void MenuPage::key(KeyCode code, const std::string& text) {
    if (!isVisible()) return;
    if (editing_) {
        switch (code) {
            // A piece of text is taken whole or not at all. MAX_TEXT counts bytes, so "é" uses up
            // two.
            case KeyCode::TEXT:
                // Control characters and broken text are not part of a name or an address.
                if (isValidUtf8(text) && typed_.size() + text.size() <= MAX_TEXT &&
                    std::none_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
                    typed_.insert(caret_, text);
                    caret_ += text.size();
                    refreshRow(selected_);
                }
                return;
            // At the start of the text `from` equals the caret and nothing is erased.
            case KeyCode::BACKSPACE: {
                const size_t from = previousCharacter(typed_, caret_);
                typed_.erase(from, caret_ - from);
                caret_ = from;
                refreshRow(selected_);
                return;
            }
            case KeyCode::DELETE:
                typed_.erase(caret_, nextCharacter(typed_, caret_) - caret_);
                refreshRow(selected_);
                return;
            case KeyCode::LEFT_ARROW:
                caret_ = previousCharacter(typed_, caret_);
                refreshRow(selected_);
                return;
            case KeyCode::RIGHT_ARROW:
                caret_ = nextCharacter(typed_, caret_);
                refreshRow(selected_);
                return;
            case KeyCode::HOME:
                caret_ = 0;
                refreshRow(selected_);
                return;
            case KeyCode::END:
                caret_ = typed_.size();
                refreshRow(selected_);
                return;
            case KeyCode::ENTER:
                finishEditing(true);
                return;
            case KeyCode::BACK:
                finishEditing(false);
                return;
            // Other keys do nothing here, Up, Down and Tab among them: the selection must stay on
            // the edited row, since finishEditing reports the text under the selected row's id.
            default:
                return;
        }
    }
    const bool has = selected_ >= 0 && size_t(selected_) < content_.rows.size();
    switch (code) {
        case KeyCode::UP_ARROW:
            move(-1);
            return;
        case KeyCode::DOWN_ARROW:
        case KeyCode::TAB:
            move(+1);
            return;
        case KeyCode::LEFT_ARROW:
        case KeyCode::RIGHT_ARROW:
            // On a CHOICE row the arrows belong to the value and never turn the page, even when no
            // onStep is set.
            if (has && content_.rows[size_t(selected_)].kind == MenuRow::Kind::CHOICE) {
                if (onStep)
                    onStep(content_.rows[size_t(selected_)].id, code == KeyCode::LEFT_ARROW ? -1 : +1);
            } else if (onPage) {
                onPage(code == KeyCode::LEFT_ARROW ? -1 : +1);
            }
            return;
        case KeyCode::PAGE_UP:
        case KeyCode::PAGE_DOWN:
            if (onPage) onPage(code == KeyCode::PAGE_UP ? -1 : +1);
            return;
        case KeyCode::ENTER:
        case KeyCode::SPACE: {
            if (!has) return;
            const MenuRow& row = content_.rows[size_t(selected_)];
            if (!row.enabled) return;
            if (row.kind == MenuRow::Kind::TEXT) {
                editing_ = true;
                // Editing starts from the row's plain value with the caret at its end. `typed_` is
                // a separate copy, so leaving with BACK brings the old value back.
                typed_ = row.value;
                caret_ = typed_.size();
                refreshRow(selected_);
            } else if (row.kind == MenuRow::Kind::CHOICE && !row.activates) {
                if (onStep) onStep(row.id, +1);
            } else if (onActivate) {
                onActivate(row.id);
            }
            return;
        }
        case KeyCode::BACK:
        case KeyCode::BACKSPACE:
            if (onBack) onBack();
            return;
        default:
            return;
    }
}

// Compares the touch's location with the row rectangles as they are, without converting it, so the
// page has to stand unscaled at the window's origin. The gaps between rows give -1.
int MenuPage::rowAt(const Vec2& point) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].rect.containsPoint(point)) return int(i);
    return -1;
}

// Claims the touch even beside the rows. As the listener swallows touches, a click on the page's
// empty area does not reach what lies beneath.
bool MenuPage::onTouchBegan(Touch* touch, Event*) {
    if (!isVisible()) return false;
    held_ = rowAt(touch->getLocation());
    return true;
}

// A click counts only when it ends on the row where it began, so sliding off a row before letting
// go cancels it.
void MenuPage::onTouchEnded(Touch* touch, Event*) {
    const int held = held_;
    held_ = -1;
    if (held < 0 || rowAt(touch->getLocation()) != held) return;
    const MenuRow& row = content_.rows[size_t(held)];
    if (!row.enabled) return;
    if (editing_ && held == selected_) {
        // A click in the field being typed into moves the caret.
        placeCaret(touch->getLocation().x);
        return;
    }
    // Clicking another row keeps the typed text, as Enter does, and then goes on to select and act
    // on the clicked row. The page is still used after onText has run, so that callback must leave
    // it alive.
    if (editing_ && held != selected_) finishEditing(true);
    if (held != selected_) select(held);
    if (row.kind == MenuRow::Kind::CHOICE) {
        // A click on the label only selects the row. Beside it, the row's left half steps back and its
        // right half forward; a label reaching past the middle leaves the value's halves for that.
        const RowNode& node = rows_[size_t(held)];
        const float x = touch->getLocation().x;
        const Rect label = node.label->getBoundingBox();
        if (x <= label.getMaxX()) {
            if (row.activates && onActivate) onActivate(row.id);
            return;
        }
        // Example: in a row from 0 to 460 the split is at 230. If the label reaches 250 and the
        // value stands from 300 to 440, the split moves to 370, so both directions can still be
        // clicked.
        float split = node.rect.getMidX();
        if (label.getMaxX() >= split && node.valueLabel) split = node.valueLabel->getBoundingBox().getMidX();
        if (onStep) onStep(row.id, x < split ? -1 : +1);
    } else if (!editing_) {
        // Acts as Enter on the row just selected: an ACTION row is activated, a TEXT row opens for
        // typing.
        key(KeyCode::ENTER);
    }
}

// Called only while the selected row is being edited, so the label shows the typed text with the
// caret bar in it.
void MenuPage::placeCaret(float x) {
    const RowNode& node = rows_[size_t(selected_)];
    if (!node.valueLabel) return;
    // The value is drawn from its right end; each prefix is measured in the same font and size, and the
    // caret goes to the boundary nearest to the click.
    const Rect shown = node.valueLabel->getBoundingBox();
    const float scale = node.valueLabel->getScaleX();
    // The bar is measured at full size and multiplied by the label's scale, since fitRow may have
    // narrowed the text on screen.
    const float caretWidth = [&] {
        Label* bar = Label::createWithTTF("|", font_, node.valueLabel->getFontSize());
        return bar ? bar->getContentSize().width * scale : 0.0f;
    }();
    const float textLeft = shown.getMinX();
    size_t best = 0;
    float bestDistance = -1.0f;
    // Goes through the character boundaries from 0 to the end of the text, both included, so the
    // caret never lands inside a multi-byte character. Empty text has the single boundary 0.
    for (size_t at = 0;; at = nextCharacter(typed_, at)) {
        float width = 0.0f;
        if (at > 0) {
            if (Label* prefix =
                    Label::createWithTTF(typed_.substr(0, at), font_, node.valueLabel->getFontSize()))
                width = prefix->getContentSize().width * scale;
        }
        // Left of the caret's own bar the text is as typed; the caret itself sits at this boundary.
        const float boundary = textLeft + width + (at > caret_ ? caretWidth : 0.0f);
        const float distance = std::abs(boundary - x);
        // A negative best distance means none has been measured yet. At equal distance the
        // boundary further left is kept.
        if (bestDistance < 0.0f || distance < bestDistance) {
            bestDistance = distance;
            best = at;
        }
        if (at >= typed_.size()) break;
    }
    caret_ = best;
    refreshRow(selected_);
}

// Returns the label as drawn, narrowing included. An unknown id gives an empty rectangle, and of
// rows sharing an id the first one counts.
Rect MenuPage::labelRect(const std::string& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (content_.rows[i].id == id) return rows_[i].label->getBoundingBox();
    return Rect();
}

Rect MenuPage::medalsRect(const std::string& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (content_.rows[i].id == id) return rows_[i].medals;
    return Rect();
}

// Also empty for a row that has no value label, such as a plain ACTION row.
Rect MenuPage::valueRect(const std::string& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (content_.rows[i].id == id && rows_[i].valueLabel) return rows_[i].valueLabel->getBoundingBox();
    return Rect();
}

Rect MenuPage::rowRect(const std::string& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (content_.rows[i].id == id) return rows_[i].rect;
    return Rect();
}

// Reports the page's state as JSON, with the keys in the order they are added here. Texts come
// from the content rather than the labels, so choices lack their "<  >" marks.
nlohmann::ordered_json MenuPage::describe() const {
    nlohmann::ordered_json out;
    out["title"] = content_.title;
    out["lines"] = content_.lines;
    out["selected"] =
        selected_ >= 0 && size_t(selected_) < content_.rows.size() ? content_.rows[size_t(selected_)].id : "";
    out["editing"] = editing_;
    if (editing_) {
        out["typed"] = typed_;
        // A byte offset into `typed`, not a character count.
        out["caret"] = caret_;
    }
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const MenuRow& row = content_.rows[i];
        const Rect& r = rows_[i].rect;
        // During an edit `value` is still the old one. The coordinates are the middle of the row,
        // a point rowAt finds again.
        rows.push_back({{"id", row.id},
                        {"label", row.label},
                        {"value", row.value},
                        {"enabled", row.enabled},
                        {"medals", row.medals},
                        {"x", r.getMidX()},
                        {"y", r.getMidY()}});
    }
    out["rows"] = rows;
    return out;
}
