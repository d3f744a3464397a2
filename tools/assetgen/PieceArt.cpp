// Discs (coats, borders, gloss, shadow), flick visuals, goalkeepers, joystick and ball.
#include <algorithm>
#include <array>
#include <cmath>

#include "Canvas.h"
#include "Catalogue.h"
#include "Jobs.h"
#include "Palette.h"

namespace assetgen {
namespace {

// Disc pictures share one frame: 256 px square, centre (128, 128). The border ring spans
// RING_INNER..RING_OUTER; the coat fills the hole it leaves.
constexpr int DISC = 256;
constexpr double C = DISC / 2.0;
constexpr double RING_OUTER = 125;
constexpr double RING_INNER = 97;
constexpr double COAT_RADIUS = 99;

void fillCircle(Canvas& c, double cx, double cy, double r, const Rgba& col) {
    c.setColour(col);
    c.circle(cx, cy, r);
    cairo_fill(c.cr());
}

// The field of the crest, one pattern per team number, clipped to the crest circle by the caller.
void paintCrestField(Canvas& c, int n, const TeamColours& t) {
    cairo_t* cr = c.cr();
    const double r = COAT_RADIUS;
    c.setColour(t.primary);
    cairo_paint(cr);
    c.setColour(t.secondary);
    switch (n % 12) {
        case 0:  // vertical stripes
            for (int k : {1, 3}) cairo_rectangle(cr, C - r + k * 0.4 * r, 0, r * 0.4, DISC);
            cairo_fill(cr);
            break;
        case 1:  // hoops
            for (int k : {1, 3}) cairo_rectangle(cr, 0, C - r + k * 0.4 * r, DISC, r * 0.4);
            cairo_fill(cr);
            break;
        case 2:  // diagonal sash
            cairo_move_to(cr, C - r * 1.2, C - r * 0.75);
            cairo_line_to(cr, C - r * 0.75, C - r * 1.2);
            cairo_line_to(cr, C + r * 1.2, C + r * 0.75);
            cairo_line_to(cr, C + r * 0.75, C + r * 1.2);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 3:  // quartered
            cairo_rectangle(cr, C, 0, C, C);
            cairo_rectangle(cr, 0, C, C, C);
            cairo_fill(cr);
            break;
        case 4:  // halves
            cairo_rectangle(cr, C, 0, C, DISC);
            cairo_fill(cr);
            break;
        case 5:  // chevron
            cairo_move_to(cr, 0, C - r * 0.55);
            cairo_line_to(cr, C, C + r * 0.25);
            cairo_line_to(cr, DISC, C - r * 0.55);
            cairo_line_to(cr, DISC, C - r * 0.15);
            cairo_line_to(cr, C, C + r * 0.65);
            cairo_line_to(cr, 0, C - r * 0.15);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 6:  // Nordic cross
            cairo_rectangle(cr, C - r * 0.42, 0, r * 0.3, DISC);
            cairo_rectangle(cr, 0, C - r * 0.15, DISC, r * 0.3);
            cairo_fill(cr);
            break;
        case 7:  // big star
            c.star(C, C + 4, r * 0.78, r * 0.32, 5, -M_PI / 2);
            cairo_fill(cr);
            break;
        case 8:  // chequers
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x)
                    if ((x + y) % 2) cairo_rectangle(cr, C - r + x * r / 3, C - r + y * r / 3, r / 3, r / 3);
            cairo_fill(cr);
            break;
        case 9:  // band with a star
            cairo_rectangle(cr, 0, C - r * 0.3, DISC, r * 0.6);
            cairo_fill(cr);
            c.setColour(t.trim);
            c.star(C, C, r * 0.26, r * 0.11, 5, -M_PI / 2);
            cairo_fill(cr);
            break;
        case 10:  // target rings
            c.circle(C, C, r * 0.72);
            cairo_fill(cr);
            c.setColour(t.primary);
            c.circle(C, C, r * 0.48);
            cairo_fill(cr);
            break;
        default:  // sun rays
            for (int i = 0; i < 16; i += 2) {
                double a0 = i * M_PI / 8, a1 = (i + 1) * M_PI / 8;
                cairo_move_to(cr, C, C);
                cairo_arc(cr, C, C, r * 1.5, a0, a1);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            break;
    }
}

// A round crest in the team's colours: a patterned field, a trim ring, a small emblem at the top
// for most teams, and a soft dome shading. Transparent outside the circle.
void paintCoat(int n, const std::string& path) {
    const TeamColours& t = teamColours(n);
    Canvas c(DISC, DISC);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    c.circle(C, C, COAT_RADIUS);
    cairo_clip(cr);
    paintCrestField(c, n, t);
    // Emblem: a small ball on the crests without a central figure.
    if (n % 12 != 7 && n % 12 != 9 && n % 12 != 10) {
        fillCircle(c, C, C, 24, hex(0x101010));
        fillCircle(c, C, C, 21, hex(0xffffff));
        c.setColour(hex(0x101010));
        c.polygon(C, C, 8.5, 5, -M_PI / 2);
        cairo_fill(cr);
        cairo_set_line_width(cr, 2.2);
        for (int i = 0; i < 5; ++i) {
            double a = -M_PI / 2 + i * 2 * M_PI / 5;
            cairo_move_to(cr, C + 8.5 * std::cos(a), C + 8.5 * std::sin(a));
            cairo_line_to(cr, C + 21 * std::cos(a), C + 21 * std::sin(a));
        }
        cairo_stroke(cr);
    } else if (n % 12 == 10) {
        c.setColour(t.trim);
        c.star(C, C, 30, 12.5, 5, -M_PI / 2);
        cairo_fill(cr);
    }
    // Three small stars over the field for every third team: a crest with honours.
    if (n % 3 == 1) {
        c.setColour(t.trim.withAlpha(0.95));
        for (int i = -1; i <= 1; ++i) {
            c.star(C + i * 24, C - 62 + std::abs(i) * 5, 9, 3.8, 5, -M_PI / 2);
            cairo_fill(cr);
        }
    }
    // Dome shading: lighter at the upper left, darker at the rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(C - 30, C - 30, 10, C, C, COAT_RADIUS);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.16);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    // Trim ring and edge.
    cairo_set_line_width(cr, 5);
    c.setColour(t.trim);
    c.circle(C, C, COAT_RADIUS - 6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    c.setColour(hex(0x000000, 0.6));
    c.circle(C, C, COAT_RADIUS - 1);
    cairo_stroke(cr);
    c.savePng(path);
}

// The disc's border: a bevelled ring in the uniform colour with a groove, transparent in the middle.
void paintBorder(int n, const std::string& path) {
    const TeamColours& t = teamColours(n);
    Canvas c(DISC, DISC);
    cairo_t* cr = c.cr();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    auto ringPath = [&](double ro, double ri) {
        cairo_new_path(cr);
        c.circle(C, C, ro);
        c.circle(C, C, ri);
    };
    ringPath(RING_OUTER, RING_INNER);
    c.setColour(t.primary);
    cairo_fill(cr);
    // Bevel: light from the upper left on the outer slope, the inner slope the other way.
    ringPath(RING_OUTER, (RING_OUTER + RING_INNER) / 2);
    cairo_pattern_t* g =
        cairo_pattern_create_linear(C - RING_OUTER, C - RING_OUTER, C + RING_OUTER, C + RING_OUTER);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.5);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    ringPath((RING_OUTER + RING_INNER) / 2, RING_INNER);
    g = cairo_pattern_create_linear(C - RING_OUTER, C - RING_OUTER, C + RING_OUTER, C + RING_OUTER);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.4);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 0, 0, 0, 0.05);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.35);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A secondary-colour pin stripe in the groove.
    cairo_set_line_width(cr, 3.5);
    c.setColour(t.secondary.withAlpha(0.9));
    c.circle(C, C, (RING_OUTER + RING_INNER) / 2);
    cairo_stroke(cr);
    // Dark edges.
    cairo_set_line_width(cr, 2.5);
    c.setColour(hex(0x000000, 0.65));
    c.circle(C, C, RING_OUTER - 1.2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    c.circle(C, C, RING_INNER + 1);
    cairo_stroke(cr);
    c.savePng(path);
}

