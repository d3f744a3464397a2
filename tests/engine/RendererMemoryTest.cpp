// What the software renderer keeps: a drawn picture holds its pixels in its texture alone and still gives
// them back exactly (for mirrored and scaled copies, and to a renderer made after this one), and what
// drawing needed only for a while (layers, scaling targets, copies no longer drawn) goes once unused,
// while a frame drawn again afterwards looks as it did.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {
constexpr int W = 37, H = 23;

// A picture whose pixels all differ from their neighbours, translucent ones included.
std::vector<uint8_t> patterned() {
    std::vector<uint8_t> rgba(size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &rgba[(size_t(y) * W + x) * 4];
            p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 11), p[2] = uint8_t(x * y),
            p[3] = uint8_t(30 + 5 * x + y);
        }
    return rgba;
}

std::vector<uint32_t> readAll(const Texture2D* texture, int flip) {
    std::vector<uint32_t> pixels;
    const SDL_Rect all{0, 0, texture->getPixelsWide(), texture->getPixelsHigh()};
    EXPECT_TRUE(texture->readPixels(all, flip, pixels));
    return pixels;
}
}  // namespace

class RendererMemoryTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = Scene::create();
        runScene(scene);
    }
    Renderer& renderer() const { return *Director::getInstance()->getRenderer(); }
    // Every third pixel of the area, as drawn in the last frame.
    std::vector<Color4B> area(int x0, int y0, int x1, int y1) const {
        std::vector<Color4B> out;
        for (int y = y0; y < y1; y += 3)
            for (int x = x0; x < x1; x += 3) out.push_back(pixel(x, y));
        return out;
    }
    Scene* scene = nullptr;
};

TEST_F(RendererMemoryTest, ADrawnPictureKeepsItsPixelsOnlyInItsTextureAndGivesThemBackExactly) {
    const std::vector<uint8_t> rgba = patterned();
    Texture2D* texture = Texture2D::createWithRGBA(rgba.data(), W, H);
    ASSERT_NE(texture, nullptr);
    texture->retain();
    // What the picture gives before it is drawn: unmirrored, mirrored each way, and alpha.
    std::vector<std::vector<uint32_t>> before;
    for (int flip : {0, int(SDL_FLIP_HORIZONTAL), int(SDL_FLIP_VERTICAL)})
        before.push_back(readAll(texture, flip));
    const uint8_t alpha = texture->alphaAt(5, 7);
    ASSERT_FALSE(texture->keepsPixelsOnTexture());

    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(300, 300);
    sprite->setScale(-3.0f, 2.0f);  // mirrored and scaled: drawn from copies made of its pixels
    scene->addChild(sprite);
    step(3);
    EXPECT_TRUE(texture->keepsPixelsOnTexture()) << "the software renderer's texture holds the pixels";
    const std::vector<Color4B> drawn = area(230, 260, 370, 340);
    size_t i = 0;
    for (int flip : {0, int(SDL_FLIP_HORIZONTAL), int(SDL_FLIP_VERTICAL)})
        EXPECT_EQ(readAll(texture, flip), before[i++]) << "flip " << flip;
    EXPECT_EQ(texture->alphaAt(5, 7), alpha);

    // A new renderer (the window resized, a backend changed): the pixels come back into memory first,
    // and the picture draws as before.
    ASSERT_TRUE(Director::getInstance()->setBackend(std::make_unique<HeadlessBackend>(windowSize)));
    EXPECT_FALSE(texture->keepsPixelsOnTexture());
    EXPECT_TRUE(texture->hasPixels());
    EXPECT_EQ(readAll(texture, 0), before[0]);
    step(3);
    EXPECT_EQ(area(230, 260, 370, 340), drawn);
    texture->release();
}

TEST_F(RendererMemoryTest, WhatDrawingNeededOnlyForAWhileGoesAndComesBackTheSame) {
    const std::vector<uint8_t> rgba = patterned();
    Texture2D* texture = Texture2D::createWithRGBA(rgba.data(), W, H);
    ASSERT_NE(texture, nullptr);
    // A clipped shape (two layers as large as the output) and a scaled, tinted picture (its copy, the
    // scaling targets).
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidCircle(Vec2(640, 360), 100.0f, 0.0f, 64, Color4F::WHITE);
    ClippingNode* clip = ClippingNode::create(stencil);
    DrawNode* fill = DrawNode::create();
    fill->drawSolidRect(Vec2(500, 220), Vec2(780, 500), Color4F(1, 1, 0, 1));
    clip->addChild(fill);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(300, 300);
    sprite->setScale(2.5f);
    sprite->setColor(Color3B(200, 120, 255));
    scene->addChild(clip);
    scene->addChild(sprite);
    step(3);
    const std::vector<Color4B> clipped = area(530, 250, 750, 470), scaled = area(250, 260, 350, 340);
    const size_t layer = size_t(windowSize.width) * size_t(windowSize.height) * 4;
    const size_t busy = renderer().getKeptBytes();
    EXPECT_GE(busy, 2 * layer) << "a clipping node drawn every frame keeps its two layers";
    step(200);
    EXPECT_GE(renderer().getKeptBytes(), 2 * layer) << "the layers stay while they are used every frame";

    // Nothing clipped and no copy drawn for a while: their textures and buffers go (but for the picture
    // the filled square keeps of itself, much smaller than a layer), at most the pool's budget of them
    // waiting to be taken again.
    clip->setVisible(false);
    sprite->setVisible(false);
    step(100);
    const size_t pooled = renderer().getPooledBytes();
    EXPECT_LE(pooled, renderer().getPoolBudget());
    EXPECT_GT(pooled, 0u) << "what went idle waits in the pool";
    EXPECT_LT(renderer().getKeptBytes() - pooled, layer / 4)
        << "kept " << renderer().getKeptBytes() << " bytes, " << pooled << " of them pooled";

    // Shown again, they are made again, from the pool first, and look as they did.
    clip->setVisible(true);
    sprite->setVisible(true);
    step(3);
    EXPECT_LT(renderer().getPooledBytes(), pooled) << "the pooled buffers are taken back";
    EXPECT_EQ(area(530, 250, 750, 470), clipped);
    EXPECT_EQ(area(250, 260, 350, 340), scaled);
}

