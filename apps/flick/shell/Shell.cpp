/*
 * Runs the menu around the game: it shows the pages, reacts to their rows, keeps the settings and
 * starts matches. A page's callbacks are put off through deferred() and arrive in activate(),
 * step(), typed(), back() or turnReplays(), which change the state and then show a page or start a
 * game. Pages are built anew from content(), where the command line's options win over the stored
 * settings. play() and playLinked() write the host's settings before they call reload, so the next
 * game finds them ready. scene_ and page_ point into the menu's scene, and sceneGone() clears both
 * when that scene is destroyed.
 */
#include "shell/Shell.h"
#include "config/GameValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "config/Resources.h"
#include "desktop/DesktopHost.h"
#include "desktop/HostScreens.h"
#include "desktop/TrainingScreens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/cache/FileUtils.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Scheduler.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/WindowBackend.h"
#include "shell/MenuPages.h"
#include "store/PictureFile.h"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

/// Above everything the game and the host's panels put in a scene.
constexpr int OVERLAY_Z = 200000;

// The period lengths the menu offers, each inside the range the game plays.
constexpr int PERIODS[] = {30, 60, 90, 120, 180, 240, 300, 600};
// Checking the first and the last entry covers the whole list only because it is ascending. The
// search in step() needs that order too, and the index 7 has to follow when entries are added or
// removed.
static_assert(PERIODS[0] >= GameValues::MIN_PERIOD_SECONDS && PERIODS[7] <= GameValues::MAX_PERIOD_SECONDS);

}  // namespace

/// The menu's scene: the chosen field dimmed behind the page. It tells the shell when it leaves the
/// stack (the reload of the start scene replaces it).
class MenuScene : public Scene {
  public:
    // Gives null when init() fails. The callback is set only after init(), so a scene deleted on
    // that path does not report itself gone.
    static MenuScene* create(int theme, std::function<void(Scene*)> gone) {
        auto* scene = new MenuScene();
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->gone_ = std::move(gone);
        const Size size = scene->getContentSize();
        // The larger of the two ratios makes the field cover the whole scene: an image of 500x500
        // in a scene of 1000x500 is scaled by 2 and runs over at top and bottom. An image without
        // a size keeps its scale, which avoids a division by zero, and without a sprite the menu
        // simply has no field behind it.
        if (Sprite* field = Sprite::create(Resources::getFieldBackground(theme))) {
            const Size image = field->getContentSize();
            if (image.width > 0 && image.height > 0)
                field->setScale(std::max(size.width / image.width, size.height / image.height));
            field->setPosition(size.width * 0.5f, size.height * 0.5f);
            scene->addChild(field);
        }
        // Added after the field so that it is drawn over it; showPage() adds the page at order 10,
        // above both.
        DrawNode* dim = DrawNode::create();
        dim->drawSolidRect(Vec2::ZERO, Vec2(size.width, size.height), Color4F(0.0f, 0.02f, 0.06f, 0.7f));
        scene->addChild(dim);
        scene->autorelease();
        return scene;
    }
    ~MenuScene() override {
        // The scene is already being destroyed here, so the receiver may compare the pointer but
        // must not use the scene.
        if (gone_) gone_(this);
    }
    /// Called when the scene is destroyed or the shell lets go of it.
    void forget() { gone_ = nullptr; }

  private:
    std::function<void(Scene*)> gone_;
};

// The first variable that is set and not empty decides alone: with LC_ALL=en_US and LANG=pt_PT the
// result is English. Only the start of the value counts, so "pt_BR.UTF-8" gives Portuguese and "C"
// gives English.
engine::LanguageType localeLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string locale(value);
        return locale.rfind("pt", 0) == 0 ? LanguageType::PORTUGUESE : LanguageType::ENGLISH;
    }
    return LanguageType::ENGLISH;
}

// Fills only what the command line left open, so a given option wins over the stored one. The
// language is settled first because the default names further down depend on it.
void applyStoredSettings(Options& options, const StoredSettings& stored) {
    if (!options.languageGiven) {
        if (stored.language == "pt")
            options.language = LanguageType::PORTUGUESE;
        else if (stored.language == "en")
            options.language = LanguageType::ENGLISH;
        else
            options.language = localeLanguage();
    }
    // An unset optional means that the command line did not give the value; a value given as 0
    // still counts as given.
    if (!options.periodSeconds) options.periodSeconds = stored.periodSeconds;
    if (!options.reconnectGraceSeconds) options.reconnectGraceSeconds = stored.reconnectGraceSeconds;
    if (!options.theme) options.theme = stored.theme;
    if (!options.teams) options.teams = std::make_pair(stored.teams[0], stored.teams[1]);
    if (!options.uniforms) options.uniforms = std::make_pair(stored.uniforms[0], stored.uniforms[1]);
    // The option holds both names or none, so one stored name forces a default for the other side:
    // "Red" and an empty name give "Red" and "Player 2" in English. With both empty the option
    // stays unset.
    if (!options.names && (!stored.names[0].empty() || !stored.names[1].empty())) {
        const bool pt = options.language == LanguageType::PORTUGUESE;
        options.names =
            std::make_pair(stored.names[0].empty() ? (pt ? "Jogador 1" : "Player 1") : stored.names[0],
                           stored.names[1].empty() ? (pt ? "Jogador 2" : "Player 2") : stored.names[1]);
    }
    // A stored picture passes the check a --pictures file passes; one that fails it (gone, a FIFO) gives
    // the default picture for this run and stays in the settings for the next.
    auto usable = [](const std::string& path) {
        // pictureFileProblem() gives an empty text for a file that can be used, hence the second
        // negation. An empty path stays empty and means the default picture.
        return path.empty() || !pictureFileProblem(path).empty() ? std::string() : absolutePicturePath(path);
    };
    if (!options.pictures && (!stored.pictures[0].empty() || !stored.pictures[1].empty()))
        options.pictures = std::make_pair(usable(stored.pictures[0]), usable(stored.pictures[1]));
    // The stored value can only switch full screen on; a stored false does not undo the command
    // line's flag.
    if (stored.fullscreen) options.fullscreen = true;
}

