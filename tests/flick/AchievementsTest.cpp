// The desktop host's medal store: best medal kept, damaged files moved aside, atomic replacement that a
// killed writer cannot break, the data directory made on demand.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/Achievements.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a new directory of its own under /tmp, and TearDown removes it whole. SetUp does
// not make the flick folder that file() points into, so a test that records a medal before calling
// writeRaw also relies on the store to make that folder.
class AchievementsTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        char name[] = "/tmp/flick-achievements-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so name must be a writable array,
        // and dir can be set only after the call.
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file() const { return (dir / "flick" / "achievements.json").string(); }
    void writeRaw(const std::string& text) const {
        fs::create_directories(dir / "flick");
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before a store opens it. Opening also cuts any older content.
        std::ofstream(file()) << text;
    }
    // A file that cannot be opened reads as an empty string, so a caller that must tell missing
    // from empty has to check that the file exists.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(AchievementsTest, TheBestMedalPerDrillAndThemeIsKept) {
    const struct {
        std::vector<int> earned;
        int kept;
    } cases[] = {{{1}, 1}, {{2, 1}, 2}, {{1, 3, 2}, 3}, {{3, 3}, 3}, {{1, 2}, 2}};
    // Every case has its own drill number in the one shared file, so no case sees another's
    // medals. The five entries counted at the end show that each new store kept what the earlier
    // ones had written.
    int drill = 0;
    for (const auto& c : cases) {
        Achievements store(file());
        std::string error;
        // A medal no better than the kept one still counts as success: in {1, 3, 2} the 3 replaces
        // the 1, the 2 changes nothing, and all three calls return true.
        for (int medal : c.earned) ASSERT_TRUE(store.record(drill, medal, 1, error)) << error;
        // A fresh store reads what was written.
        EXPECT_EQ(Achievements(file()).medal(drill, 1), c.kept) << "drill " << drill;
        // Medals are kept by drill and theme together, so the same drill under theme 2 has no
        // value at all, rather than a medal of 0.
        EXPECT_EQ(Achievements(file()).medal(drill, 2), std::nullopt);
        ++drill;
    }
    EXPECT_EQ(Achievements(file()).table().size(), 5u);
}

TEST_F(AchievementsTest, AMedalOutsideOneToThreeIsRejectedWithoutEffect) {
    Achievements store(file());
    std::string error;
    ASSERT_TRUE(store.record(0, 2, 0, error));
    for (int bad : {0, 4, -1}) {
        EXPECT_FALSE(store.record(0, bad, 0, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // The key is {drill, theme} and the value the medal: the 2 recorded first is still the only
    // entry after the three refusals.
    EXPECT_EQ(store.table(), (Achievements::Table{{{0, 0}, 2}}));
}

TEST_F(AchievementsTest, ADamagedFileIsMovedAsideWithOneWarningAndNoMedalIsInvented) {
    // Among these are a text cut before its closing brackets, one that is no JSON, a well-formed
    // one whose medal 7 is out of range, and one with an object where the list belongs. Parsing
    // alone would not catch the last two.
    const char* damaged[] = {"{\"version\":1,\"medals\":[{\"drill\":0,\"theme\":0,\"medal\":3}",
                             "not json at all",
                             "{\"version\":1,\"medals\":[{\"drill\":0,\"theme\":0,\"medal\":7}]}",
                             "{\"version\":1,\"medals\":{\"0\":3}}", ""};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        writeRaw(text);
        Achievements store(file());
        // The capture starts after the constructor, so the warning has to come from the first
        // table() call, when the store reads the file.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.table().empty());
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find("damaged"), std::string::npos);
        EXPECT_NE(warning.find(file()), std::string::npos);
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(dir / "flick")) copies.push_back(entry.path());
        // Exactly one entry: a copy made beside the original would give two. The warning has to
        // name this entry, so that a player can find the old file.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(warning.find(copies[0].string()), std::string::npos) << warning;
        EXPECT_EQ(read(copies[0].string()), text);
        fs::remove(copies[0]);

        // The game goes on: a new medal is kept alone, no other drill appears.
        std::string error;
        // Both the record and the later table() run inside this capture: the store has already
        // warned once and must stay silent from here on.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.record(2, 1, 0, error)) << error;
        EXPECT_EQ(store.table(), (Achievements::Table{{{2, 0}, 1}}));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        fs::remove(file());
    }
}

