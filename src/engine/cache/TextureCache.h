#pragma once
// Loads pictures once: textures by asset path (relative paths are looked up under the asset root,
// absolute paths are used as given). A failed load returns null and is not cached.
#include <string>
#include <unordered_map>

namespace engine {

class Texture2D;

class TextureCache {
  public:
    TextureCache();
    ~TextureCache();

    /// The cached or newly loaded texture for `path`, or null when it cannot be loaded.
    /// A picture file is opened with its size and decoded when first drawn (see
    /// Texture2D::createWithImageFileDeferred); `problem`, when given, says why one cannot be loaded.
    Texture2D* addImage(const std::string& path, std::string* problem = nullptr);
    /// The cached texture for `path`, or null.
    Texture2D* getTextureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    /// Drops textures nothing but the cache refers to.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

  private:
    std::unordered_map<std::string, Texture2D*> textures_;  // retained, by full path
};

}  // namespace engine
