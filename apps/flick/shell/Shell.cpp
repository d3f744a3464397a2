#include "shell/Shell.h"
#include "config/GameValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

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

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

/// Above everything the game and the host's panels put in a scene.
constexpr int OVERLAY_Z = 200000;

// The period lengths the menu offers, each inside the range the game plays.
constexpr int PERIODS[] = {30, 60, 90, 120, 180, 240, 300, 600};
static_assert(PERIODS[0] >= GameValues::MIN_PERIOD_SECONDS && PERIODS[7] <= GameValues::MAX_PERIOD_SECONDS);

std::string clock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

/// A sprite scaled to fit `box` (keeping its shape), centred in it; null when the file cannot be loaded.
Sprite* fitted(const std::string& path, const Size& box, float fill = 1.0f) {
    Sprite* sprite = Sprite::create(path);
    if (!sprite) return nullptr;
    const Size size = sprite->getContentSize();
    if (size.width <= 0 || size.height <= 0) return sprite;
    sprite->setScale(fill * std::min(box.width / size.width, box.height / size.height));
    sprite->setPosition(box.width * 0.5f, box.height * 0.5f);
    return sprite;
}

/// A team's crest as the game draws it: the coat over the uniform.
Node* crest(int team, int uniform, const Size& box) {
    Node* node = Node::create();
    if (Sprite* shirt = fitted(Resources::getFieldPieceUniform(uniform), box, 0.8f)) node->addChild(shirt);
    if (Sprite* coat = fitted(Resources::getFieldPieceCoat(team), box, 0.8f)) node->addChild(coat);
    return node;
}

