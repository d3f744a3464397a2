#include "engine/render/GlyphCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "engine/cache/FontCache.h"

namespace engine {

namespace {
// The text library's own loading of glyphs: default load with normal hinting.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

int floor26(int32_t v) {
    return v >= 0 ? v >> 6 : -((-v + 63) >> 6);
}
// Whole pixels below and above a 26.6 length.
int floorPixels(FT_Pos v) {
    return int((v & -64) / 64);
}
int ceilPixels(FT_Pos v) {
    return int(((v + 63) & -64) / 64);
}
}  // namespace

GlyphCache& GlyphCache::getInstance() {
    static GlyphCache cache;
    return cache;
}

GlyphCache::~GlyphCache() {
    fonts_.clear();
    dropShapingFaces();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void GlyphCache::clear() {
    fonts_.clear();
    dropShapingFaces();
}

void* GlyphCache::shapingFace(const std::string& path, const std::shared_ptr<const std::string>& bytes) {
    auto it = shapingFaces_.find(path);
    if (it != shapingFaces_.end() && it->second.bytes == bytes) return it->second.face;
    if (it != shapingFaces_.end()) {  // the file was read anew
        hb_face_destroy(static_cast<hb_face_t*>(it->second.face));
        shapingFaces_.erase(it);
    }
    hb_blob_t* blob =
        hb_blob_create(bytes->data(), unsigned(bytes->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);  // the face keeps its own reference
    shapingFaces_.emplace(path, ShapingFace{face, bytes});
    return face;
}

void GlyphCache::dropShapingFaces() {
    for (auto& entry : shapingFaces_) hb_face_destroy(static_cast<hb_face_t*>(entry.second.face));
    shapingFaces_.clear();
}

GlyphCache::Font::~Font() {
    if (face_) FT_Done_Face(face_);
}

GlyphCache::Font* GlyphCache::font(const std::string& path, int size, int outline) {
    auto it = fonts_.find(FontKeyView{path, size, outline});
    if (it != fonts_.end()) return it->second.get();
    if (path.empty() || size <= 0) return nullptr;
    if (!library_) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return nullptr;
        library_ = library;
    }
    // From the bytes the text library's font reads too, kept alive by the font made here.
    std::shared_ptr<const std::string> bytes = FontCache::getInstance().fileBytes(path);
    if (!bytes) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), reinterpret_cast<const FT_Byte*>(bytes->data()),
                           FT_Long(bytes->size()), 0, &face) != 0)
        return nullptr;
    FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 0, 0);
    std::unique_ptr<Font> made(new Font());
    made->face_ = face;
    made->bytes_ = std::move(bytes);
    made->path_ = path;
    made->outline_ = std::max(0, outline);
    made->size_ = size;
    if (FT_IS_SCALABLE(face)) {
        // The text library's metrics of a scalable font, without opening it: a text that is only laid
        // out, never drawn, needs nothing of it. Its ascent includes the outline on both sides.
        const FT_Fixed scale = face->size->metrics.y_scale;
        made->ascent_ = ceilPixels(FT_MulFix(face->ascender, scale)) + 2 * made->outline_;
        made->height_ = ceilPixels(FT_MulFix(face->ascender - face->descender, scale)) + 2 * made->outline_;
        made->lineSkip_ = ceilPixels(FT_MulFix(face->height, scale));
    } else {
        // A font of fixed bitmap sizes: its metrics as the text library gives them.
        made->scalable_ = false;
        TTF_Font* ttf = made->textLibraryFont();
        if (!ttf) return nullptr;
        made->ascent_ = TTF_FontAscent(ttf);
        made->height_ = TTF_FontHeight(ttf) + 2 * made->outline_;
        made->lineSkip_ = TTF_FontLineSkip(ttf);
    }
    Font* result = made.get();
    if (FT_HAS_KERNING(face)) result->calibrateKerning(shapingFace(path, result->bytes_));
    fonts_.emplace(FontKey{path, size, outline}, std::move(made));
    return result;
}

