#include "play/DesktopGame.h"
#include "host/HostCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

#include "app/GameApplication.h"
#include "app/NativeEntries.h"
#include "config/Resources.h"
#include "connected/ConnectedMatchLayer.h"
#include "desktop/DesktopHost.h"
#include "desktop/HostScreens.h"
#include "desktop/KeyboardPlay.h"
#include "desktop/PeerDelivery.h"
#include "desktop/PromptLine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/cache/AssetLoadCheck.h"
#include "engine/cache/FileUtils.h"
#include "engine/node/Director.h"
#include "engine/render/WindowBackend.h"
#include "hud/MatchHudLayer.h"
#include "net/PeerSession.h"
#include "online/OnlineSearch.h"
#include "online/OnlineStart.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayback.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "run/Runner.h"
#include "run/Script.h"
#include "scenes/MatchLayer.h"
#include "store/Achievements.h"
#include "trace/Dump.h"
#include "training/TrainingGameLayerScene.h"

using Json = nlohmann::ordered_json;

namespace {

// The codes the message entry acts on at once; a host delivers them on the game thread. Every other
// code is a peer message, which a host delivers from its own thread.
bool isControlCode(int code) {
    using namespace HostCodes::Control;
    return code == READY || code == OPPONENT_PICTURE_LOADED || (code >= PAUSE && code <= NEXT_TRAINING) ||
           code == POP_SCENE;
}

// Every asset the game will open for `record` must load: a missing picture or font would leave the game
// without a ball, a keeper or readable texts (and a pause that no screen can leave). False with `error`
// naming the first one that does not; a missing sound only warns, once, and the game plays without it.
bool checkAssets(const GameProperties& record, std::string& error) {
    for (const Resources::AssetNeed& need : Resources::assetsNeededBy(record)) {
        std::string problem;
        switch (need.kind) {
            case Resources::AssetKind::PICTURE:
                problem = engine::pictureLoadProblem(need.path);
                break;
            case Resources::AssetKind::FONT:
                problem = engine::fontLoadProblem(need.path);
                break;
            case Resources::AssetKind::SOUND:
                problem = engine::fileReadProblem(need.path);
                break;
        }
        if (problem.empty()) continue;
        const std::string where = engine::FileUtils::getInstance()->fullPathForFilename(need.path);
        if (need.kind == Resources::AssetKind::SOUND) {
            std::fprintf(stderr, "flick: warning: cannot load %s: %s; playing without it\n", where.c_str(),
                         problem.c_str());
            continue;
        }
        error = "cannot load " + where + ": " + problem;
        return false;
    }
    return true;
}

/// The program's resident memory (from /proc), or 0 where it cannot be read.
long residentKiB() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The one game the script events act on (the program runs one).
DesktopGame* current = nullptr;

void registerHostEvents() {
    Script::registerCommand("host", [](ScriptEvent& e, std::string& error) {
        int code = 0;
        if (e.args.empty() || !parseInt(e.args[0], code)) {
            error = "'host' needs a whole-number CODE and an optional TEXT, not " + Script::quote(e.rest);
            return false;
        }
        // The text is everything after the code, kept as written (';' and inner spaces included).
        const size_t afterCode = e.rest.find(e.args[0]) + e.args[0].size();
        std::string text = e.rest.substr(afterCode);
        const size_t start = text.find_first_not_of(" \t");
        text = start == std::string::npos ? std::string() : text.substr(start);
        e.apply = [code, text](ScriptTarget&) {
            if (current) current->hostMessageFromOutside(code, text);
        };
        return true;
    });
    Script::registerCommand("reload", [](ScriptEvent& e, std::string& error) {
        if (!e.args.empty()) {
            error = "'reload' takes no arguments";
            return false;
        }
        e.apply = [](ScriptTarget&) {
            if (current) current->reload();
        };
        return true;
    });
    // The program's own memory, for checks that it stays flat (not in dumps: it differs run to run).
    Script::registerCommand("memory", [](ScriptEvent& e, std::string& error) {
        if (!e.args.empty()) {
            error = "'memory' takes no arguments";
            return false;
        }
        e.apply = [](ScriptTarget&) {
            if (current) current->traceMemory();
        };
        return true;
    });
    Script::registerCommand("dump", [](ScriptEvent& e, std::string& error) {
        if (!e.args.empty()) {
            error = "'dump' takes no arguments";
            return false;
        }
        e.apply = [](ScriptTarget&) {
            if (current) current->dump();
        };
        return true;
    });
}

}  // namespace