/// A player's picture inside a circle, as the match HUD shows it (the default picture when the file
/// cannot be loaded).
Node* circularPicture(const std::string& path, const Size& box) {
    const float diameter = 0.8f * std::min(box.width, box.height);
    Sprite* picture = nullptr;
    if (!path.empty() && isPictureFile(path)) picture = Sprite::create(path);
    if (!picture) picture = Sprite::create(Resources::HUD_DEFAULT_PICTURE);
    Node* node = Node::create();
    if (!picture) return node;
    const Size size = picture->getContentSize();
    picture->setScale(diameter / std::max(1.0f, std::min(size.width, size.height)));
    const Vec2 centre(box.width * 0.5f, box.height * 0.5f);
    picture->setPosition(centre);
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidCircle(centre, diameter * 0.5f, 0.0f, 100, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(picture);
    node->addChild(clip);
    DrawNode* ring = DrawNode::create(3.0f);
    ring->drawCircle(centre, diameter * 0.5f, 0.0f, 100, false, Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    node->addChild(ring);
    return node;
}

/// The how-to-play picture: a disc pulled back from, the pull line and the flick's direction to the ball.
Node* flickDiagram(const Size& box, int team, int uniform) {
    Node* node = Node::create();
    const float unit = std::min(box.width, box.height);
    const Vec2 disc(box.width * 0.3f, box.height * 0.45f);
    const Vec2 finger(disc.x - 0.28f * unit, disc.y - 0.2f * unit);
    const Vec2 ball(box.width * 0.85f, disc.y + 0.25f * unit);
    DrawNode* lines = DrawNode::create(3.0f);
    // Dotted pull from the disc back to the finger.
    for (int i = 0; i < 8; ++i) {
        const float t = (float(i) + 0.5f) / 8.0f;
        lines->drawDot(disc + (finger - disc) * t, 0.012f * unit, Color4F(1, 1, 1, 0.9f));
    }
    lines->drawDot(finger, 0.035f * unit, Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    // The flick goes the other way.
    const Vec2 tip = disc + (ball - disc) * 0.78f;
    lines->drawSegment(disc, tip, 0.01f * unit, Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    const Vec2 dir = (ball - disc).getNormalized();
    const Vec2 side(-dir.y, dir.x);
    lines->drawTriangle(tip + dir * (0.06f * unit), tip + side * (0.035f * unit),
                        tip - side * (0.035f * unit), Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    node->addChild(lines);
    Node* piece = crest(team, uniform, Size(0.28f * unit, 0.28f * unit));
    piece->setPosition(disc - Vec2(0.14f * unit, 0.14f * unit));
    node->addChild(piece);
    if (Sprite* b = fitted(Resources::BALL, Size(0.12f * unit, 0.12f * unit))) {
        b->setPosition(ball);
        node->addChild(b);
    }
    return node;
}

}  // namespace

/// The menu's scene: the chosen field dimmed behind the page. It tells the shell when it leaves the
/// stack (the reload of the start scene replaces it).
class MenuScene : public Scene {
  public:
    static MenuScene* create(int theme, std::function<void(Scene*)> gone) {
        auto* scene = new MenuScene();
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->gone_ = std::move(gone);
        const Size size = scene->getContentSize();
        if (Sprite* field = Sprite::create(Resources::getFieldBackground(theme))) {
            const Size image = field->getContentSize();
            if (image.width > 0 && image.height > 0)
                field->setScale(std::max(size.width / image.width, size.height / image.height));
            field->setPosition(size.width * 0.5f, size.height * 0.5f);
            scene->addChild(field);
        }
        DrawNode* dim = DrawNode::create();
        dim->drawSolidRect(Vec2::ZERO, Vec2(size.width, size.height), Color4F(0.0f, 0.02f, 0.06f, 0.7f));
        scene->addChild(dim);
        scene->autorelease();
        return scene;
    }
    ~MenuScene() override {
        if (gone_) gone_(this);
    }
    /// Called when the scene is destroyed or the shell lets go of it.
    void forget() { gone_ = nullptr; }

  private:
    std::function<void(Scene*)> gone_;
};

engine::LanguageType localeLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string locale(value);
        return locale.rfind("pt", 0) == 0 ? LanguageType::PORTUGUESE : LanguageType::ENGLISH;
    }
    return LanguageType::ENGLISH;
}

void applyStoredSettings(Options& options, const StoredSettings& stored) {
    if (!options.languageGiven) {
        if (stored.language == "pt")
            options.language = LanguageType::PORTUGUESE;
        else if (stored.language == "en")
            options.language = LanguageType::ENGLISH;
        else
            options.language = localeLanguage();
    }
    if (!options.periodSeconds) options.periodSeconds = stored.periodSeconds;
    if (!options.reconnectGraceSeconds) options.reconnectGraceSeconds = stored.reconnectGraceSeconds;
    if (!options.theme) options.theme = stored.theme;
    if (!options.teams) options.teams = std::make_pair(stored.teams[0], stored.teams[1]);
    if (!options.uniforms) options.uniforms = std::make_pair(stored.uniforms[0], stored.uniforms[1]);
    if (!options.names && (!stored.names[0].empty() || !stored.names[1].empty())) {
        const bool pt = options.language == LanguageType::PORTUGUESE;
        options.names =
            std::make_pair(stored.names[0].empty() ? (pt ? "Jogador 1" : "Player 1") : stored.names[0],
                           stored.names[1].empty() ? (pt ? "Jogador 2" : "Player 2") : stored.names[1]);
    }
    if (!options.pictures && (!stored.pictures[0].empty() || !stored.pictures[1].empty()))
        options.pictures = std::make_pair(stored.pictures[0], stored.pictures[1]);
    if (stored.fullscreen) options.fullscreen = true;
}

bool isPictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    const bool png = head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
    const bool jpeg = head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    return png || jpeg;
}

Shell::Shell(const Options& cli, SettingsStore store, const StoredSettings& stored)
    : cli_(cli), store_(std::move(store)), stored_(stored) {}

Shell::~Shell() {
    if (scene_) static_cast<MenuScene*>(scene_)->forget();
}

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

void Shell::deferred(std::function<void()> action) {
    // Page callbacks come from inside the page's own listeners; what replaces the page runs later.
    Director::getInstance()->getScheduler()->performInGameThread(std::move(action));
}

void Shell::sceneGone(Scene* scene) {
    if (scene != scene_) return;
    scene_ = nullptr;
    page_ = nullptr;
    if (note) note({{"host", "menu"}, {"page", "none"}});
}

bool Shell::start(std::string& error) {
    applyLanguage();
    applyVolumes();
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
    scene_ = scene;
    director->runWithScene(scene);
    showPage(current_);
    if (!page_) {
        error = "the menu could not be drawn (font " + Resources::FONT_IMPACT + " missing)";
        return false;
    }
    if (auto* window = dynamic_cast<WindowBackend*>(director->getBackend())) {
        window->onFullscreenToggled = [this](bool on) {
            stored_.fullscreen = on;
            save();
            if (current_ == Page::SETTINGS) rebuild();
        };
    }
    return true;
}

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
    director->pushScene(scene);
    showPage(Page::MAIN);
}

