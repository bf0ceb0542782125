// Seeded integer random numbers, tileable value noise and a libm-free sine.
#include "noise.h"

#include <cmath>

// Adds a fixed odd increment to the 64-bit counter and then mixes it, so each output depends only
// on the seed and how many calls came before. The top 32 of the 64 mixed bits are returned.
uint32_t Rng::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Takes the top 24 bits and multiplies by 2^-24. The largest result is (2^24 - 1) / 2^24, so the
// value stays strictly below 1 and is exactly representable as a float.
float Rng::unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

float Rng::range(float low, float high) { return low + (high - low) * unit(); }

// count must be at least 1.
int32_t Rng::below(int32_t count) { return static_cast<int32_t>(next() % static_cast<uint32_t>(count)); }

float latticeValue(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Wraps a lattice index into [0, period).
int32_t wrapIndex(int32_t i, int32_t period) {
  // C++ % keeps the dividend's sign: i = -1 with period 4 gives m = -1, which is returned as 3.
  const int32_t m = i % period;
  return m < 0 ? m + period : m;
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

float valueNoise(float x, float y, int32_t period, uint32_t seed) {
  // floor comes before the cast so that negative coordinates fall into the cell to their left:
  // -0.3 gives -1, not 0.
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  const int32_t x0 = wrapIndex(static_cast<int32_t>(fx), period);
  const int32_t y0 = wrapIndex(static_cast<int32_t>(fy), period);
  const int32_t x1 = wrapIndex(x0 + 1, period);
  // The +1 neighbour wraps as well, so the last cell (x0 = period - 1) blends towards lattice 0,
  // and the noise tiles seamlessly.
  const int32_t y1 = wrapIndex(y0 + 1, period);
  const float tx = smooth(x - fx);
  const float ty = smooth(y - fy);
  const float top = latticeValue(x0, y0, seed) + (latticeValue(x1, y0, seed) - latticeValue(x0, y0, seed)) * tx;
  const float bottom = latticeValue(x0, y1, seed) + (latticeValue(x1, y1, seed) - latticeValue(x0, y1, seed)) * tx;
  return top + (bottom - top) * ty;
}

float fractalNoise(float x, float y, int32_t period, int32_t octaves, uint32_t seed) {
  float sum = 0.0f;
  float weight = 0.5f;
  float total = 0.0f;
  for (int32_t o = 0; o < octaves; ++o) {
    // Each octave gets its own seed offset, so every layer uses a different lattice. Doubling the
    // period along with the coordinates keeps every octave tileable over the same span.
    sum += valueNoise(x, y, period, seed + static_cast<uint32_t>(o) * 101u) * weight;
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
    weight *= 0.5f;
  }
  // Dividing by the summed weights keeps the result in [0, 1): two octaves give 0.5 + 0.25 = 0.75.
  // octaves must be at least 1.
  return sum / total;
}

double polySin(double x) {
  // Reduce to [-pi, pi], then to [-pi/2, pi/2] by symmetry, then an odd Taylor polynomial.
  const double twoPi = 2.0 * kPi;
  // Subtracts the nearest whole turn. For x = 7: floor(7 / 2pi + 0.5) = 1, so x becomes 7 - 6.283
  // = 0.717.
  x -= twoPi * std::floor(x / twoPi + 0.5);
  // sin(pi - x) = sin(x) folds the angle into [-pi/2, pi/2], where nine terms of the series are
  // enough.
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int k = 1; k <= 9; ++k) {
    // Each term is the previous one times -x^2 / ((2k)(2k+1)), which gives (-1)^k x^(2k+1) /
    // (2k+1)!.
    term *= -x2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

// cos(x) = sin(x + pi/2), so the reduction in polySin covers this too.
double polyCos(double x) { return polySin(x + kPi / 2); }
