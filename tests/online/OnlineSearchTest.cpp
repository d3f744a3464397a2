/*
 * Runs real searches against a NATS server and checks how they end: paired, cancelled or failed. A
 * search works in the background, so the tests poll its status or block in waitFinished before
 * they read the result. The lobby itself is inspected through a separate connection that counts
 * the tickets still open in the key-value bucket. That count shows whether a cancelled search
 * really took its offer back, which its own status could not prove.
 */
#include <nats/nats.h>

#include <set>

#include "OnlineFixture.h"
#include "online/OnlineSearch.h"

using online::OnlineSearch;
using online::SearchRequest;
using Phase = OnlineSearch::Phase;

namespace {

/// Every quick ticket in the lobby still offered to a joiner.
int waitingTickets(online::Connection& connection) {
    // A bucket that cannot be opened or listed counts as 0 tickets, so a zero means "nothing seen"
    // and not strictly "nothing there". The cancel test therefore waits for a count of 1 before it
    // relies on a later 0.
    kvStore* kv = nullptr;
    if (js_KeyValue(&kv, connection.jetStream(), online::Lobby::BUCKET) != NATS_OK) return 0;
    kvKeysList keys{};
    int waiting = 0;
    if (kvStore_Keys(&keys, kv, nullptr) == NATS_OK) {
        for (int i = 0; i < keys.Count; ++i) {
            kvEntry* entry = nullptr;
            // A key can vanish between the listing and this read, so a failed get is simply not
            // counted. The state is matched as raw text: a space after the colon in the stored
            // JSON would make every ticket invisible here.
            if (kvStore_Get(&entry, kv, keys.Keys[i]) == NATS_OK &&
                std::string(kvEntry_ValueString(entry)).find("\"state\":\"waiting\"") != std::string::npos)
                ++waiting;
            kvEntry_Destroy(entry);
        }
        kvKeysList_Destroy(&keys);
    }
    kvStore_Destroy(kv);
    return waiting;
}

}  // namespace

class OnlineSearchTest : public OnlineTest {
  protected:
    SearchRequest request(SearchRequest::Kind kind, const std::string& name, const std::string& code = "") {
        SearchRequest r;
        r.kind = kind;
        r.code = code;
        r.server = settings();
        r.periodSeconds = 20;
        r.name = name;
        r.lobbyTiming = fast();
        return r;
    }
    // Polls every 20 ms for at most 15 s and returns whatever status holds at the end, so callers
    // must compare the phase themselves. A phase that comes and goes between two polls is missed;
    // wait for one that lasts or is final.
    static OnlineSearch::Status waitFor(const OnlineSearch& search, Phase phase) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (search.status().phase != phase && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return search.status();
    }
};

TEST_F(OnlineSearchTest, TwoSearchesPairOffTheirCallersThreadsAndHandOverTheLinkOnce) {
    // Declared before the searches because locals are destroyed in reverse order: the callback
    // writes to both and may run on another thread, so they have to outlive the search that holds
    // it.
    std::vector<Phase> seen;
    std::mutex mutex;
    OnlineSearch first(request(SearchRequest::Kind::QUICK, "Ana"), [&](const OnlineSearch::Status& s) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(s.phase);
    });
    // The second search starts after the first has reported SEARCHING, so the first has been
    // through its connecting phase before there is anyone to meet.
    ASSERT_EQ(waitFor(first, Phase::SEARCHING).phase, Phase::SEARCHING);
    OnlineSearch second(request(SearchRequest::Kind::QUICK, "Rui"));
    ASSERT_TRUE(first.waitFinished(std::chrono::seconds(15)));
    ASSERT_TRUE(second.waitFinished(std::chrono::seconds(15)));
    ASSERT_EQ(first.status().phase, Phase::PAIRED) << first.status().message;
    ASSERT_EQ(second.status().phase, Phase::PAIRED) << second.status().message;
    // One side waited and the other joined, but the test does not fix which: SEARCHING is reported
    // just before the ticket is made, so the second search may still get its ticket in first.
    EXPECT_NE(first.pairing().waited, second.pairing().waited);
    EXPECT_EQ(first.pairing().matchId, second.pairing().matchId);
    EXPECT_EQ(first.pairing().peerName, "Rui");
    // The link is handed over once: the first call takes it and the second finds nothing left.
    EXPECT_TRUE(first.takeLink());
    EXPECT_FALSE(first.takeLink());
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen, (std::vector<Phase>{Phase::CONNECTING, Phase::SEARCHING, Phase::PAIRED}));
}