// cli_ is the shell's own copy because step() and typed() clear fields in it, which lets a choice
// made in the menu replace the command line's value.
Shell::Shell(const Options& cli, SettingsStore store, const StoredSettings& stored)
    : cli_(cli), store_(std::move(store)), stored_(stored) {}

Shell::~Shell() {
    // The scene can outlive the shell and its callback captures this, so the callback has to be
    // dropped first. The cast holds because scene_ is only ever set from MenuScene::create().
    if (scene_) static_cast<MenuScene*>(scene_)->forget();
}

// Worked out again on each call, so a change to stored_ or cli_ counts at once. Stored pictures
// that the command line does not replace are checked against the disk each time as well.
Options Shell::effectiveOptions() const {
    Options options = cli_;
    applyStoredSettings(options, stored_);
    return options;
}

bool Shell::portuguese() const {
    return effectiveOptions().language == LanguageType::PORTUGUESE;
}

std::string Shell::text(const char* english, const char* portuguese) const {
    return this->portuguese() ? portuguese : english;
}

// The callers' actions capture the shell, so it must still exist when the scheduler runs them.
void Shell::deferred(std::function<void()> action) {
    // Page callbacks come from inside the page's own listeners; what replaces the page runs later.
    Director::getInstance()->getScheduler()->performInGameThread(std::move(action));
}

// A scene other than the current one may report late and must not clear the pointers of its
// successor. page_ goes together with scene_ because the page is a child of that scene.
void Shell::sceneGone(Scene* scene) {
    if (scene != scene_) return;
    scene_ = nullptr;
    page_ = nullptr;
    if (note) note({{"host", "menu"}, {"page", "none"}});
}

// The text waits in message_ until the next page is shown; showPage() uses it once and clears it.
void Shell::settingsReset(const std::string& keptAs) {
    message_ =
        text("Your settings could not be read and were reset; the old file is kept as ",
             "As suas definições não puderam ser lidas e foram repostas; o ficheiro antigo ficou em ") +
        keptAs;
}

// Brings up the first page and reports failure through error. The language and the volumes are
// applied before anything is shown.
bool Shell::start(std::string& error) {
    applyLanguage();
    applyVolumes();
    // The first run opens on the how-to-play page. The flag is saved at once, so the page does not
    // open by itself on the next run, even if this one ends early.
    if (!stored_.howToPlaySeen) {
        current_ = Page::HOW_TO_PLAY;
        stored_.howToPlaySeen = true;
        save();
    }
    Director* director = Director::getInstance();
    auto* scene = MenuScene::create(stored_.theme, [this](Scene* s) { sceneGone(s); });
    if (!scene) {
        error = "the menu could not be built";
        return false;
    }
    // Must be set before showPage(), which does nothing while scene_ is null.
    scene_ = scene;
    director->runWithScene(scene);
    showPage(current_);
    // showPage() returns nothing; a page_ that is still null is the sign that the page could not
    // be built.
    if (!page_) {
        error = "the menu could not be drawn (font " + Resources::FONT_IMPACT + " missing)";
        return false;
    }
    // Other backends fail the cast and have nothing to watch. Each reported toggle is stored,
    // whichever page is open, but only the settings page shows the state and needs building again.
    if (auto* window = dynamic_cast<WindowBackend*>(director->getBackend())) {
        window->onFullscreenToggled = [this](bool on) {
            stored_.fullscreen = on;
            save();
            if (current_ == Page::SETTINGS) rebuild();
        };
    }
    return true;
}

// Safe to call while the menu is already up: an open link is still closed, but no second scene is
// pushed. The flag falls before closeLink runs, so a call back into this method would not close
// the link twice.
void Shell::showMenu() {
    Director* director = Director::getInstance();
    if (linked_) {
        // A match with the other program ends with its game: the next one is hosted or joined again.
        linked_ = false;
        if (closeLink) closeLink();
    }
    if (scene_) return;
    auto* scene = MenuScene::create(stored_.theme, [this](Scene* s) { sceneGone(s); });
    if (!scene) return;
    scene_ = scene;
    // Pushed on top of the running scene, where start() makes the menu the first scene. The drill
    // number serves as the row to select in the list of drills, so after drill 3 the selection is
    // on row 3.
    director->pushScene(scene);
    // Left a drill: back to the list of drills.
    showPage(lastGameMode_ == GAME_MODE_TRAINING ? Page::TRAINING : Page::MAIN,
             lastGameMode_ == GAME_MODE_TRAINING ? lastDrill_ : 0);
}

