/*
 * Turns the command line and the stored settings into an online match, blocking the caller until a
 * player is found or the search ends without one. startOnline has searchRequest fill the request,
 * hands it to an OnlineSearch that works on its own thread, and waits for that thread. After a
 * pairing, takePairing writes this side's part and both names into the options, and the link moves
 * into the outcome. The search's callback reads the same options, so they are changed only once
 * the search has finished.
 */
#include "online/OnlineStart.h"

#include <chrono>

#include "net/Session.h"
#include "net/Wire.h"
#include "online/OnlineSearch.h"
#include "store/GameSettings.h"

namespace online {

bool acceptableName(const std::string& name) {
    if (name.empty() || !isValidUtf8(name)) return false;
    // Bytes are compared unsigned: those of a multi-byte character are 0x80 and up, and as signed
    // values they would fall below 0x20 and be refused. Control bytes, such as escape (0x1b),
    // would act on a terminal.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

namespace {

/// How long a headless program waits in the lobby before it gives up, unless --wait says.
constexpr int HEADLESS_WAIT_SECONDS = 120;

}  // namespace

bool searchRequest(const Options& options, const StoredSettings::Online& stored, SearchRequest& request,
                   std::string& error) {
    // An empty options.online counts as no list, so the stored servers are used.
    const std::string list = options.online && !options.online->empty() ? *options.online : stored.servers;
    if (!parseServers(list, request.server.servers, error)) return false;
    request.server.user = stored.user;
    request.server.password = stored.password;
    request.server.credentialsFile = stored.credentials;
    request.server.caFile = stored.ca;
    // A lost server may be replaced for as long as the match waits for a lost connection.
    request.server.grace = options.reconnectGraceSeconds
                               ? std::chrono::milliseconds(*options.reconnectGraceSeconds * 1000)
                               : Session::Settings().grace;
    const GameSettings settings = settingsFromOptions(options);
    request.periodSeconds = settings.periodSeconds;
    request.gameMode = options.gameMode;
    request.name = settings.names[0];
    // Any text but exactly "new" is taken as a friend's code: "K7M3QP" gives JOIN_CODE, and so
    // does "NEW".
    request.kind = !options.friendCode            ? SearchRequest::Kind::QUICK
                   : *options.friendCode == "new" ? SearchRequest::Kind::NEW_CODE
                                                  : SearchRequest::Kind::JOIN_CODE;
    if (request.kind == SearchRequest::Kind::JOIN_CODE) request.code = *options.friendCode;
    return true;
}

void takePairing(Options& options, const Pairing& pairing) {
    const GameSettings settings = settingsFromOptions(options);
    options.onlineWaited = pairing.waited;
    const std::string peer = acceptableName(pairing.peerName) ? pairing.peerName : settings.names[1];
    const std::string me = settings.names[0];
    // The waiting side's name comes first in both programs: if A waited and B joined, both hold
    // (A, B).
    options.names = pairing.waited ? std::make_pair(me, peer) : std::make_pair(peer, me);
}

std::string matchPlace(const Pairing& pairing) {
    return pairing.friendCode.empty() ? "online, quick match" : "online, friend code " + pairing.friendCode;
}

bool startOnline(Options& options, const StoredSettings::Online& stored, std::FILE* out,
                 StartOutcome& outcome, std::string& error) {
    SearchRequest request;
    if (!searchRequest(options, stored, request, error)) {
        error = "option --online: " + error;
        return false;
    }
    // What the search does is printed as it happens.
    OnlineSearch search(std::move(request), [out, &options](const OnlineSearch::Status& status) {
        // Called on the search's thread while startOnline waits below, hence the flush after each
        // line.
        if (status.phase == OnlineSearch::Phase::SEARCHING && !options.friendCode) {
            std::fprintf(out, "online: searching for a quick match (period %d s)\n",
                         settingsFromOptions(options).periodSeconds);
            std::fflush(out);
        } else if (status.phase == OnlineSearch::Phase::CODE) {
            std::fprintf(out, "online: friend code %s\n", status.code.c_str());
            std::fflush(out);
        }
    });
    // A headless program gives up after a while; a window's player closes it.
    const std::chrono::seconds headlessWait(options.waitSeconds.value_or(HEADLESS_WAIT_SECONDS));
    if (options.headless) {
        // cancel() only asks. The search may still pair at the last moment, so the result is read
        // from its status after the loop below.
        if (!search.waitFinished(headlessWait)) search.cancel();
    }
    while (!search.waitFinished(std::chrono::seconds(1))) {
    }
    const OnlineSearch::Status status = search.status();
    // The one cancel() is the headless one above, so headlessWait is the time that really ran out.
    if (status.phase == OnlineSearch::Phase::CANCELLED) {
        error = "nobody came to play online within " + std::to_string(headlessWait.count()) + " s";
        return false;
    }
    if (status.phase != OnlineSearch::Phase::PAIRED) {
        error = status.message;
        return false;
    }
    // A reference into `search`, which ends with this function: what is needed later is copied or
    // moved out before returning.
    const Pairing& pairing = search.pairing();
    std::fprintf(out, "online: paired with %s\n",
                 acceptableName(pairing.peerName) ? pairing.peerName.c_str() : "a player");
    std::fflush(out);
    takePairing(options, pairing);
    outcome.where = matchPlace(pairing);
    outcome.link = search.takeLink();
    return true;
}

}  // namespace online
