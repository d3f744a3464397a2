/*
 * Builds the match part of the HUD as child nodes laid out in proportion to the band, then keeps
 * those nodes up to date through small setters. Drawing comes first, because it stores the band's
 * rectangle, from which crests and pictures take their size and place, and because it writes the
 * placeholder names. Scores, moves and period are held both in a field and in a label, so a
 * missing label loses no value. A half-time swap exchanges the text values but moves the crest and
 * picture nodes, and a flag records which picture node stands on which side.
 */
#include "hud/MatchHudLayer.h"

#include <string>
#include <utility>

#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"

namespace {

/// The smallest size a player's name is shrunk to, as a share of its normal size.
constexpr float NAME_MINIMUM_FONT_RATIO = 0.4f;

/// Scales a node uniformly so that its content is `height` points high.
void scaleToHeight(engine::Node* node, float height) {
    // The content size is the size before scaling, so calling this again on a scaled node gives
    // the same result: content 64 high with a target of 32 gives 0.5 each time. Content without
    // height keeps its scale, which avoids a division by zero. The node must not be null.
    const float contentHeight = node->getContentSize().height;
    if (contentHeight > 0) node->setScale(height / contentHeight);
}

std::string decimal(int value) {
    return std::to_string(value);
}

/// A centred Impact label in `colour`; null when the font cannot be opened.
engine::Label* makeLabel(const std::string& text, float fontSize, const Resources::Color& colour) {
    engine::Label* label =
        engine::Label::createWithTTF(text, Resources::FONT_IMPACT, fontSize, engine::Size::ZERO,
                                     engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (label) label->setTextColor(engine::Color4B(colour));
    return label;
}

// Measures the node as drawn, scale included. A null node counts as 0 wide, so layout sums need no
// special case for an image or font that failed to load.
float widthOf(const engine::Node* node) {
    return node ? node->getBoundingBox().size.width : 0.0f;
}

}  // namespace

MatchHudLayer* MatchHudLayer::create() {
    auto* hud = new MatchHudLayer();
    // When init fails the object has not been handed to autorelease yet, so it has to be deleted
    // here.
    if (!hud->init()) {
        delete hud;
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

// Works in a fixed order because later steps measure nodes made by earlier ones: the info rows,
// names and scores read the scoreboard's box, and the names also read the turn timer backgrounds.
// It adds children and removes none, so it is meant to run once per HUD.
void MatchHudLayer::draw(const engine::Rect& rect, int mode) {
    BaseHudLayer::draw(rect, mode);
    const float height = rect.size.height;
    const engine::Vec2 middle(rect.getMidX(), rect.getMidY());

    // Added before the scoreboard and the frames so that it lies beneath them. Its scale has to
    // wait until the end of this method, when the positions of both sides are known.
    namePlate = engine::Sprite::create(Resources::HUD_NAME_PLATE);
    if (namePlate) {
        namePlate->setPosition(middle);
        namePlate->setOpacity(Layout::HUD_NAME_PLATE_ALPHA);
        addChild(namePlate);
    }

    scoreboard = engine::Sprite::create(Resources::HUD_MATCH_SCOREBOARD);
    if (scoreboard) {
        scaleToHeight(scoreboard, height);
        scoreboard->setPosition(middle);
        addChild(scoreboard);
    }
    // Taken only after the scoreboard has been scaled, since the margins below are shares of its
    // width on screen.
    const engine::Rect board = scoreboardBox();

    const float spacing = board.size.width * Layout::WIDTH_RATIO__SCOREBOARD_TO_INFO_ICON_MARGIN;
    const float iconHeight = height * Layout::HEIGHT_RATIO__SCOREBOARD_TO_INFO_ICON;
    const float fontSize = height * Layout::RATIO__SCOREBOARD_HEIGHT_TO_INFO_FONT;
    addTime(spacing, iconHeight, fontSize);
    addMovesAndPeriod(spacing, iconHeight, fontSize);
    addPlayerFrames();
    addNames();
    addScore();

    // The plate spans from one picture's centre to the other's.
    if (namePlate && leftTimerBackground && rightTimerBackground) {
        const engine::Size plate = namePlate->getContentSize();
        if (plate.width > 0 && plate.height > 0) {
            // The two factors are independent, so the plate may be stretched. With backgrounds
            // centred at 100 and 900 the span is 800, and a plate image 400 wide gets a horizontal
            // factor of 2.
            const float span = rightTimerBackground->getPositionX() - leftTimerBackground->getPositionX();
            namePlate->setScale(span / plate.width,
                                height * Layout::HEIGHT_RATIO__HUD_TO_NAME_PLATE / plate.height);
        }
    }
}

engine::Rect MatchHudLayer::scoreboardBox() const {
    if (scoreboard) return scoreboard->getBoundingBox();
    // Without a scoreboard the box has no width and stands at the band's middle. Its left and
    // right edges then coincide, margins derived from its width become 0, and the name boxes reach
    // towards the middle.
    return engine::Rect(hudRect.getMidX(), hudRect.getMinY(), 0, hudRect.size.height);
}

void MatchHudLayer::addMovesAndPeriod(float spacing, float iconHeight, float fontSize) {
    const engine::Rect board = scoreboardBox();

    engine::Sprite* movesIcon = engine::Sprite::create(Resources::HUD_MATCH_MOVES);
    engine::Sprite* periodIcon = engine::Sprite::create(Resources::HUD_MATCH_PERIOD);
    for (engine::Sprite* icon : {movesIcon, periodIcon}) {
        if (!icon) continue;
        scaleToHeight(icon, iconHeight);
        addChild(icon);
    }
    // Both labels start from the fields, so a value set before draw is the one shown.
    movesLabel = makeLabel(decimal(moves), fontSize, Resources::YELLOW);
    if (movesLabel) addChild(movesLabel);
    periodLabel = makeLabel(decimal(period), fontSize, Resources::WHITE);
    if (periodLabel) addChild(periodLabel);

    // Lower info row, 85 % of the band below its top: moves icon, moves, a gap, period icon, period.
    const float y = hudRect.getMaxY() - hudRect.size.height * (1 - Layout::HUD_TIME_Y);
    const float gap = board.size.width * Layout::RATIO__SCOREBOARD_WIDTH_TO_BOTTOM_INFO_MARGIN;
    // From here x is the position of the next node to place. Each step adds a margin and the width
    // of the node just placed; a missing node adds no width, but its margin remains.
    float x = hudRect.getMidX() -
              (2 * spacing + gap + widthOf(movesLabel) + widthOf(periodIcon) + widthOf(periodLabel)) / 2;
    if (movesIcon) movesIcon->setPosition(x, y);
    x += spacing + widthOf(movesIcon);
    if (movesLabel) movesLabel->setPosition(x, y);
    x += gap + widthOf(movesLabel);
    if (periodIcon) periodIcon->setPosition(x, y);
    x += spacing + widthOf(periodIcon);
    if (periodLabel) periodLabel->setPosition(x, y);
}

void MatchHudLayer::addScore() {
    const float height = hudRect.size.height;
    engine::Rect versusBox = scoreboardBox();
    if (engine::Sprite* versus = engine::Sprite::create(Resources::HUD_MATCH_VERSUS)) {
        scaleToHeight(versus, height * Layout::HEIGHT_RATIO__SCOREBOARD_TO_VERSUS);
        // The versus sign goes exactly where the scoreboard is, and its scaled box then becomes
        // the reference for both scores. If its image is missing, the scoreboard's box serves
        // instead and the scores move outside the board.
        versus->setPosition(scoreboard ? scoreboard->getPosition() : versusBox.getCenter());
        addChild(versus);
        versusBox = versus->getBoundingBox();
    }
    const float fontSize = height * Layout::HEIGHT_RATIO__SCOREBOARD_TO_SCORE_FONT;

    leftScoreLabel = makeLabel(decimal(leftScore), fontSize, Resources::WHITE);
    if (leftScoreLabel) {
        // Half the label's width plus an eighth of the font size keeps the inner edge clear of the
        // sign: a font size of 40 leaves 5 points. The place is worked out once, from the score at
        // draw time; setScore later changes the text only.
        leftScoreLabel->setPosition(versusBox.getMinX() - widthOf(leftScoreLabel) / 2 - fontSize * 0.125f,
                                    versusBox.getMidY());
        addChild(leftScoreLabel);
    }
    rightScoreLabel = makeLabel(decimal(rightScore), fontSize, Resources::WHITE);
    if (rightScoreLabel) {
        rightScoreLabel->setPosition(versusBox.getMaxX() + widthOf(rightScoreLabel) / 2 + fontSize * 0.125f,
                                     versusBox.getMidY());
        addChild(rightScoreLabel);
    }
}

void MatchHudLayer::addPlayerFrames() {
    const float height = hudRect.size.height;
    const float frameHeight = height * Layout::HEIGHT_RATIO__HUD_TO_TURN_TIMER;
    const float y = hudRect.getMidY();

    // Points at the member variables to fill, so that one loop can build both sides and still
    // store the nodes under their own names.
    struct Half {
        float x;
        engine::Sprite** background;
        engine::ProgressTimer** timer;
    };
    const Half halves[] = {
        {hudRect.size.width * Layout::HUD_PLAYER_PICTURE_FRAME_X, &leftTimerBackground, &leftTurnTimer},
        {hudRect.size.width * (1 - Layout::HUD_PLAYER_PICTURE_FRAME_X), &rightTimerBackground,
         &rightTurnTimer},
    };
    for (const Half& half : halves) {
        // The frame's scale is reused for the timer background and the timer so that the three
        // images fit over each other. It stays 1 when the frame cannot be loaded.
        float scale = 1.0f;
        if (engine::Sprite* frame = engine::Sprite::create(Resources::HUD_PICTURE_FRAME)) {
            scaleToHeight(frame, frameHeight);
            scale = frame->getScale();
            frame->setPosition(half.x, y);
            addChild(frame);
        }
        *half.background = engine::Sprite::create(Resources::HUD_TURN_TIMER_BACKGROUND);
        // Background and timer start hidden until setTurnTime chooses a side. Even while hidden,
        // the background's box and position are read by addNames and by the end of draw.
        if (*half.background) {
            (*half.background)->setScale(scale);
            (*half.background)->setPosition(half.x, y);
            (*half.background)->setVisible(false);
            addChild(*half.background);
        }
        *half.timer = engine::ProgressTimer::create(engine::Sprite::create(Resources::HUD_PICTURE_TIMER_BAR));
        if (*half.timer) {
            (*half.timer)->setType(engine::ProgressTimer::Type::RADIAL);
            (*half.timer)->setScale(scale);
            (*half.timer)->setPosition(half.x, y);
            (*half.timer)->setPercentage(0);
            (*half.timer)->setVisible(false);
            addChild(*half.timer);
        }
    }
}

void MatchHudLayer::addNames() {
    const float height = hudRect.size.height;
    const engine::Rect board = scoreboardBox();
    const float fontSize = height * Layout::HEIGHT_RATIO__HUD_TO_NAME_FONT;
    // The name area starts at the inner edge of the timer background, or at the picture's centre
    // if there is no background. These x values are shares of the band's width counted from 0, so
    // the band is taken to begin at the layer's left edge.
    const float leftInner = leftTimerBackground ? leftTimerBackground->getBoundingBox().getMaxX()
                                                : hudRect.size.width * Layout::HUD_PLAYER_PICTURE_FRAME_X;
    const float rightInner = rightTimerBackground
                                 ? rightTimerBackground->getBoundingBox().getMinX()
                                 : hudRect.size.width * (1 - Layout::HUD_PLAYER_PICTURE_FRAME_X);
    // Fixed boxes: a long name is drawn smaller to fit its box on one line (down to a minimum size,
    // then cut with an ellipsis) instead of running into the board, so that names that differ only at
    // the end ("Player 1", "Player 2") can still be told apart.
    const engine::Size box((board.getMinX() - leftInner) * Layout::RATIO__NAME_WIDTH,
                           height * Layout::HEIGHT_RATIO__HUD_TO_NAME);

    // The box is measured on the left side and used for both names, which relies on the frames
    // being mirrored and the board being centred.
    auto makeName = [&](const std::string& text, float x) {
        engine::Label* label =
            engine::Label::createWithTTF(text, Resources::FONT_IMPACT, fontSize, box,
                                         engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
        if (!label) return label;
        label->setShrinkToFit(fontSize * NAME_MINIMUM_FONT_RATIO);
        label->setTextColor(engine::Color4B(Resources::WHITE));
        label->setPosition(x, hudRect.getMidY());
        addChild(label);
        return label;
    };
    // Placeholders until setPlayerName is called. They overwrite the stored names, so real names
    // have to be set after draw.
    leftPlayerName = "Player 1";
    rightPlayerName = "Player 2";
    // Centred between picture and board: with the timer background ending at 200 and the board
    // starting at 400, the label stands at 300.
    leftNameLabel = makeName(leftPlayerName, (board.getMinX() + leftInner) / 2);
    rightNameLabel = makeName(rightPlayerName, (rightInner + board.getMaxX()) / 2);
}

void MatchHudLayer::setPeriod(int value) {
    period = value;
    if (periodLabel) periodLabel->setString(decimal(value));
}

void MatchHudLayer::setMoves(int value) {
    moves = value;
    if (movesLabel) movesLabel->setString(decimal(value));
}

// The stored score matters beyond the label, because swapTeams exchanges the fields and not the
// label texts.
void MatchHudLayer::setScore(Field::Side side, int value) {
    if (side == Field::RIGHT) {
        rightScore = value;
        if (rightScoreLabel) rightScoreLabel->setString(decimal(value));
    } else {
        leftScore = value;
        if (leftScoreLabel) leftScoreLabel->setString(decimal(value));
    }
}

void MatchHudLayer::setPlayerName(const std::string& name, Field::Side side) {
    if (side == Field::RIGHT) {
        rightPlayerName = name;
        if (rightNameLabel) rightNameLabel->setString(name);
    } else {
        leftPlayerName = name;
        if (leftNameLabel) leftNameLabel->setString(name);
    }
}

void MatchHudLayer::setPlayerPicture(const std::string& path, Field::Side side) {
    const bool right = side == Field::RIGHT;
    // After swapTeams the clips keep their names but stand on the other side.
    const bool rightClip = right != swapped;
    // References to the members, so the assignments below update the node and path that belong
    // together. After one swap, a picture for RIGHT gives true != true, which is false, and so
    // goes into leftPictureClip, the clip now standing on the right.
    engine::ClippingNode*& clip = rightClip ? rightPictureClip : leftPictureClip;
    std::string& shownPath = rightClip ? rightPicturePath : leftPicturePath;
    // Chosen by the side on screen and not by the clip's name, because a swap moves the clips but
    // not the frames.
    const float x = hudRect.size.width *
                    (right ? 1 - Layout::HUD_PLAYER_PICTURE_FRAME_X : Layout::HUD_PLAYER_PICTURE_FRAME_X);

    engine::Sprite* picture = path.empty() ? nullptr : engine::Sprite::create(path);
    std::string picturePath = path;
    if (!picture) {
        picture = engine::Sprite::create(Resources::HUD_DEFAULT_PICTURE);
        picturePath = Resources::HUD_DEFAULT_PICTURE;
    }
    // If even the default picture fails to load, the earlier picture and its recorded path stay as
    // they were.
    if (!picture) return;
    shownPath = picturePath;
    scaleToHeight(picture, hudRect.size.height * Layout::HEIGHT_RATIO__HUD_TO_PLAYER_PICTURE);

    // The stencil is a disc as high as the picture, so the square picture shows as a circle.
    engine::DrawNode* stencil = engine::DrawNode::create(2.0f);
    // The picture itself is never positioned. Disc and picture share the clip's coordinates, and
    // only the clip is moved to the frame, so the two stay concentric.
    stencil->drawSolidCircle(picture->getPosition(), picture->getBoundingBox().size.height / 2, 0, 200,
                             engine::Color4F::WHITE);

    // A later picture (a connected opponent's, once downloaded) replaces the earlier one.
    if (clip) removeChild(clip);
    clip = engine::ClippingNode::create(stencil);
    clip->setPosition(x, hudRect.getMidY());
    clip->setKeepsResult(true);  // the picture never changes inside its circle
    clip->addChild(picture);
    addChild(clip);
}

// Needs draw to have run, since size and place come from the band and the scoreboard. The old
// sprites are removed before their pointers are overwritten; otherwise they would stay on screen
// as children nobody can reach.
void MatchHudLayer::setTeam(int theme, Field::Side side, int coatId, int uniformId) {
    const bool right = side == Field::RIGHT;
    engine::Sprite*& uniform = right ? rightUniform : leftUniform;
    engine::Sprite*& coat = right ? rightCoat : leftCoat;
    if (uniform) removeChild(uniform);
    if (coat) removeChild(coat);
    uniform = nullptr;
    coat = nullptr;
    // Uniform comes before coat here, while setTeam itself takes the coat first. Both ids are
    // plain ints, so the compiler would not notice them being exchanged.
    addTeam(uniform, coat, theme, uniformId, coatId);

    const engine::Rect board = scoreboardBox();
    // The right crest mirrors the left one within the board. For a share of 0.2 and a board from
    // 300 to 700, the crests stand at 380 and 620.
    const float fraction = right ? 1 - Layout::SCOREBOARD_TEAM_X : Layout::SCOREBOARD_TEAM_X;
    const engine::Vec2 place(board.getMinX() + board.size.width * fraction, board.getMidY());
    if (uniform) uniform->setPosition(place);
    if (coat) coat->setPosition(place);
}

// Fills the caller's two pointers, either of which may end up null, and leaves positioning to
// setTeam.
void MatchHudLayer::addTeam(engine::Sprite*& uniform, engine::Sprite*& coat, int, int uniformId, int coatId) {
    const float height = hudRect.size.height * Layout::HEIGHT_RATIO__SCOREBOARD_TO_TEAM;
    uniform = engine::Sprite::create(Resources::getFieldPieceUniform(uniformId));
    coat = engine::Sprite::create(Resources::getFieldPieceCoat(coatId));
    float scale = 1.0f;
    if (uniform) {
        scaleToHeight(uniform, height);
        scale = uniform->getScale();
        addChild(uniform);
    } else if (coat) {
        scaleToHeight(coat, height);
        scale = coat->getScale();
    }
    // The coat takes the uniform's scale and is drawn over it.
    if (coat) {
        // Using one scale keeps the two images in proportion. For a target height of 50, a uniform
        // 100 high gives 0.5, and a coat 120 high is then drawn 60 high, not squeezed to 50.
        coat->setScale(scale);
        addChild(coat);
    }
}

// The timer takes percent, so a fraction of 0.25 becomes 25; the value is not clamped here. Any
// side other than LEFT shows the right timer. Both timers receive the percentage, the hidden one
// included.
void MatchHudLayer::setTurnTime(Field::Side side, float fraction) {
    const float percentage = fraction * 100;
    const bool left = side == Field::LEFT;
    for (engine::Node* node :
         {static_cast<engine::Node*>(leftTurnTimer), static_cast<engine::Node*>(leftTimerBackground)})
        if (node) node->setVisible(left);
    for (engine::Node* node :
         {static_cast<engine::Node*>(rightTurnTimer), static_cast<engine::Node*>(rightTimerBackground)})
        if (node) node->setVisible(!left);
    if (leftTurnTimer) leftTurnTimer->setPercentage(percentage);
    if (rightTurnTimer) rightTurnTimer->setPercentage(percentage);
}

void MatchHudLayer::swapTeams() {
    // setPlayerPicture and getPicturePath use this flag to find the clip standing on a side. A
    // second swap turns it back and restores the first arrangement.
    swapped = !swapped;
    // Both scores are copied first because setScore overwrites the fields. From 2:1, writing the
    // left side first without copies would end in 1:1.
    const int oldLeft = leftScore;
    const int oldRight = rightScore;
    setScore(Field::LEFT, oldRight);
    setScore(Field::RIGHT, oldLeft);

    // Crests and pictures change places; the nodes keep their names (leftPictureClip now stands on the
    // right). Frames and turn timers stay where they are.
    auto swapPlaces = [](engine::Node* a, engine::Node* b) {
        if (!a || !b) return;
        const engine::Vec2 place = a->getPosition();
        a->setPosition(b->getPosition());
        b->setPosition(place);
    };
    // Uniform and coat are separate nodes sharing one place, so both have to move for a crest to
    // stay whole.
    swapPlaces(leftUniform, rightUniform);
    swapPlaces(leftCoat, rightCoat);
    swapPlaces(leftPictureClip, rightPictureClip);

    // Copies again, for the same reason: the first setPlayerName call replaces leftPlayerName,
    // which the second call still needs.
    const std::string oldLeftName = leftPlayerName;
    const std::string oldRightName = rightPlayerName;
    setPlayerName(oldRightName, Field::LEFT);
    setPlayerName(oldLeftName, Field::RIGHT);
}

std::string MatchHudLayer::getPicturePath(Field::Side side) const {
    // The same test as in setPlayerPicture, so reading and writing agree. After one swap, LEFT
    // gives false != true and returns rightPicturePath.
    return (side == Field::RIGHT) != swapped ? rightPicturePath : leftPicturePath;
}

// This getter and the ones below read the label and not the stored value, so they report what is
// displayed. Without a label the result is empty even if a value has been set.
std::string MatchHudLayer::getMovesText() const {
    return movesLabel ? movesLabel->getString() : std::string();
}
std::string MatchHudLayer::getPeriodText() const {
    return periodLabel ? periodLabel->getString() : std::string();
}
std::string MatchHudLayer::getLeftScoreText() const {
    return leftScoreLabel ? leftScoreLabel->getString() : std::string();
}
std::string MatchHudLayer::getRightScoreText() const {
    return rightScoreLabel ? rightScoreLabel->getString() : std::string();
}
std::string MatchHudLayer::getLeftNameText() const {
    return leftNameLabel ? leftNameLabel->getString() : std::string();
}
std::string MatchHudLayer::getRightNameText() const {
    return rightNameLabel ? rightNameLabel->getString() : std::string();
}