// watched_ holds the id of the replay last opened, and replaysFirst_ still names the same part of
// the list, so the selection returns to that replay. If the id is not among the rows, the first
// row is selected.
void Shell::showReplays() {
    showMenu();
    showPageAt(Page::REPLAYS, watched_);
}

// A step of +1 goes to older replays and -1 to newer ones. A turn past either end is ignored and
// leaves replaysFirst_ as it was.
void Shell::turnReplays(int step) {
    if (current_ != Page::REPLAYS || !page_) return;
    const size_t count = replayPaths_.size();
    const size_t from = ReplaysPage::pageStart(replaysFirst_, count);
    // Signed on purpose: going newer from the first page gives a negative start, which size_t
    // would turn into a huge number.
    const long first = long(from) + long(step) * long(ReplaysPage::ROWS);
    if (first < 0 || size_t(first) >= count) return;
    replaysFirst_ = size_t(first);
    // The rows: the page's replays, then Newer, Older and Back.
    const int before = int(std::min(count, from + ReplaysPage::ROWS) - from);
    const int after = int(std::min(count, replaysFirst_ + ReplaysPage::ROWS) - replaysFirst_);
    const int at = page_->selected();
    // A page may hold fewer replays than the one before. If pages had 8 rows and there were 20
    // replays, the turn from the second to the third page would leave 4, and a selection on row 6
    // would move to row 3.
    int select = std::min(at, after - 1);
    if (at >= before) {
        // On a row below the list the selection stays on it; Newer or Older, when the new page has no
        // page that way, hands over to the other.
        int below = at - before;
        // With the same numbers, Older is row 9 on the second page, so below is 1. The third page
        // is the last (16 + 8 >= 20), so below becomes 0 and the selection lands on row 4, Newer.
        if (below == 0 && replaysFirst_ == 0) below = 1;
        if (below == 1 && replaysFirst_ + ReplaysPage::ROWS >= count) below = 0;
        select = after + below;
    }
    showPage(Page::REPLAYS, select);
}

// Replaces the page on screen, and is the one place where message_ is used up. Without a menu
// scene it returns at once and the message waits for a later page. If the new page cannot be
// built, page_ stays null while current_ already names the new page.
void Shell::showPage(Page page, int selected) {
    if (!scene_) return;
    if (page_) page_->removeFromParent();
    page_ = nullptr;
    current_ = page;
    // content() reads message_, so the message may be cleared only after this call.
    MenuPage* built = MenuPage::create(content(page), Director::getInstance()->getVisibleSize(),
                                       Resources::FONT_IMPACT, selected);
    message_.clear();
    if (!built) return;
    // The ids and texts are captured by value, because the references the page passes may be gone
    // by the time the deferred action runs. Deferring is needed since these actions usually remove
    // the very page that is calling.
    built->onActivate = [this](const std::string& id) { deferred([this, id] { activate(id); }); };
    built->onStep = [this](const std::string& id, int d) { deferred([this, id, d] { step(id, d); }); };
    built->onText = [this](const std::string& id, const std::string& t) {
        deferred([this, id, t] { typed(id, t); });
    };
    built->onBack = [this] { deferred([this] { back(); }); };
    // The other pages have nothing to turn, so they get no onPage.
    if (page == Page::REPLAYS) built->onPage = [this](int d) { deferred([this, d] { turnReplays(d); }); };
    scene_->addChild(built, 10);
    page_ = built;
    // The parameter hides the method of the same name, so this-> is needed to reach it.
    if (note) note({{"host", "menu"}, {"page", this->page(page).name()}});
}

void Shell::rebuild() {
    // The selected row is read before the call, since showPage() removes the old page first.
    showPage(current_, page_ ? page_->selected() : 0);
}

// A failure is only printed. The change stays in stored_ and holds for the rest of this run.
void Shell::save() {
    std::string error;
    if (!store_.save(stored_, error))
        std::fprintf(stderr, "flick: the settings could not be saved: %s\n", error.c_str());
}

// Uses the effective language, so one given on the command line stays in force until the language
// row is changed.
void Shell::applyLanguage() {
    const LanguageType language = effectiveOptions().language;
    Director::getInstance()->setCurrentLanguage(language);
    if (screens) screens->setLanguage(language);
}

void Shell::applyVolumes() {
    // Stored as percent, wanted as a fraction: 70 becomes 0.7.
    AudioEngine::getInstance()->setMasterVolumes(float(stored_.soundVolume) / 100.0f,
                                                 float(stored_.musicVolume) / 100.0f);
}