void Shell::showPage(Page page, int selected) {
    if (!scene_) return;
    if (page_) page_->removeFromParent();
    page_ = nullptr;
    current_ = page;
    MenuPage* built = MenuPage::create(content(page), Director::getInstance()->getVisibleSize(),
                                       Resources::FONT_IMPACT, selected);
    message_.clear();
    if (!built) return;
    built->onActivate = [this](const std::string& id) { deferred([this, id] { activate(id); }); };
    built->onStep = [this](const std::string& id, int d) { deferred([this, id, d] { step(id, d); }); };
    built->onText = [this](const std::string& id, const std::string& t) {
        deferred([this, id, t] { typed(id, t); });
    };
    built->onBack = [this] { deferred([this] { back(); }); };
    scene_->addChild(built, 10);
    page_ = built;
    static const char* const names[] = {"main", "training", "settings", "how-to-play", "host", "join"};
    if (note) note({{"host", "menu"}, {"page", names[int(page)]}});
}

void Shell::rebuild() {
    showPage(current_, page_ ? page_->selected() : 0);
}

void Shell::save() {
    std::string error;
    if (!store_.save(stored_, error))
        std::fprintf(stderr, "flick: the settings could not be saved: %s\n", error.c_str());
}

void Shell::applyLanguage() {
    const LanguageType language = effectiveOptions().language;
    Director::getInstance()->setCurrentLanguage(language);
    if (screens) screens->setLanguage(language);
}

void Shell::applyVolumes() {
    AudioEngine::getInstance()->setMasterVolumes(float(stored_.soundVolume) / 100.0f,
                                                 float(stored_.musicVolume) / 100.0f);
}

void Shell::applyFullscreen() {
    if (auto* window = dynamic_cast<WindowBackend*>(Director::getInstance()->getBackend()))
        window->setFullscreen(stored_.fullscreen || cli_.fullscreen);
}

void Shell::play(int gameMode, int drill) {
    lastGameMode_ = gameMode;
    lastDrill_ = drill;
    Options options = effectiveOptions();
    options.gameMode = gameMode;
    options.drill = drill;
    GameSettings settings = settingsFromOptions(options);
    if (host) host->settings = settings;
    if (screens) {
        screens->setNames(settings.names);
        screens->setLanguage(options.language);
    }
    if (reload) reload();
}

void Shell::playAgain() {
    if (linked_) return showMenu();
    play(lastGameMode_, lastDrill_);
}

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
    if (!openLink || !openLink(link, error)) {
        message_ = error.empty() ? text("The link could not be opened.", "A ligação não abriu.") : error;
        return rebuild();
    }
    linked_ = true;
    lastGameMode_ = GAME_MODE_QUICK_GAME;
    if (reload) reload();
}

