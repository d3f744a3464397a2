// Whole matches played by the desktop program's autoplay, headless, with short periods and one seed
// each. Every match is judged from its trace (host calls, host screens and a dump every few frames):
// it reaches the final whistle, the host hears the end once and gets figures that agree with the HUD,
// no turn outlasts its time by more than the bodies need to come to rest, and no state sticks. A run
// with the same seed writes the same trace, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

using Json = nlohmann::json;

namespace {

// Short periods; every fourth seed plays longer ones, in which a turn can use up its 30 s.
int periodSeconds(int seed) {
    return seed % 4 == 0 ? 45 : 20;
}
constexpr int DUMP_EVERY = 5;  // frames between two dumps
constexpr double FRAME_MS = 1000.0 / 30.0;
constexpr int SEEDS = 20;

// Turn limits (milliseconds) of the timed team states.
const std::map<std::string, double> TURN_LIMIT_MS = {
    {"TeamPlayingState", 30000}, {"SelectKickPlayerState", 10000}, {"TeamGKPreparingState", 10000},
    {"TeamKickState", 10000},    {"FaultKickState", 10000},
};
// The longest a flick keeps anything moving: a kick leaves at about 66 m/s and the strong damping (5 per
// second) brings it under 1 m/s within a second; bounces only lose speed. Two seconds leave room for a
// flick released just before the limit.
constexpr double SETTLE_MS = 2000;
// The same layer and team states for longer than this (seconds of unpaused play) means something is
// stuck: the longest regular stretch is a whole turn with its settling.
constexpr double STUCK_MS = 45000;

std::string workDir() {
    std::filesystem::path dir = std::filesystem::path(FLICK_TEST_OUTPUT_DIR) / "soak-runs";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Starts flick with `args`, its errors going to `errorFile`; returns its process id, or -1.
pid_t startFlick(const std::vector<std::string>& args, const std::string& errorFile) {
    std::vector<char*> argv;
    std::string program = FLICK_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for a started flick; returns its exit status (-1 when it did not start or did not exit).
int waitFlick(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int runFlick(const std::vector<std::string>& args, const std::string& errorFile) {
    return waitFlick(startFlick(args, errorFile));
}

std::vector<std::string> matchArgs(int seed, const std::string& trace) {
    return {"--headless",
            "--no-draw",
            "--autoplay",
            "--seed",
            std::to_string(seed),
            "--period",
            std::to_string(periodSeconds(seed)),
            "--mute",
            "--names",
            "Home,Away",
            "--trace",
            trace,
            "--dump-every",
            std::to_string(DUMP_EVERY)};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Trace {
    std::vector<Json> lines;
    std::vector<const Json*> dumps;  // the dumps of a match layer, in frame order
};

Trace readTrace(const std::string& path) {
    Trace trace;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) trace.lines.push_back(Json::parse(line));
    for (const Json& entry : trace.lines)
        if (entry.contains("dump") && entry["dump"].contains("team1")) trace.dumps.push_back(&entry);
    return trace;
}

class SoakTest : public ::testing::TestWithParam<int> {};

TEST_P(SoakTest, AutoplayedMatchEndsWithConsistentFiguresAndNothingStuck) {
    const int seed = GetParam();
    const std::string base = workDir() + "/seed-" + std::to_string(seed);
    const std::string tracePath = base + ".trace";
    ASSERT_EQ(runFlick(matchArgs(seed, tracePath), base + ".stderr"), 0)
        << "flick failed; see " << base << ".stderr";
    const Trace trace = readTrace(tracePath);
    ASSERT_FALSE(trace.dumps.empty()) << tracePath;
    SCOPED_TRACE("trace " + tracePath);

    // The final whistle.
    const Json& last = (*trace.dumps.back())["dump"];
    EXPECT_TRUE(last["matchEnded"].get<bool>());
    EXPECT_EQ(last["layerState"], "SecondPeriodState");

    // Host calls: one end call; every other back-key call brought the pause screen; exactly one set of
    // final figures, after which the final screen shows and is quit.
    int backCalls = 0, pauseScreens = 0, finalScreens = 0, quits = 0;
    std::vector<const Json*> statistics;
    for (const Json& entry : trace.lines) {
        if (entry.value("call", "") == "keyBackClicked") ++backCalls;
        if (entry.value("call", "") == "showStatistics") statistics.push_back(&entry);
        if (entry.value("host", "") == "screen" && entry.value("screen", "") == "pause") ++pauseScreens;
        if (entry.value("host", "") == "screen" && entry.value("screen", "") == "final") ++finalScreens;
        if (entry.value("host", "") == "button" && entry.value("button", "") == "quit") ++quits;
    }
    EXPECT_EQ(backCalls, pauseScreens + 1) << "one end call besides the pauses asked for";
    EXPECT_EQ(finalScreens, 1);
    EXPECT_EQ(quits, 1);
    ASSERT_FALSE(statistics.empty());
    int finalFigures = 0;
    for (const Json* s : statistics) {
        const Json& v = (*s)["values"];
        ASSERT_EQ(v.size(), 13u);
        if (!v[12].get<bool>()) ++finalFigures;
        for (int i : {2, 3, 4, 8, 9, 10}) EXPECT_GE(v[size_t(i)].get<int>(), 0) << "value " << i;
    }
    EXPECT_EQ(finalFigures, 1);
    const Json& figures = (*statistics.back())["values"];
    EXPECT_FALSE(figures[12].get<bool>()) << "the last figures are the final ones";

    // The figures agree with the teams and the HUD (whose sides swap at half time; names tell them apart).
    const Json& team1 = last["team1"];
    const Json& team2 = last["team2"];
    EXPECT_EQ(figures[1].get<int>(), team1["goals"].get<int>());
    EXPECT_EQ(figures[7].get<int>(), team2["goals"].get<int>());
    EXPECT_EQ(figures[2].get<int>(), team1["touches"].get<int>());
    EXPECT_EQ(figures[8].get<int>(), team2["touches"].get<int>());
    EXPECT_EQ(figures[3].get<int>(), team1["kicks"].get<int>());
    EXPECT_EQ(figures[9].get<int>(), team2["kicks"].get<int>());
    EXPECT_EQ(figures[4].get<int>(), team1["faults"].get<int>());
    EXPECT_EQ(figures[10].get<int>(), team2["faults"].get<int>());
    const Json& hud = last["hud"];
    const bool homeLeft = hud["leftName"] == "Home";
    EXPECT_EQ(hud[homeLeft ? "rightName" : "leftName"], "Away");
    EXPECT_EQ(std::to_string(figures[1].get<int>()),
              hud[homeLeft ? "leftScore" : "rightScore"].get<std::string>());
    EXPECT_EQ(std::to_string(figures[7].get<int>()),
              hud[homeLeft ? "rightScore" : "leftScore"].get<std::string>());
    // Both sides moved (a foul kick counts a move but neither a touch nor a kick).
    for (const char* side : {"team1", "team2"}) {
        int moves = 0;
        for (const Json* entry : trace.dumps)
            moves = std::max(moves, (*entry)["dump"][side]["moves"].get<int>());
        EXPECT_GT(moves, 0) << side << " never moved";
    }

    // Turns: within a stretch of one timed state, the turn timer never passes the limit by more than the
    // settling time, and the unpaused time in it does not either (a timer that restarts or stops in the
    // middle of a turn would show here).
    for (const char* side : {"team1", "team2"}) {
        std::string state;
        double lastTimer = 0, activeMs = 0, worstTimer = 0, worstActive = 0;
        for (size_t i = 0; i < trace.dumps.size(); ++i) {
            const Json& dump = (*trace.dumps[i])["dump"];
            const Json& team = dump[side];
            const std::string now = team["state"];
            const double timer = team["timerMillis"].get<double>();
            if (now != state || timer < lastTimer) activeMs = 0;  // a new turn (or a new state)
            state = now;
            lastTimer = timer;
            auto limit = TURN_LIMIT_MS.find(now);
            if (limit == TURN_LIMIT_MS.end() || dump["matchEnded"].get<bool>()) continue;
            if (!dump["paused"].get<bool>() && i > 0) activeMs += DUMP_EVERY * FRAME_MS;
            worstTimer = std::max(worstTimer, timer - limit->second);
            worstActive = std::max(worstActive, activeMs - limit->second);
            EXPECT_LE(timer, limit->second + SETTLE_MS)
                << side << " " << now << " at frame " << (*trace.dumps[i])["frame"];
            EXPECT_LE(activeMs, limit->second + SETTLE_MS + DUMP_EVERY * FRAME_MS)
                << side << " " << now << " at frame " << (*trace.dumps[i])["frame"];
        }
        RecordProperty(std::string(side) + "_worst_overrun_ms", int(worstTimer));
    }

    // Watchdog: the layer's and both teams' states never stand still for long in unpaused play, and a
    // period never runs far beyond its clock.
    std::string key;
    double sameMs = 0, periodMs = 0;
    std::string period;
    for (const Json* entry : trace.dumps) {
        const Json& dump = (*entry)["dump"];
        if (dump["matchEnded"].get<bool>()) break;
        const std::string now = dump["layerState"].get<std::string>() + "/" +
                                dump["team1"]["state"].get<std::string>() + "/" +
                                dump["team2"]["state"].get<std::string>();
        if (now != key) sameMs = 0;
        key = now;
        if (dump["layerState"] != period) periodMs = 0;
        period = dump["layerState"];
        if (!dump["paused"].get<bool>()) sameMs += DUMP_EVERY * FRAME_MS;
        periodMs += DUMP_EVERY * FRAME_MS;
        EXPECT_LE(sameMs, STUCK_MS) << "stuck in " << now << " at frame " << (*entry)["frame"];
        // After its clock, a period waits for a side to play at rest: a turn, or a shot or foul kick.
        EXPECT_LE(periodMs, (periodSeconds(seed) + 120) * 1000.0)
            << period << " at frame " << (*entry)["frame"];
    }

    if (!HasFailure()) {
        std::filesystem::remove(tracePath);
        std::filesystem::remove(base + ".stderr");
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Range(1, SEEDS + 1));

// The long soak: FLICK_SOAK_LONG matches (seeds from 1001 on), the same checks on each. Without the
// variable it holds no test, so that an ordinary run (and the listing CTest reads) never plays it.
int longSoakMatches() {
    const char* text = std::getenv("FLICK_SOAK_LONG");
    const int matches = text ? std::atoi(text) : 0;
    return std::clamp(matches, 0, 100000);
}
INSTANTIATE_TEST_SUITE_P(LongSeeds, SoakTest, ::testing::Range(1001, 1001 + longSoakMatches()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SoakTest);

TEST(SoakReplay, SameSeedGivesTheSameTraceByteForByte) {
    const std::string base = workDir() + "/replay";
    const int seed = 4242;
    // The three matches side by side.
    const pid_t a1 = startFlick(matchArgs(seed, base + "-a.trace"), base + "-a.stderr");
    const pid_t b1 = startFlick(matchArgs(seed, base + "-b.trace"), base + "-b.stderr");
    const pid_t c1 = startFlick(matchArgs(seed + 1, base + "-c.trace"), base + "-c.stderr");
    const int statusA = waitFlick(a1), statusB = waitFlick(b1), statusC = waitFlick(c1);
    ASSERT_EQ(statusA, 0);
    ASSERT_EQ(statusB, 0);
    ASSERT_EQ(statusC, 0);
    const std::string a = readFile(base + "-a.trace"), b = readFile(base + "-b.trace");
    const std::string c = readFile(base + "-c.trace");
    ASSERT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << "two runs with seed " << seed << " differ: " << base << "-a.trace, -b.trace";
    EXPECT_NE(a, c) << "another seed plays another match";
    if (!HasFailure())
        for (const char* run : {"-a", "-b", "-c"}) {
            std::filesystem::remove(base + run + ".trace");
            std::filesystem::remove(base + run + ".stderr");
        }
}

}  // namespace
