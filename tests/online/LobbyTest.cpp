/*
 * Runs the lobby's pairing against a NATS server, with the players as threads that each have their
 * own connection. A test starts players through quick() or std::async, lets them meet in the
 * lobby's shared key-value bucket and compares the Outcome each future returns. Waiting players
 * end when they are paired or when the test sets their cancel flag, which the threads hold by
 * reference, so a flag must outlive its futures. Friend codes travel from the host's thread to the
 * test through a promise. The put() and get() helpers reach past the lobby into the bucket, to
 * plant tickets no living player owns and to see what became of them.
 */
#include <future>
#include <map>
#include <set>
#include <thread>

#include <nats/nats.h>

#include "OnlineFixture.h"
#include "online/Seal.h"

using online::Lobby;
using online::Pairing;
using online::Seeker;
using Result = online::Lobby::Result;

namespace {

// A fresh key pair for each call makes the public key unique, so tests can tell players apart by
// it. Only the public half is kept, as pairing needs no more here.
Seeker seeker(const std::string& name, int period = 20) {
    Seeker me;
    me.version = 1;
    me.periodSeconds = period;
    me.name = name;
    me.publicKey = online::KeyPair::generate().publicHex();
    return me;
}

struct Outcome {
    // Starts as FAILED, so a player that returns early, for instance without a connection, never
    // looks paired.
    Result result = Result::FAILED;
    Pairing pairing;
    std::string error;
};

}  // namespace

class LobbyTest : public OnlineTest {
  protected:
    /// One player in its own thread with its own connection, looking for a quick match.
    std::future<Outcome> quick(const Seeker& me, std::atomic<bool>& cancel) {
        // The launch policy matters: a deferred task would run only inside get(), one player after
        // the other, and the first would wait for a partner not yet started. The seeker is copied
        // because callers pass temporaries; cancel is a reference, so that the test can stop a
        // running search.
        return std::async(std::launch::async, [this, me, &cancel] {
            Outcome out;
            auto connection = connect();
            if (!connection) return out;
            Lobby lobby(*connection, fast());
            out.result = lobby.quickMatch(me, out.pairing, cancel, out.error);
            return out;
        });
    }
    /// Ann and Bob seek a quick match at once; both must be paired into the same match, whose id is
    /// returned (empty when they were not).
    std::string pairAnnAndBob() {
        std::atomic<bool> cancel{false};
        // Both searches are started before either result is asked for, since each needs the other
        // in order to finish.
        auto first = quick(seeker("Ann"), cancel);
        auto second = quick(seeker("Bob"), cancel);
        const Outcome a = first.get(), b = second.get();
        EXPECT_EQ(a.result, Result::PAIRED) << a.error;
        EXPECT_EQ(b.result, Result::PAIRED) << b.error;
        // The expectations above do not end the function, so a failed pairing returns an empty id
        // here and the caller checks for it.
        if (a.result != Result::PAIRED || b.result != Result::PAIRED) return {};
        EXPECT_EQ(a.pairing.matchId, b.pairing.matchId);
        return a.pairing.matchId;
    }
    /// Raw access to the bucket, as any other client of the server has it.
    void put(const std::string& key, const std::string& value) {
        auto connection = connect();
        Lobby lobby(*connection, fast());
        std::string error;
        // js_KeyValue only looks up a bucket and does not create one, so the lobby is opened
        // first. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(lobby.open(error)) << error;
        kvStore* kv = nullptr;
        ASSERT_EQ(js_KeyValue(&kv, connection->jetStream(), Lobby::BUCKET), NATS_OK);
        uint64_t revision = 0;
        ASSERT_EQ(kvStore_PutString(&revision, kv, key.c_str(), value.c_str()), NATS_OK);
        kvStore_Destroy(kv);
    }
    natsStatus get(const std::string& key, std::string& value) {
        auto connection = connect();
        kvStore* kv = nullptr;
        // A missing bucket gives NATS_ERR, not NATS_NOT_FOUND, so a test that expects a key to be
        // gone cannot pass because the whole bucket is missing.
        if (js_KeyValue(&kv, connection->jetStream(), Lobby::BUCKET) != NATS_OK) return NATS_ERR;
        kvEntry* entry = nullptr;
        const natsStatus status = kvStore_Get(&entry, kv, key.c_str());
        // The string belongs to the entry, so it is copied before the entry is destroyed. On any
        // other status value keeps what it had.
        if (status == NATS_OK) value = kvEntry_ValueString(entry);
        kvEntry_Destroy(entry);
        kvStore_Destroy(kv);
        return status;
    }
};

