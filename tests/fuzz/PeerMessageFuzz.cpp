// Fuzzes what a peer can make a connected match do: (code, text) messages go through the host's native
// message entry into a running match (either side, either start variant, started or not), and the frame
// loop executes them one a frame, with timers and the match flow running. Nothing may crash or touch
// memory it should not (the address sanitizer build runs it).
//
// Built as a libFuzzer target with clang (LLVMFuzzerTestOneInput); otherwise main() runs a seeded random
// driver for a bounded time, making structured messages (every layout with random, extreme and broken
// numbers) as well as raw bytes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "app/GameApplication.h"
#include "app/NativeEntries.h"
#include "config/GameProperties.h"
#include "connected/BluetoothLayer.h"
#include "connected/ConnectedMatchLayer.h"
#include "connected/QuickGameLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/HeadlessBackend.h"
#include "host/HostBridge.h"
#include "host/MessageHandler.h"

namespace {

/// A host that hands out the connected record of the current round and swallows every call.
class FuzzHost final : public HostBridge {
  public:
    int gameMode = GAME_MODE_QUICK_GAME;
    bool isServer = false;
    std::unique_ptr<GameProperties> loadGameProperties() override {
        auto record = std::make_unique<ConnectedMatchProperties>();
        record->gameMode = gameMode;
        record->isServer = isServer;
        record->time = 20;
        return record;
    }
    void sendMessage(int, const std::string&) override {}
    void keyBackClicked() override {}
    void showStatistics(const std::array<int, 12>&, bool) override {}
    void showDescription(int) override {}
    void showResult(int, bool) override {}
    void achievementsPersistency(int, int, int) override {}
};

FuzzHost host;
std::unique_ptr<GameApplication> application;

/// A fresh director with a small headless window that draws nothing, running a new connected layer.
void startMatch(int variant) {
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    if (!director->setBackend(std::make_unique<engine::HeadlessBackend>(engine::Size(320, 180))))
        std::abort();
    director->setAnimationInterval(1.0f / 30.0f);
    director->setDrawingEnabled(false);
    engine::AudioEngine::getInstance()->clearPlayLog();
    host.gameMode = (variant & 1) ? GAME_MODE_BLUETOOTH : GAME_MODE_QUICK_GAME;
    host.isServer = (variant & 2) != 0;
    setHostBridge(&host);
    application = std::make_unique<GameApplication>();
    application->loadGameProperties();
    engine::Scene* scene =
        host.gameMode == GAME_MODE_BLUETOOTH ? BluetoothLayer::scene() : QuickGameLayer::scene();
    if (!scene) std::abort();
    director->runWithScene(scene);
    director->stepFrame();
    // Half of the rounds play a started match.
    if (variant & 4) flickNativeMessage(1, "");
    director->stepFrame();
}

/// The codes worth trying: the protocol's, the control codes a host may deliver, and strangers.
constexpr int CODES[] = {200, 210, 211, 220, 300, 301, 310, 311, 320, 330,
                         340, 350, 1,   20,  100, 101, 102, 103, 999, -1};

/// One round: the first byte picks the match, then messages of [code selector][length][text bytes].
void runRound(const uint8_t* data, size_t size) {
    if (size == 0) return;
    startMatch(data[0]);
    engine::Director* director = engine::Director::getInstance();
    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t selector = data[at++];
        const size_t declared = data[at++];
        const size_t length = std::min(declared, size - at);
        const std::string text(reinterpret_cast<const char*>(data + at), length);
        at += length;
        int code = CODES[selector % (sizeof CODES / sizeof CODES[0])];
        if (code == -1) code = int(int8_t(selector)) * 37;
        flickNativeMessage(code, text);
        // Usually a frame between messages, sometimes a burst, sometimes a long wait (goal pauses, timers).
        const int frames = selector >= 240 ? 120 : (selector & 1);
        for (int i = 0; i < frames; ++i) director->stepFrame();
    }
    for (int i = 0; i < 40; ++i) director->stepFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runRound(data, size);
    return 0;
}

#ifndef FLICK_LIBFUZZER

namespace {

/// A number item: ordinary, extreme, broken or not a number at all.
std::string numberItem(std::mt19937& rng) {
    static const char* const odd[] = {
        "nan",         "-nan",    "inf",  "-inf", "1e999", "-1e999", "1e-999",      "",
        " ",           "abc",     "3abc", "+7",   "--1",   "0x1p4",  "99999999999", "-2147483649",
        "1000.000001", "-1000.5", "2",    "3",    "-1",    "0"};
    switch (rng() % 4) {
        case 0:
            return odd[rng() % (sizeof odd / sizeof odd[0])];
        case 1:
            return std::to_string(int(rng() % 7) - 2);
        default: {
            std::uniform_real_distribution<double> value(-1200.0, 1200.0);
            char text[64];
            std::snprintf(text, sizeof text, "%f", value(rng));
            return text;
        }
    }
}

/// A round's bytes: a structured message text (items of numbers, some missing, some extra) or raw bytes.
std::string messageText(std::mt19937& rng) {
    std::string text;
    if (rng() % 5 == 0) {
        const size_t length = rng() % 64;
        for (size_t i = 0; i < length; ++i) text.push_back(char(rng() % 256));
        return text;
    }
    const int items = int(rng() % 16);
    for (int i = 0; i < items; ++i) text += numberItem(rng) + (rng() % 8 ? ";" : ";;");
    return text;
}

}  // namespace

/// The seeded driver: `flick_fuzz_peer SECONDS [SEED]` runs rounds until SECONDS have passed.
int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1u;
    std::mt19937 rng(seed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long rounds = 0;
    long messages = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::string round(1, char(rng() % 256));
        const int count = 1 + int(rng() % 40);
        for (int i = 0; i < count; ++i) {
            const std::string text = messageText(rng).substr(0, 255);
            round.push_back(char(rng() % 256));
            round.push_back(char(text.size()));
            round += text;
        }
        runRound(reinterpret_cast<const uint8_t*>(round.data()), round.size());
        ++rounds;
        messages += count;
    }
    engine::Director::destroyInstance();
    setHostBridge(nullptr);
    std::printf("flick_fuzz_peer: %ld rounds, %ld messages, seed %u, no crash\n", rounds, messages, seed);
    return 0;
}

#endif
