/*
 * Runs one search for an opponent on a thread of its own: it loads the libraries, connects, pairs
 * through the lobby and builds the link that the caller collects with takeLink(). Each phase is
 * recorded under mutex_ and then reported through the callback from that thread. Every outcome
 * ends in the same finish step, which records the last phase before it sets finished_, so the
 * status is final once waitFinished() returns true. Cancelling only raises a flag that the search
 * looks at between steps and passes to the lobby.
 */
#include "online/OnlineSearch.h"

#include "net/Wire.h"
#include "online/OnlineLibraries.h"
#include "online/Seal.h"

namespace online {

OnlineSearch::OnlineSearch(SearchRequest request, std::function<void(const Status&)> changed)
    : request_(std::move(request)), changed_(std::move(changed)), started_(std::chrono::steady_clock::now()) {
    // Started in the body, after the request, callback and start time are set, because run() reads
    // them at once.
    thread_ = std::thread([this] { run(); });
}

OnlineSearch::~OnlineSearch() {
    cancel();
    // run() uses this object's members, so destruction blocks until the step in progress returns.
    if (thread_.joinable()) thread_.join();
}

OnlineSearch::Status OnlineSearch::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Status now = status_;
    // Computed from the clock at each call, so it keeps growing after the search has finished.
    now.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    return now;
}

void OnlineSearch::cancel() {
    cancel_ = true;
}

bool OnlineSearch::waitFinished(std::chrono::milliseconds within) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // False when the time runs out first; a search already finished returns true without waiting.
    return done_.wait_for(lock, within, [this] { return finished_.load(); });
}

std::unique_ptr<FrameTransport> OnlineSearch::takeLink() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ownership moves to the caller: null before a pairing, and null again on a second call.
    return std::move(link_);
}

void OnlineSearch::enter(Phase phase, Problem problem, const std::string& message) {
    Status now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        status_.phase = phase;
        status_.problem = problem;
        status_.message = message;
        now = status_;
    }
    now.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    // Called with mutex_ released, so the callback may call status() or takeLink() without
    // deadlock. It runs on the search thread, so it must not destroy this object: the thread would
    // be joining itself.
    if (changed_) changed_(now);
}

void OnlineSearch::run() {
    auto finish = [this](Phase phase, Problem problem, const std::string& message) {
        enter(phase, problem, message);
        {
            // Set under the mutex so that a waiter cannot test the flag, miss the notification and
            // then sleep through it.
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
    };
    std::string unloaded;
    // Comes before anything that goes through lib(), which aborts when the libraries are not
    // loaded.
    if (!OnlineLibraries::load(unloaded)) return finish(Phase::FAILED, Problem::OTHER, unloaded);
    if (!initSodium()) return finish(Phase::FAILED, Problem::OTHER, "the cryptography library cannot start");
    enter(Phase::CONNECTING);
    Connection::Failure failure = Connection::Failure::NONE;
    std::string error;
    std::unique_ptr<Connection> connection = Connection::open(request_.server, failure, error);
    if (!connection) {
        const Problem problem = failure == Connection::Failure::UNREACHABLE ? Problem::UNREACHABLE
                                : failure == Connection::Failure::AUTH      ? Problem::AUTH
                                : failure == Connection::Failure::FULL      ? Problem::FULL
                                                                            : Problem::OTHER;
        return finish(Phase::FAILED, problem, error);
    }
    // Connection::open() is not given the cancel flag, so a cancel made while connecting takes
    // effect here.
    if (cancel_) return finish(Phase::CANCELLED, Problem::NONE, "");

    const KeyPair keys = KeyPair::generate();
    Seeker me;
    me.version = wire::PROTOCOL_VERSION;
    me.periodSeconds = request_.periodSeconds;
    me.name = request_.name;
    me.publicKey = keys.publicHex();

    Lobby lobby(*connection, request_.lobbyTiming);
    Pairing pairing;
    Lobby::Result result = Lobby::Result::FAILED;
    switch (request_.kind) {
        case SearchRequest::Kind::QUICK:
            enter(Phase::SEARCHING);
            result = lobby.quickMatch(me, pairing, cancel_, error);
            break;
        case SearchRequest::Kind::NEW_CODE:
            result = lobby.offerFriendCode(
                me,
                [this](const std::string& code) {
                    {
                        // The code is stored before the phase changes, so the status reported with
                        // CODE already carries it. This lock has to end first, because enter()
                        // takes the same mutex.
                        std::lock_guard<std::mutex> lock(mutex_);
                        status_.code = code;
                    }
                    enter(Phase::CODE);
                },
                pairing, cancel_, error);
            break;
        case SearchRequest::Kind::JOIN_CODE:
            enter(Phase::SEARCHING);
            result = lobby.joinFriendCode(me, request_.code, pairing, cancel_, error);
            break;
    }
    if (result == Lobby::Result::CANCELLED) return finish(Phase::CANCELLED, Problem::NONE, "");
    if (result != Lobby::Result::PAIRED) {
        // Stays OTHER when the lobby failed without a refusal; the error text then tells the
        // cause.
        Problem problem = Problem::OTHER;
        switch (lobby.refusal()) {
            case Lobby::Refusal::BAD_CODE:
                problem = Problem::BAD_CODE;
                break;
            case Lobby::Refusal::NO_SUCH_CODE:
                problem = Problem::NO_SUCH_CODE;
                break;
            case Lobby::Refusal::CODE_TAKEN:
                problem = Problem::CODE_TAKEN;
                break;
            case Lobby::Refusal::OTHER_GAME:
                problem = Problem::OTHER_GAME;
                break;
            case Lobby::Refusal::NONE:
                break;
        }
        return finish(Phase::FAILED, problem, error);
    }
    wire::Hello hello;
    hello.gameMode = request_.gameMode;
    hello.periodSeconds = request_.periodSeconds;
    // Takes over the connection the lobby was using, and needs the same key pair whose public half
    // went out with the seeker, since the peer seals to that key.
    auto link = OnlineLink::create(std::move(connection), pairing, keys, hello, request_.linkTiming, error);
    if (!link) return finish(Phase::FAILED, Problem::OTHER, error);
    pairing_ = pairing;
    {
        // Stored before PAIRED is announced, so a caller reacting to that phase finds the link
        // ready to take.
        std::lock_guard<std::mutex> lock(mutex_);
        link_ = std::move(link);
    }
    finish(Phase::PAIRED, Problem::NONE, "");
}

}  // namespace online
