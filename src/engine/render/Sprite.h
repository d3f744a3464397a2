#pragma once
// A node that shows a picture (or a rectangle of one), centred on its anchor (default (0.5,0.5)). Its
// content size is the picture's size in points; scale, rotation, opacity, tint and flips apply.
#include <string>

#include "engine/node/ContentChange.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
  public:
    /// An empty sprite (draws nothing until given a texture).
    static Sprite* create();
    /// A sprite of the picture at `path` (asset root for relative paths); null when it cannot be loaded.
    static Sprite* create(const std::string& path);
    /// `rect` in pixels (origin top-left) of the picture at `path`; null when it cannot be loaded.
    static Sprite* create(const std::string& path, const Rect& rect);
    /// Null when `texture` is null.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// From the sprite-frame cache; null when no such frame exists.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    /// Shows the picture at `path`; returns false (keeping the old picture) when it cannot be loaded.
    bool setTexture(const std::string& path);
    /// Shows all of `texture` (null clears the sprite).
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    /// The shown region in pixels (origin top-left); also becomes the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* frame);

    /// Mirrors the picture horizontally (vertically) without changing the scale.
    void setFlippedX(bool flipped) {
        markContentChanged();
        flippedX_ = flipped;
    }
    void setFlippedY(bool flipped) {
        markContentChanged();
        flippedY_ = flipped;
    }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(BlendMode blend) {
        markContentChanged();
        blend_ = blend;
    }
    BlendMode getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  protected:
    Sprite() = default;

  private:
    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::ALPHA;
};

}  // namespace engine
