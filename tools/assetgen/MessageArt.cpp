// The "GOAL!" lettering: one picture per letter in blue and in yellow (the yellow copies blink over
// the blue ones), and the whole words. Big bold letters with a dark and a white outline and a soft
// drop shadow.
#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "FontFace.h"
#include "Jobs.h"

namespace assetgen {
namespace {

struct LetterStyle {
    Rgba top, middle, bottom;
};

const LetterStyle BLUE{hex(0x8fd3ff), hex(0x1f74d6), hex(0x0a2f78)};
const LetterStyle YELLOW{hex(0xfff7a8), hex(0xffc21a), hex(0xe07800)};

// Every letter picture has the same height and baseline, so that letters centred on one line align.
constexpr int LETTER_H = 440;
constexpr double BASELINE = 368;
constexpr double FONT_SIZE = 400;
// The widest outline reaches 20 px past the glyph edge and the shadow shifts another 9 to the
// right, which leaves 5 of these 34 px for the blur.
constexpr double PAD = 34;

// Measures the text, sizes the canvas to fit, then stacks shadow, two outlines, gradient fill and
// shine. The width depends only on text and font, so the blue and yellow pictures of a letter have
// the same size and line up when overlaid.
void paintWord(const Context& ctx, const std::string& text, const LetterStyle& style,
               const std::string& path) {
    const FontFace& font = FontFace::get(ctx.letterFont);
    // Measure first.
    double inkLeft, inkWidth;
    {
        // Measuring needs a context but draws nothing, so a tiny canvas will do; the real one has
        // to wait for the width.
        Canvas probe(8, 8);
        cairo_set_font_face(probe.cr(), font.face());
        cairo_set_font_size(probe.cr(), FONT_SIZE);
        cairo_text_extents_t e;
        cairo_text_extents(probe.cr(), text.c_str(), &e);
        inkLeft = e.x_bearing;
        inkWidth = e.width;
        cairo_set_font_face(probe.cr(), nullptr);
    }
    const int w = static_cast<int>(std::ceil(inkWidth + 2 * PAD));
    // Puts the leftmost ink at PAD whatever the glyph's bearing: with inkLeft 20 and inkWidth 250,
    // w is 318, x0 is 14 and the ink runs from 34 to 284.
    const double x0 = PAD - inkLeft;
    auto textPath = [&](cairo_t* cr, double dx, double dy) {
        cairo_set_font_face(cr, font.face());
        cairo_set_font_size(cr, FONT_SIZE);
        cairo_new_path(cr);
        cairo_move_to(cr, x0 + dx, BASELINE + dy);
        cairo_text_path(cr, text.c_str());
    };
    // Shadow on its own layer, blurred.
    Canvas shadow(w, LETTER_H);
    textPath(shadow.cr(), 9, 12);
    cairo_set_line_width(shadow.cr(), 40);
    cairo_set_line_join(shadow.cr(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(shadow.cr(), 0, 0, 0, 0.55);
    // Stroke and fill overlap just inside the glyph edge, so the shadow is denser there before the
    // blur: 1 - 0.45 * 0.45, about 0.80.
    cairo_stroke_preserve(shadow.cr());
    cairo_fill(shadow.cr());
    shadow.blur(5);
    cairo_set_font_face(shadow.cr(), nullptr);

    Canvas c(w, LETTER_H);
    cairo_t* cr = c.cr();
    cairo_set_source_surface(cr, shadow.surface(), 0, 0);
    cairo_paint(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    textPath(cr, 0, 0);
    // Strokes are centred on the path: this one shows 20 px outside the glyph and the 22 px white
    // one covers the nearest 11, leaving a 9 px dark rim. The gradient fill must come last to hide
    // their inner halves.
    cairo_set_line_width(cr, 40);
    c.setColour(style.bottom.scaled(0.35));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 22);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke_preserve(cr);
    const double capTop = BASELINE - FONT_SIZE * 0.73;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, capTop, 0, BASELINE);
    cairo_pattern_add_color_stop_rgb(g, 0, style.top.r, style.top.g, style.top.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, style.middle.r, style.middle.g, style.middle.b);
    cairo_pattern_add_color_stop_rgb(g, 1, style.bottom.r, style.bottom.g, style.bottom.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // A shine across the upper part of the letters.
    cairo_save(cr);
    // Clipping uses up the path kept by the fill, so the rectangle starts a fresh one and shows
    // only inside the letters; the restore lifts the clip.
    cairo_clip(cr);
    cairo_rectangle(cr, 0, capTop, w, (BASELINE - capTop) * 0.42);
    g = cairo_pattern_create_linear(0, capTop, 0, capTop + (BASELINE - capTop) * 0.42);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.05);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    cairo_set_font_face(cr, nullptr);
    c.savePng(path);
}

}  // namespace

void addMessageJobs(std::vector<Job>& jobs) {
    const std::string m = "sprites/messages/";
    const std::pair<const char*, const char*> letters[] = {
        {"g", "G"}, {"o", "O"}, {"a", "A"}, {"l", "L"}, {"exclamation", "!"}};
    for (const auto& [name, glyph] : letters) {
        // Captured by value below, so each stored job keeps its own copy after the loop ends.
        std::string text = glyph;
        jobs.push_back({m + "gol_" + name + ".png",
                        [text](const Context& c, const std::string& p) { paintWord(c, text, BLUE, p); }});
        jobs.push_back({m + "gol_" + name + "_2.png",
                        [text](const Context& c, const std::string& p) { paintWord(c, text, YELLOW, p); }});
    }
    jobs.push_back({m + "gol_full_en.png",
                    [](const Context& c, const std::string& p) { paintWord(c, "GOAL!", BLUE, p); }});
    jobs.push_back(
        {m + "gol_full.png", [](const Context& c, const std::string& p) { paintWord(c, "GOL!", BLUE, p); }});
}

}  // namespace assetgen