// Either source is enough to turn it on, which is why step() clears the command line's flag when
// the player changes the row. Without a window backend nothing happens.
void Shell::applyFullscreen() {
    if (auto* window = dynamic_cast<WindowBackend*>(Director::getInstance()->getBackend()))
        window->setFullscreen(stored_.fullscreen || cli_.fullscreen);
}

// Starts a local game and remembers its arguments for playAgain() and for the page showMenu()
// returns to. The host and the screens get the new settings before reload is called, since the
// reload starts the game that reads them.
void Shell::play(int gameMode, int drill, int computerLevel) {
    lastGameMode_ = gameMode;
    lastDrill_ = drill;
    // A level counts only in pass-and-play; 0 means no computer player. In any other mode the
    // level passed in is dropped.
    lastComputerLevel_ = gameMode == GAME_MODE_PASS_AND_PLAY ? computerLevel : 0;
    Options options = effectiveOptions();
    options.gameMode = gameMode;
    options.drill = drill;
    if (lastComputerLevel_) {
        options.cpuLevel = lastComputerLevel_;
        options.cpuTeam = 2;
    }
    // Called with 0 as well, so that a game without the computer is announced too and not only one
    // with it.
    if (computer) computer(lastComputerLevel_);
    GameSettings settings = settingsFromOptions(options);
    if (host) host->settings = settings;
    if (screens) {
        screens->setNames(settings.names);
        screens->setLanguage(options.language);
    }
    if (reload) reload();
}

// A linked match cannot be repeated from this side alone; showMenu() closes the link and brings
// the menu back.
void Shell::playAgain() {
    if (linked_) return showMenu();
    play(lastGameMode_, lastDrill_, lastComputerLevel_);
}

// Shared by hosting, joining and online pairing, which differ only in the connection fields they
// set in link. The mode is forced to a quick game, whatever the command line asked for.
void Shell::playLinked(Options link) {
    link.mode = "quick";
    link.gameMode = GAME_MODE_QUICK_GAME;
    GameSettings settings = settingsFromOptions(link);
    // The hello carries the period of the record the next game reads.
    if (host) host->settings = settings;
    if (screens) {
        screens->setNames(settings.names);
        screens->setLanguage(link.language);
    }
    std::string error;
    // A missing openLink counts as a failure without a text and gets the general message. linked_
    // is set only after success, so showMenu() does not close a link that was not opened.
    if (!openLink || !openLink(link, error)) {
        message_ = error.empty() ? text("The link could not be opened.", "A ligação não abriu.") : error;
        return rebuild();
    }
    linked_ = true;
    lastGameMode_ = GAME_MODE_QUICK_GAME;
    if (reload) reload();
}

// Checks everything it can before asking for a search: only one may run at a time, a server must
// be set, and joining needs a code. Each refusal except the first returns to the online page with
// a message, on the row that matters.
void Shell::searchOnlineNow(OnlineView::Search search) {
    if (online_.search != OnlineView::Search::NONE) return;
    if (stored_.online.servers.empty()) {
        message_ = text("Set a server first: type it as Server (nats://HOST:PORT).",
                        "Defina primeiro um servidor: escreva-o em Servidor (nats://MÁQUINA:PORTA).");
        return showPageAt(Page::ONLINE, "servers");
    }
    OnlineAsk ask;
    ask.search = search;
    // "ab-c 12 3" becomes "ABC123". The cast to unsigned char is needed because toupper() is
    // undefined for negative values. Only an empty result is refused here; the length is not
    // checked.
    if (search == OnlineView::Search::JOIN_CODE) {
        // Spaces and dashes may be typed between the characters; the case does not matter.
        for (char c : friendCode_)
            if (c != ' ' && c != '-') ask.code += char(std::toupper(static_cast<unsigned char>(c)));
        if (ask.code.empty()) {
            message_ = text("Type your friend's code first, as Friend's code.",
                            "Escreva primeiro o código do seu amigo, em Código do amigo.");
            return showPageAt(Page::ONLINE, "code");
        }
    }
    ask.options = effectiveOptions();
    ask.options.gameMode = GAME_MODE_QUICK_GAME;
    ask.options.mode = "quick";
    ask.online = stored_.online;
    std::string error;
    if (!searchOnline || !searchOnline(ask, error)) {
        message_ =
            (error.empty() ? text("Online play is not available here.", "Não é possível jogar online aqui.")
                           : error);
        return showPageAt(Page::ONLINE, "quick");
    }
    // Set only once the search is accepted, so a refusal leaves no search marked as running.
    // Progress reported from inside searchOnline would be ignored, because onlineProgress() drops
    // news while the search is NONE.
    online_ = OnlineView();
    online_.search = search;
    online_.code = ask.code;
    if (note)
        note({{"host", "online"},
              {"search", search == OnlineView::Search::QUICK      ? "quick"
                         : search == OnlineView::Search::NEW_CODE ? "new-code"
                                                                  : "join-code"}});
    showPage(Page::ONLINE_WAIT);
}

