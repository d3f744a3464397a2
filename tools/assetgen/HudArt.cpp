// The HUD band and everything on it, the training board and marks, and the floating buttons.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Canvas.h"
#include "FontFace.h"
#include "Jobs.h"
#include "Noise.h"

namespace assetgen {
namespace {

using Icon = std::function<void(Canvas&, double cx, double cy, double r)>;

// A round glossy button of size s with a white icon; the pressed variant is darker, its gloss
// dimmed and its icon pushed down a little.
void paintRoundButton(int s, const Rgba& colour, bool pressed, const Icon& icon, const std::string& path) {
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    // The 3 px margin leaves room for the dark disc drawn 1.5 px lower: at s = 128, r is 61 and
    // that disc ends at y = 126.5, still inside the canvas.
    const double m = s / 2.0, r = s / 2.0 - 3;
    Rgba base = pressed ? colour.scaled(0.68) : colour;
    // Rim.
    c.circle(m, m + 1.5, r);
    c.setColour(hex(0x000000, 0.45));
    cairo_fill(cr);
    c.circle(m, m, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, m - r, 0, m + r);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.92, 0.94, 0.97);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.48, 0.55);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Face.
    const double f = r * 0.86;
    c.circle(m, m, f);
    g = cairo_pattern_create_linear(0, m - f, 0, m + f);
    // The shading turns over when pressed. A raised face runs from 1.3 down to 0.7 of the colour,
    // while a pushed one is darker at the top. With the 0.68 already in base, it goes from about
    // 0.58 to 0.75 of the original colour.
    Rgba top = pressed ? base.scaled(0.85) : base.scaled(1.3);
    Rgba bottom = pressed ? base.scaled(1.1) : base.scaled(0.7);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (pressed) {
        // Inner shadow along the top of a pushed-in face.
        cairo_save(cr);
        // The face becomes the clip, and the circle stroked next sits 5 px lower with a radius 3
        // px larger. Its 10 px line therefore covers the top 7 px of the face and falls wholly
        // outside the clip at the bottom. These offsets are fixed pixels and don't grow with s.
        c.circle(m, m, f);
        cairo_clip(cr);
        cairo_set_line_width(cr, 10);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        c.circle(m, m + 5, f + 3);
        cairo_stroke(cr);
        cairo_restore(cr);
    } else {
        // Gloss on the upper half.
        cairo_save(cr);
        // Squashing y to 0.55 turns the circle below into a flat ellipse. It reaches from about
        // 0.85 f above the middle of the button to just about the middle. The gradient is set
        // after the scale, so its coordinates are in the squashed space too.
        cairo_translate(cr, m, m - f * 0.42);
        cairo_scale(cr, 1, 0.55);
        g = cairo_pattern_create_linear(0, -f * 0.8, 0, f * 0.8);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.5);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, g);
        c.circle(0, 0, f * 0.78);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    double dy = pressed ? s * 0.02 : 0;
    // Icon with a soft drop shadow.
    cairo_push_group(cr);
    // The icon is drawn into a group, not straight onto the button, because its shape is needed
    // twice: as a mask for the shadow and then as the picture itself. The group also keeps line
    // widths, caps, fonts and colours set by the icon from leaking into this context.
    icon(c, m, m + dy, f * 0.62);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_save(cr);
    // Moving the origin before the mask shifts only the shadow, by 2 % of the size (2.56 px at
    // 128). The restore puts the origin back before the icon is painted on top.
    cairo_translate(cr, 0, s * 0.02);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_mask(cr, shape);
    cairo_restore(cr);
    cairo_set_source(cr, shape);
    cairo_paint_with_alpha(cr, pressed ? 0.85 : 1.0);
    // cairo_pop_group hands its pattern to the caller, so it has to be released here, after its
    // last use as a source.
    cairo_pattern_destroy(shape);
    c.savePng(path);
}

// Sets only the source colour. The helpers cross and check rely on a colour chosen beforehand,
// while speaker and note call this themselves.
void white(Canvas& c) {
    cairo_set_source_rgb(c.cr(), 1, 1, 1);
}

