#pragma once
// A rectangle of a texture (pixels, origin top-left) that a sprite can show.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
  public:
    /// The frame of the whole picture at `path`, or null when it cannot be loaded.
    static SpriteFrame* create(const std::string& path);
    /// `rect` in pixels of the picture at `path`; null when it cannot be loaded.
    static SpriteFrame* create(const std::string& path, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    /// Region in pixels, origin at the picture's top-left.
    const Rect& getRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }

  private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
};

}  // namespace engine