// The kind of search is kept before the reset, because it picks the row to return to. The state is
// cleared before cancelOnline runs, so progress that still arrives is ignored.
void Shell::cancelSearch() {
    if (online_.search == OnlineView::Search::NONE) return showPage(Page::ONLINE);
    const OnlineView::Search was = online_.search;
    online_ = OnlineView();
    if (cancelOnline) cancelOnline();
    if (note) note({{"host", "online"}, {"search", "cancelled"}});
    showPageAt(Page::ONLINE, was == OnlineView::Search::QUICK      ? "quick"
                             : was == OnlineView::Search::NEW_CODE ? "newcode"
                                                                   : "joincode");
}

// Begins a search with values handed in instead of typed on the page. An empty servers text keeps
// the stored server. friendCode_ has to be set before searchOnlineNow(), which reads the code from
// there.
void Shell::startOnline(OnlineView::Search search, const std::string& code, const std::string& servers) {
    if (!servers.empty() && servers != stored_.online.servers) {
        // Kept for the next time, as one typed on the online page is.
        stored_.online.servers = servers;
        save();
    }
    friendCode_ = code;
    showPage(Page::ONLINE);
    searchOnlineNow(search);
}

// Late news after a cancelled or failed search is dropped. An empty code means that there is
// nothing new about the code, and the one already known stays.
void Shell::onlineProgress(OnlineView::Phase phase, const std::string& code, int seconds) {
    if (online_.search == OnlineView::Search::NONE) return;
    // News that changes nothing must not rebuild the page, since a rebuild replaces the page and
    // its listeners.
    if (phase == online_.phase && seconds == online_.seconds && (code.empty() || code == online_.code))
        return;
    online_.phase = phase;
    online_.seconds = seconds;
    if (!code.empty()) online_.code = code;
    if (current_ == Page::ONLINE_WAIT && scene_) rebuild();
}

void Shell::onlineFailed(OnlineView::Problem problem, const std::string& detail) {
    // Copied before the reset below wipes it; two of the messages name the code.
    const std::string code = online_.code;
    online_ = OnlineView();
    switch (problem) {
        case OnlineView::Problem::UNREACHABLE:
            message_ = text("No online server answers at ", "Nenhum servidor online responde em ") +
                       stored_.online.servers + ".";
            break;
        case OnlineView::Problem::AUTH:
            message_ = text(
                "The online server refused the user name or password (online.user and "
                "online.password, or online.credentials, in the settings file).",
                "O servidor online recusou o utilizador ou a palavra-passe (online.user e "
                "online.password, ou online.credentials, no ficheiro de definições).");
            break;
        case OnlineView::Problem::FULL:
            message_ = text("The online server is full; try again later.",
                            "O servidor online está cheio; tente mais tarde.");
            break;
        case OnlineView::Problem::NO_SUCH_CODE:
            message_ =
                text("No game is waiting for the code ", "Nenhum jogo espera pelo código ") + code + ".";
            break;
        case OnlineView::Problem::CODE_TAKEN:
            message_ =
                text("Someone else took the game of the code ", "Outra pessoa ficou com o jogo do código ") +
                code + ".";
            break;
        case OnlineView::Problem::BAD_CODE:
            message_ = text("That is not a friend code: a code has 6 letters and digits.",
                            "Isso não é um código de amigo: um código tem 6 letras e algarismos.");
            break;
        case OnlineView::Problem::OTHER_GAME:
            message_ = text("Your friend's game has another period length or version: ",
                            "O jogo do seu amigo tem outra duração de cada parte ou versão: ") +
                       detail + ".";
            break;
        case OnlineView::Problem::OTHER:
            message_ = text("Online play failed: ", "O jogo online falhou: ") + detail + ".";
            break;
    }
    if (note) note({{"host", "online"}, {"failed", message_}});
    // Without the menu on screen the message stays in message_ and appears on the next page shown.
    if (!scene_) return;
    showPageAt(Page::ONLINE, "quick");
}

// The search is over before the link is opened, so further progress is ignored. The names from the
// pairing are set after effectiveOptions() and so replace those of the command line and the
// settings.
void Shell::onlinePaired(bool waited, const std::pair<std::string, std::string>& names) {
    online_ = OnlineView();
    if (note) note({{"host", "online"}, {"paired", waited ? "waited" : "joined"}});
    Options link = effectiveOptions();
    link.online = stored_.online.servers;
    link.onlineWaited = waited;
    link.names = names;
    playLinked(link);
}