// The bars run from -0.62 r to -0.2 r and from 0.2 r to 0.62 r, mirrored about cx. Both are
// collected in one path and filled together.
void iconPause(Canvas& c, double cx, double cy, double r) {
    white(c);
    c.roundedRect(cx - r * 0.62, cy - r * 0.75, r * 0.42, r * 1.5, r * 0.1);
    c.roundedRect(cx + r * 0.2, cy - r * 0.75, r * 0.42, r * 1.5, r * 0.1);
    cairo_fill(c.cr());
}

// Box and cone as one outline, shared by the on and off icons. It spans cx - r to cx - 0.1 r,
// which leaves the right side free for the waves or the cross, and it leaves white as the current
// colour for them.
void speaker(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    white(c);
    double x = cx - r * 0.45;
    cairo_move_to(cr, x - r * 0.55, cy - r * 0.3);
    cairo_line_to(cr, x - r * 0.15, cy - r * 0.3);
    cairo_line_to(cr, x + r * 0.35, cy - r * 0.75);
    cairo_line_to(cr, x + r * 0.35, cy + r * 0.75);
    cairo_line_to(cr, x - r * 0.15, cy + r * 0.3);
    cairo_line_to(cr, x - r * 0.55, cy + r * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void iconSoundOn(Canvas& c, double cx, double cy, double r) {
    speaker(c, cx, cy, r);
    cairo_t* cr = c.cr();
    cairo_set_line_width(cr, r * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 1; i <= 2; ++i) {
        // Without a new sub-path cairo_arc would draw a straight line from the end of the first
        // wave to the start of the second. The waves have radii 0.65 r and 1.0 r and open 0.75 rad
        // to either side of the horizontal.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx - r * 0.05, cy, r * (0.3 + 0.35 * i), -0.75, 0.75);
    }
    cairo_stroke(cr);
}

// Strokes in whatever colour is current, so the caller must set it first. h is half the side of
// the square between the line ends, and the round caps add width / 2 beyond that.
void cross(Canvas& c, double cx, double cy, double h, double width) {
    cairo_t* cr = c.cr();
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - h, cy - h);
    cairo_line_to(cr, cx + h, cy + h);
    cairo_move_to(cr, cx + h, cy - h);
    cairo_line_to(cr, cx - h, cy + h);
    cairo_stroke(cr);
}

void iconSoundOff(Canvas& c, double cx, double cy, double r) {
    speaker(c, cx, cy, r);
    cross(c, cx + r * 0.55, cy, r * 0.28, r * 0.17);
}

void note(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    white(c);
    for (double dx : {-0.45, 0.45}) {
        cairo_save(cr);
        // Each pass draws a tilted oval head and then its stem. The stems cover -0.37 r to -0.25 r
        // and 0.53 r to 0.65 r, so the slanted beam below, from -0.37 r to 0.65 r, meets their
        // outer edges. Changing the spacing here means moving the beam as well.
        cairo_translate(cr, cx + r * dx - r * 0.1, cy + r * 0.55);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, 1, 0.75);
        c.circle(0, 0, r * 0.27);
        // The path keeps the shape it was given under the tilt and squash, so the transform can be
        // undone before the fill.
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, cx + r * dx + r * 0.08, cy - r * 0.7, r * 0.12, r * 1.25);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx - r * 0.37, cy - r * 0.7);
    cairo_line_to(cr, cx + r * 0.65, cy - r * 0.9);
    cairo_line_to(cr, cx + r * 0.65, cy - r * 0.6);
    cairo_line_to(cr, cx - r * 0.37, cy - r * 0.4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void iconMusicOn(Canvas& c, double cx, double cy, double r) {
    note(c, cx, cy, r);
}

void iconMusicOff(Canvas& c, double cx, double cy, double r) {
    note(c, cx, cy, r);
    cairo_t* cr = c.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The bar crosses the white note itself, so it needs a colour other than white to stand out.
    // The sound icon has its cross beside the speaker and can stay white.
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_set_line_width(cr, r * 0.2);
    cairo_move_to(cr, cx - r * 0.85, cy - r * 0.85);
    cairo_line_to(cr, cx + r * 0.85, cy + r * 0.85);
    cairo_stroke(cr);
}

void iconReset(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    white(c);
    cairo_set_line_width(cr, r * 0.24);
    cairo_new_sub_path(cr);
    // With y pointing down, angles grow clockwise. The arc starts 0.5 rad right of the top and
    // goes round to 0.25 rad left of it, leaving a gap of 0.75 rad for the arrowhead.
    cairo_arc(cr, cx, cy, r * 0.68, -M_PI / 2 + 0.5, -M_PI / 2 + 2 * M_PI - 0.25);
    cairo_stroke(cr);
    // This repeats the start angle of the arc, and both must change together. The head is built
    // around that end of the line, with its tip up and to the left, so the arrow points
    // anticlockwise into the gap.
    double a = -M_PI / 2 + 0.5;
    double tx = cx + r * 0.68 * std::cos(a), ty = cy + r * 0.68 * std::sin(a);
    cairo_move_to(cr, tx - r * 0.5, ty - r * 0.28);
    cairo_line_to(cr, tx + r * 0.16, ty - r * 0.48);
    cairo_line_to(cr, tx - r * 0.05, ty + r * 0.25);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Like cross, it takes the current colour from the caller. The line width is separate from r so
// that the button and the training mark can choose their own weight: 0.3 r for the button, and 10
// px at r = 30 for the mark.
void check(Canvas& c, double cx, double cy, double r, double width) {
    cairo_t* cr = c.cr();
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - r * 0.65, cy + r * 0.02);
    cairo_line_to(cr, cx - r * 0.18, cy + r * 0.5);
    cairo_line_to(cr, cx + r * 0.7, cy - r * 0.5);
    cairo_stroke(cr);
}

// A small football icon (pentagon and spokes) used on the kick button and the moves icon.
void miniBall(Canvas& c, double cx, double cy, double r, const Rgba& face, const Rgba& ink) {
    cairo_t* cr = c.cr();
    c.setColour(face);
    c.circle(cx, cy, r);
    cairo_fill(cr);
    c.setColour(ink);
    cairo_set_line_width(cr, r * 0.12);
    c.circle(cx, cy, r);
    cairo_stroke(cr);
    // The spokes below start at the same radius, 0.38 r, and the same angle, -90 degrees, as the
    // values given here, and step by 72 degrees. Change one and the other has to follow.
    c.polygon(cx, cy, r * 0.38, 5, -M_PI / 2);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 2 * M_PI / 5;
        cairo_move_to(cr, cx + r * 0.38 * std::cos(a), cy + r * 0.38 * std::sin(a));
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        cairo_stroke(cr);
        double b = a + M_PI / 5;
        c.polygon(cx + r * 0.95 * std::cos(b), cy + r * 0.95 * std::sin(b), r * 0.26, 5, b);
        cairo_save(cr);
        c.circle(cx, cy, r);
        cairo_clip(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void iconKick(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    // Speed lines behind the ball.
    white(c);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.13);
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, cx - r * 1.0, cy + i * r * 0.32);
        // The outer two lines end 0.1 r further right than the middle one, following the curve of
        // the ball, whose left edge is at cx - 0.34 r. The middle line stops at cx - 0.45 r, which
        // leaves room for its round cap.
        cairo_line_to(cr, cx - r * (0.45 - std::abs(i) * 0.1), cy + i * r * 0.32);
    }
    cairo_stroke(cr);
    miniBall(c, cx + r * 0.28, cy, r * 0.62, hex(0xffffff), hex(0x1a1a1a));
}

