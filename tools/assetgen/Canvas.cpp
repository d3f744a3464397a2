/*
 * Wraps a cairo image surface: path helpers add shapes, pixel filters rework the result, and the
 * save methods convert it to SDL surfaces for SDL_image to write. The helpers only build paths, so
 * the caller still has to fill or stroke them through the shared cairo context. Code that touches
 * the pixel memory directly flushes cairo first and, after changing it, marks the surface dirty.
 * Pixels are 32-bit words with colour premultiplied by alpha, so no colour channel may exceed its
 * alpha.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

namespace assetgen {

Rgba Rgba::scaled(double f) const {
    // Clamping lets callers brighten freely: 0.9 times 1.25 gives 1.0, not 1.125.
    return {std::clamp(r * f, 0.0, 1.0), std::clamp(g * f, 0.0, 1.0), std::clamp(b * f, 0.0, 1.0), a};
}

Rgba Rgba::mixed(const Rgba& o, double t) const {
    // Linear in all four channels and not clamped, so t outside 0..1 extrapolates beyond the two
    // colours.
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

Rgba hex(uint32_t rgb, double alpha) {
    // Reads 0xRRGGBB and ignores the top byte; 0x4f9e3f gives red 79 / 255, about 0.31.
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Cairo reports failure through a status on the returned object rather than a null pointer, so
    // the status has to be asked for.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " surface");
    }
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::setColour(const Rgba& c) {
    // Takes straight colour; cairo does the multiplication by alpha itself.
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
}

void Canvas::roundedRect(double x, double y, double w, double h, double radius) {
    // Limits the radius so that opposite corners cannot overlap: a 40x20 box with radius 30 gets
    // radius 10 and becomes a pill.
    radius = std::min({radius, w / 2, h / 2});
    // Starts without a current point; otherwise cairo would draw a line from the previous shape to
    // the first arc. The arcs then run clockwise from the top right, and cairo joins them with the
    // straight sides.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::circle(double cx, double cy, double radius) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, radius, 0, 2 * M_PI);
    cairo_close_path(cr_);
}

void Canvas::polygon(double cx, double cy, double radius, int n, double start) {
    cairo_new_sub_path(cr_);
    for (int i = 0; i < n; ++i) {
        // With n = 5 and start = -pi/2 the first corner points up and the others follow 72 degrees
        // apart.
        double a = start + 2 * M_PI * i / n;
        cairo_line_to(cr_, cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    cairo_close_path(cr_);
}

void Canvas::star(double cx, double cy, double outer, double inner, int points, double start) {
    cairo_new_sub_path(cr_);
    for (int i = 0; i < 2 * points; ++i) {
        // Half the angle between two tips, as outer and inner corners alternate: 5 points give 10
        // corners 36 degrees apart.
        double a = start + M_PI * i / points;
        double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr_, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr_);
}

void Canvas::addNoise(double amount, uint32_t seed) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amount, amount);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            int a = p >> 24;
            // Transparent pixels draw no random number, so the grain pattern depends on the
            // picture's shape as well as on the seed.
            if (a == 0) continue;
            // One value serves all three channels, so the grain changes brightness, not hue.
            // Scaling by alpha keeps it even in premultiplied colour: amount 0.1 gives up to 25.5
            // at alpha 255 and 12.8 at alpha 128.
            double n = dist(rng) * a;
            auto ch = [&](int shift) {
                int v = static_cast<int>(((p >> shift) & 0xFF) + n);
                // The upper limit is alpha, not 255, to keep the pixel validly premultiplied.
                return static_cast<uint32_t>(std::clamp(v, 0, a)) << shift;
            };
            row[x] = (static_cast<uint32_t>(a) << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Canvas::blur(int radius, int passes) {
    if (radius <= 0) return;
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    // Doubles keep the fractions between passes; rounding happens once, at the end. Averaging
    // premultiplied values keeps transparent pixels from darkening the edges of shapes.
    std::vector<double> buf(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x)
            for (int c = 0; c < 4; ++c)
                buf[(static_cast<size_t>(y) * width_ + x) * 4 + c] = (row[x] >> (8 * c)) & 0xFF;
    }
    std::vector<double> tmp(buf.size());
    // One box blur along rows or columns, reading buf and writing tmp, then swapping them so that
    // the next pass reads this result.
    auto pass = [&](bool horizontal) {
        int len = horizontal ? width_ : height_;
        int lines = horizontal ? height_ : width_;
        for (int l = 0; l < lines; ++l) {
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int i) -> double& {
                    // Positions beyond the border repeat the edge pixel, so the window has 2 *
                    // radius + 1 values everywhere.
                    i = std::clamp(i, 0, len - 1);
                    size_t idx = horizontal ? (static_cast<size_t>(l) * width_ + i)
                                            : (static_cast<size_t>(i) * width_ + l);
                    return buf[idx * 4 + c];
                };
                double sum = 0;
                for (int i = -radius; i <= radius; ++i) sum += at(i);
                for (int i = 0; i < len; ++i) {
                    size_t idx = horizontal ? (static_cast<size_t>(l) * width_ + i)
                                            : (static_cast<size_t>(i) * width_ + l);
                    tmp[idx * 4 + c] = sum / (2 * radius + 1);
                    sum += at(i + radius + 1) - at(i - radius);
                }
            }
        }
        buf.swap(tmp);
    };
    for (int p = 0; p < passes; ++p) {
        pass(true);
        pass(false);
    }
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            const double* px = &buf[(static_cast<size_t>(y) * width_ + x) * 4];
            // Alpha is rounded first because it is the upper limit for the three colours below.
            int a = std::clamp(static_cast<int>(std::lround(px[3])), 0, 255);
            uint32_t v = static_cast<uint32_t>(a) << 24;
            for (int c = 0; c < 3; ++c)
                v |= static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(px[c])), 0, a)) << (8 * c);
            row[x] = v;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void makeParentDirs(const std::string& path) {
    std::filesystem::path p(path);
    // A bare file name has no parent, and folders that already exist are no error.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
}

// Every PNG is written with an alpha channel, opaque pictures included (cairo would drop it for
// those): one pixel format for all of them.
void Canvas::savePng(const std::string& path) const {
    makeParentDirs(path);
    cairo_surface_flush(surface_);
    // RGBA32 means the bytes R, G, B, A in memory on any byte order, which the bytewise writes
    // below rely on.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error("cannot make a picture for " + path + ": " + SDL_GetError());
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(data + y * stride);
        auto* out = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < width_; ++x) {
            // Cairo keeps colour multiplied by alpha; PNG wants it straight.
            uint32_t p = in[x];
            uint32_t a = p >> 24;
            auto straight = [a](uint32_t c) {
                // Divides alpha out again, rounding to nearest: colour 64 at alpha 128 gives
                // (16320 + 64) / 128 = 128. Alpha 0 is handled apart to avoid dividing by zero.
                return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out[4 * x + 0] = straight((p >> 16) & 0xFF);
            out[4 * x + 1] = straight((p >> 8) & 0xFF);
            out[4 * x + 2] = straight(p & 0xFF);
            out[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
    int rc = IMG_SavePNG(s, path.c_str());
    // Freed before the result is checked, so the throwing path releases it too.
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path + ": " + IMG_GetError());
}

void Canvas::saveJpg(const std::string& path, int quality) const {
    makeParentDirs(path);
    cairo_surface_flush(surface_);
    // Cairo's ARGB32 is one native-endian 32-bit word per pixel, the layout SDL calls ARGB8888.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(surface_), width_,
                                                        height_, 32, cairo_image_surface_get_stride(surface_),
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw std::runtime_error("cannot wrap the picture for " + path + ": " + SDL_GetError());
    int rc = IMG_SaveJPG(s, path.c_str(), quality);
    // Frees only the SDL wrapper; the pixels still belong to the cairo surface.
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path + ": " + IMG_GetError());
}

// Does no range check: x and y must lie inside the picture.
uint32_t Canvas::pixel(int x, int y) const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x];
}

}  // namespace assetgen
