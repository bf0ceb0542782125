// The ripple lens: its table, stamping with clipping and wrap, and the displaced copy.
#include "fx/ripple_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/fx/fx_fixtures.h"

namespace {

// The displacement maps are shared globals, not members of the lens, and stamps add into them, so
// each test clears them on entry and on exit to keep one test's leftovers out of the next.
class RippleLensTest : public testing::Test {
 protected:
  void SetUp() override { clearDisplacementMaps(); }
  void TearDown() override { clearDisplacementMaps(); }

  // Table entry at dx, dy from the centre.
  int8_t cellX(int32_t dx, int32_t dy) const { return lens.tableX()[(dy + 50) * 100 + dx + 50]; }
  // The table is 100 by 100, row-major, with its centre at (50, 50), so dx and dy run from -50 to
  // 49; cellX(25, 0) reads index 50 * 100 + 75 = 5075.
  int8_t cellY(int32_t dx, int32_t dy) const { return lens.tableY()[(dy + 50) * 100 + dx + 50]; }

  // Checks both maps, because apply is expected to leave every cell at zero once it has used them.
  static bool mapsZero() {
    for (int32_t i = 0; i < kScreenPixels; ++i) {
      if (displacementX[i] != 0 || displacementY[i] != 0) return false;
    }
    return true;
  }

