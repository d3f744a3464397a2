#include "net/PeerSession.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/GameApplication.h"
#include "app/NativeEntries.h"
#include "config/Resources.h"
#include "desktop/DesktopHost.h"
#include "desktop/HostScreens.h"
#include "engine/base/FileIO.h"
#include "engine/cache/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "host/SyncQueue.h"
#include "net/LocalAddresses.h"
#include "net/PeerPicture.h"
#include "run/Runner.h"
#include "scenes/BaseLayer.h"
#include "trace/Dump.h"

using Json = nlohmann::ordered_json;

namespace {

/// How long the joining side keeps trying to reach the listening one.
constexpr std::chrono::seconds JOIN_RETRY{30};
/// The longest player name taken from the peer, in bytes (as the settings file keeps them).
constexpr size_t MAX_NAME_BYTES = 64;
/// The most memory the peer's commands may hold in the core's queue, waiting to be executed.
constexpr size_t MAX_QUEUED_BYTES = 8u * 1024 * 1024;
/// Frames a closed link waits for the peer's last commands to run before the match counts as lost.
constexpr int FRAMES_TO_PLAY_OUT = 45;

/// Control codes only this side's host raises; a peer sending one is ignored.
bool isLocalControlCode(int code) {
    using namespace HostCodes::Control;
    return code == OPPONENT_PICTURE_LOADED || (code >= PAUSE && code <= NEXT_TRAINING) || code == POP_SCENE;
}

/// The core's messages that travel to the peer: the start handshake and the match protocol.
bool isPeerCode(int code) {
    return code == HostCodes::Notice::READY ||
           (code >= PeerProtocol::CMD_MOVE_BUTTON && code <= PeerProtocol::CMD_FINISH_GAME);
}

/// Replaces the port file at once, so that a program waiting for it reads the whole number or nothing.
bool writePortFile(const std::string& path, int port, std::string& error) {
    std::string why;
    // Read by another program while this one runs, not kept: no flush to the disk.
    if (engine::writeFileAtomically(path, std::to_string(port) + "\n", 0666, false, why)) return true;
    error = "cannot write the port file '" + path + "': " + why;
    return false;
}

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Addresses named in "listening on ...", at most.
constexpr size_t MAX_ADDRESSES_SHOWN = 3;

std::string hostName() {
    char name[256] = {0};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace

PeerSession::PeerSession(const Options& options, Runner& runner, HostScreens& screens, DesktopHost& host)
    : options_(options), runner_(runner), screens_(screens), host_(host) {}

PeerSession::~PeerSession() {
    screens_.shownHook = nullptr;
    screens_.pressedHook = nullptr;
    screens_.connected = false;
    runner_.pacedToRealTime = false;
    if (session_ && session_->isUp() && !quitting_) sayGoodbye();
    if (session_) session_->stop(wire::CloseReason::LOCAL, "closed here", std::chrono::seconds(1));
    const uint64_t sent = bytesSent();
    // The network thread ends here (the goodbye has left), before the session it reports to and anything
    // it posts to go.
    link_.reset();
    session_.reset();
    if (trace && started_) trace(Json{{"link", "sent"}, {"bytes", sent}});
}

void PeerSession::sayGoodbye() {
    if (!session_) return;
    session_->sendAndStop(wire::CODE_GOODBYE, "", wire::CloseReason::LOCAL, "said goodbye",
                          std::chrono::seconds(1));
}

void PeerSession::useTransport(std::unique_ptr<FrameTransport> transport, const std::string& where) {
    givenLink_ = std::move(transport);
    givenWhere_ = where;
}

std::string PeerSession::where() const {
    if (!givenWhere_.empty()) return givenWhere_;
    if (options_.listenPort) {
        const std::string port = ":" + std::to_string(localPort_ ? localPort_ : *options_.listenPort);
        if (options_.listenHost && !options_.listenHost->empty() && *options_.listenHost != "0.0.0.0")
            return *options_.listenHost + port;
        // Listening on every interface: the addresses the other player can type, the likeliest first.
        std::vector<std::string> addresses = net::localAddresses();
        if (addresses.empty()) return hostName() + port;
        if (addresses.size() > MAX_ADDRESSES_SHOWN) addresses.resize(MAX_ADDRESSES_SHOWN);
        std::string out;
        for (const std::string& a : addresses) out += (out.empty() ? "" : ", ") + a + port;
        return out;
    }
    return *options_.connectHost + ":" + std::to_string(*options_.connectPort);
}

bool PeerSession::open(std::string& error) {
    wire::Hello hello;
    hello.gameMode = options_.gameMode;
    hello.periodSeconds = host_.settings.periodSeconds;
    if (givenLink_) {
        link_ = std::move(givenLink_);
    } else if (options_.listenPort) {
        std::unique_ptr<PeerLink> listening =
            PeerLink::listen(options_.listenHost.value_or(""), *options_.listenPort, hello, error);
        if (!listening) return false;
        localPort_ = listening->localPort();
        link_ = std::move(listening);
        if (options_.portFile && !writePortFile(*options_.portFile, localPort_, error)) return false;
        // Standard output, unless the trace is written there (it holds JSON lines only).
        std::FILE* out = options_.trace && *options_.trace == "-" ? stderr : stdout;
        std::fprintf(out, "listening on %s\n", where().c_str());
        std::fflush(out);
    } else {
        link_ = PeerLink::connect(*options_.connectHost, *options_.connectPort, hello, JOIN_RETRY);
    }
    Session::Settings settings;
    settings.grace =
        std::chrono::seconds(options_.reconnectGraceSeconds.value_or(DEFAULT_RECONNECT_GRACE_SECONDS));
    session_ = std::make_unique<Session>(
        *link_, options_.servesMatch() ? Session::Role::LISTENER : Session::Role::JOINER, settings);
    screens_.connected = true;
    screens_.shownHook = [this](HostScreens::Screen screen) {
        if (screen == HostScreens::Screen::FINAL) finalShown_ = true;
        // A pause asked for here is the other side's too.
        if (screen == HostScreens::Screen::PAUSE && !fromPeer_ && up_) session_->send(wire::CODE_PAUSED, "");
    };
    screens_.pressedHook = [this](const std::string& id) {
        if (id == "resume" && !fromPeer_ && up_) session_->send(wire::CODE_RESUMED, "");
        if (id == "giveup") {
            session_->stop(wire::CloseReason::GAVE_UP, "this player gave up waiting for the other one",
                           std::chrono::milliseconds(0));
            return;
        }
        if (id == "quit") {
            quitting_ = true;
            if (!everUp_) {
                // Leaving before the other player came: no match was played, which is not a success.
                const std::string message = "no match was played: the other player never came";
                std::fprintf(stderr, "flick: %s\n", message.c_str());
                if (trace) trace(Json{{"link", "lost"}, {"message", message}});
                runner_.setExitStatus(EXIT_CONNECTION_LOST);
            }
            sayGoodbye();
        }
    };
    // The peer and the wall clock are real: headless frames keep their pace.
    runner_.pacedToRealTime = true;
    return true;
}

void PeerSession::relay(int code, const std::string& text) {
    if (!session_ || !isPeerCode(code)) return;
    // The scene being replaced speaks to no one; the new one speaks from when it has read its settings.
    if (relaunchAfterRecord_ >= 0 && host_.recordsRead <= relaunchAfterRecord_) return;
    if (!agreed_) {
        held_.emplace_back(code, text);
        return;
    }
    std::string why;
    if (!session_->send(code, text, &why))
        warnOnce("send " + std::to_string(code), "flick: warning: not sent: " + why);
}

void PeerSession::post(Event event) {
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.push_back(std::move(event));
}

// The network thread gets here through received, so warned_ shares mutex_ with the inbox. That
// mutex is not recursive: a caller must not hold it.
void PeerSession::warnOnce(const std::string& key, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!warned_.insert(key).second) return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

void PeerSession::received(wire::Frame& frame) {
    const int32_t code = frame.code;
    if (code < wire::FIRST_HOST_CODE) {
        if (isLocalControlCode(code)) {
            warnOnce("control " + std::to_string(code),
                     "flick: warning: the other player sent control code " + std::to_string(code) +
                         ", which only this side raises; dropped");
            return;
        }
        if (code == HostCodes::Notice::READY) {
            // The other side's ready notice is raised here as the ready control code, which acts on the
            // scene graph, so it waits for the game thread.
            post({Event::Kind::FRAME, code, std::move(frame.text)});
            return;
        }
        // What the peer has queued here is bounded: in bytes, and in commands below the count at which the
        // queue would drop its oldest (a peer command is never lost silently).
        SyncQueue& queue = *MessageHandler::getInstance().queue;
        const size_t queued = queue.queuedBytes();
        if (queued + frame.text.size() + Command::FIXED_COST > MAX_QUEUED_BYTES ||
            queue.size() >= queue.capacity()) {
            session_->stop(wire::CloseReason::QUEUE_FULL,
                           "the other player's commands waiting here passed their bound (" +
                               std::to_string(queue.size()) + " commands, " + std::to_string(queued) +
                               " bytes)",
                           std::chrono::milliseconds(0));
            return;
        }
        // A peer command goes into the core's queue from this thread, as a phone host's would.
        flickNativeMessage(code, frame.text);
        post({Event::Kind::RELAYED, code, std::move(frame.text)});
        return;
    }
    switch (code) {
        case wire::CODE_PICTURE:
        case wire::CODE_MATCH:
        case wire::CODE_PAUSED:
        case wire::CODE_RESUMED:
            post({Event::Kind::FRAME, code, std::move(frame.text)});
            return;
        case wire::CODE_GOODBYE:
            // The session ends here, on the network thread, so that the connection's end after the
            // goodbye is no gap; its lost event tells the game thread.
            session_->stop(wire::CloseReason::GOODBYE, "the other player left", std::chrono::milliseconds(0));
            return;
        case wire::CODE_HELLO:
            warnOnce("hello", "flick: warning: the other player said hello again; ignored");
            return;
        default:
            warnOnce("code " + std::to_string(code),
                     "flick: warning: the other player sent unknown host code " + std::to_string(code) +
                         "; ignored");
    }
}

void PeerSession::afterFrame(int) {
    if (quitAfterFrames_ > 0 && --quitAfterFrames_ == 0) runner_.quit();
    if (!started_ && link_ && Dump::runningGameLayer()) {
        // The game scene listens now: what the peer raises here finds its listeners.
        started_ = true;
        waitStartMillis_ = nowMillis();
        Session::Events events;
        events.up = [this] { post({Event::Kind::UP, 0, ""}); };
        events.deliver = [this](wire::Frame& frame) { received(frame); };
        events.gap = [this](wire::CloseReason reason, const std::string& message) {
            post({Event::Kind::GAP, 0, message, reason});
        };
        events.resumed = [this](size_t resent) { post({Event::Kind::RESUMED, int32_t(resent), ""}); };
        events.lost = [this](wire::CloseReason reason, const std::string& message) {
            post({Event::Kind::CLOSED, 0, message, reason});
        };
        session_->start(std::move(events));
        const bool pt = options_.language == engine::LanguageType::PORTUGUESE;
        if (!up_)
            screens_.notice(pt ? "À ESPERA DO OUTRO JOGADOR" : "WAITING FOR THE OTHER PLAYER",
                            (!givenWhere_.empty()  ? ""
                             : options_.listenPort ? (pt ? "à escuta em " : "listening on ")
                                                   : (pt ? "a ligar a " : "connecting to ")) +
                                where());
    }
    if (noticeNextFrame_ && judgeFrames_ < 0 && closedSeen_) {
        noticeNextFrame_ = false;
        screens_.notice(noticeTitle_, noticeText_);
    }
    if (relaunchAfterRecord_ >= 0 && host_.recordsRead > relaunchAfterRecord_ && Dump::runningGameLayer())
        relaunchAfterRecord_ = -1;  // the game runs again, with the agreed match
    std::deque<Event> events;
    if (relaunchAfterRecord_ < 0) {
        // What the peer sent waits while the game starts again: it is for the new scene.
        std::lock_guard<std::mutex> lock(mutex_);
        events.swap(inbox_);
    }
    for (size_t i = 0; i < events.size(); ++i) {
        handle(events[i]);
        if (relaunchAfterRecord_ >= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            inbox_.insert(inbox_.begin(), std::make_move_iterator(events.begin() + long(i) + 1),
                          std::make_move_iterator(events.end()));
            break;
        }
    }
    if (session_ && started_) session_->tick();
    if (inGap_) showCountdown();
    if (started_ && !everUp_ && !closedSeen_ && options_.servesMatch() && options_.headless &&
        nowMillis() - waitStartMillis_ >=
            int64_t(options_.waitSeconds.value_or(DEFAULT_WAIT_SECONDS)) * 1000) {
        const int seconds = options_.waitSeconds.value_or(DEFAULT_WAIT_SECONDS);
        session_->stop(wire::CloseReason::CONNECT_FAILED,
                       "no other player joined within " + std::to_string(seconds) + " s",
                       std::chrono::milliseconds(0));
    }
    if (judgeFrames_ >= 0) judgeClose();
}

void PeerSession::handle(Event& event) {
    switch (event.kind) {
        case Event::Kind::UP:
            linkUp();
            return;
        case Event::Kind::RELAYED:
            if (trace) trace(Json{{"link", "received"}, {"code", event.code}, {"text", event.text}});
            return;
        case Event::Kind::CLOSED:
            closed(event.reason, event.text);
            return;
        case Event::Kind::GAP:
            gapBegins(event.reason, event.text);
            return;
        case Event::Kind::RESUMED:
            gapEnds(size_t(event.code));
            return;
        case Event::Kind::FRAME:
            break;
    }
    if (event.code == wire::CODE_PICTURE) {
        if (trace) trace(Json{{"link", "received"}, {"code", event.code}, {"bytes", event.text.size()}});
        receivePicture(event.text);
        return;
    }
    if (trace) trace(Json{{"link", "received"}, {"code", event.code}, {"text", event.text}});
    if (event.code == wire::CODE_MATCH) agreeMatch(event.text);
    if (event.code == HostCodes::Notice::READY && raise) raise(HostCodes::Control::READY);
    if (event.code == wire::CODE_PAUSED) peerPause();
    if (event.code == wire::CODE_RESUMED) peerResume();
}

void PeerSession::linkUp() {
    up_ = true;
    everUp_ = true;
    if (trace) trace(Json{{"link", "up"}});
    if (screens_.shown() == HostScreens::Screen::NOTICE && !closedSeen_) screens_.dismiss();
    session_->send(wire::CODE_MATCH, matchText());
    sendPicture();
}

std::string PeerSession::matchText() const {
    const GameSettings& s = host_.settings;
    const size_t mine = options_.servesMatch() ? 0 : 1;
    return std::to_string(s.teams[mine]) + ";" + std::to_string(s.uniforms[mine]) + ";" +
           std::to_string(s.theme) + ";" + s.names[mine];
}

void PeerSession::releaseHeld() {
    agreed_ = true;
    std::vector<std::pair<int, std::string>> held;
    held.swap(held_);
    for (const auto& [code, text] : held) relay(code, text);
}

void PeerSession::agreeMatch(const std::string& text) {
    if (agreed_) {
        warnOnce("match", "flick: warning: the other player sent its part of the match again; ignored");
        return;
    }
    // "TEAM;UNIFORM;THEME;NAME"; the name is the rest and may hold ';'.
    std::vector<std::string> fields;
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t at = text.find(';', from);
        if (at == std::string::npos) break;
        fields.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    int team = 0, uniform = 0, theme = 0;
    const std::string name = fields.size() == 3 ? text.substr(from) : "";
    if (fields.size() != 3 || !parseInt(fields[0], team) || !parseInt(fields[1], uniform) ||
        !parseInt(fields[2], theme) || team < 0 || team >= Resources::TEAM_PICTURE_COUNT || uniform < 0 ||
        uniform >= Resources::TEAM_PICTURE_COUNT || theme < 0 || theme >= Resources::THEME_COUNT ||
        name.empty() || name.size() > MAX_NAME_BYTES || !isValidUtf8(name)) {
        // A part that cannot be read changes nothing: this side plays what it launched with.
        warnOnce("match", "flick: warning: the other player's part of the match '" + text.substr(0, 80) +
                              "' is not TEAM;UNIFORM;THEME;NAME; this side's settings stay");
        releaseHeld();
        return;
    }
    // The listening side plays team 1 and lays the field; the peer's part is the other side.
    const size_t theirs = options_.servesMatch() ? 1 : 0;
    GameSettings agreed = host_.settings;
    agreed.teams[theirs] = team;
    agreed.uniforms[theirs] = uniform;
    agreed.names[theirs] = name;
    if (!options_.servesMatch()) agreed.theme = theme;
    const GameSettings& now = host_.settings;
    const bool same = agreed.teams == now.teams && agreed.uniforms == now.uniforms &&
                      agreed.names == now.names && agreed.theme == now.theme;
    if (trace) trace(Json{{"link", "match"}, {"relaunch", !same}});
    if (same || !reload || !raise) {
        releaseHeld();
        return;
    }
    // The game launched with this side's guess of the other side: it starts again with the agreed match,
    // before the kick-off. What the old scene sent is dropped; the new one speaks for itself.
    host_.settings = agreed;
    screens_.setNames(agreed.names);
    held_.clear();
    agreed_ = true;
    relaunchAfterRecord_ = host_.recordsRead;
    raise(HostCodes::Control::POP_SCENE);
    reload();
}

void PeerSession::sendPicture() {
    // This side's player: team 1 on the listening side, team 2 on the joining one.
    const bool server = options_.servesMatch();
    std::string path = host_.settings.pictures[server ? 0 : 1];
    if (path.empty())
        path = engine::FileUtils::getInstance()->fullPathForFilename(Resources::HUD_DEFAULT_PICTURE);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr,
                     "flick: warning: cannot read the picture '%s'; the other player shows the default\n",
                     path.c_str());
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!session_->send(wire::CODE_PICTURE, bytes, &why))
        std::fprintf(stderr, "flick: warning: the picture '%s' is not sent: %s\n", path.c_str(), why.c_str());
}

