/*
 * Works out the one line of text that tells the player what to do and keeps it in a label above
 * the running layer. update() for a match and updateDrill() for a drill build the text from the
 * game's present state and go to show() only when the text or the layer has changed. A touch
 * listener, which takes no touch for itself, notices presses on the discs of the side that has to
 * wait. It stores the reason in refusal_, and update() shows that in place of the prompt until
 * refusalFrames_ has run down.
 */
#include "desktop/PromptLine.h"

#include <algorithm>
#include <cstdio>

#include "config/GameValues.h"
#include "config/Resources.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/render/Label.h"
#include "framework/State.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "scenes/MatchLayer.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelThree.h"
#include "training/TrainingGameLayerScene.h"

namespace {

// Above the pieces and the HUD, below the host's screens.
constexpr int PROMPT_Z = 140000;
// How long the reason for a refused press stays (frames at 30 per second).
constexpr int REFUSAL_FRAMES = 60;
// The last seconds of a turn are counted down in the prompt.
constexpr int64_t HURRY_MILLIS = 5000;

// Gives an empty string when the team, its state machine or its current state is missing; acting()
// takes that as a side with nothing to do.
std::string stateOf(const SoccerTeam* team) {
    const State<SoccerTeam>* state = team && team->getFSM() ? team->getFSM()->getCurrentState() : nullptr;
    return state ? std::string(state->name) : std::string();
}

// The states in which a side has something to do. promptFor() names the first four and leaves
// FaultKickState to its last branch, so a state added here alone would get the free kick text.
bool acting(const std::string& state) {
    return state == "TeamPlayingState" || state == "SelectKickPlayerState" ||
           state == "TeamGKPreparingState" || state == "TeamKickState" || state == "FaultKickState";
}

std::string pick(engine::LanguageType language, const std::string& english, const std::string& portuguese) {
    return language == engine::LanguageType::PORTUGUESE ? portuguese : english;
}

// A button that shows: itself and its menu visible.
bool shown(const engine::Node* node) {
    return node && node->isVisible() && (!node->getParent() || node->getParent()->isVisible());
}

// The disc's bounding box in screen points.
bool onPiece(const FieldPiece* piece, const engine::Vec2& at) {
    return piece && piece->isVisible() && piece->boundingBoxInWorldContains(at);
}

}  // namespace

PromptLine::PromptLine() = default;

PromptLine::~PromptLine() {
    // The listener is kept alive by its own reference: one the dispatcher no longer holds (cleared, or
    // gone with the director) is only released, never handed back to it.
    if (listener_) {
        if (dispatcher_ && listener_->isRegistered()) dispatcher_->removeEventListener(listener_);
        listener_->release();
    }
    if (label_) {
        label_->removeFromParent();
        label_->release();
    }
}

