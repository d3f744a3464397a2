// Pictures opened without decoding them: the size comes from the file's header, a damaged or cut file is
// refused before any pixel is decoded, and the pixels come when something draws or reads them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cache/AssetLoadCheck.h"
#include "engine/cache/TextureCache.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/PictureCheckMemory.h"
#include "engine/render/PictureFile.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

class PictureFileTest : public HeadlessFixture {
  protected:
    // A 5x3 PNG, its left column red, the rest half-transparent blue, written by the engine itself.
    std::string writeGoodPng(const std::string& name) {
        std::vector<uint8_t> rgba(5 * 3 * 4);
        for (int i = 0; i < 15; ++i) {
            const bool red = i % 5 == 0;
            rgba[size_t(i) * 4 + 0] = red ? 255 : 0;
            rgba[size_t(i) * 4 + 2] = red ? 0 : 255;
            rgba[size_t(i) * 4 + 3] = red ? 255 : 128;
        }
        const std::string path = tempDir() + "/" + name;
        EXPECT_TRUE(Texture2D::writePNG(path, rgba.data(), 5, 3));
        return path;
    }
    static std::vector<unsigned char> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = tempDir() + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
};

// A JPEG's markers around a frame header of `width` x `height` (no real pixel data: only the structure
// is inspected).
std::vector<unsigned char> jpegBytes(int width, int height, bool withEnd = true) {
    std::vector<unsigned char> b = {0xFF,
                                    0xD8,  // start of image
                                    0xFF,
                                    0xE0,
                                    0x00,
                                    0x06,
                                    'J',
                                    'F',
                                    'I',
                                    'F',  // an APP0 segment
                                    0xFF,
                                    0xC0,
                                    0x00,
                                    0x0B,
                                    0x08,  // baseline frame
                                    (unsigned char)(height >> 8),
                                    (unsigned char)height,
                                    (unsigned char)(width >> 8),
                                    (unsigned char)width,
                                    0x01,
                                    0x01,
                                    0x11,
                                    0x00,
                                    0xFF,
                                    0xDA,
                                    0x00,
                                    0x02,
                                    0x12,
                                    0x34};  // scan and some data
    if (withEnd) {
        b.push_back(0xFF);
        b.push_back(0xD9);
    }
    return b;
}

}  // namespace

TEST_F(PictureFileTest, SoundFilesGiveTheirSizeAndDamagedOnesTheirFault) {
    const std::vector<unsigned char> png = read(writeGoodPng("good.png"));
    ASSERT_GT(png.size(), 40u);
    auto flipped = [&](size_t at) {
        std::vector<unsigned char> b = png;
        b[at] ^= 0x01;
        return b;
    };
    // The IHDR chunk starts at 8: length, type, then width at 16 and height at 20.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool sound;
        int width, height;
        const char* fault;
    } cases[] = {
        {"a good PNG", png, true, 5, 3, ""},
        {"a PNG cut in its pixels", std::vector<unsigned char>(png.begin(), png.end() - 20), false, 0, 0,
         "cut short"},
        {"a PNG without its end", std::vector<unsigned char>(png.begin(), png.end() - 12), false, 0, 0,
         "cut short"},
        {"a flipped bit in the header", flipped(18), false, 0, 0, "damaged PNG chunk"},
        {"a flipped bit in the pixels", flipped(png.size() - 20), false, 0, 0, "damaged PNG chunk"},
        {"a PNG signature and nothing else",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 'x'},
         false,
         0,
         0,
         "cut short"},
        {"a good JPEG", jpegBytes(640, 48), true, 640, 48, ""},
        {"a JPEG without its end", jpegBytes(640, 48, false), false, 0, 0, "cut short"},
        {"a JPEG of no size", jpegBytes(0, 48), false, 0, 0, "size 0x48"},
        // A header that asks for more than any renderer takes is refused, not trusted.
        {"a JPEG too wide", jpegBytes(20000, 48), false, 0, 0, "size 20000x48"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, false, 0, 0, "not a PNG or JPEG"},
        {"nothing", {}, false, 0, 0, "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        PictureFileInfo info;
        PictureFormat format = PictureFormat::OTHER;
        std::string problem;
        EXPECT_EQ(inspectPictureBytes(c.bytes.data(), c.bytes.size(), info, format, problem), c.sound)
            << c.name;
        if (c.sound) {
            EXPECT_EQ(info.width, c.width) << c.name;
            EXPECT_EQ(info.height, c.height) << c.name;
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.fault), std::string::npos) << c.name << ": " << problem;
        }
    }
}

TEST_F(PictureFileTest, AnOpenedPictureDecodesOnlyWhenDrawnAndDrawsAsADecodedOne) {
    const std::string path = writeGoodPng("sprite.png");
    EXPECT_EQ(pictureLoadProblem(path), "");
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getContentSize(), Size(5, 3));
    EXPECT_FALSE(texture->hasPixels()) << "checking and opening a picture decodes no pixels";

    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(5, 3));
    sprite->setScale(10);
    sprite->setPosition(Vec2(100, 100));
    scene->addChild(sprite);
    // The same file decoded at once, drawn beside it.
    Sprite* decoded = Sprite::createWithTexture(Texture2D::createWithImageFile(path));
    ASSERT_NE(decoded, nullptr);
    decoded->setScale(10);
    decoded->setPosition(Vec2(300, 100));
    scene->addChild(decoded);
    runScene(scene);
    EXPECT_TRUE(texture->hasPixels());
    int coloured = 0;
    for (int y = 86; y <= 114; y += 2) {
        for (int x = -30; x <= 30; ++x) {
            const Color4B a = pixel(100 + x, y), b = pixel(300 + x, y);
            EXPECT_TRUE(a == b) << "at " << x << "," << y;
            if (a.r > 200 || a.b > 100) ++coloured;
        }
    }
    EXPECT_GT(coloured, 300) << "the pictures are drawn";
}

