// The wobble cross-fade: its step, offsets, channel mix, in-place order and clamping.
#include "fx/wobble_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/fx/fx_fixtures.h"

namespace {

class WobbleBlendTest : public testing::Test {
 protected:
  void SetUp() override { WobbleBlend::resetClock(); }
  void TearDown() override { WobbleBlend::resetClock(); }

  int8_t columnOffset(int32_t column) { return wobble.sampleOffsetsX()[column]; }
  int8_t rowOffset(int32_t row) { return wobble.sampleOffsetsY()[row * kScreenWidth]; }

  WobbleBlend wobble;
};

TEST_F(WobbleBlendTest, FirstStepOffsets) {
  SurfacePtr picture = makeSurface(320, 240);
  wobble.apply(picture.get(), 7.0f, 160, 120);
  EXPECT_EQ(columnOffset(60), 2) << "100 columns left of the point";
  EXPECT_EQ(columnOffset(260), -2) << "100 columns right";
  EXPECT_EQ(columnOffset(110), 1) << "50 columns left";
  EXPECT_EQ(columnOffset(160), 0);
  EXPECT_EQ(rowOffset(20), 2);
  EXPECT_EQ(rowOffset(239), -2);
  // Every row holds the same column offsets and every column the same row offset.
  for (int32_t r = 0; r < kScreenHeight; ++r) {
    for (int32_t q = 0; q < kScreenWidth; ++q) {
      ASSERT_EQ(wobble.sampleOffsetsX()[r * kScreenWidth + q], columnOffset(q));
      ASSERT_EQ(wobble.sampleOffsetsY()[r * kScreenWidth + q], rowOffset(r));
    }
  }
  EXPECT_EQ(WobbleBlend::previousTime, 7.0f);
}

TEST_F(WobbleBlendTest, StepFollowsThePreviousTime) {
  SurfacePtr picture = makeSurface(320, 240);
  wobble.apply(picture.get(), 1.0f, 160, 120);
  wobble.apply(picture.get(), 1.03f, 160, 120);  // c = 0.04, k = 0.048
  EXPECT_EQ(columnOffset(60), 4);
  wobble.apply(picture.get(), 0.0f, 160, 120);  // a time of 0 is taken as no previous time
  wobble.apply(picture.get(), 5.0f, 160, 120);
  EXPECT_EQ(columnOffset(60), 2);
}

TEST_F(WobbleBlendTest, OffsetsKeepTheirLowEightBits) {
  EXPECT_EQ(wobbleOffset(108, 1.01), -126) << "130 wraps";
  EXPECT_EQ(wobbleOffset(-108, 1.01), 126);
  EXPECT_EQ(wobbleOffset(-100, 0.02f), -2);
  SurfacePtr picture = makeSurface(320, 240);
  WobbleBlend::previousTime = 1.0f;
  wobble.apply(picture.get(), 2.0f, 160, 120);  // c = 1.01
  EXPECT_EQ(columnOffset(52), -126);
}

TEST_F(WobbleBlendTest, ChannelMix) {
  struct Case {
    uint8_t f, g, want;
  };
  const Case cases[] = {{255, 255, 253}, {255, 0, 126},   {0, 255, 126}, {202, 202, 200},
                        {201, 201, 200}, {128, 128, 127}, {1, 1, 0},     {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(blendChannel(c.f, c.g), c.want);
    // Column 0 samples column 1, which is not yet rewritten.
    std::vector<uint8_t> bits(320 * 240 * 4, 0);
    bits[0] = c.f, bits[1] = c.f, bits[2] = c.f, bits[3] = 0xEE;
    bits[4] = c.g, bits[5] = c.g, bits[6] = c.g;
    std::vector<int8_t> columns(320, 0), rows(240, 0);
    columns[0] = 1;
    wobblePixels(bits.data(), 1280, columns.data(), rows.data());
    EXPECT_EQ(bits[0], c.want) << int(c.f) << "+" << int(c.g);
    EXPECT_EQ(bits[2], c.want);
    EXPECT_EQ(bits[3], 0) << "the top byte is cleared";
  }
}

TEST_F(WobbleBlendTest, ReadsPixelsAlreadyRewritten) {
  // Every column samples its left neighbour: the chain sees each new value in turn.
  std::vector<uint8_t> bits(320 * 240 * 4, 200);
  std::vector<int8_t> columns(320, -1), rows(240, 0);
  columns[0] = 0;
  wobblePixels(bits.data(), 1280, columns.data(), rows.data());
  EXPECT_EQ(bits[0], 199);  // (200 + 200) * 100 / 201
  EXPECT_EQ(bits[4], 198);  // (200 + 199) * 100 / 201, not 199 from the old left pixel
  EXPECT_EQ(bits[8], 198);  // (200 + 198) * 100 / 201
}

TEST_F(WobbleBlendTest, SamplesPastThePictureAreClampedAndUniformAreasFade) {
  // A step that reaches past the picture reads its first and last pixels, nothing beyond.
  std::vector<uint8_t> bits(320 * 240 * 4, 100);
  std::vector<int8_t> columns(320, 0), rows(240, 0);
  rows[0] = -5, columns[0] = -3;    // above the first row: the first pixel
  rows[239] = 5, columns[319] = 3;  // below the last row: the last pixel
  bits[0] = 200;
  wobblePixels(bits.data(), 1280, columns.data(), rows.data());
  EXPECT_EQ(bits[0], 199) << "its own value twice";
  EXPECT_EQ(bits[320 * 240 * 4 - 4], 99) << "(100 + 100) * 100 / 201";
  SurfacePtr uniform = makeSurface(320, 240);
  fillPixels(uniform.get(), 0xFF0A0B0Cu);
  wobble.apply(uniform.get(), 3.0f, 10, 10);
  EXPECT_EQ(pixelAt(uniform.get(), 100, 100), 0x00090A0Bu);
  EXPECT_EQ(pixelAt(uniform.get(), 319, 239), 0x00090A0Bu);
}

TEST_F(WobbleBlendTest, LockFailureSkipsThePassButTakesTheStep) {
  SurfacePtr picture = makeSurface(320, 240);
  fillPixels(picture.get(), 0x00808080u);
  picture->setLockFails(true);
  EXPECT_LT(wobble.apply(picture.get(), 2.0f, 100, 100), 0);
  EXPECT_EQ(WobbleBlend::previousTime, 2.0f);
  EXPECT_EQ(pixelAt(picture.get(), 5, 5), 0x00808080u);
}

}  // namespace