TTF_Font* GlyphCache::Font::textLibraryFont() {
    if (!ttf_) ttf_ = FontCache::getInstance().get(path_, size_, outline_);
    return ttf_;
}

GlyphCache::Glyph& GlyphCache::Font::slot(uint32_t codepoint) {
    if (codepoint < 256) {
        Glyph& glyph = latin_[codepoint];
        if (!latinMeasured_[codepoint]) {
            measureGlyph(codepoint, glyph);
            latinMeasured_[codepoint] = true;
        }
        return glyph;
    }
    auto it = others_.find(codepoint);
    if (it != others_.end()) return it->second;
    // References into an unordered_map survive later insertions, so measure() and compose() can
    // hold the previous glyph while the next one is added.
    Glyph& glyph = others_[codepoint];
    measureGlyph(codepoint, glyph);
    return glyph;
}

const GlyphCache::Glyph& GlyphCache::Font::glyph(uint32_t codepoint, bool rendered) {
    Glyph& glyph = slot(codepoint);
    if (rendered && !glyph.rendered) renderGlyph(codepoint, glyph);
    return glyph;
}

void GlyphCache::Font::measureGlyph(uint32_t codepoint, Glyph& glyph) {
    glyph = Glyph{};
    glyph.index = FT_Get_Char_Index(face_, FT_ULong(codepoint));
    glyph.provided = glyph.index != 0;
    int minX = 0, maxX = 0, maxY = 0;
    bool measured = false;
    if (scalable_) {
        // The box the text library gives the glyph: whole pixels around its hinted outline, widened by
        // the outline on both sides. The hinted advance comes with it, as the shaper reads it (FreeType
        // loads the glyph the same way for an advance alone).
        if (FT_Load_Glyph(face_, glyph.index, LOAD_FLAGS) == 0) {
            glyph.advance = int32_t(face_->glyph->advance.x);
            const FT_Glyph_Metrics& metrics = face_->glyph->metrics;
            minX = floorPixels(metrics.horiBearingX);
            maxX = minX + ceilPixels(metrics.width) + 2 * outline_;
            maxY = floorPixels(metrics.horiBearingY) + 2 * outline_;
            measured = true;
        }
    } else if (TTF_Font* ttf = textLibraryFont()) {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face_, glyph.index, LOAD_FLAGS, &advance) == 0)
            glyph.advance = int32_t((advance + (1 << 9)) >> 10);  // 16.16 to 26.6, rounded
        int minY = 0, whole = 0;
        measured = TTF_GlyphMetrics32(ttf, codepoint, &minX, &maxX, &minY, &maxY, &whole) == 0;
    }
    if (measured) {
        glyph.minX = minX;
        glyph.boxWidth = std::max(0, maxX - minX - 2 * outline_);
        glyph.originX = std::min(0, minX);
        glyph.top = std::max(0, maxY - ascent_);
    }
}

void GlyphCache::Font::renderGlyph(uint32_t codepoint, Glyph& glyph) {
    glyph.rendered = true;
    TTF_Font* ttf = textLibraryFont();
    if (!ttf) return;
    SDL_Surface* picture = TTF_RenderGlyph32_Blended(ttf, codepoint, SDL_Color{255, 255, 255, 255});
    if (!picture) return;
    SDL_Surface* argb = picture->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? picture
                            : SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        glyph.width = argb->w;
        glyph.height = argb->h;
        glyph.offset = pool_.size();
        pool_.resize(pool_.size() + size_t(argb->w) * size_t(argb->h));
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            uint8_t* out = &pool_[glyph.offset + size_t(y) * size_t(argb->w)];
            for (int x = 0; x < argb->w; ++x) out[x] = uint8_t(row[x] >> 24);
        }
        SDL_UnlockSurface(argb);
        if (argb != picture) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(picture);
}

void GlyphCache::Font::warm(const uint32_t* codepoints, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (codepoints[i] >= 0x20) glyph(codepoints[i], true);  // line breaks have no picture
    // Small fonts go on to render the 95 printable ASCII glyphs, once per font.
    if (size_ >= LARGE_SIZE || warmed_) return;
    warmed_ = true;
    for (uint32_t codepoint = 0x20; codepoint < 0x7f; ++codepoint) glyph(codepoint, true);
}

