/*
 * Reads a list of server addresses and keeps a NATS connection to one of them, with the JetStream
 * context the key-value store needs. parseServers checks the addresses, Connection::open sets the
 * client's options, connects and sorts a failure into a kind and a message for the player. From
 * then on the library reports lost, regained and closed connections on its own threads, through
 * static handlers that reach the listeners in Hooks. Hooks is shared between those threads and the
 * Connection, and the destructor has to wait for the library's last call before freeing it.
 */
#include "online/Server.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "online/OnlineLibraries.h"

namespace online {

namespace {

// Lets error texts be searched without regard to case. The characters go through unsigned char
// because tolower is undefined for negative values.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of nothing but blanks becomes empty, which parseServers refuses.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// Reads what a plain (nats://) server says first to a new connection, for half a second: true when it
/// says it has no room for another.
bool greetingSaysFull(const std::string& url) {
    const std::string prefix = "nats://";
    if (url.rfind(prefix, 0) != 0) return false;
    const std::string rest = url.substr(prefix.size());
    // The last colon is the one before the port, since an IPv6 host has colons of its own:
    // "[::1]:4222" splits into "[::1]" and "4222", and the brackets come off because getaddrinfo
    // wants "::1".
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = rest.substr(0, colon);
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string port = rest.substr(colon + 1);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool full = false;
    for (addrinfo* a = found; a && !full; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Half a second for each single wait. On Linux the sending limit bounds connect too;
        // without these limits a silent server would hold up Connection::open.
        timeval wait{0, 500000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            std::string said;
            char buffer[4096];
            ssize_t n = 0;
            // Ends when the server closes, stays silent for the time limit, or has sent 16 KiB.
            while (said.size() < 16384 && (n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
                said.append(buffer, size_t(n));
                // All the text so far is searched again, since the phrase may be split between two
                // reads.
                if (lower(said).find("maximum connections") != std::string::npos) full = true;
                // Its greeting (INFO) and the line after it are enough.
                const size_t first = said.find("\r\n");
                // Stops at the second line end; first + 2 steps over the "\r\n" that ended the
                // first line.
                if (full || (first != std::string::npos && said.find("\r\n", first + 2) != std::string::npos))
                    break;
            }
        }
        close(fd);
    }
    freeaddrinfo(found);
    return full;
}

}  // namespace

bool parseServers(const std::string& list, std::vector<std::string>& servers, std::string& error) {
    servers.clear();
    size_t start = 0;
    // With <= an empty list, or the end after a last comma, still passes through once and is
    // refused as an empty address.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string entry = trim(list.substr(start, comma - start));
        start = comma + 1;
        if (entry.empty()) {
            error = "an empty server address in '" + list + "'";
            return false;
        }
        if (entry.find("://") == std::string::npos) entry = "nats://" + entry;
        const size_t scheme = entry.find("://");
        const std::string kind = entry.substr(0, scheme);
        const std::string rest = entry.substr(scheme + 3);
        const bool known = kind == "nats" || kind == "tls";
        // Neither '@' nor '/' is allowed, so an address cannot carry a user name, password or
        // path; those who log in do so through the other settings.
        const bool plain = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']' || c == '_';
        });
        if (!known || !plain) {
            error = "'" + entry + "' is not a server address (nats://HOST:PORT or tls://HOST:PORT)";
            return false;
        }
        servers.push_back(entry);
        if (comma >= list.size()) break;
    }
    return true;
}

// What the library's threads may touch. It lives on the heap apart from the Connection, because
// the call that reports the closing can come while the Connection is being destroyed. The
// listeners are run with `mutex` held, so a listener must not call setListener or destroy the
// Connection: the mutex is not recursive.
struct Connection::Hooks {
    std::mutex mutex;  ///< guards everything below
    std::condition_variable changed;
    std::function<void()> disconnected, reconnected, closed;
    bool closeTold = false;  ///< the library's last call for this connection has been made
};

Connection::Connection() : hooks_(new Hooks()) {}

