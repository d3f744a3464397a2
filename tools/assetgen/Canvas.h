// A cairo drawing surface in pixels (origin top-left, y down) that is saved as a PNG with alpha
// or as a JPG; plus the few path and pixel helpers the asset painters share.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace assetgen {

struct Rgba {
    double r, g, b, a = 1.0;
    Rgba scaled(double f) const;                // brightness times f, alpha kept
    Rgba mixed(const Rgba& o, double t) const;  // t = 0 gives this, 1 gives o
    Rgba withAlpha(double na) const { return {r, g, b, na}; }
};

Rgba hex(uint32_t rgb, double alpha = 1.0);

class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void setColour(const Rgba& c);
    void roundedRect(double x, double y, double w, double h, double radius);
    void circle(double cx, double cy, double radius);
    // Regular polygon with n corners, the first at angle `start` (radians, 0 = +x, clockwise since y is
    // down).
    void polygon(double cx, double cy, double radius, int n, double start);
    void star(double cx, double cy, double outer, double inner, int points, double start);

    // Adds signed grain of up to `amount` (0..1 of full scale) to the colour of every pixel whose alpha is
    // not 0.
    void addNoise(double amount, uint32_t seed);
    // Blurs the whole picture (colour and alpha) with `passes` box blurs of the given radius in pixels.
    void blur(int radius, int passes = 3);

    // Throws std::runtime_error naming the file when writing fails.
    void savePng(const std::string& path) const;
    void saveJpg(const std::string& path, int quality) const;

    // Premultiplied ARGB of one pixel, for checks.
    uint32_t pixel(int x, int y) const;

  private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Creates the parent folders of a file path.
void makeParentDirs(const std::string& path);

}  // namespace assetgen
