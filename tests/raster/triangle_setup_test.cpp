// The back end alone: fill rule, shared edges, scissor, and the fast spans against the reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/raster/triangle_setup.h"

namespace {

constexpr int32_t kSize = 64;

// Colour and depth buffers of kSize x kSize with a RasterTarget over them.
struct Buffers {
  std::vector<uint32_t> color = std::vector<uint32_t>(kSize * kSize, 0);
  std::vector<float> depth = std::vector<float>(kSize * kSize, 1.0f);

  RasterTarget target(bool depthTest, RasterRect clip = {0, 0, kSize, kSize}) {
    RasterTarget t;
    t.color = reinterpret_cast<uint8_t*>(color.data());
    t.colorPitch = kSize * 4;
    t.depth = reinterpret_cast<uint8_t*>(depth.data());
    t.depthPitch = kSize * 4;
    t.clip = clip;
    t.depthTest = depthTest;
    return t;
  }
};

RasterVertex at(float x, float y) { return {x, y, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}; }

// Small deterministic generator for jitter and random triangles.
struct Lcg {
  uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// Adds 1 to counts for every pixel the triangle writes.
void countCoverage(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, std::vector<int32_t>& counts) {
  Buffers buffers;
  drawTriangle(buffers.target(false), RasterTexture{}, a, b, c);
  for (size_t i = 0; i < counts.size(); ++i) counts[i] += buffers.color[i] != 0 ? 1 : 0;
}

TEST(TriangleSetup, TopLeftRuleWithCentresOnIntegers) {
  std::vector<int32_t> counts(kSize * kSize, 0);
  // Legs on the top and left edges, hypotenuse through pixel centres (3, 1), (2, 2), (1, 3).
  countCoverage(at(0, 0), at(4, 0), at(0, 4), counts);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      int32_t expected = x + y < 4 ? 1 : 0;
      EXPECT_EQ(counts[y * kSize + x], expected) << x << ", " << y;
    }
  }
}

TEST(TriangleSetup, SharedEdgesFillEveryPixelExactlyOnce) {
  // A grid whose border sits at 2.5 and 61.5 and whose inner vertices are jittered; each cell
  // split along a random diagonal, vertices in random order.
  constexpr int32_t kCells = 9;
  constexpr float kLow = 2.5f, kHigh = 61.5f;
  Lcg random{12345};
  float xs[kCells + 1][kCells + 1], ys[kCells + 1][kCells + 1];
  const float cell = (kHigh - kLow) / kCells;
  for (int32_t j = 0; j <= kCells; ++j) {
    for (int32_t i = 0; i <= kCells; ++i) {
      bool inner = i > 0 && i < kCells && j > 0 && j < kCells;
      xs[j][i] = kLow + cell * static_cast<float>(i) + (inner ? (random.next() - 0.5f) * cell * 0.8f : 0.0f);
      ys[j][i] = kLow + cell * static_cast<float>(j) + (inner ? (random.next() - 0.5f) * cell * 0.8f : 0.0f);
    }
  }
  std::vector<int32_t> counts(kSize * kSize, 0);
  for (int32_t j = 0; j < kCells; ++j) {
    for (int32_t i = 0; i < kCells; ++i) {
      RasterVertex p00 = at(xs[j][i], ys[j][i]), p10 = at(xs[j][i + 1], ys[j][i + 1]);
      RasterVertex p01 = at(xs[j + 1][i], ys[j + 1][i]), p11 = at(xs[j + 1][i + 1], ys[j + 1][i + 1]);
      if (random.next() < 0.5f) {
        countCoverage(p00, p10, p11, counts);
        countCoverage(p11, p01, p00, counts);
      } else {
        countCoverage(p10, p00, p01, counts);
        countCoverage(p01, p11, p10, counts);
      }
    }
  }
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      bool inside = x >= 3 && x <= 61 && y >= 3 && y <= 61;
      ASSERT_EQ(counts[y * kSize + x], inside ? 1 : 0) << x << ", " << y;
    }
  }
}

TEST(TriangleSetup, NothingIsWrittenOutsideTheClip) {
  Buffers buffers;
  const RasterRect clip = {10, 12, 40, 33};
  drawTriangle(buffers.target(false, clip), RasterTexture{}, at(-5000, -3000), at(9000, -10), at(20, 7000));
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      ASSERT_EQ(buffers.color[y * kSize + x] != 0, inside) << x << ", " << y;
    }
  }
}

TEST(TriangleSetup, DegenerateAndNotFiniteTrianglesDrawNothing) {
  Buffers buffers;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  drawTriangle(buffers.target(false), RasterTexture{}, at(1, 1), at(30, 30), at(60, 60));
  drawTriangle(buffers.target(false), RasterTexture{}, at(nan, 1), at(30, 2), at(6, 60));
  drawTriangle(buffers.target(false), RasterTexture{}, at(inf, 1), at(30, 2), at(6, 60));
  for (uint32_t c : buffers.color) ASSERT_EQ(c, 0u);
}

uint32_t checker(int32_t x, int32_t y) { return ((x ^ y) & 1) ? 0x00FF8040u : 0x002080F0u; }

TEST(TriangleSetup, FastSpansGiveTheReferenceBytes) {
  // Power-of-two and other texture sizes, and no texture; random overlapping triangles, with
  // the depth test on and off, through the best loops the processor has and through SSE2.
  struct TextureCase {
    int32_t width, height;
  };
  const TextureCase sizes[] = {{16, 16}, {8, 32}, {13, 7}, {0, 0}};
  for (SpanLoops loops : {SpanLoops::Best, SpanLoops::Sse2}) {
    for (bool depthTest : {true, false}) {
      for (const TextureCase& size : sizes) {
        std::vector<uint32_t> texels(static_cast<size_t>(size.width * size.height));
        for (int32_t y = 0; y < size.height; ++y) {
          for (int32_t x = 0; x < size.width; ++x) {
            texels[y * size.width + x] = checker(x, y) + static_cast<uint32_t>(x * 3 + y);
          }
        }
        RasterTexture texture;
        if (size.width > 0) texture = {texels.data(), size.width, size.height, size.width};
        Buffers fast, reference;
        Lcg random{777};
        for (int32_t t = 0; t < 60; ++t) {
          RasterVertex v[3];
          for (RasterVertex& p : v) {
            p = {random.next() * 80 - 8, random.next() * 80 - 8, random.next(), 0.2f + random.next() * 2,
                 random.next(),          random.next(),          random.next(), random.next() * 6 - 3,
                 random.next() * 6 - 3};
          }
          // Two triangles in three of one colour, white or not, as lit rooms give.
          if (t % 3 != 0) {
            const float grey = t % 3 == 1 ? 1.0f : 0.4f;
            for (RasterVertex& p : v) p.r = p.g = p.b = grey;
          }
          drawTriangle(fast.target(depthTest), texture, v[0], v[1], v[2], loops);
          drawTriangleReference(reference.target(depthTest), texture, v[0], v[1], v[2]);
        }
        const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) +
                                 (depthTest ? " depth" : " no depth") + (loops == SpanLoops::Sse2 ? " sse2" : " best");
        EXPECT_EQ(fast.color, reference.color) << what;
        EXPECT_EQ(fast.depth, reference.depth) << what;
      }
    }
  }
}

}  // namespace
