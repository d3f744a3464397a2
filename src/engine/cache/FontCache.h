#pragma once
// Opened TrueType fonts shared by labels, keyed by file, pixel size and outline width (engine use: the
// outline is a property of an opened font, so each outline width gets its own instance).
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
  public:
    static FontCache& getInstance();
    /// The font at `path` (already resolved against the asset root), `size` pixels, with an outline of
    /// `outline` pixels; null when it cannot be opened.
    TTF_Font* get(const std::string& path, int size, int outline);
    /// Closes every font.
    void clear();
    ~FontCache();

  private:
    FontCache() = default;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
};

}  // namespace engine
