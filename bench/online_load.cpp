// Many online matches at once through nats-server: each simulated match replays the frames of one
// recorded match at match pace (a frame's bytes as sealed on the wire, and a heartbeat from each side for
// every second it sends nothing), both sides publishing on the match's subjects and listening on the
// other's. Through one local node, and through a three-node cluster with the two sides of a match on
// different nodes. Reported: frames sent and delivered (all must be), delivery time p50/p99, and the
// servers' CPU time and memory per match.
//
// Opt-in (not run by ctest): build/bench/online_load [--benchmark_filter=...]; ONLINE_LOAD_SECONDS sets
// how long each run replays (default 20 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nats/nats.h>
#include <sodium.h>
#include <unistd.h>

#include "NatsServer.h"
#include "net/Wire.h"
#include "online/Seal.h"

namespace {

using Clock = std::chrono::steady_clock;

/// What the online link adds to a recorded frame's bytes before sealing: the session's sequence and
/// acknowledgement numbers, and the connection numbers "F<epoch>;<epoch>;" (one digit each in a match
/// without reconnections).
constexpr int LINK_BYTES = int(wire::NUMBER_BYTES) + 5;
/// A heartbeat: an empty frame (length and code) with the same additions.
constexpr int HEARTBEAT_BYTES = 8 + LINK_BYTES;

struct Recorded {
    int frame;  ///< 1/30 s
    int side;   ///< 1 or 2
    int bytes;
};

std::vector<Recorded> recordedMatch() {
    std::vector<Recorded> frames;
    std::ifstream in(FLICK_ONLINE_FRAMES);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Recorded r{};
        if (fields >> r.frame >> r.side >> r.bytes) frames.push_back(r);
    }
    return frames;
}

/// One message sent: when (after the start) and how big, on which match and side.
struct Planned {
    int64_t atMicros;
    int match;
    int side;
    int bytes;
};

/// Every message of `matches` matches over `seconds`: each match replays the recording from its own
/// random point (looping), and each side adds a heartbeat for every second without a frame.
std::vector<Planned> plan(int matches, int seconds, const std::vector<Recorded>& recorded) {
    std::vector<Planned> all;
    const int length = recorded.back().frame + 30;
    for (int m = 0; m < matches; ++m) {
        const int offset = int(randombytes_uniform(uint32_t(length)));
        for (int side = 1; side <= 2; ++side) {
            int lastSecond = -1;
            for (int f = 0; f < seconds * 30; ++f) {
                const int at = (f + offset) % length;
                bool sent = false;
                for (const Recorded& r : recorded)
                    if (r.frame == at && r.side == side) {
                        all.push_back({int64_t(f) * 1000000 / 30, m, side,
                                       r.bytes + LINK_BYTES + int(online::Sealer::OVERHEAD)});
                        sent = true;
                    }
                if (sent) lastSecond = f / 30;
                if (!sent && f % 30 == 0 && lastSecond != f / 30) {
                    all.push_back({int64_t(f) * 1000000 / 30, m, side,
                                   HEARTBEAT_BYTES + int(online::Sealer::OVERHEAD)});
                    lastSecond = f / 30;
                }
            }
        }
    }
    std::sort(all.begin(), all.end(),
              [](const Planned& a, const Planned& b) { return a.atMicros < b.atMicros; });
    return all;
}

struct Receiver {
    std::mutex mutex;
    std::vector<int64_t> latenciesMicros;
    std::atomic<uint64_t> delivered{0};

    static void onMessage(natsConnection*, natsSubscription*, natsMsg* message, void* self) {
        auto* me = static_cast<Receiver*>(self);
        int64_t sentAt = 0;
        if (natsMsg_GetDataLength(message) >= 8) std::memcpy(&sentAt, natsMsg_GetData(message), 8);
        const int64_t now =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
        natsMsg_Destroy(message);
        ++me->delivered;
        std::lock_guard<std::mutex> lock(me->mutex);
        me->latenciesMicros.push_back(now - sentAt);
    }
};

struct ProcessUse {
    double cpuSeconds = 0;
    double rssMiB = 0;
};

ProcessUse use(pid_t pid) {
    ProcessUse out;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        out.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) out.rssMiB = std::stod(line.substr(6)) / 1024.0;
    return out;
}

