/*
 * Pairs two players through tickets in a key-value bucket on the online server. quickMatch and
 * joinFriendCode use claim(), the joiner's half; offerFriendCode, and quickMatch when it finds
 * nobody to join, use wait(), the waiter's half. The two halves talk by rewriting one entry:
 * "waiting" becomes "claimed", then deleting the entry accepts the claim and a "gone" ticket
 * refuses it. Updates name the revision they replace, so a side acting on an outdated view fails
 * and looks again. Each pairing call runs open() before it touches kv_, and blocks its thread
 * until there is an outcome or cancel is set.
 */
#include "online/Lobby.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include <nlohmann/json.hpp>

#include "online/OnlineLibraries.h"
#include "online/Seal.h"
#include "online/Server.h"

namespace online {

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The limit holds on both sides: names are cut to it when a ticket is offered or claimed, and
// parse() rejects a ticket with a longer one.
constexpr size_t MAX_NAME_BYTES = 64;
// Serves as the bucket's largest value size and as the limit in parse(), so the two stay equal.
constexpr size_t MAX_TICKET_BYTES = 1024;

// Wall-clock time, because these values are compared with times set on other machines. The steady
// Clock has no origin shared between machines and serves only for local deadlines and intervals.
int64_t wallMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// `length` counts digits, not bytes. Upper-case digits fail, which matches hex() writing lower
// case only.
bool isHex(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

std::string hex(const unsigned char* bytes, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // The high four bits come first, then the low four: the byte 0xA7 becomes "a7".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Sleeps for the period plus up to a quarter of it: 100 ms gives a spread of 25, so 0 to 24 ms are
// added. For periods under 4 ms the quarter rounds down to 0, and the spread is raised to 1, which
// adds nothing.
void pause(std::chrono::milliseconds period) {
    // A little jitter, so that players started together do not act in step.
    const auto spread = std::max<int64_t>(1, period.count() / 4);
    std::this_thread::sleep_for(period +
                                std::chrono::milliseconds(lib().randombytes_uniform(uint32_t(spread))));
}

}  // namespace

/// A ticket as stored: what the waiter offers and, once claimed, who claimed it.
struct Lobby::Ticket {
    // An accepted claim has no state here, since the entry is then deleted. A "gone" ticket can
    // become "waiting" again when its waiter writes the offer anew.
    std::string state;  ///< "waiting", "claimed" or "gone" (withdrawn, or a claim not answered)
    std::string id;
    int version = 0;
    int periodSeconds = 0;
    std::string name, key;
    // Refreshing or offering the ticket again leaves this unchanged, so a waiter keeps its place
    // among the others.
    int64_t since = 0;  ///< when the waiter first offered it (milliseconds since 1970), for age order
    std::string joinerName, joinerKey;

    std::string text() const {
        Json json{{"state", state}, {"id", id},   {"version", version}, {"period", periodSeconds},
                  {"name", name},   {"key", key}, {"since", since}};
        // The joiner's fields are written only after a claim has filled them in, so a plain offer
        // has no trace of them.
        if (!joinerKey.empty()) {
            json["joinerName"] = joinerName;
            json["joinerKey"] = joinerKey;
        }
        return json.dump();
    }

    /// A ticket from the store is another program's: anything malformed is not a ticket.
    static bool parse(const char* data, int size, Ticket& ticket) {
        if (!data || size <= 0 || size_t(size) > MAX_TICKET_BYTES) return false;
        // With exceptions turned off, broken JSON yields a discarded value, which is not an object
        // and so fails the next check.
        const Json json = Json::parse(data, data + size, nullptr, false);
        if (!json.is_object()) return false;
        auto text = [&](const char* name, std::string& out) {
            auto it = json.find(name);
            if (it == json.end() || !it->is_string()) return false;
            out = it->get<std::string>();
            return true;
        };
        // `out` is generic so that one helper fills both the int fields and the 64-bit `since`. A
        // number with a fraction, or one in quotes, is rejected.
        auto number = [&](const char* name, auto& out) {
            auto it = json.find(name);
            if (it == json.end() || !it->is_number_integer()) return false;
            out = it->get<std::decay_t<decltype(out)>>();
            return true;
        };
        if (!text("state", ticket.state) || !text("id", ticket.id) || !text("name", ticket.name) ||
            !text("key", ticket.key) || !number("version", ticket.version) ||
            !number("period", ticket.periodSeconds) || !number("since", ticket.since))
            return false;
        if (ticket.state != "waiting" && ticket.state != "claimed" && ticket.state != "gone") return false;
        // These lengths follow from the sources: a match id is 16 random bytes, so 32 digits, and
        // a public key is 64 digits.
        if (!isHex(ticket.id, 32) || !isHex(ticket.key, 64) || ticket.name.size() > MAX_NAME_BYTES)
            return false;
        // Clears what an earlier use of the same object may have left, so joiner fields are filled
        // only for a claimed ticket.
        ticket.joinerName.clear();
        ticket.joinerKey.clear();
        // Only a claimed ticket must name its joiner. A struck claim may still carry these fields,
        // and they are ignored there.
        if (ticket.state == "claimed") {
            if (!text("joinerName", ticket.joinerName) || !text("joinerKey", ticket.joinerKey)) return false;
            if (!isHex(ticket.joinerKey, 64) || ticket.joinerName.size() > MAX_NAME_BYTES) return false;
        }
        return true;
    }
};

Lobby::Lobby(Connection& connection, Timing timing) : connection_(connection), timing_(timing) {}

Lobby::~Lobby() {
    // Frees this side's handle only; the bucket and its entries stay on the server for the other
    // players.
    if (kv_) lib().kvStore_Destroy(kv_);
}

// Looks for an existing bucket first and creates one only when that fails. Once kv_ is set, later
// calls return at once, so each pairing method can call this freely.
bool Lobby::open(std::string& error) {
    if (kv_) return true;
    if (lib().js_KeyValue(&kv_, connection_.jetStream(), BUCKET) == NATS_OK) return true;
    kvConfig config;
    lib().kvConfig_Init(&config);
    config.Bucket = BUCKET;
    // One value per key is enough: the protocol looks only at the newest ticket and its revision.
    config.History = 1;
    // The library takes the lifetime in nanoseconds, so the default 60000 ms becomes
    // 60,000,000,000.
    config.TTL = std::chrono::duration_cast<std::chrono::nanoseconds>(timing_.ttl).count();
    config.StorageType = js_MemoryStorage;
    config.MaxValueSize = int32_t(MAX_TICKET_BYTES);
    const natsStatus status = lib().js_CreateKeyValue(&kv_, connection_.jetStream(), &config);
    if (status == NATS_OK) return true;
    // Another program may have made it in the meantime.
    if (lib().js_KeyValue(&kv_, connection_.jetStream(), BUCKET) == NATS_OK) return true;
    // A null handle makes the next call try again; the test at the top would otherwise report an
    // open bucket.
    kv_ = nullptr;
    natsStatus last = status;
    const char* detail = lib().nats_GetLastError(&last);
    error = std::string("the online server's lobby cannot be opened (") +
            (detail ? detail : lib().natsStatus_GetText(status)) + "); is JetStream on?";
    return false;
}

// 16 random bytes give 32 digits, the length parse() requires of an id.
std::string Lobby::newMatchId() {
    initSodium();
    unsigned char bytes[16];
    lib().randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

// Each character is drawn evenly from the 31 in the alphabet, which gives 31^6, or about 887
// million, codes. The result is already in the form normalizeCode() produces, so both friends
// derive the same key from it.
std::string Lobby::newCode() {
    initSodium();
    const std::string alphabet = CODE_ALPHABET;
    std::string code;
    for (size_t i = 0; i < CODE_LENGTH; ++i)
        code += alphabet[lib().randombytes_uniform(uint32_t(alphabet.size()))];
    return code;
}

// "ab2-c3d" becomes "AB2C3D". Characters left out of the alphabet, such as 0, O, 1 and I, are
// refused and not mapped to a neighbour. After a failure `normalized` may hold the part read so
// far.
bool Lobby::normalizeCode(const std::string& code, std::string& normalized, std::string& error) {
    normalized.clear();
    const std::string alphabet = CODE_ALPHABET;
    // Reading as unsigned char matters: std::toupper must not be given a negative value, which a
    // non-ASCII byte could be as plain char.
    for (unsigned char c : code) {
        if (c == ' ' || c == '-') continue;
        const char upper = char(std::toupper(c));
        if (alphabet.find(upper) == std::string::npos) {
            error = "'" + code + "' is not a friend code: it has '" + std::string(1, char(c)) +
                    "' (a code has 6 of " + alphabet + ")";
            return false;
        }
        normalized += upper;
    }
    if (normalized.size() != CODE_LENGTH) {
        error = "'" + code + "' is not a friend code: a code has 6 characters";
        return false;
    }
    return true;
}

// Version 2 with a period of 20 s gives "q.v2.p20.". Putting both in the key lets the server's
// filter leave out the games that do not fit.
std::string Lobby::quickPrefix(const Seeker& me) {
    return "q.v" + std::to_string(me.version) + ".p" + std::to_string(me.periodSeconds) + ".";
}

// Goes once through the current tickets under the prefix and keeps the best. `key`, `revision` and
// `ticket` are written only when one fits, and the revision is the one claim() must name in its
// update.
bool Lobby::findWaiter(const Seeker& me, const std::string& own, int64_t before, std::string& key,
                       uint64_t& revision, Ticket& ticket) {
    kvWatchOptions options;
    lib().kvWatchOptions_Init(&options);
    options.IgnoreDeletes = true;
    kvWatcher* watcher = nullptr;
    const std::string filter = quickPrefix(me) + "*";
    if (lib().kvStore_Watch(&watcher, kv_, filter.c_str(), &options) != NATS_OK) return false;
    const int64_t now = wallMillis();
    // With the default refresh of 5 s a ticket counts as fresh for 15 s. A waiter can thus miss a
    // renewal without being passed over, while one that has vanished is skipped well before its
    // entry expires.
    const int64_t freshFor = 3 * timing_.refresh.count();
    bool found = false;
    Ticket best;
    for (;;) {
        kvEntry* entry = nullptr;
        // Waiting over 2 seconds for an entry ends the scan too, and whatever was found until then
        // still counts.
        if (lib().kvWatcher_Next(&entry, watcher, 2000) != NATS_OK || !entry)
            break;  // null: all current values seen
        Ticket candidate;
        const std::string entryKey = lib().kvEntry_Key(entry);
        // The store gives nanoseconds; dividing by a million makes them comparable with
        // wallMillis(). Each refresh is a new write, so this shows when the waiter was last
        // active, unlike `since`.
        const int64_t written = lib().kvEntry_Created(entry) / 1000000;
        if (lib().kvEntry_Operation(entry) == kvOp_Put && entryKey != own &&
            Ticket::parse(static_cast<const char*>(lib().kvEntry_Value(entry)), lib().kvEntry_ValueLen(entry),
                          candidate) &&
            candidate.state == "waiting" && candidate.version == me.version &&
            candidate.periodSeconds == me.periodSeconds && now - written < freshFor &&
            (before == 0 || std::tie(candidate.since, candidate.id) < std::tie(before, own))) {
            // The earliest `since` wins. Among equal times the smaller id does, so the choice does
            // not depend on the order in which entries arrive.
            if (!found || std::tie(candidate.since, candidate.id) < std::tie(best.since, best.id)) {
                found = true;
                best = candidate;
                key = entryKey;
                revision = lib().kvEntry_Revision(entry);
            }
        }
        lib().kvEntry_Destroy(entry);
    }
    lib().kvWatcher_Destroy(watcher);
    if (found) ticket = best;
    return found;
}

// Marks the ticket as claimed, then polls until the waiter answers, refuses or runs out of time.
// FAILED with `lost` set means this ticket is no use and another may be tried; FAILED without it
// means the service failed and `error` says how.
Lobby::Result Lobby::claim(const std::string& key, uint64_t revision, const Ticket& ticket, const Seeker& me,
                           Pairing& pairing, const std::atomic<bool>& cancel, std::string& error,
                           bool& lost) {
    lost = false;
    Ticket claimed = ticket;
    claimed.state = "claimed";
    claimed.joinerName = me.name.substr(0, MAX_NAME_BYTES);
    claimed.joinerKey = me.publicKey;
    uint64_t claimRevision = 0;
    const std::string text = claimed.text();
    // The update succeeds only if the entry still has the revision the caller read. Of two joiners
    // who both read revision 7, the first to write moves it on and the second fails here.
    if (lib().kvStore_UpdateString(&claimRevision, kv_, key.c_str(), text.c_str(), revision) != NATS_OK) {
        lost = true;  // another joiner was first, or the waiter withdrew
        return Result::FAILED;
    }
    const auto deadline = Clock::now() + timing_.answer;
    for (;;) {
        kvEntry* entry = nullptr;
        const natsStatus status = lib().kvStore_Get(&entry, kv_, key.c_str());
        // A missing or deleted entry is the waiter's yes. Expiry would look the same, so `answer`
        // must stay well below `ttl`, as 4 s against 60 s does by default.
        bool answered =
            status == NATS_NOT_FOUND || (status == NATS_OK && lib().kvEntry_Operation(entry) != kvOp_Put);
        bool refused = false;
        if (status == NATS_OK && !answered) {
            Ticket now;
            // A newer revision alone is no refusal: the content must also have stopped being this
            // player's claim, as when a waiter that cancels writes "gone" over it.
            refused = lib().kvEntry_Revision(entry) != claimRevision &&
                      (!Ticket::parse(static_cast<const char*>(lib().kvEntry_Value(entry)),
                                      lib().kvEntry_ValueLen(entry), now) ||
                       now.state != "claimed" || now.joinerKey != me.publicKey);
        }
        lib().kvEntry_Destroy(entry);
        if (answered) {
            // The waiter's match id is taken over, so both sides hold the same one.
            pairing.matchId = ticket.id;
            pairing.waited = false;
            pairing.peerName = ticket.name;
            pairing.peerKey = ticket.key;
            return Result::PAIRED;
        }
        if (refused) {
            lost = true;
            return Result::FAILED;
        }
        // A timeout is not final: polling goes on until the deadline below.
        if (status != NATS_OK && status != NATS_TIMEOUT) {
            error = std::string("the online lobby failed: ") + lib().natsStatus_GetText(status);
            return Result::FAILED;
        }
        if (cancel || Clock::now() >= deadline) {
            // The waiter is gone (or this side gives up): the ticket is struck, unless the waiter
            // answered just now, which the compare-and-set sees.
            Ticket gone = claimed;
            gone.state = "gone";
            const std::string goneText = gone.text();
            uint64_t unused = 0;
            // If this write fails without a cancel, the entry has probably just changed, so the
            // loop reads it again. A waiter that answered at the last moment is then still seen,
            // and the result is PAIRED.
            if (lib().kvStore_UpdateString(&unused, kv_, key.c_str(), goneText.c_str(), claimRevision) !=
                    NATS_OK &&
                !cancel)
                continue;
            if (cancel) return Result::CANCELLED;
            lost = true;
            return Result::FAILED;
        }
        std::this_thread::sleep_for(timing_.poll);
    }
}

// Each pass reads the ticket first and acts on what it finds, then looks at cancel, refresh and,
// for a quick match, older waiters. `revision` follows the last write known to be this side's, and
// later updates depend on it.
Lobby::Result Lobby::wait(const std::string& key, const Seeker& me, const std::string& matchId, bool quick,
                          Pairing& pairing, const std::atomic<bool>& cancel, std::string& error,
                          const std::function<void()>& placed) {
    Ticket mine;
    mine.state = "waiting";
    mine.id = matchId;
    mine.version = me.version;
    mine.periodSeconds = me.periodSeconds;
    mine.name = me.name.substr(0, MAX_NAME_BYTES);
    mine.key = me.publicKey;
    mine.since = wallMillis();
    // Built once and reused for each refresh and new offer, so `since` stays at the moment waiting
    // began.
    const std::string offer = mine.text();
    uint64_t revision = 0;
    // Creation fails when the key already holds a ticket, so another waiter's offer is not
    // overwritten.
    natsStatus status = lib().kvStore_CreateString(&revision, kv_, key.c_str(), offer.c_str());
    if (status != NATS_OK) {
        error = std::string("the online lobby refused the ticket: ") + lib().natsStatus_GetText(status);
        return Result::FAILED;
    }
    if (placed) placed();
    auto lastRefresh = Clock::now();
    // Set back by one interval so that the first pass already looks for an older waiter.
    auto lastScan = Clock::now() - timing_.rescan;
    // Marks the ticket "gone" if it still has revision `last`, and returns the new revision. It
    // returns 0 when the write failed, usually because a joiner claimed it first; stored revisions
    // start at 1, so 0 is free for this.
    auto withdraw = [&](uint64_t last) {
        Ticket gone = mine;
        gone.state = "gone";
        const std::string text = gone.text();
        uint64_t goneRevision = 0;
        return lib().kvStore_UpdateString(&goneRevision, kv_, key.c_str(), text.c_str(), last) == NATS_OK
                   ? goneRevision
                   : 0;
    };
    for (;;) {
        kvEntry* entry = nullptr;
        status = lib().kvStore_Get(&entry, kv_, key.c_str());
        if (status == NATS_OK) {
            Ticket now;
            const bool valid = lib().kvEntry_Operation(entry) == kvOp_Put &&
                               Ticket::parse(static_cast<const char*>(lib().kvEntry_Value(entry)),
                                             lib().kvEntry_ValueLen(entry), now);
            const uint64_t entryRevision = lib().kvEntry_Revision(entry);
            lib().kvEntry_Destroy(entry);
            if (valid && now.state == "claimed" && now.id == matchId) {
                // Answering is removing the ticket; a joiner that gave up has struck it first.
                if (lib().kvStore_Delete(kv_, key.c_str()) != NATS_OK) {
                    error = "the online lobby failed while answering a claim";
                    return Result::FAILED;
                }
                pairing.matchId = matchId;
                pairing.waited = true;
                pairing.peerName = now.joinerName;
                pairing.peerKey = now.joinerKey;
                return Result::PAIRED;
            }
            // Picks up the stored revision again. If a refresh was stored but its reply got lost,
            // the old number would make each later update fail.
            if (valid && now.state == "waiting" && now.id == matchId) revision = entryRevision;
            if (!valid || now.id != matchId || now.state == "gone") {
                // Struck by a joiner that gave up on an answer, or expired: offer it again.
                uint64_t again = 0;
                if (lib().kvStore_UpdateString(&again, kv_, key.c_str(), offer.c_str(), entryRevision) ==
                    NATS_OK)
                    revision = again;
            }
        } else if (status == NATS_NOT_FOUND) {
            // The entry has expired, for instance after the computer slept for over a minute.
            // There is no revision to update, so the ticket is created afresh with its old
            // `since`.
            uint64_t again = 0;
            if (lib().kvStore_CreateString(&again, kv_, key.c_str(), offer.c_str()) == NATS_OK)
                revision = again;
        } else if (status != NATS_TIMEOUT) {
            error = std::string("the online lobby failed: ") + lib().natsStatus_GetText(status);
            return Result::FAILED;
        }
        // Comes after the claim check, so a claim read in this same pass is still answered and
        // ends in PAIRED.
        if (cancel) {
            if (withdraw(revision) == 0) {
                // Claimed just now: the claim is refused, so that the joiner looks elsewhere.
                Ticket gone = mine;
                gone.state = "gone";
                uint64_t unused = 0;
                // Written without a revision so that it replaces the claim whatever its number.
                // Deleting the entry would be wrong here, because the joiner takes a deletion as
                // acceptance.
                lib().kvStore_PutString(&unused, kv_, key.c_str(), gone.text().c_str());
            }
            return Result::CANCELLED;
        }
        // Rewriting the same text restarts the entry's lifetime and keeps it fresh for
        // findWaiter(). If a claim came in between, the update fails, and the next pass, started
        // without a pause, reads that claim.
        if (Clock::now() - lastRefresh >= timing_.refresh) {
            uint64_t renewed = 0;
            if (lib().kvStore_UpdateString(&renewed, kv_, key.c_str(), offer.c_str(), revision) == NATS_OK)
                revision = renewed;
            lastRefresh = Clock::now();
            continue;
        }
        if (quick && Clock::now() - lastScan >= timing_.rescan) {
            lastScan = Clock::now();
            std::string olderKey;
            uint64_t olderRevision = 0;
            Ticket older;
            // Only the later of two waiters moves: with `since` 1000 and 1400, the second finds
            // the first, while the first does not find the second.
            if (findWaiter(me, key, mine.since, olderKey, olderRevision, older)) {
                // Two waited at once: the younger joins the older, withdrawing its own ticket first.
                const uint64_t goneRevision = withdraw(revision);
                // The next pass will read that claim and answer it. Going on to claim the older
                // ticket as well would tie this player to two matches.
                if (goneRevision == 0) continue;  // claimed meanwhile
                bool lost = false;
                const Result result = claim(olderKey, olderRevision, older, me, pairing, cancel, error, lost);
                // Only a lost race goes on from here. A service failure has already filled `error`
                // and ends the wait.
                if (result == Result::PAIRED || result == Result::CANCELLED || !lost) return result;
                uint64_t again = 0;
                // Puts the own ticket back over its "gone" version. If this fails, the next pass
                // finds it gone and offers it again.
                if (lib().kvStore_UpdateString(&again, kv_, key.c_str(), offer.c_str(), goneRevision) ==
                    NATS_OK)
                    revision = again;
                continue;
            }
        }
        pause(timing_.poll);
    }
}

Lobby::Result Lobby::quickMatch(const Seeker& me, Pairing& pairing, const std::atomic<bool>& cancel,
                                std::string& error) {
    if (!open(error)) return Result::FAILED;
    pairing = Pairing();
    // Join the oldest waiter there is; a lost race tries the next one.
    for (int attempt = 0; attempt < 8 && !cancel; ++attempt) {
        std::string key;
        uint64_t revision = 0;
        Ticket ticket;
        if (!findWaiter(me, "", 0, key, revision, ticket)) break;
        bool lost = false;
        const Result result = claim(key, revision, ticket, me, pairing, cancel, error, lost);
        if (result == Result::PAIRED || result == Result::CANCELLED || !lost) return result;
    }
    if (cancel) return Result::CANCELLED;
    const std::string matchId = newMatchId();
    // The match id is part of the key, so waiters with the same version and period each have their
    // own entry.
    return wait(quickPrefix(me) + matchId, me, matchId, true, pairing, cancel, error);
}

// Draws codes until one has no entry, then waits under it. `quick` is false, so this side does not
// look for older waiters and only a friend with the code can pair with it.
Lobby::Result Lobby::offerFriendCode(const Seeker& me, const std::function<void(const std::string&)>& shown,
                                     Pairing& pairing, const std::atomic<bool>& cancel, std::string& error) {
    if (!open(error)) return Result::FAILED;
    pairing = Pairing();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string code = newCode();
        // Kept under a name made from the code, which does not give the code away to other clients.
        FriendSecret secret;
        if (!FriendSecret::derive(code, secret)) {
            error = "the friend code's secret cannot be made";
            return Result::FAILED;
        }
        const std::string key = "f." + secret.lookup;
        kvEntry* entry = nullptr;
        const natsStatus status = lib().kvStore_Get(&entry, kv_, key.c_str());
        lib().kvEntry_Destroy(entry);
        // An entry of whatever state blocks the code, even a "gone" ticket that has not expired
        // yet. Should someone take the key after this look, the creation in wait() fails.
        if (status == NATS_OK) continue;  // in use: another code
        pairing.friendCode = code;
        // The code is shown only once its ticket is in the lobby: a friend who types it at once finds it.
        const Result result = wait(key, me, newMatchId(), false, pairing, cancel, error, [&] {
            if (shown) shown(code);
        });
        pairing.friendCode = code;
        // The secret is raw bytes and may contain zeros, so its length is passed along.
        pairing.friendSecret.assign(reinterpret_cast<const char*>(secret.secret.data()),
                                    secret.secret.size());
        return result;
    }
    error = "no free friend code was found";
    return Result::FAILED;
}

// Checks the code before contacting the server, then the ticket, and claims it only when both
// games fit. `error` must be empty on entry, because a lost claim is recognised by claim() leaving
// it so.
Lobby::Result Lobby::joinFriendCode(const Seeker& me, const std::string& code, Pairing& pairing,
                                    const std::atomic<bool>& cancel, std::string& error) {
    refusal_ = Refusal::NONE;
    std::string normalized;
    if (!normalizeCode(code, normalized, error)) {
        refusal_ = Refusal::BAD_CODE;
        return Result::FAILED;
    }
    if (!open(error)) return Result::FAILED;
    pairing = Pairing();
    FriendSecret secret;
    if (!FriendSecret::derive(normalized, secret)) {
        error = "the friend code's secret cannot be made";
        return Result::FAILED;
    }
    const std::string key = "f." + secret.lookup;
    kvEntry* entry = nullptr;
    const natsStatus status = lib().kvStore_Get(&entry, kv_, key.c_str());
    if (status == NATS_NOT_FOUND) {
        refusal_ = Refusal::NO_SUCH_CODE;
        error = "no game is waiting for the code " + normalized;
        return Result::FAILED;
    }
    if (status != NATS_OK) {
        error = std::string("the online lobby failed: ") + lib().natsStatus_GetText(status);
        return Result::FAILED;
    }
    Ticket ticket;
    const bool valid = lib().kvEntry_Operation(entry) == kvOp_Put &&
                       Ticket::parse(static_cast<const char*>(lib().kvEntry_Value(entry)),
                                     lib().kvEntry_ValueLen(entry), ticket);
    // Taken from the same entry that is checked below, so the claim fails if the ticket changes
    // after these checks.
    const uint64_t revision = lib().kvEntry_Revision(entry);
    lib().kvEntry_Destroy(entry);
    if (!valid || ticket.state == "gone") {
        refusal_ = Refusal::NO_SUCH_CODE;
        error = "no game is waiting for the code " + normalized;
        return Result::FAILED;
    }
    if (ticket.state != "waiting") {
        refusal_ = Refusal::CODE_TAKEN;
        error = "the code " + normalized + " is already taken";
        return Result::FAILED;
    }
    // A game that does not fit is turned down before claiming, which leaves the ticket waiting for
    // the right friend.
    if (ticket.version != me.version) {
        refusal_ = Refusal::OTHER_GAME;
        error = "the game waiting for the code " + normalized + " is another version (" +
                std::to_string(ticket.version) + ", here " + std::to_string(me.version) + ")";
        return Result::FAILED;
    }
    if (ticket.periodSeconds != me.periodSeconds) {
        refusal_ = Refusal::OTHER_GAME;
        error = "the game waiting for the code " + normalized + " has a period of " +
                std::to_string(ticket.periodSeconds) + " s, this one " + std::to_string(me.periodSeconds) +
                " s";
        return Result::FAILED;
    }
    bool lost = false;
    const Result result = claim(key, revision, ticket, me, pairing, cancel, error, lost);
    if (result == Result::FAILED && lost && error.empty()) {
        refusal_ = Refusal::CODE_TAKEN;
        error = "the code " + normalized + " was taken by someone else, or its game has gone";
    }
    // Filled in whatever the result, so only PAIRED tells that the match data beside it is valid.
    pairing.friendCode = normalized;
    pairing.friendSecret.assign(reinterpret_cast<const char*>(secret.secret.data()), secret.secret.size());
    return result;
}

}  // namespace online
