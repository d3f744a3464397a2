// Fuzzes the replay reader: a replay file is outside input (shared, downloaded, damaged on disk). Texts
// made from a valid replay by mutation (bytes flipped, inserted, deleted, lines swapped, duplicated,
// cut, made huge) and random lines in the grammar's shape are read; every one is either read or refused
// with "SOURCE:LINE: reason" naming a line of the text, and one that is read formats to a text that
// reads back the same. Nothing may crash (the address sanitizer build runs it).
//
// Built as a libFuzzer target with clang (LLVMFuzzerTestOneInput); otherwise main() runs the seeded
// random driver for a bounded time, as the peer message fuzzer does.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "replay/ReplayFile.h"

namespace {

/// A valid replay with every kind of event.
std::string seedReplay() {
    Replay replay;
    replay.program = "flick 1.0";
    replay.started = "2026-12-31T04:00:00Z";
    replay.seed = 99;
    replay.settings.names = {"Zé \"10\"", "Ana"};
    auto add = [&](ReplayEvent::Kind kind, int frame, auto&&... setup) {
        ReplayEvent e;
        e.kind = kind;
        e.frame = frame;
        (setup(e), ...);
        replay.events.push_back(e);
    };
    add(ReplayEvent::Kind::HOST, 0, [](ReplayEvent& e) { e.code = 1; });
    add(ReplayEvent::Kind::DOWN, 3, [](ReplayEvent& e) { e.x = 100.5f, e.y = 200.25f; });
    add(ReplayEvent::Kind::MOVE, 4, [](ReplayEvent& e) { e.x = 90.0f, e.y = 210.0f; });
    add(ReplayEvent::Kind::UP, 5, [](ReplayEvent& e) { e.x = 80.0f, e.y = 220.0f; });
    add(ReplayEvent::Kind::KEY, 6, [](ReplayEvent& e) { e.key = 1, e.early = true; });
    add(ReplayEvent::Kind::TEXT, 7, [](ReplayEvent& e) { e.text = "a b\\c"; });
    add(ReplayEvent::Kind::PEER, 8, [](ReplayEvent& e) { e.code = 200, e.text = "1;2;0.5;0.5;30;1"; });
    add(ReplayEvent::Kind::SCREEN, 9,
        [](ReplayEvent& e) { e.text = "notice", e.first = "T", e.second = "S s"; });
    add(ReplayEvent::Kind::RELOAD, 10, [](ReplayEvent&) {});
    add(ReplayEvent::Kind::SUM, 15, [](ReplayEvent& e) { e.sum = 0x0123456789abcdefull; });
    replay.end.frame = 20;
    replay.end.leftScore = 2;
    return replay.format();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
    return out;
}

std::string randomLine(std::mt19937& rng) {
    static const char* names[] = {"down",   "move", "up",     "cancel", "key", "text",     "host", "peer",
                                  "reload", "sum",  "screen", "end",    "pre", "settings", "seed", "x"};
    static const char* words[] = {"0",
                                  "-1",
                                  "15",
                                  "16",
                                  "4294967296",
                                  "1e30",
                                  "nan",
                                  "inf",
                                  "back",
                                  "down",
                                  "up",
                                  "\\x",
                                  "\\x0",
                                  "\\xzz",
                                  "\\\\",
                                  "notice",
                                  "press",
                                  "dismiss",
                                  "0123456789abcdef",
                                  "{}",
                                  "{\"gameMode\":3}",
                                  "120",
                                  "200"};
    std::string line = std::to_string(int(rng() % 40) - 2);
    line += std::string(" ") + names[rng() % (sizeof names / sizeof *names)];
    for (int n = int(rng() % 5); n > 0; --n)
        line += std::string(" ") + words[rng() % (sizeof words / sizeof *words)];
    return line;
}

std::string mutate(const std::string& base, std::mt19937& rng) {
    std::string text = base;
    std::vector<std::string> parts = lines(text);
    switch (rng() % 8) {
        case 0:  // flip a few bytes
            for (int n = 1 + int(rng() % 4); n > 0 && !text.empty(); --n)
                text[rng() % text.size()] = char(rng());
            return text;
        case 1:  // insert random bytes
            text.insert(rng() % (text.size() + 1), std::string(1 + rng() % 8, char(rng())));
            return text;
        case 2:  // cut anywhere
            return text.substr(0, rng() % (text.size() + 1));
        case 3: {  // swap two lines
            std::swap(parts[rng() % parts.size()], parts[rng() % parts.size()]);
            return joined(parts);
        }
        case 4:  // duplicate a line
            parts.insert(parts.begin() + long(rng() % parts.size()), parts[rng() % parts.size()]);
            return joined(parts);
        case 5:  // a huge line
            parts.insert(parts.begin() + long(rng() % parts.size()),
                         std::string(Replay::MAX_LINE + rng() % 64, 'x'));
            return joined(parts);
        case 6:  // a random line in the grammar's shape
            parts.insert(
                parts.begin() + long(parts.size() < 2 ? parts.size() : 1 + rng() % (parts.size() - 1)),
                randomLine(rng));
            return joined(parts);
        default:  // delete a line
            parts.erase(parts.begin() + long(rng() % parts.size()));
            return joined(parts);
    }
}

/// Reads `text`; aborts when a refusal names no line of it or an accepted replay does not read back.
void check(const std::string& text) {
    Replay replay;
    std::string error;
    if (!Replay::parse(text, "fuzz", replay, error)) {
        const size_t lineCount = lines(text).size();
        int line = 0;
        if (std::sscanf(error.c_str(), "fuzz:%d: ", &line) != 1 || line < 1 || size_t(line) > lineCount + 1) {
            std::fprintf(stderr, "refusal without a line of the text: %s\n", error.c_str());
            std::abort();
        }
        return;
    }
    const std::string again = replay.format();
    Replay reread;
    if (!Replay::parse(again, "again", reread, error) || reread.format() != again) {
        std::fprintf(stderr, "an accepted replay does not read back: %s\n", error.c_str());
        std::abort();
    }
}

}  // namespace

#ifdef FLICK_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
#else
/// The seeded driver: `flick_fuzz_replay SECONDS [SEED]` runs rounds until SECONDS have passed.
int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1u;
    std::mt19937 rng(seed);
    const std::string base = seedReplay();
    check(base);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long rounds = 0, accepted = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::string text = base;
        for (int n = 1 + int(rng() % 3); n > 0; --n) text = mutate(text, rng);
        Replay replay;
        std::string error;
        if (Replay::parse(text, "fuzz", replay, error)) ++accepted;
        check(text);
        ++rounds;
    }
    std::printf("flick_fuzz_replay: %ld texts, %ld read, seed %u, no crash\n", rounds, accepted, seed);
    return 0;
}
#endif