// Gloss over the disc: a soft crescent highlight at the upper left and a small bright spot.
void paintReflection(const std::string& path) {
    Canvas c(DISC, DISC);
    cairo_t* cr = c.cr();
    c.circle(C, C, RING_OUTER - 2);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_translate(cr, C - 18, C - 30);
    cairo_scale(cr, 1.0, 0.72);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -95, 0, 60);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, g);
    c.circle(0, 0, 95);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    g = cairo_pattern_create_radial(C - 52, C - 62, 1, C - 52, C - 62, 18);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    c.savePng(path);
}

// A soft shadow: a dark blurred disc (or rounded bar) cast down and to the right.
void paintSoftShadow(int w, int h, double cx, double cy, double rx, double ry, double corner, double alpha,
                     int blur, const std::string& path) {
    Canvas c(w, h);
    c.setColour(hex(0x000000, alpha));
    if (corner < 0) {
        cairo_save(c.cr());
        cairo_translate(c.cr(), cx, cy);
        cairo_scale(c.cr(), rx, ry);
        c.circle(0, 0, 1);
        cairo_restore(c.cr());
    } else {
        c.roundedRect(cx - rx, cy - ry, 2 * rx, 2 * ry, corner);
    }
    cairo_fill(c.cr());
    c.blur(blur);
    c.savePng(path);
}

