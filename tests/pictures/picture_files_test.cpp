// Checks the committed BMP pictures: format, sizes, what SDL decodes, black grounds, the glow.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/file_bytes.h"

namespace {

// One picture file under the data folder, with the size it must have.
struct PictureCase {
  const char* name;
  int32_t width;
  int32_t height;
};

// The stage's pictures: added onto others, so their black must stay transparent.
const PictureCase kShowPictures[] = {
    {"wubo-kezlogo.bmp", 320, 240}, {"enter.bmp", 320, 240}, {"the.bmp", 320, 240}, {"game.bmp", 320, 240},
    {"txt.bmp", 320, 240},          {"viseur.bmp", 64, 64},  {"part1.bmp", 32, 32},
};

const PictureCase kRoomTextures[] = {
    {"tele.bmp", 256, 256},   {"metal.bmp", 256, 256}, {"mur.bmp", 256, 256},
    {"plafon.bmp", 256, 256}, {"tvset.bmp", 256, 256},
};

// Little-endian; the top byte is cast before shifting so that the shift by 24 is done on an
// unsigned value.
uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Pixel (x, y) of a 24-bit bottom-up BMP as 0xRRGGBB.
uint32_t bmpPixel(const std::vector<uint8_t>& b, int32_t width, int32_t height, int32_t x, int32_t y) {
  // BMP rows are padded to four bytes: a width of 5 gives 15 bytes, rounded up to (15 + 3) & ~3 =
  // 16. All the widths listed here give rows of a whole multiple of four.
  const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  // Byte 10 holds the offset of the pixel data, and rows are stored bottom-up, so y = 0 is the
  // last stored row.
  const size_t at = read32(b, 10) + row * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
  // Each pixel is stored blue, green, red.
  return static_cast<uint32_t>(b[at + 2]) << 16 | b[at + 1] << 8 | b[at];
}

// There are three fixtures, so each can be given its own list of pictures below.
class PictureFile : public ::testing::TestWithParam<PictureCase> {};
class ShowPicture : public ::testing::TestWithParam<PictureCase> {};
class RoomTexture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureFile, IsUncompressed24BitBottomUpOfTheExpectedSize) {
  const PictureCase& c = GetParam();
  const std::vector<uint8_t> b = readFileBytes(std::string(ZOT_DATA_DIR) + "/" + c.name);
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // The size field at byte 2 must match the real file length.
  EXPECT_EQ(read32(b, 2), b.size());
  EXPECT_EQ(read32(b, 18), static_cast<uint32_t>(c.width));
  EXPECT_EQ(read32(b, 22), static_cast<uint32_t>(c.height));  // positive: bottom-up
  EXPECT_EQ(b[28] | b[29] << 8, 24);
  EXPECT_EQ(read32(b, 30), 0u);  // no compression
  const size_t row = (static_cast<size_t>(c.width) * 3 + 3) & ~size_t{3};
  // Nothing may follow the pixel rows, and the rows must fill the file exactly.
  EXPECT_EQ(b.size(), read32(b, 10) + row * static_cast<size_t>(c.height));
}

TEST_P(PictureFile, DecodesThroughSdlToTheSameSize) {
  const PictureCase& c = GetParam();
  SDL_Surface* surface = SDL_LoadBMP((std::string(ZOT_DATA_DIR) + "/" + c.name).c_str());
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  EXPECT_EQ(surface->w, c.width);
  EXPECT_EQ(surface->h, c.height);
  EXPECT_EQ(surface->format->BitsPerPixel, 24);
  // SDL sees the same pixels, the same way up, as the file's own rows say.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_XRGB8888, 0);
  // The original is freed before the ASSERT below, so a failed conversion cannot leak it.
  SDL_FreeSurface(surface);
  ASSERT_NE(converted, nullptr) << SDL_GetError();
  const std::vector<uint8_t> b = readFileBytes(std::string(ZOT_DATA_DIR) + "/" + c.name);
  int32_t mismatches = 0;
  SDL_LockSurface(converted);
  for (int32_t y = 0; y < c.height; ++y) {
    // Rows are found by the surface's pitch, which may be more than four bytes times the width.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                        static_cast<ptrdiff_t>(y) * converted->pitch);
    for (int32_t x = 0; x < c.width; ++x) mismatches += (row[x] & 0xFFFFFFu) != bmpPixel(b, c.width, c.height, x, y);
  }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  EXPECT_EQ(mismatches, 0);
}

TEST_P(ShowPicture, CornersArePureBlack) {
  const PictureCase& c = GetParam();
  const std::vector<uint8_t> b = readFileBytes(std::string(ZOT_DATA_DIR) + "/" + c.name);
  ASSERT_GE(b.size(), 54u);
  // Each corner is a 3 by 3 square; the four checks mirror (x, y) into all four corners.
  constexpr int32_t kCorner = 3;
  for (int32_t y = 0; y < kCorner; ++y) {
    for (int32_t x = 0; x < kCorner; ++x) {
      EXPECT_EQ(bmpPixel(b, c.width, c.height, x, y), 0u);
      EXPECT_EQ(bmpPixel(b, c.width, c.height, c.width - 1 - x, y), 0u);
      EXPECT_EQ(bmpPixel(b, c.width, c.height, x, c.height - 1 - y), 0u);
      EXPECT_EQ(bmpPixel(b, c.width, c.height, c.width - 1 - x, c.height - 1 - y), 0u);
    }
  }
}

