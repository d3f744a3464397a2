// Screenshots written as PNG files: a write that fails part-way (a full disk) leaves no empty or cut
// picture at the path, and an older picture there stays as it was.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/render/PngFile.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A square picture of noise: its PNG holds about 4 bytes a pixel.
SDL_Surface* noise(int size) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    std::mt19937 random(7);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int i = 0; i < surface->pitch * size; ++i) pixels[i] = uint8_t(random());
    return surface;
}

constexpr rlim_t FILE_LIMIT = 2048;  // bytes a process may write into one file: the "disk" it fills

TEST(PngFile, AWriteThatFailsPartWayLeavesNoFileAndAnOlderPictureWhole) {
    char name[] = "/tmp/flick-png-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const fs::path dir = name;
    SDL_Surface* small = noise(2);
    SDL_Surface* large = noise(96);
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "over an older picture" : "a new file");
        const fs::path shot = dir / "shot.png";
        fs::remove(shot);
        std::string error;
        if (older) {
            ASSERT_TRUE(engine::writePngFile(small, shot.string(), error)) << error;
        }
        const std::string before = older ? slurp(shot) : "";
        ASSERT_LT(before.size(), FILE_LIMIT);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            struct rlimit limit {
                FILE_LIMIT, FILE_LIMIT
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string childError;
            const bool written = engine::writePngFile(large, shot.string(), childError);
            ::_exit(!written && !childError.empty() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not reported";
        if (older) {
            EXPECT_TRUE(slurp(shot) == before) << "the older picture was cut";
        } else {
            EXPECT_FALSE(fs::exists(shot)) << "a cut picture was left";
        }
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path(), shot) << "left beside it";
    }
    SDL_FreeSurface(small);
    SDL_FreeSurface(large);
    fs::remove_all(dir);
}

}  // namespace
