#pragma once
// The command line's online match: connect to the online service, pair in the quick lobby or by a
// friend code, and make the sealed link to the other player. It blocks until paired (or given up), as a
// start screen would; what it waits for is printed.
#include <cstdio>
#include <memory>
#include <string>

#include "net/FrameTransport.h"
#include "online/Lobby.h"
#include "run/Options.h"
#include "store/SettingsStore.h"

namespace online {

struct StartOutcome {
    std::unique_ptr<FrameTransport> link;
    std::string where;  ///< names the match in the waiting notice ("online: quick match", ...)
};

/// Exit status of a program that could not reach or use the online service, or found nobody.
constexpr int EXIT_ONLINE_FAILED = 3;

struct SearchRequest;

/// The search `options` ask for (--online, --friend; the period, game and name of the record they give),
/// with the servers and credentials of `stored` where the command line gives none. False with `error`
/// when the servers are no server addresses.
bool searchRequest(const Options& options, const StoredSettings::Online& stored, SearchRequest& request,
                   std::string& error);
/// Makes `options` the match `pairing` found: this side's part (onlineWaited) and both players' names.
void takePairing(Options& options, const Pairing& pairing);
/// Names the match in the waiting notice ("online, quick match", "online, friend code K7M3QP").
std::string matchPlace(const Pairing& pairing);
/// A name from the other program is shown on this screen: only printable UTF-8 is taken.
bool acceptableName(const std::string& name);

/// Pairs as `options` asks (--online, --friend), with the servers and credentials of `stored` where
/// the command line gives none. On success `options` knows its side (onlineWaited) and both players'
/// names. False with `error` for the player; the password is never part of it.
bool startOnline(Options& options, const StoredSettings::Online& stored, std::FILE* out,
                 StartOutcome& outcome, std::string& error);

}  // namespace online