void PeerSession::receivePicture(const std::string& bytes) {
    auto refuse = [this](const std::string& why) {
        std::fprintf(stderr, "flick: the other player's picture is refused (%s); the default picture stays\n",
                     why.c_str());
        if (trace) trace(Json{{"picture", "refused"}, {"reason", why}});
    };
    peerpicture::Info info;
    std::string why;
    if (!peerpicture::inspect(bytes, info, why)) return refuse(why);
    const std::string directory = peerpicture::cacheDirectory();
    const std::string name = peerpicture::fileName(bytes, info.extension);
    if (!peerpicture::store(directory, name, bytes, why)) return refuse(why);
    peerpicture::prune(directory, name);
    const std::string path = directory + "/" + name;
    if (!engine::Texture2D::createWithImageFile(path)) {
        std::remove(path.c_str());
        return refuse("it cannot be decoded");
    }
    // The other player's picture: team 2's on the listening side, team 1's on the joining one.
    const bool server = options_.servesMatch();
    host_.settings.pictures[server ? 1 : 0] = path;
    if (GameApplication* application = GameApplication::getInstance()) {
        if (application->gameProperties) {
            (server ? application->gameProperties->secondPlayerPicturePath
                    : application->gameProperties->firstPlayerPicturePath) = path;
        }
    }
    if (trace) trace(Json{{"picture", "stored"}, {"width", info.width}, {"height", info.height}});
    if (raise) raise(HostCodes::Control::OPPONENT_PICTURE_LOADED);
}