void iconCheck(Canvas& c, double cx, double cy, double r) {
    white(c);
    check(c, cx, cy, r, r * 0.3);
}

Icon textIcon(const std::string& fontPath, const std::string& text) {
    // The strings are captured by value because the icon runs later, when a job paints its button,
    // and the caller's strings may be gone by then.
    return [fontPath, text](Canvas& c, double cx, double cy, double r) {
        cairo_t* cr = c.cr();
        const FontFace& font = FontFace::get(fontPath);
        cairo_set_font_face(cr, font.face());
        cairo_set_font_size(cr, r * 2.0);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        // Centres the visible ink, not the advance box or baseline. With a width of 40 and an
        // x_bearing of 3, the pen starts at cx - 23 and the ink covers cx - 20 to cx + 20. The
        // extents depend on face and size, so both must be set before measuring.
        cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
        cairo_text_path(cr, text.c_str());
        white(c);
        cairo_fill(cr);
        // A null face puts the context back on the default font and drops its hold on this one.
        cairo_set_font_face(cr, nullptr);
    };
}

// The HUD band: deep navy with a fine diagonal weave, lighter at the top, and a gold line along
// its lower edge where it meets the pitch.
void paintHudBackground(const std::string& path) {
    const int w = 1280, h = 108;
    Canvas c(w, h);
    // Pending drawing must be flushed before the pixels are touched directly, and the surface
    // marked dirty afterwards, or cairo may work from stale contents.
    cairo_surface_flush(c.surface());
    unsigned char* data = cairo_image_surface_get_data(c.surface());
    int stride = cairo_image_surface_get_stride(c.surface());
    const Rgba top = hex(0x1d2d4f), bottom = hex(0x0b1223);
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may be larger than 4 * w, so rows are located through it and
        // not by counting pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            Rgba p = top.mixed(bottom, static_cast<double>(y) / h);
            // x - y can drop to -107, and % keeps the sign of a negative number. Adding 8000, a
            // multiple of 8, keeps the remainder in 0 to 7 without shifting the pattern: at x = 0,
            // y = 3 it gives 7997 % 8 = 5.
            int d = (x + y) % 8, e = (x - y + 8000) % 8;
            // Two of every eight diagonals are 6 % lighter one way and 5 % darker the other way.
            // Where they cross, the two add up to 1 % lighter.
            double weave = (d < 2 ? 0.06 : 0) + (e < 2 ? -0.05 : 0);
            // A bell curve across the width: 12 % brighter at the centre column, falling to under
            // 1 % at the left and right edges.
            double glow = 0.12 * std::exp(-std::pow((x - w / 2.0) / (w * 0.3), 2));
            p = p.scaled(1 + weave + glow + (hash2(x, y, 9) - 0.5) * 0.03);
            // The last four rows replace the weave outright with gold, at factors 1.2, 0.85, 0.70
            // and 0.55 from top to bottom, which gives a bright edge with a shaded underside.
            if (y >= h - 4) p = hex(0xd9a520).scaled(y == h - 4 ? 1.2 : 1.0 - (y - (h - 4)) * 0.15);
            auto ch = [](double v) {
                // Clamping comes before rounding because the factors above can push a channel past
                // 1. A value of 1.02 would otherwise become 260, and its extra bit would spill
                // into the neighbouring channel.
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            // One 32-bit word per pixel: alpha in the top byte, fully opaque, then red, green and
            // blue.
            row[x] = 0xFF000000u | (ch(p.r) << 16) | (ch(p.g) << 8) | ch(p.b);
        }
    }
    cairo_surface_mark_dirty(c.surface());
    c.saveJpg(path, 92);
}

