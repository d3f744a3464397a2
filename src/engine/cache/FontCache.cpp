/*
 * Opens a font on the first request for its path, size and outline, and returns the same handle
 * for later ones. The cache owns the handles, so callers must not close them or use them after
 * clear().
 */
#include "engine/cache/FontCache.h"

#include <SDL_ttf.h>

#include "engine/render/GlyphCache.h"

namespace engine {

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::~FontCache() {
    clear();
}

TTF_Font* FontCache::get(const std::string& path, int size, int outline) {
    if (path.empty() || size <= 0) return nullptr;
    auto it = fonts_.find(FontKeyView{path, size, outline});
    if (it != fonts_.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) return nullptr;  // not cached: the file may appear later
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_.emplace(FontKey{path, size, outline}, font);
    return font;
}

void FontCache::clear() {
    GlyphCache::getInstance().clear();
    // Closing a font needs the library still running, and it may have been shut down before this
    // cache is destroyed.
    if (TTF_WasInit())
        for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    fonts_.clear();
}

}  // namespace engine