void PeerSession::peerPause() {
    if (screens_.shown() != HostScreens::Screen::NONE || !raise) return;
    fromPeer_ = true;
    raise(HostCodes::Control::PAUSE);
    fromPeer_ = false;
}

// Presses the button the local player would, with fromPeer_ set so that pressedHook does not send
// the resume back.
void PeerSession::peerResume() {
    if (screens_.shown() != HostScreens::Screen::PAUSE) return;
    fromPeer_ = true;
    screens_.pressButton("resume");
    fromPeer_ = false;
}

// Either sign is enough: the final screen has been shown, or the running layer has ended its
// match. Without a game layer only the first can hold.
bool PeerSession::matchOver() const {
    if (finalShown_) return true;
    const BaseLayer* layer = Dump::runningGameLayer();
    return layer && layer->matchEnded;
}

void PeerSession::gapBegins(wire::CloseReason reason, const std::string& message) {
    up_ = false;
    if (trace) trace(Json{{"link", "gap"}, {"reason", wire::reasonName(reason)}, {"message", message}});
    if (closedSeen_ || quitting_ || matchOver()) return;
    std::fprintf(stderr, "flick: the connection to the other player is gone (%s); reconnecting\n",
                 message.c_str());
    // The match stops on this side (clocks and turn timers with it) until the session is back.
    const HostScreens::Screen shown = screens_.shown();
    pausedBeforeGap_ = shown == HostScreens::Screen::PAUSE || shown == HostScreens::Screen::CONFIRM_QUIT;
    if (shown == HostScreens::Screen::NONE && raise) {
        fromPeer_ = true;
        raise(HostCodes::Control::PAUSE);
        fromPeer_ = false;
    }
    inGap_ = true;
    countdownShown_ = -1;
    showCountdown();
}

