// The replay file: what is written reads back exactly (floats, texts with any bytes, every event), and
// what is wrong is refused with its line and what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "replay/ReplayFile.h"
#include "replay/ReplayLibrary.h"

namespace {

Replay sample() {
    Replay replay;
    replay.program = "flick 1.0";
    replay.started = "2026-12-31T04:00:00Z";
    // The largest 64-bit unsigned value, which would not survive a trip through a signed integer
    // or a double.
    replay.seed = 18446744073709551615ull;
    replay.clockMillis = 5000;
    replay.size = engine::Size(800, 480);
    replay.language = engine::LanguageType::PORTUGUESE;
    replay.settings.gameMode = GAME_MODE_BLUETOOTH;
    replay.settings.names = {"Zé \"10\" \\ ok", std::string("tab\there\x01")};
    replay.settings.isServer = true;
    ReplayEvent down;
    down.kind = ReplayEvent::Kind::DOWN;
    down.frame = 2;
    down.id = 3;
    // 0.1 has no exact binary form, so enough digits must be written to give back the very same
    // float.
    down.x = 0.1f;
    down.y = -1234.5678f;
    ReplayEvent text;
    text.kind = ReplayEvent::Kind::TEXT;
    text.frame = 2;
    text.early = true;
    // A space, a backslash, a line break and a byte that is not valid UTF-8 would break a format
    // made of lines and words unless they are escaped.
    text.text = std::string("a b\\\n\xff\xc3\xa9");
    ReplayEvent peer;
    peer.kind = ReplayEvent::Kind::PEER;
    peer.frame = 9;
    peer.code = 330;
    peer.text = "1.5;;2;";
    ReplayEvent screen;
    screen.kind = ReplayEvent::Kind::SCREEN;
    screen.frame = 9;
    screen.text = "notice";
    screen.first = "WAITING FOR THE OTHER PLAYER";
    // An empty text must come back as empty and not vanish from the line.
    screen.second = "";
    ReplayEvent sum;
    sum.kind = ReplayEvent::Kind::SUM;
    sum.frame = 15;
    sum.sum = 0xfedcba9876543210ull;
    // The frames run 2, 2, 9, 9, 15. Equal frames may follow each other, but the reader refuses a
    // frame that goes back.
    replay.events = {down, text, peer, screen, sum};
    replay.end.frame = 15;
    replay.end.leftScore = 3;
    replay.end.rightScore = 1;
    replay.end.state = 42;
    return replay;
}

TEST(ReplayFile, WhatIsWrittenReadsBackExactly) {
    const Replay written = sample();
    Replay read;
    std::string error;
    ASSERT_TRUE(Replay::parse(written.format(), "t", read, error)) << error;
    // Equal texts alone would not show a field that the writer leaves out, as it would be missing
    // from both. The checks of single fields below cover that.
    EXPECT_EQ(read.format(), written.format());
    EXPECT_EQ(read.seed, written.seed);
    EXPECT_EQ(read.clockMillis, 5000);
    EXPECT_EQ(read.language, engine::LanguageType::PORTUGUESE);
    EXPECT_EQ(read.settings.names, written.settings.names);
    EXPECT_TRUE(read.settings.isServer);
    ASSERT_EQ(read.events.size(), 5u);
    EXPECT_EQ(read.events[0].x, 0.1f);
    EXPECT_EQ(read.events[0].y, -1234.5678f);
    EXPECT_EQ(read.events[0].id, 3);
    EXPECT_EQ(read.events[1].text, written.events[1].text);
    EXPECT_TRUE(read.events[1].early);
    EXPECT_EQ(read.events[2].text, "1.5;;2;");
    EXPECT_EQ(read.events[3].first, "WAITING FOR THE OTHER PLAYER");
    EXPECT_EQ(read.events[3].second, "");
    EXPECT_EQ(read.events[4].sum, 0xfedcba9876543210ull);
    // Ten header lines and then the fifth event: 10 + 5 = 15.
    EXPECT_EQ(read.events[4].line, 15);
    EXPECT_EQ(read.end.leftScore, 3);
    EXPECT_EQ(read.end.state, 42u);
}

TEST(ReplayFile, BadLinesAreRefusedWithTheirLine) {
    const std::string good = sample().format();
    // Finds the line break before the first event, which is at frame 2, and steps over it. Text
    // cut here ends with a whole header line and goes on with a whole event line.
    const size_t firstEvent = good.find("\n2 ") + 1;  // line 11
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"another version", "flick-replay 2\n" + good.substr(good.find('\n') + 1),
         "t:1: replay format version '2' is not read here"},
        {"not a replay", "PK\x03\x04\n", "t:1: not a flick replay"},
        {"unknown header", good.substr(0, firstEvent) + "colour red\n" + good.substr(firstEvent),
         "t:11: unknown header line 'colour'"},
        {"header twice", good.substr(0, firstEvent) + "seed 4\n" + good.substr(firstEvent),
         "t:11: the header has 'seed' twice"},
        {"past frame", good.substr(0, firstEvent) + "5 key back down\n" + good.substr(firstEvent),
         "t:12: an event for frame 2, which is already past"},
        {"touch far away", good.substr(0, firstEvent) + "1 down 0 90000 1\n" + good.substr(firstEvent),
         "t:11: 'down' needs X Y within ten window sizes"},
        {"touch number", good.substr(0, firstEvent) + "1 up 16 1 1\n" + good.substr(firstEvent),
         "t:11: 'up' needs a touch number from 0 to 15"},
        {"peer control code", good.substr(0, firstEvent) + "1 peer 120\n" + good.substr(firstEvent),
         "t:11: 'peer' code 120 is a control code"},
        {"bad escape", good.substr(0, firstEvent) + "1 host 5 a\\q\n" + good.substr(firstEvent),
         "t:11: 'host' has a bad escape"},
        {"garbage", good.substr(0, firstEvent) + "1 \x7f\n" + good.substr(firstEvent),
         "t:11: unexpected byte 0x7F at column 3"},
        {"bad settings",
         good.substr(0, good.find("settings ")) + "settings {\"gameMode\":9}\n" + good.substr(firstEvent - 0),
         "t:10: the settings have"},
        {"after the end", good + "16 key back down\n", "t:17: nothing may follow the end line"},
        {"no end", good.substr(0, good.rfind("15 end")),
         "the file is truncated: it ends without its end line"},
        {"no line end", good.substr(0, good.size() - 1), "t:16: the file is truncated"},
    };
    for (const Case& c : cases) {
        Replay read;
        std::string error;
        EXPECT_FALSE(Replay::parse(c.text, "t", read, error)) << c.name;
        // The expected words may stand anywhere in the message, so a row can give just its start,
        // as "the settings have" does.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST(ReplayFile, SavedAtomicallyAndKeptFifty) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / "flick-replay-library-test";
    fs::remove_all(data);
    // Must come before the first ReplayLibrary call, so that saving and pruning work in the test's
    // directory and not on the user's own replays.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    Replay replay = sample();
    std::string error;
    for (int i = 0; i < 53; ++i) {
        char started[32];
        std::snprintf(started, sizeof started, "2026-12-31T04:%02d:00Z", i);
        replay.started = started;
        ASSERT_TRUE(replay.save(ReplayLibrary::newPath(replay.started, "quick"), error)) << error;
        // Pruning follows each save, so the last three saves push out minutes 00, 01 and 02, and
        // minute 03 is the oldest one left.
        ReplayLibrary::prune();
    }
    const std::vector<ReplayLibrary::Entry> kept = ReplayLibrary::list();
    ASSERT_EQ(kept.size(), ReplayLibrary::KEEP);
    EXPECT_EQ(kept.front().started, "2026-12-31 04:52");  // newest first
    EXPECT_EQ(kept.back().started, "2026-12-31 04:03");   // the three oldest went
    EXPECT_EQ(kept.front().score, "3 - 1");
    // The mode comes from the replay's settings, not from the word "quick" that was given to
    // newPath.
    EXPECT_EQ(kept.front().mode, "bluetooth");
    EXPECT_EQ(kept.front().length, "0:00");
    // No temporary file is left beside them.
    for (const auto& entry : fs::directory_iterator(ReplayLibrary::directory()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    fs::remove_all(data);
}

}  // namespace

// The question on closing the window is a host call of its own: written, read back, and a close with
// words after it refused.
TEST(ReplayFile, TheQuestionOnClosingReadsBack) {
    Replay replay = sample();
    ReplayEvent close;
    close.kind = ReplayEvent::Kind::SCREEN;
    close.frame = 12;
    close.text = "close";
    // Goes in before the last event, because frame 12 has to stand between 9 and 15.
    replay.events.insert(replay.events.end() - 1, close);
    Replay read;
    std::string error;
    ASSERT_TRUE(Replay::parse(replay.format(), "t", read, error)) << error;
    EXPECT_EQ(read.format(), replay.format());
    ASSERT_EQ(read.events.size(), replay.events.size());
    // There are six events now, and the new one is last but one, at index 6 - 2 = 4.
    EXPECT_EQ(read.events[read.events.size() - 2].text, "close");

    std::string text = replay.format();
    const size_t at = text.find("screen close");
    ASSERT_NE(at, std::string::npos);
    // "screen close" is 12 characters long, so the extra word lands right behind it and the line
    // reads "screen close now".
    text.insert(at + 12, " now");
    EXPECT_FALSE(Replay::parse(text, "t", read, error));
    EXPECT_NE(error.find("close"), std::string::npos) << error;
}
