#include "online/OnlineStart.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/Session.h"
#include "net/Wire.h"
#include "online/Lobby.h"
#include "online/OnlineLink.h"
#include "online/Seal.h"
#include "online/Server.h"
#include "store/GameSettings.h"

namespace online {

namespace {

/// A name from the other program is shown on this screen: only printable UTF-8 is taken.
bool acceptableName(const std::string& name) {
    if (name.empty() || !isValidUtf8(name)) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

/// How long a headless program waits in the lobby before it gives up, unless --wait says.
constexpr int HEADLESS_WAIT_SECONDS = 120;

}  // namespace

bool startOnline(Options& options, const StoredSettings::Online& stored, std::FILE* out,
                 StartOutcome& outcome, std::string& error) {
    ServerSettings server;
    const std::string list = options.online && !options.online->empty() ? *options.online : stored.servers;
    if (!parseServers(list, server.servers, error)) {
        error = "option --online: " + error;
        return false;
    }
    server.user = stored.user;
    server.password = stored.password;
    server.credentialsFile = stored.credentials;
    // A lost server may be replaced for as long as the match waits for a lost connection.
    server.grace = options.reconnectGraceSeconds
                       ? std::chrono::milliseconds(*options.reconnectGraceSeconds * 1000)
                       : Session::Settings().grace;
    if (!initSodium()) {
        error = "the cryptography library cannot start";
        return false;
    }

    Connection::Failure failure;
    std::unique_ptr<Connection> connection = Connection::open(server, failure, error);
    if (!connection) return false;

    const GameSettings settings = settingsFromOptions(options);
    const KeyPair keys = KeyPair::generate();
    Seeker me;
    me.version = wire::PROTOCOL_VERSION;
    me.periodSeconds = settings.periodSeconds;
    me.name = settings.names[0];
    me.publicKey = keys.publicHex();

    std::atomic<bool> cancel{false};
    // A headless program gives up after a while; a window's player closes it.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog;
    const std::chrono::seconds headlessWait(options.waitSeconds.value_or(HEADLESS_WAIT_SECONDS));
    if (options.headless) {
        watchdog = std::thread([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!done.wait_for(lock, headlessWait, [&] { return finished; })) cancel = true;
        });
    }
    Lobby lobby(*connection);
    Pairing pairing;
    Lobby::Result result = Lobby::Result::FAILED;
    if (!options.friendCode) {
        std::fprintf(out, "online: searching for a quick match (period %d s)\n", me.periodSeconds);
        std::fflush(out);
        result = lobby.quickMatch(me, pairing, cancel, error);
        outcome.where = "online, quick match";
    } else if (*options.friendCode == "new") {
        result = lobby.offerFriendCode(
            me,
            [&](const std::string& code) {
                std::fprintf(out, "online: friend code %s\n", code.c_str());
                std::fflush(out);
            },
            pairing, cancel, error);
        outcome.where = "online, friend code " + pairing.friendCode;
    } else {
        result = lobby.joinFriendCode(me, *options.friendCode, pairing, cancel, error);
        outcome.where = "online, friend code " + pairing.friendCode;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    if (watchdog.joinable()) watchdog.join();
    if (result == Lobby::Result::CANCELLED) {
        error = "nobody came to play online within " + std::to_string(headlessWait.count()) + " s";
        return false;
    }
    if (result != Lobby::Result::PAIRED) return false;

    std::fprintf(out, "online: paired with %s\n",
                 acceptableName(pairing.peerName) ? pairing.peerName.c_str() : "a player");
    std::fflush(out);
    options.onlineWaited = pairing.waited;
    const std::string peer = acceptableName(pairing.peerName) ? pairing.peerName : settings.names[1];
    options.names = pairing.waited ? std::make_pair(me.name, peer) : std::make_pair(peer, me.name);

    wire::Hello hello;
    hello.gameMode = options.gameMode;
    hello.periodSeconds = settings.periodSeconds;
    auto link = OnlineLink::create(std::move(connection), pairing, keys, hello, OnlineLink::Timing(), error);
    if (!link) return false;
    outcome.link = std::move(link);
    return true;
}

}  // namespace online