const uint8_t* GlyphCache::Font::coverage(const Glyph& glyph) const {
    if (!glyph.rendered || glyph.width == 0 || glyph.height == 0) return nullptr;
    // Valid until another glyph is rendered, which can move the pool.
    return pool_.data() + glyph.offset;
}

namespace {
// A shaper for `face` as the text library makes one from its own face (HarfBuzz's FreeType functions,
// the same scale, size and load flags), on HarfBuzz's face of the same file `shared`; one made on a face
// of its own when the sizes would not come out the same.
hb_font_t* makeShaper(FT_Face face, hb_face_t* shared, FT_Int32 loadFlags) {
    const FT_Size_Metrics& metrics = face->size->metrics;
    hb_font_t* shaper = hb_font_create(shared);
    hb_font_set_scale(shaper, int((uint64_t(metrics.x_scale) * face->units_per_EM + (1u << 15)) >> 16),
                      int((uint64_t(metrics.y_scale) * face->units_per_EM + (1u << 15)) >> 16));
    hb_font_set_ppem(shaper, metrics.x_ppem, metrics.y_ppem);
    hb_ft_font_set_funcs(shaper);
    FT_Face own = hb_ft_font_get_face(shaper);
    if (!own || own->size->metrics.x_scale != metrics.x_scale ||
        own->size->metrics.y_scale != metrics.y_scale || own->size->metrics.x_ppem != metrics.x_ppem ||
        own->size->metrics.y_ppem != metrics.y_ppem) {
        hb_font_destroy(shaper);
        shaper = hb_ft_font_create_referenced(face);
    }
    hb_ft_font_set_load_flags(shaper, loadFlags);
    return shaper;
}
}  // namespace

void GlyphCache::Font::calibrateKerning(void* shapingFace) {
    // The text library shapes lines with HarfBuzz, and its shaper applies the pairs of the font's
    // kerning table for some fonts and not for others (it follows the positioning table's own kerning
    // when there is one, which may leave Latin text unkerned). Pairs that the kerning table tightens
    // show which: each is shaped as the text library shapes a line, its width measured as the text
    // library measures one, and the layout kerns as the text library does.
    static const char* const PAIRS[] = {"AV", "VA", "To", "Ta", "Wa", "Yo",
                                        "LT", "AT", "Ty", "P.", "AY", "LV"};
    hb_font_t* shaper = makeShaper(face_, static_cast<hb_face_t*>(shapingFace), LOAD_FLAGS);
    hb_buffer_t* buffer = hb_buffer_create();
    const hb_feature_t kern{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    int agreeKerned = 0, agreePlain = 0;
    for (const char* pair : PAIRS) {
        const uint32_t cps[2] = {uint32_t(static_cast<unsigned char>(pair[0])),
                                 uint32_t(static_cast<unsigned char>(pair[1]))};
        hb_buffer_clear_contents(buffer);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
        hb_buffer_add_utf8(buffer, pair, 2, 0, 2);
        hb_shape(shaper, buffer, &kern, 1);
        unsigned count = 0;
        const hb_glyph_info_t* shaped = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* placed = hb_buffer_get_glyph_positions(buffer, &count);
        if (count != 2) continue;
        // The shaped line's width: each glyph's box at its floored pen, the pen's end included.
        int32_t pen = 0;
        int minX = 0, maxX = 0;
        bool same = true;
        for (unsigned i = 0; i < count; ++i) {
            const Glyph& g = glyph(cps[i]);
            same = same && shaped[i].codepoint == g.index;
            const int left = floor26(pen + placed[i].x_offset) + g.minX;
            minX = std::min(minX, left);
            maxX = std::max(maxX, left + g.boxWidth);
            pen += placed[i].x_advance;
        }
        if (!same) continue;  // the shaper put other glyphs in their place
        maxX = std::max(maxX, floor26(pen));
        const int w = maxX - minX + 2 * outline_;
        kerns_ = true;
        const int kerned = measure(cps, 2);
        kerns_ = false;
        const int plain = measure(cps, 2);
        if (kerned == plain) continue;
        agreeKerned += w == kerned ? 1 : 0;
        agreePlain += w == plain ? 1 : 0;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(shaper);
    kerns_ = agreeKerned > agreePlain;
}

int32_t GlyphCache::Font::kerning(const Glyph& left, const Glyph& right) const {
    // Index 0 is the font's missing glyph, which has no pairs.
    if (!kerns_ || left.index == 0 || right.index == 0) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face_, left.index, right.index, FT_KERNING_UNFITTED, &delta) != 0) return 0;
    return int32_t(delta.x);
}