  RippleLens lens;
};

// Strength rises to 99 at distance 25 and falls to 0 at 50, with 20 and 30 (95), and 10 and 40
// (58), giving equal values.
TEST_F(RippleLensTest, StrengthByDistance) {
  const int32_t d[] = {1, 2, 5, 10, 16, 20, 25, 30, 40, 45, 49, 50};
  const int32_t s[] = {6, 12, 30, 58, 84, 95, 99, 95, 58, 31, 6, 0};
  for (size_t i = 0; i < std::size(d); ++i) EXPECT_EQ(rippleStrength(d[i]), s[i]) << "d=" << d[i];
}

// On the axes, the cells shown are a third of the strength, truncated toward zero: 99 at distance
// 25 gives 33, and 58 at distance 10 gives 19.
TEST_F(RippleLensTest, TableCells) {
  EXPECT_EQ(cellX(25, 0), 33);
  EXPECT_EQ(cellY(25, 0), 0);
  EXPECT_EQ(cellX(-25, 0), -33);
  EXPECT_EQ(cellX(-10, 0), -19);
  EXPECT_EQ(cellY(0, -10), -19);
  EXPECT_EQ(cellX(0, 0), 0);
  EXPECT_EQ(cellY(0, 0), 0);
  for (int32_t dy = -50; dy < 50; ++dy) {
    for (int32_t dx = -50; dx < 50; ++dx) {
      if (dx * dx + dy * dy >= 2500) {
        ASSERT_EQ(cellX(dx, dy), 0) << dx << "," << dy;
        ASSERT_EQ(cellY(dx, dy), 0) << dx << "," << dy;
      }
      if (dx > -50 && dy > -50) {  // odd symmetry where the mirrored cell exists
        // X entries change sign when dx is mirrored and Y entries when dy is mirrored, so the lens
        // pushes outward equally on both sides.
        ASSERT_EQ(cellX(-dx, dy), -cellX(dx, dy)) << dx << "," << dy;
        ASSERT_EQ(cellY(dx, -dy), -cellY(dx, dy)) << dx << "," << dy;
      }
    }
  }
}

// The stamp puts the table's corner, not its centre, at (x, y): at x = 250 only 70 of the 100
// columns fit before the right edge, and at y = 200 only 40 rows fit.
TEST_F(RippleLensTest, StampDropsCellsOffTheScreen) {
  struct Case {
    int32_t x, y;
    int32_t columns, rows;  // lens columns and rows kept
  };
  const Case cases[] = {{250, 50, 70, 100}, {50, 200, 100, 40}, {250, 200, 70, 40}, {0, 0, 100, 100}};
  for (const Case& c : cases) {
    clearDisplacementMaps();
    lens.stamp(c.x, c.y);
    for (int32_t y = 0; y < kScreenHeight; ++y) {
      for (int32_t x = 0; x < kScreenWidth; ++x) {
        int32_t col = x - c.x, row = y - c.y;
        bool kept = col >= 0 && col < c.columns && row >= 0 && row < c.rows;
        int8_t wantX = kept ? lens.tableX()[row * 100 + col] : 0;
        int8_t wantY = kept ? lens.tableY()[row * 100 + col] : 0;
        ASSERT_EQ(displacementX[y * kScreenWidth + x], wantX) << c.x << "," << c.y << " at " << x << "," << y;
        ASSERT_EQ(displacementY[y * kScreenWidth + x], wantY) << c.x << "," << c.y << " at " << x << "," << y;
      }
    }
  }
}

// Each stamp adds 33 to the same cell, so the fourth sum, 132, wraps to 132 - 256 = -124.
TEST_F(RippleLensTest, StampsAddWithEightBitWrap) {
  const int32_t at = 60 * kScreenWidth + 85;  // lens cell dx = 25, dy = 0 stamped at (10, 10)
  const int8_t after[] = {33, 66, 99, -124};
  for (int8_t want : after) {
    lens.stamp(10, 10);
    EXPECT_EQ(displacementX[at], want);
  }
}

// The positions cover a lens that just fits ({220, 140}), one pixel inside that, lenses partly off
// the top and left, and lenses wholly off the screen. The second stamp, shifted by (3, 1),
// overlaps the first so the sums are compared as well.
TEST_F(RippleLensTest, FastStampMatchesReference) {
  const int32_t positions[][2] = {{0, 0},     {46, 54},   {174, 86}, {219, 139}, {220, 140},
                                  {250, 200}, {319, 239}, {320, 0},  {-30, -60}, {-100, 10}};
  for (const auto& p : positions) {
    clearDisplacementMaps();
    lens.stamp(p[0], p[1]);
    lens.stamp(p[0] + 3, p[1] + 1);
    std::vector<int8_t> fastX(displacementX, displacementX + kScreenPixels);
    std::vector<int8_t> fastY(displacementY, displacementY + kScreenPixels);
    clearDisplacementMaps();
    lens.stampReference(p[0], p[1]);
    lens.stampReference(p[0] + 3, p[1] + 1);
    ASSERT_EQ(fastX, std::vector<int8_t>(displacementX, displacementX + kScreenPixels)) << p[0] << "," << p[1];
    ASSERT_EQ(fastY, std::vector<int8_t>(displacementY, displacementY + kScreenPixels)) << p[0] << "," << p[1];
  }
}

// With all-zero maps, every pixel samples itself, so apply is a plain copy.
TEST_F(RippleLensTest, ApplyWithZeroMapsCopies) {
  std::mt19937 rng(3);
  SurfacePtr source = makeSurface(320, 240);
  SurfacePtr target = makeSurface(320, 240);
  fillRandom(source.get(), rng);
  ASSERT_EQ(lens.apply(target.get(), source.get()), S_OK);
  EXPECT_EQ(surfaceBytes(target.get()), surfaceBytes(source.get()));
}

// The source index is the pixel's linear index plus dy rows and dx pixels, wrapped over the whole
// picture: (5, 0) with dy = -3 gives 5 - 960, which wraps to 237 * 320 + 5.
TEST_F(RippleLensTest, ApplyTakesTheLinearIndexAroundThePicture) {
  std::mt19937 rng(4);
  SurfacePtr source = makeSurface(320, 240);
  SurfacePtr target = makeSurface(320, 240);
  fillRandom(source.get(), rng);
  displacementY[0 * kScreenWidth + 5] = -3;    // row 0 comes back from row 237
  displacementX[10 * kScreenWidth + 319] = 2;  // past a row's end: the next row's start
  displacementY[239 * kScreenWidth + 7] = 1;   // past the last row: row 0
  displacementX[0 * kScreenWidth + 0] = -1;    // before the first pixel: the last one
  ASSERT_EQ(lens.apply(target.get(), source.get()), S_OK);
  EXPECT_EQ(pixelAt(target.get(), 5, 0), pixelAt(source.get(), 5, 237));
  EXPECT_EQ(pixelAt(target.get(), 319, 10), pixelAt(source.get(), 1, 11));
  EXPECT_EQ(pixelAt(target.get(), 7, 239), pixelAt(source.get(), 7, 0));
  EXPECT_EQ(pixelAt(target.get(), 0, 0), pixelAt(source.get(), 319, 239));
  // A neighbour whose map cells stay zero is copied unchanged.
  EXPECT_EQ(pixelAt(target.get(), 6, 0), pixelAt(source.get(), 6, 0));
  // Apply clears the maps after using them.
  EXPECT_TRUE(mapsZero());
}

TEST_F(RippleLensTest, FastApplyMatchesReferenceOnRandomPictures) {
  std::mt19937 rng(5);
  // Pitches wider than the picture too, where the index wraps through the whole pitch.
  const int32_t sourcePixelsPerRow[] = {320, 336};
  for (int32_t sp : sourcePixelsPerRow) {
    std::vector<uint8_t> source(static_cast<size_t>(sp) * 240 * 4);
    // The target pitch of 328 pixels leaves padding past each 320-pixel row, and that padding must
    // come out equal in both runs.
    std::vector<uint8_t> fast(static_cast<size_t>(328) * 240 * 4);
    for (int32_t trial = 0; trial < 20; ++trial) {
      for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
      for (uint8_t& b : fast) b = static_cast<uint8_t>(rng());
      // Both runs start from the same target bytes, padding included.
      std::vector<uint8_t> reference = fast;
      // Full-range maps on some trials, a stamped lens on others.
      clearDisplacementMaps();
      if (trial % 2 == 0) {
        for (int32_t i = 0; i < kScreenPixels; ++i) {
          // About a quarter of the cells get full-range values, which reach well past the
          // picture's edges.
          if (rng() % 4 == 0) {
            displacementX[i] = static_cast<int8_t>(rng());
            displacementY[i] = static_cast<int8_t>(rng());
          }
        }
      } else {
        lens.stamp(static_cast<int32_t>(rng() % 300), static_cast<int32_t>(rng() % 230));
      }
      // The fast pass clears the maps, so they are saved here and restored before the reference
      // pass.
      std::vector<int8_t> mapX(displacementX, displacementX + kScreenPixels);
      std::vector<int8_t> mapY(displacementY, displacementY + kScreenPixels);
      applyDisplacement(fast.data(), 328 * 4, source.data(), sp * 4);
      ASSERT_TRUE(mapsZero());
      std::copy(mapX.begin(), mapX.end(), displacementX);
      std::copy(mapY.begin(), mapY.end(), displacementY);
      applyDisplacementReference(reference.data(), 328 * 4, source.data(), sp * 4);
      ASSERT_TRUE(mapsZero());
      ASSERT_EQ(fast, reference) << "pitch " << sp << " trial " << trial;
    }
  }
}

TEST_F(RippleLensTest, LockFailureSkipsTheCopyButClearsTheMaps) {
  SurfacePtr source = makeSurface(320, 240);
  SurfacePtr target = makeSurface(320, 240);
  fillPixels(source.get(), 0x00123456u);
  for (Surface* failing : {source.get(), target.get()}) {
    // Each pass stamps again, so the check below shows that the maps are cleared even on failure.
    lens.stamp(100, 100);
    failing->setLockFails(true);
    EXPECT_LT(lens.apply(target.get(), source.get()), 0);
    // Locking is restored, so the next pass fails on the other surface only.
    failing->setLockFails(false);
    EXPECT_TRUE(mapsZero());
    EXPECT_FALSE(source->isLocked());
    EXPECT_FALSE(target->isLocked());
    // The target keeps its starting zero, because no copy took place.
    EXPECT_EQ(pixelAt(target.get(), 150, 150), 0u);
  }
}

}  // namespace
