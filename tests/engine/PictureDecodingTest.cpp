// Decoding pictures: every kind of PNG gives the pixels the picture library gives, the game's own
// pictures included; pictures an earlier run decoded are decoded in the background or when first drawn,
// and drawn as if decoded at once; a file damaged since is refused before the game as any other; a
// picture may go while it is being decoded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/cache/AssetLoadCheck.h"
#include "engine/cache/TextureCache.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/PictureCheckMemory.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

#include <SDL.h>

using namespace engine;

namespace {

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(v >> shift));
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, uint32_t(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(crc32(0L, Z_NULL, 0), body.data(), uInt(body.size()))));
}

// A PNG of `width` x `height` of colour type `colour` and bit depth `depth`, its bytes of pixel data
// pseudo-random (rows unfiltered), with a palette of `paletteSize` entries and a transparency chunk when
// given.
std::vector<unsigned char> pngFile(int width, int height, int colour, int depth, int paletteSize = 0,
                                   std::vector<unsigned char> transparency = {}) {
    const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : 4;
    const size_t rowBytes = (size_t(width) * size_t(channels) * size_t(depth) + 7) / 8;
    std::vector<unsigned char> raw;
    uint32_t seed = uint32_t(width * 7919 + height * 104729 + colour * 31 + depth);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (size_t i = 0; i < rowBytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            unsigned char b = (unsigned char)(seed >> 24);
            if (colour == 3) b = (unsigned char)(b % paletteSize);
            // Some fully opaque and fully clear pixels among the others.
            if ((colour == 6 || colour == 4) && depth == 8 && i % size_t(channels) == size_t(channels - 1))
                b = y % 3 == 0 ? 255 : y % 3 == 1 ? 0 : b;
            raw.push_back(b);
        }
    }
    std::vector<unsigned char> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {(unsigned char)depth, (unsigned char)colour, 0, 0, 0});
    chunk(out, "IHDR", header);
    if (paletteSize > 0) {
        std::vector<unsigned char> palette;
        for (int i = 0; i < paletteSize; ++i)
            palette.insert(palette.end(),
                           {(unsigned char)(i * 37), (unsigned char)(i * 91), (unsigned char)(255 - i)});
        chunk(out, "PLTE", palette);
    }
    if (!transparency.empty()) chunk(out, "tRNS", transparency);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

std::vector<uint32_t> pixelsOf(Texture2D* texture) {
    std::vector<uint32_t> pixels;
    const SDL_Rect all{0, 0, texture->getPixelsWide(), texture->getPixelsHigh()};
    EXPECT_TRUE(texture->readPixels(all, 0, pixels)) << texture->getPath();
    return pixels;
}

class PictureDecodingTest : public HeadlessFixture {
  protected:
    void TearDown() override {
        PictureCheckMemory::use("", "");
        HeadlessFixture::TearDown();
    }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = tempDir() + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    static TextureCache& cache() { return *Director::getInstance()->getTextureCache(); }
    // The end of one run and the start of the next: what was learnt is saved, the pictures go, and the
    // memory is read again.
    void nextRun(const std::string& memory) {
        std::string error;
        ASSERT_TRUE(PictureCheckMemory::save(error)) << error;
        Texture2D::stopDecoding();
        cache().removeAllTextures();
        AutoreleasePool::getInstance().clear();
        PictureCheckMemory::use(memory, "flick test\n");
    }
    // Expects the picture at `path` opened deferred to give what the picture library decodes.
    static void expectSameAsLibrary(Texture2D* deferred, const std::string& path) {
        Texture2D* decoded = Texture2D::createWithImageFile(path);
        ASSERT_NE(decoded, nullptr) << path;
        EXPECT_TRUE(pixelsOf(deferred) == pixelsOf(decoded)) << path;
        EXPECT_EQ(deferred->isOpaque(), decoded->isOpaque()) << path;
    }
};

}  // namespace

TEST_F(PictureDecodingTest, EveryKindOfPngDecodesAsThePictureLibraryDecodesIt) {
    const std::string memory = tempDir() + "/memory";
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"RGBA, 8 bits", pngFile(37, 23, 6, 8)},
        {"RGBA, 8 bits, a single pixel", pngFile(1, 1, 6, 8)},
        {"RGB, 8 bits", pngFile(40, 9, 2, 8)},
        {"RGB, 8 bits, one colour transparent", pngFile(40, 9, 2, 8, 0, {0, 10, 0, 20, 0, 30})},
        {"grey, 8 bits", pngFile(17, 5, 0, 8)},
        {"grey and alpha, 8 bits", pngFile(17, 5, 4, 8)},
        {"a palette with transparency", pngFile(21, 6, 3, 8, 16, {0, 128, 255})},
        {"RGBA, 16 bits", pngFile(13, 7, 6, 16)},
    };
    // Decoded first with every check, then, remembered as decoded, without them: the same pixels.
    PictureCheckMemory::use(memory, "flick test\n");
    for (int run = 0; run < 2; ++run) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (run == 0 ? ", checked" : ", remembered"));
            const std::string path = tempDir() + "/" + std::to_string(&c - cases) + ".png";
            if (run == 0) write(std::to_string(&c - cases) + ".png", c.bytes);
            std::string problem;
            Texture2D* deferred = Texture2D::createWithImageFileDeferred(path, &problem);
            ASSERT_NE(deferred, nullptr) << problem;
            EXPECT_FALSE(deferred->hasPixels());
            expectSameAsLibrary(deferred, path);
        }
        nextRun(memory);
    }
}

