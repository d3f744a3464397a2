#include "online/Server.h"

#include <algorithm>
#include <cctype>

#include <nats/nats.h>

namespace online {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool parseServers(const std::string& list, std::vector<std::string>& servers, std::string& error) {
    servers.clear();
    size_t start = 0;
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

std::unique_ptr<Connection> Connection::open(const ServerSettings& settings, Failure& failure,
                                             std::string& error) {
    failure = Failure::OTHER;
    if (settings.servers.empty()) {
        error = "no server is set for online play";
        return nullptr;
    }
    std::unique_ptr<Connection> connection(new Connection());
    natsOptions* options = nullptr;
    if (natsOptions_Create(&options) != NATS_OK) {
        error = "the online client cannot start";
        return nullptr;
    }
    std::vector<const char*> urls;
    for (const std::string& server : settings.servers) urls.push_back(server.c_str());
    natsOptions_SetServers(options, urls.data(), int(urls.size()));
    natsOptions_SetNoRandomize(options, true);
    const int64_t perServer =
        std::max<int64_t>(500, settings.connectWithin.count() / int64_t(settings.servers.size()));
    natsOptions_SetTimeout(options, perServer);
    natsOptions_SetName(options, "flick");
    // A lost server: try the others (and it) every 250 ms for the grace period, holding up to 8 MiB of
    // what is published meanwhile; a silent server is noticed within about 4 s.
    const int64_t wait = 250;
    natsOptions_SetAllowReconnect(options, true);
    natsOptions_SetReconnectWait(options, wait);
    natsOptions_SetReconnectJitter(options, 100, 500);
    natsOptions_SetMaxReconnect(options, int(std::max<int64_t>(1, settings.grace.count() / wait)));
    natsOptions_SetReconnectBufSize(options, 8 * 1024 * 1024);
    natsOptions_SetPingInterval(options, 2000);
    natsOptions_SetMaxPingsOut(options, 2);
    if (!settings.credentialsFile.empty()) {
        natsOptions_SetUserCredentialsFromFiles(options, settings.credentialsFile.c_str(), nullptr);
    } else if (!settings.user.empty()) {
        natsOptions_SetUserInfo(options, settings.user.c_str(), settings.password.c_str());
    }
    Connection* self = connection.get();
    natsOptions_SetDisconnectedCB(options, &Connection::onDisconnected, self);
    natsOptions_SetReconnectedCB(options, &Connection::onReconnected, self);
    natsOptions_SetClosedCB(options, &Connection::onClosed, self);
    // The library's own error lines are not wanted on the terminal.
    natsOptions_SetErrorHandler(
        options, [](natsConnection*, natsSubscription*, natsStatus, void*) {}, nullptr);

    const natsStatus status = natsConnection_Connect(&connection->nc_, options);
    // The library's last error is read before any other call of it replaces it.
    natsStatus last = status;
    const char* lastError = status == NATS_OK ? nullptr : nats_GetLastError(&last);
    const std::string detail = lower(lastError ? lastError : "");
    natsOptions_Destroy(options);
    if (status != NATS_OK) {
        connection->nc_ = nullptr;
        if (status == NATS_CONNECTION_AUTH_FAILED || detail.find("authorization") != std::string::npos ||
            detail.find("authentication") != std::string::npos) {
            failure = Failure::AUTH;
            error = "the online server refused the user name or password";
        } else if (detail.find("maximum connections") != std::string::npos) {
            failure = Failure::FULL;
            error = "the online server is full; try again later";
        } else if (status == NATS_NO_SERVER || status == NATS_TIMEOUT || status == NATS_IO_ERROR) {
            failure = Failure::UNREACHABLE;
            error = "no online server answers (" + std::to_string(settings.servers.size()) +
                    (settings.servers.size() == 1 ? " server" : " servers") + " tried)";
        } else if (!settings.credentialsFile.empty() && detail.find("cred") != std::string::npos) {
            error = "the credentials file '" + settings.credentialsFile + "' cannot be used";
        } else {
            error = std::string("the online server cannot be used: ") + natsStatus_GetText(status);
        }
        return nullptr;
    }
    if (natsConnection_JetStream(&connection->js_, connection->nc_, nullptr) != NATS_OK) {
        error = "the online server has no key-value store";
        return nullptr;
    }
    failure = Failure::NONE;
    return connection;
}

Connection::~Connection() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        disconnected_ = reconnected_ = closed_ = nullptr;
    }
    if (js_) jsCtx_Destroy(js_);
    if (nc_) {
        natsConnection_Close(nc_);
        natsConnection_Destroy(nc_);
    }
}

std::string Connection::connectedUrl() const {
    char buffer[256] = {0};
    if (!nc_ || natsConnection_GetConnectedUrl(nc_, buffer, sizeof buffer) != NATS_OK) return "";
    return buffer;
}

void Connection::setListener(std::function<void()> disconnected, std::function<void()> reconnected,
                             std::function<void()> closed) {
    std::lock_guard<std::mutex> lock(mutex_);
    disconnected_ = std::move(disconnected);
    reconnected_ = std::move(reconnected);
    closed_ = std::move(closed);
}

void Connection::onDisconnected(natsConnection*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    std::lock_guard<std::mutex> lock(connection->mutex_);
    if (connection->disconnected_) connection->disconnected_();
}

void Connection::onReconnected(natsConnection*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    std::lock_guard<std::mutex> lock(connection->mutex_);
    if (connection->reconnected_) connection->reconnected_();
}

void Connection::onClosed(natsConnection*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    std::lock_guard<std::mutex> lock(connection->mutex_);
    if (connection->closed_) connection->closed_();
}

}  // namespace online