// Hangs below the band at its own height: dark at the top, fading out.
void paintHudShadow(const std::string& path) {
    const int w = 1280, h = 14;
    Canvas c(w, h);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.0);
    cairo_set_source(c.cr(), g);
    cairo_paint(c.cr());
    cairo_pattern_destroy(g);
    c.savePng(path);
}

// A rounded plate with a metal rim and a dark glass face.
void plate(Canvas& c, double x, double y, double w, double h, double radius) {
    cairo_t* cr = c.cr();
    // The shadow is the same shape 2 px lower, so callers have to leave that much space below.
    // Both boards pass a height of h - 6 from y = 2, which puts the shadow's lower edge at 198 of
    // 200.
    c.roundedRect(x, y + 2, w, h, radius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    c.roundedRect(x, y, w, h, radius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.94, 0.97);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.62, 0.66, 0.74);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.38, 0.41, 0.48);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The rim is 5 % of the shorter side. Taking the same amount off the corner radius keeps the
    // rim equally wide around the corners: for the scoreboard b is 9.7 and the radius goes from 40
    // to 30.3. The radius must stay larger than b.
    const double b = std::min(w, h) * 0.05;
    c.roundedRect(x + b, y + b, w - 2 * b, h - 2 * b, radius - b);
    g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.13, 0.18, 0.30);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.04, 0.06, 0.12);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A recessed panel on a plate.
