/*
 * Checks how settings are stored and how they join the command line. The store tests save and load
 * a JSON file in a directory made for the test, then look at the settings, the warning and the
 * files left on disk. The option tests parse arguments first and then call applyStoredSettings,
 * which fills in what the arguments left open. Picture paths are followed from both sources.
 * Environment variables, the current directory and permissions are put back after a change, since
 * later tests or the clean-up depend on them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "run/Options.h"
#include "shell/Shell.h"
#include "store/PictureFile.h"
#include "store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// Puts the program name in front, as parseOptions expects a whole argv. A refused argument fails
// the calling test but does not stop it, so the options are returned either way.
Options parsed(std::initializer_list<const char*> args) {
    std::vector<const char*> argv{"flick"};
    argv.insert(argv.end(), args.begin(), args.end());
    Options options;
    std::string error;
    EXPECT_TRUE(parseOptions(int(argv.size()), argv.data(), options, error)) << error;
    return options;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the test's name keep runs that happen at the same time out of
        // each other's directory.
        dir_ = fs::temp_directory_path() / ("flick-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by a run that broke off is removed first, since some tests count the
        // files they find.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Gives a path below dir_ without creating anything, so a test can also name a file or
    // directory that does not exist yet.
    std::string path(const std::string& name = "flick/settings.json") const { return (dir_ / name).string(); }
    // Creates the parent directories as well, because opening an ofstream does not.
    static void write(const std::string& file, const std::string& text) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << text;
    }
    static std::string read(const std::string& file) {
        std::stringstream s;
        s << std::ifstream(file).rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(SettingsStoreTest, SavedSettingsReadBackTheSameAndLeaveNoTemporaryFile) {
    SettingsStore store(path());
    StoredSettings settings;
    settings.names = {"Zé \"10\"", "Ana"};
    const std::string picture = (dir_ / "me.png").string();
    // These eight bytes are the PNG signature. The picture must exist and look like one, or load
    // would add a warning and the check for an empty warning below would fail.
    std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
    settings.pictures = {picture, ""};
    settings.teams = {7, 0};
    settings.uniforms = {11, 3};
    settings.theme = 2;
    settings.periodSeconds = 300;
    settings.language = "pt";
    settings.soundVolume = 40;
    settings.musicVolume = 0;
    settings.fullscreen = true;
    settings.joinAddress = "192.168.1.4:7777";
    settings.hostPort = 9000;
    settings.howToPlaySeen = true;
    std::string error;
    ASSERT_TRUE(store.save(settings, error)) << error;  // the directory is created on the way
    std::string warning;
    // Compares the whole structure, so a setting that is saved but not loaded, or the other way
    // round, shows up here.
    EXPECT_EQ(store.load(warning), settings);
    EXPECT_EQ(warning, "");
    for (const auto& entry : fs::directory_iterator(dir_ / "flick"))
        EXPECT_EQ(entry.path().filename(), "settings.json") << "left beside it";

    // A second save replaces the first whole.
    settings.names[0] = "Rui";
    ASSERT_TRUE(store.save(settings, error)) << error;
    EXPECT_EQ(store.load(warning).names[0], "Rui");
}

TEST_F(SettingsStoreTest, NoFileGivesTheDefaultsQuietly) {
    // Starts with text in it to show that load clears the warning and does not just leave it
    // alone.
    std::string warning = "stale";
    EXPECT_EQ(SettingsStore(path()).load(warning), StoredSettings());
    EXPECT_EQ(warning, "");
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideWithAWarningAndDefaultsAreUsed) {
    // Four kinds of damage: JSON that breaks off, text that is no JSON, valid JSON that is not an
    // object, and an empty file.
    for (const char* damaged : {"{\"theme\": 1,", "not json at all", "[1, 2, 3]", ""}) {
        SCOPED_TRACE(damaged);
        write(path(), damaged);
        std::string warning, keptAs;
        EXPECT_EQ(SettingsStore(path()).load(warning, &keptAs), StoredSettings());
        EXPECT_NE(warning.find("damaged"), std::string::npos) << warning;
        EXPECT_NE(warning.find(path()), std::string::npos) << warning;
        EXPECT_FALSE(fs::exists(path()));
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(dir_ / "flick")) copies.push_back(entry.path());
        // Exactly one file may be left, the copy. Its name has to be in the warning, and its bytes
        // must be the ones that were written.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(warning.find(copies[0].string()), std::string::npos) << warning;
        EXPECT_EQ(read(copies[0].string()), damaged);
        EXPECT_EQ(keptAs, copies[0].string()) << "where the window says the old file is";
        // Removes the copy so that the next round again finds just one.
        fs::remove(copies[0]);
    }
    // A sound file, or a value out of range, moves nothing aside.
    write(path(), R"({"theme": 7})");
    // Filled beforehand, so the check below proves that load empties it when no file was moved.
    std::string warning, keptAs = "stale";
    SettingsStore(path()).load(warning, &keptAs);
    EXPECT_EQ(keptAs, "");
}

TEST_F(SettingsStoreTest, AValueOfTheWrongKindKeepsItsDefaultAndTheOthersAreRead) {
    struct Case {
        const char* json;
        const char* key;
    };
    // Each row spoils one key, by its type, its range or the number of its entries. A pair is
    // judged as a whole: in ["a", 5] the good first name is dropped too. 86401 is one second more
    // than a day.
    const Case cases[] = {
        {R"({"theme": 3})", "theme"},
        {R"({"theme": "1"})", "theme"},
        {R"({"teams": [1]})", "teams"},
        {R"({"uniforms": [1, 12]})", "uniforms"},
        {R"({"names": ["a", 5]})", "names"},
        {R"({"names": ["\u00ff\u00fe", "x"], "pictures": "me.png"})", "pictures"},
        {R"({"periodSeconds": 0})", "periodSeconds"},
        {R"({"periodSeconds": 86401})", "periodSeconds"},
        {R"({"periodSeconds": 1.5})", "periodSeconds"},
        {R"({"soundVolume": 101})", "soundVolume"},
        {R"({"language": "fr"})", "language"},
        {R"({"fullscreen": 1})", "fullscreen"},
        {R"({"hostPort": 0})", "hostPort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string text = c.json;
        // Position 1 is just behind the opening brace, so the first row becomes {"musicVolume":
        // 30, "theme": 3}.
        text.insert(1, R"("musicVolume": 30, )");
        write(path(), text);
        std::string warning;
        const StoredSettings loaded = SettingsStore(path()).load(warning);
        EXPECT_NE(warning.find(std::string("'") + c.key + "'"), std::string::npos) << warning;
        EXPECT_EQ(loaded.musicVolume, 30);  // the good value beside it is kept
        StoredSettings expected;
        expected.musicVolume = 30;
        if (std::string(c.key) == "pictures") expected.names = {"\u00ff\u00fe", "x"};
        // Everything but the good values must equal the defaults, which also shows that the bad
        // value left no trace.
        EXPECT_EQ(loaded, expected);
        EXPECT_TRUE(fs::exists(path()));  // a readable file stays where it is
    }
}

TEST_F(SettingsStoreTest, AFailedSaveReportsWhyAndKeepsTheOldFile) {
    write(path(), R"({"theme": 2})");
    // The directory cannot be created where a file stands.
    write(path("blocked"), "a file");
    std::string error;
    // "blocked" is a plain file, so no directory can be made below it, and the message has to name
    // it.
    EXPECT_FALSE(SettingsStore(path("blocked/flick/settings.json")).save(StoredSettings(), error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;
    // Nor can the file be replaced by a temporary file in a read-only directory (unless run as root).
    fs::permissions(dir_ / "flick", fs::perms::owner_read | fs::perms::owner_exec);
    // Tries to create a file to learn whether the permissions hold for this user. Root may write
    // anyway, and then the checks below would not apply.
    const bool enforced = !std::ofstream(path("flick/probe"));
    error.clear();
    const bool saved = SettingsStore(path()).save(StoredSettings(), error);
    // Given back before the checks, because TearDown cannot delete files from a directory it may
    // not write to.
    fs::permissions(dir_ / "flick", fs::perms::owner_all);
    if (enforced) {
        EXPECT_FALSE(saved);
        EXPECT_NE(error.find(path() + "': cannot create a temporary file beside it"), std::string::npos)
            << error;
        // The old text must still be there whole, so a failed save may not have emptied or cut the
        // file.
        EXPECT_EQ(read(path()), R"({"theme": 2})");
    }
}

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copies the values before the first setenv, since the pointers from getenv may not stay valid
    // once the environment changes.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), "/cfg/flick/settings.json");
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(SettingsStore::defaultPath(), "/home/ana/.config/flick/settings.json");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::defaultPath(), "/home/ana/.config/flick/settings.json");
    ::unsetenv("HOME");
    // With neither variable there is no place for the file, and the path is empty.
    EXPECT_EQ(SettingsStore::defaultPath(), "");
    // Both variables are unset at this point, so one that was not set before needs nothing more.
    // The pointers are only tested for null here; the text comes from the copies.
    if (savedXdg) ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

TEST(StoredSettingsOnTheCommandLine, OptionsGivenWinAndTheRestComesFromTheStore) {
    // The picture has to be a real file with a PNG signature, as applyStoredSettings passes on
    // just what the picture check accepts.
    const std::string picture =
        (fs::temp_directory_path() / ("flick-rui-" + std::to_string(::getpid()) + ".png")).string();
    std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
    StoredSettings stored;
    stored.names = {"Rui", ""};
    stored.pictures = {picture, ""};
    stored.teams = {5, 6};
    stored.uniforms = {7, 8};
    stored.theme = 2;
    stored.periodSeconds = 60;
    stored.language = "pt";
    stored.fullscreen = true;

    Options fromStore = parsed({"--headless"});
    applyStoredSettings(fromStore, stored);
    // The stored second name is empty, so the default name is used, and in Portuguese because the
    // stored language is "pt".
    EXPECT_EQ(fromStore.names, std::make_pair(std::string("Rui"), std::string("Jogador 2")));
    EXPECT_EQ(fromStore.pictures, std::make_pair(picture, std::string("")));
    // The file is needed up to applyStoredSettings. The second half of the test does not look at
    // pictures.
    fs::remove(picture);
    EXPECT_EQ(fromStore.teams, std::make_pair(5, 6));
    EXPECT_EQ(fromStore.uniforms, std::make_pair(7, 8));
    EXPECT_EQ(fromStore.theme, 2);
    EXPECT_EQ(fromStore.periodSeconds, 60);
    EXPECT_EQ(fromStore.language, engine::LanguageType::PORTUGUESE);
    EXPECT_TRUE(fromStore.fullscreen);

    // Leaves out --uniforms on purpose, so one result mixes both sources: teams 1,2 from the
    // arguments and uniforms 7,8 from the store. Theme 0 shows that a given zero counts as given
    // and is not replaced by the stored 2.
    Options given = parsed(
        {"--headless", "--names", "A,B", "--teams", "1,2", "--theme", "0", "--period", "10", "--lang", "en"});
    applyStoredSettings(given, stored);
    EXPECT_EQ(given.names, std::make_pair(std::string("A"), std::string("B")));
    EXPECT_EQ(given.teams, std::make_pair(1, 2));
    EXPECT_EQ(given.uniforms, std::make_pair(7, 8));
    EXPECT_EQ(given.theme, 0);
    EXPECT_EQ(given.periodSeconds, 10);
    EXPECT_EQ(given.language, engine::LanguageType::ENGLISH);
}

TEST(StoredSettingsOnTheCommandLine, WithoutAStoredLanguageTheLocaleDecides) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        engine::LanguageType expected;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty value counts as not set, so
    // the second row falls through to LC_MESSAGES. A value that is set but not Portuguese still
    // decides: "C.UTF-8" gives English although LANG says pt_PT.
    const Case cases[] = {
        {"pt_BR.UTF-8", nullptr, "en_GB.UTF-8", engine::LanguageType::PORTUGUESE},
        {"", "pt_PT.UTF-8", nullptr, engine::LanguageType::PORTUGUESE},
        {nullptr, nullptr, "pt_PT", engine::LanguageType::PORTUGUESE},
        {nullptr, nullptr, "de_DE.UTF-8", engine::LanguageType::ENGLISH},
        {"C.UTF-8", nullptr, "pt_PT", engine::LanguageType::ENGLISH},
        {nullptr, nullptr, nullptr, engine::LanguageType::ENGLISH},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    // Tells a variable that was unset from one that was empty, as both leave an empty string in
    // saved.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    for (const Case& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        // A null in the row unsets the variable, so nothing from the machine's own locale or from
        // the row before gets in.
        for (int i = 0; i < 3; ++i) values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        Options options = parsed({"--headless"});
        // Default settings hold no language, which leaves the choice to the locale.
        applyStoredSettings(options, StoredSettings());
        EXPECT_EQ(options.language, c.expected) << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
    }
    for (int i = 0; i < 3; ++i) had[i] ? ::setenv(names[i], saved[i].c_str(), 1) : ::unsetenv(names[i]);
}

// A player's picture passes one check wherever its path comes from: the command line refuses what the
// check refuses, and the settings file keeps the default picture for it (with a warning), without
// blocking on a FIFO or reading a device.
TEST_F(SettingsStoreTest, APicturePassesTheSameCheckFromTheCommandLineAndFromTheSettingsFile) {
    const fs::path dir = dir_ / "pictures";
    fs::create_directories(dir);
    auto file = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    // The length is given because these are raw bytes: 8 for the signature and 5 for " rest" make
    // 13.
    file("a.png", std::string("\x89PNG\r\n\x1a\n rest", 13));
    file("b.jpg", std::string("\xFF\xD8\xFF\xE0 rest of it", 15));
    // Named as a PNG but holding GIF bytes, so the check must go by the content and not by the
    // ending.
    file("c.png", "GIF89a and more");
    file("d.png", "\x89PN");  // too short to tell
    fs::create_directories(dir / "e.png");
    ::mkfifo((dir / "f.png").c_str(), 0600);
    // Reading this to its end would never finish, and opening the FIFO above for reading would
    // wait for a writer. The check has to settle both by the file's type before it reads.
    fs::create_symlink("/dev/zero", dir / "g.png");
    // A link is judged by what it points to, so this one passes and the link to the device does
    // not.
    fs::create_symlink(dir / "a.png", dir / "h.png");
    struct Case {
        const char* name;
        const char* problem;  ///< empty: a picture
    } const cases[] = {
        {"a.png", ""},
        {"b.jpg", ""},
        {"c.png", "it is not a PNG or JPEG picture"},
        {"d.png", "it is not a PNG or JPEG picture"},
        {"e.png", "it is a directory"},
        {"f.png", "it is not a regular file"},
        {"g.png", "it is not a regular file"},
        {"h.png", ""},
        {"missing.png", "No such file or directory"},
    };
    const std::string good = (dir / "a.png").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        EXPECT_EQ(pictureFileProblem(path), c.problem);

        // The second picture is good in each row, so whatever is refused is due to the first.
        const std::string pair = path + "," + good;
        const char* argv[] = {"flick", "--headless", "--pictures", pair.c_str()};
        Options options;
        std::string error;
        const bool accepted = parseOptions(4, argv, options, error);
        // An empty problem text means the picture is fine, so parsing must succeed exactly then.
        EXPECT_EQ(accepted, *c.problem == 0) << error;
        if (!accepted) {
            EXPECT_NE(error.find(std::string("'") + path + "': " + c.problem), std::string::npos) << error;
        }

        // Needs this-> because the local path hides the method of the same name.
        write(this->path(), R"({"pictures": [")" + path + R"(", ")" + good + R"("]})");
        std::string warning;
        const StoredSettings loaded = SettingsStore(this->path()).load(warning);
        // Loading keeps the path even when the check fails and adds a warning. The path is dropped
        // later, in applyStoredSettings, so the picture can work again once the file is back.
        EXPECT_EQ(loaded.pictures[0], path) << "kept in the settings for the next run";
        Options applied = parsed({"--headless"});
        applyStoredSettings(applied, loaded);
        // Stops here if no pictures were set, since the lines below read through the value.
        ASSERT_TRUE(applied.pictures);
        // A refused picture becomes the empty path, and the good one beside it stays.
        EXPECT_EQ(applied.pictures->first, *c.problem ? "" : path) << "the game is given what passes";
        EXPECT_EQ(applied.pictures->second, good);
        if (*c.problem) {
            EXPECT_NE(warning.find(std::string("'") + path + "' in 'pictures': " + c.problem),
                      std::string::npos)
                << warning;
        } else {
            EXPECT_EQ(warning, "");
        }
    }
}

// A relative picture path is made absolute, from either source, since the game looks relative paths up
// under its asset directory.
TEST_F(SettingsStoreTest, ARelativePictureComesBackAbsolute) {
    const fs::path saved = fs::current_path();
    // Relative paths are looked up from the current directory, so both ways of reading must run
    // while it is dir_.
    fs::current_path(dir_);
    std::ofstream(dir_ / "me.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
    write(path(), R"({"pictures": ["me.png", ""]})");
    std::string warning;
    const StoredSettings loaded = SettingsStore(path()).load(warning);
    Options fromStore = parsed({"--headless"});
    applyStoredSettings(fromStore, loaded);
    const char* argv[] = {"flick", "--headless", "--pictures", "me.png,me.png"};
    Options options;
    std::string error;
    const bool accepted = parseOptions(4, argv, options, error);
    // Goes back before any check, since a failed ASSERT leaves the test at once and the later
    // tests would then run in a directory that TearDown has deleted.
    fs::current_path(saved);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(fromStore.pictures->first, (dir_ / "me.png").string());
    // Must hold before the next line, as options.pictures may be unset when parsing fails.
    ASSERT_TRUE(accepted) << error;
    EXPECT_EQ(options.pictures->first, (dir_ / "me.png").string());
}

}  // namespace