// The pull circle: a translucent white disc with a bright rim and inner tick ring.
void paintPullCircle(const std::string& path) {
    const int s = 512;
    const double m = s / 2.0;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_radial(m, m, 0, m, m, m - 4);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.04);
    cairo_pattern_add_color_stop_rgba(g, 0.85, 1, 1, 1, 0.12);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.25);
    cairo_set_source(cr, g);
    c.circle(m, m, m - 4);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 7);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    c.circle(m, m, m - 6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    for (int i = 0; i < 36; ++i) {
        double a = i * M_PI / 18;
        cairo_move_to(cr, m + (m - 16) * std::cos(a), m + (m - 16) * std::sin(a));
        cairo_line_to(cr, m + (m - 34) * std::cos(a), m + (m - 34) * std::sin(a));
    }
    cairo_stroke(cr);
    c.savePng(path);
}

// A glowing gold ring with brighter dashes, so that its slow rotation shows.
void paintSelectionRing(const std::string& path) {
    Canvas c(DISC, DISC);
    cairo_t* cr = c.cr();
    const double r = 113;  // the disc's edge lies at 128 / 1.25 = 102 px here
    for (int i = 10; i >= 1; --i) {
        cairo_set_line_width(cr, i * 2.2);
        cairo_set_source_rgba(cr, 1.0, 0.84, 0.25, 0.05);
        c.circle(C, C, r);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgba(cr, 1.0, 0.9, 0.45, 0.9);
    c.circle(C, C, r);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 8);
    cairo_set_source_rgba(cr, 1, 1, 0.9, 1);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        cairo_new_sub_path(cr);
        cairo_arc(cr, C, C, r, a, a + M_PI / 10);
    }
    cairo_stroke(cr);
    c.savePng(path);
}

