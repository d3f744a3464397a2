// Pitch backgrounds, walls, wall logo and goal pictures. Every picture is drawn for the case the game
// names (the bottom wall, the lower-left wall segment and corner, the right goal); the game mirrors
// them for the others.
#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "FontFace.h"
#include "Jobs.h"
#include "Noise.h"

namespace assetgen {
namespace {

struct GrassTheme {
    Rgba light, dark;
    int stripes;
    double vignette;  // darkening at the corners, 0..1
    uint32_t seed;
};

const GrassTheme THEMES[] = {
    {hex(0x4f9e3f), hex(0x448f37), 16, 0.22, 11},  // classic afternoon green
    {hex(0x2f6f36), hex(0x28602f), 16, 0.38, 23},  // evening under floodlights
    {hex(0x7cc35a), hex(0x6db24e), 12, 0.16, 37},  // light spring grass
};

// Mown stripes run across the pitch (vertical bands); blades give a fine streaky grain, patches
// a slow variation, and the corners fall off into a vignette. No markings: the game draws them.
void paintGrass(const GrassTheme& t, int w, int h, const std::string& path) {
    Canvas c(w, h);
    cairo_surface_flush(c.surface());
    unsigned char* data = cairo_image_surface_get_data(c.surface());
    int stride = cairo_image_surface_get_stride(c.surface());
    double stripeW = static_cast<double>(w) / t.stripes;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            double s = x / stripeW;
            double f = s - std::floor(s);
            // Soft edge between stripes, about 3 px wide.
            double edge = std::min(f, 1 - f) * stripeW;
            double k = (static_cast<int>(std::floor(s)) % 2 == 0) ? 0.0 : 1.0;
            if (edge < 1.5) k = 0.5 + (k - 0.5) * (edge / 1.5);
            Rgba base = t.light.mixed(t.dark, k);
            double patches = fractalNoise(x / 90.0, y / 90.0, 3, t.seed) - 0.5;
            double blades = valueNoise(x / 1.3, y / 6.0, t.seed + 101) - 0.5;
            double grain = hash2(x, y, t.seed + 202) - 0.5;
            double lum = 1 + patches * 0.12 + blades * 0.09 + grain * 0.05;
            double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            double v = 1 - t.vignette * std::pow(std::min(1.0, (dx * dx + dy * dy) / 2), 1.3);
            Rgba p = base.scaled(lum * v);
            auto ch = [](double v) {
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            row[x] = 0xFF000000u | (ch(p.r) << 16) | (ch(p.g) << 8) | ch(p.b);
        }
    }
    cairo_surface_mark_dirty(c.surface());
    c.savePng(path);
}

// The side strips beside the pitch of theme 2: the run-off turf around the pitch (the goals and
// walls stand on it) with a row of advertising boards down the middle. The same picture stands on
// both sides unmirrored, so it is symmetric left to right.
void paintBorder(const std::string& path) {
    const int w = 256, h = 640;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_surface_flush(c.surface());
    unsigned char* data = cairo_image_surface_get_data(c.surface());
    int stride = cairo_image_surface_get_stride(c.surface());
    // Darker, unmown turf in narrow bands along the strip.
    const Rgba turf = hex(0x3d7a35), turfDark = hex(0x356c2e);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            double k = ((y / 40) % 2) ? 1.0 : 0.0;
            Rgba p = turf.mixed(turfDark, k);
            double lum = 1 + (fractalNoise(x / 50.0, y / 50.0, 3, 91) - 0.5) * 0.14 +
                         (hash2(x, y, 92) - 0.5) * 0.08 + (valueNoise(x / 1.3, y / 5.0, 93) - 0.5) * 0.08;
            p = p.scaled(lum);
            auto ch = [](double v) {
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            row[x] = 0xFF000000u | (ch(p.r) << 16) | (ch(p.g) << 8) | ch(p.b);
        }
    }
    cairo_surface_mark_dirty(c.surface());
    // Advertising boards: a dark frame with coloured panels and white lettering bars, their shadow
    // falling on the turf to both sides.
    const double bx = w * 0.40, bw = w * 0.20;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_rectangle(cr, bx - 6, 0, bw + 12, h);
    cairo_fill(cr);
    c.setColour(hex(0x15181f));
    cairo_rectangle(cr, bx - 2, 0, bw + 4, h);
    cairo_fill(cr);
    const Rgba boards[] = {hex(0x0d47a1), hex(0xc62828), hex(0x111111),
                           hex(0xf9a825), hex(0x2e7d32), hex(0x6a1b9a)};
    const double panel = h / 8.0;
    for (int i = 0; i < 8; ++i) {
        double y = i * panel;
        Rgba col = boards[i % 6];
        cairo_pattern_t* g = cairo_pattern_create_linear(bx, 0, bx + bw, 0);
        Rgba l = col.scaled(1.25), r = col.scaled(0.8);
        cairo_pattern_add_color_stop_rgb(g, 0, l.r, l.g, l.b);
        cairo_pattern_add_color_stop_rgb(g, 1, r.r, r.g, r.b);
        cairo_set_source(cr, g);
        cairo_rectangle(cr, bx, y + 2, bw, panel - 4);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // Lettering runs along the board (it is read turning one's head).
        cairo_set_source_rgba(cr, 1, 1, 1, i % 6 == 3 ? 0.0 : 0.9);
        c.roundedRect(bx + bw * 0.32, y + panel * 0.16, bw * 0.36, panel * 0.50, 3);
        cairo_fill(cr);
        c.setColour(i % 6 == 3 ? hex(0x111111) : col);
        for (int k = 0; k < 4; ++k) {
            cairo_rectangle(cr, bx + bw * 0.32, y + panel * (0.24 + k * 0.11), bw * 0.36, panel * 0.03);
        }
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        c.circle(bx + bw / 2, y + panel * 0.80, bw * 0.12);
        cairo_fill(cr);
    }
    // Chalk lines of the run-off on both sides.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_rectangle(cr, w * 0.12, 0, 2, h);
    cairo_rectangle(cr, w * 0.88 - 2, 0, 2, h);
    cairo_fill(cr);
    c.savePng(path);
}

