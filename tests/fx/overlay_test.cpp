// The additive overlay: saturation, the row and byte limits, and the fast loop.
#include "fx/overlay.h"

#include <gtest/gtest.h>

#include <random>

#include "fx/pixel_ops.h"
#include "tests/fx/fx_fixtures.h"

namespace {

// Tests addOverlay, which adds a picture onto a 320x240 target byte by byte, all four bytes
// saturating at 255, cut to the screen's last row and to the picture's size, and which never
// writes column 319; a failed lock gives a negative result with nothing changed, and a target that
// is not screen sized gives E_INVALIDARG. The fast addOverlayPixels loop is checked byte for byte
// against its reference on random pictures and placements.
TEST(Overlay, FullScreenLeavesColumn319AndSaturates) {
  SurfacePtr target = makeSurface(320, 240);
  SurfacePtr picture = makeSurface(320, 240);
  fillPixels(target.get(), 0x10C8C8C8u);   // 200 in each colour
  fillPixels(picture.get(), 0x01640A00u);  // 100, 10, 0, top 1
  ASSERT_EQ(addOverlay(target.get(), picture.get(), 0, 0, 320, 240), S_OK);
  for (int32_t y : {0, 120, 239}) {
    EXPECT_EQ(pixelAt(target.get(), 0, y), 0x11FFD2C8u) << "200 + 100 stops at 255; the top byte adds too";
    EXPECT_EQ(pixelAt(target.get(), 318, y), 0x11FFD2C8u);
    EXPECT_EQ(pixelAt(target.get(), 319, y), 0x10C8C8C8u) << "column 319 is never touched";
  }
}

TEST(Overlay, CutAtTheBottomAndAtThePicturesSize) {
  SurfacePtr target = makeSurface(320, 240);
  SurfacePtr crosshair = makeSurface(64, 64);
  fillPixels(crosshair.get(), 0x00000030u);
  // 200 + 63 reaches below row 239; a block wider than the picture is cut to the picture.
  ASSERT_EQ(addOverlay(target.get(), crosshair.get(), 100, 200, 80, 64), S_OK);
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      // Rows 200 to 239 are drawn, and columns 100 to 163, since the 64-wide picture cuts the
      // 80-wide block.
      bool inside = y >= 200 && x >= 100 && x < 164;
      ASSERT_EQ(pixelAt(target.get(), x, y), inside ? 0x30u : 0u) << x << "," << y;
    }
  }
  // A black picture adds nothing.
  SurfacePtr black = makeSurface(64, 64);
  std::vector<uint8_t> before = surfaceBytes(target.get());
  // Only the bytes are compared here, not the result.
  addOverlay(target.get(), black.get(), 96, 104, 64, 64);
  EXPECT_EQ(surfaceBytes(target.get()), before);
}

TEST(Overlay, SkippedWhenALockFails) {
  SurfacePtr target = makeSurface(320, 240);
  SurfacePtr picture = makeSurface(64, 64);
  fillPixels(picture.get(), 0x00FFFFFFu);
  picture->setLockFails(true);
  // The picture cannot lock, so the call fails and the target is neither left locked nor changed.
  EXPECT_LT(addOverlay(target.get(), picture.get(), 0, 0, 64, 64), 0);
  EXPECT_FALSE(target->isLocked());
  EXPECT_EQ(pixelAt(target.get(), 1, 1), 0u);
  SurfacePtr small = makeSurface(100, 100);
  EXPECT_EQ(addOverlay(small.get(), picture.get(), 0, 0, 64, 64), E_INVALIDARG) << "the target must be a screen";
}

TEST(Overlay, FastMatchesReferenceOnRandomPictures) {
  std::mt19937 rng(21);
  SurfacePtr picture = makeSurface(320, 240);
  SurfacePtr fast = makeSurface(320, 240);
  SurfacePtr reference = makeSurface(320, 240);
  for (int32_t trial = 0; trial < 60; ++trial) {
    fillRandom(picture.get(), rng);
    fillRandom(fast.get(), rng);
    // The reference starts as a copy of the fast target, so both loops add to the same pixels.
    reference->bltFast(0, 0, fast.get());
    // The first five trials cover the whole screen; the rest place blocks from -60 to 339 and -40
    // to 259, from 0x0 up to 320x240, so they may start off screen or be empty.
    int32_t x = trial < 5 ? 0 : static_cast<int32_t>(rng() % 400) - 60;
    int32_t y = trial < 5 ? 0 : static_cast<int32_t>(rng() % 300) - 40;
    int32_t w = trial < 5 ? 320 : static_cast<int32_t>(rng() % 321);
    int32_t h = trial < 5 ? 240 : static_cast<int32_t>(rng() % 241);
    addOverlayPixels(fast->row(0), fast->pitch(), picture->row(0), picture->pitch(), x, y, w, h);
    addOverlayPixelsReference(reference->row(0), reference->pitch(), picture->row(0), picture->pitch(), x, y, w, h);
    ASSERT_EQ(surfaceBytes(fast.get()), surfaceBytes(reference.get())) << x << "," << y << " " << w << "x" << h;
  }
}

}  // namespace
