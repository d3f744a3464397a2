/*
 * Pairs a texture with a rectangle of it; both path factories load through the director's texture
 * cache and end in createWithTexture, which builds the frame.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/cache/TextureCache.h"
#include "engine/node/Director.h"
#include "engine/render/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& path) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

SpriteFrame* SpriteFrame::create(const std::string& path, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    SpriteFrame* frame = new SpriteFrame();
    // The frame holds its own reference until its destructor, so getTexture() stays valid for as
    // long as the frame lives.
    texture->retain();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

}  // namespace engine