// The pull arrow. The game hangs it by its right end on the disc's centre and turns it so that it
// extends away from the finger, which is where the disc will travel: so its head is at the LEFT end.
void paintPullArrow(const std::string& path) {
    const int w = 512, h = 128;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const double m = h / 2.0;
    auto arrowPath = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, 4, m);
        cairo_line_to(cr, 120, 6);
        cairo_line_to(cr, 112, m - 20);
        cairo_line_to(cr, w - 4, m - 9);
        cairo_line_to(cr, w - 4, m + 9);
        cairo_line_to(cr, 112, m + 20);
        cairo_line_to(cr, 120, h - 6);
        cairo_close_path(cr);
    };
    arrowPath();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.55, 0.1, 1.0);
    cairo_pattern_add_color_stop_rgba(g, 0.3, 1.0, 0.85, 0.2, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 1.0, 1.0, 0.0);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.35, 0.12, 0.0, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 0.8, 0.35, 0.12, 0.0, 0.0);
    cairo_set_source(cr, g);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
    c.savePng(path);
}

// Goalkeeper: an upright rounded bar (1:4) in the uniform colour, shaded like a cylinder, with
// secondary-colour bands and glove pads at both ends.
constexpr int GK_W = 64, GK_H = 256;
void paintGoalKeeper(int n, const std::string& path) {
    const TeamColours& t = teamColours(n);
    Canvas c(GK_W, GK_H);
    cairo_t* cr = c.cr();
    c.roundedRect(2, 2, GK_W - 4, GK_H - 4, 26);
    cairo_clip_preserve(cr);
    c.setColour(t.primary);
    cairo_fill(cr);
    // Bands and gloves.
    c.setColour(t.secondary);
    cairo_rectangle(cr, 0, GK_H * 0.30, GK_W, 12);
    cairo_rectangle(cr, 0, GK_H * 0.70 - 12, GK_W, 12);
    cairo_fill(cr);
    c.setColour(t.trim);
    c.roundedRect(0, 0, GK_W, 34, 0);
    c.roundedRect(0, GK_H - 34, GK_W, 34, 0);
    cairo_fill(cr);
    // Cylinder shading across the bar.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, GK_W, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0.3, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.05);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.45);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_reset_clip(cr);
    // The number 1 badge.
    fillCircle(c, GK_W / 2.0, GK_H / 2.0, 15, t.secondary);
    c.setColour(t.primary.scaled(0.6));
    cairo_rectangle(cr, GK_W / 2.0 - 3, GK_H / 2.0 - 9, 6, 18);
    cairo_rectangle(cr, GK_W / 2.0 - 7, GK_H / 2.0 - 9, 5, 4);
    cairo_fill(cr);
    c.roundedRect(2, 2, GK_W - 4, GK_H - 4, 26);
    cairo_set_line_width(cr, 3);
    c.setColour(hex(0x000000, 0.6));
    cairo_stroke(cr);
    c.savePng(path);
}

// Joystick base: a dark translucent disc with a metal rim and arrows on four sides.
void paintJoystickBase(const std::string& path) {
    const int s = 256;
    const double m = s / 2.0;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_radial(m, m, 10, m, m, m - 4);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.08, 0.14, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.08, 0.14, 0.7);
    cairo_set_source(cr, g);
    c.circle(m, m, m - 4);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgba(cr, 0.85, 0.9, 1.0, 0.85);
    c.circle(m, m, m - 6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    c.circle(m, m, m * 0.55);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    for (int i = 0; i < 4; ++i) {
        double a = i * M_PI / 2;
        double ax = m + (m - 26) * std::cos(a), ay = m + (m - 26) * std::sin(a);
        cairo_move_to(cr, ax + 12 * std::cos(a), ay + 12 * std::sin(a));
        cairo_line_to(cr, ax + 12 * std::cos(a + 2.3), ay + 12 * std::sin(a + 2.3));
        cairo_line_to(cr, ax + 12 * std::cos(a - 2.3), ay + 12 * std::sin(a - 2.3));
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    c.savePng(path);
}

// Joystick thumb: a glossy domed knob with a grip ring.
void paintJoystickThumb(const std::string& path) {
    const int s = 128;
    const double m = s / 2.0;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_radial(m - 18, m - 20, 4, m, m, m - 3);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.55, 0.62, 0.75);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.18, 0.22, 0.3);
    cairo_set_source(cr, g);
    c.circle(m, m, m - 3);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    c.circle(m, m, m - 3);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_source_rgba(cr, 0.1, 0.12, 0.18, 0.45);
    c.circle(m, m, m * 0.55);
    cairo_stroke(cr);
    c.savePng(path);
}

