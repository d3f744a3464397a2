/*
 * Builds sprites and submits each one to the renderer as a single textured quad. The factories
 * that take a path, texture, frame or frame name end in createWithTexture, which makes an empty
 * sprite and then gives it a texture and region. Texture, region and content size are kept in step
 * by setTexture and setTextureRect, and draw reads them to place the picture. Changes go through
 * markContentChanged even when the new value equals the old.
 */
#include "engine/render/Sprite.h"

#include "engine/cache/SpriteFrameCache.h"
#include "engine/cache/TextureCache.h"
#include "engine/node/ContentChange.h"
#include "engine/node/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
Texture2D* loadTexture(const std::string& path) {
    return Director::getInstance()->getTextureCache()->addImage(path);
}
}  // namespace

Sprite* Sprite::create() {
    Sprite* sprite = new Sprite();
    if (!sprite->init()) {
        // Not yet handed to autorelease, so it is deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& path) {
    Texture2D* texture = loadTexture(path);
    if (!texture) return nullptr;
    return createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& path, const Rect& rect) {
    Texture2D* texture = loadTexture(path);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    Sprite* sprite = create();
    if (sprite) sprite->initWithTexture(texture, rect);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return nullptr;
    return createWithTexture(frame->getTexture(), frame->getRect());
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // An unknown name needs no check here, since a null frame gives a null sprite.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    setTexture(texture);
    // Must follow setTexture, which resets the region to the whole picture: a 16x16 `rect` of a
    // 64x64 texture ends with content size 16x16, not 64x64.
    setTextureRect(rect);
    return texture != nullptr;
}

bool Sprite::setTexture(const std::string& path) {
    Texture2D* texture = loadTexture(path);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    markContentChanged();
    // The same texture again keeps the region already chosen.
    if (texture == texture_) return;
    // Its copy on the renderer is made now rather than in the first frame that draws it.
    if (texture)
        if (Renderer* renderer = Renderer::drawingRenderer()) texture->getSDLTexture(*renderer);
    // The new texture is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTextureRect(const Rect& rect) {
    markContentChanged();
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    markContentChanged();
    // A null frame keeps the current picture and region.
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!texture_ || getDisplayedOpacity() == 0) return;
    const Size& size = getContentSize();
    // Corners run counterclockwise from the bottom-left, as drawTexturedQuad expects; flips leave
    // them alone and are passed on as flags.
    Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(size.width, 0)),
                       transform.apply(Vec2(size.width, size.height)), transform.apply(Vec2(0, size.height))};
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    renderer.drawTexturedQuad(texture_, rect_, corners, color, blend_, flippedX_, flippedY_);
}

}  // namespace engine