DesktopGame::DesktopGame(const Options& options) : options_(options) {}

DesktopGame::~DesktopGame() {
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        if (auto* window = dynamic_cast<engine::WindowBackend*>(director->getBackend()))
            window->onCloseRequest = nullptr;
    recorder.reset();
    // The host threads end first, then the bridge goes back to the silent one.
    ConnectedMatchLayer::snapObserver = nullptr;
    if (engine::AudioEngine* audio = engine::AudioEngine::getInstanceIfExists()) audio->onPlay = nullptr;
    closeLink();
    peers_.reset();
    host_.reset();
    if (current == this) current = nullptr;
}

bool DesktopGame::install(Runner& runner, std::string& error) {
    if (options_.trace && !trace_.open(*options_.trace, error)) return false;
    runner_ = &runner;
    current = this;
    registerHostEvents();
    runner.launch = [this](Runner&, std::string& launchError) { return launch(launchError); };
    runner.afterFrame.push_back([this](Runner&, int frame) { afterFrame(frame); });
    // The replay is written while its game still stands (its last state is part of it).
    runner.closing.push_back([this](Runner&) {
        if (recorder && !recorder->finish(recordError_) && !options_.record) {
            std::fprintf(stderr, "flick: warning: %s\n", recordError_.c_str());
            recordError_.clear();
        }
    });
    return true;
}

uint64_t DesktopGame::frame() const {
    return runner_ ? uint64_t(runner_->frame()) : 0;
}