void PeerSession::showCountdown() {
    if (!session_) return;
    const int64_t seconds = (session_->graceLeftMillis() + 999) / 1000;
    if (seconds == countdownShown_ && screens_.shown() == HostScreens::Screen::RECONNECTING) return;
    countdownShown_ = seconds;
    const bool pt = options_.language == engine::LanguageType::PORTUGUESE;
    screens_.reconnecting(pt ? "LIGAÇÃO INTERROMPIDA" : "CONNECTION INTERRUPTED",
                          (pt ? "A religar… " : "Reconnecting… ") + std::to_string(seconds) + " s");
}

void PeerSession::gapEnds(size_t resent) {
    up_ = true;
    if (trace) trace(Json{{"link", "resumed"}, {"resent", resent}});
    if (!inGap_) return;
    inGap_ = false;
    std::fprintf(stderr, "flick: connected to the other player again\n");
    if (screens_.shown() == HostScreens::Screen::RECONNECTING) screens_.dismiss();
    if (!raise) return;
    fromPeer_ = true;
    // A match a player had paused stays paused, with its pause screen back.
    raise(pausedBeforeGap_ ? HostCodes::Control::PAUSE : HostCodes::Control::RESUME);
    fromPeer_ = false;
}

void PeerSession::closed(wire::CloseReason reason, const std::string& message) {
    if (closedSeen_) return;
    closedSeen_ = true;
    up_ = false;
    if (inGap_) {
        inGap_ = false;
        if (screens_.shown() == HostScreens::Screen::RECONNECTING) screens_.dismiss();
    }
    if (trace) trace(Json{{"link", "closed"}, {"reason", wire::reasonName(reason)}, {"message", message}});
    if (quitting_ || reason == wire::CloseReason::LOCAL) return;
    closeReason_ = reason;
    closeMessage_ = message;
    if (reason == wire::CloseReason::MISMATCH) {
        lose(options_.language == engine::LanguageType::PORTUGUESE ? "JOGOS DIFERENTES" : "GAMES DIFFER",
             "the other player's game differs: " + message, EXIT_MISMATCH);
        return;
    }
    if (reason == wire::CloseReason::CONNECT_FAILED || !everUp_) {
        lose(options_.language == engine::LanguageType::PORTUGUESE ? "LIGAÇÃO PERDIDA" : "CONNECTION LOST",
             "connection lost: " + message, EXIT_CONNECTION_LOST);
        return;
    }
    if (matchOver()) return;  // the other player has gone after the final whistle: nothing is lost
    judgeFrames_ = 0;
    judgeClose();
}