// An empty result hides the prompt. The teams are tried in order and the first one acting supplies
// the whole line, so two sides acting at once show only team 1's.
std::string PromptLine::promptFor(const MatchLayer& layer, const std::array<std::string, 2>& names,
                                  const std::array<bool, 2>& computer, engine::LanguageType l,
                                  bool keyboard) {
    if (layer.matchEnded) return "";
    // Before the kick-off, at half time and after the final whistle nobody is to act.
    const State<BaseLayer>* flow = layer.getFSM() ? layer.getFSM()->getCurrentState() : nullptr;
    if (!flow || (flow->name != "FirstPeriodState" && flow->name != "SecondPeriodState")) return "";
    for (int t = 0; t < 2; ++t) {
        const SoccerTeam* team = t == 0 ? layer.team1 : layer.team2;
        const std::string state = stateOf(team);
        if (!acting(state)) continue;
        const std::string& name = names[size_t(t)];
        std::string line;
        if (computer[size_t(t)] && state != "TeamGKPreparingState") {
            line = name + pick(l, " is playing", " está a jogar");
        } else if (state == "TeamPlayingState") {
            // Kept from going below 0 should more moves be counted than a turn allows. Exactly 1
            // takes the singular wording, and 0 leaves at once, without the countdown that the
            // other lines can get.
            const int left = std::max(0, GameValues::MAX_MOVES_PER_TURN - team->moves);
            // The last flick is under way: nothing to do until everything stops.
            if (left == 0) return "";
            line = name + ": " + std::to_string(left) +
                   (left == 1 ? pick(l, " flick left", " toque") : pick(l, " flicks left", " toques"));
            if (layer.kickButton && layer.kickButton->isVisible())
                line += keyboard ? pick(l, " - Tab disc, Left/Right aim, hold Space and let go, K shot",
                                        " - Tab disco, Esq./Dir. apontar, Espaço premido e largar, K remate")
                                 : pick(l, " - flick a disc, or announce a shot",
                                        " - toque num disco, ou anuncie um remate");
            else if (keyboard)
                line += pick(l, " - Tab disc, Left/Right aim, hold Space and let go",
                             " - Tab disco, Esq./Dir. apontar, Espaço premido e largar");
        } else if (state == "SelectKickPlayerState") {
            line = name + (keyboard ? pick(l, ": Tab and Enter choose the disc that shoots",
                                           ": Tab e Enter escolhem o disco que remata")
                                    : pick(l, ": tap the disc that shoots", ": toque no disco que remata"));
        } else if (state == "TeamGKPreparingState") {
            line = name + (keyboard ? pick(l, ": steer your keeper with the arrows, then Enter",
                                           ": mova o guarda-redes com as setas e Enter")
                                    : pick(l, ": steer your keeper, then confirm",
                                           ": mova o guarda-redes e confirme"));
        } else if (state == "TeamKickState") {
            line = name + pick(l, ": one flick at goal", ": um toque à baliza") +
                   (keyboard ? pick(l, " - Left/Right aim, hold Space and let go",
                                    " - Esq./Dir. apontar, Espaço premido e largar")
                             : "");
        } else {
            line = name + pick(l, ": free kick, one flick against the keeper",
                               ": livre, um toque contra o guarda-redes");
        }
        // Only open play runs on the turn's clock; picking the shooter, placing the keeper and
        // both kinds of kick use the kick's.
        const int64_t duration =
            state == "TeamPlayingState" ? GameValues::TURN_DURATION_MILLIS : GameValues::KICK_DURATION_MILLIS;
        const int64_t remaining = duration - team->getTimer();
        // No countdown while the clock stands still or once the time is up.
        if (!team->timerPaused && remaining > 0 && remaining <= HURRY_MILLIS) {
            char seconds[48];
            // Rounds up, so the count never shows 0: 4001 ms left reads 5, 4000 reads 4 and 1
            // reads 1. The text serves as the format, so each language has to keep exactly one %d.
            std::snprintf(seconds, sizeof seconds, pick(l, " - %d s left!", " - faltam %d s!").c_str(),
                          int((remaining + 999) / 1000));
            line += seconds;
        }
        return line;
    }
    return "";
}

// Looks for a side that is waiting while the other one acts, with one of its visible discs under
// the press. When both sides act, or neither does, no press is refused and the result is empty.
std::string PromptLine::refusalFor(const MatchLayer& layer, const engine::Vec2& at,
                                   const std::array<std::string, 2>& names, engine::LanguageType l) {
    if (layer.matchEnded) return "";
    const SoccerTeam* teams[2] = {layer.team1, layer.team2};
    for (int t = 0; t < 2; ++t) {
        const SoccerTeam* mine = teams[t];
        const SoccerTeam* other = teams[1 - t];
        if (!mine || acting(stateOf(mine)) || !acting(stateOf(other))) continue;
        const bool pressed = std::any_of(mine->pieces.begin(), mine->pieces.end(),
                                         [&](const FieldPiece* p) { return onPiece(p, at); });
        if (!pressed) continue;
        // The name is that of the side to move, not of the disc's owner: a press on a disc of team
        // 1 during team 2's turn gives names[1].
        const std::string& name = names[size_t(1 - t)];
        if (stateOf(other) == "TeamGKPreparingState")
            return pick(l, "Wait: ", "Espere: ") + name +
                   pick(l, " is placing the keeper", " coloca o guarda-redes");
        // The Portuguese sentence ends with the name, so its last part is empty.
        return pick(l, "It is ", "É a vez de ") + name + pick(l, "'s move", "");
    }
    return "";
}

