// The command line: what each option sets, what the options say together, and the message a bad one
// gets. The help is made from the same table the parser reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/GameProperties.h"
#include "run/Options.h"

namespace {

// Gives the words to the parser as a shell would and returns its answer. The settings land in
// options; when the answer is false, error holds the message.
bool parse(const std::vector<const char*>& words, Options& options, std::string& error) {
    // Index 0 is the program's name, as in main's argv, so the words under test start at index 1:
    // {"--period", "1"} makes a count of 3.
    std::vector<const char*> argv{"flick"};
    // Only the pointers are copied, which is enough because the words are string literals. Unlike
    // main's argv, the list has no null after its last word, so the count is what marks its end.
    argv.insert(argv.end(), words.begin(), words.end());
    return parseOptions(int(argv.size()), argv.data(), options, error);
}

// A command line that must parse, with a condition on the result instead of a whole expected
// Options, so a case names just the fields it is about.
struct Accepted {
    std::vector<const char*> words;
    // The conditions are joined with &&, so a failure tells which case broke but not which field.
    std::function<bool(const Options&)> holds;
    const char* what;
};

TEST(OptionsTest, EachOptionSetsWhatItNames) {
    // Some rows matter for what they leave out. --help with --frames 3 passes though --frames
    // without --headless is refused in the next test, because help skips the checks between
    // options. The times 1.5 and 4 are exact in binary, so comparing floats with == is sound.
    const std::vector<Accepted> cases = {
        {{"--headless"},
         [](const Options& o) { return o.headless && o.gameMode == GAME_MODE_PASS_AND_PLAY; },
         "defaults to pass and play"},
        {{"--mode", "training", "--drill", "3", "--away"},
         [](const Options& o) { return o.gameMode == GAME_MODE_TRAINING && o.drill == 3 && o.away; },
         "a drill"},
        {{"--mode=bluetooth", "--listen", "0"},
         [](const Options& o) { return o.gameMode == GAME_MODE_BLUETOOTH && o.listenPort == 0; },
         "value after ="},
        {{"--listen", "127.0.0.1:7000", "--port-file", "p"},
         [](const Options& o) {
             // The value splits at the colon into host and port 7000, while the row above gives a
             // port alone. No --mode is given, so the quick game comes from --listen itself.
             return o.gameMode == GAME_MODE_QUICK_GAME && o.listenHost == "127.0.0.1" &&
                    o.listenPort == 7000 && o.portFile == "p";
         },
         "a link defaults to the quick mode"},
        {{"--connect", "example.org:9"},
         [](const Options& o) { return o.connectHost == "example.org" && o.connectPort == 9; },
         "connect"},
        {{"--headless", "--autoplay", "--record", "m.flickreplay"},
         [](const Options& o) { return o.record == "m.flickreplay" && !o.replay; },
         "a run recorded"},
        {{"--replay", "m.flickreplay", "--headless", "--verify", "--trace", "-"},
         [](const Options& o) { return o.replay == "m.flickreplay" && o.verify && o.trace == "-"; },
         "a replay verified, traced"},
        {{"--replay", "m.flickreplay", "--video", "v.mp4", "--from", "1.5", "--to", "4"},
         [](const Options& o) { return o.video == "v.mp4" && o.videoFrom == 1.5f && o.videoTo == 4.0f; },
         "a part of a replay as video"},
        {{"--online", "nats://a:4222,b:4222", "--friend", "new"},
         [](const Options& o) {
             // The comma-separated servers stay one string. With neither --listen nor --connect,
             // linked() must hold through --online alone, and servesMatch() stays false because
             // the side is not yet known.
             return o.online == "nats://a:4222,b:4222" && o.friendCode == "new" &&
                    o.gameMode == GAME_MODE_QUICK_GAME && o.linked() && !o.servesMatch();
         },
         "online, a quick game, the side chosen by the lobby"},
        {{"--online", "nats://a:1", "--headless", "--wait", "30", "--reconnect-grace", "5"},
         [](const Options& o) { return o.waitSeconds == 30 && o.reconnectGraceSeconds == 5; },
         "online: the lobby's wait and the reconnect grace"},
        {{"--period", "1"}, [](const Options& o) { return o.periodSeconds == 1; }, "the shortest period"},
        {{"--period", "86400"},
         [](const Options& o) { return o.periodSeconds == 86400; },
         "the longest period"},
        {{"--teams", "0,5", "--uniforms", "2,3", "--theme", "1"},
         [](const Options& o) {
             // The pairs keep the order typed: "0,5" gives first 0 and second 5. Zero is a valid
             // picture number, not a mark for none.
             return o.teams == std::make_pair(0, 5) && o.uniforms == std::make_pair(2, 3) && o.theme == 1;
         },
         "pictures by number"},
        {{"--names", "Ana,João"},
         [](const Options& o) { return o.names == std::make_pair(std::string("Ana"), std::string("João")); },
         "UTF-8 names"},
        {{"--size", "800x450", "--lang", "pt", "--seed", "18446744073709551615", "--mute", "--fullscreen"},
         [](const Options& o) {
             // This seed is 2^64 - 1, the largest unsigned 64-bit value; reading it through a
             // signed integer or a double would fail or change it.
             return o.size.width == 800 && o.size.height == 450 &&
                    o.language == engine::LanguageType::PORTUGUESE && o.languageGiven &&
                    o.seed == 18446744073709551615ull && o.mute && o.fullscreen;
         },
         "platform"},
        {{"--cpu", "3", "--cpu-team", "1", "--cpu2", "2"},
         [](const Options& o) { return o.cpuLevel == 3 && o.cpuTeam == 1 && o.cpu2Level == 2; },
         "two computers"},
        {{"--headless", "--frames", "0", "--no-draw", "--script", "s", "--screenshot", "x.png", "--trace",
          "-", "--dump-every", "5"},
         [](const Options& o) {
             // Zero frames is a valid count and must not be taken for a missing one. The lone "-"
             // after --trace is its value, although it starts like an option.
             return o.frames == 0 && o.noDraw && o.script == "s" && o.screenshot == "x.png" &&
                    o.trace == "-" && o.dumpEvery == 5;
         },
         "headless"},
        {{"--trace", "t", "--frame-times"},
         [](const Options& o) { return o.trace == "t" && o.frameTimes; },
         "frame times"},
        {{"--help", "--frames", "3"},
         [](const Options& o) { return o.help; },
         "help skips the checks together"},
    };
    for (const Accepted& c : cases) {
        // Fresh for each case, so a setting left by one line cannot satisfy the condition of the
        // next and the defaults show through.
        Options options;
        std::string error;
        // A refused line ends the test here, since its options would mean nothing to the
        // condition; a condition that fails below still lets the other cases run.
        ASSERT_TRUE(parse(c.words, options, error)) << c.what << ": " << error;
        EXPECT_TRUE(c.holds(options)) << c.what;
    }
}

TEST(OptionsTest, ABadCommandLineIsRefusedWithWhatIsWrong) {
    // Each text is a part of the message, long enough to tell the reason. Limits are tried one
    // step outside: 0 and 86401 for --period, whose ends 1 and 86400 are accepted above, and 4 for
    // --cpu. The byte \xff never occurs in UTF-8. Rows about one rule satisfy the others: --verify
    // without a replay carries --headless, so that the missing replay is what gets reported.
    // /dev/zero can be opened but never ends, so it has to be refused by its kind and not by
    // reading it.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--period"}, "option --period needs a value"},
        {{"--mute=yes"}, "option --mute takes no value"},
        {{"--period", "0"}, "option --period needs a whole number from 1 to 86400, not '0'"},
        {{"--period", "86401"}, "from 1 to 86400"},
        {{"--period", "2m"}, "not '2m'"},
        {{"--cpu", "4"}, "option --cpu needs a whole number from 1 to 3"},
        {{"--mode", "solo"}, "option --mode needs pass-and-play, training, bluetooth or quick, not 'solo'"},
        {{"--teams", "1"}, "option --teams needs two numbers"},
        {{"--teams", "1,2,3"}, "option --teams needs two numbers"},
        {{"--names", "A"}, "option --names needs two values A,B"},
        {{"--names", "\xff,B"}, "option --names needs UTF-8 text"},
        {{"--pictures", "/nonexistent/a.png,/nonexistent/b.png"}, "'/nonexistent/a.png'"},
        {{"--listen", "70000"}, "option --listen needs [HOST:]PORT"},
        {{"--connect", "nohost"}, "option --connect needs HOST:PORT"},
        {{"--size", "10x10"}, "each side from 16 to 8192"},
        {{"--lang", "fr"}, "option --lang needs en or pt, not 'fr'"},
        {{"--seed", "-1"}, "option --seed needs a whole number of 0 or more"},
        {{"--script", ""}, "option --script needs a file"},
        {{"--frames", "3"}, "option --frames works only with --headless"},
        {{"--no-draw"}, "option --no-draw works only with --headless"},
        {{"--listen", "0", "--mode", "training"}, "option --listen needs --mode quick or bluetooth"},
        {{"--menu", "--mode", "training"}, "options --menu and --mode exclude each other"},
        {{"--menu", "--connect", "h:1"}, "options --menu and --listen/--connect/--online exclude each other"},
        {{"--menu", "--autoplay"}, "option --autoplay plays a match, not the menu"},
        {{"--port-file", "p"}, "option --port-file needs --listen"},
        {{"--wait", "5", "--connect", "h:1"}, "option --wait needs --listen or --online"},
        {{"--autoplay", "--mode", "quick"},
         "option --autoplay plays a pass-and-play match or a training drill"},
        {{"--cpu-team", "1"}, "option --cpu-team needs --cpu LEVEL"},
        {{"--cpu2", "1"}, "option --cpu2 needs --cpu LEVEL"},
        {{"--cpu", "1", "--mode", "training"}, "option --cpu plays one side of a pass-and-play match"},
        {{"--cpu", "1", "--cpu2", "1", "--autoplay"}, "options --cpu2 and --autoplay exclude each other"},
        {{"--drill", "2"},
         "option --drill chooses a training drill and needs --mode training, not the default"},
        {{"--mode", "quick", "--drill", "2"}, "needs --mode training, not --mode quick"},
        {{"--pictures", "/dev/zero,/dev/zero"}, "'/dev/zero': it is not a regular file"},
        {{"--dump-every", "3"}, "option --dump-every needs --trace"},
        {{"--frame-times"}, "option --frame-times needs --trace"},
        {{"--listen", "0", "--connect", "h:1"}, "options --listen and --connect exclude each other"},
        {{"--record", ""}, "option --record needs a file"},
        {{"--headless", "--verify"}, "option --verify needs --replay FILE"},
        {{"--replay", "r", "--verify"}, "option --verify works only with --headless"},
        {{"--replay", "r", "--headless", "--verify", "--video", "v.mp4"},
         "options --verify and --video exclude each other"},
        {{"--replay", "r", "--from", "3"}, "option --from needs --video FILE"},
        {{"--replay", "r", "--video", "v.mp4", "--from", "5", "--to", "2"},
         "option --to must lie after --from"},
        {{"--replay", "r", "--video", "v.mp4", "--from", "-1"}, "option --from needs a number of seconds"},
        {{"--replay", "r", "--headless", "--seed", "3"},
         "option --seed cannot be used with --replay: the replay sets the game"},
        {{"--replay", "r", "--size", "800x600"}, "option --size cannot be used with --replay"},
        {{"--replay", "r", "--cpu-team", "2"}, "option --cpu-team cannot be used with --replay"},
        {{"--friend", "new"}, "option --friend needs --online URL"},
        {{"--online", ""}, "option --online needs the server's URL"},
        {{"--online", "nats://a:1", "--connect", "h:1"}, "option --online excludes --listen and --connect"},
        {{"--online", "nats://a:1", "--mode", "training"}, "option --online needs --mode quick or bluetooth"},
        {{"--online", "nats://a:1", "--menu"},
         "options --menu and --listen/--connect/--online exclude each other"},
    };
    for (const auto& [words, expected] : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(parse(words, options, error)) << expected;
        // Being refused is not enough: a line turned down for another reason lacks the expected
        // text and fails here, with both messages shown.
        EXPECT_NE(error.find(expected), std::string::npos)
            << "got '" << error << "', expected '" << expected << "'";
    }
}

