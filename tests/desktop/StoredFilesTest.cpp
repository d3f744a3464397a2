// The files the desktop program keeps between runs (settings.json, achievements.json) when something
// other than what it wrote stands in their place: links to endless or full devices, FIFOs, files too
// large, a link planted beside them, numbers beyond an int, damage again and again, the leftovers of a
// killed save. Each case runs in a child process with a time limit (and, where sanitizers allow, a
// memory limit), so that a store that hangs or reads for ever fails its case instead of the whole run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/FileIO.h"
#include "run/Options.h"
#include "shell/Shell.h"
#include "store/Achievements.h"
#include "store/SettingsStore.h"
#include "store/StoredFile.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC sets the macros tested above, while Clang answers through __has_feature. That test sits in a
// nested #if because a compiler without __has_feature could not parse the call on the same line.
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// Wall-clock time allowed to one child, not to the whole table of cases.
constexpr int CASE_SECONDS = 10;

// Picks the file name in the test and the class that runInChild() works with.
enum class Store { SETTINGS, MEDALS };
/// What the program does with the file: reads it (a start, or `flick --achievements`), saves settings
/// or records a gold medal in drill 0, theme 0, or starts (clearing what killed saves left).
enum class Act { READ, SAVE, START };

// Follows links, and gives an empty string for a file that cannot be opened, so a missing file
// shows up as wrong content in a check and not as an exception.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream is a temporary, so the file is flushed and closed by the
// end of the statement, before anyone reads it back.
void put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

/// The damaged copies of `file`, oldest first.
std::vector<fs::path> damagedCopies(const fs::path& file) {
    std::vector<fs::path> copies;
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) copies.push_back(entry.path());
    // The age order comes from sorting the paths, so it holds as long as the text after the prefix
    // sorts in the order the copies were made.
    std::sort(copies.begin(), copies.end());
    return copies;
}

/// `text` padded with spaces to exactly `size` bytes (still the same JSON).
std::string padded(std::string text, size_t size) {
    // resize() would also cut a longer text. The JSON passed in here is far shorter than the sizes
    // asked for.
    text.resize(size, ' ');
    return text;
}

// Sets the access and modification times back. With AT_SYMLINK_NOFOLLOW a link would get the new
// times itself, not the file it points to.
void makeOld(const fs::path& file, int secondsAgo) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - secondsAgo;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// One row of the table. The parent calls prepare(), a child process carries out `act` on the
// store, and the parent then looks for `said` in the child's output and calls check() on the files
// left behind.
struct Case {
    // Kept as a bare pointer, so it has to point at text that outlives the table. The names used
    // are string literals.
    const char* name;
    Store store;
    /// Prepares the directory; `file` is the store's file (its directory exists, the file does not).
    std::function<void(const fs::path& file)> prepare;
    Act act;
    /// Fragments of what the program says (warnings, errors, the printed medals), in no order.
    std::vector<std::string> said;
    /// What is wrong with the files afterwards, or empty.
    std::function<std::string(const fs::path& file)> check;
};

// Medal 3 is the gold one. The size cases pad this text to reach the limit, and reading it back
// prints "gold".
const std::string GOLD_IN_DRILL_0 = R"({"version":1,"medals":[{"drill":0,"theme":0,"medal":3}]})";

// Passes, with an empty string, when the name is free again and exactly one damaged copy exists
// whose type is `type`. symlink_status() does not follow links, so a link to a device counts as a
// link and must have been moved as one.
std::string damagedOnceAs(const fs::path& file, fs::file_type type) {
    if (fs::symlink_status(file).type() != fs::file_type::not_found) return "the file is still in place";
    const auto copies = damagedCopies(file);
    if (copies.size() != 1) return std::to_string(copies.size()) + " damaged copies, not 1";
    if (fs::symlink_status(copies[0]).type() != type) return "the copy is not what stood at the name";
    return "";
}

