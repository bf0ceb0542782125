// Tests of the path thinning behind the mask strokes: what it drops and what it must keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "mask_drawing.h"

namespace {

// Two pixels touch when they are within one step in x and in y, diagonals included; a pixel also
// touches itself.
bool touching(PixelPoint a, PixelPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

// Every pixel touches its successor and no later pixel.
bool isThinPath(const std::vector<PixelPoint>& path) {
  // Each pair is checked once: neighbours in the path must touch and every other pair must not. In
  // {0,0},{1,0},{1,1} the first and third touch diagonally, so the path is not thin.
  for (size_t i = 0; i < path.size(); ++i) {
    for (size_t j = i + 1; j < path.size(); ++j) {
      if (touching(path[i], path[j]) != (j == i + 1)) return false;
    }
  }
  return true;
}

struct ThinCase {
  const char* name;
  std::vector<PixelPoint> chain;
  std::vector<PixelPoint> expected;
};

TEST(ThinPath, DropsCornerPixelsAndTipsKeepsEnds) {
  // In the staircase, dropping (1,0) leaves (0,0) and (1,1) joined diagonally. In the sharp turn,
  // the points at the tip go and only the three pixels that stay apart from each other remain.
  const ThinCase cases[] = {
      {"straight line stays", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"staircase corner goes", {{0, 0}, {1, 0}, {1, 1}, {2, 1}}, {{0, 0}, {1, 1}, {2, 1}}},
      {"sharp turn loses its tip", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 2}}, {{0, 0}, {1, 1}, {0, 2}}},
      {"return onto a pixel keeps the later visit",
       {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}},
       {{0, 0}, {1, 1}, {1, 2}}},
  };
  for (const ThinCase& c : cases) {
    const std::vector<PixelPoint> thin = thinPath(c.chain);
    // Checking the size first keeps the indexing below within both vectors.
    ASSERT_EQ(thin.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < thin.size(); ++i) {
      EXPECT_EQ(thin[i].x, c.expected[i].x) << c.name << " pixel " << i;
      EXPECT_EQ(thin[i].y, c.expected[i].y) << c.name << " pixel " << i;
    }
    EXPECT_TRUE(isThinPath(thin)) << c.name;
  }
}

TEST(ChainPixels, FillsGapsWithKingMoves) {
  // Going from x 0 to x 3 takes at least four pixels, and every one of them must touch the one
  // before.
  const std::vector<PixelPoint> chain = chainPixels({{0.0f, 0.0f}, {3.0f, 1.0f}});
  ASSERT_GE(chain.size(), 4u);
  for (size_t i = 1; i < chain.size(); ++i) EXPECT_TRUE(touching(chain[i - 1], chain[i]));
  EXPECT_EQ(chain.back().x, 3);
  EXPECT_EQ(chain.back().y, 1);
}

TEST(TracerMask, BuildsWithEveryStrokeThin) {
  MaskLayout layout;
  std::string error;
  ASSERT_TRUE(buildTracerMask(&layout, &error)) << error;
  for (const std::vector<PixelPoint>& stroke : layout.strokes) EXPECT_TRUE(isThinPath(stroke));
  // The first stroke starts at (90, 151), the same start the mask walk test gives its walker.
  EXPECT_EQ(layout.strokes.front().front().x, 90);
  EXPECT_EQ(layout.strokes.front().front().y, 151);
}

}  // namespace
