// Seeded integer random numbers, tileable value noise and a libm-free sine: same bytes everywhere.
#pragma once

#include <cstdint>

// Small counter-based generator (splitmix64); the seed fixes the whole sequence.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint32_t next();
  // Uniform in [0, 1).
  float unit();
  // Uniform in [low, high).
  float range(float low, float high);
  // Uniform integer in [0, count).
  int32_t below(int32_t count);

 private:
  uint64_t state_;
};

// Hash of a lattice point and a seed to [0, 1).
float latticeValue(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in [0, 1) at (x, y), lattice period `period` cells (tiles every period).
float valueNoise(float x, float y, int32_t period, uint32_t seed);

// Sum of `octaves` value-noise layers, each twice the frequency and half the weight; [0, 1).
float fractalNoise(float x, float y, int32_t period, int32_t octaves, uint32_t seed);

// sin(x) from a polynomial after range reduction: exact to about 1e-9, no libm involved.
double polySin(double x);
double polyCos(double x);

constexpr double kPi = 3.14159265358979323846;