// Padded wall material along `length` pixels; `across` runs from the pitch side (0) outwards.
Rgba wallShade(double across) {
    // A bright rim on the pitch side, then a padded dark-blue face darkening outwards.
    if (across < 0.16) return hex(0xf0f4f8).mixed(hex(0xa9b8cb), across / 0.16);
    if (across < 0.24) return hex(0x5d6f88).mixed(hex(0x2f3d55), (across - 0.16) / 0.08);
    double t = (across - 0.24) / 0.76;
    Rgba face = hex(0x2f3d55).mixed(hex(0x1a2233), t);
    // The pad bulges: lighter in its middle.
    double bulge = std::sin(t * M_PI) * 0.18;
    return face.scaled(1 + bulge);
}

// `vertical` false: a strip whose TOP edge faces the pitch; true: RIGHT edge faces the pitch.
void paintWall(int w, int h, bool vertical, const std::string& path) {
    Canvas c(w, h);
    cairo_surface_flush(c.surface());
    unsigned char* data = cairo_image_surface_get_data(c.surface());
    int stride = cairo_image_surface_get_stride(c.surface());
    int thick = vertical ? w : h;
    int length = vertical ? h : w;
    const int seam = 128;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            double across = vertical ? (w - 1 - x + 0.5) / thick : (y + 0.5) / thick;
            int along = vertical ? y : x;
            Rgba p = wallShade(across);
            // Seams between pads, not on the rim.
            int m = along % seam;
            if (across > 0.24 && (m == 0 || m == seam - 1)) p = p.scaled(0.55);
            if (across > 0.24 && m == 1) p = p.scaled(1.25);
            p = p.scaled(1 + (hash2(x, y, 77) - 0.5) * 0.05);
            (void)length;
            auto ch = [](double v) {
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            row[x] = 0xFF000000u | (ch(p.r) << 16) | (ch(p.g) << 8) | ch(p.b);
        }
    }
    cairo_surface_mark_dirty(c.surface());
    c.savePng(path);
}

