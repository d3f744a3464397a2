#pragma once
// Pairing through the online service's key-value store (one bucket whose entries live about a minute).
//
// Quick match: a player looking for a game first tries to claim the oldest fresh ticket of someone
// waiting for the same period and version, by a compare-and-set on that ticket's revision, so that of
// several joiners exactly one gets it. When there is none it creates its own ticket (only if the key is
// absent), refreshes it while it waits, answers a claim by removing the ticket, and keeps looking for
// an older waiter in case two started waiting at once. A joiner whose claim is not answered in a few
// seconds (the waiter is gone) removes the ticket and looks again; a ticket nobody refreshes expires.
//
// Friend code: the same ticket under a code of 6 characters from an alphabet without look-alikes,
// created only if absent, claimed and answered the same way.
//
// A ticket holds the match id (128 random bits), the period, the version, the player's chosen name and
// public key: no address and nothing else about the player.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

struct __kvStore;

namespace online {

class Connection;

/// What one side puts into the lobby.
struct Seeker {
    int version = 0;
    int periodSeconds = 0;
    std::string name;
    std::string publicKey;  ///< 64 hexadecimal digits
};

/// The outcome of pairing: the match and the other player.
struct Pairing {
    std::string matchId;  ///< 32 hexadecimal digits
    bool waited = false;  ///< this side made the ticket (it plays the first side)
    std::string peerName;
    std::string peerKey;
    std::string friendCode;  ///< empty for a quick match
    /// For a friend match: the secret both friends derive from the code (32 bytes), mixed into the
    /// match's keys; empty for a quick match.
    std::string friendSecret;
};

class Lobby {
  public:
    static constexpr const char* BUCKET = "flick_lobby";
    static constexpr const char* CODE_ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
    static constexpr size_t CODE_LENGTH = 6;

    struct Timing {
        std::chrono::milliseconds ttl{60000};     ///< how long an entry lives unless refreshed
        std::chrono::milliseconds refresh{5000};  ///< how often a waiter renews its ticket
        std::chrono::milliseconds answer{4000};   ///< how long a joiner waits for a claimed waiter
        std::chrono::milliseconds poll{100};      ///< how often a waiter looks at its ticket
        std::chrono::milliseconds rescan{400};    ///< how often a waiter looks for an older one
    };

    enum class Result { PAIRED, CANCELLED, FAILED };
    /// Why joining a friend's code failed, besides the message.
    enum class Refusal { NONE, BAD_CODE, NO_SUCH_CODE, CODE_TAKEN, OTHER_GAME };

    explicit Lobby(Connection& connection, Timing timing);
    Lobby(Connection& connection) : Lobby(connection, Timing()) {}
    ~Lobby();
    Lobby(const Lobby&) = delete;
    Lobby& operator=(const Lobby&) = delete;

    /// Opens the bucket, making it when it does not exist yet. False with `error`.
    bool open(std::string& error);

    /// Quick match: blocks until paired, `cancel` is set (the ticket is withdrawn) or the service fails.
    Result quickMatch(const Seeker& me, Pairing& pairing, const std::atomic<bool>& cancel,
                      std::string& error);
    /// Makes a new friend code, tells it through `shown` (on this thread), and waits as quickMatch does.
    Result offerFriendCode(const Seeker& me, const std::function<void(const std::string& code)>& shown,
                           Pairing& pairing, const std::atomic<bool>& cancel, std::string& error);
    /// Claims the game waiting under `code`. FAILED with a message when no game waits there, it is taken,
    /// or it is a different game (period or version).
    Result joinFriendCode(const Seeker& me, const std::string& code, Pairing& pairing,
                          const std::atomic<bool>& cancel, std::string& error);

    /// Why the last joinFriendCode failed (NONE when it did not, or failed for another reason).
    Refusal refusal() const { return refusal_; }

    /// `code` in upper case without spaces or dashes; false with `error` when it is not a friend code.
    static bool normalizeCode(const std::string& code, std::string& normalized, std::string& error);
    /// A new random code (from the secure random source).
    static std::string newCode();
    /// A new random match id.
    static std::string newMatchId();

  private:
    struct Ticket;
    /// Puts a waiting ticket at `key` and waits for its claim; `placed`, when given, is called once the
    /// ticket is in the lobby (so that a code shown then can be joined at once).
    Result wait(const std::string& key, const Seeker& me, const std::string& matchId, bool quick,
                Pairing& pairing, const std::atomic<bool>& cancel, std::string& error,
                const std::function<void()>& placed = nullptr);
    /// Tries to claim the ticket at `key` (revision `revision`); PAIRED when the waiter answered.
    Result claim(const std::string& key, uint64_t revision, const Ticket& ticket, const Seeker& me,
                 Pairing& pairing, const std::atomic<bool>& cancel, std::string& error, bool& lost);
    /// The oldest fresh waiting quick ticket older than `before` (0: any), other than `own`.
    bool findWaiter(const Seeker& me, const std::string& own, int64_t before, std::string& key,
                    uint64_t& revision, Ticket& ticket);
    static std::string quickPrefix(const Seeker& me);

    Connection& connection_;
    Timing timing_;
    __kvStore* kv_ = nullptr;
    Refusal refusal_ = Refusal::NONE;
};

}  // namespace online
