#pragma once
// Opened TrueType fonts shared by labels, keyed by file, pixel size and outline width (engine use: the
// outline is a property of an opened font, so each outline width gets its own instance). Finding a font
// already open allocates nothing.
#include <map>
#include <string>
#include <string_view>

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
    struct Key {
        std::string path;
        int size;
        int outline;
    };
    struct KeyView {
        std::string_view path;
        int size;
        int outline;
    };
    // Orders stored keys and looked-up views alike, so that a lookup builds no string.
    struct Less {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            if (a.size != b.size) return a.size < b.size;
            if (a.outline != b.outline) return a.outline < b.outline;
            return std::string_view(a.path) < std::string_view(b.path);
        }
    };
    std::map<Key, TTF_Font*, Less> fonts_;
};

}  // namespace engine
