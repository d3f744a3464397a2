#include "desktop/HostScreens.h"

#include <cstdio>

#include "config/Resources.h"
#include "desktop/StatisticsPanel.h"
#include "desktop/TrainingScreens.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Scheduler.h"
#include "host/HostCodes.h"
#include "store/Achievements.h"
#include "trace/Dump.h"
#include "training/TrainingGameLayerScene.h"

namespace {

/// Above everything the game puts in its scene.
constexpr int HOST_SCREEN_Z = 100000;

// Control codes the host raises.

/// Runs `function` on the game thread at the start of the next update, as a phone host posts its
/// calls into the game (never from inside the game's own callback).
void onGameThread(std::function<void()> function) {
    engine::Director::getInstance()->getScheduler()->performInGameThread(std::move(function));
}

}  // namespace

HostScreens::HostScreens(engine::LanguageType language, const std::array<std::string, 2>& names)
    : language_(language), names_(names) {}

HostScreens::~HostScreens() {
    if (panel_) panel_->onGone = nullptr;
}

const char* HostScreens::screenName(Screen screen) {
    switch (screen) {
        case Screen::PAUSE:
            return "pause";
        case Screen::FINAL:
            return "final";
        case Screen::NOTICE:
            return "notice";
        case Screen::DESCRIPTION:
            return "description";
        case Screen::RESULT:
            return "result";
        case Screen::CONFIRM_QUIT:
            return "confirm-quit";
        case Screen::RECONNECTING:
            return "reconnecting";
        case Screen::CONFIRM_CLOSE:
            return "confirm-close";
        case Screen::NONE:
            break;
    }
    return "none";
}

std::string HostScreens::text(const char* english, const char* portuguese) const {
    return language_ == engine::LanguageType::PORTUGUESE ? portuguese : english;
}

HostScreens::Screen HostScreens::shown() {
    return screen_;
}

void HostScreens::backKey() {
    switch (shown()) {
        case Screen::NOTICE:
            // With a menu the back key never ends the program from here.
            onGameThread([this] { press(toMenu ? "menu" : "quit"); });
            return;
        case Screen::RESULT:
            onGameThread([this] { press("quit"); });
            return;
        case Screen::FINAL:
            // With a menu the back key never ends the program from here.
            onGameThread([this] { press(toMenu ? "menu" : "quit"); });
            return;
        case Screen::CONFIRM_QUIT:
            onGameThread([this] { press("no"); });
            return;
        case Screen::CONFIRM_CLOSE:
            onGameThread([this] { press("stay"); });
            return;
        case Screen::RECONNECTING:
            return;  // only the give-up button leaves the wait
        case Screen::PAUSE:
        case Screen::DESCRIPTION:
            onGameThread([this] { press("resume"); });
            return;
        case Screen::NONE:
            break;
    }
    if (pauseRequested_) return;
    pauseRequested_ = true;
    onGameThread([this] {
        pauseRequested_ = false;
        statisticsArrived_ = false;
        if (raise) raise(HostCodes::Control::PAUSE);
        // A scene without statistics (no match) still gets a pause screen to resume or quit from.
        if (!statisticsArrived_ && shown() == Screen::NONE) show(Screen::PAUSE, nullptr, true);
    });
}

void HostScreens::statistics(const std::array<int, 12>& values, bool running) {
    statisticsArrived_ = true;
    show(running ? Screen::PAUSE : Screen::FINAL, &values, running);
}

