/*
 * Builds the training strip over the base strip and updates it while a drill runs. draw() creates
 * the parts in a fixed order because later ones are measured from earlier ones: the name plate is
 * stretched between picture frame and score board, and the five attempt slots share a row taken
 * from the board's width. The name and picture setters read the same stored frame and board
 * pointers, and use a position computed from the strip when one is null. The attempt marks are
 * created once, then switched by visibility, which slotText() reads back.
 */
#include "training/TrainingHudLayer.h"

#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/input/Button.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"

namespace {

/// Uniform scale that gives the node `height` points.
void scaleToHeight(engine::Node* node, float height) {
    // Uses the unscaled height, so a 64-point image asked to be 32 high gets scale 0.5 whatever
    // scale it had. A node without height keeps its scale instead of dividing by zero.
    const float contentHeight = node->getContentSize().height;
    if (contentHeight > 0) node->setScale(height / contentHeight);
}

/// Colour of the picture's stencil: it only fills the stencil and never shows.
const engine::Color4F STENCIL_COLOUR(1.0f, 0.0f, 1.0f, 1.0f);
constexpr int STENCIL_SEGMENTS = 200;

}  // namespace

TrainingHudLayer* TrainingHudLayer::create() {
    auto* hud = new TrainingHudLayer();
    // Until autorelease() the new layer belongs to this function, so a failed init deletes it
    // directly.
    if (!hud->init()) {
        delete hud;
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

void TrainingHudLayer::draw(const engine::Rect& rect, int mode) {
    BaseHudLayer::draw(rect, mode);
    const float height = rect.size.height;

    // Added before the board and the frame so that it lies beneath them. Its size has to wait
    // until both of those have a position.
    namePlate = engine::Sprite::create(Resources::HUD_NAME_PLATE);
    if (namePlate) {
        namePlate->setOpacity(Layout::HUD_NAME_PLATE_ALPHA);
        addChild(namePlate);
    }

    scoreboard = engine::Sprite::create(Resources::HUD_TRAINING_SCOREBOARD);
    if (scoreboard) {
        scaleToHeight(scoreboard, height * Layout::HEIGHT_RATIO__HUD_TO_TRAINING_SCORE);
        scoreboard->setPosition(rect.getMidX(), rect.getMidY());
        addChild(scoreboard);
    }

    // Has to come before the plate is sized, which reads the frame's position.
    addPlayer();

    // The plate spans from the frame's centre to the board's centre.
    if (namePlate) {
        // A missing sprite is replaced by the position it would have had, so the plate keeps its
        // span.
        const float boardX = scoreboard ? scoreboard->getPositionX() : rect.getMidX();
        const float frameX = pictureFrame ? pictureFrame->getPositionX()
                                          : rect.size.width * Layout::TRAINING_PROFILE_PICTURE_X;
        const engine::Size image = namePlate->getContentSize();
        // Width and height are scaled separately. With the frame at 180, the board at 500 and an
        // image 160 wide, the x scale is 2 and the centre lies at 340.
        if (image.width > 0 && image.height > 0)
            namePlate->setScale((boardX - frameX) / image.width,
                                height * Layout::HEIGHT_RATIO__HUD_TO_NAME_PLATE / image.height);
        namePlate->setPosition((boardX + frameX) / 2, rect.getMidY());
    }

    // The bounding box includes the scale set above. Without a board, a third of the strip stands
    // in, as in addScores().
    const float boardWidth = scoreboard ? scoreboard->getBoundingBox().size.width : rect.size.width / 3;
    addTime(boardWidth * Layout::WIDTH_RATIO__SCOREBOARD_TO_INFO_ICON_MARGIN,
            height * Layout::HEIGHT_RATIO__SCOREBOARD_TO_INFO_ICON,
            height * Layout::RATIO__SCOREBOARD_HEIGHT_TO_INFO_FONT);
    // Only the height of the clock changes here; the x positions stay as addTime() left them.
    const float timeY = rect.getMinY() + height * Layout::TRAINING_TIME_Y;
    if (timeLabel) timeLabel->setPositionY(timeY);
    if (timeIcon) timeIcon->setPositionY(timeY);

    addScores();
}

void TrainingHudLayer::addPlayer() {
    pictureFrame = engine::Sprite::create(Resources::HUD_PICTURE_FRAME);
    // pictureFrame stays null here, and its readers fall back to the same share of the strip's
    // width.
    if (!pictureFrame) return;
    scaleToHeight(pictureFrame, hudRect.size.height * Layout::HEIGHT_RATIO__HUD_TO_TURN_TIMER);
    pictureFrame->setPosition(hudRect.size.width * Layout::TRAINING_PROFILE_PICTURE_X, hudRect.getMidY());
    addChild(pictureFrame);
}

void TrainingHudLayer::addScores() {
    const float boardWidth = scoreboard ? scoreboard->getBoundingBox().size.width : hudRect.size.width / 3;
    const float row = boardWidth * Layout::WIDTH_RATIO__TRAINING_SCORE_TO_SCORES;
    const float slot = row / 5;
    const float y = hudRect.getMinY() + hudRect.size.height * Layout::TRAINING_SCORE_Y;
    // Centre of the first slot, with the row centred on the strip. For a row of 500 around x 640,
    // a slot is 100 wide and the centres are 440, 540, 640, 740 and 840.
    const float x0 = hudRect.getMidX() - row / 2 + slot / 2;

    // Every mark takes the success picture's scale, so that the three pictures of a slot coincide.
    float scale = 1.0f;
    // The probe is only measured and never added to the layer. With a slot of 100, a margin factor
    // of 0.8 and a picture 200 wide, the scale is 0.4; without a usable picture it stays 1.
    if (engine::Sprite* probe = engine::Sprite::create(Resources::HUD_TRAINING_SUCCESS)) {
        const float width = probe->getContentSize().width;
        if (width > 0) scale = slot * Layout::TRAINING_SCORE_MARGIN / width;
    }
    for (int i = 0; i < 5; ++i) {
        const engine::Vec2 place(x0 + static_cast<float>(i) * slot, y);
        // Returns null for a picture that cannot be created; the arrays keep that null, and the
        // methods reading the success and failure marks check for it.
        auto add = [&](const std::string& picture, bool visible) {
            engine::Sprite* mark = engine::Sprite::create(picture);
            if (!mark) return mark;
            mark->setScale(scale);
            mark->setPosition(place);
            mark->setVisible(visible);
            addChild(mark);
            return mark;
        };
        emptyMarks[size_t(i)] = add(Resources::HUD_TRAINING_EMPTY, true);
        successMarks[size_t(i)] = add(Resources::HUD_TRAINING_SUCCESS, false);
        failureMarks[size_t(i)] = add(Resources::HUD_TRAINING_FAILURE, false);
    }
}

void TrainingHudLayer::addButtons(int mode) {
    BaseHudLayer::addButtons(mode);
    resetButton = engine::Button::create(Resources::HUD_BUTTON_RESET, Resources::HUD_BUTTON_RESET_CLICKED,
                                         Resources::HUD_BUTTON_RESET);
    if (!resetButton) return;
    scaleToHeight(resetButton, buttonSize);
    // The base buttons are added first because the reset button takes its place from whichever
    // sound button exists.
    const float soundX = soundOnButton    ? soundOnButton->getPositionX()
                         : soundOffButton ? soundOffButton->getPositionX()
                                          : hudRect.size.width - buttonSize;
    // Measured after scaling. If both buttons are 60 wide, their centres are 90 apart, which
    // leaves a gap of 30.
    resetButton->setPosition(soundX - 1.5f * resetButton->getBoundingBox().size.width, hudRect.getMidY());
    resetButton->addTouchEventListener([](engine::Ref*, engine::TouchEventType type) {
        // Only a completed tap asks for the restart.
        if (type == engine::TouchEventType::ENDED)
            MessageHandler::getInstance().sendMessageToAndroid(HostCodes::Notice::RESTART_DRILL, "");
    });
    addChild(resetButton);
}

void TrainingHudLayer::setPlayerName(const std::string& name) {
    const float height = hudRect.size.height;
    // The old label goes first, so repeated calls do not stack names. If the new one cannot be
    // created, nameLabel ends up null rather than pointing at the removed label.
    if (nameLabel) removeChild(nameLabel);
    nameLabel = engine::Label::createWithTTF(
        name, Resources::FONT_IMPACT, height * Layout::HEIGHT_RATIO__HUD_TO_NAME_FONT, engine::Size::ZERO,
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (!nameLabel) return;
    // A name too long for the room beside the picture is drawn smaller on one line (then cut in the
    // middle) rather than wrapped onto a second line the bar has no room for.
    nameLabel->setShrinkToFit(height * Layout::HEIGHT_RATIO__HUD_TO_NAME_FONT * 0.5f);
    nameLabel->setTextColor(engine::Color4B(Resources::WHITE));
    // The free room runs from the frame's right edge to the board's left edge, and the label is
    // centred in it.
    const float boardMinX = scoreboard ? scoreboard->getBoundingBox().getMinX() : hudRect.getMidX();
    const float frameMaxX = pictureFrame ? pictureFrame->getBoundingBox().getMaxX()
                                         : hudRect.size.width * Layout::TRAINING_PROFILE_PICTURE_X;
    nameLabel->setDimensions((boardMinX - frameMaxX) * Layout::RATIO__NAME_WIDTH,
                             height * Layout::HEIGHT_RATIO__HUD_TO_NAME);
    nameLabel->setPosition((boardMinX + frameMaxX) / 2, hudRect.getMidY());
    addChild(nameLabel);
}

void TrainingHudLayer::setPlayerPicture(const std::string& path) {
    engine::Sprite* picture = path.empty() ? nullptr : engine::Sprite::create(path);
    if (!picture) picture = engine::Sprite::create(Resources::HUD_DEFAULT_PICTURE);
    // Returning before the old clip is removed keeps the earlier picture on screen.
    if (!picture) return;
    scaleToHeight(picture, hudRect.size.height * Layout::HEIGHT_RATIO__HUD_TO_PLAYER_PICTURE);

    // A disc as wide as the picture: the square picture shows as a circle inside the frame.
    engine::DrawNode* stencil = engine::DrawNode::create(2.0f);
    // Stencil and picture share the clip node's coordinates, so the disc is centred on the
    // picture's own position and the whole clip is then moved to the frame.
    stencil->drawSolidCircle(picture->getPosition(), picture->getBoundingBox().size.width / 2, 0,
                             STENCIL_SEGMENTS, STENCIL_COLOUR);
    if (pictureClip) removeChild(pictureClip);
    pictureClip = engine::ClippingNode::create(stencil);
    const float frameX =
        pictureFrame ? pictureFrame->getPositionX() : hudRect.size.width * Layout::TRAINING_PROFILE_PICTURE_X;
    pictureClip->setPosition(frameX, hudRect.getMidY());
    pictureClip->addChild(picture);
    addChild(pictureClip);
}

void TrainingHudLayer::setScoreVisibility(TrainingGameLayerScene::ScoreUnitType unit, int index,
                                          bool visible) {
    // Checked before the cast, since a negative index would turn into a huge size_t.
    if (index < 0 || index >= 5) return;
    engine::Sprite* mark =
        unit == TrainingGameLayerScene::SUCCESS ? successMarks[size_t(index)] : failureMarks[size_t(index)];
    // The slot's other mark is left alone: to turn a failure into a success, the caller must also
    // hide the failure mark.
    if (mark) mark->setVisible(visible);
}

std::string TrainingHudLayer::slotText(int index) const {
    if (index < 0 || index >= 5) return "empty";
    // The failure mark is added last and so covers a success mark shown in the same slot.
    if (failureMarks[size_t(index)] && failureMarks[size_t(index)]->isVisible()) return "failure";
    if (successMarks[size_t(index)] && successMarks[size_t(index)]->isVisible()) return "success";
    return "empty";
}