TEST_F(AchievementsTest, AMissingDirectoryIsCreatedOnTheFirstMedal) {
    const std::string deep = (dir / "a" / "b" / "flick" / "achievements.json").string();
    Achievements store(deep);
    // Asking for the table with no file there gives an empty one. The missing levels a, b and
    // flick have to exist only once record writes.
    EXPECT_TRUE(store.table().empty());
    std::string error;
    ASSERT_TRUE(store.record(4, 3, 2, error)) << error;
    EXPECT_TRUE(fs::exists(deep));
    EXPECT_EQ(Achievements(deep).medal(4, 2), 3);
}

TEST_F(AchievementsTest, AWriterKilledMidWayLeavesAWholeReadableFile) {
    // A child keeps improving medals over many drills; it is killed at some moment while writing. Every
    // time, the file on disk is one whole table (never damaged) and no temporary file is read as it.
    for (int round = 0; round < 6; ++round) {
        fs::remove_all(dir / "flick");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this branch: its outer loop has no end condition and only SIGKILL
        // stops it. If it returned, it would go on through the test and TearDown, removing the
        // directory the parent is reading.
        if (child == 0) {
            Achievements store(file());
            std::string error;
            // Each pass uses a new theme, so each call brings a pair not yet in the table and
            // there is always something to write. 1 + theme % 3 stays within 1 to 3: themes 0, 1,
            // 2, 3 give 1, 2, 3, 1.
            for (int theme = 0;; ++theme)
                for (int drill = 0; drill < 200; ++drill) store.record(drill, 1 + (theme % 3), theme, error);
        }
        ::usleep(useconds_t(20000 + 15000 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Ending by a signal means the child had not exited by itself. waitpid has also returned
        // by now, so no writer is left to change the file during the checks below.
        ASSERT_TRUE(WIFSIGNALED(status));

        Achievements store(file());
        testing::internal::CaptureStderr();
        const Achievements::Table table = store.table();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "round " << round;
        // The writer may be killed before it made the directory.
        std::error_code none;
        // With the error_code a missing directory gives an empty loop, where the plain constructor
        // would throw.
        for (const auto& entry : fs::directory_iterator(dir / "flick", none))
            EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
        if (fs::exists(file())) {
            EXPECT_FALSE(table.empty());
        }
    }
}

TEST_F(AchievementsTest, TheDefaultPathFollowsXdgDataHomeElseHome) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The values are copied because setenv may invalidate what getenv returned. Afterwards xdg and
    // home serve only as null tests, to tell an unset variable from an empty one.
    const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
    ::setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(Achievements::defaultPath(), "/data/x/flick/achievements.json");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    ::setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(Achievements::defaultPath(), "/home/ana/.local/share/flick/achievements.json");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Achievements::defaultPath(), "/home/ana/.local/share/flick/achievements.json");
    // XDG_DATA_HOME is already unset here, so it needs restoring only if it was set before. HOME
    // still holds the test's value and so needs the else branch too.
    if (xdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (home) {
        ::setenv("HOME", savedHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

TEST_F(AchievementsTest, TheTableListsEachDrillAndThemeWithItsMedal) {
    EXPECT_EQ(Achievements::format({}), "no medals yet\n");
    // Drills and fields counted from one, as the menu shows them.
    EXPECT_EQ(Achievements::format({{{0, 1}, 3}, {{4, 0}, 1}}),
              "Drill 1  Field 2  gold\nDrill 5  Field 1  bronze\n");
    // Names of different lengths (accents count once) line up.
    const auto named = [](int drill) {
        // "Ação" is 4 characters but 6 bytes in UTF-8. The longer name has 11 characters and two
        // spaces after it, so the short one needs 9 spaces to reach column 13; padding by bytes
        // would give it 7.
        return drill == 0 ? std::string("Ação") : std::string("Longer name");
    };
    // format also takes a medal of 0, which record refuses, and prints it as "none".
    EXPECT_EQ(Achievements::format({{{0, 2}, 2}, {{1, 0}, 0}}, named),
              "Ação         Field 3  silver\nLonger name  Field 1  none\n");
}

}  // namespace