TEST_F(PictureFileTest, DecodingAllAtOnceNamesThePictureThatDoesNotDecode) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) paths.push_back(writeGoodPng("many" + std::to_string(i) + ".png"));
    for (const std::string& path : paths) ASSERT_EQ(pictureLoadProblem(path), "") << path;
    // Sound when checked, replaced afterwards by one that is not a picture at all.
    write("many7.png", {'n', 'o', 'p', 'e'});
    const std::string problem = picturesDecodeProblem();
    EXPECT_EQ(problem, "cannot load " + paths[7] + ": not a picture that can be decoded");
    for (size_t i = 0; i < paths.size(); ++i) {
        Texture2D* texture = Director::getInstance()->getTextureCache()->getTextureForKey(paths[i]);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->hasPixels(), i != 7) << paths[i];
    }
    EXPECT_EQ(picturesDecodeProblem(), "") << "each picture is decoded once";
}

// Pictures found sound are remembered between runs: the same file is not read again, a file changed
// since is, and a memory that is damaged or of another version is not trusted at all.
TEST_F(PictureFileTest, CheckedPicturesAreRememberedUntilTheirFileChanges) {
    const std::string memory = tempDir() + "/cache/flick/checked-pictures";
    const std::string path = writeGoodPng("remembered.png");
    std::string error;
    auto inspect = [&path](PictureFileInfo& info) {
        PictureFormat format = PictureFormat::OTHER;
        std::string problem;
        return inspectPictureFile(path, info, format, problem);
    };
    // A first run checks the file and keeps its verdict.
    PictureCheckMemory::use(memory, "flick test\n");
    PictureFileInfo info;
    ASSERT_TRUE(inspect(info));
    ASSERT_TRUE(PictureCheckMemory::save(error)) << error;

    // The bytes of the file are damaged in place, its times and size put back as they were: only its
    // change time tells, and that is enough for it to be read again.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::vector<unsigned char> bytes = read(path);
    bytes[bytes.size() / 2] ^= 0xFF;
    write("remembered.png", bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    const std::string saved = [&] {
        std::ifstream in(memory);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ASSERT_NE(saved.find(path), std::string::npos);
    PictureCheckMemory::use(memory, "flick test\n");
    PictureFileInfo again;
    EXPECT_FALSE(inspect(again)) << "a file changed since it was checked is checked again";

    // A memory that names the damaged file as it now is: trusted only when it is whole and of this
    // program's version (and then the file is not read: the damage goes unseen).
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    const std::string header = saved.substr(0, saved.find('\n') + 1);
    const std::string line =
        std::to_string(uint64_t(now.st_dev)) + " " + std::to_string(uint64_t(now.st_ino)) + " " +
        std::to_string(uint64_t(now.st_size)) + " " +
        std::to_string(int64_t(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec) + " " +
        std::to_string(int64_t(now.st_ctim.tv_sec) * 1000000000 + now.st_ctim.tv_nsec) + " 5 3 0 0 " + path +
        "\n";
    struct Case {
        const char* what;
        std::string memoryText;
        const char* version;
        bool trusted;
    };
    const Case cases[] = {
        {"whole, of this version", header + line, "flick test\n", true},
        {"of another version", header + line, "flick other\n", false},
        {"with a damaged line", header + line + "12 not a line\n", "flick test\n", false},
        {"cut inside its line", header + line.substr(0, 20) + "\n", "flick test\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(memory, std::ios::trunc) << c.memoryText;
        PictureCheckMemory::use(memory, c.version);
        EXPECT_EQ(inspect(again), c.trusted);
    }

    // Unchanged since it was checked, a file is known to the next run by the memory alone.
    const std::string other = writeGoodPng("kept.png");
    PictureCheckMemory::use(memory, "flick test\n");
    PictureFormat format = PictureFormat::OTHER;
    std::string problem;
    ASSERT_TRUE(inspectPictureFile(other, info, format, problem)) << problem;
    ASSERT_TRUE(PictureCheckMemory::save(error)) << error;
    PictureCheckMemory::use(memory, "flick test\n");
    struct stat status {};
    ASSERT_EQ(::stat(other.c_str(), &status), 0);
    PictureFileInfo recalled;
    format = PictureFormat::OTHER;
    EXPECT_TRUE(PictureCheckMemory::recall(other, status, recalled, format));
    EXPECT_EQ(recalled.width, 5);
    EXPECT_EQ(recalled.height, 3);
    EXPECT_EQ(format, PictureFormat::PNG);
    // Nor is the damaged file's old verdict recalled by its path.
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_FALSE(PictureCheckMemory::recall(path, status, recalled, format));
    PictureCheckMemory::use("", "");
}