void recess(Canvas& c, double x, double y, double w, double h, double radius, double darkness) {
    cairo_t* cr = c.cr();
    c.roundedRect(x, y, w, h, radius);
    cairo_set_source_rgba(cr, 0, 0, 0, darkness);
    // The path is kept so that the light edge follows exactly the same outline. Half of the 2 px
    // line falls outside the given rectangle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// A faint sheen over the upper third of a board. Both boards call it last, so it lies over the
// recesses as well as the plate. The insets are fixed pixels measured from the canvas, not from
// the plate.
void gloss(Canvas& c, double w, double h) {
    cairo_t* cr = c.cr();
    c.roundedRect(14, 10, w - 28, h * 0.34, 30);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 10, 0, 10 + h * 0.34);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.13);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Match scoreboard (3:1), laid out for what the HUD puts on it: crests at 15 % and 85 % of its
// width, the clock in a tab near the top, the scores around "VS" in the middle band, moves and
// period in a strip along the bottom.
void paintScoreboard(const std::string& path) {
    const int w = 600, h = 200;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    plate(c, 2, 2, w - 4, h - 6, 40);
    // In pixels the three panels are x 198 to 402, y 10 to 56; x 174 to 426, y 62 to 138; and x
    // 180 to 420, y 144 to 186. That leaves 6 px between them vertically.
    recess(c, w * 0.33, h * 0.05, w * 0.34, h * 0.23, 12, 0.25);  // clock
    recess(c, w * 0.29, h * 0.31, w * 0.42, h * 0.38, 16, 0.5);   // scores
    recess(c, w * 0.30, h * 0.72, w * 0.40, h * 0.21, 12, 0.25);  // moves and period
    for (double fx : {0.15, 0.85}) {
        // A radius of 46 px puts the left crest circle at x 44 to 136, clear of the score panel
        // that starts at 174. The right one mirrors it.
        const double r = h * 0.23;
        cairo_pattern_t* g = cairo_pattern_create_radial(w * fx, h * 0.5, 6, w * fx, h * 0.5, r);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.2);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.03);
        cairo_set_source(cr, g);
        c.circle(w * fx, h * 0.5, r);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 0.85, 0.65, 0.15, 0.9);
        cairo_set_line_width(cr, 3);
        // The fill above used up the path, so the circle has to be built again for its gold edge.
        c.circle(w * fx, h * 0.5, r);
        cairo_stroke(cr);
    }
    gloss(c, w, h);
    c.savePng(path);
}

// Training board (16:5): the clock in a tab near the top, a recessed row for the five attempt marks below.
void paintTrainingBoard(const std::string& path) {
    const int w = 640, h = 200;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    plate(c, 2, 2, w - 4, h - 6, 40);
    recess(c, w * 0.35, h * 0.05, w * 0.30, h * 0.26, 12, 0.25);
    recess(c, w * 0.035, h * 0.34, w * 0.93, h * 0.59, 20, 0.45);
    // Slot dividers between the five marks.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    for (int i = 1; i < 5; ++i) {
        // The slots share 95 % of the width, centred, which is slightly more than the recess
        // itself. Each is 121.6 px wide, and the dividers land at 137.6, 259.2, 380.8 and 502.4.
        double x = w / 2.0 - w * 0.95 / 2 + i * w * 0.95 / 5;
        cairo_rectangle(cr, x - 1, h * 0.38, 2, h * 0.51);
    }
    cairo_fill(cr);
    (void)cr;
    gloss(c, w, h);
    c.savePng(path);
}

