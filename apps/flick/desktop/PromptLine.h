#pragma once
// One line over the top of the pitch that tells the players what to do now: whose move it is and how
// many flicks are left, that the playing side may announce a shot, that the shooter is chosen by a tap,
// that the defender steers the keeper and confirms, that a free kick is on, and the last seconds of a
// turn. In a drill it says what the drill asks now (and which shot of five it is). A press on a disc of
// the side that is not to play says why nothing happens. Only the text
// changes from frame to frame; it is set again only when it differs.
#include <array>
#include <functional>
#include <string>

#include "engine/base/LanguageType.h"

class MatchLayer;
class SoccerTeam;
class TrainingGameLayerScene;

namespace engine {
class Node;
class EventDispatcher;
class EventListenerTouchOneByOne;
class Label;
struct Vec2;
}  // namespace engine

class PromptLine {
  public:
    PromptLine();
    ~PromptLine();
    PromptLine(const PromptLine&) = delete;
    PromptLine& operator=(const PromptLine&) = delete;

    /// What the prompt says for `layer` with `names` (team 1's first; `computer`: the sides the
    /// computer plays), in `language`; empty when nobody is to act (a stoppage, half time, full time,
    /// the last flick under way). With `keyboard` the line names the keys that act.
    static std::string promptFor(const MatchLayer& layer, const std::array<std::string, 2>& names,
                                 const std::array<bool, 2>& computer, engine::LanguageType language,
                                 bool keyboard = false);
    /// What the prompt says in `drill` in `language`: what to do now; empty once it has finished or while
    /// a goal is celebrated. With `keyboard` the line names the keys that act.
    static std::string drillPromptFor(const TrainingGameLayerScene& drill, engine::LanguageType language,
                                      bool keyboard = false);
    /// Why a press at `at` on `layer` does nothing now; empty when it may act.
    static std::string refusalFor(const MatchLayer& layer, const engine::Vec2& at,
                                  const std::array<std::string, 2>& names, engine::LanguageType language);

    /// After every frame: the line for the running match (null: none), hidden while a host screen covers
    /// the game. Returns true when the text shown changed.
    bool update(const MatchLayer* layer, const std::array<std::string, 2>& names,
                const std::array<bool, 2>& computer, bool screenShown, engine::LanguageType language,
                bool keyboard = false);
    /// After every frame of a drill (null: none), as update() does for a match.
    bool updateDrill(const TrainingGameLayerScene* drill, bool screenShown, engine::LanguageType language,
                     bool keyboard = false);
    /// Listens for presses that cannot act (before every other listener; the press goes on to them).
    void install(engine::EventDispatcher& dispatcher);
    /// The text shown now; empty when hidden.
    const std::string& text() const { return shown_; }

  private:
    void show(const engine::Node* parent, const std::string& text);

    engine::Label* label_ = nullptr;  ///< retained; a child of the running match while shown
    engine::EventDispatcher* dispatcher_ = nullptr;
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
    std::string shown_;
    std::string refusal_;  ///< shown instead of the prompt for a while after a press that cannot act
    int refusalFrames_ = 0;
    // What the last update saw, for the press listener (which runs between frames).
    const MatchLayer* layer_ = nullptr;
    std::array<std::string, 2> names_;
    engine::LanguageType language_ = engine::LanguageType::ENGLISH;
    bool screenShown_ = false;
};