std::unique_ptr<Connection> Connection::open(const ServerSettings& settings, Failure& failure,
                                             std::string& error) {
    // Stands for every exit below that names no kind of its own; NONE is set only at the very end.
    failure = Failure::OTHER;
    if (settings.servers.empty()) {
        error = "no server is set for online play";
        return nullptr;
    }
    if (!OnlineLibraries::load(error)) return nullptr;
    // Owned from here on, so each early return runs the destructor, which releases whatever was
    // made so far.
    std::unique_ptr<Connection> connection(new Connection());
    natsOptions* options = nullptr;
    if (lib().natsOptions_Create(&options) != NATS_OK) {
        error = "the online client cannot start";
        return nullptr;
    }
    std::vector<const char*> urls;
    // The pointers lead into settings.servers, which stays in place for the whole call.
    for (const std::string& server : settings.servers) urls.push_back(server.c_str());
    lib().natsOptions_SetServers(options, urls.data(), int(urls.size()));
    // Keeps the addresses in their listed order, so the first one is tried first.
    lib().natsOptions_SetNoRandomize(options, true);
    // The time is shared out among the servers, with at least 500 ms each: 6000 ms for 3 servers
    // is 2000 each, while 20 servers would get 300 and are raised to 500, so a long list can take
    // longer than connectWithin.
    const int64_t perServer =
        std::max<int64_t>(500, settings.connectWithin.count() / int64_t(settings.servers.size()));
    lib().natsOptions_SetTimeout(options, perServer);
    lib().natsOptions_SetName(options, "flick");
    // A match sends a few small messages a second, each wanted at once: none waits to be batched.
    lib().natsOptions_SetSendAsap(options, true);
    // A lost server: try the others (and it) every 250 ms for the grace period, holding up to 8 MiB of
    // what is published meanwhile; a silent server is noticed within about 4 s.
    const int64_t wait = 250;
    lib().natsOptions_SetAllowReconnect(options, true);
    lib().natsOptions_SetReconnectWait(options, wait);
    lib().natsOptions_SetReconnectJitter(options, 100, 500);
    // The grace period as a number of tries: 30 s is 30000 / 250 = 120. Less than 250 ms would
    // give 0, so at least one try is kept.
    lib().natsOptions_SetMaxReconnect(options, int(std::max<int64_t>(1, settings.grace.count() / wait)));
    lib().natsOptions_SetReconnectBufSize(options, 8 * 1024 * 1024);
    lib().natsOptions_SetPingInterval(options, 2000);
    lib().natsOptions_SetMaxPingsOut(options, 2);
    // A tls:// server is spoken to over TLS only, its certificate checked (against `caFile` when set).
    const bool secure = std::any_of(settings.servers.begin(), settings.servers.end(),
                                    [](const std::string& url) { return url.rfind("tls://", 0) == 0; });
    if (secure) lib().natsOptions_SetSecure(options, true);
    if (!settings.caFile.empty() &&
        lib().natsOptions_LoadCATrustedCertificates(options, settings.caFile.c_str()) != NATS_OK) {
        lib().natsOptions_Destroy(options);
        error = "the certificate authority file '" + settings.caFile + "' cannot be read";
        return nullptr;
    }
    // A credentials file goes before a user name. The null says that there is no separate seed
    // file: this one holds both the token and the key.
    if (!settings.credentialsFile.empty()) {
        lib().natsOptions_SetUserCredentialsFromFiles(options, settings.credentialsFile.c_str(), nullptr);
    } else if (!settings.user.empty()) {
        lib().natsOptions_SetUserInfo(options, settings.user.c_str(), settings.password.c_str());
    }
    // The handlers get Hooks and not the Connection, as Hooks may have to outlive it. They are set
    // before connecting because the connection works with its own copy of the options.
    Hooks* hooks = connection->hooks_;
    lib().natsOptions_SetDisconnectedCB(options, &Connection::onDisconnected, hooks);
    lib().natsOptions_SetReconnectedCB(options, &Connection::onReconnected, hooks);
    lib().natsOptions_SetClosedCB(options, &Connection::onClosed, hooks);
    // The library's own error lines are not wanted on the terminal.
    lib().natsOptions_SetErrorHandler(
        options, [](natsConnection*, natsSubscription*, natsStatus, void*) {}, nullptr);

    const natsStatus status = lib().natsConnection_Connect(&connection->nc_, options);
    // The library's last error is read before any other call of it replaces it.
    natsStatus last = status;
    const char* lastError = status == NATS_OK ? nullptr : lib().nats_GetLastError(&last);
    std::string detail = lower(lastError ? lastError : "");
    if (status != NATS_OK) {
        char stack[2048] = {0};
        // The phrase that tells the reason may stand only in the error stack, so that is searched
        // as well.
        if (lib().nats_GetLastErrorStack(stack, sizeof stack) == NATS_OK) detail += " " + lower(stack);
    }
    // Asks the servers directly only when the reason is still unclear, as it costs new connections
    // and waiting. The phrase it adds to `detail` leads to the FULL case below.
    if (status != NATS_OK && status != NATS_NO_SERVER && detail.find("authorization") == std::string::npos &&
        detail.find("maximum connections") == std::string::npos) {
        // A server may close a connection it has no room for before the client has read why.
        for (const std::string& server : settings.servers)
            if (greetingSaysFull(server)) detail += " maximum connections";
    }
    lib().natsOptions_Destroy(options);
    if (status != NATS_OK) {
        // With nc_ null the destructor neither closes anything nor waits for a closing call.
        connection->nc_ = nullptr;
        // The first case that fits decides, so the order matters: the specific reasons come before
        // the general status codes. The TLS cases leave `failure` at OTHER and differ only in
        // their message.
        if (status == NATS_CONNECTION_AUTH_FAILED || detail.find("authorization") != std::string::npos ||
            detail.find("authentication") != std::string::npos) {
            failure = Failure::AUTH;
            error = "the online server refused the user name or password";
        } else if (status == NATS_SECURE_CONNECTION_REQUIRED ||
                   detail.find("secure connection required") != std::string::npos) {
            error = "the online server speaks only TLS: give its address as tls://HOST:PORT";
        } else if (status == NATS_SSL_ERROR || detail.find("ssl") != std::string::npos ||
                   detail.find("certificate") != std::string::npos) {
            error = "the online server's TLS certificate could not be checked" +
                    std::string(settings.caFile.empty()
                                    ? " (set online.ca to the certificate of the authority that signs it)"
                                    : " against online.ca '" + settings.caFile + "'");
        } else if (detail.find("maximum connections") != std::string::npos) {
            // Tested ahead of UNREACHABLE: a full server that hung up early can look like
            // NATS_IO_ERROR, and the player would be told that no server answers.
            failure = Failure::FULL;
            error = "the online server is full; try again later";
        } else if (status == NATS_NO_SERVER || status == NATS_TIMEOUT || status == NATS_IO_ERROR) {
            failure = Failure::UNREACHABLE;
            error = "no online server answers (" + std::to_string(settings.servers.size()) +
                    (settings.servers.size() == 1 ? " server" : " servers") + " tried)";
        } else if (!settings.credentialsFile.empty() && detail.find("cred") != std::string::npos) {
            error = "the credentials file '" + settings.credentialsFile + "' cannot be used";
        } else {
            error = std::string("the online server cannot be used: ") + lib().natsStatus_GetText(status);
        }
        return nullptr;
    }
    // The connection is already open here, so on failure the destructor closes it on the way out.
    if (lib().natsConnection_JetStream(&connection->js_, connection->nc_, nullptr) != NATS_OK) {
        error = "the online server has no key-value store";
        return nullptr;
    }
    failure = Failure::NONE;
    return connection;
}