void HostScreens::show(Screen screen, const std::array<int, 12>* values, bool running) {
    if (screen == Screen::PAUSE) {
        hasLastValues_ = values != nullptr;
        if (values) lastValues_ = *values;
    }
    StatisticsPanel::Content content;
    if (values && screen != Screen::CONFIRM_QUIT && screen != Screen::CONFIRM_CLOSE) {
        const std::array<int, 12>& v = *values;
        // The values come as coat, goals, touches, kicks, fouls, uniform for the first side, then the
        // second. The columns stand as the sides do in the match's top band.
        const bool swapped = sidesSwapped && sidesSwapped();
        const size_t left = swapped ? 6 : 0;
        const size_t right = swapped ? 0 : 6;
        content.sideNames = {names_[left ? 1 : 0], names_[right ? 1 : 0]};
        content.rows = {{text("GOALS", "GOLOS"), v[left + 1], v[right + 1]},
                        {text("TOUCHES", "TOQUES"), v[left + 2], v[right + 2]},
                        {text("KICKS", "REMATES"), v[left + 3], v[right + 3]},
                        {text("FOULS", "FALTAS"), v[left + 4], v[right + 4]}};
        if (!running) {
            if (v[1] == v[7])
                content.subtitle = text("Draw", "Empate");
            else
                content.subtitle = names_[v[1] > v[7] ? 0 : 1] + text(" wins", " venceu");
        }
    }
    if (screen == Screen::NOTICE) {
        content.title = noticeTitle_;
        if (!noticeSubtitle_.empty()) content.lines = {noticeSubtitle_};  // fitted to the panel's width
        if (toMenu) content.buttons = {{"menu", text("MENU", "MENU")}};
        content.buttons.push_back({"quit", text("QUIT", "SAIR")});
    } else if (screen == Screen::RECONNECTING) {
        content.title = noticeTitle_;
        content.subtitle = noticeSubtitle_;
        content.buttons = {{"giveup", text("GIVE UP", "DESISTIR")}};
    } else if (screen == Screen::FINAL && toMenu) {
        content.title = text("FULL TIME", "FIM DE JOGO");
        content.buttons = {{"again", text("PLAY AGAIN", "JOGAR DE NOVO")},
                           {"menu", text("MENU", "MENU")},
                           {"quit", text("QUIT", "SAIR")}};
    } else if (screen == Screen::FINAL) {
        content.title = text("FULL TIME", "FIM DE JOGO");
        content.buttons = {{"quit", text("QUIT", "SAIR")}};
    } else if (screen == Screen::CONFIRM_QUIT) {
        content.title = text("QUIT THE MATCH?", "SAIR DO JOGO?");
        content.subtitle = text("The match so far is lost.", "O jogo em curso perde-se.");
        content.buttons = {{"yes", text("QUIT", "SAIR")}, {"no", text("KEEP PLAYING", "CONTINUAR")}};
        content.defaultButton = 1;
    } else if (screen == Screen::CONFIRM_CLOSE) {
        content.title = text("LEAVE THE MATCH?", "SAIR DO JOGO?");
        content.subtitle = text("The match so far is lost.", "O jogo em curso perde-se.");
        content.buttons = {{"leave", text("LEAVE", "SAIR")}, {"stay", text("KEEP PLAYING", "CONTINUAR")}};
        content.defaultButton = 1;
    } else if (connected) {
        content.title = text("PAUSED", "PAUSA");
        content.buttons = {{"resume", text("RESUME", "CONTINUAR")}, {"quit", text("QUIT", "SAIR")}};
    } else if (toMenu) {
        content.title = text("PAUSED", "PAUSA");
        content.buttons = {{"resume", text("RESUME", "CONTINUAR")},
                           {"restart", text("RESTART", "REINICIAR")},
                           {"howto", text("HOW TO PLAY", "COMO JOGAR")},
                           {"quit", text("QUIT", "SAIR")}};
    } else {
        content.title = text("PAUSED", "PAUSA");
        content.buttons = {{"resume", text("RESUME", "CONTINUAR")},
                           {"restart", text("RESTART", "REINICIAR")},
                           {"quit", text("QUIT", "SAIR")}};
    }

    if (screen == Screen::PAUSE)
        content.hints = text("Esc resume    Enter choose    Tab or arrows move    or click a button",
                             "Esc continuar    Enter escolher    Tab ou setas mudar    ou clique num botão");
    else if (screen == Screen::CONFIRM_QUIT || screen == Screen::CONFIRM_CLOSE)
        content.hints = text("Esc keep playing    Enter choose    Tab or arrows move",
                             "Esc continuar a jogar    Enter escolher    Tab ou setas mudar");
    else if (screen == Screen::FINAL)
        content.hints = toMenu ? text("Esc menu    Enter choose    Tab or arrows move",
                                      "Esc menu    Enter escolher    Tab ou setas mudar")
                               : text("Esc quit    Enter choose", "Esc sair    Enter escolher");
    else if (screen == Screen::NOTICE || screen == Screen::RECONNECTING)
        content.hints = text("Enter choose", "Enter escolher");
    showPanel(screen, content);
}

