// assetgen: writes every picture, sound and font of the game under one asset root.
// Usage: assetgen OUT_DIR --impact-font FILE --display-font FILE [--letter-font FILE]
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Catalogue.h"
#include "FontFace.h"
#include "Jobs.h"

using namespace assetgen;

// Returns 2 so that main can report a bad command line and leave with its exit code in one
// statement; failures after parsing return 1.
static int usage(const char* why) {
    std::fprintf(
        stderr,
        "assetgen: %s\nusage: assetgen OUT_DIR --impact-font FILE --display-font FILE [--letter-font FILE]\n",
        why);
    return 2;
}

int main(int argc, char** argv) {
    Context ctx;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own ++i then
        // steps past it. With "--impact-font a.ttf" at 2 and 3, i becomes 3 here and parsing goes
        // on at 4. When the option is last, it returns false and leaves i and the target
        // unchanged.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--impact-font") {
            if (!value(ctx.impactFont)) return usage("--impact-font needs a file");
        } else if (a == "--display-font") {
            if (!value(ctx.displayFont)) return usage("--display-font needs a file");
        } else if (a == "--letter-font") {
            if (!value(ctx.letterFont)) return usage("--letter-font needs a file");
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else if (ctx.outDir.empty()) {
            ctx.outDir = a;
        } else {
            return usage(("unexpected argument " + a).c_str());
        }
    }
    if (ctx.outDir.empty()) return usage("no output folder given");
    if (ctx.impactFont.empty()) return usage("no --impact-font given");
    if (ctx.displayFont.empty()) return usage("no --display-font given");
    if (ctx.letterFont.empty()) ctx.letterFont = ctx.impactFont;

    // Fonts first: without them half of the pictures cannot be drawn, so say so once.
    for (const std::string* font : {&ctx.impactFont, &ctx.displayFont, &ctx.letterFont}) {
        try {
            FontFace::get(*font);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "assetgen: %s\n", e.what());
            return 1;
        }
    }

    if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0) {
        std::fprintf(stderr, "assetgen: SDL_image cannot start: %s\n", IMG_GetError());
        return 1;
    }

    std::vector<Job> jobs;
    addFontJobs(jobs);
    addFieldJobs(jobs);
    addPieceJobs(jobs);
    addHudJobs(jobs);
    addMessageJobs(jobs);
    addSoundJobs(jobs);

    // Every catalogued file has exactly one job, and no job writes an uncatalogued file.
    std::set<std::string> made;
    // insert() reports false in .second when the path is already in the set, which is how a second
    // job for the same file is found before any job runs.
    for (const Job& j : jobs) {
        if (!made.insert(j.path).second) {
            std::fprintf(stderr, "assetgen: two jobs write %s\n", j.path.c_str());
            return 1;
        }
    }
    std::set<std::string> listed;
    for (const AssetEntry& e : catalogue()) listed.insert(e.path);
    for (const std::string& p : listed)
        if (!made.count(p)) {
            std::fprintf(stderr, "assetgen: nothing generates %s\n", p.c_str());
            return 1;
        }
    for (const std::string& p : made)
        if (!listed.count(p)) {
            std::fprintf(stderr, "assetgen: %s is not in the catalogue\n", p.c_str());
            return 1;
        }

    // The big jobs (music, backgrounds) first, so that they overlap with the many small ones.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        auto heavy = [](const Job& j) {
            return j.path.find(".ogg") != std::string::npos || j.path.find("bg_") != std::string::npos;
        };
        return heavy(a) && !heavy(b);
    });
    std::atomic<size_t> next{0};
    std::mutex errorsLock;
    std::vector<std::string> errors;
    // hardware_concurrency() may return 0 when the count is unknown, so the lower bound keeps one
    // worker; 16 hardware threads give 8 workers.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < n; ++t) {
        workers.emplace_back([&]() {
            // The atomic increment hands each index to one worker only. With 3 jobs and 2 workers,
            // 0, 1 and 2 are run, then 3 and 4 end the two loops.
            for (size_t i; (i = next++) < jobs.size();) {
                // An exception that left a thread's function would terminate the program, so it is
                // recorded with its path and the worker takes the next job.
                try {
                    jobs[i].run(ctx, ctx.out(jobs[i].path));
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(errorsLock);
                    errors.push_back(jobs[i].path + ": " + e.what());
                }
            }
        });
    }
    // Joining comes first because the workers use jobs, ctx and errors by reference; afterwards
    // errors can be read without the lock.
    for (auto& w : workers) w.join();
    IMG_Quit();
    for (const std::string& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    // One failed job makes the whole run fail, though the other jobs have still been run.
    if (!errors.empty()) return 1;
    std::printf("assetgen: wrote %zu files to %s\n", jobs.size(), ctx.outDir.c_str());
    return 0;
}
