#pragma once
// The glyphs of every opened font (file, pixel size, outline), each made once on first use: its
// coverage (alpha 0..255, as the text library renders it) and its metrics (advance, bearing, the rows
// it reaches above the line, kerning as the font gives it). Labels lay text out and compose it from
// these without asking the text library again, so a text that changes allocates nothing once its
// glyphs have been seen. Lines come out as the text library's own line rendering would draw them:
// pens advanced in 26.6 fixed point and floored, overlapping coverage OR-ed.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/cache/FontKey.h"

typedef struct _TTF_Font TTF_Font;
typedef struct FT_FaceRec_* FT_Face;

namespace engine {

class GlyphCache {
  public:
    /// One glyph of a font; sizes and offsets in pixels.
    struct Glyph {
        int32_t advance = 0;  ///< pen advance, 26.6 fixed point
        int minX = 0;         ///< left edge of the glyph's box from the pen
        int boxWidth = 0;     ///< width of the glyph's box (outline not included)
        int originX = 0;      ///< column of the coverage where the pen stands, negated (0 or less)
        int top = 0;          ///< rows the glyph reaches above the font's ascent (0 or more)
        int width = 0;        ///< coverage columns
        int height = 0;       ///< coverage rows
        size_t offset = 0;    ///< of the coverage in the font's pool
        uint32_t index = 0;   ///< the font's own glyph number (kerning)
        bool provided = false;
        bool rendered = false;
    };

    /// The glyphs of one font at one size and outline.
    class Font {
      public:
        ~Font();
        Font(const Font&) = delete;
        Font& operator=(const Font&) = delete;

        /// The glyph of `codepoint` with its metrics and, `rendered`, its coverage (made on first use).
        const Glyph& glyph(uint32_t codepoint, bool rendered = false);
        /// The glyph's coverage rows, `glyph.width` bytes each (null when not rendered).
        const uint8_t* coverage(const Glyph& glyph) const;
        /// Renders the glyphs of a text of `count` codepoints about to be drawn and, for a small font,
        /// every printable ASCII glyph once, so that texts made of them (clocks, scores, counters) never
        /// meet a glyph for the first time while drawing. A large font (a banner's), whose glyphs cost
        /// far more each, renders only the glyphs its texts use.
        void warm(const uint32_t* codepoints, size_t count);
        /// Fonts of at least this many pixels render only the glyphs their texts use.
        static constexpr int LARGE_SIZE = 64;
        /// Whether the font has a glyph of its own for `codepoint`.
        bool provides(uint32_t codepoint) { return glyph(codepoint).provided; }
        /// Kerning between two glyphs in 26.6 fixed point, as the text library applies it.
        int32_t kerning(const Glyph& left, const Glyph& right) const;
        /// Pixels from one line's top to the next.
        int lineSkip() const { return lineSkip_; }
        /// Rows of a line without glyphs reaching above the ascent (the outline included).
        int lineHeight() const { return height_; }
        int outline() const { return outline_; }
        /// Whether lines are kerned with the font's kerning table (as the text library's shaper does).
        bool kerns() const { return kerns_; }

        /// Width in pixels of a line of `count` codepoints, as the text library measures it.
        int measure(const uint32_t* codepoints, size_t count);
        /// Rows the line reaches above the font's ascent (how far its glyphs sit lower than usual).
        int lineTop(const uint32_t* codepoints, size_t count);
        /// ORs the coverage of the line into `out` (`width` x `height` bytes, `stride` apart), its
        /// picture's top-left corner at (x, y); what falls outside is clipped.
        void compose(const uint32_t* codepoints, size_t count, uint8_t* out, int stride, int width,
                     int height, int x, int y);

      private:
        friend class GlyphCache;
        Font() = default;
        Glyph& slot(uint32_t codepoint);
        void measureGlyph(uint32_t codepoint, Glyph& glyph);
        void renderGlyph(uint32_t codepoint, Glyph& glyph);
        /// `shapingFace`: HarfBuzz's face of the font's file (hb_face_t), shared by its sizes.
        void calibrateKerning(void* shapingFace);

        /// The text library's font, opened when a glyph is first rendered (null if it cannot be).
        TTF_Font* textLibraryFont();

        TTF_Font* ttf_ = nullptr;  // borrowed from the font cache; opened when first needed
        FT_Face face_ = nullptr;   // owned: the metrics, advances and kerning the line layout uses
        std::shared_ptr<const std::string> bytes_;  // the font file, which the face reads from
        std::string path_;
        bool scalable_ = true;  // false: a font of bitmap sizes, measured by the text library
        int outline_ = 0;
        int size_ = 0;  // pixels
        int ascent_ = 0;
        int height_ = 0;
        int lineSkip_ = 0;
        bool kerns_ = false;
        bool warmed_ = false;
        Glyph latin_[256];  // the first 256 codepoints, measured when first asked for
        bool latinMeasured_[256] = {};
        std::unordered_map<uint32_t, Glyph> others_;
        std::vector<uint8_t> pool_;
    };

    static GlyphCache& getInstance();
    /// The glyphs of the font at `path` (resolved), `size` pixels, `outline` pixels of stroke; null
    /// when the font cannot be opened. Finding a font already open allocates nothing.
    Font* font(const std::string& path, int size, int outline);
    /// Drops every font's glyphs (the fonts they came from are being closed).
    void clear();
    ~GlyphCache();

  private:
    GlyphCache() = default;
    /// HarfBuzz's face of one font file (hb_face_t), shared by the fonts of every size made from it: its
    /// tables are read and its shaping plans made once.
    void* shapingFace(const std::string& path, const std::shared_ptr<const std::string>& bytes);
    void dropShapingFaces();

    struct ShapingFace {
        void* face = nullptr;                      // hb_face_t, owned
        std::shared_ptr<const std::string> bytes;  // the file it reads from
    };
    FontMap<std::unique_ptr<Font>> fonts_;
    std::unordered_map<std::string, ShapingFace> shapingFaces_;
    void* library_ = nullptr;  // FT_Library
};

}  // namespace engine