TEST_F(PictureDecodingTest, TheGamesPicturesDecodeAsThePictureLibraryDecodesThem) {
    const char* assets = std::getenv("FLICK_ASSETS");
    if (!assets || !std::filesystem::is_directory(assets)) GTEST_SKIP() << "FLICK_ASSETS names no directory";
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() ||
            (entry.path().extension() != ".png" && entry.path().extension() != ".jpg"))
            continue;
        std::string problem;
        Texture2D* deferred = Texture2D::createWithImageFileDeferred(path, &problem);
        ASSERT_NE(deferred, nullptr) << path << ": " << problem;
        expectSameAsLibrary(deferred, path);
        ++compared;
        AutoreleasePool::getInstance().clear();
    }
    EXPECT_GT(compared, 0) << "no pictures under " << assets;
}

TEST_F(PictureDecodingTest, PicturesDecodedInAnEarlierRunAreDecodedLaterAndDrawnTheSame) {
    const std::string memory = tempDir() + "/memory";
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i)
        paths.push_back(write("p" + std::to_string(i) + ".png", pngFile(60 + 40 * i, 50 + 30 * i, 6, 8)));
    // The first run decodes every picture before the game, as it knows none of them.
    PictureCheckMemory::use(memory, "flick test\n");
    for (const std::string& path : paths) ASSERT_EQ(pictureLoadProblem(path), "") << path;
    ASSERT_EQ(picturesDecodeProblem(), "");
    for (const std::string& path : paths) EXPECT_TRUE(cache().getTextureForKey(path)->hasPixels()) << path;
    nextRun(memory);

    // The next one decodes none of them before the game.
    for (const std::string& path : paths) ASSERT_EQ(pictureLoadProblem(path), "") << path;
    ASSERT_EQ(picturesDecodeProblem(), "");
    for (const std::string& path : paths) EXPECT_FALSE(cache().getTextureForKey(path)->hasPixels()) << path;
    // The smallest picture, the background's last, is needed at once; a large one a little later.
    Scene* scene = Scene::create();
    for (int i : {0, 9}) {
        Sprite* later = Sprite::createWithTexture(cache().getTextureForKey(paths[size_t(i)]));
        ASSERT_NE(later, nullptr);
        later->setAnchorPoint(Vec2(0, 0));
        later->setPosition(Vec2(float(i == 0 ? 0 : 640), 0));
        scene->addChild(later);
    }
    runScene(scene);
    for (int i : {0, 9}) {
        const std::string& path = paths[size_t(i)];
        Texture2D* texture = cache().getTextureForKey(path);
        EXPECT_TRUE(texture->hasPixels()) << "drawn, so decoded: " << path;
        expectSameAsLibrary(texture, path);
    }
    // What was drawn is the picture's pixels (its bottom-left pixel at the sprite's corner).
    const std::vector<uint32_t> small = pixelsOf(cache().getTextureForKey(paths[0]));
    const int smallHeight = cache().getTextureForKey(paths[0])->getPixelsHigh();
    for (int y = 0; y < smallHeight; y += 3) {
        if (small[size_t(smallHeight - 1 - y) * 60] >> 24 != 255) continue;  // opaque pixels only
        const uint32_t want = small[size_t(smallHeight - 1 - y) * 60];
        const Color4B got = pixel(0, y);
        EXPECT_EQ(uint32_t(got.r) << 16 | uint32_t(got.g) << 8 | got.b, want & 0xffffff) << "row " << y;
    }
    // Later frames put the rest on the renderer as their background decoding finishes.
    for (int i = 0; i < 60; ++i) step();
    for (const std::string& path : paths) expectSameAsLibrary(cache().getTextureForKey(path), path);
}