// Carries out the row with the given id. The tests run from top to bottom and the first match ends
// the method; an id that matches nothing is ignored.
void Shell::activate(const std::string& id) {
    if (id == "play") return play(GAME_MODE_PASS_AND_PLAY);
    if (id == "computer") return play(GAME_MODE_PASS_AND_PLAY, 0, stored_.computerLevel);
    // Exactly one digit is read: "drill3" starts drill 3. Ids of this form therefore have room for
    // the numbers 0 to 9 only.
    if (id.rfind("drill", 0) == 0) return play(GAME_MODE_TRAINING, id[5] - '0');
    if (id == "training") return showPage(Page::TRAINING);
    if (id == "settings") return showPage(Page::SETTINGS);
    if (id == "howto") return showPage(Page::HOW_TO_PLAY);
    if (id == "host") return showPage(Page::HOST);
    if (id == "join") return showPage(Page::JOIN);
    // Opened from the menu, the list starts at its newest end and forgets the replay watched
    // before; showReplays() keeps both.
    if (id == "replays") {
        replaysFirst_ = 0;
        watched_.clear();
        return showPage(Page::REPLAYS);
    }
    if (id == "newer" || id == "older") return turnReplays(id == "newer" ? -1 : +1);
    if (id == "online") return showPage(Page::ONLINE);
    if (id == "quick") return searchOnlineNow(OnlineView::Search::QUICK);
    if (id == "newcode") return searchOnlineNow(OnlineView::Search::NEW_CODE);
    if (id == "joincode") return searchOnlineNow(OnlineView::Search::JOIN_CODE);
    if (id == "cancel") return cancelSearch();
    if (id == "copy") {
        std::string error;
        // The outcome is shown on the page itself through online_.copied, and the error text is
        // not used.
        if (copyText && copyText(online_.code, error)) {
            online_.copied = text("copied", "copiado");
        } else {
            online_.copied = text("no clipboard here", "sem área de transferência");
        }
        return rebuild();
    }
    if (id.rfind("replay-", 0) == 0) {
        int row = 0;
        // The number after "replay-" counts through the whole list and not through the visible
        // page, so "replay-12" is replayPaths_[12]. It is checked because the list may be shorter
        // than when the row was made.
        if (!parseInt(id.substr(7), row) || row < 0 || size_t(row) >= replayPaths_.size() || !watchReplay)
            return;
        watched_ = id;
        // The path is copied because the action runs later, when replayPaths_ may have changed.
        const std::string path = replayPaths_[size_t(row)];
        return deferred([this, path] { watchReplay(path); });
    }
    if (id == "quit") return Director::getInstance()->end();
    if (id == "wait") {
        Options link = effectiveOptions();
        link.listenPort = stored_.hostPort;
        // A link either listens or connects. Clearing the other side's fields keeps a command line
        // that named one role from mixing with the role chosen here; "connect" does the reverse.
        link.connectHost.reset();
        link.connectPort.reset();
        return playLinked(link);
    }
    if (id == "connect") {
        const std::string& address = stored_.joinAddress;
        // The last colon separates the port, so a host may contain colons itself. "gamebox:7000"
        // gives the host "gamebox" and port 7000, while ":7000" is refused for its empty host. The
        // test for npos has to come first, because npos + 1 wraps to 0 and the whole text would be
        // parsed as a port.
        const size_t colon = address.rfind(':');
        int port = 0;
        if (colon == std::string::npos || colon == 0 || !parseInt(address.substr(colon + 1), port) ||
            port < 1 || port > 65535) {
            message_ = text("The address needs HOST:PORT, with a port from 1 to 65535.",
                            "O endereço precisa de MÁQUINA:PORTA, com uma porta de 1 a 65535.");
            return rebuild();
        }
        Options link = effectiveOptions();
        link.listenPort.reset();
        link.connectHost = address.substr(0, colon);
        link.connectPort = port;
        return playLinked(link);
    }
    if (id == "back") return back();
}

// Selects a row by id, so callers need not know its position, which can differ with the content.
// The content is built once here for the search and again in showPage(); message_ survives the
// first time because content() does not clear it. An unknown id selects the first row.
void Shell::showPageAt(Page page, const std::string& id) {
    const MenuContent c = content(page);
    int at = 0;
    for (size_t i = 0; i < c.rows.size(); ++i)
        if (c.rows[i].id == id) at = int(i);
    showPage(page, at);
}

// Each page returns to the row of the main menu that opens it. Leaving the waiting page also has
// to end the search, which cancelSearch() does.
void Shell::back() {
    switch (current_) {
        case Page::MAIN:
            // Escape on the menu only points at Quit; leaving takes a deliberate choice.
            return showPageAt(Page::MAIN, "quit");
        case Page::SETTINGS:
            return showPageAt(Page::MAIN, "settings");
        case Page::TRAINING:
            return showPageAt(Page::MAIN, "training");
        case Page::HOW_TO_PLAY:
            return showPageAt(Page::MAIN, "howto");
        case Page::HOST:
            return showPageAt(Page::MAIN, "host");
        case Page::JOIN:
            return showPageAt(Page::MAIN, "join");
        case Page::REPLAYS:
            return showPageAt(Page::MAIN, "replays");
        case Page::ONLINE:
            return showPageAt(Page::MAIN, "online");
        case Page::ONLINE_WAIT:
            return cancelSearch();
    }
}