TEST_F(LobbyTest, TwoQuickPlayersArePairedIntoOneMatchWithEachOthersKeyAndName) {
    std::atomic<bool> cancel{false};
    const Seeker ann = seeker("Ann"), bob = seeker("Bob");
    auto first = quick(ann, cancel);
    // Gives Ann time to put up her ticket, so that she is the one who waited and Bob the one who
    // joined; the two checks of waited below depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto second = quick(bob, cancel);
    const Outcome a = first.get(), b = second.get();
    ASSERT_EQ(a.result, Result::PAIRED) << a.error;
    ASSERT_EQ(b.result, Result::PAIRED) << b.error;
    EXPECT_EQ(a.pairing.matchId, b.pairing.matchId);
    EXPECT_EQ(a.pairing.matchId.size(), 32u);
    EXPECT_TRUE(a.pairing.waited);
    EXPECT_FALSE(b.pairing.waited);
    EXPECT_EQ(a.pairing.peerName, "Bob");
    EXPECT_EQ(a.pairing.peerKey, bob.publicKey);
    EXPECT_EQ(b.pairing.peerName, "Ann");
    EXPECT_EQ(b.pairing.peerKey, ann.publicKey);
}

TEST_F(LobbyTest, TenPlayersStartedAtOnceFormFiveMatchesAndNobodyIsPairedTwice) {
    std::atomic<bool> cancel{false};
    std::vector<Seeker> players;
    std::vector<std::future<Outcome>> outcomes;
    for (int i = 0; i < 10; ++i) players.push_back(seeker("P" + std::to_string(i)));
    for (const Seeker& player : players) outcomes.push_back(quick(player, cancel));
    std::map<std::string, std::vector<int>> matches;
    std::map<std::string, int> byKey;
    // Leads from a public key back to the player's index, to find the partner that an outcome
    // names.
    for (int i = 0; i < 10; ++i) byKey[players[size_t(i)].publicKey] = i;
    std::vector<Outcome> results;
    for (auto& outcome : outcomes) {
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        results.push_back(outcome.get());
    }
    for (int i = 0; i < 10; ++i) {
        const Outcome& out = results[size_t(i)];
        ASSERT_EQ(out.result, Result::PAIRED) << "player " << i << ": " << out.error;
        matches[out.pairing.matchId].push_back(i);
        // Each one's partner names it back.
        const int partner = byKey.at(out.pairing.peerKey);
        EXPECT_EQ(results[size_t(partner)].pairing.peerKey, players[size_t(i)].publicKey);
    }
    // Ten players under five ids, with two members each, leave nobody out and nobody in two
    // matches. In each pair exactly one side must have waited.
    ASSERT_EQ(matches.size(), 5u);
    for (const auto& [id, members] : matches) {
        ASSERT_EQ(members.size(), 2u) << id;
        EXPECT_NE(results[size_t(members[0])].pairing.waited, results[size_t(members[1])].pairing.waited);
    }
}