void PeerSession::judgeClose() {
    // The peer's last commands may still wait in the core's queue (its final whistle among them).
    if (matchOver()) {
        judgeFrames_ = -1;
        return;
    }
    const bool drained = MessageHandler::getInstance().queue->size() == 0;
    if (!(drained && judgeFrames_ >= 2) && judgeFrames_ < FRAMES_TO_PLAY_OUT) {
        ++judgeFrames_;
        return;
    }
    judgeFrames_ = -1;
    const bool pt = options_.language == engine::LanguageType::PORTUGUESE;
    if (closeReason_ == wire::CloseReason::GOODBYE) {
        // The other player quit: this side goes back to the start as well.
        if (raise) raise(HostCodes::Control::POP_SCENE);
        // The notice goes over the start scene, which shows once the pop has taken effect.
        noticeNextFrame_ = true;
        // The title says who left; the line under it what became of the match.
        lose(pt ? "O OUTRO JOGADOR SAIU" : "THE OTHER PLAYER LEFT", "connection lost: the other player left",
             EXIT_CONNECTION_LOST, pt ? "O jogo acabou antes do fim." : "The match ended before full time.");
        return;
    }
    if (raise && screens_.shown() == HostScreens::Screen::NONE) {
        fromPeer_ = true;
        raise(HostCodes::Control::PAUSE);
        fromPeer_ = false;
    }
    lose(pt ? "LIGAÇÃO PERDIDA" : "CONNECTION LOST", "connection lost: " + closeMessage_,
         EXIT_CONNECTION_LOST);
}

void PeerSession::lose(const std::string& title, const std::string& message, int status,
                       const std::string& subtitle) {
    std::fprintf(stderr, "flick: %s\n", message.c_str());
    if (trace) trace(Json{{"link", "lost"}, {"message", message}});
    runner_.setExitStatus(status);
    noticeTitle_ = title;
    // Under the title, the reason alone.
    const size_t colon = message.find(": ");
    noticeText_ = colon == std::string::npos ? message : message.substr(colon + 2);
    if (!noticeText_.empty()) noticeText_[0] = char(std::toupper(static_cast<unsigned char>(noticeText_[0])));
    if (!subtitle.empty()) noticeText_ = subtitle;
    if (!noticeNextFrame_) screens_.notice(noticeTitle_, noticeText_);
    // A headless run ends once the notice has been drawn (its last frame shows what a window would).
    if (options_.headless) quitAfterFrames_ = noticeNextFrame_ ? 2 : 1;
}