double lumaAt(const std::vector<uint8_t>& b, const PictureCase& c, int32_t x, int32_t y) {
  const uint32_t p = bmpPixel(b, c.width, c.height, x, y);
  // The luma weights are 0.3, 0.59 and 0.11 for red, green and blue.
  return ((p >> 16) & 255) * 0.3 + ((p >> 8) & 255) * 0.59 + (p & 255) * 0.11;
}

TEST_P(RoomTexture, IsSoftEverywhere) {
  const PictureCase& c = GetParam();
  const std::vector<uint8_t> b = readFileBytes(std::string(ZOT_DATA_DIR) + "/" + c.name);
  ASSERT_GE(b.size(), 54u);
  // Random texture coordinates show any piece of a texture on any triangle, point-sampled: each quarter
  // keeps some broad variation, but within a narrow range and with nothing fine, or it shimmers.
  constexpr int32_t kCoordinateStep = 4;  // texels between neighbouring texture coordinates (256 / 64)
  for (int32_t qy = 0; qy < 2; ++qy) {
    for (int32_t qx = 0; qx < 2; ++qx) {
      double sum = 0.0;
      double sumSquares = 0.0;
      double stepChange = 0.0;
      int32_t count = 0;
      // Each quarter of a 256 by 256 texture is 128 by 128 texels.
      for (int32_t y = qy * c.height / 2; y < (qy + 1) * c.height / 2; ++y) {
        for (int32_t x = qx * c.width / 2; x < (qx + 1) * c.width / 2; ++x) {
          const double luma = lumaAt(b, c, x, y);
          sum += luma;
          sumSquares += luma * luma;
          // The neighbours lie four texels to the right and four below, wrapping round the
          // texture's edges with the modulo.
          stepChange += std::fabs(luma - lumaAt(b, c, (x + kCoordinateStep) % c.width, y)) +
                        std::fabs(luma - lumaAt(b, c, x, (y + kCoordinateStep) % c.height));
          ++count;
        }
      }
      const double mean = sum / count;
      // Clamping at 0 keeps rounding error from producing the square root of a slightly negative
      // variance.
      const double deviation = std::sqrt(std::max(0.0, sumSquares / count - mean * mean));
      SCOPED_TRACE("quarter " + std::to_string(qx) + "," + std::to_string(qy));
      EXPECT_GT(mean, 40.0) << "too dark";
      EXPECT_GT(deviation, 1.5) << "flat";
      EXPECT_LT(deviation, 16.0) << "too wide a range";
      // There are two differences per texel, so the sum is divided by twice the count.
      EXPECT_LT(stepChange / (2.0 * count), 2.5) << "fine detail";
    }
  }
}

// The test name is cut at the first '-' or '.': "wubo-kezlogo.bmp" gives "wubo" and "tele.bmp"
// gives "tele".
std::string caseName(const ::testing::TestParamInfo<PictureCase>& param) {
  const std::string name = param.param.name;
  return name.substr(0, name.find_first_of("-."));
}

// Both lists go through the file checks, told apart by the Show and Room prefixes; only the show
// pictures get the black-corner test and only the textures get the softness test.
INSTANTIATE_TEST_SUITE_P(Show, PictureFile, ::testing::ValuesIn(kShowPictures), caseName);
INSTANTIATE_TEST_SUITE_P(Room, PictureFile, ::testing::ValuesIn(kRoomTextures), caseName);
INSTANTIATE_TEST_SUITE_P(Show, ShowPicture, ::testing::ValuesIn(kShowPictures), caseName);
INSTANTIATE_TEST_SUITE_P(Room, RoomTexture, ::testing::ValuesIn(kRoomTextures), caseName);

TEST(ParticlePicture, CentreIsBrightEnoughToOutliveTheEnergyOffsetAndEdgesFadeToBlack) {
  const std::vector<uint8_t> b = readFileBytes(std::string(ZOT_DATA_DIR) + "/part1.bmp");
  ASSERT_GE(b.size(), 54u);
  // Drawing subtracts up to 175 from each byte, so the centre must stay above that in every channel.
  for (int32_t y = 15; y <= 16; ++y) {
    for (int32_t x = 15; x <= 16; ++x) {
      const uint32_t p = bmpPixel(b, 32, 32, x, y);
      // After subtracting 175, the weakest allowed centre keeps 70 in red, 25 in green and 5 in
      // blue.
      EXPECT_GE((p >> 16) & 255, 245u);
      EXPECT_GE((p >> 8) & 255, 200u);
      EXPECT_GE(p & 255, 180u);
    }
  }
  // The whole outer ring of the picture, top, left, bottom and right, must be black.
  for (int32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(bmpPixel(b, 32, 32, i, 0), 0u);
    EXPECT_EQ(bmpPixel(b, 32, 32, 0, i), 0u);
    EXPECT_EQ(bmpPixel(b, 32, 32, i, 31), 0u);
    EXPECT_EQ(bmpPixel(b, 32, 32, 31, i), 0u);
  }
}

}  // namespace