bool DesktopGame::launch(std::string& error) {
    const GameSettings settings = settingsOverride ? *settingsOverride : settingsFromOptions(options_);
    if (!checkAssets(*settings.makeRecord(), error)) return false;
    // A run that draws decodes its pictures now, all at once on every core (and stops on one that does
    // not decode); a run that does not draw decodes only what a screenshot asks for, when it asks.
    if (!options_.noDraw) {
        const std::string problem = engine::picturesDecodeProblem();
        if (!problem.empty()) {
            error = problem;
            return false;
        }
    }
    screens_ = std::make_unique<HostScreens>(options_.language, settings.names);
    screens_->raise = [this](int code) { hostMessage(code, ""); };
    screens_->endProgram = [] { engine::Director::getInstance()->end(); };
    screens_->note = [this](const Json& fields) { trace_.write(frame(), fields); };
    screens_->hostCall = [this](const std::string& call, const std::string& first,
                                const std::string& second) {
        if (recorder) recorder->screenCall(call, first, second);
    };
    screens_->sidesSwapped = [] {
        auto* match = dynamic_cast<MatchLayer*>(Dump::runningGameLayer());
        return match && match->hud && match->hud->sidesSwapped();
    };
    // Closing the window while a match runs asks first (a watched replay is no match of the player's).
    screens_->matchRunning = [this] {
        auto* match = dynamic_cast<MatchLayer*>(Dump::runningGameLayer());
        return !watching_ && match && !match->matchEnded;
    };
    if (auto* window = dynamic_cast<engine::WindowBackend*>(engine::Director::getInstance()->getBackend()))
        window->onCloseRequest = [this] { return screens_ && screens_->askBeforeClosing(); };
    host_ = std::make_unique<DesktopHost>(settings, trace_, *screens_);
    host_->frame = [this] { return frame(); };
    peers_ = std::make_unique<PeerDelivery>();
    // A person at a window, or one who started from the menu, is told what to do at every step.
    if (shell || !options_.headless) {
        prompt_ = std::make_unique<PromptLine>();
        keyboard_ = std::make_unique<KeyboardPlay>();
        // A replay being watched plays its own recorded touches: the keys do not make more.
        keyboard_->screenShown = [this] {
            return watching_ || (screens_ && screens_->shown() != HostScreens::Screen::NONE);
        };
        keyboard_->computerPlays = [this](int team) { return computerSides()[size_t(team == 1 ? 0 : 1)]; };
    }
    if (options_.linked() && !openLink(options_, error)) return false;
    // Before each position correction the passive side notes how far its bodies had drifted.
    ConnectedMatchLayer::snapObserver = [this](const ConnectedMatchLayer::SnapMeasurement& snap) {
        trace_.write(frame(), Json{{"snap",
                                    {{"max_error_m", snap.maxErrorMetres},
                                     {"bodies", snap.bodies},
                                     {"errors_m", snap.errorMetres},
                                     {"glides", snap.glides}}}});
    };
    if (shell) {
        shell->host = host_.get();
        shell->screens = screens_.get();
        shell->reload = [this] { reload(); };
        shell->note = [this](const Json& fields) { trace_.write(frame(), fields); };
        screens_->toMenu = [this] { shell->showMenu(); };
        shell->openLink = [this](const Options& link, std::string& linkError) {
            return openLink(link, linkError);
        };
        shell->closeLink = [this] { closeLink(); };
        screens_->playAgain = [this] { shell->playAgain(); };
        screens_->howToPlay = [this](std::function<void()> closed) {
            shell->howToPlayOverlay(std::move(closed));
        };
        shell->watchReplay = [this](const std::string& path) {
            std::string watchError;
            if (!watchReplay(path, watchError)) std::fprintf(stderr, "flick: %s\n", watchError.c_str());
        };
        shell->bestMedal = [](int drill, int theme) {
            Achievements store(Achievements::defaultPath());
            return store.medal(drill, theme).value_or(0);
        };
        shell->searchOnline = [this](const Shell::OnlineAsk& ask, std::string& searchError) {
            return startSearch(ask, searchError);
        };
        shell->cancelOnline = [this] {
            if (!search_) return;
            search_->cancel();
            retiring_.push_back(std::move(search_));
        };
        shell->copyText = [](const std::string& text, std::string& copyError) {
            auto* window =
                dynamic_cast<engine::WindowBackend*>(engine::Director::getInstance()->getBackend());
            if (!window) {
                copyError = "no clipboard without a window";
                return false;
            }
            return window->setClipboardText(text, copyError);
        };
        // The menu is the first scene; the game's start scene comes with the first game.
        if (!shell->start(error)) return false;
        if (startSearch_ != OnlineView::Search::NONE)
            shell->startOnline(startSearch_, startCode_, startServers_);
    }

    engine::AudioEngine::getInstance()->onPlay = [this](const engine::AudioEngine::PlayRecord& record) {
        playedThisFrame_.emplace_back(record.path, record.kind == engine::AudioEngine::Kind::MUSIC);
    };
    // A run without a menu is one replay from here: its seed is already fixed, its clock at the start.
    if (recorder && !recorder->perGame)
        recorder->begin(settings, options_.seed.value_or(0), engine::Clock::nowMillis());
    flickNativeStart();
    GameApplication* application = GameApplication::getInstance();
    if (!application || !application->applicationDidFinishLaunching()) {
        error = "the game could not start";
        return false;
    }
    return true;
}

void DesktopGame::hostMessageFromOutside(int code, const std::string& text) {
    if (recorder) recorder->hostMessage(code, text);
    hostMessage(code, text);
}

void DesktopGame::hostMessage(int code, const std::string& text) {
    trace_.write(frame(), Json{{"host", "message"}, {"code", code}, {"text", text}});
    // A resume closes the host's pause screen, whoever asked for it.
    if (code == HostCodes::Control::RESUME && screens_) screens_->resumed();
    if (isControlCode(code) || !peers_) {
        flickNativeMessage(code, text);
    } else {
        peers_->deliver(code, text);
    }
}

bool DesktopGame::openLink(const Options& link, std::string& error) {
    closeLink();
    if (!runner_ || !screens_ || !host_) {
        error = "the link needs the game installed first";
        return false;
    }
    session_ = std::make_unique<PeerSession>(link, *runner_, *screens_, *host_);
    session_->raise = [this](int code) { hostMessageFromOutside(code, ""); };
    session_->reload = [this] { reload(); };
    session_->trace = [this](const Json& fields) { trace_.write(frame(), fields); };
    if (givenLink_) session_->useTransport(std::move(givenLink_), givenWhere_);
    if (!session_->open(error)) {
        session_.reset();
        return false;
    }
    host_->relay = [this](int code, const std::string& text) { session_->relay(code, text); };
    return true;
}