// Tells the drills apart by their type where the text needs their attempts or stage, and by
// trainingId() for the two without rounds. An unknown drill, and one that is finished or not
// running, gets no prompt.
std::string PromptLine::drillPromptFor(const TrainingGameLayerScene& drill, engine::LanguageType l,
                                       bool keyboard) {
    if (drill.finished || drill.phase() != TrainingGameLayerScene::Phase::RUNNING) return "";
    const std::string flick =
        keyboard ? pick(l, " - Left/Right aim, hold Space and let go",
                        " - Esq./Dir. apontar, Espaço premido e largar")
                 : pick(l, " - drag back from the disc and let go", " - puxe o disco para trás e largue");
    // "Shot 2 of 5: " for the drills of five rounds.
    auto round = [&l](int attempts) {
        char text[48];
        // attempts counts the rounds already played, so the present one is one more. The cap holds
        // the text at the last round once all are played: with five rounds, 0 reads "Shot 1 of 5"
        // and 5 still reads "Shot 5 of 5".
        std::snprintf(text, sizeof text, pick(l, "Shot %d of %d: ", "Remate %d de %d: ").c_str(),
                      std::min(attempts + 1, TrainingGameLayerScene::MAX_ATTEMPTS),
                      TrainingGameLayerScene::MAX_ATTEMPTS);
        return std::string(text);
    };
    if (const auto* three = dynamic_cast<const LevelThree*>(&drill))
        return round(three->attempts) + pick(l, "beat the keeper", "bata o guarda-redes") + flick;
    if (const auto* four = dynamic_cast<const LevelFour*>(&drill)) {
        // There is nothing to steer once the keeper is confirmed, so only the coming shot is
        // announced. Neither text of this drill adds the flick hint, as the player moves no disc
        // in it.
        if (!four->waitingForConfirm)
            return round(four->attempts) + pick(l, "the shot comes", "aí vem o remate");
        return round(four->attempts) +
               (keyboard ? pick(l, "steer your keeper with the arrows, then Enter",
                                "mova o guarda-redes com as setas e Enter")
                         : pick(l, "steer your keeper, then confirm", "mova o guarda-redes e confirme"));
    }
    if (const auto* five = dynamic_cast<const LevelFive*>(&drill)) {
        // Three stages, the latest tested first: the shot is armed, the kick button shows, or the
        // ball has yet to reach the circle. The middle one leaves out the flick hint because the
        // button comes next.
        if (five->shotArmed)
            return round(five->attempts) + pick(l, "shoot at goal", "remate à baliza") + flick;
        return round(five->attempts) +
               (shown(five->kickButton)
                    ? (keyboard ? pick(l, "press K to shoot", "carregue em K para rematar")
                                : pick(l, "press kick to shoot", "carregue em rematar"))
                    : pick(l, "dribble the ball into the dark circle", "conduza a bola ao círculo escuro") +
                          flick);
    }
    switch (drill.trainingId()) {
        case 0:
            return pick(l, "Flick your disc into the dark box", "Lance o disco para a área escura") + flick;
        case 1:
            return pick(l, "Push the ball into the dark small box",
                        "Empurre a bola para a pequena área escura") +
                   flick;
        default:
            return "";
    }
}