TEST_F(LobbyTest, AFriendCodePairsTwoWhileAQuickWaiterIsNotTaken) {
    // The quick waiter has a flag of its own, so it can be withdrawn at the end without cancelling
    // the host and guest.
    std::atomic<bool> cancel{false}, stopQuick{false};
    auto waiting = quick(seeker("Quick"), stopQuick);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The host's call goes on waiting for a guest after it has its code, so the code cannot come
    // from its return value. The callback passes it out through the promise, and get() below
    // blocks until then.
    std::promise<std::string> codePromise;
    auto offering = std::async(std::launch::async, [&] {
        Outcome out;
        auto connection = connect();
        Lobby lobby(*connection, fast());
        out.result = lobby.offerFriendCode(
            seeker("Host"), [&](const std::string& code) { codePromise.set_value(code); }, out.pairing,
            cancel, out.error);
        return out;
    });
    const std::string code = codePromise.get_future().get();
    ASSERT_EQ(code.size(), 6u);
    for (char c : code) EXPECT_NE(std::string(Lobby::CODE_ALPHABET).find(c), std::string::npos) << code;

    auto connection = connect();
    {
        // Another client of the lobby sees the game waiting, but not under its code.
        kvStore* kv = nullptr;
        ASSERT_EQ(js_KeyValue(&kv, connection->jetStream(), Lobby::BUCKET), NATS_OK);
        kvKeysList keys{};
        ASSERT_EQ(kvStore_Keys(&keys, kv, nullptr), NATS_OK);
        int friendKeys = 0;
        // Looks at every key in the bucket: none may contain the code, and exactly one may be a
        // friend ticket, which starts with "f."; the quick waiter's ticket does not count.
        for (int i = 0; i < keys.Count; ++i) {
            const std::string key = keys.Keys[i];
            EXPECT_EQ(key.find(code), std::string::npos) << key;
            if (key.rfind("f.", 0) == 0) ++friendKeys;
        }
        EXPECT_EQ(friendKeys, 1);
        kvKeysList_Destroy(&keys);
        kvStore_Destroy(kv);
    }
    Lobby lobby(*connection, fast());
    Outcome friendOut;
    // Typed as a person would: lower case, with a space.
    std::string typed = code.substr(0, 3) + " " + code.substr(3);
    for (char& c : typed) c = char(std::tolower(static_cast<unsigned char>(c)));
    friendOut.result =
        lobby.joinFriendCode(seeker("Guest"), typed, friendOut.pairing, cancel, friendOut.error);
    const Outcome host = offering.get();
    ASSERT_EQ(friendOut.result, Result::PAIRED) << friendOut.error;
    ASSERT_EQ(host.result, Result::PAIRED) << host.error;
    EXPECT_EQ(host.pairing.matchId, friendOut.pairing.matchId);
    EXPECT_EQ(host.pairing.peerName, "Guest");
    EXPECT_EQ(friendOut.pairing.peerName, "Host");
    EXPECT_EQ(friendOut.pairing.friendCode, code);
    // Both friends hold the code's secret for their keys; a quick match has none.
    EXPECT_EQ(friendOut.pairing.friendSecret.size(), 32u);
    // Equal secrets on both sides show that each arrived at the same value for this pairing.
    EXPECT_EQ(host.pairing.friendSecret, friendOut.pairing.friendSecret);

    // The quick waiter was never taken: it is still waiting, and withdraws when asked.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    stopQuick = true;
    EXPECT_EQ(waiting.get().result, Result::CANCELLED);

    // The code is used up.
    Outcome again;
    // The same code fails the second time because the first join took the game, and the error
    // repeats the code it looked for.
    EXPECT_EQ(lobby.joinFriendCode(seeker("Late"), code, again.pairing, cancel, again.error), Result::FAILED);
    EXPECT_NE(again.error.find("no game is waiting for the code " + code), std::string::npos) << again.error;
}

TEST_F(LobbyTest, AFriendCodeThatIsNoneOrOfAnotherGameIsRefusedWithWhy) {
    std::atomic<bool> cancel{false};
    auto connection = connect();
    Lobby lobby(*connection, fast());
    std::promise<std::string> codePromise;
    auto offering = std::async(std::launch::async, [&] {
        Outcome out;
        auto own = connect();
        Lobby hostLobby(*own, fast());
        out.result = hostLobby.offerFriendCode(
            seeker("Host", 30), [&](const std::string& code) { codePromise.set_value(code); }, out.pairing,
            cancel, out.error);
        return out;
    });
    const std::string code = codePromise.get_future().get();
    struct Case {
        std::string code;
        int period;
        std::string message;
    } cases[] = {
        {"ABC", 30, "a code has 6 characters"},
        {"ABCD0E", 30, "it has '0'"},
        {"ABCDIE", 30, "it has 'I'"},
        {code == "222222" ? "333333" : "222222", 30, "no game is waiting for the code"},
        {code, 20, "has a period of 30 s, this one 20 s"},
    };
    for (const Case& c : cases) {
        Outcome out;
        EXPECT_EQ(lobby.joinFriendCode(seeker("Guest", c.period), c.code, out.pairing, cancel, out.error),
                  Result::FAILED)
            << c.code;
        EXPECT_NE(out.error.find(c.message), std::string::npos) << c.code << ": " << out.error;
    }
    cancel = true;
    // CANCELLED shows that the host was still waiting, so none of the refused joins used up its
    // game, not even the one with the right code.
    EXPECT_EQ(offering.get().result, Result::CANCELLED);
}