bool DesktopGame::startSearch(const Shell::OnlineAsk& ask, std::string& error) {
    online::SearchRequest request;
    if (!online::searchRequest(ask.options, ask.online, request, error)) return false;
    // The menu's own choice, whatever the command line said.
    request.kind = ask.search == OnlineView::Search::NEW_CODE    ? online::SearchRequest::Kind::NEW_CODE
                   : ask.search == OnlineView::Search::JOIN_CODE ? online::SearchRequest::Kind::JOIN_CODE
                                                                 : online::SearchRequest::Kind::QUICK;
    request.code = ask.code;
    if (search_) {
        search_->cancel();
        retiring_.push_back(std::move(search_));
    }
    search_ = std::make_unique<online::OnlineSearch>(std::move(request));
    // The lobby and the other player keep the wall clock's time: so does a headless menu while it searches.
    if (runner_) runner_->pacedToRealTime = true;
    return true;
}

void DesktopGame::followSearch() {
    // A cancelled search ends its work (withdrawing its ticket) on its own thread; it goes once done.
    retiring_.erase(
        std::remove_if(retiring_.begin(), retiring_.end(),
                       [](const std::unique_ptr<online::OnlineSearch>& s) { return s->finished(); }),
        retiring_.end());
    if (!search_ || !shell) return;
    const online::OnlineSearch::Status status = search_->status();
    using Phase = online::OnlineSearch::Phase;
    const int seconds = int(status.elapsed.count() / 1000);
    switch (status.phase) {
        case Phase::CONNECTING:
            return shell->onlineProgress(OnlineView::Phase::CONNECTING, "", seconds);
        case Phase::SEARCHING:
            return shell->onlineProgress(OnlineView::Phase::SEARCHING, "", seconds);
        case Phase::CODE:
            return shell->onlineProgress(OnlineView::Phase::CODE, status.code, seconds);
        case Phase::CANCELLED:
            search_.reset();
            return;
        case Phase::FAILED: {
            using Problem = online::OnlineSearch::Problem;
            OnlineView::Problem problem = OnlineView::Problem::OTHER;
            switch (status.problem) {
                case Problem::UNREACHABLE:
                    problem = OnlineView::Problem::UNREACHABLE;
                    break;
                case Problem::AUTH:
                    problem = OnlineView::Problem::AUTH;
                    break;
                case Problem::FULL:
                    problem = OnlineView::Problem::FULL;
                    break;
                case Problem::NO_SUCH_CODE:
                    problem = OnlineView::Problem::NO_SUCH_CODE;
                    break;
                case Problem::CODE_TAKEN:
                    problem = OnlineView::Problem::CODE_TAKEN;
                    break;
                case Problem::BAD_CODE:
                    problem = OnlineView::Problem::BAD_CODE;
                    break;
                case Problem::OTHER_GAME:
                    problem = OnlineView::Problem::OTHER_GAME;
                    break;
                case Problem::NONE:
                case Problem::OTHER:
                    break;
            }
            const std::string message = status.message;
            search_.reset();
            if (runner_ && !session_) runner_->pacedToRealTime = false;
            return shell->onlineFailed(problem, message);
        }
        case Phase::PAIRED: {
            const online::Pairing pairing = search_->pairing();
            givenLink_ = search_->takeLink();
            givenWhere_ = online::matchPlace(pairing);
            search_.reset();
            Options named = shell->effectiveOptions();
            online::takePairing(named, pairing);
            return shell->onlinePaired(pairing.waited, *named.names);
        }
    }
}

void DesktopGame::closeLink() {
    if (host_) host_->relay = nullptr;
    session_.reset();
}

void DesktopGame::reload() {
    trace_.write(frame(), Json{{"host", "reload"}});
    // From the menu each game is a replay of its own; within a run's replay a reload is one more event.
    // A replay watched is not recorded again.
    if (recorder && recorder->perGame && host_ && !watching_) {
        recorder->beginGame(host_->settings);
    } else if (recorder && !watching_) {
        recorder->reload();
    }
    flickNativeReloadEmptyScene();
}

