/*
 * Runs a real nats-server as a child process for tests, alone or as three routed nodes. Starting
 * writes server.conf into a temporary directory, forks, executes the binary and polls until the
 * port answers or the child ends. pid_ ties starting and stopping together: it is above zero while
 * a child is held and goes back to -1 once that child is reaped. Port and directory survive stop()
 * and kill(), so a later start() returns on the same URL with the same store; the directory goes
 * with the object.
 */
#include "NatsServer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string findServer() {
    for (const char* path : {"/usr/bin/nats-server", "/usr/sbin/nats-server", "/usr/local/bin/nats-server"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A completed TCP handshake is the whole test: it shows that something listens on the port,
    // not that it speaks NATS.
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

std::string tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    // Keeps the last 2000 bytes, so a log of 2500 loses its first 500. A log that cannot be opened
    // gives empty text.
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

}  // namespace

bool NatsServer::available(std::string& why) {
    if (findServer().empty()) {
        why = "nats-server is not installed (scripts/setup.sh installs it)";
        return false;
    }
    return true;
}

int NatsServer::freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Port 0 made the kernel choose at bind(), and the number it chose is known only by reading
    // the address back.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

NatsServer::NatsServer(NatsServerConfig config) : config_(std::move(config)) {}

NatsServer::~NatsServer() {
    // The server must be gone before its directory is removed, or it could still write there.
    stop();
    if (!directory_.empty()) {
        const std::string command = "rm -rf '" + directory_ + "'";
        [[maybe_unused]] int rc = std::system(command.c_str());
    }
}

bool NatsServer::start(std::string& error) {
    const std::string binary = findServer();
    if (binary.empty()) {
        error = "nats-server is not installed";
        return false;
    }
    if (directory_.empty()) {
        char pattern[] = "/tmp/flick-nats-XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "no temporary directory";
            return false;
        }
        directory_ = pattern;
    }
    // Chosen once and kept, so that clients of a killed server find the restarted one at the URL
    // they know.
    if (port_ == 0) port_ = freePort();
    std::ofstream conf(directory_ + "/server.conf");
    conf << "host: 127.0.0.1\nport: " << port_ << "\nserver_name: " << config_.name << "\n";
    conf << "jetstream { store_dir: \"" << directory_ << "/js\" }\n";
    conf << "max_payload: 1100000\n";
    if (config_.maxConnections > 0) conf << "max_connections: " << config_.maxConnections << "\n";
    // Copied without a line end of its own, so text with further blocks after it should bring one.
    conf << config_.extra;
    if (!config_.user.empty())
        conf << "authorization { users: [ { user: \"" << config_.user << "\", password: \""
             << config_.password << "\" } ] }\n";
    if (config_.routePort) {
        conf << "cluster { name: flicktest, host: 127.0.0.1, port: " << config_.routePort << ", routes: [";
        for (size_t i = 0; i < config_.routePorts.size(); ++i)
            conf << (i ? ", " : " ") << "\"nats-route://127.0.0.1:" << config_.routePorts[i] << "\"";
        conf << " ] }\n";
    }
    conf.close();
    const std::string log = directory_ + "/server.log";
    // Linux ties the death signal set in the child to the thread that forks, so call start() from
    // a thread that outlives the server.
    pid_ = fork();
    if (pid_ < 0) {
        error = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        // A test that crashes takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const std::string confPath = directory_ + "/server.conf";
        execl(binary.c_str(), binary.c_str(), "-c", confPath.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
        // test, and the parent's poll then sees a child that ended.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Asked before the port: were the port held by another process, a server that failed to
        // bind would otherwise pass for a running one.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "nats-server ended at once:\n" + tail(log);
            return false;
        }
        if (accepts(port_)) {
            // JetStream is ready a moment after the port.
            std::this_thread::sleep_for(std::chrono::milliseconds(config_.routePort ? 0 : 100));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "nats-server took no connection within 10 s:\n" + tail(log);
    stop();
    return false;
}

void NatsServer::kill() {
    // Besides sparing a second call, this keeps -1 away from ::kill, where it means every process
    // the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void NatsServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
}

NatsCluster::NatsCluster() {
    // All three ports are needed before the first node is built, as each configuration lists the
    // whole set.
    std::vector<int> routes = {NatsServer::freePort(), NatsServer::freePort(), NatsServer::freePort()};
    for (int i = 0; i < 3; ++i) {
        NatsServerConfig config;
        config.name = "node" + std::to_string(i + 1);
        config.routePort = routes[size_t(i)];
        config.routePorts = routes;
        nodes_.push_back(std::make_unique<NatsServer>(config));
    }
}

bool NatsCluster::start(std::string& error) {
    for (auto& node : nodes_)
        if (!node->start(error)) return false;
    // JetStream's meta group needs a leader before the lobby can be made.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return true;
}

std::string NatsCluster::urls() const {
    std::string out;
    for (const auto& node : nodes_) out += (out.empty() ? "" : ",") + node->url();
    return out;
}
