/*
 * Keeps one texture per resolved file path and hands the same object to whoever asks again. Names
 * are resolved before the map is searched, so a relative name and its absolute form meet at one
 * entry. Each entry holds one reference, taken when it is stored and given back by the removal
 * that drops it.
 */
#include "engine/cache/TextureCache.h"

#include "engine/cache/FileUtils.h"
#include "engine/render/Texture2D.h"

namespace engine {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& path, std::string* problem) {
    if (path.empty()) return nullptr;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    Texture2D* texture = Texture2D::createWithImageFileDeferred(full, problem);
    if (!texture) return nullptr;
    // The cache's own reference; a caller who wants the texture to outlast its removal must retain
    // it too.
    texture->retain();
    textures_[full] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(FileUtils::getInstance()->fullPathForFilename(path));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    auto it = textures_.find(FileUtils::getInstance()->fullPathForFilename(path));
    if (it == textures_.end()) return;
    Texture2D* texture = it->second;
    textures_.erase(it);
    texture->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference; at 2 someone else still holds the texture, so
        // it stays.
        if (it->second->getReferenceCount() == 1) {
            Texture2D* texture = it->second;
            it = textures_.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // Emptied before the first release, so that code run by a texture's end finds no half-released
    // entries.
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& entry : textures) entry.second->release();
}

}  // namespace engine
