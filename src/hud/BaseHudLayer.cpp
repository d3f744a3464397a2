#include "hud/BaseHudLayer.h"

#include <algorithm>
#include <cstdio>

#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Button.h"
#include "engine/node/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "host/HostBridge.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"

void BaseHudLayer::draw(const engine::Rect& rect, int mode) {
    hudRect = rect;
    buttonSize = rect.size.height * Layout::HEIGHT_RATIO__HUD_TO_HUD_BUTTON;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    // The background covers the band; what is left over sticks out above the top of the screen.
    float backgroundImageWidth = rect.size.width;
    if (engine::Sprite* background = engine::Sprite::create(Resources::HUD_BACKGROUND)) {
        const engine::Size image = background->getContentSize();
        backgroundImageWidth = image.width;
        float scale = 1.0f;
        if (image.width > 0 && image.height > 0)
            scale = std::max(rect.size.width / image.width, rect.size.height / image.height);
        background->setScale(scale);
        const float scaledHeight = image.height * scale;
        background->setPosition(rect.getMidX(), win.height + scaledHeight / 2 - rect.size.height);
        addChild(background);
    }

    // The shadow hangs below the band, as wide as the background's horizontal factor makes it.
    if (engine::Sprite* shadow = engine::Sprite::create(Resources::HUD_BACKGROUND_SHADOW)) {
        if (backgroundImageWidth > 0) shadow->setScale(rect.size.width / backgroundImageWidth, 1.0f);
        shadow->setPosition(rect.getMidX(), rect.getMinY() - shadow->getContentSize().height / 2);
        addChild(shadow);
    }

    addButtons(mode);
}

void BaseHudLayer::addButtons(int) {
    const float midY = hudRect.getMidY();

    // Pause: half a button width of margin on the left. It acts like the device's back key, and only
    // when the touch is released on it.
    pauseButton =
        engine::Button::create(Resources::HUD_BUTTON_STATISTICS, Resources::HUD_BUTTON_STATISTICS_CLICKED,
                               Resources::HUD_BUTTON_STATISTICS);
    if (pauseButton) {
        const float height = pauseButton->getContentSize().height;
        if (height > 0) pauseButton->setScale(buttonSize / height);
        pauseButton->setPosition(pauseButton->getContentSize().width * pauseButton->getScaleX(), midY);
        pauseButton->addTouchEventListener([](engine::Ref*, engine::TouchEventType type) {
            // The same call as the layer's back key (BaseLayer::onKeyBackClicked): the host's pause.
            if (type == engine::TouchEventType::ENDED) hostBridge().keyBackClicked();
        });
        addChild(pauseButton);
    }

    // The sound switch: two buttons in one place, the one shown says what a touch would change. Its
    // state lives in the audio engine: off while the effects volume is 0 or the platform started muted.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const bool soundOn = audio->getEffectsVolume() != 0.0f && !audio->isMuted();

    soundOnButton =
        engine::Button::create(Resources::HUD_BUTTON_SOUND_ON, Resources::HUD_BUTTON_SOUND_ON_CLICKED,
                               Resources::HUD_BUTTON_SOUND_ON);
    soundOffButton =
        engine::Button::create(Resources::HUD_BUTTON_SOUND_OFF, Resources::HUD_BUTTON_SOUND_OFF_CLICKED,
                               Resources::HUD_BUTTON_SOUND_OFF);
    for (engine::Button* button : {soundOnButton, soundOffButton}) {
        if (!button) continue;
        const float height = button->getContentSize().height;
        if (height > 0) button->setScale(buttonSize / height);
        button->setPosition(hudRect.size.width - button->getContentSize().width * button->getScaleX(), midY);
        addChild(button);
    }
    if (soundOnButton) {
        soundOnButton->setVisible(soundOn);
        soundOnButton->addTouchEventListener([this](engine::Ref*, engine::TouchEventType type) {
            if (type == engine::TouchEventType::ENDED) switchSound(false);
        });
    }
    if (soundOffButton) {
        soundOffButton->setVisible(!soundOn);
        soundOffButton->addTouchEventListener([this](engine::Ref*, engine::TouchEventType type) {
            if (type == engine::TouchEventType::ENDED) switchSound(true);
        });
    }
}

void BaseHudLayer::switchSound(bool on) {
    if (soundOnButton) soundOnButton->setVisible(on);
    if (soundOffButton) soundOffButton->setVisible(!on);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->setEffectsVolume(on ? Resources::MAX_EFFECT_VOLUME : 0.0f);
    audio->setBackgroundMusicVolume(on ? Resources::MAX_MUSIC_VOLUME : 0.0f);
    // Switching sound on is the player's answer to a start without sound.
    if (on) audio->setMuted(false);
    MessageHandler::getInstance().sendMessageToAndroid(HostCodes::Notice::SOUND_SWITCH,
                                                       on ? "true" : "false");
}

void BaseHudLayer::addTime(float spacing, float iconHeight, float fontSize) {
    timeIcon = engine::Sprite::create(Resources::HUD_MATCH_TIME);
    if (timeIcon) {
        const float height = timeIcon->getContentSize().height;
        if (height > 0) timeIcon->setScale(iconHeight / height);
        addChild(timeIcon);
    }
    timeLabel = engine::Label::createWithTTF("0:00", Resources::FONT_IMPACT, fontSize, engine::Size::ZERO,
                                             engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (timeLabel) {
        timeLabel->setTextColor(engine::Color4B(Resources::WHITE));
        addChild(timeLabel);
    }

    // Icon and text side by side with `spacing` between them, about the middle of the band.
    const float y = hudRect.getMaxY() - hudRect.size.height * Layout::HUD_TIME_Y;
    const float textWidth = timeLabel ? timeLabel->getContentSize().width : 0.0f;
    const float iconWidth = timeIcon ? timeIcon->getBoundingBox().size.width : 0.0f;
    const float iconX = hudRect.getMidX() - (spacing + textWidth) / 2;
    if (timeIcon) timeIcon->setPosition(iconX, y);
    if (timeLabel) timeLabel->setPosition(iconX + (iconWidth + textWidth) / 2 + spacing, y);
}

void BaseHudLayer::setTime(int seconds) {
    if (seconds < 0) seconds = 0;
    // Set every frame, changed once a second: the text is made only when it changes.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    this->seconds = seconds;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    if (timeLabel) timeLabel->setString(text);
}

std::string BaseHudLayer::getTimeText() const {
    return timeLabel ? timeLabel->getString() : std::string();
}
