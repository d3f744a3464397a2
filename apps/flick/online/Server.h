#pragma once
// A connection to the online service: one NATS client connection (to any of the given servers of a
// cluster) with its JetStream context. Its reconnect options follow the match's grace period: a client
// that loses its server keeps trying the others for that long, holding what it publishes meanwhile.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct __natsConnection;
struct __jsCtx;

namespace online {

/// Where and as whom to connect. The password is never printed or written anywhere.
struct ServerSettings {
    std::vector<std::string> servers;  ///< nats://HOST:PORT (or tls://...), tried in this order
    std::string user;
    std::string password;
    std::string credentialsFile;  ///< a NATS credentials file, instead of user and password
    /// The certificate authority (PEM) a tls:// server's certificate is checked against, when the
    /// system's own authorities do not sign it.
    std::string caFile;
    /// The first connection is given up after this long, every server tried.
    std::chrono::milliseconds connectWithin{4500};
    /// How long a lost server may be replaced by another before the connection counts as lost.
    std::chrono::milliseconds grace{30000};
};

/// Splits "URL[,URL...]" into its servers; a bare HOST:PORT gets nats://. False with `error` naming the
/// first entry that is no server address.
bool parseServers(const std::string& list, std::vector<std::string>& servers, std::string& error);

class Connection {
  public:
    enum class Failure {
        NONE,
        UNREACHABLE,  ///< no server answered
        AUTH,         ///< a server refused the user or password
        FULL,         ///< a server has no room for another connection
        OTHER,
    };

    /// Connects; null with `failure` and a message for the player in `error` when it cannot.
    static std::unique_ptr<Connection> open(const ServerSettings& settings, Failure& failure,
                                            std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    __natsConnection* nats() const { return nc_; }
    __jsCtx* jetStream() const { return js_; }
    /// The server connected to now (empty while reconnecting).
    std::string connectedUrl() const;

    /// Told on the client library's thread when the server is lost, when another one took over, and
    /// when the connection is given up for good.
    void setListener(std::function<void()> disconnected, std::function<void()> reconnected,
                     std::function<void()> closed);

  private:
    struct Hooks;
    Connection();
    static void onDisconnected(__natsConnection*, void* hooks);
    static void onReconnected(__natsConnection*, void* hooks);
    static void onClosed(__natsConnection*, void* hooks);

    __natsConnection* nc_ = nullptr;
    __jsCtx* js_ = nullptr;
    /// The listeners, apart from the connection: the client library tells the close from its own thread,
    /// possibly after Close returned, so they live until that last call has been made.
    Hooks* hooks_ = nullptr;
};

}  // namespace online