struct Vec3 {
    double x, y, z;
};
Vec3 normalise(Vec3 v) {
    double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A classic football: black pentagons, white hexagons and seams on a truncated icosahedron,
// shaded by a light from the upper left; 3x3 samples per pixel.
void paintBall(const std::string& path) {
    const int s = 128;
    const double rad = s / 2.0 - 2;
    const double phi = (1 + std::sqrt(5.0)) / 2;
    std::vector<Vec3> pent, hexa;
    for (int i = 0; i < 4; ++i) {
        double a = (i & 1) ? 1 : -1, b = (i & 2) ? phi : -phi;
        pent.push_back(normalise({0, a, b}));
        pent.push_back(normalise({a, b, 0}));
        pent.push_back(normalise({b, 0, a}));
    }
    // Hexagon centres: the icosahedron's face centres (sums of three mutually adjacent vertices).
    double near = 0;
    for (size_t j = 1; j < pent.size(); ++j) near = std::max(near, dot(pent[0], pent[j]));
    for (size_t i = 0; i < pent.size(); ++i)
        for (size_t j = i + 1; j < pent.size(); ++j)
            for (size_t k = j + 1; k < pent.size(); ++k)
                if (dot(pent[i], pent[j]) > near - 1e-6 && dot(pent[j], pent[k]) > near - 1e-6 &&
                    dot(pent[i], pent[k]) > near - 1e-6)
                    hexa.push_back(
                        normalise({pent[i].x + pent[j].x + pent[k].x, pent[i].y + pent[j].y + pent[k].y,
                                   pent[i].z + pent[j].z + pent[k].z}));
    // Face planes of the truncated icosahedron: pentagons lie a little farther out than hexagons.
    const double d5 = 2.3275, d6 = 2.2673;
    // View rotation so that the ball does not show a symmetric face-on pattern.
    const double ax = 0.45, ay = 0.6;
    auto rotate = [&](Vec3 p) {
        Vec3 q{p.x, p.y * std::cos(ax) - p.z * std::sin(ax), p.y * std::sin(ax) + p.z * std::cos(ax)};
        return Vec3{q.x * std::cos(ay) + q.z * std::sin(ay), q.y, -q.x * std::sin(ay) + q.z * std::cos(ay)};
    };
    const Vec3 light = normalise({-0.5, -0.6, 0.9});
    Canvas c(s, s);
    cairo_surface_flush(c.surface());
    unsigned char* data = cairo_image_surface_get_data(c.surface());
    int stride = cairo_image_surface_get_stride(c.surface());
    for (int py = 0; py < s; ++py) {
        auto* row = reinterpret_cast<uint32_t*>(data + py * stride);
        for (int px = 0; px < s; ++px) {
            double acc[3] = {0, 0, 0}, cover = 0;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    double x = (px + (sx + 0.5) / 3 - s / 2.0) / rad;
                    double y = (py + (sy + 0.5) / 3 - s / 2.0) / rad;
                    double rr = x * x + y * y;
                    if (rr > 1) continue;
                    Vec3 n{x, y, std::sqrt(1 - rr)};
                    Vec3 p = rotate(n);
                    double best = -1, second = -1;
                    bool bestIsPent = false;
                    for (const Vec3& f : pent) {
                        double v = dot(p, f) / d5;
                        if (v > best) {
                            second = best;
                            best = v;
                            bestIsPent = true;
                        } else if (v > second)
                            second = v;
                    }
                    for (const Vec3& f : hexa) {
                        double v = dot(p, f) / d6;
                        if (v > best) {
                            second = best;
                            best = v;
                            bestIsPent = false;
                        } else if (v > second)
                            second = v;
                    }
                    double base = bestIsPent ? 0.09 : 0.96;
                    if (best - second < 0.0035) base = bestIsPent ? 0.05 : 0.55;  // seams
                    double diffuse = std::max(0.0, dot(n, light));
                    Vec3 h = normalise({light.x, light.y, light.z + 1});
                    double shine = std::pow(std::max(0.0, dot(n, h)), 40) * 0.7;
                    double shade = 0.28 + 0.78 * diffuse;
                    double v = std::clamp(base * shade + shine, 0.0, 1.0);
                    acc[0] += v;
                    acc[1] += v;
                    acc[2] += std::clamp(v * 1.02, 0.0, 1.0);
                    cover += 1;
                }
            int a = static_cast<int>(std::lround(cover / 9 * 255));
            auto ch = [&](double v) { return static_cast<uint32_t>(std::lround(v / 9 * 255)); };
            row[px] = (static_cast<uint32_t>(a) << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
        }
    }
    cairo_surface_mark_dirty(c.surface());
    c.savePng(path);
}

}  // namespace