TEST_F(LobbyTest, AWaiterThatDiedIsNeverMatchedAndItsTicketExpires) {
    // A ticket left by a waiter that was killed: fresh, but nobody answers for it.
    const std::string deadId = std::string(32, 'd');
    // The key carries version 1 and period 20, the values seeker() gives Ann and Bob, so the dead
    // ticket lies among those they search.
    const std::string deadKey = "q.v1.p20." + deadId;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // All fields are well formed and the ticket is only a second old, so neither its shape nor its
    // age gives it away; only the missing answer does.
    put(deadKey, "{\"state\":\"waiting\",\"id\":\"" + deadId +
                     "\",\"version\":1,\"period\":20,\"name\":\"Ghost\",\"key\":\"" + std::string(64, 'a') +
                     "\",\"since\":" + std::to_string(now - 1000) + "}");
    // The two must still find each other with the dead ticket in the way, and under an id that is
    // not the dead one's.
    const std::string matchId = pairAnnAndBob();
    ASSERT_FALSE(matchId.empty());
    EXPECT_NE(matchId, deadId);
    // Struck by the joiner that got no answer, then gone with the bucket's time to live.
    std::this_thread::sleep_for(fast().ttl + std::chrono::seconds(1));
    std::string value;
    EXPECT_EQ(get(deadKey, value), NATS_NOT_FOUND) << value;
}

TEST_F(LobbyTest, MalformedTicketsOfOtherClientsAreIgnored) {
    // From coarse to fine: no JSON, JSON that is not an object, missing fields, a bad id and key,
    // a version given as text, and a name of 300 characters in an otherwise well-formed ticket.
    const std::string garbage[] = {
        "not json",
        "[1,2,3]",
        "{\"state\":\"waiting\"}",
        "{\"state\":\"waiting\",\"id\":\"zz\",\"version\":1,\"period\":20,\"name\":\"x\",\"key\":\"k\","
        "\"since\":0}",
        "{\"state\":\"waiting\",\"id\":\"" + std::string(32, 'e') +
            "\",\"version\":\"1\",\"period\":20,"
            "\"name\":\"x\",\"key\":\"" +
            std::string(64, 'a') + "\",\"since\":0}",
        "{\"state\":\"waiting\",\"id\":\"" + std::string(32, 'e') +
            "\",\"version\":1,\"period\":20,\"name\":\"" + std::string(300, 'n') + "\",\"key\":\"" +
            std::string(64, 'a') + "\",\"since\":0}",
    };
    int index = 0;
    // The keys run from junk0 upwards under the prefix for version 1 and period 20, so Ann and Bob
    // come across them while looking for each other.
    for (const std::string& value : garbage) put("q.v1.p20.junk" + std::to_string(index++), value);
    EXPECT_FALSE(pairAnnAndBob().empty());
}

TEST_F(LobbyTest, PlayersOfDifferentPeriodsAreNotPaired) {
    std::atomic<bool> cancel{false};
    auto shortGame = quick(seeker("Ann", 20), cancel);
    auto longGame = quick(seeker("Bob", 30), cancel);
    // Two seconds without a result show that Ann passed Bob over. Both share one flag, and both
    // must then report CANCELLED, which rules out that either was paired meanwhile.
    EXPECT_EQ(shortGame.wait_for(std::chrono::seconds(2)), std::future_status::timeout);
    cancel = true;
    EXPECT_EQ(shortGame.get().result, Result::CANCELLED);
    EXPECT_EQ(longGame.get().result, Result::CANCELLED);
}
