#include "engine/cache/FontCache.h"

#include <SDL_ttf.h>

#include "engine/base/FileIO.h"

#include "engine/render/GlyphCache.h"

namespace engine {

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::FontCache() {
    // The glyph cache, which this cache clears when it goes, is made first so that it goes last: the
    // program's lasting objects end in the reverse order of their making.
    GlyphCache::getInstance();
}

FontCache::~FontCache() {
    clear();
}

TTF_Font* FontCache::get(const std::string& path, int size, int outline) {
    if (path.empty() || size <= 0) return nullptr;
    auto it = fonts_.find(FontKeyView{path, size, outline});
    if (it != fonts_.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    const std::shared_ptr<const std::string> bytes = fileBytes(path);
    if (!bytes) return nullptr;  // not cached: the file may appear later
    // The font reads from the bytes, which stay in files_ until it is closed.
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1, size);
    if (!font) return nullptr;
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_.emplace(FontKey{path, size, outline}, font);
    return font;
}

std::shared_ptr<const std::string> FontCache::fileBytes(const std::string& path) {
    auto it = files_.find(path);
    if (it != files_.end()) return it->second;
    // Fonts are larger than the small files the limit is made for; a font file beyond this is no font.
    constexpr size_t FONT_FILE_LIMIT = size_t(64) << 20;
    auto bytes = std::make_shared<std::string>();
    std::string problem;
    if (readRegularFile(path, *bytes, problem, FONT_FILE_LIMIT) != FileRead::OK || bytes->empty() ||
        bytes->size() > size_t(INT32_MAX))
        return nullptr;
    files_.emplace(path, bytes);
    return bytes;
}

void FontCache::clear() {
    GlyphCache::getInstance().clear();
    // A run that only laid text out opened no font of the text library, and does not load it here.
    if (!fonts_.empty() && TTF_WasInit())
        for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    fonts_.clear();
    files_.clear();
}

}  // namespace engine
