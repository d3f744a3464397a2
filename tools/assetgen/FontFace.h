// A TrueType/OpenType face loaded with FreeType and usable as a cairo font face for lettering.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

class FontFace {
  public:
    // The face of a font file, opened once and kept for the life of the program: cairo caches faces
    // and may use one after its last visible reference has gone. Safe to call from several threads.
    // Throws std::runtime_error naming the file when it cannot be opened as a font.
    static const FontFace& get(const std::string& path);

    explicit FontFace(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    cairo_font_face_t* face() const { return cairoFace_; }
    const std::string& path() const { return path_; }
    // True when the face maps every code point of the UTF-8 text to a glyph.
    bool covers(const std::string& utf8) const;

  private:
    std::string path_;
    void* library_;  // FT_Library
    void* ftFace_;   // FT_Face
    cairo_font_face_t* cairoFace_;
};

}  // namespace assetgen
