#pragma once
// Opened TrueType fonts shared by labels, keyed by file, pixel size and outline width (engine use: the
// outline is a property of an opened font, so each outline width gets its own instance). Finding a font
// already open allocates nothing.
#include <string>

#include "engine/cache/FontKey.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
  public:
    static FontCache& getInstance();
    /// The font at `path` (already resolved against the asset root), `size` pixels, with an outline of
    /// `outline` pixels; null when it cannot be opened.
    TTF_Font* get(const std::string& path, int size, int outline);
    /// Closes every font (and drops the glyphs made from them).
    void clear();
    ~FontCache();

  private:
    FontCache() = default;
    FontMap<TTF_Font*> fonts_;
};

}  // namespace engine