nlohmann::ordered_json DesktopGame::describe() {
    Json state = Dump::describeRunningScene();
    if (screens_) state["hostScreen"] = screens_->describe();
    if (shell) state["menu"] = shell->describe();
    if (replayState) state["replayPlayer"] = replayState();
    if (prompt_) state["prompt"] = prompt_->text();
    return state;
}

void DesktopGame::note(const nlohmann::ordered_json& fields) {
    trace_.write(frame(), fields);
}

void DesktopGame::traceWindowFrame(const Runner::WindowFrame& shown) {
    // Whole microseconds, so that the line stays short.
    auto millis = [](double ms) { return std::round(ms * 1000.0) / 1000.0; };
    trace_.write(uint64_t(shown.frame), Json{{"frameTime",
                                              {{"sincePreviousMs", millis(shown.sincePreviousMs)},
                                               {"workMs", millis(shown.workMs)},
                                               {"lateMs", millis(shown.lateMs)},
                                               {"drawMs", millis(shown.drawMs)},
                                               {"presentMs", millis(shown.presentMs)},
                                               {"steps", shown.steps},
                                               {"drawn", shown.drawn}}}});
}

void DesktopGame::traceMemory() {
    trace_.write(frame(), Json{{"memory", {{"residentKiB", residentKiB()}}}});
}

void DesktopGame::dump() {
    trace_.write(frame(), Json{{"dump", describe()}});
}

bool DesktopGame::finish(std::string& error) {
    // A search still under way withdraws its ticket; the link's goodbye and its figures come before the
    // trace closes.
    search_.reset();
    retiring_.clear();
    closeLink();
    if (!trace_.close(error)) return false;
    if (!recordError_.empty()) {
        error = recordError_;
        return false;
    }
    return true;
}

struct DesktopGame::Watching {
    Replay replay;
    std::unique_ptr<ReplayPlayback> playback;
    std::unique_ptr<ReplayPlayer> player;
    // The host screens' ways out while the replay is watched, put back after it.
    std::function<void()> toMenu, playAgain, endProgram;
    bool leaving = false;  ///< Escape was pressed: the watch ends after this frame
};

bool DesktopGame::watchReplay(const std::string& path, std::string& error) {
    if (!runner_ || !screens_ || !host_ || watching_) {
        error = "a replay cannot be watched now";
        return false;
    }
    auto watching = std::make_unique<Watching>();
    if (!Replay::load(path, watching->replay, error)) return false;
    Watching& w = *watching;
    watching_ = std::move(watching);
    host_->settings = w.replay.settings;
    screens_->setNames(w.replay.settings.names);
    // A quit or menu the recorded player chose ends the game watched; Escape leaves it.
    w.toMenu = screens_->toMenu;
    w.playAgain = screens_->playAgain;
    w.endProgram = screens_->endProgram;
    screens_->toMenu = [] {};
    screens_->playAgain = [] {};
    screens_->endProgram = [] {};
    ReplayPlayback::Host host;
    host.hostMessage = [this](int code, const std::string& text) { hostMessage(code, text); };
    host.reload = [this] { reload(); };
    host.screens = [this] { return screens_.get(); };
    w.playback = std::make_unique<ReplayPlayback>(w.replay, host);
    w.playback->verify = true;
    w.playback->keepGoing = true;
    w.playback->attachInput();
    w.player = std::make_unique<ReplayPlayer>(w.replay, *w.playback);
    w.player->restart = [this, &w] { restartReplay(w.replay); };
    w.player->note = [this](const Json& fields) { trace_.write(frame(), fields); };
    // Escape comes while the player handles input, maybe inside a frame it steps itself: the watch ends
    // after the frame, outside the player.
    w.player->leave = [this] {
        if (watching_) watching_->leaving = true;
    };
    Watching* raw = &w;
    w.player->attach(*runner_, {[this](Runner&, int f) { afterOwnFrame(f); },
                                [raw](Runner& r, int) { raw->playback->frameRan(r); }});
    replayState = [raw] { return raw->player->describe(); };
    trace_.write(frame(), Json{{"replay", {{"watch", path}}}});
    restartReplay(w.replay);
    w.playback->reset();
    return true;
}