void addPieceJobs(std::vector<Job>& jobs) {
    for (int i = 0; i < TEAM_PICTURE_COUNT; ++i) {
        jobs.push_back({numbered("sprites/pieces/field_pieces/coats/coat_%d.png", i),
                        [i](const Context&, const std::string& p) { paintCoat(i, p); }});
        jobs.push_back({numbered("sprites/pieces/field_pieces/borders/button_%d.png", i),
                        [i](const Context&, const std::string& p) { paintBorder(i, p); }});
        jobs.push_back({numbered("sprites/pieces/goal_keepers/gk_%d.png", i),
                        [i](const Context&, const std::string& p) { paintGoalKeeper(i, p); }});
    }
    const std::string fp = "sprites/pieces/field_pieces/";
    jobs.push_back({fp + "reflection.png", [](const Context&, const std::string& p) { paintReflection(p); }});
    // Drawn at 1.1 times the disc: the disc's edge is at 116 px from the centre here.
    jobs.push_back({fp + "shadow.png", [](const Context&, const std::string& p) {
                        paintSoftShadow(DISC, DISC, C + 7, C + 9, 112, 112, -1, 0.5, 4, p);
                    }});
    jobs.push_back(
        {fp + "pull_circle.png", [](const Context&, const std::string& p) { paintPullCircle(p); }});
    jobs.push_back(
        {fp + "selection_ring.png", [](const Context&, const std::string& p) { paintSelectionRing(p); }});
    jobs.push_back({fp + "pull_arrow.png", [](const Context&, const std::string& p) { paintPullArrow(p); }});
    const std::string gk = "sprites/pieces/goal_keepers/";
    // Same scale as the keeper: the bar fills the picture, so the shadow is a slightly smaller, offset bar.
    jobs.push_back({gk + "shadow_gk.png", [](const Context&, const std::string& p) {
                        paintSoftShadow(GK_W, GK_H, GK_W / 2.0 + 5, GK_H / 2.0 + 6, GK_W / 2.0 - 9,
                                        GK_H / 2.0 - 10, 18, 0.5, 3, p);
                    }});
    jobs.push_back(
        {gk + "joystick_background.png", [](const Context&, const std::string& p) { paintJoystickBase(p); }});
    jobs.push_back(
        {gk + "joystick_thumb.png", [](const Context&, const std::string& p) { paintJoystickThumb(p); }});
    jobs.push_back(
        {"sprites/pieces/balls/ball.png", [](const Context&, const std::string& p) { paintBall(p); }});
    // Same scale as the ball.
    jobs.push_back({"sprites/pieces/balls/shadow_ball.png", [](const Context&, const std::string& p) {
                        paintSoftShadow(128, 128, 64 + 6, 64 + 8, 52, 52, -1, 0.55, 4, p);
                    }});
}

}  // namespace assetgen
