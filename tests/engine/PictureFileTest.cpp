// Pictures opened without decoding them: the size comes from the file's header, a damaged or cut file is
// refused before any pixel is decoded, and the pixels come when something draws or reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cache/AssetLoadCheck.h"
#include "engine/cache/TextureCache.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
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