TEST(OptionsTest, TheHelpListsEachOptionOnceInItsColumns) {
    const std::string help = usageText();
    // No option is listed twice, and the lines keep their columns.
    size_t at = 0;
    // An entry is a line that starts with two spaces and two dashes, so options mentioned inside a
    // description are not counted. The newline is part of the search, which ties the match to the
    // start of a line.
    while ((at = help.find("\n  --", at)) != std::string::npos) {
        // Steps over the newline and the two spaces to the first dash: a match at 100 gives a name
        // starting at 103.
        const size_t start = at + 3;
        // A space ends the name before a value or description, a newline ends it when nothing
        // follows on the line.
        const size_t end = help.find_first_of(" \n", start);
        const std::string name = help.substr(start, end - start);
        // The search begins after this entry's own newline, so the entry cannot find itself. The
        // space after the name keeps --cpu from matching --cpu2 or --cpu-team.
        EXPECT_EQ(help.find("\n  " + name + " ", start), std::string::npos) << name << " listed twice";
        // Goes on from the end of the name, which lies beyond the match, so the loop always
        // advances. If no end was found, at becomes npos and the next search ends the loop.
        at = end;
    }
    // This entry is 47 characters long and runs past the description column, so its description
    // follows after three spaces on the same line.
    EXPECT_NE(help.find("  --mode pass-and-play|training|bluetooth|quick   game mode"), std::string::npos);
    // A short entry is padded instead: 18 characters and 7 spaces put the description 25
    // characters in.
    EXPECT_NE(help.find("  --period SECONDS       length of one period"), std::string::npos);
    // A description that goes on to another line is indented to that same column, so it reads as
    // one block and is not taken for a new entry by the loop above.
    EXPECT_NE(help.find("\n                         (--mode quick is the default"), std::string::npos);
}

}  // namespace