int GlyphCache::Font::measure(const uint32_t* codepoints, size_t count) {
    if (count == 0) return 0;
    int32_t pen = 0;
    int minX = 0, maxX = 0;
    const Glyph* previous = nullptr;
    for (size_t i = 0; i < count; ++i) {
        // The pen keeps its fraction and is floored per glyph. Two glyphs of advance 480 with
        // boxes 7 wide stand at columns 0 and 7, and the pen ends at 960, so the line is 15 wide;
        // rounding each advance up would make it 16.
        const Glyph& g = glyph(codepoints[i]);
        if (previous) pen += kerning(*previous, g);
        const int left = floor26(pen) + g.minX;
        minX = std::min(minX, left);
        maxX = std::max(maxX, left + g.boxWidth);
        pen += g.advance;
        previous = &g;
    }
    // The final pen counts as well, so a trailing space widens the line.
    maxX = std::max(maxX, floor26(pen));
    return maxX - minX + 2 * outline_;
}

int GlyphCache::Font::lineTop(const uint32_t* codepoints, size_t count) {
    int top = 0;
    for (size_t i = 0; i < count; ++i) top = std::max(top, glyph(codepoints[i]).top);
    return top;
}

void GlyphCache::Font::compose(const uint32_t* codepoints, size_t count, uint8_t* out, int stride, int width,
                               int height, int x, int y) {
    if (count == 0) return;
    // Where the line's picture starts: left of the pen when a glyph reaches left of it.
    int32_t pen = 0;
    int minX = 0;
    const Glyph* previous = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& g = glyph(codepoints[i]);
        if (previous) pen += kerning(*previous, g);
        // The first pass needs metrics alone. A first glyph with originX -2 makes minX -2, so its
        // leftmost column lands on x and the pen starts at x + 2.
        minX = std::min(minX, floor26(pen) + g.originX);
        pen += g.advance;
        previous = &g;
    }
    const int top = lineTop(codepoints, count);
    pen = 0;
    previous = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& g = glyph(codepoints[i], true);
        if (previous) pen += kerning(*previous, g);
        previous = &g;
        const int gx = x + floor26(pen) + g.originX - minX;
        // The tallest glyph starts at y and the others sit lower by the difference, which puts
        // them on a common baseline.
        const int gy = y + top - g.top;
        pen += g.advance;
        const uint8_t* cover = coverage(g);
        if (!cover) continue;
        // Just the columns inside the buffer are visited: gx of -3 starts at column 3, and gx of
        // 96 in a width of 100 stops after 4. A glyph fully outside leaves an empty range.
        const int x0 = std::max(0, -gx), x1 = std::min(g.width, width - gx);
        const int y0 = std::max(0, -gy), y1 = std::min(g.height, height - gy);
        for (int row = y0; row < y1; ++row) {
            const uint8_t* from = cover + size_t(row) * size_t(g.width);
            uint8_t* to = out + size_t(gy + row) * size_t(stride) + size_t(gx);
            // OR keeps what neighbouring glyphs, or earlier calls, already put there, so the
            // caller supplies a zeroed buffer for a fresh line.
            for (int col = x0; col < x1; ++col) to[col] |= from[col];
        }
    }
}

}  // namespace engine