void DesktopGame::stopWatching() {
    if (!watching_) return;
    watching_->player->uninstall();
    engine::Director::getInstance()->afterInput = nullptr;
    screens_->toMenu = watching_->toMenu;
    screens_->playAgain = watching_->playAgain;
    screens_->endProgram = watching_->endProgram;
    replayState = nullptr;
    watching_.reset();
    if (screens_) screens_->dismiss();
    trace_.write(frame(), Json{{"replay", {{"watch", "none"}}}});
    // The game watched goes, and the list of replays shows again.
    hostMessage(HostCodes::Control::POP_SCENE, "");
    if (shell) shell->showReplays();
}

std::array<bool, 2> DesktopGame::computerSides() const {
    // From the command line, or the menu's choice (team 2).
    std::array<bool, 2> computer{false, false};
    if (options_.cpuLevel) {
        computer[size_t(options_.cpuTeam == 1 ? 0 : 1)] = true;
        if (options_.cpu2Level) computer = {true, true};
    }
    if (shell && shell->computerLevel() > 0) computer[1] = true;
    return computer;
}

void DesktopGame::afterFrame(int frameNumber) {
    afterOwnFrame(frameNumber);
    if (watching_ && watching_->leaving) stopWatching();
    if (watching_ && runner_) {
        if (!watching_->playback->held) watching_->playback->frameRan(*runner_);
        if (watching_) watching_->player->frameHook(*runner_);
    }
}

void DesktopGame::afterOwnFrame(int frameNumber) {
    // A trace that can no longer be written ends the run (its lines would be lost).
    if (!trace_.error().empty() && runner_ && !traceFailureReported_) {
        traceFailureReported_ = true;
        runner_->fail(trace_.error());
    }
    // The replay's checksum of this frame comes before what the host does between this frame and the next.
    if (recorder) recorder->afterFrame();
    if (session_) session_->afterFrame(frameNumber);
    followSearch();
    // Every sound the game asked for this frame (the audio engine reports each request even when silent).
    for (const auto& [path, music] : playedThisFrame_)
        trace_.write(uint64_t(frameNumber), Json{{"sound", path}, {"music", music}});
    playedThisFrame_.clear();
    if (prompt_ && host_) {
        engine::Director* director = engine::Director::getInstance();
        if (!promptListening_) {
            prompt_->install(*director->getEventDispatcher());
            keyboard_->install(*director->getEventDispatcher());
            promptListening_ = true;
        }
        keyboard_->afterFrame();
        const auto* match = dynamic_cast<const MatchLayer*>(Dump::runningGameLayer());
        const bool covered = screens_ && screens_->shown() != HostScreens::Screen::NONE;
        const auto* drill =
            match ? nullptr : dynamic_cast<const TrainingGameLayerScene*>(Dump::runningGameLayer());
        const bool changed =
            drill ? prompt_->updateDrill(drill, covered, director->getCurrentLanguage(), keyboard_->active())
                  : prompt_->update(match, host_->settings.names, computerSides(), covered,
                                    director->getCurrentLanguage(), keyboard_->active());
        if (changed) trace_.write(uint64_t(frameNumber), Json{{"prompt", prompt_->text()}});
    }
    const std::string scene = Dump::runningSceneClass();
    if (scene != lastScene_) {
        trace_.write(uint64_t(frameNumber), Json{{"scene", scene}});
        lastScene_ = scene;
        // A drill chosen from the menu opens with what to do, its clock stopped until Play.
        // A replay watched opens it as the game recorded did.
        const bool opens = watching_ ? watching_->replay.fromMenu : (shell || drillsOpenWithDescription);
        if (opens && screens_ && dynamic_cast<TrainingGameLayerScene*>(Dump::runningGameLayer()))
            screens_->openDrill();
    }
    // A line whenever a machine of the game changes state (a state entered again counts: it is a new
    // object), with the exact classes as they stand after this frame.
    const std::array<const void*, 4> states = Dump::currentStates();
    if (states != lastStates_) {
        lastStates_ = states;
        if (states != std::array<const void*, 4>{})
            trace_.write(uint64_t(frameNumber), Json{{"states", Dump::describeStates()}});
    }
}

void DesktopGame::restartReplay(const Replay& replay) {
    if (HostScreens* s = screens()) s->dismiss();
    reload();
    engine::Random::setFixedSeed(replay.seed);
    if (engine::Clock::isManual()) engine::Clock::setMillis(replay.clockMillis);
}