// Builds the whole table: first the cases both stores share, then those that concern one store.
// The lambdas that need loop variables capture them by value, because they run after this function
// has returned.
std::vector<Case> cases() {
    std::vector<Case> all;
    for (Store store : {Store::SETTINGS, Store::MEDALS}) {
        const bool settings = store == Store::SETTINGS;
        const std::string what = settings ? "settings file" : "achievements file";
        for (const char* device : {"/dev/zero", "/dev/full"}) {
            // Reading either device yields zero bytes without end, so a store that reads to the
            // end of the file would not finish. The link itself is what has to be moved aside.
            all.push_back({device,
                           store,
                           [device](const fs::path& file) { fs::create_symlink(device, file); },
                           Act::READ,
                           {what, "is damaged (it is not a regular file)", ".damaged-"},
                           [](const fs::path& file) { return damagedOnceAs(file, fs::file_type::symlink); }});
        }
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
        // store that opens it that way runs into the time limit.
        all.push_back({"FIFO",
                       store,
                       [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); },
                       Act::READ,
                       {"is damaged (it is not a regular file)"},
                       [](const fs::path& file) { return damagedOnceAs(file, fs::file_type::fifo); }});
        // A directory cannot be read as a file, but it can be renamed like one, so it too has to
        // turn up as the single damaged copy.
        all.push_back({"directory",
                       store,
                       [](const fs::path& file) { fs::create_directory(file); },
                       Act::READ,
                       {"is damaged (it is a directory)"},
                       [](const fs::path& file) { return damagedOnceAs(file, fs::file_type::directory); }});
        const std::string good = settings ? R"({"theme": 2})" : GOLD_IN_DRILL_0;
        // The padding leaves valid JSON, so the size is the one reason to refuse this file. The
        // check also compares the copy's size, which would show a copy cut off at the limit.
        all.push_back(
            {"one byte over 1 MiB",
             store,
             [good](const fs::path& file) { put(file, padded(good, engine::SMALL_FILE_LIMIT + 1)); },
             Act::READ,
             {"is damaged (it is larger than 1 MiB)"},
             [](const fs::path& file) {
                 const std::string problem = damagedOnceAs(file, fs::file_type::regular);
                 if (!problem.empty()) return problem;
                 return fs::file_size(damagedCopies(file)[0]) == engine::SMALL_FILE_LIMIT + 1
                            ? std::string()
                            : std::string("the copy is not the whole file");
             }});
        // The limit itself is still allowed: the content must be read and the file must stay where
        // it is, with no damaged copy made.
        all.push_back({"exactly 1 MiB",
                       store,
                       [good](const fs::path& file) { put(file, padded(good, engine::SMALL_FILE_LIMIT)); },
                       Act::READ,
                       {settings ? "theme=2" : "gold"},
                       [](const fs::path& file) {
                           return fs::exists(file) && damagedCopies(file).empty() ? ""
                                                                                  : "a good file was moved";
                       }});
        // A link planted at the temporary name earlier versions wrote through (a new one is fresh each time).
        all.push_back({"links planted beside it",
                       store,
                       [](const fs::path& file) {
                           // The link points at a file with known content, so a save that writes
                           // through it shows up as a changed victim.
                           put(file.parent_path() / "victim", "keep me");
                           fs::create_symlink(file.parent_path() / "victim", file.string() + ".tmp");
                       },
                       Act::SAVE,
                       {"saved"},
                       [settings](const fs::path& file) {
                           if (slurp(file.parent_path() / "victim") != "keep me")
                               return "written through the link";
                           // slurp() follows links, so the content check below would pass even if
                           // the name now held a link. The type has to be asked for separately.
                           if (fs::symlink_status(file).type() != fs::file_type::regular)
                               return "not a file of its own";
                           const std::string text = slurp(file);
                           // The fragments include the space after the colon, so they depend on
                           // how the stores lay out their JSON.
                           if (text.find(settings ? "\"theme\": 2" : "\"medal\": 3") == std::string::npos)
                               return "the new content is not there";
                           return "";
                       }});
        // Damage seven times over: the five newest copies stay, each with its own content, and no
        // earlier one was written over.
        all.push_back({"damaged again and again",
                       store,
                       [](const fs::path& file) {
                           // Six rounds of damage, 0 to 5, each loaded once in this process so
                           // that the store moves it aside and the next put() finds the name free.
                           // The child then deals with the seventh.
                           for (int i = 0; i < 6; ++i) {
                               put(file, "damage " + std::to_string(i));
                               // The lambda captures nothing, so the file name tells it which
                               // store it is working for.
                               if (file.filename() == "settings.json") {
                                   std::string warning;
                                   SettingsStore(file.string()).load(warning);
                               } else {
                                   ::testing::internal::CaptureStderr();
                                   // Reading the table is what triggers the move. This store warns
                                   // on stderr, so the warning is captured and dropped to keep it
                                   // out of the test's output.
                                   Achievements(file.string()).table();
                                   ::testing::internal::GetCapturedStderr();
                               }
                           }
                           put(file, "damage 6");
                       },
                       Act::READ,
                       {"is damaged", ".damaged-"},
                       [](const fs::path& file) {
                           const auto copies = damagedCopies(file);
                           if (copies.size() != size_t(StoredFile::KEPT_DAMAGED))
                               return "kept " + std::to_string(copies.size());
                           // Seven copies were made and five are kept, so numbers 0 and 1 are
                           // gone: copy 0 must hold "damage 2" and copy 4 "damage 6".
                           for (size_t i = 0; i < copies.size(); ++i)
                               if (slurp(copies[i]) != "damage " + std::to_string(i + 2))
                                   return "copy " + std::to_string(i) + " holds '" + slurp(copies[i]) + "'";
                           for (const auto& entry : fs::directory_iterator(file.parent_path()))
                               if (entry.path().extension() == ".bad") return std::string("a .bad copy");
                           return std::string();
                       }});
        // A write killed mid-way left its temporary file; one under way in another program is younger.
        all.push_back({"what killed saves left",
                       store,
                       [](const fs::path& file) {
                           const std::string f = file.string();
                           // The first two names are stale leftovers and must go. Fresh1 has the
                           // right form but is young. The last two are old, yet one has a longer
                           // ending than six characters and the other does not begin with the
                           // store's file name, so both must stay.
                           for (const std::string& name :
                                {f + ".tmp-Ab3dE9", f + ".tmp", f + ".tmp-Fresh1", f + ".tmp-notes.txt",
                                 (file.parent_path() / "other.tmp-Ab3dE9").string()}) {
                               put(name, "{");
                               // Two hours back for all but Fresh1, which keeps the time it was
                               // written and so passes for a save still under way.
                               if (name != f + ".tmp-Fresh1") makeOld(name, 7200);
                           }
                       },
                       Act::START,
                       {},
                       [](const fs::path& file) {
                           const std::string f = file.string();
                           if (fs::exists(f + ".tmp-Ab3dE9") || fs::exists(f + ".tmp"))
                               return "a stale one is left";
                           if (!fs::exists(f + ".tmp-Fresh1")) return "a write under way lost its file";
                           if (!fs::exists(f + ".tmp-notes.txt") ||
                               !fs::exists(file.parent_path() / "other.tmp-Ab3dE9"))
                               return "a file not of ours was removed";
                           return "";
                       }});
    }
    // Numbers beyond an int are refused, not cut down: 4294967298 is 2 once cut, -4294967293 is 3.
    for (const char* entry :
         {R"({"drill":0,"theme":0,"medal":4294967298})", R"({"drill":0,"theme":0,"medal":-4294967293})",
          R"({"drill":4294967296,"theme":0,"medal":3})",
          R"({"drill":0,"theme":18446744073709551615,"medal":3})"}) {
        // The third entry's drill is 2 to the power of 32, which cut to 32 bits becomes 0, a drill
        // that exists. The fourth's theme is the largest unsigned 64-bit number, which would
        // become -1. The file has to be set aside and the printed table left empty.
        all.push_back({entry,
                       Store::MEDALS,
                       [entry](const fs::path& file) {
                           put(file, std::string(R"({"version":1,"medals":[)") + entry + "]}");
                       },
                       Act::READ,
                       {"is damaged;", "no medals yet"},
                       [](const fs::path& file) { return damagedOnceAs(file, fs::file_type::regular); }});
    }
    // A picture named in the settings passes the check a --pictures file passes.
    all.push_back({"a FIFO as a stored picture",
                   Store::SETTINGS,
                   [](const fs::path& file) {
                       ::mkfifo((file.parent_path() / "me.png").c_str(), 0600);
                       // One bad value must not cost the rest: the theme is still read as 1, while
                       // both pictures come out empty, which prints as "pictures=,".
                       put(file, R"({"pictures": [")" + (file.parent_path() / "me.png").string() +
                                     R"(", ""], "theme": 1})");
                   },
                   Act::READ,
                   {"me.png' in 'pictures': it is not a regular file, using the default picture", "theme=1",
                    "pictures=,"},
                   [](const fs::path& file) {
                       // The picture is passed over for this run, but the settings file must go on
                       // naming it.
                       return slurp(file).find("me.png") != std::string::npos ? ""
                                                                              : "the stored picture was lost";
                   }});
    return all;
}

