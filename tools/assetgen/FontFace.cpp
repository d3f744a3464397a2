/*
 * Opens font files with FreeType and wraps each in a cairo face, so the same file can be both
 * drawn with and asked which characters it holds. Callers normally go through the shared, locked
 * cache, which constructs a face on the first request for a path and returns that object
 * afterwards.
 */
#include "FontFace.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace assetgen {

const FontFace& FontFace::get(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<FontFace>> faces;
    std::lock_guard<std::mutex> guard(lock);
    auto it = faces.find(path);
    // If the constructor throws, nothing is stored, so a later call for that path tries again.
    if (it == faces.end()) it = faces.emplace(path, std::make_unique<FontFace>(path)).first;
    return *it->second;
}

FontFace::FontFace(const std::string& path)
    : path_(path), library_(nullptr), ftFace_(nullptr), cairoFace_(nullptr) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        // The destructor does not run for a constructor that throws, so the library is released
        // here.
        FT_Done_FreeType(lib);
        throw std::runtime_error("cannot open font " + path);
    }
    library_ = lib;
    ftFace_ = face;
    cairoFace_ = cairo_ft_font_face_create_for_ft_face(face, 0);
}

FontFace::~FontFace() {
    // Release order matters: FT_Done_FreeType also closes faces still open, so the face must go
    // before its library.
    cairo_font_face_destroy(cairoFace_);
    FT_Done_Face(static_cast<FT_Face>(ftFace_));
    FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FontFace::covers(const std::string& utf8) const {
    auto face = static_cast<FT_Face>(ftFace_);
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        if (i + len > utf8.size()) return false;
        // For é, bytes C3 A9: 0xC3 leaves 3, then (3 << 6) | 0x29 gives U+00E9.
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (cp == ' ') continue;
        if (FT_Get_Char_Index(face, cp) == 0) return false;
    }
    return true;
}

}  // namespace assetgen