// The block outside the bottom-left corner of the pitch: the pads meet at a mitre, the rim runs
// along its top and right edges (towards the bottom and left walls' rims) and the outer corner is rounded.
void paintCorner(const std::string& path) {
    const int s = 64;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    // Outer corner rounded off.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, s, 0);
    cairo_line_to(cr, s, s);
    cairo_line_to(cr, 18, s);
    cairo_arc(cr, 18, s - 18, 18, M_PI / 2, M_PI);
    cairo_close_path(cr);
    cairo_clip(cr);
    // Paint by distance from the pitch-side edges: across = distance from the nearest rim (top or right).
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            double fromTop = (y + 0.5) / s;
            double fromRight = (s - 1 - x + 0.5) / s;
            Rgba p = wallShade(std::max(fromTop, fromRight));
            p = p.scaled(1 + (hash2(x, y, 78) - 0.5) * 0.05);
            c.setColour(p);
            cairo_rectangle(cr, x, y, 1, 1);
            cairo_fill(cr);
        }
    }
    // Mitre seam from the inner corner to the outer one.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, s * 0.16, s * 0.84);
    cairo_line_to(cr, s * 0.84, s * 0.16);
    cairo_stroke(cr);
    // A bolt on the block.
    cairo_pattern_t* g = cairo_pattern_create_radial(s * 0.33, s * 0.6, 1, s * 0.36, s * 0.64, 6);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.92, 0.95);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.35, 0.38, 0.44);
    cairo_set_source(cr, g);
    c.circle(s * 0.36, s * 0.64, 5);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    c.savePng(path);
}

// A "VT" mark in a rounded badge, about 3:1.
void paintLogo(const Context& ctx, const std::string& path) {
    const int w = 240, h = 80;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    c.roundedRect(3, 3, w - 6, h - 6, 30);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.82, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.80, 0.52, 0.05);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 0.25, 0.15, 0.0);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    c.roundedRect(12, 12, w - 24, h - 24, 22);
    cairo_set_source_rgb(cr, 0.08, 0.12, 0.22);
    cairo_fill(cr);
    // Ball mark on the left.
    cairo_set_source_rgb(cr, 1, 1, 1);
    c.circle(48, h / 2.0, 17);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.08, 0.12, 0.22);
    c.polygon(48, h / 2.0, 7, 5, -M_PI / 2);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 2 * M_PI / 5;
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 48 + 7 * std::cos(a), h / 2.0 + 7 * std::sin(a));
        cairo_line_to(cr, 48 + 17 * std::cos(a), h / 2.0 + 17 * std::sin(a));
        cairo_stroke(cr);
    }
    // The letters, slanted forward.
    const FontFace& font = FontFace::get(ctx.impactFont);
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, 50);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "VT", &ext);
    cairo_save(cr);
    double tx = 150, ty = h / 2.0;
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1, 0, -0.25, 1, tx, ty);
    cairo_transform(cr, &m);
    cairo_move_to(cr, -ext.width / 2 - ext.x_bearing, -ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, "VT");
    cairo_set_source_rgb(cr, 1.0, 0.85, 0.3);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.25, 0.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    c.savePng(path);
}

// Goal frame geometry in the goal picture (pixels): the mouth is the LEFT edge, the back the right.
constexpr int GOAL_W = 160, GOAL_H = 400;
constexpr double POST_X = 12, TOP_Y = 12, BOTTOM_Y = GOAL_H - 12, BACK_X = GOAL_W - 10;

void goalFramePath(cairo_t* cr) {
    cairo_move_to(cr, POST_X, TOP_Y);
    cairo_line_to(cr, BACK_X, TOP_Y + 10);
    cairo_line_to(cr, BACK_X, BOTTOM_Y - 10);
    cairo_line_to(cr, POST_X, BOTTOM_Y);
}

