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
#include "engine/cache/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "net/PeerPicture.h"
#include "run/Runner.h"
#include "scenes/BaseLayer.h"
#include "trace/Dump.h"

using Json = nlohmann::ordered_json;

namespace {

/// How long the joining side keeps trying to reach the listening one.
constexpr std::chrono::seconds JOIN_RETRY{30};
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

bool writePortFile(const std::string& path, int port, std::string& error) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << "\n";
        if (!out.flush()) {
            error = "cannot write the port file '" + path + "'";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write the port file '" + path + "'";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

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
    if (link_ && link_->isUp() && !quitting_) link_->sayGoodbye();
    if (link_) link_->flush(std::chrono::seconds(1));
    const uint64_t sent = bytesSent();
    link_.reset();  // the network thread ends here (the goodbye has left), before anything it posts to goes
    if (trace && started_) trace(Json{{"link", "sent"}, {"bytes", sent}});
}

void PeerSession::useLink(std::unique_ptr<FrameLink> link, const std::string& where) {
    givenLink_ = std::move(link);
    givenWhere_ = where;
}

std::string PeerSession::where() const {
    if (!givenWhere_.empty()) return givenWhere_;
    if (options_.listenPort)
        return (options_.listenHost ? *options_.listenHost : hostName()) + ":" +
               std::to_string(link_ ? link_->localPort() : *options_.listenPort);
    return *options_.connectHost + ":" + std::to_string(*options_.connectPort);
}

bool PeerSession::open(std::string& error) {
    wire::Hello hello;
    hello.gameMode = options_.gameMode;
    hello.periodSeconds = host_.settings.periodSeconds;
    if (givenLink_) {
        link_ = std::move(givenLink_);
    } else if (options_.listenPort) {
        link_ = PeerLink::listen(options_.listenHost.value_or(""), *options_.listenPort, hello, error);
        if (!link_) return false;
        if (options_.portFile && !writePortFile(*options_.portFile, link_->localPort(), error)) return false;
        // Standard output, unless the trace is written there (it holds JSON lines only).
        std::FILE* out = options_.trace && *options_.trace == "-" ? stderr : stdout;
        std::fprintf(out, "listening on %s\n", where().c_str());
        std::fflush(out);
    } else {
        link_ = PeerLink::connect(*options_.connectHost, *options_.connectPort, hello, JOIN_RETRY);
    }
    screens_.connected = true;
    screens_.shownHook = [this](HostScreens::Screen screen) {
        if (screen == HostScreens::Screen::FINAL) finalShown_ = true;
        // A pause asked for here is the other side's too.
        if (screen == HostScreens::Screen::PAUSE && !fromPeer_ && up_) link_->send(wire::CODE_PAUSED, "");
    };
    screens_.pressedHook = [this](const std::string& id) {
        if (id == "resume" && !fromPeer_ && up_) link_->send(wire::CODE_RESUMED, "");
        if (id == "quit") {
            quitting_ = true;
            link_->sayGoodbye();
        }
    };
    // The peer and the wall clock are real: headless frames keep their pace.
    runner_.pacedToRealTime = true;
    return true;
}

void PeerSession::relay(int code, const std::string& text) {
    if (!link_ || !isPeerCode(code)) return;
    std::string why;
    if (!link_->send(code, text, &why))
        warnOnce("send " + std::to_string(code), "flick: warning: not sent: " + why);
}

void PeerSession::post(Event event) {
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.push_back(std::move(event));
}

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
        // A peer command goes into the core's queue from this thread, as a phone host's would.
        flickNativeMessage(code, frame.text);
        post({Event::Kind::RELAYED, code, std::move(frame.text)});
        return;
    }
    switch (code) {
        case wire::CODE_PICTURE:
        case wire::CODE_PAUSED:
        case wire::CODE_RESUMED:
            post({Event::Kind::FRAME, code, std::move(frame.text)});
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
        PeerLink::Events events;
        events.up = [this](const wire::Hello&) { post({Event::Kind::UP, 0, ""}); };
        events.received = [this](wire::Frame& frame) { received(frame); };
        events.closed = [this](wire::CloseReason reason, const std::string& message) {
            post({Event::Kind::CLOSED, 0, message, reason});
        };
        events.gap = [this](bool interrupted, const std::string& detail) {
            post({Event::Kind::GAP, interrupted ? 1 : 0, detail});
        };
        link_->start(std::move(events));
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
    std::deque<Event> events;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events.swap(inbox_);
    }
    for (Event& event : events) handle(event);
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
            if (trace) trace(Json{{"link", event.code ? "interrupted" : "restored"}, {"detail", event.text}});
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
    if (event.code == HostCodes::Notice::READY && raise) raise(HostCodes::Control::READY);
    if (event.code == wire::CODE_PAUSED) peerPause();
    if (event.code == wire::CODE_RESUMED) peerResume();
}

void PeerSession::linkUp() {
    up_ = true;
    if (trace) trace(Json{{"link", "up"}});
    if (screens_.shown() == HostScreens::Screen::NOTICE && !closedSeen_) screens_.dismiss();
    sendPicture();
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
    if (!link_->send(wire::CODE_PICTURE, bytes, &why))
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

void PeerSession::peerResume() {
    if (screens_.shown() != HostScreens::Screen::PAUSE) return;
    fromPeer_ = true;
    screens_.pressButton("resume");
    fromPeer_ = false;
}

bool PeerSession::matchOver() const {
    if (finalShown_) return true;
    const BaseLayer* layer = Dump::runningGameLayer();
    return layer && layer->matchEnded;
}

void PeerSession::closed(wire::CloseReason reason, const std::string& message) {
    closedSeen_ = true;
    up_ = false;
    if (trace) trace(Json{{"link", "closed"}, {"reason", wire::reasonName(reason)}, {"message", message}});
    if (quitting_ || reason == wire::CloseReason::LOCAL) return;
    closeReason_ = reason;
    closeMessage_ = message;
    if (reason == wire::CloseReason::MISMATCH) {
        lose(options_.language == engine::LanguageType::PORTUGUESE ? "JOGOS DIFERENTES" : "GAMES DIFFER",
             "the other player's game differs: " + message, EXIT_MISMATCH);
        return;
    }
    if (reason == wire::CloseReason::CONNECT_FAILED) {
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
        lose(pt ? "O OUTRO JOGADOR SAIU" : "THE OTHER PLAYER LEFT", "connection lost: the other player left",
             EXIT_CONNECTION_LOST);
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

void PeerSession::lose(const std::string& title, const std::string& message, int status) {
    std::fprintf(stderr, "flick: %s\n", message.c_str());
    if (trace) trace(Json{{"link", "lost"}, {"message", message}});
    runner_.setExitStatus(status);
    noticeTitle_ = title;
    // Under the title, the reason alone.
    const size_t colon = message.find(": ");
    noticeText_ = colon == std::string::npos ? message : message.substr(colon + 2);
    if (!noticeText_.empty()) noticeText_[0] = char(std::toupper(static_cast<unsigned char>(noticeText_[0])));
    if (!noticeNextFrame_) screens_.notice(noticeTitle_, noticeText_);
    // A headless run ends once the notice has been drawn (its last frame shows what a window would).
    if (options_.headless) quitAfterFrames_ = noticeNextFrame_ ? 2 : 1;
}