// "VS" in slanted gold letters with a dark outline.
void paintVersus(const Context& ctx, const std::string& path) {
    const int w = 200, h = 120;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const FontFace& font = FontFace::get(ctx.impactFont);
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, 104);
    cairo_text_extents_t e;
    // Measured before the slant is applied, so the numbers describe upright letters. They are used
    // below in the slanted space, whose origin is the centre of the canvas.
    cairo_text_extents(cr, "VS", &e);
    cairo_matrix_t m;
    // The -0.2 shifts a point sideways by a fifth of its height above the origin: at y = -50 it
    // moves 10 px right, so the letters lean right. The last two values move the origin to the
    // middle.
    cairo_matrix_init(&m, 1, 0, -0.2, 1, w / 2.0, h / 2.0);
    cairo_transform(cr, &m);
    cairo_move_to(cr, -e.width / 2 - e.x_bearing, -e.height / 2 - e.y_bearing);
    cairo_text_path(cr, "VS");
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 10);
    cairo_set_source_rgb(cr, 0.12, 0.08, 0.02);
    // The outline is stroked first and the path kept for the fill. The gold then covers the inner
    // half of the 10 px line, leaving 5 px of dark edge around the letters.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -e.height / 2, 0, e.height / 2);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.95, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 1.0, 0.78, 0.15);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.78, 0.45, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_font_face(cr, nullptr);
    c.savePng(path);
}

// Small 64 px icons for the info row.
void paintClock(const std::string& path) {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    c.circle(32, 32, 29);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    c.circle(32, 32, 24);
    cairo_set_source_rgb(cr, 0.1, 0.14, 0.25);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int i = 0; i < 12; ++i) {
        // Dots stand 30 degrees apart, starting at three o'clock. Every third one, at 3, 6, 9 and
        // 12, is larger.
        double a = i * M_PI / 6;
        c.circle(32 + 19 * std::cos(a), 32 + 19 * std::sin(a), i % 3 == 0 ? 2.4 : 1.3);
        cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 32, 32);
    cairo_line_to(cr, 32, 17);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1.0, 0.83, 0.28);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 32, 32);
    cairo_line_to(cr, 43, 38);
    cairo_stroke(cr);
    c.savePng(path);
}

void paintMovesIcon(const std::string& path) {
    // A flicked disc: a disc with a curved motion trail.
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1.0, 0.83, 0.28, 1);
    cairo_set_line_width(cr, 4);
    for (int i = 0; i < 3; ++i) {
        // Three straight strokes at y 20, 32 and 44, each starting 3 px further right than the one
        // above. They are drawn before the disc, which hides the ends that reach under it.
        cairo_move_to(cr, 4 + i * 3, 20 + i * 12);
        cairo_line_to(cr, 20 + i * 2, 20 + i * 12);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    c.circle(40, 32, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1.0, 0.83, 0.28);
    c.circle(40, 32, 13);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    c.circle(40, 32, 7);
    cairo_fill(cr);
    c.savePng(path);
}

void paintPeriodIcon(const std::string& path) {
    // A half-filled stopwatch: the half of the match.
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 27, 2, 10, 7);
    cairo_fill(cr);
    cairo_set_line_width(cr, 5);
    c.circle(32, 36, 24);
    cairo_stroke(cr);
    // Starting from the centre makes the arc a closed half disc, not just a curve. From -90 to +90
    // degrees it fills the right half, and its radius of 18 leaves 3.5 px to the inner edge of the
    // ring.
    cairo_move_to(cr, 32, 36);
    cairo_arc(cr, 32, 36, 18, -M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1.0, 0.83, 0.28);
    cairo_fill(cr);
    c.savePng(path);
}

// Turn-timer pieces: all three share one frame and one scale; the player's picture covers the
// centre up to 113 px of 128.
void paintFrame(const std::string& path) {
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    // Under the even-odd rule the area inside both circles counts as outside, so one fill gives a
    // ring from radius 108 to 127 with a clear centre.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    c.circle(128, 128, 127);
    c.circle(128, 128, 108);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 256);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.98, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.68, 0.7, 0.76);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.42, 0.44, 0.5);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    // Radii 126 and 109 keep the 2 px edge lines inside the ring, touching its borders at 127 and
    // 108.
    c.circle(128, 128, 126);
    cairo_stroke(cr);
    c.circle(128, 128, 109);
    cairo_stroke(cr);
    c.savePng(path);
}

void paintTimerRing(bool bar, const std::string& path) {
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    c.circle(128, 128, 127);
    // The inner radius of 114 lies just beyond the 113 px covered by the picture, so the ring
    // stays visible around it. Bar and background share this path and therefore line up exactly; a
    // change here must keep the picture size and the frame in step.
    c.circle(128, 128, 114);
    if (bar) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 256);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.65, 1.0, 0.45);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.7, 0.25);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else {
        cairo_set_source_rgba(cr, 0.02, 0.04, 0.1, 0.75);
        cairo_fill(cr);
    }
    c.savePng(path);
}

