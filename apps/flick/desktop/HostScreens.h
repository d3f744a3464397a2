#pragma once
// The desktop host's own screens, as a phone host shows them around the game. The back key (or the
// HUD's pause button) reaches the host, which then asks the game to pause (control code 100, on the game
// thread); the game answers with its statistics, which the host shows: while the match runs a pause
// screen with resume (101), restart (102) and quit (120, then the program ends); after the final whistle
// the final figures with quit only. In training, the back key (or the help button) pauses the drill and
// the game asks for its description screen, with resume (101); a drill that ends shows the result screen
// (won or lost, the figures, the medal) with restart (102), next drill (103) and quit; every medal earned
// is kept in the achievements store. The screens are engine nodes drawn above the game scene, in a
// window and headless alike.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop/StatisticsPanel.h"
#include "engine/base/LanguageType.h"
#include "engine/base/Types.h"

class Achievements;

class HostScreens {
  public:
    /// What the host shows over the game.
    enum class Screen {
        NONE,
        PAUSE,
        FINAL,
        NOTICE,
        DESCRIPTION,
        RESULT,
        CONFIRM_QUIT,
        RECONNECTING,
        CONFIRM_CLOSE
    };

    /// `names` head the two columns of the statistics (first side, second side).
    HostScreens(engine::LanguageType language, const std::array<std::string, 2>& names);
    virtual ~HostScreens();
    HostScreens(const HostScreens&) = delete;
    HostScreens& operator=(const HostScreens&) = delete;

    /// Raises a control code through the message entry (the game's own host call path).
    std::function<void(int code)> raise;
    /// Ends the program after quitting.
    std::function<void()> endProgram;
    /// Records what the host did (a screen shown or closed, a button pressed) in the trace.
    std::function<void(const nlohmann::ordered_json& fields)> note;
    /// Told of every screen shown and every button pressed (the peer link shares pause and resume).
    std::function<void(Screen screen)> shownHook;
    std::function<void(const std::string& id)> pressedHook;

    /// With a menu to go back to: the final screen offers play again, menu and quit (the back key there
    /// goes to the menu), quitting from the pause screen asks first, and every other quit goes to the
    /// menu. Each is called after the game scene was popped (control code 120).
    std::function<void()> toMenu;
    std::function<void()> playAgain;
    /// Shows how to play over the game; `closed` is called when the player leaves it.
    std::function<void(std::function<void()> closed)> howToPlay;

    /// The names heading the statistics and the language of the screens, for the next screen shown.
    void setNames(const std::array<std::string, 2>& names) { names_ = names; }
    void setLanguage(engine::LanguageType language) { language_ = language; }
    /// A connected match: the pause screen offers resume and quit (no restart of one side alone).
    bool connected = false;

    /// A message over the game (waiting for the other player, connection lost) with a quit button that
    /// ends the program; with a menu also a menu button (the back key's choice there).
    void notice(const std::string& title, const std::string& subtitle);
    /// The window is being closed: while a match runs the player is asked first (at the next update the
    /// match pauses under the question) and true is returned; "leave" then leaves the game (control code
    /// 120) and ends the program, "stay" goes back to the pause screen. False when nothing needs asking
    /// (no match running, it has ended, or the question is already up or on its way): the window closes
    /// at once.
    bool askBeforeClosing();
    /// The question on closing as a replay plays it back (asked whatever the running scene).
    void askOnClosing();
    /// The connection to the other player is gone for now: a title, a countdown under it and a give-up
    /// button ("giveup"). Shown again while it is up, only the countdown changes.
    void reconnecting(const std::string& title, const std::string& subtitle);
    /// Closes whatever is shown.
    void dismiss();
    /// Presses a button of the shown screen as a person would (nothing when it has no such button).
    void pressButton(const std::string& id);
    /// Told of the three calls above ("notice" with title and subtitle, "dismiss", "press" with the
    /// button) and of the question on closing ("close"), which the host makes on its own rather than in
    /// answer to input: a replay keeps them.
    std::function<void(const std::string& call, const std::string& first, const std::string& second)>
        hostCall;
    /// True while the match shows the second side on the left (second period): the statistics then put
    /// it on the left too. Unset or false: the first side on the left.
    std::function<bool()> sidesSwapped;

    /// The game's keyBackClicked: asks for a pause when nothing is shown, closes the pause screen
    /// (resume) or leaves from the final screen (quit).
    virtual void backKey();
    /// The game's showStatistics: shown as the pause screen while `running`, else as the final one.
    virtual void statistics(const std::array<int, 12>& values, bool running);
    /// The game's showDescription: the drill's description screen over the paused drill.
    virtual void description(int trainingId);
    /// A drill has just started: it is paused at once (its clock stopped) and opens with its
    /// description, whose first button then reads "Play".
    void openDrill();
    /// The game's showResult: the result screen of the drill that has just ended.
    virtual void result(int value, bool result);
    /// The game's achievementsPersistency: the medal is kept (the best per drill and theme) and shown
    /// on the result screen that follows.
    virtual void achievement(int trainingId, int medal, int theme);

    /// The medal store (by default under the user's data directory).
    Achievements& achievements();
    /// The game was resumed (code 101 from anywhere): a pause screen still shown closes.
    void resumed();

    /// Is a match running under the screens (not ended)? Unset: never, so closing never asks.
    std::function<bool()> matchRunning;

    /// The screen now shown over the running scene.
    Screen shown();
    /// "none", "pause", "final", "notice", "description", "result", "confirm-quit", "reconnecting" or
    /// "confirm-close".
    static const char* screenName(Screen screen);
    /// Where the shown screen's button `id` lies, in screen points; an empty rect when none is shown or
    /// it has no such button.
    engine::Rect buttonRect(const std::string& id) const;
    /// The shown screen for the dump: its name and, when one is shown, its title and buttons.
    nlohmann::ordered_json describe();

  private:
    /// Shows a screen over the running scene (replacing one already shown); with `values` null the
    /// pause screen has no table (the scene sent no statistics).
    void show(Screen screen, const std::array<int, 12>* values, bool running);
    /// Shows a panel with `content` as `screen`, replacing one already shown.
    void showPanel(Screen screen, const StatisticsPanel::Content& content);
    void close();
    /// The panel has left the scene: nothing is shown any more.
    void forget();
    /// A button of the shown screen was pressed (on the game thread).
    void press(const std::string& id);
    std::string text(const char* english, const char* portuguese) const;

    engine::LanguageType language_;
    std::array<std::string, 2> names_;
    Screen screen_ = Screen::NONE;
    StatisticsPanel* panel_ = nullptr;  ///< borrowed: a child of the running scene while shown
    bool pauseRequested_ = false;       ///< a pause request waits for the game thread
    bool statisticsArrived_ = false;    ///< set by statistics(), read after a pause request
    std::string noticeTitle_, noticeSubtitle_;
    bool hasLastValues_ = false;  ///< the pause screen's figures, to show it again after a question
    std::array<int, 12> lastValues_{};
    int lastMedal_ = 0;          ///< the medal reported since the last result screen, 0 for none
    bool drillOpening_ = false;  ///< the next description is the one a drill opens with
    bool closeAsked_ = false;    ///< the question on closing waits for the game thread
    std::unique_ptr<Achievements> achievements_;
};