bool PromptLine::updateDrill(const TrainingGameLayerScene* drill, bool screenShown,
                             engine::LanguageType language, bool keyboard) {
    // No refusals in a drill: the player's is the only side.
    layer_ = nullptr;
    language_ = language;
    screenShown_ = screenShown;
    // Drops a refusal left over from a match, so that it cannot come up when the next match
    // starts.
    refusalFrames_ = 0;
    const std::string text = drill && !screenShown ? drillPromptFor(*drill, language, keyboard) : "";
    // The same text still has to go through show() when the label hangs on another node, as when a
    // drill is started again as a new scene. Without a drill there is no node to move to.
    if (text == shown_ && (!drill || !label_ || label_->getParent() == drill)) return false;
    // Compared before show() overwrites shown_. The caller is told of new wording only, not of a
    // label that merely moved.
    const bool changed = text != shown_;
    show(drill, text);
    return changed;
}

bool PromptLine::update(const MatchLayer* layer, const std::array<std::string, 2>& names,
                        const std::array<bool, 2>& computer, bool screenShown, engine::LanguageType language,
                        bool keyboard) {
    // Kept for the touch listener, which runs between two calls. The layer is borrowed, so it has
    // to outlive the time until the next update() or updateDrill().
    layer_ = layer;
    names_ = names;
    language_ = language;
    screenShown_ = screenShown;
    // Counts calls, not time, so update() is meant to run once a frame; 60 frames are two seconds.
    // It goes on counting while a host screen covers the game.
    if (refusalFrames_ > 0) --refusalFrames_;
    std::string text;
    if (layer && !screenShown)
        text = refusalFrames_ > 0 ? refusal_ : promptFor(*layer, names, computer, language, keyboard);
    // As in updateDrill(), the same text on a new match layer still needs the label moved there.
    if (text == shown_ && (!layer || !label_ || label_->getParent() == layer)) return false;
    const bool changed = text != shown_;
    show(layer, text);
    return changed;
}

void PromptLine::show(const engine::Node* layer, const std::string& text) {
    shown_ = text;
    // Made at the first call and then kept, with its size and place taken from the view at that
    // moment: in a view 640 high the letters are about 23 high and the line sits at 512. If it
    // cannot be made, the next change of text tries again.
    if (!label_) {
        const engine::Size size = engine::Director::getInstance()->getVisibleSize();
        label_ = engine::Label::createWithTTF("", Resources::FONT_IMPACT, 0.036f * size.height);
        if (!label_) return;
        // The label changes parents and at times has none, so it needs this reference to outlive
        // the layers it hangs on.
        label_->retain();
        label_->enableOutline(engine::Color4B(0, 0, 0, 255), 3);
        label_->setPosition(0.5f * size.width, 0.8f * size.height);
    }
    auto* parent = const_cast<engine::Node*>(layer);
    // A null layer just takes the label off, so it does not stay behind on a scene that is no
    // longer played.
    if (label_->getParent() != parent) {
        label_->removeFromParent();
        if (parent) parent->addChild(label_, PROMPT_Z);
    }
    label_->setString(text);
    label_->setVisible(!text.empty());
}

void PromptLine::install(engine::EventDispatcher& dispatcher) {
    // A second call would register another listener and lose the pointer to the first.
    if (listener_) return;
    dispatcher_ = &dispatcher;
    listener_ = engine::EventListenerTouchOneByOne::create();
    // Only looks: the press goes on to the game (which ignores it) as before.
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        if (!layer_ || screenShown_) return false;
        const std::string why = refusalFor(*layer_, touch->getLocation(), names_, language_);
        // Pressing again while the same reason is up does not extend it, but a different reason
        // replaces it at once with a full count.
        if (!why.empty() && (refusalFrames_ == 0 || why != refusal_)) {
            refusal_ = why;
            refusalFrames_ = REFUSAL_FRAMES;
        }
        return false;
    };
    listener_->retain();
    dispatcher.addEventListenerWithFixedPriority(listener_, -110);
}
