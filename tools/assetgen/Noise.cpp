/*
 * Hashes integer grid points, blends the four around a position and sums octaves of that blend;
 * nothing is stored, so equal arguments give equal results.
 */
#include "Noise.h"

#include <cmath>

namespace assetgen {

double hash2(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

double valueNoise(double x, double y, uint32_t seed) {
    // Floor, unlike a plain cast, keeps cells even below zero: x = -0.25 gives x0 = -1 and fx =
    // 0.75.
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double a = hash2(x0, y0, seed), b = hash2(x0 + 1, y0, seed);
    double c = hash2(x0, y0 + 1, seed), d = hash2(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fractalNoise(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y, seed + o * 7919u) * weight;
        total += weight;
        weight *= 0.5;
        x *= 2;
        y *= 2;
    }
    // Dividing by the summed weights (1 + 0.5 + 0.25 = 1.75 for three octaves) keeps the range;
    // octaves must be at least 1.
    return sum / total;
}

}  // namespace assetgen