void run(benchmark::State& state, bool cluster) {
    std::string why;
    if (!NatsServer::available(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    online::initSodium();
    const int matches = int(state.range(0));
    const int seconds =
        std::getenv("ONLINE_LOAD_SECONDS") ? std::atoi(std::getenv("ONLINE_LOAD_SECONDS")) : 20;
    std::unique_ptr<NatsServer> single;
    std::unique_ptr<NatsCluster> three;
    std::vector<std::string> urls;
    std::vector<pid_t> pids;
    if (cluster) {
        three = std::make_unique<NatsCluster>();
        if (!three->start(why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        for (int i = 0; i < 3; ++i) {
            urls.push_back(three->node(i).url());
            pids.push_back(three->node(i).pid());
        }
    } else {
        single = std::make_unique<NatsServer>();
        if (!single->start(why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        urls.push_back(single->url());
        pids.push_back(single->pid());
    }
    // Clients as many programs would be, but sharing connections: 16 for each side. A program has one
    // subscription and the client library's thread for it; this one process holds a subscription for
    // every side of every match, so their messages are handed out by a small pool of threads (with one
    // thread a subscription, 10 000 threads would measure the scheduler). Each message leaves at once,
    // as the game's client sends it (ONLINE_LOAD_CLIENT=library keeps the library's defaults: a thread
    // a subscription and batched sends).
    const bool libraryDefaults =
        std::getenv("ONLINE_LOAD_CLIENT") && std::string(std::getenv("ONLINE_LOAD_CLIENT")) == "library";
    if (!libraryDefaults) nats_SetMessageDeliveryPoolSize(4);
    constexpr int PER_SIDE = 16;
    std::vector<natsConnection*> connections;
    for (int i = 0; i < 2 * PER_SIDE; ++i) {
        natsConnection* nc = nullptr;
        // The two sides of a match sit on different nodes of a cluster.
        const std::string& url = urls[size_t((i / PER_SIDE + i) % int(urls.size()))];
        natsOptions* options = nullptr;
        natsOptions_Create(&options);
        natsOptions_SetURL(options, url.c_str());
        if (!libraryDefaults) {
            natsOptions_UseGlobalMessageDelivery(options, true);
            natsOptions_SetSendAsap(options, true);
        }
        const natsStatus status = natsConnection_Connect(&nc, options);
        natsOptions_Destroy(options);
        if (status != NATS_OK) {
            state.SkipWithError("a client cannot connect");
            return;
        }
        connections.push_back(nc);
    }
    const std::vector<Recorded> recorded = recordedMatch();
    if (recorded.empty()) {
        state.SkipWithError("no recorded match frames");
        return;
    }
    for (auto _ : state) {
        Receiver receiver;
        std::vector<natsSubscription*> subscriptions;
        std::vector<std::string> subjects;
        for (int m = 0; m < matches; ++m) {
            const std::string id = "flick.m." + std::to_string(m) + "x" + std::to_string(getpid());
            for (int side = 1; side <= 2; ++side) {
                subjects.push_back(id + "." + std::to_string(side));
                natsSubscription* sub = nullptr;
                // Side 1 listens on .2 on its connection, side 2 on .1.
                natsConnection* nc = connections[size_t((side - 1) * PER_SIDE + m % PER_SIDE)];
                natsConnection_Subscribe(&sub, nc, (id + "." + std::to_string(3 - side)).c_str(),
                                         &Receiver::onMessage, &receiver);
                natsSubscription_SetPendingLimits(sub, -1, -1);
                subscriptions.push_back(sub);
            }
        }
        for (natsConnection* nc : connections) natsConnection_Flush(nc);
        std::this_thread::sleep_for(std::chrono::milliseconds(cluster ? 1000 : 200));  // interest spreads
        const std::vector<Planned> messages = plan(matches, seconds, recorded);
        std::vector<ProcessUse> before;
        for (pid_t pid : pids) before.push_back(use(pid));
        const auto start = Clock::now();
        std::string payload(2048, '\0');
        randombytes_buf(payload.data(), payload.size());
        for (const Planned& p : messages) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(p.atMicros));
            const int64_t now =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
                    .count();
            std::memcpy(payload.data(), &now, 8);
            natsConnection* nc = connections[size_t((p.side - 1) * PER_SIDE + p.match % PER_SIDE)];
            natsConnection_Publish(nc, subjects[size_t(p.match * 2 + p.side - 1)].c_str(), payload.data(),
                                   std::min<int>(p.bytes, int(payload.size())));
        }
        for (natsConnection* nc : connections) natsConnection_FlushTimeout(nc, 5000);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (receiver.delivered < messages.size() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        double cpu = 0, rss = 0;
        for (size_t i = 0; i < pids.size(); ++i) {
            const ProcessUse after = use(pids[i]);
            cpu += after.cpuSeconds - before[i].cpuSeconds;
            rss += after.rssMiB;
        }
        for (natsSubscription* sub : subscriptions) {
            natsSubscription_Unsubscribe(sub);
            natsSubscription_Destroy(sub);
        }
        std::vector<int64_t> latencies;
        {
            std::lock_guard<std::mutex> lock(receiver.mutex);
            latencies = receiver.latenciesMicros;
        }
        std::sort(latencies.begin(), latencies.end());
        auto percentile = [&](double q) {
            return latencies.empty() ? 0.0
                                     : double(latencies[size_t(q * double(latencies.size() - 1))]) / 1000.0;
        };
        state.counters["sent"] = double(messages.size());
        state.counters["delivered"] = double(receiver.delivered.load());
        state.counters["lost"] = double(messages.size()) - double(receiver.delivered.load());
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["server_cpu_pct"] = 100.0 * cpu / double(seconds);
        state.counters["server_cpu_ms_per_match_s"] = 1000.0 * cpu / double(matches) / double(seconds);
        state.counters["server_rss_MiB"] = rss;
        state.counters["server_rss_KiB_per_match"] = 1024.0 * rss / double(matches);
        state.SetIterationTime(double(seconds));
    }
    for (natsConnection* nc : connections) {
        natsConnection_Close(nc);
        natsConnection_Destroy(nc);
    }
}

void OneNode(benchmark::State& state) {
    run(state, false);
}
void ThreeNodes(benchmark::State& state) {
    run(state, true);
}

}  // namespace

BENCHMARK(OneNode)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ThreeNodes)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