void HostScreens::showPanel(Screen screen, const StatisticsPanel::Content& content) {
    engine::Director* director = engine::Director::getInstanceIfExists();
    engine::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) return;
    close();
    StatisticsPanel* panel =
        StatisticsPanel::create(content, director->getVisibleSize(), Resources::FONT_IMPACT);
    if (!panel) {
        std::fprintf(stderr, "flick: the host's %s screen cannot be drawn (font %s missing)\n",
                     screenName(screen), Resources::FONT_IMPACT.c_str());
        return;
    }
    panel->onButton = [this](const std::string& id) {
        // The press is the host's: it reaches the game on the game thread, after the touch.
        onGameThread([this, id] { press(id); });
    };
    // The screen leaves with the scene it is drawn over, when the game pops or replaces it.
    panel->onGone = [this] { forget(); };
    scene->addChild(panel, HOST_SCREEN_Z);
    panel_ = panel;
    screen_ = screen;
    if (note) note({{"host", "screen"}, {"screen", screenName(screen)}});
    if (shownHook) shownHook(screen);
}

void HostScreens::dismiss() {
    if (hostCall) hostCall("dismiss", "", "");
    close();
}

void HostScreens::pressButton(const std::string& id) {
    if (hostCall) hostCall("press", id, "");
    press(id);
}

void HostScreens::notice(const std::string& title, const std::string& subtitle) {
    if (hostCall) hostCall("notice", title, subtitle);
    noticeTitle_ = title;
    noticeSubtitle_ = subtitle;
    show(Screen::NOTICE, nullptr, true);
}

void HostScreens::reconnecting(const std::string& title, const std::string& subtitle) {
    if (shown() == Screen::RECONNECTING && panel_) {
        noticeSubtitle_ = subtitle;
        panel_->setSubtitle(subtitle);
        return;
    }
    noticeTitle_ = title;
    noticeSubtitle_ = subtitle;
    show(Screen::RECONNECTING, nullptr, true);
}

bool HostScreens::askBeforeClosing() {
    if (closeAsked_ || shown() == Screen::CONFIRM_CLOSE || !matchRunning || !matchRunning()) return false;
    // A replay keeps the question: the close itself is no input it records.
    if (hostCall) hostCall("close", "", "");
    askOnClosing();
    return true;
}

void HostScreens::askOnClosing() {
    // Asked on the game thread at the next update, as every host call into the game is made (a replay
    // then pauses the match at the same frame).
    closeAsked_ = true;
    onGameThread([this] {
        closeAsked_ = false;
        const Screen now = shown();
        if (now == Screen::CONFIRM_CLOSE) return;
        if (now != Screen::PAUSE && now != Screen::CONFIRM_QUIT) {
            // The match stops under the question, as the back key stops it; its figures come back.
            statisticsArrived_ = false;
            if (raise) raise(HostCodes::Control::PAUSE);
            if (!statisticsArrived_) hasLastValues_ = false;
        }
        show(Screen::CONFIRM_CLOSE, nullptr, true);
    });
}

void HostScreens::resumed() {
    if (shown() == Screen::PAUSE) close();
}

void HostScreens::close() {
    if (panel_) panel_->removeFromParent();  // leaving the scene calls forget()
}

void HostScreens::forget() {
    if (!panel_) return;
    panel_ = nullptr;
    screen_ = Screen::NONE;
    if (note) note({{"host", "screen"}, {"screen", screenName(Screen::NONE)}});
}

