// Deterministic value noise for textures: smooth pseudo-random fields in [0, 1].
#pragma once

#include <cstdint>

namespace assetgen {

// Integer hash to [0, 1).
double hash2(int x, int y, uint32_t seed);
// Smoothly interpolated value noise; one cell per unit of x and y.
double valueNoise(double x, double y, uint32_t seed);
// Sum of `octaves` noise layers, each twice as fine and half as strong; result in [0, 1].
double fractalNoise(double x, double y, int octaves, uint32_t seed);

}  // namespace assetgen
