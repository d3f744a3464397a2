#pragma once
// The desktop program as a game a person starts from a menu: the start menu (play, training, host,
// join, settings, how to play, quit), the settings kept between runs, and the way back from a game.
// The menu is the host's own scene. Starting a game fills the host's settings record and reloads the
// empty start scene through the native reload entry, as a phone host does; when a game ends or is left,
// the host pops it with control code 120 and shows the menu again over the idle start scene.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/LanguageType.h"
#include "run/Options.h"
#include "shell/MenuPage.h"
#include "shell/OnlineView.h"
#include "store/GameSettings.h"
#include "store/SettingsStore.h"

class DesktopHost;
class HostScreens;
class ShellPage;

namespace engine {
class Node;
class Scene;
}  // namespace engine

/// The language of the desktop's locale (LC_ALL, then LC_MESSAGES, then LANG): Portuguese for pt*,
/// else English.
engine::LanguageType localeLanguage();
/// Fills every option the command line left unset from the stored settings (the language from the
/// locale when none is stored; a stored picture only when it passes the picture check, made absolute).
/// Options given on the command line stay as they are.
void applyStoredSettings(Options& options, const StoredSettings& stored);

/// Shows how to play over the running scene, in the game's language and with the first team of
/// `settings` in its picture; `closed` runs after the player leaves it (Enter, Escape or a click on
/// Back). Every touch and key goes to it while it shows. A replay of a game shows it where the game did,
/// so that the input made there is taken by it again.
void showHowToPlayOverlay(const GameSettings& settings, std::function<void()> closed);

class Shell {
  public:
    enum class Page { MAIN, TRAINING, SETTINGS, HOW_TO_PLAY, HOST, JOIN, REPLAYS, ONLINE, ONLINE_WAIT };

    /// An online search the menu asks for: its kind, the friend's code (JOIN_CODE), the options of the
    /// game it is for and the stored online settings (servers, credentials).
    struct OnlineAsk {
        OnlineView::Search search = OnlineView::Search::QUICK;
        std::string code;
        Options options;
        StoredSettings::Online online;
    };

    /// `cli`: the options as given (before the stored settings were applied).
    Shell(const Options& cli, SettingsStore store, const StoredSettings& stored);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    /// Wiring (set before start): the host's record and screens, the reload entry, the trace.
    DesktopHost* host = nullptr;
    HostScreens* screens = nullptr;
    std::function<void()> reload;
    std::function<void(const nlohmann::ordered_json& fields)> note;
    /// Prepares the link to the other program (--listen or --connect in `link`); false with `error`.
    std::function<bool(const Options& link, std::string& error)> openLink;
    /// Says goodbye to the other program and drops the link.
    std::function<void()> closeLink;
    /// Plays the kept replay at `path` in the window (the Replays page's rows).
    std::function<void(const std::string& path)> watchReplay;
    /// The best medal (1 to 3, 0 for none) earned in a drill on a theme.
    std::function<int(int drill, int theme)> bestMedal;
    /// Chooses the computer opponent of the next game: its level (1 to 3), or 0 for none.
    std::function<void(int level)> computer;
    /// Starts an online search, which then reports through onlineProgress, onlineFailed and onlinePaired;
    /// false with `error` when it cannot start.
    std::function<bool(const OnlineAsk& ask, std::string& error)> searchOnline;
    /// Cancels the online search under way (its ticket leaves the lobby).
    std::function<void()> cancelOnline;
    /// Puts a text on the clipboard; false with `error` when there is none.
    std::function<bool(const std::string& text, std::string& error)> copyText;

    /// Starts the online search the command line asked for (the servers it gave are kept in the
    /// settings), with the search page shown.
    void startOnline(OnlineView::Search search, const std::string& code, const std::string& servers);
    /// How the online search goes: the search page follows it (the clock once a second).
    void onlineProgress(OnlineView::Phase phase, const std::string& code, int seconds);
    /// The online search failed: the online page again, saying why (`detail` for OTHER).
    void onlineFailed(OnlineView::Problem problem, const std::string& detail);
    /// The online search paired this program (`waited`: it serves the match; the names of both
    /// sides, the server's first): the match starts over the link the search made.
    void onlinePaired(bool waited, const std::pair<std::string, std::string>& names);

    /// The stored settings were damaged and reset: the first page says so, naming where the old file is
    /// kept.
    void settingsReset(const std::string& keptAs);
    /// Runs the menu as the program's first scene (the how-to-play page on the very first start).
    bool start(std::string& error);
    /// After the game scene was popped: the menu again, over the start scene.
    void showMenu();
    /// After a replay was watched: the menu again, at the list of replays (the page and row it was on).
    void showReplays();
    /// Starts a game of `gameMode` (a drill for training) with the current settings.
    /// `computerLevel` (1 to 3): the computer plays team 2 of a pass-and-play match at that level.
    void play(int gameMode, int drill = 0, int computerLevel = 0);
    /// The last game again, with the same settings.
    void playAgain();
    /// Shows how to play over the running scene; `closed` after the player leaves it.
    void howToPlayOverlay(std::function<void()> closed);

    /// The options a game starts with now: the stored settings under the command line's.
    Options effectiveOptions() const;
    const StoredSettings& stored() const { return stored_; }
    /// The level of the computer playing team 2 in the game started last; 0 when none does.
    int computerLevel() const { return lastComputerLevel_; }
    /// For the dump: the page shown (or "none") and its rows.
    nlohmann::ordered_json describe() const;

  private:
    void showPage(Page page, int selected = 0);
    /// Shows `page` with the row `id` selected.
    void showPageAt(Page page, const std::string& id);
    void rebuild();
    void activate(const std::string& id);
    void step(const std::string& id, int delta);
    void typed(const std::string& id, const std::string& text);
    void back();
    /// Turns the Replays page by `step` pages.
    void turnReplays(int step);
    void save();
    void applyLanguage();
    void applyVolumes();
    void applyFullscreen();
    /// Starts a match with the other program over `link` (Host or Join, or online).
    void playLinked(Options link);
    /// Asks for an online search of `search` kind and shows its page.
    void searchOnlineNow(OnlineView::Search search);
    void cancelSearch();
    void deferred(std::function<void()> action);
    void sceneGone(engine::Scene* scene);
    std::string text(const char* english, const char* portuguese) const;
    bool portuguese() const;
    /// The class that fills `page`.
    static const ShellPage& page(Page page);
    MenuContent content(Page shown) const;

    Options cli_;
    SettingsStore store_;
    StoredSettings stored_;
    engine::Scene* scene_ = nullptr;  ///< the menu scene while it is on the stack (borrowed)
    MenuPage* page_ = nullptr;        ///< the page shown in it (borrowed)
    Page current_ = Page::MAIN;
    std::string message_;  ///< a line shown on the next page built (a rejected picture ...)
    int lastGameMode_ = GAME_MODE_PASS_AND_PLAY;
    int lastDrill_ = 0;
    int lastComputerLevel_ = 0;
    bool linked_ = false;  ///< the last game ran over a link to another program
    mutable std::vector<std::string>
        replayPaths_;          ///< the kept replays the Replays page lists (set with its content)
    size_t replaysFirst_ = 0;  ///< the first of them on the page shown
    std::string watched_;      ///< the Replays page's row last watched (selected again after it)
    OnlineView online_;        ///< the online search under way (search NONE when there is none)
    std::string friendCode_;   ///< the friend's code typed on the online page
};