Connection::~Connection() {
    {
        // The handlers hold this mutex while they run a listener, so once it is taken here none is
        // running, and none runs afterwards: what the listeners captured may go away after this.
        // It is released before the closing, since onClosed needs it.
        std::lock_guard<std::mutex> lock(hooks_->mutex);
        hooks_->disconnected = hooks_->reconnected = hooks_->closed = nullptr;
    }
    // The context works through the connection, so it goes first.
    if (js_) lib().jsCtx_Destroy(js_);
    bool told = true;
    if (nc_) {
        lib().natsConnection_Close(nc_);
        std::unique_lock<std::mutex> lock(hooks_->mutex);
        // The condition is checked before waiting, so a connection that had closed earlier, for
        // instance after its last reconnect try, causes no delay.
        told = hooks_->changed.wait_for(lock, std::chrono::seconds(2), [this] { return hooks_->closeTold; });
        lock.unlock();
        lib().natsConnection_Destroy(nc_);
    }
    // Kept (a few bytes) when the library never made its last call, rather than freed under it.
    if (told) delete hooks_;
}

std::string Connection::connectedUrl() const {
    char buffer[256] = {0};
    // Empty without a connection, and also when the address does not fit the buffer.
    if (!nc_ || lib().natsConnection_GetConnectedUrl(nc_, buffer, sizeof buffer) != NATS_OK) return "";
    return buffer;
}

void Connection::setListener(std::function<void()> disconnected, std::function<void()> reconnected,
                             std::function<void()> closed) {
    // Replaces all three together and waits for a listener that is just running; after it returns
    // the old ones are not called again. Events from before are not told to the new ones.
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    hooks_->disconnected = std::move(disconnected);
    hooks_->reconnected = std::move(reconnected);
    hooks_->closed = std::move(closed);
}

void Connection::onDisconnected(natsConnection*, void* hooks) {
    auto* h = static_cast<Hooks*>(hooks);
    std::lock_guard<std::mutex> lock(h->mutex);
    // Runs on a library thread with the mutex held, so a slow listener holds up setListener and
    // the destructor.
    if (h->disconnected) h->disconnected();
}

void Connection::onReconnected(natsConnection*, void* hooks) {
    auto* h = static_cast<Hooks*>(hooks);
    std::lock_guard<std::mutex> lock(h->mutex);
    if (h->reconnected) h->reconnected();
}

void Connection::onClosed(natsConnection*, void* hooks) {
    auto* h = static_cast<Hooks*>(hooks);
    std::lock_guard<std::mutex> lock(h->mutex);
    if (h->closed) h->closed();
    // Set and notified with the mutex still held: the waiting destructor cannot go on to free
    // Hooks until this handler lets go of it. The listener has had its turn by then.
    h->closeTold = true;
    h->changed.notify_all();
}

}  // namespace online