TEST_F(PictureDecodingTest, AFileDamagedSinceItWasDecodedIsRefusedBeforeTheGame) {
    const std::string memory = tempDir() + "/memory";
    const std::vector<unsigned char> good = pngFile(30, 20, 6, 8);
    // The IDAT chunk follows the signature (8) and the IHDR chunk (25): length, type, then its data.
    const size_t idat = 8 + 25;
    auto withData = [&](unsigned char firstByte) {
        std::vector<unsigned char> bytes = good;
        bytes[idat + 8] = firstByte;  // the zlib stream's header
        const uint32_t length = uint32_t(bytes[idat]) << 24 | uint32_t(bytes[idat + 1]) << 16 |
                                uint32_t(bytes[idat + 2]) << 8 | bytes[idat + 3];
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data() + idat + 4, uInt(length + 4));
        for (int i = 0; i < 4; ++i)
            bytes[idat + 8 + length + size_t(i)] = (unsigned char)(crc >> (24 - 8 * i));
        return bytes;
    };
    std::vector<unsigned char> badChecksum = good;
    badChecksum[idat + 12] ^= 0x40;
    struct Case {
        const char* name;
        std::vector<unsigned char> damaged;
        const char* checkProblem;  // what checking the file says ("" when it finds it sound)
    } cases[] = {
        {"a chunk whose checksum no longer fits", badChecksum, "damaged PNG chunk"},
        {"pixel data that cannot be inflated, its checksum fixed", withData(0x00), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "damaged" + std::to_string(&c - cases) + ".png";
        const std::string path = write(name, good);
        PictureCheckMemory::use(memory, "flick test\n");
        ASSERT_EQ(pictureLoadProblem(path), "");
        ASSERT_EQ(picturesDecodeProblem(), "");
        nextRun(memory);
        // Replaced by a damaged file, as a download or an editor replaces it.
        std::filesystem::rename(write(name + ".new", c.damaged), path);
        const std::string problem = pictureLoadProblem(path);
        if (*c.checkProblem) {
            EXPECT_NE(problem.find(c.checkProblem), std::string::npos) << problem;
        } else {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(picturesDecodeProblem(), "cannot load " + path + ": not a picture that can be decoded");
        }
        nextRun(memory);
    }
}

TEST_F(PictureDecodingTest, PicturesCanGoWhileTheBackgroundDecodesThem) {
    const std::string memory = tempDir() + "/memory";
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(write("big" + std::to_string(i) + ".png", pngFile(700 + i, 700, 6, 8)));
    PictureCheckMemory::use(memory, "flick test\n");
    for (const std::string& path : paths) ASSERT_EQ(pictureLoadProblem(path), "") << path;
    ASSERT_EQ(picturesDecodeProblem(), "");
    for (int round = 0; round < 3; ++round) {
        nextRun(memory);
        for (const std::string& path : paths) ASSERT_EQ(pictureLoadProblem(path), "") << path;
        ASSERT_EQ(picturesDecodeProblem(), "");
        // Half of them go at once, queued or being decoded; one is needed meanwhile.
        for (size_t i = 0; i < paths.size(); i += 2) cache().removeTextureForKey(paths[i]);
        AutoreleasePool::getInstance().clear();
        expectSameAsLibrary(cache().getTextureForKey(paths[1]), paths[1]);
    }
    // The rest go with the program's end, the background stopped first.
    Texture2D::stopDecoding();
    cache().removeAllTextures();
    AutoreleasePool::getInstance().clear();
    // A picture opened afterwards decodes as ever.
    ASSERT_EQ(pictureLoadProblem(paths[3]), "");
    expectSameAsLibrary(cache().getTextureForKey(paths[3]), paths[3]);
}

// A memory that vouches for a file its checks would refuse (written by hand, or a file changed without
// its times telling): the file is not checked before the game, and the picture is drawn as nothing.
TEST_F(PictureDecodingTest, APictureRememberedWronglyAsDecodedIsDrawnAsNothing) {
    const std::string memory = tempDir() + "/memory";
    std::vector<unsigned char> bytes = pngFile(30, 20, 6, 8);
    bytes[8 + 25 + 8] = 0x00;  // the zlib stream's header in the IDAT chunk (its checksum now wrong too)
    const std::string path = write("vouched.png", bytes);
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    auto ns = [](const struct timespec& t) {
        return std::to_string(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec);
    };
    std::ofstream(memory) << "flick checked pictures 2 flick test\n"
                          << uint64_t(now.st_dev) << " " << uint64_t(now.st_ino) << " "
                          << uint64_t(now.st_size) << " " << ns(now.st_mtim) << " " << ns(now.st_ctim)
                          << " 30 20 0 1 " << path << "\n";
    PictureCheckMemory::use(memory, "flick test\n");
    ASSERT_EQ(pictureLoadProblem(path), "") << "the memory is trusted";
    ASSERT_EQ(picturesDecodeProblem(), "") << "and the picture left to the background";
    Texture2D* texture = cache().getTextureForKey(path);
    ASSERT_NE(texture, nullptr);
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(4);
    sprite->setPosition(Vec2(640, 360));
    scene->addChild(sprite);
    runScene(scene);
    step(2);
    EXPECT_FALSE(texture->hasPixels());
    EXPECT_EQ(texture->getContentSize(), Size(30, 20)) << "laid out at the size its header gives";
    EXPECT_EQ(pixel(640, 360), pixel(100, 100)) << "nothing drawn where it stands";
}
