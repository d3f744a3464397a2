#pragma once
// The key of an opened font (file, pixel size, outline width), for the maps that keep what is made per
// font. A map ordered by FontKeyLess is searched with a FontKeyView, so that a lookup builds no string.
#include <map>
#include <string>
#include <string_view>

namespace engine {

struct FontKey {
    std::string path;
    int size;
    int outline;
};

struct FontKeyView {
    std::string_view path;
    int size;
    int outline;
};

// Orders stored keys and looked-up views alike.
struct FontKeyLess {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        if (a.size != b.size) return a.size < b.size;
        if (a.outline != b.outline) return a.outline < b.outline;
        return std::string_view(a.path) < std::string_view(b.path);
    }
};

/// A map from opened fonts to `T`.
template <typename T>
using FontMap = std::map<FontKey, T, FontKeyLess>;

}  // namespace engine
