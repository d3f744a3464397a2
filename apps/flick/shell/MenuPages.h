#pragma once
// The pages of the start menu, one class each: what a page shows (title, text, rows, hints, pictures)
// from the settings as they stand. The shell owns the pages, builds the shown one into a MenuPage and
// acts on what the player does there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run/Options.h"
#include "shell/MenuPage.h"
#include "shell/OnlineView.h"
#include "store/GameSettings.h"
#include "store/SettingsStore.h"

/// Seconds as minutes and seconds, "2:05".
std::string minutesAndSeconds(int seconds);

/// What every page reads to fill itself.
struct PageContext {
    Options options;        ///< the options a game starts with now
    GameSettings settings;  ///< the record those options give
    const StoredSettings& stored;
    bool fullscreen = false;
    bool portuguese = false;
    /// The best medal (1 to 3, 0 for none) earned in a drill on a theme; may be empty.
    std::function<int(int drill, int theme)> bestMedal;
    /// Where the replays page puts the files it lists (every kept one, newest first; row `replay-N` plays
    /// the N-th); may be null.
    std::vector<std::string>* replayPaths = nullptr;
    /// The first kept replay the replays page shows (a multiple of its page length).
    size_t replaysFirst = 0;
    /// The online search that runs, and the friend's code typed on the online page; may be null.
    const OnlineView* online = nullptr;
    std::string friendCode;
    /// Where the settings are kept, for the page that names a setting to change; may be empty.
    std::string settingsPath;

    std::string text(const char* english, const char* portugueseText) const {
        return portuguese ? portugueseText : english;
    }
};

class ShellPage {
  public:
    virtual ~ShellPage() = default;
    /// The page's name in the trace and the dump ("main", "settings" ...).
    virtual const char* name() const = 0;
    /// Fills `content`, which comes with the common key hints and the shell's message line.
    virtual void fill(MenuContent& content, const PageContext& context) const = 0;
};

/// Play, training, host, join, settings, how to play, replays, quit.
class MainMenuPage : public ShellPage {
  public:
    const char* name() const override { return "main"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// The five drills with the best medal on each field.
class TrainingListPage : public ShellPage {
  public:
    const char* name() const override { return "training"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// Names, pictures, teams, uniforms, field, period, language, volumes, full screen.
class SettingsPage : public ShellPage {
  public:
    const char* name() const override { return "settings"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// The rules in a few lines beside a picture of a flick.
class HowToPlayPage : public ShellPage {
  public:
    const char* name() const override { return "how-to-play"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// Waiting for the other program on a port.
class HostPage : public ShellPage {
  public:
    const char* name() const override { return "host"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// Connecting to a program that waits.
class JoinPage : public ShellPage {
  public:
    const char* name() const override { return "join"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// The kept replays, newest first (date, mode, names, score, length), a page of ROWS at a time with
/// rows to the newer and the older ones.
class ReplaysPage : public ShellPage {
  public:
    /// Replays listed on one page.
    static constexpr size_t ROWS = 9;
    /// The first replay of the page that shows the `first`-th of `count` (the last page when past the end).
    static size_t pageStart(size_t first, size_t count);
    const char* name() const override { return "replays"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// Online play: a quick match, a friend code made or typed, and the server played on.
class OnlinePage : public ShellPage {
  public:
    const char* name() const override { return "online"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};

/// An online search under way: "Searching… 0:12", or the friend code offered, shown large; and Cancel.
class OnlineWaitPage : public ShellPage {
  public:
    const char* name() const override { return "online-wait"; }
    void fill(MenuContent& content, const PageContext& context) const override;
};