void Shell::activate(const std::string& id) {
    if (id == "play") return play(GAME_MODE_PASS_AND_PLAY);
    if (id.rfind("drill", 0) == 0) return play(GAME_MODE_TRAINING, id[5] - '0');
    if (id == "training") return showPage(Page::TRAINING);
    if (id == "settings") return showPage(Page::SETTINGS);
    if (id == "howto") return showPage(Page::HOW_TO_PLAY);
    if (id == "host") return showPage(Page::HOST);
    if (id == "join") return showPage(Page::JOIN);
    if (id == "quit") return Director::getInstance()->end();
    if (id == "wait") {
        Options link = effectiveOptions();
        link.listenPort = stored_.hostPort;
        link.connectHost.reset();
        link.connectPort.reset();
        return playLinked(link);
    }
    if (id == "connect") {
        const std::string& address = stored_.joinAddress;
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

void Shell::back() {
    switch (current_) {
        case Page::MAIN: {
            // Escape on the menu only points at Quit; leaving takes a deliberate choice.
            const int quitRow = int(content(Page::MAIN).rows.size()) - 1;
            showPage(Page::MAIN, quitRow);
            return;
        }
        case Page::SETTINGS:
            return showPage(Page::MAIN, 4);
        case Page::TRAINING:
            return showPage(Page::MAIN, 1);
        case Page::HOW_TO_PLAY:
            return showPage(Page::MAIN, 5);
        case Page::HOST:
            return showPage(Page::MAIN, 2);
        case Page::JOIN:
            return showPage(Page::MAIN, 3);
    }
}

void Shell::step(const std::string& id, int d) {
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
        int at = 0;
        while (at < count - 1 && PERIODS[at] < current) ++at;
        stored_.periodSeconds = PERIODS[cycle(at, count)];
        cli_.periodSeconds.reset();
    } else if (id == "language") {
        stored_.language = portuguese() ? "en" : "pt";
        cli_.languageGiven = false;
        applyLanguage();
    } else if (id == "sound" || id == "music") {
        int& v = id == "sound" ? stored_.soundVolume : stored_.musicVolume;
        v = std::clamp(v + 10 * d, 0, 100);
        applyVolumes();
    } else if (id == "fullscreen") {
        stored_.fullscreen = !(stored_.fullscreen || cli_.fullscreen);
        cli_.fullscreen = false;
        applyFullscreen();
    } else {
        return;
    }
    save();
    rebuild();
}

void Shell::typed(const std::string& id, const std::string& value) {
    if (id == "name1" || id == "name2") {
        const size_t side = id == "name1" ? 0 : 1;
        // A name is what the HUD shows; blank keeps the default name.
        const size_t first = value.find_first_not_of(' ');
        stored_.names[side] =
            first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(' ') - first + 1);
        if (cli_.names) {
            // The other side keeps what the command line gave for this run.
            const std::string other = side == 0 ? cli_.names->second : cli_.names->first;
            if (stored_.names[1 - side].empty()) stored_.names[1 - side] = other;
            cli_.names.reset();
        }
    } else if (id == "picture1" || id == "picture2") {
        const size_t side = id == "picture1" ? 0 : 1;
        if (!value.empty() && !isPictureFile(value)) {
            message_ = text("Not a PNG or JPG picture: ", "Não é uma imagem PNG ou JPG: ") + value;
            return rebuild();
        }
        stored_.pictures[side] = value;
        cli_.pictures.reset();
    } else if (id == "address") {
        stored_.joinAddress = value;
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

MenuContent Shell::content(Page page) const {
    const Options options = effectiveOptions();
    const GameSettings settings = settingsFromOptions(options);
    MenuContent c;
    const std::string hints = text("Up/Down choose    Left/Right change    Enter select    Esc back",
                                   "Cima/Baixo escolher    Esq./Dir. mudar    Enter confirmar    Esc voltar");
    c.hints = hints;
    if (!message_.empty()) c.lines.push_back(message_);
    using Kind = MenuRow::Kind;
    switch (page) {
        case Page::MAIN: {
            c.title = "FLICK";
            c.rows = {
                {"play", text("Play (pass and play)", "Jogar (passa e joga)"), "", Kind::ACTION, true, {}},
                {"training", text("Training", "Treino"), "", Kind::ACTION, true, {}},
                {"host", text("Host a match", "Criar um jogo"), "", Kind::ACTION, true, {}},
                {"join", text("Join a match", "Entrar num jogo"), "", Kind::ACTION, true, {}},
                {"settings", text("Settings", "Definições"), "", Kind::ACTION, true, {}},
                {"howto", text("How to play", "Como jogar"), "", Kind::ACTION, true, {}},
                {"quit", text("Quit", "Sair"), "", Kind::ACTION, true, {}}};
            c.hints = text("Up/Down choose    Enter select", "Cima/Baixo escolher    Enter confirmar");
            const std::array<int, 2> teams = settings.teams, uniforms = settings.uniforms;
            c.illustration = [teams, uniforms](const Size& box) {
                Node* both = Node::create();
                const Size half(box.width * 0.5f, box.height * 0.5f);
                Node* left = crest(teams[0], uniforms[0], half);
                left->setPosition(0, box.height * 0.25f);
                Node* right = crest(teams[1], uniforms[1], half);
                right->setPosition(box.width * 0.5f, box.height * 0.25f);
                both->addChild(left);
                both->addChild(right);
                return both;
            };
            break;
        }
        case Page::TRAINING: {
            c.title = text("TRAINING", "TREINO");
            c.hints = text("Up/Down choose    Enter select    Esc back",
                           "Cima/Baixo escolher    Enter confirmar    Esc voltar");
            c.lines.push_back(
                text("Your best medal on each of the three fields, from the first to the third",
                     "A tua melhor medalha em cada um dos três campos, do primeiro ao terceiro"));
            for (int drill = 0; drill < 5; ++drill) {
                std::vector<int> medals;
                for (int theme = 0; theme < StoredSettings::THEMES; ++theme)
                    medals.push_back(std::clamp(bestMedal ? bestMedal(drill, theme) : 0, 0, 3));
                MenuRow row{"drill" + std::to_string(drill),
                            TrainingScreens::drillName(drill, options.language),
                            "",
                            Kind::ACTION,
                            true,
                            {}};
                row.medals = medals;
                c.rows.push_back(row);
            }
            c.rows.push_back({"back", text("Back", "Voltar"), "", Kind::ACTION, true, {}});
            break;
        }
        case Page::SETTINGS: {
            c.title = text("SETTINGS", "DEFINIÇÕES");
            auto picture = [](const std::string& path) {
                return [path](const Size& box) { return circularPicture(path, box); };
            };
            auto crestOf = [](int team, int uniform) {
                return [team, uniform](const Size& box) { return crest(team, uniform, box); };
            };
            const int theme = settings.theme;
            auto pictureValue = [this](const std::string& path) {
                return path.empty() ? text("(default)", "(predefinida)") : path;
            };
            c.rows = {
                {"name1",
                 text("Player 1 name", "Nome do jogador 1"),
                 settings.names[0],
                 Kind::TEXT,
                 true,
                 {}},
                {"name2",
                 text("Player 2 name", "Nome do jogador 2"),
                 settings.names[1],
                 Kind::TEXT,
                 true,
                 {}},
                {"picture1", text("Player 1 picture", "Imagem do jogador 1"),
                 pictureValue(settings.pictures[0]), Kind::TEXT, true, picture(settings.pictures[0])},
                {"picture2", text("Player 2 picture", "Imagem do jogador 2"),
                 pictureValue(settings.pictures[1]), Kind::TEXT, true, picture(settings.pictures[1])},
                {"team1", text("Player 1 team", "Equipa do jogador 1"), std::to_string(settings.teams[0]),
                 Kind::CHOICE, true, crestOf(settings.teams[0], settings.uniforms[0])},
                {"uniform1", text("Player 1 uniform", "Equipamento do jogador 1"),
                 std::to_string(settings.uniforms[0]), Kind::CHOICE, true,
                 crestOf(settings.teams[0], settings.uniforms[0])},
                {"team2", text("Player 2 team", "Equipa do jogador 2"), std::to_string(settings.teams[1]),
                 Kind::CHOICE, true, crestOf(settings.teams[1], settings.uniforms[1])},
                {"uniform2", text("Player 2 uniform", "Equipamento do jogador 2"),
                 std::to_string(settings.uniforms[1]), Kind::CHOICE, true,
                 crestOf(settings.teams[1], settings.uniforms[1])},
                {"theme", text("Field", "Campo"), std::to_string(theme + 1), Kind::CHOICE, true,
                 [theme](const Size& box) {
                     Node* n = Node::create();
                     if (Sprite* s = fitted(Resources::getFieldBackground(theme), box)) n->addChild(s);
                     return n;
                 }},
                {"period",
                 text("Period length", "Duração de cada parte"),
                 clock(settings.periodSeconds),
                 Kind::CHOICE,
                 true,
                 {}},
                {"language",
                 text("Language", "Língua"),
                 portuguese() ? "Português" : "English",
                 Kind::CHOICE,
                 true,
                 {}},
                {"sound",
                 text("Sound volume", "Volume do som"),
                 std::to_string(stored_.soundVolume) + "%",
                 Kind::CHOICE,
                 true,
                 {}},
                {"music",
                 text("Music volume", "Volume da música"),
                 std::to_string(stored_.musicVolume) + "%",
                 Kind::CHOICE,
                 true,
                 {}},
                {"fullscreen",
                 text("Full screen", "Ecrã inteiro"),
                 (stored_.fullscreen || cli_.fullscreen) ? text("On", "Sim") : text("Off", "Não"),
                 Kind::CHOICE,
                 true,
                 {}},
                {"back", text("Back", "Voltar"), "", Kind::ACTION, true, {}}};
            c.hints = text("Enter types a name or a picture file    Left/Right change    Esc back",
                           "Enter escreve um nome ou ficheiro    Esq./Dir. mudar    Esc voltar");
            break;
        }
        case Page::HOW_TO_PLAY: {
            c.title = text("HOW TO PLAY", "COMO JOGAR");
            if (portuguese()) {
                c.lines = {
                    "Arraste para trás a partir de um dos seus discos e solte: o disco sai disparado no "
                    "sentido contrário, mais forte quanto mais puxar.",
                    "Cada vez tem três toques em 30 segundos; depois joga o outro lado.",
                    "O botão de remate anuncia um remate à baliza: escolha o rematador; o defensor coloca o "
                    "guarda-redes com o joystick e confirma; o rematador tem um toque.",
                    "Um disco que toca primeiro num disco adversário comete falta: o lado que a sofreu "
                    "tem um toque livre só contra o guarda-redes.",
                    "Esc põe o jogo em pausa e mostra as estatísticas."};
            } else {
                c.lines = {
                    "Drag back from one of your discs and let go: it is flicked the other way, harder the "
                    "further you pull.",
                    "A turn is three flicks in 30 seconds; then the other side plays.",
                    "The kick button announces a shot at goal: choose the kicker; the defender places the "
                    "goalkeeper with the joystick and confirms; the kicker gets one flick.",
                    "A disc that first touches an opposing disc commits a foul: the fouled side gets a free "
                    "flick against the goalkeeper alone.",
                    "Escape pauses the match and shows the statistics."};
            }
            const int team = settings.teams[0], uniform = settings.uniforms[0];
            c.illustration = [team, uniform](const Size& box) { return flickDiagram(box, team, uniform); };
            c.rows = {{"back", text("Back", "Voltar"), "", Kind::ACTION, true, {}}};
            c.hints = text("Enter or Esc back", "Enter ou Esc voltar");
            break;
        }
        case Page::HOST:
        case Page::JOIN: {
            const bool join = page == Page::JOIN;
            c.title = join ? text("JOIN A MATCH", "ENTRAR NUM JOGO") : text("HOST A MATCH", "CRIAR UM JOGO");
            // Both programs must agree on the game: the same period length on each side.
            c.lines.push_back(
                join ? text("Connect to a computer that is waiting for a player (Host a match there).",
                            "Ligue a um computador que espera por um jogador (Criar um jogo lá).")
                     : text("Wait here until the other computer joins this one's address and port.",
                            "Espere aqui até o outro computador entrar pelo endereço e porta deste."));
            c.lines.push_back(text("Both need the same period length.",
                                   "Os dois precisam da mesma duração de cada parte."));
            if (join) {
                c.rows.push_back({"connect", text("Connect", "Ligar"), "", Kind::ACTION, true, {}});
                c.rows.push_back({"address",
                                  text("Address (host:port)", "Endereço (máquina:porta)"),
                                  stored_.joinAddress,
                                  Kind::TEXT,
                                  true,
                                  {}});
            } else {
                c.rows.push_back({"wait",
                                  text("Wait for a player", "Esperar por um jogador"),
                                  "",
                                  Kind::ACTION,
                                  true,
                                  {}});
                c.rows.push_back(
                    {"port", text("Port", "Porta"), std::to_string(stored_.hostPort), Kind::TEXT, true, {}});
            }
            c.rows.push_back({"back", text("Back", "Voltar"), "", Kind::ACTION, true, {}});
            break;
        }
    }
    return c;
}

void Shell::howToPlayOverlay(std::function<void()> closed) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    const Size screen = Director::getInstance()->getVisibleSize();
    Node* overlay = Node::create();
    DrawNode* dim = DrawNode::create();
    dim->drawSolidRect(Vec2::ZERO, Vec2(screen.width, screen.height), Color4F(0.0f, 0.02f, 0.06f, 0.9f));
    overlay->addChild(dim);
    MenuContent c = content(Page::HOW_TO_PLAY);
    MenuPage* page = MenuPage::create(c, screen, Resources::FONT_IMPACT, 0);
    if (!page) return;
    overlay->addChild(page);
    scene->addChild(overlay, OVERLAY_Z);
    overlay->retain();
    auto close = [this, overlay, closed] {
        deferred([overlay, closed] {
            overlay->removeFromParent();
            overlay->release();
            if (closed) closed();
        });
    };
    page->onActivate = [close](const std::string&) { close(); };
    page->onBack = close;
}

nlohmann::ordered_json Shell::describe() const {
    static const char* const names[] = {"main", "training", "settings", "how-to-play", "host", "join"};
    Json out;
    out["page"] = page_ ? names[int(current_)] : "none";
    if (page_) {
        const Json page = page_->describe();
        for (auto it = page.begin(); it != page.end(); ++it) out[it.key()] = it.value();
    }
    return out;
}