/// What the child says: the store's warnings and errors, and what it read.
std::string runInChild(const Case& c, const fs::path& file) {
    // Caps the address space at 2 GiB. This runs in the child, so the test program keeps its own
    // limit. Address and thread sanitizers reserve far more address space than that, hence the
    // exception for them.
    if (!SANITIZED) {
        // Enough for the program, not for a store that reads an endless device.
        const rlim_t limit = rlim_t(2) << 30;
        struct rlimit memory {
            limit, limit
        };
        ::setrlimit(RLIMIT_AS, &memory);
    }
    std::ostringstream out;
    // From here on, one branch for each store and, inside it, one for each act. What goes into
    // `out` is compared with the case's fragments.
    const std::string path = file.string();
    if (c.store == Store::SETTINGS) {
        SettingsStore store(path);
        if (c.act == Act::READ) {
            std::string warning;
            const StoredSettings s = store.load(warning);
            // What the game is given, over a command line without --pictures.
            Options options;
            std::string error;
            // The command line is parsed before the stored settings are applied, so that
            // applyStoredSettings() sees what the command line left open, here the pictures.
            const char* argv[] = {"flick", "--headless"};
            parseOptions(2, argv, options, error);
            applyStoredSettings(options, s);
            // Without any pictures a pair of empty strings stands in, so the line printed below
            // has the same form either way.
            const auto pictures = options.pictures.value_or(std::make_pair(std::string(), std::string()));
            out << warning << "\ntheme=" << s.theme << " pictures=" << pictures.first << ","
                << pictures.second;
        } else if (c.act == Act::SAVE) {
            StoredSettings s;
            // The value the check looks for afterwards as "theme": 2.
            s.theme = 2;
            std::string error;
            out << (store.save(s, error) ? "saved" : error);
        } else {
            // Adds nothing to the output, which suits a case whose list of fragments is empty.
            store.removeStaleTemporaries();
        }
    } else {
        Achievements store(path);
        if (c.act == Act::READ) {
            out << Achievements::format(store.table());
        } else if (c.act == Act::SAVE) {
            std::string error;
            // The 3 is the gold medal that the check finds as "medal": 3. The zeros are the drill
            // and the theme.
            out << (store.record(0, 3, 0, error) ? "saved" : error);
        } else {
            store.removeStaleTemporaries();
        }
    }
    return out.str();
}