// Changes one value by d, then saves and rebuilds. The matching field of cli_ is cleared each
// time, otherwise the command line's value would go on covering the new stored one. An unknown id
// returns before the save.
void Shell::step(const std::string& id, int d) {
    // The remainder of a negative number is negative in C++, hence the second step: from 0 with d
    // = -1 and a count of 5, -1 % 5 is -1, plus 5 is 4, so the choice wraps to the last.
    auto cycle = [d](int value, int count) { return ((value + d) % count + count) % count; };
    if (id == "team1" || id == "team2") {
        int& v = stored_.teams[id == "team1" ? 0 : 1];
        v = cycle(v, StoredSettings::CRESTS);
        cli_.teams.reset();
    } else if (id == "uniform1" || id == "uniform2") {
        int& v = stored_.uniforms[id == "uniform1" ? 0 : 1];
        v = cycle(v, StoredSettings::CRESTS);
        cli_.uniforms.reset();
    } else if (id == "theme") {
        stored_.theme = cycle(stored_.theme, StoredSettings::THEMES);
        cli_.theme.reset();
    } else if (id == "period") {
        const int count = int(std::size(PERIODS));
        const int current = effectiveOptions().periodSeconds.value_or(GameValues::DEFAULT_PERIOD_SECONDS);
        // Finds the first offered length that is not below the current one, as the command line
        // may have given a length outside the list. For 100 it stops at 120, and a step of +1 then
        // gives 180. Anything above 600 ends at the last entry, from where +1 wraps to 30.
        int at = 0;
        while (at < count - 1 && PERIODS[at] < current) ++at;
        stored_.periodSeconds = PERIODS[cycle(at, count)];
        cli_.periodSeconds.reset();
    } else if (id == "computer") {
        // Levels run from 1 to 3, while cycle() counts from 0: level 3 with +1 becomes cycle(2, 3)
        // = 0 and so level 1.
        stored_.computerLevel = 1 + cycle(stored_.computerLevel - 1, 3);
    } else if (id == "language") {
        // Switches away from the language now in effect, even when it came from the locale; both
        // directions do the same. languageGiven must be false before applyLanguage(), which would
        // otherwise apply the command line's language again.
        stored_.language = portuguese() ? "en" : "pt";
        cli_.languageGiven = false;
        applyLanguage();
    } else if (id == "sound" || id == "music") {
        int& v = id == "sound" ? stored_.soundVolume : stored_.musicVolume;
        // Volumes stop at the ends instead of wrapping: 95 with +1 gives 100, and 0 with -1 stays
        // 0.
        v = std::clamp(v + 10 * d, 0, 100);
        applyVolumes();
    } else if (id == "fullscreen") {
        // Reverses what the row shows, which combines both sources: with only the command line's
        // flag set it reads On, and the step turns it off.
        stored_.fullscreen = !(stored_.fullscreen || cli_.fullscreen);
        cli_.fullscreen = false;
        applyFullscreen();
    } else {
        return;
    }
    save();
    rebuild();
}

// Takes over a typed value. A refused one is reported through message_ and leaves the stored value
// untouched, because those branches return before the save.
void Shell::typed(const std::string& id, const std::string& value) {
    if (id == "name1" || id == "name2") {
        const size_t side = id == "name1" ? 0 : 1;
        // A name is what the HUD shows; blank keeps the default name.
        const size_t first = value.find_first_not_of(' ');
        // Only spaces are trimmed, and only at the ends: "  Red  " has first = 2 and its last
        // letter at 4, so 3 characters are kept.
        stored_.names[side] =
            first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(' ') - first + 1);
        // The option holds both names, so clearing it would lose the other side's too. That name
        // is moved to stored_ first, unless one is already stored there.
        if (cli_.names) {
            // The other side keeps what the command line gave for this run.
            const std::string other = side == 0 ? cli_.names->second : cli_.names->first;
            if (stored_.names[1 - side].empty()) stored_.names[1 - side] = other;
            cli_.names.reset();
        }
    } else if (id == "picture1" || id == "picture2") {
        const size_t side = id == "picture1" ? 0 : 1;
        // An empty value is accepted and brings back the default picture. The existence test only
        // chooses the message; the form with an error_code is used because the other one can
        // throw.
        if (!value.empty() && !pictureFileProblem(value).empty()) {
            std::error_code ec;
            const bool exists = std::filesystem::exists(value, ec);
            message_ = (exists ? text("Not a PNG or JPG picture: ", "Não é uma imagem PNG ou JPG: ")
                               : text("No such picture file: ", "Esse ficheiro de imagem não existe: ")) +
                       value;
            return rebuild();
        }
        stored_.pictures[side] = absolutePicturePath(value);
        cli_.pictures.reset();
    } else if (id == "address") {
        // Taken as typed; the form HOST:PORT is checked when "connect" is activated.
        stored_.joinAddress = value;
    } else if (id == "code") {
        // The code is not part of the stored settings, so this branch rebuilds without saving.
        friendCode_ = value;
        return rebuild();
    } else if (id == "servers") {
        const size_t first = value.find_first_not_of(' ');
        stored_.online.servers =
            first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(' ') - first + 1);
    } else if (id == "port") {
        int port = 0;
        if (!parseInt(value, port) || port < 1 || port > 65535) {
            message_ = text("The port needs a whole number from 1 to 65535.",
                            "A porta precisa de um número inteiro de 1 a 65535.");
            return rebuild();
        }
        stored_.hostPort = port;
    } else {
        return;
    }
    save();
    rebuild();
}

