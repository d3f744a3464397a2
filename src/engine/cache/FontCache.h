#pragma once
// Opened TrueType fonts shared by labels, keyed by file, pixel size and outline width (engine use: the
// outline is a property of an opened font, so each outline width gets its own instance). Finding a font
// already open allocates nothing. A font file is read into memory once and opened from there, however
// many sizes of it are opened: the font library then never goes back to the file for a glyph.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/cache/FontKey.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
  public:
    static FontCache& getInstance();
    /// The font at `path` (already resolved against the asset root), `size` pixels, with an outline of
    /// `outline` pixels; null when it cannot be opened.
    TTF_Font* get(const std::string& path, int size, int outline);
    /// The bytes of the font file at `path`, read once and shared with whoever opens the font from them;
    /// null when it cannot be read.
    std::shared_ptr<const std::string> fileBytes(const std::string& path);
    /// Closes every font (and drops the glyphs made from them).
    void clear();
    ~FontCache();

  private:
    FontCache();
    FontMap<TTF_Font*> fonts_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> files_;  // by path
};

}  // namespace engine