// The right goal seen from above: a diamond-mesh net the ball shows through, side and back frame
// tubes, and two round posts with the crossbar on the open (left) side.
void paintGoal(const std::string& path) {
    Canvas c(GOAL_W, GOAL_H);
    cairo_t* cr = c.cr();
    // The net's inside: slightly shaded, deeper towards the back.
    cairo_new_path(cr);
    cairo_move_to(cr, POST_X, TOP_Y);
    cairo_line_to(cr, BACK_X, TOP_Y + 10);
    cairo_line_to(cr, BACK_X, BOTTOM_Y - 10);
    cairo_line_to(cr, POST_X, BOTTOM_Y);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(POST_X, 0, BACK_X, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.22);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_clip(cr);
    // Diamond mesh.
    cairo_set_line_width(cr, 1.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    const double step = 16;
    for (double d = -GOAL_H; d < GOAL_W + GOAL_H; d += step) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + GOAL_H, GOAL_H);
        cairo_move_to(cr, d, GOAL_H);
        cairo_line_to(cr, d + GOAL_H, 0);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // Side and back tubes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    goalFramePath(cr);
    cairo_set_source_rgba(cr, 0.25, 0.27, 0.3, 1);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    goalFramePath(cr);
    cairo_set_source_rgba(cr, 0.82, 0.84, 0.88, 1);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Crossbar over the mouth, then the posts.
    cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 1);
    cairo_set_line_width(cr, 9);
    cairo_move_to(cr, POST_X, TOP_Y);
    cairo_line_to(cr, POST_X, BOTTOM_Y);
    cairo_stroke(cr);
    g = cairo_pattern_create_linear(POST_X - 4, 0, POST_X + 4, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.78, 0.8, 0.84);
    cairo_set_source(cr, g);
    cairo_set_line_width(cr, 7);
    cairo_move_to(cr, POST_X, TOP_Y);
    cairo_line_to(cr, POST_X, BOTTOM_Y);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
    for (double y : {TOP_Y, BOTTOM_Y}) {
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        c.circle(POST_X, y, 10.5);
        cairo_fill(cr);
        g = cairo_pattern_create_radial(POST_X - 3, y - 3, 1, POST_X, y, 9);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.72, 0.74, 0.78);
        cairo_set_source(cr, g);
        c.circle(POST_X, y, 9);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    c.savePng(path);
}

// The goal's shadow on the grass: the frame and a faint net, offset down and to the right, blurred.
void paintGoalShadow(const std::string& path) {
    Canvas c(GOAL_W, GOAL_H);
    cairo_t* cr = c.cr();
    cairo_translate(cr, 5, 6);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_move_to(cr, POST_X, TOP_Y);
    cairo_line_to(cr, BACK_X, TOP_Y + 10);
    cairo_line_to(cr, BACK_X, BOTTOM_Y - 10);
    cairo_line_to(cr, POST_X, BOTTOM_Y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    goalFramePath(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, POST_X, TOP_Y);
    cairo_line_to(cr, POST_X, BOTTOM_Y);
    cairo_stroke(cr);
    c.blur(3);
    c.savePng(path);
}

}  // namespace

void addFieldJobs(std::vector<Job>& jobs) {
    for (int i = 0; i < 3; ++i) {
        jobs.push_back({"sprites/field/backgrounds/bg_" + std::to_string(i) + ".png",
                        [i](const Context&, const std::string& p) { paintGrass(THEMES[i], 1280, 640, p); }});
    }
    jobs.push_back({"sprites/field/backgrounds/bg_2_border.png",
                    [](const Context&, const std::string& p) { paintBorder(p); }});
    jobs.push_back({"sprites/field/walls/wall_bottom.png",
                    [](const Context&, const std::string& p) { paintWall(1024, 32, false, p); }});
    jobs.push_back({"sprites/field/walls/wall_bottom_left.png",
                    [](const Context&, const std::string& p) { paintWall(32, 256, true, p); }});
    jobs.push_back({"sprites/field/walls/wall_bottom_left_corner.png",
                    [](const Context&, const std::string& p) { paintCorner(p); }});
    jobs.push_back({"sprites/field/walls/wall_vt_logo.png",
                    [](const Context& c, const std::string& p) { paintLogo(c, p); }});
    jobs.push_back(
        {"sprites/field/goals/goal_post.png", [](const Context&, const std::string& p) { paintGoal(p); }});
    jobs.push_back({"sprites/field/goals/shadow_post.png",
                    [](const Context&, const std::string& p) { paintGoalShadow(p); }});
}

}  // namespace assetgen