// A target for scaling, made again after being idle, is made as large as it once was, larger than what
// is drawn through it now, and holds what was drawn before: only the part drawn now may show.
TEST_F(RendererMemoryTest, AnOversizedReusedScalingTargetShowsNoStalePixels) {
    const std::vector<uint8_t> rgba = patterned();
    Texture2D* texture = Texture2D::createWithRGBA(rgba.data(), W, H);
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(400, 300);
    sprite->setColor(Color3B(200, 120, 255));
    scene->addChild(sprite);
    // Its size changes every frame (as a banner's does while it grows), so it is scaled while drawn.
    auto drawnAt = [&](float scale) {
        std::vector<Color4B> shown;
        for (float s : {scale + 0.05f, scale}) {
            sprite->setScale(s);
            step();
        }
        // The sprite's box and a margin of 6 pixels around it, every pixel.
        const int halfW = int(W * scale / 2) + 6, halfH = int(H * scale / 2) + 6;
        for (int y = 300 - halfH; y < 300 + halfH; ++y)
            for (int x = 400 - halfW; x < 400 + halfW; ++x) shown.push_back(pixel(x, y));
        return shown;
    };
    // Drawn the first time, then again once its copies exist (the two ways may differ by a unit).
    const std::vector<Color4B> first = drawnAt(1.5f);
    const std::vector<Color4B> small = drawnAt(1.5f);
    drawnAt(9.0f);  // the target grows large, full of this picture's pixels
    EXPECT_EQ(drawnAt(1.5f), small) << "drawn small through the large target";
    sprite->setVisible(false);
    step(100);  // idle: the target goes, to the pool
    sprite->setVisible(true);
    EXPECT_EQ(drawnAt(1.5f), first) << "drawn small through a target made again as large as it was";
}

// A kept texture for copies, taken again for a smaller picture, still holds the larger one it held; a
// copy drawn scaled (a window larger than the game) samples one pixel beyond the part it was drawn from,
// so the row below and the column right of that part are transparent, as in a new texture.
TEST_F(RendererMemoryTest, AReusedCopyTextureIsTransparentJustBeyondWhatIsDrawnFrom) {
    SDL_Renderer* sdl = renderer().getSDLRenderer();
    auto beyond = [&](SDL_Texture* texture, int w, int h) {
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        std::vector<uint32_t> row(static_cast<size_t>(tw)), column(static_cast<size_t>(th));
        SDL_Texture* previous = SDL_GetRenderTarget(sdl);
        SDL_SetRenderTarget(sdl, texture);
        const SDL_Rect below{0, h, w + 1, 1}, right{w, 0, 1, h + 1};
        EXPECT_EQ(SDL_RenderReadPixels(sdl, &below, SDL_PIXELFORMAT_ARGB8888, row.data(), tw * 4), 0);
        EXPECT_EQ(SDL_RenderReadPixels(sdl, &right, SDL_PIXELFORMAT_ARGB8888, column.data(), 4), 0);
        SDL_SetRenderTarget(sdl, previous);
        row.resize(size_t(w) + 1);
        column.resize(size_t(h) + 1);
        return std::make_pair(row, column);
    };
    const std::vector<uint32_t> clearRow(13, 0u), clearColumn(10, 0u);
    for (const bool anyLarger : {false, true}) {
        SDL_Texture* first = renderer().takeCopyTexture(30, 30, anyLarger);
        ASSERT_NE(first, nullptr);
        SDL_Texture* previous = SDL_GetRenderTarget(sdl);
        SDL_SetRenderTarget(sdl, first);
        SDL_SetRenderDrawColor(sdl, 140, 150, 170, 255);  // the larger picture, opaque everywhere
        SDL_RenderClear(sdl);
        SDL_SetRenderTarget(sdl, previous);
        renderer().giveBackCopyTexture(first);
        SDL_Texture* again = renderer().takeCopyTexture(12, 9, anyLarger);
        ASSERT_EQ(again, first) << "the free texture is taken for the smaller picture";
        const auto [row, column] = beyond(again, 12, 9);
        EXPECT_EQ(row, clearRow) << "the row below the picture";
        EXPECT_EQ(column, clearColumn) << "the column right of it";
        renderer().giveBackCopyTexture(again);
    }
}