TEST_F(OnlineSearchTest, ACancelledSearchWithdrawsItsTicketAndIsNeverPaired) {
    auto observer = connect();
    for (const SearchRequest::Kind kind : {SearchRequest::Kind::QUICK, SearchRequest::Kind::NEW_CODE}) {
        OnlineSearch search(request(kind, "Ana"));
        // The two kinds wait in different phases: a quick search in SEARCHING, a new friend code
        // in CODE, where the status also carries the code to pass on.
        const Phase offered = kind == SearchRequest::Kind::QUICK ? Phase::SEARCHING : Phase::CODE;
        const OnlineSearch::Status status = waitFor(search, offered);
        ASSERT_EQ(status.phase, offered);
        if (kind == SearchRequest::Kind::NEW_CODE) {
            EXPECT_EQ(status.code.size(), 6u);
        }
        // Its ticket is in the lobby a moment after (the waiting phase is told just before it is made).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitingTickets(*observer) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Exactly 1 also shows that the previous round left no ticket behind, since both rounds
        // share one lobby.
        EXPECT_EQ(waitingTickets(*observer), 1);
        search.cancel();
        ASSERT_TRUE(search.waitFinished(std::chrono::seconds(5)));
        EXPECT_EQ(search.status().phase, Phase::CANCELLED);
        // Read straight after waitFinished with no polling, so the ticket has to be withdrawn
        // before the search reports itself finished.
        EXPECT_EQ(waitingTickets(*observer), 0);
        EXPECT_FALSE(search.takeLink());
        // A friend who types the code after the cancel must be told that it does not exist, not be
        // left waiting for a peer who has gone.
        if (kind == SearchRequest::Kind::NEW_CODE) {
            OnlineSearch late(request(SearchRequest::Kind::JOIN_CODE, "Rui", status.code));
            ASSERT_TRUE(late.waitFinished(std::chrono::seconds(10)));
            EXPECT_EQ(late.status().phase, Phase::FAILED);
            EXPECT_EQ(late.status().problem, OnlineSearch::Problem::NO_SUCH_CODE) << late.status().message;
        }
    }
}

TEST_F(OnlineSearchTest, FailuresAreToldApartForThePlayersMessage) {
    struct Case {
        const char* what;
        SearchRequest request;
        OnlineSearch::Problem problem;
    };
    SearchRequest unreachable = request(SearchRequest::Kind::QUICK, "Ana");
    unreachable.server.servers = {"nats://127.0.0.1:" + std::to_string(NatsServer::freePort())};
    // "O0I1" is refused as a code, while "22222B" has the accepted form and fails because nobody
    // offers it. Swapping in a malformed code for the latter would turn the expected NO_SUCH_CODE
    // into BAD_CODE.
    const Case cases[] = {
        {"no server", unreachable, OnlineSearch::Problem::UNREACHABLE},
        {"not a code", request(SearchRequest::Kind::JOIN_CODE, "Rui", "O0I1"),
         OnlineSearch::Problem::BAD_CODE},
        {"no such code", request(SearchRequest::Kind::JOIN_CODE, "Rui", "22222B"),
         OnlineSearch::Problem::NO_SUCH_CODE},
    };
    for (const Case& c : cases) {
        OnlineSearch search(c.request);
        ASSERT_TRUE(search.waitFinished(std::chrono::seconds(10))) << c.what;
        EXPECT_EQ(search.status().phase, Phase::FAILED) << c.what;
        EXPECT_EQ(search.status().problem, c.problem) << c.what << ": " << search.status().message;
        EXPECT_FALSE(search.status().message.empty()) << c.what;
    }
}