void HostScreens::press(const std::string& id) {
    if (shown() == Screen::NONE) return;  // a second press after the screen closed
    if (note) note({{"host", "button"}, {"button", id}});
    const Screen previous = shown();
    // Leaving a running match asks first; the question is the host's own, the game hears nothing yet.
    if (id == "quit" && toMenu && previous == Screen::PAUSE) {
        close();
        show(Screen::CONFIRM_QUIT, nullptr, true);
        return;
    }
    if ((id == "no" && previous == Screen::CONFIRM_QUIT) ||
        (id == "stay" && previous == Screen::CONFIRM_CLOSE)) {
        close();
        show(Screen::PAUSE, hasLastValues_ ? &lastValues_ : nullptr, true);
        return;
    }
    close();
    if (pressedHook) pressedHook(id == "yes" || id == "menu" ? "quit" : id);
    if (id == "resume") {
        if (raise) raise(HostCodes::Control::RESUME);
    } else if (id == "restart") {
        if (raise) raise(HostCodes::Control::RESTART);
    } else if (id == "next") {
        if (raise) raise(HostCodes::Control::NEXT_TRAINING);
    } else if (id == "leave") {
        // The game is left as every quit leaves it, then the program ends: the game's replay and the
        // settings are kept on the way out.
        if (raise) raise(HostCodes::Control::POP_SCENE);
        if (endProgram) endProgram();
    } else if (id == "quit" && toMenu && previous != Screen::FINAL && previous != Screen::NOTICE) {
        // With a menu, a quit from a game goes back to it; the full-time screen's and a notice's quit
        // end the program.
        if (raise) raise(HostCodes::Control::POP_SCENE);
        toMenu();
    } else if (id == "quit") {
        if (raise) raise(HostCodes::Control::POP_SCENE);
        if (endProgram) endProgram();
    } else if (id == "yes" || id == "menu") {
        if (raise) raise(HostCodes::Control::POP_SCENE);
        if (toMenu) toMenu();
    } else if (id == "again") {
        if (raise) raise(HostCodes::Control::POP_SCENE);
        if (playAgain) playAgain();
    } else if (id == "howto" && howToPlay) {
        const bool hadValues = hasLastValues_;
        const std::array<int, 12> values = lastValues_;
        howToPlay([this, hadValues, values] {
            if (shown() == Screen::NONE) show(Screen::PAUSE, hadValues ? &values : nullptr, true);
        });
    }
}

engine::Rect HostScreens::buttonRect(const std::string& id) const {
    return panel_ ? panel_->buttonRect(id) : engine::Rect();
}

nlohmann::ordered_json HostScreens::describe() {
    nlohmann::ordered_json out;
    out["screen"] = screenName(shown());
    if (panel_) {
        const nlohmann::ordered_json panel = panel_->describe();
        for (auto it = panel.begin(); it != panel.end(); ++it) out[it.key()] = it.value();
    }
    return out;
}

void HostScreens::openDrill() {
    if (shown() != Screen::NONE) return;
    drillOpening_ = true;
    if (raise) raise(HostCodes::Control::PAUSE);
    // A drill that would not pause keeps its description for the help button.
    if (shown() != Screen::DESCRIPTION) drillOpening_ = false;
}

void HostScreens::description(int trainingId) {
    StatisticsPanel::Content content = TrainingScreens::description(trainingId, language_, drillOpening_);
    drillOpening_ = false;
    // With a menu the drill can be left from here.
    if (toMenu) content.buttons.push_back({"menu", text("MENU", "MENU")});
    content.hints = text("Esc or Enter start    drag back from the disc and let go",
                         "Esc ou Enter começar    puxe o disco para trás e largue");
    showPanel(Screen::DESCRIPTION, content);
}

void HostScreens::result(int, bool won) {
    const auto* drill = dynamic_cast<const TrainingGameLayerScene*>(Dump::runningGameLayer());
    StatisticsPanel::Content content = TrainingScreens::result(drill, won, won ? lastMedal_ : 0, language_);
    // With a menu the quit button goes back to it, and says so.
    if (toMenu)
        for (auto& [id, label] : content.buttons)
            if (id == "quit") label = text("MENU", "MENU");
    content.hints = toMenu ? text("Esc menu    Enter choose    Tab or arrows move",
                                  "Esc menu    Enter escolher    Tab ou setas mudar")
                           : text("Esc quit    Enter choose    Tab or arrows move",
                                  "Esc sair    Enter escolher    Tab ou setas mudar");
    showPanel(Screen::RESULT, content);
    lastMedal_ = 0;
}

Achievements& HostScreens::achievements() {
    if (!achievements_) achievements_ = std::make_unique<Achievements>(Achievements::defaultPath());
    return *achievements_;
}

void HostScreens::achievement(int trainingId, int medal, int theme) {
    lastMedal_ = medal;
    std::string error;
    if (!achievements().record(trainingId, medal, theme, error))
        std::fprintf(stderr, "flick: warning: the medal was not kept: %s\n", error.c_str());
}
