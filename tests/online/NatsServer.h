#pragma once
// A real nats-server (the Debian package) for a test: JetStream on, loopback only, free ports, its own
// directory; stopped (and its directory removed) when the object goes. Several make a cluster.
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

struct NatsServerConfig {
    std::string user, password;  ///< both empty: no authorization
    int maxConnections = 0;      ///< 0: the server's default
    /// Routes of a cluster: every node's route port, this node's among them.
    std::vector<int> routePorts;
    int routePort = 0;
    std::string name = "test";
    /// More configuration, as it stands (an operator and its accounts, ...).
    std::string extra;
};

class NatsServer {
  public:
    /// Whether nats-server can be run here; when not, `why` says why.
    static bool available(std::string& why);
    /// A free TCP port on 127.0.0.1 (free when asked).
    static int freePort();

    explicit NatsServer(NatsServerConfig config = {});
    ~NatsServer();
    NatsServer(const NatsServer&) = delete;
    NatsServer& operator=(const NatsServer&) = delete;

    /// Starts it and waits until it takes connections; false with `error` (its log's end) when it does not
    /// within 10 s.
    bool start(std::string& error);
    /// Kills it at once (SIGKILL), as a crashed node.
    void kill();
    /// Stops it (SIGTERM, then SIGKILL after 5 s).
    void stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    int port() const { return port_; }
    std::string url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
    const std::string& directory() const { return directory_; }

  private:
    NatsServerConfig config_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string directory_;
};

/// Three nodes routed to each other on loopback.
class NatsCluster {
  public:
    NatsCluster();
    bool start(std::string& error);
    NatsServer& node(int index) { return *nodes_[size_t(index)]; }
    /// Every node's URL, comma-separated.
    std::string urls() const;

  private:
    std::vector<std::unique_ptr<NatsServer>> nodes_;
};