// Gives the test a new directory under /tmp and removes it with all it holds. remove_all() deletes
// links without following them, so the devices the cases link to are not touched.
class StoredFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array and not a literal, because mkdtemp() replaces the X's in place.
        char name[] = "/tmp/flick-stored-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(StoredFiles, WhatStandsInTheirPlaceIsRefusedOrKeptAsideWithoutHangingOrLosingAnything) {
    int number = 0;
    for (const Case& c : cases()) {
        const std::string label =
            std::string(c.store == Store::SETTINGS ? "settings: " : "medals: ") + c.name;
        SCOPED_TRACE(label);
        // A numbered directory for each case, so that damaged copies and leftovers of one are not
        // counted in another.
        const fs::path dir = root_ / std::to_string(number++) / "flick";
        fs::create_directories(dir);
        const fs::path file = dir / (c.store == Store::SETTINGS ? "settings.json" : "achievements.json");
        // Done before the fork, so neither the time limit nor the memory limit applies to the
        // preparation.
        c.prepare(file);

        // The pipe has to exist before the fork for both processes to share it. The child also
        // inherits the case and the path, so nothing needs to be sent to it.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never returns into the test framework, not even on an exception.
            ::close(pipeFds[0]);
            ::dup2(pipeFds[1], STDERR_FILENO);  // the medals store warns on stderr
            // 0 for a normal end, 3 for an exception. The parent takes anything but 0 as a failure
            // and prints what was said.
            int code = 0;
            std::string said;
            try {
                said = runInChild(c, file);
            } catch (const std::exception& e) {
                said = std::string("threw ") + e.what();
                code = 3;
            }
            // The text returned goes down the same pipe as the warnings the store wrote to stderr
            // itself. It is flushed by hand because _exit() leaves stdio buffers unwritten; it
            // also skips destructors, so the child does not delete the parent's directory.
            std::fprintf(stderr, "%s", said.c_str());
            std::fflush(stderr);
            ::_exit(code);
        }
        ::close(pipeFds[1]);
        std::string said;
        int status = 0;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CASE_SECONDS);
        // Reads while it waits, since a child that says more than the pipe can hold would
        // otherwise block on writing and look hung. poll() waits at most 20 ms, so the child's end
        // and the deadline are looked at again soon even when nothing is said.
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            struct pollfd wait {
                pipeFds[0], POLLIN, 0
            };
            if (::poll(&wait, 1, 20) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
                if (n > 0) said.append(buffer, size_t(n));
            }
            // With WNOHANG the call returns 0 while the child still runs. Once it returns the
            // child's id, the child is reaped and `status` is filled in.
            ended = ::waitpid(child, &status, WNOHANG) == child;
        }
        // Out of time: the child is killed and then waited for, so that no zombie stays behind and
        // its end of the pipe closes.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        // Collects what was still in the pipe when the child ended. read() returns 0 at the end
        // because the parent closed its own writing end after the fork; with that end open it
        // would wait for ever.
        for (char buffer[4096];;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, size_t(n));
        }
        ::close(pipeFds[0]);
        // Judged after the pipe is drained and closed, so a failed case leaks no descriptor.
        // `continue` goes on to the next case, so one failure does not hide the others.
        if (!ended) {
            ADD_FAILURE() << "still running after " << CASE_SECONDS << " s";
            continue;
        }
        // Catches a child ended by a signal, such as a crash, as well as one that left with a code
        // other than 0.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "the store ended abnormally (status " << status << "): " << said;
            continue;
        }
        for (const std::string& fragment : c.said)
            EXPECT_NE(said.find(fragment), std::string::npos) << "'" << fragment << "' not in: " << said;
        // An empty list of fragments means silence is expected, which the loop above would not
        // test.
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(c.check(file), "") << said;
    }
}

}  // namespace