// Default player picture: a light silhouette on a blue-grey ground (the HUD clips it to a circle).
void paintUserDefault(const std::string& path) {
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 256);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.45, 0.55, 0.68);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.22, 0.28, 0.38);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 0.88, 0.91, 0.95);
    c.circle(128, 100, 46);
    cairo_fill(cr);
    cairo_move_to(cr, 40, 256);
    // The two curves mirror each other about x = 128 and meet at the neck at y = 158, which is 12
    // px below the head.
    cairo_curve_to(cr, 40, 170, 90, 158, 128, 158);
    cairo_curve_to(cr, 166, 158, 216, 170, 216, 256);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.savePng(path);
}

// The computer opponent's picture: a rounded robot head with two square eyes and a grille, on a dark
// green ground (told apart from the default profile by shape as well as colour).
void paintComputer(const std::string& path) {
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 256);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.20, 0.46, 0.36);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.06, 0.18, 0.14);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // Antenna.
    cairo_set_source_rgb(cr, 0.88, 0.93, 0.90);
    cairo_set_line_width(cr, 8);
    cairo_move_to(cr, 128, 62);
    cairo_line_to(cr, 128, 34);
    cairo_stroke(cr);
    c.circle(128, 30, 12);
    cairo_fill(cr);
    // Head.
    c.roundedRect(58, 62, 140, 120, 26);
    cairo_fill(cr);
    // Eyes and mouth grille.
    cairo_set_source_rgb(cr, 0.06, 0.18, 0.14);
    cairo_rectangle(cr, 84, 92, 30, 30);
    cairo_rectangle(cr, 142, 92, 30, 30);
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) cairo_rectangle(cr, 86 + 22 * i, 144, 14, 18);
    cairo_fill(cr);
    // Shoulders.
    cairo_set_source_rgb(cr, 0.88, 0.93, 0.90);
    cairo_move_to(cr, 44, 256);
    cairo_curve_to(cr, 44, 214, 80, 196, 128, 196);
    cairo_curve_to(cr, 176, 196, 212, 214, 212, 256);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.savePng(path);
}

// Name plate: a dark band with rounded ends and a light edge; the game stretches it and shows it at 60 %.
void paintNamePlate(const std::string& path) {
    const int w = 512, h = 64;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    // The 2 px inset leaves room for the outer half of the 2.5 px edge line, which would otherwise
    // be cut off at the canvas border.
    c.roundedRect(2, 2, w - 4, h - 4, 28);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.2, 0.27, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.03, 0.05, 0.12);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    c.savePng(path);
}

// Training marks (96 px): an empty slot, a green check, a red cross.
void paintMark(int kind, const std::string& path) {
    Canvas c(96, 96);
    cairo_t* cr = c.cr();
    // Kind 0 is finished here and returns. Of the rest, 1 gives the green check, and any other
    // value ends up as the red cross.
    if (kind == 0) {
        c.circle(48, 48, 40);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        c.savePng(path);
        return;
    }
    Rgba col = kind == 1 ? hex(0x2fbf4a) : hex(0xd8322b);
    c.circle(48, 49.5, 44);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    c.circle(48, 48, 44);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 92);
    Rgba t = col.scaled(1.25), b = col.scaled(0.7);
    cairo_pattern_add_color_stop_rgb(g, 0, t.r, t.g, t.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // White serves twice: for the 4 px rim and then for the symbol, since check and cross keep the
    // current colour and set only their own line width.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    if (kind == 1)
        check(c, 48, 48, 30, 10);
    else
        cross(c, 48, 48, 17, 10);
    c.savePng(path);
}

}  // namespace