// The pages are made once, on first use, and live until the program ends, so the returned
// reference stays valid.
const ShellPage& Shell::page(Page page) {
    static const MainMenuPage main;
    static const TrainingListPage training;
    static const SettingsPage settings;
    static const HowToPlayPage howToPlay;
    static const HostPage host;
    static const JoinPage join;
    static const ReplaysPage replays;
    static const OnlinePage online;
    static const OnlineWaitPage onlineWait;
    // Indexed by the value of the enum, so the order here must match the order of Page. A new page
    // needs its entry at the same position.
    static const ShellPage* const pages[] = {&main, &training, &settings, &howToPlay, &host,
                                             &join, &replays,  &online,   &onlineWait};
    return *pages[int(page)];
}

// Collects what a page may show and lets the page fill in its rows. It changes nothing in the
// shell, so it may be called more than once for the same page, as showPageAt() does.
MenuContent Shell::content(Page shown) const {
    const Options options = effectiveOptions();
    // The context points into the shell's own replayPaths_ and online_, so it is meant for this
    // one call. The replay list is handed only to the page that shows it.
    const PageContext context{options,
                              settingsFromOptions(options),
                              stored_,
                              stored_.fullscreen || cli_.fullscreen,
                              portuguese(),
                              bestMedal,
                              shown == Page::REPLAYS ? &replayPaths_ : nullptr,
                              replaysFirst_,
                              &online_,
                              friendCode_,
                              store_.path()};
    MenuContent c;
    c.hints = text("Up/Down choose    Left/Right change    Enter select    Esc back",
                   "Cima/Baixo escolher    Esq./Dir. mudar    Enter confirmar    Esc voltar");
    // Placed before fill() so that a message comes ahead of any lines the page adds.
    if (!message_.empty()) c.lines.push_back(message_);
    page(shown).fill(c, context);
    return c;
}

void Shell::howToPlayOverlay(std::function<void()> closed) {
    // With a host, the rules shown are those of the settings the game was given; without one, they
    // come from the current options.
    showHowToPlayOverlay(host ? host->settings : settingsFromOptions(effectiveOptions()), std::move(closed));
}

// Lays the how-to-play page over the running scene, without needing a Shell. If there is no
// running scene or the page cannot be built, nothing opens and closed is not called.
void showHowToPlayOverlay(const GameSettings& settings, std::function<void()> closed) {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) return;
    const Size screen = director->getVisibleSize();
    // Only what the game itself fixes: its settings and its language (a replay has both).
    static const StoredSettings none;
    Options options;
    const PageContext context{
        options, settings, none, false,   director->getCurrentLanguage() == LanguageType::PORTUGUESE,
        {},      nullptr,  0,    nullptr, "",
        ""};
    MenuContent c;
    static const HowToPlayPage howToPlay;
    howToPlay.fill(c, context);
    MenuPage* page = MenuPage::create(c, screen, Resources::FONT_IMPACT, 0);
    if (!page) return;
    Node* overlay = Node::create();
    DrawNode* dim = DrawNode::create();
    dim->drawSolidRect(Vec2::ZERO, Vec2(screen.width, screen.height), Color4F(0.0f, 0.02f, 0.06f, 0.9f));
    overlay->addChild(dim);
    overlay->addChild(page);
    scene->addChild(overlay, OVERLAY_Z);
    // The callbacks hold a plain pointer to the overlay. This extra reference keeps it alive even
    // if its scene goes first, and the release on closing balances it.
    overlay->retain();
    // Shared because close is copied into both callbacks; a plain bool captured by value would
    // give each copy its own flag, and the page could be closed twice.
    auto done = std::make_shared<bool>(false);
    auto close = [overlay, closed, done] {
        // From inside the page's own listeners: the page goes later, once (a second key before then
        // changes nothing).
        if (*done) return;
        *done = true;
        // The action has its own copies of overlay and closed, since the release may destroy the
        // page together with the callbacks that hold close. closed runs last, when the overlay has
        // left the scene.
        Director::getInstance()->getScheduler()->performInGameThread([overlay, closed] {
            overlay->removeFromParent();
            overlay->release();
            if (closed) closed();
        });
    };
    page->onActivate = [close](const std::string&) { close(); };
    page->onBack = close;
}

// Reports the state of the menu as JSON: the page's name, a running search if there is one, and
// what the page says about itself.
nlohmann::ordered_json Shell::describe() const {
    Json out;
    out["page"] = page_ ? page(current_).name() : "none";
    if (online_.search != OnlineView::Search::NONE) {
        // Both tables are indexed by the enum values and must keep their order. "none" is not
        // reached inside this branch, but it keeps the later entries in place.
        static const char* const searches[] = {"none", "quick", "new-code", "join-code"};
        static const char* const phases[] = {"connecting", "searching", "code"};
        out["online"] = {{"search", searches[int(online_.search)]},
                         {"phase", phases[int(online_.phase)]},
                         {"code", online_.code},
                         {"seconds", online_.seconds}};
    }
    if (page_) {
        const Json page = page_->describe();
        // Copied in last, so a key that the page also uses replaces the one set above.
        for (auto it = page.begin(); it != page.end(); ++it) out[it.key()] = it.value();
    }
    return out;
}