// Only queues work: nothing is painted until a job's run is called. A job's path is relative,
// while the painter receives the full path from whoever runs it.
void addHudJobs(std::vector<Job>& jobs) {
    const Rgba hudBlue = hex(0x2a6fd6);
    auto button = [&](const std::string& path, Rgba colour, bool pressed, Icon icon, int size = 128) {
        // The job copies size, colour, pressed and icon, because it outlives this call. The outer
        // lambda may hold jobs by reference, as it is used only inside this function.
        jobs.push_back({path, [=](const Context&, const std::string& p) {
                            paintRoundButton(size, colour, pressed, icon, p);
                        }});
    };
    const std::string hud = "sprites/hud/";
    jobs.push_back(
        {hud + "hud_background.jpg", [](const Context&, const std::string& p) { paintHudBackground(p); }});
    jobs.push_back({hud + "hud_shadow.png", [](const Context&, const std::string& p) { paintHudShadow(p); }});
    button(hud + "pause.png", hudBlue, false, iconPause);
    button(hud + "pause_clicked.png", hudBlue, true, iconPause);
    button(hud + "soundon.png", hudBlue, false, iconSoundOn);
    button(hud + "soundon_click.png", hudBlue, true, iconSoundOn);
    // The off states use grey instead of the HUD blue, so they differ from the on states in colour
    // as well as in icon.
    button(hud + "soundoff.png", hex(0x6b7280), false, iconSoundOff);
    button(hud + "soundoff_click.png", hex(0x6b7280), true, iconSoundOff);
    button(hud + "musicon.png", hudBlue, false, iconMusicOn);
    button(hud + "musicon_click.png", hudBlue, true, iconMusicOn);
    button(hud + "musicoff.png", hex(0x6b7280), false, iconMusicOff);
    button(hud + "musicoff_click.png", hex(0x6b7280), true, iconMusicOff);
    jobs.push_back(
        {hud + "user_default.png", [](const Context&, const std::string& p) { paintUserDefault(p); }});
    jobs.push_back({hud + "computer.png", [](const Context&, const std::string& p) { paintComputer(p); }});
    jobs.push_back({hud + "name_plate.png", [](const Context&, const std::string& p) { paintNamePlate(p); }});
    const std::string match = hud + "match/";
    jobs.push_back({match + "score.png", [](const Context&, const std::string& p) { paintScoreboard(p); }});
    jobs.push_back({match + "versus.png", [](const Context& c, const std::string& p) { paintVersus(c, p); }});
    jobs.push_back({match + "time.png", [](const Context&, const std::string& p) { paintClock(p); }});
    jobs.push_back({match + "moves.png", [](const Context&, const std::string& p) { paintMovesIcon(p); }});
    jobs.push_back({match + "period.png", [](const Context&, const std::string& p) { paintPeriodIcon(p); }});
    jobs.push_back(
        {match + "timer_bar.png", [](const Context&, const std::string& p) { paintTimerRing(true, p); }});
    jobs.push_back({match + "timer_background.png",
                    [](const Context&, const std::string& p) { paintTimerRing(false, p); }});
    jobs.push_back(
        {match + "picture_frame.png", [](const Context&, const std::string& p) { paintFrame(p); }});
    const std::string tr = hud + "training/";
    jobs.push_back(
        {tr + "scoreboard.png", [](const Context&, const std::string& p) { paintTrainingBoard(p); }});
    jobs.push_back({tr + "empty.png", [](const Context&, const std::string& p) { paintMark(0, p); }});
    jobs.push_back({tr + "success.png", [](const Context&, const std::string& p) { paintMark(1, p); }});
    jobs.push_back({tr + "fail.png", [](const Context&, const std::string& p) { paintMark(2, p); }});
    button(tr + "reset.png", hex(0xe08a1e), false, iconReset);
    button(tr + "reset_clicked.png", hex(0xe08a1e), true, iconReset);

    const std::string fb = "sprites/floating_buttons/";
    button(fb + "kick_button.png", hex(0xe0571e), false, iconKick, 192);
    button(fb + "okay_button.png", hex(0x22a447), false, iconCheck, 192);
    // This one is written out because its icon needs the font path from the Context, which is
    // passed in only when the job runs. The button helper takes a finished icon and ignores the
    // Context.
    jobs.push_back({fb + "help_button.png", [](const Context& c, const std::string& p) {
                        paintRoundButton(192, hex(0x2a6fd6), false, textIcon(c.impactFont, "?"), p);
                    }});
}

}  // namespace assetgen
